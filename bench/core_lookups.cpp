// Lookups game code makes many times a frame: Camera::main() in a scene of 2000 objects with a
// few cameras, and Input's key and axis reads by name, each against the plain hash-table find
// of a name they stand for, in the same run.
#include <benchmark/benchmark.h>

#include "bench/ratios.h"

#include <string>
#include <unordered_map>
#include <unordered_set>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/render/camera.h"

using namespace engine;

namespace {

constexpr int kLookups = 100;  // per iteration, on every side

void perLookup(benchmark::State& state) {
    state.counters["per_lookup"] = benchmark::Counter(
        double(kLookups), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// A scene's worth of objects under a few roots, a tagged main camera, a weapon camera
// below the player and a disabled tagged one (a cut-scene's).
struct Scene {
    World world;
    Scene() {
        world.makeCurrent();
        for (int r = 0; r < 20; ++r) {
            Transform& root = world.createObject("Block " + std::to_string(r)).transform();
            for (int i = 0; i < 100; ++i) world.createObject("Part", &root);
        }
        GameObject& player = world.createObject("Player");
        GameObject& eyes = world.createObject("Main Camera", &player.transform());
        eyes.setTag("MainCamera");
        eyes.addComponent<Camera>();
        world.createObject("Weapon Camera", &eyes.transform()).addComponent<Camera>();
        GameObject& cut = world.createObject("Cut Camera");
        cut.setTag("MainCamera");
        cut.addComponent<Camera>().setEnabled(false);
    }
};

void BM_CameraMain(benchmark::State& state) {
    Scene s;
    for (auto _ : state)
        for (int i = 0; i < kLookups; ++i) benchmark::DoNotOptimize(Camera::main());
    perLookup(state);
}
BENCHMARK(BM_CameraMain);

void BM_RawFindCamera(benchmark::State& state) {
    Scene s;
    std::unordered_map<std::string, Camera*> byTag{{"MainCamera", Camera::main()}, {"Untagged", nullptr}};
    const std::string tag = "MainCamera";
    for (auto _ : state)
        for (int i = 0; i < kLookups; ++i) benchmark::DoNotOptimize(byTag.find(tag));
    perLookup(state);
}
BENCHMARK(BM_RawFindCamera);

// Keys held and axes moved as in play on a desktop.
struct Playing {
    World world;
    Input& input = world.system<Input>();
    Playing() {
        world.makeCurrent();
        for (const char* k : {"W", "A", "Left Shift", "Mouse 0"}) input.queueKey(k, true);
        input.setAxis("Joystick Move X", 0.5f);
        input.queueAxisDelta("Mouse X", 3.f);
        input.queueAxisDelta("Mouse Y", -2.f);
        world.step(1.f / 60.f);
    }
};

void BM_InputGetKey(benchmark::State& state) {
    Playing p;
    for (auto _ : state)
        for (int i = 0; i < kLookups; ++i) benchmark::DoNotOptimize(p.input.getKey("Left Shift"));
    perLookup(state);
}
BENCHMARK(BM_InputGetKey);

void BM_RawFindKey(benchmark::State& state) {
    std::unordered_set<std::string> held{"w", "a", "left shift", "mouse 0"};
    const std::string key = "left shift";
    for (auto _ : state)
        for (int i = 0; i < kLookups; ++i) benchmark::DoNotOptimize(held.find(key));
    perLookup(state);
}
BENCHMARK(BM_RawFindKey);

void BM_InputGetAxis(benchmark::State& state) {
    Playing p;
    for (auto _ : state)
        for (int i = 0; i < kLookups; ++i) benchmark::DoNotOptimize(p.input.getAxis("Mouse X"));
    perLookup(state);
}
BENCHMARK(BM_InputGetAxis);

void BM_RawFindAxis(benchmark::State& state) {
    std::unordered_map<std::string, float> axes{{"joystick move x", 0.5f}, {"mouse x", 3.f}, {"mouse y", -2.f}};
    const std::string name = "mouse x";
    for (auto _ : state)
        for (int i = 0; i < kLookups; ++i) benchmark::DoNotOptimize(axes.find(name));
    perLookup(state);
}
BENCHMARK(BM_RawFindAxis);

}  // namespace

TD_RATIO("Camera::main / hash-map find", "BM_CameraMain", "BM_RawFindCamera", 0);
TD_RATIO("Input::getKey / hash-set find", "BM_InputGetKey", "BM_RawFindKey", 0);
TD_RATIO("Input::getAxis / hash-map find", "BM_InputGetAxis", "BM_RawFindAxis", 0);
TD_BENCH_MAIN()
