#pragma once
// The player's effect player, as the rest of the game reaches it through FPSPlayer: explosions,
// impacts and bullet marks. WeaponEffects implements it; its pooled objects and decals sit above
// the player.
#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {
class Collider;
}

namespace game {

class PlayerEffects : public engine::Component {
public:
    virtual void ExplosionEffect(const engine::Vec3& position) = 0;
    // A burst at a hit point, facing along the surface normal.
    virtual void ImpactEffect(const engine::Vec3& point, const engine::Vec3& normal, bool flesh) = 0;
    // A bullet mark on the surface, parented to the hit object so that it moves with it.
    virtual void BulletMark(const engine::Vec3& point, const engine::Vec3& normal, engine::Collider& surface) = 0;
};

}  // namespace game
