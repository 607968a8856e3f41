#pragma once
// An animation clip for LegacyAnimation: a length, a wrap mode and curves, each driving one float
// value. A curve names a component type and one of its float fields (set through the type
// registry, like a data file would), optionally on a child object by path, or carries a setter
// callback (clips made in code).
//
// File form, "<dataRoot>/<path>.anim.json" (the clip's name is the last path segment unless set):
//   { "name": "Walk", "length": 1.0, "wrapMode": "Loop", "speed": 1.0,
//     "curves": [ { "path": "", "component": "CameraControl", "field": "CameraYawAmt",
//                   "keys": [[0, 0], [0.5, 1], [1, 0]] } ] }
// Keys are [time, value] pairs in ascending time; values between keys are linear, before the
// first and after the last key they hold. wrapMode: "Default", "Once", "Loop", "PingPong",
// "ClampForever".
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/data/resources.h"

namespace engine {

class GameObject;

// Default defers to the LegacyAnimation's wrap mode (which in turn means Once when Default).
enum class WrapMode { Default = 0, Once = 1, Loop = 2, PingPong = 4, ClampForever = 8 };

struct AnimKey {
    float time = 0;
    float value = 0;
};

struct AnimCurve {
    std::string path;       // child object below the animated one ("" = the object itself)
    std::string component;  // registered type name
    std::string field;      // a float (or int) field or property of that component
    std::function<void(GameObject&, float)> setter;  // used instead of component/field when set
    std::vector<AnimKey> keys;

    float evaluate(float t) const;
};

class AnimClip : public Resource {
public:
    std::string name;
    float length = 1.f;  // seconds; the clip's time runs 0..length
    WrapMode wrapMode = WrapMode::Default;
    float speed = 1.f;   // the starting speed of its state
    std::vector<AnimCurve> curves;

    // Parses the file form. Null on error; `error` names `fileName` and the field.
    static std::shared_ptr<AnimClip> fromJson(std::string_view text, const std::string& fileName, std::string& error);
};

void registerAnimClipLoader();

}  // namespace engine
