#pragma once
// The weapon shop reached as a player reaches it: the game started at "MainMenu" (its Prefs,
// whose default weapon is "SMG", the audio manager and the scene router), then the shipped
// "WeaponSelection" scene opened through the router, with a catalogue of the test's own put in
// place of the shipped one. Helpers tap the screen's elements through the event system.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/platform/ads.h"
#include "engine/platform/prefs_store.h"
#include "engine/ui/button.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_layout.h"
#include "game/app/level_loader.h"
#include "game/app/popup_handler.h"
#include "game/app/prefs.h"
#include "game/shop/weapon_btn_ui.h"
#include "game/shop/weapon_selection.h"
#include "game/shop/weapons_info.h"
#include "tests/game/shop/weapon_builder.h"
#include "tests/scenario/shell_scene.h"

namespace shoptest {

// Authored out of price order, so that the row's order is the shop's doing.
inline std::shared_ptr<game::WeaponsInfo> standardCatalogue() {
    return catalogue({
        withModel(weapon("Pistol", 0, 18, 60, 12, 0.6f, false, true), "Templates/Weapons/Pistol"),
        withModel(weapon("Rifle", 4000, 30, 180, 30, 0.3f), "Templates/Weapons/AssaultRifle"),
        withModel(weapon("SMG", 0, 15, 150, 30, 0.5f), "Templates/Weapons/SMG"),
        withModel(weapon("Shotgun", 1500, 60, 32, 8, 1.2f), "Templates/Weapons/Shotgun"),
        weapon("Flare", 0, 1, 1, 1, 2.f, true),
    });
}

class ShopScene {
public:
    ShopScene() = default;
    ~ShopScene() { engine::Resources::clearCache(); }

    engine::PrefsStore& store() { return engine::PrefsStore::instance(); }
    game::Prefs& prefs() { return *game::Prefs::Instance(); }

    // Opens the shop on `info` (as the router does) and runs its first frame.
    game::WeaponSelection& open(std::shared_ptr<game::WeaponsInfo> info = standardCatalogue()) {
        engine::Resources::add<game::WeaponsInfo>(game::WeaponsInfo::k_resourcePath, std::move(info));
        game::LevelLoader::Instance()->GoToWeaponSelection();
        s.h.step(2);  // the switch at the first frame's end, the shop's first frame in the second
        return shop();
    }
    game::WeaponSelection& shop() { return *s.world().findComponent<game::WeaponSelection>(); }

    // A finger tap at the element's centre, through the event system; then a frame.
    void tap(engine::GameObject& element) {
        engine::layoutUi(s.world());
        const engine::Vec2 at = element.component<engine::RectTransform>()->screenRect().center();
        auto& es = s.world().system<engine::EventSystem>();
        es.pointerDown(7, at);
        es.pointerUp(7, at);
        s.h.step(1);
    }
    template <class C> void tap(const engine::Handle<C>& element) { tap(element->gameObject()); }
    void tapWeapon(const std::string& name) { tap(*button(name)); }
    void press(const char* key) {
        s.input().queueKey(key, true);
        s.h.step(1);
        s.input().queueKey(key, false);
        s.h.step(1);
    }

    // The row's button objects in row order, and one by weapon name.
    std::vector<engine::GameObject*> row() {
        std::vector<engine::GameObject*> out;
        for (engine::Transform* t : shop().weaponBtnsHolder->transform().children()) out.push_back(&t->gameObject());
        return out;
    }
    engine::GameObject* button(const std::string& name) {
        for (engine::GameObject* b : row())
            if (b->component<game::WeaponBtnUI>()->weaponName == name) return b;
        return nullptr;
    }

    static bool shown(engine::GameObject* go) { return go && go->activeInHierarchy(); }
    template <class C> static bool shown(const engine::Handle<C>& h) {
        if constexpr (std::is_same_v<C, engine::GameObject>) return shown(h.get());
        else return h && shown(&h->gameObject());
    }
    bool buyShown() { return shown(shop().buyWeaponBtn); }
    bool equipShown() { return shown(shop().equipBtn); }
    bool markShown() { return shown(shop().equippedImg); }
    bool priceShown() { return shown(shop().weaponPriceTxt); }
    bool ownedShown() { return shown(shop().ownedLabel); }
    std::string cashLabel() { return shop().cashTxt->text; }
    std::string viewed() {
        const game::WeaponRef& w = shop().SelectedWeapon();
        return w ? w->weaponName : "";
    }
    // The model on the stand: its only live child (the one replaced goes at the frame's end).
    std::vector<std::string> standModels() {
        std::vector<std::string> names;
        for (engine::Transform* t : shop().weaponsPresenter->transform().children())
            if (t->gameObject().activeSelf()) names.push_back(t->gameObject().name());
        return names;
    }
    game::PopupHandler* dialog() { return s.world().findComponent<game::PopupHandler>(); }

    scenario::ShellScene s;
};

}  // namespace shoptest
