#include "game/damage/damage.h"

#include <array>

#include "engine/core/game_object.h"
#include "engine/core/handle.h"
#include "game/rules/rules.h"

namespace game {

namespace {

using R = Receiver;

// A step of a route: one role, or several of which the first found on the object takes the hit.
struct Step {
    std::array<R, 4> roles{};
    int count = 0;
};
constexpr Step one(R r) { return {{r}, 1}; }
// A prop: the first of a breakable, an explosive and a mine.
constexpr Step kProp{{R::Breakable, R::Explosive, R::Mine}, 3};
// A blast takes a prop, or else an apple.
constexpr Step kPropOrApple{{R::Breakable, R::Explosive, R::Mine, R::Apple}, 4};

struct Route {
    DamageKind kind;
    Layer layer;
    std::array<Step, 2> steps;  // in order; an empty step is none
};

// Who takes a hit, by its source and the layer of the object hit. Every step of a route runs
// (the first role of a step found on the object takes the hit); a layer without a row takes
// nothing from that source. A player's shot passes by an NPC whose AI is off.
constexpr Route kRoutes[] = {
    // The player's shots: soldiers (body, then the part hit), breakables, and in the scenery an
    // apple and a prop both.
    {DamageKind::PlayerShot, Layer::Npc, {one(R::Npc), one(R::NpcPart)}},
    {DamageKind::PlayerShot, Layer::Breakable, {one(R::Breakable)}},
    {DamageKind::PlayerShot, Layer::Scenery, {one(R::Apple), kProp}},
    // NPC fire (a melee blow goes the same way): the player's body and peeking head, other NPCs,
    // and in the scenery an apple and a prop both. Breakables stand it.
    {DamageKind::NpcShot, Layer::Player, {one(R::Player), one(R::PlayerLean)}},
    {DamageKind::NpcShot, Layer::PlayerLean, {one(R::Player), one(R::PlayerLean)}},
    {DamageKind::NpcShot, Layer::Npc, {one(R::Npc), one(R::NpcPart)}},
    {DamageKind::NpcShot, Layer::Scenery, {one(R::Apple), kProp}},
    // A mine: the player's body, NPCs, and one prop (or apple) among the scenery and breakables.
    {DamageKind::MineBlast, Layer::Player, {one(R::Player)}},
    {DamageKind::MineBlast, Layer::Npc, {one(R::Npc), one(R::NpcPart)}},
    {DamageKind::MineBlast, Layer::Scenery, {kPropOrApple}},
    {DamageKind::MineBlast, Layer::Breakable, {kPropOrApple}},
    // An explosive object: one prop (or apple) of the scenery, the player's body, NPCs.
    {DamageKind::BarrelBlast, Layer::Scenery, {kPropOrApple}},
    {DamageKind::BarrelBlast, Layer::Player, {one(R::Player)}},
    {DamageKind::BarrelBlast, Layer::Npc, {one(R::Npc), one(R::NpcPart)}},
};

const Route* routeFor(DamageKind kind, int layer) {
    if (kind == DamageKind::NpcMelee) kind = DamageKind::NpcShot;
    for (const Route& r : kRoutes)
        if (r.kind == kind && int(r.layer) == layer) return &r;
    return nullptr;
}

// The first receiver of `role` on the object, or null.
DamageReceiver* receiverOf(const engine::GameObject& go, R role) {
    for (DamageReceiver* r : go.components<DamageReceiver>())
        if (r->damageRole() == role) return r;
    return nullptr;
}

}  // namespace

bool routeDamage(engine::GameObject& target, const DamageInfo& hit) {
    const Route* route = routeFor(hit.kind, target.layer());
    if (!route) return false;
    const engine::Handle<engine::GameObject> object(&target);
    bool taken = false;
    for (const Step& step : route->steps) {
        for (int i = 0; i < step.count; ++i) {
            const engine::GameObject* go = object.get();
            if (!go) return taken;  // a receiver removed the object outright
            DamageReceiver* r = receiverOf(*go, step.roles[size_t(i)]);
            if (!r || (hit.byPlayer() && !r->takesPlayerShots())) continue;
            r->TakeDamage(hit);
            taken = true;
            break;
        }
    }
    return taken;
}

}  // namespace game
