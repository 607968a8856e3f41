#pragma once
// Registers the application shell's component types (Prefs, LevelLoader, LoadingScreenManager,
// LoadingIndicator, LevelText, RouteButtons).
namespace game {
void registerAppTypes();
}
