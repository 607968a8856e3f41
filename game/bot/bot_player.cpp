/*
 * Plays one frame of a mission by turning what the bot can see into finger positions. play()
 * builds the view, updates the list of known soldiers in see(), and then takes the first of five
 * actions that applies: defuse, fight, reload, stay in cover, or walk to the bomb. walkTo() and
 * turnTo() turn points in the world into stick and look input, and findCover() uses the remembered
 * soldiers to choose a hiding place. The list, path and timers last from frame to frame until
 * reset() clears them for a new mission.
 */
#include "game/bot/bot_player.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/nav/nav_system.h"
#include "engine/physics/physics.h"
#include "engine/render/camera.h"
#include "engine/ui/text.h"
#include "game/bot/fingers.h"
#include "game/explosives/bomb.h"
#include "game/hud/game_ui.h"
#include "game/mission/level_manager.h"
#include "game/npc/ai.h"
#include "game/npc/character_damage.h"
#include "game/player/controls.h"
#include "game/player/fps_player.h"
#include "game/player/input_control.h"
#include "game/player/smooth_mouse_look.h"
#include "game/rules/rules.h"
#include "game/weapons/player_weapons.h"
#include "game/weapons/weapon_behavior.h"

namespace game {

using engine::Vec2;
using engine::Vec3;
namespace math = engine::math;

namespace {

constexpr int kSightMask = mask::BotSight;  // scenery and props hide what is behind them
constexpr float kViewHalfAngle = 50;              // degrees either side of the view it notices
constexpr float kNoticeSeconds = 3;               // a shot from out of view keeps it in mind so long
constexpr float kDefuseThreat = 25;               // metres: a soldier in sight this near stops a defusal
constexpr float kLookAhead = 1.5f;                // metres along the path the walk aims at
constexpr float kWaypointReach = 1.2f;

// Yaw is 0 along +z and 90 along +x, and pitch is positive upwards; directionOf() is the inverse
// and relies on the same convention.
float yawOf(const Vec3& d) { return std::atan2(d.x, d.z) * math::kRad2Deg; }
float pitchOf(const Vec3& d) {
    // The clamp guards asin against a ratio that rounding pushed just past 1, which would give
    // NaN. A zero vector has pitch 0.
    const float l = glm::length(d);
    return l > 0 ? std::asin(math::clamp(d.y / l, -1.f, 1.f)) * math::kRad2Deg : 0.f;
}
Vec3 directionOf(float yaw, float pitch) {
    const float y = yaw * math::kDeg2Rad, p = pitch * math::kDeg2Rad;
    return {std::sin(y) * std::cos(p), std::sin(p), std::cos(y) * std::cos(p)};
}
float flat(Vec3 v) {
    v.y = 0;
    return glm::length(v);
}
bool inSight(const Vec3& from, const Vec3& to) {
    return !engine::Physics::linecast(from, to, nullptr, kSightMask, engine::QueryTriggers::Ignore);
}
// The point of a soldier it aims at: the chest, or up to the head with the skill's headAim.
Vec3 aimPoint(const AI& ai, float headAim) {
    const engine::Transform& t = ai.transform();
    engine::Transform* chest = t.find("Model/Hips/Torso");
    engine::Transform* head = t.find("Model/Hips/Torso/Head");
    // When the model lacks these bones, heights above the soldier's origin stand in: 1.3 for the
    // chest and 0.4 more for the head. With headAim 0.3 the point lies three tenths of the way
    // from chest to head.
    const Vec3 c = chest ? chest->position() + Vec3(0, 0.25f, 0) : t.position() + Vec3(0, 1.3f, 0);
    const Vec3 h = head ? head->position() + Vec3(0, 0.03f, 0) : c + Vec3(0, 0.4f, 0);
    return c + (h - c) * headAim;
}
bool alive(const AI& ai) {
    const CharacterDamage* cd = ai.CharacterDamageComponent.get();
    // Alive here also means worth shooting: non-combatants and friendly soldiers fail the test. A
    // soldier without a damage component counts as alive.
    return ai.isActiveAndEnabled() && !ai.role.nonCombatant && ai.role.factionNum != Faction::Friendly && (!cd || cd->hitPoints > 0);
}
}  // namespace

BotPlayer::BotPlayer(const BotSkill& skill, uint64_t seed) : skill_(skill), rng_(seed) {}

void BotPlayer::reset() {
    seen_.clear();
    player_.reset();
    // Negative means no earlier reading, so the first frame of a mission, even with other hit
    // points than the last one, does not look like a hit.
    lastHitPoints_ = -1;
    path_.clear();
    covering_ = false;
    defuseFrames_ = 0;
    nextPlan_ = nextWander_ = nextCoverSearch_ = defuseRetry_ = nextReload_ = 0;
    unstickUntil_ = -1;
}

// The offset is held for 0.4 to 0.9 seconds and then redrawn, so the aim drifts instead of
// trembling each frame. With an aimError of 3 the spread is 3 degrees sideways and 2.1 up and
// down. Braces fix the order of the two draws, which keeps a seeded run repeatable.
void BotPlayer::wander(float now) {
    if (now < nextWander_) return;
    std::normal_distribution<float> n(0.f, skill_.aimError);
    std::uniform_real_distribution<float> every(0.4f, 0.9f);
    aimOffset_ = {n(rng_), n(rng_) * 0.7f};
    nextWander_ = now + every(rng_);
}

// ------------------------------------------------------------------ seeing

void BotPlayer::see(const std::vector<AI*>& soldiers, const View& view, float now, bool hurt) {
    // Visibility is rebuilt from nothing each frame, so a soldier skipped further down counts as
    // out of sight.
    for (Seen& s : seen_) s.visible = false;
    for (AI* ai : soldiers) {
        if (!alive(*ai)) continue;
        auto it = std::find_if(seen_.begin(), seen_.end(), [&](const Seen& s) { return s.ai.get() == ai; });
        if (it == seen_.end()) {
            seen_.push_back(Seen{engine::Handle<AI>(ai)});
            // Taken again because push_back may have moved the vector's storage. The reference
            // below is made after this for the same reason.
            it = seen_.end() - 1;
        }
        Seen& s = *it;
        s.aim = aimPoint(*ai, skill_.headAim);
        const Vec3 to = s.aim - view.eye;
        s.distance = glm::length(to);
        // Leaves before the line of sight is tested, which spares a physics query for soldiers out
        // of range. The aim point and distance are already updated, as hiddenFromAll() needs them.
        if (s.distance > skill_.sightRange || s.distance < 1e-3f) continue;
        const bool clear = inSight(view.eye, s.aim);
        // Shots from it while it is out of view: the player turns to where they come from.
        if (hurt && clear) s.noticed = now;
        // Both directions are flattened, so a soldier on a roof or down a slope is judged by
        // bearing alone.
        Vec3 f = view.forward, d = to;
        f.y = d.y = 0;
        const bool inView = glm::length(f) > 0 && glm::length(d) > 0 && math::angle(f, d) < kViewHalfAngle;
        // A clear line is needed in either case. A soldier marked by a hit at time 20 can be
        // visible from behind until 23.
        s.visible = clear && (inView || now - s.noticed < kNoticeSeconds);
    }
    // Forget the dead and the gone; note when each came into sight.
    seen_.erase(std::remove_if(seen_.begin(), seen_.end(), [](const Seen& s) { return !s.ai || !alive(*s.ai); }),
                seen_.end());
    // Losing sight clears the time, so a soldier who comes back into view has to be noticed afresh
    // and the reaction time runs again.
    for (Seen& s : seen_) {
        if (!s.visible) s.since = -1;
        else if (s.since < 0) s.since = now;
    }
}

// A soldier first seen at 10.0 with a reaction time of 0.5 can be chosen from 10.5 on; among those
// ready the nearest wins. The pointer leads into seen_ and holds only until see() next changes the
// list.
BotPlayer::Seen* BotPlayer::pickTarget(float now) {
    Seen* best = nullptr;
    for (Seen& s : seen_)
        if (s.visible && now - s.since >= skill_.reactionTime && (!best || s.distance < best->distance)) best = &s;
    return best;
}

// Tests from each soldier's aim point, and includes soldiers out of the bot's view, since they may
// still see the place.
bool BotPlayer::hiddenFromAll(const Vec3& point) const {
    for (const Seen& s : seen_)
        if (s.ai && s.distance < skill_.sightRange && inSight(s.aim, point)) return false;
    return true;
}

// The nearest place on the walking mesh, a short walk away, that no soldier it knows of sees.
bool BotPlayer::findCover(engine::World& w, const Vec3& feet, Vec3& out) {
    engine::NavSystem* nav = w.findSystem<engine::NavSystem>();
    if (!nav) return false;
    float best = 1e9f;
    // Tries 48 spots, twelve directions on each of four rings. The spot is tested 1.2 above the
    // mesh, about where a standing body would be seen, and the path is worked out only for spots
    // that pass.
    for (float r : {2.5f, 4.f, 6.f, 8.f})
        for (int k = 0; k < 12; ++k) {
            const float a = float(k) * 30.f * math::kDeg2Rad;
            Vec3 p;
            if (!nav->samplePosition(feet + Vec3(std::sin(a) * r, 0, std::cos(a) * r), 1.5f, &p)) continue;
            if (!hiddenFromAll(p + Vec3(0, 1.2f, 0))) continue;
            std::vector<Vec3> corners;
            if (!nav->calculatePath(feet, p, corners)) continue;
            // Measures the walk and not the straight line, so a spot just behind a wall with a
            // long way round loses or is dropped at 12. The result is written only when a spot
            // qualifies.
            float len = 0;
            for (size_t i = 1; i < corners.size(); ++i) len += glm::distance(corners[i - 1], corners[i]);
            if (len < best && len < 12) {
                best = len;
                out = p;
            }
        }
    return best < 1e9f;
}

// ------------------------------------------------------------------ moving

float BotPlayer::turnTo(engine::World& w, Fingers& fingers, const View& view, Vec3 point, float speed) {
    // Steers from the direction the look control is heading for, but returns the angle still
    // missing from the camera's actual direction. Steering by the camera would push again for a
    // turn already asked for while the view eases towards it.
    const Vec3 d = point - view.eye;
    const float wantYaw = yawOf(d), wantPitch = math::clamp(pitchOf(d), -80.f, 80.f);
    const float yawErr = math::deltaAngle(yawOf(view.intended), wantYaw);
    const float pitchErr = wantPitch - pitchOf(view.intended);
    FPSPlayer* p = player_.get();
    const SmoothMouseLook* look = p ? p->MouseLookComponent.get() : nullptr;
    const float k = look ? look->LookSensitivity() : 0.f;
    Vec2 step{yawErr, pitchErr};
    // At 200 degrees a second and a frame of 1/60 second the view may turn 3.3 degrees. Yaw and
    // pitch are shortened together, so the turn keeps its direction.
    const float maxStep = speed * w.clock().deltaTime;
    if (glm::length(step) > maxStep) step = glm::normalize(step) * maxStep;
    // Dividing by the sensitivity turns degrees into finger travel: 3 degrees at 0.15 takes 20.
    // Without a usable sensitivity, or when already on the point, the finger gets no movement.
    if (k > 0 && glm::length(step) > 1e-4f) fingers.look(w, step / k);
    else fingers.look(w, Vec2(0.f));
    return std::hypot(math::deltaAngle(yawOf(view.forward), wantYaw), wantPitch - pitchOf(view.forward));
}

// Steers along a path to `goal`; false once there (or when there is no way).
bool BotPlayer::walkTo(engine::World& w, Fingers& fingers, const View& view, const Vec3& feet, const Vec3& goal,
                       bool lookAhead) {
    engine::NavSystem* nav = w.findSystem<engine::NavSystem>();
    const float now = float(w.clock().time);
    // The height check keeps a goal on the floor above or below from counting as reached.
    if (flat(goal - feet) < 0.6f && std::fabs(goal.y - feet.y) < 1.5f) {
        fingers.stick(w, Vec2(0.f));
        return false;
    }
    // Plans again when there is no path, a second after the last plan, or when the goal has moved
    // by more than 1.
    if (nav && (path_.empty() || now >= nextPlan_ || glm::distance(plannedTo_, goal) > 1.f)) {
        Vec3 a, b;
        std::vector<Vec3> corners;
        if (nav->samplePosition(feet, 2, &a) && nav->samplePosition(goal, 3, &b) && nav->calculatePath(a, b, corners)) {
            // The segment index belongs to the path, so it restarts whenever the path is replaced.
            path_ = std::move(corners);
            pathSeg_ = 0;
        }
        plannedTo_ = goal;
        nextPlan_ = now + 1.f;
    }
    // The steering point: a little way along the path from the nearest point on it.
    Vec3 aim = goal;
    if (path_.size() >= 2) {
        float best = 1e9f, bestU = 0;
        size_t bestSeg = pathSeg_;
        // Looks only at the current segment and the next three. The walk thus does not slip back,
        // nor jump to a far later stretch that happens to pass close by.
        for (size_t s = pathSeg_; s + 1 < path_.size() && s < pathSeg_ + 4; ++s) {
            const Vec3 a = path_[s], b = path_[s + 1];
            const float len2 = glm::dot(b - a, b - a);
            // Position of the feet along the segment, from 0 at its start to 1 at its end. A
            // segment of zero length gives 0 instead of a division by zero.
            const float u = len2 > 0 ? math::clamp01(glm::dot(feet - a, b - a) / len2) : 0;
            const float d = glm::length(a + (b - a) * u - feet);
            if (d < best) best = d, bestU = u, bestSeg = s;
        }
        pathSeg_ = bestSeg;
        Vec3 p = path_[pathSeg_] + (path_[pathSeg_ + 1] - path_[pathSeg_]) * bestU;
        float left = kLookAhead;
        // Holds when the rest of the path is shorter than the look-ahead. Otherwise, with 1 left
        // on this segment and a next one of 2, the remaining 0.5 puts the point a quarter of the
        // way along the next.
        aim = path_.back();
        for (size_t s = pathSeg_; s + 1 < path_.size(); ++s) {
            const Vec3 end = path_[s + 1];
            const float seg = glm::length(end - p);
            if (seg >= left) {
                aim = p + (end - p) * (left / seg);
                break;
            }
            left -= seg;
            p = end;
        }
        // The path ends on the mesh, which can be up to 3 from the goal itself, so the last steps
        // head for the goal directly.
        if (flat(path_.back() - feet) < kWaypointReach) aim = goal;
    }
    // Stuck against something: a sidestep for a moment, then the path again.
    if (glm::distance(feet, lastPlace_) > 0.4f) {
        lastPlace_ = feet;
        lastMoved_ = now;
    } else if (now - lastMoved_ > 1.2f && unstickUntil_ < now) {
        // Triggered when the feet have stayed within 0.4 of one place for over 1.2 seconds. The
        // side alternates, so a sidestep that did not help is followed by one the other way, and
        // clearing nextPlan_ forces a new path on the next call.
        unstickUntil_ = now + 0.5f;
        unstickSide_ = -unstickSide_;
        lastMoved_ = now;
        nextPlan_ = 0;
    }
    Vec3 to = aim - feet;
    to.y = 0;
    if (glm::length(to) < 1e-3f) {
        fingers.stick(w, Vec2(0.f));
        return true;
    }
    to = glm::normalize(to);
    // The stick works relative to the view, so the world direction is split into right and forward
    // parts. Facing +x, a target along +x gives (0, 1), straight ahead.
    const float yaw = yawOf(view.intended) * math::kDeg2Rad;
    const Vec3 fwd{std::sin(yaw), 0, std::cos(yaw)}, right{std::cos(yaw), 0, -std::sin(yaw)};
    Vec2 push{glm::dot(to, right), glm::dot(to, fwd)};
    // Adds a sideways push and a little backing off, then restores full length: (0, 1) with side 1
    // becomes about (0.82, 0.57).
    if (unstickUntil_ >= now) push = glm::normalize(push + Vec2(unstickSide_, -0.3f));
    fingers.stick(w, push);
    if (lookAhead) {
        // The view along the way, level with it (up and down the ramps and stairs a little).
        const Vec3 ahead = aim - feet;
        // Half the slope, at most 15 degrees either way, so a short steep step does not throw the
        // view up or down.
        const float pitch = math::clamp(pitchOf(ahead) * 0.5f, -15.f, 15.f);
        turnTo(w, fingers, view, view.eye + directionOf(yawOf(ahead), pitch), skill_.turnSpeed * 0.6f);
    }
    return true;
}

// ------------------------------------------------------------------ one frame

bool BotPlayer::play(engine::World& w, Fingers& fingers, const SceneScan& scan) {
    LevelManager* lm = scan.level;
    FPSPlayer* p = lm ? lm->player.get() : nullptr;
    GameUI* ui = lm ? lm->gameUI.get() : nullptr;
    engine::Camera* cam = engine::Camera::main();
    InputControl* in = p ? p->InputComponent.get() : nullptr;
    // These are the conditions under which the mission cannot be played. False tells the caller
    // that nothing was done, so its idle count goes on rising.
    if (!p || !ui || !cam || !in || !in->enabled() || p->isDead || lm->missionConcluded || w.clock().timeScale <= 0) {
        fingers.liftAll(w);
        return false;
    }
    // Set before anything else because turnTo() reads the look sensitivity through this handle.
    player_ = p;
    const float now = float(w.clock().time);
    const SmoothMouseLook* look = p->MouseLookComponent.get();
    View view;
    view.eye = cam->transform().position();
    view.forward = cam->transform().forward();
    view.intended = look ? (look->originalRotation * look->xQuaternion * look->yQuaternion) * math::kForward
                         : view.forward;
    const Vec3 body = p->transform().position();
    Vec3 feet = body - Vec3(0, 0.95f, 0);
    if (engine::NavSystem* nav = w.findSystem<engine::NavSystem>()) nav->samplePosition(body, 2, &feet);

    // Has to be compared before the stored value is replaced on the next line; see() uses the
    // result to mark soldiers who may have fired.
    const bool hurt = lastHitPoints_ >= 0 && p->hitPoints < lastHitPoints_;
    lastHitPoints_ = p->hitPoints;
    see(scan.soldiers, view, now, hurt);
    wander(now);

    const PlayerWeapons* pw = PlayerWeapons::Of(*p);
    const WeaponBehavior* weapon = pw ? pw->CurrentWeaponBehaviorComponent.get() : nullptr;
    const Controls* controls = Controls::Current();
    auto button = [&](const char* name) -> engine::GameObject* {
        engine::Transform* t = controls ? controls->transform().find(name) : nullptr;
        return t ? &t->gameObject() : nullptr;
    };
    engine::GameObject* defuseBtn = ui->defuseBtn.get();
    const bool atBomb = defuseBtn && defuseBtn->activeInHierarchy();
    // The target has passed the reaction time, while the threat below is any visible soldier
    // within kDefuseThreat. One who has just appeared thus stops a defusal before the bot is ready
    // to shoot.
    Seen* target = pickTarget(now);
    const Seen* threat = nullptr;
    for (const Seen& s : seen_)
        if (s.visible && s.distance < kDefuseThreat && (!threat || s.distance < threat->distance)) threat = &s;

    // 1. At the bomb with no soldier near in sight: hold the defuse button.
    if (atBomb && !threat) {
        fingers.stick(w, Vec2(0.f));
        fingers.lift(w, Fingers::Fire);
        fingers.look(w, Vec2(0.f));
        const engine::GameObject* panel = ui->defuseInfo.get();
        // The first three frames are not judged, which gives the panel time to appear after the
        // press.
        if (fingers.holding(Fingers::Defuse)) {
            ++defuseFrames_;
            // A hit ends the defusal: let go, and press again a moment later.
            if (defuseFrames_ > 3 && (!panel || !panel->activeInHierarchy())) {
                fingers.lift(w, Fingers::Defuse);
                defuseRetry_ = now + 0.25f;
            }
        } else if (now >= defuseRetry_) {
            fingers.hold(w, Fingers::Defuse, defuseBtn);
            defuseFrames_ = 0;
        }
        return true;
    }
    // Reached when the button is not showing or a soldier is near, so the finger is free of the
    // bomb before any other action starts.
    fingers.lift(w, Fingers::Defuse);

    // 2. A soldier in sight: stand (or back into cover when hurt) and shoot it.
    if (target) {
        const bool wantCover = p->hitPoints < skill_.coverHitPoints;
        if (wantCover && !covering_ && now >= nextCoverSearch_) {
            // Set whether or not cover is found, so the costly search runs at most every 1.5
            // seconds.
            nextCoverSearch_ = now + 1.5f;
            if (findCover(w, feet, cover_)) {
                covering_ = true;
                coverUntil_ = now + 4;
            }
        }
        // Aiming and firing go on below while it backs away, and the view is left to turnTo()
        // since looking along the path is switched off.
        if (covering_) walkTo(w, fingers, view, feet, cover_, false);
        else fingers.stick(w, Vec2(0.f));
        // The wander is added as angles and the point rebuilt at the same distance, so the miss
        // grows with range: 3 degrees is about 1 at a distance of 20.
        const Vec3 wanted = view.eye + directionOf(yawOf(target->aim - view.eye) + aimOffset_.x,
                                                   pitchOf(target->aim - view.eye) + aimOffset_.y) *
                                           target->distance;
        const float off = turnTo(w, fingers, view, wanted, skill_.turnSpeed);
        // The sights on it, give or take the width of a body at that distance.
        const float cone = std::max(1.5f, std::atan2(0.3f, target->distance) * math::kRad2Deg);
        if (off < cone) fingers.hold(w, Fingers::Fire, button("FireBtn"));
        else fingers.lift(w, Fingers::Fire);
        return true;
    }
    fingers.lift(w, Fingers::Fire);

    // 3. Reload while nobody is in sight and the magazine runs low.
    if (weapon && !weapon->reloading && weapon->bulletsLeft < weapon->bulletsPerClip / 2 && weapon->ammo > 0 &&
        now >= nextReload_) {
        // The pause starts only if the tap was accepted; otherwise it is tried again next frame.
        // With a clip of 30 this is reached at 14 rounds or fewer. Walking goes on in the same
        // frame.
        if (fingers.tap(w, Fingers::Reload, button("ReloadBtn"))) nextReload_ = now + 1;
    }

    // 4. In cover: there, reloaded and a moment gone by, it goes on.
    if (covering_) {
        const bool moving = walkTo(w, fingers, view, feet, cover_, false);
        // Cover ends only when all three are over: the walk there, any reload, and the four
        // seconds counted from when the cover was chosen.
        if (moving || (weapon && weapon->reloading) || now < coverUntil_) {
            const Seen* near = nullptr;  // faces where the nearest soldier was
            for (const Seen& s : seen_)
                if (!near || s.distance < near->distance) near = &s;
            if (near) turnTo(w, fingers, view, near->aim, skill_.turnSpeed * 0.5f);
            else fingers.look(w, Vec2(0.f));
            return true;
        }
        // Goes straight on to the bomb in the same frame.
        covering_ = false;
    }

    // 5. On to the bomb.
    const Bomb* bomb = lm->bomb.get();
    // On arrival walkTo() only centres the stick; the defusal starts in a later frame, once the
    // button shows.
    if (bomb) walkTo(w, fingers, view, feet, bomb->transform().position(), true);
    else fingers.stick(w, Vec2(0.f));
    return true;
}

}  // namespace game
