#pragma once
// PlayerFootsteps: the player's steps, sounding like the ground under the feet. While the
// walker is grounded and moving, a step plays every walk, sprint or crouch period (the first a
// moment after setting off); landing from a jump or a fall plays one at once, louder.
//
// The surface under the player: a ray down from the body finds the ground collider; the
// material of that collider's own renderer names the surface (a crate, a wooden deck, a metal
// roof). A bare collider (the town's ground) is covered by thin renderers without colliders
// (streets, pavement, lawns): the highest of them whose box holds the point and whose top lies
// at the point names it. A material no surface lists, or no ground at all, sounds like
// `defaultSurface`.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/data/reflect.h"

namespace engine {
class AudioClip;
class AudioSource;
class Material;
}  // namespace engine

namespace game {

// One kind of ground: the materials that look like it and the steps that sound like it.
struct FootstepSurface {
    std::string name;                                          // "asphalt", "grass", ...
    std::vector<std::shared_ptr<engine::Material>> materials;
    std::vector<std::shared_ptr<engine::AudioClip>> steps;     // one picked at random per step
};

class PlayerFootsteps : public engine::Component {
public:
    engine::Handle<engine::AudioSource> footstepsFx;  // plays the steps (2D)
    std::vector<FootstepSurface> surfaces;
    std::string defaultSurface;                       // a surface's name
    float walkStepTime = 0.5f;                        // seconds between steps
    float sprintStepTime = 0.34f;
    float crouchStepTime = 0.7f;
    float walkVolume = 0.5f;
    float sprintVolume = 0.7f;
    float crouchVolume = 0.25f;
    float landVolume = 0.85f;
    float minLandFall = 0.4f;                         // metres of fall that sound a landing
    float firstStepDelay = 0.15f;                     // seconds from setting off to the first step

    // --- state ---
    std::string surface;                              // the surface of the last step
    float stepTimer = 0;                              // seconds to the next step while moving

    // The surface a step at the ground below `from` (a point inside the body) sounds like: its
    // index in `surfaces`, or the default's (-1 when that names none either).
    int SurfaceBelow(const engine::Vec3& from);
    // Plays one step on the surface below the player at `volume`.
    void Step(float volume);

protected:
    void onCreate() override;
    void onTick() override;

private:
    struct Cover {  // a thin renderer without a collider, laid over bare ground
        engine::Handle<engine::GameObject> object;
        engine::Vec3 min, max;
        int surface;
    };
    int surfaceOf(const std::shared_ptr<engine::Material>& m) const;
    int defaultIndex() const;
    void gatherCovers();
    std::vector<Cover> covers_;
    bool coversGathered_ = false;
    bool airborne_ = false;
    float fallPeak_ = 0;
};

void registerPlayerFootstepsTypes();

}  // namespace game

namespace engine {
// A surface in data: {"name", "materials": [material paths], "steps": [clip paths]}.
template <>
struct Codec<game::FootstepSurface> {
    static bool read(const Json& j, game::FootstepSurface& out, FieldContext& c);
    static void write(const game::FootstepSurface& v, Json& j);
};
}  // namespace engine
