/*
 * Wraps the JSON library in small free functions and parses text under limits of depth and number
 * range. parse() streams the text through BoundedReader, which builds the tree event by event and
 * stops at the first refusal; only a finished document is moved into the caller's value. The
 * reader writes its refusals straight into the shared ParseFault, parse() adds the line and column
 * from the byte offset, and describe() picks the location that fits the fault. The asString,
 * asNumber and asBool accessors throw on a value of another kind, so the kind must be tested first
 * or the exception caught.
 */
#include "engine/data/json_access.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

#include "engine/data/load_context.h"

namespace engine {

// These members are defined here, where Json is a complete type, because unique_ptr needs that to
// make and delete the value. A moved-from box holds nothing, so get() must not be called on it.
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
bool floatIn(const Json& j, float& out) {
    if (!j.is_number()) return false;
    double d = j.get<double>();
    // The negated comparison refuses NaN as well. 1e39 fits a double but exceeds the float maximum
    // of about 3.4e38, so it fails and `out` keeps its old value.
    if (!(std::fabs(d) <= double(std::numeric_limits<float>::max()))) return false;
    out = float(d);
    return true;
}
bool intIn(const Json& j, int64_t lo, int64_t hi, int64_t& out) {
    int64_t v = 0;
    // is_number_integer() is also true for unsigned values, so this test comes first.
    // 18446744073709551615 would become -1 as an int64_t; the check below refuses it before the
    // cast.
    if (j.is_number_unsigned()) {
        auto u = j.get<uint64_t>();
        if (u > uint64_t(INT64_MAX)) return false;
        v = int64_t(u);
    } else if (j.is_number_integer()) {
        v = j.get<int64_t>();
    } else {
        return false;
    }
    if (v < lo || v > hi) return false;
    out = v;
    return true;
}
void setNull(Json& j) { j = nullptr; }
void setArray(Json& j) { j = Json::array(); }
// The returned reference lasts only until the next append, which may move the array's elements.
Json& append(Json& j) {
    j.push_back(nullptr);
    return j.back();
}
void setObject(Json& j) { j = Json::object(); }
Json& field(Json& j, const std::string& key) { return j[key]; }
void set(Json& j, const std::string& s) { j = s; }
// Without this overload a string literal would convert to bool rather than to std::string and be
// stored as true.
void set(Json& j, const char* s) { j = s; }
void set(Json& j, double v) { j = v; }
void set(Json& j, int64_t v) { j = v; }
void set(Json& j, bool v) { j = v; }
std::string dump(const Json& j) { return j.dump(); }

namespace {

// Builds the document like the library's own reader, with two refusals: nesting deeper than
// kMaxDepth and numbers beyond double range. Keeps the path of the value being read, so a
// refusal names its JSON pointer.
class BoundedReader {
public:
    BoundedReader(Json& root, ParseFault& fault) : root_(root), fault_(fault) {}

    bool null() { return value(nullptr); }
    bool boolean(bool v) { return value(v); }
    bool number_integer(Json::number_integer_t v) { return value(v); }
    bool number_unsigned(Json::number_unsigned_t v) { return value(v); }
    bool number_float(Json::number_float_t v, const Json::string_t&) { return value(v); }
    bool string(Json::string_t& v) { return value(std::move(v)); }
    bool binary(Json::binary_t& v) { return value(Json::binary(std::move(v))); }
    bool start_object(std::size_t) { return open(Json::object()); }
    bool start_array(std::size_t) { return open(Json::array()); }
    // Makes the member at once, as null, and remembers its slot for the value that follows. A
    // repeated key finds the same slot, so the last value wins.
    bool key(Json::string_t& k) {
        levels_.back().key = k;
        slot_ = &(*levels_.back().value)[k];
        return true;
    }
    bool end_object() { return close(); }
    bool end_array() { return close(); }

