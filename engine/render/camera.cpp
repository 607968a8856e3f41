/*
 * Finds the main camera and converts between world space and screen pixels. Cameras of all worlds
 * share one list, which main() filters by the current world, and one screen size, from which the
 * aspect ratio comes. Projecting a point goes through the view and projection matrices, while the
 * ray back is built directly from the field of view, so both must clamp that angle alike.
 */
#include "engine/render/camera.h"

#include <algorithm>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/game_object.h"
#include "engine/core/world.h"

namespace engine {

namespace {
Vec2 gScreen{1280.f, 720.f};
// The cameras between their onCreate and onDestroy, of every world.
std::vector<Camera*> gCameras;
}  // namespace

void Camera::onCreate() { gCameras.push_back(this); }
void Camera::onDestroy() { gCameras.erase(std::remove(gCameras.begin(), gCameras.end(), this), gCameras.end()); }

Camera* Camera::main() {
    World* w = World::currentOrNull();
    if (!w) return nullptr;
    Camera* found = nullptr;
    // Counting first keeps the usual case cheap: the scene is walked only when several cameras
    // qualify, because the list is in creation order, not scene order.
    int candidates = 0;
    for (Camera* c : gCameras)
        if (&c->world() == w && c->isActiveAndEnabled() && c->gameObject().compareTag("MainCamera")) {
            found = c;
            ++candidates;
        }
    if (candidates <= 1) return found;
    // More than one: the first in scene order.
    found = nullptr;
    w->visit([&](GameObject& g) {
        if (!g.activeInHierarchy() || !g.compareTag("MainCamera")) return true;
        for (Camera* c : g.components<Camera>())
            if (c->enabled()) {
                found = c;
                return false;
            }
        return true;
    });
    return found;
}

Vec2 Camera::screenSize() { return gScreen; }
void Camera::setScreenSize(Vec2 pixels) {
    // Sizes below one pixel are ignored and the old size stays, so aspect() cannot divide by zero.
    if (pixels.x >= 1 && pixels.y >= 1) gScreen = pixels;
}

float Camera::aspect() const { return gScreen.x / gScreen.y; }

Mat4 clipFromView(float fovDegrees, float aspect, float nearClip, float farClip) {
    // The view frame is left-handed with +z forward, so the left-handed projection maps it
    // straight onto OpenGL's clip space (x right, y up, depth -1..1) without a mirror.
    float fov = math::clamp(fovDegrees, 1.f, 179.f) * math::kDeg2Rad;
    float n = nearClip > 1e-4f ? nearClip : 1e-4f;
    // Keeps the far plane beyond the near one, as equal planes would divide by zero. With near 0.3
    // and far 0.1, far becomes 0.3 * 1.001 + 0.001 = 0.3013.
    float f = farClip > n * 1.001f ? farClip : n * 1.001f + 1e-3f;
    return glm::perspectiveLH_NO(fov, aspect > 0 ? aspect : 1.f, n, f);
}

Mat4 Camera::viewMatrix() const {
    // Built from rotation and position only, so the object's scale does not distort the view.
    Mat4 m = glm::mat4_cast(transform().rotation());
    m[3] = Vec4(transform().position(), 1.f);
    return glm::inverse(m);
}

Mat4 Camera::projectionMatrix() const { return clipFromView(fieldOfView, aspect(), nearClip, farClip); }

Vec3 Camera::worldToScreenPoint(const Vec3& p) const {
    Vec4 v = viewMatrix() * Vec4(p, 1.f);
    Vec4 c = projectionMatrix() * v;
    // c.w is the depth along the view axis; a point level with the camera would otherwise divide
    // by zero. Behind the camera it is negative and x and y come out mirrored, so callers should
    // check z first.
    float w = std::abs(c.w) > 1e-6f ? c.w : 1e-6f;
    Vec2 ndc = Vec2(c.x, c.y) / w;
    return {(ndc.x * 0.5f + 0.5f) * gScreen.x, (ndc.y * 0.5f + 0.5f) * gScreen.y, v.z};
}

Ray Camera::screenPointToRay(Vec2 pixel) const {
    Vec2 ndc = pixel / gScreen * 2.f - 1.f;
    float t = std::tan(math::clamp(fieldOfView, 1.f, 179.f) * math::kDeg2Rad * 0.5f);
    // A point on the plane one unit ahead. At 1280x720 and 60 degrees, pixel (640, 360) gives (0,
    // 0, 1) and the right edge gives x = 0.577 * 1.778 = 1.026.
    Vec3 local{ndc.x * t * aspect(), ndc.y * t, 1.f};
    Ray r;
    r.origin = transform().position();
    r.direction = glm::normalize(transform().rotation() * local);
    return r;
}

}  // namespace engine
