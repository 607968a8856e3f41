// The preference file under failure: a saving process killed at random moments, a file damaged
// from outside the game, and what a killed save leaves behind.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>

#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/platform/prefs_store.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

class PrefsFailureTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A folder in memory where there is one: a kill tests what a dying process leaves, not
        // the disk, and waiting for the disk at every save would make a thousand of them slow.
        std::error_code ec;
        fs::path base = fs::is_directory("/dev/shm", ec) && ::access("/dev/shm", W_OK) == 0 ? fs::path("/dev/shm")
                                                                                            : fs::temp_directory_path();
        dir = base / ("td_prefs_failure_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        file = (dir / "prefs.json").string();
        good = file + ".last-good";
    }
    void TearDown() override { fs::remove_all(dir); }

    static std::string read(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    static void write(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }
    std::vector<std::string> entriesStartingWith(const std::string& prefix) const {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(dir))
            if (e.path().filename().string().rfind(prefix, 0) == 0) out.push_back(e.path().filename().string());
        return out;
    }

    fs::path dir;
    std::string file, good;
};

// What generation `gen` of the killed program's file holds: long and short texts in turn, so a
// file cut short or mixed from two saves cannot pass for either.
std::string payload(int gen) { return std::string(gen % 2 ? 20000 : 16, char('a' + gen % 26)); }

// The generation a preference file holds, or -1 when it is no sound file of the killed program
// (unreadable JSON, missing values, a payload that is not its generation's).
int generationOf(const std::string& text) {
    auto j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object() || !j.contains("values")) return -1;
    const auto& v = j["values"];
    if (!v.contains("gen") || !v.contains("payload")) return -1;
    if (!v["gen"].contains("value") || !v["gen"]["value"].is_number_integer()) return -1;
    int gen = v["gen"]["value"].get<int>();
    if (!v["payload"].contains("value") || v["payload"]["value"] != payload(gen)) return -1;
    return gen;
}

// One start of the killed program: open the file (which keeps the last good copy), move it one
// generation on, save.
[[noreturn]] void saveOneGeneration(const std::string& file) {
    PrefsStore s;
    s.open(file);
    int gen = s.getInt("gen") + 1;
    s.setInt("gen", gen);
    s.setString("payload", payload(gen));
    s.save();
    ::_exit(0);
}

TEST_F(PrefsFailureTest, ASaveKilledAtAnyMomentLeavesTheOldFileOrTheNewOne) {
    int kills = 1000;
    if (const char* n = std::getenv("TD_PREFS_KILLS")) kills = std::max(1, std::atoi(n));
    {
        PrefsStore s;
        s.open(file);
        s.setInt("gen", 0);
        s.setString("payload", payload(0));
        ASSERT_TRUE(s.save());
    }
    auto runOnce = [&](std::chrono::microseconds killAfter, bool& finished) {
        pid_t pid = ::fork();
        if (pid == 0) saveOneGeneration(file);
        if (killAfter.count() >= 0) {
            std::this_thread::sleep_for(killAfter);
            ::kill(pid, SIGKILL);
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        finished = WIFEXITED(status);
    };
    // How long one whole start-and-save takes here (the quickest of a few): the kills spread over
    // it, and the span follows what the runs show, so about half the kills come before the end.
    constexpr int kTimed = 6;
    auto whole = std::chrono::microseconds::max();
    for (int i = 0; i < kTimed; ++i) {
        auto t0 = std::chrono::steady_clock::now();
        bool finished = false;
        runOnce(std::chrono::microseconds(-1), finished);
        ASSERT_TRUE(finished);
        whole = std::min(whole, std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - t0));
    }
    int gen = generationOf(read(file));
    ASSERT_EQ(gen, kTimed);

    std::mt19937 rng(20261224);
    double span = double(whole.count()) * 1.25;
    int oldFiles = 0, newFiles = 0, finishedRuns = 0, cutMidWrite = 0;
    for (int i = 0; i < kills; ++i) {
        bool finished = false;
        runOnce(std::chrono::microseconds(std::uniform_int_distribution<int64_t>(0, int64_t(span))(rng)), finished);
        finishedRuns += finished;
        span = std::max(50.0, span * (finished ? 0.97 : 1.03));
        cutMidWrite += !entriesStartingWith("prefs.json.tmp-").empty() || !entriesStartingWith("prefs.json.last-good.tmp-").empty();
        std::string text = read(file);
        int now = generationOf(text);
        ASSERT_TRUE(now == gen || now == gen + 1) << "kill " << i << ": generation " << now << " after " << gen
                                                  << ", " << text.size() << " bytes";
        (now == gen ? oldFiles : newFiles) += 1;
        // The last good copy is the file the killed start loaded, or the one before it when the
        // kill came before the copy was made (and so before the save).
        int kept = generationOf(read(good));
        ASSERT_TRUE(kept == gen || (kept == gen - 1 && now == gen)) << "kill " << i << ": last good copy " << kept;
        gen = now;
    }
    std::cout << "[ kills    ] " << kills << " kills over " << whole.count() << " us saves: " << oldFiles << " old, "
              << newFiles << " new (" << finishedRuns << " finished before the kill), " << cutMidWrite
              << " cut mid-write, 0 damaged\n";
    RecordProperty("old", oldFiles);
    RecordProperty("new", newFiles);

    // The next start reads it without complaint and clears what the killed saves left.
    PrefsStore s;
    LogCapture log;
    EXPECT_TRUE(s.open(file));
    EXPECT_EQ(s.getInt("gen"), gen);
    EXPECT_TRUE(log.lines().empty()) << log.text();
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(dir)) left.push_back(e.path().filename().string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"prefs.json", "prefs.json.last-good"}));
}

