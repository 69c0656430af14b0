// CPU side of textures and their PNG loading (through engine/image, which sets libpng's
// limits before decoding). The GPU copy is the device's business (gpu_device.cpp).
#include "engine/render/texture.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>
#include <unordered_set>

#include "engine/core/log.h"
#include "engine/image/png_codec.h"
#include "engine/render/gpu_device.h"

namespace engine {

namespace {

uint64_t NextTextureId() {
    // Atomic because textures may be made on any thread. Counting starts at 1, so 0 is not handed
    // out.
    static std::atomic<uint64_t> next{1};
    return next++;
}

// The outputs are written only after a successful decode; on failure just `error` is set. The copy
// takes four bytes a pixel with no gap between rows.
bool DecodeToPixels(std::span<const uint8_t> bytes, int& w, int& h, std::vector<Color32>& out, std::string& error) {
    PngDecodeResult r = DecodePng(bytes);
    if (!r.Ok()) {
        error = r.error;
        return false;
    }
    static_assert(sizeof(Color32) == 4, "Color32 must be four packed bytes");
    w = r.image.width;
    h = r.image.height;
    out.resize(static_cast<size_t>(w) * h);
    std::memcpy(out.data(), r.image.rgba.data(), out.size() * 4);
    return true;
}

}  // namespace

namespace {

// Every live texture, for the rare walk over all of them; textures come and go on any thread.
struct LiveTextures {
    std::mutex mutex;
    std::unordered_set<Texture*> all;
};
// Never destroyed: textures held by other statics may outlive any static of this file.
LiveTextures& Live() {
    static LiveTextures* live = new LiveTextures;
    return *live;
}

}  // namespace

// Sizes below 1 are raised to 1, which keeps texelSize() finite and the pixel array non-empty. The
// texture then enters the live set, where it stays until its destructor takes it out.
Texture::Texture(int width, int height) : widthPx(std::max(1, width)), heightPx(std::max(1, height)), instanceId(NextTextureId()) {
    std::lock_guard lock(Live().mutex);
    Live().all.insert(this);
}

Texture::~Texture() {
    {
        // The inner block ends the lock before the device is called, so the live set's mutex is
        // not held during ReleaseLater.
        std::lock_guard lock(Live().mutex);
        Live().all.erase(this);
    }
    // A zero name means there is no GPU copy to give back. The generation goes along because a GL
    // name only means something in the context that made it.
    if (glName) GpuDevice::ReleaseLater(GpuResource::Texture, glName, glGeneration);
}

// The lock is held for the whole walk and std::mutex is not recursive, so `visit` must not create
// or destroy a texture itself.
void Texture::ForEachLive(const std::function<void(Texture&)>& visit) {
    std::lock_guard lock(Live().mutex);
    for (Texture* t : Live().all) visit(*t);
}

// The array is sized from the clamped widthPx and heightPx that the base has already set, not from
// the arguments: a request for 0 × 5 gives 1 × 5, five pixels.
Texture2D::Texture2D(int width, int height) : Texture(width, height), pixels(static_cast<size_t>(widthPx) * heightPx, Color32(0, 0, 0, 0)) {}

std::shared_ptr<Texture2D> Texture2D::Create(int width, int height) { return std::make_shared<Texture2D>(width, height); }

// Starts from a 1 × 1 placeholder that LoadImage resizes. The name is set first so that a decode
// error can mention it.
std::shared_ptr<Texture2D> Texture2D::FromPNG(std::span<const uint8_t> png, const std::string& name) {
    auto tex = std::make_shared<Texture2D>(1, 1);
    tex->name = name;
    if (!tex->LoadImage(png)) return nullptr;
    return tex;
}

std::shared_ptr<Texture2D> Texture2D::LoadFromFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        Log::Error("Could not open image: " + path);
        return nullptr;
    }
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto tex = std::make_shared<Texture2D>(1, 1);
    // Only '/' separates folders here: "art/icon.png" is named "icon.png", extension included, and
    // a path without a slash is used whole.
    size_t slash = path.find_last_of('/');
    tex->name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (!tex->LoadImage(bytes)) return nullptr;
    return tex;
}

