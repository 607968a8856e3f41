#include "engine/runtime/window_driver.h"

#include <SDL.h>
#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <thread>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/input/motion.h"
#include "engine/render/camera.h"
#include "engine/render/offscreen.h"
#include "engine/render/renderer.h"
#include "engine/render/window_surface.h"
#include "engine/ui/event_system.h"
#include "engine/ui/rect_transform.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#include <emscripten/html5.h>

#include "engine/platform/persistent_storage.h"
#include "engine/platform/prefs_store.h"
#endif

namespace engine {

namespace {

std::map<std::string, std::string>& bindings() {
    static std::map<std::string, std::string> b;
    return b;
}

// The desktop conveniences' state between frames.
struct Desktop {
    Input& in;
    World& w;
    SDL_Window* window;
    bool captured = false;  // SDL's relative mouse mode, mirroring the input's capture
    bool left = false, right = false, up = false, down = false;
    bool moveChanged = false;
    std::map<std::string, int> pressed;  // bound key -> touch id held
    std::vector<int> tapsToRelease;      // wheel taps end on the next frame
    int nextTouch = kFirstBoundKeyTouchId;

    int takeTouchId() {
        const int id = nextTouch++;
        if (nextTouch == kFirstBoundKeyTouchId + kBoundKeyTouchIds) nextTouch = kFirstBoundKeyTouchId;
        return id;
    }
    Vec2 elementCentre(const std::string& path, bool& ok) const {
        ok = false;
        GameObject* g = w.findPath(path);
        if (!g || !g->activeInHierarchy()) return {};
        RectTransform* rt = g->component<RectTransform>();
        if (!rt) return {};
        ok = true;
        return rt->screenRect().center();
    }
    void boundKey(const std::string& key, bool isDown) {
        auto b = bindings().find(key);
        if (b == bindings().end()) return;
        if (isDown) {
            if (pressed.count(key)) return;
            bool ok = false;
            Vec2 c = elementCentre(b->second, ok);
            if (!ok) return;
            int id = takeTouchId();
            in.queueTouch(id, TouchPhase::Began, c);
            pressed[key] = id;
        } else if (auto p = pressed.find(key); p != pressed.end()) {
            bool ok = false;
            Vec2 c = elementCentre(b->second, ok);
            in.queueTouch(p->second, TouchPhase::Ended, c);
            pressed.erase(p);
        }
    }
    void tap(const std::string& key) {
        auto b = bindings().find(key);
        if (b == bindings().end()) return;
        bool ok = false;
        Vec2 c = elementCentre(b->second, ok);
        if (!ok) return;
        int id = takeTouchId();
        in.queueTouch(id, TouchPhase::Began, c);
        tapsToRelease.push_back(id);
    }
    // Puts SDL's relative mode in step with the input's capture (which the game, Escape and
    // focus loss may have changed). A platform that refuses relative mode ends the capture.
    void syncCapture() {
        const bool want = in.mouseCaptured();
        if (want == captured) return;
        captured = want && SDL_SetRelativeMouseMode(SDL_TRUE) == 0;
        if (!captured) {
            SDL_SetRelativeMouseMode(SDL_FALSE);
            in.releaseMouse();
        }
    }
    // A left click on the view (on no UI element) while the game wants the mouse captures it.
    bool clickCaptures(const SDL_MouseButtonEvent& b, Vec2 dpi) {
        if (b.button != SDL_BUTTON_LEFT || !in.mouseCaptureWanted()) return false;
        Vec2 p{float(b.x) * dpi.x, in.screenSize().y - float(b.y) * dpi.y};
        if (const EventSystem* ui = w.findSystem<EventSystem>(); ui && ui->hitTest(p)) return false;
        if (!in.captureMouse()) return false;
        syncCapture();
        return captured;
    }
    void moveKey(SDL_Keycode k, bool isDown) {
        switch (k) {
            case SDLK_a: case SDLK_LEFT: left = isDown; break;
            case SDLK_d: case SDLK_RIGHT: right = isDown; break;
            case SDLK_w: case SDLK_UP: up = isDown; break;
            case SDLK_s: case SDLK_DOWN: down = isDown; break;
            default: return;
        }
        moveChanged = true;
    }
};

// Window coordinates are in points; the input system works in drawable pixels (high DPI).
void scaleToPixels(SDL_Event& e, Vec2 k) {
    switch (e.type) {
        case SDL_MOUSEMOTION:
            e.motion.x = math::saturatingInt(double(e.motion.x) * k.x);
            e.motion.y = math::saturatingInt(double(e.motion.y) * k.y);
            e.motion.xrel = math::saturatingInt(double(e.motion.xrel) * k.x);
            e.motion.yrel = math::saturatingInt(double(e.motion.yrel) * k.y);
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            e.button.x = math::saturatingInt(double(e.button.x) * k.x);
            e.button.y = math::saturatingInt(double(e.button.y) * k.y);
            break;
        default: break;
    }
}

#ifndef __EMSCRIPTEN__
// The least time between frames. Without vsync: one frame at the cap. With vsync the display
// paces the frames; the floor then sits at twice the refresh rate (or the cap), so it never
// delays a working vsync yet keeps a driver whose vsync returns at once from spinning.
std::chrono::steady_clock::duration framePeriod(SDL_Window* window, const WindowOptions& opts) {
    if (opts.maxFps <= 0) return {};
    const bool vsyncOn = opts.vsync && SDL_GL_GetSwapInterval() != 0;
    SDL_DisplayMode mode{};
    const int refresh = SDL_GetCurrentDisplayMode(std::max(SDL_GetWindowDisplayIndex(window), 0), &mode) == 0
                            ? mode.refresh_rate : 0;
    const int fps = vsyncOn ? 2 * std::max(refresh, opts.maxFps) : opts.maxFps;
    Log::info(fmt::format("window: vsync {}, display refresh {} Hz, at most {} frames a second",
                          vsyncOn ? "on" : "off", refresh, fps));
    return std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(1.0 / fps));
}

#endif

}  // namespace

