/*
 * Fires an NPC's weapon in timed bursts. An outside call to Fire starts a burst by clearing
 * doneShooting; onTick then repeats the call until the shot count or the loss of the target leads
 * to EndBurst. FireOneShot does the aiming, ray, tracer and sound, and leaves the push, impact and
 * damage to HitObject. The late tick shows and hides the muzzle flash, using shootStartTime and
 * flashDue_ as left by the last shot.
 */
#include "game/npc/npc_attack.h"

#include "engine/audio/audio_source.h"
#include "engine/core/game_object.h"
#include "engine/core/random.h"
#include "engine/core/world.h"
#include "engine/data/reflect.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/line_renderer.h"
#include "engine/render/mesh_renderer.h"
#include "game/damage/damage.h"
#include "game/npc/ai.h"
#include "game/player/find_player.h"
#include "game/player/fps_player.h"
#include "game/player/fps_rigidbody_walker.h"
#include "game/player/player_effects.h"
#include "game/rules/rules.h"

namespace game {

using engine::Vec3;

namespace {
constexpr float kTracerShortOfEnd = 1.5f;  // metres
float now(const engine::Component& c) { return float(c.world().clock().time); }
}  // namespace

void NPCAttack::onEnable() {
    AIComponent = component<AI>();
    if (!aSource) aSource = component<engine::AudioSource>();
    // Puts the last shot far enough back that nothing waits for it: with fireRate 0.097 this is
    // -0.194, so the interval is already over at time 0 and no flash counts as fresh.
    shootStartTime = -2 * fireRate;
}

bool NPCAttack::TargetStillValid() const {
    const AI* ai = AIComponent.get();
    return ai && (ai->TargetIsPlayer() || ai->TargetIsLeanObject() || ai->TargetNpcValid());
}

// Each call does at most one thing: fire, clear an expired `shooting`, or nothing while the
// interval still runs. A caller outside onTick may therefore need two calls to get the next shot.
void NPCAttack::Fire() {
    const float t = now(*this);
    if (reloading) {
        shooting = false;
    } else if (!shooting) {
        FireOneShot();
        // Stored after the shot, because FireOneShot may switch the component on and onEnable
        // overwrites shootStartTime.
        shootStartTime = t;
        shooting = true;
        doneShooting = false;
    } else if (shootStartTime + fireRate < t) {
        shooting = false;  // the next call fires
    }
}

void NPCAttack::EndBurst() {
    doneShooting = true;
    shotsFired = 0;
    randBurstState = false;
}

void NPCAttack::onTick() {
    const float t = now(*this);
    // Cleared before Fire is reached, so the shot can go off in this tick; otherwise Fire would
    // spend the call on clearing the flag.
    if (shootStartTime + fireRate < t) shooting = false;
    // Tested before firing: with burstShots 3 and randShotsAmt 2, the tick that finds five shots
    // fired ends the burst and no sixth follows.
    if (doneShooting || shotsFired >= burstShots + randShotsAmt) {
        EndBurst();
        return;
    }
    if (!TargetStillValid()) {
        EndBurst();
        return;
    }
    Fire();
    if (!randBurstState) {
        randShotsAmt = engine::Random::range(0, randomShots);
        randBurstState = true;
    }
}

void NPCAttack::FireOneShot() {
    // onEnable fills the handle; if it is still empty, the AI is looked up on the same object.
    AI* ai = AIComponent ? AIComponent.get() : component<AI>();
    if (!ai) return;
    const Vec3 myPos = transform().position();

    // The aim point.
    Vec3 aim = ai->lastVisibleTargetPosition;
    // At 2.5 m or nearer the stored position is used exactly, with neither spread nor head lift.
    // Beyond it each axis is offset separately, so an inaccuracy of 0.5 can move the point by up
    // to about 0.87 m along a diagonal.
    if (engine::math::distance(aim, myPos) > 2.5f) {
        aim += Vec3(engine::Random::range(-inaccuracy, inaccuracy), engine::Random::range(-inaccuracy, inaccuracy),
                    engine::Random::range(-inaccuracy, inaccuracy));
        // An empty TargetAIComponent stands for the player. For an NPC target, FindClosestTarget
        // already stores a point raised to eye height, so lifting it here would count the height
        // twice.
        if (!ai->TargetAIComponent) {
            FPSRigidBodyWalker* walker = ai->FPSWalker.get();
            engine::Transform* player = ai->playerTransform.get();
            if (player && !(walker && (walker->crouched || walker->prone))) aim += player->up() * ai->targetEyeHeight;
        }
    }
    // The ray from the eye.
    const Vec3 origin = myPos + engine::math::kUp * ai->combat.eyeHeight;
    // The ray ends at the aim point, so whatever lies beyond it is not hit. A length of zero gives
    // no direction, and the cast is skipped.
    const float length = engine::math::distance(origin, aim);
    const Vec3 dir = engine::math::normalize(aim - origin);

    // The first hit that is not part of this NPC.
    engine::RaycastHit hit;
    bool hitSomething = false;
    if (length > 0) {
        std::vector<engine::RaycastHit> found =
            engine::Physics::raycastAll(origin, dir, length, ai->searchMask, engine::QueryTriggers::Collide);
        AI::DropTriggerHits(found);
        for (const engine::RaycastHit& h : found) {
            // Without this the NPC's own colliders could stop the ray and take the damage.
            if (h.collider && h.collider->transform().isChildOf(transform())) continue;
            hit = h;
            hitSomething = true;
            break;
        }
    }
    // The tracer: from the muzzle towards where the shot ends, stopping short of it so that
    // it never fills the view of the player it is aimed at.
    if (engine::MeshRenderer* flash = muzzleFlash.get()) {
        const Vec3 from = flash->transform().position();
        const Vec3 end = hitSomething ? hit.point : origin + dir * length;
        // Measured from the muzzle, not the eye. An end 10 m away gives an 8.5 m tracer; at 2 m or
        // less the rest is too short and none is drawn.
        const float reach = engine::math::distance(from, end) - kTracerShortOfEnd;
        if (reach > 0.5f) engine::drawTracer(from, from + engine::math::normalize(end - from) * reach, tracerColor,
                                             tracerWidth, tracerDuration);
    }
    // The hit.
    if (hitSomething) HitObject(hit, dir, engine::Random::range(damage, 2 * damage));

    // The shot sound.
    if (engine::AudioSource* src = aSource.get(); src && firesnd) {
        src->pitch = engine::Random::range(fireFxRandPitch, 1.f);
        // The scale makes up for the source's own volume: at 0.5 it is 1.6, at 1 it is 0.8. A
        // volume of zero is skipped, which also avoids dividing by it.
        if (src->volume > 0) src->playOneShot(firesnd, 0.8f / src->volume);
    }
    // Counted; the flash shows and hides in the late tick, which needs the weapon on.
    ++shotsFired;
    ++totalShots;
    flashDue_ = true;
    setEnabled(true);
}

// Pushes, marks and then damages what was hit. Damage comes last because a killed NPC can be
// replaced by its dead body, while the earlier steps need the collider and its object as they were
// hit.
void NPCAttack::HitObject(const engine::RaycastHit& hit, const Vec3& direction, float damageAmt) {
    engine::Collider* col = hit.collider;
    engine::GameObject& go = col->gameObject();
    if (engine::Rigidbody* rb = col->attachedRigidbody(); rb && !rb->isKinematic()) {
        rb->wakeUp();
        // Dividing by the step keeps force × step constant: a `force` of 20 gives 10 at a step of
        // 0.02 and 20 at 0.01, which is 0.2 both times.
        rb->addForceAtPosition(direction * (force / (world().clock().fixedDeltaTime * 100)), hit.point);
    }
    // No impact on the player's body or peeking head: the player is hit, not a wall.
    const int layer = go.layer();
    if (!isLayer(layer, Layer::Player) && !isLayer(layer, Layer::PlayerLean))
        if (FPSPlayer* p = findPlayer().fpsPlayer())
            if (PlayerEffects* fx = p->WeaponEffectsComponent.get())
                fx->ImpactEffect(hit.point, hit.normal, go.compareTag("Flesh"));

    routeDamage(go, DamageInfo{damageAmt, Vec3(0.f), transform().position(), &transform(),
                               isMeleeAttack ? DamageKind::NpcMelee : DamageKind::NpcShot});
}

void NPCAttack::onLateTick() {
    engine::MeshRenderer* flash = muzzleFlash.get();
    if (!flash) return;
    // The flash lasts a third of the shot interval, about 0.032 s at the default fireRate.
    // flashDue_ lets each shot switch it on once, and a flash still due is not hidden.
    const bool fresh = now(*this) - shootStartTime < 0.33f * fireRate;
    if (fresh && flashDue_) {
        flash->setEnabled(true);
        flashDue_ = false;
    } else if (!fresh && !flashDue_) {
        flash->setEnabled(false);
    }
}

void registerNPCAttackTypes() {
    using N = NPCAttack;
    engine::TypeRegistry::instance()
        .add<NPCAttack>("NPCAttack")
        .state("AIComponent", &N::AIComponent)
        .field("range", &N::range)
        .field("inaccuracy", &N::inaccuracy)
        .field("fireRate", &N::fireRate)
        .field("burstShots", &N::burstShots)
        .field("randomShots", &N::randomShots)
        .field("force", &N::force)
        .field("damage", &N::damage)
        .field("isMeleeAttack", &N::isMeleeAttack)
        .state("doneShooting", &N::doneShooting)
        .state("shotsFired", &N::shotsFired)
        .state("randBurstState", &N::randBurstState)
        .state("randShotsAmt", &N::randShotsAmt)
        .state("shooting", &N::shooting)
        .state("reloading", &N::reloading)
        .state("shootStartTime", &N::shootStartTime)
        .field("muzzleFlash", &N::muzzleFlash)
        .field("firesnd", &N::firesnd)
        .field("fireFxRandPitch", &N::fireFxRandPitch)
        .state("aSource", &N::aSource)
        .field("tracerColor", &N::tracerColor)
        .field("tracerWidth", &N::tracerWidth)
        .field("tracerDuration", &N::tracerDuration)
        .state("totalShots", &N::totalShots)
        .method("Fire", &N::Fire);
}

}  // namespace game
