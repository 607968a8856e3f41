// A mission in the shipped town under input no real device should send, through the paths a
// window and the console feed: touches at coordinates that are no number or far off any screen,
// twenty fingers at once, ten-second frames, a window shrunk to nothing. The game goes on: no
// crash, every transform a number, the controls still answer, and the player (walking, or flung
// at speed) never ends up on the far side of a wall.
#include <gtest/gtest.h>

#include <SDL.h>

#include <climits>
#include <cmath>
#include <limits>
#include <string>

#include "engine/core/random.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera.h"
#include "engine/runtime/console.h"
#include "engine/ui/rect_transform.h"
#include "game/app/level_loader.h"
#include "game/mission/level_manager.h"
#include "game/player/fps_player.h"
#include "game/player/fps_rigidbody_walker.h"
#include "tests/scenario/console_client.h"
#include "tests/scenario/shell_scene.h"

namespace {

using engine::Vec2;
using engine::Vec3;
using J = nlohmann::json;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

bool finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
bool finite(const engine::Quat& q) { return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w); }
bool finite(const engine::Mat4& m) {
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            if (!std::isfinite(m[c][r])) return false;
    return true;
}

struct BadInput : scenario::ShellScene {
    BadInput()
        : ShellScene([](engine::PrefsStore& p) {
              scenario::briefingSeen(p);
              p.setInt("CurrentLevel", 1);
          }) {}

    // Mission 1, with its soldiers, past the start-up; the player outlasts whatever hits him.
    void startMission() {
        ASSERT_TRUE(loaded);
        engine::Random::seed(8);
        game::LevelLoader::Instance()->StartGame(false);
        h.step(1);
        ASSERT_EQ(scene(), "Town Scene");
        h.stepSeconds(scenario::kMissionStartUp);
        lm = h.world().findComponent<game::LevelManager>();
        ASSERT_NE(lm, nullptr);
        player = lm->player.get();
        ASSERT_NE(player, nullptr);
        player->hitPoints = 100000;
        walker = h.world().findComponent<game::FPSRigidBodyWalker>();
        ASSERT_NE(walker, nullptr);
    }

    // The first object whose pose (or, for the UI, whose rectangle) is no number, "" if none;
    // the main camera's matrices too.
    std::string firstNonNumber() {
        std::string bad;
        h.world().visit([&](engine::GameObject& g) {
            const engine::Transform& t = g.transform();
            bool ok = finite(t.position()) && finite(t.rotation()) && finite(t.lossyScale());
            if (auto* rt = g.component<engine::RectTransform>()) {
                const engine::Rect r = rt->screenRect();
                ok = ok && std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.width) && std::isfinite(r.height);
            }
            if (!ok) bad = g.name();
            return ok;
        });
        if (bad.empty())
            if (engine::Camera* cam = engine::Camera::main())
                if (!finite(cam->viewMatrix()) || !finite(cam->projectionMatrix())) bad = "the main camera's matrices";
        return bad;
    }

    // A window's finger event, fed as the window driver feeds it (x and y as SDL gives them:
    // 0..1 across the window, y down).
    void finger(Uint32 type, SDL_FingerID id, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.touchId = 1;
        e.tfinger.fingerId = id;
        e.tfinger.x = x;
        e.tfinger.y = y;
        engine::feedSdlEvent(input(), &e);
    }
    void windowSize(int w, int hgt) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
        e.window.data1 = w;
        e.window.data2 = hgt;
        engine::feedSdlEvent(input(), &e);
    }
    void mouseMotion(int dx, int dy) {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.x = 640;
        e.motion.y = 360;
        e.motion.xrel = dx;
        e.motion.yrel = dy;
        engine::feedSdlEvent(input(), &e);
    }

    // A thumb on the movement stick pushed towards `local` (x right, y forward), through the console.
    void stick(const char* phase, Vec2 local) {
        const J r = c.get("GameUI/Joystick", "RectTransform", "screenRect");  // [x, y, w, h]
        const float cx = float(r[0]) + float(r[2]) / 2, cy = float(r[1]) + float(r[3]) / 2;
        c.ask({{"cmd", "touch"}, {"id", 1}, {"phase", phase}, {"x", cx + 0.45f * float(r[2]) * local.x},
               {"y", cy + 0.45f * float(r[3]) * local.y}});
    }
    // The stick that walks the player along the world direction `dir` (on the ground).
    Vec2 stickTowards(Vec3 dir) {
        const float r = float(c.get("*/Camera Parent", "Transform", "rotation")[1]) * engine::math::kDeg2Rad;
        const Vec3 forward{std::sin(r), 0, std::cos(r)}, right{std::cos(r), 0, -std::sin(r)};
        return {glm::dot(dir, right), glm::dot(dir, forward)};
    }

    game::LevelManager* lm = nullptr;
    game::FPSPlayer* player = nullptr;
    game::FPSRigidBodyWalker* walker = nullptr;
    scenario::ConsoleClient c{world()};
};

