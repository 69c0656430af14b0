// Shader: one of the engine's built-in GPU programs, found by name, with the named
// properties a Material may set and the render state it draws with. The program bodies
// are written once and compiled as GLSL 3.30 core or GLSL ES 3.00 as the context needs.
// Built-ins:
//   "Unlit/Texture"        _MainTex tinted by _Color (opaque)
//   "Unlit/Transparent"    the same, alpha-blended
//   "Sprites/Default"      _MainTex tinted by _Color and the vertex colour (sprites, UI, lines)
//   "UI/Default"           the same program for interface quads
//   "Skybox/Panoramic"     _MainTex as a latitude-longitude panorama behind everything, × _Tint
//   "Hidden/DrawList"      what a DrawList paints with: the slot texture × vertex colour,
//                          premultiplied when _Premultiply = 1
// The game adds its own programs with Shader::Register (from source strings, written once
// for both GLSL versions as the built-ins are); Find then knows them by name.
// Must not depend on scene objects. GL stays in the .cpp files.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/math/vector.h"

namespace engine {

enum class ShaderPropertyType { Color, Vector, Float, Texture };

struct ShaderProperty {
    std::string name;
    ShaderPropertyType type;
    Vector4 defaultValue;  // colours and vectors as (r, g, b, a) / (x, y, z, w); floats in x
};

// Where a material's objects draw, earliest first; transparent ones are sorted back to front.
namespace RenderQueue {
inline constexpr int Background = 1000;
inline constexpr int Geometry = 2000;
inline constexpr int AlphaTest = 2450;
inline constexpr int Transparent = 3000;
inline constexpr int Overlay = 4000;
}  // namespace RenderQueue

enum class BlendMode { Opaque, Alpha };
enum class CullMode { Off, Back };

class Shader {
public:
    // The built-in or registered shader of that name, or null (logged as a warning) when none has it.
    static const Shader* Find(std::string_view name);
    // Built-ins first, then registered shaders in the order they were registered.
    static std::vector<const Shader*> All();

    // Adds a shader to those Find knows, usually at start-up, before materials ask for it.
    // The bodies are GLSL without a version line: the renderer prepends the version and
    // precision, the vertex inputs (vec3 a_Position, vec3 a_Normal, vec2 a_UV, vec4 a_Color,
    // float a_Slot), the output vec4 o_Color, the uniforms u_Model, u_ViewProj,
    // u_InvViewProj and u_CameraPos, and one uniform per property (a texture property also
    // gets <name>_Present, 1 when set). An empty vertex body is the standard one, which
    // passes v_UV, v_Color, v_Local and v_Normal on. Registering a name again with the same
    // definition returns the shader already there; a different definition replaces it for
    // later look-ups (materials made before keep the old one). A built-in name cannot be
    // taken: null, logged. Compile errors are logged at the first draw.
    struct Definition;
    static const Shader* Register(Definition definition);

    const std::string& name() const { return shaderName; }
    const std::vector<ShaderProperty>& properties() const { return props; }
    const ShaderProperty* FindProperty(std::string_view name) const;
    int renderQueue() const { return queue; }
    BlendMode blend() const { return blendMode; }
    bool depthWrite() const { return writesDepth; }
    CullMode cull() const { return cullMode; }
    // True when the program can sample several textures in one draw (sprite batching).
    bool usesTextureSlots() const { return textureSlots; }
    // True when a batch may draw materials of this shader that differ only in _Color
    // together, passing each colour as a per-vertex tint (the built-in slotted programs).
    bool batchesTints() const { return tints; }
    // Tints one batched draw can carry; the vertex slot value is slot + TINT_STRIDE × tint.
    static constexpr int MAX_TINTS = 16;
    static constexpr int TINT_STRIDE = 16;
    bool isSkybox() const { return skybox; }

    // The program bodies without a version line (internal to the renderer).
    const std::string& vertexBody() const { return vertexSource; }
    const std::string& fragmentBody() const { return fragmentSource; }

    struct Definition {
        std::string name;
        std::vector<ShaderProperty> properties;
        std::string vertexSource, fragmentSource;
        int renderQueue = RenderQueue::Geometry;
        BlendMode blend = BlendMode::Opaque;
        bool depthWrite = true;
        CullMode cull = CullMode::Back;
        bool textureSlots = false;
        bool skybox = false;
    };
    explicit Shader(Definition d);

private:
    std::string shaderName;
    std::vector<ShaderProperty> props;
    std::string vertexSource, fragmentSource;
    int queue;
    BlendMode blendMode;
    bool writesDepth;
    CullMode cullMode;
    bool textureSlots;
    bool skybox;
    bool tints;
};

}  // namespace engine
