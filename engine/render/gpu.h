#pragma once
// Internal to the renderer: GL objects behind plain handles, so no GL header leaks out.
// Everything here needs the renderer's context current.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/math.h"
#include "engine/render/renderer.h"

namespace engine {

class Material;
class Mesh;
class Texture;

namespace gpu {

// Compiles one shader source for the API: the version line (and precision for GLES) is
// prepended, so one source serves OpenGL 3.3 core and OpenGL ES 3.0; `defines` ("#define X 1\n"
// lines) follow it, for variants of one source. 0 on failure (logged).
unsigned buildProgram(GlApi api, const char* name, const char* vertexSrc, const char* fragmentSrc,
                      const char* defines = "");
int uniform(unsigned program, const char* name);

// Whether the context draws on the processor (llvmpipe, softpipe, SwiftShader).
bool softwareRasterizer();
// The anisotropy surface textures are filtered with: `wanted` within what the driver offers,
// 1 (off) without the extension and on a software rasterizer.
float usableAnisotropy(float wanted);

struct MeshBuffers {
    unsigned vao = 0, vbo = 0, ibo = 0;
    int indexCount = 0;
    uint64_t version = 0;
    std::weak_ptr<Mesh> owner;
};
struct TextureObject {
    unsigned id = 0;
    uint64_t revision = 0;
    std::weak_ptr<Texture> owner;
};
// A surface's texture array: one layer per texture, each at the size of the largest.
struct SurfaceObject {
    unsigned id = 0;
    float anisotropy = 1;  // the filtering set last
    bool blendLevels = true;
    std::weak_ptr<const void> owner;  // the texture or the material the array is made for
    std::vector<std::weak_ptr<Texture>> layers;
    std::vector<uint64_t> revisions;
};

// Uploads meshes and textures once (again when their version/revision changes) and frees the
// GL objects of meshes and textures that no longer exist.
class Cache {
public:
    ~Cache();
    const MeshBuffers* mesh(const std::shared_ptr<Mesh>& m);
    unsigned texture(const std::shared_ptr<Texture>& t);  // for the UI: as stored, clamped, no mipmaps
    // For meshes, a texture array (GL_TEXTURE_2D_ARRAY) of one layer: repeating, mipmapped (the
    // shader squares what it reads: sRGB to linear), filtered at grazing angles up to
    // `anisotropy` (1: off) where the driver offers it; `blendLevels` blends between the two
    // nearest mipmap levels (trilinear), else it reads the nearest one. The white array for an
    // unusable texture.
    unsigned surfaceTexture(const std::shared_ptr<Texture>& t, float anisotropy, bool blendLevels);
    // The same for a material's `layers`: one array, each layer at the size of the largest
    // texture (smaller ones resampled, wrapping as they repeat; an unusable one white).
    unsigned surfaceLayers(const std::shared_ptr<const Material>& m, float anisotropy, bool blendLevels);
    unsigned white();       // a 1x1 white texture for untextured UI quads
    unsigned whiteArray();  // a 1x1 white texture array of one layer for untextured meshes
    void collect();    // drops GL objects of expired owners
    void release();    // frees everything (before the context goes)
    // Counts every upload: with equal counts, every GL object in use holds the data it held
    // (an object freed and its name given again is an upload too).
    uint64_t generation() const { return generation_; }

private:
    std::unordered_map<const Mesh*, MeshBuffers> meshes_;
    unsigned surface(const void* key, const std::shared_ptr<const void>& owner, const std::vector<std::shared_ptr<Texture>>& layers,
                     float anisotropy, bool blendLevels);
    std::unordered_map<const Texture*, TextureObject> textures_;
    std::unordered_map<const void*, SurfaceObject> surfaces_;
    unsigned white_ = 0, whiteArray_ = 0;
    uint64_t generation_ = 0;
};

// A growing vertex buffer for geometry made each frame (particles, lines, UI quads).
class Stream {
public:
    // `layout`: per attribute, the component count and whether it is normalised bytes (colour).
    struct Attr {
        int components;
        bool bytes;
    };
    void init(std::vector<Attr> layout, int stride);
    void upload(const void* data, size_t bytes);
    void bind() const;
    void release();

private:
    unsigned vao_ = 0, vbo_ = 0;
    size_t capacity_ = 0;
};

// Colour RGBA8 plus depth framebuffer of a given size. The depth is a texture the effects read
// (soft particles) while drawing through `colorOnly`, the same colour without the depth.
struct Framebuffer {
    unsigned fbo = 0, colorOnly = 0, color = 0, depthTexture = 0;
    glm::ivec2 size{0};
    bool ensure(glm::ivec2 s);  // (re)makes it at that size; false when incomplete (logged)
    void release();
};

// The sun's depth map: a square depth texture compared on lookup (filtered shadow edges).
struct ShadowMap {
    unsigned fbo = 0, depthTexture = 0;
    int size = 0;
    bool ensure(int s);  // false when incomplete (logged)
    void release();
};

}  // namespace gpu
}  // namespace engine