void bindKeyToElement(const std::string& key, const std::string& elementPath) { bindings()[key] = elementPath; }
void clearKeyBindings() { bindings().clear(); }

namespace {

using SteadyClock = std::chrono::steady_clock;

// One window's run: the loop's state between two frames. The desktop loops over it until the
// window closes; the browser build's page calls for each frame (hostFrame below).
struct WindowRun {
    World& w;
    WindowOptions opts;
    SDL_Window* window;
    Renderer& renderer;
    Input& in;
    Desktop desk;
    Vec2 dpi{1.f};
    SteadyClock::duration period{}, idlePeriod{}, idleAfter{};
    SteadyClock::time_point last, nextFrame, lastInput;
    int frames = 0;
    bool running = true;

    WindowRun(World& world, const WindowOptions& o, SDL_Window* win, Renderer& r)
        : w(world), opts(o), window(win), renderer(r), in(world.system<Input>()), desk{in, world, win} {
        dpi = updateSize();
#ifndef __EMSCRIPTEN__
        period = framePeriod(window, opts);  // a page's frames come at the display's refresh
#endif
        idlePeriod = std::chrono::duration_cast<SteadyClock::duration>(
            std::chrono::duration<double>(opts.idleFps > 0 ? 1.0 / opts.idleFps : 0.0));
        idleAfter = std::chrono::duration_cast<SteadyClock::duration>(std::chrono::duration<double>(opts.idleAfter));
        last = nextFrame = lastInput = SteadyClock::now();
        if (opts.takeInput) in.setActiveInput(startingDevice());
    }

    // The input a player most likely holds before touching anything: a phone's (or a browser's
    // on a touch screen) is the touch screen, a desktop's the mouse.
    static InputDevice startingDevice() {
#if defined(__ANDROID__)
        return InputDevice::Touch;
#elif defined(__EMSCRIPTEN__)
        return EM_ASM_INT({ return window.matchMedia && window.matchMedia('(pointer: coarse)').matches ? 1 : 0; })
                   ? InputDevice::Touch
                   : InputDevice::Mouse;
#else
        return InputDevice::Mouse;
#endif
    }

    Vec2 updateSize() {
        int pw = 0, ph = 0, ww = 0, wh = 0;
        SDL_GL_GetDrawableSize(window, &pw, &ph);
        SDL_GetWindowSize(window, &ww, &wh);
        if (opts.takeInput) in.setScreenSize(Vec2(float(std::max(pw, 1)), float(std::max(ph, 1))));
        Camera::setScreenSize(in.screenSize());
        return Vec2(ww > 0 ? float(pw) / float(ww) : 1.f, wh > 0 ? float(ph) / float(wh) : 1.f);
    }

