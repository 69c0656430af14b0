// Textures: the Texture base (size, filtering, edge mode) and Texture2D, an 8-bit RGBA
// image whose pixels live on the CPU (rows from the bottom up: pixel (x, y) at index
// x + width * y) and are copied to the GPU by Apply(). A texture may be made and filled
// on any thread; the GPU copy is made lazily by the renderer on the main thread, so
// code without a graphics context (servers, game logic tests) can use textures freely.
// Must not depend on scene objects; GL stays in the .cpp files.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/math/color.h"
#include "engine/math/vector.h"
#include "engine/render/rect.h"

namespace engine {

enum class FilterMode { Point, Bilinear };
// Edges are clamped unless a texture asks to repeat (patterns tiled across a mesh).
enum class TextureWrapMode { Clamp, Repeat };

class GpuDevice;

class Texture {
public:
    virtual ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    int width() const { return widthPx; }
    int height() const { return heightPx; }
    Vector2 texelSize() const { return {1.0f / static_cast<float>(widthPx), 1.0f / static_cast<float>(heightPx)}; }
    // A number that no other live texture has; stable for the texture's life.
    uint64_t GetInstanceID() const { return instanceId; }

    std::string name;
    // Sampling settings; a change takes effect at the next draw.
    FilterMode filterMode = FilterMode::Bilinear;
    TextureWrapMode wrapMode = TextureWrapMode::Clamp;

protected:
    Texture(int width, int height);
    uint64_t gpuGeneration() const { return glGeneration; }
    // Calls `visit` for every live texture while no texture can be made or destroyed
    // (the device's keeping of GPU-only pixels before a context goes away).
    static void ForEachLive(const std::function<void(Texture&)>& visit);
    int widthPx, heightPx;

private:
    friend class GpuDevice;
    uint64_t instanceId;
    // GPU side, owned by the device: the GL name and the context generation it belongs to.
    uint32_t glName = 0;
    uint64_t glGeneration = 0;
    FilterMode glFilter = FilterMode::Bilinear;
    TextureWrapMode glWrap = TextureWrapMode::Clamp;
    bool glSamplingSet = false;
    int glWidth = 0, glHeight = 0;  // size of the GPU copy, to refill it in place
};

class Texture2D : public Texture {
public:
    // A new texture of the given size (at least 1 × 1), every pixel transparent black.
    Texture2D(int width, int height);
    static std::shared_ptr<Texture2D> Create(int width, int height);
    // Decodes PNG bytes into a new texture; logs an error and returns null when they do not decode.
    static std::shared_ptr<Texture2D> FromPNG(std::span<const uint8_t> png, const std::string& name = {});
    static std::shared_ptr<Texture2D> LoadFromFile(const std::string& path);

    // Replaces size and pixels with the decoded PNG (flipped so rows run bottom up) and
    // uploads. False, with an error logged and the texture unchanged, when it does not decode.
    bool LoadImage(std::span<const uint8_t> png);
    // PNG bytes of the pixels (top row first, as PNG stores them); empty when not readable.
    std::vector<uint8_t> EncodeToPNG() const;

    // False once Apply(true) released the CPU copy; pixel reads then log and return nothing.
    bool isReadable() const { return readable; }

    // Read-only view of every pixel, bottom row first. Empty when not readable.
    std::span<const Color32> GetPixels32() const;
    // Writable view for in-place edits (fills); call Apply() afterwards. Empty when not readable.
    std::span<Color32> MutablePixels32();
    // Replaces every pixel; the count must be width × height.
    void SetPixels32(std::span<const Color32> pixels);
    // Writes a block of blockWidth × blockHeight pixels with its lower-left corner at (x, y).
    void SetPixels32(int x, int y, int blockWidth, int blockHeight, std::span<const Color32> pixels);
    std::vector<Color> GetPixels() const;
    void SetPixels(std::span<const Color> pixels);
    // Out-of-range coordinates are clamped to the edge.
    Color32 GetPixel32(int x, int y) const;
    Color GetPixel(int x, int y) const { return GetPixel32(x, y).ToColor(); }
    void SetPixel32(int x, int y, Color32 c);
    void SetPixel(int x, int y, Color c) { SetPixel32(x, y, Color32::FromColor(c)); }
    // Bilinear sample at normalised coordinates (0..1, edges clamped).
    Color GetPixelBilinear(float u, float v) const;
    // Fills every pixel with one colour.
    void Fill(Color32 c);
    // New size; pixels become transparent black.
    void Reinitialize(int width, int height);

    // Marks the pixels for upload at the next draw. With makeNoLongerReadable the CPU copy
    // is dropped after that upload (saving memory for textures that are only shown).
    void Apply(bool makeNoLongerReadable = false);
    // Marks only a block of pixels for upload (after a fill or a stamp touched just that
    // part): the next draw sends that block instead of the whole image. Blocks applied
    // before the upload are merged; an Apply() in between sends everything. Main thread
    // (the pixels themselves may be filled anywhere).
    void ApplyRect(RectInt block);

    // Copies a block of the active render target (RenderTexture::active, or the screen when
    // none is active) into this texture with its lower-left corner at (destX, destY).
    // Call Apply() afterwards to show it. Without a graphics context, nothing is copied.
    void ReadPixels(RectInt source, int destX, int destY);

    // How many times the pixels were changed and applied (the renderer compares it).
    uint64_t contentVersion() const { return appliedVersion.load(); }

private:
    friend class GpuDevice;
    std::vector<Color32> pixels;
    bool readable = true;
    bool dropAfterUpload = false;
    std::atomic<uint64_t> appliedVersion{1};
    uint64_t uploadedVersion = 0;
    // What changed since the last upload: everything, or the union of applied blocks.
    bool dirtyWhole = true;
    RectInt dirtyRect;
};

using Texture2DPtr = std::shared_ptr<Texture2D>;

}  // namespace engine
