#pragma once
// Lines drawn as camera-facing strips of constant width: a LineRenderer draws its polyline
// every frame; tracers (bullet trails) are short-lived segments added from code.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/world.h"

namespace engine {

class LineRenderer : public Component {
public:
    std::vector<Vec3> positions;  // at least two points draw anything
    float width = 0.05f;          // metres
    Color color = Color::white();
    bool useWorldSpace = true;    // false: positions are in this object's local space
};

// The tracers alive in a world. Segments fade out over their duration (scaled time).
class Tracers : public System {
public:
    explicit Tracers(World& w) {}
    struct Segment {
        Vec3 from, to;
        Color color;
        float width;
        float duration;
        float age = 0;
    };
    void add(const Vec3& from, const Vec3& to, Color color = Color::yellow(), float width = 0.02f, float duration = 0.08f);
    const std::vector<Segment>& segments() const { return segments_; }
    void endFrame(World& w) override;

private:
    std::vector<Segment> segments_;
};

// Adds a tracer to the running world.
void drawTracer(const Vec3& from, const Vec3& to, Color color = Color::yellow(), float width = 0.02f, float duration = 0.08f);

}  // namespace engine
