#pragma once
// The windowed driver: an SDL2 window with an OpenGL context, real time, real input.
#include <string>

#include "engine/core/world.h"

namespace engine {

struct WindowOptions {
    int width = 1280;
    int height = 720;
    bool fullscreen = false;
    bool vsync = true;
    int frames = 0;           // stop after this many frames (0: until closed)
    std::string title = "Town Defuse";
    std::string screenshot;   // write the last frame here as PNG on exit (empty: none)
};

// Runs the frame loop in a window until the window closes, the game quits or `frames` ran.
// Returns the exit status (non-zero when no window could be made).
int runWindowed(World& w, const WindowOptions& opts);

}  // namespace engine
