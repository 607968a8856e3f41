// The player's side of a mission: the two weapons the player carries (the shop's selection and
// the catalogue's secondary) with the catalogue's numbers, the stored aim sensitivity, the
// reserve refilled on every shot, and the HUD's health and magazine readouts.
#include <algorithm>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "game/app/prefs.h"
#include "game/hud/game_ui.h"
#include "game/mission/level_manager.h"
#include "game/player/fps_player.h"
#include "game/player/smooth_mouse_look.h"
#include "game/weapons/player_weapons.h"
#include "game/weapons/weapon_behavior.h"

namespace game {

WeaponRef LevelManager::PrimaryFor(const WeaponsInfo& info, const std::string& selected, const std::string& fallback) {
    if (WeaponRef w = info.GetWeapon(selected)) return w;
    if (WeaponRef w = info.GetWeapon(fallback)) return w;
    for (const WeaponRef& w : info.weapons)
        if (w && !w->isSecondary) return w;
    // Reached when the list is empty or holds nothing but side-arms and null entries. The front
    // entry may itself be null, so the caller has to test the result either way.
    return info.weapons.empty() ? nullptr : info.weapons.front();
}

// Both references are cleared first, so without a catalogue they stay null and nothing gets armed.
// Has to run before SetupWeapons, SelectWeapon and SubscribeWeaponEvents, which read what it
// stores.
void LevelManager::ResolveWeapons() {
    primaryWeapon = nullptr;
    secondaryWeapon = nullptr;
    if (weaponsInfo) {
        const Prefs* prefs = Prefs::Instance();
        const std::string selected = prefs ? prefs->SelectedWeapon() : std::string();
        primaryWeapon = PrimaryFor(*weaponsInfo, selected, prefs ? prefs->defaultWeapon : std::string());
        // PrimaryFor does not tell which of its steps matched, so the selection is looked up again
        // to decide whether a fallback was taken.
        if (prefs && !weaponsInfo->GetWeapon(selected))
            engine::Log::warning("LevelManager: the selected weapon '" + selected + "' is not in the catalogue; arming '" +
                                 PrimaryWeaponName() + "'");
        secondaryWeapon = weaponsInfo->SecondaryWeapon();
        if (!secondaryWeapon) engine::Log::warning("LevelManager: the catalogue has no secondary weapon; the player carries one weapon");
    } else {
        engine::Log::error("LevelManager: no weapon catalogue; the player's weapons stay as they are");
    }
    // A catalogue entry can be found while the inventory has no object of that name. The handle is
    // then null beside a set reference, which is why SetupWeapons tests both.
    primaryWB = primaryWeapon ? GetWeaponBehavior(primaryWeapon->weaponName) : nullptr;
    secondaryWB = secondaryWeapon ? GetWeaponBehavior(secondaryWeapon->weaponName) : nullptr;
}

// Built afresh from the slots on each call. Slots whose object is gone or has no WeaponBehavior
// are skipped, so a position in the result need not equal the slot's index. The pointers are raw:
// use them at once and don't keep them.
std::vector<WeaponBehavior*> LevelManager::InventoryWeapons() const {
    std::vector<WeaponBehavior*> out;
    if (const PlayerWeapons* pw = playerWeaponsComponent.get())
        for (const engine::Handle<engine::GameObject>& slot : pw->weaponOrder)
            if (engine::GameObject* go = slot.get())
                if (WeaponBehavior* wb = go->component<WeaponBehavior>()) out.push_back(wb);
    return out;
}

// If two objects share a name, the one in the earlier slot wins.
WeaponBehavior* LevelManager::GetWeaponBehavior(const std::string& name) const {
    for (WeaponBehavior* wb : InventoryWeapons())
        if (wb->gameObject().name() == name) return wb;
    return nullptr;
}

void LevelManager::SetAimSensi() {
    const Prefs* prefs = Prefs::Instance();
    SmoothMouseLook* look = player ? player->MouseLookComponent.get() : nullptr;
    if (!prefs || !look) return;
    look->touchSensitivity = prefs->AimSensitivity();
    look->InitSensi();
}

void LevelManager::ArmWeapon(WeaponBehavior& wb, const Weapon& w) {
    wb.haveWeapon = true;
    wb.SetBulletsLeft(w.magazineSize);
    wb.bulletsPerClip = w.magazineSize;
    wb.SetAmmo(w.ammo);
    wb.damage = engine::math::saturatingInt(w.damage);  // the fraction dropped; a huge one held at the int range
    wb.shotSpread = w.inaccuracy;
}

void LevelManager::SetupWeapons() {
    if (!weaponsInfo) return;  // no catalogue: nothing to arm from
    // Must come before the arming, which sets the flag again for the weapons carried; done
    // afterwards, it would leave the player with none.
    for (WeaponBehavior* wb : InventoryWeapons()) wb->haveWeapon = false;
    if (primaryWeapon && primaryWB) ArmWeapon(*primaryWB, *primaryWeapon);
    if (secondaryWeapon && secondaryWB) ArmWeapon(*secondaryWB, *secondaryWeapon);
    // The readouts show the player's own hit points and the magazine of the weapon in hand from
    // the start (arming refreshed them with the last weapon armed, which may not be in hand).
    if (FPSPlayer* p = player.get()) OnPlayerHealthChanged(p);
    if (PlayerWeapons* pw = playerWeaponsComponent.get()) OnWeaponChanged(pw->CurrentWeapon());
}

void LevelManager::SelectWeapon() {
    PlayerWeapons* pw = playerWeaponsComponent.get();
    WeaponBehavior* wb = primaryWeapon ? GetWeaponBehavior(primaryWeapon->name()) : nullptr;
    // Passes the weapon's own weaponNumber, not its place in InventoryWeapons, which shifts when
    // slots are skipped.
    if (pw && wb) startRoutine(pw->SelectWeapon(wb->weaponNumber, false, false));
}

void LevelManager::SubscribeWeaponEvents() {
    for (WeaponBehavior* wb : InventoryWeapons()) wb->Fired.subscribe(this, &LevelManager::OnFired);
    for (WeaponBehavior* wb : InventoryWeapons()) wb->AmmoChanged.subscribe(this, &LevelManager::OnAmmoChanged);
    for (WeaponBehavior* wb : InventoryWeapons()) wb->BulletsChanged.subscribe(this, &LevelManager::OnBulletsChanged);
    // Just the two carried weapons can fail the mission by running dry.
    for (WeaponBehavior* wb : {primaryWB.get(), secondaryWB.get()})
        if (wb) wb->AmmoFinished.subscribe(this, &LevelManager::OnAmmoFinished);
}

// Finds the weapons anew, so primaryWB and secondaryWB must still be those that were subscribed;
// resolving others in between would leave the old ones attached.
void LevelManager::UnsubscribeWeaponEvents() {
    for (WeaponBehavior* wb : InventoryWeapons()) wb->Fired.unsubscribe(this, &LevelManager::OnFired);
    for (WeaponBehavior* wb : InventoryWeapons()) wb->AmmoChanged.unsubscribe(this, &LevelManager::OnAmmoChanged);
    for (WeaponBehavior* wb : InventoryWeapons()) wb->BulletsChanged.unsubscribe(this, &LevelManager::OnBulletsChanged);
    for (WeaponBehavior* wb : {primaryWB.get(), secondaryWB.get()})
        if (wb) wb->AmmoFinished.unsubscribe(this, &LevelManager::OnAmmoFinished);
}

// Every shot tops the reserve up to the weapon's maxAmmo; a reserve above it (the catalogue's
// ammunition can be larger) is kept rather than cut.
void LevelManager::OnFired(WeaponBehavior* sender) {
    // With a maxAmmo of 90, a reserve of 60 rises to 90 and one of 120 stays at 120.
    if (sender) sender->SetAmmo(std::max(sender->Ammo(), sender->maxAmmo));
}

// The magazine and the reserve behind it (running dry fails the mission); a weapon that fires
// straight from its reserve shows the reserve alone.
void LevelManager::OnAmmoChanged(WeaponBehavior* sender) {
    GameUI* ui = gameUI.get();
    if (!ui || !sender) return;
    if (sender->doReload) ui->UpdateAmmo(sender->BulletsLeft(), sender->Ammo());
    else ui->SetAmmoTxt(std::to_string(sender->Ammo()));
}

void LevelManager::OnBulletsChanged(WeaponBehavior* sender) { OnAmmoChanged(sender); }

void LevelManager::OnWeaponChanged(int index) {
    PlayerWeapons* pw = playerWeaponsComponent.get();
    OnAmmoChanged(pw ? pw->WeaponAt(index) : nullptr);
}

// The sender is ignored and the hit points come from the player handle, so SetupWeapons can call
// this directly for the first reading.
void LevelManager::OnPlayerHealthChanged(FPSPlayer*) {
    if (GameUI* ui = gameUI.get(); ui && player) ui->UpdatePlayerHP(player->HitPoints());
}

}  // namespace game
