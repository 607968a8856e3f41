// Lines, tracers and particles of one camera: camera-facing quads built on the CPU into one
// stream, drawn through the colour-only framebuffer while the shader reads the scene's depth
// (soft particles). Lines solid, particles round; alpha-blended ones first, then additive.
#include "engine/render/gl.h"

#include "engine/core/game_object.h"
#include "engine/render/camera.h"
#include "engine/render/line_renderer.h"
#include "engine/render/mesh.h"
#include "engine/render/particle_emitter.h"
#include "engine/render/renderer_impl.h"

namespace engine {

namespace {

// How near (metres) to geometry particles start to fade, and lines and tracers.
constexpr float kParticleSoftness = 0.5f;
// Far smaller than for particles, so a line keeps its strength until it almost touches a surface.
constexpr float kLineSoftness = 0.02f;

// Camera-facing quad strip between two points.
void addSegment(std::vector<FxVertex>& out, Vec3 a, Vec3 b, float width, uint32_t color, const Vec3& eye) {
    // The side vector is perpendicular both to the segment and to the direction from its middle to
    // the eye, which turns the strip's flat face to the camera.
    Vec3 dir = b - a;
    Vec3 side = glm::cross(dir, eye - (a + b) * 0.5f);
    float len = glm::length(side);
    // The cross product vanishes for a segment of no length or one pointing straight at the eye;
    // there is no side to widen then, and dividing by len would fail.
    if (len < 1e-6f) return;
    // Scales side to half the width: for width 0.2 and len 4 the factor is 0.025, giving 0.1 to
    // each side.
    side *= 0.5f * width / len;
    FxVertex v[4] = {{a - side, {0, 0}, color}, {a + side, {1, 0}, color}, {b + side, {1, 1}, color}, {b - side, {0, 1}, color}};
    out.insert(out.end(), {v[0], v[1], v[2], v[0], v[2], v[3]});
}

}  // namespace

// Builds the stream in the order drawEffects cuts it up: lines, alpha-blended particles, tracers,
// additive particles. The counts are taken at the moments when one group ends, so moving a loop
// means moving its count.
void Renderer::Impl::planEffects(const Camera& cam, CameraView& view) {
    std::vector<FxVertex>& fx = view.fx;
    // Collects the additive part separately, since emitters of both kinds come mixed. Being
    // static, it keeps its capacity between calls, so it must be cleared each time.
    static thread_local std::vector<FxVertex> fxAdd;
    fx.clear();
    fxAdd.clear();
    Vec3 eye = cam.transform().position();
    for (LineRenderer* l : world.findComponents<LineRenderer>()) {
        if (!l->enabled() || !(cam.cullingMask & (1u << l->gameObject().layer())) || l->positions.size() < 2) continue;
        uint32_t c = packColor(l->color);
        Mat4 m = l->useWorldSpace ? Mat4(1.f) : l->transform().localToWorld();
        // Points are transformed before the strip is built, so an object's scale moves them but
        // does not change the line's width.
        for (size_t i = 0; i + 1 < l->positions.size(); ++i)
            addSegment(fx, Vec3(m * Vec4(l->positions[i], 1)), Vec3(m * Vec4(l->positions[i + 1], 1)), l->width, c, eye);
    }
    if (const Tracers* tracers = world.findSystem<Tracers>())
        for (const auto& s : tracers->segments()) {
            Color c = s.color;
            // Fades linearly with age: at 0.5 of a duration of 2, three quarters of the alpha
            // remain. A duration of zero skips the division and keeps the full alpha.
            c.a *= s.duration > 0 ? 1.f - s.age / s.duration : 1.f;
            addSegment(fxAdd, s.from, s.to, s.width, packColor(c), eye);
        }
    view.lineVerts = fx.size();
    view.tracerVerts = fxAdd.size();  // tracers lead the additive part, as solid strips
    // Particles use the camera's own axes, so their quads lie parallel to the screen, unlike
    // strips, which turn towards the eye.
    Vec3 camRight = cam.transform().right(), camUp = cam.transform().up();
    for (ParticleEmitter* e : world.findComponents<ParticleEmitter>()) {
        if (!e->enabled() || e->particles().empty() || !(cam.cullingMask & (1u << e->gameObject().layer()))) continue;
        auto& out = e->additive ? fxAdd : fx;
        for (const auto& p : e->particles()) {
            float t = math::clamp01(p.age / p.life);
            uint32_t c = packColor(math::lerp(e->color, e->endColor, t));
            float half = 0.5f * math::lerpUnclamped(e->size, e->endSize, t);
            Vec3 r = camRight * half, u = camUp * half;
            FxVertex v[4] = {{p.position - r - u, {0, 0}, c}, {p.position + r - u, {1, 0}, c},
                             {p.position + r + u, {1, 1}, c}, {p.position - r + u, {0, 1}, c}};
            out.insert(out.end(), {v[0], v[1], v[2], v[0], v[2], v[3]});
        }
    }
    view.alphaVerts = fx.size();
    // With 12 line, 18 alpha particle, 6 tracer and 24 additive particle vertices, lineVerts is
    // 12, alphaVerts 30 and tracerVerts 6, and the runs start at 0, 12, 30 and 36.
    fx.insert(fx.end(), fxAdd.begin(), fxAdd.end());
}

void Renderer::Impl::drawEffects(const CameraView& view) {
    const std::vector<FxVertex>& fx = view.fx;
    if (fx.empty()) return;

    // The depth is read, not attached: the shader does the depth test itself.
    glBindFramebuffer(GL_FRAMEBUFFER, frame.colorOnly);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    glUseProgram(fxProg);
    glUniformMatrix4fv(fu.viewProj, 1, GL_FALSE, &view.viewProj[0][0]);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, frame.depthTexture);
    glUniform1i(fu.depth, 1);
    glActiveTexture(GL_TEXTURE0);
    // Keeps near above zero and far beyond near whatever the camera holds: near 0.3 with far 0.1
    // sends a far of 0.3013.
    float n = view.nearClip > 1e-4f ? view.nearClip : 1e-4f;
    glUniform2f(fu.nearFar, n, view.farClip > n * 1.001f ? view.farClip : n * 1.001f + 1e-3f);
    fxStream.upload(fx.data(), fx.size() * sizeof(FxVertex));
    fxStream.bind();
    // All the runs share the one upload and differ only in range, shape and softness; an empty run
    // costs no draw call.
    auto run = [&](size_t first, size_t count, bool round) {
        if (!count) return;
        glUniform1i(fu.round, round ? 1 : 0);
        glUniform1f(fu.softness, round ? kParticleSoftness : kLineSoftness);
        glDrawArrays(GL_TRIANGLES, GLint(first), GLsizei(count));
        ++stats.drawCalls;
    };
    // Alpha has its own factors so the target's alpha builds up as coverage, instead of the source
    // alpha being multiplied by itself.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    run(0, view.lineVerts, false);
    run(view.lineVerts, view.alphaVerts - view.lineVerts, true);
    // Additive results do not depend on drawing order, so these runs need no sorting among
    // themselves.
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    run(view.alphaVerts, view.tracerVerts, false);
    run(view.alphaVerts + view.tracerVerts, fx.size() - view.alphaVerts - view.tracerVerts, true);
    glActiveTexture(GL_TEXTURE1);
    // Unbinds the depth texture before frame.fbo returns, so it is not left bound for reading
    // while later passes draw there.
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindFramebuffer(GL_FRAMEBUFFER, frame.fbo);
    glEnable(GL_DEPTH_TEST);
}

}  // namespace engine
