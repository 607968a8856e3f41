#pragma once
// LevelFailScreen: the screen of a failed mission, on the root of its template, with the reason
// the mission manager gives ("The bomb exploded!", or empty). Retry plays the same mission again
// and Home goes to the main menu, both without an advert (the result screen requested one) and
// with the click first; the time scale is left for the next scene to set.
#include <string>

#include "engine/core/component.h"
#include "engine/core/handle.h"

namespace engine {
class Text;
}

namespace game {

class LevelFailScreen : public engine::Component {
public:
    engine::Handle<engine::Text> reasonTxt;

    void SetReasonTxt(const std::string& reason);
    void RetryBtn_OnClick();
    void HomeBtn_OnClick();
};

void registerLevelFailScreenTypes();

}  // namespace game