bool Texture2D::LoadImage(std::span<const uint8_t> png) {
    int w = 0, h = 0;
    // Decoding goes into locals, and the members change only once it has succeeded; this is what
    // leaves the texture intact on failure.
    std::vector<Color32> decoded;
    std::string error;
    if (!DecodeToPixels(png, w, h, decoded, error)) {
        Log::Error("PNG did not decode" + (name.empty() ? std::string() : " (" + name + ")") + ": " + error);
        return false;
    }
    widthPx = w;
    heightPx = h;
    pixels = std::move(decoded);
    readable = true;
    Apply();
    return true;
}

std::vector<uint8_t> Texture2D::EncodeToPNG() const {
    if (!readable) {
        Log::Error("Texture '" + name + "' is not readable");
        return {};
    }
    PngEncodeResult r = EncodePng({reinterpret_cast<const uint8_t*>(pixels.data()), pixels.size() * 4}, widthPx, heightPx);
    if (!r.Ok()) {
        Log::Error("PNG encode failed: " + r.error);
        return {};
    }
    // `bytes` is a member of r, so a plain return would copy it; the move avoids that.
    return std::move(r.bytes);
}

std::span<const Color32> Texture2D::GetPixels32() const {
    if (!readable) {
        Log::Error("Texture '" + name + "' is not readable");
        return {};
    }
    return pixels;
}

std::span<Color32> Texture2D::MutablePixels32() {
    if (!readable) {
        Log::Error("Texture '" + name + "' is not readable");
        return {};
    }
    return pixels;
}

// Changes the CPU pixels only; the new image reaches the GPU after a later Apply(). A wrong count
// is logged and writes nothing.
void Texture2D::SetPixels32(std::span<const Color32> src) {
    if (src.size() != pixels.size()) {
        Log::Error("SetPixels32: " + std::to_string(src.size()) + " pixels given for a texture of " +
                   std::to_string(pixels.size()));
        return;
    }
    readable = true;
    std::copy(src.begin(), src.end(), pixels.begin());
}

void Texture2D::SetPixels32(int x, int y, int bw, int bh, std::span<const Color32> src) {
    // The whole block must fit, as nothing is clipped. `src` may hold more than the block needs;
    // the surplus is ignored.
    if (bw < 0 || bh < 0 || x < 0 || y < 0 || x + bw > widthPx || y + bh > heightPx ||
        src.size() < static_cast<size_t>(bw) * bh) {
        Log::Error("SetPixels32: block out of range");
        return;
    }
    // Source rows are bw apart and destination rows widthPx apart. For a block 3 wide at (2, 1) in
    // a texture 8 wide, row 0 starts at index 10 and row 1 at 18.
    for (int row = 0; row < bh; ++row)
        std::copy_n(src.begin() + static_cast<ptrdiff_t>(row) * bw, bw,
                    pixels.begin() + static_cast<ptrdiff_t>(y + row) * widthPx + x);
}

std::vector<Color> Texture2D::GetPixels() const {
    std::vector<Color> out;
    // An unreadable texture yields an empty span, so the result is an empty vector after the
    // logged error.
    auto src = GetPixels32();
    out.reserve(src.size());
    for (Color32 c : src) out.push_back(c.ToColor());
    return out;
}

void Texture2D::SetPixels(std::span<const Color> src) {
    if (src.size() != pixels.size()) {
        Log::Error("SetPixels: wrong pixel count");
        return;
    }
    for (size_t i = 0; i < src.size(); ++i) pixels[i] = Color32::FromColor(src[i]);
}

Color32 Texture2D::GetPixel32(int x, int y) const {
    if (!readable) {
        Log::Error("Texture '" + name + "' is not readable");
        return {};
    }
    x = std::clamp(x, 0, widthPx - 1);
    y = std::clamp(y, 0, heightPx - 1);
    return pixels[static_cast<size_t>(y) * widthPx + x];
}

