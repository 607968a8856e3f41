/*
 * One class plays two roles, chosen by isRadiusCollider: the trigger child passes a player's touch
 * to its parent, and the body detonates. On the body, Detonate sets the flag, switches off its
 * colliders and starts DetonateCo. That routine waits for the fuse, plays the effects, hides the
 * mine, deals damage and force to what the sphere query found, and destroys the object once the
 * sound ends. No line-of-sight test is made, so walls do not shield from a mine.
 */
#include "game/explosives/mine_explosion.h"

#include <algorithm>

#include "engine/audio/audio_source.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/data/reflect.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "game/player/find_player.h"
#include "game/player/fps_player.h"
#include "game/player/player_effects.h"
#include "game/props/prop_receivers.h"

namespace game {

using engine::Vec3;

void MineExplosion::ApplyDamage(float) {
    if (isRadiusCollider) return;
    Detonate();
}

void MineExplosion::Detonate() {
    if (isRadiusCollider) {
        // The trigger hands the touch to the mine body above it.
        if (engine::Transform* parent = transform().parent())
            if (auto* body = parent->gameObject().component<MineExplosion>()) body->Detonate();
        return;
    }
    if (detonated) return;
    detonated = true;
    // The body can no longer be hit during the fuse. The trigger child's collider is not among
    // these, so later touches still arrive and end at the detonated check.
    for (engine::Collider* c : gameObject().components<engine::Collider>()) c->setEnabled(false);
    startRoutine(DetonateCo());
}

void MineExplosion::onTriggerEnter(engine::Collider& other) {
    if (isRadiusCollider && other.gameObject().compareTag("Player")) Detonate();
}

engine::Routine MineExplosion::DetonateCo() {
    co_await engine::waitSeconds(fuse);
    const Vec3 centre = transform().position();
    if (FPSPlayer* p = findPlayer().fpsPlayer())
        if (PlayerEffects* fx = p->WeaponEffectsComponent.get()) fx->ExplosionEffect(centre);
    if (auto* src = component<engine::AudioSource>()) props::playWithRandomPitch(*src, 0.85f);
    props::hideAndDisableCollision(gameObject());
    // This also switches off the radius trigger, if it is a direct child.
    for (engine::Transform* ch : transform().children()) ch->gameObject().setActive(false);

    // Each receiving component once, damage falling off with distance.
    std::vector<engine::Collider*> hits =
        engine::Physics::overlapSphere(centre, radius, blastMask, engine::QueryTriggers::Ignore);
    // Damage to one object may destroy colliders further down the list, so the raw pointers are
    // turned into handles before any is dealt.
    std::vector<engine::Handle<engine::Collider>> handles(hits.begin(), hits.end());
    std::vector<engine::Id> damaged;
    for (auto& h : handles) {
        engine::Collider* c = h.get();
        if (!c) continue;
        engine::GameObject& go = c->gameObject();
        if (&go == &gameObject()) continue;
        float d = engine::math::distance(centre, go.transform().position());
        // With the defaults, 150 damage and radius 5, an object 2 units away takes 150 × 0.6 = 90.
        float amount = explosionDamage * engine::math::clamp01(1 - d / radius);
        // An object with several colliders appears several times in the query, and its id makes
        // sure it is damaged once.
        bool first = std::find(damaged.begin(), damaged.end(), go.id()) == damaged.end();
        if (amount >= 1 && first) {
            damaged.push_back(go.id());
            routeDamage(go, DamageInfo{amount, Vec3(0.f), centre, nullptr, DamageKind::MineBlast});
        }
        // The handle is read again because routeDamage may have removed the collider. The attached
        // body can sit on a parent object; kinematic bodies are left alone.
        if (engine::Collider* still = h.get())
            if (engine::Rigidbody* rb = still->attachedRigidbody(); rb && !rb->isKinematic()) {
                rb->wakeUp();
                rb->addExplosionForce(blastForce * rb->mass(), centre, radius, 3, engine::ForceMode::Impulse);
            }
    }
    // Leave once the sound is over.
    auto* src = component<engine::AudioSource>();
    // At most 100 waits of 0.2 seconds, about 20 seconds in all, so a looping sound cannot keep
    // the hidden mine around.
    for (int i = 0; i < 100 && src && src->isPlaying(); ++i) co_await engine::waitSeconds(0.2);
    world().destroy(gameObject());
}

void registerMineExplosionTypes() {
    using M = MineExplosion;
    engine::TypeRegistry::instance()
        .add<MineExplosion>("MineExplosion")
        .field("isRadiusCollider", &M::isRadiusCollider)
        .state("detonated", &M::detonated)
        .field("fuse", &M::fuse)
        .field("explosionDamage", &M::explosionDamage)
        .field("radius", &M::radius)
        .field("blastMask", &M::blastMask)
        .field("blastForce", &M::blastForce)
        .method("ApplyDamage", &M::ApplyDamage)
        .method("Detonate", &M::Detonate);
}

}  // namespace game
