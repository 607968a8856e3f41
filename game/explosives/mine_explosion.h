#pragma once
// MineExplosion: a mine that goes off when shot or when the player steps into its radius
// trigger. The mine body carries one with isRadiusCollider false; its trigger child carries
// one with isRadiusCollider true, which hands the touch to the body. Detonation: after a short
// fuse, the explosion effect and sound, damage falling off with distance to everything in
// `radius` (player, NPCs as an explosion, props), explosion forces, then the mine is removed.
#include "engine/core/component.h"
#include "game/damage/damage.h"
#include "game/rules/rules.h"

namespace game {

class MineExplosion : public engine::Component, public DamageReceiver {
public:
    bool isRadiusCollider = false;
    bool detonated = false;
    float fuse = 0.15f;            // seconds between detonation and blast
    float explosionDamage = 150;   // at the centre
    float radius = 5;
    float blastForce = 12;         // per unit of mass
    int blastMask = mask::MineBlast;

    // The damage value is ignored: any hit sets the mine off (the radius trigger ignores hits).
    void ApplyDamage(float damage);
    // Sets the mine off (idempotent).
    void Detonate();
    void onTriggerEnter(engine::Collider& other) override;

    Receiver damageRole() const override { return Receiver::Mine; }
    void TakeDamage(const DamageInfo& hit) override { ApplyDamage(hit.amount); }

private:
    engine::Routine DetonateCo();
};

void registerMineExplosionTypes();

}  // namespace game
