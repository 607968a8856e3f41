/*
 * Checks that saved settings, progress and weapon ownership pass correctly between a Prefs
 * component and the key-value store, by calling its getters and setters and then looking at the
 * raw store. The store is one object for the whole process, so each test first empties it in
 * memory or opens a scratch file on it. Adding the first Prefs to a world also adds one to the
 * stored launch counter, so a test that needs a starting count stores it before creating the
 * component. The last test runs against a real file and compares its JSON before and after a save.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/world.h"
#include "engine/data/json_access.h"
#include "engine/data/reflect.h"
#include "engine/platform/prefs_store.h"
#include "game/app/prefs.h"
#include "game/game_types.h"

using engine::PrefsStore;
using engine::World;
using game::Prefs;

namespace {

PrefsStore& store() { return PrefsStore::instance(); }

// The fixture gives each test a new world, while the store behind it is shared and has to be reset
// by hand.
class PrefsTest : public ::testing::Test {
protected:
    // Switching to memory comes first, so that the deletion acts on the in-memory store and not on
    // a file opened earlier.
    void SetUp() override {
        store().openInMemory();
        store().deleteAll();
    }
    // A Prefs as the first scene carries it.
    Prefs& make(const std::string& objectName = "Prefs") {
        Prefs& p = w.createObject(objectName).addComponent<Prefs>();
        // The defaults are set after the component was added, when the launch is already counted.
        // The getters use them while no value is stored under the key.
        p.defaultWeapon = "SMG";
        p.defaultSensi = 2.5f;
        return p;
    }
    // Destroyed with the fixture, which also empties Prefs::Instance(), so the first Prefs of the
    // next test registers and counts as a first one again.
    World w;
};

TEST_F(PrefsTest, FreshStoreReadsEveryDefault) {
    Prefs& p = make();
    EXPECT_EQ(p.CurrentLevel(), 1);
    EXPECT_EQ(p.CurrentCash(), 0);
    EXPECT_EQ(p.SelectedWeapon(), "SMG");
    EXPECT_FLOAT_EQ(p.AimSensitivity(), 2.5f);
    EXPECT_TRUE(p.IsSoundOn());
    EXPECT_TRUE(p.IsMusicOn());
    EXPECT_FALSE(p.IsStartPopupShown());
    EXPECT_EQ(p.LaunchCounter(), 1);  // this run already counted
    // No ownership key exists yet: a weapon without one counts as owned if its name equals
    // defaultWeapon, letter case included.
    EXPECT_TRUE(p.HasWeapon("SMG"));
    EXPECT_FALSE(p.HasWeapon("Shotgun"));
    EXPECT_FALSE(p.HasWeapon("smg"));
    // Reading wrote nothing but the launch counter.
    ASSERT_EQ(store().entries().size(), 1u);
    EXPECT_EQ(store().entries()[0].key, "LaunchCounter");
}

// Each value goes to its own key with its own kind: the file another build reads.
TEST_F(PrefsTest, WritesUseTheStoredKeysAndKinds) {
    Prefs& p = make();
    struct Case {
        const char* key;
        PrefsStore::Kind kind;
        std::function<void()> write;
        std::function<bool()> readsBack;
    };
    // Each row checks a setter against both its getter and the raw key. SoundState and MusicState
    // are read with -1 as the fallback, so a stored 0 cannot be confused with a missing key. The
    // zoom row passes a ratio of 0.7 on purpose: with the aim at 0.75 from an earlier row, the
    // derived value would be 0.525, so reading 0.4 shows that the stored value wins.
    const std::vector<Case> cases = {
        {"CurrentLevel", PrefsStore::Kind::Int, [&] { p.SetCurrentLevel(7); }, [&] { return p.CurrentLevel() == 7 && store().getInt("CurrentLevel") == 7; }},
        {"Cash", PrefsStore::Kind::Int, [&] { p.SetCurrentCash(1250); }, [&] { return p.CurrentCash() == 1250 && store().getInt("Cash") == 1250; }},
        {"SelectedWeapon", PrefsStore::Kind::String, [&] { p.SetSelectedWeapon("LMG"); }, [&] { return p.SelectedWeapon() == "LMG" && store().getString("SelectedWeapon") == "LMG"; }},
        {"AimSensitivity", PrefsStore::Kind::Float, [&] { p.SetAimSensitivity(0.75f); }, [&] { return p.AimSensitivity() == 0.75f && store().getFloat("AimSensitivity") == 0.75f; }},
        {"SoundState", PrefsStore::Kind::Int, [&] { p.SetIsSoundOn(false); }, [&] { return !p.IsSoundOn() && store().getInt("SoundState", -1) == 0; }},
        {"MusicState", PrefsStore::Kind::Int, [&] { p.SetIsMusicOn(false); }, [&] { return !p.IsMusicOn() && store().getInt("MusicState", -1) == 0; }},
        {"StartPopupShown", PrefsStore::Kind::Int, [&] { p.SetIsStartPopupShown(true); }, [&] { return p.IsStartPopupShown() && store().getInt("StartPopupShown") == 1; }},
        {"HasWeaponNumberShotgun", PrefsStore::Kind::Int, [&] { p.SetHasWeaponStatus("Shotgun", true); }, [&] { return p.HasWeapon("Shotgun") && store().getInt("HasWeaponNumberShotgun") == 1; }},
        {"ZoomAimSensitivity", PrefsStore::Kind::Float, [&] { p.SetZoomAimSensitivity(0.4f); }, [&] { return p.ZoomAimSensitivity(0.7f) == 0.4f && store().getFloat("ZoomAimSensitivity") == 0.4f; }},
        {"HudScale", PrefsStore::Kind::Float, [&] { p.SetHudScale(1.25f); }, [&] { return p.HudScale() == 1.25f && store().getFloat("HudScale") == 1.25f; }},
        {"MouseSmoothing", PrefsStore::Kind::Int, [&] { p.SetIsMouseSmoothingOn(true); }, [&] { return p.IsMouseSmoothingOn() && store().getInt("MouseSmoothing") == 1; }},
        {"ShowFrameTime", PrefsStore::Kind::Int, [&] { p.SetIsFrameTimeShown(true); }, [&] { return p.IsFrameTimeShown() && store().getInt("ShowFrameTime") == 1; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        c.write();
        PrefsStore::Kind kind{};
        // Asserts that the key exists before its kind is compared, since a setter writing under
        // another key would leave nothing to compare.
        ASSERT_TRUE(store().kindOf(c.key, kind));
        EXPECT_EQ(kind, c.kind);
        EXPECT_TRUE(c.readsBack());
    }
    // The rows use distinct keys and share one store, so 12 rows plus the counter make 13 entries.
    // A setter that wrote an additional key would break this count.
    EXPECT_EQ(store().entries().size(), cases.size() + 1);  // plus the launch counter
}

// The sights sensitivity follows the aim scaled by the zoom's field-of-view ratio until one is
// stored (an old preference file keeps its feel); a ratio that cannot be one counts as 1. The
// HUD's size reads 1 until stored, and a stored size out of 75 %..150 % reads clamped.
TEST_F(PrefsTest, SightsSensitivityFollowsTheAimAndHudScaleStaysInItsRange) {
    Prefs& p = make();
    p.SetAimSensitivity(2.f);
    EXPECT_FALSE(p.HasZoomAimSensitivity());
    // With an aim of 2 and a ratio of 45/65 the sights read about 1.385.
    EXPECT_FLOAT_EQ(p.ZoomAimSensitivity(45.f / 65.f), 2.f * 45.f / 65.f);
    EXPECT_FLOAT_EQ(p.ZoomAimSensitivity(0.f), 2.f) << "no field of view known yet";
    // Dividing by a zero field of view gives infinity, which falls back to the unscaled aim just
    // as a ratio of 0 does.
    EXPECT_FLOAT_EQ(p.ZoomAimSensitivity(45.f / 0.f), 2.f);
    store().setInt("ZoomAimSensitivity", 3);
    EXPECT_FALSE(p.HasZoomAimSensitivity()) << "another kind under the key is not a setting";
    // The setter replaces the integer left under the key with a float, and from then on the ratio
    // passed in no longer matters.
    p.SetZoomAimSensitivity(0.5f);
    EXPECT_TRUE(p.HasZoomAimSensitivity());
    EXPECT_FLOAT_EQ(p.ZoomAimSensitivity(0.3f), 0.5f);

    EXPECT_FLOAT_EQ(p.HudScale(), 1.f);
    // Only the first pair names its type, and the others take it from there. The values lie below,
    // inside and above the range: 0.5 reads 0.75, 1.2 is unchanged and 9 reads 1.5.
    for (auto [stored, reads] : {std::pair{0.5f, 0.75f}, {1.2f, 1.2f}, {9.f, 1.5f}}) {
        p.SetHudScale(stored);
        EXPECT_FLOAT_EQ(p.HudScale(), reads) << stored;
    }
}

TEST_F(PrefsTest, BooleansReadTrueOnlyForOne) {
    Prefs& p = make();
    struct Case {
        const char* key;
        int stored;
        std::function<bool()> read;
        bool expected;
    };
    // Flags are compared with 1, not tested for being nonzero, so 2 and -1 both read false. The
    // SMG row also shows that a stored value overrides the default weapon: without the key it
    // would be owned, with 2 it is not.
    const std::vector<Case> cases = {
        {"SoundState", 2, [&] { return p.IsSoundOn(); }, false},
        {"SoundState", -1, [&] { return p.IsSoundOn(); }, false},
        {"SoundState", 0, [&] { return p.IsSoundOn(); }, false},
        {"SoundState", 1, [&] { return p.IsSoundOn(); }, true},
        {"MusicState", 2, [&] { return p.IsMusicOn(); }, false},
        {"StartPopupShown", 2, [&] { return p.IsStartPopupShown(); }, false},
        {"StartPopupShown", 1, [&] { return p.IsStartPopupShown(); }, true},
        {"HasWeaponNumberSMG", 2, [&] { return p.HasWeapon("SMG"); }, false},
        {"HasWeaponNumberLMG", 1, [&] { return p.HasWeapon("LMG"); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " = " + std::to_string(c.stored));
        // Written straight to the store because the setters take a bool and could not produce 2 or
        // -1. Each row sets its key just before reading, so the rows do not depend on their order.
        store().setInt(c.key, c.stored);
        EXPECT_EQ(c.read(), c.expected);
    }
}

TEST_F(PrefsTest, OwnershipKeysAreExactAndCaseSensitive) {
    Prefs& p = make();
    // The key is the prefix followed by the weapon name as given, spaces and letter case kept, so
    // a changed spelling points to a different key.
    EXPECT_EQ(Prefs::HasWeaponKey("Assault Rifle"), "HasWeaponNumberAssault Rifle");
    p.SetHasWeaponStatus("Shotgun", true);
    EXPECT_TRUE(store().hasKey("HasWeaponNumberShotgun"));
    EXPECT_FALSE(store().hasKey("HasWeaponNumbershotgun"));
    EXPECT_TRUE(p.HasWeapon("Shotgun"));
    EXPECT_FALSE(p.HasWeapon("shotgun"));
    EXPECT_FALSE(p.HasWeapon("Shotgun "));
}

TEST_F(PrefsTest, DisowningTheDefaultWeaponSticks) {
    Prefs& p = make();
    p.SetHasWeaponStatus("SMG", false);
    EXPECT_FALSE(p.HasWeapon("SMG"));
    // Disowning stores a 0 and does not remove the key. Without the key the default weapon would
    // count as owned again.
    EXPECT_EQ(store().getInt("HasWeaponNumberSMG", -1), 0);
    p.SetHasWeaponStatus("SMG", true);
    EXPECT_TRUE(p.HasWeapon("SMG"));
}

TEST_F(PrefsTest, HasAllWeapons) {
    Prefs& p = make();
    p.SetHasWeaponStatus("LMG", true);
    struct Case {
        std::vector<std::string> names;
        bool expected;
    };
    // SMG is owned as the default and LMG through its stored key. An empty list is satisfied by
    // having nothing to fail, and one missing or differently cased name makes the whole list fail,
    // wherever it stands.
    const std::vector<Case> cases = {
        {{}, true},
        {{"SMG"}, true},
        {{"SMG", "LMG"}, true},
        {{"Shotgun", "SMG"}, false},
        {{"SMG", "LMG", "Shotgun"}, false},
        {{"SMG", "lmg"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.names));
        EXPECT_EQ(p.HasAllWeapons(c.names), c.expected);
    }
}

TEST_F(PrefsTest, FirstInstanceRegistersSurvivesAndCountsTheLaunch) {
    // Stored before the component exists, because creating it reads this value and writes back 5.
    store().setInt("LaunchCounter", 4);
    Prefs& p = make();
    EXPECT_EQ(Prefs::Instance(), &p);
    EXPECT_EQ(p.LaunchCounter(), 5);
    EXPECT_TRUE(p.gameObject().isSurvivor());

    // The loader reports success without building anything, so the switch runs without scene data
    // and whatever is found afterwards was carried over.
    w.setSceneLoader([](World&, const std::string&) { return true; });
    ASSERT_TRUE(w.loadSceneNow("WeaponSelection"));
    ASSERT_NE(w.find("Prefs"), nullptr);
    EXPECT_EQ(Prefs::Instance(), &p);
    // Surviving a switch is not a new launch, so the count stays at 5.
    EXPECT_EQ(p.LaunchCounter(), 5);
}

TEST_F(PrefsTest, TheLaunchCounterStopsAtTheLargestInt) {
    // One more would overflow a signed int, which is undefined behaviour in C++, so the counter
    // has to stay where it is.
    store().setInt("LaunchCounter", std::numeric_limits<int>::max());
    Prefs& p = make();
    EXPECT_EQ(p.LaunchCounter(), std::numeric_limits<int>::max());
}

TEST_F(PrefsTest, SecondInstanceDestroysItsOwnObjectAndCountsNothing) {
    Prefs& first = make("Prefs");
    Prefs& second = make("Prefs (reloaded)");
    EXPECT_EQ(Prefs::Instance(), &first);
    EXPECT_EQ(first.LaunchCounter(), 1);
    // The duplicate is still readable here, because its object is gone only after the next step.
    // It has neither taken over the instance nor been marked as a survivor.
    EXPECT_FALSE(second.gameObject().isSurvivor());

    w.step(1.f / 60);
    EXPECT_EQ(w.find("Prefs (reloaded)", true), nullptr);
    ASSERT_NE(w.find("Prefs"), nullptr);
    EXPECT_EQ(Prefs::Instance(), &first);
    EXPECT_EQ(store().getInt("LaunchCounter"), 1);
}

// The console lists the registered instance, the editor-set values and every key string, in
// that order and read-only where they are fixed, before the stored values.
TEST_F(PrefsTest, ConsoleListsTheInstanceAndEveryKey) {
    // The types have to be registered before the lookup, or the registry would have no Prefs to
    // return.
    game::registerGameTypes();
    Prefs& p = make();
    const engine::TypeInfo* type = engine::TypeRegistry::instance().find("Prefs");
    ASSERT_NE(type, nullptr);
    std::vector<const engine::FieldInfo*> fields = engine::TypeRegistry::instance().allFields(*type);
    struct Row {
        const char* field;
        const char* value;  // as the console shows it; null: not a string
        bool readOnly;
    };
    // Rows are matched to fields by position, so adding, removing or moving a listed field means
    // changing this table too. The final row marks where the stored values begin, and these can be
    // edited.
    const std::vector<Row> rows = {
        {"instance", nullptr, true},
        {"defaultSensi", nullptr, false},
        {"defaultWeapon", "SMG", false},
        {"k_currentLevel", "CurrentLevel", true},
        {"k_hasWeapon", "HasWeaponNumber", true},
        {"k_selectedWeapon", "SelectedWeapon", true},
        {"k_cash", "Cash", true},
        {"k_soundState", "SoundState", true},
        {"k_musicState", "MusicState", true},
        {"k_startPopupShown", "StartPopupShown", true},
        {"k_aimSensitivity", "AimSensitivity", true},
        {"k_launchCounter", "LaunchCounter", true},
        {"k_zoomAimSensitivity", "ZoomAimSensitivity", true},
        {"k_hudScale", "HudScale", true},
        {"k_mouseSmoothing", "MouseSmoothing", true},
        {"k_showFrameTime", "ShowFrameTime", true},
        {"CurrentLevel", nullptr, false},
    };
    // More fields may follow the listed ones, but fewer would make the loop index past the end.
    ASSERT_GE(fields.size(), rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(rows[i].field);
        EXPECT_EQ(fields[i]->name, rows[i].field);
        EXPECT_EQ(fields[i]->readOnly, rows[i].readOnly);
        if (!rows[i].value) continue;
        engine::Json j;
        fields[i]->write(p, j);
        EXPECT_EQ(engine::json::asString(j), rows[i].value);
    }
    engine::Json j;
    fields[0]->write(p, j);
    EXPECT_TRUE(engine::json::isString(j));  // the instance, as a path
}

// Uses no fixture because it needs two worlds with separate lifetimes over one store, so it does
// the store reset itself.
TEST(PrefsInstance, ReadsEmptyOnceItsWorldIsGone) {
    store().openInMemory();
    store().deleteAll();
    {
        World w;
        w.createObject("Prefs").addComponent<Prefs>();
        EXPECT_NE(Prefs::Instance(), nullptr);
    }
    EXPECT_EQ(Prefs::Instance(), nullptr);
    // The next run (a new world) registers and counts again.
    World w2;
    Prefs& p = w2.createObject("Prefs").addComponent<Prefs>();
    EXPECT_EQ(Prefs::Instance(), &p);
    // The store outlived the first world and still held 1, so the second registration makes it 2.
    EXPECT_EQ(p.LaunchCounter(), 2);
}

}  // namespace

// A preference file an earlier build of the game wrote (prefs_from_an_earlier_build.json: two
// missions played, then every setting changed) loads with every value, and saving it again
// keeps every key, its kind and its value.
namespace {

// An empty or malformed text makes the parser throw, so a file that cannot be read fails the test
// and does not pass as an empty object.
nlohmann::json readJson(const std::string& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return nlohmann::json::parse(text.str());
}

}  // namespace

TEST(PrefsFile, AFileFromAnEarlierBuildLoadsWithNothingLost) {
    namespace fs = std::filesystem;
    const std::string fixture = TD_SOURCE_DIR "/tests/game/app/prefs_from_an_earlier_build.json";
    // The process id keeps test processes running at the same time out of each other's directory.
    const fs::path dir = fs::temp_directory_path() / ("prefs_file_test_" + std::to_string(::getpid()));
    // Clears what an earlier run with the same id may have left, since copy_file reports an error
    // if the target exists.
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string file = (dir / "prefs.json").string();
    // The test works on a copy, so saving leaves the fixture as it was for the later comparison.
    fs::copy_file(fixture, file);

    game::registerGameTypes();
    engine::PrefsStore& store = engine::PrefsStore::instance();
    // Opened before the Prefs is created, so the launch is counted on top of the 2 in the file.
    ASSERT_TRUE(store.open(file));
    {
        engine::World w;
        game::Prefs& p = w.createObject("Prefs").addComponent<game::Prefs>();
        // Makes the SMG check below meaningful: without a stored value the default weapon would
        // read as owned.
        p.defaultWeapon = "SMG";
        EXPECT_EQ(p.CurrentLevel(), 3);
        EXPECT_EQ(p.CurrentCash(), 250);
        EXPECT_EQ(p.SelectedWeapon(), "Shotgun");
        EXPECT_TRUE(p.HasWeapon("Shotgun"));
        EXPECT_TRUE(p.HasWeapon("Assault Rifle"));
        EXPECT_FALSE(p.HasWeapon("SMG"));  // the default weapon, given away
        EXPECT_FALSE(p.IsSoundOn());
        EXPECT_TRUE(p.IsMusicOn());
        EXPECT_TRUE(p.IsStartPopupShown());
        EXPECT_FLOAT_EQ(p.AimSensitivity(), 0.21f);
        EXPECT_TRUE(p.HasZoomAimSensitivity());
        // Half of the 0.21 aim would be 0.105, so 0.085 can only come from the stored setting.
        EXPECT_FLOAT_EQ(p.ZoomAimSensitivity(0.5f), 0.085f);
        EXPECT_FLOAT_EQ(p.HudScale(), 1.2f);
        // Settings that came later read their defaults: the mouse unsmoothed, no frame-time counter.
        EXPECT_FALSE(p.IsMouseSmoothingOn());
        EXPECT_FALSE(p.IsFrameTimeShown());
        EXPECT_EQ(p.LaunchCounter(), 3);  // this run counted on top of the two before
        EXPECT_EQ(store.getInt(game::Prefs::k_gdpr), 1);
        EXPECT_EQ(store.getInt(game::Prefs::k_isStoreListingVisited), 1);
    }
    ASSERT_TRUE(store.save());
    // Takes the shared store off the scratch file before that file is read back and deleted.
    store.openInMemory();

    const nlohmann::json before = readJson(fixture)["values"];
    nlohmann::json after = readJson(file)["values"];
    ASSERT_TRUE(after.contains("LaunchCounter"));
    EXPECT_EQ(after["LaunchCounter"]["value"], 3);
    // The launch count is the one permitted difference, 2 before and 3 after. Once it is evened
    // out, comparing the whole objects catches any lost, added or changed entry, including keys
    // written merely by reading defaults.
    after["LaunchCounter"] = before["LaunchCounter"];
    EXPECT_EQ(after, before);
    fs::remove_all(dir);
}
