/*
 * Converts a run's input to and from JSON text, one object a line. Writing goes through
 * RecordingWriter: open puts down the header, frame adds a line when there is something to say,
 * and end closes the file. Reading goes through readRecording, which hands the first non-blank
 * line to decodeHeader and the later ones to decodeLine. The encode and decode helpers come in
 * pairs that must agree on names and array positions. Both sides also carry the last frame time
 * forward from the header's value, so a line may leave it out.
 */
#include "engine/runtime/recording.h"

#include <algorithm>
#include <charconv>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <limits>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/core/clock.h"
#include "engine/core/file_read.h"
#include "engine/data/json_access.h"
#include "engine/input/input.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

constexpr const char* kFormat = "towndefuse-recording";
// The highest version decodeHeader accepts, and the one open writes; the accepted range is 1 to
// this number.
constexpr int kVersion = 1;

const char* phaseName(TouchPhase p) {
    switch (p) {
        case TouchPhase::Began: return "began";
        case TouchPhase::Moved: return "moved";
        // Stationary shares the name of Moved, so a stationary touch reads back as Moved.
        case TouchPhase::Stationary: return "moved";
        case TouchPhase::Ended: return "ended";
        case TouchPhase::Canceled: return "canceled";
    }
    // Reached only by a value outside the enumerators above; it keeps the function from running
    // off its end.
    return "moved";
}

// The inverse of phaseName for the four names it can produce. An unknown name returns false and
// leaves out as it was.
bool phaseFromName(const std::string& s, TouchPhase& out) {
    if (s == "began") out = TouchPhase::Began;
    else if (s == "moved") out = TouchPhase::Moved;
    else if (s == "ended") out = TouchPhase::Ended;
    else if (s == "canceled") out = TouchPhase::Canceled;
    else return false;
    return true;
}

struct KindName {
    InputEvent::Kind kind;
    const char* name;
};
// The one table behind both directions: kindName looks up by kind, decodeEvent by name. A new kind
// needs a row here and a case in both encodeEvent and decodeEvent.
constexpr KindName kKinds[] = {
    {InputEvent::Kind::Touch, "touch"},           {InputEvent::Kind::Key, "key"},
    {InputEvent::Kind::Axis, "axis"},             {InputEvent::Kind::AxisDelta, "delta"},
    {InputEvent::Kind::MousePosition, "mouse"},   {InputEvent::Kind::ScreenSize, "screen"},
    {InputEvent::Kind::ReleaseAll, "releaseAll"}, {InputEvent::Kind::Focus, "focus"},
    {InputEvent::Kind::CaptureMouse, "capture"},  {InputEvent::Kind::ReleaseMouse, "release"},
    {InputEvent::Kind::PointerDown, "down"},      {InputEvent::Kind::PointerMove, "move"},
    {InputEvent::Kind::PointerUp, "up"},          {InputEvent::Kind::Pad, "pad"},
    {InputEvent::Kind::GyroPresent, "gyroPresent"}, {InputEvent::Kind::Gyro, "gyro"},
    {InputEvent::Kind::Device, "device"},
};

const char* kindName(InputEvent::Kind k) {
    for (const KindName& n : kKinds)
        if (n.kind == k) return n.name;
    // A kind without a row is written as "?", which decodeEvent refuses as an unknown event.
    return "?";
}

// A float as the shortest decimal that reads back as the same float (the double it widens to
// would print with twice the digits), so a recording stays small and exact.
Json num(float f) {
#if defined(__cpp_lib_to_chars) || !defined(_LIBCPP_VERSION)
    char buf[32];
    // One byte is held back for the terminator, because to_chars writes none and strtod needs one.
    const auto r = std::to_chars(buf, buf + sizeof buf - 1, f);
    *r.ptr = '\0';
    // The double nearest the short decimal is stored, not the widened float: 0.1f is written as
    // 0.1, where widening would give 0.10000000149011612.
    return std::strtod(buf, nullptr);
#else
    // An older libc++ (the browser build's) has no floating-point to_chars; fmt prints the same
    // shortest form.
    return std::strtod(fmt::format("{}", f).c_str(), nullptr);
#endif
}

