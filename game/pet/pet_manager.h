#pragma once
// PetManager: on a scene object of the mission scene. On its first frame it spawns the pet at
// the player's feet, marks it on the minimap and, 2 s later, sends it running to the bomb.
// Every half second it checks the distances: a pet at least stopDistanceFromPlayer from the
// player waits for him, and runs on once he is closer again; a pet within
// stopDistanceBeforeTarget of the bomb has arrived, which ends the guidance for good (even
// with the player far behind). The bomb's position is read anew each time the pet is sent on.
//
// A scene without a player or a bomb gets no pet (logged once).
#include <memory>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"

namespace engine {
class Minimap;
class MinimapItem;
class Sprite;
class Template;
}  // namespace engine

namespace game {

class Bomb;
class FPSPlayer;
class PetController;

class PetManager : public engine::Component {
public:
    std::shared_ptr<engine::Template> petPrefab;
    float stopDistanceFromPlayer = 12;   // the pet waits while at least this far from the player
    float stopDistanceBeforeTarget = 4;  // ... and has arrived within this of the bomb
    std::shared_ptr<engine::Sprite> petIcon;
    engine::Color petIconClr = engine::Color::white();
    engine::Handle<FPSPlayer> player;           // run time, found on the first frame
    engine::Handle<Bomb> bomb;                  // run time; its body is where the pet goes
    engine::Handle<engine::GameObject> pet;     // run time: the spawned pet
    engine::Handle<PetController> petController;
    bool petReachedTarget = false;
    bool petStopped = false;                    // waiting for the player
    engine::Handle<engine::Minimap> miniMap;
    engine::Handle<engine::MinimapItem> miniMapPetItem;

    void SpawnPet();
    engine::Routine CheckPetDistanceCo(float checkInterval);

protected:
    void onCreate() override;
    void onStart() override;

private:
    // Where the pet is headed: the bomb's body (its own object without one).
    bool BombPosition(engine::Vec3& out) const;
};

void registerPetManagerTypes();

}  // namespace game
