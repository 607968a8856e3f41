#pragma once
// Registers every game component type (names, fields, methods) and game resource loader.
// Call once at start-up, after engine::registerEngineTypes() and before loading any scene.
namespace game {
void registerGameTypes();
}
