#pragma once
// Registers the player camera's component types (CameraControl).
namespace game {
void registerCameraTypes();
}
