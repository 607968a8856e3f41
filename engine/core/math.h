#pragma once
// The one maths convention of the engine and game.
//
// World axes: x right, y up, z forward (a left-handed frame). Rotations follow the left-hand
// rule: a positive yaw about +y turns forward towards right; a positive pitch about +x tips
// forward downwards ("looking up" is a negative pitch); a positive roll about +z turns right
// towards up. Euler angles are degrees, applied roll (z) first, then pitch (x), then yaw (y):
// q = yaw * pitch * roll. The renderer converts to OpenGL's clip space in one place.
#include <cstdint>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    friend bool operator==(const Color&, const Color&) = default;
    static Color rgba(float r, float g, float b, float a = 1) { return {r, g, b, a}; }
    static constexpr Color white() { return {1, 1, 1, 1}; }
    static constexpr Color black() { return {0, 0, 0, 1}; }
    static constexpr Color red() { return {1, 0, 0, 1}; }
    static constexpr Color yellow() { return {1, 0.92f, 0.016f, 1}; }
    static constexpr Color green() { return {0, 1, 0, 1}; }
    static constexpr Color clear() { return {0, 0, 0, 0}; }
};

namespace math {

inline constexpr float kPi = 3.14159265358979323846f;
inline constexpr float kDeg2Rad = kPi / 180.f;
inline constexpr float kRad2Deg = 180.f / kPi;
inline constexpr float kEpsilon = 1e-6f;

inline const Vec3 kForward{0, 0, 1};
inline const Vec3 kRight{1, 0, 0};
inline const Vec3 kUp{0, 1, 0};

float clamp(float v, float lo, float hi);
float clamp01(float v);
int clamp(int v, int lo, int hi);
float lerp(float a, float b, float t);           // t clamped to [0, 1]
float lerpUnclamped(float a, float b, float t);
Vec3 lerp(const Vec3& a, const Vec3& b, float t);  // t clamped
Color lerp(const Color& a, const Color& b, float t);
float inverseLerp(float a, float b, float v);    // 0 when a == b; clamped to [0, 1]
float moveTowards(float current, float target, float maxDelta);
Vec3 moveTowards(const Vec3& current, const Vec3& target, float maxDelta);
// Rotates `current` towards `target` by at most maxRadians, and changes its length by at most
// maxMagnitudeDelta (0 keeps the length of `current`).
Vec3 rotateTowards(const Vec3& current, const Vec3& target, float maxRadians, float maxMagnitudeDelta = 0);
// Signed shortest difference target − current in degrees, in (−180, 180]: 350 → 10 gives 20.
float deltaAngle(float current, float target);
float repeat(float t, float length);             // t modulo length, in [0, length)
// Critically damped smoothing towards target; `velocity` carries the state between calls.
// Never overshoots the target. maxSpeed < 0 means no limit.
float smoothDamp(float current, float target, float& velocity, float smoothTime, float dt, float maxSpeed = -1);
Vec3 smoothDamp(const Vec3& current, const Vec3& target, Vec3& velocity, float smoothTime, float dt, float maxSpeed = -1);
float smoothDampAngle(float current, float target, float& velocity, float smoothTime, float dt, float maxSpeed = -1);
// Round to nearest integer, halves to even (2.5 → 2, 3.5 → 4, −2.5 → −2); beyond the int
// range, the nearest end of it; NaN is 0.
int roundToInt(float v);
float round(float v);
// A real number as an int: the fraction dropped, values beyond the int range held at its ends,
// NaN as 0. A float or double that data, the console or a sum of them can make becomes an int
// through here (a plain conversion of an out-of-range value is undefined).
int saturatingInt(double v);
// a + b, held at the ends of the int range instead of wrapping (cash, counts, mission numbers).
int saturatingAdd(int a, int64_t b);

Quat euler(float pitchX, float yawY, float rollZ);  // degrees
Quat euler(const Vec3& degrees);                    // (pitch x, yaw y, roll z)
Vec3 eulerAngles(const Quat& q);                     // degrees, each in [0, 360)
Quat angleAxis(float degrees, const Vec3& axis);
// Rotation whose forward is `forward` and whose up is as close to `up` as possible. A zero
// forward gives the identity.
Quat lookRotation(const Vec3& forward, const Vec3& up = kUp);
Quat slerp(const Quat& a, const Quat& b, float t);   // t clamped, shortest path
Quat lerp(const Quat& a, const Quat& b, float t);    // normalised linear blend, t clamped
Quat fromToRotation(const Vec3& from, const Vec3& to);
Quat rotateTowards(const Quat& from, const Quat& to, float maxDegrees);
float angle(const Quat& a, const Quat& b);           // degrees between two rotations
float angle(const Vec3& a, const Vec3& b);           // degrees between two vectors, [0, 180]
float signedAngle(const Vec3& from, const Vec3& to, const Vec3& axis);
Vec3 normalize(const Vec3& v);                       // zero stays zero
float distance(const Vec3& a, const Vec3& b);
Vec3 projectOnPlane(const Vec3& v, const Vec3& normal);

inline Vec3 forward(const Quat& q) { return q * kForward; }
inline Vec3 right(const Quat& q) { return q * kRight; }
inline Vec3 up(const Quat& q) { return q * kUp; }

}  // namespace math
}  // namespace engine
