/*
 * Each fixture registers the engine types before it makes its world, then installs the scene
 * loader on it. Objects enter through inline JSON or a template path, and time advances in whole
 * frames of one fixed length. Teardown runs in order: world, cached assets, then the data folder,
 * which also puts the old data root back.
 */
#include "tests/support/headless.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "engine/runtime/engine_types.h"

namespace engine::test {

namespace fs = std::filesystem;

// The old root is saved before setDataRoot replaces it. mkdtemp fills in the X's in place, so the
// pattern must be a writable string.
TempDataDir::TempDataDir() : previousRoot_(Resources::dataRoot()) {
    std::string pattern = (fs::temp_directory_path() / "td-data-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary data folder");
    path_ = pattern;
    Resources::setDataRoot(path_);
}

TempDataDir::~TempDataDir() {
    Resources::setDataRoot(previousRoot_);
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    fs::remove_all(path_, ec);
}

std::string TempDataDir::write(const std::string& relative, std::string_view text) {
    fs::path file = fs::path(path_) / relative;
    fs::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(text.data(), std::streamsize(text.size()));
    if (!out) throw std::runtime_error("cannot write " + file.string());
    return file.string();
}

HeadlessWorld::HeadlessWorld(float frameTime) : frameTime_(frameTime) {
    registerEngineTypes();
    world_ = std::make_unique<World>();
    installSceneLoader(*world_);
}

HeadlessWorld::~HeadlessWorld() {
    world_.reset();
    Resources::clearCache();  // no asset outlives the test that made it
}

void HeadlessWorld::step(int frames) {
    for (int i = 0; i < frames; ++i) world_->step(frameTime_);
}

void HeadlessWorld::stepSeconds(float seconds) {
    if (seconds <= 0) return;
    // Rounds up, less a small tolerance so float error adds no frame: at 1/60 s, 0.5 s gives 30
    // frames and 0.51 s (30.6) gives 31.
    int frames = int(std::ceil(seconds / frameTime_ - 1e-4f));
    step(frames < 1 ? 1 : frames);
}

LoadResult HeadlessWorld::loadJson(std::string_view text, const std::string& fileName) {
    // This parse only picks the branch. With exceptions off, malformed text gives a discarded
    // value, not an object, so it goes on to Template::fromJson with r to collect the errors.
    Json doc = Json::parse(text.begin(), text.end(), nullptr, false);
    bool scene = doc.is_object() && doc.contains("objects");
    LoadResult r;
    if (scene) {
        r = loadSceneJson(*world_, text, fileName);
    } else if (auto t = Template::fromJson(text, fileName, &r)) {
        world_->makeCurrent();
        engine::instantiate(*t);
    }
    for (const auto& e : r.errors) Log::error(e);
    return r;
}

std::shared_ptr<Template> HeadlessWorld::templateFromJson(std::string_view text, const std::string& fileName, LoadResult* result) {
    return Template::fromJson(text, fileName, result);
}

GameObject& HeadlessWorld::instantiate(const std::string& templatePath, Transform* parent) {
    std::string err;
    auto t = Resources::load<Template>(templatePath, &err);
    if (!t) throw std::runtime_error("cannot load template '" + templatePath + "': " + err);
    world_->makeCurrent();
    return engine::instantiate(*t, parent);
}

TempDataDir& HeadlessWorld::data() {
    if (!data_) data_ = std::make_unique<TempDataDir>();
    return *data_;
}

}  // namespace engine::test
