#pragma once
// Internal to the renderer and the drivers: PNG writing and the per-world queue of captures
// asked for through the platform kit's ScreenCapture (engine/platform/screen_capture.h). A
// renderer registers itself as that kit's backend; requests are written after the frame has
// been drawn.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/world.h"

namespace engine {

// True for a plain file name: 1..128 characters of letters, digits, '-', '_', '.', ' ', not
// starting with a dot and without "..", so it cannot name a folder or leave one.
bool isPlainFileName(const std::string& name);

// Writes RGBA8 pixels (rows top to bottom) as a PNG, creating missing parent folders.
bool writePng(const std::string& path, const std::vector<uint8_t>& rgba, int width, int height,
              std::string* error = nullptr);

// Captures waiting for the end of this frame's drawing.
class ScreenCaptureQueue : public System {
public:
    explicit ScreenCaptureQueue(World&) {}
    void add(std::string path) { pending_.push_back(std::move(path)); }
    std::vector<std::string> take() { return std::exchange(pending_, {}); }
    void endFrame(World&) override;

private:
    std::vector<std::string> pending_;
};

// Makes the renderer of the running world the capture backend; undone by the destructor of
// the returned token's owner (the renderer) via releaseCaptureBackend.
void installCaptureBackend(const void* owner);
void releaseCaptureBackend(const void* owner);

}  // namespace engine
