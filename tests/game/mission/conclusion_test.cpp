// The end of a mission: one conclusion whatever happens after it, the stored rewards of a
// cleared mission and what its clear screen counts, the fail screens with their reasons.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "engine/platform/ads.h"
#include "engine/ui/text.h"
#include "game/hud/level_clear_screen.h"
#include "game/hud/level_fail_screen.h"
#include "game/npc/ai.h"
#include "game/weapons/player_weapons.h"
#include "game/weapons/weapon_behavior.h"
#include "tests/game/mission/mission_fixture.h"

namespace {

using mission_test::Conclusion;
using mission_test::Mission;

// Holds the defuse button until the bomb is defused.
void defuse(Mission& m) {
    m.pressDefuse();
    // Steps single frames so that it returns on the very frame of the conclusion, before any of
    // the wait for the clear screen is used up. The limit of 600 frames, ten seconds at 60 a
    // second, keeps a defusal that never ends from hanging the run; reaching it reports nothing
    // here, so the caller's own checks have to notice.
    for (int i = 0; i < 600 && !m.lm->missionConcluded; ++i) m.s.h.step(1);
}

std::string text(const engine::Handle<engine::Text>& t) { return t ? t->text : "<none>"; }

// Null as long as no such screen exists; the tests use that to check that a screen has not come up
// too early.
game::LevelClearScreen* clearScreen(Mission& m) { return m.s.h.world().findComponent<game::LevelClearScreen>(true); }
game::LevelFailScreen* failScreen(Mission& m) { return m.s.h.world().findComponent<game::LevelFailScreen>(true); }

TEST(MissionConclusion, OnlyTheFirstConclusionCounts) {
    Mission m;
    m.start();
    m.record();
    // All three calls come within one frame. The last is a success, so the test also rules out a
    // failed mission turning into a cleared one.
    m.lm->ConcludeMission(false, Conclusion::PLAYER_DIED);
    m.lm->ConcludeMission(false, Conclusion::BOMB_EXPLODED);
    m.lm->ConcludeMission(true, Conclusion::BOMB_DEFUSED);
    EXPECT_EQ(m.failed, std::vector<Conclusion>{Conclusion::PLAYER_DIED});
    EXPECT_TRUE(m.cleared.empty());
}

TEST(MissionConclusion, ClearingMissionFourStoresTheRewardsAndTheScreenCountsThem) {
    Mission m;
    m.prefs().setInt("CurrentLevel", 4);
    m.prefs().setInt("Cash", 1000);
    m.start();
    // Set directly, with no kill taking place: the screen's counts must therefore be worked back
    // from the cash, 300 at 100 a kill being 3 kills and 50 at 50 a headshot being 1.
    m.lm->killCash = 300;  // three kills at 100, as the waves credit them
    m.lm->headshotCash = 50;
    defuse(m);
    // Stored at once, before the screen.
    EXPECT_EQ(m.prefs().getInt("CurrentLevel"), 5);
    // 1000 + 300 + 50, stored before a single further frame has run.
    EXPECT_EQ(m.prefs().getInt("Cash"), 1350);
    EXPECT_FALSE(clearScreen(m));
    // The advert record is reached through a shared instance, so only the difference from this
    // moment is compared, not an absolute number.
    const int adsBefore = engine::Ads::instance().record().interstitials;

    // Three frames past the one-second wait between the conclusion and the screen.
    m.s.h.stepSeconds(1.05f);
    game::LevelClearScreen* screen = clearScreen(m);
    ASSERT_TRUE(screen);
    EXPECT_EQ(m.timeScale(), 0);
    EXPECT_FALSE(m.ui->gameObject().activeSelf());
    EXPECT_EQ(engine::Ads::instance().record().interstitials, adsBefore + 1);
    // Still the cash from before the mission, although 1350 is already stored: the count-up has to
    // start from the old total.
    EXPECT_EQ(text(screen->totalCashTxt), "1000");
    EXPECT_EQ(text(screen->killsTxt), "KILLS (3)");
    EXPECT_EQ(text(screen->headshotsTxt), "HEADSHOTS (1)");
    m.ui->PauseBtn_OnClick();  // the result screen owns the frozen clock
    EXPECT_FALSE(m.ui->pauseScreen->activeSelf());
    m.s.h.stepSeconds(5);  // the count-up, in real time
    EXPECT_EQ(text(screen->killsCashTxt), "300");
    EXPECT_EQ(text(screen->headshotsCashTxt), "50");
    EXPECT_EQ(text(screen->totalCashTxt), "1350");
}

// The total's count-up starts from the cash held before the mission, kill and headshot cash both
// taken off, and climbs smoothly to the new total: no jump by the headshot cash at its start.
TEST(MissionConclusion, TheTotalCountsUpFromTheOldCashWhenHeadshotsPayToo) {
    Mission m;
    m.prefs().setInt("Cash", 1000);
    m.start();
    m.lm->killCash = 300;
    m.lm->headshotCash = 250;
    defuse(m);
    m.s.h.stepSeconds(1.05f);
    game::LevelClearScreen* screen = clearScreen(m);
    ASSERT_TRUE(screen);
    std::vector<int> shown;
    for (int i = 0; i < 400 && text(screen->totalCashTxt) != "1550"; ++i) {
        const int v = std::stoi(text(screen->totalCashTxt));
        if (shown.empty() || shown.back() != v) shown.push_back(v);
        m.s.h.step(1);
    }
    EXPECT_EQ(text(screen->totalCashTxt), "1550");
    ASSERT_GE(shown.size(), 3u);
    EXPECT_EQ(shown.front(), 1000);
    for (size_t i = 1; i < shown.size(); ++i) {
        EXPECT_GT(shown[i], shown[i - 1]);
        EXPECT_LE(shown[i] - shown[i - 1], 20) << "a jump from " << shown[i - 1] << " to " << shown[i];
    }
}

// Cash and the mission number stop at the top of the int range: a win stores the largest int,
// never a wrapped negative sum; the headshot cash a mission gathers stops there too.
TEST(MissionConclusion, AWinAtTheTopOfTheIntRangeKeepsCashAndMissionThere) {
    constexpr int kMax = std::numeric_limits<int>::max();
    struct Case {
        int level, cash, killCash, headshotCash;
        int level2, cash2;  // stored after the win
    };
    const Case cases[] = {
        {4, 2147483600, 300, 450, 5, kMax},
        {kMax, 1000, 300, 50, kMax, 1350},
        {kMax, kMax, kMax, kMax, kMax, kMax},
        {3, -2147483000, 700, 0, 4, -2147482300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.level) + ", " + std::to_string(c.cash));
        Mission m;
        m.prefs().setInt("CurrentLevel", c.level);
        m.prefs().setInt("Cash", c.cash);
        m.start();
        m.lm->killCash = c.killCash;
        m.lm->headshotCash = c.headshotCash;
        defuse(m);
        EXPECT_EQ(m.prefs().getInt("CurrentLevel"), c.level2);
        EXPECT_EQ(m.prefs().getInt("Cash"), c.cash2);
    }
    Mission m;
    m.manager["cashPerHeadshot"] = kMax;
    m.start();
    m.lm->headshotCash = kMax - 5;
    engine::GameObject& npc = m.s.h.world().createObject("Soldier");
    npc.setActive(false);
    game::AI& ai = npc.addComponent<game::AI>();
    ai.role.factionNum = game::Faction::Hostile;
    m.player->ReportHeadshotDelivery(&ai);
    EXPECT_EQ(m.lm->headshotCash, kMax);
}

