// Material property storage. See material.h.
#include "engine/render/material.h"

#include <atomic>

#include "engine/core/log.h"

namespace engine {

namespace {
// Stores property values by name on top of a shader's defaults. Setters go through Slot, which
// finds or appends the entry and raises the version; vector getters read the stored entry first
// and then the shader's default. A constructed material, copies included, gets a fresh id, while
// assignment keeps the id and raises the version.
uint64_t NextMaterialId() {
    static std::atomic<uint64_t> next{1};
    return next++;
}
const Shader* DefaultShader() { return Shader::Find("Sprites/Default"); }
}  // namespace

// A null shader is replaced here because later lookups dereference shaderPtr without checking it.
Material::Material(const Shader* shader) : shaderPtr(shader ? shader : DefaultShader()), instanceId(NextMaterialId()) {}

Material::Material(std::string_view shaderName) : Material(Shader::Find(shaderName)) {}

// Values are copied but textures are shared through their pointers. The copy's version starts
// again at 1, so only the new id tells it from the source.
Material::Material(const Material& other)
    : name(other.name),
      shaderPtr(other.shaderPtr),
      queueOverride(other.queueOverride),
      valueList(other.valueList),
      instanceId(NextMaterialId()) {}

Material& Material::operator=(const Material& other) {
    if (this == &other) return *this;
    name = other.name;
    shaderPtr = other.shaderPtr;
    queueOverride = other.queueOverride;
    valueList = other.valueList;
    ++version;
    return *this;
}

std::shared_ptr<Material> Material::Create(std::string_view shaderName) {
    return std::make_shared<Material>(shaderName);
}

std::shared_ptr<Material> Material::Copy(const Material& other) { return std::make_shared<Material>(other); }

// Stored values survive the change, including ones the new shader does not declare.
void Material::SetShader(const Shader* shader) {
    if (!shader) return;
    shaderPtr = shader;
    ++version;
}

Material::Value* Material::FindValue(std::string_view n) {
    for (auto& v : valueList)
        if (v.name == n) return &v;
    return nullptr;
}

const Material::Value* Material::FindValue(std::string_view n) const {
    for (const auto& v : valueList)
        if (v.name == n) return &v;
    return nullptr;
}

// The reference points into valueList and is good only until another entry is appended, so the
// setters write through it at once.
Material::Value& Material::Slot(std::string_view n, ShaderPropertyType type) {
    ++version;
    if (Value* v = FindValue(n)) {
        v->type = type;
        return *v;
    }
    Value v;
    v.name = std::string(n);
    v.type = type;
    // SetTexture fills only the texture, so without this a later GetVector of the same name would
    // miss the shader's default.
    if (const ShaderProperty* p = shaderPtr->FindProperty(n)) v.vector = p->defaultValue;
    valueList.push_back(std::move(v));
    return valueList.back();
}

void Material::SetColor(std::string_view n, Color c) { Slot(n, ShaderPropertyType::Color).vector = {c.r, c.g, c.b, c.a}; }
void Material::SetVector(std::string_view n, Vector4 v) { Slot(n, ShaderPropertyType::Vector).vector = v; }
// A float lives in x with the rest zeroed: 0.5 is stored as (0.5, 0, 0, 0), and GetFloat reads x
// back.
void Material::SetFloat(std::string_view n, float f) { Slot(n, ShaderPropertyType::Float).vector = {f, 0, 0, 0}; }
void Material::SetTexture(std::string_view n, std::shared_ptr<Texture> t) {
    Slot(n, ShaderPropertyType::Texture).texture = std::move(t);
}

Vector4 Material::GetVector(std::string_view n) const {
    if (const Value* v = FindValue(n)) return v->vector;
    if (const ShaderProperty* p = shaderPtr->FindProperty(n)) return p->defaultValue;
    return {};
}

Color Material::GetColor(std::string_view n) const {
    Vector4 v = GetVector(n);
    return {v.x, v.y, v.z, v.w};
}

float Material::GetFloat(std::string_view n) const { return GetVector(n).x; }

std::shared_ptr<Texture> Material::GetTexture(std::string_view n) const {
    const Value* v = FindValue(n);
    return v ? v->texture : nullptr;
}

// The pointer is borrowed: replacing the texture on this material may free it.
const Texture* Material::GetTextureRaw(std::string_view n) const {
    const Value* v = FindValue(n);
    return v ? v->texture.get() : nullptr;
}

bool Material::HasProperty(std::string_view n) const { return shaderPtr->FindProperty(n) != nullptr || FindValue(n); }

}  // namespace engine
