#pragma once
// WeaponEffects: the player's effect player. ExplosionEffect moves the one reusable explosion
// object to a point and bursts its particle emitter and those of its direct children (two
// explosions in one frame show at the last point only). Impacts and bullet marks of the
// player's shots come from the object pool (entries named by index).
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"

namespace engine {
class Collider;
}

namespace game {

class WeaponEffects : public engine::Component {
public:
    engine::Handle<engine::GameObject> explosion;
    int impactPoolIndex = 0;        // pool entries (0: none)
    int fleshImpactPoolIndex = 0;
    int bulletMarkPoolIndex = 0;

    void ExplosionEffect(const engine::Vec3& position);
    // A burst at a hit point, facing along the surface normal.
    void ImpactEffect(const engine::Vec3& point, const engine::Vec3& normal, bool flesh);
    // A bullet mark on the surface, parented to the hit object so it moves with it.
    void BulletMark(const engine::Vec3& point, const engine::Vec3& normal, engine::Collider& surface);
};

void registerWeaponEffectsTypes();

}  // namespace game