// Builds a flat array with the kind's name at index 0 and its values after it, in the order
// decodeEvent reads them by index. A Touch with id 3 that began at (10, 20) becomes ["touch", 3,
// "began", 10.0, 20.0].
Json encodeEvent(const InputEvent& e) {
    using K = InputEvent::Kind;
    Json a = Json::array({kindName(e.kind)});
    switch (e.kind) {
        case K::Touch:
            a.push_back(e.id);
            a.push_back(phaseName(e.phase));
            a.push_back(num(e.position.x));
            a.push_back(num(e.position.y));
            break;
        case K::Key: a.push_back(e.name); a.push_back(e.on); break;
        case K::Axis:
        case K::AxisDelta: a.push_back(e.name); a.push_back(num(e.value)); break;
        case K::MousePosition:
        case K::ScreenSize: a.push_back(num(e.position.x)); a.push_back(num(e.position.y)); break;
        case K::Focus:
        case K::Pad:
        case K::GyroPresent: a.push_back(e.on); break;
        case K::Gyro:
            a.push_back(num(e.rate.x));
            a.push_back(num(e.rate.y));
            a.push_back(num(e.rate.z));
            break;
        // A device event carries its InputDevice as an integer in id. It is written by name, so
        // the file does not depend on the enum's numbering.
        case K::Device: a.push_back(inputDeviceName(InputDevice(e.id))); break;
        case K::ReleaseAll:
        case K::CaptureMouse:
        // These kinds have no values, so the array holds the name alone; decodeEvent checks for
        // that with size(1).
        case K::ReleaseMouse: break;
        case K::PointerDown:
        case K::PointerMove:
        case K::PointerUp:
            a.push_back(e.id);
            a.push_back(num(e.position.x));
            a.push_back(num(e.position.y));
            break;
    }
    return a;
}

bool toFloat(const Json& j, float& out) { return json::floatIn(j, out); }

// The range passed to intIn is that of int, so the narrowing cast below cannot change the value.
// On failure out is not touched.
bool toInt(const Json& j, int& out) {
    int64_t v = 0;
    if (!json::intIn(j, std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), v)) return false;
    out = int(v);
    return true;
}

// Rebuilds one event from its array. On a refusal e may be partly filled, so a caller must drop
// it, as decodeLine does by failing the whole line.
bool decodeEvent(const Json& a, InputEvent& e, std::string& why) {
    using K = InputEvent::Kind;
    // The order of the tests matters: a[0] may be looked at only once the array is known to have
    // an element.
    if (!a.is_array() || a.empty() || !a[0].is_string()) {
        why = "an event is an array that starts with its kind";
        return false;
    }
    const std::string kind = a[0].get<std::string>();
    const KindName* found = nullptr;
    for (const KindName& n : kKinds)
        if (kind == n.name) found = &n;
    if (!found) {
        why = "unknown event '" + kind + "'";
        return false;
    }
    // Starts from a fresh event, so fields this kind does not carry hold their defaults and not
    // something left from the caller.
    e = InputEvent{found->kind};
    // n counts the kind's name too, and the message takes it off again: ["key", "x"] has 2
    // elements where 3 are wanted, and is reported as taking 2 values, not 1. Each case calls this
    // before indexing, since reading past the end of a const JSON array is undefined.
    auto size = [&](size_t n) {
        if (a.size() == n) return true;
        why = fmt::format("event '{}' takes {} values, not {}", kind, n - 1, a.size() - 1);
        return false;
    };
    // Returns false so that a case can set the message and leave in one statement.
    auto bad = [&](const char* what) {
        why = fmt::format("event '{}': {}", kind, what);
        return false;
    };
    switch (e.kind) {
        case K::Touch: {
            if (!size(5)) return false;
            TouchPhase p;
            if (!toInt(a[1], e.id)) return bad("the id must be an integer");
            // The type test comes first because get<std::string>() throws on a value that is no
            // string.
            if (!a[2].is_string() || !phaseFromName(a[2].get<std::string>(), p)) return bad("unknown phase");
            e.phase = p;
            if (!toFloat(a[3], e.position.x) || !toFloat(a[4], e.position.y)) return bad("the position must be two numbers");
            return true;
        }
        case K::Key:
            if (!size(3)) return false;
            if (!a[1].is_string() || !a[2].is_boolean()) return bad("expected a key name and true or false");
            e.name = a[1].get<std::string>();
            e.on = a[2].get<bool>();
            return true;
        case K::Axis:
        case K::AxisDelta:
            if (!size(3)) return false;
            if (!a[1].is_string() || !toFloat(a[2], e.value)) return bad("expected an axis name and a number");
            e.name = a[1].get<std::string>();
            return true;
        case K::MousePosition:
        case K::ScreenSize:
            if (!size(3)) return false;
            if (!toFloat(a[1], e.position.x) || !toFloat(a[2], e.position.y)) return bad("expected two numbers");
            return true;
        case K::Focus:
        case K::Pad:
        case K::GyroPresent:
            if (!size(2)) return false;
            if (!a[1].is_boolean()) return bad("expected true or false");
            e.on = a[1].get<bool>();
            return true;
        case K::Gyro:
            if (!size(4)) return false;
            if (!toFloat(a[1], e.rate.x) || !toFloat(a[2], e.rate.y) || !toFloat(a[3], e.rate.z))
                return bad("expected three turn rates (degrees a second)");
            return true;
        case K::Device: {
            if (!size(2)) return false;
            InputDevice d;
            if (!a[1].is_string() || !inputDeviceFromName(a[1].get<std::string>(), d))
                return bad("expected \"touch\", \"mouse\", \"keyboard\" or \"pad\"");
            // Stored back as an integer in id, the form encodeEvent casts from.
            e.id = int(d);
            return true;
        }
        case K::ReleaseAll:
        case K::CaptureMouse:
        case K::ReleaseMouse: return size(1);
        case K::PointerDown:
        case K::PointerMove:
        case K::PointerUp:
            if (!size(4)) return false;
            if (!toInt(a[1], e.id)) return bad("the pointer id must be an integer");
            if (!toFloat(a[2], e.position.x) || !toFloat(a[3], e.position.y)) return bad("the position must be two numbers");
            return true;
    }
    return false;
}

