/*
 * Turns catalogue JSON into an ordered list of weapons and answers queries over it. FromJson walks
 * the document with one CatalogueContext, which tracks the path being read and appends faults to a
 * list FromJson owns. Reading carries on past a bad weapon so that one load reports many faults,
 * yet a single fault rejects the whole catalogue. Load reaches FromJson through the resource
 * system, so registerWeaponsInfoLoader has to run first. The queries scan the list from the front
 * and tolerate null entries.
 */
#include "game/shop/weapons_info.h"

#include <algorithm>
#include <unordered_map>

#include "engine/core/file_read.h"
#include "engine/core/log.h"
#include "engine/data/loader.h"
#include "engine/data/reflect.h"
#include "engine/ui/sprite.h"
#include "game/app/prefs.h"

namespace game {

namespace {

// Reads field values through the engine's codecs and words every fault as
// "<file>: <json path>: <reason>".
class CatalogueContext : public engine::FieldContext {
public:
    // Keeps a reference to the caller's error list, so that list must outlive the context;
    // FromJson declares it first.
    CatalogueContext(std::string file, std::vector<std::string>& errors) : file_(std::move(file)), errors_(errors) {}

    void error(const std::string& message) override { errors_.push_back(file_ + ": " + pointer() + ": " + message); }
    void push(std::string_view segment) override { path_.emplace_back(segment); }
    void pop() override {
        if (!path_.empty()) path_.pop_back();
    }
    void resolveObject(const std::string&, std::function<std::string(engine::GameObject*)>) override {
        error("the weapon catalogue cannot refer to scene objects");
    }
    // A failed load is recorded as a fault as well as returned as null, so one missing asset is
    // enough to reject the catalogue.
    std::shared_ptr<engine::Resource> loadResource(std::type_index type, const std::string& path) override {
        std::string why;
        auto r = engine::Resources::load(type, path, &why);
        if (!r) error(why.empty() ? "missing asset '" + path + "'" : why);
        return r;
    }

private:
    std::string pointer() const {
        if (path_.empty()) return "/";
        std::string p;
        for (const auto& s : path_) p += "/" + s;
        return p;
    }
    std::string file_;
    std::vector<std::string> path_;
    std::vector<std::string>& errors_;
};

// Reads one weapon, its fields in the order of its data model; false when any field is bad
// (each fault reported).
bool readWeapon(const engine::Json& j, Weapon& w, CatalogueContext& ctx) {
    bool ok = engine::ObjectReader(j, ctx, "a weapon")
                  .field("weaponName", w.weaponName)
                  .field("weaponImage", w.weaponImage)
                  .field("weaponModel", w.weaponModel)
                  .field("price", w.price)
                  .field("damage", w.damage)
                  .field("ammo", w.ammo)
                  .field("magazineSize", w.magazineSize)
                  .field("inaccuracy", w.inaccuracy)
                  .field("availableInShop", w.availableInShop)
                  .field("isSecondary", w.isSecondary)
                  .finish();
    if (!ok) return false;

    // Rules the game depends on: the shop divides by inaccuracy, names key the preferences and
    // a negative price or count would make no sense anywhere.
    auto check = [&](bool good, const char* field, const char* reason) {
        if (good) return;
        ctx.push(field);
        ctx.error(reason);
        ctx.pop();
        // Recorded without returning, so a weapon with both a negative price and zero inaccuracy
        // reports the two faults in one go.
        ok = false;
    };
    check(!w.weaponName.empty(), "weaponName", "must not be empty");
    check(w.price >= 0, "price", "must not be negative");
    check(w.damage >= 0, "damage", "must not be negative");
    check(w.ammo >= 0, "ammo", "must not be negative");
    check(w.magazineSize >= 0, "magazineSize", "must not be negative");
    check(w.inaccuracy > 0, "inaccuracy", "must be greater than 0");
    return ok;
}

// A fault the JSON library raises while a weapon is read is reported like any other.
bool readWeaponGuarded(const engine::Json& j, Weapon& w, CatalogueContext& ctx) {
    // Turning the exception into false lets FromJson go on with the next weapon instead of
    // abandoning the file.
    try {
        return readWeapon(j, w, ctx);
    } catch (const std::exception& e) {
        ctx.error(engine::json::faultText(e));
        return false;
    }
}

// Linear scan that skips null entries; an empty list gives null. `better` must be a strict
// comparison: with damages 20, 35, 35 the second weapon wins, since 35 > 35 is false for the
// third.
template <class Better>
WeaponRef bestOf(const std::vector<WeaponRef>& weapons, Better better) {
    WeaponRef best;
    for (const WeaponRef& w : weapons) {
        if (!w) continue;
        if (!best || better(*w, *best)) best = w;  // strictly better only: the earliest keeps ties
    }
    return best;
}

}  // namespace

std::shared_ptr<WeaponsInfo> WeaponsInfo::FromJson(std::string_view text, const std::string& fileName, std::string* error) {
    std::vector<std::string> errors;
    CatalogueContext ctx(fileName, errors);
    // Joins the faults with newlines, none trailing. It is reached only after at least one fault
    // has been recorded, so a null result never comes with an empty message when `error` is given.
    auto fail = [&]() -> std::shared_ptr<WeaponsInfo> {
        if (error) {
            std::string all;
            for (const auto& e : errors) all += (all.empty() ? "" : "\n") + e;
            *error = all;
        }
        return nullptr;
    };

    namespace json = engine::json;
    engine::JsonBox box;
    json::ParseFault fault;
    if (!json::parse(text, box.get(), fault)) {
        errors.push_back(fault.describe(fileName));
        return fail();
    }
    const engine::Json& root = box.get();
    if (!json::isObject(root)) {
        ctx.error("expected an object with a \"weapons\" array");
        return fail();
    }
    // Unknown keys are faults but do not stop the reading: a file that spells the list "weapon"
    // reports both /weapon as unknown and /weapons as missing.
    for (const std::string& key : json::keys(root)) {
        if (key == "weapons") continue;
        ctx.push(key);
        ctx.error("unknown field");
        ctx.pop();
    }
    auto info = std::make_shared<WeaponsInfo>();
    const engine::Json* list = json::member(root, "weapons");
    ctx.push("weapons");
    if (!list) {
        ctx.error("missing");
    } else if (!json::isArray(*list)) {
        ctx.error("expected an array");
    } else {
        std::unordered_map<std::string, size_t> seen;
        for (size_t i = 0; i < json::size(*list); ++i) {
            ctx.push(std::to_string(i));
            auto w = std::make_shared<Weapon>();
            if (readWeaponGuarded(json::at(*list, i), *w, ctx)) {
                // `seen` keeps the index in the file, which can differ from the position in
                // info->weapons once a bad entry is skipped. If entries 0 and 2 are both "SMG",
                // emplace fails for 2 and the fault at /weapons/2/weaponName points to /weapons/0.
                auto [at, fresh] = seen.emplace(w->weaponName, i);
                if (!fresh) {
                    ctx.push("weaponName");
                    ctx.error("'" + w->weaponName + "' is already the name of /weapons/" + std::to_string(at->second));
                    ctx.pop();
                } else {
                    info->weapons.push_back(std::move(w));
                }
            }
            ctx.pop();
        }
    }
    ctx.pop();
    if (!errors.empty()) return fail();
    return info;
}

std::shared_ptr<WeaponsInfo> WeaponsInfo::Load() {
    std::string why;
    auto info = engine::Resources::load<WeaponsInfo>(k_resourcePath, &why);
    if (!info) engine::Log::error("weapon catalogue: " + (why.empty() ? std::string("not loaded") : why));
    return info;
}

std::vector<WeaponRef> WeaponsInfo::ShopWeapons() const {
    std::vector<WeaponRef> list;
    for (const WeaponRef& w : weapons)
        if (w && w->availableInShop) list.push_back(w);
    // Null entries were filtered out above, so the comparison can dereference both sides. Prices
    // 500, 0, 500 come out as 0, then the two at 500 in catalogue order.
    std::stable_sort(list.begin(), list.end(), [](const WeaponRef& a, const WeaponRef& b) { return a->price < b->price; });
    return list;
}

WeaponRef WeaponsInfo::SelectedWeapon() const {
    Prefs* prefs = Prefs::Instance();
    if (!prefs) return nullptr;
    return GetWeapon(prefs->SelectedWeapon());
}

WeaponRef WeaponsInfo::SecondaryWeapon() const {
    for (const WeaponRef& w : weapons)
        if (w && w->isSecondary) return w;
    return nullptr;
}

WeaponRef WeaponsInfo::BestDamageWeapon() const {
    return bestOf(weapons, [](const Weapon& a, const Weapon& b) { return a.damage > b.damage; });
}
WeaponRef WeaponsInfo::BestAmmoWeapon() const {
    return bestOf(weapons, [](const Weapon& a, const Weapon& b) { return a.ammo > b.ammo; });
}
WeaponRef WeaponsInfo::BestMagazineWeapon() const {
    return bestOf(weapons, [](const Weapon& a, const Weapon& b) { return a.magazineSize > b.magazineSize; });
}
WeaponRef WeaponsInfo::BestAccuracyWeapon() const {
    // Smaller is better here, so the comparison is turned round: 0.2 beats 0.3.
    return bestOf(weapons, [](const Weapon& a, const Weapon& b) { return a.inaccuracy < b.inaccuracy; });
}

WeaponRef WeaponsInfo::GetWeapon(std::string_view weaponName) const {
    for (const WeaponRef& w : weapons)
        if (w && w->weaponName == weaponName) return w;
    return nullptr;
}

void registerWeaponsInfoLoader() {
    engine::Resources::registerLoader<WeaponsInfo>(engine::Resources::textFileLoader(
        ".json", engine::FileKind::DataFile, [](const std::string& text, const std::string& file, std::string& error) -> std::shared_ptr<engine::Resource> {
            // `error` is a reference here, so on this route FromJson always has a place for its
            // messages.
            return WeaponsInfo::FromJson(text, file, &error);
        }));
}

}  // namespace game
