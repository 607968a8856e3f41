#pragma once
// Offscreen rendering without a display (EGL, Mesa surfaceless): tests and
// `towndefuse --headless --screenshot FILE`.
#include <string>

#include "engine/core/world.h"
#include "engine/render/renderer.h"

namespace engine {

// Attaches a renderer that draws every frame into an offscreen framebuffer of this size, and
// tells the input system (and so the UI) the screen size. The API is OpenGL 3.3 core unless
// the environment says TD_GL_API=gles. False (logged) when no GL context could be made.
bool attachOffscreenRenderer(World& w, int width, int height);
bool attachOffscreenRenderer(World& w, int width, int height, GlApi api);
// Whether an offscreen context of that API can be made here; `why` says what failed.
bool offscreenAvailable(GlApi api, std::string* why = nullptr);
// Writes the last drawn frame as PNG to `file` (a path the user gave on the command line).
// False (logged) without a renderer, before the first frame, or on a write error.
bool writeScreenshot(World& w, const std::string& file);

}  // namespace engine
