/*
 * Turns clip files into AnimClip objects and gives the value of a curve at a point in time. The
 * registered loader reads the file's text and hands it to fromJson, which builds the clip field by
 * field and gives up at the first fault, so a caller gets either a whole clip or null with an
 * error. Parsing keeps key times in ascending order, and evaluate depends on that order when it
 * looks for the two keys around a time. Curves made in code skip the parser and have to keep the
 * order themselves.
 */
#include "engine/anim/anim_clip.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/core/file_read.h"
#include "engine/data/json_access.h"

namespace engine {

float AnimCurve::evaluate(float t) const {
    if (keys.empty()) return 0.f;
    if (t <= keys.front().time) return keys.front().value;
    if (t >= keys.back().time) return keys.back().value;
    for (size_t i = 1; i < keys.size(); ++i) {
        const AnimKey& a = keys[i - 1];
        const AnimKey& b = keys[i];
        if (t <= b.time) {
            float span = b.time - a.time;
            return span <= 0 ? b.value : a.value + (b.value - a.value) * (t - a.time) / span;
        }
    }
    return keys.back().value;
}

namespace {

// The match is exact, case included. On failure `out` is left as it was.
bool parseWrap(const std::string& s, WrapMode& out) {
    static const std::pair<const char*, WrapMode> names[] = {{"Default", WrapMode::Default}, {"Once", WrapMode::Once},
                                                              {"Loop", WrapMode::Loop}, {"PingPong", WrapMode::PingPong},
                                                              {"ClampForever", WrapMode::ClampForever}};
    for (auto& [n, m] : names)
        if (s == n) {
            out = m;
            return true;
        }
    return false;
}

}  // namespace

std::shared_ptr<AnimClip> AnimClip::fromJson(std::string_view text, const std::string& fileName, std::string& error) {
    auto fail = [&](const std::string& where, const std::string& why) {
        error = fileName + ": " + where + ": " + why;
        return std::shared_ptr<AnimClip>();
    };
    nlohmann::json j;
    json::ParseFault fault;
    // A syntax fault gets the plain message with the file's root as its place; for the other
    // faults describe() is given the file name and builds the whole message, so fail() is not
    // used.
    if (!json::parse(text, j, fault)) {
        if (fault.syntax) return fail("/", "not valid JSON");
        error = fault.describe(fileName);
        return nullptr;
    }
    if (!j.is_object()) return fail("/", "expected an object");
    auto clip = std::make_shared<AnimClip>();
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& k = it.key();
        const auto& v = it.value();
        if (k == "name") {
            if (!v.is_string()) return fail("/name", "expected a string");
            clip->name = v.get<std::string>();
        } else if (k == "length" || k == "speed") {
            if (!json::floatIn(v, k == "length" ? clip->length : clip->speed)) return fail("/" + k, "expected a number (a float)");
            // Zero is accepted, so code that wraps time by the length must check for it first. A
            // negative speed is accepted too and runs the clip backwards.
            if (k == "length" && clip->length < 0) return fail("/length", "must not be negative");
        } else if (k == "wrapMode") {
            if (!v.is_string() || !parseWrap(v.get<std::string>(), clip->wrapMode))
                return fail("/wrapMode", "expected Default, Once, Loop, PingPong or ClampForever");
        } else if (k == "curves") {
            if (!v.is_array()) return fail("/curves", "expected an array");
            for (size_t i = 0; i < v.size(); ++i) {
                std::string at = "/curves/" + std::to_string(i);
                const auto& c = v[i];
                if (!c.is_object()) return fail(at, "expected an object");
                AnimCurve curve;
                for (auto ci = c.begin(); ci != c.end(); ++ci) {
                    const std::string& ck = ci.key();
                    if (ck == "path" || ck == "component" || ck == "field") {
                        if (!ci->is_string()) return fail(at + "/" + ck, "expected a string");
                        std::string s = ci->get<std::string>();
                        (ck == "path" ? curve.path : ck == "component" ? curve.component : curve.field) = s;
                    } else if (ck == "keys") {
                        if (!ci->is_array()) return fail(at + "/keys", "expected an array of [time, value]");
                        for (size_t n = 0; n < ci->size(); ++n) {
                            const auto& kv = (*ci)[n];
                            std::string kat = at + "/keys/" + std::to_string(n);
                            AnimKey key{};
                            if (!kv.is_array() || kv.size() != 2 || !json::floatIn(kv[0], key.time) || !json::floatIn(kv[1], key.value))
                                return fail(kat, "expected [time, value] (two floats)");
                            // Equal times pass and make a step: with [1, 5] followed by [1, 9],
                            // evaluate returns 5 at exactly 1 and starts from 9 just after it.
                            if (!curve.keys.empty() && key.time < curve.keys.back().time)
                                return fail(kat, "key times must ascend");
                            curve.keys.push_back(key);
                        }
                    } else {
                        return fail(at + "/" + ck, "unknown field");
                    }
                }
                // Checked after the loop because the members may come in any order. A file cannot
                // carry a setter, so component and field are both required, while a missing path
                // means the animated object itself.
                if (curve.component.empty()) return fail(at + "/component", "missing");
                if (curve.field.empty()) return fail(at + "/field", "missing");
                clip->curves.push_back(std::move(curve));
            }
        } else {
            return fail("/" + k, "unknown field");
        }
    }
    return clip;
}

void registerAnimClipLoader() {
    Resources::registerLoader<AnimClip>(
        [](const std::string& path, const std::string& fileBase, std::string& error) -> std::shared_ptr<Resource> {
            std::string file = fileBase + ".anim.json";
            std::string text, why;
            if (FileRead got = readRegularFile(file, FileKind::DataFile, text, why); got != FileRead::Ok) {
                error = file + ": " + (got == FileRead::Missing ? std::string("cannot open") : why);
                return nullptr;
            }
            auto clip = AnimClip::fromJson(text, file, error);
            // The name becomes the state's name in LegacyAnimation, where an empty name asks for
            // the default clip. A path such as "people/walk" gives "walk".
            if (clip && clip->name.empty()) {
                auto slash = path.find_last_of('/');
                clip->name = slash == std::string::npos ? path : path.substr(slash + 1);
            }
            return clip;
        });
}

}  // namespace engine
