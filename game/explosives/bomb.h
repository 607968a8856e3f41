#pragma once
// Bomb: the bomb at the mission's bomb site. It owns the bomb's presence in the world, not its
// countdown or defusal (the mission manager runs those):
//   - a collider tagged "Player" entering or leaving the trigger volume on the bomb's object
//     raises the class-level PlayerEnteredVicinity / PlayerLeftVicinity (the HUD shows the
//     defuse button); other colliders are ignored;
//   - the danger light toggles every lightBlinkInterval seconds of game time (frozen while the
//     game is paused), from the first frame for the life of the bomb;
//   - Explode places the explosion visual, shakes the player's view and plays the explosion
//     sound by an intensity that falls with the player's distance, hides the body and sets off
//     the charge without its own effects.
// At creation the bomb adds its own CameraShake to the player's look object ("FPS Player"'s
// MouseLookComponent), or to the main camera's object when there is no player.
#include <memory>

#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"

namespace engine {
class Light;
class Template;
}  // namespace engine

namespace game {

class CameraShake;
class ExplosiveObject;
class FPSPlayer;

class Bomb : public engine::Component {
public:
    engine::Handle<engine::GameObject> body;      // the visible bomb; the explosion point
    engine::Handle<ExplosiveObject> explosive;    // the charge
    engine::Handle<engine::Light> dangerLight;
    float lightBlinkInterval = 0.5f;              // seconds between two toggles
    std::shared_ptr<engine::Template> explosionPrefab;
    float explosionScale = 1;
    std::shared_ptr<engine::AudioClip> explosionSound;
    float minExplosionDistFromPlayer = 10;        // felt at full strength up to here
    float minShakeDistance = 60;                  // not felt at all from here on
    float maxShakeAmount = 6;
    float shakeDuration = 1.5f;
    engine::Handle<engine::Transform> player;     // set at creation, or empty
    engine::Handle<FPSPlayer> fpsPlayer;          // set at creation, or empty
    engine::Handle<CameraShake> cameraShaker;     // added at creation

    // Shared by every bomb; handlers are told nothing else.
    static engine::Event<> PlayerEnteredVicinity;
    static engine::Event<> PlayerLeftVicinity;

    // `player` when set, else the main camera's transform (null without either).
    engine::Transform* Target() const;

    // Called once by the mission manager when the countdown ends; no guard of its own.
    void Explode();

    // 1 up to minExplosionDistFromPlayer, falling linearly to 0 at minShakeDistance; 0 at any
    // distance when minShakeDistance ≤ minExplosionDistFromPlayer.
    float GetExplosionIntensity(float distance) const;

    void onTriggerEnter(engine::Collider& other) override;
    void onTriggerLeave(engine::Collider& other) override;

protected:
    void onCreate() override;
    void onStart() override;

private:
    engine::Routine DangerLightCo();
    void ShakeCamera(float intensity);
};

void registerBombTypes();

}  // namespace game
