#pragma once
// WeaponBehavior: one weapon of the player (one per weapon object under the weapon holder).
// Hitscan shots along the view with spread, fire-rate timing, semi-automatic and automatic
// modes, magazine and reserve with timed reloads, zoom through the sights, muzzle flash, shot
// sound, recoil, impacts and bullet marks.
//
// Counts: `Ammo` (reserve) and `BulletsLeft` (magazine) are properties whose setters always
// raise AmmoChanged / BulletsChanged. A weapon with doReload fires from the magazine and
// reloads from the reserve; without it, it fires straight from the reserve.
//
// Firing step (each frame that fire input asks for a shot): returns with no event when the
// weapon cannot fire (empty, semi-automatic still held, reloading, switching, the third-person
// camera turning, under water without fireableUnderwater); otherwise it shoots when the fire rate allows, then raises Fired, then
// AmmoFinished if both counts are 0 once every Fired handler has returned.
#include <memory>

#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/physics/physics.h"
#include "game/player/held_weapon.h"
#include "game/rules/rules.h"

namespace engine {
class AudioSource;
class Collider;
class ParticleEmitter;
}  // namespace engine

namespace game {

class FPSPlayer;
class PlayerWeapons;

class WeaponBehavior : public HeldWeapon {
public:
    int ammo = 150;
    int bulletsLeft = 0;  // filled to bulletsPerClip when the weapon is created
    int bulletsPerClip = 30;
    int maxAmmo = 999;
    bool doReload = true;
    bool haveWeapon = false;
    int weaponNumber = 0;
    int damage = 20;
    float shotSpread = 0.2f;  // inaccuracy: 1 is a cone of 4 degrees half-angle

    // --- feel (authored per weapon) ---
    float fireRate = 0.1f;       // seconds between shots
    bool semiAuto = false;       // one shot per trigger pull
    int projectileCount = 1;     // pellets per shot (shotgun)
    float range = 400;
    int force = 2;               // push on hit rigid bodies
    float reloadTime = 1.5f;
    float zoomFOV = 45;          // field of view through the sights
    float zoomSpreadFactor = 0.35f;
    float recoil = 1.2f;         // degrees of upward view kick per shot
    int hitMask = mask::PlayerShots;
    bool cycleSelect = true;     // reachable by the weapon-switch input
    bool fireableUnderwater = false;  // may fire while the player holds breath under water
    std::shared_ptr<engine::AudioClip> fireSnd, reloadSnd, emptySnd, readySnd;
    float fireFxRandPitch = 0.9f;
    bool silentShots = false;    // a silenced weapon: NPCs do not hear its shots
    engine::Handle<engine::GameObject> muzzleFlash;
    float muzzleFlashTime = 0.05f;

    // --- melee and blocking (no weapon of this game melees or blocks) ---
    float meleeSwingDelay = 0;
    bool meleeActive = false;
    int offhandMeleeDamage = 0;
    WeaponBlock block;

    // --- state ---
    float shootStartTime = -10;
    bool reloading = false;
    bool semiHeld = false;       // a semi-automatic weapon not yet released since its shot
    int hitCount = 0;            // flesh hits of the current shot
    int shotsFired = 0;          // shots since the weapon was created (tests, benchmarks)

    engine::Event<WeaponBehavior*> AmmoChanged;
    engine::Event<WeaponBehavior*> BulletsChanged;
    engine::Event<WeaponBehavior*> Fired;
    engine::Event<WeaponBehavior*> AmmoFinished;
    engine::Event<engine::Collider*> Hit;

    int Ammo() const { return ammo; }
    void SetAmmo(int v);
    int BulletsLeft() const { return bulletsLeft; }
    void SetBulletsLeft(int v);

    // The firing step (see above). Called by the weapon's tick while fire input is held.
    void FireStep();
    // Starts a reload when it makes sense (magazine weapon, not full, reserve left).
    bool Reload();
    // One shot: counts, casts, effects. `origin`/`forward` are the view's.
    void Shoot(const engine::Vec3& origin, const engine::Vec3& forward);
    // Applies one cast's hit: a push, the damage (through routeDamage), the impact and mark.
    void HitObject(const engine::RaycastHit& hit, const engine::Vec3& direction, bool secondCast);
    // Resets transient state when the weapon is taken out.
    void InitWeapon();
    // Lowers the weapon (the put-away of a switch).
    void PutAway();
    // Raises a put-away weapon again (a switch called off); no sound, no routine.
    void TakeOut() { putAway_ = false; }
    bool CanFire() const;

    // What the player's body asks of the weapon in its hands.
    bool Reloading() const override { return reloading; }
    float SightsFieldOfView() const override { return zoomFOV; }
    const WeaponBlock& Block() const override { return block; }
    float BlockReadyTime() const override { return shootStartTime + fireRate; }

protected:
    void onCreate() override;
    void onEnable() override;
    void onDisable() override;
    void onTick() override;

private:
    engine::Routine ReloadCo();
    engine::Routine MuzzleFlashCo();
    friend class PlayerWeapons;
    FPSPlayer* player() const;
    engine::Handle<engine::AudioSource> aSource_;
    engine::RoutineHandle flashRoutine_{};
    float lowered_ = 0;  // 0 held up, 1 put away (drawn lower)
    float kick_ = 0;     // the shot's kick back of the model, 1 right after a shot
    bool putAway_ = false;
    engine::Vec3 restPos_{0.f};
    bool restKnown_ = false;
};

void registerWeaponBehaviorTypes();

}  // namespace game
