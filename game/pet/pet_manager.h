#pragma once
// PetManager: on a scene object of the mission scene. On its first frame it spawns the pet at
// the player's feet, marks it on the minimap and, 2 s later, sends it running to the bomb.
// Every half second it checks the distances: a pet at least stopDistanceFromPlayer from the
// player waits for him, and runs on once he is closer again; a pet within
// stopDistanceBeforeTarget of the bomb has arrived, which ends the guidance for good (even
// with the player far behind). The bomb's position is read anew each time the pet is sent on.
//
// The pet waits within sight: once the player has been out of its sight (a wall between them)
// for lostSightTime seconds, farther than half the stop distance, it turns back and runs to him
// until it sees him again, then waits or leads on by the distance. A pet that gets no nearer to
// where it is going for stuckTime seconds plans its path afresh; stuck as long again, it is put
// a few metres further along its walking path, at a spot on the mesh the player can walk to and
// cannot see, and only while the player cannot see it where it stands (else it keeps trying).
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
    float lostSightTime = 1;    // seconds the player may be out of the pet's sight before it turns back
    float stuckTime = 2;        // seconds without progress before the pet repaths (twice: is put ahead)
    bool petReturning = false;  // running back to a player it lost sight of
    float lastSawPlayer = 0;    // when the pet last saw the player
    int petRepaths = 0;         // fresh paths planned for a pet making no progress
    int petPutBack = 0;         // times it was put further along its path
    engine::Handle<engine::Minimap> miniMap;
    engine::Handle<engine::MinimapItem> miniMapPetItem;

    void SpawnPet();
    engine::Routine CheckPetDistanceCo(float checkInterval);
    // Starts the guidance afresh: a pet at the player's feet (the last one and its marker go),
    // off to the bomb after a moment. The first frame calls it.
    void BeginGuidance();
    // Whether the line between the eyes of the player and a pet standing at `petFeet` is clear of
    // the town's scenery.
    bool PlayerCanSee(const engine::Vec3& petFeet) const;

protected:
    void onCreate() override;
    void onStart() override;

private:
    // Where the pet is headed: the bomb's body (its own object without one).
    bool BombPosition(engine::Vec3& out) const;
    void SendPet(const engine::Vec3& to);
    // No progress towards where it goes: plan afresh, then put it further along its path.
    void Unstick(const engine::Vec3& to);
    engine::Vec3 PlayerEye() const;
    engine::Vec3 goal_{0.f};     // where the pet was last sent
    float bestLeft_ = 1e9f;      // the least distance to goal_ since it was set or progress was made
    float progressTime_ = 0;     // when that distance last dropped by a little
    engine::RoutineHandle checkRoutine_{};
};

void registerPetManagerTypes();

}  // namespace game
