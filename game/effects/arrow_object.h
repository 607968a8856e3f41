#pragma once
// ArrowObject: an arrow stuck in something. This game fires none, but objects that get
// destroyed release any arrows in them so they fall and can be picked up ("Usable").
#include "engine/core/component.h"

namespace game {

class ArrowObject : public engine::Component {
public:
    bool falling = false;

    // Unparent, rigid body dynamic, colliders solid (not triggers), tag "Usable", falling.
    void Release();
    // Releases every arrow under `root` (inactive ones too).
    static void ReleaseArrows(engine::GameObject& root);
};

void registerArrowObjectTypes();

}  // namespace game
