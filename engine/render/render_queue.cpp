// Culling, sorting and issuing one camera's draws. See render_queue.h.
#include "engine/render/render_queue.h"

#include <algorithm>
#include <cstring>

#include "engine/render/camera.h"
#include "engine/render/gpu_device.h"
#include "engine/render/renderer.h"

namespace engine {

namespace {
// Queues up to this draw opaque (depth written, sorted by state); later ones are
// transparent (sorted back to front).
constexpr int LAST_OPAQUE_QUEUE = 2500;

// A float's bits reordered so that unsigned comparison follows the float's order.
uint32_t OrderedBits(float f) {
    uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return (u & 0x80000000u) ? ~u : (u | 0x80000000u);
}
// Sorts by primary with a byte-wise radix sort (stable, linear: thousands of sprites a
// frame), then orders runs of equal primary by secondary.
template <class Key>
void RadixSort(std::vector<Key>& keys, std::vector<Key>& scratch) {
    const size_t n = keys.size();
    scratch.resize(n);
    // Every byte's histogram in one read of the keys; a pass only moves keys.
    size_t counts[8][257] = {};
    for (const Key& k : keys)
        for (int byte = 0; byte < 8; ++byte) ++counts[byte][((k.primary >> (byte * 8)) & 0xFF) + 1];
    for (int byte = 0; byte < 8; ++byte) {
        size_t* c = counts[byte];
        bool allSame = false;
        for (int b = 1; b <= 256; ++b)
            if (c[b] == n) allSame = true;
        if (allSame) continue;  // this byte does not tell any two keys apart
        for (int b = 1; b <= 256; ++b) c[b] += c[b - 1];
        const int shift = byte * 8;
        for (const Key& k : keys) scratch[c[(k.primary >> shift) & 0xFF]++] = k;
        keys.swap(scratch);
    }
    for (size_t i = 0; i < n;) {
        size_t j = i + 1;
        while (j < n && keys[j].primary == keys[i].primary) ++j;
        if (j - i > 1)
            std::sort(keys.begin() + static_cast<ptrdiff_t>(i), keys.begin() + static_cast<ptrdiff_t>(j),
                      [](const Key& a, const Key& b) { return a.secondary < b.secondary; });
        i = j;
    }
}

}  // namespace

void RenderQueueBuilder::Begin(const Camera& camera, const Matrix4x4& vp, Vector3 position, Vector3 forward,
                               bool orthographic) {
    cam = &camera;
    camPos = position;
    camForward = forward;
    ortho = orthographic;
    items.clear();
    matrices.clear();
    ranges.clear();
    vertices.clear();
    indices.clear();
    // Clip planes from the rows of the view-projection matrix (clip z in -w..w).
    auto row = [&](int r) { return Vector4(vp.At(r, 0), vp.At(r, 1), vp.At(r, 2), vp.At(r, 3)); };
    Vector4 r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
    planes = {r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
}

bool RenderQueueBuilder::IsVisible(const Bounds& b) const {
    for (const Vector4& p : planes) {
        float d = p.x * b.center.x + p.y * b.center.y + p.z * b.center.z + p.w;
        float r = std::fabs(p.x) * b.extents.x + std::fabs(p.y) * b.extents.y + std::fabs(p.z) * b.extents.z;
        if (d + r < 0) return false;
    }
    return !cam || !cam->visibilityTest || cam->visibilityTest->MayBeVisible(b);
}

bool RenderQueueBuilder::IsVisible(const Vector3* corners, int count) const {
    for (const Vector4& p : planes) {
        bool anyInside = false;
        for (int i = 0; i < count && !anyInside; ++i)
            anyInside = p.x * corners[i].x + p.y * corners[i].y + p.z * corners[i].z + p.w >= 0;
        if (!anyInside) return false;
    }
    if (!cam || !cam->visibilityTest || count <= 0) return true;
    Bounds box(corners[0], {});
    for (int i = 1; i < count; ++i) box.Encapsulate(corners[i]);
    return cam->visibilityTest->MayBeVisible(box);
}

float RenderQueueBuilder::SortDistance(Vector3 p) const {
    if (ortho) return Vector3::Dot(p - camPos, camForward);
    return (p - camPos).SqrMagnitude();
}

RenderQueueBuilder::Item& RenderQueueBuilder::NewItem(const Renderer& r, const Material& material,
                                                     const Texture* texture, Vector3 sortPoint) {
    Item& it = items.emplace_back();  // value-initialised: all zero
    it.queue = material.renderQueue();
    it.sortingOrder = r.sortingOrder;
    it.distance = SortDistance(sortPoint);
    it.sequence = r.sequence();
    it.material = &material;
    it.texture = texture;
    return it;
}

void RenderQueueBuilder::AddMesh(const Renderer& r, Mesh& mesh, const Matrix4x4& model, const Material& material,
                                 std::span<const MeshRange> parts) {
    Item& it = NewItem(r, material, nullptr, model.GetPosition());
    it.mesh = &mesh;
    it.matrixIndex = static_cast<uint32_t>(matrices.size());
    matrices.push_back(model);
    it.firstRange = static_cast<uint32_t>(ranges.size());
    it.rangeCount = static_cast<uint32_t>(parts.size());
    ranges.insert(ranges.end(), parts.begin(), parts.end());
}

void RenderQueueBuilder::AddGeometry(const Renderer& r, const Material& material, const Texture* texture,
                                     std::span<const QuadVertex> v, std::span<const uint32_t> idx, Vector3 sortPoint) {
    Item& it = NewItem(r, material, texture, sortPoint);
    it.firstVertex = static_cast<uint32_t>(vertices.size());
    it.vertexCount = static_cast<uint32_t>(v.size());
    it.firstIndex = static_cast<uint32_t>(indices.size());
    it.indexCount = static_cast<uint32_t>(idx.size());
    vertices.insert(vertices.end(), v.begin(), v.end());
    indices.insert(indices.end(), idx.begin(), idx.end());
}

void RenderQueueBuilder::AddQuad(const Renderer& r, const Material& material, const Texture* texture,
                                 const QuadVertex (&corners)[4], Vector3 sortPoint) {
    // Quads keep no index list: the batch knows their two triangles. Sprites come through
    // here by the thousand, so the item is built in place.
    Item& it = NewItem(r, material, texture, sortPoint);
    it.firstVertex = static_cast<uint32_t>(vertices.size());
    it.vertexCount = 4;
    it.firstIndex = static_cast<uint32_t>(indices.size());
    vertices.insert(vertices.end(), corners, corners + 4);
}

void RenderQueueBuilder::Draw(GpuDevice& device, QuadBatch& batch) {
    // Packed keys sort far faster than comparing items through indices. Opaque work:
    // queue, material, mesh, near to far. Transparent: queue, sorting order, far to near,
    // then creation order.
    order.resize(items.size());
    for (uint32_t i = 0; i < items.size(); ++i) {
        const Item& it = items[i];
        uint64_t queue = static_cast<uint64_t>(std::clamp(it.queue, 0, 0xFFFF)) << 48;
        SortKey& k = order[i];
        k.index = i;
        if (it.queue <= LAST_OPAQUE_QUEUE) {
            k.primary = queue | (it.material->GetInstanceID() & 0xFFFFFFFFFFFFull);
            k.secondary = (static_cast<uint64_t>(it.mesh ? it.mesh->sortId : 0u) << 32) | OrderedBits(it.distance);
        } else {
            uint64_t sortingOrder = static_cast<uint64_t>(std::clamp(it.sortingOrder + 32768, 0, 0xFFFF));
            k.primary = queue | (sortingOrder << 32) | static_cast<uint32_t>(~OrderedBits(it.distance));
            k.secondary = it.sequence;
        }
    }
    RadixSort(order, scratch);
    batch.SetDepthTest(true);
    batch.SetScissor(std::nullopt);
    // Sorted order visits items and their vertices at random: fetch a few ahead.
    constexpr size_t AHEAD = 8;
    // An item or a quad's vertices may straddle one more cache line than its size needs.
    auto prefetchItem = [&](size_t o) {
        const char* p = reinterpret_cast<const char*>(&items[order[o].index]);
        __builtin_prefetch(p);
        __builtin_prefetch(p + sizeof(Item) - 1);
    };
    for (size_t i = 0; i < AHEAD && i < order.size(); ++i) prefetchItem(i);
    for (size_t o = 0; o < order.size(); ++o) {
        if (o + AHEAD < order.size()) prefetchItem(o + AHEAD);
        if (o + AHEAD / 2 < order.size()) {
            const Item& next = items[order[o + AHEAD / 2].index];
            const char* v = reinterpret_cast<const char*>(vertices.data() + next.firstVertex);
            __builtin_prefetch(v);
            __builtin_prefetch(v + 64);
            __builtin_prefetch(v + 4 * sizeof(QuadVertex) - 1);
        }
        const Item& it = items[order[o].index];
        if (it.mesh) {
            batch.Flush();
            // A run of the same mesh and material next to each other in the order (opaque
            // work sorts by both; transparent copies may meet too) is one instanced draw:
            // instances draw in order, so the order seen on screen does not change.
            // A mesh drawn in part goes alone.
            size_t end = o + 1;
            while (it.rangeCount == 0 && end < order.size()) {
                const Item& next = items[order[end].index];
                if (next.mesh != it.mesh || next.material != it.material || next.rangeCount != 0) break;
                ++end;
            }
            if (it.rangeCount > 0) {
                device.DrawMesh(*it.mesh, matrices[it.matrixIndex], *it.material,
                                std::span(ranges).subspan(it.firstRange, it.rangeCount));
            } else if (end - o == 1 || !device.CanDrawInstanced(*it.material)) {
                for (size_t k = o; k < end; ++k) {
                    const Item& one = items[order[k].index];
                    device.DrawMesh(*one.mesh, matrices[one.matrixIndex], *one.material);
                }
            } else {
                instanceMatrices.clear();
                for (size_t k = o; k < end; ++k) instanceMatrices.push_back(matrices[items[order[k].index].matrixIndex]);
                device.DrawMeshInstanced(*it.mesh, instanceMatrices, *it.material);
            }
            o = end - 1;
        } else if (it.indexCount == 0) {
            batch.AppendQuad(it.texture, it.material, vertices.data() + it.firstVertex);
        } else {
            batch.Append(it.texture, it.material, std::span(vertices).subspan(it.firstVertex, it.vertexCount),
                         std::span(indices).subspan(it.firstIndex, it.indexCount));
        }
    }
    batch.Flush();
}

}  // namespace engine
