#pragma once
// Scenes and templates from JSON files under the data folder.
//
// A scene file (data/Scenes/<name>.json):
//   { "settings": { "<key>": {...} },          optional; handed to registered settings readers
//     "objects": [ <object>, ... ] }            the root objects, in order
// A template file (any path, e.g. data/Templates/Bomb.json) is one <object>.
// <object>:
//   { "name": "Bomb", "tag": "Untagged", "layer": 0, "active": true,
//     "position": [x,y,z], "rotation": [pitch,yaw,roll], "scale": [x,y,z],   local values
//     "components": [ { "type": "Bomb", "<field>": <value>, ... }, ... ],
//     "children": [ <object>, ... ] }
//   or { "template": "Templates/Bomb", "name": ..., "position": ..., ... }  an instance of a
//   template with its own name and pose.
// Object references inside a file are paths from the file's root objects ("Body/Light"; in a
// template the root object itself is "."). A bad file (syntax, unknown component, unknown
// field, wrong type, dangling reference, missing asset) is an error naming the file and the
// JSON path of the fault, e.g. "data/Scenes/X.json: /objects/0/components/1/speed: expected a number".
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/world.h"
#include "engine/data/json_access.h"
#include "engine/data/reflect.h"
#include "engine/data/resources.h"

namespace engine {

struct LoadResult {
    bool ok = true;
    std::vector<std::string> errors;  // each names the file and the JSON path
    std::string message() const;      // the errors joined by newlines
};

// A template asset: a parsed, validated object description that can be instantiated.
class Template : public Resource {
public:
    ~Template() override;
    // Parses and validates; null with `result` filled on error. `fileName` names the source
    // in error messages.
    static std::shared_ptr<Template> fromJson(std::string_view text, const std::string& fileName, LoadResult* result = nullptr);
    const std::string& rootName() const;
    struct Impl;
    const Impl& impl() const { return *impl_; }

private:
    std::unique_ptr<Impl> impl_;
};

// Instantiates a template: the whole object tree exists, then every onCreate runs, then every
// onEnable, all before this returns. With a parent the pose is local to it.
GameObject& instantiate(const Template& t, Transform* parent = nullptr);
GameObject& instantiate(const Template& t, const Vec3& position, const Quat& rotation, Transform* parent = nullptr);
// Copies a live object (its fields, children and references inside it) the same way.
GameObject& instantiate(const GameObject& original, const Vec3& position, const Quat& rotation, Transform* parent = nullptr);

// Loads a scene file's objects into the world (adding to what is there).
LoadResult loadSceneFile(World& w, const std::string& file);
LoadResult loadSceneJson(World& w, std::string_view text, const std::string& fileName);
// Makes World::loadScene read data/Scenes/<name>.json. Errors are logged.
void installSceneLoader(World& w);
// The result of the last scene load through the installed loader.
const LoadResult& lastSceneLoadResult();

// Readers for the "settings" object of a scene, by key (e.g. the navigation bake settings).
// A reader runs once the scene's objects exist, before their onCreate callbacks, so
// components can rely on the settings (say, a baked navigation mesh) from their first callback.
using SceneSettingsReader = std::function<void(World&, const Json& value, FieldContext& ctx)>;
void registerSceneSettingsReader(const std::string& key, SceneSettingsReader reader);

// Registers the loader for Template resources (".json" under the data folder).
void registerTemplateLoader();

}  // namespace engine
