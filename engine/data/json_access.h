#pragma once
// Opaque access to JSON values for header templates (field codecs), so that engine headers need
// only the forward declarations of the JSON library; the full library stays in .cpp files.
#include <cstddef>
#include <cstdint>
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace engine {

using Json = nlohmann::json;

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
std::string asString(const Json& j);
double asNumber(const Json& j);
bool asBool(const Json& j);
void setNull(Json& j);
void setArray(Json& j);  // an empty array
Json& append(Json& j);   // appends null to an array, returns it
void set(Json& j, const std::string& s);
void set(Json& j, const char* s);
void set(Json& j, double v);
void set(Json& j, int64_t v);
void set(Json& j, bool v);
std::string dump(const Json& j);
}  // namespace json

}  // namespace engine
