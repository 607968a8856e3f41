#include "engine/render/shaders.h"

namespace engine::shaders {

// Lit meshes, textured from a layer of a texture array (a merged block's parts each name their
// own): one directional light (with its shadow when SHADOW_TAPS is 1, 4 or 9), up to 8
// point lights, ambient light from the sky above and the ground below (less in baked corners),
// distance fog. Lighting is in linear light, with sRGB taken as a gamma of 2 (cheap on phones
// and software drivers alike): uniforms arrive linear, vertex and texture colours are squared
// here, the result goes back through a square root.
const char* const kMeshVertex = R"(
#ifndef SHADOW_TAPS
#define SHADOW_TAPS 0
#endif
layout(location = 0) in vec3 a_pos;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec4 a_surface;  // uv, occlusion, texture layer
layout(location = 3) in vec4 a_color;
uniform mat4 u_model;
uniform mat4 u_viewProj;
uniform mat3 u_normalMat;
out vec3 v_world;
out vec3 v_normal;
out vec3 v_uvOcclusion;  // uv, occlusion
out vec4 v_color;
flat out float v_layer;
#if SHADOW_TAPS > 0
uniform mat4 u_shadowMatrix;  // world to shadow map (uv, depth): affine, so it interpolates
uniform vec4 u_shadowParams;  // texel size in uv, normal offset in metres, fade start, fade end
out vec3 v_shadow;
#endif
void main() {
    vec4 w = u_model * vec4(a_pos, 1.0);
    v_world = w.xyz;
    v_normal = u_normalMat * a_normal;
#if SHADOW_TAPS > 0
    v_shadow = (u_shadowMatrix * vec4(w.xyz + normalize(v_normal) * u_shadowParams.y, 1.0)).xyz;
#endif
    v_uvOcclusion = a_surface.xyz;
    v_color = vec4(a_color.rgb * a_color.rgb, a_color.a);  // linear, as u_color
    v_layer = a_surface.w;
    gl_Position = u_viewProj * w;
}
)";

const char* const kMeshFragment = R"(
#ifndef SHADOW_TAPS
#define SHADOW_TAPS 0
#endif
in vec3 v_world;
in vec3 v_normal;
in vec3 v_uvOcclusion;
in vec4 v_color;
flat in float v_layer;        // the layer of u_tex this part reads
uniform vec4 u_color;         // linear
uniform sampler2DArray u_tex;
uniform vec4 u_uvTransform;  // uv * xy + zw
uniform int u_unlit;
uniform vec3 u_ambientSky;     // linear, from above
uniform vec3 u_ambientGround;  // linear, from below
uniform vec3 u_sunDir;     // direction the light travels
uniform vec3 u_sunColor;   // linear; zero: no directional light
uniform int u_pointCount;
uniform vec4 u_pointPosRange[8];
uniform vec3 u_pointColor[8];
uniform vec3 u_cameraPos;
uniform int u_fogMode;     // -1 none, 0 linear, 1 exp, 2 exp2
uniform vec3 u_fogColor;   // linear
uniform vec3 u_fogParams;  // density, start, end
#if SHADOW_TAPS > 0
uniform sampler2DShadow u_shadow;
uniform vec4 u_shadowParams;  // texel size in uv, normal offset in metres, fade start, fade end
in vec3 v_shadow;
float sunShadow() {
    vec3 s = v_shadow;
    if (s.x <= 0.0 || s.x >= 1.0 || s.y <= 0.0 || s.y >= 1.0 || s.z >= 1.0) return 1.0;
    float t = u_shadowParams.x;
    float lit = 0.0;
#if SHADOW_TAPS == 1
    lit = texture(u_shadow, s);  // the lookup itself blends the four nearest comparisons
#elif SHADOW_TAPS == 4
    lit += texture(u_shadow, vec3(s.xy + vec2(-0.5, -0.5) * t, s.z));
    lit += texture(u_shadow, vec3(s.xy + vec2(0.5, -0.5) * t, s.z));
    lit += texture(u_shadow, vec3(s.xy + vec2(-0.5, 0.5) * t, s.z));
    lit += texture(u_shadow, vec3(s.xy + vec2(0.5, 0.5) * t, s.z));
    lit *= 0.25;
#else
    for (int y = -1; y <= 1; ++y)
        for (int x = -1; x <= 1; ++x) lit += texture(u_shadow, vec3(s.xy + vec2(float(x), float(y)) * t, s.z));
    lit *= 1.0 / 9.0;
#endif
    float fade = smoothstep(u_shadowParams.z, u_shadowParams.w, length(v_world - u_cameraPos));
    return mix(lit, 1.0, fade);
}
#endif
layout(location = 0) out vec4 o_color;
void main() {
    vec2 uv = v_uvOcclusion.xy * u_uvTransform.xy + u_uvTransform.zw;
    float v_occlusion = v_uvOcclusion.z;
    vec4 tex = texture(u_tex, vec3(uv.x, 1.0 - uv.y, v_layer));
    vec4 tint = u_color * v_color;
    vec3 rgb = tint.rgb * tex.rgb * tex.rgb;
    float alpha = tint.a * tex.a;
    if (u_unlit == 0) {
        vec3 n = normalize(v_normal);
        vec3 light = mix(u_ambientGround, u_ambientSky, 0.5 + 0.5 * n.y) * v_occlusion;
        float sun = max(dot(n, -u_sunDir), 0.0);
#if SHADOW_TAPS > 0
        if (sun > 0.0) sun *= sunShadow();
#endif
        float direct = 0.5 + 0.5 * v_occlusion;  // corners stay a little darker in sunlight too
        light += u_sunColor * sun * direct;
        for (int i = 0; i < 8; ++i) {
            if (i >= u_pointCount) break;
            vec3 d = u_pointPosRange[i].xyz - v_world;
            float dist = length(d);
            float fall = clamp(1.0 - dist / u_pointPosRange[i].w, 0.0, 1.0);
            light += u_pointColor[i] * fall * fall * max(dot(n, d / max(dist, 1e-4)), 0.0) * direct;
        }
        rgb *= light;
        if (u_fogMode >= 0) {
            float dist = length(v_world - u_cameraPos);
            float f = 1.0;
            if (u_fogMode == 0) f = clamp((u_fogParams.z - dist) / max(u_fogParams.z - u_fogParams.y, 1e-4), 0.0, 1.0);
            else if (u_fogMode == 1) f = exp(-u_fogParams.x * dist);
            else f = exp(-(u_fogParams.x * dist) * (u_fogParams.x * dist));
            rgb = mix(u_fogColor, rgb, f);
        }
    }
    o_color = vec4(sqrt(max(rgb, vec3(0.0))), alpha);
}
)";

