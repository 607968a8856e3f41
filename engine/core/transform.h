#pragma once
// Position, rotation and scale of a scene object, and its place in the hierarchy. Every object
// has exactly one, made with it and never removed. Children keep their order.
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

enum class Space { Self, World };

class Transform : public Component {
public:
    // Local values (relative to the parent).
    const Vec3& localPosition() const { return localPosition_; }
    const Quat& localRotation() const { return localRotation_; }
    const Vec3& localScale() const { return localScale_; }
    void setLocalPosition(const Vec3& p) {
        localPosition_ = p;
        touch();
    }
    void setLocalRotation(const Quat& q) {
        localRotation_ = glm::normalize(q);
        touch();
    }
    void setLocalScale(const Vec3& s) {
        localScale_ = s;
        touch();
    }
    Vec3 localEulerAngles() const { return math::eulerAngles(localRotation_); }
    void setLocalEulerAngles(const Vec3& e) {
        localRotation_ = math::euler(e);
        touch();
    }

    // World values.
    Vec3 position() const;
    Quat rotation() const;
    Vec3 lossyScale() const;
    // All three in one walk up the parents, to the bit the same as the calls above. The walk
    // keeps up to kPoseChainDepth transforms; a deeper chain takes the three calls instead
    // (slower, the same values).
    static constexpr int kPoseChainDepth = 32;
    void worldPose(Vec3& position, Quat& rotation, Vec3& scale) const;
    void setPosition(const Vec3& p);
    void setRotation(const Quat& q);
    Vec3 eulerAngles() const { return math::eulerAngles(rotation()); }
    void setEulerAngles(const Vec3& e) { setRotation(math::euler(e)); }
    void setPositionAndRotation(const Vec3& p, const Quat& q) { setPosition(p); setRotation(q); }

    Vec3 forward() const { return rotation() * math::kForward; }
    Vec3 right() const { return rotation() * math::kRight; }
    Vec3 up() const { return rotation() * math::kUp; }
    void setForward(const Vec3& f) { setRotation(math::lookRotation(f)); }

    Mat4 localToWorld() const;
    Mat4 worldToLocal() const;
    Vec3 transformPoint(const Vec3& p) const;
    Vec3 inverseTransformPoint(const Vec3& p) const;
    Vec3 transformDirection(const Vec3& d) const;   // rotation only
    Vec3 inverseTransformDirection(const Vec3& d) const;

    void lookAt(const Vec3& target, const Vec3& worldUp = math::kUp);
    void lookAt(const Transform& target, const Vec3& worldUp = math::kUp) { lookAt(target.position(), worldUp); }
    // Rotates by Euler degrees about the local axes (Space::Self) or the world axes.
    void rotate(const Vec3& eulerDegrees, Space space = Space::Self);
    void rotate(const Vec3& axis, float degrees, Space space = Space::Self);
    void translate(const Vec3& delta, Space space = Space::Self);

    // Hierarchy.
    Transform* parent() const { return parent_; }
    // Re-parents. worldPositionStays keeps the world pose; otherwise the local values stay.
    // A parent inside this object's own subtree is refused (logged).
    void setParent(Transform* p, bool worldPositionStays = true);
    size_t childCount() const { return children_.size(); }
    Transform* child(size_t i) const { return i < children_.size() ? children_[i] : nullptr; }
    const std::vector<Transform*>& children() const { return children_; }
    size_t siblingIndex() const;
    void setSiblingIndex(size_t i);
    // Finds a descendant by a path of names joined by '/' ("Body/Light"); null if none.
    Transform* find(std::string_view path) const;
    Transform* root();
    bool isChildOf(const Transform& other) const;  // true for itself too

    // Change tracking: every change of a local value, of the parent or of the object's layer
    // takes the next number of one count shared by all transforms. Whoever keeps something derived from a world pose
    // (the physics' copy of a collider) notes changeCount() when it looks, and later asks
    // changedSince(noted): a walk up the parents instead of working the pose out again.
    static uint64_t changeCount() { return changes_; }
    bool changedSince(uint64_t count) const {
        for (const Transform* t = this; t; t = t->parent_)
            if (t->changed_ > count) return true;
        return false;
    }
    // Watching, for whoever keeps something derived from a few transforms among many that seldom
    // move (the physics' static colliders): instead of asking each one every step, it watches
    // them and takes its world's list of changes (World::takeWatchedChanges). A change of a
    // watched transform or of any parent of one (or of its object's layer) puts the transform
    // that changed on that list, once until the list is taken; what moved lies at or below it.
    // Watches count: as many watch(false) as watch(true).
    void watch(bool on);
    bool watched() const { return watches_ > 0; }
    bool watchedBelow() const { return watchedBelow_ > 0; }  // itself or a descendant

private:
    friend class World;
    friend class GameObject;
    Vec3 localPosition_{0.f};
    Quat localRotation_{1.f, 0.f, 0.f, 0.f};
    Vec3 localScale_{1.f};
    Transform* parent_ = nullptr;           // the hierarchy keeps these consistent: a parent
    std::vector<Transform*> children_;      // outlives its children, which detach on destroy
    uint64_t rootOrder_ = 0;                // a root's place among the world's roots
    uint64_t changed_ = 0;                  // the change count at its last change
    static inline uint64_t changes_ = 0;
    uint32_t watches_ = 0;       // watches of this transform
    uint32_t watchedBelow_ = 0;  // watches of this transform and its descendants
    bool reported_ = false;      // on the world's list of watched changes
    void touch() {
        changed_ = ++changes_;
        if (watchedBelow_ && !reported_) report();
    }
    void report();
    void addWatchedUp(Transform* from, int64_t n);
};

}  // namespace engine
