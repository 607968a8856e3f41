// towndefuse: the game. Opens a window at the main menu, or runs headless for tests, bots and
// replays (see --help).
#include <CLI/CLI.hpp>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/number_text.h"
#include "engine/platform/prefs_store.h"
#include "engine/runtime/app.h"
#include "game/bot/bot.h"
#include "game/game_types.h"

namespace {

// A whole number of type T from lo to hi, written as plain digits and nothing else. (CLI11 would
// wrap "-1" into the largest unsigned value, and hold a number beyond the type at its end.)
template <class T>
std::optional<T> wholeNumber(const std::string& text, T lo, T hi) {
    // Characters are parsed strictly: from_chars skips no blanks and takes no plus sign, and for
    // an unsigned T it refuses a minus sign too, so "-1" fails here instead of wrapping.
    T v{};
    const char* end = text.data() + text.size();
    const auto [stop, ec] = std::from_chars(text.data(), end, v);
    // Four ways to fail: nothing parsed or a value too large for T (ec), characters left over
    // ("12x" stops at the x, short of end), and a value below lo or above hi. Empty text counts as
    // nothing parsed.
    if (ec != std::errc() || stop != end || v < lo || v > hi) return std::nullopt;
    return v;
}

// Builds the command-line check from the same parser that main uses later to read the value, so
// text that passes here with given bounds also converts there with those bounds.
template <class T>
CLI::Validator wholeNumberFrom(T lo, T hi) {
    // The range text and both bounds are captured by value, because the option keeps the validator
    // after this function has returned.
    const std::string range = std::to_string(lo) + " to " + std::to_string(hi);
    return CLI::Validator(
        [lo, hi, range](std::string& text) -> std::string {
            // CLI11 takes an empty string as acceptance and anything else as the error message to
            // show.
            return wholeNumber(text, lo, hi) ? std::string() : "'" + text + "' is not a whole number from " + range;
        },
        "INT in " + range);
}

// A number that is one: the range checks let NaN through.
const CLI::Validator kFinite(
    [](std::string& text) -> std::string {
        // The text must parse and be finite, so infinities are refused along with NaN. Options
        // that have a range put this check first.
        double v = 0;
        return engine::parseDouble(text, v) && std::isfinite(v) ? std::string() : "'" + text + "' is not a number";
    },
    "NUMBER");

}  // namespace

