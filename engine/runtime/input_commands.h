#pragma once
// Console commands of the input layer: touch (a raw touch), key (a key or pad button event;
// unknown names are refused), focus (the window loses or regains the focus), mouse (capture,
// release and motion of the desktop mouse), pad (a pad plugged in or out, its sticks and
// triggers), gyro (a gyroscope and its turn rates) and input (the active input, the pad and the
// gyroscope as the game reads them). They queue into the world's Input, so the event is seen
// from the next stepped frame on.
// Called once by registerEngineTypes.
namespace engine {
void registerInputConsoleCommands();
}