Json encodeDigest(const StateDigest& d) {
    Json j = Json::object();
    for (const auto& [name, value] : d.parts) j[name] = hashText(value);
    return j;
}

// Replaces the parts of d with those of the object, in the object's iteration order. One bad hash
// refuses the whole digest.
bool decodeDigest(const Json& j, StateDigest& d, std::string& why) {
    if (!j.is_object()) {
        why = "\"hash\" must be an object of part names and hashes";
        return false;
    }
    d.parts.clear();
    for (auto it = j.begin(); it != j.end(); ++it) {
        uint64_t v = 0;
        if (!it->is_string() || !parseHashText(it->get<std::string>(), v)) {
            why = "hash of '" + it.key() + "' must be 16 hexadecimal digits";
            return false;
        }
        d.parts.emplace_back(it.key(), v);
    }
    return true;
}

// Keys each preference by its name and writes its type beside the value, because a JSON number
// alone would not tell decodePrefs whether to fill intValue or floatValue.
Json encodePrefs(const std::vector<PrefsStore::Entry>& entries) {
    Json j = Json::object();
    for (const PrefsStore::Entry& e : entries) {
        Json v;
        v["type"] = PrefsStore::kindName(e.kind);
        switch (e.kind) {
            case PrefsStore::Kind::Int: v["value"] = e.intValue; break;
            case PrefsStore::Kind::Float: v["value"] = num(e.floatValue); break;
            case PrefsStore::Kind::String: v["value"] = e.stringValue; break;
        }
        j[e.key] = std::move(v);
    }
    return j;
}

// Appends to out without clearing it; readRecording starts from an empty header, so the list holds
// only the file's entries. Entries read before a bad one stay in out when this returns false.
bool decodePrefs(const Json& j, std::vector<PrefsStore::Entry>& out, std::string& why) {
    if (!j.is_object()) {
        why = "\"prefs\" must be an object";
        return false;
    }
    for (auto it = j.begin(); it != j.end(); ++it) {
        PrefsStore::Entry e;
        e.key = it.key();
        const Json& v = *it;
        // Each test guards the next: the keys must exist before they are indexed on a const
        // object, and the type must be a string before it is converted. The last call also sets
        // e.kind, which the switch below relies on.
        if (!v.is_object() || !v.contains("type") || !v["type"].is_string() || !v.contains("value") ||
            !PrefsStore::kindFromName(v["type"].get<std::string>(), e.kind)) {
            why = "prefs/" + e.key + ": expected {\"type\": int|float|string, \"value\": ...}";
            return false;
        }
        const Json& val = v["value"];
        bool ok = false;
        switch (e.kind) {
            case PrefsStore::Kind::Int: ok = toInt(val, e.intValue); break;
            case PrefsStore::Kind::Float: ok = toFloat(val, e.floatValue); break;
            case PrefsStore::Kind::String:
                ok = val.is_string();
                if (ok) e.stringValue = val.get<std::string>();
                break;
        }
        if (!ok) {
            why = "prefs/" + e.key + ": the value does not match its type";
            return false;
        }
        out.push_back(std::move(e));
    }
    return true;
}

