#pragma once
// Registers the in-mission HUD's component types (PauseScreen, LevelClearScreen,
// LevelFailScreen, FPSDisplay, PauseKeys, GameUI, Controls, Crosshair).
namespace game {
void registerHudTypes();
}
