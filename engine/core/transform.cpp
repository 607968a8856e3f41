/*
 * Only local values are stored; world values are worked out on each call by going up through the
 * parents, so there is no cached pose to go stale. The world setters turn their input into local
 * values through the parent and end in touch(), which numbers the change and reports it when a
 * watch lies at or below. Re-parenting keeps three things in step: the parent pointer, the
 * children lists and the watch counts up both chains.
 */
#include "engine/core/transform.h"

#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"

namespace engine {

Vec3 Transform::position() const {
    return parent_ ? parent_->transformPoint(localPosition_) : localPosition_;
}

Quat Transform::rotation() const {
    return parent_ ? glm::normalize(parent_->rotation() * localRotation_) : localRotation_;
}

Vec3 Transform::lossyScale() const {
    return parent_ ? parent_->lossyScale() * localScale_ : localScale_;
}

void Transform::worldPose(Vec3& pos, Quat& rot, Vec3& scale) const {
    // Rotation and scale build from the root down, the position from here up, each in the
    // order of its own call.
    const Transform* chain[kPoseChainDepth];
    int n = 0;
    for (const Transform* t = this; t; t = t->parent_) {
        // A 33rd transform does not fit the array. chain[0] is this transform and chain[n - 1] the
        // root.
        if (n == kPoseChainDepth) {
            pos = position();
            rot = rotation();
            scale = lossyScale();
            return;
        }
        chain[n++] = t;
    }
    // The root's rotation is taken as it is, since rotation() does not normalize it either; one
    // more rounding would break the bit-for-bit match.
    rot = chain[n - 1]->localRotation_;
    scale = chain[n - 1]->localScale_;
    for (int i = n - 2; i >= 0; --i) {
        rot = glm::normalize(rot * chain[i]->localRotation_);
        scale = scale * chain[i]->localScale_;
    }
    pos = localPosition_;
    // Starts at 1 because localPosition_ is already in the parent's space. Unrotated, x = 1 under
    // a parent at 5 with scale 2 gives 1 * 2 + 5 = 7.
    for (int i = 1; i < n; ++i) pos = chain[i]->localRotation_ * (chain[i]->localScale_ * pos) + chain[i]->localPosition_;
}

void Transform::setPosition(const Vec3& p) {
    localPosition_ = parent_ ? parent_->inverseTransformPoint(p) : p;
    touch();
}

void Transform::setRotation(const Quat& q) {
    // Solves parent * local = q for local; normalizing keeps rounding errors from building up.
    localRotation_ = parent_ ? glm::normalize(glm::inverse(parent_->rotation()) * q) : glm::normalize(q);
    touch();
}

void Transform::addWatchedUp(Transform* from, int64_t n) {
    if (n == 0) return;
    for (Transform* t = from; t; t = t->parent_) t->watchedBelow_ = uint32_t(int64_t(t->watchedBelow_) + n);
}

void Transform::watch(bool on) {
    // An unmatched watch(false) is ignored: the unsigned counts here and in the parents would wrap
    // below zero.
    if (!on && watches_ == 0) return;
    watches_ += on ? 1 : -1;
    addWatchedUp(this, on ? 1 : -1);
}

void Transform::report() {
    reported_ = true;
    world().noteWatchedChange(*this);
}

Mat4 Transform::localToWorld() const {
    Mat4 local = glm::translate(Mat4(1.f), localPosition_) * glm::mat4_cast(localRotation_) * glm::scale(Mat4(1.f), localScale_);
    return parent_ ? parent_->localToWorld() * local : local;
}

Mat4 Transform::worldToLocal() const { return glm::inverse(localToWorld()); }

Vec3 Transform::transformPoint(const Vec3& p) const {
    Vec3 local = localRotation_ * (localScale_ * p) + localPosition_;
    return parent_ ? parent_->transformPoint(local) : local;
}

// Undoes transformPoint in reverse: the outermost parent first, then position, rotation and scale
// at each level. An axis with zero scale has no inverse and gives 0 instead of infinity or NaN.
Vec3 Transform::inverseTransformPoint(const Vec3& p) const {
    Vec3 inParent = parent_ ? parent_->inverseTransformPoint(p) : p;
    Vec3 v = glm::inverse(localRotation_) * (inParent - localPosition_);
    auto safeDiv = [](float a, float b) { return b == 0.f ? 0.f : a / b; };
    return {safeDiv(v.x, localScale_.x), safeDiv(v.y, localScale_.y), safeDiv(v.z, localScale_.z)};
}

Vec3 Transform::transformDirection(const Vec3& d) const { return rotation() * d; }
Vec3 Transform::inverseTransformDirection(const Vec3& d) const { return glm::inverse(rotation()) * d; }

void Transform::lookAt(const Vec3& target, const Vec3& worldUp) {
    Vec3 d = target - position();
    if (glm::length(d) < math::kEpsilon) return;
    setRotation(math::lookRotation(d, worldUp));
}

void Transform::rotate(const Vec3& e, Space space) {
    Quat q = math::euler(e);
    // Multiplying on the right turns about the object's own axes, on the left about the world's.
    if (space == Space::Self) setLocalRotation(localRotation_ * q);
    else setRotation(q * rotation());
}

void Transform::rotate(const Vec3& axis, float degrees, Space space) {
    Quat q = math::angleAxis(degrees, axis);
    if (space == Space::Self) setLocalRotation(localRotation_ * q);
    else setRotation(q * rotation());
}

void Transform::translate(const Vec3& d, Space space) {
    // The offset is turned but not scaled, so its length counts in world units even under a scaled
    // parent.
    if (space == Space::Self) setPosition(position() + transformDirection(d));
    else setPosition(position() + d);
}

void Transform::setParent(Transform* p, bool worldPositionStays) {
    if (p == parent_) return;
    // Also refuses the transform itself. A cycle would make every walk up the parents endless.
    if (p && p->isChildOf(*this)) {
        Log::error("cannot parent '" + gameObject().name() + "' under its own descendant '" + p->gameObject().name() + "'");
        return;
    }
    // Read before parent_ changes, as all three depend on it.
    Vec3 wp = position();
    Quat wr = rotation();
    Vec3 ws = lossyScale();
    Transform* old = parent_;
    if (parent_) {
        auto& sib = parent_->children_;
        sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
    }
    // The watches below go with it.
    addWatchedUp(parent_, -int64_t(watchedBelow_));
    // An ancestor shared by both chains loses the count and gets it back.
    addWatchedUp(p, watchedBelow_);
    parent_ = p;
    // Needed even when the local values stay, because the new parent alone can change the world
    // pose.
    touch();
    if (p) p->children_.push_back(this);
    if (worldPositionStays) {
        setPosition(wp);
        setRotation(wr);
        Vec3 ps = p ? p->lossyScale() : Vec3(1.f);
        // World scale 6 under a parent of 2 becomes 3; under a parent of 0 it stays 6.
        auto safeDiv = [](float a, float b) { return b == 0.f ? a : a / b; };
        localScale_ = {safeDiv(ws.x, ps.x), safeDiv(ws.y, ps.y), safeDiv(ws.z, ps.z)};
    }
    world().reparented(*this, old);
}

size_t Transform::siblingIndex() const {
    const auto& sib = parent_ ? parent_->children_ : world().roots();
    auto it = std::find(sib.begin(), sib.end(), this);
    return it == sib.end() ? 0 : size_t(it - sib.begin());
}

void Transform::setSiblingIndex(size_t i) {
    if (!parent_) return;  // roots keep creation order
    auto& sib = parent_->children_;
    sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
    // The index counts after removal: moving A to 2 in A, B, C gives B, C, A. Larger values mean
    // the end.
    sib.insert(sib.begin() + std::min(i, sib.size()), this);
}

Transform* Transform::find(std::string_view path) const {
    const Transform* cur = this;
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view seg = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        // Empty segments are skipped, so "/Body//Light" reads as "Body/Light", and an empty path
        // gives this transform.
        if (seg.empty() || seg == ".") continue;
        const Transform* next = nullptr;
        for (Transform* c : cur->children_)
            if (c->gameObject().name() == seg) {
                // The first child of that name wins with no going back: a second "Body" is not
                // tried when the first lacks "Light".
                next = c;
                break;
            }
        if (!next) return nullptr;
        cur = next;
    }
    return const_cast<Transform*>(cur);
}

Transform* Transform::root() {
    Transform* t = this;
    while (t->parent_) t = t->parent_;
    return t;
}

bool Transform::isChildOf(const Transform& other) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == &other) return true;
    return false;
}

}  // namespace engine