// Checks format and version before anything else, so a foreign file is reported as no recording
// and not as one with a bad field. Every other field is optional, and an absent one keeps its
// default from RecordingHeader.
bool decodeHeader(const Json& j, RecordingHeader& h, std::string& why) {
    // (value() would throw on a "format" that is no string.)
    if (!j.is_object() || !j.contains("format") || !j["format"].is_string() || j["format"].get<std::string>() != kFormat) {
        why = "not a recording (the first line names no \"towndefuse-recording\" format)";
        return false;
    }
    int64_t version = 0;
    if (!j.contains("version") || !json::intIn(j["version"], 1, kVersion, version)) {
        why = fmt::format("a recording of a format version this game does not read (it reads version {})", kVersion);
        return false;
    }
    // An absent key counts as success and leaves the default in place; only a value of the wrong
    // type fails.
    auto str = [&](const char* key, std::string& out) {
        if (!j.contains(key)) return true;
        if (!j[key].is_string()) {
            why = fmt::format("\"{}\" must be a string", key);
            return false;
        }
        out = j[key].get<std::string>();
        return true;
    };
    if (!str("game", h.game) || !str("data", h.data) || !str("scene", h.scene) || !str("build", h.build)) return false;
    // Runs after the strings are read, so a header without "build" passes with the default
    // "native".
    if (h.build != "native" && h.build != "web") {
        why = "\"build\" must be \"native\" or \"web\"";
        return false;
    }
    if (j.contains("seed")) {
        // The parser marks only non-negative whole numbers that fit 64 bits as unsigned, so -1 and
        // 1.5 are both refused and the conversion below loses nothing.
        if (!j["seed"].is_number_unsigned()) {
            why = "\"seed\" must be a whole number >= 0";
            return false;
        }
        h.seed = j["seed"].get<uint64_t>();
    }
    // Written as !(x > 0) so that a NaN would be refused as well as zero and negative values.
    // Exactly 1 second is accepted.
    if (j.contains("frameTime") && (!toFloat(j["frameTime"], h.frameTime) || !(h.frameTime > 0) || h.frameTime > 1)) {
        why = "\"frameTime\" must be a number of seconds above 0, at most 1";
        return false;
    }
    if (j.contains("hashEvery") && (!toInt(j["hashEvery"], h.hashEvery) || h.hashEvery < 0)) {
        why = "\"hashEvery\" must be a whole number >= 0";
        return false;
    }
    if (j.contains("screen")) {
        const Json& s = j["screen"];
        // Both ends are included: a side of 16 passes and 15.5 does not.
        auto side = [](float v) { return v >= kMinRecordedScreen && v <= kMaxRecordedScreen; };
        if (!s.is_array() || s.size() != 2 || !toFloat(s[0], h.screen.x) || !toFloat(s[1], h.screen.y) ||
            !side(h.screen.x) || !side(h.screen.y)) {
            why = fmt::format("\"screen\" must be [width, height] in pixels, each from {} to {}", kMinRecordedScreen,
                              kMaxRecordedScreen);
            return false;
        }
    }
    if (j.contains("prefs") && !decodePrefs(j["prefs"], h.prefs, why)) return false;
    return true;
}

