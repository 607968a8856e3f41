#pragma once
// Where content sits inside a rectangle: text alignment and layout child alignment.
namespace engine {

enum class TextAnchor {
    UpperLeft, UpperCenter, UpperRight,
    MiddleLeft, MiddleCenter, MiddleRight,
    LowerLeft, LowerCenter, LowerRight,
};

// 0 left / 0.5 centre / 1 right.
inline float anchorX(TextAnchor a) { return float(int(a) % 3) * 0.5f; }
// 1 upper / 0.5 middle / 0 lower (fractions from the bottom, like the UI's y axis).
inline float anchorY(TextAnchor a) { return 1.f - float(int(a) / 3) * 0.5f; }

}  // namespace engine
