#pragma once
// RouteButtons: click handlers for the buttons of simple screens that only lead to another
// scene. Buttons bind them in data on an object of their own scene; each handler plays the
// click, then asks the scene router (the survivor, which a binding in a reloaded scene could not
// name: that scene's own copy of it is gone).
#include "engine/core/component.h"

namespace game {

class RouteButtons : public engine::Component {
public:
    void PlayBtn_OnClick();     // a mission from the menu: StartGame with an advert first
    void WeaponsBtn_OnClick();  // the weapon shop
    void HomeBtn_OnClick();     // the main menu
};

void registerRouteButtonsTypes();

}  // namespace game
