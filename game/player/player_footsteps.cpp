/*
 * Each tick reads the walker on the same object, turns its grounded, moving and falling state into
 * a countdown, and plays one random clip when the countdown runs out or a long enough fall ends.
 * The clip belongs to the surface found below the body: first by the hit collider's own renderer,
 * then by a list of cover boxes built once, then by the default. Surfaces pass between these steps
 * as indices into `surfaces`, with -1 for none. The covers store such indices, so `surfaces` must
 * keep its order once they are gathered.
 */
#include "game/player/player_footsteps.h"

#include <algorithm>
#include <limits>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "game/player/fps_rigidbody_walker.h"

namespace game {

using engine::Vec3;

namespace {
constexpr float kProbeReach = 1.4f;   // from the body's centre: below the feet of a standing body
constexpr float kCoverBelow = 0.05f;  // how far a cover's top may lie below the ground point
constexpr float kCoverAbove = 0.25f;  // ... and above it (a kerb, a yard laid on the pavement)
}  // namespace

void PlayerFootsteps::onCreate() {
    stepTimer = firstStepDelay;
    // A wrong name is only warned about: with no default, a step on unlisted ground gets -1 and
    // stays silent.
    if (!defaultSurface.empty() && defaultIndex() < 0)
        engine::Log::warning("PlayerFootsteps: defaultSurface '" + defaultSurface + "' names no surface");
}

int PlayerFootsteps::defaultIndex() const {
    for (size_t i = 0; i < surfaces.size(); ++i)
        if (surfaces[i].name == defaultSurface) return int(i);
    return -1;
}

// Materials match by pointer or by equal resource path, so two instances of one resource count as
// the same. When several surfaces list a material, the first one wins.
int PlayerFootsteps::surfaceOf(const std::shared_ptr<engine::Material>& m) const {
    if (!m) return -1;
    for (size_t i = 0; i < surfaces.size(); ++i)
        for (const auto& s : surfaces[i].materials)
            if (s && (s == m || s->resourcePath() == m->resourcePath())) return int(i);
    return -1;
}

// The renderers that cover bare ground: static primitives without a collider of their own and
// with a material some surface lists. A merged mesh (a static batch's) is no cover: its box
// spans all its parts, whose own renderers are kept and counted instead. Gathered once, on the
// first step in the scene; the ground they cover does not move.
void PlayerFootsteps::gatherCovers() {
    // Set before the search, so a scene without covers is not searched again at every step.
    coversGathered_ = true;
    covers_.clear();
    for (engine::MeshRenderer* r : world().findComponents<engine::MeshRenderer>()) {
        engine::GameObject& go = r->gameObject();
        int s = surfaceOf(r->material);
        // A renderer under a rigid body may move, and the boxes below are computed once and not
        // updated.
        if (s < 0 || r->customMesh || go.component<engine::Collider>() || r->componentInParent<engine::Rigidbody>())
            continue;
        auto mesh = r->resolvedMesh();
        if (!mesh) continue;
        const Vec3 lo = mesh->boundsMin(), hi = mesh->boundsMax();
        const engine::Mat4 m = go.transform().localToWorld();
        // The box starts inside out, so the first corner replaces both bounds.
        Vec3 min(std::numeric_limits<float>::max()), max(-std::numeric_limits<float>::max());
        for (int c = 0; c < 8; ++c) {
            // The bits of c choose the low or high bound on each axis: c = 5 gives hi.x, lo.y,
            // hi.z. All eight corners are needed because a rotated object can have its extreme at
            // any of them. The resulting box is aligned to the world axes, so a 2 by 2 square
            // turned by 45 degrees gets one about 2.83 wide.
            Vec3 p((c & 1) ? hi.x : lo.x, (c & 2) ? hi.y : lo.y, (c & 4) ? hi.z : lo.z);
            Vec3 w = Vec3(m * engine::Vec4(p, 1.f));
            min = glm::min(min, w);
            max = glm::max(max, w);
        }
        covers_.push_back({engine::Handle<engine::GameObject>(&go), min, max, s});
    }
}

int PlayerFootsteps::SurfaceBelow(const Vec3& from) {
    int fallback = defaultIndex();
    int mask = ~0;
    // Without a walker every layer counts as ground.
    if (FPSRigidBodyWalker* w = component<FPSRigidBodyWalker>()) mask = w->groundMask;
    engine::RaycastHit hit;
    if (!engine::Physics::raycast(from, -engine::math::kUp, &hit, kProbeReach, mask, engine::QueryTriggers::Ignore) ||
        !hit.collider)
        return fallback;
    if (auto* r = hit.collider->gameObject().component<engine::MeshRenderer>()) {
        int s = surfaceOf(r->material);
        // An unlisted material does not settle the matter: the covers are still tried before the
        // default.
        if (s >= 0) return s;
    }
    if (!coversGathered_) gatherCovers();
    int best = -1;
    float bestTop = -std::numeric_limits<float>::max();
    const Vec3 p = hit.point;
    for (const Cover& c : covers_) {
        if (!c.object) continue;  // destroyed since
        if (p.x < c.min.x || p.x > c.max.x || p.z < c.min.z || p.z > c.max.z) continue;
        // With the ground point at y = 2, tops from 1.95 to 2.25 count; an awning at 5 over the
        // same spot does not.
        if (c.max.y < p.y - kCoverBelow || c.max.y > p.y + kCoverAbove) continue;
        // Strictly higher, so of two covers with equal tops the one gathered first stays.
        if (c.max.y > bestTop) {
            bestTop = c.max.y;
            best = c.surface;
        }
    }
    return best >= 0 ? best : fallback;
}

void PlayerFootsteps::Step(float volume) {
    engine::AudioSource* fx = footstepsFx.get();
    int s = SurfaceBelow(transform().position());
    if (s < 0) return;
    const FootstepSurface& surf = surfaces[size_t(s)];
    // Recorded before the source and the clips are checked, so it names the ground even when
    // nothing can be played. A step that finds no surface leaves the former name.
    surface = surf.name;
    if (!fx || surf.steps.empty()) return;
    const auto& clip = surf.steps[size_t(engine::Random::range(0, int(surf.steps.size())))];
    if (!clip) return;
    fx->clip = clip;
    fx->volume = volume;
    // A small spread around the normal pitch keeps a repeated clip from sounding identical.
    fx->pitch = engine::Random::range(0.94f, 1.04f);
    fx->play();
}

void PlayerFootsteps::onTick() {
    FPSRigidBodyWalker* w = component<FPSRigidBodyWalker>();
    if (!w) return;
    const float dt = world().clock().deltaTime;
    if (!w->grounded) {
        airborne_ = true;
        // The largest distance seen in the air is kept, so the landing test does not depend on
        // what the walker reports on the tick it touches down.
        fallPeak_ = std::max(fallPeak_, w->fallingDistance);
        stepTimer = firstStepDelay;
        return;
    }
    if (airborne_) {
        airborne_ = false;
        // With the default of 0.4, a fall of 0.5 sounds a landing. One of 0.3 goes on to the
        // walking code in this same tick, with the timer at firstStepDelay.
        bool landed = fallPeak_ >= minLandFall;
        fallPeak_ = 0;
        if (landed) {
            Step(landVolume);
            // The landing counts as a step, so the next one waits a full period of the current
            // gait.
            stepTimer = w->crouched ? crouchStepTime : (w->sprintActive ? sprintStepTime : walkStepTime);
            return;
        }
    }
    if (!w->moving) {
        stepTimer = firstStepDelay;
        return;
    }
    stepTimer -= dt;
    // A timer of 0.15 with ticks of 0.1 goes to 0.05, then to -0.05, and the step plays on the
    // second tick. The period is then assigned, not added, so the overshoot is dropped.
    if (stepTimer > 0) return;
    // Crouching is tested first here and after a landing, so it wins if both flags are set.
    if (w->crouched) {
        Step(crouchVolume);
        stepTimer = crouchStepTime;
    } else if (w->sprintActive) {
        Step(sprintVolume);
        stepTimer = sprintStepTime;
    } else {
        Step(walkVolume);
        stepTimer = walkStepTime;
    }
}

void registerPlayerFootstepsTypes() {
    using F = PlayerFootsteps;
    engine::TypeRegistry::instance()
        .add<PlayerFootsteps>("PlayerFootsteps")
        .field("footstepsFx", &F::footstepsFx)
        .field("surfaces", &F::surfaces)
        .field("defaultSurface", &F::defaultSurface)
        .field("walkStepTime", &F::walkStepTime)
        .field("sprintStepTime", &F::sprintStepTime)
        .field("crouchStepTime", &F::crouchStepTime)
        .field("walkVolume", &F::walkVolume)
        .field("sprintVolume", &F::sprintVolume)
        .field("crouchVolume", &F::crouchVolume)
        .field("landVolume", &F::landVolume)
        .field("minLandFall", &F::minLandFall)
        .field("firstStepDelay", &F::firstStepDelay)
        .state("surface", &F::surface)
        .state("stepTimer", &F::stepTimer)
        .method("Step", &F::Step);
}

}  // namespace game

namespace engine {

bool Codec<game::FootstepSurface>::read(const Json& j, game::FootstepSurface& out, FieldContext& c) {
    // Cleared first, so a reused object keeps nothing of its former contents.
    out = {};
    bool ok = ObjectReader(j, c, "a footstep surface")
                  .field("name", out.name)
                  .field("materials", out.materials)
                  .field("steps", out.steps)
                  .finish();
    // Surfaces are looked up by name for the default, so a nameless one is refused; push and pop
    // place the error on that field.
    if (ok && out.name.empty()) {
        c.push("name");
        c.error("a surface needs a name");
        c.pop();
        ok = false;
    }
    return ok;
}

void Codec<game::FootstepSurface>::write(const game::FootstepSurface& v, Json& j) {
    ObjectWriter(j).field("name", v.name).field("materials", v.materials).field("steps", v.steps);
}

}  // namespace engine
