/*
 * Each tick, the time since the player's last hit gives a fade and the attacker's position gives
 * four direction weights; their product becomes the opacity of the arcs. Without a recent hit it
 * is zero, which clears them.
 */
#include "game/hud/hit_indicator.h"

#include <algorithm>
#include <cmath>

#include "engine/core/world.h"
#include "engine/data/reflect.h"
#include "engine/render/camera.h"
#include "engine/ui/image.h"
#include "game/player/find_player.h"
#include "game/player/fps_player.h"

namespace game {

using engine::Vec3;

// Looking along +z at an attacker offset by (3, 0, 4), the direction is (0.6, 0, 0.8): front 0.8,
// right 0.6, back and left 0.
std::array<float, 4> HitIndicator::Weights(const Vec3& forward, const Vec3& toAttacker) {
    // The view's forward and right on the ground (x right, z forward, left-handed).
    const Vec3 f(forward.x, 0, forward.z), to(toAttacker.x, 0, toAttacker.z);
    const float fl = glm::length(f), tl = glm::length(to);
    // A view straight up or down, or an attacker directly overhead, has no ground direction to
    // normalise.
    if (!(fl > 1e-6f) || !(tl > 1e-6f)) return {0, 0, 0, 0};
    const Vec3 fw = f / fl, rt(fw.z, 0, -fw.x), dir = to / tl;
    const float ahead = glm::dot(dir, fw), side = glm::dot(dir, rt);
    return {std::max(ahead, 0.f), std::max(side, 0.f), std::max(-ahead, 0.f), std::max(-side, 0.f)};
}

void HitIndicator::onTick() {
    // Looked up again whenever the handle is empty.
    if (!player) player = findPlayer().fpsPlayer();
    const FPSPlayer* p = player.get();
    std::array<float, 4> w{0, 0, 0, 0};
    float fade = 0;
    if (p && showTime > 0) {
        const float since = float(world().clock().time) - p->timeLastAttacked;
        // A hit time ahead of the clock counts as no hit.
        if (since >= 0 && since < showTime) {
            fade = 1 - since / showTime;
            const engine::Camera* cam = engine::Camera::main();
            const Vec3 forward = cam ? cam->transform().forward() : p->transform().forward();
            w = Weights(forward, p->lastAttackerPosition - p->transform().position());
        }
    }
    const engine::Handle<engine::Image>* arcs[4] = {&front, &right, &back, &left};
    // The array follows the order of Arc, matching Weights.
    for (int i = 0; i < 4; ++i)
        if (engine::Image* img = arcs[i]->get()) img->color.a = maxAlpha * fade * w[size_t(i)];
}

void registerHitIndicatorTypes() {
    using H = HitIndicator;
    engine::TypeRegistry::instance()
        .add<HitIndicator>("HitIndicator")
        .field("front", &H::front)
        .field("right", &H::right)
        .field("back", &H::back)
        .field("left", &H::left)
        .field("showTime", &H::showTime)
        .field("maxAlpha", &H::maxAlpha)
        .state("player", &H::player);
}

}  // namespace game
