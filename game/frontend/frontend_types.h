#pragma once
// Registers the front end's component types (PopupHandler).
namespace game {
void registerFrontendTypes();
}
