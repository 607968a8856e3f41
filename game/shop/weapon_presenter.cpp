/*
 * Each tick turns the stand by rotationSpeed times the frame's game time: at 90 and a 0.02 s
 * frame, 1.8 degrees.
 */
#include "game/shop/weapon_presenter.h"

#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/data/reflect.h"

namespace game {

void WeaponPresenter::onTick() {
    transform().rotate(-engine::math::kUp, rotationSpeed * world().clock().deltaTime, engine::Space::Self);
}

void registerWeaponPresenterTypes() {
    engine::TypeRegistry::instance()
        .add<WeaponPresenter>("WeaponPresenter")
        .field("rotationSpeed", &WeaponPresenter::rotationSpeed);
}

}  // namespace game
