#pragma once
// FPSPlayer: the player character's health, damage, death, pain feedback, bullet time and use
// ray. It sits on the object named "FPS Player" of the player template, next to the walker and
// the input state; the look object, the camera and the weapon holder are elsewhere in the
// template and are found at creation.
//
// Event order of ApplyDamage: HealthChanged (the hit points were written), PlayerDamaged, and,
// for the hit that takes the player below 1, Died. Later hits only set HitPoints to 0 (one
// HealthChanged) unless showHpUnderZero. Events carry the player as sender; HeadshotDelivered
// carries the AI of the NPC hit in the head.
#include <memory>

#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "game/damage/damage.h"

namespace engine {
class Texture;
class Text;
class Transform;
class AudioSource;
}  // namespace engine

namespace game {

class AI;  // only passed on, by the headshot event
class InputControl;
class FPSRigidBodyWalker;
class PlayerEffects;
class SmoothMouseLook;
class WeaponHolder;
class CameraControl;

class FPSPlayer : public engine::Component, public DamageReceiver {
public:
    float hitPoints = 100;
    float maximumHitPoints = 200;
    bool invulnerable = false;
    bool showHpUnderZero = false;
    bool isDead = false;
    float timeLastDamaged = 0;
    float painScreenKickAmt = 0.016f;
    engine::Color PainColor{0.75f, 0.05f, 0.05f, 1};
    std::shared_ptr<engine::Texture> painTexture;
    engine::Handle<engine::GameObject> painFadeObj;  // carries a PainFade
    std::shared_ptr<engine::AudioClip> painLittle, painBig, painDrown, die, dieDrown;
    float gotHitTimer = 0;
    bool blockState = false;
    engine::Handle<InputControl> InputComponent;
    engine::Handle<FPSRigidBodyWalker> FPSWalkerComponent;
    engine::Handle<WeaponHolder> PlayerWeaponsComponent;  // PlayerWeapons
    engine::Handle<SmoothMouseLook> MouseLookComponent;
    engine::Handle<PlayerEffects> WeaponEffectsComponent;  // WeaponEffects
    engine::Handle<CameraControl> CameraControlComponent;
    engine::Handle<engine::GameObject> weaponObj;  // the weapon holder
    bool restarting = false;
    bool zoomed = false;
    bool removePrefabRoot = true;

    // --- tuning and state of bullet time, the hit marker, the use ray, pain and the zoom ---
    float bulletTimeScale = 0.35f;  // time scale while bullet time runs
    bool bulletTimeActive = false;
    float hitMarkerTime = -10;      // last time one of our shots hit a receiver (crosshair marker)
    float reachDistance = 2.1f;     // length of the use ray
    float painFlashScale = 0.06f;   // pain flash opacity per unit of damage / 5 (a 20-point hit: 0.24)
    float painFlashMax = 0.6f;      // the strongest pain flash: the scene stays readable
    float baseFieldOfView = 0;      // the camera's field of view off the sights (taken on the first frame)
    float zoomFovSpeed = 180;       // degrees per second of the zoom
    engine::Handle<engine::AudioSource> audioSource;  // plays pain and death sounds
    // Optional health readout of the template (none in the shipped one): shows the rounded hit
    // points, red at 25 or less, yellow at 40 or less, else hpTextColor (the readout's own
    // colour, taken on the first frame).
    engine::Handle<engine::Text> hpText;
    engine::Color hpTextColor{1, 1, 1, 1};

    engine::Event<FPSPlayer*> HealthChanged;
    engine::Event<FPSPlayer*> PlayerDamaged;
    engine::Event<FPSPlayer*> Died;
    engine::Event<AI*> HeadshotDelivered;

    float HitPoints() const { return hitPoints; }
    void SetHitPoints(float v);  // stores and raises HealthChanged

    // attacker may be null (explosions, falls).
    void ApplyDamage(float damage, engine::Transform* attacker = nullptr, bool isMeleeAttack = false);
    // ApplyDamage without an attacker (the console and data bindings).
    void Hurt(float damage) { ApplyDamage(damage); }
    // As a damage receiver: the player's body (Receiver::Player).
    Receiver damageRole() const override { return Receiver::Player; }
    void TakeDamage(const DamageInfo& hit) override { ApplyDamage(hit.amount, hit.attacker, hit.isMelee()); }
    void Die();
    void ReportHeadshotDelivery(AI* npc);
    void UpdateHitTime();
    // Heals up to maximumHitPoints.
    void HealPlayer(float amount);
    // The health readout's value: hit points rounded to the nearest whole number, halves to even.
    static int HealthReadoutValue(float hp);
    // Its colour for that value: red at 25 or less, yellow at 40 or less, else `normal`.
    static engine::Color HealthReadoutColor(int shown, const engine::Color& normal);

    // Slows the game to bulletTimeScale for `seconds` of real time (the physics step shrinks
    // with it). A running bullet time is extended. Ending restores the time scale only when
    // nothing else (a pause) has changed it meanwhile.
    void StartBulletTime(float seconds);
    void EndBulletTime();

protected:
    void onCreate() override;
    void onStart() override;
    void onTick() override;
    void onDestroy() override;

private:
    engine::Routine BulletTimeCo(float seconds);
    void ViewKick(float damage);
    void RefreshHealthReadout();
    void UpdateZoom();
    void UseRay();
    float fixedStep_ = 0.02f;
    engine::RoutineHandle bulletTimeRoutine_{};
    bool useLatch_ = false;
    bool hpTextColorTaken_ = false;
};

void registerFPSPlayerTypes();

}  // namespace game