TEST_F(PrefsFailureTest, AFileDamagedFromOutsideFallsBackToTheLastGoodCopy) {
    const std::pair<const char*, std::string> damages[] = {
        {"cut in half", R"({"format": "towndefuse-prefs", "version": 1, "values": {"Cash": {"type": "int", "val)"},
        {"emptied", ""},
        {"overwritten with bytes", std::string("\x00\xff\x13garbage", 10)},
        {"a value of the wrong kind", R"({"values": {"Cash": {"type": "int", "value": "lots"}}})"},
    };
    for (const auto& [name, damage] : damages) {
        SCOPED_TRACE(name);
        fs::remove_all(dir);
        fs::create_directories(dir);
        {
            PrefsStore s;
            s.open(file);
            s.setInt("Cash", 1200);
            s.setString("Name", "Sam");
            ASSERT_TRUE(s.save());
        }
        { PrefsStore loads; ASSERT_TRUE(loads.open(file)); }  // a clean start keeps the copy
        const std::string goodBytes = read(good);
        ASSERT_EQ(goodBytes, read(file));
        {
            // Saves refresh the file only: the copy is the last file that loaded cleanly.
            PrefsStore s;
            s.open(file);
            s.setInt("Cash", 1500);
            ASSERT_TRUE(s.save());
            EXPECT_EQ(read(good), goodBytes);
        }

        write(file, damage);
        PrefsStore s;
        LogCapture log;
        EXPECT_FALSE(s.open(file));
        EXPECT_EQ(s.getInt("Cash"), 1200);  // the last good values, not the defaults
        EXPECT_EQ(s.getString("Name"), "Sam");
        ASSERT_EQ(log.lines().size(), 1u) << log.text();
        EXPECT_NE(log.lines()[0].text.find("restored the last good copy " + good), std::string::npos) << log.text();
        // The damaged file is set aside as it was, and the copy stays as it was.
        std::vector<std::string> aside = entriesStartingWith("prefs.json.damaged-");
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(read(dir / aside[0]), damage);
        EXPECT_EQ(read(good), goodBytes);
        // The restored values are written back at the next save.
        EXPECT_TRUE(s.dirty());
        ASSERT_TRUE(s.saveIfDirty());
        PrefsStore again;
        LogCapture quiet;
        EXPECT_TRUE(again.open(file));
        EXPECT_EQ(again.getInt("Cash"), 1200);
        EXPECT_TRUE(quiet.lines().empty()) << quiet.text();
    }
}

TEST_F(PrefsFailureTest, ADamagedLastGoodCopyIsNeitherUsedNorReplacedByADamagedFile) {
    write(file, "damaged");
    write(good, R"({"values": {"Cash": 5}})");
    PrefsStore s;
    LogCapture log;
    EXPECT_FALSE(s.open(file));
    EXPECT_TRUE(s.entries().empty());
    EXPECT_FALSE(s.dirty());
    ASSERT_EQ(log.lines().size(), 1u) << log.text();
    EXPECT_TRUE(log.contains("the last good copy " + good + " is unusable too (/values/Cash:")) << log.text();
    EXPECT_EQ(read(good), R"({"values": {"Cash": 5}})");

    // A file that loads cleanly replaces it.
    s.setInt("Cash", 9);
    ASSERT_TRUE(s.save());
    PrefsStore r;
    ASSERT_TRUE(r.open(file));
    EXPECT_EQ(read(good), read(file));
}

TEST_F(PrefsFailureTest, AMissingFileStartsEmptyEvenWithALastGoodCopy) {
    // Deleting the file is how a player clears the preferences by hand.
    {
        PrefsStore s;
        s.open(file);
        s.setInt("Cash", 3);
        ASSERT_TRUE(s.save());
    }
    { PrefsStore loads; ASSERT_TRUE(loads.open(file)); }
    ASSERT_TRUE(fs::exists(good));
    fs::remove(file);
    PrefsStore s;
    LogCapture log;
    EXPECT_TRUE(s.open(file));
    EXPECT_TRUE(s.entries().empty());
    EXPECT_TRUE(log.lines().empty()) << log.text();
}

TEST_F(PrefsFailureTest, TheTemporaryFilesOfAKilledSaveAreRemovedAtTheNextOpen) {
    write(file, R"({"values": {"Cash": {"type": "int", "value": 4}}})");
    write(dir / "prefs.json.tmp-a1B2c3", "half a sa");
    write(dir / "prefs.json.last-good.tmp-Zz9yY8", "");
    // Only names a save makes: anything else beside the file is the player's.
    write(dir / "prefs.json.tmp-notes.txt", "mine");
    write(dir / "other.json.tmp-a1B2c3", "not ours");
    PrefsStore s;
    ASSERT_TRUE(s.open(file));
    EXPECT_EQ(s.getInt("Cash"), 4);
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(dir)) left.push_back(e.path().filename().string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"other.json.tmp-a1B2c3", "prefs.json", "prefs.json.last-good",
                                              "prefs.json.tmp-notes.txt"}));
}

}  // namespace
