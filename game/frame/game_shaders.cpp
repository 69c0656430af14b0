// The game's own shaders, registered with the engine at start-up: the outlined blocks of
// the museum, the dissolve of a reported painting and the mask of the shape fill. The
// bodies are GLSL written once for GLSL 3.30 core and GLSL ES 3.00 (the engine prepends the
// version, inputs and property uniforms; see engine/render/shader.h). No GL here.
#include "game/frame/game_shaders.h"

#include <utility>

#include "engine/render/shader.h"

namespace game {

namespace {

// Edges are found from the object-space position scaled to world units, so one unit cube
// mesh serves blocks of every size with outlines of the same world width.
constexpr const char* OUTLINE_FRAGMENT = R"(
in vec2 v_UV;
in vec4 v_Color;
in vec3 v_Local;
in vec3 v_Normal;
void main() {
    vec3 s = max(abs(_WorldScale.xyz), vec3(1e-4));
    vec3 p = v_Local * s;
    vec3 d = 0.5 * s - abs(p);
    vec3 n = abs(v_Normal);
    float edge;
    if (n.x >= n.y && n.x >= n.z) edge = min(d.y, d.z);
    else if (n.y >= n.z) edge = min(d.x, d.z);
    else edge = min(d.x, d.y);
    float aa = max(fwidth(edge), 1e-5);
    float t = 1.0 - smoothstep(_Outline_Width - aa, _Outline_Width + aa, edge);
    o_Color = mix(_Color, _Outline_Color, t);
}
)";

// Value noise in four octaves, normalised to 0..1. The threshold sweeps slightly past both
// ends so that -1 shows only the main texture and 1 only the one beneath.
constexpr const char* DISSOLVE_FRAGMENT = R"(
in vec2 v_UV;
in vec4 v_Color;
in vec3 v_Local;
in vec3 v_Normal;
float Hash(vec2 p) {
    p = fract(p * vec2(123.34, 456.21));
    p += dot(p, p + 45.32);
    return fract(p.x * p.y);
}
float ValueNoise(vec2 p) {
    vec2 i = floor(p);
    vec2 f = fract(p);
    vec2 u = f * f * (3.0 - 2.0 * f);
    float a = Hash(i);
    float b = Hash(i + vec2(1.0, 0.0));
    float c = Hash(i + vec2(0.0, 1.0));
    float d = Hash(i + vec2(1.0, 1.0));
    return mix(mix(a, b, u.x), mix(c, d, u.x), u.y);
}
void main() {
    vec2 q = v_UV * _NoiseScale;
    float n = 0.5 * ValueNoise(q) + 0.25 * ValueNoise(q * 2.0) + 0.125 * ValueNoise(q * 4.0)
            + 0.0625 * ValueNoise(q * 8.0);
    n /= 0.9375;
    float t = clamp((_DissolveAmount + 1.0) * 0.5, 0.0, 1.0);
    float e = 0.05;
    float k = t * (1.0 + e) - e;
    float keep = smoothstep(k, k + e, n);
    vec4 top = texture(_MainTex, v_UV) * _Color * v_Color;
    vec4 under = texture(_UnderTex, v_UV) * v_Color;
    float band = keep * (1.0 - keep) * 4.0;
    vec4 c = mix(under, top, keep);
    o_Color = vec4(mix(c.rgb, _EdgeColor.rgb, band * _EdgeColor.a), c.a);
}
)";

// A pattern pixel is ink when its alpha is not zero; _Invert swaps ink and gap.
constexpr const char* SHAPE_FILL_FRAGMENT = R"(
in vec2 v_UV;
in vec4 v_Color;
in vec3 v_Local;
in vec3 v_Normal;
void main() {
    if (_MainTex_Present > 0.5) {
        float ink = texture(_MainTex, v_UV).a > (0.5 / 255.0) ? 1.0 : 0.0;
        if (_Invert > 0.5) ink = 1.0 - ink;
        if (ink < 0.5) discard;
    }
    o_Color = _Color;
}
)";

engine::ShaderProperty ColorProp(const char* n, float r, float g, float b, float a) {
    return {n, engine::ShaderPropertyType::Color, {r, g, b, a}};
}
engine::ShaderProperty FloatProp(const char* n, float v) { return {n, engine::ShaderPropertyType::Float, {v, 0, 0, 0}}; }
engine::ShaderProperty TexProp(const char* n) { return {n, engine::ShaderPropertyType::Texture, {1, 1, 1, 1}}; }
engine::ShaderProperty VecProp(const char* n, float x, float y, float z, float w) {
    return {n, engine::ShaderPropertyType::Vector, {x, y, z, w}};
}

}  // namespace

void RegisterGameShaders() {
    engine::Shader::Definition outline;
    outline.name = "Custom/SimpleOutline";
    outline.properties = {ColorProp("_Color", 0.9215686f, 0.9215686f, 0.9215686f, 1),
                          ColorProp("_Outline_Color", 0, 0, 0, 1), FloatProp("_Outline_Width", 0.045f),
                          VecProp("_WorldScale", 1, 1, 1, 1)};
    outline.fragmentSource = OUTLINE_FRAGMENT;
    engine::Shader::Register(std::move(outline));

    engine::Shader::Definition dissolve;
    dissolve.name = "Custom/ReportDissolve";
    dissolve.properties = {TexProp("_MainTex"), TexProp("_UnderTex"), ColorProp("_Color", 1, 1, 1, 1),
                           FloatProp("_DissolveAmount", -1), FloatProp("_NoiseScale", 6),
                           ColorProp("_EdgeColor", 0.1f, 0.1f, 0.1f, 0.6f)};
    dissolve.fragmentSource = DISSOLVE_FRAGMENT;
    dissolve.renderQueue = engine::RenderQueue::Transparent;
    dissolve.blend = engine::BlendMode::Alpha;
    dissolve.depthWrite = false;
    dissolve.cull = engine::CullMode::Off;
    engine::Shader::Register(std::move(dissolve));

    engine::Shader::Definition fill;
    fill.name = "Custom/ShapeFillMask";
    fill.properties = {TexProp("_MainTex"), ColorProp("_Color", 1, 1, 1, 1), FloatProp("_Invert", 0)};
    fill.fragmentSource = SHAPE_FILL_FRAGMENT;
    fill.renderQueue = engine::RenderQueue::Transparent;
    fill.blend = engine::BlendMode::Alpha;
    fill.depthWrite = false;
    fill.cull = engine::CullMode::Off;
    engine::Shader::Register(std::move(fill));
}

}  // namespace game