TEST(MissionConclusion, CashEarnedAfterTheConclusionIsNeitherShownNorStored) {
    Mission m;
    m.prefs().setInt("Cash", 200);
    m.start();
    m.lm->killCash = 100;
    defuse(m);
    m.lm->killCash += 100;  // a soldier of a wave dies in the second before the screen
    engine::GameObject& npc = m.s.h.world().createObject("Late Soldier");
    npc.setActive(false);
    game::AI& ai = npc.addComponent<game::AI>();
    ai.role.factionNum = game::Faction::Hostile;
    m.player->ReportHeadshotDelivery(&ai);
    m.s.h.world().destroyImmediate(npc);
    m.s.h.stepSeconds(5);
    EXPECT_EQ(m.prefs().getInt("Cash"), 300);
    game::LevelClearScreen* screen = clearScreen(m);
    ASSERT_TRUE(screen);
    EXPECT_EQ(text(screen->killsTxt), "KILLS (1)");
    EXPECT_EQ(text(screen->headshotsTxt), "HEADSHOTS (0)");
    EXPECT_EQ(text(screen->totalCashTxt), "300");
}

TEST(MissionConclusion, BonusesSwitchedOffCountNothingAndDoNotBreakTheClearScreen) {
    Mission m;
    // With a bonus of 0 the number of kills can't be had by dividing the cash by it; the screen
    // must still come up and show 0.
    m.manager["cashPerKill"] = 0;
    m.manager["cashPerHeadshot"] = 0;
    m.start();
    defuse(m);
    m.s.h.stepSeconds(3);
    game::LevelClearScreen* screen = clearScreen(m);
    ASSERT_TRUE(screen);
    EXPECT_EQ(text(screen->killsTxt), "KILLS (0)");
    EXPECT_EQ(text(screen->headshotsTxt), "HEADSHOTS (0)");
}

