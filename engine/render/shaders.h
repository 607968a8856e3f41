#pragma once
// Internal to the renderer: GLSL sources written once for OpenGL 3.3 core and OpenGL ES 3.0
// (gpu::buildProgram prepends the version line).
namespace engine::shaders {
extern const char* const kMeshVertex;
extern const char* const kMeshFragment;
extern const char* const kDepthVertex;
extern const char* const kDepthFragment;
extern const char* const kSkyVertex;
extern const char* const kSkyFragment;
extern const char* const kFxVertex;
extern const char* const kFxFragment;
extern const char* const kUiVertex;
extern const char* const kUiFragment;
}  // namespace engine::shaders
