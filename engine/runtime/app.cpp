#include "engine/runtime/app.h"

#include <csignal>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <memory>
#include <mutex>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <limits>
#include <streambuf>
#include <thread>

#include <fmt/format.h>

#include "engine/audio/audio_system.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/world.h"
#include "engine/data/loader.h"
#include "engine/data/resources.h"
#include "engine/input/input.h"
#include "engine/platform/ads.h"
#include "engine/platform/app_paths.h"
#include "engine/platform/open_address.h"
#include "engine/platform/persistent_storage.h"
#include "engine/platform/prefs_store.h"
#include "engine/platform/share.h"
#include "engine/platform/vibration.h"
#include "engine/render/camera.h"
#include "engine/render/offscreen.h"
#include "engine/render/static_mesh_batch.h"
#include "engine/runtime/console.h"
#include "engine/runtime/engine_types.h"
#include "engine/runtime/replay.h"
#include "engine/runtime/scene_names.h"
#include "engine/runtime/window_driver.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

// Fatal start-up messages go straight to standard error, whatever the log level.
void fatal(const std::string& text) { std::fprintf(stderr, "towndefuse: %s\n", text.c_str()); }

// Saves the preference store at the end of any frame that changed it. After a failed write it
// waits a few seconds' worth of frames before trying again, so a full disk does not flood the log.
class PrefsAutosave : public System {
public:
    explicit PrefsAutosave(World&) {}
    void endFrame(World&) override {
        PrefsStore& p = PrefsStore::instance();
        if (!p.dirty() || (backoff_ > 0 && --backoff_ > 0)) return;
        if (!p.save()) backoff_ = 300;
        else PersistentStorage::flush();  // the browser's copy in IndexedDB (nothing on a desktop)
    }

private:
    int backoff_ = 0;
};

// Writes to a file descriptor: the console's answers go to the real standard output while
// descriptor 1 points at standard error, so no stray library print can break the answer stream.
class FdStreambuf : public std::streambuf {
public:
    explicit FdStreambuf(int fd) : fd_(fd) {}

protected:
    int_type overflow(int_type ch) override {
        if (ch == traits_type::eof()) return traits_type::not_eof(ch);
        char c = char(ch);
        return put(&c, 1) ? ch : traits_type::eof();
    }
    std::streamsize xsputn(const char* s, std::streamsize n) override { return put(s, size_t(n)) ? n : 0; }

private:
    bool put(const char* s, size_t n) {
        while (n > 0) {
            ssize_t w = ::write(fd_, s, n);
            if (w < 0) {
                if (errno == EINTR) continue;
                return false;
            }
            s += w;
            n -= size_t(w);
        }
        return true;
    }
    int fd_;
};

std::string executableDir() {
    std::error_code ec;
    fs::path p = fs::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : p.parent_path().string();
}

// --data, else $TD_DATA, else ./data, else data beside (or one folder above) the executable.
bool findDataDir(const AppOptions& opts, std::string& out) {
    std::error_code ec;
    if (!opts.dataDir.empty()) {
        if (!fs::is_directory(opts.dataDir, ec)) {
            fatal(fmt::format("the data folder '{}' does not exist", opts.dataDir));
            return false;
        }
        out = opts.dataDir;
        return true;
    }
    if (const char* env = std::getenv("TD_DATA"); env && *env) {
        if (!fs::is_directory(env, ec)) {
            fatal(fmt::format("the data folder '{}' (from TD_DATA) does not exist", env));
            return false;
        }
        out = env;
        return true;
    }
    std::vector<std::string> candidates = {"data"};
    if (std::string exe = executableDir(); !exe.empty()) {
        candidates.push_back(exe + "/data");
        candidates.push_back(exe + "/../data");
    }
    for (const auto& c : candidates)
        if (fs::is_directory(c + "/Scenes", ec)) {
            out = c;
            return true;
        }
    fatal("no data folder found (give one with --data DIR)");
    return false;
}

