// DrawList: an immediate list of quads and triangles painted straight into a render
// texture, without cameras or scene objects (brush dabs baked into a canvas, splats, undo
// snapshots). Draws are recorded in order, each with its own texture (a brush tip, or none
// for plain colour), blend state, optional material and clip rectangle, and Submit() paints
// them all into one target, merged into as few draw calls as the changes of state allow.
// Positions are in target pixels (lower-left origin, y up, as texture rows run) or, with
// DrawSpace::Normalized, in 0..1 of the target's size.
// Engine types only: no GL here, and nothing of the scene. Main thread only for Submit;
// recording works anywhere. Without a graphics context Submit draws nothing.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "engine/math/color.h"
#include "engine/math/vector.h"
#include "engine/render/rect.h"

namespace engine {

class Material;
class RenderTexture;
class Texture;

// How a draw's colour c (straight alpha a, texture × vertex colour) meets the target's d.
enum class DrawBlend {
    Alpha,          // rgb = c·a + d·(1 − a); alpha = a + d.a·(1 − a)
    Premultiplied,  // the source is premultiplied: rgb = c + d·(1 − a); alpha as Alpha
    Multiply,       // rgb = d·(1 − a + c·a) (tinting by c where a covers); alpha kept
    Add,            // rgb = d + c·a; alpha = d.a + a (both clamped to 1)
    Erase,          // alpha = d.a·(1 − a); rgb kept (an eraser dab)
    Replace,        // the target takes the source as it is (copies, undo restores)
};

// Where recorded positions are measured.
enum class DrawSpace { Pixels, Normalized };

struct DrawListVertex {
    Vector2 position;
    Vector2 uv;
    Color32 color{255, 255, 255, 255};
};

struct DrawListStats {
    int drawCalls = 0;
    int triangles = 0;
};

class DrawList {
public:
    DrawList();
    ~DrawList();
    DrawList(const DrawList&) = delete;
    DrawList& operator=(const DrawList&) = delete;

    // State for the draws recorded after it.
    void SetBlend(DrawBlend blend) { state.blend = blend; }
    void SetSpace(DrawSpace space) { state.space = space; }
    // A material of any shader (built-in or registered) instead of the plain textured one;
    // the draw's texture stands for its "_MainTex". With DrawBlend::Multiply its output is
    // taken as premultiplied. Null returns to the plain shader.
    void SetMaterial(const Material* material) { state.material = material; }
    // Later draws only touch this rectangle of the target (pixels); none clears it.
    void SetClipRect(std::optional<RectInt> pixels) { state.clip = pixels; }
    DrawBlend blend() const { return state.blend; }

    // An axis-aligned rectangle; `uv` is the part of the texture it shows (all of it by
    // default). A null texture draws plain colour.
    void AddRect(Rect rect, Color32 color, const Texture* texture = nullptr, Rect uv = {0, 0, 1, 1});
    // A square of side `size` centred on `center`, turned by `degrees` anticlockwise: a dab.
    void AddDab(Vector2 center, float size, float degrees, Color32 color, const Texture* texture);
    // Corners in the order lower-left, upper-left, upper-right, lower-right.
    void AddQuad(const DrawListVertex (&corners)[4], const Texture* texture = nullptr);
    // Any triangles; indices refer to `vertices`. Out-of-range indices drop their triangle.
    void AddTriangles(std::span<const DrawListVertex> vertices, std::span<const uint32_t> indices,
                      const Texture* texture = nullptr);

    // Paints every recorded draw into `target`, first clearing it to `clearColor` when one
    // is given. The list is kept (it may be submitted again) until Clear(). Textures and
    // materials passed in must live until then, and none may be the target itself (copy
    // it first: CopyRenderTexture). The renderer's own target and view are
    // left as they were, so this may be called from a render hook as well as between frames.
    DrawListStats Submit(RenderTexture& target, std::optional<Color> clearColor = std::nullopt);

    // Forgets every draw; the state (blend, space, material, clip) is kept.
    void Clear();
    bool empty() const { return commands.empty(); }
    // Recorded draws (one per Add call that produced geometry).
    size_t drawCount() const { return commands.size(); }

private:
    struct State {
        DrawBlend blend = DrawBlend::Alpha;
        DrawSpace space = DrawSpace::Pixels;
        const Material* material = nullptr;
        std::optional<RectInt> clip;
        bool operator==(const State&) const = default;
    };
    struct Command {
        State state;
        const Texture* texture;
        uint32_t firstVertex, vertexCount;
        uint32_t firstIndex, indexCount;
    };
    void Record(const Texture* texture, std::span<const DrawListVertex> vertices, std::span<const uint32_t> indices);

    State state;
    std::vector<DrawListVertex> vertices;
    std::vector<uint32_t> indices;  // relative to the command's first vertex
    std::vector<Command> commands;
    // The plain shader's two variants (straight, and premultiplied for Multiply).
    std::unique_ptr<Material> plain, premultiplying;
};

}  // namespace engine
