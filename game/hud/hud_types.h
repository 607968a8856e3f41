#pragma once
// Registers the in-mission HUD's component types (PauseScreen, LevelClearScreen,
// LevelFailScreen, FPSDisplay, PauseKeys, GameUI, Crosshair).
namespace game {
void registerHudTypes();
}
