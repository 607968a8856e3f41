#pragma once
// Registers the platform services' component types (AudioManager, SceneMusic, AppStoreManager,
// ShareManager).
namespace game {
void registerServicesTypes();
}
