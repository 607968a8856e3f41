/*
 * Makes CameraControl known to the type registry through one call.
 */
#include "game/camera/camera_types.h"

#include "game/camera/camera_control.h"

namespace game {

void registerCameraTypes() { registerCameraControlTypes(); }

}  // namespace game
