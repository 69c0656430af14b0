// GpuDevice: the renderer's only door to OpenGL (internal to engine/render). It owns the
// GL objects behind textures, meshes, render textures and shader programs, creating and
// uploading them lazily on the main thread while a context is current, and it draws
// meshes, sprite batches and the sky. GL names of objects destroyed on any thread are
// queued and deleted at the next frame; names left from an older context are dropped.
// Nothing outside engine/render includes this file.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/math/color.h"
#include "engine/math/matrix4x4.h"
#include "engine/render/draw_list.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/rect.h"
#include "engine/render/render_stats.h"
#include "engine/render/render_texture.h"
#include "engine/render/texture.h"

namespace engine {

class GraphicsContext;

enum class GpuResource { Texture, Buffer, VertexArray, Framebuffer, Renderbuffer };

// The vertex of sprite, line and interface batches (world or screen positions).
struct DrawVertex {
    Vector3 position;
    Vector2 uv;
    Color32 color;
    float slot;  // which of the batch's textures to sample
};

// CPU time of the calling thread, microseconds (not disturbed by other busy threads).
double ThreadCpuMicros();

class GpuDevice {
public:
    // The context must be current; the device belongs to it.
    explicit GpuDevice(bool gles);
    ~GpuDevice();
    GpuDevice(const GpuDevice&) = delete;
    GpuDevice& operator=(const GpuDevice&) = delete;

    // The device of the current context, or null when nothing can be drawn.
    static GpuDevice* Current();
    // Any thread: deletes the GL object at the next CollectReleased of the same context.
    static void ReleaseLater(GpuResource kind, uint32_t name, uint64_t generation);
    void CollectReleased();

    bool gles() const { return isGles; }
    uint64_t generation() const { return gen; }
    // How many textures one slotted batch may sample.
    int textureSlotCount() const { return slotCount; }

    RenderStats stats;
    void ResetStats() { stats = {}; }
    // Before a frame's first draw: batches are matched with the same-numbered batch of the
    // frame before (an unchanged one is not sent again).
    void StartFrame();

    // The screen framebuffer everything without a target texture draws into.
    void SetScreenSize(int width, int height, int samples);
    Vector2Int screenSize() const { return {screen.width, screen.height}; }
    int screenSamples() const { return screen.samples; }

    // Binds a render texture (null = the screen) as the draw target and sets the viewport.
    void BindTarget(RenderTexture* target);
    Vector2Int TargetSize(RenderTexture* target) const;
    // A render texture going away stops being the bound target.
    void ForgetTarget(RenderTexture* target);
    // Part of the bound target later draws and clears go to (BindTarget resets it to all).
    void SetViewport(RectInt viewport);
    void Clear(bool color, Color clearColor, bool depth);
    // Reads a block of a target (null = the screen) into dst, bottom row first.
    void ReadPixels(RenderTexture* source, RectInt block, Color32* dst, int dstStride);
    // Resolves the screen and copies it to the context's window, then swaps.
    void Present(GraphicsContext& context);

    // Camera matrices for the draws that follow.
    void SetView(const Matrix4x4& viewProjection, Vector3 cameraPosition);
    // With `ranges`, only those runs of the mesh's index list (one draw each).
    void DrawMesh(Mesh& mesh, const Matrix4x4& model, const Material& material, std::span<const MeshRange> ranges = {});
    // The same mesh and material at each of `models`, in that order, as one draw when the
    // material's program allows (else one draw each: the look is the same either way).
    void DrawMeshInstanced(Mesh& mesh, std::span<const Matrix4x4> models, const Material& material);
    bool CanDrawInstanced(const Material& material) const;
    void DrawSky(const Material& material);
    // One draw of a batch. `textures` fill the slots of a slotted shader; for any other
    // shader textures[0] (when set) stands in for "_MainTex". `scissor` is in target pixels.
    // With `tints` (tinting shaders), vertex slot values carry a tint index as well and the
    // material's _Color is white for this draw: each tint is a joined material's colour.
    void DrawBatch(std::span<const DrawVertex> vertices, std::span<const uint32_t> indices, const Material& material,
                   std::span<const Texture* const> textures, bool depthTest, std::optional<RectInt> scissor,
                   std::span<const Color> tints = {});
    // One draw of a draw list: no depth test, no culling, the blend given instead of the shader's.
    void DrawBlended(std::span<const DrawVertex> vertices, std::span<const uint32_t> indices, const Material& material,
                     std::span<const Texture* const> textures, DrawBlend blend, std::optional<RectInt> scissor);

