/*
 * Builds the OpenGL side of the renderer: shader programs, cached copies of meshes and textures, a
 * per-frame vertex stream and two kinds of render target. The cache finds entries by raw address
 * and compares a weak owner plus a version or revision, so a lookup uploads only when the object
 * is new or changed. Uploads raise one shared generation counter, and surfaces for meshes go
 * through texture arrays while UI textures stay plain 2D. The render targets rebuild themselves
 * when asked for another size and fall back to an empty state on failure. A stream needs init
 * before upload and bind.
 */
#include "engine/render/gpu.h"

#include "engine/render/gl.h"
#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <string_view>

#include "engine/core/log.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/texture_layers.h"
#include "engine/ui/sprite.h"

namespace engine::gpu {

namespace {

// Hands the driver three strings in a fixed order, because GLSL wants #version before any other
// code and the defines must precede the source that tests them. Returns 0 after logging, with the
// shader object already deleted.
unsigned compile(GLenum kind, GlApi api, const char* name, const char* src, const char* defines) {
    const char* header = api == GlApi::Gles30
                             ? "#version 300 es\nprecision highp float;\nprecision highp int;\nprecision highp sampler2DShadow;\nprecision highp sampler2DArray;\n"
                             : "#version 330 core\n";
    const char* parts[3] = {header, defines, src};
    GLuint s = glCreateShader(kind);
    // Null lengths mean each part is read up to its terminating zero, so `defines` must be a
    // string, empty for no variants, and not null.
    glShaderSource(s, 3, parts, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        Log::error(fmt::format("renderer: shader '{}' ({}) does not compile: {}", name,
                               kind == GL_VERTEX_SHADER ? "vertex" : "fragment", log));
        glDeleteShader(s);
        return 0;
    }
    return s;
}

}  // namespace

// Both stages are compiled before either result is tested, so one run logs the errors of both. The
// caller owns the returned program.
unsigned buildProgram(GlApi api, const char* name, const char* vs, const char* fs, const char* defines) {
    GLuint v = compile(GL_VERTEX_SHADER, api, name, vs, defines);
    GLuint f = compile(GL_FRAGMENT_SHADER, api, name, fs, defines);
    if (!v || !f) {
        if (v) glDeleteShader(v);
        if (f) glDeleteShader(f);
        return 0;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    // A shader attached to a program is only marked for deletion here and goes away with the
    // program, so the caller has just one handle to keep.
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetProgramInfoLog(p, sizeof log, nullptr, log);
        Log::error(fmt::format("renderer: shader '{}' does not link: {}", name, log));
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

// Gives -1 for a name that is not an active uniform, which includes one the linker dropped as
// unused; the glUniform calls ignore location -1.
int uniform(unsigned program, const char* name) { return glGetUniformLocation(program, name); }

// Makes no GL calls, so the names still held are not deleted here; release() does that while the
// context is current.
Cache::~Cache() = default;

// The returned pointer refers to the map's own entry. Adding other meshes does not move it, but
// collect() or release() can erase it, so look it up again rather than keep it.
const MeshBuffers* Cache::mesh(const std::shared_ptr<Mesh>& m) {
    // Tested before the map is touched, so a null or empty mesh leaves no entry behind.
    if (!m || m->indices.empty()) return nullptr;
    MeshBuffers& b = meshes_[m.get()];
    // The key is only an address, and a new mesh may be allocated where a dead one lay. The owner
    // check catches that even when the versions match, and the old GL names are then refilled.
    bool same = !b.owner.expired() && b.owner.lock() == m;
    if (same && b.version == m->version) return &b;
    if (!b.vao) {
        glGenVertexArrays(1, &b.vao);
        glGenBuffers(1, &b.vbo);
        glGenBuffers(1, &b.ibo);
    }
    glBindVertexArray(b.vao);
    glBindBuffer(GL_ARRAY_BUFFER, b.vbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(m->vertices.size() * sizeof(MeshVertex)), m->vertices.data(), GL_STATIC_DRAW);
    // The index buffer binding is recorded in the bound vertex array, so the array has to be bound
    // first. Drawing then needs only the vao.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, b.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(m->indices.size() * sizeof(uint32_t)), m->indices.data(), GL_STATIC_DRAW);
    const GLsizei stride = sizeof(MeshVertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(MeshVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
    glEnableVertexAttribArray(2);  // uv, occlusion, layer
    // Attribute 2 reads four floats in a row from uv: uv at +0 and +4, occlusion at +8, layer at
    // +12. Reordering those MeshVertex fields would feed the shader wrong values, so it stops the
    // build instead.
    static_assert(offsetof(MeshVertex, occlusion) == offsetof(MeshVertex, uv) + 8 && offsetof(MeshVertex, layer) == offsetof(MeshVertex, uv) + 12);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(MeshVertex, uv)));
    glEnableVertexAttribArray(3);
    // GL_TRUE scales each byte to 0..1, so 255 arrives in the shader as 1.0.
    glVertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<void*>(offsetof(MeshVertex, color)));
    // Unbinding keeps a later index buffer binding from being recorded into this mesh's vertex
    // array.
    glBindVertexArray(0);
    b.indexCount = int(m->indices.size());
    b.version = m->version;
    b.owner = m;
    ++generation_;
    return &b;
}

namespace {

// Whether the current context offers an extension (WebGL2 lists the ones it enabled).
bool hasExtension(const char* name) {
#ifdef __EMSCRIPTEN__
    GLint n = 0;
    glGetIntegerv(GL_NUM_EXTENSIONS, &n);
    for (GLint i = 0; i < n; ++i)
        if (const auto* e = reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, GLuint(i))); e && std::string_view(e) == name)
            return true;
    return false;
#else
    return epoxy_has_gl_extension(name);
#endif
}

// Requires four bytes per pixel: a 2 x 2 texture needs at least 16. Widening to size_t before
// multiplying keeps large dimensions from overflowing int. GL reads that many bytes from the
// pointer, so a shorter buffer must not reach the upload.
bool usable(const std::shared_ptr<Texture>& t) {
    return t && t->width > 0 && t->height > 0 && t->pixels.size() >= size_t(t->width) * size_t(t->height) * 4;
}

// Uploads the texture into `o` unless it holds this revision already; false when it did.
// Rows are stored top to bottom and GL's t=0 is the first row uploaded: t=0 is the top of the
// picture. UI quads compute t, so uv (0,0) is bottom-left. A UI texture is clamped.
bool upload(TextureObject& o, const std::shared_ptr<Texture>& t) {
    bool same = !o.owner.expired() && o.owner.lock() == t;
    if (same && o.revision == t->revision) return false;
    if (!o.id) glGenTextures(1, &o.id);
    // An upload leaves the texture bound on whichever unit is active, so fetch textures from the
    // cache before setting up the bindings of a draw.
    glBindTexture(GL_TEXTURE_2D, o.id);
    // Rows are stored without padding, and this setting belongs to the context. With an alignment
    // of 8, a row 3 pixels wide (12 bytes) would be read as 16.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t->width, t->height, 0, GL_RGBA, GL_UNSIGNED_BYTE, t->pixels.data());
    // Only level 0 exists, and GL's default minifying filter expects mipmaps; without this line
    // the texture would be incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    o.revision = t->revision;
    o.owner = t;
    return true;
}

// Fills the array with the layers (see texture_layers.h) and its mipmap levels. Rows go
// top to bottom, so t=0 is the picture's top: mesh shaders sample (u, 1-v), uv (0,0) is its
// bottom-left.
void uploadLayers(SurfaceObject& o, const std::vector<std::shared_ptr<Texture>>& layers) {
    const LayerSize size = layerSize(layers);
    // An empty list still makes one layer, which keeps the 255 fill below and so is opaque white.
    const size_t count = std::max<size_t>(layers.size(), 1), layerBytes = size_t(size.width) * size_t(size.height) * 4;
    std::vector<uint8_t> px(layerBytes * count, 255);
    for (size_t i = 0; i < layers.size(); ++i) {
        std::vector<uint8_t> one = layerPixels(layers[i], size);
        // Layers lie one after another in `px`, so layer i starts at i * layerBytes, the order
        // glTexImage3D reads them in.
        std::copy(one.begin(), one.end(), px.begin() + std::ptrdiff_t(i * layerBytes));
    }
    if (!o.id) glGenTextures(1, &o.id);
    glBindTexture(GL_TEXTURE_2D_ARRAY, o.id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    int w = size.width, h = size.height, level = 0;
    // Uploads levels down to 1 x 1, each side halving and stopping at 1. An 8 x 2 array gives 8 x
    // 2, 4 x 1, 2 x 1 and 1 x 1, leaving `level` at 3, the last one uploaded.
    for (;;) {
        glTexImage3D(GL_TEXTURE_2D_ARRAY, level, GL_RGBA8, w, h, GLsizei(count), 0, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
        if (w == 1 && h == 1) break;
        // Needs the size of the level just uploaded, so it runs before w and h are halved.
        px = halfLevel(px.data(), w, h, int(count));
        w = std::max(1, w / 2);
        h = std::max(1, h / 2);
        ++level;
    }
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MAX_LEVEL, level);
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_T, GL_REPEAT);
    o.anisotropy = 1;
    // Matches the trilinear minifying filter set above; surface() compares against this record to
    // decide whether the filter has to change.
    o.blendLevels = true;
    // Weak references, so the cache does not keep the textures alive. `layers` and `revisions` are
    // filled together and stay parallel, with a null texture recorded as revision 0.
    o.layers.assign(layers.begin(), layers.end());
    o.revisions.clear();
    for (const auto& t : layers) o.revisions.push_back(t ? t->revision : 0);
}

// Whether the array holds these layers at their revisions.
bool holds(const SurfaceObject& o, const std::vector<std::shared_ptr<Texture>>& layers) {
    // The length test comes first because the loop indexes the stored lists by the new one's
    // positions. Order counts too: the same textures in another order are a different array, since
    // vertices name layers by index.
    if (!o.id || o.layers.size() != layers.size()) return false;
    for (size_t i = 0; i < layers.size(); ++i)
        if (o.layers[i].lock() != layers[i] || o.revisions[i] != (layers[i] ? layers[i]->revision : 0)) return false;
    return true;
}

}  // namespace

