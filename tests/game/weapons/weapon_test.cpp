// Weapon counts and events, fire timing, reloads, and weapon selection.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "engine/physics/box_collider.h"
#include "game/player/controls.h"
#include "game/player/fps_player.h"
#include "game/player/fps_rigidbody_walker.h"
#include "game/weapons/player_weapons.h"
#include "game/weapons/weapon_behavior.h"
#include "tests/game/player/combat_fixture.h"

using namespace combat_test;
using game::PlayerWeapons;
using game::WeaponBehavior;

namespace {

// Builds a weapon on a bare object, with no player or inventory around it, so the tests drive
// FireStep and Reload directly. The counts are set after addComponent, replacing whatever creation
// left in them. The reference points into the world of w, so use it only while w lives.
WeaponBehavior& makeWeapon(CombatWorld& w, int bullets, int ammo, bool doReload) {
    engine::GameObject& go = w.h.world().createObject("Weapon");
    auto& wb = go.addComponent<WeaponBehavior>();
    wb.doReload = doReload;
    wb.bulletsLeft = bullets;
    wb.ammo = ammo;
    return wb;
}

// The four events share one Recorder, so rec.events gives their order relative to each other, not
// merely which were raised. Subscribe before the step under test, or its events are missed.
void record(WeaponBehavior& wb, Recorder& rec) {
    wb.AmmoChanged.subscribe(rec.add("AmmoChanged"));
    wb.BulletsChanged.subscribe(rec.add("BulletsChanged"));
    wb.Fired.subscribe(rec.add("Fired"));
    wb.AmmoFinished.subscribe(rec.add("AmmoFinished"));
}

// One row of the firing table: the counts before a single FireStep and the exact event sequence it
// must raise. An empty expected list means the step is silent.
struct FireCase {
    const char* name;
    int bullets, ammo;
    bool doReload;
    // Adds a Fired handler that sets the reserve to maxAmmo in the middle of the firing step.
    bool refillOnFired;
    std::vector<std::string> expected;
};

class FireEvents : public ::testing::TestWithParam<FireCase> {};

TEST_P(FireEvents, OneFiringStep) {
    const FireCase& c = GetParam();
    CombatWorld w;
    WeaponBehavior& wb = makeWeapon(w, c.bullets, c.ammo, c.doReload);
    Recorder rec;
    record(wb, rec);
    // Subscribed after the recorder, so "Fired" is logged before the "AmmoChanged" that SetAmmo
    // raises from inside this handler.
    if (c.refillOnFired) wb.Fired.subscribe([](WeaponBehavior* s) { s->SetAmmo(s->maxAmmo); });
    wb.FireStep();
    EXPECT_EQ(rec.events, c.expected);
}

// With doReload a shot draws on the magazine and raises BulletsChanged; without it the shot draws
// on the reserve and raises AmmoChanged. Emptiness is judged after the Fired handlers have run:
// with 1 bullet and no reserve the step ends in AmmoFinished, but a refill during Fired suppresses
// it. Rounds in the other count do not help: 0 in the magazine with 30 in reserve fires nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, FireEvents,
    ::testing::Values(
        FireCase{"LastBulletEmptyReserve", 1, 0, true, false, {"BulletsChanged", "Fired", "AmmoFinished"}},
        FireCase{"FiredHandlerRefills", 1, 0, true, true, {"BulletsChanged", "Fired", "AmmoChanged"}},
        FireCase{"BulletsLeftInMagazine", 5, 0, true, false, {"BulletsChanged", "Fired"}},
        FireCase{"NoMagazineLastRound", 0, 1, false, false, {"AmmoChanged", "Fired", "AmmoFinished"}},
        FireCase{"EmptyMagazineCannotFire", 0, 30, true, false, {}},
        FireCase{"EmptyReserveCannotFire", 3, 0, false, false, {}}),
    [](const auto& p) { return std::string(p.param.name); });

