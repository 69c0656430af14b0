// The renderer registry, shared and instance materials, and MeshRenderer. See renderer.h.
#include "engine/render/renderer.h"

#include "engine/core/game_object.h"
#include "engine/render/camera.h"
#include "engine/render/quad_batch.h"
#include "engine/render/render_queue.h"

namespace engine {

namespace {
// Each entry's position is also kept in that renderer's runtime.registryIndex, and the two must
// agree, because Unregister finds its slot by that index without searching.
std::vector<Renderer*>& Registry() {
    static std::vector<Renderer*> list;
    return list;
}
// Numbers start at 1, leaving 0 to mean "not numbered yet" in Register.
uint64_t NextSequence() {
    static uint64_t next = 1;
    return next++;
}
}  // namespace

// Removes a renderer destroyed while still registered, which would otherwise leave a dangling
// pointer in the list. Unregister does nothing the second time, so OnDisable and OnDestroy may
// both have run before.
Renderer::~Renderer() { Unregister(); }

void Renderer::SetSharedMaterial(std::shared_ptr<Material> m) {
    shared = std::move(m);
    // The next material() call then copies the newly assigned material instead of handing it out
    // for editing while others may share it.
    runtime.ownsInstance = false;
}

const std::shared_ptr<Material>& Renderer::material() {
    if (!runtime.ownsInstance) {
        shared = shared ? Material::Copy(*shared) : std::make_shared<Material>("Sprites/Default");
        shared->name += " (Instance)";
        runtime.ownsInstance = true;
    }
    return shared;
}

void Renderer::OnEnable() { Register(); }
void Renderer::OnDisable() { Unregister(); }
void Renderer::OnDestroy() { Unregister(); }

void Renderer::Register() {
    if (runtime.registryIndex >= 0) return;
    // The number survives disabling and enabling again, so ties in sorting keep their order.
    if (runtime.seq == 0) runtime.seq = NextSequence();
    runtime.registryIndex = static_cast<int>(Registry().size());
    Registry().push_back(this);
}

// Fills the gap with the last entry, so removal takes constant time but changes the order. With
// [A, B, C], removing A moves C to index 0 and leaves [C, B]. When this renderer is itself the
// last, it is written over itself, and resetting the index to -1 at the end still marks it as
// unregistered.
void Renderer::Unregister() {
    if (runtime.registryIndex < 0) return;
    auto& list = Registry();
    Renderer* last = list.back();
    list[runtime.registryIndex] = last;
    last->runtime.registryIndex = runtime.registryIndex;
    list.pop_back();
    runtime.registryIndex = -1;
}

const std::vector<Renderer*>& Renderer::ActiveRenderers() { return Registry(); }

MeshRenderer::MeshRenderer() { shared = std::make_shared<Material>("Unlit/Texture"); }

Bounds MeshRenderer::bounds() const {
    MeshFilter* filter = GetComponent<MeshFilter>();
    if (!filter || !filter->mesh) return Bounds(transform()->position(), {});
    return filter->mesh->bounds().Transformed(transform()->localToWorldMatrix());
}

void MeshRenderer::Submit(RenderQueueBuilder& builder, const Camera&) {
    MeshFilter* filter = GetComponent<MeshFilter>();
    if (!filter || !filter->mesh || !shared || filter->mesh->triangles().empty()) return;
    const Mesh& mesh = *filter->mesh;
    const Matrix4x4& model = transform()->localToWorldMatrix();
    const Bounds world = mesh.bounds().Transformed(model);
    if (!builder.IsVisible(world)) return;
    // Small meshes with a batching material (brush dabs are quads) join the sprite batch:
    // hundreds of them then cost one draw instead of one each.
    constexpr int MAX_BATCHED_VERTICES = 16;
    // The batch gets no model matrix, so the vertices are moved to world space here. A vertex
    // without a UV gets (0, 0), and one without a colour gets white.
    if (shared->shader()->usesTextureSlots() && mesh.vertexCount() <= MAX_BATCHED_VERTICES) {
        QuadVertex v[MAX_BATCHED_VERTICES];
        const int n = mesh.vertexCount();
        for (int i = 0; i < n; ++i) {
            size_t k = static_cast<size_t>(i);
            v[i].position = model.MultiplyPoint3x4(mesh.vertices()[k]);
            v[i].uv = k < mesh.uv().size() ? mesh.uv()[k] : Vector2{};
            v[i].color = k < mesh.colors().size() ? mesh.colors()[k] : Color32(255, 255, 255, 255);
        }
        builder.AddGeometry(*this, *shared, shared->GetTextureRaw("_MainTex"), std::span(v, static_cast<size_t>(n)),
                            mesh.triangles(), world.center);
        return;
    }
    if (mesh.cullingChunk() > 0) {
        SubmitVisibleChunks(builder, *filter->mesh, model);
        return;
    }
    builder.AddMesh(*this, *filter->mesh, model, *shared);
}

// Turns chunks into index ranges, three indices per triangle. With 250 triangles in chunks of 100,
// perChunk is 300 and total 750, so chunk 2 starts at 600 and holds the remaining 150. If chunks 1
// and 2 are in view they join into one range, {300, 450}; chunks 0 and 2 stay two ranges.
void MeshRenderer::SubmitVisibleChunks(RenderQueueBuilder& builder, Mesh& mesh, const Matrix4x4& model) {
    const std::vector<Bounds>& chunks = mesh.chunkBounds();
    const uint32_t perChunk = static_cast<uint32_t>(mesh.cullingChunk()) * 3;
    const uint32_t total = static_cast<uint32_t>(mesh.triangles().size());
    visibleRanges.clear();
    for (size_t c = 0; c < chunks.size(); ++c) {
        // A chunk with a negative extent is skipped before its bounds are transformed.
        if (chunks[c].extents.x < 0 || !builder.IsVisible(chunks[c].Transformed(model))) continue;
        const uint32_t first = static_cast<uint32_t>(c) * perChunk;
        const uint32_t count = std::min(perChunk, total - first);
        // Neighbouring runs in view join into one draw.
        if (!visibleRanges.empty() && visibleRanges.back().firstIndex + visibleRanges.back().indexCount == first)
            visibleRanges.back().indexCount += count;
        else
            visibleRanges.push_back({first, count});
    }
    if (visibleRanges.empty()) return;
    // One range covering every index is the whole mesh, so it is added without a range list.
    if (visibleRanges.size() == 1 && visibleRanges[0].indexCount == total) {
        builder.AddMesh(*this, mesh, model, *shared);
        return;
    }
    builder.AddMesh(*this, mesh, model, *shared, visibleRanges);
}

}  // namespace engine
