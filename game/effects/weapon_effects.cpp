/*
 * Plays the effects of hits and blasts: an explosion, an impact and a bullet mark. The explosion
 * moves one shared object about, while impacts and marks are drawn from OrvObjectPool through the
 * pool index fields. With no pool, an index of 0 or a failed spawn, an impact or mark is silently
 * left out.
 */
#include "game/effects/weapon_effects.h"

#include "engine/core/game_object.h"
#include "engine/data/reflect.h"
#include "engine/physics/collider.h"
#include "engine/render/particle_emitter.h"
#include "game/effects/fade_out_decals.h"
#include "game/effects/orv_object_pool.h"

namespace game {

namespace {
// An emitter whose emitOnStart is 0 or less gets 30 particles, so the burst is not empty.
void burst(engine::ParticleEmitter& e) { e.emit(e.emitOnStart > 0 ? e.emitOnStart : 30); }
}  // namespace

void WeaponEffects::ExplosionEffect(const engine::Vec3& position) {
    engine::GameObject* fx = explosion.get();
    if (!fx) return;
    if (!fx->activeSelf()) fx->setActive(true);
    fx->transform().setPosition(position);
    if (auto* e = fx->component<engine::ParticleEmitter>()) burst(*e);
    // Reaches direct children only; an emitter deeper down is not triggered here.
    for (engine::Transform* ch : fx->transform().children())
        if (auto* e = ch->gameObject().component<engine::ParticleEmitter>()) burst(*e);
}

void WeaponEffects::ImpactEffect(const engine::Vec3& point, const engine::Vec3& normal, bool flesh) {
    OrvObjectPool* pool = OrvObjectPool::instance.get();
    int index = flesh ? fleshImpactPoolIndex : impactPoolIndex;
    if (!pool || index <= 0) return;
    // A surface at height 1 facing straight up puts the impact at 1.02, just clear of it.
    engine::GameObject* go = pool->SpawnPooledObj(index, point + normal * 0.02f, engine::math::lookRotation(normal));
    if (!go) return;
    if (auto* e = go->componentInChildren<engine::ParticleEmitter>()) burst(*e);
}

void WeaponEffects::BulletMark(const engine::Vec3& point, const engine::Vec3& normal, engine::Collider& surface) {
    OrvObjectPool* pool = OrvObjectPool::instance.get();
    if (!pool || bulletMarkPoolIndex <= 0) return;
    // The mark's forward points into the surface, just in front of it.
    engine::GameObject* mark =
        pool->SpawnPooledObj(bulletMarkPoolIndex, point + normal * 0.004f, engine::math::lookRotation(-normal));
    if (!mark) return;
    // From here on the mark follows the surface and goes with it if it is destroyed, unless
    // RescueDecals moves the mark to the pool first.
    mark->transform().setParent(&surface.transform(), true);
    // Restart the fade of a mark that was rescued before (its own object was switched off).
    for (FadeOutDecals* d : mark->componentsInChildren<FadeOutDecals>(true))
        if (!d->gameObject().activeSelf()) d->gameObject().setActive(true);
}

void registerWeaponEffectsTypes() {
    using W = WeaponEffects;
    engine::TypeRegistry::instance()
        .add<WeaponEffects>("WeaponEffects")
        .field("explosion", &W::explosion)
        .field("impactPoolIndex", &W::impactPoolIndex)
        .field("fleshImpactPoolIndex", &W::fleshImpactPoolIndex)
        .field("bulletMarkPoolIndex", &W::bulletMarkPoolIndex)
        .method("ExplosionEffect", &W::ExplosionEffect);
}

}  // namespace game