// Fired follows the firing step, not the bullet. The second step comes one frame after the first,
// well inside the 0.5 s interval, so the magazine stays at 29 while Fired has been raised twice.
// Once the interval has passed, the third step spends a bullet, leaving 28.
TEST(Weapon, FireRateLimitsShotsButEveryStepReportsFired) {
    CombatWorld w;
    WeaponBehavior& wb = makeWeapon(w, 30, 0, true);
    wb.fireRate = 0.5f;
    int fired = 0;
    wb.Fired.subscribe([&](WeaponBehavior*) { ++fired; });
    w.h.step(1);
    wb.FireStep();
    w.h.step(1);
    wb.FireStep();
    EXPECT_EQ(wb.bulletsLeft, 29);
    EXPECT_EQ(fired, 2);
    w.h.stepSeconds(0.5f);
    wb.FireStep();
    EXPECT_EQ(wb.bulletsLeft, 28);
}

TEST(Weapon, SemiAutomaticNeedsTheTriggerReleased) {
    CombatWorld w;
    WeaponBehavior& wb = makeWeapon(w, 10, 0, true);
    wb.semiAuto = true;
    // No interval between shots, so the held trigger is the one thing that can block the second
    // step.
    wb.fireRate = 0;
    wb.semiHeld = false;
    wb.FireStep();
    // Counting starts after the first shot, so the expected 0 concerns the held step alone. Unlike
    // a step blocked by the fire rate, a held one raises no Fired.
    int fired = 0;
    wb.Fired.subscribe([&](WeaponBehavior*) { ++fired; });
    wb.FireStep();  // still held: nothing at all
    EXPECT_EQ(wb.bulletsLeft, 9);
    EXPECT_EQ(fired, 0);
    wb.semiHeld = false;  // released
    wb.FireStep();
    EXPECT_EQ(wb.bulletsLeft, 8);
}

// The magazine has room for 26 and the reserve holds 20, so the whole reserve moves: 4 + 20 = 24.
// The checks at 0.9 s and 1.1 s bracket the 1 s reload time, and the counts must not move before
// it ends.
TEST(Weapon, ReloadMovesReserveIntoMagazineAfterReloadTime) {
    CombatWorld w;
    WeaponBehavior& wb = makeWeapon(w, 4, 20, true);
    wb.bulletsPerClip = 30;
    wb.reloadTime = 1;
    ASSERT_TRUE(wb.Reload());
    EXPECT_FALSE(wb.Reload());  // one at a time
    w.h.stepSeconds(0.9f);
    EXPECT_EQ(wb.bulletsLeft, 4);
    wb.FireStep();  // no shot while reloading
    EXPECT_EQ(wb.bulletsLeft, 4);
    w.h.stepSeconds(0.2f);
    EXPECT_EQ(wb.bulletsLeft, 24);
    EXPECT_EQ(wb.ammo, 0);
    EXPECT_FALSE(wb.reloading);
    // The magazine still has room, 24 of 30, so it is the empty reserve that makes this refuse.
    EXPECT_FALSE(wb.Reload());  // nothing left to load
}

TEST(Weapon, CreationFillsTheMagazine) {
    CombatWorld w;
    w.spawn("Templates/Player/Player");
    auto* pw = w.h.world().findComponent<PlayerWeapons>(true);
    ASSERT_NE(pw, nullptr);
    // Slots 1 to 6 hold the template's weapons, and weaponNumber must equal the slot. Slot 0 is
    // left out, being the place for bare hands.
    for (int i = 1; i <= 6; ++i) {
        WeaponBehavior* wb = pw->WeaponAt(i);
        ASSERT_NE(wb, nullptr) << i;
        EXPECT_EQ(wb->bulletsLeft, wb->bulletsPerClip) << wb->gameObject().name();
        EXPECT_EQ(wb->weaponNumber, i);
    }
    // The array counts from 0 and the slots from 1, so names[0] belongs to slot 1.
    const char* names[] = {"Pistol", "SMG", "Shotgun", "Assault Rifle", "Sniper Rifle", "LMG"};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(pw->WeaponAt(i + 1)->gameObject().name(), names[i]);
}

