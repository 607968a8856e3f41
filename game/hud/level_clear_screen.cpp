/*
 * Writes the kill and headshot counts at once, then runs a coroutine that animates the cash
 * amounts one after another. Each amount is awaited before the next begins, and real time drives
 * both pauses and counting. The buttons hand over to the level loader.
 */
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

void LevelClearScreen::SetRewards(int killsReward, int headshotsReward, int totalKills, int totalHeadshots,
                                  int totalCash) {
    setText(killsTxt, "KILLS (" + std::to_string(totalKills) + ")");
    setText(headshotsTxt, "HEADSHOTS (" + std::to_string(totalHeadshots) + ")");
    // Returns without waiting for the counting, which carries on over later frames.
    startRoutine(SetRewardsCo(killsReward, headshotsReward, totalCash));
}

engine::Routine LevelClearScreen::SetRewardsCo(int killsReward, int headshotsReward, int totalCash) {
    co_await engine::waitRealSeconds(0.5);
    co_await CountUpCo(killsCashTxt, 0, killsReward, 1);
    co_await engine::waitRealSeconds(0.5);
    co_await CountUpCo(headshotsCashTxt, 0, headshotsReward, 1);
    co_await engine::waitRealSeconds(0.5);
    // Works back to the old total: 500 after rewards of 100 and 50 starts at 350. The rewards are
    // summed in 64 bits so that the sum itself cannot overflow an int.
    co_await CountUpCo(totalCashTxt, engine::math::saturatingAdd(totalCash, -(int64_t(killsReward) + headshotsReward)),
                       totalCash, 1);
}

// Takes the handle by value, as the coroutine outlives the call's arguments. The text is looked up
// again at each step, so one destroyed midway is skipped.
engine::Routine LevelClearScreen::CountUpCo(engine::Handle<engine::Text> text, int start, int final, float duration) {
    if (start == final) co_return;
    // The real time since the count began: each frame's real delta counted once, also for the
    // frame in which the count starts and first waits for that frame's end.
    const double began = world().clock().realtimeSinceStartup;
    double timer = 0;
    while (timer < duration) {
        // Linear in elapsed time: from 0 to 300 over 1 s, 0.25 s in shows 75. The subtraction is
        // done in doubles because two distant ints could overflow.
        const double counter = start + (double(final) - double(start)) * timer / duration;
        setText(text, std::to_string(engine::math::roundToInt(float(counter))));
        co_await engine::endOfFrame();
        timer = world().clock().realtimeSinceStartup - began;
    }
    // The loop stops once the time is up, with the last step usually short of the end, so the
    // exact value is written here.
    setText(text, std::to_string(final));
}

void LevelClearScreen::NextBtn_OnClick() {
    playButtonSound();
    // Without a level loader the press only plays its sound.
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
        .method("SetTotalCashTxt", &LevelClearScreen::SetTotalCashTxt)
        .method("SetRewards", &LevelClearScreen::SetRewards)
        .method("NextBtn_OnClick", &LevelClearScreen::NextBtn_OnClick)
        .method("HomeBtn_OnClick", &LevelClearScreen::HomeBtn_OnClick);
}

}  // namespace game