// Reads one line after the header and adds it to r. "end" is looked for first, so a line that has
// it closes the run whatever other keys it holds.
bool decodeLine(const Json& j, Recording& r, std::string& why) {
    if (!j.is_object()) {
        why = "a line must be a JSON object";
        return false;
    }
    // Tests the type before converting, which refuses negative and fractional numbers. Zero passes
    // here: it is valid for "end", a run with no frames, and the check on "f" below rules it out
    // separately.
    auto frameNumber = [](const Json& v) { return v.is_number_unsigned() && v.get<uint64_t>() <= kMaxRecordedFrames; };
    if (j.contains("end")) {
        if (!frameNumber(j["end"])) {
            why = fmt::format("\"end\" must be a frame number, at most {}", kMaxRecordedFrames);
            return false;
        }
        r.endFrame = j["end"].get<uint64_t>();
        StateDigest d;
        if (j.contains("hash")) {
            if (!decodeDigest(j["hash"], d, why)) return false;
            r.endDigest = d;
        }
        return true;
    }
    if (!j.contains("f") || !frameNumber(j["f"]) || j["f"].get<uint64_t>() == 0) {
        why = fmt::format("a frame's line needs \"f\", its frame number (from 1 to {})", kMaxRecordedFrames);
        return false;
    }
    RecordedFrame f;
    f.frame = j["f"].get<uint64_t>();
    // Keeps frames strictly ascending, so a repeated number is refused too: after frame 12, both
    // 12 and 11 fail.
    if (!r.frames.empty() && f.frame <= r.frames.back().frame) {
        why = fmt::format("frame {} comes after frame {}", f.frame, r.frames.back().frame);
        return false;
    }
    // Without a "dt" the frame takes that of the line before, or the header's for the first line.
    // With a frameTime of 0.02, frame 5 without "dt" gets 0.02; if frame 9 sets 0.05, frame 12
    // without one gets 0.05. This mirrors lastDt_ in RecordingWriter::frame.
    f.dt = r.frames.empty() ? r.header.frameTime : r.frames.back().dt;
    // Zero is allowed here, unlike in the header's frameTime.
    if (j.contains("dt") && (!toFloat(j["dt"], f.dt) || !(f.dt >= 0) || f.dt > Clock::kMaxRealDeltaTime)) {
        why = fmt::format("\"dt\" must be a number of seconds from 0 to {}", Clock::kMaxRealDeltaTime);
        return false;
    }
    if (j.contains("e")) {
        if (!j["e"].is_array()) {
            why = "\"e\" must be an array of events";
            return false;
        }
        for (const Json& a : j["e"]) {
            InputEvent e;
            if (!decodeEvent(a, e, why)) return false;
            f.events.push_back(std::move(e));
        }
    }
    if (j.contains("hash")) {
        StateDigest d;
        if (!decodeDigest(j["hash"], d, why)) return false;
        f.digest = std::move(d);
    }
    // Added only once its events and digest have all been read, so frames never holds a half-read
    // one.
    r.frames.push_back(std::move(f));
    return true;
}

}  // namespace

uint64_t Recording::frameCount() const {
    // The end wins because trailing frames without a line would not be counted otherwise: with a
    // last line at 240 and an end at 300, the run had 300 frames.
    if (endFrame) return *endFrame;
    return frames.empty() ? 0 : frames.back().frame;
}

const char* thisBuild() {
#ifdef __EMSCRIPTEN__
    return "web";
#else
    return "native";
#endif
}

