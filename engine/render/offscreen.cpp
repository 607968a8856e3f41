/*
 * Gives a world a renderer with no window, and saves its frames as PNG files. Attaching makes an
 * EGL context that is current without any surface, wraps it in a RenderSurface, hands that to a
 * new Renderer and adds the renderer to the world, then tells input and camera the screen size.
 * The contexts share one process-wide display, while each surface owns its own context. A
 * screenshot needs a renderer attached first and a frame drawn. In a browser build the surface
 * factory always fails, so attaching reports an error and returns false.
 */
#include "engine/render/offscreen.h"

#ifndef __EMSCRIPTEN__
#include <epoxy/egl.h>
#endif
#include <fmt/format.h>

#include <cstdlib>
#include <cstring>

#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/render/camera.h"
#include "engine/render/screen_capture.h"

namespace engine {

namespace {

#ifdef __EMSCRIPTEN__
// A browser draws only into its page's canvas: no EGL, no surfaceless contexts.
std::unique_ptr<RenderSurface> makeEglSurface(GlApi, glm::ivec2, std::string& why) {
    why = "the browser build draws only into its page (no offscreen GL)";
    return nullptr;
}
#else
// One EGL display for the process (Mesa's surfaceless platform when offered); never
// terminated, since contexts of several worlds may share it over a test run.
EGLDisplay display(std::string* why) {
    static EGLDisplay d = EGL_NO_DISPLAY;
    static bool tried = false;
    static std::string failure;
    if (!tried) {
        // Set before the attempt, so a failure is final for the process: later calls skip the
        // setup and get the stored reason again.
        tried = true;
        const char* ext = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
        if (ext && std::strstr(ext, "EGL_MESA_platform_surfaceless"))
            d = eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        // Reached when the surfaceless platform is not offered, and also when asking for it gave
        // no display.
        if (d == EGL_NO_DISPLAY) d = eglGetDisplay(EGL_DEFAULT_DISPLAY);
        EGLint major = 0, minor = 0;
        if (d == EGL_NO_DISPLAY) {
            failure = "no EGL display";
        } else if (!eglInitialize(d, &major, &minor)) {
            failure = fmt::format("eglInitialize failed (0x{:x})", eglGetError());
            d = EGL_NO_DISPLAY;
        }
    }
    if (d == EGL_NO_DISPLAY && why) *why = failure;
    return d;
}

// Owns the context but not the display. The size is only a stored number, as no EGL surface stands
// behind it.
class EglSurface : public RenderSurface {
public:
    EglSurface(EGLDisplay d, EGLContext c, GlApi api, glm::ivec2 size) : d_(d), c_(c), api_(api), size_(size) {}
    ~EglSurface() override {
        // EGL puts off destroying a context while it is current, so it is released first.
        if (eglGetCurrentContext() == c_) eglMakeCurrent(d_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        eglDestroyContext(d_, c_);
    }
    bool makeCurrent() override {
        if (eglGetCurrentContext() == c_) return true;
        if (!eglBindAPI(api_ == GlApi::Gles30 ? EGL_OPENGL_ES_API : EGL_OPENGL_API)) return false;
        return eglMakeCurrent(d_, EGL_NO_SURFACE, EGL_NO_SURFACE, c_) == EGL_TRUE;
    }
    glm::ivec2 pixelSize() const override { return size_; }
    GlApi api() const override { return api_; }

private:
    EGLDisplay d_;
    EGLContext c_;
    GlApi api_;
    glm::ivec2 size_;
};

std::unique_ptr<RenderSurface> makeEglSurface(GlApi api, glm::ivec2 size, std::string& why) {
    EGLDisplay d = display(&why);
    if (d == EGL_NO_DISPLAY) return nullptr;
    const char* ext = eglQueryString(d, EGL_EXTENSIONS);
    // makeCurrent binds the context with EGL_NO_SURFACE, which depends on this extension.
    if (!ext || !std::strstr(ext, "EGL_KHR_surfaceless_context")) {
        why = "EGL has no surfaceless contexts";
        return nullptr;
    }
    bool es = api == GlApi::Gles30;
    // eglCreateContext makes a context for the API bound on this thread, so the binding has to
    // come first.
    if (!eglBindAPI(es ? EGL_OPENGL_ES_API : EGL_OPENGL_API)) {
        why = es ? "EGL cannot bind OpenGL ES" : "EGL cannot bind desktop OpenGL";
        return nullptr;
    }
    const EGLint cfgAttr[] = {EGL_RENDERABLE_TYPE, es ? EGL_OPENGL_ES3_BIT : EGL_OPENGL_BIT, EGL_NONE};
    EGLConfig cfg = nullptr;
    EGLint n = 0;
    // eglChooseConfig can succeed with zero matches, hence the test of n as well.
    if (!eglChooseConfig(d, cfgAttr, &cfg, 1, &n) || n < 1) cfg = nullptr;  // configless below
    const EGLint glAttr[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 3, EGL_CONTEXT_OPENGL_PROFILE_MASK,
                             EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT, EGL_NONE};
    const EGLint esAttr[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 0, EGL_NONE};
    EGLContext c = eglCreateContext(d, cfg ? cfg : EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, es ? esAttr : glAttr);
    if (c == EGL_NO_CONTEXT) {
        why = fmt::format("eglCreateContext ({}) failed (0x{:x})", es ? "OpenGL ES 3.0" : "OpenGL 3.3 core", eglGetError());
        return nullptr;
    }
    // From here the surface owns the context, so the early return below destroys it too.
    auto s = std::make_unique<EglSurface>(d, c, api, size);
    if (!s->makeCurrent()) {
        why = "eglMakeCurrent failed";
        return nullptr;
    }
    return s;
}
#endif

}  // namespace

// Probes by really making a 1x1 context and dropping it on return. That leaves no context current
// on this thread, even if another was before; `why` is written only on failure.
bool offscreenAvailable(GlApi api, std::string* why) {
    std::string w;
    auto s = makeEglSurface(api, {1, 1}, w);
    if (!s && why) *why = w;
    return s != nullptr;
}

bool attachOffscreenRenderer(World& w, int width, int height) {
    const char* env = std::getenv("TD_GL_API");
    // Only these exact spellings choose OpenGL ES; unset or anything else means desktop GL.
    bool es = env && (std::strcmp(env, "gles") == 0 || std::strcmp(env, "gles3") == 0);
    return attachOffscreenRenderer(w, width, height, es ? GlApi::Gles30 : GlApi::Desktop33);
}

bool attachOffscreenRenderer(World& w, int width, int height, GlApi api) {
    if (w.findSystem<Renderer>()) {
        Log::error("offscreen renderer: this world has a renderer already");
        return false;
    }
    // A width of 0 becomes 1 and 10000 becomes 8192; the surface, input and camera all get the
    // clamped size.
    width = std::clamp(width, 1, 8192);
    height = std::clamp(height, 1, 8192);
    std::string why;
    auto surface = makeEglSurface(api, {width, height}, why);
    if (!surface) {
        Log::error(fmt::format("offscreen renderer: no GL context: {}", why));
        return false;
    }
    auto r = std::make_unique<Renderer>(w, std::move(surface));
    // The world is still untouched here, so a failed renderer just goes away along with its
    // surface.
    if (!r->ok()) return false;
    w.addSystem(typeid(Renderer), std::move(r));
    w.system<Input>().setScreenSize(Vec2(float(width), float(height)));
    Camera::setScreenSize(Vec2(float(width), float(height)));
    return true;
}

bool writeScreenshot(World& w, const std::string& file) {
    Renderer* r = w.findSystem<Renderer>();
    if (!r) {
        Log::error(fmt::format("screenshot '{}': no renderer is attached", file));
        return false;
    }
    std::vector<uint8_t> px;
    int width = 0, height = 0;
    // The size comes back from the renderer with the pixels and goes to the PNG writer as is.
    if (!r->readPixels(px, width, height)) {
        Log::error(fmt::format("screenshot '{}': no frame has been drawn yet", file));
        return false;
    }
    std::string err;
    if (!writePng(file, px, width, height, &err)) {
        Log::error(fmt::format("screenshot: {}", err));
        return false;
    }
    return true;
}

}  // namespace engine