// A spawned player with weapon 2 in hand. SelectWeapon returns a routine that does its work across
// frames, so tests start it on a component and then step the world past the put-away.
struct SelectFixture : ::testing::Test {
    CombatWorld w;
    PlayerWeapons* pw = nullptr;
    std::vector<int> changes;
    void SetUp() override {
        w.spawn("Templates/Player/Player");
        // A frame runs before the subscription below, so changes holds nothing raised during
        // start-up.
        w.h.step(1);
        pw = w.h.world().findComponent<PlayerWeapons>(true);
        pw->WeaponChanged.subscribe([this](int i) { changes.push_back(i); });
    }
};

TEST_F(SelectFixture, ReportsAfterThePutAway) {
    ASSERT_EQ(pw->CurrentWeapon(), 2);
    pw->startRoutine(pw->SelectWeapon(1, false, false));
    // Still inside the put-away: the old weapon stays active and nothing is reported. By 0.25 s in
    // total the switch is done, so the put-away ends between these two moments.
    w.h.stepSeconds(0.15f);
    EXPECT_TRUE(changes.empty());
    EXPECT_TRUE(pw->weaponOrder[2]->activeSelf());
    w.h.stepSeconds(0.1f);
    EXPECT_EQ(changes, std::vector<int>{1});
    EXPECT_EQ(pw->CurrentWeapon(), 1);
    EXPECT_TRUE(pw->weaponOrder[1]->activeSelf());
    EXPECT_FALSE(pw->weaponOrder[2]->activeSelf());
    EXPECT_EQ(pw->CurrentWeaponBehaviorComponent.get(), pw->WeaponAt(1));
}

// Holding breath under water stops the weapon's firing step with no event, unless the weapon
// may fire there.
TEST_F(SelectFixture, UnderWaterOnlyWeaponsMadeForItFire) {
    WeaponBehavior* wb = pw->CurrentWeaponBehaviorComponent.get();
    ASSERT_NE(wb, nullptr);
    // Set by hand. The test steps no frame afterwards, so only its direct FireStep calls act on
    // the flag.
    pw->FPSPlayerComponent->FPSWalkerComponent->holdingBreath = true;
    Recorder rec;
    record(*wb, rec);
    for (bool fireable : {false, true}) {
        wb->fireableUnderwater = fireable;
        // Cleared on both passes so a held trigger cannot be what stops the step;
        // fireableUnderwater is then the one difference between them.
        wb->semiHeld = false;
        rec.events.clear();
        const int before = wb->bulletsLeft;
        wb->FireStep();
        const std::vector<std::string> expected =
            fireable ? std::vector<std::string>{"BulletsChanged", "Fired"} : std::vector<std::string>{};
        EXPECT_EQ(rec.events, expected) << fireable;
        EXPECT_EQ(wb->bulletsLeft, fireable ? before - 1 : before) << fireable;
    }
}

TEST_F(SelectFixture, RefusesUnownedEmptyAndOutOfRange) {
    // In order: a weapon not owned, the empty slot, and one index past each end of slots 0 to 6.
    // The 0.3 s wait outlasts a normal put-away, so a selection wrongly accepted would show up in
    // changes.
    for (int index : {3, 0, 7, -1}) {
        pw->startRoutine(pw->SelectWeapon(index, false, false));
        w.h.stepSeconds(0.3f);
        EXPECT_TRUE(changes.empty()) << index;
        EXPECT_EQ(pw->CurrentWeapon(), 2) << index;
    }
}

TEST_F(SelectFixture, NonZeroIndexDisownsSlotZero) {
    // Put an owned weapon in slot 0 (bare hands).
    engine::GameObject& hands = w.h.world().createObject("Hands", &pw->transform());
    auto& wb = hands.addComponent<WeaponBehavior>();
    wb.haveWeapon = true;
    pw->weaponOrder[0] = &hands;
    pw->startRoutine(pw->SelectWeapon(1, false, false));
    // Checked before any frame is stepped: startRoutine runs the routine up to its first wait at
    // once, and slot 0 loses its ownership in that part.
    EXPECT_FALSE(wb.haveWeapon);
    w.h.stepSeconds(0.3f);
    EXPECT_FALSE(hands.activeSelf());
    // Slot 0 may always be selected, owned or not.
    pw->startRoutine(pw->SelectWeapon(0, false, false));
    w.h.stepSeconds(0.3f);
    // Only the last entry is compared, because the earlier switch to slot 1 was recorded too.
    EXPECT_EQ(changes.back(), 0);
}

