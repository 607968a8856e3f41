// Rewarded coins in the shop: a video watched to the end grants the coins with its dialog and
// refreshes the screen; a video not completed changes nothing; no video ready says so; and a
// video that answers after the shop is gone still credits the coins.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/log.h"
#include "tests/game/shop/shop_fixture.h"

namespace {

engine::HeadlessAds& headlessAds() { return dynamic_cast<engine::HeadlessAds&>(engine::Ads::instance()); }

class RewardedCoins : public ::testing::Test, protected shoptest::ShopScene {
protected:
    void SetUp() override { ASSERT_TRUE(s.loaded); }

    // The dialog's answer buttons: one centred "OK", nothing else.
    void expectOneCentredOk(game::PopupHandler& p) {
        EXPECT_TRUE(shown(p.positiveBtn));
        EXPECT_EQ(p.positiveBtnTxt->text, "OK");
        EXPECT_EQ(p.positiveBtn->component<engine::RectTransform>()->anchoredPosition.x, 0.f);
        EXPECT_FALSE(shown(p.negativeBtn));
        EXPECT_FALSE(shown(p.closeBtn));
    }
};

TEST_F(RewardedCoins, AWatchedVideoGrantsTheCoinsWithADialog) {
    store().setInt("Cash", 100);
    auto& shop = open();
    shop.coinsPerVideo = 25;
    tap(*s.world().findPath("Canvas/TopBar/GetCoinsBtn"));
    EXPECT_EQ(prefs().CurrentCash(), 125);
    EXPECT_EQ(cashLabel(), "125");
    EXPECT_TRUE(s.h.log().contains("Closed rewarded from: headless -> Completed True"));
    game::PopupHandler* p = dialog();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->headingTxt->text, "+25 COINS");
    EXPECT_EQ(p->msgTxt->text, "You have received 25 COINS");
    expectOneCentredOk(*p);

    tap(p->positiveBtn);
    EXPECT_EQ(dialog(), nullptr) << "OK closes it";
    EXPECT_EQ(prefs().CurrentCash(), 125) << "one grant per video";
}

TEST_F(RewardedCoins, AGrantAtTheTopOfTheIntRangeKeepsTheCashThere) {
    store().setInt("Cash", 2147483640);
    auto& shop = open();
    shop.coinsPerVideo = 25;
    tap(*s.world().findPath("Canvas/TopBar/GetCoinsBtn"));
    EXPECT_EQ(prefs().CurrentCash(), 2147483647);
    EXPECT_EQ(cashLabel(), "2147483647");
}

TEST_F(RewardedCoins, AVideoNotCompletedChangesNothing) {
    store().setInt("Cash", 100);
    auto& shop = open();
    headlessAds().setRewardedCompletes(false);
    shop.GetCoinsBtn_OnClick();
    EXPECT_EQ(engine::Ads::instance().record().rewardedShown, 1);
    EXPECT_TRUE(s.h.log().contains("Closed rewarded from: headless -> Completed False"));
    EXPECT_EQ(prefs().CurrentCash(), 100);
    EXPECT_EQ(cashLabel(), "100");
    EXPECT_EQ(dialog(), nullptr);
}

TEST_F(RewardedCoins, NoVideoReadyShowsTheAuthoredDialog) {
    store().setInt("Cash", 100);
    auto& shop = open();
    headlessAds().setRewardedReady(false);
    shop.GetCoinsBtn_OnClick();
    EXPECT_EQ(engine::Ads::instance().record().rewardedRequests, 0);
    game::PopupHandler* p = dialog();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->headingTxt->text, shop.videoNotRdyHeading);
    EXPECT_EQ(p->msgTxt->text, shop.videoNotRdyMsg);
    expectOneCentredOk(*p);
    EXPECT_EQ(prefs().CurrentCash(), 100);

    // The dialog answers the keys: Escape does not leave the shop under it, Enter closes it.
    press("Escape");
    EXPECT_EQ(s.scene(), "WeaponSelection");
    press("Return");
    EXPECT_EQ(dialog(), nullptr);
}

// A grant that reaches the viewed weapon's price shows its buy button without reselecting it.
TEST_F(RewardedCoins, AGrantThatReachesThePriceShowsBuy) {
    store().setInt("Cash", 1475);
    auto& shop = open();
    shop.coinsPerVideo = 25;
    tapWeapon("Shotgun");
    ASSERT_FALSE(buyShown());
    shop.GetCoinsBtn_OnClick();
    EXPECT_EQ(viewed(), "Shotgun");
    EXPECT_TRUE(buyShown());
}

// An advertising kit whose video closes when the test says, as on a phone.
class LateAds : public engine::Ads {
public:
    bool isRewardedVideoAvailable() const override { return true; }
    void showRewardedVideo(RewardedCallback done) override {
        ++record_.rewardedRequests;
        pending = std::move(done);
    }
    RewardedCallback pending;
};

// The video answers after the player has left the shop: the coins are credited through the
// preferences, no dialog comes up in the next scene and nothing fails. While it plays, the
// shop's keys are off.
TEST_F(RewardedCoins, AVideoThatAnswersAfterTheShopIsGoneStillCredits) {
    auto kit = std::make_unique<LateAds>();
    LateAds& ads = *kit;
    engine::Ads::setInstance(std::move(kit));
    store().setInt("Cash", 100);
    auto& shop = open();
    shop.GetCoinsBtn_OnClick();
    ASSERT_TRUE(ads.pending);
    press("Escape");
    EXPECT_EQ(s.scene(), "WeaponSelection") << "the keys wait for the video";

    shop.BackBtn_OnClick();
    s.h.step(2);
    ASSERT_EQ(s.scene(), "MainMenu");
    ads.pending(true, "late network");
    EXPECT_EQ(prefs().CurrentCash(), 150);
    EXPECT_TRUE(s.h.log().contains("Closed rewarded from: late network -> Completed True"));
    EXPECT_EQ(dialog(), nullptr);
    s.h.step(2);
    for (const engine::LogLine& l : s.h.log().lines()) EXPECT_LT(l.level, engine::LogLevel::Warning) << l.text;
}

}  // namespace