// An unusable texture gets the shared white one and no map entry, so callers receive a name they
// can bind in either case.
unsigned Cache::texture(const std::shared_ptr<Texture>& t) {
    if (!usable(t)) return white();
    TextureObject& o = textures_[t.get()];
    if (upload(o, t)) ++generation_;
    return o.id;
}

bool softwareRasterizer() {
    // Worked out on the first call, which therefore needs a current context, and kept for the rest
    // of the process. A null renderer string counts as hardware.
    static const bool software = [] {
        const char* r = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
        std::string name = r ? r : "";
        for (const char* s : {"llvmpipe", "softpipe", "swrast", "SwiftShader", "Software Rasterizer"})
            if (name.find(s) != std::string::npos) return true;
        return false;
    }();
    return software;
}

// With a driver limit of 8, a wanted 16 becomes 8 and a wanted 0 becomes 1. The limit is asked for
// once, on the first call.
float usableAnisotropy(float wanted) {
    static const float limit = [] {
        if (!hasExtension("GL_EXT_texture_filter_anisotropic") && !hasExtension("GL_ARB_texture_filter_anisotropic"))
            return 1.f;
        // A software rasterizer filters every anisotropic lookup on the processor, tens of
        // times the cost of a plain one: a wall seen at a grazing angle then takes seconds to
        // draw (llvmpipe held one frame for minutes). There it is left off.
        if (softwareRasterizer()) {
            Log::info("renderer: no anisotropic filtering on a software rasterizer");
            return 1.f;
        }
        // Starts at 1 so that a failed query leaves filtering off; the max below also keeps the
        // clamp's upper bound from falling under its lower one.
        GLfloat most = 1;
        glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &most);
        return std::max(1.f, float(most));
    }();
    return std::clamp(wanted, 1.f, limit);
}

