/*
 * Decodes picture files into RGBA pixels and wraps them as sprites. Loading a Sprite first loads
 * the Texture of the same path through Resources, then covers all of it. A file that cannot be
 * read or decoded gives null and an error text that travels back through both loaders.
 */
#include "engine/ui/sprite.h"

#include <stb_image.h>

#include "engine/core/file_read.h"
#include "engine/core/log.h"

namespace engine {

std::shared_ptr<Texture> Texture::fromFile(const std::string& file, std::string* error) {
    std::string bytes, why;
    if (readRegularFile(file, FileKind::Picture, bytes, why) != FileRead::Ok) {
        if (error) *error = file + ": cannot read picture (it " + why + ")";
        return nullptr;
    }
    int w = 0, h = 0, n = 0;
    // The final 4 makes stb_image deliver four channels whatever the file holds, which the size of
    // the copy below depends on; n only receives the file's own channel count.
    unsigned char* data = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()), int(bytes.size()), &w, &h, &n, 4);
    if (!data) {
        if (error) *error = file + ": cannot read picture (" + (stbi_failure_reason() ? stbi_failure_reason() : "unknown") + ")";
        return nullptr;
    }
    // The buffer belongs to stb_image, so the pixels are copied out before it is freed.
    std::vector<uint8_t> px(data, data + size_t(w) * size_t(h) * 4);
    stbi_image_free(data);
    return fromPixels(w, h, std::move(px));
}

std::shared_ptr<Texture> Texture::fromPixels(int width, int height, std::vector<uint8_t> rgba) {
    auto t = std::make_shared<Texture>();
    // A 2x2 picture needs exactly 16 bytes. Negative sizes are tested first because the cast to
    // size_t would turn them into huge numbers. A mismatch returns an empty 0x0 texture, not null.
    if (width < 0 || height < 0 || rgba.size() != size_t(width) * size_t(height) * 4) {
        Log::error("Texture::fromPixels: pixel count does not match the size");
        return t;
    }
    t->width = width;
    t->height = height;
    t->pixels = std::move(rgba);
    return t;
}

std::shared_ptr<Sprite> Sprite::fromTexture(std::shared_ptr<Texture> t, Vec2 pivot) {
    auto s = std::make_shared<Sprite>();
    // The size must be read before the pointer is moved away on the next line. A null texture
    // leaves the rectangle empty.
    if (t) s->rect = {0, 0, float(t->width), float(t->height)};
    s->texture = std::move(t);
    s->pivot = pivot;
    return s;
}

std::shared_ptr<Sprite> Sprite::solid(Color c) {
    auto s = std::make_shared<Sprite>();
    s->solidColor = c;
    // A solid sprite has no texels, so it gets a 1x1 rectangle instead of an empty one.
    s->rect = {0, 0, 1, 1};
    return s;
}

namespace {
// Resource paths normally carry no extension, so .png is the default. The match is case-sensitive:
// "a.jpg" stays as it is, while "a.JPG" becomes "a.JPG.png".
std::string pictureFile(const std::string& fileBase) {
    auto ends = [&](const char* ext) {
        std::string e = ext;
        return fileBase.size() > e.size() && fileBase.compare(fileBase.size() - e.size(), e.size(), e) == 0;
    };
    if (ends(".png") || ends(".jpg") || ends(".tga")) return fileBase;
    return fileBase + ".png";
}
}  // namespace

void registerSpriteLoaders() {
    Resources::registerLoader<Texture>([](const std::string&, const std::string& fileBase, std::string& error) -> std::shared_ptr<Resource> {
        return Texture::fromFile(pictureFile(fileBase), &error);
    });
    Resources::registerLoader<Sprite>([](const std::string& path, const std::string&, std::string& error) -> std::shared_ptr<Resource> {
        // Going through Resources rather than fromFile lets the sprite use the texture shared for
        // that path.
        auto t = Resources::load<Texture>(path, &error);
        if (!t) return nullptr;
        return Sprite::fromTexture(t);
    });
}

}  // namespace engine
