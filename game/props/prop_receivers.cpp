/*
 * Holds the sound and hiding steps that props share when they react to a hit.
 */
#include "game/props/prop_receivers.h"

#include "engine/audio/audio_source.h"
#include "engine/core/game_object.h"
#include "engine/core/random.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/render/mesh_renderer.h"

namespace game::props {

void playWithRandomPitch(engine::AudioSource& source, float low) {
    float ts = engine::gameClock().timeScale;
    // Pitch follows the time scale: a low of 0.75 at half speed gives 0.375 to 0.5.
    source.pitch = engine::Random::range(low * ts, ts);
    source.play();
}

void hideAndDisableCollision(engine::GameObject& go) {
    // Renderers on child objects stay visible.
    if (auto* r = go.component<engine::MeshRenderer>()) r->setEnabled(false);
    for (engine::Collider* c : go.components<engine::Collider>()) c->setEnabled(false);
}

}  // namespace game::props