bool loadStartScene(World& w, const std::string& dataDir, const std::string& scene) {
    std::string file = (fs::path(dataDir) / "Scenes" / (scene + ".json")).string();
    bool ok = false;
    std::string why;
    try {
        ok = w.loadSceneNow(scene);
        if (!ok) why = lastSceneLoadResult().message();
    } catch (const std::exception& e) {
        why = e.what();
    }
    if (ok) return true;
    std::error_code ec;
    if (why.empty()) why = fs::exists(file, ec) ? "the scene could not be loaded (see the log)" : "no such file";
    fatal(fmt::format("cannot load the start scene '{}' from {}:\n{}", scene, file, why));
    return false;
}

int runHeadlessFrames(World& w, const AppOptions& opts) {
    auto frame = [&] {
        if (opts.beforeFrame) opts.beforeFrame(w);
        if (!w.quitRequested()) w.step(opts.frameTime);
    };
    if (opts.frames >= 0) {
        for (long i = 0; i < opts.frames && !w.quitRequested(); ++i) frame();
        return w.quitRequested() ? w.quitCode() : 0;
    }
    // A driver that plays by itself (a bot) runs as fast as the frames go.
    if (opts.beforeFrame) {
        while (!w.quitRequested()) frame();
        return w.quitCode();
    }
    // No frame count: run until the game quits, one fixed frame per frame time of real time.
    using clock = std::chrono::steady_clock;
    auto next = clock::now();
    auto period = std::chrono::duration_cast<clock::duration>(std::chrono::duration<double>(opts.frameTime));
    while (!w.quitRequested()) {
        w.step(opts.frameTime);
        next += period;
        std::this_thread::sleep_until(next);
    }
    return w.quitCode();
}

// The console's answers go to the real standard output; everything else printing to
// descriptor 1 lands on standard error while the session runs.
class AnswerStream {
public:
    AnswerStream() {
        std::cout.flush();
        std::fflush(stdout);
        fd_ = ::dup(STDOUT_FILENO);
        if (fd_ < 0) return;
        ::dup2(STDERR_FILENO, STDOUT_FILENO);
        // A reader that goes away ends the session through a failed write, not a signal.
        std::signal(SIGPIPE, SIG_IGN);
        buf_ = std::make_unique<FdStreambuf>(fd_);
        out_ = std::make_unique<std::ostream>(buf_.get());
    }
    ~AnswerStream() {
        out_.reset();
        if (fd_ >= 0) ::close(fd_);
    }
    bool ok() const { return out_ != nullptr; }
    std::ostream& out() { return *out_; }

private:
    int fd_ = -1;
    std::unique_ptr<FdStreambuf> buf_;
    std::unique_ptr<std::ostream> out_;
};

int runConsole(World& w, const AppOptions& opts) {
    AnswerStream answers;
    if (!answers.ok()) {
        fatal("cannot set up the console's output");
        return 1;
    }
    Console console(w);
    console.setFrameTime(opts.frameTime);
    return console.run(std::cin, answers.out());
}

// Lines read from standard input on a thread of their own, so that the window keeps handling
// its events while the console waits for the next command. The commands themselves run on the
// main thread, between frames.
struct ConsoleLines {
    std::mutex m;
    std::deque<std::string> lines;
    bool ended = false;
};

std::shared_ptr<ConsoleLines> readConsoleLines() {
    auto q = std::make_shared<ConsoleLines>();
    std::thread([q] {
        std::string line;
        while (std::getline(std::cin, line)) {
            std::lock_guard<std::mutex> lock(q->m);
            q->lines.push_back(std::move(line));
        }
        std::lock_guard<std::mutex> lock(q->m);
        q->ended = true;
    }).detach();  // blocked in a read at exit: the process ends it
    return q;
}