// Shared path behind surfaceTexture() and surfaceLayers(): contents are settled first, then the
// filtering is adjusted on the array. `key` finds the entry, and `owner` tells whether it still
// belongs to the same object.
unsigned Cache::surface(const void* key, const std::shared_ptr<const void>& owner, const std::vector<std::shared_ptr<Texture>>& layers,
                        float anisotropy, bool blendLevels) {
    // Limited before it is compared or stored; otherwise a wanted 16 on a driver offering 8 would
    // differ from the record on each call.
    anisotropy = usableAnisotropy(anisotropy);
    SurfaceObject& o = surfaces_[key];
    if (o.owner.lock() != owner || !holds(o, layers)) {
        uploadLayers(o, layers);
        o.owner = owner;
        ++generation_;
    }
    // Filtering is texture state, so switching it costs no new upload and leaves generation_
    // alone.
    if (o.blendLevels != blendLevels) {
        glBindTexture(GL_TEXTURE_2D_ARRAY, o.id);
        glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MIN_FILTER, blendLevels ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR_MIPMAP_NEAREST);
        o.blendLevels = blendLevels;
    }
    if (o.anisotropy != anisotropy) {  // only above 1, where the extension is there
        glBindTexture(GL_TEXTURE_2D_ARRAY, o.id);
        glTexParameterf(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MAX_ANISOTROPY_EXT, anisotropy);
        o.anisotropy = anisotropy;
    }
    return o.id;
}

