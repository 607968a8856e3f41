#pragma once
// The fields every scene object answers for on the console, registered like any component's:
// "Transform" (position, localPosition, rotation and localRotation in Euler degrees,
// localScale, parent as an object path or null) and "GameObject" (name, tag, layer,
// activeSelf, activeInHierarchy). All are run-time state: in data files the pose and flags are
// the object's own keys. Idempotent.
namespace engine {
void registerObjectFields();
}
