/*
 * Hands out ready-made copies of templates so that repeated effects need no new object each time.
 * Each registry entry works as a ring: filling brings it up to its size, spawning takes the slot
 * at nextActive and moves that index on, and recycling parks a copy without touching the ring
 * order. Start-up fills the entries from 1 on, and a spawn before that fills its own entry first.
 * The codec at the end reads and writes one entry as JSON, with null for an entry that has no
 * template.
 */
#include "game/combat/orv_object_pool.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/data/loader.h"
#include "engine/physics/collider.h"
#include "game/camera/camera_control.h"
#include "game/combat/fps_rigidbody_walker.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/physics.h"

namespace game {

engine::Handle<OrvObjectPool> OrvObjectPool::instance;

void OrvObjectPool::onCreate() {
    // The first pool created keeps the role; a later one leaves instance alone, and onDestroy
    // clears it only when the pool going away is the one it names.
    if (!instance) instance = this;
    myTransform = &transform();
}

void OrvObjectPool::onStart() {
    for (int i = 1; i < int(objRegistry.size()); ++i) fill(i);
}

void OrvObjectPool::onDestroy() {
    if (instance.get() == this) instance.reset();
}

// The caller must have checked entry.prefab, which is dereferenced here; fill and SpawnPooledObj
// both do.
engine::GameObject* OrvObjectPool::make(MultiDimensionalPool& entry) {
    engine::GameObject& go = engine::instantiate(*entry.prefab, &transform());
    go.setActive(false);
    // The exemption is set per collider pair and once per copy, against the capsule the player has
    // at this moment. Inactive children are included because the copy has just been switched off.
    if (entry.ignorePlayerCollision)
        if (FPSRigidBodyWalker* w = CameraControl::FindPlayer().walker())
            if (engine::CapsuleCollider* cap = w->capsule.get())
                for (engine::Collider* c : go.componentsInChildren<engine::Collider>(true))
                    engine::Physics::ignoreCollision(*c, *cap, true);
    return &go;
}

// Counts slots, not living objects: a destroyed copy keeps its slot, and SpawnPooledObj remakes it
// when the ring gets there. A poolSize of 0 still gives one copy.
void OrvObjectPool::fill(int index) {
    MultiDimensionalPool& e = objRegistry[size_t(index)];
    if (!e.prefab) return;
    while (int(e.pooledObjs.size()) < std::max(e.poolSize, 1)) e.pooledObjs.emplace_back(make(e));
}

engine::GameObject* OrvObjectPool::SpawnPooledObj(int objRegIndex, const engine::Vec3& position,
                                                  const engine::Quat& rotation) {
    if (objRegIndex <= 0 || objRegIndex >= int(objRegistry.size()) || !objRegistry[size_t(objRegIndex)].prefab)
        return nullptr;
    fill(objRegIndex);
    MultiDimensionalPool& e = objRegistry[size_t(objRegIndex)];
    if (e.nextActive < 0 || e.nextActive >= int(e.pooledObjs.size())) e.nextActive = 0;
    engine::Handle<engine::GameObject>& slot = e.pooledObjs[size_t(e.nextActive)];
    // With three slots, successive spawns use 0, 1, 2 and 0 again, so the fourth takes back the
    // first copy even if it is still in use. The divisor is at least 1 because fill ran above.
    e.nextActive = (e.nextActive + 1) % int(e.pooledObjs.size());
    engine::GameObject* go = slot.get();
    if (!go || go->isBeingDestroyed()) {
        go = make(e);  // destroyed with whatever it was stuck to
        slot = go;
    }
    go->setActive(false);  // a reused object restarts its routines
    go->transform().setParent(nullptr, true);
    go->transform().setPositionAndRotation(position, rotation);
    go->setActive(true);
    return go;
}

engine::GameObject* OrvObjectPool::RecyclePooledObj(int objRegIndex, engine::GameObject* obj) {
    if (!obj || objRegIndex <= 0 || objRegIndex >= int(objRegistry.size())) {
        engine::Log::warning("OrvObjectPool: cannot recycle into entry " + std::to_string(objRegIndex));
        return nullptr;
    }
    auto& objs = objRegistry[size_t(objRegIndex)].pooledObjs;
    // Only this entry's slots are searched, so a copy belonging to another entry is refused as
    // well.
    auto it = std::find_if(objs.begin(), objs.end(), [&](const auto& h) { return h.get() == obj; });
    if (it == objs.end()) {
        engine::Log::warning("OrvObjectPool: '" + obj->name() + "' is not an object of entry " +
                             std::to_string(objRegIndex));
        return nullptr;
    }
    obj->transform().setParent(&transform(), true);
    obj->setActive(false);
    return obj;
}

void registerObjectPoolTypes() {
    using P = OrvObjectPool;
    engine::TypeRegistry::instance()
        .add<OrvObjectPool>("OrvObjectPool")
        .field("myTransform", &P::myTransform)
        .field("objRegistry", &P::objRegistry);
}

}  // namespace game

namespace engine {

bool Codec<game::MultiDimensionalPool>::read(const Json& j, game::MultiDimensionalPool& out, FieldContext& c) {
    out = {};
    if (json::isNull(j)) return true;  // entry 0, or an unused slot
    if (!json::isObject(j)) {
        c.error("expected a pool entry object or null");
        return false;
    }
    bool ok = true;
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& k = it.key();
        if (k == "nextActive" || k == "pooledObjs") continue;  // run time: the pool rebuilds them
        if (k != "prefab" && k != "poolSize" && k != "ignorePlayerCollision") {
            c.push(k);
            c.error("unknown field of a pool entry");
            c.pop();
            ok = false;
        }
    }
    if (const Json* p = json::member(j, "prefab")) {
        c.push("prefab");
        // The read stands to the left of && so that it runs, and reports its errors, even when an
        // earlier check has failed.
        ok = Codec<std::shared_ptr<Template>>::read(*p, out.prefab, c) && ok;
        c.pop();
    }
    if (const Json* p = json::member(j, "poolSize")) {
        c.push("poolSize");
        ok = Codec<int>::read(*p, out.poolSize, c) && ok;
        // Reached only when poolSize is present: a missing one stays 0 and later yields one copy,
        // while an explicit 0 or 1025 is an error.
        if (ok && (out.poolSize < 1 || out.poolSize > 1024)) {
            c.error("must be between 1 and 1024");
            ok = false;
        }
        c.pop();
    }
    if (const Json* p = json::member(j, "ignorePlayerCollision")) {
        c.push("ignorePlayerCollision");
        ok = Codec<bool>::read(*p, out.ignorePlayerCollision, c) && ok;
        c.pop();
    }
    return ok;
}

void Codec<game::MultiDimensionalPool>::write(const game::MultiDimensionalPool& v, Json& j) {
    if (!v.prefab) {
        json::setNull(j);
        return;
    }
    // The entry's data, read back by copies of the pool, and its run-time state for the console.
    j = Json::object();
    Codec<std::shared_ptr<Template>>::write(v.prefab, j["prefab"]);
    if (v.poolSize >= 1) Codec<int>::write(v.poolSize, j["poolSize"]);  // unset: one object
    Codec<bool>::write(v.ignorePlayerCollision, j["ignorePlayerCollision"]);
    Codec<int>::write(v.nextActive, j["nextActive"]);
    Codec<std::vector<Handle<GameObject>>>::write(v.pooledObjs, j["pooledObjs"]);
}

}  // namespace engine
