/*
 * Builds a scene's navigation mesh from its settings while the scene loads, and makes the agent
 * component known to the data layer. Registration hooks a reader to the "navigation" block; the
 * reader checks the values, collects the static colliders and hands both to the NavSystem. If the
 * scene file can be read, its hash is mixed with those of the settings and the geometry into a
 * cache key; otherwise the bake runs without a cache.
 */
#include "engine/nav/nav_types.h"

#include <nlohmann/json.hpp>

#include "engine/core/file_read.h"
#include "engine/data/loader.h"
#include "engine/data/reflect.h"
#include "engine/data/resources.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/nav/nav_system.h"

namespace engine {

namespace {

// Folds the bytes in one at a time, so their order matters; the product wraps at 64 bits. When
// `ok` is false the result says nothing about the file and must not be used as a key.
uint64_t fileHash(const std::string& path, bool& ok) {
    std::string bytes, why;
    ok = readRegularFile(path, FileKind::Scene, bytes, why) == FileRead::Ok;
    uint64_t h = 1469598103934665603ull;
    for (char c : bytes) {
        // Without the cast a byte such as 0xE9 would be sign-extended where char is signed, and
        // the same file would get different keys on different platforms.
        h ^= static_cast<unsigned char>(c);
        h *= 1099511628211ull;
    }
    return h;
}

void readNavigationSettings(World& w, const Json& value, FieldContext& ctx) {
    if (!value.is_object()) {
        ctx.error("expected an object");
        return;
    }
    NavBakeSettings s;
    struct Field {
        const char* name;
        float* target;
        float min;
    };
    // The last number is the smallest value accepted: a cellSize of 0.04 is refused, an
    // agentRadius of 0 is allowed.
    const Field fields[] = {{"agentRadius", &s.agentRadius, 0.f},     {"agentHeight", &s.agentHeight, 0.05f},
                            {"agentClimb", &s.agentClimb, 0.f},       {"walkableSlope", &s.walkableSlope, 0.f},
                            {"cellSize", &s.cellSize, 0.05f},         {"cellHeight", &s.cellHeight, 0.05f}};
    bool ok = true;
    for (auto it = value.begin(); it != value.end(); ++it) {
        const Field* f = nullptr;
        for (const Field& c : fields)
            if (it.key() == c.name) f = &c;
        // Errors are reported under this key, so each push needs the pop at the end of the loop
        // body.
        ctx.push(it.key());
        float v = 0;
        if (!f) {
            ctx.error("unknown navigation setting");
            ok = false;
        } else if (!Codec<float>::read(*it, v, ctx)) {
            ok = false;
        } else if (v < f->min || (it.key() == std::string("walkableSlope") && v > 90)) {
            ctx.error("out of range");
            ok = false;
        } else {
            *f->target = v;
        }
        ctx.pop();
    }
    // The loop goes on after an error so that one load reports all bad settings, but a single one
    // prevents the bake.
    if (!ok) return;
    NavSystem& nav = w.system<NavSystem>();
    StaticGeometry geometry = collectStaticGeometry(w);
    const std::string& scene = w.activeScene();
    // Without a scene name or a data folder there is no file to hash and no place for a cache.
    if (scene.empty() || Resources::dataRoot().empty()) {
        nav.bake(geometry, s);
        return;
    }
    const std::string base = Resources::dataRoot() + "/Scenes/" + scene;
    bool readable = false;
    uint64_t key = fileHash(base + ".json", readable);
    if (!readable) {
        nav.bake(geometry, s);
        return;
    }
    // Multiplying before each xor makes the order count. With a plain xor, two equal hashes would
    // cancel out and swapped ones would give the same key.
    key = (key * 1099511628211ull) ^ s.hash();
    key = (key * 1099511628211ull) ^ geometry.hash();
    nav.bakeCached(geometry, s, base + ".navcache", key);
}

}  // namespace

void registerNavTypes() {
    // Later calls do nothing, so the type and the reader are registered once.
    static bool done = false;
    if (done) return;
    done = true;
    TypeRegistry::instance()
        .add<NavMeshAgent>("NavMeshAgent")
        .field("speed", &NavMeshAgent::speed)
        .field("angularSpeed", &NavMeshAgent::angularSpeed)
        .field("acceleration", &NavMeshAgent::acceleration)
        .field("stoppingDistance", &NavMeshAgent::stoppingDistance)
        .field("radius", &NavMeshAgent::radius)
        .field("height", &NavMeshAgent::height)
        .field("updateRotation", &NavMeshAgent::updateRotation)
        .state("isStopped", &NavMeshAgent::isStopped, &NavMeshAgent::setIsStopped)
        .state("destination", &NavMeshAgent::destination, &NavMeshAgent::setDestination)
        .property("hasPath", &NavMeshAgent::hasPath, nullptr)
        .property("pathPending", &NavMeshAgent::pathPending, nullptr)
        .property("remainingDistance", &NavMeshAgent::remainingDistance, nullptr)
        .property("velocity", &NavMeshAgent::velocity, nullptr)
        .property("isOnNavMesh", &NavMeshAgent::isOnNavMesh, nullptr)
        .method("warp", &NavMeshAgent::warp)
        .method("resetPath", &NavMeshAgent::resetPath);
    registerSceneSettingsReader("navigation", readNavigationSettings);
}

}  // namespace engine
