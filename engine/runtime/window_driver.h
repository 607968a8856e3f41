#pragma once
// The windowed driver: an SDL2 window with an OpenGL context, real time, real input.
//
// Each frame: SDL events go to the input system (feedSdlEvent: touches, mouse as a touch,
// keys, wheel, controllers), the desktop conveniences below are mapped onto the same input
// state, then World::step(real frame time) runs and draws, and the frame is shown.
//
// Desktop conveniences (nothing here is game logic; all of it lands in the input state that
// touches and controllers feed):
//   WASD / arrow keys   the "Joystick Move X/Y" axes, like a controller's left stick
//   mouse capture       while the game wants the mouse for looking (Input), a left click on
//                       the view (on no UI element) captures it in relative mode; that click
//                       reaches nothing else. Captured, motion is the "Mouse X/Y" axes in raw
//                       counts and the buttons are the keys "Mouse 0".."Mouse 2". Escape, focus
//                       loss, or the game no longer wanting it (paused, no player) releases it;
//                       Escape then still reaches the game as a key (a pause screen's hook).
//                       Uncaptured, the left button is a touch: it presses UI elements.
//   F11, Alt+Enter      fullscreen on and off
//   bound keys          bindKeyToElement: holding a key presses a UI element like a finger at
//                       its centre (fire, reload, zoom, switch, pause, defuse buttons). Key
//                       names as the input system spells them ("R", "Q", "Escape", "Space");
//                       "Mouse 0"/"Mouse 1" are the buttons while the mouse is captured;
//                       "Wheel" taps the element once per wheel notch; a pad's buttons by
//                       their pad.h names ("Pad X"; not the triggers).
#include <functional>
#include <memory>
#include <string>

#include "engine/core/world.h"
#include "engine/render/render_quality.h"

namespace engine {

struct WindowOptions {
    int width = 1280;
    int height = 720;
    bool fullscreen = false;
    // Frame pacing: with vsync the display's refresh paces the frames; without it (off, or
    // refused by the driver) the loop sleeps so that it runs at most maxFps frames a second
    // (0: no cap).
    bool vsync = true;
    int maxFps = 60;
    // Idle, with no view to look with (menus, the shop, a pause screen) and no input event for
    // idleAfter seconds, the window draws only idleFps frames a second (0: never slows down);
    // the first event brings the full rate back.
    int idleFps = 10;
    float idleAfter = 2;
    int frames = 0;           // stop after this many frames (0: until closed)
    std::string title = "Town Defuse";
    std::string screenshot;   // write the last frame here as PNG on exit (empty: none)
    QualitySetting quality = QualitySetting::Auto;  // the renderer's
    // When set, called once per loop (after the window's events) instead of advancing the
    // world by real time: the automation console and replays step the world themselves. False
    // ends the loop.
    std::function<bool()> pump;
    // Called before each step by real time (not with a pump): a bot queues its input here.
    std::function<void()> beforeStep;
    // False: the window's input (keys, mouse, touches, controllers, focus and size) is not fed
    // to the game; closing the window still ends the loop. A replay plays its own input.
    bool takeInput = true;
};

// Runs the frame loop in a window until the window closes, the game quits or `frames` ran.
// Returns the exit status (non-zero when no window could be made).
//
// The browser build: the page calls for each frame (at the display's refresh), so runWindowed
// sets the loop up and returns kLoopInHost at once; the caller then hands its world over with
// keepWorldForHost, and the loop closes the window, ends that world and stores the preferences
// when the game quits. A page going out of sight pauses the game as a lost focus does. There
// the pump and beforeStep are not used (the page's console bridge stands in for the console).
int runWindowed(World& w, const WindowOptions& opts);
constexpr int kLoopInHost = -1;
// The browser build only:
void keepWorldForHost(std::unique_ptr<World> w);
World* hostedWorld();  // the world the page's loop drives; null when none

// Holding `key` presses the UI element at `elementPath` (an object path, see World::findPath)
// while the element is active. A key may press one element; binding again replaces it.
void bindKeyToElement(const std::string& key, const std::string& elementPath);
void clearKeyBindings();

}  // namespace engine
