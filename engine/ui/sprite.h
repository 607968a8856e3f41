#pragma once
// Pictures for UI images and minimap icons. A Texture holds RGBA8 pixels (row 0 at the top, as
// in a PNG); a Sprite is a rectangle of a texture with a pivot. Both are resources: a PNG loads
// by path ("Pictures/bomb" reads <data>/Pictures/bomb.png) and is shared per path. A sprite may
// also be a solid colour (no texture: the image draws its colour only).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/data/resources.h"
#include "engine/ui/rect_transform.h"

namespace engine {

class Texture : public Resource {
public:
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;  // width * height * 4, rows top to bottom
    // Bumped when the pixels change, so a renderer knows to upload them again.
    uint64_t revision = 1;

    // Reads a PNG (or any format stb_image reads). Null with `error` set on failure.
    static std::shared_ptr<Texture> fromFile(const std::string& file, std::string* error = nullptr);
    static std::shared_ptr<Texture> fromPixels(int width, int height, std::vector<uint8_t> rgba);
};

class Sprite : public Resource {
public:
    std::shared_ptr<Texture> texture;  // null: a solid sprite
    Rect rect;                         // texels of the texture covered, origin bottom-left
    Vec2 pivot{0.5f, 0.5f};
    Color solidColor = Color::white(); // tint of a solid sprite

    // The whole texture, pivot in the centre.
    static std::shared_ptr<Sprite> fromTexture(std::shared_ptr<Texture> t, Vec2 pivot = {0.5f, 0.5f});
    static std::shared_ptr<Sprite> solid(Color c);
};

// Registers the Sprite and Texture resource loaders (PNG files). Called by registerUiTypes.
void registerSpriteLoaders();

}  // namespace engine