int main(int argc, char** argv) {
    engine::AppOptions opts;
    // Kept as text so that the strict check sees exactly what was typed. Both are converted once
    // parsing has succeeded.
    std::string seed, frames;

    CLI::App cli{"Town Defuse: reach the bomb, hold to defuse, survive the waves.", "towndefuse"};
    cli.add_flag("--headless", opts.headless, "Run without a window or sound");
    constexpr long kMaxFrames = std::numeric_limits<long>::max();
    // The lower ends below are written 0L and uint64_t(0) because both bounds must deduce the same
    // T, and T also decides how the text is parsed.
    constexpr uint64_t kMaxSeed = std::numeric_limits<uint64_t>::max();
    cli.add_option("--frames", frames, "Run this many frames, then exit")->check(wholeNumberFrom(0L, kMaxFrames));
    // The option pointer is kept to tell "no seed given" from a seed of 0, which is a valid one.
    auto* seedOpt = cli.add_option("--seed", seed, "Seed of the random source (runs replay with the same seed)")
                        ->check(wholeNumberFrom(uint64_t(0), kMaxSeed));
    cli.add_option("--frame-time", opts.frameTime, "Seconds per headless frame (default 1/60)")
        ->check(kFinite)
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
    // The default is not typed by anyone, so the check below does not run on it; the conversion
    // after parsing relies on "auto" being a setting the parser knows.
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
    std::string skill;
    // The value is optional: a bare --bot still counts as given and plays at the default skill.
    // The options below that need botOpt are refused without it.
    auto* botOpt = cli.add_option("--bot", skill, "Let the bot play, at a skill: newcomer, average or expert")
                       ->expected(0, 1)
                       ->default_str("newcomer");
    game::BotOptions bot;
    cli.add_option("--missions", bot.missions, "Bot: missions to play before ending the run (default 1)")
        ->check(CLI::Range(1, 1000000))
        ->needs(botOpt);
    // 0 means that no mission was given, since the option itself accepts only 1 and up.
    int mission = 0;
    cli.add_option("--mission", mission, "Bot: the mission to start at (stored as the current mission)")
        ->check(CLI::Range(1, 1000000))
        ->needs(botOpt);
    // Optionals, so that an option left out keeps the value that comes with the chosen skill,
    // while an explicit 0 still replaces it.
    std::optional<float> reaction, aimError;
    cli.add_option("--reaction", reaction, "Bot: seconds from seeing a soldier to turning onto it")
        ->check(kFinite)
        ->check(CLI::Range(0.f, 10.f))
        ->needs(botOpt);
    cli.add_option("--aim-error", aimError, "Bot: degrees its aim wanders around the point it wants")
        ->check(kFinite)
        ->check(CLI::Range(0.f, 45.f))
        ->needs(botOpt);
    cli.add_flag("--stats", bot.stats, "Bot: heap, resident memory, objects and routines on each mission's line")
        ->needs(botOpt);
    // On a bad option, and on --help, this macro returns from main with CLI11's exit code, so the
    // code below sees only checked values.
    CLI11_PARSE(cli, argc, argv);
    // Dereferencing without a test relies on the check having used the same bounds. With no
    // --frames, the default in opts stays.
    if (!frames.empty()) opts.frames = *wholeNumber(frames, 0L, kMaxFrames);
    if (!timedemo.empty()) {
        if (!opts.replay.empty()) {
            std::fprintf(stderr, "towndefuse: give --replay or --timedemo, not both\n");
            return 1;
        }
        // A timedemo is a replay with one more flag. Storing it in opts.replay before the bot is
        // checked lets that one test refuse both kinds of playback.
        opts.replay = timedemo;
        opts.timedemo = true;
    }
    opts.version = TD_VERSION;

    // Owned by main and declared before runApp is called, because the per-frame hook set below
    // holds a reference to it for the whole run.
    std::unique_ptr<game::Bot> player;
    if (*botOpt && (opts.console || !opts.replay.empty())) {
        std::fprintf(stderr, "towndefuse: the bot plays by itself: not with --console, --replay or --timedemo\n");
        return 1;
    }
    if (*botOpt) {
        const std::string name = skill.empty() ? "newcomer" : skill;
        // An unknown skill name is only found out here, not by the option parser, so it has its
        // own message and exit code.
        std::optional<game::BotSkill> s = game::BotSkill::Named(name);
        if (!s) {
            std::fprintf(stderr, "towndefuse: --bot takes newcomer, average or expert, not '%s'\n", name.c_str());
            return 1;
        }
        bot.skill = *s;
        // The overrides come after the named skill has been copied, or the copy would wipe them
        // out.
        if (reaction) bot.skill.reactionTime = *reaction;
        if (aimError) bot.skill.aimError = *aimError;
        // The bot shares the seed given for the game. Without one it uses 1, so its own seed is
        // the same on each such run.
        bot.seed = *seedOpt ? *wholeNumber(seed, uint64_t(0), kMaxSeed) : 1;
        // The bot plays with a store of its own, unless it is given one.
        opts.prefsInMemory = opts.prefsFile.empty();
        // The mission is captured by value and written by the beforeStart hook into the
        // preferences, under the key of the current mission, instead of being handed to the game
        // directly.
        if (mission > 0)
            opts.beforeStart = [mission] { engine::PrefsStore::instance().setInt("CurrentLevel", mission); };
        player = std::make_unique<game::Bot>(bot);
        opts.beforeFrame = [&player](engine::World& w) { player->beforeFrame(w); };
    }
    opts.quality = *engine::parseQualitySetting(quality);

    // Without --seed, opts.seed is left as AppOptions made it, even when the bot runs with its own
    // default.
    if (*seedOpt) opts.seed = *wholeNumber(seed, uint64_t(0), kMaxSeed);
    opts.vsync = !noVsync;
    return engine::runApp(opts, game::registerGameTypes);
}
