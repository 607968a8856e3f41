#pragma once
// A camera: what the renderer draws the scene through. The scene's main camera is the enabled
// Camera on an active object tagged "MainCamera" (Camera::main()). Every enabled camera is
// drawn, lowest `depth` first; a camera with ClearMode::Depth draws over the ones before it
// (a weapon camera), and `cullingMask` picks the layers it shows.
#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

enum class ClearMode { Sky = 0, Color = 1, Depth = 2, Nothing = 3 };

struct Ray {
    Vec3 origin{0.f};
    Vec3 direction{0.f, 0.f, 1.f};  // unit length
};

class Camera : public Component {
public:
    float fieldOfView = 60;   // vertical, degrees; lower values zoom in (clamped to 1..179)
    float nearClip = 0.3f;    // metres, > 0
    float farClip = 1000;     // metres, > nearClip
    ClearMode clearMode = ClearMode::Sky;
    Color clearColor{0.19f, 0.30f, 0.47f, 1};
    float depth = 0;          // drawing order among cameras
    uint32_t cullingMask = 0xffffffffu;  // bit n: layer n is drawn

    // The enabled camera on an active "MainCamera"-tagged object of the current world, or null.
    static Camera* main();

    // Pixel size of the screen the cameras draw to (set by the renderer and the drivers;
    // 1280x720 until a renderer says otherwise).
    static Vec2 screenSize();
    static void setScreenSize(Vec2 pixels);

    float aspect() const;
    // View matrix: world to the camera's own left-handed frame (x right, y up, z forward).
    Mat4 viewMatrix() const;
    // Projection of the camera's frame to OpenGL clip space: the one place where the engine's
    // left-handed axes meet OpenGL's conventions.
    Mat4 projectionMatrix() const;
    // Screen pixels (origin bottom-left) and distance along the view axis in z (negative:
    // behind the camera).
    Vec3 worldToScreenPoint(const Vec3& p) const;
    // The ray from the camera through a screen pixel (origin bottom-left).
    Ray screenPointToRay(Vec2 pixel) const;

protected:
    // Cameras are listed from creation to destruction, so main() looks at a handful, not at
    // the whole world.
    void onCreate() override;
    void onDestroy() override;
};

// OpenGL clip space from a left-handed view frame. fovDegrees is vertical.
Mat4 clipFromView(float fovDegrees, float aspect, float nearClip, float farClip);

}  // namespace engine
