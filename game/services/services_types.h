#pragma once
// Registers the platform services' component types (AudioManager, SceneMusic).
namespace game {
void registerServicesTypes();
}
