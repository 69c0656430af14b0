// Recording and submitting draw lists. See draw_list.h. Submit turns the recorded draws
// into runs of one material, blend and clip, with up to the device's slot count of
// textures per run, and hands each run to the device as one draw.
#include "engine/render/draw_list.h"

#include <cmath>

#include "engine/render/gpu_device.h"
#include "engine/render/material.h"
#include "engine/render/quad_batch.h"
#include "engine/render/render_texture.h"

namespace engine {

// Records quads and triangles as commands over shared vertex and index arrays, then replays them
// into a render texture. The Add methods all end in Record(), which checks the indices and stores
// a copy of the current state with each command. Submit() walks the commands in order, never
// sorting them because blending depends on order, and gathers neighbours into one run until
// material, blend, clip or textures force a flush. The recorded data isn't changed by Submit(), so
// a list can be painted repeatedly.
DrawList::DrawList() = default;
DrawList::~DrawList() = default;

void DrawList::Clear() {
    vertices.clear();
    indices.clear();
    commands.clear();
}

// Checks triangles one by one: with 4 vertices, the indices 0, 1, 2, 2, 3, 9 keep just the first
// triangle. One or two indices left over at the end are ignored, and a draw with no valid triangle
// leaves no command or vertices behind.
void DrawList::Record(const Texture* texture, std::span<const DrawListVertex> v, std::span<const uint32_t> idx) {
    if (v.empty() || idx.size() < 3) return;
    const uint32_t firstVertex = static_cast<uint32_t>(vertices.size());
    const uint32_t firstIndex = static_cast<uint32_t>(indices.size());
    const uint32_t n = static_cast<uint32_t>(v.size());
    for (size_t i = 0; i + 2 < idx.size(); i += 3)
        if (idx[i] < n && idx[i + 1] < n && idx[i + 2] < n) indices.insert(indices.end(), {idx[i], idx[i + 1], idx[i + 2]});
    const uint32_t indexCount = static_cast<uint32_t>(indices.size()) - firstIndex;
    if (indexCount == 0) return;
    vertices.insert(vertices.end(), v.begin(), v.end());
    // The state is copied, so later Set calls don't touch draws already recorded.
    commands.push_back({state, texture, firstVertex, n, firstIndex, indexCount});
}

void DrawList::AddQuad(const DrawListVertex (&c)[4], const Texture* texture) {
    // Two triangles sharing the diagonal from corner 0 to corner 2.
    static constexpr uint32_t QUAD[6] = {0, 1, 2, 2, 3, 0};
    Record(texture, c, QUAD);
}

void DrawList::AddRect(Rect r, Color32 color, const Texture* texture, Rect uv) {
    const DrawListVertex c[4] = {{{r.xMin(), r.yMin()}, {uv.xMin(), uv.yMin()}, color},
                                 {{r.xMin(), r.yMax()}, {uv.xMin(), uv.yMax()}, color},
                                 {{r.xMax(), r.yMax()}, {uv.xMax(), uv.yMax()}, color},
                                 {{r.xMax(), r.yMin()}, {uv.xMax(), uv.yMin()}, color}};
    AddQuad(c, texture);
}

void DrawList::AddDab(Vector2 center, float size, float degrees, Color32 color, const Texture* texture) {
    const float radians = degrees * 3.14159265f / 180.0f;
    // Both factors already include the half size. For size 10 at 90 degrees cs is 0 and sn is 5,
    // so corner (-1, -1) lands at (+5, -5) from the centre.
    const float h = size * 0.5f, cs = std::cos(radians) * h, sn = std::sin(radians) * h;
    // The half-diagonals (-h, -h), (-h, h), (h, h), (h, -h) turned anticlockwise.
    auto at = [&](float sx, float sy) { return Vector2{center.x + sx * cs - sy * sn, center.y + sx * sn + sy * cs}; };
    const DrawListVertex c[4] = {{at(-1, -1), {0, 0}, color},
                                 {at(-1, 1), {0, 1}, color},
                                 {at(1, 1), {1, 1}, color},
                                 {at(1, -1), {1, 0}, color}};
    AddQuad(c, texture);
}

void DrawList::AddTriangles(std::span<const DrawListVertex> v, std::span<const uint32_t> idx, const Texture* texture) {
    Record(texture, v, idx);
}

DrawListStats DrawList::Submit(RenderTexture& target, std::optional<Color> clearColor) {
    DrawListStats result;
    GpuDevice* device = GpuDevice::Current();
    // An empty list still goes on when a clear colour is given, since the clear itself is wanted.
    if (!device || (commands.empty() && !clearColor)) return result;
    // Made on the first Submit that has a device and then kept for later ones.
    if (!plain) {
        plain = std::make_unique<Material>("Hidden/DrawList");
        premultiplying = std::make_unique<Material>("Hidden/DrawList");
        premultiplying->SetFloat("_Premultiply", 1);
    }
    // Has to be read before BindTarget() replaces it; RestoreTarget() puts it back at the end.
    const GpuDevice::TargetState saved = device->SaveTarget();
    device->BindTarget(&target);
    if (clearColor) device->Clear(true, *clearColor, false);
    const Vector2 size{static_cast<float>(target.width()), static_cast<float>(target.height())};
    device->SetView(ScreenProjection({target.width(), target.height()}), {});

    std::vector<DrawVertex> runVertices;
    std::vector<uint32_t> runIndices;
    std::vector<const Texture*> slots;
    const Material* runMaterial = nullptr;
    State runState;
    const int slotCount = device->textureSlotCount();
    // Draws the run and empties it, so slot numbers start from 0 again. Material and state stay,
    // which lets a run go on after its slots fill up. Without indices it draws nothing.
    auto flush = [&] {
        if (!runIndices.empty() && runMaterial) {
            device->DrawBlended(runVertices, runIndices, *runMaterial, slots, runState.blend, runState.clip);
            ++result.drawCalls;
            result.triangles += static_cast<int>(runIndices.size() / 3);
        }
        runVertices.clear();
        runIndices.clear();
        slots.clear();
    };
    for (const Command& c : commands) {
        const Material* m = c.state.material       ? c.state.material
                            : c.state.blend == DrawBlend::Multiply ? premultiplying.get()
                                                                   : plain.get();
        // Space is not compared, because positions become pixels as they are added. The flush must
        // precede the assignments, as it draws with the old material and state.
        if (m != runMaterial || c.state.blend != runState.blend || c.state.clip != runState.clip) {
            flush();
            runMaterial = m;
            runState = c.state;
        }
        // With two slots, textures A, B, A, C get 0, 1, 0; C finds no room, so the run is flushed
        // and C takes slot 0 of the next. A shader without slots gets one texture per run. A null
        // texture takes a slot like any other.
        int slot = -1;
        if (m->shader()->usesTextureSlots()) {
            for (size_t i = 0; i < slots.size(); ++i)
                if (slots[i] == c.texture) slot = static_cast<int>(i);
            if (slot < 0 && static_cast<int>(slots.size()) >= slotCount) flush();
        } else if (!slots.empty() && slots[0] != c.texture) {
            flush();
        } else if (!slots.empty()) {
            slot = 0;
        }
        if (slot < 0) {
            slots.push_back(c.texture);
            slot = static_cast<int>(slots.size()) - 1;
        }
        const float slotValue = static_cast<float>(slot);
        // Normalized positions scale separately per axis, so a dab of size 0.1 covers 20 × 10
        // pixels in a 200 × 100 target.
        const Vector2 scale = c.state.space == DrawSpace::Normalized ? size : Vector2{1, 1};
        // Taken after any flush above, which empties runVertices. A second quad in a run has base
        // 4, turning its indices 0, 1, 2 into 4, 5, 6.
        const uint32_t base = static_cast<uint32_t>(runVertices.size());
        for (uint32_t k = 0; k < c.vertexCount; ++k) {
            const DrawListVertex& v = vertices[c.firstVertex + k];
            runVertices.push_back({{v.position.x * scale.x, v.position.y * scale.y, 0}, v.uv, v.color, slotValue});
        }
        for (uint32_t k = 0; k < c.indexCount; ++k) runIndices.push_back(base + indices[c.firstIndex + k]);
    }
    // No later change of state will push out the last run, and it must be drawn while the target
    // is still bound.
    flush();
    device->RestoreTarget(saved);
    device->stats.batches += result.drawCalls;
    return result;
}

}  // namespace engine
