// The look of the town from five fixed camera places at each quality level, to compare two
// builds of the renderer picture by picture:
//
//   bench_town_look shoot DIR [--data DIR]   writes DIR/<level>-<place>.png (1280x720)
//   bench_town_look compare A B [--max M] [--diff DIR]
//                                            the mean absolute difference per pixel and
//                                            channel (0..255) of each pair, and their worst;
//                                            exit 1 when a pair's mean is over M (default 1);
//                                            --diff writes each difference, 8 times as bright
//
// The town is loaded offscreen as the game loads it, run for 400 frames of the deterministic
// clock (past the loading screen; townspeople and cars where they are at that frame), then every
// camera of the scene is switched off, the UI hidden, and a camera of our own is put at each
// place in turn. scripts/look-compare builds this for two commits and compares them.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/data/loader.h"
#include "engine/data/resources.h"
#include "engine/input/input.h"
#include "engine/platform/prefs_store.h"
#include "engine/render/camera.h"
#include "engine/render/offscreen.h"
#include "engine/render/renderer.h"
#include "engine/render/screen_capture.h"
#include "engine/runtime/engine_types.h"
#include "engine/ui/canvas.h"
#include "engine/ui/sprite.h"
#include "game/game_types.h"

using namespace engine;

namespace {

struct Place {
    const char* name;
    Vec3 position;
    Vec3 euler;  // pitch, yaw, roll in degrees
};
// A street at eye height, the square from above, the market, the warehouse yard, and the
// town from over its south-west corner.
const Place kPlaces[] = {
    {"street", {50, 1.7f, 80}, {2, 180, 0}},
    {"square", {0, 8, -20}, {18, 0, 0}},
    {"market", {29.5f, 1.7f, 8}, {4, 0, 0}},
    {"yard", {18, 3, -3}, {8, 131, 0}},
    {"above", {-70, 32, -70}, {24, 45, 0}},
};
const char* const kLevels[] = {"low", "medium", "high"};
constexpr int kWidth = 1280, kHeight = 720, kSettleFrames = 400;

int shoot(const std::string& dir, const std::string& data) {
    registerEngineTypes();
    game::registerGameTypes();
    Resources::setDataRoot(data);
    PrefsStore::instance().openInMemory();
    PrefsStore::instance().setInt("StartPopupShown", 1);
    std::filesystem::create_directories(dir);
    World w;
    w.makeCurrent();
    w.system<Input>();
    installSceneLoader(w);
    if (!attachOffscreenRenderer(w, kWidth, kHeight, GlApi::Desktop33)) {
        std::fprintf(stderr, "no offscreen GL context\n");
        return 2;
    }
    if (!w.loadSceneNow("Town Scene")) {
        std::fprintf(stderr, "the town does not load from %s\n", data.c_str());
        return 2;
    }
    Renderer* r = w.findSystem<Renderer>();
    for (int i = 0; i < kSettleFrames; ++i) w.step(1.f / 60);
    for (Camera* c : w.findComponents<Camera>()) c->setEnabled(false);
    for (Canvas* c : w.findComponents<Canvas>()) c->setEnabled(false);
    GameObject& eye = w.createObject("Look Camera");
    eye.addComponent<Camera>().farClip = 400;
    for (int q = 0; q < 3; ++q) {
        r->setQuality(QualitySetting(q));
        for (const Place& p : kPlaces) {
            eye.transform().setPosition(p.position);
            eye.transform().setEulerAngles(p.euler);
            r->render(w);  // the same frame of the world, from here
            r->render(w);
            const std::string file = fmt::format("{}/{}-{}.png", dir, kLevels[q], p.name);
            if (!writeScreenshot(w, file)) return 2;
            std::printf("%s\n", file.c_str());
        }
    }
    return 0;
}

int compare(const std::string& a, const std::string& b, double most, const std::string& diffDir) {
    if (!diffDir.empty()) std::filesystem::create_directories(diffDir);
    std::printf("%-8s %-8s %10s %10s\n", "level", "place", "mean |d|", "worst |d|");
    bool over = false, missing = false;
    double worstMean = 0;
    for (const char* level : kLevels)
        for (const Place& p : kPlaces) {
            const std::string name = fmt::format("{}-{}.png", level, p.name);
            std::string ea, eb;
            auto ta = Texture::fromFile(a + "/" + name, &ea), tb = Texture::fromFile(b + "/" + name, &eb);
            if (!ta || !tb || ta->width != tb->width || ta->height != tb->height) {
                std::printf("%-8s %-8s %s\n", level, p.name, !ta ? ea.c_str() : !tb ? eb.c_str() : "different sizes");
                missing = true;
                continue;
            }
            double sum = 0;
            int worst = 0;
            std::vector<uint8_t> diff(ta->pixels.size(), 255);
            for (size_t i = 0; i < ta->pixels.size(); ++i) {
                if (i % 4 == 3) continue;  // alpha is always opaque
                int d = std::abs(int(ta->pixels[i]) - int(tb->pixels[i]));
                sum += d;
                worst = std::max(worst, d);
                diff[i] = uint8_t(std::min(255, d * 8));
            }
            if (!diffDir.empty()) writePng(diffDir + "/" + name, diff, ta->width, ta->height, nullptr);
            double mean = sum / (double(ta->pixels.size()) * 0.75);
            worstMean = std::max(worstMean, mean);
            over = over || mean > most;
            std::printf("%-8s %-8s %10.3f %10d%s\n", level, p.name, mean, worst, mean > most ? "  OVER" : "");
        }
    std::printf("\nworst mean %.3f (at most %.2f): %s\n", worstMean, most, missing ? "pictures missing" : over ? "OVER" : "ok");
    return over || missing ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string data = TD_SOURCE_DIR "/data";
    double most = 1;
    std::string diffDir;
    std::vector<std::string> plain;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--data" && i + 1 < args.size()) data = args[++i];
        else if (args[i] == "--max" && i + 1 < args.size()) most = std::atof(args[++i].c_str());
        else if (args[i] == "--diff" && i + 1 < args.size()) diffDir = args[++i];
        else plain.push_back(args[i]);
    }
    if (plain.size() == 2 && plain[0] == "shoot") return shoot(plain[1], data);
    if (plain.size() == 3 && plain[0] == "compare") return compare(plain[1], plain[2], most, diffDir);
    std::fprintf(stderr, "usage: %s shoot DIR [--data DIR] | compare DIR_A DIR_B [--max MEAN] [--diff DIR]\n", argv[0]);
    return 2;
}
