#pragma once
// Base of drawable UI elements (Text, Image). A graphic with raycastTarget set and on an active
// object is what pointers hit; the hit goes to the nearest handler at or above it.
#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

class RectTransform;

class Graphic : public Component {
public:
    Color color = Color::white();
    bool raycastTarget = true;

    // The RectTransform beside it (null if the object has none: then it neither draws nor hits).
    RectTransform* rectTransform() const;
};

}  // namespace engine
