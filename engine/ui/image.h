#pragma once
// A picture (or a plain colour without a sprite) filling the RectTransform's rectangle, tinted
// by `color`. A Filled image shows only `fillAmount` (0..1, clamped on every set) of itself,
// cut horizontally (from the left), vertically (from the bottom) or radially (clockwise from
// the top).
#include <memory>

#include "engine/ui/graphic.h"
#include "engine/ui/sprite.h"

namespace engine {

enum class ImageType { Simple, Filled };
enum class FillMethod { Horizontal, Vertical, Radial360 };

class Image : public Graphic {
public:
    std::shared_ptr<Sprite> sprite;
    ImageType type = ImageType::Simple;
    FillMethod fillMethod = FillMethod::Horizontal;

    float fillAmount() const { return fillAmount_; }
    void setFillAmount(float v) { fillAmount_ = math::clamp01(v); }

private:
    float fillAmount_ = 1.f;
};

}  // namespace engine
