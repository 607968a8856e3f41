#pragma once
// Console commands that make scene objects: instantiate (a template, as game code would, into
// the running scene, optionally under a parent). Called once by registerEngineTypes.
namespace engine {
void registerObjectConsoleCommands();
}