void Texture2D::SetPixel32(int x, int y, Color32 c) {
    // Writes outside the image are dropped silently, unlike reads, which clamp; a shape drawn over
    // the edge is cut off instead of smearing along it.
    if (x < 0 || y < 0 || x >= widthPx || y >= heightPx || !readable) return;
    pixels[static_cast<size_t>(y) * widthPx + x] = c;
}

Color Texture2D::GetPixelBilinear(float u, float v) const {
    // Pixel centres lie at half positions, hence the 0.5. With width 4 and u = 0.5, fx is 1.5, so
    // columns 1 and 2 are mixed equally.
    float fx = u * widthPx - 0.5f, fy = v * heightPx - 0.5f;
    // floor is needed for negative values: at u = 0, fx is -0.5, giving x0 = -1 and tx = 0.5, and
    // both columns clamp to 0. Truncation would give x0 = 0 and tx = -0.5, and the unclamped lerp
    // would extrapolate.
    int x0 = static_cast<int>(std::floor(fx)), y0 = static_cast<int>(std::floor(fy));
    float tx = fx - x0, ty = fy - y0;
    Color a = GetPixel(x0, y0), b = GetPixel(x0 + 1, y0), c = GetPixel(x0, y0 + 1), d = GetPixel(x0 + 1, y0 + 1);
    return Color::LerpUnclamped(Color::LerpUnclamped(a, b, tx), Color::LerpUnclamped(c, d, tx), ty);
}

void Texture2D::Fill(Color32 c) {
    readable = true;
    std::fill(pixels.begin(), pixels.end(), c);
}

// Only the CPU side is resized here; call Apply() to have the new size and pixels uploaded.
void Texture2D::Reinitialize(int width, int height) {
    widthPx = std::max(1, width);
    heightPx = std::max(1, height);
    pixels.assign(static_cast<size_t>(widthPx) * heightPx, Color32(0, 0, 0, 0));
    readable = true;
}

void Texture2D::Apply(bool makeNoLongerReadable) {
    if (makeNoLongerReadable) {
        // The pixels stay until the device has uploaded them, but can no longer be read.
        readable = false;
        dropAfterUpload = true;
    }
    dirtyWhole = true;
    // Raising the version is what tells anyone comparing contentVersion() that the image changed.
    ++appliedVersion;
}

void Texture2D::ApplyRect(RectInt block) {
    // The block is clipped to the image first; if nothing is left, neither the pending area nor
    // the version changes.
    int x0 = std::max(0, block.x), y0 = std::max(0, block.y);
    int x1 = std::min(widthPx, block.xMax()), y1 = std::min(heightPx, block.yMax());
    if (x1 <= x0 || y1 <= y0) return;
    // Pending blocks merge into their bounding box, not a list: (0, 0, 2, 2) and (6, 6, 2, 2)
    // become (0, 0, 8, 8), so the pixels between them count as changed too.
    if (dirtyRect.width > 0 && dirtyRect.height > 0) {
        x0 = std::min(x0, dirtyRect.x);
        y0 = std::min(y0, dirtyRect.y);
        x1 = std::max(x1, dirtyRect.xMax());
        y1 = std::max(y1, dirtyRect.yMax());
    }
    dirtyRect = {x0, y0, x1 - x0, y1 - y0};
    ++appliedVersion;
}

void Texture2D::ReadPixels(RectInt source, int destX, int destY) {
    if (!readable) {
        Log::Error("ReadPixels: texture '" + name + "' is not readable");
        return;
    }
    // The size is cut to what fits right of and above the destination corner. A negative corner is
    // not clipped: the call then returns without copying.
    int w = std::min(source.width, widthPx - destX), h = std::min(source.height, heightPx - destY);
    if (w <= 0 || h <= 0 || destX < 0 || destY < 0) return;
    GpuDevice* device = GpuDevice::Current();
    if (!device) return;
    // The pointer already stands at pixel (destX, destY), and widthPx goes with it because the
    // block's rows lie a full texture width apart in `pixels`.
    device->ReadPixels(RenderTexture::active(), {source.x, source.y, w, h},
                       pixels.data() + static_cast<size_t>(destY) * widthPx + destX, widthPx);
}

}  // namespace engine
