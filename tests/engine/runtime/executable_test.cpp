// The towndefuse program itself: headless runs, start-up failures, the console over real pipes.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "tests/support/run_program.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

using engine::test::RunResult;

std::string slurp(const fs::path& p) { return engine::test::readFile(p.string()); }

// Runs the game with `args`, standard input from `input`; no shell in between.
RunResult runGame(const std::vector<std::string>& args, const fs::path& work, const std::string& input = "") {
    return engine::test::runProgram(TD_EXECUTABLE, args, work.string(), input);
}

// Gives each test a private folder that stands in for an installation: SetUp makes an empty
// data/Scenes, writeScene fills it, headless() builds the options that point the program at it,
// and TearDown deletes it. The process id and the test's name are both in the folder name, so
// tests running at the same time in separate processes do not share files.
class Executable : public ::testing::Test {
protected:
    void SetUp() override {
        work = fs::temp_directory_path() / ("td_exe_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A run that died before TearDown can leave a folder of the same name, and its old scenes
        // or prefs would leak into this test. Removing a path that does not exist is not an error.
        fs::remove_all(work);
        fs::create_directories(work / "data" / "Scenes");
        // Just the path is made here, so a test starts without a prefs file.
        prefs = (work / "prefs.json").string();
    }
    void TearDown() override { fs::remove_all(work); }
    void writeScene(const std::string& name, const std::string& text) {
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before the game can be started. An existing scene is overwritten, and empty
        // text still creates an empty file.
        std::ofstream(work / "data" / "Scenes" / (name + ".json"), std::ios::binary) << text;
    }
    // The shared options come first and the test's own follow. Tests that need another data
    // folder, or a window, spell out their whole command line instead.
    std::vector<std::string> headless(std::vector<std::string> more) {
        std::vector<std::string> a = {"--headless", "--data", (work / "data").string(), "--prefs", prefs};
        a.insert(a.end(), more.begin(), more.end());
        return a;
    }
    fs::path work;
    std::string prefs;
};

TEST_F(Executable, TheShippedMainMenuRunsSixHundredFrames) {
    // Reads the data folder of the source tree, not the temporary one, while prefs still go to the
    // temporary folder. The path is joined by literal concatenation, so TD_SOURCE_DIR must be a
    // string literal.
    RunResult r = runGame({"--headless", "--data", TD_SOURCE_DIR "/data", "--prefs", prefs, "--frames", "600"}, work);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");  // headless frames print nothing on standard output
}

TEST_F(Executable, ABrokenStartSceneStopsWithTheFileAndTheFault) {
    // Valid JSON of 73 characters. The first case below keeps the first 36, which ends just inside
    // the key "components", so the parser meets an unfinished string.
    const std::string good = R"({"objects": [{"name": "MainMenu", "components": []}, {"name": "Camera"}]})";
    struct Case {
        const char* name;
        std::string text;
        const char* faultHas;
    };
    // The middle case is well-formed JSON and so must fail later than the other two, when the
    // component type is looked up by name.
    const Case cases[] = {
        {"cut in half", good.substr(0, good.size() / 2), "syntax error"},
        {"unknown component", R"({"objects": [{"name": "MainMenu", "components": [{"type": "NoSuchComponent"}]}]})",
         "NoSuchComponent"},
        {"empty file", "", "syntax error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeScene("MainMenu", c.text);
        RunResult r = runGame(headless({"--frames", "5"}), work);
        EXPECT_EQ(r.status, 1) << r.err;
        EXPECT_NE(r.err.find("MainMenu.json"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(c.faultHas), std::string::npos) << r.err;
    }
}

TEST_F(Executable, AMissingSceneOrDataFolderOrBadOptionIsAClearFailure) {
    RunResult r = runGame(headless({"--frames", "1", "--scene", "Nowhere"}), work);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("Nowhere.json"), std::string::npos) << r.err;

    // Built by hand because headless() would pass the existing data folder.
    r = runGame({"--headless", "--data", (work / "absent").string(), "--frames", "1"}, work);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("absent"), std::string::npos) << r.err;

    // The name itself must be refused: the expected message is about the name, not about a file
    // that could not be found.
    r = runGame(headless({"--frames", "1", "--scene", "../escape"}), work);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("not a scene name"), std::string::npos) << r.err;

    // From here on any non-zero status will do; the exact code is not part of the check.
    r = runGame(headless({"--frames", "-3"}), work);
    EXPECT_NE(r.status, 0);
    r = runGame(headless({"--frame-time", "0"}), work);
    EXPECT_NE(r.status, 0);
    r = runGame(headless({"--frames", "1", "--quality", "ultra"}), work);
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.err.find("low, medium, high or auto"), std::string::npos) << r.err;
}

