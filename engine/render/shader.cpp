// The built-in shaders and their property tables. The bodies below are shared by GLSL
// 3.30 core and GLSL ES 3.00; the device prepends the version line, precision, the vertex
// inputs, u_Model / u_ViewProj and one uniform per declared property (see gpu_device.cpp).
// Vertex inputs: a_Position, a_Normal, a_UV, a_Color, a_Slot. Fragment output: o_Color.
// Slotted shaders sample through SampleSlot(slot, uv) instead of declaring _MainTex.
#include "engine/render/shader.h"

#include <cctype>
#include <memory>
#include <mutex>

#include "engine/core/log.h"

namespace engine {

namespace {

const char* STANDARD_VERTEX = R"(
out vec2 v_UV;
out vec4 v_Color;
out vec3 v_Local;
out vec3 v_Normal;
void main() {
    v_UV = a_UV;
    v_Color = a_Color;
    v_Local = a_Position;
    v_Normal = a_Normal;
    gl_Position = u_ViewProj * (u_Model * vec4(a_Position, 1.0));
}
)";

// a_Slot packs the texture slot with a tint index (slot + 16 × tint): a batch may join
// quads of materials that differ only in _Color, each tint standing in for its material's
// colour (the batch then sets _Color to white, so the product is the same as unbatched).
const char* SLOTTED_VERTEX = R"(
out vec2 v_UV;
out vec4 v_Color;
flat out int v_Slot;
uniform vec4 u_Tints[16];
void main() {
    int slotAndTint = int(a_Slot + 0.5);
    v_UV = a_UV;
    v_Color = a_Color * (_Color * u_Tints[slotAndTint / 16]);
    v_Slot = slotAndTint % 16;
    gl_Position = u_ViewProj * (u_Model * vec4(a_Position, 1.0));
}
)";

const char* SPRITE_FRAGMENT = R"(
in vec2 v_UV;
in vec4 v_Color;
flat in int v_Slot;
void main() {
    o_Color = SampleSlot(v_Slot, v_UV) * v_Color;
}
)";

// Draw lists sample their slot texture like sprites; a premultiplied result serves the
// multiply blend, whose factors need colour already scaled by coverage.
const char* DRAW_LIST_FRAGMENT = R"(
in vec2 v_UV;
in vec4 v_Color;
flat in int v_Slot;
void main() {
    vec4 c = SampleSlot(v_Slot, v_UV) * v_Color;
    if (_Premultiply > 0.5) c.rgb *= c.a;
    o_Color = c;
}
)";

const char* UNLIT_FRAGMENT = R"(
in vec2 v_UV;
in vec4 v_Color;
in vec3 v_Local;
in vec3 v_Normal;
void main() {
    o_Color = texture(_MainTex, v_UV) * _Color * v_Color;
}
)";

// Drawn as one triangle covering the screen at the far plane; the view direction of each
// pixel picks a point of the latitude-longitude panorama.
const char* SKY_VERTEX = R"(
out vec3 v_Dir;
void main() {
    vec4 clip = vec4(a_Position.xy, 1.0, 1.0);
    vec4 world = u_InvViewProj * clip;
    v_Dir = world.xyz / world.w - u_CameraPos;
    gl_Position = vec4(a_Position.xy, 1.0, 1.0);
}
)";

const char* SKY_FRAGMENT = R"(
in vec3 v_Dir;
void main() {
    vec3 d = normalize(v_Dir);
    float u = atan(d.x, d.z) * 0.15915494 + 0.5;
    float v = asin(clamp(d.y, -1.0, 1.0)) * 0.31830989 + 0.5;
    o_Color = texture(_MainTex, vec2(u, v)) * _Tint;
}
)";

ShaderProperty ColorProp(const char* n, float r, float g, float b, float a) {
    return {n, ShaderPropertyType::Color, {r, g, b, a}};
}
ShaderProperty FloatProp(const char* n, float v) { return {n, ShaderPropertyType::Float, {v, 0, 0, 0}}; }
ShaderProperty TexProp(const char* n) { return {n, ShaderPropertyType::Texture, {1, 1, 1, 1}}; }

std::vector<std::unique_ptr<Shader>> BuildBuiltins() {
    std::vector<std::unique_ptr<Shader>> list;
    auto add = [&](Shader::Definition d) { list.push_back(std::make_unique<Shader>(std::move(d))); };

    Shader::Definition sprite;
    sprite.name = "Sprites/Default";
    sprite.properties = {TexProp("_MainTex"), ColorProp("_Color", 1, 1, 1, 1)};
    sprite.vertexSource = SLOTTED_VERTEX;
    sprite.fragmentSource = SPRITE_FRAGMENT;
    sprite.renderQueue = RenderQueue::Transparent;
    sprite.blend = BlendMode::Alpha;
    sprite.depthWrite = false;
    sprite.cull = CullMode::Off;
    sprite.textureSlots = true;
    add(sprite);

    Shader::Definition ui = sprite;
    ui.name = "UI/Default";
    add(ui);

    Shader::Definition drawList = sprite;
    drawList.name = "Hidden/DrawList";
    drawList.properties = {TexProp("_MainTex"), ColorProp("_Color", 1, 1, 1, 1), FloatProp("_Premultiply", 0)};
    drawList.fragmentSource = DRAW_LIST_FRAGMENT;
    add(drawList);

    Shader::Definition unlit;
    unlit.name = "Unlit/Texture";
    unlit.properties = {TexProp("_MainTex"), ColorProp("_Color", 1, 1, 1, 1)};
    unlit.vertexSource = STANDARD_VERTEX;
    unlit.fragmentSource = UNLIT_FRAGMENT;
    add(unlit);

    Shader::Definition unlitTransparent = unlit;
    unlitTransparent.name = "Unlit/Transparent";
    unlitTransparent.renderQueue = RenderQueue::Transparent;
    unlitTransparent.blend = BlendMode::Alpha;
    unlitTransparent.depthWrite = false;
    unlitTransparent.cull = CullMode::Off;
    add(unlitTransparent);

    Shader::Definition sky;
    sky.name = "Skybox/Panoramic";
    sky.properties = {TexProp("_MainTex"), ColorProp("_Tint", 1, 1, 1, 1)};
    sky.vertexSource = SKY_VERTEX;
    sky.fragmentSource = SKY_FRAGMENT;
    sky.renderQueue = RenderQueue::Background;
    sky.depthWrite = false;
    sky.cull = CullMode::Off;
    sky.skybox = true;
    add(sky);
    return list;
}