    // The window's events since the last frame, into the input state.
    void handleEvents() {
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            lastInput = SteadyClock::now();
            if (e.type == SDL_QUIT) {
                running = false;
                continue;
            }
            // Uncovered, the window shows the kept frame again (a still frame is not redrawn).
            if (e.type == SDL_WINDOWEVENT && (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SHOWN ||
                                              e.window.event == SDL_WINDOWEVENT_RESTORED))
                renderer.presentAgain();
            if (!opts.takeInput) continue;
            if (e.type == SDL_WINDOWEVENT) {
                // The screen is the drawable's pixels, not the event's window points (they
                // differ on a high-DPI screen, and in a page at a pixel ratio above 1).
                if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                    dpi = updateSize();
                    continue;
                }
                if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                    in.releaseAll();  // releases the mouse too
                    desk.syncCapture();
                }
            }
            if (e.type == SDL_KEYDOWN || e.type == SDL_KEYUP) {
                bool isDown = e.type == SDL_KEYDOWN;
                SDL_Keycode k = e.key.keysym.sym;
                if (isDown && !e.key.repeat) {
                    bool alt = (e.key.keysym.mod & KMOD_ALT) != 0;
                    if (k == SDLK_F11 || (alt && k == SDLK_RETURN)) {
                        bool fs = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
                        SDL_SetWindowFullscreen(window, fs ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
                        dpi = updateSize();
                        continue;
                    }
                    // Escape gives the pointer back at once; the key still reaches the game
                    // (bindings and the game's own Escape handling, such as a pause screen).
                    if (k == SDLK_ESCAPE) {
                        in.releaseMouse();
                        desk.syncCapture();
                    }
                }
                desk.moveKey(k, isDown);
                if (!e.key.repeat) desk.boundKey(SDL_GetKeyName(k), isDown);
            }
            if (!desk.captured && e.type == SDL_MOUSEBUTTONDOWN && e.button.which != SDL_TOUCH_MOUSEID &&
                desk.clickCaptures(e.button, dpi))
                continue;  // the capturing click is only that: it neither fires nor presses
            if (desk.captured) {
                // A captured mouse looks (raw counts, nothing scaled or dropped) and its buttons
                // are keys; it is not a touch.
                if (e.type == SDL_MOUSEMOTION) {
                    if (e.motion.which == SDL_TOUCH_MOUSEID) continue;
                    in.queueAxisDelta("Mouse X", float(e.motion.xrel));
                    in.queueAxisDelta("Mouse Y", -float(e.motion.yrel));
                    continue;
                }
                if (e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_MOUSEBUTTONUP) {
                    const char* name = e.button.button == SDL_BUTTON_LEFT ? "Mouse 0" : e.button.button == SDL_BUTTON_RIGHT ? "Mouse 1" : nullptr;
                    if (name) {
                        // The buttons read as keys (fire, zoom), and press bound elements.
                        in.queueKey(name, e.type == SDL_MOUSEBUTTONDOWN);
                        desk.boundKey(name, e.type == SDL_MOUSEBUTTONDOWN);
                    }
                    continue;
                }
            }
            if (e.type == SDL_MOUSEWHEEL && e.wheel.y != 0) desk.tap("Wheel");
            if (e.type == SDL_CONTROLLERBUTTONDOWN || e.type == SDL_CONTROLLERBUTTONUP)
                if (const std::string_view pad = sdlPadButtonName(e.cbutton.button); !pad.empty())
                    desk.boundKey(std::string(pad), e.type == SDL_CONTROLLERBUTTONDOWN);
            scaleToPixels(e, dpi);
            feedSdlEvent(in, &e);
        }
        if (!opts.takeInput) return;
#ifdef __EMSCRIPTEN__
        pollWebMotion(in);
#else
        pollSdlSensors(in);
#endif
    }

    // One frame: the desktop conveniences' input, then the world's step (or the pump's).
    void frame() {
        for (int id : std::exchange(desk.tapsToRelease, {})) in.queueTouch(id, TouchPhase::Ended, in.mousePosition());
        if (desk.moveChanged) {
            in.setAxis("Joystick Move X", float(desk.right) - float(desk.left));
            in.setAxis("Joystick Move Y", float(desk.up) - float(desk.down));
            desk.moveChanged = false;
        }

        if (opts.pump) {
            if (!opts.pump()) running = false;
        } else {
            auto now = SteadyClock::now();
            float dt = std::chrono::duration<float>(now - last).count();
            last = now;
            if (opts.beforeStep) opts.beforeStep();
            w.step(dt);
            ++frames;
        }
        desk.syncCapture();  // the frame may have paused the game or left the scene
        if (w.quitRequested()) running = false;
        if (opts.frames > 0 && frames >= opts.frames) running = false;
    }

    // Idle: no view to look with (menus, the shop, a pause screen) and no input for a while.
    bool idle(SteadyClock::time_point now) const {
        return idlePeriod.count() > 0 && !in.mouseCaptureWanted() && now - lastInput > idleAfter;
    }

    // Frame pacing. Idle the window slows to idleFps; any event brings the full rate back.
    void pace() {
        auto now = SteadyClock::now();
        const bool slow = idle(now);
        const auto wait = slow ? std::max(period, idlePeriod) : period;
        if (!running || opts.pump || wait.count() <= 0) return;
        // Sleep to the next frame's slot; after a long frame, start counting again from now.
        nextFrame += wait;
        if (nextFrame < now - wait) nextFrame = now;
        if (!slow) {
            std::this_thread::sleep_until(nextFrame);
        } else {
            // Idle: an event ends the wait at once (it stays queued for the next frame).
            const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(nextFrame - now).count();
            if (ms > 0 && SDL_WaitEventTimeout(nullptr, int(ms)) == 1) nextFrame = SteadyClock::now();
        }
    }

    // After the last frame: the screenshot asked for, then the window closes. The exit status.
    int finish() {
        int code = w.quitRequested() ? w.quitCode() : 0;
        if (!opts.screenshot.empty() && !writeScreenshot(w, opts.screenshot)) code = code ? code : 1;
        in.releaseMouse();
        desk.syncCapture();
        renderer.shutdown();  // closes the window and its context while SDL still runs
        SDL_Quit();
        return code;
    }
};

