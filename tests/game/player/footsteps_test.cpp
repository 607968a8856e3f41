// The player's footsteps: the clip of each step follows the ground under the feet (the
// collider's own renderer, or the thin cover laid over a bare collider), steps come only while
// walking on the ground, and a landing sounds one.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "game/player/fps_rigidbody_walker.h"
#include "game/player/player_footsteps.h"
#include "tests/game/player/combat_fixture.h"

namespace {

using combat_test::CombatWorld;
using game::PlayerFootsteps;

const game::FootstepSurface& named(const PlayerFootsteps& f, const std::string& name) {
    for (const auto& s : f.surfaces)
        if (s.name == name) return s;
    throw std::runtime_error("no surface " + name);
}

bool holds(const game::FootstepSurface& s, const std::shared_ptr<engine::AudioClip>& clip) {
    return std::find(s.steps.begin(), s.steps.end(), clip) != s.steps.end();
}

PlayerFootsteps* spawnPlayer(CombatWorld& w, engine::Vec3 at) {
    w.spawn("Templates/Player/Player", at);
    w.h.step(2);
    return w.h.world().find("FPS Player")->component<PlayerFootsteps>();
}

// Asphalt with its own collider for z < 0; a lawn (a thin renderer, no collider) over a bare
// ground collider for z > 0.
void asphaltThenLawn(CombatWorld& w) {
    auto r = w.h.loadJson(R"({"objects": [
        {"name": "Lot", "position": [0, -0.5, -20], "components": [
            {"type": "BoxCollider", "size": [40, 1, 40]},
            {"type": "MeshRenderer", "material": "Materials/Asphalt"}]},
        {"name": "Ground", "position": [0, -0.5, 20], "components": [{"type": "BoxCollider", "size": [40, 1, 40]}],
         "children": [{"name": "Lawn", "position": [0, 0.49, 0], "scale": [40, 0.04, 40],
                       "components": [{"type": "MeshRenderer", "material": "Materials/Ground"}]}]}]})");
    ASSERT_TRUE(r.ok) << r.message();
}

struct StepRecord {
    float along;  // the player's position along the walk
    std::string surface;
    std::shared_ptr<engine::AudioClip> clip;
};

// Walks with the forward key held for `seconds`, recording every step.
std::vector<StepRecord> walk(CombatWorld& w, PlayerFootsteps* f, float seconds, engine::Vec3 axis) {
    std::vector<StepRecord> steps;
    engine::AudioSource* fx = f->footstepsFx.get();
    w.input().queueKey("W", true);
    float timer = f->stepTimer;
    for (int i = 0; i < int(seconds * 60); ++i) {
        w.h.step(1);
        if (f->stepTimer > timer)  // a step reset the timer
            steps.push_back({glm::dot(f->transform().position(), axis), f->surface, fx ? fx->clip : nullptr});
        timer = f->stepTimer;
    }
    w.input().queueKey("W", false);
    w.h.step(1);
    return steps;
}

TEST(PlayerFootsteps, EachSurfaceWalkedOnPlaysItsOwnSteps) {
    CombatWorld w;
    asphaltThenLawn(w);
    // Face +z: the walk goes from the asphalt onto the lawn.
    PlayerFootsteps* f = spawnPlayer(w, {0, 1, -8});
    ASSERT_TRUE(f);
    auto* walker = f->component<game::FPSRigidBodyWalker>();
    auto* look = w.h.world().find("Camera Parent");
    ASSERT_TRUE(walker && look);
    engine::Vec3 axis = look->transform().forward();
    axis.y = 0;
    axis = engine::math::normalize(axis);
    // Lay the two grounds along the way the player faces.
    if (axis.z < 0) {
        for (const char* name : {"Lot", "Ground"}) {
            engine::Transform& t = w.h.world().find(name)->transform();
            t.setPosition(t.position() * engine::Vec3(1, 1, -1));
        }
        f->transform().setPosition(f->transform().position() * engine::Vec3(1, 1, -1));
        w.h.step(2);
    }
    const float start = glm::dot(f->transform().position(), engine::Vec3(0, 0, axis.z > 0 ? 1 : -1));
    EXPECT_LT(start, -7.f);

    std::vector<StepRecord> steps = walk(w, f, 3.5f, engine::Vec3(0, 0, axis.z > 0 ? 1 : -1));
    const auto& asphalt = named(*f, "asphalt");
    const auto& grass = named(*f, "grass");
    int onAsphalt = 0, onGrass = 0;
    for (const StepRecord& s : steps) {
        SCOPED_TRACE(s.along);
        if (s.along < -1) {
            EXPECT_EQ(s.surface, "asphalt");
            EXPECT_TRUE(holds(asphalt, s.clip));
            ++onAsphalt;
        } else if (s.along > 1) {
            EXPECT_EQ(s.surface, "grass");
            EXPECT_TRUE(holds(grass, s.clip));
            ++onGrass;
        }
    }
    EXPECT_GE(onAsphalt, 2);
    EXPECT_GE(onGrass, 2);
    // Walking pace: one step per walk period.
    ASSERT_GE(steps.size(), 3u);
    EXPECT_NEAR(steps.size(), 3.5f / f->walkStepTime, 2.f);
}

