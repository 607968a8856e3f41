#pragma once
// Registers the physics components (Collider, BoxCollider, SphereCollider, CapsuleCollider,
// MeshCollider, Rigidbody) and their fields with the TypeRegistry. Called by
// registerEngineTypes(); safe to call more than once.
namespace engine {
void registerPhysicsTypes();
}