const std::vector<std::unique_ptr<Shader>>& Builtins() {
    static const std::vector<std::unique_ptr<Shader>> list = BuildBuiltins();
    return list;
}

// Shaders the game registered. Entries are never destroyed: materials hold plain pointers.
struct Registry {
    std::mutex mutex;
    std::vector<std::unique_ptr<Shader>> all;         // every shader ever registered
    std::vector<const Shader*> current;               // the one Find returns for each name
    std::vector<Shader::Definition> definitions;      // what `current` was made from
};
Registry& Registered() {
    static Registry* r = new Registry();
    return *r;
}

bool SameProperties(const std::vector<ShaderProperty>& a, const std::vector<ShaderProperty>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].name != b[i].name || a[i].type != b[i].type || !(a[i].defaultValue == b[i].defaultValue)) return false;
    return true;
}

// Whether `source` uses the identifier `name` (not merely as part of a longer one).
bool NamesIdentifier(const std::string& source, std::string_view name) {
    auto partOfName = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
    for (size_t at = source.find(name); at != std::string::npos; at = source.find(name, at + 1)) {
        const size_t end = at + name.size();
        if ((at == 0 || !partOfName(source[at - 1])) && (end >= source.size() || !partOfName(source[end]))) return true;
    }
    return false;
}

bool SameDefinition(const Shader::Definition& a, const Shader::Definition& b) {
    return a.name == b.name && SameProperties(a.properties, b.properties) && a.vertexSource == b.vertexSource &&
           a.fragmentSource == b.fragmentSource && a.renderQueue == b.renderQueue && a.blend == b.blend &&
           a.depthWrite == b.depthWrite && a.cull == b.cull && a.textureSlots == b.textureSlots && a.skybox == b.skybox;
}

}  // namespace

const Shader* Shader::Register(Definition d) {
    for (const auto& s : Builtins())
        if (s->name() == d.name) {
            Log::Error("Shader '" + d.name + "' is built in and cannot be registered again");
            return nullptr;
        }
    if (d.name.empty() || d.fragmentSource.empty()) {
        Log::Error("A registered shader needs a name and a fragment body");
        return nullptr;
    }
    if (d.vertexSource.empty()) d.vertexSource = STANDARD_VERTEX;
    Registry& r = Registered();
    std::lock_guard lock(r.mutex);
    for (size_t i = 0; i < r.current.size(); ++i) {
        if (r.current[i]->name() != d.name) continue;
        if (SameDefinition(r.definitions[i], d)) return r.current[i];
        Log::Warning("Shader '" + d.name + "' registered again with another definition; it replaces the earlier one");
        r.all.push_back(std::make_unique<Shader>(d));
        r.current[i] = r.all.back().get();
        r.definitions[i] = std::move(d);
        return r.current[i];
    }
    r.all.push_back(std::make_unique<Shader>(d));
    r.current.push_back(r.all.back().get());
    r.definitions.push_back(std::move(d));
    return r.current.back();
}

Shader::Shader(Definition d)
    : shaderName(std::move(d.name)),
      props(std::move(d.properties)),
      vertexSource(std::move(d.vertexSource)),
      fragmentSource(std::move(d.fragmentSource)),
      queue(d.renderQueue),
      blendMode(d.blend),
      writesDepth(d.depthWrite),
      cullMode(d.cull),
      textureSlots(d.textureSlots),
      skybox(d.skybox),
      tints(textureSlots && vertexSource == SLOTTED_VERTEX && !NamesIdentifier(fragmentSource, "_Color") &&
            FindProperty("_Color") != nullptr) {}

const Shader* Shader::Find(std::string_view name) {
    for (const auto& s : Builtins())
        if (s->name() == name) return s.get();
    {
        Registry& r = Registered();
        std::lock_guard lock(r.mutex);
        for (const Shader* s : r.current)
            if (s->name() == name) return s;
    }
    Log::Warning("Shader not found: " + std::string(name));
    return nullptr;
}

std::vector<const Shader*> Shader::All() {
    std::vector<const Shader*> out;
    for (const auto& s : Builtins()) out.push_back(s.get());
    Registry& r = Registered();
    std::lock_guard lock(r.mutex);
    out.insert(out.end(), r.current.begin(), r.current.end());
    return out;
}

const ShaderProperty* Shader::FindProperty(std::string_view name) const {
    for (const auto& p : props)
        if (p.name == name) return &p;
    return nullptr;
}

}  // namespace engine
