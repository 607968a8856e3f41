#pragma once
namespace game {
// Registers the application shell's components: the scene router, the loading screen manager,
// its indicator and the level label (the preferences register on their own).
void registerAppTypes();
}  // namespace game
