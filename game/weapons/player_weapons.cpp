#include "game/weapons/player_weapons.h"

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/data/reflect.h"
#include "game/player/find_player.h"
#include "game/player/fps_player.h"
#include "game/player/fps_rigidbody_walker.h"
#include "game/player/input_control.h"
#include "game/weapons/weapon_behavior.h"

namespace game {

PlayerWeapons* PlayerWeapons::OfPlayer(const PlayerLookup& p) {
    return p.weaponHolder ? p.weaponHolder->componentInChildren<PlayerWeapons>(true) : nullptr;
}

PlayerWeapons* PlayerWeapons::Of(const FPSPlayer& p) {
    return dynamic_cast<PlayerWeapons*>(p.PlayerWeaponsComponent.get());
}

HeldWeapon* PlayerWeapons::WeaponInHand() const { return CurrentWeaponBehaviorComponent.get(); }
FPSPlayer* PlayerWeapons::Holder() const { return FPSPlayerComponent.get(); }
void PlayerWeapons::SetHolder(FPSPlayer& player) { FPSPlayerComponent = &player; }

WeaponBehavior* PlayerWeapons::WeaponAt(int index) const {
    if (index < 0 || index >= int(weaponOrder.size())) return nullptr;
    engine::GameObject* go = weaponOrder[size_t(index)].get();
    return go ? go->component<WeaponBehavior>() : nullptr;
}

void PlayerWeapons::SetCurrentWeapon(int index) {
    currentWeapon = index;
    CurrentWeaponBehaviorComponent = WeaponAt(index);
    WeaponChanged.raise(index);
}

void PlayerWeapons::onCreate() {
    // No event at creation: nobody listens yet, and the data decides the first weapon.
    CurrentWeaponBehaviorComponent = WeaponAt(currentWeapon);
}

void PlayerWeapons::onStart() {
    // Exactly the current weapon's object is active.
    for (int i = 0; i < int(weaponOrder.size()); ++i)
        if (engine::GameObject* go = weaponOrder[size_t(i)].get()) go->setActive(i == currentWeapon);
}

int PlayerWeapons::NextWeaponIndex(int step) const {
    const int n = int(weaponOrder.size());
    if (n == 0) return -1;
    for (int k = 1; k <= n; ++k) {
        int i = ((currentWeapon + step * k) % n + n) % n;
        WeaponBehavior* w = WeaponAt(i);
        if (i != currentWeapon && w && w->haveWeapon && w->cycleSelect) return i;
    }
    return -1;
}

engine::Routine PlayerWeapons::SelectWeapon(int index, bool isOffhandThrow, bool endOffhandThrow) {
    // The routine may be run by another component (the mission manager): hold ourselves by
    // handle so a player destroyed during the put-away ends it instead of being touched.
    engine::Handle<PlayerWeapons> self(this);
    WeaponBehavior* wanted = WeaponAt(index);
    if (!wanted) co_return;  // empty or out-of-range slot
    if (!wanted->haveWeapon && index != 0) co_return;
    if (!wanted->cycleSelect && !isOffhandThrow) co_return;
    FPSPlayer* p = FPSPlayerComponent.get();
    FPSRigidBodyWalker* walker = p ? p->FPSWalkerComponent.get() : nullptr;
    if (walker && walker->hideWeapon) co_return;
    if (pullGrenadeState) co_return;

    if (index != 0)
        if (WeaponBehavior* bare = WeaponAt(0)) bare->haveWeapon = false;
    if (p) p->zoomed = false;

    // Put-away of the weapon in hand.
    const unsigned serial = ++selectSerial_;
    switching = true;
    if (WeaponBehavior* cur = CurrentWeaponBehaviorComponent.get()) cur->PutAway();
    // Stopped during the wait (its owner disabled or destroyed), the routine cancels the switch
    // on the way out: the weapon in hand comes back, so the inventory stays usable.
    SwitchGuard guard{self, serial};
    co_await engine::waitSeconds(switchTime);
    if (!self || serial != selectSerial_) {  // gone, or a later selection took over
        guard.serial = 0;
        co_return;
    }

    for (int i = 0; i < int(weaponOrder.size()); ++i) {
        engine::GameObject* go = weaponOrder[size_t(i)].get();
        if (!go || i != index) continue;
        go->setActive(true);
        if (WeaponBehavior* w = go->component<WeaponBehavior>()) w->InitWeapon();
        SetCurrentWeapon(index);
        if (!self) co_return;  // a handler destroyed the player
    }
    for (int i = 0; i < int(weaponOrder.size()); ++i)
        if (engine::GameObject* go = weaponOrder[size_t(i)].get(); go && i != index) go->setActive(false);
    switching = false;
    guard.serial = 0;
    (void)endOffhandThrow;
}

PlayerWeapons::SwitchGuard::~SwitchGuard() {
    PlayerWeapons* pw = weapons.get();
    if (!pw || serial == 0 || serial != pw->selectSerial_) return;  // done, or not the latest
    pw->switching = false;
    if (WeaponBehavior* cur = pw->CurrentWeaponBehaviorComponent.get()) cur->TakeOut();
}

void PlayerWeapons::onTick() {
    FPSPlayer* p = FPSPlayerComponent.get();
    InputControl* in = p ? p->InputComponent.get() : nullptr;
    if (in) in->Refresh();  // this frame's input, whichever of us ticks first
    if (!in || !p || p->isDead || p->restarting || switching) return;
    int next = -1;
    if (in->selectNextPress) next = NextWeaponIndex(1);
    else if (in->selectPrevPress) next = NextWeaponIndex(-1);
    else if (in->selectWeaponPress >= 0 && in->selectWeaponPress != currentWeapon) next = in->selectWeaponPress;
    if (next >= 0) startRoutine(SelectWeapon(next, false, false));
}

void registerPlayerWeaponsTypes() {
    using P = PlayerWeapons;
    engine::TypeRegistry::instance()
        .add<PlayerWeapons>("PlayerWeapons")
        .field("weaponOrder", &P::weaponOrder)
        .field("currentWeapon", &P::currentWeapon)
        .property("CurrentWeapon", &P::CurrentWeapon, &P::SetCurrentWeapon)
        .state("CurrentWeaponBehaviorComponent", &P::CurrentWeaponBehaviorComponent)
        .state("pullGrenadeState", &P::pullGrenadeState)
        .state("offhandThrowActive", &P::offhandThrowActive)
        .state("switching", &P::switching)
        .field("switchTime", &P::switchTime)
        .state("FPSPlayerComponent", &P::FPSPlayerComponent)
        .method("SelectWeapon", &P::SelectWeapon);
}

}  // namespace game
