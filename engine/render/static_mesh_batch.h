#pragma once
// Merges the mesh renderers of a static block (a building and its parts) into one mesh drawn
// with one call. On its first frame it collects every enabled, untextured MeshRenderer on
// active objects below its own object (including its own), bakes their transforms and colours
// into one mesh in this object's space, disables them and draws the merged mesh instead. The
// parts must not move afterwards; their colliders and other components are untouched.
#include "engine/core/component.h"

namespace engine {

class StaticMeshBatch : public Component {
public:
    int mergedCount() const { return merged_; }

protected:
    void onStart() override;

private:
    int merged_ = 0;
};

}  // namespace engine
