#pragma once
// The game's rules as typed values: the physics layers and the masks made of them, the NPC
// factions and the player's input actions. Data files go on writing the numbers (a layer as its
// index, a mask as an int of layer bits, a faction as 1 to 3); code writes the names.
#include <cstdint>
#include <initializer_list>

namespace game {

// Physics layers with a meaning in the game's rules. An object on any other layer takes part in
// physics and is nothing to the rules.
enum class Layer : int {
    Scenery = 0,      // streets, buildings and props: crates, barrels, mines, apples, the bomb
    Breakable = 1,    // props that only the player's shots and mine blasts break
    Ground = 10,      // more ground: shots hit it, it hides from NPCs, followers can be sent to it
    Player = 11,      // the player's body
    Npc = 13,         // NPC bodies and their body parts
    PlayerLean = 20,  // the player's peeking head (a trigger)
    // No object of this game is on these; the player's first frame still sets their collision
    // rules (see FPSPlayer::onStart), for data that uses them.
    Reserved2 = 2,
    Reserved8 = 8,
    Reserved12 = 12,
};

// A mask of layers, as the engine's queries take it.
constexpr int layersMask(std::initializer_list<Layer> layers) {
    int m = 0;
    for (Layer l : layers) m |= 1 << int(l);
    return m;
}
// Whether an object's layer (GameObject::layer()) is `l`.
constexpr bool isLayer(int layer, Layer l) { return layer == int(l); }

// The layer masks of the game's casts and blasts, by what they are for. A component's mask field
// starts at one of these and data may set another.
namespace mask {
enum : int {
    // What the player's shots hit, what the use ray reaches, what hides a soldier from the bot.
    PlayerShots = layersMask({Layer::Scenery, Layer::Breakable, Layer::Ground, Layer::Npc}),
    UseRay = layersMask({Layer::Scenery, Layer::Ground, Layer::Npc}),
    BotSight = layersMask({Layer::Scenery, Layer::Breakable}),
    // What an NPC's sight and shots test.
    NpcSight = layersMask({Layer::Scenery, Layer::Ground, Layer::Player, Layer::Npc, Layer::PlayerLean}),
    // What blasts reach, and what shields from a barrel's blast.
    MineBlast = layersMask({Layer::Scenery, Layer::Breakable, Layer::Player, Layer::Npc}),
    BarrelBlast = layersMask({Layer::Scenery, Layer::Player, Layer::Npc}),
    BlastCover = layersMask({Layer::Scenery}),
    // What the cast along the killing shot looks for to push the dead body.
    DeadBodyPush = layersMask({Layer::Npc}),
    // What the player stands on, and what pulls the third-person camera in.
    PlayerGround = ~layersMask({Layer::Player, Layer::PlayerLean, Layer::Reserved8}),
    CameraClip = ~layersMask({Layer::Player, Layer::Npc, Layer::PlayerLean}),
};
}  // namespace mask

// The sides an NPC takes (NPCRegistry::MayTarget). Friendly NPCs go for the two hostile sides,
// never for the player; hostile ones for the player, the friendlies and those hostile to all;
// those hostile to all for the player and every NPC not of their own side.
enum class Faction : int {
    Friendly = 1,
    Hostile = 2,
    HostileToAll = 3,
};

// What a player (or the bot) asks the game to do. The keys and axes behind each action are one
// table in data (data/Data/Input/Bindings.json, see rules/input_bindings.h).
enum class Action : uint8_t {
    // Walking by keys: a direction held.
    MoveLeft,
    MoveRight,
    MoveForward,
    MoveBack,
    // Axes: a controller's sticks (with a dead zone), the captured mouse's motion in counts (as a
    // finger's pixels), the direction pad, the wheel (weapon cycle; third-person distance).
    MoveX,
    MoveY,
    LookX,
    LookY,
    MouseLookX,
    MouseLookY,
    PadX,
    PadY,
    WeaponCycle,
    CameraZoom,
    // Buttons of play.
    Fire,
    Aim,
    Reload,
    NextWeapon,
    Jump,
    Crouch,
    Sprint,
    Use,
    ThirdPerson,
    Defuse,
    Weapon1,
    Weapon2,
    Weapon3,
    Weapon4,
    Weapon5,
    Weapon6,
    Weapon7,
    Weapon8,
    Weapon9,
    // Menus and dialogs: back (pause, close, leave), confirm, the shop's previous and next.
    Back,
    Confirm,
    Previous,
    Next,
    Count
};
inline constexpr int kActionCount = int(Action::Count);
// Weapon1..Weapon9 by number (1 to 9).
constexpr Action weaponAction(int number) { return Action(int(Action::Weapon1) + number - 1); }

}  // namespace game
