// Bakes the corner darkening of the static blocks of each scene into the file beside it
// (data/Scenes/<scene>.darkening, see engine/render/darkening_bake.h), with the engine's own
// code: the scene is loaded as the game loads it and its StaticMeshBatches merge on the first
// frame, working the darkening out and handing it in.
//
//   bake_darkening [--data DIR] [--check] [SCENE ...]
//
// Without scenes, every scene of the data folder (default: the source tree's). A scene without
// blocks has no bake (a stale one is removed). --check writes nothing: it says which bakes are
// missing or out of date and exits 1 if any is. Run it after changing a scene, a template or a
// material its blocks use (tools/make_town.py runs it when it is built); the tests check that
// the shipped bakes are current.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/file_read.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/data/loader.h"
#include "engine/data/resources.h"
#include "engine/input/input.h"
#include "engine/platform/prefs_store.h"
#include "engine/render/darkening_bake.h"
#include "engine/render/static_mesh_batch.h"
#include "engine/runtime/engine_types.h"
#include "game/game_types.h"

namespace fs = std::filesystem;
using namespace engine;

namespace {

bool readJson(const std::string& file, nlohmann::json& out) {
    std::string text, why;
    if (readRegularFile(file, FileKind::Scene, text, why) != FileRead::Ok) return false;
    out = nlohmann::json::parse(text, nullptr, false);
    return !out.is_discarded();
}

// Every data file named under `j` (templates, materials: any string that is the resource path
// of a JSON file), and the files those name in turn.
void namedFiles(const nlohmann::json& j, const std::string& data, std::set<std::string>& out) {
    if (j.is_string()) {
        const std::string path = j.get<std::string>() + ".json";
        if (path.find("..") != std::string::npos || !fs::is_regular_file(data + "/" + path) || !out.insert(path).second) return;
        nlohmann::json named;
        if (readJson(data + "/" + path, named)) namedFiles(named, data, out);
    } else if (j.is_structured()) {
        for (const auto& v : j) namedFiles(v, data, out);
    }
}

// The files the scene's blocks are made of: the scene itself, and what the objects under each
// StaticMeshBatch name.
void blockFiles(const nlohmann::json& object, const std::string& data, std::set<std::string>& out) {
    if (!object.is_object()) return;
    if (object.contains("components") && object["components"].is_array())
        for (const auto& c : object["components"])
            if (c.is_object() && c.value("type", "") == "StaticMeshBatch") {
                namedFiles(object, data, out);
                return;
            }
    if (object.contains("children"))
        for (const auto& child : object["children"]) blockFiles(child, data, out);
}

// The bake of one scene as it is now; false when the scene does not load.
bool bake(const std::string& scene, const std::string& data, DarkeningBake& out) {
    World w;
    w.makeCurrent();
    w.system<Input>();
    installSceneLoader(w);
    w.system<DarkeningBakes>().setRecording(true);
    if (!w.loadSceneNow(scene)) return false;
    w.step(1.f / 60);  // the blocks merge on their first frame
    out = DarkeningBake();
    out.blocks = w.system<DarkeningBakes>().recorded();
    if (out.blocks.empty()) return true;
    const std::string sceneFile = "Scenes/" + scene + ".json";
    std::set<std::string> files{sceneFile};
    nlohmann::json j;
    if (readJson(data + "/" + sceneFile, j) && j.contains("objects"))
        for (const auto& o : j["objects"]) blockFiles(o, data, files);
    for (const std::string& f : files) {
        std::string text, why;
        if (readRegularFile(data + "/" + f, FileKind::Scene, text, why) != FileRead::Ok) return false;
        out.files.push_back({f, darkeningDigest(text)});
    }
    return true;
}

bool writeAtomically(const std::string& file, const std::string& bytes) {
    const std::string tmp = file + ".tmp";
    {
        std::ofstream o(tmp, std::ios::binary | std::ios::trunc);
        o.write(bytes.data(), std::streamsize(bytes.size()));
        if (!o.flush()) return false;
    }
    std::error_code ec;
    fs::rename(tmp, file, ec);
    return !ec;
}

}  // namespace

int main(int argc, char** argv) {
    std::string data = TD_SOURCE_DIR "/data";
    bool check = false;
    std::vector<std::string> scenes;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--data" && i + 1 < argc) data = argv[++i];
        else if (a == "--check") check = true;
        else if (a.starts_with("-")) {
            std::fprintf(stderr, "usage: %s [--data DIR] [--check] [SCENE ...]\n", argv[0]);
            return 2;
        } else scenes.push_back(a);
    }
    if (scenes.empty()) {
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(data + "/Scenes", ec))
            if (e.path().extension() == ".json") scenes.push_back(e.path().stem().string());
        std::sort(scenes.begin(), scenes.end());
    }
    Log::setPrintLevel(LogLevel::Error);
    registerEngineTypes();
    game::registerGameTypes();
    Resources::setDataRoot(data);
    PrefsStore::instance().openInMemory();
    StaticMeshBatch::setDarkenCorners(true);

    int stale = 0;
    for (const std::string& scene : scenes) {
        DarkeningBake b;
        if (!bake(scene, data, b)) {
            std::fprintf(stderr, "%s: the scene does not load\n", scene.c_str());
            return 1;
        }
        const std::string file = darkeningFile(data, scene);
        std::string have, why;
        const bool exists = readRegularFile(file, FileKind::Darkening, have, why) == FileRead::Ok;
        if (b.blocks.empty()) {
            if (exists && !check) fs::remove(file);
            if (exists) ++stale;
            std::printf("%-20s no static blocks%s\n", scene.c_str(), exists ? (check ? ": has a bake it does not need" : ": bake removed") : "");
            continue;
        }
        const std::string bytes = encodeDarkeningBake(b);
        size_t vertices = 0;
        for (const auto& block : b.blocks)
            for (const auto& m : block.meshes) vertices += m.values.size();
        const bool current = exists && have == bytes;
        if (!current) ++stale;
        if (check) {
            std::printf("%-20s %s\n", scene.c_str(), current ? "current" : exists ? "OUT OF DATE" : "NOT BAKED");
            continue;
        }
        if (!current && !writeAtomically(file, bytes)) {
            std::fprintf(stderr, "%s: cannot write %s\n", scene.c_str(), file.c_str());
            return 1;
        }
        std::printf("%-20s %zu blocks, %zu vertices, %zu files: %s\n", scene.c_str(), b.blocks.size(), vertices, b.files.size(),
                    current ? "unchanged" : "written");
    }
    return check && stale ? 1 : 0;
}
