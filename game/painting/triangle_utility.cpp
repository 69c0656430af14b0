// Outline triangulation. See triangle_utility.h.
#include "game/painting/triangle_utility.h"

#include <algorithm>
#include <cstddef>
#include <limits>
#include <numeric>

#include "game/painting/line_splitter.h"

namespace game {

using engine::Vector2;
using engine::Vector3;

engine::MeshPtr TriangleUtility::VerticesToMesh(std::span<const Vector2> pathSource) {
    const std::vector<LineSplitter::Line> polygons = LineSplitter::SplitSelfIntersectingLine(pathSource);
    std::vector<Vector3> vertices;
    std::vector<uint32_t> triangles;
    for (const LineSplitter::Line& polygon : polygons) {
        // Taken before this polygon's points are appended, because Triangulate numbers each
        // polygon from 0. After a first polygon of 4 points, index 0 of the second becomes 4.
        const auto offset = static_cast<uint32_t>(vertices.size());
        for (uint32_t index : Triangulate(polygon)) triangles.push_back(index + offset);
        for (Vector2 p : polygon) vertices.emplace_back(p.x, p.y, 0.0f);
    }
    auto mesh = engine::Mesh::Create();
    mesh->name = "ShapeFill";
    // Has to come before the vertices are moved into the mesh.
    std::vector<Vector2> uvs = CalculateUVs(vertices);
    mesh->SetVertices(std::move(vertices));
    mesh->SetTriangles(std::move(triangles));
    mesh->SetUVs(std::move(uvs));
    mesh->RecalculateBounds();
    return mesh;
}

std::vector<uint32_t> TriangleUtility::Triangulate(std::span<const Vector2> points) {
    std::vector<uint32_t> indices;
    const int n = static_cast<int>(points.size());
    if (n < 3) return indices;
    std::vector<int> V(static_cast<size_t>(n));
    // V lists the remaining corners counter-clockwise, the direction Snip's convexity test
    // expects. An outline with zero or negative area is therefore walked backwards.
    if (Area(points) > 0.0f) {
        std::iota(V.begin(), V.end(), 0);
    } else {
        for (int i = 0; i < n; ++i) V[static_cast<size_t>(i)] = n - 1 - i;
    }
    int nv = n;
    int count = 2 * nv;  // corners left to try before the polygon counts as not simple
    // Tries the corner u, v, w at successive places round the ring and cuts off v when it is an
    // ear. A square 0, 1, 2, 3 gives (3, 0, 1) first, then (1, 2, 3) from what is left.
    for (int v = nv - 1; nv > 2;) {
        if (count-- <= 0) return indices;
        int u = v;
        if (nv <= u) u = 0;
        v = u + 1;
        if (nv <= v) v = 0;
        int w = v + 1;
        if (nv <= w) w = 0;
        if (Snip(points, u, v, w, nv, V)) {
            indices.push_back(static_cast<uint32_t>(V[static_cast<size_t>(u)]));
            indices.push_back(static_cast<uint32_t>(V[static_cast<size_t>(v)]));
            indices.push_back(static_cast<uint32_t>(V[static_cast<size_t>(w)]));
            V.erase(V.begin() + v);
            --nv;
            // Every cut changes the ring, so corners refused earlier get another chance: the
            // budget starts again at two rounds of the smaller polygon.
            count = 2 * nv;
        }
    }
    // Reversing the whole list also turns each triangle from counter-clockwise to clockwise: the
    // square's list becomes 3, 2, 1, 1, 0, 3.
    std::reverse(indices.begin(), indices.end());
    return indices;
}

// For (0, 0), (1, 0), (0, 1) the sum is 1 and the area 0.5. With no points `n - 1` wraps round,
// but the loop does not run and the result is 0.
float TriangleUtility::Area(std::span<const Vector2> points) {
    const size_t n = points.size();
    float sum = 0.0f;
    for (size_t p = 0, q = n - 1; p < n; q = p++) sum += points[q].x * points[p].y - points[p].x * points[q].y;
    return sum * 0.5f;
}

bool TriangleUtility::Snip(std::span<const Vector2> points, int u, int v, int w, int n, std::span<const int> V) {
    const Vector2 A = points[static_cast<size_t>(V[static_cast<size_t>(u)])];
    const Vector2 B = points[static_cast<size_t>(V[static_cast<size_t>(v)])];
    const Vector2 C = points[static_cast<size_t>(V[static_cast<size_t>(w)])];
    // The left side is twice the corner's signed area. Anything below the smallest positive float
    // is refused, which rules out straight corners as well as reflex ones.
    if ((B.x - A.x) * (C.y - A.y) - (B.y - A.y) * (C.x - A.x) < std::numeric_limits<float>::denorm_min()) return false;
    auto cross = [](Vector2 a, Vector2 b) { return a.x * b.y - a.y * b.x; };
    for (int p = 0; p < n; ++p) {
        if (p == u || p == v || p == w) continue;
        const Vector2 P = points[static_cast<size_t>(V[static_cast<size_t>(p)])];
        // A point on the left of all three edges, or on them, blocks the ear; so does a duplicate
        // of one of the corners.
        if (cross(C - B, P - B) >= 0.0f && cross(A - C, P - C) >= 0.0f && cross(B - A, P - A) >= 0.0f) return false;
    }
    return true;
}

std::vector<Vector2> TriangleUtility::CalculateUVs(std::span<const Vector3> points) {
    std::vector<Vector2> uvs;
    uvs.reserve(points.size());
    for (const Vector3& p : points) uvs.emplace_back(p.x + 0.5f, p.y + 0.5f);
    return uvs;
}

}  // namespace game
