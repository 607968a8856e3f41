#pragma once
// Registers the front end's component types (RouteButtons, Settings, MainMenu).
namespace game {
void registerFrontendTypes();
}
