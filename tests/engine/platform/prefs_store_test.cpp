/*
 * Checks a key and value preference store mostly by writing with one store object and reading with
 * a new one, so a value counts only if it went through the JSON file. The fixture gives each store
 * test an empty temporary folder and a file path, which the tests fill, damage or replace with a
 * folder, link, pipe or device. A store is opened, then changed, then saved, and destroying it
 * writes what is still unsaved. Log captures start before the call whose messages they check. The
 * last test covers where the data folder lies and shares no state with the fixture.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/platform/app_paths.h"
#include "engine/platform/prefs_store.h"
#include "tests/support/run_program.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// Gives each test its own folder and the path of a preference file that does not exist yet.
class PrefsStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name keep runs that go on at the same time out of each
        // other's folders.
        dir = fs::temp_directory_path() / ("td_prefs_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A folder left by an earlier run that ended before TearDown may have the same name, so it
        // is cleared first.
        fs::remove_all(dir);
        fs::create_directories(dir);
        file = (dir / "prefs.json").string();
    }
    void TearDown() override { fs::remove_all(dir); }

    // Puts exact bytes at the preference path. The stream is a temporary that closes at the end of
    // the statement, so the content is in the file before a store opens it.
    void write(const std::string& text) { std::ofstream(file, std::ios::binary) << text; }
    // Names directly inside the folder, sorted because directory_iterator gives no particular
    // order and the tests compare whole lists.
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
        // The lowest int is written as a subtraction because 2147483648 alone does not fit an int.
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
    // The default of -1 differs from the stored 2, so a value that came back as an int would show
    // up as -1.
    EXPECT_EQ(r.getFloat("WholeFloat", -1.f), 2.f);
    EXPECT_EQ(r.getString("SelectedWeapon"), "AK \"47\" / ü");
    EXPECT_TRUE(r.hasKey("Empty"));
    // A stored empty string is a value: the default is returned only for a key that is absent or
    // of another kind.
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

// Reads never convert between kinds. With 1.5 stored under F, getInt gives the default 11 and not
// 1, and getFloat on the int 3 gives 9.5 and not 3.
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
        // Deleting a key that does not exist is allowed and must not disturb the save that
        // follows.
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
    // A third store is needed because the emptiness seen above was only in memory; this one shows
    // that it reached the file.
    PrefsStore s;
    s.open(file);
    EXPECT_TRUE(s.entries().empty());
}

// There is no call to save here: leaving the scope destroys a dirty store, and that alone must
// write the file.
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
    // A long value first and a short one after it: writing over the old file without replacing it
    // whole would leave part of the 100000 characters behind the new text.
    s.setString("k", std::string(100000, 'x'));
    ASSERT_TRUE(s.save());
    s.setString("k", "short");
    ASSERT_TRUE(s.save());
    // No temporary file stays behind. There is no last good copy either, since that is made by an
    // open that loads a file, and none existed when this store opened.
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

    // With a regular file at this path, the store below cannot make a folder of that name for its
    // own file.
    write("a regular file where a folder is needed");
    PrefsStore bad;
    bad.open((fs::path(file) / "prefs.json").string());
    bad.setInt("x", 2);
    LogCapture log;
    EXPECT_FALSE(bad.save());
    EXPECT_TRUE(log.contains("cannot save"));
    EXPECT_EQ(bad.getInt("x"), 2);  // nothing lost in memory
    // A failed save leaves the store dirty, so the values still count as waiting to be written.
    EXPECT_TRUE(bad.dirty());
}

// The content is a std::string with its own length because the binary case begins with a zero
// byte, which would end a plain C string at once.
struct DamagedCase {
    const char* name;
    std::string content;
};

TEST_F(PrefsStoreTest, DamagedFileIsSetAsideWithOneLogLineAndTheStoreStartsEmpty) {
    // One bad entry condemns the whole file: in the float range case Cash is a sound 5, yet the
    // store must start empty. The limits are those of the types: 99999999999 exceeds the largest
    // int, 2147483647, and 1e39 the largest float, about 3.4e38. The deep nesting case has 100000
    // levels, so code that recursed once per level could run out of stack.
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
        {"float beyond float range", R"({"values": {"Cash": {"type": "int", "value": 5}, "Sensi": {"type": "float", "value": 1e39}}})"},
        {"number beyond double range", R"({"values": {"Sensi": {"type": "float", "value": 1e999}}})"},
        {"unsigned 64-bit int", R"({"values": {"Cash": {"type": "int", "value": 18446744073709551615}}})"},
        {"version beyond int range", R"({"version": 18446744073709551615, "values": {}})"},
        {"deep nesting", R"({"values": {"Cash": )" + std::string(100000, '[') + std::string(100000, ']') + "}}"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The folder is emptied for every case, or files set aside by earlier cases would spoil
        // the count of one below.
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
        // One entry means the file was renamed and not copied: nothing remains at the original
        // path.
        ASSERT_EQ(names.size(), 1u);
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test; what follows the prefix is left open.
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

TEST_F(PrefsStoreTest, AnOutOfRangeValueIsNamedInTheMessage) {
    write(R"({"values": {"Sensi": {"type": "float", "value": -1e39}, "Cash": {"type": "int", "value": 4294967296}}})");
    PrefsStore s;
    LogCapture log;
    EXPECT_FALSE(s.open(file));
    // Both values are out of range, and Sensi comes first in the text, yet Cash is the one named:
    // nlohmann's objects keep their keys sorted, so Cash is checked first.
    EXPECT_TRUE(log.contains("/values/Cash: expected an int")) << log.text();

    // The file is written anew because the failed open moved the first one aside. Without Cash in
    // it the check reaches Sensi, and the same store is opened a second time.
    write(R"({"values": {"Sensi": {"type": "float", "value": -1e39}}})");
    EXPECT_FALSE(s.open(file));
    EXPECT_TRUE(log.contains("/values/Sensi: number out of range for a float")) << log.text();
}

TEST_F(PrefsStoreTest, WhatASaveWritesTheNextStartReads) {
    {
        PrefsStore s;
        s.open(file);
        s.setFloat("Largest", std::numeric_limits<float>::max());
        s.setFloat("Lowest", std::numeric_limits<float>::lowest());
        // The smallest positive float, far below the normal range; it must survive being written
        // as decimal text and not come back as zero.
        s.setFloat("Tiny", std::numeric_limits<float>::denorm_min());
        s.setFloat("Infinite", std::numeric_limits<float>::infinity());  // refused: JSON cannot hold it
        s.setFloat("NaN", std::numeric_limits<float>::quiet_NaN());
        s.setInt("Min", std::numeric_limits<int>::min());
        // JSON text has to be UTF-8, and by default nlohmann's dump throws on bytes that are not.
        // Neither this value nor the key below may make the save fail or produce a file the next
        // start rejects.
        s.setString("Bytes", "\xff\xfe not UTF-8");
        s.setString("Key \xc3", "a key cut inside a character");
        ASSERT_TRUE(s.save());
    }
    PrefsStore r;
    LogCapture log;
    ASSERT_TRUE(r.open(file)) << log.text();
    EXPECT_EQ(r.getFloat("Largest"), std::numeric_limits<float>::max());
    EXPECT_EQ(r.getFloat("Lowest"), std::numeric_limits<float>::lowest());
    EXPECT_EQ(r.getFloat("Tiny"), std::numeric_limits<float>::denorm_min());
    EXPECT_FALSE(r.hasKey("Infinite"));
    EXPECT_FALSE(r.hasKey("NaN"));
    EXPECT_EQ(r.getInt("Min"), std::numeric_limits<int>::min());
    EXPECT_TRUE(r.hasKey("Bytes"));
    // Eight values were set and the two that are not finite were refused. The key with the cut
    // character still counts among the six, so it was not dropped or merged with another.
    EXPECT_EQ(r.entries().size(), 6u);
}

TEST_F(PrefsStoreTest, AFolderInPlaceOfTheFileIsLeftAloneAndTheStoreWorksInMemory) {
    // The fixture's file path becomes a folder with something in it, which must be neither renamed
    // nor emptied.
    fs::create_directories(file);
    std::ofstream(fs::path(file) / "keep.txt") << "the user's things";
    PrefsStore s;
    LogCapture log;
    EXPECT_FALSE(s.open(file));
    EXPECT_EQ(log.lines().size(), 1u) << log.text();
    EXPECT_TRUE(fs::exists(fs::path(file) / "keep.txt"));
    s.setString("k", "v");
    EXPECT_EQ(s.getString("k"), "v");
    // After the refused open the store has no file of its own, so save reports success without
    // writing; the listing below shows that nothing was added.
    EXPECT_TRUE(s.save());
    EXPECT_EQ(dirEntries(), std::vector<std::string>{"prefs.json"});
}

TEST_F(PrefsStoreTest, APipeOrADeviceAtThePathIsNeitherReadMovedNorReplaced) {
    // One kind of node to place at the path: how to make it, the type it must still have
    // afterwards, and the wording expected in the log. The make function returns false where the
    // system does not allow it.
    struct Case {
        const char* name;
        std::function<bool(const std::string&)> make;
        fs::file_type type;
        const char* logged;
    };
    const Case cases[] = {
        // Opening a pipe for reading would wait for a writer forever.
        {"named pipe", [](const std::string& p) { return ::mkfifo(p.c_str(), 0600) == 0; }, fs::file_type::fifo,
         "is a named pipe, not a file"},
        // Like --prefs /dev/null: read as empty, it used to be renamed aside and replaced.
        {"device", [](const std::string& p) { return ::mknod(p.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0; },
         fs::file_type::character, "is a device, not a file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir);
        fs::create_directories(dir);
        // Only the device may be skipped; failing to make a pipe is a test failure.
        if (!c.make(file)) {
            EXPECT_EQ(std::string(c.name), "device") << "cannot make a " << c.name;  // a device node needs root
            continue;
        }
        PrefsStore s;
        LogCapture log;
        EXPECT_FALSE(s.open(file));
        ASSERT_EQ(log.lines().size(), 1u) << log.text();
        // The message has the path, a space and then the reason, so both are checked as one
        // string.
        EXPECT_NE(log.lines()[0].text.find(file + " " + c.logged), std::string::npos) << log.text();
        s.setInt("Cash", 5);
        EXPECT_TRUE(s.save());
        EXPECT_EQ(s.getInt("Cash"), 5);  // kept in memory
        // symlink_status looks at the node itself. Replacing the file by a rename would have left
        // a regular file here, and the type would differ.
        EXPECT_EQ(fs::symlink_status(file).type(), c.type);
        EXPECT_EQ(dirEntries(), std::vector<std::string>{"prefs.json"});
    }
}

// A symlink at the path is read through, but the game writes only where its preference file is:
// a save puts a regular file in place of the link, a damaged file is set aside as the link
// itself, and the file the link names (anywhere, here "outside") is never renamed or written.
TEST_F(PrefsStoreTest, ASymlinkedFileIsReadButNeverWrittenThrough) {
    // The linked file's folder sits inside the test's own, so TearDown removes it too.
    const fs::path outside = dir / "outside";
    fs::create_directories(outside);
    const std::string target = (outside / "notes.txt").string();
    const std::string sound = R"({"values": {"Cash": {"type": "int", "value": 7}}})";
    std::ofstream(target) << sound;
    fs::create_symlink(target, file);
    {
        PrefsStore s;
        ASSERT_TRUE(s.open(file));
        EXPECT_EQ(s.getInt("Cash"), 7);
        s.setInt("Cash", 8);
        ASSERT_TRUE(s.save());
    }
    // The status is taken without following links; asking about the path directly would also be
    // true if the link were still there, since its target is a regular file.
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(file))) << "the link is replaced by the game's own file";
    EXPECT_EQ(test::readFile(target), sound) << "the linked file is left as it was";
    // A new store reads 8 from the game's own file, while the linked file still says 7.
    PrefsStore r;
    r.open(file);
    EXPECT_EQ(r.getInt("Cash"), 8);

    // A link to a damaged file: the link is set aside, its target keeps its name and bytes.
    fs::remove(file);
    std::ofstream(target, std::ios::trunc) << "damaged";
    fs::create_symlink(target, file);
    PrefsStore d;
    EXPECT_FALSE(d.open(file));
    d.setInt("Cash", 9);
    ASSERT_TRUE(d.save());
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(file)));
    size_t links = 0;
    // Counts only set-aside entries that are links themselves, so a copy of the damaged text under
    // such a name would not pass.
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().filename().string().rfind("prefs.json.damaged-", 0) == 0) links += fs::is_symlink(e.symlink_status());
    EXPECT_EQ(links, 1u) << "the link itself is what was set aside";
    std::vector<std::string> there;
    for (const auto& e : fs::directory_iterator(outside)) there.push_back(e.path().filename().string());
    // Nothing was created or renamed next to the target, so setting aside worked on the link's
    // folder alone.
    EXPECT_EQ(there, std::vector<std::string>{"notes.txt"});
    EXPECT_EQ(test::readFile(target), "damaged");
}

TEST_F(PrefsStoreTest, AFreshInstallIsEmptyWithoutComplaint) {
    PrefsStore s;
    LogCapture log;
    // A missing file is a normal first start, so open returns true, unlike the damaged files
    // above, which return false.
    EXPECT_TRUE(s.open(file));
    EXPECT_TRUE(s.entries().empty());
    EXPECT_TRUE(log.lines().empty());
    EXPECT_FALSE(fs::exists(file));  // nothing written until something is set
}

TEST(AppPaths, DataFolderFollowsXdgAndCanBeOverridden) {
    // getenv returns null for a variable that is not set, and a std::string cannot be built from
    // null, so that case is stored as empty.
    std::string oldXdg = std::getenv("XDG_DATA_HOME") ? std::getenv("XDG_DATA_HOME") : "";
    std::string oldHome = std::getenv("HOME") ? std::getenv("HOME") : "";
    ::setenv("XDG_DATA_HOME", "/tmp/xdg-test", 1);
    // The variables are read at the time of the call, so each change made here shows in the very
    // next path.
    EXPECT_EQ(AppPaths::persistentDataPath(), "/tmp/xdg-test/towndefuse");
    EXPECT_EQ(AppPaths::defaultPrefsFile(), "/tmp/xdg-test/towndefuse/prefs.json");
    ::setenv("XDG_DATA_HOME", "relative/ignored", 1);
    ::setenv("HOME", "/home/someone", 1);
    // The XDG rules accept only absolute paths, so the relative value is passed over and the
    // folder falls back to .local/share under HOME.
    EXPECT_EQ(AppPaths::persistentDataPath(), "/home/someone/.local/share/towndefuse");
    AppPaths::setPersistentDataPath("/elsewhere");
    // An explicit path wins over both variables and is used as it is, with no towndefuse folder
    // added.
    EXPECT_EQ(AppPaths::defaultPrefsFile(), "/elsewhere/prefs.json");
    AppPaths::setPersistentDataPath("");
    // The environment belongs to the whole process. A variable that was not set before is removed
    // again, not left behind with an empty value.
    if (oldXdg.empty()) ::unsetenv("XDG_DATA_HOME");
    else ::setenv("XDG_DATA_HOME", oldXdg.c_str(), 1);
    ::setenv("HOME", oldHome.c_str(), 1);
    EXPECT_EQ(AppPaths::identifier(), "com.towndefuse.game");
}

}  // namespace