TEST(MissionConclusion, OnlyHeadshotsOnHostileSoldiersPay) {
    Mission m;
    m.start();
    for (int faction : {2, 1, 3, 2}) {
        engine::GameObject& npc = m.s.h.world().createObject("Soldier");
        npc.setActive(false);  // a soldier's record only: no behaviour
        game::AI& ai = npc.addComponent<game::AI>();
        ai.role.factionNum = game::Faction(faction);
        m.player->ReportHeadshotDelivery(&ai);
        m.s.h.world().destroyImmediate(npc);
    }
    EXPECT_EQ(m.lm->headshotCash, 100);
}

TEST(MissionFailure, DyingAndThenTheBombExplodingShowsTheDeath) {
    Mission m;
    m.manager["maxTimeForBombExplosion"] = 1.0;
    m.manager["minTimeForBombExplosion"] = 1.0;
    m.prefs().setInt("Cash", 500);
    m.start();
    m.record();
    m.player->ApplyDamage(1000);
    m.s.h.stepSeconds(1.5f);  // the bomb goes off within the two seconds before the screen
    EXPECT_FALSE(failScreen(m));
    // Now 2.1 s after the death, just past its two-second wait. The bomb's own wait would end only
    // about a second later, so a screen here can only come from the death.
    m.s.h.stepSeconds(0.6f);
    game::LevelFailScreen* screen = failScreen(m);
    ASSERT_TRUE(screen);
    EXPECT_EQ(text(screen->reasonTxt), "You were killed by the enemies!");
    EXPECT_EQ(m.failed, std::vector<Conclusion>{Conclusion::PLAYER_DIED});
    EXPECT_EQ(m.timeScale(), 0);
    // The default of 1 covers a mission number that was never stored; a failure must neither
    // advance it nor touch the cash.
    EXPECT_EQ(m.prefs().getInt("CurrentLevel", 1), 1);
    EXPECT_EQ(m.prefs().getInt("Cash"), 500);
}

TEST(MissionFailure, RunningOutOfAmmunitionShowsTheScreenOnTheNextFrameWithAReason) {
    Mission m;
    m.start();
    m.s.h.stepSeconds(0.5f);  // the selected weapon in hand
    game::WeaponBehavior* weapon = m.lm->primaryWB.get();
    // Makes sure that the weapon emptied below is the one in the player's hand.
    ASSERT_EQ(m.lm->playerWeaponsComponent->CurrentWeaponBehaviorComponent.get(), weapon);
    weapon->maxAmmo = 0;
    weapon->SetAmmo(0);
    // One round loaded and none in reserve: the single shot below uses up the last one, and the
    // mission must conclude inside that call, before any frame is stepped.
    weapon->SetBulletsLeft(1);
    weapon->FireStep();
    EXPECT_TRUE(m.lm->missionConcluded);
    EXPECT_FALSE(failScreen(m));
    m.s.h.step(1);
    game::LevelFailScreen* screen = failScreen(m);
    ASSERT_TRUE(screen);
    EXPECT_EQ(text(screen->reasonTxt), "You ran out of ammunition!");
    EXPECT_EQ(m.timeScale(), 0);
}

TEST(MissionFailure, TheBombExplodingShowsItsReasonTwoSecondsLater) {
    Mission m;
    m.manager["maxTimeForBombExplosion"] = 1.0;
    m.manager["minTimeForBombExplosion"] = 1.0;
    m.start();
    m.s.h.stepSeconds(1.1f);
    EXPECT_TRUE(m.lm->missionConcluded);
    // About 2.9 s in, with the explosion at 1 s and the screen due at 3 s; the next 0.3 s carries
    // the test past it.
    m.s.h.stepSeconds(1.8f);
    EXPECT_FALSE(failScreen(m));
    m.s.h.stepSeconds(0.3f);
    ASSERT_TRUE(failScreen(m));
    EXPECT_EQ(text(failScreen(m)->reasonTxt), "The bomb exploded!");
}

}  // namespace