TEST_F(Executable, TheConsoleAnswersOnStandardOutputAndNothingElseDoes) {
    writeScene("MainMenu", R"({"objects": [{"name": "MainMenu"}]})");
    // One request per line, and the answers are matched to them by position below. The second line
    // is deliberately not JSON and must get an answer of its own without ending the session.
    std::string script =
        "{\"cmd\": \"scene\"}\n"
        "garbage that is not json\n"
        "{\"cmd\": \"step\", \"frames\": 30}\n"
        "{\"cmd\": \"prefs_set\", \"key\": \"LaunchCounter\", \"value\": 4, \"type\": \"int\"}\n"
        "{\"cmd\": \"get\", \"path\": \"MainMenu\", \"component\": \"GameObject\", \"field\": \"name\"}\n"
        "{\"cmd\": \"quit\"}\n";
    RunResult r = runGame(headless({"--console", "--frame-time", "0.02"}), work, script);
    EXPECT_EQ(r.status, 0) << r.err;
    std::vector<json> answers;
    std::istringstream lines(r.out);
    for (std::string l; std::getline(lines, l);) {
        // With exceptions turned off, parse returns a discarded value for bad text, so a stray log
        // line on standard output is reported with its content.
        json j = json::parse(l, nullptr, false);
        ASSERT_FALSE(j.is_discarded()) << "not an answer on standard output: " << l;
        answers.push_back(j);
    }
    // Must be an ASSERT, since the checks below index up to answers[5].
    ASSERT_EQ(answers.size(), 6u) << r.out;
    EXPECT_EQ(answers[0]["scene"], "MainMenu");
    EXPECT_EQ(answers[1]["ok"], false);
    // 30 frames of 0.02 seconds make 0.6; the tolerance absorbs rounding in the summed time.
    EXPECT_NEAR(answers[2]["time"].get<double>(), 0.6, 1e-4);
    EXPECT_EQ(answers[3]["ok"], true);
    EXPECT_EQ(answers[4]["value"], "MainMenu");
    EXPECT_EQ(answers[5]["ok"], true);
    // Read after the program has ended, so this proves that the value set over the console reached
    // the disk.
    json saved = json::parse(slurp(prefs));
    EXPECT_EQ(saved["values"]["LaunchCounter"]["value"], 4);
}

TEST_F(Executable, TheConsoleAlsoDrivesTheGameInAWindow) {
    writeScene("MainMenu", R"({"objects": [{"name": "MainMenu"}]})");
    // SDL's offscreen video driver makes real GL windows without a display.
    ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
    RunResult r = runGame({"--console", "--data", (work / "data").string(), "--prefs", prefs}, work,
                          "{\"cmd\": \"step\", \"frames\": 3}\n{\"cmd\": \"scene\"}\n{\"cmd\": \"quit\"}\n");
    ::unsetenv("SDL_VIDEODRIVER");
    // Skips just for the pair of status 2 and a "window:" message. Any other failure still reaches
    // the checks below.
    if (r.status == 2 && r.err.find("window:") != std::string::npos) GTEST_SKIP() << "no window here: " << r.err;
    EXPECT_EQ(r.status, 0) << r.err;
    std::istringstream lines(r.out);
    std::vector<json> answers;
    for (std::string l; std::getline(lines, l);) answers.push_back(json::parse(l, nullptr, false));
    ASSERT_EQ(answers.size(), 3u) << r.out << r.err;
    EXPECT_EQ(answers[0]["frame"], 3);
    // No step was asked for between the two answers, so the count must still be 3.
    EXPECT_EQ(answers[1]["frame"], 3) << "the window does not advance the game by itself";
    EXPECT_EQ(answers[2]["ok"], true);
}

// Headless without a picture, the UI still lays out on the screen asked for (1280x720 unless
// told otherwise).
TEST_F(Executable, HeadlessLaysTheUiOutForTheAskedScreenSize) {
    // With matchWidthOrHeight at 1 the scale follows the height alone: 1080 / 720 = 1.5 for the
    // 2400x1080 case, where the width would have given 1.875.
    writeScene("MainMenu", R"({"objects": [{"name": "HUD", "components": [
        {"type": "Canvas", "referenceResolution": [1280, 720], "matchWidthOrHeight": 1}, {"type": "RectTransform"}]}]})");
    // There is no quit request, so these runs finish when their input ends.
    const std::string script =
        "{\"cmd\": \"get\", \"path\": \"HUD\", \"component\": \"RectTransform\", \"field\": \"screenRect\"}\n"
        "{\"cmd\": \"call\", \"path\": \"HUD\", \"component\": \"Canvas\", \"method\": \"scaleFactor\"}\n";
    struct Case {
        std::vector<std::string> size;
        double width, height, scale;
    };
    const Case cases[] = {
        {{}, 1280, 720, 1},
        {{"--width", "2400", "--height", "1080"}, 2400, 1080, 1.5},
        {{"--width", "640", "--height", "360"}, 640, 360, 0.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        std::vector<std::string> args = {"--console"};
        args.insert(args.end(), c.size.begin(), c.size.end());
        RunResult r = runGame(headless(args), work, script);
        EXPECT_EQ(r.status, 0) << r.err;
        std::istringstream lines(r.out);
        std::string rect, scale;
        std::getline(lines, rect);
        std::getline(lines, scale);
        EXPECT_EQ(json::parse(rect, nullptr, false)["value"], json({0.0, 0.0, c.width, c.height})) << rect;
        EXPECT_EQ(json::parse(scale, nullptr, false)["value"], c.scale) << scale;
    }
}