unsigned Cache::surfaceTexture(const std::shared_ptr<Texture>& t, float anisotropy, bool blendLevels) {
    if (!usable(t)) return whiteArray();
    // One reusable list per thread spares an allocation on each lookup.
    static thread_local std::vector<std::shared_ptr<Texture>> one(1);
    one[0] = t;
    unsigned id = surface(t.get(), t, one, anisotropy, blendLevels);
    // Lets go of the texture at once. A reference left here would keep it alive, and collect()
    // would not see its owner expire.
    one[0].reset();
    return id;
}

// The material is the key and the owner, so two materials with equal layers get an array each,
// while renderers sharing a material share one.
unsigned Cache::surfaceLayers(const std::shared_ptr<const Material>& m, float anisotropy, bool blendLevels) {
    if (!m || m->layers.empty()) return whiteArray();
    return surface(m.get(), m, m->layers, anisotropy, blendLevels);
}

// Made on first use. Meshes need their own white texture because a sampler2DArray cannot read the
// GL_TEXTURE_2D that white() returns. Filtering without mipmaps makes its single level complete.
unsigned Cache::whiteArray() {
    if (!whiteArray_) {
        const uint8_t px[4] = {255, 255, 255, 255};
        glGenTextures(1, &whiteArray_);
        glBindTexture(GL_TEXTURE_2D_ARRAY, whiteArray_);
        glTexImage3D(GL_TEXTURE_2D_ARRAY, 0, GL_RGBA8, 1, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, px);
        glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    }
    return whiteArray_;
}

unsigned Cache::white() {
    if (!white_) {
        const uint8_t px[4] = {255, 255, 255, 255};
        glGenTextures(1, &white_);
        glBindTexture(GL_TEXTURE_2D, white_);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, px);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    }
    return white_;
}

// An entry lives until this runs, even after its owner has died. generation_ stays as it is: no
// live object's data changes, and a freed name used again comes with an upload that counts.
void Cache::collect() {
    for (auto it = meshes_.begin(); it != meshes_.end();) {
        if (it->second.owner.expired()) {
            glDeleteVertexArrays(1, &it->second.vao);
            glDeleteBuffers(1, &it->second.vbo);
            glDeleteBuffers(1, &it->second.ibo);
            it = meshes_.erase(it);
        } else {
            ++it;
        }
    }
    // Serves both texture maps, whose entries each have an `id` and an `owner`. erase() returns
    // the next entry, so the loop advances only when it keeps one.
    auto drop = [](auto& map) {
        for (auto it = map.begin(); it != map.end();) {
            if (it->second.owner.expired()) {
                glDeleteTextures(1, &it->second.id);
                it = map.erase(it);
            } else {
                ++it;
            }
        }
    };
    drop(textures_);
    drop(surfaces_);
}

void Cache::release() {
    for (auto& [k, b] : meshes_) {
        glDeleteVertexArrays(1, &b.vao);
        glDeleteBuffers(1, &b.vbo);
        glDeleteBuffers(1, &b.ibo);
    }
    meshes_.clear();
    for (auto& [k, o] : textures_) glDeleteTextures(1, &o.id);
    textures_.clear();
    for (auto& [k, o] : surfaces_) glDeleteTextures(1, &o.id);
    surfaces_.clear();
    for (unsigned* t : {&white_, &whiteArray_})
        if (*t) glDeleteTextures(1, t);
    // Zero makes white() and whiteArray() create their textures again, so the cache can be filled
    // anew after a release.
    white_ = whiteArray_ = 0;
    // Names handed out earlier are now void, so anything remembered under the old count has to be
    // seen as stale.
    ++generation_;
}

// An attribute's position in `layout` is its shader location, and offsets add up in that order
// without gaps. Three floats, two floats and a byte colour land at 0, 12 and 20, for a stride of
// 24.
void Stream::init(std::vector<Attr> layout, int stride) {
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    size_t off = 0;
    for (size_t i = 0; i < layout.size(); ++i) {
        glEnableVertexAttribArray(GLuint(i));
        if (layout[i].bytes) {
            // A byte attribute is read as four normalised bytes whatever its `components` says.
            glVertexAttribPointer(GLuint(i), 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<void*>(off));
            off += 4;
        } else {
            glVertexAttribPointer(GLuint(i), layout[i].components, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(off));
            off += size_t(layout[i].components) * 4;
        }
    }
    glBindVertexArray(0);
}