// Every flesh hit of a shot is counted, with or without an effects component to show it.
TEST(Weapon, CountsFleshHitsOfAShot) {
    CombatWorld w;
    WeaponBehavior& wb = makeWeapon(w, 30, 0, true);
    engine::GameObject& body = w.h.world().createObject("Body");
    body.setTag("Flesh");
    auto& col = body.addComponent<engine::BoxCollider>();
    // The hit is filled in by hand, so the count depends on HitObject and the collider's object
    // tag, not on a raycast finding the body.
    engine::RaycastHit hit;
    hit.collider = &col;
    hit.point = {0, 0, 1};
    hit.normal = {0, 0, -1};
    hit.distance = 1;
    wb.HitObject(hit, {0, 0, 1}, false);
    wb.HitObject(hit, {0, 0, 1}, false);
    wb.HitObject(hit, {0, 0, 1}, true);  // the second cast of a shot shows and counts nothing
    EXPECT_EQ(wb.hitCount, 2);
}

// An empty component that serves only to run a routine from an object outside the player, so the
// routine's owner can be switched off, or outlive the player, separately.
struct Runner : engine::Component {};

// A selection that is stopped in its put-away (its owner's object switched off) calls the switch
// off: the weapon in hand fires again and the next selection goes through.
TEST_F(SelectFixture, SelectionStoppedInItsPutAwayLeavesTheWeaponInHandUsable) {
    engine::GameObject& manager = w.h.world().createObject("Manager");
    auto& runner = manager.addComponent<Runner>();
    WeaponBehavior* inHand = pw->CurrentWeaponBehaviorComponent.get();
    runner.startRoutine(pw->SelectWeapon(1, false, false));
    w.h.stepSeconds(0.1f);
    EXPECT_TRUE(pw->switching);
    EXPECT_FALSE(inHand->CanFire());
    manager.setActive(false);
    // No frame is stepped after setActive, so stopping the routine must itself clear switching;
    // otherwise the weapon in hand would stay unable to fire.
    EXPECT_FALSE(pw->switching);
    EXPECT_TRUE(inHand->CanFire());
    // Longer than the remaining put-away, to show that the stopped routine does not finish the
    // switch later.
    w.h.stepSeconds(0.3f);
    EXPECT_TRUE(changes.empty());
    EXPECT_EQ(pw->CurrentWeapon(), 2);
    EXPECT_TRUE(inHand->gameObject().activeSelf());
    pw->startRoutine(pw->SelectWeapon(1, false, false));
    w.h.stepSeconds(0.3f);
    EXPECT_EQ(changes, std::vector<int>{1});
}

// A newer selection overtakes one still in its put-away: only the newer one switches.
TEST_F(SelectFixture, ANewerSelectionOvertakesOneInItsPutAway) {
    pw->startRoutine(pw->SelectWeapon(1, false, false));
    w.h.stepSeconds(0.1f);
    pw->startRoutine(pw->SelectWeapon(2, false, false));
    // At 0.25 s the first selection's wait has run out but the second is only 0.15 s old. The
    // first must neither switch nor clear switching, which now belongs to the second.
    w.h.stepSeconds(0.15f);  // the first one's wait is over
    EXPECT_TRUE(changes.empty());
    EXPECT_TRUE(pw->switching);
    w.h.stepSeconds(0.1f);
    // Weapon 2 was already in hand, yet selecting it again is still reported. Weapon 1 never
    // appears in the list.
    EXPECT_EQ(changes, std::vector<int>{2});
    EXPECT_FALSE(pw->switching);
    EXPECT_FALSE(pw->weaponOrder[1]->activeSelf());
    EXPECT_TRUE(pw->CurrentWeaponBehaviorComponent->CanFire());
}

