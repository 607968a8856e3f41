#pragma once
// Headless test fixture for engine and game tests: a world with every engine type registered,
// the scene loader installed and a fixed frame time, plus helpers to build objects from JSON
// text and to write data files into a temporary data folder.
//
//   HeadlessWorld h;
//   h.data().write("Templates/Box.json", R"({"name": "Box"})");
//   GameObject& box = h.instantiate("Templates/Box");
//   h.step(10);
//   EXPECT_FALSE(h.log().contains("error"));
//
// No windows, no sound, no game code. One HeadlessWorld at a time (the world and the data root
// are process-wide notions).
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/data/loader.h"

namespace engine::test {

// A temporary data folder; while it lives, Resources reads from it (the previous data root
// comes back, and the folder is removed, on destruction).
class TempDataDir {
public:
    TempDataDir();
    ~TempDataDir();
    TempDataDir(const TempDataDir&) = delete;
    TempDataDir& operator=(const TempDataDir&) = delete;

    const std::string& path() const { return path_; }
    // Writes `text` to <path>/<relative> (folders made as needed); returns the full file path.
    std::string write(const std::string& relative, std::string_view text);

private:
    std::string path_;
    std::string previousRoot_;
};

class HeadlessWorld {
public:
    explicit HeadlessWorld(float frameTime = 1.f / 60.f);
    ~HeadlessWorld();

    World& world() { return *world_; }
    float frameTime() const { return frameTime_; }

    // Steps whole frames of the fixed frame time.
    void step(int frames = 1);
    // Steps as many frames as cover `seconds` of real time (at least one for seconds > 0).
    void stepSeconds(float seconds);

    // Builds objects from JSON text: a scene document ({"objects": [...]}) adds its objects;
    // a single object is made like a template instance. Errors are in the result (and logged).
    LoadResult loadJson(std::string_view text, const std::string& fileName = "inline.json");
    // A template from JSON text; null on error, with the errors in `result` when given.
    std::shared_ptr<Template> templateFromJson(std::string_view text, const std::string& fileName = "inline-template.json",
                                               LoadResult* result = nullptr);
    // Instantiates a template, or a template resource path ("Templates/Box") from the data folder.
    GameObject& instantiate(const Template& t, Transform* parent = nullptr) { return engine::instantiate(t, parent); }
    GameObject& instantiate(const Template& t, const Vec3& position, const Quat& rotation, Transform* parent = nullptr) {
        return engine::instantiate(t, position, rotation, parent);
    }
    GameObject& instantiate(const std::string& templatePath, Transform* parent = nullptr);
    // Loads data/Scenes/<name>.json now through the installed loader.
    bool loadScene(const std::string& name) { return world_->loadSceneNow(name); }

    // An object by path from the roots ("A/B"); null if none.
    GameObject* find(std::string_view path) const { return world_->findPath(path); }
    template <class T> T* find(std::string_view path) const {
        GameObject* go = find(path);
        return go ? go->component<T>() : nullptr;
    }

    // Log lines since the fixture was made (or since resetLog).
    const LogCapture& log() const { return log_; }
    void resetLog() { log_ = LogCapture(); }

    // The temporary data folder, made (and made the data root) on first use.
    TempDataDir& data();

private:
    std::unique_ptr<TempDataDir> data_;  // declared first: outlives the world
    std::unique_ptr<World> world_;
    float frameTime_;
    LogCapture log_;
};

}  // namespace engine::test
