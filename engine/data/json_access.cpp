#include "engine/data/json_access.h"

#include <nlohmann/json.hpp>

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
std::string asString(const Json& j) { return j.get<std::string>(); }
double asNumber(const Json& j) { return j.get<double>(); }
bool asBool(const Json& j) { return j.get<bool>(); }
void setNull(Json& j) { j = nullptr; }
void setArray(Json& j) { j = Json::array(); }
Json& append(Json& j) {
    j.push_back(nullptr);
    return j.back();
}
void set(Json& j, const std::string& s) { j = s; }
void set(Json& j, const char* s) { j = s; }
void set(Json& j, double v) { j = v; }
void set(Json& j, int64_t v) { j = v; }
void set(Json& j, bool v) { j = v; }
std::string dump(const Json& j) { return j.dump(); }

}  // namespace engine::json
