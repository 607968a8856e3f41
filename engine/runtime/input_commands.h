#pragma once
// Console commands of the input layer: touch (a raw touch) and key (a key event). Both queue
// into the world's Input, so the event is seen from the next stepped frame on.
// Called once by registerEngineTypes.
namespace engine {
void registerInputConsoleCommands();
}
