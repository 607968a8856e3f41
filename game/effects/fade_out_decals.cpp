/*
 * Runs a bullet mark's life: wait, fade, then return to the pool or be destroyed. Enabling the
 * mark starts it, so a reused one begins again at the alpha stored on creation. RescueDecals cuts
 * that life short for marks on an object about to go, parking them under the pool instead.
 */
#include "game/effects/fade_out_decals.h"

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/data/reflect.h"
#include "engine/render/mesh_renderer.h"
#include "game/effects/orv_object_pool.h"

namespace game {

void FadeOutDecals::onCreate() {
    if (!parentObj) parentObj = &gameObject();
    if (!parentObjTransform) parentObjTransform = &parentObj->transform();
    // Stored once, before a fade can lower it; taken again on reuse, it could be near zero and
    // leave the mark invisible.
    if (auto* r = component<engine::MeshRenderer>()) baseAlpha_ = r->color.a;
}

void FadeOutDecals::onEnable() {
    if (auto* r = component<engine::MeshRenderer>()) r->color.a = baseAlpha_;
    startRoutine(FadeCo());
}

engine::Routine FadeOutDecals::FadeCo() {
    co_await engine::waitSeconds(markTime);
    auto* r = component<engine::MeshRenderer>();
    // Halfway through a 1.5 second fade, at t = 0.75, a base alpha of 0.8 gives 0.4. With no
    // renderer the loop is skipped, but the mark is still handed back below.
    for (float t = 0; r && t < fadeTime; t += world().clock().deltaTime) {
        r->color.a = baseAlpha_ * (1 - t / fadeTime);
        co_await engine::nextFrame();
    }
    engine::GameObject* pooled = parentObj.get();
    OrvObjectPool* pool = OrvObjectPool::instance.get();
    if (pooled && pool && objectPoolIndex > 0 && pool->RecyclePooledObj(objectPoolIndex, pooled)) co_return;
    if (pooled) world().destroy(*pooled);  // not pooled (or no pool): just remove it
}

void FadeOutDecals::RescueDecals(engine::GameObject& root) {
    OrvObjectPool* pool = OrvObjectPool::instance.get();
    for (FadeOutDecals* d : root.componentsInChildren<FadeOutDecals>(true)) {
        if (&d->gameObject() == &root) continue;
        engine::Transform* t = d->parentObjTransform.get();
        // When the mark's parent transform is root's own, it is not moved, as that would drag the
        // whole root into the pool.
        if (pool && t && t != &root.transform()) t->setParent(&pool->transform(), true);
        if (engine::GameObject* p = d->parentObj.get()) p->setActive(false);
        d->gameObject().setActive(false);
    }
}

void registerFadeOutDecalsTypes() {
    using F = FadeOutDecals;
    engine::TypeRegistry::instance()
        .add<FadeOutDecals>("FadeOutDecals")
        .field("parentObj", &F::parentObj)
        .field("parentObjTransform", &F::parentObjTransform)
        .field("objectPoolIndex", &F::objectPoolIndex)
        .field("markTime", &F::markTime)
        .field("fadeTime", &F::fadeTime);
}

}  // namespace game