#ifdef __EMSCRIPTEN__
// The canvas draws at the device's pixel ratio, at most the "MaxPixelRatio" preference
// (default 2, kept within 0.5..4): a phone's 3x screen then shades 2.25 times fewer pixels, a
// difference few can see. Read when the window opens (engine/platform/web/pixel_ratio.lib.js).
void capPixelRatio() {
    const PrefsStore& p = PrefsStore::instance();
    PrefsStore::Kind kind{};
    float cap = 2;
    if (p.kindOf("MaxPixelRatio", kind))
        cap = kind == PrefsStore::Kind::Int ? float(p.getInt("MaxPixelRatio")) : p.getFloat("MaxPixelRatio", cap);
    if (!(cap >= 0.5f)) cap = 0.5f;
    EM_ASM({ Module.tdPixelRatioCap = $0; }, std::min(cap, 4.f));
}
#endif

// Opens the window, its GL context and the renderer. Null with the exit status in `error`.
std::unique_ptr<WindowRun> openWindow(World& w, const WindowOptions& opts, int& error) {
    error = 2;
    if (w.findSystem<Renderer>()) {
        Log::error("window: this world has a renderer already");
        return nullptr;
    }
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");  // the input system makes the mouse a touch itself
#ifdef __EMSCRIPTEN__
    SDL_SetHint(SDL_HINT_EMSCRIPTEN_ASYNCIFY, "0");  // nothing may block: the page runs the loop
    capPixelRatio();
#endif
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS) != 0) {
        Log::error(fmt::format("window: SDL cannot start its video: {}", SDL_GetError()));
        return nullptr;
    }
    // A phone's own gyroscope; the game plays without it.
    if (SDL_InitSubSystem(SDL_INIT_SENSOR) != 0)
        Log::info(fmt::format("window: no sensors ({})", SDL_GetError()));
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);  // the renderer draws into its own framebuffer
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (opts.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    SDL_Window* window = SDL_CreateWindow(opts.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                          std::max(opts.width, 64), std::max(opts.height, 64), flags);
    if (!window) {
        Log::error(fmt::format("window: cannot open a window: {}", SDL_GetError()));
        SDL_Quit();
        return nullptr;
    }
    std::string why;
    auto surface = makeWindowSurface(window, opts.vsync, why);
    if (!surface) {
        Log::error(fmt::format("window: no OpenGL context ({})", why));
        SDL_DestroyWindow(window);
        SDL_Quit();
        return nullptr;
    }
    auto owned = std::make_unique<Renderer>(w, std::move(surface));
    Renderer& renderer = *owned;
    renderer.setQuality(opts.quality);
    w.addSystem(typeid(Renderer), std::move(owned));
    if (!renderer.ok()) {
        renderer.shutdown();
        SDL_Quit();
        return nullptr;
    }
    error = 0;
    return std::make_unique<WindowRun>(w, opts, window, renderer);
}

}  // namespace