TEST(BadInputScenario, TouchesOffEveryScreenTwentyFingersLongFramesAndNoWindowLeaveTheGameAsNumbers) {
    BadInput m;
    m.startMission();
    if (::testing::Test::HasFatalFailure()) return;
    engine::Input& in = m.input();
    auto expectNumbers = [&](const char* after) {
        const std::string bad = m.firstNonNumber();
        EXPECT_EQ(bad, "") << "after " << after;
    };

    // Fingers from the window at coordinates that are no number, or far off the screen.
    const float wild[][2] = {{kNaN, 0.5f}, {0.5f, kNaN}, {kInf, 0.2f}, {-kInf, -kInf}, {1e30f, -1e30f},
                             {-3e38f, 3e38f}, {0.5f, 0.5f}, {3e38f, -3e38f}, {1e20f, 1e20f}};
    for (int i = 0; i < 9; ++i) {
        m.finger(SDL_FINGERDOWN, 100 + i, wild[i][0], wild[i][1]);
        m.h.step(1);
        m.finger(SDL_FINGERMOTION, 100 + i, wild[8 - i][0], wild[8 - i][1]);
        m.h.step(1);
        m.finger(SDL_FINGERUP, 100 + i, wild[i][1], wild[i][0]);
        m.h.step(1);
    }
    expectNumbers("fingers at wild coordinates");
    // The same from the console, and a captured mouse thrown as far as a window can report.
    m.c.ask({{"cmd", "touch"}, {"id", 7}, {"phase", "began"}, {"x", 3e38}, {"y", -3e38}});
    m.h.step(1);
    m.c.ask({{"cmd", "touch"}, {"id", 7}, {"phase", "moved"}, {"x", -3e38}, {"y", 3e38}});
    m.h.step(1);
    m.c.ask({{"cmd", "touch"}, {"id", 7}, {"phase", "ended"}, {"x", 1e300}, {"y", 0}});
    // JSON has no NaN: a script's "NaN" is refused with an error, not read as a number.
    engine::Console raw(m.world());
    const J refused = J::parse(raw.handleLine(R"({"cmd": "touch", "id": 8, "phase": "began", "x": "NaN", "y": 1})"));
    EXPECT_EQ(refused.value("ok", true), false) << refused.dump();
    m.c.ask({{"cmd", "touch"}, {"id", 7}, {"phase", "ended"}, {"x", 0}, {"y", 0}});
    in.captureMouse();
    for (int i = 0; i < 4; ++i) {
        m.mouseMotion(i % 2 ? INT_MIN : INT_MAX, i % 2 ? INT_MAX : INT_MIN);
        m.c.ask({{"cmd", "mouse"}, {"dx", 3e38}, {"dy", -3e38}});
        m.h.step(1);
    }
    in.releaseMouse();
    m.h.step(2);
    expectNumbers("the console's and the mouse's wild values");

    // Twenty fingers at once, all over the screen (the stick, the buttons, the view), moving
    // about for a second, one of them far off the screen.
    engine::Random::seed(20);
    for (int f = 0; f < 20; ++f) m.finger(SDL_FINGERDOWN, 200 + f, (f % 5 + 0.5f) / 5, (f / 5 + 0.5f) / 4);
    m.h.step(1);
    EXPECT_EQ(in.touchCount(), 20);
    for (int frame = 0; frame < 60; ++frame) {
        for (int f = 0; f < 20; ++f)
            m.finger(SDL_FINGERMOTION, 200 + f, engine::Random::range(-0.2f, 1.2f), engine::Random::range(-0.2f, 1.2f));
        m.finger(SDL_FINGERMOTION, 219, 1e30f, -1e30f);
        m.h.step(1);
    }
    expectNumbers("twenty fingers");
    // Ten-second frames while they hold on.
    for (int i = 0; i < 5; ++i) m.world().step(10.f);
    expectNumbers("ten-second frames");
    for (int f = 0; f < 20; ++f) m.finger(SDL_FINGERUP, 200 + f, 0.5f, 0.5f);
    m.h.step(2);
    EXPECT_EQ(in.touchCount(), 0) << "every finger lifted";

    // The window shrunk to nothing: its report of a 0x0 size, and the one-pixel screen the
    // window driver lays out for a drawable of no size.
    m.windowSize(0, 0);
    m.h.step(2);
    EXPECT_GE(in.screenSize().x, 1.f);
    EXPECT_GE(in.screenSize().y, 1.f);
    in.setScreenSize({1, 1});
    engine::Camera::setScreenSize({1, 1});
    m.h.step(30);
    m.world().step(10.f);
    expectNumbers("a window of no size");
    m.windowSize(1280, 720);
    engine::Camera::setScreenSize({1280, 720});
    m.h.step(2);
    EXPECT_EQ(in.screenSize(), Vec2(1280, 720));
    expectNumbers("the window back at its size");

    // The controls still answer: the stick walks the player, and lets go of him.
    const Vec3 from = m.player->transform().position();
    m.stick("began", {0, 1});
    m.h.stepSeconds(1);
    m.stick("ended", {0, 1});
    m.h.stepSeconds(0.5f);
    EXPECT_GT(glm::length(m.player->transform().position() - from), 0.5f) << "the stick walks him";
    EXPECT_EQ(m.walker->inputY, 0.f) << "no finger is stuck on the stick";
    EXPECT_FALSE(m.lm->missionConcluded) << "nothing of this ended the mission";
}

