/*
 * Checks a weapon catalogue in two ways: what its queries answer, and what its JSON loading says
 * about faulty text. The query tests build catalogues in code and compare weapon names, so they
 * need no data files. Only the test of the selected weapon needs the preference store and a live
 * Prefs object. The file tests first register the loader and set the data root, then pass text
 * straight to the parser or go through the resource loader and its cache. Data root, cache and
 * preference store are shared by the whole process, so a test that depends on one sets it up
 * itself or puts it back.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "engine/core/world.h"
#include "engine/data/resources.h"
#include "engine/platform/prefs_store.h"
#include "game/app/prefs.h"
#include "game/shop/weapons_info.h"
#include "tests/game/shop/weapon_builder.h"

using game::Weapon;
using game::WeaponRef;
using game::WeaponsInfo;
using shoptest::weapon;

namespace {

// A query may answer null; turning that into "(none)" lets found and not found be compared as
// plain strings.
std::string nameOf(const WeaponRef& w) { return w ? w->weaponName : "(none)"; }

std::vector<std::string> names(const std::vector<WeaponRef>& list) {
    std::vector<std::string> out;
    for (const auto& w : list) out.push_back(nameOf(w));
    return out;
}

// Ties sit on later weapons so that "first wins" and "last wins" give different answers.
WeaponsInfo tieCatalogue() {
    // Rifle and Twin tie at damage 40, magazine 40, inaccuracy 0.1 and price 500, while Knife and
    // Twin tie at ammo 200. Knife and Spare are both secondary, but only Spare is offered in the
    // shop. The order of the entries matters to the expected answers.
    WeaponsInfo info;
    info.weapons = {
        weapon("Knife", 0, 10, 200, 10, 0.9f, false, true),
        weapon("Rifle", 500, 40, 50, 40, 0.1f),
        weapon("Twin", 500, 40, 200, 40, 0.1f),
        weapon("Cheap", 100, 5, 10, 5, 0.5f),
        weapon("Spare", 0, 1, 1, 1, 1.f, true, true),
    };
    return info;
}

using Query = std::function<WeaponRef(const WeaponsInfo&)>;
struct BestCase {
    // Only labels a failing case; the call itself is in run.
    const char* query;
    Query run;
    const char* expected;
};
// Shared by the tie test and the empty catalogue test; the latter uses only the calls and ignores
// the expected names.
const std::vector<BestCase>& bestCases() {
    static const std::vector<BestCase> cases = {
        {"BestDamageWeapon", [](const WeaponsInfo& i) { return i.BestDamageWeapon(); }, "Rifle"},
        {"BestAmmoWeapon", [](const WeaponsInfo& i) { return i.BestAmmoWeapon(); }, "Knife"},  // not in the shop: still counts
        {"BestMagazineWeapon", [](const WeaponsInfo& i) { return i.BestMagazineWeapon(); }, "Rifle"},
        {"BestAccuracyWeapon", [](const WeaponsInfo& i) { return i.BestAccuracyWeapon(); }, "Rifle"},
    };
    return cases;
}

// A scan that let later equals replace the earlier one would answer Twin to all four queries.
// Accuracy is best where inaccuracy is lowest, hence Rifle at 0.1 and not Spare at 1.
TEST(WeaponsInfoQueries, BestOfTiesGoToTheEarliestWeapon) {
    const WeaponsInfo info = tieCatalogue();
    for (const BestCase& c : bestCases()) {
        SCOPED_TRACE(c.query);
        EXPECT_EQ(nameOf(c.run(info)), c.expected);
    }
}

TEST(WeaponsInfoQueries, EmptyCatalogueAnswersNone) {
    const WeaponsInfo info;
    for (const BestCase& c : bestCases()) {
        SCOPED_TRACE(c.query);
        EXPECT_EQ(c.run(info), nullptr);
    }
    EXPECT_TRUE(info.ShopWeapons().empty());
    EXPECT_EQ(info.SecondaryWeapon(), nullptr);
    EXPECT_EQ(info.GetWeapon("SMG"), nullptr);
    EXPECT_EQ(info.SelectedWeapon(), nullptr);
}

TEST(WeaponsInfoQueries, ShopListsOfferedWeaponsByPrice) {
    const WeaponsInfo info = tieCatalogue();
    // Knife drops out as not offered. The rest sort to 0, 100, 500, 500, and the equal prices keep
    // catalogue order, Rifle before Twin, so the sort must be stable.
    EXPECT_EQ(names(info.ShopWeapons()), (std::vector<std::string>{"Spare", "Cheap", "Rifle", "Twin"}));
    // A fresh list each call: changing one leaves the next untouched.
    auto list = info.ShopWeapons();
    list.clear();
    EXPECT_EQ(info.ShopWeapons().size(), 4u);
    EXPECT_EQ(info.weapons.size(), 5u);
}

TEST(WeaponsInfoQueries, SecondaryAndLookupByExactName) {
    const WeaponsInfo info = tieCatalogue();
    // Knife comes before Spare, and being absent from the shop does not rule it out.
    EXPECT_EQ(nameOf(info.SecondaryWeapon()), "Knife");
    struct Case {
        const char* name;
        const char* expected;
    };
    // Lookup neither folds case nor trims spaces.
    for (const Case& c : std::vector<Case>{{"Twin", "Twin"}, {"twin", "(none)"}, {"Twin ", "(none)"}, {"", "(none)"}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(nameOf(info.GetWeapon(c.name)), c.expected);
    }
    WeaponsInfo dup;
    dup.weapons = {weapon("A", 1, 1, 1, 1, 1), weapon("A", 2, 2, 2, 2, 2)};
    // Compares the pointers, because both weapons are named "A" and a comparison by name could not
    // tell which one was found.
    EXPECT_EQ(dup.GetWeapon("A"), dup.weapons[0]);
}

TEST(WeaponsInfoQueries, SelectedWeaponFollowsPrefs) {
    auto& store = engine::PrefsStore::instance();
    store.openInMemory();
    // The store outlives single tests, so a selection left by an earlier one would hide the
    // default weapon expected below.
    store.deleteAll();
    const WeaponsInfo info = tieCatalogue();
    {
        // The world owns the Prefs object and is destroyed at the end of this block, which sets up
        // the last check, made without any Prefs.
        engine::World w;
        auto& prefs = w.createObject("Prefs").addComponent<game::Prefs>();
        prefs.defaultWeapon = "Cheap";
        EXPECT_EQ(nameOf(info.SelectedWeapon()), "Cheap");  // nothing stored yet
        prefs.SetSelectedWeapon("Knife");                   // not in the shop, still selectable
        EXPECT_EQ(nameOf(info.SelectedWeapon()), "Knife");
        prefs.SetSelectedWeapon("knife");
        EXPECT_EQ(info.SelectedWeapon(), nullptr);
        prefs.SetSelectedWeapon("Removed In An Update");
        EXPECT_EQ(info.SelectedWeapon(), nullptr);
    }
    EXPECT_EQ(info.SelectedWeapon(), nullptr);  // no Prefs: none rather than a crash
}

// ------------------------------------------------------------------ files

class WeaponsInfoFiles : public ::testing::Test {
protected:
    // Runs once, before the first test of this suite. A test that moves the data root must set it
    // back for those after it.
    static void SetUpTestSuite() {
        game::registerWeaponsInfoLoader();
        engine::Resources::setDataRoot(std::string(TD_SOURCE_DIR) + "/data");
    }
};

TEST_F(WeaponsInfoFiles, BadFilesNameTheFileAndTheField) {
    // Holds the fields without their braces, so a case can splice a valid weapon into a longer
    // list. The first case puts two valid weapons ahead of the bad one to show that the index
    // counts from 0: the third weapon is /weapons/2.
    const std::string good = R"("weaponName": "A", "price": 10, "damage": 5, "ammo": 30, "magazineSize": 10, "inaccuracy": 0.5)";
    struct Case {
        std::string text;
        std::string expected;
    };
    // An omitted inaccuracy is refused in the same words as a zero one. The cut-off text has 13
    // characters, so its error falls at column 14, just past the end. 1e39 fits a double but
    // exceeds a float's maximum of about 3.4e38, and 18446744073709551615 is 2^64 - 1, far beyond
    // an int. The 100000 nested arrays must give an ordinary error too, not exhaust the stack.
    const std::vector<Case> cases = {
        {R"({"weapons": [{)" + good + R"(}, {"weaponName": "B", "inaccuracy": 1}, {"weaponName": "C", "inaccuracy": 0}]})",
         "cat.json: /weapons/2/inaccuracy: must be greater than 0"},
        {R"({"weapons": [{"weaponName": "A"}]})", "cat.json: /weapons/0/inaccuracy: must be greater than 0"},
        {R"({"weapons": [{"weaponName": "A", "inaccuracy": -0.5}]})", "cat.json: /weapons/0/inaccuracy: must be greater than 0"},
        {R"({"weapons": [{"weaponName": "A", "inaccuracy": 1, "price": "ten"}]})", "cat.json: /weapons/0/price: expected an integer"},
        {R"({"weapons": [{"weaponName": "A", "inaccuracy": 1, "price": -5}]})", "cat.json: /weapons/0/price: must not be negative"},
        {R"({"weapons": [{"weaponName": "A", "inaccuracy": 1, "colour": 3}]})", "cat.json: /weapons/0/colour: unknown field"},
        {R"({"weapons": [{"weaponName": "", "inaccuracy": 1}]})", "cat.json: /weapons/0/weaponName: must not be empty"},
        {R"({"weapons": [{"weaponName": "A", "inaccuracy": 1}, {"weaponName": "A", "inaccuracy": 1}]})",
         "cat.json: /weapons/1/weaponName: 'A' is already the name of /weapons/0"},
        {R"({"weapons": [{"weaponName": "A", "inaccuracy": 1, "weaponImage": "Pictures/Weapons/NoSuchPicture"}]})",
         "cat.json: /weapons/0/weaponImage: "},
        {R"({"weapons": [{"weaponName": "A", "inaccuracy": 1, "weaponModel": 5}]})",
         "cat.json: /weapons/0/weaponModel: expected a resource path"},
        {R"({"weapons": [{"weaponName": "A", "inaccuracy": 1, "isSecondary": 1}]})", "cat.json: /weapons/0/isSecondary: expected true or false"},
        {R"({"weapons": [7]})", "cat.json: /weapons/0: expected a weapon"},
        {R"({"weapons": {}})", "cat.json: /weapons: expected an array"},
        {R"({"guns": []})", "cat.json: /guns: unknown field"},
        {R"({})", "cat.json: /weapons: missing"},
        {R"({"weapons": [)", "cat.json: syntax error at line 1, column 14"},
        // Values the JSON library or a field cannot hold are data errors too, never an exception.
        {R"({"weapons": [{"weaponName": "A", "inaccuracy": 1, "price": 1e999}]})", "cat.json: /weapons/0/price: number out of range: 1e999"},
        {R"({"weapons": [{"weaponName": "A", "inaccuracy": 1, "damage": 1e39}]})",
         "cat.json: /weapons/0/damage: number out of range for a float"},
        {R"({"weapons": [{"weaponName": "A", "inaccuracy": 1, "ammo": 18446744073709551615}]})",
         "cat.json: /weapons/0/ammo: expected an integer"},
        {R"({"weapons": [{"weaponName": )" + std::string(100000, '[') + std::string(100000, ']') + "}]}",
         "cat.json: /weapons/0/weaponName/0/0/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string error;
        EXPECT_EQ(WeaponsInfo::FromJson(c.text, "cat.json", &error), nullptr);
        // A substring search, so an expected text may stop early, as for the missing picture,
        // whose reason after the colon is left open.
        EXPECT_NE(error.find(c.expected), std::string::npos) << error;
    }
}

// One weapon has two faults, and both paths must appear, so parsing cannot stop at the first.
TEST_F(WeaponsInfoFiles, EveryFaultIsReported) {
    std::string error;
    EXPECT_EQ(WeaponsInfo::FromJson(R"({"weapons": [{"weaponName": "A", "price": -1, "inaccuracy": 0}]})", "cat.json", &error), nullptr);
    EXPECT_NE(error.find("/weapons/0/price"), std::string::npos) << error;
    EXPECT_NE(error.find("/weapons/0/inaccuracy"), std::string::npos) << error;
}

TEST_F(WeaponsInfoFiles, ABadCatalogueOnDiskIsReportedNotLoaded) {
    namespace fs = std::filesystem;
    // The process id keeps test processes running at the same time out of each other's folder.
    const fs::path root = fs::temp_directory_path() / ("td_weapons_" + std::to_string(::getpid()));
    fs::create_directories(root / "Data/Weapons");
    // The stream is a temporary, closed at the end of this statement, so the file is fully written
    // before the load.
    std::ofstream(root / "Data/Weapons/WeaponsInfo.json")
        << R"({"weapons": [{"weaponName": "A", "inaccuracy": 1}, {"weaponName": "B", "inaccuracy": 1},)"
           R"( {"weaponName": "C", "inaccuracy": 0}]})";
    engine::Resources::setDataRoot(root.string());
    std::string error;
    EXPECT_EQ(engine::Resources::load<WeaponsInfo>("Data/Weapons/WeaponsInfo", &error), nullptr);
    // The whole message is compared here: the file's full path, then the field, with nothing else
    // reported.
    EXPECT_EQ(error, (root / "Data/Weapons/WeaponsInfo.json").string() + ": /weapons/2/inaccuracy: must be greater than 0");

    // A failed load is remembered: the same reason again, without reading the file.
    fs::remove(root / "Data/Weapons/WeaponsInfo.json");
    EXPECT_EQ(engine::Resources::load<WeaponsInfo>("Data/Weapons/WeaponsInfo", &error), nullptr);
    EXPECT_NE(error.find("must be greater than 0"), std::string::npos) << error;
    // Forgets the remembered failure, so the next load goes to the disk and finds the file gone.
    engine::Resources::clearCache();
    EXPECT_EQ(engine::Resources::load<WeaponsInfo>("Data/Weapons/WeaponsInfo", &error), nullptr);
    EXPECT_NE(error.find("WeaponsInfo.json: cannot be read"), std::string::npos) << error;

    // The checks above do not end the test when they fail, so the shared root is restored and the
    // folder removed even then.
    engine::Resources::setDataRoot(std::string(TD_SOURCE_DIR) + "/data");
    fs::remove_all(root);
}

}  // namespace
