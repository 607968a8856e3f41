#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/platform/app_paths.h"
#include "engine/platform/prefs_store.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

class PrefsStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("td_prefs_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        file = (dir / "prefs.json").string();
    }
    void TearDown() override { fs::remove_all(dir); }

    void write(const std::string& text) { std::ofstream(file, std::ios::binary) << text; }
    std::vector<std::string> dirEntries() const {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }

    fs::path dir;
    std::string file;
};

TEST_F(PrefsStoreTest, EveryKindRoundTripsThroughTheFileWithItsKind) {
    {
        PrefsStore s;
        s.open(file);
        s.setInt("CurrentLevel", 7);
        s.setInt("Negative", -2147483647 - 1);
        s.setFloat("AimSensitivity", 0.1f);  // not exact in binary: must come back bit for bit
        s.setFloat("WholeFloat", 2.f);       // must stay a float although it looks like an int
        s.setString("SelectedWeapon", "AK \"47\" / ü");
        s.setString("Empty", "");
        ASSERT_TRUE(s.save());
    }
    PrefsStore r;
    ASSERT_TRUE(r.open(file));
    EXPECT_EQ(r.getInt("CurrentLevel"), 7);
    EXPECT_EQ(r.getInt("Negative"), -2147483647 - 1);
    EXPECT_EQ(r.getFloat("AimSensitivity"), 0.1f);
    EXPECT_EQ(r.getFloat("WholeFloat", -1.f), 2.f);
    EXPECT_EQ(r.getString("SelectedWeapon"), "AK \"47\" / ü");
    EXPECT_TRUE(r.hasKey("Empty"));
    EXPECT_EQ(r.getString("Empty", "default"), "");

    PrefsStore::Kind k;
    ASSERT_TRUE(r.kindOf("WholeFloat", k));
    EXPECT_EQ(k, PrefsStore::Kind::Float);
    ASSERT_TRUE(r.kindOf("CurrentLevel", k));
    EXPECT_EQ(k, PrefsStore::Kind::Int);

    // The file spells out each kind, so another build reads the same values.
    nlohmann::json j = nlohmann::json::parse(std::ifstream(file));
    EXPECT_EQ(j["values"]["WholeFloat"]["type"], "float");
    EXPECT_EQ(j["values"]["CurrentLevel"]["type"], "int");
    EXPECT_EQ(j["values"]["SelectedWeapon"]["type"], "string");
}

TEST_F(PrefsStoreTest, MissingKeysAndOtherKindsReadAsTheDefault) {
    PrefsStore s;
    s.openInMemory();
    s.setInt("I", 3);
    s.setFloat("F", 1.5f);
    s.setString("S", "x");
    EXPECT_EQ(s.getInt("absent", 11), 11);
    EXPECT_EQ(s.getInt("F", 11), 11);
    EXPECT_EQ(s.getInt("S", 11), 11);
    EXPECT_EQ(s.getFloat("I", 9.5f), 9.5f);
    EXPECT_EQ(s.getFloat("S", 9.5f), 9.5f);
    EXPECT_EQ(s.getString("I", "d"), "d");
    EXPECT_EQ(s.getString("F", "d"), "d");
    // A set of another kind replaces the kind.
    s.setString("I", "now a string");
    EXPECT_EQ(s.getInt("I", -1), -1);
    EXPECT_EQ(s.getString("I"), "now a string");
    // Keys are exact, letter case included.
    s.setInt("HasWeaponNumberAK", 1);
    EXPECT_FALSE(s.hasKey("HasWeaponNumberak"));
}

TEST_F(PrefsStoreTest, DeleteKeyAndDeleteAllPersist) {
    {
        PrefsStore s;
        s.open(file);
        s.setInt("a", 1);
        s.setInt("b", 2);
        s.setInt("c", 3);
        s.deleteKey("b");
        s.deleteKey("never there");
        ASSERT_TRUE(s.save());
    }
    {
        PrefsStore s;
        s.open(file);
        EXPECT_TRUE(s.hasKey("a"));
        EXPECT_FALSE(s.hasKey("b"));
        EXPECT_TRUE(s.hasKey("c"));
        s.deleteAll();
        EXPECT_TRUE(s.entries().empty());
        ASSERT_TRUE(s.save());
    }
    PrefsStore s;
    s.open(file);
    EXPECT_TRUE(s.entries().empty());
}

TEST_F(PrefsStoreTest, UnsavedValuesAreWrittenWhenTheStoreGoesAway) {
    {
        PrefsStore s;
        s.open(file);
        s.setInt("Cash", 250);
        EXPECT_TRUE(s.dirty());
    }
    PrefsStore r;
    r.open(file);
    EXPECT_EQ(r.getInt("Cash"), 250);
}

TEST_F(PrefsStoreTest, SavingLeavesOnlyTheFileAndReplacesItWhole) {
    PrefsStore s;
    s.open(file);
    s.setString("k", std::string(100000, 'x'));
    ASSERT_TRUE(s.save());
    s.setString("k", "short");
    ASSERT_TRUE(s.save());
    EXPECT_EQ(dirEntries(), std::vector<std::string>{"prefs.json"});
    PrefsStore r;
    r.open(file);
    EXPECT_EQ(r.getString("k"), "short");
}

