/*
 * Reuses a fixed set of objects per registry entry instead of creating one for each effect.
 * onStart and SpawnPooledObj both go through fill, and fill through make, so an entry has its
 * copies whether or not start-up has run. A spawn detaches, places and activates the next copy;
 * RecyclePooledObj brings one back under the pool, switched off. Slots hold handles, so a copy
 * destroyed elsewhere is noticed and replaced when its turn comes. The codec turns an entry to and
 * from JSON.
 */
#include "game/effects/orv_object_pool.h"

#include <algorithm>


#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/data/loader.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "game/player/find_player.h"
#include "game/player/fps_rigidbody_walker.h"

namespace game {

engine::Handle<OrvObjectPool> OrvObjectPool::instance;

void OrvObjectPool::onCreate() {
    if (!instance) instance = this;
    myTransform = &transform();
}

void OrvObjectPool::onStart() {
    // Entry 0 is left out because an index of 0 means not pooled; SpawnPooledObj and
    // RecyclePooledObj refuse it too.
    for (int i = 1; i < int(objRegistry.size()); ++i) fill(i);
}

void OrvObjectPool::onDestroy() {
    // The test keeps a second pool from clearing the handle to the first when it goes away.
    if (instance.get() == this) instance.reset();
}

engine::GameObject* OrvObjectPool::make(MultiDimensionalPool& entry) {
    engine::GameObject& go = engine::instantiate(*entry.prefab, &transform());
    go.setActive(false);
    if (entry.ignorePlayerCollision)
        if (FPSRigidBodyWalker* w = findPlayer().walker())
            if (engine::CapsuleCollider* cap = w->capsule.get())
                for (engine::Collider* c : go.componentsInChildren<engine::Collider>(true))
                    engine::Physics::ignoreCollision(*c, *cap, true);
    return &go;
}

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
    // The reference stays valid across make, which adds nothing to pooledObjs, so a replacement
    // goes into the same slot.
    engine::Handle<engine::GameObject>& slot = e.pooledObjs[size_t(e.nextActive)];
    e.nextActive = (e.nextActive + 1) % int(e.pooledObjs.size());
    engine::GameObject* go = slot.get();
    // An object can still resolve through its handle while its destruction is under way, so both
    // cases are tested.
    if (!go || go->isBeingDestroyed()) {
        go = make(e);  // destroyed with whatever it was stuck to
        slot = go;
    }
    go->setActive(false);  // a reused object restarts its routines
    go->transform().setParent(nullptr, true);
    go->transform().setPositionAndRotation(position, rotation);
    // Activation comes last so that whatever runs on enabling finds the object already detached
    // and in place.
    go->setActive(true);
    return go;
}

// nextActive stays as it is: a copy returned early waits for its turn in the ring and is not moved
// to the front.
engine::GameObject* OrvObjectPool::RecyclePooledObj(int objRegIndex, engine::GameObject* obj) {
    if (!obj || objRegIndex <= 0 || objRegIndex >= int(objRegistry.size())) {
        engine::Log::warning("OrvObjectPool: cannot recycle into entry " + std::to_string(objRegIndex));
        return nullptr;
    }
    auto& objs = objRegistry[size_t(objRegIndex)].pooledObjs;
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
        .state("myTransform", &P::myTransform)
        .field("objRegistry", &P::objRegistry);
}

}  // namespace game

namespace engine {

bool Codec<game::MultiDimensionalPool>::read(const Json& j, game::MultiDimensionalPool& out, FieldContext& c) {
    out = {};
    if (json::isNull(j)) return true;  // entry 0, or an unused slot
    bool ok = ObjectReader(j, c, "a pool entry")
                  .field("prefab", out.prefab)
                  .field("poolSize", out.poolSize)
                  .field("ignorePlayerCollision", out.ignorePlayerCollision)
                  .skip("nextActive")  // run time: the pool rebuilds them
                  .skip("pooledObjs")
                  .finish();
    // Tested only if the key is present, because a missing poolSize leaves 0, which fill treats as
    // one copy.
    if (ok && json::member(j, "poolSize") && (out.poolSize < 1 || out.poolSize > 1024)) {
        c.push("poolSize");
        c.error("must be between 1 and 1024");
        c.pop();
        ok = false;
    }
    return ok;
}

void Codec<game::MultiDimensionalPool>::write(const game::MultiDimensionalPool& v, Json& j) {
    if (!v.prefab) {
        json::setNull(j);
        return;
    }
    // The entry's data, read back by copies of the pool, and its run-time state for the console.
    ObjectWriter w(j);
    w.field("prefab", v.prefab);
    // Writing 0 would make the entry unreadable, as read refuses a poolSize outside 1 to 1024.
    if (v.poolSize >= 1) w.field("poolSize", v.poolSize);  // unset: one object
    w.field("ignorePlayerCollision", v.ignorePlayerCollision).field("nextActive", v.nextActive).field("pooledObjs", v.pooledObjs);
}

}  // namespace engine
