#include "game/hud/level_clear_screen.h"

#include "engine/core/math.h"
#include "engine/core/world.h"
#include "engine/data/reflect.h"
#include "engine/ui/text.h"
#include "game/app/level_loader.h"
#include "game/services/audio_manager.h"

namespace game {

namespace {
void setText(const engine::Handle<engine::Text>& t, const std::string& s) {
    if (engine::Text* text = t.get()) text->text = s;
}
}  // namespace

void LevelClearScreen::SetTotalCashTxt(const std::string& txt) { setText(totalCashTxt, txt); }

void LevelClearScreen::SetMissionRewards(int mission, int baseReward, int secondsLeft, int timeReward) {
    baseReward_ = baseReward;
    timeReward_ = timeReward;
    setText(baseTxt, "BASE (MISSION " + std::to_string(mission) + ")");
    setText(timeTxt, "TIME (" + std::to_string(secondsLeft) + " s LEFT)");
}

void LevelClearScreen::SetRewards(int killsReward, int headshotsReward, int totalKills, int totalHeadshots,
                                  int totalCash) {
    setText(killsTxt, "KILLS (" + std::to_string(totalKills) + ")");
    setText(headshotsTxt, "HEADSHOTS (" + std::to_string(totalHeadshots) + ")");
    startRoutine(SetRewardsCo(killsReward, headshotsReward, totalCash));
}

engine::Routine LevelClearScreen::SetRewardsCo(int killsReward, int headshotsReward, int totalCash) {
    // A line with nothing to pay (no base, no time bonus set) takes no time.
    if (baseReward_ != 0) {
        co_await engine::waitRealSeconds(0.5);
        co_await CountUpCo(baseCashTxt, 0, baseReward_, 1);
    }
    if (timeReward_ != 0) {
        co_await engine::waitRealSeconds(0.5);
        co_await CountUpCo(timeCashTxt, 0, timeReward_, 1);
    }
    co_await engine::waitRealSeconds(0.5);
    co_await CountUpCo(killsCashTxt, 0, killsReward, 1);
    co_await engine::waitRealSeconds(0.5);
    co_await CountUpCo(headshotsCashTxt, 0, headshotsReward, 1);
    co_await engine::waitRealSeconds(0.5);
    const int64_t earned = int64_t(baseReward_) + timeReward_ + killsReward + headshotsReward;
    co_await CountUpCo(totalCashTxt, engine::math::saturatingAdd(totalCash, -earned), totalCash, 1);
}

engine::Routine LevelClearScreen::CountUpCo(engine::Handle<engine::Text> text, int start, int final, float duration) {
    if (start == final) co_return;
    // The real time since the count began: each frame's real delta counted once, also for the
    // frame in which the count starts and first waits for that frame's end.
    const double began = world().clock().realtimeSinceStartup;
    double timer = 0;
    while (timer < duration) {
        const double counter = start + (double(final) - double(start)) * timer / duration;
        setText(text, std::to_string(engine::math::roundToInt(float(counter))));
        co_await engine::endOfFrame();
        timer = world().clock().realtimeSinceStartup - began;
    }
    setText(text, std::to_string(final));
}

void LevelClearScreen::NextBtn_OnClick() {
    playButtonSound();
    if (LevelLoader* router = LevelLoader::Instance()) router->StartGame(false);
}

void LevelClearScreen::HomeBtn_OnClick() {
    playButtonSound();
    if (LevelLoader* router = LevelLoader::Instance()) router->GoToMainMenu();
}

void registerLevelClearScreenTypes() {
    engine::TypeRegistry::instance()
        .add<LevelClearScreen>("LevelClearScreen")
        .field("totalCashTxt", &LevelClearScreen::totalCashTxt)
        .field("killsCashTxt", &LevelClearScreen::killsCashTxt)
        .field("killsTxt", &LevelClearScreen::killsTxt)
        .field("headshotsCashTxt", &LevelClearScreen::headshotsCashTxt)
        .field("headshotsTxt", &LevelClearScreen::headshotsTxt)
        .field("baseCashTxt", &LevelClearScreen::baseCashTxt)
        .field("baseTxt", &LevelClearScreen::baseTxt)
        .field("timeCashTxt", &LevelClearScreen::timeCashTxt)
        .field("timeTxt", &LevelClearScreen::timeTxt)
        .method("SetTotalCashTxt", &LevelClearScreen::SetTotalCashTxt)
        .method("SetMissionRewards", &LevelClearScreen::SetMissionRewards)
        .method("SetRewards", &LevelClearScreen::SetRewards)
        .method("NextBtn_OnClick", &LevelClearScreen::NextBtn_OnClick)
        .method("HomeBtn_OnClick", &LevelClearScreen::HomeBtn_OnClick);
}

}  // namespace game
