// Mesh data and the built-in shapes. See mesh.h.
#include "engine/render/mesh.h"

#include <algorithm>
#include <atomic>
#include <limits>

#include "engine/render/gpu_device.h"

namespace engine {

// Holds vertex arrays, an index list and their bounds on the CPU, and builds the shared cube and
// quad. Setters of vertex data take over the vector passed in and raise the version, which is how
// chunkBounds() knows its cached boxes are stale. RecalculateNormals reads positions and indices,
// so both must be set before it.
Mesh::Mesh() = default;

// Relaxed ordering is enough: the numbers only have to be unique, and no other data is published
// through them.
uint32_t Mesh::NextSortId() {
    static std::atomic<uint32_t> next{1};
    return next.fetch_add(1, std::memory_order_relaxed);
}

// A zero name means that object was never created. The others go to the device's deferred release,
// with the generation recorded for them.
Mesh::~Mesh() {
    if (glVbo) GpuDevice::ReleaseLater(GpuResource::Buffer, glVbo, glGeneration);
    if (glIbo) GpuDevice::ReleaseLater(GpuResource::Buffer, glIbo, glGeneration);
    if (glVao) GpuDevice::ReleaseLater(GpuResource::VertexArray, glVao, glGeneration);
}

// GL names are left out, since two destructors would otherwise release the same objects. The chunk
// cache and version start afresh too, and sortId takes a new number.
Mesh::Mesh(const Mesh& o)
    : name(o.name), positions(o.positions), uvs(o.uvs), normalList(o.normalList), colorList(o.colorList),
      indices(o.indices), box(o.box), chunkTriangles(o.chunkTriangles) {}

void Mesh::SetCullingChunk(int triangles) {
    chunkTriangles = std::max(0, triangles);
    chunks.clear();
    // The version starts at 1 and only rises, so 0 never matches it and the next chunkBounds()
    // call rebuilds. The version itself stays put because no vertex data changed.
    chunksVersion = 0;
}

// Rebuilds a mutable cache from a const method, so calls on one mesh must not overlap between
// threads.
const std::vector<Bounds>& Mesh::chunkBounds() const {
    if (chunksVersion == version) return chunks;
    chunks.clear();
    chunksVersion = version;
    if (chunkTriangles <= 0) return chunks;
    // A chunk of 100 triangles is 300 indices, so a list of 750 splits into runs of 300, 300 and
    // 150.
    const size_t perChunk = static_cast<size_t>(chunkTriangles) * 3;
    const size_t n = positions.size();
    constexpr float inf = std::numeric_limits<float>::infinity();
    for (size_t first = 0; first < indices.size(); first += perChunk) {
        Vector3 lo{inf, inf, inf}, hi{-inf, -inf, -inf};
        const size_t end = std::min(indices.size(), first + perChunk);
        for (size_t i = first; i < end; ++i) {
            if (indices[i] >= n) continue;  // such triangles are never drawn
            const Vector3& p = positions[indices[i]];
            lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
            hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
        }
        Bounds b;
        // With no valid index in the run, lo is still +infinity and hi -infinity, so this test
        // fails.
        if (lo.x <= hi.x) b.SetMinMax(lo, hi);
        else b.extents = {-1, -1, -1};  // nothing to draw: never in view
        // Even an empty run gets an entry, so that box k stays matched to run k.
        chunks.push_back(b);
    }
    return chunks;
}

void Mesh::SetVertices(std::vector<Vector3> p) {
    positions = std::move(p);
    // The box follows the positions at once; the other setters cannot move it.
    RecalculateBounds();
    ++version;
}
void Mesh::SetUVs(std::vector<Vector2> uv) { uvs = std::move(uv); ++version; }
void Mesh::SetNormals(std::vector<Vector3> n) { normalList = std::move(n); ++version; }
void Mesh::SetColors(std::vector<Color32> c) { colorList = std::move(c); ++version; }
void Mesh::SetTriangles(std::vector<uint32_t> t) { indices = std::move(t); ++version; }

void Mesh::Clear() {
    positions.clear();
    uvs.clear();
    normalList.clear();
    colorList.clear();
    indices.clear();
    box = {};
    ++version;
}

// Covers every position, including those no triangle uses.
void Mesh::RecalculateBounds() {
    if (positions.empty()) {
        box = {};
        return;
    }
    constexpr float inf = std::numeric_limits<float>::infinity();
    Vector3 lo{inf, inf, inf}, hi{-inf, -inf, -inf};
    for (const Vector3& p : positions) {
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
    }
    box.SetMinMax(lo, hi);
}

void Mesh::RecalculateNormals() {
    normalList.assign(positions.size(), Vector3{});
    // Testing i + 2 skips an incomplete triangle at the end of the list.
    for (size_t i = 0; i + 2 < indices.size(); i += 3) {
        uint32_t a = indices[i], b = indices[i + 1], c = indices[i + 2];
        if (a >= positions.size() || b >= positions.size() || c >= positions.size()) continue;
        // Clockwise triangles face the viewer (left-handed), so this cross points outwards.
        Vector3 n = Vector3::Cross(positions[b] - positions[a], positions[c] - positions[a]);
        // The cross product's length is twice the triangle's area, so larger triangles weigh more
        // in a shared vertex's normal.
        normalList[a] += n;
        normalList[b] += n;
        normalList[c] += n;
    }
    for (Vector3& n : normalList) n = n.Normalized();
    ++version;
}

std::shared_ptr<Mesh> Mesh::Cube() {
    // Built once, on first use, and initialised safely across threads by the language. Callers all
    // get the same mesh, so editing it changes every user's cube.
    static const std::shared_ptr<Mesh> cube = [] {
        auto m = std::make_shared<Mesh>();
        m->name = "Cube";
        std::vector<Vector3> pos, nrm;
        std::vector<Vector2> uv;
        std::vector<uint32_t> tri;
        // Each face seen from outside: right = up × view direction (left-handed).
        const Vector3 normals[6] = {{0, 0, -1}, {0, 0, 1}, {1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}};
        const Vector3 ups[6] = {{0, 1, 0}, {0, 1, 0}, {0, 1, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, -1}};
        for (int f = 0; f < 6; ++f) {
            Vector3 n = normals[f], u = ups[f];
            // For the first face, up (0, 1, 0) × (0, 0, 1) gives right (1, 0, 0), and its first
            // corner lands at (-0.5, -0.5, -0.5).
            Vector3 r = Vector3::Cross(u, n * -1.0f);
            Vector3 c = n * 0.5f;
            // Faces share no vertices because their normals differ: face 2 starts at vertex 8, and
            // the cube ends with 24 vertices and 36 indices.
            uint32_t base = static_cast<uint32_t>(pos.size());
            pos.push_back(c - r * 0.5f - u * 0.5f);
            pos.push_back(c - r * 0.5f + u * 0.5f);
            pos.push_back(c + r * 0.5f + u * 0.5f);
            pos.push_back(c + r * 0.5f - u * 0.5f);
            uv.insert(uv.end(), {{0, 0}, {0, 1}, {1, 1}, {1, 0}});
            for (int k = 0; k < 4; ++k) nrm.push_back(n);
            tri.insert(tri.end(), {base, base + 1, base + 2, base + 2, base + 3, base});
        }
        m->SetVertices(std::move(pos));
        m->SetNormals(std::move(nrm));
        m->SetUVs(std::move(uv));
        m->SetTriangles(std::move(tri));
        return m;
    }();
    return cube;
}

std::shared_ptr<Mesh> Mesh::Quad() {
    static const std::shared_ptr<Mesh> quad = [] {
        auto m = std::make_shared<Mesh>();
        m->name = "Quad";
        m->SetVertices({{-0.5f, -0.5f, 0}, {-0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}, {0.5f, -0.5f, 0}});
        m->SetUVs({{0, 0}, {0, 1}, {1, 1}, {1, 0}});
        m->SetNormals({{0, 0, -1}, {0, 0, -1}, {0, 0, -1}, {0, 0, -1}});
        // The first triangle's edges (0, 1, 0) and (1, 1, 0) cross to (0, 0, -1), which agrees
        // with the normals above.
        m->SetTriangles({0, 1, 2, 2, 3, 0});
        return m;
    }();
    return quad;
}

}  // namespace engine
