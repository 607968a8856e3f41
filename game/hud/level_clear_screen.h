#pragma once
// LevelClearScreen: the screen of a cleared mission, on the root of its template. The mission
// manager makes it with the game clock stopped, sets the old cash total, the mission's base pay
// and time bonus (SetMissionRewards), then SetRewards: the mission number, the seconds left and
// the kill and headshot counts are written at once, and a routine counts each line's cash up in
// real time (the clock is stopped), 0.5 s apart and over 1 s each: the base, the time bonus, the
// kill cash and the headshot cash from 0, then the total from the old to the new value. A count
// whose start equals its end leaves its text as it is (a mission without kills keeps the
// template's text); a base or time line of 0 is passed over without its wait.
// Next and Home leave the time scale for the next scene to set; both play the click first.
#include <string>

#include "engine/core/component.h"
#include "engine/core/handle.h"

namespace engine {
class Text;
}

namespace game {

class LevelClearScreen : public engine::Component {
public:
    engine::Handle<engine::Text> totalCashTxt;      // counted from the old to the new total
    engine::Handle<engine::Text> killsCashTxt;      // cash for kills, counted from 0
    engine::Handle<engine::Text> killsTxt;          // "KILLS (n)"
    engine::Handle<engine::Text> headshotsCashTxt;  // cash for headshots, counted from 0
    engine::Handle<engine::Text> headshotsTxt;      // "HEADSHOTS (n)"
    engine::Handle<engine::Text> baseCashTxt;       // the mission's base pay, counted from 0
    engine::Handle<engine::Text> baseTxt;           // "BASE (MISSION n)"
    engine::Handle<engine::Text> timeCashTxt;       // the time bonus, counted from 0
    engine::Handle<engine::Text> timeTxt;           // "TIME (n s LEFT)"

    void SetTotalCashTxt(const std::string& txt);
    // The lines before the kills: the base pay of mission `mission` and the bonus for
    // `secondsLeft` whole seconds left on the countdown. Call before SetRewards.
    void SetMissionRewards(int mission, int baseReward, int secondsLeft, int timeReward);
    // totalCash is the cash after the rewards.
    void SetRewards(int killsReward, int headshotsReward, int totalKills, int totalHeadshots, int totalCash);

    void NextBtn_OnClick();  // the next mission, no advert (the result screen requested one)
    void HomeBtn_OnClick();

private:
    engine::Routine SetRewardsCo(int killsReward, int headshotsReward, int totalCash);
    int baseReward_ = 0, timeReward_ = 0;
    // Counts `text` from `start` to `final` over `duration` real seconds, a step per frame
    // (rounded, halves to even), and ends on `final`; nothing when they are equal.
    engine::Routine CountUpCo(engine::Handle<engine::Text> text, int start, int final, float duration);
};

void registerLevelClearScreenTypes();

}  // namespace game