TEST(PlayerFootsteps, StandingIsSilentAndALandingSoundsAStep) {
    CombatWorld w;
    w.floor();
    PlayerFootsteps* f = spawnPlayer(w, {0, 4, 0});  // in the air: it falls to the floor
    ASSERT_TRUE(f);
    auto* walker = f->component<game::FPSRigidBodyWalker>();
    engine::AudioSource* fx = f->footstepsFx.get();
    ASSERT_TRUE(fx);
    int plays = 0;
    bool wasPlaying = false;
    for (int i = 0; i < 180; ++i) {
        w.h.step(1);
        bool now = fx->isPlaying();
        plays += now && !wasPlaying;
        wasPlaying = now;
    }
    EXPECT_TRUE(walker->grounded);
    EXPECT_FALSE(walker->moving);
    EXPECT_EQ(plays, 1) << "the landing, and nothing while standing";
    EXPECT_EQ(f->surface, "pavement") << "a bare floor sounds like the default surface";
    EXPECT_FLOAT_EQ(fx->volume, f->landVolume);
}

// What the ground below a point sounds like, for the ways a town lays its surfaces.
TEST(PlayerFootsteps, SurfaceBelowReadsTheColliderOrTheCoverOnIt) {
    CombatWorld w;
    auto r = w.h.loadJson(R"({"objects": [
        {"name": "Deck", "position": [0, -0.5, 0], "components": [
            {"type": "BoxCollider", "size": [4, 1, 4]}, {"type": "MeshRenderer", "material": "Materials/Wood"}]},
        {"name": "Bare", "position": [10, -0.5, 0], "components": [{"type": "BoxCollider", "size": [4, 1, 4]}]},
        {"name": "Plate", "position": [20, -0.5, 0], "components": [{"type": "BoxCollider", "size": [4, 1, 4]}],
         "children": [{"name": "Sheet", "position": [0, 0.51, 0], "scale": [4, 0.02, 4],
                       "components": [{"type": "MeshRenderer", "material": "Materials/Metal"}]}]},
        {"name": "Layered", "position": [30, -0.5, 0], "components": [{"type": "BoxCollider", "size": [4, 1, 4]}]},
        {"name": "Block", "position": [30, 0, 0], "components": [{"type": "StaticMeshBatch"}], "children": [
            {"name": "Lawn", "position": [0, -0.5, 0], "scale": [4, 1, 4],
             "components": [{"type": "MeshRenderer", "material": "Materials/Ground"}]},
            {"name": "Road", "position": [0, 0.02, 0], "scale": [3, 0.04, 4],
             "components": [{"type": "MeshRenderer", "material": "Materials/Asphalt"}]},
            {"name": "Kerb", "position": [1.6, 0.03, 0], "scale": [0.2, 0.06, 4],
             "components": [{"type": "MeshRenderer", "material": "Materials/Concrete"}]},
            {"name": "Kerb", "position": [-1.6, 0.03, 0], "scale": [0.2, 0.06, 4],
             "components": [{"type": "MeshRenderer", "material": "Materials/Concrete"}]}]},
        {"name": "Shed", "position": [40, -0.5, 0], "components": [{"type": "BoxCollider", "size": [4, 1, 4]}]},
        {"name": "Roof", "position": [40, 2.5, 0], "scale": [4, 0.1, 4],
         "components": [{"type": "MeshRenderer", "material": "Materials/Metal"}]},
        {"name": "Marked", "position": [50, -0.5, 0], "components": [
            {"type": "BoxCollider", "size": [4, 1, 4]}, {"type": "MeshRenderer", "material": "Materials/BulletHole"}]}]})");
    ASSERT_TRUE(r.ok) << r.message();
    PlayerFootsteps* f = spawnPlayer(w, {0, 1, -50});  // on nothing: far from the pads
    ASSERT_TRUE(f);
    struct Case {
        float x;
        const char* surface;
    } cases[] = {
        {0, "wood"},        // the collider's own renderer
        {10, "pavement"},   // a bare collider: the default
        {20, "metal"},      // a sheet laid on a bare collider
        {30, "asphalt"},    // the highest of the covers at the ground point (merged or not)
        {31.6f, "pavement"},  // a kerb beside the road
        {40, "pavement"},   // a roof high above the ground is no cover
        {50, "pavement"},   // a material no surface lists
        {70, "pavement"},   // no ground at all
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        int s = f->SurfaceBelow({c.x, 0.9f, 0});
        ASSERT_GE(s, 0);
        EXPECT_EQ(f->surfaces[size_t(s)].name, c.surface);
    }
}

TEST(PlayerFootsteps, BadSurfaceDataNamesTheFileAndField) {
    CombatWorld w;
    auto r = w.h.loadJson(R"({"objects": [{"name": "P", "components": [{"type": "PlayerFootsteps",
        "surfaces": [{"name": "grass", "materials": ["Materials/NoSuchThing"], "steps": []}]}]}]})", "steps.json");
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.message().find("steps.json"), std::string::npos) << r.message();
    EXPECT_NE(r.message().find("materials"), std::string::npos) << r.message();
    auto r2 = w.h.loadJson(R"({"objects": [{"name": "P", "components": [{"type": "PlayerFootsteps",
        "surfaces": [{"materials": [], "steps": [], "pitch": 2}]}]}]})", "steps2.json");
    EXPECT_FALSE(r2.ok);
    EXPECT_NE(r2.message().find("pitch"), std::string::npos) << r2.message();
}

}  // namespace
