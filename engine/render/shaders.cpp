#include "engine/render/shaders.h"

namespace engine::shaders {

// Lit meshes: one directional light, up to 8 point lights, ambient, distance fog.
const char* const kMeshVertex = R"(
layout(location = 0) in vec3 a_pos;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec2 a_uv;
layout(location = 3) in vec4 a_color;
uniform mat4 u_model;
uniform mat4 u_viewProj;
uniform mat3 u_normalMat;
out vec3 v_world;
out vec3 v_normal;
out vec2 v_uv;
out vec4 v_color;
void main() {
    vec4 w = u_model * vec4(a_pos, 1.0);
    v_world = w.xyz;
    v_normal = u_normalMat * a_normal;
    v_uv = a_uv;
    v_color = a_color;
    gl_Position = u_viewProj * w;
}
)";

const char* const kMeshFragment = R"(
in vec3 v_world;
in vec3 v_normal;
in vec2 v_uv;
in vec4 v_color;
uniform vec4 u_color;
uniform sampler2D u_tex;
uniform int u_unlit;
uniform vec3 u_ambient;
uniform vec3 u_sunDir;     // direction the light travels
uniform vec3 u_sunColor;   // zero: no directional light
uniform int u_pointCount;
uniform vec4 u_pointPosRange[8];
uniform vec3 u_pointColor[8];
uniform vec3 u_cameraPos;
uniform int u_fogMode;     // -1 none, 0 linear, 1 exp, 2 exp2
uniform vec3 u_fogColor;
uniform vec3 u_fogParams;  // density, start, end
layout(location = 0) out vec4 o_color;
void main() {
    vec4 base = u_color * v_color * texture(u_tex, vec2(v_uv.x, 1.0 - v_uv.y));
    vec3 rgb = base.rgb;
    if (u_unlit == 0) {
        vec3 n = normalize(v_normal);
        vec3 light = u_ambient + u_sunColor * max(dot(n, -u_sunDir), 0.0);
        for (int i = 0; i < 8; ++i) {
            if (i >= u_pointCount) break;
            vec3 d = u_pointPosRange[i].xyz - v_world;
            float dist = length(d);
            float fall = clamp(1.0 - dist / u_pointPosRange[i].w, 0.0, 1.0);
            light += u_pointColor[i] * fall * fall * max(dot(n, d / max(dist, 1e-4)), 0.0);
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
    o_color = vec4(rgb, base.a);
}
)";

// A full-screen triangle shading a vertical gradient from the view ray.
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
layout(location = 0) out vec4 o_color;
void main() {
    vec4 a = u_invViewProj * vec4(v_ndc, -1.0, 1.0);
    vec4 b = u_invViewProj * vec4(v_ndc, 1.0, 1.0);
    vec3 dir = normalize(b.xyz / b.w - a.xyz / a.w);
    float t = clamp(dir.y, 0.0, 1.0);
    o_color = vec4(mix(u_horizon, u_sky, sqrt(t)), 1.0);
}
)";

// Particles, lines and tracers: world-space quads built on the CPU.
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
layout(location = 0) out vec4 o_color;
void main() {
    float a = v_color.a;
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
