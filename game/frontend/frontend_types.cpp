#include "game/frontend/frontend_types.h"

#include "game/frontend/popup_handler.h"

namespace game {

void registerFrontendTypes() { registerPopupTypes(); }

}  // namespace game