    bool parse_error(std::size_t position, const std::string& token, const nlohmann::detail::exception& ex) {
        position_ = position;
        if (ex.id == 406) {  // the library's "number overflow"
            fault_.message = "number out of range: " + token;
            fault_.pointer = pointer();
        } else {
            // "[json.exception.parse_error.101] parse error at line 1, column 5: syntax error while ..."
            std::string what = ex.what();
            // The search starts at "column" to find the colon that ends the position. The "syntax
            // error " prefix is then dropped because describe() writes those words itself.
            size_t colon = what.find(": ", what.find("column"));
            std::string msg = colon == std::string::npos ? what : what.substr(colon + 2);
            if (msg.rfind("syntax error ", 0) == 0) msg = msg.substr(13);
            fault_.syntax = true;
            fault_.message = msg;
        }
        return false;
    }

    // Byte offset of a fault the library reported.
    size_t position() const { return position_; }

private:
    struct Level {
        // Points into the parent container. It stays valid while this level is open, since a
        // parent array gets no new element, and so cannot move its storage, until the child
        // closes.
        Json* value;
        std::string key;  // the member being read (objects)
    };

    template <class V>
    Json* place(V&& v) {
        if (levels_.empty()) {
            root_ = Json(std::forward<V>(v));
            return &root_;
        }
        Json& parent = *levels_.back().value;
        if (parent.is_array()) {
            parent.emplace_back(std::forward<V>(v));
            return &parent.back();
        }
        *slot_ = Json(std::forward<V>(v));
        return slot_;
    }
    template <class V>
    bool value(V&& v) {
        place(std::forward<V>(v));
        return true;
    }
    bool open(Json container) {
        // Checked before the container is placed: 512 may be open at once and the 513th is
        // refused, with pointer() naming the place it would have taken.
        if (levels_.size() >= size_t(kMaxDepth)) {
            fault_.message = "nested deeper than " + std::to_string(kMaxDepth) + " levels";
            fault_.pointer = pointer();
            return false;
        }
        Json* at = place(std::move(container));
        levels_.push_back(Level{at, {}});
        return true;
    }
    bool close() {
        levels_.pop_back();
        return true;
    }
    // The pointer of the value being read: each open container with its member or index (an
    // outer array's last element is the open child; the innermost one's next is being read).
    std::string pointer() const {
        std::string out;
        // In {"a":[1,[2,X]]}, a refusal at X gives "/a/1/1": the outer array already holds the
        // open child, so its size 2 less 1 is the index, while the inner array's size 1 is the
        // index of the element still to come.
        for (size_t i = 0; i < levels_.size(); ++i) {
            const Json& v = *levels_[i].value;
            size_t index = v.size() - (i + 1 < levels_.size() ? 1 : 0);
            out += "/" + (v.is_array() ? std::to_string(index) : detail::pointerToken(levels_[i].key));
        }
        return out;
    }

    Json& root_;
    ParseFault& fault_;
    std::vector<Level> levels_;
    Json* slot_ = nullptr;
    size_t position_ = 0;
};

}  // namespace

std::string ParseFault::describe(const std::string& file) const {
    if (syntax)
        return file + ": syntax error at line " + std::to_string(line) + ", column " + std::to_string(column) + ": " + message;
    return detail::located(file, pointer, message);
}

std::string faultText(const std::exception& e) {
    std::string what = e.what();
    // "[json.exception.type_error.302] type must be number, but is string"
    if (what.rfind("[json.exception.", 0) == 0)
        if (size_t end = what.find("] "); end != std::string::npos) return what.substr(end + 2);
    return what;
}

bool parse(std::string_view text, Json& out, ParseFault& fault) {
    fault = ParseFault{};
    Json doc;
    BoundedReader reader(doc, fault);
    bool ok = false;
    try {
        ok = Json::sax_parse(text.begin(), text.end(), &reader);
    } catch (const std::exception& e) {
        // The reader's own allocations; the library reports its faults through parse_error.
        fault.message = e.what();
    }
    if (ok) {
        out = std::move(doc);
        return true;
    }
    // Line and column of the byte where reading stopped.
    size_t pos = std::min(reader.position() > 0 ? reader.position() - 1 : 0, text.size());
    size_t line = 1, lineStart = 0;
    for (size_t i = 0; i < pos; ++i)
        if (text[i] == '\n') {
            ++line;
            lineStart = i + 1;
        }
    fault.line = line;
    fault.column = pos - lineStart + 1;
    if (fault.message.empty()) fault.message = "cannot be read";
    return false;
}

}  // namespace engine::json
