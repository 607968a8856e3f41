#pragma once
// What the bot looks for in the scene before a frame: the mission's manager, the dialogs, the
// pause and result screens and the soldiers, gathered in one walk over the scene rather than a
// walk for each. Each is what the world's findComponent(s) would answer: the first (or every)
// one on an active object, in scene order. Pointers are good for the current frame only.
#include <vector>

#include "engine/core/world.h"

namespace game {

class AI;
class LevelClearScreen;
class LevelFailScreen;
class LevelManager;
class PauseScreen;
class PopupHandler;

struct SceneScan {
    LevelManager* level = nullptr;
    PauseScreen* pause = nullptr;
    LevelClearScreen* clear = nullptr;
    LevelFailScreen* fail = nullptr;
    std::vector<PopupHandler*> popups;
    std::vector<AI*> soldiers;

    void take(engine::World& w);
};

}  // namespace game