int runWindowedConsole(World& w, const AppOptions& opts, WindowOptions wo) {
    AnswerStream answers;
    if (!answers.ok()) {
        fatal("cannot set up the console's output");
        return 1;
    }
    std::ostream& out = answers.out();
    Console console(w);
    console.setFrameTime(opts.frameTime);
    auto q = readConsoleLines();
    wo.frames = 0;
    wo.pump = [&] {
        std::deque<std::string> batch;
        bool ended;
        {
            std::lock_guard<std::mutex> lock(q->m);
            batch.swap(q->lines);
            ended = q->ended;
        }
        for (const std::string& line : batch) {
            std::string answer = console.handleLine(line);
            if (answer.empty()) continue;
            out << answer << '\n';
            out.flush();
            if (!out || console.quitRequested() || w.quitRequested()) return false;
        }
        if (ended && batch.empty()) return false;
        if (batch.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return true;
    };
    return runWindowed(w, wo);
}

// The frames of a replay, headless: as recorded (a timedemo times each one).
int runReplayFrames(World& w, Replay& replay, FrameTimes* times) {
    using clock = std::chrono::steady_clock;
    const auto start = clock::now();
    while (!replay.done() && !w.quitRequested()) {
        const float dt = replay.beginNext();
        const auto t0 = clock::now();
        w.step(dt);
        if (times) times->ms.push_back(std::chrono::duration<double, std::milli>(clock::now() - t0).count());
    }
    if (times) times->seconds = std::chrono::duration<double>(clock::now() - start).count();
    replay.finish();
    return 0;
}

// In a window, at the recorded pace; the window's own input is not the game's. Each frame is
// stepped once the recorded time before it has passed; until then the pump waits in short
// slices, so the window answers its events (closing it; SIGTERM or SIGINT, which SDL turns into a
// quit) at any moment, however long a recorded frame lasts.
int runReplayWindowed(World& w, Replay& replay, WindowOptions wo) {
    using clock = std::chrono::steady_clock;
    const auto start = clock::now();
    double due = 0;  // seconds after the start at which the next frame is stepped
    wo.frames = 0;
    wo.takeInput = false;
    wo.pump = [&] {
        if (replay.done() || w.quitRequested()) return false;
        const double now = std::chrono::duration<double>(clock::now() - start).count();
        if (now < due) {
            std::this_thread::sleep_for(std::chrono::duration<double>(std::min(0.01, due - now)));
            return true;
        }
        const float dt = replay.beginNext();
        w.step(dt);
        due += dt;
        return true;
    };
    int code = runWindowed(w, wo);
    replay.finish();
    return code;
}

int runHeadless(World& w, const AppOptions& opts, Replay* replay) {
    const bool draw = !opts.screenshot.empty() || opts.offscreen;
    if (draw && !attachOffscreenRenderer(w, opts.width, opts.height)) {
        fatal("drawing offscreen (--screenshot, --offscreen) needs an offscreen renderer, and none could be made (see the log)");
        return 1;
    }
    if (auto* r = w.findSystem<Renderer>()) r->setQuality(opts.quality);
    int code = 0;
    if (replay) {
        FrameTimes times;
        runReplayFrames(w, *replay, opts.timedemo ? &times : nullptr);
        if (opts.timedemo) std::cout << times.report();
    } else {
        code = opts.console ? runConsole(w, opts) : runHeadlessFrames(w, opts);
    }
    if (!opts.screenshot.empty() && !writeScreenshot(w, opts.screenshot)) {
        fatal(fmt::format("could not write the screenshot {} (see the log)", opts.screenshot));
        return code != 0 ? code : 1;
    }
    return code;
}

// A replay starts the game as its recording did.
bool replayStart(AppOptions& opts, Recording& rec) {
    std::string error;
    if (!readRecording(opts.replay, rec, error)) {
        fatal("cannot replay " + error);
        return false;
    }
    const RecordingHeader& h = rec.header;
    opts.seed = h.seed;
    opts.frameTime = h.frameTime;
    opts.scene = h.scene;
    opts.width = int(h.screen.x);
    opts.height = int(h.screen.y);
    if (opts.timedemo) opts.headless = true;
    if (h.build != thisBuild())
        fatal(fmt::format("{} was recorded by the {} build of the game and this is the {} build: the two round their "
                          "maths differently, so this replay is expected to go another way than its recording",
                          opts.replay, h.build, thisBuild()));
    return true;
}

// What may explain a replay that goes another way than its recording.
std::string replayNotes(const RecordingHeader& h, const AppOptions& opts, const std::string& dataDir) {
    std::string notes;
    if (h.build != thisBuild())
        notes += fmt::format("the recording was made by the {} build of the game, this is the {} build (their maths "
                             "libraries round differently)\n", h.build, thisBuild());
    if (h.game != opts.version)
        notes += fmt::format("the recording was made by version '{}' of the game, this is '{}'\n", h.game, opts.version);
    if (h.data != dataFingerprint(dataDir)) notes += "the recording was made with other data than " + dataDir + "\n";
    return notes;
}

int runInner(AppOptions opts, const std::function<void()>& registerGameTypes) {
    Recording recording;
    const bool replaying = !opts.replay.empty();
    if (replaying && !opts.record.empty()) {
        fatal("a replay cannot be recorded again: give --replay or --record, not both");
        return 1;
    }
    if (replaying && !replayStart(opts, recording)) return 1;
    if (!(opts.frameTime > 0.f) || opts.frameTime > 1.f) {
        fatal("the frame time must be more than 0 and at most 1 second");
        return 1;
    }
    if (!isSafeSceneName(opts.scene)) {
        fatal(fmt::format("'{}' is not a scene name", opts.scene));
        return 1;
    }
    // What a run writes goes into a folder that is there: a mistyped path is refused before the
    // run, not answered with new folders.
    for (const auto& [option, file] : {std::pair{"--screenshot", opts.screenshot}, std::pair{"--record", opts.record}}) {
        const fs::path dir = fs::path(file).parent_path();
        std::error_code ec;
        if (!file.empty() && !dir.empty() && !fs::is_directory(dir, ec)) {
            fatal(fmt::format("{} {}: the folder {} does not exist", option, file, dir.string()));
            return 1;
        }
    }
    std::string dataDir;
    if (!findDataDir(opts, dataDir)) return 1;

    registerEngineTypes();
    if (registerGameTypes) registerGameTypes();

    uint64_t seed = opts.seed ? *opts.seed
                    : opts.headless
                        ? 1
                        : uint64_t(std::chrono::system_clock::now().time_since_epoch().count());
    Random::seed(seed);
    // A seed picked from the clock is worth knowing to replay the run.
    if (!opts.seed && !opts.headless) Log::info(fmt::format("random seed {}", seed));

    PrefsStore& prefs = PrefsStore::instance();
    if (replaying || opts.prefsInMemory) {
        // A replay's store is the recorded one, in memory: the player's own file stays as it is.
        prefs.openInMemory();
        for (const PrefsStore::Entry& e : recording.header.prefs) {
            if (e.kind == PrefsStore::Kind::Int) prefs.setInt(e.key, e.intValue);
            else if (e.kind == PrefsStore::Kind::Float) prefs.setFloat(e.key, e.floatValue);
            else prefs.setString(e.key, e.stringValue);
        }
    } else {
        prefs.open(opts.prefsFile.empty() ? AppPaths::defaultPrefsFile() : opts.prefsFile);
    }
    Resources::setDataRoot(dataDir);
    if (opts.beforeStart && !replaying) opts.beforeStart();

    bool headless = opts.headless;
    const bool recorded = replaying || !opts.record.empty();

    if (!headless && !opts.console && !recorded && !opts.beforeFrame) {
        // A player at a desktop: real sound, the simulated advert overlay, the system browser
        // and the clipboard. Headless, console, recorded and bot runs keep the scripted kits and
        // the audio that follows the game clock, so a run replays the same way with or without
        // a window.
        AudioSystem::setRequestedMode(AudioMode::Device);
#ifdef __EMSCRIPTEN__
        // A page: no advertising network (so no adverts), new tabs, the browser's share sheet.
        Ads::setInstance(makeNoAds());
        AddressOpener::setInstance(makeWebAddressOpener());
        ShareBridge::setInstance(makeWebShareBridge());
#else
        Ads::setInstance(makeDesktopAds());
        AddressOpener::setInstance(makeDesktopAddressOpener());
        ShareBridge::setInstance(makeDesktopShareBridge());
#endif
    }

    // A window's player feels the game's vibrations (pads, a phone); what was asked is listed
    // either way. A replay's viewer is not the player.
    if (!headless && !replaying) {
#ifdef __EMSCRIPTEN__
        Vibration::setInstance(makeWebVibration());
#else
        Vibration::setInstance(makeSdlVibration());
#endif
    }

    // Nothing is ever drawn: the static blocks merge without their corner darkening.
    StaticMeshBatch::setDarkenCorners(!(headless && !opts.console && !opts.offscreen && opts.screenshot.empty()));

    int code = 0;
    {
        // On the heap: a page's loop keeps the world after this returns (keepWorldForHost).
        auto world = std::make_unique<World>();
        World& w = *world;
        w.system<PrefsAutosave>();
        installSceneLoader(w);
        if (headless) {
            // The screen the UI lays out on and the cameras aim for, with or without a picture
            // drawn (a window takes its own size from its drawable).
            const Vec2 size(float(opts.width), float(opts.height));
            w.system<Input>().setScreenSize(size);
            Camera::setScreenSize(size);
        }
        InputRecorder* recorder = nullptr;
        Replay* replay = nullptr;
        if (replaying) {
            w.system<Input>().setScreenSize(recording.header.screen);
            auto r = std::make_unique<Replay>(w, std::move(recording), opts.timedemo ? nullptr : &std::cout);
            replay = r.get();
            w.addSystem(typeid(Replay), std::move(r));
        } else if (!opts.record.empty()) {
            RecordingHeader h;
            h.game = opts.version;
            h.build = thisBuild();
            h.data = dataFingerprint(dataDir);
            h.seed = seed;
            h.frameTime = opts.frameTime;
            h.scene = opts.scene;
            h.screen = w.system<Input>().screenSize();
            h.hashEvery = opts.hashEvery;
            h.prefs = prefs.entries();
            auto r = std::make_unique<InputRecorder>(w);
            std::string error;
            if (!r->start(opts.record, h, error)) {
                fatal(error);
                return 1;
            }
            recorder = r.get();
            w.addSystem(typeid(InputRecorder), std::move(r));
        }
        if (!loadStartScene(w, dataDir, opts.scene)) {
            code = 1;
        } else if (headless) {
            code = runHeadless(w, opts, replay);
        } else {
            WindowOptions wo;
            wo.width = opts.width;
            wo.height = opts.height;
            wo.fullscreen = opts.fullscreen;
            wo.vsync = opts.vsync;
            wo.maxFps = opts.maxFps;
            wo.frames = opts.frames > 0 ? int(std::min<long>(opts.frames, std::numeric_limits<int>::max())) : 0;
            wo.screenshot = opts.screenshot;
            wo.quality = opts.quality;
            if (opts.beforeFrame) wo.beforeStep = [&] { opts.beforeFrame(w); };
            code = replay            ? runReplayWindowed(w, *replay, wo)
                   : opts.console    ? runWindowedConsole(w, opts, wo)
                                     : runWindowed(w, wo);
#ifdef __EMSCRIPTEN__
            if (code == kLoopInHost) {
                // The page calls for the frames from now on; it ends the world when the game quits.
                keepWorldForHost(std::move(world));
                return 0;
            }
#endif
        }
        if (recorder) recorder->finish();
        if (replay && code == 0) {
            std::cout << replay->summary() << '\n';
            if (replay->diverged()) {
                std::cout << replayNotes(replay->recording().header, opts, dataDir);
                code = 3;
            }
            std::cout.flush();
        }
    }
    // After the world: destroy callbacks may still have stored something. A failed write is
    // logged by the store; it does not change the exit status.
    prefs.saveIfDirty();
    return code;
}

}  // namespace

int runApp(const AppOptions& opts, const std::function<void()>& registerGameTypes) {
    try {
        return runInner(opts, registerGameTypes);
    } catch (const std::exception& e) {
        // A bug, not bad data (bad data is reported where it is read): stop with a message.
        fatal(fmt::format("internal error: {}", e.what()));
        PrefsStore::instance().saveIfDirty();
        return 70;
    }
}

}  // namespace engine