bool readRecording(const std::string& file, Recording& out, std::string& error) {
    // Clears what the caller passed in. After a failure out may hold the lines read before the
    // fault, so it is of use only when this returns true.
    out = Recording{};
    std::string text, why;
    switch (readRegularFile(file, FileKind::Recording, text, why)) {
        case FileRead::Ok: break;
        case FileRead::Missing: error = file + ": no such file"; return false;
        default: error = file + ": " + why; return false;
    }
    size_t pos = 0;
    int lineNo = 0;
    bool header = false;
    while (pos < text.size()) {
        size_t nl = text.find('\n', pos);
        // A last line without a newline ends at the end of the text; pos then lands past it and
        // the loop stops.
        if (nl == std::string::npos) nl = text.size();
        std::string line = text.substr(pos, nl - pos);
        pos = nl + 1;
        ++lineNo;
        // Blank lines are skipped after lineNo has counted them, so the numbers in messages match
        // the file. "\r" is in the set so that blank lines with Windows endings are skipped too.
        if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
        Json j;
        json::ParseFault fault;
        if (!json::parse(line, j, fault)) {
            // A run killed mid-line leaves a torn last line: the lines before it still play.
            if (pos >= text.size() && header) break;
            // Reached when more text follows the bad line or when the bad line is the header
            // itself, without which there is nothing to play.
            error = fmt::format("{}:{}: not valid JSON", file, lineNo);
            return false;
        }
        bool ok = header ? decodeLine(j, out, why) : decodeHeader(j, out.header, why);
        if (!ok) {
            error = fmt::format("{}:{}: {}", file, lineNo, why);
            return false;
        }
        header = true;
        // Whatever follows the end line is not read.
        if (out.endFrame) break;
    }
    // Still false when the text had no line at all or only blank ones.
    if (!header) {
        error = file + ": the file is empty";
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- writing

bool RecordingWriter::open(const std::string& file, const RecordingHeader& h, std::string& error) {
    // Truncates, so an earlier recording under the same name is lost once this succeeds.
    out_.open(file, std::ios::out | std::ios::trunc);
    if (!out_) {
        error = fmt::format("cannot write {}: {}", file, std::strerror(errno));
        return false;
    }
    Json j = {{"format", kFormat},    {"version", kVersion},     {"game", h.game},
              {"build", h.build},     {"data", h.data},       {"seed", h.seed},          {"frameTime", num(h.frameTime)},
              {"scene", h.scene},     {"screen", {num(h.screen.x), num(h.screen.y)}},
              {"hashEvery", h.hashEvery}, {"prefs", encodePrefs(h.prefs)}};
    // Matches the value decodeLine starts from, so a first frame at the header's frame time needs
    // no "dt".
    lastDt_ = h.frameTime;
    // The indent of -1 keeps the object on one line, which the line-based reader depends on. With
    // the replace handler, a string that is not valid UTF-8 gets replacement characters where dump
    // would otherwise throw.
    line(j.dump(-1, ' ', false, Json::error_handler_t::replace));
    return true;
}

void RecordingWriter::frame(uint64_t frame, float dt, const std::vector<InputEvent>& events, const StateDigest* digest) {
    if (!out_.is_open()) return;
    // An exact comparison: any change of frame time, however small, must be written, or playback
    // would go on with the old one.
    const bool newDt = dt != lastDt_;
    // With a frameTime of 0.02 and three frames of 0.02, 0.02 and 0.05 that have no input or
    // digest, only the third gets a line: {"f":3,"dt":0.05}.
    if (events.empty() && !newDt && !digest) return;
    Json j = {{"f", frame}};
    if (newDt) j["dt"] = num(dt);
    lastDt_ = dt;
    if (!events.empty()) {
        Json e = Json::array();
        for (const InputEvent& ev : events) e.push_back(encodeEvent(ev));
        j["e"] = std::move(e);
    }
    if (digest) j["hash"] = encodeDigest(*digest);
    line(j.dump(-1, ' ', false, Json::error_handler_t::replace));
}

void RecordingWriter::end(uint64_t frame, const StateDigest& digest) {
    if (!out_.is_open()) return;
    line(Json({{"end", frame}, {"hash", encodeDigest(digest)}}).dump());
    // Once closed, later calls to frame and end return at their is_open test.
    out_.close();
}

void RecordingWriter::line(const std::string& text) {
    out_ << text << '\n';
    // Hands each line to the system at once, so a killed process loses at most the line being
    // written, the case readRecording tolerates at the end of a file.
    out_.flush();
}

// ---------------------------------------------------------------- data fingerprint

std::string dataFingerprint(const std::string& root) {
    std::vector<fs::path> files;
    std::error_code ec;
    // The error_code forms keep a missing or unreadable root from throwing; the walk ends at the
    // first error, and a missing root gives the hash of no files.
    for (auto it = fs::recursive_directory_iterator(root, fs::directory_options::skip_permission_denied, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (it->is_regular_file(ec) && it->path().extension() == ".json") files.push_back(it->path());
    }
    // Directory iteration has no specified order and the hash depends on order, so the paths are
    // sorted first.
    std::sort(files.begin(), files.end());
    StateHasher h;
    for (const fs::path& p : files) {
        std::string text, why;
        // A file that cannot be read adds neither its path nor its text.
        if (readRegularFile(p.string(), FileKind::Scene, text, why) != FileRead::Ok) continue;
        // The path is taken relative to root and with forward slashes, so the same data in another
        // folder or on another system hashes alike, while renaming a file changes the result.
        h.add(std::string_view(fs::relative(p, root, ec).generic_string()));
        h.add(std::string_view(text));
    }
    return hashText(h.value());
}

}  // namespace engine
