// QuadBatch: the immediate 2D/3D quad API that sprites, lines, interface canvases and text
// draw through. Quads and triangle lists are queued in order and merged into as few draws
// as possible: one draw per run of the same material, with up to textureSlotCount()
// different textures per draw for slotted shaders ("Sprites/Default", "UI/Default"); a run
// of the built-in slotted shaders also takes in materials that differ from its first only in
// _Color (up to Shader::MAX_TINTS colours a draw), so sprites of differently tinted
// materials sorted among each other still share draws.
// Textures and materials passed in must stay alive until Flush() (the end of the pass).
// A batch is handed out by the renderer during a pass (RenderHook); it is never made by
// game code. Main thread only.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "engine/math/color.h"
#include "engine/math/matrix4x4.h"
#include "engine/math/vector.h"
#include "engine/render/material.h"
#include "engine/render/rect.h"
#include "engine/render/texture.h"

namespace engine {

class GpuDevice;
struct DrawVertex;

struct QuadVertex {
    Vector3 position;
    Vector2 uv;
    Color32 color;
};

class QuadBatch {
public:
    explicit QuadBatch(GpuDevice* device);
    ~QuadBatch();
    QuadBatch(const QuadBatch&) = delete;
    QuadBatch& operator=(const QuadBatch&) = delete;

    // Corners in the order lower-left, upper-left, upper-right, lower-right. A null texture
    // draws white; a null material is "Sprites/Default" (the texture stands for "_MainTex").
    void DrawQuad(const Texture* texture, const QuadVertex (&corners)[4], const Material* material = nullptr);
    // An axis-aligned rectangle in the current space with UVs uvMin..uvMax.
    void DrawRect(const Texture* texture, Rect rect, Vector2 uvMin, Vector2 uvMax, Color32 color, float z = 0,
                  const Material* material = nullptr);
    // Any triangles; indices refer to `vertices`.
    void DrawTriangles(const Texture* texture, std::span<const QuadVertex> vertices, std::span<const uint32_t> indices,
                       const Material* material = nullptr);

    // Later draws are clipped to this rectangle of target pixels (lower-left origin); none
    // clears it.
    void SetScissor(std::optional<RectInt> pixels);
    void SetDepthTest(bool on);
    // The space the positions are in (world to clip), and where the viewer is in it.
    // Overlays start in screen pixels.
    void SetViewProjection(const Matrix4x4& viewProjection, Vector3 viewerPosition = {});
    const Matrix4x4& viewProjection() const { return viewProj; }

    // Draws everything queued.
    void Flush();

    // Size of the target being drawn into, in pixels.
    Vector2Int targetSize() const { return target; }
    void SetTargetSize(Vector2Int size) { target = size; }
    int textureSlotCount() const;
    // Draws made by this batch so far.
    int drawCalls() const { return draws; }
    // Starts over for another pass on `device`, keeping the memory already reserved.
    void Reset(GpuDevice* device);

private:
    friend class RenderQueueBuilder;
    // Appends already-built vertices; slot fields are filled in here.
    void Append(const Texture* texture, const Material* material, std::span<const QuadVertex> vertices,
                std::span<const uint32_t> indices);
    // The same for one quad (corners as DrawQuad takes them), without index lists.
    void AppendQuad(const Texture* texture, const Material* material, const QuadVertex* corners);
    int SlotFor(const Texture* texture, const Material* material);
    // The slot value of a vertex: texture slot plus tint index for tinting shaders.
    float PackedSlot(const Texture* texture, const Material* material);
    // Whether `m` may join the run of `material` without a flush (see the file comment).
    bool JoinsRun(const Material& m) const;

    GpuDevice* device;
    std::vector<DrawVertex> vertices;
    std::vector<uint32_t> indices;
    const Material* material = nullptr;
    std::vector<const Texture*> slots;
    std::vector<Color> tints;  // tinting shaders: the colours of the run's materials
    // The colour of the material last asked about, while its version stays.
    const Material* tintOf = nullptr;
    uint64_t tintVersion = 0;
    Color lastTint;
    std::optional<RectInt> scissor;
    bool depthTest = false;
    Matrix4x4 viewProj;
    Vector3 cameraPos;
    Vector2Int target;
    int draws = 0;
};

// A screen-space projection: x right, y up, (0, 0) at the lower-left pixel corner.
Matrix4x4 ScreenProjection(Vector2Int size);

}  // namespace engine
