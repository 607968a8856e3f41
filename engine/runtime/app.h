#pragma once
// Start-up and the drivers: what `towndefuse` does between parsing its command line and exiting.
//
// runApp registers the engine's and the game's types, seeds the random source, opens the
// preference store, sets the data folder, installs the scene loader and loads the start scene;
// then it runs headless (a number of fixed frames, or the automation console on standard input)
// or in a window. A start scene that cannot be loaded stops with a message naming the file and
// the fault, and exit status 1. Preferences are saved when they changed (once per frame at most)
// and at the end.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "engine/render/render_quality.h"

namespace engine {

class World;

struct AppOptions {
    bool headless = false;
    // Headless: frames to run (-1: until the game quits, paced in real time). Windowed: stop
    // after this many frames (-1 or 0: until the window closes).
    long frames = -1;
    std::optional<uint64_t> seed;   // default: 1 headless (reproducible), from the clock windowed
    float frameTime = 1.f / 60.f;   // seconds per headless frame (the deterministic clock)
    std::string prefsFile;          // empty: <persistent data folder>/prefs.json
    std::string dataDir;            // empty: $TD_DATA, ./data, or data next to the executable
    std::string scene = "MainMenu"; // the start scene
    bool console = false;           // the automation console on standard input
    std::string screenshot;         // PNG of the last frame (headless: offscreen renderer)
    int width = 1280;
    int height = 720;
    bool fullscreen = false;
    bool vsync = true;              // windowed: present at the display's refresh
    int maxFps = 60;                // windowed without vsync: frames a second at most (0: no cap)
    QualitySetting quality = QualitySetting::Auto;  // the renderer's (see render_quality.h)

    std::string record;          // write the run's recording to this file
    std::string replay;          // play this recording back
    bool timedemo = false;       // with replay: headless, as fast as it goes, then the frame times
    bool offscreen = false;      // headless: draw every frame offscreen at width x height
    int hashEvery = 60;          // frames between two digests of a recording
    std::string version;         // the game's version, written into recordings
    bool prefsInMemory = false;  // the preference store starts empty and writes no file
    // Called once the preference store is open, before the start scene loads (and before a
    // recording notes the store): a bot sets up the store it plays with here.
    std::function<void()> beforeStart;
    // Called before every frame that a driver steps (headless frames, the window): a bot puts
    // its fingers down here, as a player between two frames.
    std::function<void(World&)> beforeFrame;
};

// Runs the application and returns the process exit status. `registerGameTypes` registers the
// game's component types (it runs after the engine's, before any scene loads).
int runApp(const AppOptions& opts, const std::function<void()>& registerGameTypes);

}  // namespace engine
