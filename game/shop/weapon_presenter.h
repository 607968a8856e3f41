#pragma once
// WeaponPresenter: the shop's display stand. It turns its own transform, and with it the weapon
// model the shop puts on it as its only child, steadily about the vertical: rotationSpeed
// degrees per second of game time, about its local down axis (anticlockwise seen from above).
#include "engine/core/component.h"

namespace game {

class WeaponPresenter : public engine::Component {
public:
    float rotationSpeed = 1.f;  // degrees per second

protected:
    void onTick() override;
};

void registerWeaponPresenterTypes();

}  // namespace game
