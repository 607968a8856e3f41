/*
 * Ties a bomb's light, trigger, explosion visual, shake and charge together. Creation finds the
 * player and adds a CameraShake, then the first frame starts the blinking routine, which runs on
 * its own. Trigger contacts only raise the two static events. Explode works in one pass: the
 * distance from the explosion point to Target gives one intensity from 0 to 1, which feeds both
 * the shake and the sound, and the charge is set off last. Damage is left to ExplosiveObject,
 * whose blast follows after its own delay.
 */
#include "game/explosives/bomb.h"

#include <cmath>

#include "engine/audio/audio_source.h"
#include "engine/core/random.h"
#include "engine/core/world.h"
#include "engine/data/loader.h"
#include "engine/data/reflect.h"
#include "engine/physics/collider.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "game/explosives/camera_shake.h"
#include "game/explosives/explosive_object.h"
#include "game/player/fps_player.h"
#include "game/player/smooth_mouse_look.h"

namespace game {

using engine::GameObject;
using engine::Transform;
using engine::Vec3;
namespace math = engine::math;

engine::Event<> Bomb::PlayerEnteredVicinity;
engine::Event<> Bomb::PlayerLeftVicinity;

namespace {
constexpr float kShakeSmoothAmount = 5;

GameObject* mainCameraObject() {
    engine::Camera* cam = engine::Camera::main();
    return cam ? &cam->gameObject() : nullptr;
}

// The object that turns the player's view: the look component named by the player, or, when
// the player has not found it yet, the first one in the player's hierarchy.
GameObject* lookObjectOf(FPSPlayer* fps, GameObject& playerObj) {
    // An empty MouseLookComponent falls through to the hierarchy search below, just as a missing
    // FPSPlayer does.
    if (fps)
        if (SmoothMouseLook* look = fps->MouseLookComponent.get()) return &look->gameObject();
    // The search starts at the root, so a look component on a branch beside or above the player
    // object is found as well.
    if (auto* look = playerObj.transform().root()->gameObject().componentInChildren<SmoothMouseLook>(true))
        return &look->gameObject();
    return nullptr;
}
}  // namespace

// Each bomb adds a CameraShake of its own, even when the host already carries one from another
// bomb. The handles filled here stay as they are: a player that appears later is not picked up.
void Bomb::onCreate() {
    GameObject* shakeHost = nullptr;
    if (GameObject* p = world().find("FPS Player")) {
        player = &p->transform();
        fpsPlayer = p->component<FPSPlayer>();
        shakeHost = lookObjectOf(fpsPlayer.get(), *p);
    }
    // Without a player (or a player without a look object) the main camera shakes.
    if (!shakeHost) shakeHost = mainCameraObject();
    if (shakeHost) cameraShaker = &shakeHost->addComponent<CameraShake>();
}

void Bomb::onStart() { startRoutine(DangerLightCo()); }

// The wait comes first, so the light keeps its initial state for one interval. At 0.5 seconds a
// full on and off cycle takes one second. The handle is read again after each wait, so a removed
// light is skipped.
engine::Routine Bomb::DangerLightCo() {
    for (;;) {
        co_await engine::waitSeconds(lightBlinkInterval);
        if (engine::Light* light = dangerLight.get()) light->setEnabled(!light->enabled());
    }
}

Transform* Bomb::Target() const {
    if (Transform* t = player.get()) return t;
    GameObject* cam = mainCameraObject();
    return cam ? &cam->transform() : nullptr;
}

void Bomb::onTriggerEnter(engine::Collider& other) {
    if (!other.gameObject().compareTag("Player")) return;
    PlayerEnteredVicinity.raise();
}

void Bomb::onTriggerLeave(engine::Collider& other) {
    if (!other.gameObject().compareTag("Player")) return;
    PlayerLeftVicinity.raise();
}

// With the defaults 10 and 60, a distance of 20 gives t = 10 / 50 = 0.2 and an intensity of 0.8;
// at 35 both are 0.5.
float Bomb::GetExplosionIntensity(float distance) const {
    // Keeps the divisor below positive: equal distances would divide by zero, and swapped ones
    // would turn the fall-off around.
    if (minShakeDistance <= minExplosionDistFromPlayer) return 0;
    const float t = math::clamp01((distance - minExplosionDistFromPlayer) /
                                  (minShakeDistance - minExplosionDistFromPlayer));
    return std::abs(t - 1);
}

void Bomb::ShakeCamera(float intensity) {
    // An intensity of 0.5 with maxShakeAmount 6 shakes by 3 degrees.
    const float amount = math::lerp(0.f, maxShakeAmount, intensity);
    if (CameraShake* shake = cameraShaker.get()) shake->ShakeCamera(amount, shakeDuration, true, kShakeSmoothAmount);
}

void Bomb::Explode() {
    const Vec3 point = body ? body->transform().position() : transform().position();

    if (explosionPrefab) {
        GameObject& visual = engine::instantiate(*explosionPrefab, point, engine::Random::rotation());
        visual.transform().setLocalScale(Vec3(1.f) * explosionScale);
    }

    // Without a player or camera there is nobody to feel it.
    Transform* target = Target();
    const float intensity = target ? GetExplosionIntensity(math::distance(point, target->position())) : 0.f;
    ShakeCamera(intensity);

    // The clip plays at the camera, so its fall-off comes from the intensity passed along and not
    // from the distance to the bomb.
    GameObject* cam = mainCameraObject();
    engine::AudioSource::playClipAtPoint(explosionSound, cam ? cam->transform().position() : point, intensity);

    if (body)
        if (auto* r = body->component<engine::MeshRenderer>()) r->setEnabled(false);

    // The charge's detonated flag lets it blast once only, while the steps above run again on
    // every call.
    if (ExplosiveObject* charge = explosive.get()) charge->Detonate(false);
}

void registerBombTypes() {
    engine::TypeRegistry::instance()
        .add<Bomb>("Bomb")
        .field("body", &Bomb::body)
        .field("explosive", &Bomb::explosive)
        .field("dangerLight", &Bomb::dangerLight)
        .field("lightBlinkInterval", &Bomb::lightBlinkInterval)
        .field("explosionPrefab", &Bomb::explosionPrefab)
        .field("explosionScale", &Bomb::explosionScale)
        .field("explosionSound", &Bomb::explosionSound)
        .field("minExplosionDistFromPlayer", &Bomb::minExplosionDistFromPlayer)
        .field("minShakeDistance", &Bomb::minShakeDistance)
        .field("maxShakeAmount", &Bomb::maxShakeAmount)
        .field("shakeDuration", &Bomb::shakeDuration)
        .state("player", &Bomb::player)
        .state("fpsPlayer", &Bomb::fpsPlayer)
        .state("cameraShaker", &Bomb::cameraShaker)
        .method("Explode", &Bomb::Explode);
}

}  // namespace game
