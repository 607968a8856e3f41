// SDL2 events onto the engine's input queues. Only this file sees SDL's input types.
#include <SDL.h>

#include <algorithm>
#include <string>
#include <unordered_map>

#include "engine/input/input.h"

namespace engine {

namespace {

Vec2 toPixels(const Input& in, int x, int y) { return {float(x), in.screenSize().y - float(y)}; }

float stickValue(Sint16 v) { return std::clamp(float(v) / 32767.f, -1.f, 1.f); }

// SDL finger ids are large and platform-made; touches get the smallest free small number.
std::unordered_map<SDL_FingerID, int>& fingerIds() {
    static std::unordered_map<SDL_FingerID, int> ids;
    return ids;
}
int fingerIndex(SDL_FingerID f, bool create) {
    auto& ids = fingerIds();
    if (auto it = ids.find(f); it != ids.end()) return it->second;
    if (!create) return -2;
    int n = 0;
    while (std::any_of(ids.begin(), ids.end(), [&](const auto& kv) { return kv.second == n; })) ++n;
    ids[f] = n;
    return n;
}

struct Dpad {
    bool left = false, right = false, up = false, down = false;
};
Dpad& dpad() {
    static Dpad d;
    return d;
}

const char* mouseKey(Uint8 button) {
    switch (button) {
        case SDL_BUTTON_LEFT: return "Mouse 0";
        case SDL_BUTTON_RIGHT: return "Mouse 1";
        case SDL_BUTTON_MIDDLE: return "Mouse 2";
        default: return nullptr;
    }
}

}  // namespace

bool isKnownKeyName(std::string_view key) {
    std::string k(key);
    if (k.empty()) return false;
    if (SDL_GetKeyFromName(k.c_str()) != SDLK_UNKNOWN) return true;
    for (Uint8 b : {SDL_BUTTON_LEFT, SDL_BUTTON_RIGHT, SDL_BUTTON_MIDDLE})
        if (SDL_strcasecmp(k.c_str(), mouseKey(b)) == 0) return true;
    constexpr std::string_view pad = "joystick ";
    if (k.size() > pad.size() && SDL_strncasecmp(k.c_str(), pad.data(), pad.size()) == 0)
        return SDL_GameControllerGetButtonFromString(k.c_str() + pad.size()) != SDL_CONTROLLER_BUTTON_INVALID;
    return false;
}

void feedSdlEvent(Input& in, const void* event) {
    if (!event) return;
    const SDL_Event& e = *static_cast<const SDL_Event*>(event);
    switch (e.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            if (e.key.repeat) break;
            SDL_Keycode sym = e.key.keysym.sym;
            std::string name = sym == SDLK_AC_BACK ? "Escape" : SDL_GetKeyName(sym);
            if (!name.empty()) in.queueKey(name, e.type == SDL_KEYDOWN);
            break;
        }
        case SDL_MOUSEMOTION: {
            if (e.motion.which == SDL_TOUCH_MOUSEID) break;  // fingers come as finger events
            Vec2 p = toPixels(in, e.motion.x, e.motion.y);
            in.setMousePosition(p);
            in.queueAxisDelta("Mouse X", float(e.motion.xrel));
            in.queueAxisDelta("Mouse Y", -float(e.motion.yrel));  // negated as a float: -INT_MIN is no int
            if (e.motion.state & SDL_BUTTON_LMASK) in.queueTouch(kMouseTouchId, TouchPhase::Moved, p);
            break;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (e.button.which == SDL_TOUCH_MOUSEID) break;
            bool down = e.type == SDL_MOUSEBUTTONDOWN;
            if (const char* k = mouseKey(e.button.button)) in.queueKey(k, down);
            if (e.button.button == SDL_BUTTON_LEFT) {
                Vec2 p = toPixels(in, e.button.x, e.button.y);
                in.setMousePosition(p);
                in.queueTouch(kMouseTouchId, down ? TouchPhase::Began : TouchPhase::Ended, p);
            }
            break;
        }
        case SDL_MOUSEWHEEL: {
            if (e.wheel.which == SDL_TOUCH_MOUSEID) break;
            float y = float(e.wheel.y) * (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.f : 1.f);
            in.queueAxisDelta("Mouse Scroll Wheel", y * 0.1f);  // one notch is 0.1
            break;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) break;  // the mouse is mapped above
            Vec2 p{e.tfinger.x * in.screenSize().x, (1.f - e.tfinger.y) * in.screenSize().y};
            if (e.type == SDL_FINGERDOWN) {
                in.queueTouch(fingerIndex(e.tfinger.fingerId, true), TouchPhase::Began, p);
            } else if (e.type == SDL_FINGERMOTION) {
                int id = fingerIndex(e.tfinger.fingerId, false);
                if (id >= 0) in.queueTouch(id, TouchPhase::Moved, p);
            } else {
                int id = fingerIndex(e.tfinger.fingerId, false);
                if (id >= 0) in.queueTouch(id, TouchPhase::Ended, p);
                fingerIds().erase(e.tfinger.fingerId);
            }
            break;
        }
        case SDL_CONTROLLERDEVICEADDED:
            SDL_GameControllerOpen(e.cdevice.which);
            break;
        case SDL_CONTROLLERDEVICEREMOVED: {
            if (SDL_GameController* c = SDL_GameControllerFromInstanceID(e.cdevice.which)) SDL_GameControllerClose(c);
            for (const char* a : {"Joystick Move X", "Joystick Move Y", "Joystick Look X", "Joystick Look Y",
                                  "Xbox Dpad X", "Xbox Dpad Y"})
                in.setAxis(a, 0.f);
            dpad() = Dpad{};
            break;
        }
        case SDL_CONTROLLERAXISMOTION: {
            float v = stickValue(e.caxis.value);
            switch (e.caxis.axis) {
                case SDL_CONTROLLER_AXIS_LEFTX: in.setAxis("Joystick Move X", v); break;
                case SDL_CONTROLLER_AXIS_LEFTY: in.setAxis("Joystick Move Y", -v); break;  // up is positive
                case SDL_CONTROLLER_AXIS_RIGHTX: in.setAxis("Joystick Look X", v); break;
                case SDL_CONTROLLER_AXIS_RIGHTY: in.setAxis("Joystick Look Y", -v); break;
                case SDL_CONTROLLER_AXIS_TRIGGERLEFT: in.setAxis("Joystick Left Trigger", v); break;
                case SDL_CONTROLLER_AXIS_TRIGGERRIGHT: in.setAxis("Joystick Right Trigger", v); break;
                default: break;
            }
            break;
        }
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            bool down = e.type == SDL_CONTROLLERBUTTONDOWN;
            Dpad& d = dpad();
            switch (e.cbutton.button) {
                case SDL_CONTROLLER_BUTTON_DPAD_LEFT: d.left = down; break;
                case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: d.right = down; break;
                case SDL_CONTROLLER_BUTTON_DPAD_UP: d.up = down; break;
                case SDL_CONTROLLER_BUTTON_DPAD_DOWN: d.down = down; break;
                default:
                    if (const char* n = SDL_GameControllerGetStringForButton(SDL_GameControllerButton(e.cbutton.button)))
                        in.queueKey(std::string("Joystick ") + n, down);
                    return;
            }
            in.setAxis("Xbox Dpad X", float(int(d.right) - int(d.left)));
            in.setAxis("Xbox Dpad Y", float(int(d.up) - int(d.down)));
            break;
        }
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
                in.setScreenSize({float(e.window.data1), float(e.window.data2)});
            else if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                in.releaseAll();
                in.setFocused(false);
            } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
                in.setFocused(true);
            }
            break;
        case SDL_APP_WILLENTERBACKGROUND:  // a phone app sent to the background
            in.releaseAll();
            in.setFocused(false);
            break;
        case SDL_APP_DIDENTERFOREGROUND:
            in.setFocused(true);
            break;
        default: break;
    }
}

}  // namespace engine
