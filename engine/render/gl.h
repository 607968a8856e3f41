#pragma once
// The OpenGL API for the renderer's .cpp files: libepoxy's loader on desktops; the browser build
// has WebGL2 (OpenGL ES 3.0) linked in directly.
#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
#include <GLES2/gl2ext.h>
#else
#include <epoxy/gl.h>
#endif
