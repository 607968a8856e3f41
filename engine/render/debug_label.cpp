/*
 * Queues labels in the current world's DebugLabels system, which silently drops further ones once
 * 1024 are waiting in a frame.
 */
#include "engine/render/debug_label.h"

namespace engine {

void DebugLabels::add(Label l) {
    if (labels_.size() < 1024) labels_.push_back(std::move(l));
}

void Debug::label(const Rect& r, const std::string& text, const LabelStyle& style) {
    World::current().system<DebugLabels>().add({r, text, style});
}

}  // namespace engine
