/*
 * Implements the scalar, vector and quaternion helpers on top of glm, along with conversions to
 * int that saturate. The functions keep no state; smoothing carries its velocity in a variable of
 * the caller, which must be passed again on the next call. Angles are in degrees, except in the
 * Vec3 rotateTowards and in direct calls to glm::angleAxis, which take radians. Many functions
 * test for lengths near zero first, since normalising such a vector would give NaN.
 */
#include "engine/core/math.h"

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <limits>

namespace engine::math {

// NaN fails both comparisons and comes back as NaN, also through clamp01.
float clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
float clamp01(float v) { return clamp(v, 0.f, 1.f); }
int clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }
float lerp(float a, float b, float t) { return a + (b - a) * clamp01(t); }
float lerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
Vec3 lerp(const Vec3& a, const Vec3& b, float t) { return a + (b - a) * clamp01(t); }
Color lerp(const Color& a, const Color& b, float t) {
    t = clamp01(t);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}
// Also works with a > b: for a = 10, b = 0, v = 4 it gives -6 / -10 = 0.6.
float inverseLerp(float a, float b, float v) { return a == b ? 0.f : clamp01((v - a) / (b - a)); }

// Lands exactly on the target in the last step: from 2 to 10 by 3 gives 5, 8, 10. A negative
// maxDelta moves away from the target.
float moveTowards(float current, float target, float maxDelta) {
    if (std::fabs(target - current) <= maxDelta) return target;
    return current + (target > current ? maxDelta : -maxDelta);
}

Vec3 moveTowards(const Vec3& current, const Vec3& target, float maxDelta) {
    Vec3 d = target - current;
    float len = glm::length(d);
    // The zero test matters when maxDelta is negative: without it, d / len would divide by zero.
    if (len <= maxDelta || len == 0.f) return target;
    return current + d / len * maxDelta;
}

Vec3 rotateTowards(const Vec3& current, const Vec3& target, float maxRadians, float maxMagnitudeDelta) {
    float lc = glm::length(current), lt = glm::length(target);
    // A vector near zero has no direction to turn, so the change is made in a straight line
    // instead.
    if (lc < kEpsilon || lt < kEpsilon) return moveTowards(current, target, maxMagnitudeDelta);
    Vec3 a = current / lc, b = target / lt;
    // Rounding can push the dot of two unit vectors just past 1, where acos gives NaN.
    float dot = clamp(glm::dot(a, b), -1.f, 1.f);
    float ang = std::acos(dot);
    float newLen = maxMagnitudeDelta == 0 ? lc : moveTowards(lc, lt, maxMagnitudeDelta);
    if (ang <= maxRadians) return b * newLen;
    Vec3 axis = glm::cross(a, b);
    if (glm::length(axis) < kEpsilon) {
        // Opposite directions: any perpendicular axis will do.
        axis = glm::cross(a, std::fabs(a.y) < 0.99f ? kUp : kRight);
    }
    axis = glm::normalize(axis);
    Quat r = glm::angleAxis(maxRadians, axis);
    return glm::normalize(r * a) * newLen;
}

// floor makes negative input wrap upwards: repeat(-30, 360) is -30 + 360 = 330.
float repeat(float t, float length) {
    float r = t - std::floor(t / length) * length;
    // A tiny negative t can round up to exactly `length`, which lies outside the range.
    return r >= length ? 0.f : r;
}

float deltaAngle(float current, float target) {
    float d = repeat(target - current, 360.f);
    // From 10 to 350 the wrapped difference is 340, so the result is -20; exactly 180 stays
    // positive.
    if (d > 180.f) d -= 360.f;
    return d;
}

