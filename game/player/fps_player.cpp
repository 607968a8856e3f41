/*
 * Keeps the player's health and runs the aiming zoom, the use action and slow motion. Creation
 * links the parts of the player template to one another, and start sets up the clock and the
 * collision layers. Each tick refreshes the input, then moves the zoom, then casts the use ray, so
 * both act on the same frame's input. Damage comes in through ApplyDamage, which handles blocking,
 * health and feedback in that order and may end in Die. Slow motion alters the world's shared
 * clock, so its timer, death and destruction all lead to EndBulletTime.
 */
#include "game/player/fps_player.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "engine/audio/audio_source.h"
#include "engine/core/game_object.h"
#include "engine/core/random.h"
#include "engine/core/world.h"
#include "engine/data/reflect.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/render/camera.h"
#include "engine/render/particle_emitter.h"
#include "engine/ui/sprite.h"
#include "engine/ui/text.h"
#include "game/player/camera_control.h"
#include "game/player/fps_rigidbody_walker.h"
#include "game/player/held_weapon.h"
#include "game/player/input_control.h"
#include "game/player/pain_fade.h"
#include "game/player/player_effects.h"
#include "game/player/smooth_mouse_look.h"
#include "game/player/use_target.h"
#include "game/rules/rules.h"

namespace game {

using engine::Vec3;

namespace {
float now(const engine::Component& c) { return float(c.world().clock().time); }

// The scene's orders to the friendly followers, if it has any.
FollowerOrders* followerOrders() {
    engine::World* w = engine::World::currentOrNull();
    engine::GameObject* holder = w ? w->find(FollowerOrders::kObjectName) : nullptr;
    return holder ? holder->component<FollowerOrders>() : nullptr;
}

// A view-kick angle: uniform integer in [-100, 100]; magnitudes 1..49 are pushed out to ±50.
float kickAngle() {
    // The upper bound is exclusive, hence 101. A draw of 7 becomes 50 and -30 becomes -50, while 0
    // stays 0 and leaves that axis without a kick.
    int v = engine::Random::range(-100, 101);
    if (v > 0 && v < 50) v = 50;
    if (v < 0 && v > -50) v = -50;
    return float(v);
}
}  // namespace

// Fills only the references that are still empty, so values already set are kept. This has to
// happen before onStart, which may detach the player from its parent: after that, root() would no
// longer lead to the camera, the weapons and the other parts.
void FPSPlayer::onCreate() {
    // The player's parts live in the same template: find them below the template's root.
    engine::GameObject& root = transform().root()->gameObject();
    if (!InputComponent) InputComponent = component<InputControl>();
    if (!FPSWalkerComponent) FPSWalkerComponent = component<FPSRigidBodyWalker>();
    if (!MouseLookComponent) MouseLookComponent = root.componentInChildren<SmoothMouseLook>(true);
    if (!WeaponEffectsComponent) WeaponEffectsComponent = root.componentInChildren<PlayerEffects>(true);
    if (!CameraControlComponent) CameraControlComponent = root.componentInChildren<CameraControl>(true);
    if (!PlayerWeaponsComponent) PlayerWeaponsComponent = root.componentInChildren<WeaponHolder>(true);
    // Depends on the weapon holder found on the line before.
    if (!weaponObj && PlayerWeaponsComponent) weaponObj = &PlayerWeaponsComponent->gameObject();
    if (!audioSource) audioSource = component<engine::AudioSource>();
    if (WeaponHolder* pw = PlayerWeaponsComponent.get()) pw->SetHolder(*this);
    if (InputControl* in = InputComponent.get()) in->FPSPlayerComponent = this;
    if (FPSRigidBodyWalker* w = FPSWalkerComponent.get()) {
        // With no parent the root is the player itself, so mainObj is then left unset.
        if (!w->mainObj && transform().parent()) w->mainObj = &root;
        if (!w->lookTransform && MouseLookComponent) w->lookTransform = &MouseLookComponent->transform();
    }
    if (SmoothMouseLook* look = MouseLookComponent.get())
        if (!look->playerObj) look->playerObj = &gameObject();
}

void FPSPlayer::onStart() {
    engine::Clock& clock = world().clock();
    clock.timeScale = 1;
    // Remembers the normal physics step, which EndBulletTime puts back.
    fixedStep_ = clock.fixedDeltaTime;
    using engine::Physics;
    auto ignore = [](Layer a, Layer b) { Physics::ignoreLayerCollision(int(a), int(b)); };
    ignore(Layer::Player, Layer::Reserved12);
    ignore(Layer::Reserved12, Layer::Reserved12);
    for (Layer other : {Layer::Reserved2, Layer::Ground, Layer::Player, Layer::Reserved12, Layer::Npc})
        ignore(Layer::Reserved8, other);
    // The player body moves on its own; keep it free of the template's root.
    if (removePrefabRoot && transform().parent()) transform().setParent(nullptr, true);
    RefreshHealthReadout();
}

// The clock belongs to the world and outlives the player, so slow motion must not be left running.
void FPSPlayer::onDestroy() {
    if (bulletTimeActive) EndBulletTime();
}

// Stores the value without clamping and raises HealthChanged on every call, even if nothing
// changed. Listeners run before the caller goes on, so after a deadly hit they see the new hit
// points while isDead is still false.
void FPSPlayer::SetHitPoints(float v) {
    hitPoints = v;
    HealthChanged.raise(this);
}

// Takes one hit from block to death. The order matters: a block lowers the damage before health,
// flash, sound and kick use it, and blockState must stay set until the kick has read it. Death
// starts below 1 hit point, not at 0.
void FPSPlayer::ApplyDamage(float damage, engine::Transform* attacker, bool isMeleeAttack) {
    // Already dying or dead: absorbed.
    if (hitPoints < 1) {
        // A later hit on a dead player brings a leftover value such as -12 to 0, unless
        // showHpUnderZero asks to keep it.
        if (!showHpUnderZero) SetHitPoints(0);
        return;
    }
    WeaponHolder* pw = PlayerWeaponsComponent.get();
    HeldWeapon* weapon = pw ? pw->WeaponInHand() : nullptr;
    const WeaponBlock* block = weapon ? &weapon->Block() : nullptr;
    engine::Camera* cam = engine::Camera::main();
    const float t = now(*this);

    // Melee block with a blocking weapon held up (no weapon of this game blocks).
    if (block && attacker && block->zoomIsBlock && block->blockDefenseAmt > 0 && zoomed &&
        (!block->onlyBlockMelee || isMeleeAttack) && t > weapon->BlockReadyTime()) {
        // Both vectors have unit length, so the dot product is the cosine of the angle between
        // them and blockCoverage is a cosine too: 0.5 blocks attackers less than 60 degrees off
        // the player's forward direction.
        Vec3 toAttacker = engine::math::normalize(attacker->position() - transform().position());
        if (glm::dot(toAttacker, transform().forward()) > block->blockCoverage) {
            if (audioSource && block->blockSound) audioSource->playOneShot(block->blockSound, 1);
            if (block->blockParticles && cam) {
                CameraControl* cc = CameraControlComponent.get();
                // In third person the camera stands behind the player, so the particles are pushed
                // further ahead by the camera control's distances.
                float extra = cc ? cc->zoomDistance + cc->currentDistance : 0;
                Vec3 p = cam->transform().position() +
                         cam->transform().forward() * (block->blockParticlesPos + extra);
                block->blockParticles->transform().setPosition(p);
                block->blockParticles->emit(12);
            }
            blockState = true;
            // With a blockDefenseAmt of 0.75, a hit of 40 becomes 10 for everything that follows.
            damage *= 1 - block->blockDefenseAmt;
        }
    }

    // The hit itself.
    timeLastDamaged = t;
    // Invulnerability spares only the health: flash, sound, kick and the PlayerDamaged notice
    // still happen.
    if (!invulnerable) SetHitPoints(hitPoints - damage);

    // The template's own health readout, if any.
    RefreshHealthReadout();

    // Pain flash: its strength follows the damage (damage / 5, scaled so that an ordinary
    // hit tints the view without hiding it), fading in over 0.75 s.
    if (!blockState) {
        if (engine::GameObject* fadeObj = painFadeObj.get())
            if (PainFade* fade = fadeObj->component<PainFade>()) {
                engine::Color c = PainColor;
                // With a painFlashScale of 0.1, a hit of 10 gives an alpha of 0.2; painFlashMax
                // caps heavy hits.
                c.a = engine::math::clamp(damage / 5 * painFlashScale, 0.f, painFlashMax);
                fade->FadeIn(c, painTexture, 0.75f);
            }
    }

    // Pain sound, at most every half second or so.
    if (t > gotHitTimer) {
        std::shared_ptr<engine::AudioClip> clip;
        FPSRigidBodyWalker* walker = FPSWalkerComponent.get();
        // Holding the breath takes precedence, so the drowning sound plays even for a blocked hit.
        if (walker && walker->holdingBreath) {
            clip = painDrown;
        } else if (!blockState && painLittle && painBig) {
            // The hit points are already lowered here: a hit of 20 at 55 leaves 35 and plays
            // painBig. Both clips must be set for either to play.
            clip = (damage > 30 || hitPoints < 40) ? painBig : painLittle;
        }
        if (clip && audioSource) audioSource->playOneShot(clip, 1);
        // The wait starts anew even when no clip was found. Its random length keeps steady damage
        // from sounding mechanical.
        gotHitTimer = t + engine::Random::range(0.5f, 0.75f);
    }

    // View kick.
    CameraControl* cc = CameraControlComponent.get();
    // Has to run before blockState is cleared below, because a blocked hit gets a smaller kick.
    if (!(cc && cc->thirdPersonActive)) ViewKick(damage);

    // Block bookkeeping. A hit that ends the block also ends the block state: left set, it
    // would keep muting the pain feedback of later, unblocked hits.
    if (block && block->zoomIsBlock) {
        if (block->hitCancelsBlock) zoomed = false;
        blockState = false;
    }

    // The notice, then the death it may be.
    PlayerDamaged.raise(this);
    // The hit points are read again after the notice, so a listener that heals the player back to
    // 1 or more prevents the death.
    if (hitPoints < 1) Die();
}

// Turns the main camera part of the way towards a randomly tilted rotation, leaving the roll angle
// of the target as it was. A painScreenKickAmt of 0 or less switches the kick off, which also
// keeps the division below from meeting a zero.
void FPSPlayer::ViewKick(float damage) {
    engine::Camera* cam = engine::Camera::main();
    if (!cam || painScreenKickAmt <= 0) return;
    engine::Transform& ct = cam->transform();
    float first = kickAngle(), second = kickAngle();
    Vec3 e = ct.localEulerAngles();
    engine::Quat target = engine::math::euler(e.x - first, e.y - second, e.z);
    // A larger painScreenKickAmt means a weaker kick: a hit of 10 with a value of 20 gives 10 /
    // 200 = 0.05, and a third of that while aiming.
    float fraction = damage / (painScreenKickAmt * 10);
    WeaponHolder* pw = PlayerWeaponsComponent.get();
    HeldWeapon* weapon = pw ? pw->WeaponInHand() : nullptr;
    // A blocked hit gives the same small nudge whatever its damage.
    if (blockState) fraction = 0.025f;
    else if (zoomed && !(weapon && weapon->Block().zoomIsBlock)) fraction /= 3;
    // At the cap of 0.15, a kick of 80 degrees on one axis turns the view by about 12.
    fraction = engine::math::clamp(fraction, 0.f, 0.15f);
    ct.setLocalRotation(engine::math::slerp(ct.localRotation(), target, fraction));
}

int FPSPlayer::HealthReadoutValue(float hp) {
    // Infinity and NaN have no integer value, so they show as 0. The clamp on the next line keeps
    // huge values inside the range of int.
    if (!std::isfinite(hp)) return 0;
    double v = std::clamp(double(hp), -1e9, 1e9);
    double r = std::round(v);                                  // halves away from zero...
    // For 2.5, round gives 3, but 2 * round(1.25) gives 2; for 3.5 both ways give 4.
    if (std::fabs(v - std::trunc(v)) == 0.5) r = 2 * std::round(v / 2);  // ...except: halves to even
    return int(r);
}

// Takes the rounded number, so the colour agrees with what is displayed: 25.4 shows as 25 and is
// red. 26 to 40 are yellow, and 41 upwards keeps the normal colour.
engine::Color FPSPlayer::HealthReadoutColor(int shown, const engine::Color& normal) {
    if (shown <= 25) return engine::Color::red();
    if (shown <= 40) return engine::Color::yellow();
    return normal;
}

void FPSPlayer::RefreshHealthReadout() {
    engine::Text* text = hpText.get();
    if (!text) return;
    // The text's own colour must be taken before the first write below, since later it may already
    // be red or yellow.
    if (!hpTextColorTaken_) {
        hpTextColor = text->color;
        hpTextColorTaken_ = true;
    }
    const int shown = HealthReadoutValue(hitPoints);
    text->text = fmt::format("{}", shown);
    text->color = HealthReadoutColor(shown, hpTextColor);
}

// Ends slow motion first, then stops the walker's movement and sprint. isDead is set before Died
// is raised, so listeners find it true; it also makes UpdateZoom drop the zoom and HealPlayer
// refuse. While the hit points stay below 1, further hits return early in ApplyDamage and do not
// lead here again.
void FPSPlayer::Die() {
    EndBulletTime();
    FPSRigidBodyWalker* walker = FPSWalkerComponent.get();
    auto clip = (walker && walker->drowning) ? dieDrown : die;
    if (clip && audioSource) audioSource->playOneShot(clip, 1);
    if (walker) {
        walker->inputX = 0;
        walker->inputY = 0;
        walker->cancelSprint = true;
    }
    isDead = true;
    Died.raise(this);
}

void FPSPlayer::ReportHeadshotDelivery(AI* npc) { HeadshotDelivered.raise(npc); }

void FPSPlayer::UpdateHitTime() { hitMarkerTime = now(*this); }

void FPSPlayer::HealPlayer(float amount) {
    if (isDead || amount <= 0) return;
    // At 90 of 100, healing 25 ends at 100.
    SetHitPoints(std::min(maximumHitPoints, hitPoints + amount));
    RefreshHealthReadout();
}

// Slows the clock for a stretch of real time. A call during slow motion restarts the timer with
// the new length; it does not add to the time left.
void FPSPlayer::StartBulletTime(float seconds) {
    if (seconds <= 0) return;
    engine::Clock& clock = world().clock();
    if (clock.timeScale <= 0) return;  // paused: no slow motion on top of it
    // Saved only when slow motion is off. Otherwise the already shortened step would be taken for
    // the normal one and shrink with each call.
    if (!bulletTimeActive) fixedStep_ = clock.fixedDeltaTime;
    bulletTimeActive = true;
    clock.timeScale = bulletTimeScale;
    // Scaling the step along with time keeps the number of physics steps per real second: 0.02 at
    // a scale of 0.5 becomes 0.01, still 50 a second.
    clock.fixedDeltaTime = fixedStep_ * bulletTimeScale;
    if (bulletTimeRoutine_) stopRoutine(bulletTimeRoutine_);
    bulletTimeRoutine_ = startRoutine(BulletTimeCo(seconds));
}

engine::Routine FPSPlayer::BulletTimeCo(float seconds) {
    // Waits in real time, because three seconds of game time at a scale of 0.5 would last six.
    co_await engine::waitRealSeconds(seconds);
    // Forgets the handle first, so that EndBulletTime does not stop the routine it is being called
    // from.
    bulletTimeRoutine_ = {};
    EndBulletTime();
}

// Does nothing when slow motion is off, so Die can call it without checking.
void FPSPlayer::EndBulletTime() {
    if (!bulletTimeActive) return;
    bulletTimeActive = false;
    if (bulletTimeRoutine_) {
        stopRoutine(bulletTimeRoutine_);
        bulletTimeRoutine_ = {};
    }
    engine::Clock& clock = world().clock();
    clock.fixedDeltaTime = fixedStep_;
    // Any other scale was set by someone else in the meantime, such as 0 for a pause, and is left
    // alone. The exact comparison works because StartBulletTime assigned this very value.
    if (clock.timeScale == bulletTimeScale) clock.timeScale = 1;
}

void FPSPlayer::onTick() {
    if (InputControl* in = InputComponent.get()) in->Refresh();  // this frame's input, whichever ticks first
    UpdateZoom();
    UseRay();
}

void FPSPlayer::UpdateZoom() {
    WeaponHolder* pw = PlayerWeaponsComponent.get();
    HeldWeapon* w = pw ? pw->WeaponInHand() : nullptr;
    InputControl* in = InputComponent.get();
    FPSRigidBodyWalker* walker = FPSWalkerComponent.get();
    // Reloading and switching take the weapon off the sights. A zoom starts on a press of the
    // zoom input and lasts while it is held, so a zoom ended by either (or by a hit that breaks
    // a block) needs a new press. Aiming wins over sprinting: a zoom ends the sprint, whoever
    // set it (the input or the mission code).
    const bool canZoom = !isDead && !restarting && w && !(pw && pw->Switching()) && !w->Reloading();
    // The hold is tested first, so a press counts only while the input is also held. Once zoomed,
    // no further press is needed until something clears the flag.
    if (!canZoom || !in || !in->zoomHold) zoomed = false;
    else if (in->zoomPress) zoomed = true;
    if (zoomed && walker) walker->sprintActive = false;

    engine::Camera* cam = engine::Camera::main();
    if (!cam) return;
    // Taken once, before this method first changes the view, so it holds the camera's unzoomed
    // value.
    if (baseFieldOfView <= 0) baseFieldOfView = cam->fieldOfView;
    // A weapon that blocks instead of aiming sets zoomed as well but keeps the normal view.
    const float wanted = (zoomed && w && !w->Block().zoomIsBlock) ? w->SightsFieldOfView() : baseFieldOfView;
    // Moves at a constant rate in game time: from 60 to 40 at a zoomFovSpeed of 100 takes 0.2 s.
    cam->fieldOfView = engine::math::moveTowards(cam->fieldOfView, wanted, zoomFovSpeed * world().clock().deltaTime);
}

// Casts a ray from the camera while the use input is held. The latch allows one successful use per
// hold and is set again only when the input is released.
void FPSPlayer::UseRay() {
    InputControl* in = InputComponent.get();
    if (!in) return;
    if (!in->useHold) {
        useLatch_ = true;  // ready for the next use
        return;
    }
    if (!useLatch_) return;
    engine::Camera* cam = engine::Camera::main();
    if (!cam) return;
    engine::RaycastHit hit;
    if (!engine::Physics::raycast(cam->transform().position(), cam->transform().forward(), &hit, reachDistance,
                                  mask::UseRay, engine::QueryTriggers::Ignore))
        return;
    engine::GameObject& go = hit.collider->gameObject();
    // The collider may sit on a child of the object that carries the UseTarget.
    if (UseTarget* target = go.componentInParent<UseTarget>()) {
        // A refused use leaves the latch set, so holding the input tries again on the next tick.
        // Either way the return below keeps a hit on a target from also sending the followers.
        if (target->Use()) useLatch_ = false;
        return;
    }
    // Sending the followers somewhere keeps the use state: holding the use input drags the
    // destination along with the crosshair.
    if (isLayer(go.layer(), Layer::Scenery) || isLayer(go.layer(), Layer::Ground))
        if (FollowerOrders* orders = followerOrders()) orders->MoveFollowersTo(hit.point);
}

// Scripts and data that call "ApplyDamage" by name reach Hurt, not the three-argument method
// above. Writing the "HitPoints" property goes through SetHitPoints and raises HealthChanged,
// whereas the "hitPoints" field is bound straight to the member.
void registerFPSPlayerTypes() {
    using P = FPSPlayer;
    engine::TypeRegistry::instance()
        .add<FPSPlayer>("FPSPlayer")
        .field("hitPoints", &P::hitPoints)
        .property("HitPoints", &P::HitPoints, &P::SetHitPoints)
        .field("maximumHitPoints", &P::maximumHitPoints)
        .field("invulnerable", &P::invulnerable)
        .field("showHpUnderZero", &P::showHpUnderZero)
        .state("isDead", &P::isDead)
        .state("timeLastDamaged", &P::timeLastDamaged)
        .field("painScreenKickAmt", &P::painScreenKickAmt)
        .field("PainColor", &P::PainColor)
        .field("painTexture", &P::painTexture)
        .field("painFadeObj", &P::painFadeObj)
        .field("painLittle", &P::painLittle)
        .field("painBig", &P::painBig)
        .field("painDrown", &P::painDrown)
        .field("die", &P::die)
        .field("dieDrown", &P::dieDrown)
        .state("gotHitTimer", &P::gotHitTimer)
        .state("blockState", &P::blockState)
        .state("InputComponent", &P::InputComponent)
        .state("FPSWalkerComponent", &P::FPSWalkerComponent)
        .state("PlayerWeaponsComponent", &P::PlayerWeaponsComponent)
        .state("MouseLookComponent", &P::MouseLookComponent)
        .state("WeaponEffectsComponent", &P::WeaponEffectsComponent)
        .state("CameraControlComponent", &P::CameraControlComponent)
        .state("weaponObj", &P::weaponObj)
        .state("restarting", &P::restarting)
        .state("zoomed", &P::zoomed)
        .field("removePrefabRoot", &P::removePrefabRoot)
        .field("bulletTimeScale", &P::bulletTimeScale)
        .state("bulletTimeActive", &P::bulletTimeActive)
        .state("hitMarkerTime", &P::hitMarkerTime)
        .field("reachDistance", &P::reachDistance)
        .field("painFlashScale", &P::painFlashScale)
        .field("painFlashMax", &P::painFlashMax)
        .field("audioSource", &P::audioSource)
        .field("hpText", &P::hpText)
        .field("hpTextColor", &P::hpTextColor)
        .method("ApplyDamage", &P::Hurt)
        .method("Die", &P::Die)
        .method("HealPlayer", &P::HealPlayer)
        .method("StartBulletTime", &P::StartBulletTime)
        .method("EndBulletTime", &P::EndBulletTime);
}

}  // namespace game