TEST_F(PrefsStoreTest, SaveMakesTheFolderAndReportsAFolderItCannotMake) {
    PrefsStore s;
    s.open((dir / "deep" / "er" / "prefs.json").string());
    s.setInt("x", 1);
    EXPECT_TRUE(s.save());
    EXPECT_TRUE(fs::exists(dir / "deep" / "er" / "prefs.json"));

    write("a regular file where a folder is needed");
    PrefsStore bad;
    bad.open((fs::path(file) / "prefs.json").string());
    bad.setInt("x", 2);
    LogCapture log;
    EXPECT_FALSE(bad.save());
    EXPECT_TRUE(log.contains("cannot save"));
    EXPECT_EQ(bad.getInt("x"), 2);  // nothing lost in memory
    EXPECT_TRUE(bad.dirty());
}

struct DamagedCase {
    const char* name;
    std::string content;
};

TEST_F(PrefsStoreTest, DamagedFileIsSetAsideWithOneLogLineAndTheStoreStartsEmpty) {
    const DamagedCase cases[] = {
        {"cut in half", R"({"format": "towndefuse-prefs", "version": 1, "values": {"Cash": {"type": "int", "val)"},
        {"empty", ""},
        {"binary", std::string("\x00\xff\x13garbage", 10)},
        {"not an object", "[1, 2, 3]"},
        {"no values", R"({"format": "towndefuse-prefs", "version": 1})"},
        {"unknown kind", R"({"values": {"Cash": {"type": "double", "value": 1}}})"},
        {"kind mismatch", R"({"values": {"Cash": {"type": "int", "value": "lots"}}})"},
        {"int out of range", R"({"values": {"Cash": {"type": "int", "value": 99999999999}}})"},
        {"bare value", R"({"values": {"Cash": 5}})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir);
        fs::create_directories(dir);
        write(c.content);
        PrefsStore s;
        LogCapture log;
        EXPECT_FALSE(s.open(file));
        EXPECT_TRUE(s.entries().empty());
        ASSERT_EQ(log.lines().size(), 1u) << log.text();
        EXPECT_NE(log.lines()[0].text.find(file), std::string::npos);

        std::vector<std::string> names = dirEntries();
        ASSERT_EQ(names.size(), 1u);
        EXPECT_EQ(names[0].rfind("prefs.json.damaged-", 0), 0u) << names[0];
        // The damaged content is kept as it was, for a look later.
        std::ifstream aside(dir / names[0], std::ios::binary);
        std::stringstream ss;
        ss << aside.rdbuf();
        EXPECT_EQ(ss.str(), c.content);

        // The store works and writes a fresh file.
        s.setInt("Cash", 5);
        ASSERT_TRUE(s.save());
        PrefsStore r;
        EXPECT_TRUE(r.open(file));
        EXPECT_EQ(r.getInt("Cash"), 5);
    }
}

TEST_F(PrefsStoreTest, AFolderInPlaceOfTheFileIsLeftAloneAndTheStoreWorksInMemory) {
    fs::create_directories(file);
    std::ofstream(fs::path(file) / "keep.txt") << "the user's things";
    PrefsStore s;
    LogCapture log;
    EXPECT_FALSE(s.open(file));
    EXPECT_EQ(log.lines().size(), 1u) << log.text();
    EXPECT_TRUE(fs::exists(fs::path(file) / "keep.txt"));
    s.setString("k", "v");
    EXPECT_EQ(s.getString("k"), "v");
    EXPECT_TRUE(s.save());
    EXPECT_EQ(dirEntries(), std::vector<std::string>{"prefs.json"});
}

TEST_F(PrefsStoreTest, AFreshInstallIsEmptyWithoutComplaint) {
    PrefsStore s;
    LogCapture log;
    EXPECT_TRUE(s.open(file));
    EXPECT_TRUE(s.entries().empty());
    EXPECT_TRUE(log.lines().empty());
    EXPECT_FALSE(fs::exists(file));  // nothing written until something is set
}

TEST(AppPaths, DataFolderFollowsXdgAndCanBeOverridden) {
    std::string oldXdg = std::getenv("XDG_DATA_HOME") ? std::getenv("XDG_DATA_HOME") : "";
    std::string oldHome = std::getenv("HOME") ? std::getenv("HOME") : "";
    ::setenv("XDG_DATA_HOME", "/tmp/xdg-test", 1);
    EXPECT_EQ(AppPaths::persistentDataPath(), "/tmp/xdg-test/towndefuse");
    EXPECT_EQ(AppPaths::defaultPrefsFile(), "/tmp/xdg-test/towndefuse/prefs.json");
    ::setenv("XDG_DATA_HOME", "relative/ignored", 1);
    ::setenv("HOME", "/home/someone", 1);
    EXPECT_EQ(AppPaths::persistentDataPath(), "/home/someone/.local/share/towndefuse");
    AppPaths::setPersistentDataPath("/elsewhere");
    EXPECT_EQ(AppPaths::defaultPrefsFile(), "/elsewhere/prefs.json");
    AppPaths::setPersistentDataPath("");
    if (oldXdg.empty()) ::unsetenv("XDG_DATA_HOME");
    else ::setenv("XDG_DATA_HOME", oldXdg.c_str(), 1);
    ::setenv("HOME", oldHome.c_str(), 1);
    EXPECT_EQ(AppPaths::identifier(), "com.towndefuse.game");
}

}  // namespace
