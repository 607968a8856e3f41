#pragma once
// WeaponEffects: the player's effect player. ExplosionEffect moves the one reusable explosion
// object to a point and bursts its particle emitter and those of its direct children (two
// explosions in one frame show at the last point only). Impacts and bullet marks of the
// player's shots come from the object pool (entries named by index). The rest of the game
// reaches it as the player's PlayerEffects.
#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "game/player/player_effects.h"

namespace game {

class WeaponEffects : public PlayerEffects {
public:
    engine::Handle<engine::GameObject> explosion;
    int impactPoolIndex = 0;        // pool entries (0: none)
    int fleshImpactPoolIndex = 0;
    int bulletMarkPoolIndex = 0;

    void ExplosionEffect(const engine::Vec3& position) override;
    void ImpactEffect(const engine::Vec3& point, const engine::Vec3& normal, bool flesh) override;
    void BulletMark(const engine::Vec3& point, const engine::Vec3& normal, engine::Collider& surface) override;
};

void registerWeaponEffectsTypes();

}  // namespace game
