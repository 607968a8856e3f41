// Enemy waves: a spawn trigger entered by the player picks the enemy spawn points nearest to
// it and spawns the wave over them one after another, each enemy sent running to where the
// player stood and marked on the minimap; a death pays the kill cash and removes the marker,
// a headshot on a hostile soldier pays the headshot cash. The wave's soldiers then hunt: every
// little while, each one that does not see the player is sent on to where he stands now. One
// more wave comes from near the bomb when the player first nears it, so every mission brings a
// fight to him before the defusal, however fast he runs.
//
// Choices made for the sake of the game:
//   - a wave with no point to spawn at (no enemy spawn point, or none used per trigger) spawns
//     nothing and says so, instead of reading past the end of its list;
//   - an enemy that the spawn chance removes on its first frame loses its marker without
//     paying anything (it never died);
//   - an enemy marked again replaces its old marker instead of leaving it on the map.
#include <algorithm>
#include <limits>
#include <optional>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/math.h"
#include "engine/core/world.h"
#include "engine/data/loader.h"
#include "engine/nav/nav_system.h"
#include "engine/platform/minimap.h"
#include "game/mission/level_manager.h"
#include "game/mission/spawn_trigger.h"
#include "game/explosives/bomb.h"
#include "game/npc/ai.h"
#include "game/npc/npc_attack.h"
#include "game/player/fps_player.h"

