/*
 * Describes the render components to the type registry, so that they can be reached by name. Each
 * chain binds names to member pointers: field for plain data, property for a getter with an
 * optional setter, and method for calls.
 */
#include "engine/render/render_types.h"

#include "engine/data/reflect.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/line_renderer.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_emitter.h"
#include "engine/render/render_settings.h"
#include "engine/render/static_mesh_batch.h"

namespace engine {


// The strings are the outside names and are independent of the C++ ones, so renaming a member only
// needs its pointer changed here, while changing a string breaks whatever refers to it.
void registerRenderTypes() {
    registerMaterialLoader();
    auto& r = TypeRegistry::instance();
    // Cameras draw in ascending depth. A mesh is seen when cullingMask has the bit 1 << layer of
    // its object, so layer 3 needs bit value 8.
    r.add<Camera>("Camera")
        .field("fieldOfView", &Camera::fieldOfView)
        .field("nearClip", &Camera::nearClip)
        .field("farClip", &Camera::farClip)
        .field("clearMode", &Camera::clearMode)
        .field("clearColor", &Camera::clearColor)
        .field("depth", &Camera::depth)
        .field("cullingMask", &Camera::cullingMask)
        .property("enabled", &Component::enabled, &Component::setEnabled);
    // The scene pass takes the brightest directional light as the sun and skips point lights whose
    // range is not above zero.
    r.add<Light>("Light")
        .field("lightType", &Light::type)  // "type" names the component in data files
        .field("color", &Light::color)
        .field("intensity", &Light::intensity)
        .field("range", &Light::range)
        .property("enabled", &Component::enabled, &Component::setEnabled);
    // A material's texture replaces the one set here, but its colour multiplies this colour: 0.5
    // with 0.5 draws as 0.25.
    r.add<MeshRenderer>("MeshRenderer")
        .field("mesh", &MeshRenderer::mesh)
        .field("color", &MeshRenderer::color)
        .field("material", &MeshRenderer::material)
        .field("texture", &MeshRenderer::texture)
        .field("unlit", &MeshRenderer::unlit)
        .property("enabled", &Component::enabled, &Component::setEnabled);
    // mergedCount passes nullptr as its setter because it is a result to read, not a setting.
    r.add<StaticMeshBatch>("StaticMeshBatch")
        .field("occlusion", &StaticMeshBatch::occlusion)
        .field("occlusionRadius", &StaticMeshBatch::occlusionRadius)
        .property("mergedCount", &StaticMeshBatch::mergedCount, nullptr);
    // emitOnStart is read once, in onStart, so later changes have no effect. Lowering maxParticles
    // removes no living particle; it only stops new ones until enough have died.
    r.add<ParticleEmitter>("ParticleEmitter")
        .field("color", &ParticleEmitter::color)
        .field("endColor", &ParticleEmitter::endColor)
        .field("lifetime", &ParticleEmitter::lifetime)
        .field("speed", &ParticleEmitter::speed)
        .field("size", &ParticleEmitter::size)
        .field("endSize", &ParticleEmitter::endSize)
        .field("gravity", &ParticleEmitter::gravity)
        .field("spread", &ParticleEmitter::spread)
        .field("rate", &ParticleEmitter::rate)
        .field("emitOnStart", &ParticleEmitter::emitOnStart)
        .field("additive", &ParticleEmitter::additive)
        .field("maxParticles", &ParticleEmitter::maxParticles)
        .property("aliveCount", &ParticleEmitter::aliveCount, nullptr)
        .method("Emit", &ParticleEmitter::emit)
        .method("Clear", &ParticleEmitter::clear);
    r.add<LineRenderer>("LineRenderer")
        .field("positions", &LineRenderer::positions)
        .field("width", &LineRenderer::width)
        .field("color", &LineRenderer::color)
        .field("useWorldSpace", &LineRenderer::useWorldSpace)
        .property("enabled", &Component::enabled, &Component::setEnabled);
    // With fog on, the sky takes fogColor at the horizon and horizonColor is not used.
    r.add<RenderSettings>("RenderSettings")
        .field("ambientColor", &RenderSettings::ambientColor)
        .field("ambientGroundColor", &RenderSettings::ambientGroundColor)
        .field("fog", &RenderSettings::fog)
        .field("fogMode", &RenderSettings::fogMode)
        .field("fogColor", &RenderSettings::fogColor)
        .field("fogDensity", &RenderSettings::fogDensity)
        .field("fogStart", &RenderSettings::fogStart)
        .field("fogEnd", &RenderSettings::fogEnd)
        .field("skyColor", &RenderSettings::skyColor)
        .field("horizonColor", &RenderSettings::horizonColor);
}

}  // namespace engine
