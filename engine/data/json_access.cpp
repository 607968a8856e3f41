#include "engine/data/json_access.h"

#include <nlohmann/json.hpp>

namespace engine {

JsonBox::JsonBox() : j_(std::make_unique<Json>()) {}
JsonBox::~JsonBox() = default;
JsonBox::JsonBox(JsonBox&&) noexcept = default;
JsonBox& JsonBox::operator=(JsonBox&&) noexcept = default;

}  // namespace engine

namespace engine::json {

bool isNull(const Json& j) { return j.is_null(); }
bool isArray(const Json& j) { return j.is_array(); }
bool isObject(const Json& j) { return j.is_object(); }
bool isString(const Json& j) { return j.is_string(); }
bool isNumber(const Json& j) { return j.is_number(); }
bool isBool(const Json& j) { return j.is_boolean(); }
size_t size(const Json& j) { return j.is_array() || j.is_object() ? j.size() : 0; }
const Json& at(const Json& j, size_t i) { return j.at(i); }
const Json* member(const Json& j, const char* key) {
    if (!j.is_object()) return nullptr;
    auto it = j.find(key);
    return it == j.end() ? nullptr : &*it;
}
std::vector<std::string> keys(const Json& j) {
    std::vector<std::string> out;
    if (j.is_object())
        for (auto it = j.begin(); it != j.end(); ++it) out.push_back(it.key());
    return out;
}
std::string asString(const Json& j) { return j.get<std::string>(); }
double asNumber(const Json& j) { return j.get<double>(); }
bool asBool(const Json& j) { return j.get<bool>(); }
void setNull(Json& j) { j = nullptr; }
void setArray(Json& j) { j = Json::array(); }
Json& append(Json& j) {
    j.push_back(nullptr);
    return j.back();
}
void setObject(Json& j) { j = Json::object(); }
Json& field(Json& j, const std::string& key) { return j[key]; }
void set(Json& j, const std::string& s) { j = s; }
void set(Json& j, const char* s) { j = s; }
void set(Json& j, double v) { j = v; }
void set(Json& j, int64_t v) { j = v; }
void set(Json& j, bool v) { j = v; }
std::string dump(const Json& j) { return j.dump(); }

bool parse(std::string_view text, Json& out, std::string& error) {
    try {
        out = Json::parse(text);
        return true;
    } catch (const Json::parse_error& e) {
        // The library's text reads "[json.exception.parse_error.101] parse error at line 3, ...".
        std::string what = e.what();
        auto at = what.find("line ");
        error = at == std::string::npos ? what : what.substr(at);
        return false;
    }
}

}  // namespace engine::json
