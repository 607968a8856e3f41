#pragma once
// Merges the mesh renderers of a static block (a building and its parts, a street) into one mesh
// drawn with one call. On its first frame it collects every enabled, lit MeshRenderer on active
// objects below its own object (including its own) that has no loose `texture` and no decal
// material, bakes their transforms, colours and texture coordinates (the material's mapping, in
// metres at each part's scale, and its tiling) into one mesh in this object's space, gives it
// one texture array with a layer per texture of the parts (see Material::layers), darkens the
// corners where parts meet (the ground of the block included, when it is a part), disables the
// parts' renderers and draws the merged mesh instead. The parts must not move afterwards; their
// colliders and other components are untouched. The darkening is read from the scene's bake
// when it has a current one (darkening_bake.h), else worked out here.
#include "engine/core/component.h"

namespace engine {

class StaticMeshBatch : public Component {
public:
    float occlusion = 0.7f;       // corner darkening: 0 none, 1 a closed corner turns black
    float occlusionRadius = 1.5f; // metres around a vertex that occluders count within

    int mergedCount() const { return merged_; }
    // Whether the corner darkening came from the scene's bake (darkening_bake.h) rather than
    // being worked out at load.
    bool darkeningFromBake() const { return fromBake_; }

    // A run that never draws (a headless bot, replay or timedemo without --offscreen) merges
    // without darkening the corners: nothing would show it, and it is the costliest part of
    // loading the town. On by default; the headless driver turns it off before the first scene.
    static void setDarkenCorners(bool on);

protected:
    void onStart() override;

private:
    int merged_ = 0;
    bool fromBake_ = false;
};

}  // namespace engine