    // What a draw outside the camera passes changes and must put back (draw_list.cpp).
    struct TargetState {
        RenderTexture* target;
        RectInt viewport;
        bool viewportWhole;
        Matrix4x4 viewProj;
        Vector3 cameraPos;
    };
    TargetState SaveTarget() const;
    void RestoreTarget(const TargetState& state);

    // ---- transfers (gpu_device_transfer.cpp) ----
    // Writes a block of pixels (bottom row first, `stride` pixels a row) into the GPU copy
    // of a render texture.
    void UploadRect(RenderTexture& target, RectInt block, const Color32* pixels, int stride);
    // Makes `dest` a texture held only on the GPU, a copy of what `source` shows now.
    void CopyToTexture(RenderTexture& source, Texture2D& dest);
    // Copies `source` onto all of `dest`, scaling when the sizes differ.
    void CopyRenderTexture(RenderTexture& source, RenderTexture& dest);
    // Asynchronous read-back: the copy into a buffer starts now; a ticket names it.
    uint64_t StartReadback(RenderTexture& source, RectInt block);
    // True once the GPU has written the buffer (never waits). Unknown tickets are done.
    bool ReadbackReady(uint64_t ticket);
    // Copies the pixels out (waiting for the GPU when needed) and frees the buffer; false
    // for an unknown ticket.
    bool FinishReadback(uint64_t ticket, Color32* dst);
    void CancelReadback(uint64_t ticket);

    // ---- a context that may go away (gpu_device_transfer.cpp) ----
    // Copies to the CPU whatever exists only on the GPU, so a later device on a new
    // context shows the same: textures without a CPU copy (GPU copies, dropped after
    // upload) become readable again, and render textures keep their pixels until drawn
    // into. Run when the context is likely to be lost (a browser page being hidden).
    void KeepContentsOnCpu();
    // The context is gone: destroying the device then makes no GL calls.
    void Abandon() { abandoned = true; }

private:
    struct Program;
    struct Target {
        uint32_t fbo = 0, color = 0, depth = 0;
        uint32_t msaaFbo = 0, msaaColor = 0, msaaDepth = 0;
        int width = 0, height = 0, samples = 0;
    };

    Program* ProgramFor(const Shader* shader, bool instanced = false);
    void UseProgram(const Program& program);
    void ApplyState(const Shader& shader, bool depthTest);
    void BindMaterial(Program& program, const Material& material, std::span<const Texture* const> textures);
    // Loads a batch's tints (none: the one white tint every other draw reads).
    void ApplyTints(Program& program, std::span<const Color> tints);
    uint32_t TextureName(const Texture* texture);
    void PrepareRenderTexture(RenderTexture& rt);
    bool PrepareMesh(Mesh& mesh);
    void DestroyScreen();
    void RestoreTarget();
    void ResolveScreen();
    void DrawStreamed(Program& program, std::span<const DrawVertex> vertices, std::span<const uint32_t> indices);
    void ApplyBlend(DrawBlend blend);
    void DestroyReadbacks();

    struct Readback {
        uint32_t buffer = 0;
        void* fence = nullptr;  // the GL sync object
        int width = 0, height = 0;
    };
    std::unordered_map<uint64_t, Readback> readbacks;
    uint64_t nextReadback = 1;

    bool isGles;
    bool abandoned = false;
    uint64_t gen;
    GpuDevice* previous = nullptr;  // the device current before this one was made
    int slotCount = 8;
    std::unordered_map<const Shader*, std::unique_ptr<Program>> programs;
    std::unordered_map<const Shader*, std::unique_ptr<Program>> instancedPrograms;
    Target screen;
    bool screenResolved = false;
    RenderTexture* boundTarget = nullptr;
    RectInt viewportRect;
    bool viewportIsWhole = true;
    uint32_t batchVao = 0, batchVbo = 0, batchIbo = 0;  // batches past the kept ones
    struct StreamSlot {
        uint32_t vao = 0, vbo = 0, ibo = 0;
        std::vector<DrawVertex> vertices;  // what the buffers hold
        std::vector<uint32_t> indices;
    };
    static constexpr size_t MAX_STREAM_SLOTS = 32;
    std::vector<StreamSlot> streamSlots;
    size_t nextStreamSlot = 0;
    uint32_t instanceVbo = 0;  // model matrices of the instanced draw being made
    uint32_t skyVao = 0, skyVbo = 0;
    uint32_t whiteTexture = 0;
    uint32_t boundProgram = 0;  // the program glUseProgram last made current
    uint32_t copyFbo = 0;  // scratch framebuffer of GPU copies into plain textures
    Matrix4x4 viewProj;
    Matrix4x4 invViewProj;
    Vector3 cameraPos;
    uint64_t viewSerial = 1;
};

}  // namespace engine
