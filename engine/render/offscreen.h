#pragma once
// Offscreen rendering without a display (EGL, Mesa surfaceless): tests and
// `towndefuse --headless --screenshot FILE`.
#include <string>

#include "engine/core/world.h"

namespace engine {

// Attaches a renderer that draws every frame into an offscreen framebuffer of this size.
// False (logged) when no GL context could be made.
bool attachOffscreenRenderer(World& w, int width, int height);
// Writes the last drawn frame as PNG. False (logged) without a renderer or on a write error.
bool writeScreenshot(World& w, const std::string& file);

}  // namespace engine
