#pragma once
// Turn rates of a gyroscope, in the screen's axes (what Input::gyroRate gives): degrees a
// second about x (the screen's right), y (its up) and z (out of the screen, towards the
// player), counter-clockwise positive seen from the axis's tip. So a device turned to the left
// reads a positive y, its top edge tilted towards the player a positive x, and a pad held in
// front of the player reads the same way (its own axes are these).
//
// A phone's sensor gives its rates in the device's natural frame (portrait: x right, y up, z out
// of the screen), whatever way the screen is turned; deviceRateToScreen turns them into the
// screen's frame for a screen turned `screenAngle` degrees counter-clockwise from natural (0,
// 90, 180 or 270, as a browser's screen.orientation.angle and SDL's display orientation say).
#include "engine/core/math.h"

namespace engine {

class Input;

Vec3 deviceRateToScreen(Vec3 deviceRate, int screenAngle);

// The SDL driver's part, once a frame after the frame's events (window_driver.cpp): turns the
// gyroscopes (a pad's and the device's own) on while the game wants turn rates
// (Input::setGyroWanted) and off when it no longer does, reports whether there is one
// (Input::setGyroPresent), and gives the frame's mean rate (Input::setGyroRate) — the pad's
// while the pad is the active input, else the device's, else any pad's.
void pollSdlSensors(Input& in);

#ifdef __EMSCRIPTEN__
// The browser's part, once a frame: the page's devicemotion rates (web/page.js sums them for the
// game), the same way. The page asks the player's permission where the browser wants it asked
// (iOS), at the first touch or click after the game wants rates.
void pollWebMotion(Input& in);
#endif

}  // namespace engine
