#pragma once
// Console commands of the input layer: touch (a raw touch), key (a key event; unknown key names
// are refused), focus (the window loses or regains the focus) and mouse (capture, release and
// motion of the desktop mouse). They queue into the world's Input, so the event is seen from
// the next stepped frame on.
// Called once by registerEngineTypes.
namespace engine {
void registerInputConsoleCommands();
}