TEST(BadInputScenario, NeitherAWalkingNorAFlungPlayerPassesThroughAThinFenceInTenSecondFrames) {
    BadInput m;
    m.startMission();
    if (::testing::Test::HasFatalFailure()) return;
    const int solid = 1 << 0;  // the town's buildings, walls and fences
    // A back yard's fence, 12 cm thick: the player stands 3 m in front of it, facing it.
    engine::GameObject* fence = m.named("Fence 0");
    ASSERT_NE(fence, nullptr);
    engine::Collider* fenceCollider = fence->component<engine::Collider>();
    ASSERT_NE(fenceCollider, nullptr);
    Vec3 across = fence->transform().right();
    across.y = 0;
    across = glm::normalize(across);
    engine::Transform& body = m.walker->body->transform();
    Vec3 start{0.f}, into{0.f};
    float toFence = 0;
    for (float side : {1.f, -1.f}) {
        const Vec3 above = fence->transform().position() + across * (3 * side) + Vec3(0, 5, 0);
        engine::RaycastHit ground, ahead;
        if (!engine::Physics::raycast(above, {0, -1, 0}, &ground, 20, solid, engine::QueryTriggers::Ignore)) continue;
        const Vec3 at = ground.point + Vec3(0, 1.f, 0);
        if (!engine::Physics::raycast(at, -across * side, &ahead, 10, solid, engine::QueryTriggers::Ignore) ||
            ahead.collider != fenceCollider)
            continue;
        start = at, into = -across * side, toFence = ahead.distance;
        break;
    }
    ASSERT_GT(toFence, 0.f) << "no open ground in front of the fence";
    body.setPosition(start);
    m.walker->body->setVelocity(Vec3(0.f));
    m.h.step(2);
    auto onItsSide = [&](const char* what) {
        const Vec3 now = body.position();
        ASSERT_TRUE(finite(now)) << what;
        EXPECT_LT(glm::dot(now - start, into), toFence) << what << ": through the fence, at " << now.x << ", " << now.z;
        EXPECT_FALSE(engine::Physics::linecast(start, now, nullptr, solid, engine::QueryTriggers::Ignore))
            << what << ": the fence between him and where he stood";
    };

    // Walking (and sprinting) into it with the stick through ten-second frames.
    m.stick("began", m.stickTowards(into));
    for (int i = 0; i < 4; ++i) m.world().step(10.f);
    onItsSide("walking");
    m.walker->sprintActive = true;
    for (int i = 0; i < 4; ++i) m.world().step(10.f);
    onItsSide("sprinting");
    m.stick("ended", {0, 0});
    m.h.step(2);

    // Flung at it at 80 m/s (a blast's push), with ten-second frames and with ordinary ones.
    for (float frame : {10.f, 1.f / 60}) {
        body.setPosition(start);
        m.walker->body->setVelocity(into * 80.f);
        for (int i = 0; i < (frame > 1 ? 3 : 60); ++i) m.world().step(frame);
        onItsSide(frame > 1 ? "flung, ten-second frames" : "flung, sixtieths");
    }
}

}  // namespace
