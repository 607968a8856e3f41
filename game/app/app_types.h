#pragma once
// Registers the application shell's component types (Prefs, LevelLoader, LoadingScreenManager,
// LoadingIndicator, LevelText, PopupHandler).
namespace game {
void registerAppTypes();
}
