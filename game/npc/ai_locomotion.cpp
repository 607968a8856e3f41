// Locomotion: the travel speed turned into an animation state and a footstep period, the
// footsteps themselves, and the sight lines drawn for debugging.
#include <algorithm>

#include "engine/anim/animator.h"
#include "engine/anim/legacy_animation.h"
#include "engine/audio/audio_source.h"
#include "engine/core/game_object.h"
#include "engine/core/random.h"
#include "engine/core/world.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/physics/physics.h"
#include "engine/render/line_renderer.h"
#include "game/npc/ai.h"

namespace game {

using engine::Vec3;

void AI::SetAnimBool(const char* name, bool value) {
    if (engine::Animator* a = AnimatorComponent.get()) a->setBool(name, value);
}

// Without a legacy animation component or a clip this does nothing, so callers may pass clips that
// were not assigned.
void AI::CrossFade(const std::shared_ptr<engine::AnimClip>& clip, float fadeLength) {
    engine::LegacyAnimation* la = AnimationComponent.get();
    if (la && clip) la->crossFade(clip->name, fadeLength);
}

// With always set, the idle pose comes up at once; otherwise, in mecanim mode, it waits until
// attackTime has passed, 2 s after the last shot.
void AI::IdlePose(bool always) {
    if (body.useMecanim) {
        if (always || (attackFinished && attackTime < Now())) SetAnimBool("Idle", true);
        SetAnimBool("Walk", false);
        SetAnimBool("Run", false);
    } else {
        CrossFade(body.idleAnim, 0.3f);
    }
}

// Chooses the animation and the step period; the agent's own speed is set elsewhere. With a
// walkSpeed of 1.5, a speed of 1.5 walks and 4 runs, but without a path both end in the standing
// branch.
void AI::SetSpeed(float speed) {
    engine::NavMeshAgent* a = agent.get();
    // An agent that is replanning has no path for a moment. Counting it as moving keeps the
    // animation from dropping to idle at each new destination.
    const bool moving = a && (a->hasPath() || (replanning_ && a->pathPending()));
    if (speed > movement.walkSpeed && moving) {
        if (body.useMecanim) {
            // Each branch sets the other states to false as well, since the animator keeps a bool
            // until it is changed.
            SetAnimBool("Attacking", false);
            SetAnimBool("Run", true);
            SetAnimBool("Walk", false);
            SetAnimBool("Idle", false);
        } else {
            CrossFade(body.runAnim);
        }
        // Doubles as the sign of movement for PlayFootSteps() and UpdateModelYaw(), which test it
        // for being above 0.
        stepInterval = body.runStepTime;
    } else if (speed > 0 && moving) {
        if (body.useMecanim) {
            SetAnimBool("Attacking", false);
            SetAnimBool("Walk", true);
            SetAnimBool("Idle", false);
            SetAnimBool("Run", false);
        } else {
            CrossFade(body.walkAnim);
        }
        stepInterval = body.walkStepTime;
    } else {
        if (body.useMecanim) {
            // Within 2 s of a shot the shooting pose stays up.
            if (attackFinished && attackTime < Now()) {
                SetAnimBool("Idle", true);
                SetAnimBool("Attacking", false);
            } else {
                // The Attacking flag is left as it is here, so a shot in progress keeps its pose
                // although the speed is 0.
                SetAnimBool("Idle", false);
            }
            SetAnimBool("Walk", false);
            SetAnimBool("Run", false);
        } else {
            CrossFade(body.idleAnim);
        }
        // Any value not above 0 means standing: no steps are played and the model turns to its
        // idle yaw.
        stepInterval = -1;
    }
}

// Plays one step, then waits one step period. A change of gait takes effect when the current wait
// ends.
engine::Routine AI::PlayFootSteps() {
    for (;;) {
        engine::AudioSource* fx = footstepsFx.get();
        if (!body.footSteps.empty() && stepInterval > 0 && fx) {
            fx->pitch = 1;
            fx->volume = body.footStepVol;
            // An empty entry in the list gives a silent step and leaves the rhythm as it is.
            if (const auto& clip = body.footSteps[size_t(engine::Random::range(0, int(body.footSteps.size())))]) {
                fx->clip = clip;
                fx->play();
            }
        }
        // While standing, the interval is not a usable wait time, so the routine looks again each
        // frame and the first step sounds as soon as movement starts.
        if (stepInterval > 0) co_await engine::waitSeconds(stepInterval);
        else co_await engine::nextFrame();
    }
}

void AI::onLateTick() {
    if (!drawDebugGizmos) return;
    // Sight lines, shown for one frame: to the last known target point (red when something is
    // in the way, green when clear) and to the target itself (yellow).
    const float frame = std::max(world().clock().deltaTime, 1e-3f);
    const Vec3 eye = EyePoint();
    // This is a thin line against all layers, while CanSeeTarget() casts with searchMask and
    // mostly with some thickness, so the colour can differ from targetVisible.
    const bool blocked = engine::Physics::linecast(eye, lastVisibleTargetPosition, nullptr, engine::kAllLayers,
                                                   engine::QueryTriggers::Ignore);
    engine::drawTracer(eye, lastVisibleTargetPosition, blocked ? engine::Color::red() : engine::Color::green(), 0.02f,
                       frame);
    if (engine::Transform* t = target.get())
        engine::drawTracer(eye, t->position() + transform().up() * targetEyeHeight, engine::Color::yellow(), 0.02f,
                           frame);
    engine::drawTracer(eye, eye + transform().forward() * 0.6f, engine::Color::green(), 0.04f, frame);
}

}  // namespace game
