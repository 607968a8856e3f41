/*
 * Turns an SDL window into a render surface by trying one GL flavour after another until a context
 * is created. The factory makes that context current and sets its swap interval, then hands window
 * and context to the surface. From there each frame ends in a blit to the window's own framebuffer
 * and a swap.
 */
#include "engine/render/window_surface.h"

#include <SDL.h>
#include "engine/render/gl.h"
#include <fmt/format.h>

#include <cstdlib>
#include <cstring>

namespace engine {

namespace {

class SdlSurface : public RenderSurface {
public:
    SdlSurface(SDL_Window* w, SDL_GLContext c, GlApi api) : w_(w), c_(c), api_(api) {}
    // The context is detached before it is deleted, and the window it was made for goes last.
    ~SdlSurface() override {
        SDL_GL_MakeCurrent(w_, nullptr);
        SDL_GL_DeleteContext(c_);
        SDL_DestroyWindow(w_);
    }
    bool makeCurrent() override {
        if (SDL_GL_GetCurrentContext() == c_) return true;
        return SDL_GL_MakeCurrent(w_, c_) == 0;
    }
    glm::ivec2 pixelSize() const override {
        int x = 0, y = 0;
        SDL_GL_GetDrawableSize(w_, &x, &y);
        return {x, y};
    }
    GlApi api() const override { return api_; }
#ifdef __EMSCRIPTEN__
    bool hostPaced() const override { return true; }  // the page's frame callbacks; WebGL queues
#endif
    // Source and target rectangles are equal, so nothing is scaled. The last bind puts both the
    // read and draw targets back on `fbo`.
    void present(unsigned fbo, glm::ivec2 size) override {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glBlitFramebuffer(0, 0, size.x, size.y, 0, 0, size.x, size.y, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        SDL_GL_SwapWindow(w_);
    }

private:
    SDL_Window* w_;
    SDL_GLContext c_;
    GlApi api_;
};

// SDL reads these attributes when it creates a context, so each attempt sets all three afresh.
SDL_GLContext tryContext(SDL_Window* w, GlApi api) {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK,
                        api == GlApi::Gles30 ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, api == GlApi::Gles30 ? 0 : 3);
    return SDL_GL_CreateContext(w);
}

}  // namespace

std::unique_ptr<RenderSurface> makeWindowSurface(void* sdlWindow, bool vsync, std::string& why) {
    auto* w = static_cast<SDL_Window*>(sdlWindow);
#ifdef __EMSCRIPTEN__
    const GlApi order[] = {GlApi::Gles30};  // WebGL2 is OpenGL ES 3.0, and nothing else is there
#else
    // Only the first four characters count: "gles30" also puts ES first.
    const char* env = std::getenv("TD_GL_API");
    bool esFirst = env && std::strncmp(env, "gles", 4) == 0;
    GlApi order[2] = {esFirst ? GlApi::Gles30 : GlApi::Desktop33, esFirst ? GlApi::Desktop33 : GlApi::Gles30};
#endif
    for (GlApi api : order) {
        SDL_GLContext c = tryContext(w, api);
        if (!c) {
            // Text from a failed first try stays in `why` even when the second succeeds, so
            // success shows only in the returned pointer.
            why += fmt::format("{}: {}; ", api == GlApi::Gles30 ? "OpenGL ES 3.0" : "OpenGL 3.3 core", SDL_GetError());
            continue;
        }
        // The swap interval applies to the current context, so this comes first.
        SDL_GL_MakeCurrent(w, c);
        // Adaptive vsync where offered, else plain vsync.
        if (vsync) {
            if (SDL_GL_SetSwapInterval(-1) != 0) SDL_GL_SetSwapInterval(1);
        } else {
            SDL_GL_SetSwapInterval(0);
        }
        return std::make_unique<SdlSurface>(w, c, api);
    }
    return nullptr;
}

}  // namespace engine
