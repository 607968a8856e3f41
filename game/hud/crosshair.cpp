/*
 * Sets the visibility of both marks anew on each tick from the player's state, keeping no timer of
 * its own.
 */
#include "game/hud/crosshair.h"

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/data/reflect.h"
#include "game/player/find_player.h"
#include "game/player/fps_player.h"

namespace game {

namespace {
void show(const engine::Handle<engine::GameObject>& h, bool on) {
    // Touches the object only on a change, as this runs every tick.
    if (engine::GameObject* go = h.get(); go && go->activeSelf() != on) go->setActive(on);
}
}  // namespace

void Crosshair::onTick() {
    // Retried while the handle is empty; until a player is found the mark shows and the hit marker
    // stays hidden.
    if (!player) player = findPlayer().fpsPlayer();
    const FPSPlayer* p = player.get();
    show(mark, !(p && p->zoomed));
    show(hitMarker, p && world().clock().time - double(p->hitMarkerTime) < double(hitMarkerDuration));
}

void registerCrosshairTypes() {
    engine::TypeRegistry::instance()
        .add<Crosshair>("Crosshair")
        .field("mark", &Crosshair::mark)
        .field("hitMarker", &Crosshair::hitMarker)
        .field("hitMarkerDuration", &Crosshair::hitMarkerDuration)
        .state("player", &Crosshair::player);
}

}  // namespace game