TEST_F(Executable, EndOfInputEndsTheConsoleCleanly) {
    writeScene("MainMenu", R"({"objects": [{"name": "MainMenu"}]})");
    RunResult r = runGame(headless({"--console"}), work, "{\"cmd\": \"step\", \"frames\": 2}\n");
    EXPECT_EQ(r.status, 0) << r.err;
    // One request gives one line; the end of input must not add another.
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1);
}

TEST_F(Executable, ScreenshotWithoutARendererFailsWithAMessage) {
    writeScene("MainMenu", R"({"objects": [{"name": "MainMenu"}]})");
    RunResult r = runGame(headless({"--frames", "2", "--screenshot", (work / "shot.png").string()}), work);
    // Whether the picture exists decides which outcome is right. The folder was emptied in SetUp,
    // so a file found here comes from this run.
    if (fs::exists(work / "shot.png")) {
        EXPECT_EQ(r.status, 0) << r.err;  // a renderer exists in this build
    } else {
        EXPECT_NE(r.status, 0);
        EXPECT_NE(r.err.find("screenshot"), std::string::npos) << r.err;
    }
}

// Numbers the command line cannot hold, numbers that are none, and files in folders that are not
// there: each is refused with the option and the reason, before anything runs or is made. (A
// seed of -1 once became 18446744073709551615, a frame count past the 64-bit range ran forever.)
TEST_F(Executable, OutOfRangeNumbersAndMissingFoldersAreRefusedByName) {
    writeScene("MainMenu", R"({"objects": [{"name": "MainMenu"}]})");
    // Two missing levels, so the check after the loop can look at the upper one and catch a
    // program that creates parent folders.
    const std::string missing = (work / "no" / "such").string();
    struct Case {
        std::vector<std::string> args;
        std::string says;
    };
    // The over-large values are each one past the largest accepted number, so they catch a parser
    // that wraps or clamps.
    const Case cases[] = {
        {{"--seed", "-1"}, "--seed: '-1' is not a whole number from 0 to 18446744073709551615"},
        {{"--seed", "18446744073709551616"}, "--seed: '18446744073709551616' is not a whole number"},
        {{"--frames", "9223372036854775808"}, "--frames: '9223372036854775808' is not a whole number from 0 to 9223372036854775807"},
        {{"--frames", "12abc"}, "--frames: '12abc' is not a whole number"},
        {{"--bot", "--reaction", "nan"}, "--reaction: 'nan' is not a number"},
        {{"--bot", "--aim-error", "nan"}, "--aim-error: 'nan' is not a number"},
        {{"--frame-time", "nan"}, "--frame-time: 'nan' is not a number"},
        {{"--screenshot", missing + "/shot.png"}, "--screenshot " + missing + "/shot.png: the folder " + missing + " does not exist"},
        {{"--record", missing + "/run.jsonl"}, "--record " + missing + "/run.jsonl: the folder " + missing + " does not exist"},
    };
    for (const Case& c : cases) {
        // Each case ends with the option under test and its value, so the trace reads, for
        // example, "--reaction nan" and leaves out the leading "--bot".
        SCOPED_TRACE(c.args[c.args.size() - 2] + " " + c.args.back());
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"--frames", "1"});
        // Cuts the four arguments back to the original two. Otherwise a second, valid "--frames 1"
        // would follow the bad one and could hide it.
        if (c.args[0] == "--frames") args.resize(c.args.size());  // the frame count under test alone
        RunResult r = runGame(headless(args), work);
        EXPECT_NE(r.status, 0);
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    }
    EXPECT_FALSE(fs::exists(work / "no")) << "no folder is made for a file";
    // The ends of the ranges are taken.
    RunResult r = runGame(headless({"--seed", "18446744073709551615", "--frames", "0"}), work);
    EXPECT_EQ(r.status, 0) << r.err;
}

}  // namespace
