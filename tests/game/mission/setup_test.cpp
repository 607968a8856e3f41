// A mission's set-up and start-up: the paired spawn points, the spawned player and bomb with its
// fixed marker, the one-time briefing, the sprint rule and the weapons the player carries.
#include <gtest/gtest.h>

#include <limits>
#include <set>

#include "engine/core/random.h"
#include "engine/data/reflect.h"
#include "engine/platform/minimap.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "game/app/popup_handler.h"
#include "game/explosives/bomb.h"
#include "game/player/fps_rigidbody_walker.h"
#include "game/player/smooth_mouse_look.h"
#include "game/weapons/player_weapons.h"
#include "game/weapons/weapon_behavior.h"
#include "tests/game/mission/mission_fixture.h"

namespace {

using engine::Vec3;
using mission_test::Mission;

// Each seed builds its own scene. The three pairs differ in x (-20, 0, 20), so comparing x alone
// shows that the player and the bomb both stand at the index the manager reports.
TEST(MissionSetUp, PairedListsShareOneRandomIndexAndUnequalListsUseTheFirstPair) {
    std::set<int> seen;
    for (uint64_t seed = 1; seed <= 12; ++seed) {
        Mission m;
        m.playerPoints = {{-20, 0, 0}, {0, 0, -20}, {20, 0, 0}};
        m.bombPoints = {{-20, 0, 40}, {0, 0, 40}, {20, 0, 40}};
        // Seeding has to come before build(), because the manager picks its index while the scene
        // is being created.
        engine::Random::seed(seed);
        m.build();
        const int i = m.lm->keyLocationsIdx;
        ASSERT_GE(i, 0);
        ASSERT_LT(i, 3);
        seen.insert(i);
        EXPECT_NEAR(m.player->transform().position().x, m.playerPoints[size_t(i)].x, 0.01f);
        EXPECT_NEAR(m.lm->bomb->transform().position().x, m.bombPoints[size_t(i)].x, 0.01f);
    }
    // Twelve seeds must reach all three indices, which a pick stuck on one pair would fail. The
    // result depends on the random sequence, so an extra draw before the pick can change which
    // seeds reach which pair.
    EXPECT_EQ(seen.size(), 3u);

    for (uint64_t seed = 1; seed <= 4; ++seed) {
        Mission m;
        m.playerPoints = {{-20, 0, 0}, {0, 0, -20}, {20, 0, 0}};
        // Two bomb points against three player points: with no full pairing the index must be 0
        // under all four seeds, which puts the player at x = -20.
        m.bombPoints = {{-20, 0, 40}, {0, 0, 40}};
        engine::Random::seed(seed);
        m.build();
        EXPECT_EQ(m.lm->keyLocationsIdx, 0);
        EXPECT_NEAR(m.player->transform().position().x, -20, 0.01f);
        EXPECT_NEAR(m.lm->bomb->transform().position().z, 40, 0.01f);
    }
}

TEST(MissionSetUp, TheBombMarkerStaysWhereTheBombWasPlacedAndTheMapFollowsThePlayer) {
    Mission m;
    // The manager's fields are read from this JSON in build(), which start() calls, so the offset
    // must be set first. It lifts the marker from the bomb point (0, 0, 30) to (0, 0.5, 30).
    m.manager["bombSpawnOffsetY"] = 0.5;
    m.start();
    engine::MinimapItem* marker = m.lm->miniMapBombItem.get();
    ASSERT_TRUE(marker);
    EXPECT_EQ(marker->desc.position, Vec3(0, 0.5f, 30));
    // With no target to follow, the marker holds a fixed position. That is why moving the bomb to
    // (5, 0, 5) below leaves it where it was.
    EXPECT_FALSE(marker->desc.target);
    EXPECT_EQ(marker->desc.effect, engine::MinimapEffect::Pulse);
    EXPECT_FLOAT_EQ(marker->desc.size, 30);
    EXPECT_FLOAT_EQ(marker->offscreenSize, 30);
    EXPECT_FLOAT_EQ(marker->circleRadius, 8);  // given when the countdown starts
    m.lm->bomb->transform().setPosition({5, 0, 5});
    m.s.h.step(2);
    EXPECT_EQ(marker->worldPosition(), Vec3(0, 0.5f, 30));
    EXPECT_EQ(m.lm->miniMap->target.get(), &m.player->transform());
}

// The briefing names the controls of the input in use: the buttons on a phone, the keys on a
// desktop, a pad's buttons; an input without a message of its own reads the touch one.
TEST(MissionStartUp, TheBriefingNamesTheControlsOfTheInputInUse) {
    struct Case {
        engine::InputDevice device;
        bool keysMessage;
        const char* shown;
    } cases[] = {{engine::InputDevice::Touch, true, "Hold DEFUSE."},
                 {engine::InputDevice::Keyboard, true, "Hold E."},
                 {engine::InputDevice::Mouse, true, "Hold E."},
                 {engine::InputDevice::Pad, true, "Hold Y."},
                 {engine::InputDevice::Keyboard, false, "Hold DEFUSE."}};
    for (const Case& c : cases) {
        SCOPED_TRACE(engine::inputDeviceName(c.device));
        Mission m;
        m.manager["startingInfoMsg"] = "Hold DEFUSE.";
        if (c.keysMessage) {
            m.manager["startingInfoMsgKeys"] = "Hold E.";
            m.manager["startingInfoMsgPad"] = "Hold Y.";
        }
        m.s.input().setActiveInput(c.device);
        m.build();
        game::PopupHandler* popup = nullptr;
        for (int i = 0; i < 60 * 4 && !popup; ++i) {
            m.s.h.step(1);
            popup = m.s.h.world().findComponent<game::PopupHandler>();
        }
        ASSERT_TRUE(popup);
        EXPECT_EQ(popup->msgTxt->text, c.shown);
    }
}

TEST(MissionStartUp, TheBriefingComesOnceHalfASecondAfterTheIntroAndIsMarkedShownAtOnce) {
    Mission m;
    m.build();
    // Looks the popup up afresh on each call, since it is gone once answered and a kept pointer
    // would outlive it.
    auto popup = [&] { return m.s.h.world().findComponent<game::PopupHandler>(); };
    // Stops just short of the briefing. The loop below then goes frame by frame, so the checks see
    // the very frame it appears.
    m.s.h.stepSeconds(2.4f);
    EXPECT_FALSE(popup());
    EXPECT_FALSE(m.prefs().getInt("StartPopupShown"));
    // The frame it comes up: on screen, the game frozen, the preference already written.
    for (int i = 0; i < 12 && !popup(); ++i) m.s.h.step(1);
    ASSERT_TRUE(popup());
    EXPECT_EQ(m.timeScale(), 0);
    EXPECT_EQ(m.prefs().getInt("StartPopupShown"), 1);
    // The countdown routine is already running behind the briefing; the zero time scale is what
    // holds it at its full 60.
    EXPECT_TRUE(m.lm->isRoutineRunning(m.lm->bombTimerCo));
    EXPECT_EQ(popup()->headingTxt->text, "BRIEFING");
    EXPECT_EQ(popup()->positiveBtnTxt->text, "GOT IT");
    EXPECT_FALSE(popup()->negativeBtn->gameObject().activeSelf());
    // Frozen: the countdown stays full while the briefing is read.
    m.s.h.step(1);
    m.s.h.stepSeconds(1);
    EXPECT_EQ(m.timerShown(), "60");
    // The pause button under the briefing would leave the game frozen once it is answered.
    m.ui->PauseBtn_OnClick();
    EXPECT_FALSE(m.ui->pauseScreen->activeSelf());
    // Raising the click event answers the briefing without a pointer; one frame then passes before
    // the clock and the popup are checked.
    popup()->positiveBtn->onClick.raise();
    m.s.h.step(1);
    EXPECT_EQ(m.timeScale(), 1);
    EXPECT_FALSE(popup());
    m.ui->PauseBtn_OnClick();  // now it pauses
    EXPECT_EQ(m.timeScale(), 0);
    EXPECT_TRUE(m.ui->pauseScreen->activeSelf());
}

TEST(MissionStartUp, ASecondMissionGoesStraightToTheWeaponAndTheCountdown) {
    Mission m;
    m.start();
    EXPECT_FALSE(m.s.h.world().findComponent<game::PopupHandler>());
    EXPECT_TRUE(m.lm->isRoutineRunning(m.lm->bombTimerCo));
    EXPECT_EQ(m.timeScale(), 1);
    m.s.h.stepSeconds(1.5f);
    // The countdown was already running when start() returned, so after 1.5 more seconds at most
    // 58.5 of its 60 are left.
    EXPECT_EQ(m.timerShown(), "58");
    m.s.h.stepSeconds(0.5f);  // the switch's put-away
    EXPECT_EQ(m.lm->playerWeaponsComponent->CurrentWeaponBehaviorComponent.get(), m.lm->primaryWB.get());
}

TEST(MissionStartUp, TheInputWaitsForTheIntroAndHoldingADirectionSprints) {
    Mission m;
    m.prefs().setInt("StartPopupShown", 1);
    // Uses build() and not start(), which would step past the intro before the disabled input
    // could be seen.
    m.build();
    m.s.h.step(1);
    EXPECT_FALSE(m.input()->enabled());
    m.s.h.stepSeconds(2.1f);
    EXPECT_TRUE(m.input()->enabled());
    // The manager's rule runs after the walker has read this frame's input: holding forward
    // leaves sprint set; letting go leaves it to the walker, which ends it.
    m.s.input().queueKey("W", true);
    m.s.h.step(2);
    EXPECT_TRUE(m.input()->forwardHold);
    EXPECT_TRUE(m.walker()->sprintActive);
    m.s.input().queueKey("W", false);
    m.s.h.step(2);
    EXPECT_FALSE(m.input()->forwardHold);
}

// Reads the walker's sprint in the tick pass between the mission manager's rule (the manager
// ticks first: the scene made it) and the walker's own tick (the player is made at the manager's
// creation, after every scene component).
struct SprintProbe : engine::Component {
    bool seen = false;
    void onTick() override {
        if (auto* w = world().findComponent<game::FPSRigidBodyWalker>()) seen = w->sprintActive;
    }
};

// The sprint rule: holding any of the four directions, by key or arrow, sets the walker's sprint;
// the walker keeps it only while the player moves forward and drops it in the same frame for
// back and sideways.
TEST(MissionStartUp, HoldingAnyDirectionSetsSprintAndOnlyForwardKeepsIt) {
    static bool registered = false;
    if (!registered) {
        engine::TypeRegistry::instance().add<SprintProbe>("SprintProbe");
        registered = true;
    }
    struct Case {
        const char* key;
        bool kept;  // sprinting at the end of the frame
    };
    const Case cases[] = {{"W", true},     {"Up", true},    {"S", false},    {"Down", false},
                          {"A", false},    {"Left", false}, {"D", false},    {"Right", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        Mission m;
        m.prefs().setInt("StartPopupShown", 1);
        m.extraObjects.push_back({{"name", "Probe"}, {"components", {{{"type", "SprintProbe"}}}}});
        m.build();
        m.s.h.stepSeconds(2.2f);  // the input is on after the intro
        ASSERT_TRUE(m.input()->enabled());
        auto* probe = m.s.h.find<SprintProbe>("Probe");
        ASSERT_NE(probe, nullptr);
        m.s.h.step(1);
        EXPECT_FALSE(probe->seen) << "nothing held";
        m.s.input().queueKey(c.key, true);
        m.s.h.step(2);
        EXPECT_TRUE(probe->seen) << "the rule sets the sprint";
        EXPECT_EQ(m.walker()->sprintActive, c.kept);
    }
}

// A catalogue damage no int holds arms the weapon with the largest int, not an undefined one.
TEST(MissionWeapons, ADamageBeyondTheIntRangeArmsTheLargestInt) {
    Mission m;
    m.prefs().setInt("StartPopupShown", 1);
    m.build();
    auto strong = std::make_shared<game::Weapon>(*m.lm->primaryWeapon);
    strong->damage = 1e30f;
    m.lm->primaryWeapon = strong;
    m.s.h.step(1);  // the first frame arms
    ASSERT_TRUE(m.lm->primaryWB);
    EXPECT_EQ(m.lm->primaryWB->damage, std::numeric_limits<int>::max());
}

TEST(MissionWeapons, ThePlayerCarriesTheSelectionAndTheSecondaryWithTheCatalogueNumbers) {
    Mission m;
    m.prefs().setString("SelectedWeapon", "Shotgun");
    m.prefs().setInt("HasWeaponNumberShotgun", 1);
    m.prefs().setFloat("AimSensitivity", 0.5f);
    m.prefs().setInt("StartPopupShown", 1);
    m.build();
    // A catalogue weapon with a fractional damage, in place of the shipped one.
    auto shotgun = std::make_shared<game::Weapon>(*m.lm->primaryWeapon);
    shotgun->damage = 37.9f;
    shotgun->magazineSize = 30;
    shotgun->ammo = 90;
    m.lm->primaryWeapon = shotgun;
    m.s.h.step(1);  // the first frame arms
    // The magazine and reserve shown are the ones in hand, not the last one armed.
    game::WeaponBehavior* inHand = m.lm->playerWeaponsComponent->CurrentWeaponBehaviorComponent.get();
    ASSERT_TRUE(inHand);
    EXPECT_EQ(m.ammoText(), std::to_string(inHand->BulletsLeft()) + " / " + std::to_string(inHand->Ammo()));

    int owned = 0;
    for (const auto& slot : m.lm->playerWeaponsComponent->weaponOrder)
        if (slot && slot->component<game::WeaponBehavior>()->haveWeapon) ++owned;
    EXPECT_EQ(owned, 2);
    game::WeaponBehavior* primary = m.lm->primaryWB.get();
    ASSERT_TRUE(primary);
    EXPECT_EQ(primary->gameObject().name(), "Shotgun");
    EXPECT_TRUE(primary->haveWeapon);
    EXPECT_EQ(primary->damage, 37);
    EXPECT_EQ(primary->bulletsPerClip, 30);
    EXPECT_EQ(primary->Ammo(), 90);
    EXPECT_EQ(m.lm->secondaryWB->gameObject().name(), "Pistol");
    EXPECT_TRUE(m.lm->secondaryWB->haveWeapon);
    EXPECT_FLOAT_EQ(m.player->MouseLookComponent->touchSensitivity, 0.5f);

    m.s.h.stepSeconds(2.5f);  // the switch to the selection, reported
    EXPECT_EQ(m.ammoText(), "30 / 90");  // the magazine beside the reserve
    // The first shot tops the reserve up to the weapon's own maximum.
    ASSERT_EQ(m.lm->playerWeaponsComponent->CurrentWeaponBehaviorComponent.get(), primary);
    primary->FireStep();
    EXPECT_EQ(primary->Ammo(), primary->maxAmmo);
    EXPECT_EQ(m.ammoText(), "29 / " + std::to_string(primary->maxAmmo));
}

TEST(MissionWeapons, ARefillNeverCutsAReserveAboveTheWeaponsMaximum) {
    Mission m;
    m.start();
    game::WeaponBehavior* primary = m.lm->primaryWB.get();
    ASSERT_TRUE(primary);
    // Set after start(), since arming writes the weapon's numbers. With a maximum of 10 and a
    // reserve of 90, a refill that simply assigned the maximum would drop the reserve to 10.
    primary->maxAmmo = 10;
    primary->SetAmmo(90);
    m.s.h.stepSeconds(0.5f);
    primary->FireStep();
    EXPECT_EQ(primary->Ammo(), 90);
}

TEST(MissionWeapons, AnUnknownSelectionFallsBackToTheDefaultThenTheFirstWeapon) {
    game::WeaponsInfo info;
    auto add = [&](const char* name, bool secondary) {
        auto w = std::make_shared<game::Weapon>();
        w->weaponName = name;
        w->isSecondary = secondary;
        info.weapons.push_back(w);
    };
    // The secondary goes first on purpose: when neither name matches, the answer must be SMG, so
    // falling back to the first weapon has to skip the Pistol.
    add("Pistol", true);
    add("SMG", false);
    add("Shotgun", false);
    struct Case {
        const char *selected, *fallback, *armed;
    } cases[] = {{"Shotgun", "SMG", "Shotgun"}, {"Laser", "Shotgun", "Shotgun"}, {"Laser", "", "SMG"},
                 {"", "Blaster", "SMG"}, {"shotgun", "", "SMG"}};  // names compare exactly
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.selected) + " / " + c.fallback);
        // PrimaryFor is static and works on the catalogue alone, so no scene is needed. For
        // "Laser" with fallback "Shotgun", the first name misses and the second matches.
        game::WeaponRef w = game::LevelManager::PrimaryFor(info, c.selected, c.fallback);
        ASSERT_TRUE(w);
        EXPECT_EQ(w->weaponName, c.armed);
    }
    game::WeaponsInfo sideArmsOnly;
    // With only a secondary in the catalogue, it is still returned rather than nothing; only an
    // empty catalogue gives a null weapon.
    sideArmsOnly.weapons = {info.weapons[0]};
    EXPECT_EQ(game::LevelManager::PrimaryFor(sideArmsOnly, "Laser", "")->weaponName, "Pistol");
    EXPECT_FALSE(game::LevelManager::PrimaryFor(game::WeaponsInfo(), "SMG", "SMG"));
}

