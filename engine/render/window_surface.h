#pragma once
// A RenderSurface for an SDL window: makes its GL context (OpenGL 3.3 core, else OpenGL ES
// 3.0; ES first when TD_GL_API=gles), shows frames by blitting the renderer's framebuffer to
// the window and swapping. The surface owns the context and the window.
#include <memory>
#include <string>

#include "engine/render/renderer.h"

namespace engine {

// `sdlWindow` is an SDL_Window* made with SDL_WINDOW_OPENGL (void* keeps SDL out of headers);
// the surface takes it over. Null with `why` set when no context could be made (the window
// is then left to the caller).
std::unique_ptr<RenderSurface> makeWindowSurface(void* sdlWindow, bool vsync, std::string& why);

}  // namespace engine
