#pragma once
// Registers the front end's component types (PopupHandler, Settings, MainMenu).
namespace game {
void registerFrontendTypes();
}