TEST(MissionWeapons, AMissionWithAnUnknownSelectionArmsTheDefaultAndSaysSoOnce) {
    Mission m;
    m.prefs().setString("SelectedWeapon", "Laser");
    m.start();
    ASSERT_TRUE(m.lm->primaryWB);
    // SMG is the defaultWeapon that the fixture's scene gives its Prefs component.
    EXPECT_EQ(m.lm->primaryWB->gameObject().name(), "SMG");
    EXPECT_TRUE(m.lm->primaryWB->haveWeapon);
    int said = 0;
    // Each line containing the message adds one, so a warning repeated on later frames would fail
    // the count.
    for (const auto& l : m.s.h.log().lines()) said += l.text.find("'Laser' is not in the catalogue") != std::string::npos;
    EXPECT_EQ(said, 1);
    m.s.h.stepSeconds(0.5f);
    EXPECT_EQ(m.lm->playerWeaponsComponent->CurrentWeaponBehaviorComponent.get(), m.lm->primaryWB.get());
}

TEST(MissionWeapons, WithoutASecondaryThePlayerCarriesThePrimaryAlone) {
    Mission m;
    m.prefs().setInt("StartPopupShown", 1);
    m.build();
    // Cleared after build() and before any step, because the first frame does the arming. Both the
    // catalogue entry and its behavior are dropped, so neither can hand the player a second
    // weapon.
    m.lm->secondaryWeapon = nullptr;  // as from a catalogue without one
    m.lm->secondaryWB = nullptr;
    m.s.h.stepSeconds(2.5f);
    int owned = 0;
    for (const auto& slot : m.lm->playerWeaponsComponent->weaponOrder)
        if (slot && slot->component<game::WeaponBehavior>()->haveWeapon) ++owned;
    EXPECT_EQ(owned, 1);
    EXPECT_TRUE(m.lm->primaryWB->haveWeapon);
    // The running countdown shows that start-up went through to its end with no secondary to arm.
    EXPECT_TRUE(m.lm->isRoutineRunning(m.lm->bombTimerCo));
}

}  // namespace
