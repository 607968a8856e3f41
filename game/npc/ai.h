#pragma once
// AI: the behaviour and state of every non-player character (soldiers, the pet).
//
// This header is the data model, in its order, and the operations. The behaviour is split by
// concern: set-up, spawning and death (ai.cpp), perception (ai_perception.cpp), watch, patrol
// and commanded travel (ai_travel.cpp), attack, shot cycle and turning (ai_attack.cpp), speed,
// animation and footsteps (ai_locomotion.cpp).
//
// States: Inert (off the navigation mesh), Watching (StandWatch), Patrolling (Patrol), Engaging
// (AttackTarget, with Shoot for one shot cycle) and Dead (handled by CharacterDamage). Decisions
// are made on 0.3 s ticks; only turning and the model yaw run every frame.
//
// Handles name other scene objects and components; run-time fields are assigned by the
// behaviour and by the damage receivers (CharacterDamage writes attackedTime, damaged, target,
// TargetAIComponent, targetEyeHeight, playerAttacked; LocationDamage writes headshotReceived).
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
#include "game/player/use_target.h"
#include "game/rules/rules.h"

namespace engine {
struct RaycastHit;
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
class NPCAttack;
class WaypointGroup;
class CharacterDamage;

// One hit of a sight cast, kept past the frame (handles instead of raw pointers).
struct AIHitRecord {
    engine::Vec3 point{0.f};
    engine::Vec3 normal{0.f};
    float distance = 0;
    engine::Handle<engine::Collider> collider;
};

class AI : public engine::Component, public UseTarget {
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
    Faction factionNum = Faction::Friendly;
    bool huntPlayer = false;
    bool spawned = false;
    bool playerAttacked = false;
    bool ignoreFriendlyFire = false;
    float attackedTime = -16;
    bool damaged = false;
    float randomSpawnChance = 1;
    // A companion that only goes where it is sent (the pet): it never looks for, hears or
    // engages a target, and no NPC ever picks it as one.
    bool nonCombatant = false;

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
    int sightCasts = 0;  // casts made by CanSeeTarget since creation (tests, benchmarks)

    // Raised by BroadcastDeathMsg with this NPC as sender.
    engine::Event<AI*> Died;
    // Raised when the spawn chance removes this NPC on its first frame (no death, no kill), so
    // whoever marked it (a minimap marker) can let go of it.
    engine::Event<AI*> Removed;

    // --- set-up and death (ai.cpp) ---
    // Starts the behaviour: watch, patrol or hunt. An NPC off the navigation mesh logs it and
    // stays inert.
    void SpawnNPC();
    // Clears the target and takes the new faction.
    void ChangeFaction(Faction factionChange);
    // Raises Died (with this NPC) when anyone listens; otherwise does nothing.
    void BroadcastDeathMsg();

    // --- perception (ai_perception.cpp) ---
    // Decides whether the target is seen, whether the player or a fighting NPC is heard, and
    // whether to aim at the player's body or peeking head. Writes the perception fields.
    void CanSeeTarget();
    // Runs after the target (unless a shot cycle runs); drops a target that is gone.
    void SearchTarget();

    // --- watch, patrol and travel (ai_travel.cpp) ---
    // Heads the agent for `position` at speedAmt (nothing while a shot cycle runs).
    void TravelToPoint(const engine::Vec3& position);
    // The waypoint after the one at 0-based `curWaypointNumber`, walking the route back and forth.
    engine::Transform* PickNextWaypoint(engine::Transform* currentWaypoint, int curWaypointNumber);
    // A commanded move: the running watch or patrol routine heads for `position` on its next tick.
    void GoToPosition(const engine::Vec3& position, bool runToPos);
    // The player used this NPC: a friendly that follows on use toggles following (and jokes
    // after many quick uses).
    void CommandNPC();
    // The player's use ray: a friendly that follows on use (and is enabled) takes the command;
    // true when it did.
    bool Use() override;
    engine::Routine StandWatch();
    engine::Routine Patrol();

    // --- attack, shooting and turning (ai_attack.cpp) ---
    engine::Routine AttackTarget();
    engine::Routine Shoot();
    // Turns towards `position` (or the target while attacking) for at most turnTimer seconds.
    engine::Routine RotateTowards(engine::Vec3 position, float rotationSpeed, float turnTimer, bool attacking);
    engine::Routine UpdateModelYaw();

    // --- locomotion (ai_locomotion.cpp) ---
    // Maps a travel speed to the animation state and the footstep period.
    void SetSpeed(float speed);
    engine::Routine PlayFootSteps();

    // --- what the NPC's weapon and the tests ask ---
    bool TargetIsPlayer() const;
    bool TargetIsLeanObject() const;
    // The target is an NPC whose AI is set, enabled and alive (hit points above 0).
    bool TargetNpcValid() const;
    // Hit points at or below 0 (a dead NPC that stayed standing without a dead body).
    bool IsDead() const;
    // Sight and shots pass through trigger volumes, except the player's peeking head (a trigger
    // on layer 20): drops the other trigger hits of a cast.
    static void DropTriggerHits(std::vector<engine::RaycastHit>& hits);
    // A running routine of each kind (empty when none runs).
    engine::RoutineHandle behaviourRoutine() const { return behaviourRoutine_; }
    engine::RoutineHandle attackRoutine() const { return attackRoutine_; }
    engine::RoutineHandle shootRoutine() const { return shootRoutine_; }

protected:
    void onEnable() override;
    void onStart() override;
    void onLateTick() override;  // the sight lines of drawDebugGizmos

private:
    // ai.cpp
    void TakePlayerReferences();
    void StartBehaviour(engine::Routine r);
    engine::Transform* LeanTransform() const;
    float PlayerEyeHeight() const;  // the player capsule's height × 0.25
    engine::Vec3 EyePoint() const;
    float Now() const;
    // ai_travel.cpp
    void RefreshRange();
    void IgnorePlayerCollision();
    bool LookForTarget();  // true: engage (start the attack routine and wait for it)
    void Halt();
    void FollowPlayer();
    void PlayReply(const std::shared_ptr<engine::AudioClip>& clip, float spatialBlend);
    // ai_attack.cpp
    void StartRotateTowards(const engine::Vec3& position, float rotationSpeed, float turnTimer, bool attacking);
    void StopAgent();
    // ai_locomotion.cpp
    // The idle pose of enabling (always) and halting (the animator's Idle only once no shot
    // cycle runs and the last shot is 2 s old).
    void IdlePose(bool always);
    void SetAnimBool(const char* name, bool value);
    void CrossFade(const std::shared_ptr<engine::AnimClip>& clip, float fadeLength = -1.f);

    engine::RoutineHandle behaviourRoutine_{};  // StandWatch or Patrol, or the hunt's AttackTarget
    engine::RoutineHandle attackRoutine_{};
    engine::RoutineHandle shootRoutine_{};
    engine::RoutineHandle rotateRoutine_{};
    engine::RoutineHandle yawRoutine_{};
    engine::RoutineHandle footstepRoutine_{};
    bool replanning_ = false;  // the last travel replaced a path the agent was following
    // Kept by the patrol routine across its ticks.
    engine::Vec3 patrolPoint_{0.f};
    float patrolDistance_ = 0;
    int patrolIndex_ = -1;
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