#ifdef __EMSCRIPTEN__
namespace {

// The page's loop: the window's run and the world the app handed over. Made once and never
// destroyed (the page outlives main, and a page that is closed ends everything at once).
struct Host {
    std::unique_ptr<WindowRun> run;
    std::unique_ptr<World> world;
    bool lockSeen = false;      // the browser's pointer lock has been on since the capture began
    bool escapeHeld = false;    // an Escape made up for a lock the browser ended goes up next frame
    SteadyClock::time_point nextIdleFrame;
};
Host& host() {
    static Host* h = new Host;
    return *h;
}

// The game ended (it quit): the window closes, the world goes, the preferences are stored,
// and the page is told.
void endHosted() {
    Host& h = host();
    emscripten_cancel_main_loop();
    const int code = h.run ? h.run->finish() : 0;
    h.run.reset();
    h.world.reset();
    PrefsStore::instance().saveIfDirty();
    PersistentStorage::flush();
    EM_ASM({ if (Module.onGameEnded) Module.onGameEnded($0); }, code);
}

// A browser ends its pointer lock by itself (Escape, switching tabs) without a key reaching the
// page: the capture ends with it, and the game hears the Escape it would have on a desktop.
void followPointerLock(WindowRun& r) {
    Host& h = host();
    if (h.escapeHeld) {
        r.in.queueKey("Escape", false);
        h.escapeHeld = false;
    }
    if (!r.desk.captured) {
        h.lockSeen = false;
        return;
    }
    EmscriptenPointerlockChangeEvent lock{};
    if (emscripten_get_pointerlock_status(&lock) != EMSCRIPTEN_RESULT_SUCCESS) return;
    if (lock.isActive) {
        h.lockSeen = true;
    } else if (h.lockSeen) {
        h.lockSeen = false;
        r.in.releaseMouse();
        r.desk.syncCapture();
        r.in.queueKey("Escape", true);
        h.escapeHeld = true;
    }
}

void hostFrame(void*) {
    Host& h = host();
    if (!h.run) return;
    WindowRun& r = *h.run;
    try {
        r.handleEvents();
        followPointerLock(r);
        // Idle, the browser still calls at every refresh: frames are drawn at idleFps only,
        // and the renderer is told not to judge the gaps.
        const auto now = SteadyClock::now();
        if (r.running && r.idle(now)) {
            if (now < h.nextIdleFrame) return;
            h.nextIdleFrame = now + r.idlePeriod;
            r.renderer.skipFrameInterval();
        }
        r.frame();
        if (r.frames == 1) EM_ASM({ if (Module.onFirstFrame) Module.onFirstFrame(); });
    } catch (const std::exception& e) {
        // A bug, not bad data: stop with a message, as the desktop does.
        Log::error(fmt::format("internal error: {}", e.what()));
        r.running = false;
    }
    if (!r.running) endHosted();
}

}  // namespace

int runWindowed(World& w, const WindowOptions& opts) {
    Host& h = host();
    if (h.run) {
        Log::error("window: the page runs a game already");
        return 2;
    }
    int error = 0;
    h.run = openWindow(w, opts, error);
    if (!h.run) return error;
    h.nextIdleFrame = SteadyClock::now();
    // At every display refresh (requestAnimationFrame); main returns and the page keeps calling.
    emscripten_set_main_loop_arg(hostFrame, nullptr, 0, false);
    return kLoopInHost;
}

void keepWorldForHost(std::unique_ptr<World> w) { host().world = std::move(w); }
World* hostedWorld() { return host().run ? &host().run->w : nullptr; }

// The page went out of sight (another tab, the phone's home screen) or came back. Hidden, the
// browser stops calling for frames, so the loss is played in a frame at once: the game pauses
// as on a lost focus, and the preferences are stored while the page may still be closed.
extern "C" EMSCRIPTEN_KEEPALIVE void td_page_hidden(int hidden) {
    Host& h = host();
    if (!h.run) return;
    WindowRun& r = *h.run;
    if (hidden) {
        r.in.releaseAll();
        r.in.setFocused(false);
        r.desk.syncCapture();
        h.nextIdleFrame = SteadyClock::now();  // even an idle menu plays this frame
        hostFrame(nullptr);
        PrefsStore::instance().saveIfDirty();
        PersistentStorage::flush();
    } else {
        r.in.setFocused(true);
        r.last = SteadyClock::now();  // the time away is no frame's time
        r.renderer.skipFrameInterval();
    }
}

#else

int runWindowed(World& w, const WindowOptions& opts) {
    int error = 0;
    std::unique_ptr<WindowRun> run = openWindow(w, opts, error);
    if (!run) return error;
    while (run->running) {
        run->handleEvents();
        run->frame();
        run->pace();
    }
    return run->finish();
}

#endif

}  // namespace engine
