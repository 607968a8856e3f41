// towndefuse: the game. Opens a window at the main menu, or runs headless for tests, bots and
// replays (see --help).
#include <CLI/CLI.hpp>

#include <cstdio>

#include "engine/runtime/app.h"
#include "game/game_types.h"

int main(int argc, char** argv) {
    engine::AppOptions opts;
    uint64_t seed = 0;

    CLI::App cli{"Town Defuse: reach the bomb, hold to defuse, survive the waves.", "towndefuse"};
    cli.add_flag("--headless", opts.headless, "Run without a window or sound");
    cli.add_option("--frames", opts.frames, "Run this many frames, then exit")->check(CLI::NonNegativeNumber);
    auto* seedOpt = cli.add_option("--seed", seed, "Seed of the random source (runs replay with the same seed)");
    cli.add_option("--frame-time", opts.frameTime, "Seconds per headless frame (default 1/60)")
        ->check(CLI::Range(0.0001f, 1.f));
    cli.add_option("--prefs", opts.prefsFile, "Preference file (default: the application's data folder)");
    cli.add_option("--data", opts.dataDir, "Data folder (default: $TD_DATA, ./data or next to the program)");
    cli.add_option("--scene", opts.scene, "Start scene (default MainMenu)");
    cli.add_flag("--console", opts.console, "Automation console: JSON lines on standard input and output");
    cli.add_option("--screenshot", opts.screenshot, "Write a PNG of the last frame to FILE");
    cli.add_option("--width", opts.width, "Window width, or headless screen (and picture) width, in pixels")->check(CLI::Range(16, 16384));
    cli.add_option("--height", opts.height, "Window height, or headless screen (and picture) height, in pixels")->check(CLI::Range(16, 16384));
    cli.add_flag("--fullscreen", opts.fullscreen, "Full-screen window");
    bool noVsync = false;
    cli.add_flag("--no-vsync", noVsync, "Do not wait for the display's refresh (the frame cap then paces the window)");
    cli.add_option("--max-fps", opts.maxFps, "Frames a second at most in a window without vsync (default 60; 0: no cap)")
        ->check(CLI::Range(0, 1000));
    std::string quality = "auto";
    cli.add_option("--quality", quality, "Picture quality: low, medium, high or auto (from the frame time; default)")
        ->check([](const std::string& v) {
            return engine::parseQualitySetting(v) ? std::string() : "must be low, medium, high or auto";
        });
    cli.add_option("--record", opts.record, "Record the run's input and state digests to FILE");
    cli.add_option("--replay", opts.replay, "Play a recording back (in a window, or headless), checking its digests");
    std::string timedemo;
    cli.add_option("--timedemo", timedemo, "Play a recording back headless as fast as it goes and print the frame times");
    cli.add_flag("--offscreen", opts.offscreen, "Headless: draw every frame offscreen (a timedemo that renders)");
    cli.add_option("--hash-every", opts.hashEvery, "Frames between two state digests of a recording (default 60)")
        ->check(CLI::Range(1, 1000000));
    CLI11_PARSE(cli, argc, argv);
    if (!timedemo.empty()) {
        if (!opts.replay.empty()) {
            std::fprintf(stderr, "towndefuse: give --replay or --timedemo, not both\n");
            return 1;
        }
        opts.replay = timedemo;
        opts.timedemo = true;
    }
    opts.version = TD_VERSION;
    opts.quality = *engine::parseQualitySetting(quality);

    if (*seedOpt) opts.seed = seed;
    opts.vsync = !noVsync;
    return engine::runApp(opts, game::registerGameTypes);
}
