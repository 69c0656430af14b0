// Material: a shader plus values for its named properties (colours, vectors, floats,
// textures) and a render queue. Copying a material gives an independent instance (the
// dissolve and the block materials are per-object copies of a shared base); renderers
// that share one material all change when it changes. Must not depend on scene objects.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/color.h"
#include "engine/math/vector.h"
#include "engine/render/shader.h"
#include "engine/render/texture.h"

namespace engine {

class Material {
public:
    // A material of the shader with every property at the shader's default.
    explicit Material(const Shader* shader);
    // A material of the built-in shader of that name ("Sprites/Default" when none has it).
    explicit Material(std::string_view shaderName);
    Material(const Material& other);
    Material& operator=(const Material& other);
    static std::shared_ptr<Material> Create(std::string_view shaderName);
    static std::shared_ptr<Material> Copy(const Material& other);

    std::string name;

    const Shader* shader() const { return shaderPtr; }
    void SetShader(const Shader* shader);

    // The queue set on the material, or the shader's when none was set (-1).
    int renderQueue() const { return queueOverride >= 0 ? queueOverride : shaderPtr->renderQueue(); }
    void SetRenderQueue(int queue) { queueOverride = queue; ++version; }

    // Setting a property the shader does not declare stores it anyway (it may be read back),
    // but it has no effect on drawing.
    void SetColor(std::string_view name, Color value);
    void SetVector(std::string_view name, Vector4 value);
    void SetFloat(std::string_view name, float value);
    void SetInt(std::string_view name, int value) { SetFloat(name, static_cast<float>(value)); }
    void SetTexture(std::string_view name, std::shared_ptr<Texture> texture);
    // Unset properties read as the shader's default, or zero / null when it has none.
    Color GetColor(std::string_view name) const;
    Vector4 GetVector(std::string_view name) const;
    float GetFloat(std::string_view name) const;
    std::shared_ptr<Texture> GetTexture(std::string_view name) const;
    const Texture* GetTextureRaw(std::string_view name) const;
    // The texture as a Texture2D, or null when it is unset or another kind.
    std::shared_ptr<Texture2D> GetTexture2D(std::string_view name) const {
        return std::dynamic_pointer_cast<Texture2D>(GetTexture(name));
    }
    bool HasProperty(std::string_view name) const;

    // "_Color" and "_MainTex".
    Color color() const { return GetColor("_Color"); }
    void SetColor(Color value) { SetColor("_Color", value); }
    std::shared_ptr<Texture> mainTexture() const { return GetTexture("_MainTex"); }
    void SetMainTexture(std::shared_ptr<Texture> t) { SetTexture("_MainTex", std::move(t)); }

    // Changes with every property write (the renderer caches uniforms by it).
    uint64_t changeVersion() const { return version; }
    uint64_t GetInstanceID() const { return instanceId; }

    struct Value {
        std::string name;
        ShaderPropertyType type;
        Vector4 vector;
        std::shared_ptr<Texture> texture;
    };
    const std::vector<Value>& values() const { return valueList; }

private:
    Value* FindValue(std::string_view name);
    const Value* FindValue(std::string_view name) const;
    Value& Slot(std::string_view name, ShaderPropertyType type);

    const Shader* shaderPtr;
    int queueOverride = -1;
    std::vector<Value> valueList;
    uint64_t version = 1;
    uint64_t instanceId;
};

using MaterialPtr = std::shared_ptr<Material>;

}  // namespace engine
