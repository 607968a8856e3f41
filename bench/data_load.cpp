// Data layer speed: instantiating a 50-object template, loading a 2,000-object scene.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/core/world.h"
#include "engine/data/loader.h"
#include "engine/runtime/engine_types.h"

using namespace engine;

namespace {

// Measures how fast JSON becomes live objects, using a component with a number, a vector, a
// colour, an object reference and a list, so that each kind of field is read. The JSON text is
// generated by nesting strings, from one component up to a tree of objects. One benchmark parses
// its template once and times only the instantiation; the other hands the whole text to the loader
// in each iteration, so parsing counts there. Both remove what they made with the timer paused.
struct BenchThing : Component {
    float speed = 0;
    Vec3 offset{0.f};
    Color tint;
    Handle<GameObject> target;
    std::vector<int> ids;
};

// Both benchmarks call this, and the static flag makes the second and later calls do nothing, so
// the types are registered once per process.
void registerBenchTypes() {
    static bool done = false;
    if (done) return;
    done = true;
    registerEngineTypes();
    TypeRegistry::instance()
        .add<BenchThing>("BenchThing")
        .field("speed", &BenchThing::speed)
        .field("offset", &BenchThing::offset)
        .field("tint", &BenchThing::tint)
        .field("target", &BenchThing::target)
        .field("ids", &BenchThing::ids);
}

// The target is pasted in as it is, so the caller must pass a complete JSON value, quotes
// included.
std::string thing(const std::string& target) {
    return R"({"type": "BenchThing", "speed": 2.5, "offset": [1, 2, 3], "tint": [1, 0.5, 0.25, 1], "ids": [1, 2, 3], "target": )" +
           target + "}";
}

// An object with `kids` children of `grandkids` children each; every component points at the
// first child (a path relative to `prefix`).
std::string tree(const std::string& name, int kids, int grandkids, const std::string& prefix) {
    std::string s = "{\"name\": \"" + name + "\", \"position\": [1, 0, 2], \"rotation\": [0, 45, 0], \"components\": [" +
                    thing("\"" + prefix + "K0\"") + "], \"children\": [";
    for (int k = 0; k < kids; ++k) {
        // A comma goes before each child but the first, which keeps the array valid for any count,
        // zero included.
        if (k) s += ",";
        s += "{\"name\": \"K" + std::to_string(k) + "\", \"components\": [" + thing("\"" + prefix + "K0\"") + "], \"children\": [";
        for (int g = 0; g < grandkids; ++g) {
            if (g) s += ",";
            // A grandchild targets its own parent rather than the first child: those under K2
            // point at prefix + "K2".
            s += "{\"name\": \"G" + std::to_string(g) + "\", \"layer\": 3, \"components\": [" + thing("\"" + prefix + "K" + std::to_string(k) + "\"") + "]}";
        }
        s += "]}";
    }
    return s + "]}";
}

void BM_InstantiateTemplate50(benchmark::State& state) {
    registerBenchTypes();
    World w;
    LoadResult r;
    auto t = Template::fromJson(tree("Crowd", 7, 6, ""), "bench/Crowd.json", &r);  // 1 + 7 + 42 objects
    if (!t) {
        state.SkipWithError(r.message().c_str());
        return;
    }
    for (auto _ : state) {
        GameObject& go = instantiate(*t);
        benchmark::DoNotOptimize(&go);
        // Removing the copy is untimed, and doing it each time keeps the world from growing as
        // iterations go on.
        state.PauseTiming();
        w.destroyImmediate(go);
        state.ResumeTiming();
    }
    state.counters["objects"] = 50;
}
BENCHMARK(BM_InstantiateTemplate50)->Unit(benchmark::kMicrosecond);

void BM_LoadScene2000(benchmark::State& state) {
    registerBenchTypes();
    std::string scene = "{\"objects\": [";
    // Each root brings 1 + 3 + 3 × 2 = 10 objects, so 200 of them make the 2,000 checked below.
    for (int i = 0; i < 200; ++i) {  // 200 roots of 10 objects
        if (i) scene += ",";
        // The prefix carries the root's name, so the references in Block7 read "Block7/K0" and
        // each block names its own children.
        scene += tree("Block" + std::to_string(i), 3, 2, "Block" + std::to_string(i) + "/");
    }
    scene += "]}";
    World w;
    for (auto _ : state) {
        LoadResult r = loadSceneJson(w, scene, "bench/Scene.json");
        if (!r.ok) {
            state.SkipWithError(r.message().c_str());
            return;
        }
        // The world is reused, so it is emptied here, untimed; leftover roots would also spoil the
        // next count.
        state.PauseTiming();
        if (w.objectCount() != 2000) state.SkipWithError("wrong object count");
        while (!w.roots().empty()) w.destroyImmediate(w.roots().back()->gameObject());
        state.ResumeTiming();
    }
    state.counters["objects"] = 2000;
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(scene.size()));
}
BENCHMARK(BM_LoadScene2000)->Unit(benchmark::kMillisecond);

}  // namespace
