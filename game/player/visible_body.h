#pragma once
// VisibleBody: the player's body as the camera shows it. In first person the first-person body
// is drawn (the shipped template has none) and the full body and its weapon are not: they would
// only cast shadows, and this renderer draws no shadows. In third person the full body and its
// weapon are drawn and the first-person weapons, which hang in front of the camera, are not.
// Each part is an object whose mesh renderers (its children's too) are switched; any may be unset.
#include "engine/core/component.h"
#include "engine/core/handle.h"

namespace game {

class VisibleBody : public engine::Component {
public:
    engine::Handle<engine::GameObject> firstPersonBody;     // drawn in first person
    engine::Handle<engine::GameObject> shadowBody;          // the full body, drawn in third person
    engine::Handle<engine::GameObject> weaponModel;         // the full body's weapon, likewise
    engine::Handle<engine::GameObject> firstPersonWeapons;  // the weapon holder (default: FPSPlayer.weaponObj)
    float camModeSwitchedTime = 0;  // game time the third-person camera last came back behind the body
    bool thirdPersonShown = false;

    void ShowFirstPerson();
    void ShowThirdPerson();

protected:
    void onStart() override;

private:
    void Show(bool thirdPerson);
};

void registerVisibleBodyTypes();

}  // namespace game
