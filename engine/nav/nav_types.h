#pragma once
// Registers NavMeshAgent and its fields with the TypeRegistry, and the scene settings reader
// "navigation": a scene with
//   "settings": { "navigation": { "agentRadius": 0.5, "agentHeight": 2, "agentClimb": 0.4,
//                                 "walkableSlope": 45, "cellSize": 0.3, "cellHeight": 0.2 } }
// (every field optional, defaults as shown) bakes its static colliders while it loads. The bake
// is cached in data/Scenes/<scene>.navcache, keyed by the scene file's bytes, the settings and
// the geometry: changing any of them bakes again. Called by registerEngineTypes().
namespace engine {
void registerNavTypes();
}
