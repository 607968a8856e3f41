/*
 * Refills the scan's pointers and lists in one walk over the world, passing over objects that are
 * not active in the hierarchy.
 */
#include "game/bot/scene_scan.h"

#include "engine/core/game_object.h"
#include "game/app/popup_handler.h"
#include "game/hud/level_clear_screen.h"
#include "game/hud/level_fail_screen.h"
#include "game/hud/pause_screen.h"
#include "game/mission/level_manager.h"
#include "game/npc/ai.h"

namespace game {

namespace {
// Keeps what is already there, so the earliest object visited wins.
template <class T> void first(engine::GameObject& g, T*& out) {
    if (!out) out = g.component<T>();
}
template <class T> void every(engine::GameObject& g, std::vector<T*>& out) {
    if (!g.component<T>()) return;  // the usual case, without making a list
    for (T* t : g.components<T>()) out.push_back(t);
}
}  // namespace

void SceneScan::take(engine::World& w) {
    // Everything is emptied first: first() fills only null pointers, so one left from the last
    // frame would otherwise stay, and the lists would grow with repeats.
    level = nullptr;
    pause = nullptr;
    clear = nullptr;
    fail = nullptr;
    popups.clear();
    soldiers.clear();
    w.visit([&](engine::GameObject& g) {
        if (!g.activeInHierarchy()) return true;
        first(g, level);
        first(g, pause);
        first(g, clear);
        first(g, fail);
        every(g, popups);
        every(g, soldiers);
        return true;
    });
}

}  // namespace game
