#pragma once
// Registers every engine component type (names, fields, methods) and resource loader.
// Call once at start-up, before loading any scene.
namespace engine {
void registerEngineTypes();
}
