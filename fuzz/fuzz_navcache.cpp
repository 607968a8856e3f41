// The navigation cache: the first byte says how the rest is used. Even: as the whole cache
// file (with its own key). Odd: as the Detour tile inside a cache with a correct header and
// checksum, so the fuzzer reaches the tile check. A cache that loads is queried and walked on.
//
// With TD_FUZZ_NAV_SEEDS=<folder> the target first writes seeds there: the bakes of the scenes
// in data/ (both forms).
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "engine/core/world.h"
#include "engine/data/loader.h"
#include "engine/nav/nav_cache.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/nav/nav_system.h"
#include "engine/physics/static_geometry.h"
#include "fuzz/support.h"

namespace {

void writeSeeds(const std::string& dir) {
    namespace fs = std::filesystem;
    fs::create_directories(dir);
    for (const auto& e : fs::directory_iterator(fuzz::dataDir() + "/Scenes")) {
        if (e.path().extension() != ".json") continue;
        engine::World w;
        if (!engine::loadSceneFile(w, e.path().string()).ok) continue;
        std::vector<unsigned char> tile;
        std::string why;
        if (!engine::bakeNavData(engine::collectStaticGeometry(w), engine::NavBakeSettings{}, tile, why)) continue;
        std::string name = e.path().stem().string();
        fuzz::writeFile(dir + "/" + name + ".cache", std::string(1, '\0') + engine::encodeNavCache(42, tile));
        fuzz::writeFile(dir + "/" + name + ".tile", std::string(1, '\1') + std::string(tile.begin(), tile.end()));
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::setUp();
    if (const char* dir = std::getenv("TD_FUZZ_NAV_SEEDS")) writeSeeds(dir);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::setUp();
    if (size == 0) return 0;
    std::string bytes;
    uint64_t key = 7;
    if (data[0] & 1) {
        bytes = engine::encodeNavCache(key, std::vector<unsigned char>(data + 1, data + size));
    } else {
        bytes.assign(reinterpret_cast<const char*>(data + 1), size - 1);
        if (bytes.size() >= 16) std::memcpy(&key, bytes.data() + 8, 8);
    }
    static const std::string file = fuzz::scratchFile("fuzz.navcache");
    fuzz::writeFile(file, bytes);

    engine::World w;
    engine::NavSystem& nav = w.system<engine::NavSystem>();
    // No geometry: a cache that is not used leaves no mesh (the bake has nothing to work on).
    if (!nav.bakeCached(engine::StaticGeometry{}, engine::NavBakeSettings{}, file, key)) return 0;
    if (!nav.lastBakeFromCache() || nav.polygonCount() <= 0) std::abort();
    engine::Vec3 at;
    std::vector<engine::Vec3> corners;
    const engine::Vec3 probes[] = {{0, 0, 0}, {5, 0, 5}, {-20, 1, 12}, {100, -3, -40}};
    for (const engine::Vec3& p : probes) {
        nav.samplePosition(p, 50.f, &at);
        nav.isOnMesh(p);
        nav.calculatePath(probes[0], p, corners);
    }
    if (nav.samplePosition(probes[0], 500.f, &at)) {
        engine::GameObject& go = w.createObject("Walker");
        go.transform().setPosition(at);
        auto& agent = go.addComponent<engine::NavMeshAgent>();
        agent.setDestination(probes[1]);
        for (int i = 0; i < 3; ++i) w.step(1.f / 60.f);
    }
    return 0;
}
