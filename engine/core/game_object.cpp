/*
 * Builds a scene object around its transform and passes active changes and new components on to
 * its World.
 */
#include "engine/core/game_object.h"

#include "engine/core/world.h"

namespace engine {

GameObject::GameObject(World& w, std::string name) : world_(&w), name_(std::move(name)) {
    auto t = std::make_unique<Transform>();
    transform_ = t.get();
    t->owner_ = this;
    t->created_ = true;
    // Stored directly, not through attach, so the transform is not registered here.
    components_.push_back(std::move(t));
}

GameObject::~GameObject() = default;

void GameObject::setLayer(int l) {
    const int layer = l < 0 ? 0 : (l > 31 ? 31 : l);
    if (layer == layer_) return;
    layer_ = layer;
    transform_->touch();  // what keeps a copy by layer (the physics) looks again
}

// Only the root's flag counts.
bool GameObject::isSurvivor() const {
    const Transform* t = transform_;
    while (t->parent()) t = t->parent();
    return t->gameObject().survivor_;
}

void GameObject::setActive(bool on) { world_->setActive(*this, on); }

Component& GameObject::attach(std::unique_ptr<Component> c) {
    Component& ref = *c;
    // Set before registering, as onCreate may run there and look up sibling components through its
    // owner.
    ref.owner_ = this;
    components_.push_back(std::move(c));
    world_->registerComponent(ref);
    return ref;
}

}  // namespace engine
