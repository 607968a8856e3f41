#pragma once
// ExplosiveObject: anything in town that blows up (explosive barrels, the bomb's charge).
//
// Damage lowers `hitPoints`; when they are used up, or when Detonate is called, the object waits
// `damageDelay` seconds of game time and runs its blast:
//   1. with effects: the player's explosion effect at the object, its renderer off, its sound at
//      a random pitch, and the clean-up routine;
//   2. every solid collider on `blastMask` within `radius` that has a clear line to the centre
//      (nothing on `obstructionMask` in between) takes explosionDamage × (1 − d / radius), d
//      measured to the collider's transform, if that is at least 1, through the damage routing
//      (DamageKind::BarrelBlast: one prop or apple of the scenery, the player's body, NPCs);
//      whatever the damage, a rigid body on the collider's object is thrown outwards
//      (blastForce × mass, lift 3, as an impulse);
//   3. unless pooled, the object's own mesh collider goes off.
// As a damage receiver it is Receiver::Explosive. Blasts chain: an explosive inside another's blast takes damage and may go off in turn; the
// `detonated` flag allows one blast per life. After a blast with effects the object waits for
// its sound, then goes back to the object pool (`objectPoolIndex` ≠ 0: reset to full hit points
// with its renderer on) or is destroyed, after moving pooled bullet marks to the pool and
// dropping stuck arrows. Detonate(false) (the bomb's charge) blasts without effects and without
// clean-up.
//
// Line of sight ignores the colliders of the exploding object itself (and its children) and of
// the object being tested: a barrel's own body and the target's own shape are no walls.
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "game/damage/damage.h"
#include "game/rules/rules.h"

namespace engine {
class AudioSource;
class Collider;
class Rigidbody;
}  // namespace engine

namespace game {

class PlayerEffects;

class ExplosiveObject : public engine::Component, public DamageReceiver {
public:
    float hitPoints = 100;
    float initialHitPoints = 100;  // copied from hitPoints on the first frame
    float explosionDamage = 200;   // at the centre
    float damageDelay = 0.2f;      // seconds of game time from detonation to blast
    float blastForce = 15;         // per unit of mass
    float radius = 7;
    int blastMask = mask::BarrelBlast;      // layers the blast reaches
    int obstructionMask = mask::BlastCover;  // layers that shield from it
    int objectPoolIndex = 0;       // entry in the object pool; 0: not pooled
    bool invulnerable = false;     // ignores damage; Detonate still works
    bool detonated = false;
    bool audioPlayed = false;
    float explosionDamageAmt = 0;  // scratch of the running blast
    engine::Handle<engine::Collider> hitCollider;
    engine::Handle<engine::Rigidbody> hitRigidbody;
    engine::Handle<PlayerEffects> WeaponEffectsComponent;  // the player's, found on the first frame
    engine::Handle<engine::Transform> myTransform;
    engine::Handle<engine::AudioSource> aSource;

    void ApplyDamage(float damage);
    // Starts a detonation unless one is under way or done (hit points play no part).
    void Detonate(bool playExplosionFX);

    Receiver damageRole() const override { return Receiver::Explosive; }
    void TakeDamage(const DamageInfo& hit) override { ApplyDamage(hit.amount); }

protected:
    void onStart() override;

private:
    engine::Routine DetonateCo(bool playExplosionFX);
    engine::Routine DetectDestroyed();
    void Blast();
    bool InSight(const engine::Collider& target, const engine::Vec3& centre) const;
    void ResetExplosiveObject();
    void Recycle();
    void RescueAttachedAndDestroy();
};

void registerExplosiveObjectTypes();

}  // namespace game