float smoothDamp(float current, float target, float& velocity, float smoothTime, float dt, float maxSpeed) {
    smoothTime = std::max(0.0001f, smoothTime);
    if (dt <= 0) return current;
    float omega = 2.f / smoothTime;
    float x = omega * dt;
    // Approximates exp(-x) without calling it: x = 1 gives 1 / 2.715 = 0.368.
    float decay = 1.f / (1.f + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = current - target;
    float original = target;
    if (maxSpeed >= 0) {
        float maxChange = maxSpeed * smoothTime;
        // Limits speed by shortening the distance worked on. From 0 to 100 with maxSpeed 10 and
        // smoothTime 0.5, change goes from -100 to -5, so the working target below is 5.
        change = clamp(change, -maxChange, maxChange);
    }
    target = current - change;
    float temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * decay;
    float out = target + (change + temp) * decay;
    // Never pass the target.
    if ((original - current > 0.f) == (out > original)) {
        // From 8 towards 10, a result of 10.2 is pulled back to 10. As out now equals original,
        // the velocity becomes zero.
        out = original;
        velocity = (out - original) / dt;
    }
    return out;
}

Vec3 smoothDamp(const Vec3& current, const Vec3& target, Vec3& velocity, float smoothTime, float dt, float maxSpeed) {
    smoothTime = std::max(0.0001f, smoothTime);
    if (dt <= 0) return current;
    float omega = 2.f / smoothTime;
    float x = omega * dt;
    float decay = 1.f / (1.f + x + 0.48f * x * x + 0.235f * x * x * x);
    Vec3 change = current - target;
    Vec3 original = target;
    if (maxSpeed >= 0) {
        float maxChange = maxSpeed * smoothTime;
        float len = glm::length(change);
        // Caps the length rather than each component, so the direction is kept.
        if (len > maxChange && len > 0) change = change / len * maxChange;
    }
    Vec3 tgt = current - change;
    Vec3 temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * decay;
    Vec3 out = tgt + (change + temp) * decay;
    // Positive when the result lies beyond the target in the direction of travel.
    if (glm::dot(original - current, out - original) > 0.f) {
        out = original;
        velocity = (out - original) / dt;
    }
    return out;
}

float smoothDampAngle(float current, float target, float& velocity, float smoothTime, float dt, float maxSpeed) {
    // Unwraps the target to the near side: from 350 to 10 it becomes 370. The result is not
    // wrapped back, so it can leave [0, 360).
    target = current + deltaAngle(current, target);
    return smoothDamp(current, target, velocity, smoothTime, dt, maxSpeed);
}

float round(float v) {
    // nearbyint honours the current rounding mode; the default (to nearest) rounds halves to even.
    return std::nearbyint(v);
}
int roundToInt(float v) { return saturatingInt(round(v)); }

// Takes a double because it holds both ends of the int range exactly, which a float cannot do for
// 2147483647.
int saturatingInt(double v) {
    if (std::isnan(v)) return 0;
    if (v >= 2147483647.0) return std::numeric_limits<int>::max();
    if (v <= -2147483648.0) return std::numeric_limits<int>::min();
    return int(v);
}

int saturatingAdd(int a, int64_t b) {
    // Both fit in 64 bits with room: the sum cannot wrap before it is held.
    const int64_t lo = std::numeric_limits<int>::min(), hi = std::numeric_limits<int>::max();
    const int64_t sum = int64_t(a) + std::clamp(b, 2 * lo, 2 * hi);
    return int(std::clamp(sum, lo, hi));
}

// The axis may have any length but zero.
Quat angleAxis(float degrees, const Vec3& axis) { return glm::angleAxis(degrees * kDeg2Rad, glm::normalize(axis)); }

Quat euler(float x, float y, float z) {
    return angleAxis(y, kUp) * angleAxis(x, kRight) * angleAxis(z, kForward);
}
Quat euler(const Vec3& d) { return euler(d.x, d.y, d.z); }

namespace {
float wrap360(float deg) {
    float r = repeat(deg, 360.f);
    if (r > 359.9995f || std::fabs(r) < 0.0005f) r = 0.f;  // keep -0 and 359.9999 tidy
    return r;
}
}  // namespace

// Rotates the three axes and reads the angles from where they land. Positive pitch lowers forward,
// so its sine is -f.y. r.y and u.y are the sine and cosine of roll, both scaled by the cosine of
// pitch, which cancels in atan2.
Vec3 eulerAngles(const Quat& q) {
    Vec3 f = q * kForward, r = q * kRight, u = q * kUp;
    float sp = clamp(-f.y, -1.f, 1.f);
    float pitch = std::asin(sp);
    float yaw, roll;
    // Beyond about 89.2 degrees of pitch that cosine is nearly zero, and yaw and roll can no
    // longer be told apart.
    if (std::fabs(sp) < 0.9999f) {
        yaw = std::atan2(f.x, f.z);
        roll = std::atan2(r.y, u.y);
    } else {
        // Looking straight up or down: fold roll into yaw.
        roll = 0.f;
        yaw = std::atan2(-r.z, r.x);
    }
    return {wrap360(pitch * kRad2Deg), wrap360(yaw * kRad2Deg), wrap360(roll * kRad2Deg)};
}

Quat lookRotation(const Vec3& forward, const Vec3& up) {
    float len = glm::length(forward);
    if (len < kEpsilon) return Quat(1, 0, 0, 0);
    Vec3 z = forward / len;
    // The order of both cross products matters: up x forward gives right, and swapping them would
    // mirror the frame. The matrix columns are the rotated x, y and z axes.
    Vec3 x = glm::cross(up, z);
    // A zero `up` lands here too.
    if (glm::length(x) < kEpsilon) {
        // forward parallel to up: pick any right vector
        x = glm::cross(std::fabs(z.y) < 0.99f ? kUp : kForward, z);
        if (glm::length(x) < kEpsilon) x = kRight;
    }
    x = glm::normalize(x);
    Vec3 y = glm::cross(z, x);
    glm::mat3 m(x, y, z);
    return glm::normalize(glm::quat_cast(m));
}

Quat slerp(const Quat& a, const Quat& b, float t) {
    t = clamp01(t);
    // q and -q are the same rotation; flipping b when the dot is negative takes the shorter way
    // round.
    Quat bb = glm::dot(a, b) < 0 ? -b : b;
    return glm::normalize(glm::slerp(a, bb, t));
}

Quat lerp(const Quat& a, const Quat& b, float t) {
    t = clamp01(t);
    Quat bb = glm::dot(a, b) < 0 ? -b : b;
    Quat r(a.w + (bb.w - a.w) * t, a.x + (bb.x - a.x) * t, a.y + (bb.y - a.y) * t, a.z + (bb.z - a.z) * t);
    return glm::normalize(r);
}

Quat fromToRotation(const Vec3& from, const Vec3& to) {
    Vec3 a = normalize(from), b = normalize(to);
    if (glm::length(a) < kEpsilon || glm::length(b) < kEpsilon) return Quat(1, 0, 0, 0);
    float d = clamp(glm::dot(a, b), -1.f, 1.f);
    // Near 1 or -1 the cross product is too short to give a reliable axis, so both ends are
    // handled apart: no turn, or a half turn about a perpendicular axis.
    if (d > 0.99999f) return Quat(1, 0, 0, 0);
    if (d < -0.99999f) {
        Vec3 axis = glm::cross(a, std::fabs(a.y) < 0.99f ? kUp : kRight);
        return glm::angleAxis(kPi, glm::normalize(axis));
    }
    return glm::angleAxis(std::acos(d), glm::normalize(glm::cross(a, b)));
}

// The dot is the cosine of half the angle, hence the factor 2. Rotations within about 0.16 degrees
// of each other count as equal.
float angle(const Quat& a, const Quat& b) {
    float d = std::min(std::fabs(glm::dot(a, b)), 1.f);
    return d > 0.999999f ? 0.f : 2.f * std::acos(d) * kRad2Deg;
}

Quat rotateTowards(const Quat& from, const Quat& to, float maxDegrees) {
    float a = angle(from, to);
    // Snaps to the target and avoids dividing by zero. Otherwise 90 degrees apart with maxDegrees
    // 30 gives t = 1/3.
    if (a == 0.f) return to;
    return slerp(from, to, std::min(1.f, maxDegrees / a));
}

float angle(const Vec3& a, const Vec3& b) {
    float la = glm::length(a), lb = glm::length(b);
    if (la < kEpsilon || lb < kEpsilon) return 0.f;
    return std::acos(clamp(glm::dot(a, b) / (la * lb), -1.f, 1.f)) * kRad2Deg;
}

float signedAngle(const Vec3& from, const Vec3& to, const Vec3& axis) {
    float a = angle(from, to);
    // cross(forward, right) is up here, so turning forward to right about +y is positive,
    // matching the yaw convention.
    float s = glm::dot(axis, glm::cross(from, to)) < 0 ? -1.f : 1.f;
    return a * s;
}

Vec3 normalize(const Vec3& v) {
    float l = glm::length(v);
    return l < kEpsilon ? Vec3(0) : v / l;
}

float distance(const Vec3& a, const Vec3& b) { return glm::length(a - b); }

Vec3 projectOnPlane(const Vec3& v, const Vec3& normal) {
    float n2 = glm::dot(normal, normal);
    // Dividing by the squared length lets `normal` have any length: (3, 4, 5) on normal (0, 2, 0)
    // gives (3, 0, 5). The test is on the square, so normals shorter than 0.001 leave v as it is.
    if (n2 < kEpsilon) return v;
    return v - normal * (glm::dot(v, normal) / n2);
}

}  // namespace engine::math
