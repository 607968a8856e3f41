/*
 * Runs one held weapon: its ammunition, firing, reloading, recoil and the small movements of its
 * model. Each frame onTick refreshes the player's input, eases the model and view back, then hands
 * held fire to FireStep, which goes through CanFire and the rate limit to Shoot. Shoot casts one
 * ray per pellet, and HitObject turns a hit into a push, damage and effects. PlayerWeapons calls
 * PutAway on the old weapon and InitWeapon on the new one, and its switching flag blocks fire and
 * reload in between.
 */
#include "game/weapons/weapon_behavior.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_source.h"
#include "engine/core/game_object.h"
#include "engine/core/random.h"
#include "engine/core/world.h"
#include "engine/data/reflect.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera.h"
#include "engine/render/particle_emitter.h"
#include "game/damage/damage.h"
#include "game/player/camera_control.h"
#include "game/player/find_player.h"
#include "game/player/fps_player.h"
#include "game/player/fps_rigidbody_walker.h"
#include "game/player/input_control.h"
#include "game/player/player_effects.h"
#include "game/player/smooth_mouse_look.h"
#include "game/weapons/player_weapons.h"

namespace game {

using engine::Vec3;

namespace {
constexpr float kRecoilRecovery = 10;  // degrees per second the view settles after a kick
// Moving from 0 to 1 at 8 per second takes 0.125 s, which fits inside PlayerWeapons' default
// switchTime of 0.2 s.
constexpr float kLowerSpeed = 8;       // put-away / take-out speed (1/s)
constexpr float kLowerDepth = 0.3f;    // metres the weapon drops when put away
}  // namespace

void WeaponBehavior::onCreate() {
    // The framework's start-up of the weapon: a full magazine.
    SetBulletsLeft(bulletsPerClip);
    aSource_ = component<engine::AudioSource>();
    restPos_ = transform().localPosition();
    if (engine::GameObject* flash = muzzleFlash.get()) flash->setActive(false);
}

void WeaponBehavior::onEnable() {
    reloading = false;  // a reload cut short by a switch is dropped
    semiHeld = true;    // the trigger must be released after taking the weapon out
}

void WeaponBehavior::onDisable() {
    reloading = false;
    if (engine::GameObject* flash = muzzleFlash.get()) flash->setActive(false);
    transform().setLocalPosition(restPos_);
}

void WeaponBehavior::SetAmmo(int v) {
    ammo = v;
    AmmoChanged.raise(this);
}

void WeaponBehavior::SetBulletsLeft(int v) {
    bulletsLeft = v;
    BulletsChanged.raise(this);
}

FPSPlayer* WeaponBehavior::player() const {
    // The holder's own player comes first; the search serves a weapon with no PlayerWeapons above
    // it, or one whose holder has no player set.
    if (PlayerWeapons* pw = componentInParent<PlayerWeapons>())
        if (FPSPlayer* p = pw->FPSPlayerComponent.get()) return p;
    return findPlayer().fpsPlayer();
}

void WeaponBehavior::InitWeapon() {
    stopAllRoutines();
    reloading = false;
    semiHeld = true;
    lowered_ = 1;  // comes up from below
    putAway_ = false;
    flashRoutine_ = {};
    // stopAllRoutines may have cut MuzzleFlashCo short before it hid the flash, so it is hidden
    // here too.
    if (engine::GameObject* flash = muzzleFlash.get()) flash->setActive(false);
    if (aSource_ && readySnd) aSource_->playOneShot(readySnd, 0.6f);
}

void WeaponBehavior::PutAway() {
    stopAllRoutines();
    reloading = false;
    flashRoutine_ = {};
    lowered_ = std::max(lowered_, 0.01f);
    putAway_ = true;
}

bool WeaponBehavior::CanFire() const {
    // A weapon with doReload fires from its magazine, one without straight from ammo, so each has
    // its own empty test.
    if (doReload ? bulletsLeft < 1 : ammo < 1) return false;
    // semiHeld is set by Shoot and cleared in onTick when fire is released, which gives a
    // semi-automatic weapon one shot per press.
    if (semiAuto && semiHeld) return false;
    if (reloading || putAway_) return false;
    if (PlayerWeapons* pw = componentInParent<PlayerWeapons>(); pw && pw->switching) return false;
    if (CameraControl* cc = CameraControl::Main(); cc && cc->rotating) return false;
    if (FPSPlayer* p = player())
        if (FPSRigidBodyWalker* w = p->FPSWalkerComponent.get(); w && w->holdingBreath && !fireableUnderwater)
            return false;
    return true;
}

void WeaponBehavior::FireStep() {
    if (!CanFire()) return;
    const float t = float(world().clock().time);
    // fireRate is the least number of seconds between shots, so a smaller value fires faster: at
    // 0.1, a shot at 2.0 s allows the next from 2.1 s.
    if (t - shootStartTime >= fireRate) {
        // Shots leave from the view rather than the muzzle, so that they go where the player
        // looks; the weapon's own transform serves only when there is no camera to take.
        engine::Transform* view = nullptr;
        FPSPlayer* p = player();
        if (p && p->CameraControlComponent) view = &p->CameraControlComponent->transform();
        else if (engine::Camera* cam = engine::Camera::main()) view = &cam->transform();
        if (view) Shoot(view->position(), view->forward());
        else Shoot(transform().position(), transform().forward());
    }
    Fired.raise(this);
    if (bulletsLeft == 0 && ammo == 0) AmmoFinished.raise(this);
}

void WeaponBehavior::Shoot(const Vec3& origin, const Vec3& forward) {
    shootStartTime = float(world().clock().time);
    // Counts flesh hits within this shot; HitObject uses it to show one flesh impact per shot,
    // however many pellets land.
    hitCount = 0;
    ++shotsFired;
    if (semiAuto) semiHeld = true;
    if (doReload) SetBulletsLeft(bulletsLeft - 1);
    else SetAmmo(ammo - 1);

    FPSPlayer* p = player();
    FPSRigidBodyWalker* walker = p ? p->FPSWalkerComponent.get() : nullptr;
    // The factors multiply. Unzoomed, shotSpread 1 while sprinting upright gives 1.8, a half-angle
    // of 7.2 degrees; moving crouched without sprint gives 1.35 * 0.7 = 0.945, about 3.8 degrees.
    // In the air the factor 2 replaces the movement ones.
    float spread = shotSpread;
    if (p && p->zoomed) spread *= zoomSpreadFactor;
    if (walker) {
        if (!walker->grounded) spread *= 2;
        else if (walker->moving) spread *= walker->sprintActive ? 1.8f : 1.35f;
        if (walker->crouched) spread *= 0.7f;
    }
    // shotSpread 1 is a cone of 4 degrees half-angle.
    const float tanCone = std::tan(engine::math::clamp(spread * 4, 0.f, 60.f) * engine::math::kDeg2Rad);
    Vec3 fwd = engine::math::normalize(forward);
    Vec3 right = engine::math::normalize(glm::cross(engine::math::kUp, fwd));
    if (glm::dot(right, right) < 0.5f) right = engine::math::kRight;
    Vec3 up = glm::cross(fwd, right);

    const int pellets = std::max(1, projectileCount);
    for (int i = 0; i < pellets; ++i) {
        // A random point in the unit circle, scaled by the cone's tangent and taken at distance 1
        // along fwd, keeps the direction inside the cone.
        engine::Vec2 c = engine::Random::insideUnitCircle() * tanCone;
        Vec3 dir = engine::math::normalize(fwd + right * c.x + up * c.y);
        engine::RaycastHit hit;
        if (engine::Physics::raycast(origin, dir, &hit, range, hitMask, engine::QueryTriggers::Ignore))
            HitObject(hit, dir, false);
    }

    // Feel: sound, flash, kick.
    if (aSource_ && fireSnd) {
        aSource_->pitch = engine::Random::range(fireFxRandPitch, 1.f);
        aSource_->playOneShot(fireSnd, 1);
    }
    if (engine::GameObject* flash = muzzleFlash.get()) {
        flash->transform().setLocalEulerAngles({0, 0, engine::Random::range(0.f, 90.f)});
        // Without this, the earlier shot's timer could hide the new flash too soon.
        if (flashRoutine_) stopRoutine(flashRoutine_);
        flashRoutine_ = startRoutine(MuzzleFlashCo());
    }
    if (p)
        if (SmoothMouseLook* look = p->MouseLookComponent.get()) {
            // Added rather than assigned, so quick shots build up; onTick settles it at 10 degrees
            // per second, so a kick of 2 is gone in 0.2 s.
            look->recoilY += recoil * (p->zoomed ? 0.5f : 1.f);
            look->recoilX += engine::Random::range(-0.25f, 0.25f) * recoil;
        }
    kick_ = 1;
}

engine::Routine WeaponBehavior::MuzzleFlashCo() {
    if (engine::GameObject* flash = muzzleFlash.get()) flash->setActive(true);
    co_await engine::waitSeconds(muzzleFlashTime);
    if (engine::GameObject* flash = muzzleFlash.get()) flash->setActive(false);
    flashRoutine_ = {};
}

void WeaponBehavior::HitObject(const engine::RaycastHit& hit, const Vec3& direction, bool secondCast) {
    engine::Collider* col = hit.collider;
    if (!col) return;
    engine::GameObject& go = col->gameObject();

    // A falling body is pushed.
    if (engine::Rigidbody* rb = col->attachedRigidbody(); rb && rb->useGravity() && !rb->isKinematic()) {
        float dt = world().clock().fixedDeltaTime;
        // Dividing by the step keeps push times step at force / 100 whatever the step length:
        // force 10 at 0.02 s gives 10 / 2 = 5.
        rb->addForceAtPosition(direction * (float(force) / (dt * 100)), hit.point);
    }

    // The hit's damage: a listener of Hit may look at the collider first.
    const float damageAmt = float(meleeActive ? offhandMeleeDamage : damage);
    if (!Hit.empty()) Hit.raise(col);

    // The receivers; a hit that a receiver takes shows the hit marker.
    FPSPlayer* p = player();
    // Going back along the ray gives its origin, which holds because Shoot passes a unit
    // direction; the main camera's position replaces it when there is one.
    Vec3 camPos = hit.point - direction * hit.distance;
    if (engine::Camera* cam = engine::Camera::main()) camPos = cam->transform().position();
    const engine::Handle<engine::Collider> struck(col);
    // routeDamage stands before p in the condition so that damage is dealt even when no player is
    // found. It runs once for each pellet that hits, each carrying the full damage.
    if (routeDamage(go, DamageInfo{damageAmt, direction, camPos, &transform(), DamageKind::PlayerShot}) && p)
        p->UpdateHitTime();

    // Impacts and bullet marks, unless a receiver removed what was hit outright.
    if (secondCast || !struck) return;
    PlayerEffects* fx = p ? p->WeaponEffectsComponent.get() : nullptr;
    if (go.compareTag("Flesh")) {
        if (++hitCount == 1 && fx) fx->ImpactEffect(hit.point, hit.normal, true);
    } else if (fx) {
        fx->ImpactEffect(hit.point, hit.normal, false);
        if (!col->isTrigger()) fx->BulletMark(hit.point, hit.normal, *col);
    }
}

bool WeaponBehavior::Reload() {
    if (!doReload || reloading || putAway_ || bulletsLeft >= bulletsPerClip || ammo <= 0) return false;
    if (PlayerWeapons* pw = componentInParent<PlayerWeapons>(); pw && pw->switching) return false;
    startRoutine(ReloadCo());
    return true;
}

engine::Routine WeaponBehavior::ReloadCo() {
    reloading = true;
    if (aSource_ && reloadSnd) {
        aSource_->pitch = 1;
        aSource_->playOneShot(reloadSnd, 1);
    }
    co_await engine::waitSeconds(reloadTime);
    // Worked out after the wait, from the counts as they then stand: with 12 of 30 in the magazine
    // and 10 in reserve, min(18, 10) moves 10, leaving 22 and 0.
    int move = std::min(bulletsPerClip - bulletsLeft, ammo);
    if (move > 0) {
        SetAmmo(ammo - move);
        SetBulletsLeft(bulletsLeft + move);
    }
    reloading = false;
}

void WeaponBehavior::onTick() {
    const float dt = world().clock().deltaTime;
    FPSPlayer* p = player();
    InputControl* in = p ? p->InputComponent.get() : nullptr;
    // A tap fires in the frame it lands: this frame's input, even when the weapon ticks before
    // the player's input state (InputControl::Refresh).
    if (in) in->Refresh();

    // Model: put-away, take-out and the shot's kick back.
    float target = putAway_ || reloading ? 1.f : 0.f;
    // A reload dips the weapon only part of the way: 0.45 * 0.3 = 0.135 m.
    if (reloading) target = 0.45f;
    lowered_ = engine::math::moveTowards(lowered_, target, kLowerSpeed * dt);
    kick_ = engine::math::moveTowards(kick_, 0, 12 * dt);
    transform().setLocalPosition(restPos_ + Vec3(0, -kLowerDepth * lowered_, -0.04f * kick_));

    if (p)
        if (SmoothMouseLook* look = p->MouseLookComponent.get()) {
            look->recoilY = engine::math::moveTowards(look->recoilY, 0, kRecoilRecovery * dt);
            look->recoilX = engine::math::moveTowards(look->recoilX, 0, kRecoilRecovery * dt);
        }

    // Placed after the model and recoil steps, so those still settle while the player is dead or
    // restarting.
    if (!p || !in || p->isDead || p->restarting) return;
    if (!in->fireHold) semiHeld = false;
    if (in->reloadPress) Reload();
    if (!in->fireHold) return;
    const bool empty = doReload ? bulletsLeft < 1 : ammo < 1;
    if (empty) {
        if (in->firePress && aSource_ && emptySnd) aSource_->playOneShot(emptySnd, 0.8f);
        // An empty magazine reloads by itself while fire is held; FireStep below then stops at
        // CanFire.
        if (doReload) Reload();
    }
    FireStep();
}

// The "Ammo" and "BulletsLeft" entries write through the setters and so raise their events, while
// "ammo" and "bulletsLeft" name the bare fields.
void registerWeaponBehaviorTypes() {
    using W = WeaponBehavior;
    engine::TypeRegistry::instance()
        .add<WeaponBehavior>("WeaponBehavior")
        .field("ammo", &W::ammo)
        .property("Ammo", &W::Ammo, &W::SetAmmo)
        .state("bulletsLeft", &W::bulletsLeft)
        .state("BulletsLeft", &W::BulletsLeft, &W::SetBulletsLeft)
        .field("bulletsPerClip", &W::bulletsPerClip)
        .field("maxAmmo", &W::maxAmmo)
        .field("doReload", &W::doReload)
        .field("haveWeapon", &W::haveWeapon)
        .field("weaponNumber", &W::weaponNumber)
        .field("damage", &W::damage)
        .field("shotSpread", &W::shotSpread)
        .field("fireRate", &W::fireRate)
        .field("semiAuto", &W::semiAuto)
        .field("projectileCount", &W::projectileCount)
        .field("range", &W::range)
        .field("force", &W::force)
        .field("reloadTime", &W::reloadTime)
        .field("zoomFOV", &W::zoomFOV)
        .field("zoomSpreadFactor", &W::zoomSpreadFactor)
        .field("recoil", &W::recoil)
        .field("hitMask", &W::hitMask)
        .field("cycleSelect", &W::cycleSelect)
        .field("fireableUnderwater", &W::fireableUnderwater)
        .field("fireSnd", &W::fireSnd)
        .field("reloadSnd", &W::reloadSnd)
        .field("emptySnd", &W::emptySnd)
        .field("readySnd", &W::readySnd)
        .field("fireFxRandPitch", &W::fireFxRandPitch)
        .field("silentShots", &W::silentShots)
        .field("muzzleFlash", &W::muzzleFlash)
        .field("muzzleFlashTime", &W::muzzleFlashTime)
        .field("meleeSwingDelay", &W::meleeSwingDelay)
        .field("meleeActive", &W::meleeActive)
        .field("offhandMeleeDamage", &W::offhandMeleeDamage)
        .group("block", &W::block)
        .state("shootStartTime", &W::shootStartTime)
        .state("reloading", &W::reloading)
        .state("semiHeld", &W::semiHeld)
        .state("hitCount", &W::hitCount)
        .state("shotsFired", &W::shotsFired)
        .method("Reload", &W::Reload)
        .method("FireStep", &W::FireStep);
}

}  // namespace game
