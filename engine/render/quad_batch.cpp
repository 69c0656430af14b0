// Batching of quads and triangles into few draws. See quad_batch.h.
#include "engine/render/quad_batch.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/render/gpu_device.h"
#include "engine/render/sprite_renderer.h"

namespace engine {

namespace {
// Keeps one streamed buffer a sensible size.
constexpr size_t MAX_BATCH_VERTICES = 65536;
}  // namespace

// Gathers quads and triangles into one vertex and index list and draws them together until some
// state has to change. Adding geometry settles the material, then buffer room, then the texture
// slot and tint; each step may flush, so vertices are written only afterwards. The scissor, depth
// and view setters flush first, so pending geometry keeps the state it was added under. Callers
// must Flush after their last geometry, as neither Reset nor the destructor draws what is left.
Matrix4x4 ScreenProjection(Vector2Int size) {
    // Sizes are raised to at least 1 so an empty surface does not give a projection of zero width
    // or height.
    return Matrix4x4::Ortho(0, static_cast<float>(std::max(1, size.x)), 0, static_cast<float>(std::max(1, size.y)), -1000,
                            1000);
}

QuadBatch::QuadBatch(GpuDevice* d) : device(d) {}
QuadBatch::~QuadBatch() = default;

void QuadBatch::Reset(GpuDevice* d) {
    vertices.clear();
    indices.clear();
    slots.clear();
    tints.clear();
    // The cached tint is recognised by address and version, and a new material at a reused address
    // could match both.
    tintOf = nullptr;
    material = nullptr;
    scissor.reset();
    depthTest = false;
    viewProj = Matrix4x4::Identity();
    cameraPos = {};
    draws = 0;
    device = d;
}

int QuadBatch::textureSlotCount() const { return device ? device->textureSlotCount() : 1; }

void QuadBatch::SetScissor(std::optional<RectInt> pixels) {
    if (pixels == scissor) return;
    Flush();
    scissor = pixels;
}

void QuadBatch::SetDepthTest(bool on) {
    if (on == depthTest) return;
    Flush();
    depthTest = on;
}

// Unlike the other setters this does not compare first, so setting the same view again still ends
// the batch.
void QuadBatch::SetViewProjection(const Matrix4x4& vp, Vector3 viewerPosition) {
    Flush();
    viewProj = vp;
    cameraPos = viewerPosition;
}

int QuadBatch::SlotFor(const Texture* texture, const Material* m) {
    if (!m->shader()->usesTextureSlots()) {
        // Such a shader draws with one texture per batch, so a different one ends it; the flush
        // empties slots and the new texture becomes slot 0.
        if (!slots.empty() && slots[0] != texture) Flush();
        if (slots.empty()) slots.push_back(texture);
        return 0;
    }
    for (size_t i = 0; i < slots.size(); ++i)
        if (slots[i] == texture) return static_cast<int>(i);
    if (static_cast<int>(slots.size()) >= textureSlotCount()) Flush();
    slots.push_back(texture);
    return static_cast<int>(slots.size()) - 1;
}

// A run is drawn with its first material's values, so another may join only if the shader matches
// and every declared property except _Color is equal. The colour may differ because each vertex
// carries a tint index.
bool QuadBatch::JoinsRun(const Material& m) const {
    if (!material || material->shader() != m.shader() || !m.shader()->batchesTints()) return false;
    for (const ShaderProperty& p : m.shader()->properties()) {
        if (p.name == "_Color") continue;
        if (p.type == ShaderPropertyType::Texture) {
            if (m.GetTextureRaw(p.name) != material->GetTextureRaw(p.name)) return false;
        } else if (!(m.GetVector(p.name) == material->GetVector(p.name))) {
            return false;
        }
    }
    return true;
}

float QuadBatch::PackedSlot(const Texture* texture, const Material* m) {
    if (!m->shader()->batchesTints()) return static_cast<float>(SlotFor(texture, m));
    // Saves looking _Color up by name for each quad while the same unchanged material keeps
    // coming.
    if (m != tintOf || m->changeVersion() != tintVersion) {
        tintOf = m;
        tintVersion = m->changeVersion();
        lastTint = m->color();
    }
    const Color tint = lastTint;
    int t = -1, s = -1;
    for (size_t i = 0; i < tints.size(); ++i)
        if (tints[i] == tint) t = static_cast<int>(i);
    for (size_t i = 0; i < slots.size(); ++i)
        if (slots[i] == texture) s = static_cast<int>(i);
    // Room for both is checked before either is added. A flush clears both lists, so an index
    // found above would no longer be valid and both are reset to be added again.
    if ((t < 0 && static_cast<int>(tints.size()) >= Shader::MAX_TINTS) ||
        (s < 0 && static_cast<int>(slots.size()) >= textureSlotCount())) {
        Flush();
        t = s = -1;
    }
    if (t < 0) {
        tints.push_back(tint);
        t = static_cast<int>(tints.size()) - 1;
    }
    if (s < 0) {
        slots.push_back(texture);
        s = static_cast<int>(slots.size()) - 1;
    }
    // Packs two indices into one number: slot 2 with tint 3 becomes 2 + 3 * TINT_STRIDE. They can
    // be told apart only while slots stay below the stride.
    return static_cast<float>(s + Shader::TINT_STRIDE * t);
}

void QuadBatch::Append(const Texture* texture, const Material* m, std::span<const QuadVertex> v,
                       std::span<const uint32_t> idx) {
    if (v.empty() || idx.empty()) return;
    if (!m) m = SpriteRenderer::DefaultMaterial().get();
    if (m != material && !JoinsRun(*m)) {
        Flush();
        // Only a bare pointer is kept, so the material has to stay alive until another replaces it
        // or Reset clears it.
        material = m;
    }
    // With 65530 vertices waiting, 8 more would pass the limit, so those waiting are drawn first.
    if (vertices.size() + v.size() > MAX_BATCH_VERTICES) Flush();
    // Must come before base is read, because it may flush and empty the vertex list.
    float slot = PackedSlot(texture, m);
    const size_t base = vertices.size(), ibase = indices.size();
    vertices.resize(base + v.size());
    indices.resize(ibase + idx.size());
    DrawVertex* out = vertices.data() + base;
    for (size_t k = 0; k < v.size(); ++k) out[k] = {v[k].position, v[k].uv, v[k].color, slot};
    uint32_t* iout = indices.data() + ibase;
    const uint32_t b = static_cast<uint32_t>(base), n = static_cast<uint32_t>(v.size());
    // Indices are shifted to this call's vertices, and one out of range falls back to its first
    // vertex. With base 100 and 4 vertices, 2 becomes 102 and 9 becomes 100.
    for (size_t k = 0; k < idx.size(); ++k) iout[k] = b + (idx[k] < n ? idx[k] : 0);
}

// The pointer must lead to four corners in order around the quad; the count is not checked.
void QuadBatch::AppendQuad(const Texture* texture, const Material* m, const QuadVertex* c) {
    if (!m) m = SpriteRenderer::DefaultMaterial().get();
    if (m != material && !JoinsRun(*m)) {
        Flush();
        material = m;
    }
    if (vertices.size() + 4 > MAX_BATCH_VERTICES) Flush();
    const float slot = PackedSlot(texture, m);
    const uint32_t b = static_cast<uint32_t>(vertices.size());
    for (int k = 0; k < 4; ++k) vertices.push_back({c[k].position, c[k].uv, c[k].color, slot});
    const uint32_t quad[6] = {b, b + 1, b + 2, b + 2, b + 3, b};
    indices.insert(indices.end(), quad, quad + 6);
}

void QuadBatch::DrawQuad(const Texture* texture, const QuadVertex (&c)[4], const Material* m) {
    AppendQuad(texture, m, c);
}

void QuadBatch::DrawRect(const Texture* texture, Rect r, Vector2 uvMin, Vector2 uvMax, Color32 color, float z,
                         const Material* m) {
    QuadVertex c[4] = {{{r.xMin(), r.yMin(), z}, {uvMin.x, uvMin.y}, color},
                       {{r.xMin(), r.yMax(), z}, {uvMin.x, uvMax.y}, color},
                       {{r.xMax(), r.yMax(), z}, {uvMax.x, uvMax.y}, color},
                       {{r.xMax(), r.yMin(), z}, {uvMax.x, uvMin.y}, color}};
    DrawQuad(texture, c, m);
}

void QuadBatch::DrawTriangles(const Texture* texture, std::span<const QuadVertex> v, std::span<const uint32_t> idx,
                              const Material* m) {
    // Refused up front, since flushing in Append can free at most one whole batch of room.
    if (v.size() > MAX_BATCH_VERTICES) {
        Log::Warning("QuadBatch: " + std::to_string(v.size()) + " vertices in one call is more than a batch holds; skipped");
        return;
    }
    Append(texture, m, v, idx);
}

void QuadBatch::Flush() {
    // Without a device or material nothing is drawn or counted, but the pending geometry is still
    // dropped below.
    if (!indices.empty() && device && material) {
        // The view is set per flush so each batch may carry its own space.
        device->SetView(viewProj, cameraPos);
        device->DrawBatch(vertices, indices, *material, slots, depthTest, scissor, tints);
        ++draws;
        ++device->stats.batches;
    }
    // The material stays current: a flush forced by full slots or a full buffer is
    // followed by more geometry of the same material.
    vertices.clear();
    indices.clear();
    // Slot and tint numbers are baked into the vertices, so these lists are emptied together with
    // them.
    slots.clear();
    tints.clear();
}

}  // namespace engine
