#pragma once
// LevelClearScreen: the screen of a cleared mission, on the root of its template. The mission
// manager makes it with the game clock stopped, sets the old cash total, then SetRewards: the
// kill and headshot counts are written at once, and a routine counts the cash up in real time
// (the clock is stopped): after 0.5 s the kill cash from 0 over 1 s, after another 0.5 s the
// headshot cash, after another 0.5 s the total from the old to the new value. A count whose start
// equals its end leaves its text as it is (a mission without kills keeps the template's text).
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

    void SetTotalCashTxt(const std::string& txt);
    // totalCash is the cash after the rewards.
    void SetRewards(int killsReward, int headshotsReward, int totalKills, int totalHeadshots, int totalCash);

    void NextBtn_OnClick();  // the next mission, no advert (the result screen requested one)
    void HomeBtn_OnClick();

private:
    engine::Routine SetRewardsCo(int killsReward, int headshotsReward, int totalCash);
    // Counts `text` from `start` to `final` over `duration` real seconds, a step per frame
    // (rounded, halves to even), and ends on `final`; nothing when they are equal.
    engine::Routine CountUpCo(engine::Handle<engine::Text> text, int start, int final, float duration);
};

void registerLevelClearScreenTypes();

}  // namespace game
