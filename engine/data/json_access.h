#pragma once
// Opaque access to JSON values for header templates (field codecs), so that engine headers need
// only the forward declarations of the JSON library; the full library stays in .cpp files.
#include <cstddef>
#include <cstdint>
#include <exception>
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
// An integer number (not a fraction, signed or unsigned in the file) from `lo` to `hi`: false
// for anything else, so a huge unsigned number never wraps into range.
bool intIn(const Json& j, int64_t lo, int64_t hi, int64_t& out);
// A number that a float holds: false for anything else, and for numbers beyond float range
// (they would become infinity, which JSON cannot write back).
bool floatIn(const Json& j, float& out);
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

// The deepest nesting of arrays and objects that parse() accepts. The JSON library copies,
// compares and writes values recursively, so a deeper value from outside could use up the stack.
constexpr int kMaxDepth = 512;

// Why a text did not parse: a syntax error at a line and column, or a value the library cannot
// hold (a number beyond the range of a double, nesting deeper than kMaxDepth) at a JSON pointer.
struct ParseFault {
    bool syntax = false;
    size_t line = 0, column = 0;
    std::string pointer;  // of the refused value ("" is the whole document)
    std::string message;
    // "<file>: syntax error at line L, column C: <message>" or "<file>: <pointer>: <message>".
    std::string describe(const std::string& file) const;
};
// Parses `text` into `out`; never throws. False with `fault` when the text is no JSON document
// or holds a value described above.
bool parse(std::string_view text, Json& out, ParseFault& fault);
// The text of an exception met while reading data, without the JSON library's bracketed tag.
std::string faultText(const std::exception& e);
}  // namespace json

}  // namespace engine
