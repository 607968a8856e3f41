// Enemy waves: a spawn trigger entered by the player picks the enemy spawn points nearest to
// it and spawns the wave over them one after another, each enemy sent running to where the
// player stood and marked on the minimap; a death pays the kill cash and removes the marker,
// a headshot on a hostile soldier pays the headshot cash.
//
// Choices made for the sake of the game:
//   - a wave with no point to spawn at (no enemy spawn point, or none used per trigger) spawns
//     nothing and says so, instead of reading past the end of its list;
//   - an enemy that the spawn chance removes on its first frame loses its marker without
//     paying anything (it never died);
//   - an enemy marked again replaces its old marker instead of leaving it on the map.
#include <algorithm>
#include <limits>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/math.h"
#include "engine/core/world.h"
#include "engine/data/loader.h"
#include "engine/platform/minimap.h"
#include "game/mission/level_manager.h"
#include "game/mission/spawn_trigger.h"
#include "game/npc/ai.h"

namespace game {

using engine::Handle;
using engine::Transform;
using engine::Vec3;

namespace {
constexpr float kEnemyMarkerSize = 15;
constexpr engine::Color kRed{1, 0, 0, 1};
}  // namespace

void LevelManager::OnPlayerEnteredSpawnTrigger(SpawnTrigger* trigger) { SpawnEnemies(trigger); }

void LevelManager::SpawnEnemies(SpawnTrigger* trigger) {
    if (!trigger) return;
    ++triggersEntered;
    engine::Log::info("LevelManager: the player entered '" + trigger->gameObject().name() + "'");
    startRoutine(SpawnEnemiesCo(GetNearestSpawnPoints(trigger, spawnPointsPerTrigger)));
}

std::vector<Handle<Transform>> LevelManager::GetNearestSpawnPoints(SpawnTrigger* trigger, int count) {
    // The manager's own list, sorted in place by the straight distance to the trigger (a
    //    point whose object is gone sorts last). The next trigger sorts this order again.
    const Vec3 at = trigger->transform().position();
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

engine::Routine LevelManager::SpawnEnemiesCo(std::vector<Handle<Transform>> spawnPoints) {
    if (spawnPoints.empty()) {
        if (totalEnemiesToSpawnPerTrigger > 0)
            engine::Log::warning("LevelManager: a wave with no enemy spawn point to use spawns nobody");
        co_return;
    }
    // The first enemy comes at once; a wait follows every spawn, the last one's too.
    size_t spawnPointIdx = 0;
    for (int i = 0; i < totalEnemiesToSpawnPerTrigger; ++i) {
        SpawnEnemy(spawnPoints[spawnPointIdx].get());
        if (++spawnPointIdx == spawnPoints.size()) spawnPointIdx = 0;
        co_await engine::waitSeconds(enemySpawnDelay);
    }
}

void LevelManager::SpawnEnemy(Transform* spawnPoint) {
    if (!spawnPoint || !enemyPrefab) return;
    engine::GameObject& go = engine::instantiate(*enemyPrefab, spawnPoint->position(), engine::Quat(1, 0, 0, 0));
    AI* enemy = go.componentInChildren<AI>(true);
    if (!enemy) {
        engine::Log::error("LevelManager: the enemy template '" + go.name() + "' has no AI");
        return;
    }
    if (Transform* p = enemy->playerTransform.get()) enemy->GoToPosition(p->position(), true);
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

}  // namespace game
