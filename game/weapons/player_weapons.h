#pragma once
// PlayerWeapons: the player's weapon inventory on the weapon holder. `weaponOrder` lists the
// weapon objects by weapon number (slot 0 is the bare-hands slot and may be empty); exactly
// the current weapon's object is active.
//
// SelectWeapon is a routine the caller starts: guards first (unowned weapon at a non-zero
// index, a weapon outside the selection cycle, a hidden weapon, an empty or out-of-range slot:
// no switch, no event), then the put-away of 0.2 s of game time, then the new weapon is
// activated, initialised, and CurrentWeapon is set, which raises WeaponChanged with the index.
// A newer selection overtakes one still in its put-away; a selection stopped during the
// put-away (its owner disabled) cancels the switch and leaves the weapon in hand usable.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/handle.h"
#include "game/player/held_weapon.h"

namespace game {

class FPSPlayer;
struct PlayerLookup;
class WeaponBehavior;

class PlayerWeapons : public WeaponHolder {
public:
    std::vector<engine::Handle<engine::GameObject>> weaponOrder;
    int currentWeapon = 0;
    engine::Handle<WeaponBehavior> CurrentWeaponBehaviorComponent;
    bool pullGrenadeState = false;    // never set: this game throws no grenades
    bool offhandThrowActive = false;  // never set, as above
    bool switching = false;           // a selection is between its put-away and its take-out
    float switchTime = 0.2f;          // the put-away, seconds of game time
    engine::Handle<FPSPlayer> FPSPlayerComponent;  // set by the player at creation

    engine::Event<int> WeaponChanged;  // the new weapon index

    int CurrentWeapon() const { return currentWeapon; }
    void SetCurrentWeapon(int index);  // stores, updates the behaviour reference, raises WeaponChanged

    engine::Routine SelectWeapon(int index, bool isOffhandThrow, bool endOffhandThrow);
    // The WeaponBehavior in a slot, or null (empty slot, out of range).
    WeaponBehavior* WeaponAt(int index) const;
    // The next owned weapon after the current one in the cycle (-1: none).
    int NextWeaponIndex(int step = 1) const;

    // The player's inventory: the one the player holds, or (as found through the main camera) the
    // first PlayerWeapons on the weapon holder or below it; null when none.
    static PlayerWeapons* Of(const FPSPlayer& p);
    static PlayerWeapons* OfPlayer(const PlayerLookup& p);

    // What the player's body asks of its weapons.
    HeldWeapon* WeaponInHand() const override;
    bool Switching() const override { return switching; }
    bool ThrowingOffhand() const override { return offhandThrowActive; }
    FPSPlayer* Holder() const override;
    void SetHolder(FPSPlayer& player) override;

protected:
    void onCreate() override;
    void onStart() override;
    void onTick() override;

private:
    // Lives in a selection's frame across its wait: a selection stopped there (and still the
    // latest) ends the switch and takes the weapon in hand out again. Flags only, so it is safe
    // while the world tears the player down.
    struct SwitchGuard {
        engine::Handle<PlayerWeapons> weapons;
        unsigned serial = 0;  // 0 once the selection has finished or was overtaken
        ~SwitchGuard();
    };
    unsigned selectSerial_ = 0;
};

void registerPlayerWeaponsTypes();

}  // namespace game
