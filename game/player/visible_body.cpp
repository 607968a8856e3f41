/*
 * Switches mesh renderers between two sets, one for the view from inside the player and one for
 * the view from outside. Start and both public calls go through Show, which records the mode and
 * sets every part whatever its former state, so repeating a call gives the same result.
 */
#include "game/player/visible_body.h"

#include "engine/core/game_object.h"
#include "engine/data/reflect.h"
#include "engine/render/mesh_renderer.h"
#include "game/player/fps_player.h"

namespace game {

namespace {
// Only the renderers are switched, so the part's object stays as active as it was.
void draw(const engine::Handle<engine::GameObject>& part, bool on) {
    if (engine::GameObject* go = part.get())
        for (engine::MeshRenderer* r : go->componentsInChildren<engine::MeshRenderer>(true)) r->setEnabled(on);
}
}  // namespace

void VisibleBody::onStart() {
    if (!firstPersonWeapons)
        if (FPSPlayer* fp = componentInParent<FPSPlayer>()) firstPersonWeapons = fp->weaponObj;
    // Applies the stored mode, after the weapons default is filled in so that they are switched
    // too.
    Show(thirdPersonShown);
}

void VisibleBody::ShowFirstPerson() { Show(false); }
void VisibleBody::ShowThirdPerson() { Show(true); }

void VisibleBody::Show(bool thirdPerson) {
    thirdPersonShown = thirdPerson;
    draw(firstPersonBody, !thirdPerson);
    draw(shadowBody, thirdPerson);
    draw(weaponModel, thirdPerson);
    draw(firstPersonWeapons, !thirdPerson);
}

void registerVisibleBodyTypes() {
    using V = VisibleBody;
    engine::TypeRegistry::instance()
        .add<VisibleBody>("VisibleBody")
        .field("firstPersonBody", &V::firstPersonBody)
        .field("shadowBody", &V::shadowBody)
        .field("weaponModel", &V::weaponModel)
        .field("firstPersonWeapons", &V::firstPersonWeapons)
        .state("camModeSwitchedTime", &V::camModeSwitchedTime)
        .state("thirdPersonShown", &V::thirdPersonShown)
        .method("ShowFirstPerson", &V::ShowFirstPerson)
        .method("ShowThirdPerson", &V::ShowThirdPerson);
}

}  // namespace game
