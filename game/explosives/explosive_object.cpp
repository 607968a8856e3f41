/*
 * Turns damage or a direct call into one delayed blast and then clears the object away.
 * ApplyDamage and Detonate both set the detonated flag before they start DetonateCo, which waits,
 * plays the effects if asked and calls Blast. With effects, a second routine, DetectDestroyed,
 * polls the sound and finishes in Recycle for pooled objects or in RescueAttachedAndDestroy for
 * the others. The audioPlayed flag links the two routines. Recycle clears both flags and restores
 * the hit points, so that a pooled object can go off again in its next life.
 */
#include "game/explosives/explosive_object.h"

#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/world.h"
#include "engine/data/reflect.h"
#include "engine/physics/collider.h"
#include "engine/physics/mesh_collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/mesh_renderer.h"
#include "game/effects/arrow_object.h"
#include "game/effects/fade_out_decals.h"
#include "game/effects/orv_object_pool.h"
#include "game/player/find_player.h"
#include "game/player/fps_player.h"
#include "game/player/player_effects.h"

namespace game {

using engine::Collider;
using engine::GameObject;
using engine::Handle;
using engine::Vec3;
namespace math = engine::math;

namespace {
constexpr float kUpwardLift = 3;
constexpr float kSoundPollSeconds = 0.2f;
}  // namespace

// The hit points are copied here because ResetExplosiveObject needs the full value for the next
// life. Without a player the effects handle stays empty and DetonateCo skips the explosion effect.
void ExplosiveObject::onStart() {
    if (FPSPlayer* player = findPlayer().fpsPlayer())
        WeaponEffectsComponent = player->WeaponEffectsComponent;
    myTransform = &transform();
    initialHitPoints = hitPoints;
    aSource = component<engine::AudioSource>();
}

// With 100 hit points, hits of 60 and 50 leave 40 and then -10, and the second one starts the
// detonation. Later hits still lower the number but start nothing.
void ExplosiveObject::ApplyDamage(float damage) {
    if (invulnerable) return;
    hitPoints -= damage;
    if (hitPoints <= 0 && !detonated) {
        // The flag is set before the routine starts, because more damage can arrive during the
        // damageDelay wait and would otherwise start a second blast.
        detonated = true;
        startRoutine(DetonateCo(true));
    }
}

void ExplosiveObject::Detonate(bool playExplosionFX) {
    if (detonated) return;
    detonated = true;
    startRoutine(DetonateCo(playExplosionFX));
}

engine::Routine ExplosiveObject::DetonateCo(bool playExplosionFX) {
    co_await engine::waitSeconds(damageDelay);
    if (playExplosionFX) {
        if (PlayerEffects* fx = WeaponEffectsComponent.get()) fx->ExplosionEffect(transform().position());
        if (auto* r = component<engine::MeshRenderer>()) r->setEnabled(false);
        if (engine::AudioSource* src = aSource.get()) {
            const float ts = world().clock().timeScale;
            // The pitch follows the time scale, so slow motion deepens the sound: 0.75 to 1 at
            // normal speed, 0.375 to 0.5 at half speed.
            src->pitch = engine::Random::range(0.75f * ts, ts);
            src->play();
        }
        // This is set even when there is no audio source, otherwise DetectDestroyed would wait
        // forever.
        audioPlayed = true;
        startRoutine(DetectDestroyed());
    }
    Blast();
}

void ExplosiveObject::Blast() {
    const Vec3 centre = transform().position();
    engine::Physics::syncTransforms();  // objects moved this frame are where they are drawn
    // Receivers may destroy or replace what they sit on: hold the list by handle.
    std::vector<Handle<Collider>> inRange;
    for (Collider* c : engine::Physics::overlapSphere(centre, radius, blastMask, engine::QueryTriggers::Ignore))
        inRange.emplace_back(c);

    for (const Handle<Collider>& h : inRange) {
        Collider* c = h.get();
        // An earlier receiver in this loop may have destroyed this collider, for example when one
        // object's damage removes another.
        if (!c) continue;
        if (&c->transform() == &transform()) continue;
        if (!InSight(*c, centre)) continue;

        GameObject& target = c->gameObject();
        hitCollider = target.component<Collider>();
        const float d = math::distance(centre, c->transform().position());
        // With the defaults, 200 damage and radius 7, a target at 3.5 takes 100, and beyond about
        // 6.97 the amount drops below 1 and is not dealt. The clamp matters because a collider can
        // touch the sphere while its transform lies outside the radius, which would give negative
        // damage.
        explosionDamageAmt = explosionDamage * math::clamp01(1.f - d / radius);
        // Each collider in range is hurt at its own distance: an NPC's body and its parts apart.
        if (explosionDamageAmt >= 1)
            routeDamage(target, DamageInfo{explosionDamageAmt, Vec3(0.f), centre, nullptr, DamageKind::BarrelBlast});

        // The receivers may have removed the collider; its object lives until the frame ends.
        if (!h) continue;
        // The body is looked up after the damage, so one that a receiver has just added is thrown
        // too. Only the collider's own object is searched, not its parents.
        if (auto* rb = h->gameObject().component<engine::Rigidbody>()) {
            hitRigidbody = rb;
            // An impulse changes speed by its size divided by the mass. Multiplying by the mass
            // cancels that, so light and heavy bodies at the same place are thrown equally fast.
            rb->addExplosionForce(blastForce * rb->mass(), centre, radius, kUpwardLift, engine::ForceMode::Impulse);
        }
    }
    // A pooled object keeps its mesh collider on, because ResetExplosiveObject does not switch it
    // back on for the next life.
    if (!inRange.empty() && objectPoolIndex == 0)
        if (auto* mc = component<engine::MeshCollider>()) mc->setEnabled(false);
}

// Casts from the target's transform to the centre and looks at every hit, not just the nearest,
// since the first ones may be shapes that do not count as cover. One remaining hit is enough to
// block the blast.
bool ExplosiveObject::InSight(const Collider& target, const Vec3& centre) const {
    const Vec3 from = target.transform().position();
    const Vec3 along = centre - from;
    const float length = glm::length(along);
    // With the target on the centre there is no direction to cast along, and nothing can stand in
    // between.
    if (length <= math::kEpsilon) return true;
    for (const engine::RaycastHit& hit :
         engine::Physics::raycastAll(from, along, length, obstructionMask, engine::QueryTriggers::Ignore)) {
        if (!hit.collider) continue;
        const engine::Transform& t = hit.collider->transform();
        if (t.isChildOf(transform())) continue;                     // our own body
        if (&hit.collider->gameObject() == &target.gameObject()) continue;  // the target's own shape
        return false;
    }
    return true;
}

engine::Routine ExplosiveObject::DetectDestroyed() {
    for (;;) {
        engine::AudioSource* src = aSource.get();
        const bool playing = src && src->isPlaying();
        // Without an audio source playing is false, so the routine goes on to the clean-up at its
        // first check after audioPlayed is set. With one, the end of the sound is noticed up to
        // one poll interval late.
        if (audioPlayed && !playing) break;
        co_await engine::waitSeconds(kSoundPollSeconds);
    }
    if (objectPoolIndex != 0) {
        Recycle();
        co_return;  // the pool deactivated us, which ends this routine
    }
    RescueAttachedAndDestroy();
}

void ExplosiveObject::ResetExplosiveObject() {
    detonated = false;
    audioPlayed = false;
    hitPoints = initialHitPoints;
    if (auto* r = component<engine::MeshRenderer>()) r->setEnabled(true);
}

void ExplosiveObject::Recycle() {
    // Resetting comes first, so the object is whole for its next use whether the pool takes it or
    // it is parked below.
    ResetExplosiveObject();
    OrvObjectPool* pool = OrvObjectPool::instance.get();
    if (pool && pool->RecyclePooledObj(objectPoolIndex, &gameObject())) return;
    // A pooled explosive without its pool must not stand there again, whole: park it.
    engine::Log::warning("ExplosiveObject '" + gameObject().name() + "': object pool entry " +
                         std::to_string(objectPoolIndex) + " did not take it back; deactivated");
    gameObject().setActive(false);
}

void ExplosiveObject::RescueAttachedAndDestroy() {
    OrvObjectPool* pool = OrvObjectPool::instance.get();
    engine::Transform* poolTransform = pool ? pool->myTransform.get() : nullptr;
    // The pool may not have filled in its own transform handle yet, so its component transform
    // serves instead.
    if (pool && !poolTransform) poolTransform = &pool->transform();
    // Pooled bullet marks stuck in us go back to the pool (without a pool they go with us).
    if (poolTransform) {
        for (FadeOutDecals* decal : gameObject().componentsInChildren<FadeOutDecals>(true)) {
            Handle<GameObject> decalObj = &decal->gameObject();
            // Moving the mark's parent object under the pool takes it out of our hierarchy, so the
            // destroy at the end does not remove it. Both objects are then switched off.
            if (engine::Transform* t = decal->parentObjTransform.get()) t->setParent(poolTransform);
            if (GameObject* p = decal->parentObj.get()) p->setActive(false);
            if (GameObject* own = decalObj.get()) own->setActive(false);
        }
    }
    // Arrows stuck in us fall and can be picked up.
    std::vector<Handle<ArrowObject>> arrows;
    // The list is complete before the first Release, and an arrow that vanishes on the way leaves
    // an empty handle that is skipped.
    for (ArrowObject* a : gameObject().componentsInChildren<ArrowObject>(true)) arrows.emplace_back(a);
    for (const auto& a : arrows)
        if (a) a->Release();
    // This must stay last: whatever is still a child at this point goes with the object.
    world().destroy(gameObject());
}

// Values that the code fills in at run time are registered as state, the tunable ones as fields.
void registerExplosiveObjectTypes() {
    engine::TypeRegistry::instance()
        .add<ExplosiveObject>("ExplosiveObject")
        .field("hitPoints", &ExplosiveObject::hitPoints)
        .state("initialHitPoints", &ExplosiveObject::initialHitPoints)
        .field("explosionDamage", &ExplosiveObject::explosionDamage)
        .field("damageDelay", &ExplosiveObject::damageDelay)
        .field("blastForce", &ExplosiveObject::blastForce)
        .field("radius", &ExplosiveObject::radius)
        .field("blastMask", &ExplosiveObject::blastMask)
        .field("obstructionMask", &ExplosiveObject::obstructionMask)
        .field("objectPoolIndex", &ExplosiveObject::objectPoolIndex)
        .field("invulnerable", &ExplosiveObject::invulnerable)
        .state("detonated", &ExplosiveObject::detonated)
        .state("audioPlayed", &ExplosiveObject::audioPlayed)
        .state("explosionDamageAmt", &ExplosiveObject::explosionDamageAmt)
        .state("hitCollider", &ExplosiveObject::hitCollider)
        .state("hitRigidbody", &ExplosiveObject::hitRigidbody)
        .state("WeaponEffectsComponent", &ExplosiveObject::WeaponEffectsComponent)
        .state("myTransform", &ExplosiveObject::myTransform)
        .state("aSource", &ExplosiveObject::aSource)
        .method("ApplyDamage", &ExplosiveObject::ApplyDamage)
        .method("Detonate", &ExplosiveObject::Detonate);
}

}  // namespace game
