/*
 * Passes the camera type registration on to registerCameraControlTypes.
 */
#include "game/player/camera_types.h"

#include "game/player/camera_control.h"

namespace game {

void registerCameraTypes() { registerCameraControlTypes(); }

}  // namespace game
