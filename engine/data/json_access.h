#pragma once
// Opaque access to JSON values for header templates (field codecs), so that engine headers need
// only the forward declarations of the JSON library; the full library stays in .cpp files.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace engine {

using Json = nlohmann::json;

// Owns one JSON value, for code that must make one without the full library header.
class JsonBox {
public:
    JsonBox();
    ~JsonBox();
    JsonBox(JsonBox&&) noexcept;
    JsonBox& operator=(JsonBox&&) noexcept;
    Json& get() { return *j_; }
    const Json& get() const { return *j_; }

private:
    std::unique_ptr<Json> j_;
};

namespace json {
bool isNull(const Json& j);
bool isArray(const Json& j);
bool isObject(const Json& j);
bool isString(const Json& j);
bool isNumber(const Json& j);
bool isBool(const Json& j);
size_t size(const Json& j);
const Json& at(const Json& j, size_t i);
const Json* member(const Json& j, const char* key);  // null when absent or j is no object
std::vector<std::string> keys(const Json& j);          // an object's keys, sorted (none for others)
std::string asString(const Json& j);
double asNumber(const Json& j);
bool asBool(const Json& j);
void setNull(Json& j);
void setArray(Json& j);  // an empty array
Json& append(Json& j);   // appends null to an array, returns it
void setObject(Json& j);                   // an empty object
Json& field(Json& j, const std::string& key);  // the object's member (null when new)
void set(Json& j, const std::string& s);
void set(Json& j, const char* s);
void set(Json& j, double v);
void set(Json& j, int64_t v);
void set(Json& j, bool v);
std::string dump(const Json& j);
// Parses `text` into `out`; false with `error` ("line L, column C: ...") on a syntax error.
bool parse(std::string_view text, Json& out, std::string& error);
}  // namespace json

}  // namespace engine
