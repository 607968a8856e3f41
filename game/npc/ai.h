#pragma once
// AI: the state of every non-player character (soldiers, the pet). This file holds the data
// model, the death notice (`Died`, raised by BroadcastDeathMsg) and faction changes; the
// behaviour routines (watching, patrolling, perception, attacking, locomotion) arrive with the
// NPC behaviour and read and write these fields.
//
// Fields are declared in data-model order. Handles name other scene objects and components;
// run-time fields are assigned by the behaviour and by the damage receivers (CharacterDamage
// writes attackedTime, damaged, target, TargetAIComponent, targetEyeHeight, playerAttacked;
// LocationDamage writes headshotReceived).
#include <memory>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/core/transform.h"
#include "engine/data/reflect.h"

namespace engine {
class AnimClip;
class Animator;
class Collider;
class LegacyAnimation;
class NavMeshAgent;
}  // namespace engine

namespace game {

class FPSRigidBodyWalker;
class PlayerWeapons;
class WeaponBehavior;
class NPCRegistry;
class NPCAttack;      // the NPC's weapon, built with the NPC attack
class WaypointGroup;  // patrol routes, built with the NPC travel
class CharacterDamage;

// One hit of a sight cast, kept past the frame (handles instead of raw pointers).
struct AIHitRecord {
    engine::Vec3 point{0.f};
    engine::Vec3 normal{0.f};
    float distance = 0;
    engine::Handle<engine::Collider> collider;
};

class AI : public engine::Component {
public:
    // --- collaborators and player references (run time) ---
    engine::Handle<engine::Transform> myTransform;
    engine::Handle<engine::GameObject> playerObj;
    engine::Handle<engine::Transform> playerTransform;
    engine::Handle<FPSRigidBodyWalker> FPSWalker;
    engine::Handle<PlayerWeapons> PlayerWeaponsComponent;
    engine::Handle<WeaponBehavior> WeaponBehaviorComponent;
    engine::Handle<engine::GameObject> NPCMgrObj;
    engine::Handle<NPCRegistry> NPCRegistryComponent;
    engine::Handle<NPCAttack> NPCAttackComponent;
    engine::Handle<CharacterDamage> CharacterDamageComponent;
    engine::Handle<engine::NavMeshAgent> agent;
    std::vector<engine::Handle<engine::Collider>> colliders;
    bool collisionState = false;

    // --- faction and role ---
    int factionNum = 1;  // 1 friendly, 2 hostile, 3 hostile to all
    bool huntPlayer = false;
    bool spawned = false;
    bool playerAttacked = false;
    bool ignoreFriendlyFire = false;
    float attackedTime = -16;
    bool damaged = false;
    float randomSpawnChance = 1;

    // --- movement ---
    float runSpeed = 6;
    float walkSpeed = 1;
    float speedAmt = 1;
    float lastRunTime = 0;
    engine::Vec3 startPosition{0.f};
    engine::Vec3 upVec{0, 1, 0};
    float spawnTime = 0;
    float pickNextDestDist = 2.5f;

    // --- waypoints and commands ---
    engine::Handle<WaypointGroup> waypointGroup;
    int firstWaypoint = 1;
    engine::Handle<engine::Transform> curWayPoint;
    bool patrolOnce = false;
    bool walkOnPatrol = true;
    bool countBackwards = false;
    bool standWatch = false;
    bool followPlayer = false;
    bool followOnUse = false;
    bool leadPlayer = false;
    bool orderedMove = false;
    float commandedTime = 0;
    float talkedTime = 0;

    // --- voice ---
    engine::Handle<engine::AudioSource> vocalFx;
    float vocalVol = 0.7f;
    std::shared_ptr<engine::AudioClip> stayFx1, stayFx2, followFx1, followFx2, moveToFx1, moveToFx2;
    std::shared_ptr<engine::AudioClip> jokeFx, jokeFx2;
    int jokeActivate = 33;
    float jokePlaying = 0;
    int jokeCount = 0;
    std::vector<std::shared_ptr<engine::AudioClip>> tauntSnds, alertSnds;
    bool cancelAttackTaunt = false;
    float lastTauntTime = 0;
    float tauntDelay = 2;
    float tauntChance = 0.5f;
    float tauntVol = 0.7f;
    float alertVol = 0.7f;
    bool alertTaunt = false;

    // --- footsteps, animation and model ---
    engine::Handle<engine::AudioSource> footstepsFx;
    std::vector<std::shared_ptr<engine::AudioClip>> footSteps;
    float footStepVol = 0.5f;
    float walkStepTime = 1;
    float runStepTime = 1;
    float stepInterval = -1;
    bool useMecanim = false;
    engine::Handle<engine::Animator> AnimatorComponent;
    engine::Handle<engine::LegacyAnimation> AnimationComponent;
    engine::Handle<engine::Transform> objectWithAnims;
    std::shared_ptr<engine::AnimClip> shootAnim, idleAnim, walkAnim, runAnim;
    float walkAnimSpeed = 1;
    float runAnimSpeed = 1;
    float shootAnimSpeed = 1;
    float idleYaw = 0;
    float movingYaw = 0;
    float yawAmt = 0;

    // --- perception and attack ---
    float eyeHeight = 0.4f;
    float shootRange = 15;
    float attackRange = 30;
    float attackRangeAmt = 30;
    float listenRange = 30;
    float sneakRangeMod = 0.4f;
    float shootAngle = 3;
    float delayShootTime = 0.35f;
    float shotDuration = 0;
    float randShotDelay = 0.75f;
    int searchMask = 0;
    engine::Handle<engine::Transform> target;
    engine::Handle<AI> TargetAIComponent;
    float targetEyeHeight = 0;
    engine::Vec3 targetPos{0.f};
    float targetDistance = 0;
    engine::Vec3 targetDirection{0.f};
    bool targetVisible = false;
    bool sightBlocked = false;
    bool playerIsBehind = false;
    bool pursueTarget = false;
    engine::Vec3 lastVisibleTargetPosition{0.f};
    std::vector<AIHitRecord> hits;
    AIHitRecord attackHit;
    float timeout = 0;
    bool heardPlayer = false;
    bool heardTarget = false;
    float attackTime = -16;
    bool attackFinished = true;
    bool turning = false;
    bool cancelRotate = false;
    bool headshotReceived = false;
    bool drawDebugGizmos = false;

    // Raised by BroadcastDeathMsg with this NPC as sender.
    engine::Event<AI*> Died;

    // Raises Died (with this NPC) when anyone listens; otherwise does nothing.
    void BroadcastDeathMsg();
    // Clears the target and takes the new faction.
    void ChangeFaction(int factionChange);
    // The player used this NPC (the use ray of the player). Commanded movement arrives with
    // the NPC travel behaviour; until then a use only stamps commandedTime.
    void CommandNPC();
};

void registerAITypes();

}  // namespace game

namespace engine {
// A hit record in data and on the console: {"point", "normal", "distance", "collider"}.
template <>
struct Codec<game::AIHitRecord> {
    static bool read(const Json& j, game::AIHitRecord& out, FieldContext& c);
    static void write(const game::AIHitRecord& v, Json& j);
};
}  // namespace engine
