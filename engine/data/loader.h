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
//     "components": [ { "type": "Bomb", "enabled": true, "<field>": <value>, ... }, ... ],
//     "children": [ <object>, ... ] }
//   or { "template": "Templates/Bomb", "name": ..., "tag": ..., "layer": ..., "active": ...,
//        "position": ..., "rotation": ..., "scale": ... }   an instance of a template with its
//   own name, pose and flags (no "components"/"children": those come from the template).
// Every key is optional; unknown keys are errors. Fields are found on the type and its bases.
// The transform is no component entry: its values are the object's pose keys.
//
// Object references are paths inside the same file. In a scene, from its root objects
// ("Body/Light": the root named Body, its child Light). In a template, "." is the root and
// other paths go below it ("Body/Light" or "./Body/Light"). References inside a nested
// template instance are resolved in that template's own file. null is no object.
//
// A bad file (syntax, unknown component, unknown field, a component's run-time state (only its
// authored fields belong in data; see reflect.h), wrong type, dangling reference, a
// reference whose object lacks the component, missing asset, bad layer, unknown key) is an
// error naming the file and the JSON pointer of the fault, e.g.
// "data/Scenes/X.json: /objects/0/components/1/speed: expected a number", or
// "data/Scenes/X.json: syntax error at line 3, column 5: ...". Every fault of a file is
// reported, not just the first. The objects of one file nest at most kMaxObjectDepth deep; a
// deeper object is an error at its pointer.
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

inline constexpr int kMaxObjectDepth = 200;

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
    // in error messages. Validation includes a trial instantiation in a private world (no
    // component callback runs), so a template that loads instantiates without errors.
    static std::shared_ptr<Template> fromJson(std::string_view text, const std::string& fileName, LoadResult* result = nullptr);
    const std::string& rootName() const;
    struct Impl;
    const Impl& impl() const { return *impl_; }

private:
    std::unique_ptr<Impl> impl_;
};

// Instantiates a template into the parent's world (or World::current()): the whole object tree
// exists with every field read, then every onCreate runs, then every onEnable (active objects
// only), all before this returns. The root keeps the template root's name. With a parent the
// pose is local to it; without a pose argument the template root's own pose is used.
GameObject& instantiate(const Template& t, Transform* parent = nullptr);
GameObject& instantiate(const Template& t, const Vec3& position, const Quat& rotation, Transform* parent = nullptr);
// Copies a live object the same way: its tag, layer, active flags, pose, children and every
// registered field of every registered component (written and read back through the codecs).
// References to objects inside the copied tree point to their copies; others stay as they are.
// Unregistered components are left out (logged).
GameObject& instantiate(const GameObject& original, const Vec3& position, const Quat& rotation, Transform* parent = nullptr);

// Loads a scene file's objects into the world (adding to what is there). All or nothing: on
// any error no object of the file is left and no callback of them has run.
LoadResult loadSceneFile(World& w, const std::string& file);
LoadResult loadSceneJson(World& w, std::string_view text, const std::string& fileName);
// Makes World::loadScene read <data root>/Scenes/<name>.json. The file is read and checked (its
// structure, then a trial build in a private world, as a template's check) before the current
// scene is replaced, so a missing or faulty scene leaves the world as it was; only a fault of
// a scene setting (a navigation bake) shows once the new scene is being built. Each error is
// logged on its own line and the load fails. Names with "..", "/" or "\\" are refused.
void installSceneLoader(World& w);
// The result of the last scene load through the installed loader.
const LoadResult& lastSceneLoadResult();

// Readers for the "settings" object of a scene, by key (e.g. the navigation bake settings).
// A reader runs once the scene's objects exist, before their onCreate callbacks, so
// components can rely on the settings (say, a baked navigation mesh) from their first callback.
// `ctx` reports errors at "/settings/<key>" (they fail the load) and resolves object paths
// like a scene reference. A key without a reader is an error.
using SceneSettingsReader = std::function<void(World&, const Json& value, FieldContext& ctx)>;
void registerSceneSettingsReader(const std::string& key, SceneSettingsReader reader);

// Registers the loader for Template resources: <data root>/<path>.json. A template that
// includes itself (directly or not) is an error.
void registerTemplateLoader();

}  // namespace engine
