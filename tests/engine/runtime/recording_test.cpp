// Recording a run and playing it back through the towndefuse program: a replay reaches the
// recorded state, says where it leaves it, refuses a broken file clearly, and a timedemo
// reports its frame times.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>

#include "tests/support/run_program.h"

namespace fs = std::filesystem;
using engine::test::RunResult;

namespace {

// Runs the real program as a child process, first to record a scripted session and then to play
// the file back, and judges it by exit status, printed text and files left behind. A test starts
// with record(), which writes the file that the later run() calls read. Tests that need a
// different or broken file rewrite it in between, through editHeader() or directly. The work
// directory and the recording path are shared by the helpers and are set up afresh for each test.
class Recording : public ::testing::Test {
protected:
    void SetUp() override {
        // Process id plus test name keeps tests running at the same time out of each other's
        // files.
        work = fs::temp_directory_path() / ("td_rec_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Process ids are reused, so a directory left by a run that never reached TearDown could
        // still be here.
        fs::remove_all(work);
        fs::create_directories(work);
        recording = (work / "run.jsonl").string();
    }
    void TearDown() override { fs::remove_all(work); }
    // The arguments are taken by value because the data directory is appended to them.
    RunResult run(std::vector<std::string> args, const std::string& input = "") {
        args.insert(args.end(), {"--data", TD_SOURCE_DIR "/data"});
        return engine::test::runProgram(TD_EXECUTABLE, args, work.string(), input);
    }
    // Through the menu into the town, with touches (one far beyond any screen), a key and UI
    // clicks on the way.
    RunResult record() {
        // Only the step commands name frames: 5 + 100 + 75 = 180, the count the tests look for in
        // the recording and in the replay's output. Changing a step means changing those too.
        const std::string script =
            "{\"cmd\": \"step\", \"frames\": 5}\n"
            "{\"cmd\": \"touch\", \"id\": 3, \"phase\": \"began\", \"x\": 1e12, \"y\": 300}\n"
            "{\"cmd\": \"touch\", \"id\": 3, \"phase\": \"ended\", \"x\": 1e12, \"y\": 300}\n"
            "{\"cmd\": \"click\", \"path\": \"Canvas/GdprPopUp/Panel/AcceptBtn\"}\n"
            "{\"cmd\": \"click\", \"path\": \"Canvas/PlayBtn\"}\n"
            "{\"cmd\": \"step\", \"frames\": 100}\n"
            "{\"cmd\": \"key\", \"key\": \"W\", \"down\": true}\n"
            "{\"cmd\": \"step\", \"frames\": 75}\n"
            "{\"cmd\": \"quit\"}\n";
        // The seed is fixed because a test edits it in the header by its text. With a hash every
        // 30 frames, the first possible divergence report is at frame 30.
        return run({"--headless", "--console", "--seed", "7", "--hash-every", "30", "--prefs",
                    (work / "prefs.json").string(), "--record", recording},
                   script);
    }
    // Gives an empty string when no hash was printed, so callers must check for that before
    // comparing two results.
    std::string finalHash(const std::string& out) {
        std::smatch m;
        return std::regex_search(out, m, std::regex("final hash ([0-9a-f]{16})")) ? m[1].str() : "";
    }
    // The recording with `from` replaced by `to` in its first line (the header).
    void editHeader(const std::string& from, const std::string& to) {
        std::string text = engine::test::readFile(recording);
        size_t at = text.find(from);
        // A missing `from` gives npos, which is not below any position, so this rejects both no
        // match and a match past the header.
        ASSERT_LT(at, text.find('\n'));
        text.replace(at, from.size(), to);
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // the program is run again.
        std::ofstream(recording, std::ios::binary | std::ios::trunc) << text;
    }
    fs::path work;
    std::string recording;
};

TEST_F(Recording, AReplayReachesTheRecordedStateEveryTime) {
    RunResult rec = record();
    ASSERT_EQ(rec.status, 0) << rec.err;
    const std::string text = engine::test::readFile(recording);
    // The script sent x as 1e12; the recording holds the clamped 1000000.0.
    EXPECT_NE(text.find("[\"touch\",3,\"began\",1000000.0,300.0]"), std::string::npos)
        << "a touch off any screen is kept where the input clamped it";
    EXPECT_NE(text.find("\"end\":180"), std::string::npos);

    std::string first;
    for (int i = 0; i < 2; ++i) {
        RunResult r = run({"--headless", "--replay", recording, "--prefs", (work / "mine.json").string()});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_NE(r.out.find("frame 180 "), std::string::npos) << r.out;
        EXPECT_NE(r.out.find("replay: 180 frames"), std::string::npos) << r.out;
        EXPECT_NE(r.out.find("the same state as the recording throughout"), std::string::npos) << r.out;
        if (i == 0) first = finalHash(r.out);
        else EXPECT_EQ(finalHash(r.out), first);
    }
    // Without this, two runs that both printed no hash would compare equal.
    EXPECT_FALSE(first.empty());
    EXPECT_FALSE(fs::exists(work / "mine.json")) << "a replay plays with the recorded store, in memory";
}

// A run played with a pad (plugged in, its stick walking the player, a button, the gyroscope)
// replays by the pad's recorded input to the same state; without the stick's line it goes
// another way, so the line is what moved the player.
TEST_F(Recording, APadPlayedRunReplaysByThePadsInput) {
    const std::string script =
        "{\"cmd\": \"step\", \"frames\": 30}\n"
        "{\"cmd\": \"pad\", \"connected\": true}\n"
        "{\"cmd\": \"gyro\", \"present\": true, \"rate\": [1, 2, 3]}\n"
        "{\"cmd\": \"pad\", \"axis\": \"Pad Left Y\", \"value\": 1}\n"
        "{\"cmd\": \"key\", \"key\": \"Pad A\", \"down\": true}\n"
        "{\"cmd\": \"step\", \"frames\": 60}\n"
        "{\"cmd\": \"input\", \"device\": \"keyboard\"}\n"
        "{\"cmd\": \"step\", \"frames\": 30}\n"
        "{\"cmd\": \"quit\"}\n";
    RunResult rec = run({"--headless", "--console", "--scene", "Training", "--hash-every", "30", "--prefs",
                         (work / "prefs.json").string(), "--record", recording},
                        script);
    ASSERT_EQ(rec.status, 0) << rec.err;
    const std::string text = engine::test::readFile(recording);
    for (const char* event : {"[\"pad\",true]", "[\"axis\",\"Pad Left Y\",1.0]", "[\"key\",\"Pad A\",true]",
                              "[\"gyroPresent\",true]", "[\"gyro\",1.0,2.0,3.0]", "[\"device\",\"keyboard\"]"})
        EXPECT_NE(text.find(event), std::string::npos) << event << " in\n" << text;

    RunResult same = run({"--headless", "--replay", recording});
    EXPECT_EQ(same.status, 0) << same.err;
    EXPECT_NE(same.out.find("the same state as the recording throughout"), std::string::npos) << same.out;

    std::string cut = text;
    const std::string stick = ",[\"axis\",\"Pad Left Y\",1.0]";
    ASSERT_NE(cut.find(stick), std::string::npos);
    cut.erase(cut.find(stick), stick.size());
    std::ofstream(recording, std::ios::binary | std::ios::trunc) << cut;
    RunResult other = run({"--headless", "--replay", recording});
    EXPECT_EQ(other.status, 3) << other.out << other.err;
    EXPECT_NE(other.out.find("positions"), std::string::npos) << other.out;
}

TEST_F(Recording, AReplayThatGoesAnotherWaySaysWhereAndInWhichPart) {
    ASSERT_EQ(record().status, 0);
    // Input and hashes stay those of seed 7, so only the random state starts out different and the
    // first hash check catches it.
    editHeader("\"seed\":7", "\"seed\":8");
    RunResult r = run({"--headless", "--replay", recording});
    // Divergence has its own exit status, 3, apart from the 1 given for a file that cannot be
    // read.
    EXPECT_EQ(r.status, 3) << r.err;
    EXPECT_NE(r.out.find("diverges from the recording at frame 30 (random"), std::string::npos) << r.out;
}

// A recording names the kind of build that made it. Played on the other kind (the browser's
// WebAssembly rounds its maths apart from the desktop's), the replay says so before it starts
// (and again where it leaves the recording); a kind it does not know is refused.
TEST_F(Recording, ARecordingNamesItsBuildAndAReplayOnTheOtherKindSaysSo) {
    ASSERT_EQ(record().status, 0);
    EXPECT_NE(engine::test::readFile(recording).find("\"build\":\"native\""), std::string::npos);
    RunResult same = run({"--headless", "--replay", recording});
    EXPECT_EQ(same.err.find("build of the game"), std::string::npos) << same.err;

    editHeader("\"build\":\"native\"", "\"build\":\"web\"");
    RunResult other = run({"--headless", "--replay", recording});
    EXPECT_NE(other.err.find("recorded by the web build of the game and this is the native build"), std::string::npos)
        << other.err;

    editHeader("\"build\":\"web\"", "\"build\":\"phone\"");
    RunResult unknown = run({"--headless", "--replay", recording});
    EXPECT_EQ(unknown.status, 1);
    EXPECT_NE(unknown.err.find("\"build\" must be \"native\" or \"web\""), std::string::npos) << unknown.err;
}

TEST_F(Recording, ABrokenRecordingIsRefusedWithTheFileAndTheLine) {
    ASSERT_EQ(record().status, 0);
    std::string text = engine::test::readFile(recording);
    const size_t secondLine = text.find('\n') + 1;
    struct Case {
        const char* name;
        std::string text;
        const char* says;
    };
    const Case cases[] = {
        {"cut inside the header", text.substr(0, 40), ":1:"},
        {"garbage after the header", text.substr(0, secondLine) + "{\"f\": \"x\"}\n", ":2:"},
        {"empty", "", ": the file is empty"},
        {"a format that is no text", "{\"format\": [1280, 720], \"version\": 1}\n", ":1: not a recording"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::ofstream(recording, std::ios::binary | std::ios::trunc) << c.text;
        RunResult r = run({"--headless", "--replay", recording});
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find("run.jsonl" + std::string(c.says)), std::string::npos) << r.err;
    }
    RunResult missing = run({"--headless", "--replay", (work / "none.jsonl").string()});
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find("none.jsonl"), std::string::npos) << missing.err;
}

// Values a recording may not hold, each refused where it is read with the file, the line and
// the bound: a screen no command line would give (an undefined int conversion, or offscreen
// targets of gigabytes), frame numbers that never end, frame times that no clock can sleep.
TEST_F(Recording, ValuesBeyondTheirBoundsAreRefusedWithTheFileAndTheLine) {
    const std::string header =
        R"({"format": "towndefuse-recording", "version": 1, "scene": "MainMenu", "screen": [1280, 720]})"
        "\n";
    auto withScreen = [](const std::string& screen) {
        return R"({"format": "towndefuse-recording", "version": 1, "scene": "MainMenu", "screen": )" + screen + "}\n";
    };
    struct Case {
        std::string text;
        const char* says;
    };
    const Case cases[] = {
        {withScreen("[1e30, 720]"), ":1: \"screen\" must be [width, height] in pixels, each from 16 to 16384"},
        {withScreen("[3e9, 720]"), ":1: \"screen\""},
        {withScreen("[100000, 100000]"), ":1: \"screen\""},
        {withScreen("[1280, 15]"), ":1: \"screen\""},
        {header + R"({"f": 18446744073709551615})" "\n", ":2: a frame's line needs \"f\", its frame number (from 1 to 10000000)"},
        {header + R"({"f": 10000001})" "\n", ":2: a frame's line needs \"f\""},
        {header + R"({"end": 18446744073709551615})" "\n", ":2: \"end\" must be a frame number, at most 10000000"},
        {header + R"({"f": 1, "dt": 3e38})" "\n", ":2: \"dt\" must be a number of seconds from 0 to 3600"},
        {header + R"({"f": 1})" "\n" R"({"f": 2, "dt": 3600.5})" "\n", ":3: \"dt\""},
        {header + R"({"f": 1, "dt": -0.5})" "\n", ":2: \"dt\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::ofstream(recording, std::ios::binary | std::ios::trunc) << c.text;
        RunResult r = run({"--headless", "--replay", recording});
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find("run.jsonl" + std::string(c.says)), std::string::npos) << r.err;
    }
    // The ends of each range still play.
    std::ofstream(recording, std::ios::binary | std::ios::trunc)
        << withScreen("[16, 16384]") << R"({"f": 1, "dt": 0})" "\n" R"({"f": 2, "dt": 3600})" "\n" R"({"end": 3})" "\n";
    RunResult r = run({"--headless", "--replay", recording});
    EXPECT_NE(r.status, 1) << r.err;
    EXPECT_NE(r.out.find("replay: 3 frames"), std::string::npos) << r.out;
}

// A windowed replay keeps the recorded pace, yet answers SIGTERM and SIGINT at any moment: here
// while it waits out a recorded frame of 100 seconds.
TEST_F(Recording, AWindowedReplayEndsOnSigtermOrSigintInTheMiddleOfALongFrame) {
    std::ofstream(recording, std::ios::binary | std::ios::trunc)
        << R"({"format": "towndefuse-recording", "version": 1, "scene": "MainMenu", "screen": [320, 240], "hashEvery": 1})"
           "\n"
        << R"({"f": 2, "dt": 100})" "\n" R"({"end": 5})" "\n";
    for (int sig : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(sig == SIGTERM ? "SIGTERM" : "SIGINT");
        // SDL's offscreen video driver makes real GL windows without a display.
        ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
        const engine::test::SignalledRun run = engine::test::runProgramAndSignal(
            TD_EXECUTABLE, {"--replay", recording, "--data", TD_SOURCE_DIR "/data"}, work.string(), "frame 2 ", sig, 5);
        ::unsetenv("SDL_VIDEODRIVER");
        if (run.result.status == 2 && run.result.err.find("window:") != std::string::npos)
            GTEST_SKIP() << "no window here: " << run.result.err;
        ASSERT_TRUE(run.sawOutput) << run.result.out << run.result.err;
        EXPECT_TRUE(run.answeredSignal) << "still waiting out the long frame 5 s after the signal";
        EXPECT_EQ(run.result.out.find("frame 3 "), std::string::npos) << run.result.out;
    }
}

TEST_F(Recording, ATimedemoPrintsItsFrameTimes) {
    ASSERT_EQ(record().status, 0);
    RunResult r = run({"--timedemo", recording});
    EXPECT_EQ(r.status, 0) << r.err;
    // Times differ from run to run, so only the frame count is matched exactly and the rest by its
    // shape.
    EXPECT_TRUE(std::regex_search(r.out, std::regex("timedemo: 180 frames in [0-9.]+ s"))) << r.out;
    EXPECT_TRUE(std::regex_search(
        r.out, std::regex("min [0-9.]+  P50 [0-9.]+  P90 [0-9.]+  P99 [0-9.]+  max [0-9.]+")))
        << r.out;
    EXPECT_TRUE(std::regex_search(r.out, std::regex("slow frames \\(> 16.7 ms\\): [0-9]+  frozen frames \\(> 700 ms\\): [0-9]+")))
        << r.out;
    EXPECT_NE(r.out.find("the same state as the recording throughout"), std::string::npos) << r.out;
}

// A whole mission as the bot played it (a wave fought, the bomb defused), recorded and kept:
// the game replays it without the bot, by its input alone, to the recorded final state.
TEST(RecordedMission, ReplaysToItsRecordedFinalState) {
    const fs::path work = fs::temp_directory_path() / ("td_rec_mission_" + std::to_string(::getpid()));
    fs::create_directories(work);
    const std::string recording = TD_SOURCE_DIR "/tests/recordings/bot_mission_1.jsonl";
    RunResult r = engine::test::runProgram(TD_EXECUTABLE, {"--headless", "--replay", recording, "--data", TD_SOURCE_DIR "/data"},
                                           work.string());
    // The output is already held in the result, so the directory can go before the checks,
    // whatever they find.
    fs::remove_all(work);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("the same state as the recording throughout"), std::string::npos)
        << r.out << "\nIf a change to the game or its data changes how this mission plays, record it again with "
                    "scripts/record-bot-mission and commit the new recording with the change.";
}

}  // namespace