namespace game {

using engine::Handle;
using engine::Transform;
using engine::Vec3;

namespace {
constexpr float kEnemyMarkerSize = 15;
constexpr engine::Color kRed{1, 0, 0, 1};
constexpr float kHuntMoveOn = 4;  // metres the player moves before a hunting soldier is sent on
}  // namespace

void LevelManager::OnPlayerEnteredSpawnTrigger(SpawnTrigger* trigger) { SpawnEnemies(trigger); }

void LevelManager::SpawnEnemies(SpawnTrigger* trigger) {
    if (!trigger) return;
    ++triggersEntered;
    engine::Log::info("LevelManager: the player entered '" + trigger->gameObject().name() + "'");
    startRoutine(SpawnEnemiesCo(GetNearestSpawnPoints(trigger->transform().position(), spawnPointsPerTrigger), false));
}

void LevelManager::CheckBombApproach() {
    // The bomb's own wave: once, when the player first comes within bombApproachWaveDistance of
    // the bomb, from the spawn points nearest to it, so it meets him at the bomb.
    if (bombApproachWaveSpawned || missionConcluded || bombApproachWaveDistance <= 0) return;
    const FPSPlayer* p = player.get();
    const Bomb* b = bomb.get();
    if (!p || p->isDead || !b) return;
    const Vec3 site = b->transform().position();
    if (engine::math::distance(p->transform().position(), site) > bombApproachWaveDistance) return;
    bombApproachWaveSpawned = true;
    engine::Log::info("LevelManager: the player nears the bomb; its wave comes");
    startRoutine(SpawnEnemiesCo(GetNearestSpawnPoints(site, spawnPointsPerTrigger), true));
}

std::vector<Handle<Transform>> LevelManager::GetNearestSpawnPoints(const Vec3& at, int count) {
    // The manager's own list, sorted in place by the straight distance to `at` (a point whose
    //    object is gone sorts last). The next wave sorts this order again.
    auto distance = [&](const Handle<Transform>& p) {
        const Transform* t = p.get();
        return t ? engine::math::distance(t->position(), at) : std::numeric_limits<float>::infinity();
    };
    std::sort(enemySpawnPoints.begin(), enemySpawnPoints.end(),
              [&](const Handle<Transform>& a, const Handle<Transform>& b) { return distance(a) < distance(b); });
    // The first `count` of them, or all.
    const size_t n = std::min(enemySpawnPoints.size(), size_t(std::max(count, 0)));
    return {enemySpawnPoints.begin(), enemySpawnPoints.begin() + std::ptrdiff_t(n)};
}

engine::Routine LevelManager::SpawnEnemiesCo(std::vector<Handle<Transform>> spawnPoints, bool guardBomb) {
    if (spawnPoints.empty()) {
        if (totalEnemiesToSpawnPerTrigger > 0)
            engine::Log::warning("LevelManager: a wave with no enemy spawn point to use spawns nobody");
        co_return;
    }
    // The first enemy comes at once; a wait follows every spawn, the last one's too.
    size_t spawnPointIdx = 0;
    for (int i = 0; i < totalEnemiesToSpawnPerTrigger; ++i) {
        SpawnEnemy(spawnPoints[spawnPointIdx].get(), guardBomb);
        if (++spawnPointIdx == spawnPoints.size()) spawnPointIdx = 0;
        co_await engine::waitSeconds(enemySpawnDelay);
    }
}

void LevelManager::SpawnEnemy(Transform* spawnPoint, bool guardBomb) {
    if (!spawnPoint || !enemyPrefab) return;
    engine::GameObject& go = engine::instantiate(*enemyPrefab, spawnPoint->position(), engine::Quat(1, 0, 0, 0));
    AI* enemy = go.componentInChildren<AI>(true);
    if (!enemy) {
        engine::Log::error("LevelManager: the enemy template '" + go.name() + "' has no AI");
        return;
    }
    if (NPCAttack* gun = enemy->component<NPCAttack>())
        gun->damage *= enemyDamageScale;
    std::erase_if(waveEnemies, [](const WaveEnemy& e) { return !e.ai || e.ai->IsDead(); });
    waveEnemies.push_back({enemy, guardBomb});
    if (const auto to = HuntDestination(waveEnemies.back())) enemy->GoToPosition(*to, true);
    enemy->Died.subscribe(this, &LevelManager::OnNPCDied);
    enemy->Removed.subscribe(this, &LevelManager::OnNPCRemoved);
    CreateEnemyOnMiniMap(enemy);
}

void LevelManager::CreateEnemyOnMiniMap(AI* enemy) {
    engine::Minimap* map = miniMap.get();
    if (!map || !enemy) return;
    engine::MinimapItemDesc desc;
    desc.target = &enemy->transform();
    desc.size = kEnemyMarkerSize;
    desc.color = kRed;
    desc.icon = miniMapEnemyIcon;
    desc.effect = engine::MinimapEffect::None;
    RemoveEnemyFromMiniMap(enemy);
    engine::MinimapItem& item = map->createItem(desc);
    miniMapEnemies[enemy->id()] = &item;
    item.setOffscreenSize(kEnemyMarkerSize);
}

void LevelManager::RemoveEnemyFromMiniMap(AI* enemy) {
    auto it = miniMapEnemies.find(enemy->id());
    if (it == miniMapEnemies.end()) return;
    engine::Minimap* map = miniMap.get();
    if (map && it->second) map->destroyItem(it->second.get());
    miniMapEnemies.erase(it);
}

void LevelManager::OnNPCDied(AI* sender) {
    // Every death of a spawned enemy counts, whatever killed it, and only once.
    killCash = engine::math::saturatingAdd(killCash, rewards.cashPerKill);
    if (!sender) return;
    sender->Died.unsubscribe(this, &LevelManager::OnNPCDied);
    sender->Removed.unsubscribe(this, &LevelManager::OnNPCRemoved);
    RemoveEnemyFromMiniMap(sender);
}

void LevelManager::OnNPCRemoved(AI* sender) {
    if (!sender) return;
    sender->Died.unsubscribe(this, &LevelManager::OnNPCDied);
    sender->Removed.unsubscribe(this, &LevelManager::OnNPCRemoved);
    RemoveEnemyFromMiniMap(sender);
}

void LevelManager::OnHeadshotDelivered(AI* npc) {
    if (npc && npc->role.factionNum == Faction::Hostile)
        headshotCash = engine::math::saturatingAdd(headshotCash, rewards.cashPerHeadshot);
}

int LevelManager::EnemyMarkerCount() const { return int(miniMapEnemies.size()); }

engine::Routine LevelManager::HuntCo() {
    if (huntInterval <= 0) co_return;
    for (;;) {
        co_await engine::waitSeconds(huntInterval);
        HuntPlayer();
    }
}

std::optional<Vec3> LevelManager::HuntDestination(const WaveEnemy& e) const {
    const FPSPlayer* p = player.get();
    if (!p) return std::nullopt;
    // The walking mesh where he stands: sought close to him, so that a player on a deck or a
    // terrace draws them up to him, not to the street beneath.
    Vec3 at = p->transform().position();
    if (const engine::NavSystem* nav = world().findSystem<engine::NavSystem>()) nav->samplePosition(at, 2, &at);
    // The bomb's wave holds the bomb until the player is close to it, then goes for him.
    if (const Bomb* b = e.guardsBomb ? bomb.get() : nullptr)
        if (engine::math::distance(at, b->transform().position()) > bombWaveRushDistance) return b->transform().position();
    return at;
}

void LevelManager::HuntPlayer() {
    FPSPlayer* p = player.get();
    if (missionConcluded || !p || p->isDead) return;
    std::erase_if(waveEnemies, [](const WaveEnemy& e) { return !e.ai || e.ai->IsDead(); });
    for (const WaveEnemy& e : waveEnemies) {
        AI* ai = e.ai.get();
        // One fighting (or seeing) its target keeps at it; the rest close in.
        if (!ai->attackFinished || ai->targetVisible) continue;
        // A new order only when the place moved on by a few metres: each one starts the walk's
        // planning afresh, and a long way (up a ramp) needs a few ticks to plan whole.
        if (const auto to = HuntDestination(e); to && engine::math::distance(*to, ai->startPosition) > kHuntMoveOn)
            ai->GoToPosition(*to, true);
    }
}

int LevelManager::HuntingCount() const {
    return int(std::count_if(waveEnemies.begin(), waveEnemies.end(),
                             [](const WaveEnemy& e) { return e.ai && !e.ai->IsDead(); }));
}

}  // namespace game