// Replaces the contents from the start of the buffer. The vertex array refers to the buffer by
// name, so growing the storage does not require setting the attributes again.
void Stream::upload(const void* data, size_t bytes) {
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    if (bytes > capacity_) {
        // At least doubles, so steady growth reallocates rarely: from 1000 bytes, a need of 1200
        // gives 2000, and a need of 5000 gives 5000.
        capacity_ = std::max(bytes, capacity_ * 2);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(capacity_), nullptr, GL_STREAM_DRAW);
    }
    // Zero bytes leaves the earlier contents in place, so the caller must also draw zero vertices.
    if (bytes) glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(bytes), data);
}

void Stream::bind() const { glBindVertexArray(vao_); }

void Stream::release() {
    if (vao_) glDeleteVertexArrays(1, &vao_);
    if (vbo_) glDeleteBuffers(1, &vbo_);
    vao_ = vbo_ = 0;
    // Without this reset, an upload after another init() could believe the new, empty buffer
    // already has room.
    capacity_ = 0;
}

namespace {
// Checks whichever framebuffer is bound, so call it right after attaching.
bool complete(const char* what, glm::ivec2 s) {
    GLenum st = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    if (st == GL_FRAMEBUFFER_COMPLETE) return true;
    Log::error(fmt::format("renderer: {} {}x{} incomplete (0x{:x})", what, s.x, s.y, st));
    return false;
}

// Returns with the texture still bound, which ShadowMap::ensure relies on to set its compare mode.
unsigned depthTexture(glm::ivec2 s, GLint filter) {
    unsigned t = 0;
    glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_2D, t);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, s.x, s.y, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return t;
}
}  // namespace

// Cheap to call each frame, as a matching size returns at once. A rebuild leaves `fbo` bound and
// an early return changes no binding, so bind the target explicitly afterwards.
bool Framebuffer::ensure(glm::ivec2 s) {
    if (fbo && s == size) return true;
    release();
    size = s;
    glGenRenderbuffers(1, &color);
    glBindRenderbuffer(GL_RENDERBUFFER, color);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, s.x, s.y);
    // The gpu:: prefix is needed because the member of the same name hides the function.
    depthTexture = gpu::depthTexture(s, GL_NEAREST);
    // Sampling a depth texture while it is attached to the framebuffer being drawn is a feedback
    // loop with undefined results, hence this second framebuffer sharing only the colour.
    glGenFramebuffers(1, &colorOnly);
    glBindFramebuffer(GL_FRAMEBUFFER, colorOnly);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
    bool ok = complete("colour framebuffer", s);
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, depthTexture, 0);
    // complete() stands on the left so that it runs, and logs, even when the first check failed.
    ok = complete("framebuffer", s) && ok;
    // Clears `fbo` and `size`, so the next call tries again instead of taking the early return.
    if (!ok) release();
    return ok;
}

void Framebuffer::release() {
    if (fbo) glDeleteFramebuffers(1, &fbo);
    if (colorOnly) glDeleteFramebuffers(1, &colorOnly);
    if (color) glDeleteRenderbuffers(1, &color);
    if (depthTexture) glDeleteTextures(1, &depthTexture);
    fbo = colorOnly = color = depthTexture = 0;
    size = {0, 0};
}

// Works as Framebuffer::ensure does, for a square target without colour.
bool ShadowMap::ensure(int s) {
    if (fbo && s == size) return true;
    release();
    size = s;
    depthTexture = gpu::depthTexture({s, s}, GL_LINEAR);
    // Lookups now return the comparison's result rather than a depth: 1 where the reference is at
    // most the stored depth. Linear filtering blends neighbouring results, which softens the edge.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, depthTexture, 0);
    const GLenum none = GL_NONE;
    // Draw and read buffers are part of the bound framebuffer's state. With no colour attached,
    // desktop GL 3.3 may report it incomplete unless both are set to none.
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    if (complete("shadow map", {s, s})) return true;
    release();
    return false;
}

// Skips zero handles and resets them, so it can be called repeatedly or before the first ensure().
void ShadowMap::release() {
    if (fbo) glDeleteFramebuffers(1, &fbo);
    if (depthTexture) glDeleteTextures(1, &depthTexture);
    fbo = depthTexture = 0;
    size = 0;
}

}  // namespace engine::gpu