// The shadow pass: depth only, from the sun.
const char* const kDepthVertex = R"(
layout(location = 0) in vec3 a_pos;
uniform mat4 u_model;
uniform mat4 u_viewProj;
void main() { gl_Position = u_viewProj * (u_model * vec4(a_pos, 1.0)); }
)";

const char* const kDepthFragment = R"(
void main() {}
)";

// A full-screen triangle shading the sky from the view ray: a gradient from the horizon (the
// fog's colour when there is fog, so distant geometry melts into it) up to the zenith, and the
// sun's disc with its glow.
const char* const kSkyVertex = R"(
out vec2 v_ndc;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
    v_ndc = p;
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

const char* const kSkyFragment = R"(
in vec2 v_ndc;
uniform mat4 u_invViewProj;
uniform vec3 u_sky;
uniform vec3 u_horizon;
uniform vec3 u_toSun;     // unit vector towards the sun
uniform vec3 u_sunColor;  // zero: no sun
layout(location = 0) out vec4 o_color;
void main() {
    vec4 a = u_invViewProj * vec4(v_ndc, -1.0, 1.0);
    vec4 b = u_invViewProj * vec4(v_ndc, 1.0, 1.0);
    vec3 dir = normalize(b.xyz / b.w - a.xyz / a.w);
    vec3 c = mix(u_horizon, u_sky, smoothstep(0.0, 0.4, dir.y));  // a band of haze, then the sky
    float d = max(dot(dir, u_toSun), 0.0);
    if (d > 0.5 && dir.y > -0.02) {  // near the sun, above the horizon: its glow and disc
        float d4 = d * d * d * d, d16 = d4 * d4 * d4 * d4, d128 = d16 * d16 * d16 * d16 * d16 * d16 * d16 * d16;
        float up = clamp(dir.y * 50.0 + 1.0, 0.0, 1.0);
        c += u_sunColor * (0.25 * d4 * d4 * d4 + 0.35 * d128 * d16 * d16 * d4) * up;
        c = mix(c, vec3(1.0, 0.97, 0.88), smoothstep(0.99965, 0.99985, d) * up);
    }
    o_color = vec4(min(c, vec3(1.0)), 1.0);
}
)";

// Particles, lines and tracers: world-space quads built on the CPU.
// Each reads the scene's depth (the frame's depth texture, not attached while they draw): they
// hide behind geometry themselves and fade out where they come near it (`u_softness` metres),
// so fire and smoke are not cut flat by the ground.
const char* const kFxVertex = R"(
layout(location = 0) in vec3 a_pos;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_color;
uniform mat4 u_viewProj;
out vec2 v_uv;
out vec4 v_color;
void main() {
    v_uv = a_uv;
    v_color = a_color;
    gl_Position = u_viewProj * vec4(a_pos, 1.0);
}
)";

const char* const kFxFragment = R"(
in vec2 v_uv;
in vec4 v_color;
uniform int u_round;
uniform sampler2D u_depth;
uniform vec2 u_nearFar;
uniform float u_softness;
layout(location = 0) out vec4 o_color;
float viewDepth(float d) {
    float n = u_nearFar.x, f = u_nearFar.y;
    return 2.0 * n * f / (f + n - (d * 2.0 - 1.0) * (f - n));
}
void main() {
    float scene = viewDepth(texelFetch(u_depth, ivec2(gl_FragCoord.xy), 0).r);
    float gap = scene - viewDepth(gl_FragCoord.z);
    if (gap <= 0.0) discard;
    float a = v_color.a * clamp(gap / u_softness, 0.0, 1.0);
    if (u_round != 0) a *= 1.0 - smoothstep(0.4, 1.0, length(v_uv * 2.0 - 1.0));
    o_color = vec4(v_color.rgb, a);
}
)";

// UI: screen-pixel quads (origin bottom-left), textured and tinted.
const char* const kUiVertex = R"(
layout(location = 0) in vec2 a_pos;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_color;
uniform vec2 u_screen;
out vec2 v_uv;
out vec4 v_color;
void main() {
    v_uv = a_uv;
    v_color = a_color;
    gl_Position = vec4(a_pos / u_screen * 2.0 - 1.0, 0.0, 1.0);
}
)";

const char* const kUiFragment = R"(
in vec2 v_uv;
in vec4 v_color;
uniform sampler2D u_tex;
layout(location = 0) out vec4 o_color;
void main() {
    o_color = texture(u_tex, v_uv) * v_color;
}
)";

}  // namespace engine::shaders
