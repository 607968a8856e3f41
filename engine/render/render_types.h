#pragma once
// Registers the render components (Camera, Light, MeshRenderer, StaticMeshBatch,
// ParticleEmitter, LineRenderer, RenderSettings) with the type registry. Called by
// registerEngineTypes.
namespace engine {
void registerRenderTypes();
}