TEST_F(SelectFixture, DestroyedPlayerEndsASelectionRunByAnotherComponent) {
    engine::GameObject& manager = w.h.world().createObject("Manager");
    auto& runner = manager.addComponent<Runner>();
    runner.startRoutine(pw->SelectWeapon(1, false, false));
    // The weapons hang under Camera Parent, so both objects are destroyed, while the routine lives
    // on in the manager's Runner. From here pw dangles, so the test looks only at its own changes
    // list.
    w.h.world().destroy(*w.h.world().find("Player"));
    w.h.world().destroy(*w.h.world().find("Camera Parent"));
    w.h.stepSeconds(0.3f);  // the routine resumes with the inventory gone
    EXPECT_TRUE(changes.empty());
}

}  // namespace

// A press fires in the frame it lands, whether the player's input state ticks before the weapons
// (as the shipped template has it) or after them: the weapon takes this frame's input itself.
namespace {

// The shipped player template, or one whose weapons come before its input state: the input
// component last on its object and the weapons' subtree first.
std::string playerTemplate(bool inputLast) {
    std::ifstream file(TD_SOURCE_DIR "/data/Templates/Player/Player.json");
    std::stringstream text;
    text << file.rdbuf();
    // Throws if the file could not be read, since empty text is not valid JSON.
    nlohmann::json t = nlohmann::json::parse(text.str());
    if (inputLast) {
        auto& children = t["children"];
        for (auto& child : children)
            if (child["name"] == "FPS Player") {
                auto& comps = child["components"];
                for (auto it = comps.begin(); it != comps.end(); ++it)
                    if ((*it)["type"] == "InputControl") {
                        // Copied before the erase, which destroys the element and invalidates the
                        // iterators; the break then leaves the loop before it is used again.
                        // Components [A, InputControl, B] become [A, B, InputControl].
                        nlohmann::json input = *it;
                        comps.erase(it);
                        comps.push_back(input);
                        break;
                    }
            }
        for (auto it = children.begin(); it != children.end(); ++it)
            if ((*it)["name"] == "Camera Parent") {
                nlohmann::json look = *it;
                children.erase(it);
                // Moves the weapons' subtree ahead of FPS Player, so together with the move above
                // the weapons come before the input state.
                children.insert(children.begin(), look);
                break;
            }
    }
    return t.dump();
}

}  // namespace

TEST(InputOrder, APressFiresInTheFrameItLandsWhateverTheTemplatesOrder) {
    enum Press { Key, Button };
    for (bool inputLast : {false, true}) {
        for (Press press : {Key, Button}) {
            SCOPED_TRACE(std::string(inputLast ? "weapons first" : "shipped order") +
                         (press == Key ? ", the fire key" : ", the fire button"));
            // A fresh world for each of the four combinations, so no press or shot carries over
            // from the one before.
            CombatWorld w;
            w.floor();
            auto& panel = w.h.world().createObject("Controls").addComponent<game::Controls>();
            auto t = w.h.templateFromJson(playerTemplate(inputLast), "Player.json");
            ASSERT_TRUE(t);
            w.h.instantiate(*t, {0, 1, 0}, engine::Quat(1, 0, 0, 0));
            w.h.step(10);
            auto* fps = w.h.world().find("FPS Player")->component<game::FPSPlayer>();
            game::WeaponBehavior* weapon = game::PlayerWeapons::Of(*fps)->CurrentWeaponBehaviorComponent.get();
            ASSERT_NE(weapon, nullptr);
            // Taken after the ten settling frames, so the check measures only the frame of the
            // press.
            const int before = weapon->shotsFired;
            // The key goes through the input queue and is picked up by the next step, while the
            // button's handler is called directly on the panel. The two reach the weapon by
            // different paths, so both are tried.
            if (press == Key) w.input().queueKey("Left Ctrl", true);
            else panel.FireBtn_OnPinterDown();
            // Exactly one frame: a weapon that acted on the previous frame's input would still
            // show the old count here.
            w.h.step(1);
            EXPECT_EQ(weapon->shotsFired, before + 1);
        }
    }
}
