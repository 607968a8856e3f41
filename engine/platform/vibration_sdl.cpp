// The vibration kit through SDL: game controllers' rumble, else SDL's haptic devices.
#include <SDL.h>

#include <vector>

#include "engine/platform/vibration.h"

namespace engine {

namespace {

class SdlVibration : public Vibration {
protected:
    void play(float strength, float seconds) override {
        // Pads are SDL's only while a window runs it.
        if (!SDL_WasInit(SDL_INIT_GAMECONTROLLER)) return;
        const Uint16 magnitude = Uint16(strength * 65535.f);
        const Uint32 ms = Uint32(seconds * 1000.f + 0.5f);
        bool rumbled = false;
        for (int i = 0; i < SDL_NumJoysticks(); ++i) {
            if (!SDL_IsGameController(i)) continue;
            SDL_GameController* c = SDL_GameControllerFromInstanceID(SDL_JoystickGetDeviceInstanceID(i));
            if (c && SDL_GameControllerRumble(c, magnitude, magnitude, ms) == 0) rumbled = true;
        }
        if (rumbled) return;
        for (SDL_Haptic* h : haptics()) SDL_HapticRumblePlay(h, strength, ms);
    }

private:
    // The haptic devices that rumble, opened at the first request. SDL closes them when it quits;
    // they are opened again when it runs once more.
    const std::vector<SDL_Haptic*>& haptics() {
        if (!SDL_WasInit(SDL_INIT_HAPTIC)) {
            haptics_.clear();
            if (SDL_InitSubSystem(SDL_INIT_HAPTIC) != 0) return haptics_;
            for (int i = 0; i < SDL_NumHaptics(); ++i) {
                SDL_Haptic* h = SDL_HapticOpen(i);
                if (!h) continue;
                if (SDL_HapticRumbleSupported(h) == SDL_TRUE && SDL_HapticRumbleInit(h) == 0) haptics_.push_back(h);
                else SDL_HapticClose(h);
            }
        }
        return haptics_;
    }
    std::vector<SDL_Haptic*> haptics_;
};

}  // namespace

std::unique_ptr<Vibration> makeSdlVibration() { return std::make_unique<SdlVibration>(); }

}  // namespace engine
