// Turns a shape-fill outline into a triangle mesh: ear-clipping triangulation of simple
// polygons and texture coordinates that lay a pattern over the canvas the way the bucket
// fill does. Points are canvas-local (-0.5..0.5). Geometry over the engine's mesh type:
// must not depend on textures, materials or scene objects.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "engine/math/vector.h"
#include "engine/render/mesh.h"

namespace game {

class TriangleUtility {
public:
    // The outline split into simple polygons (LineSplitter), each triangulated, in one
    // mesh: vertices (x, y, 0), triangle indices offset per polygon, UVs (x + 0.5, y + 0.5).
    static engine::MeshPtr VerticesToMesh(std::span<const engine::Vector2> pathSource);

    // Ear clipping: three indices into `points` per triangle. Fewer than three points give
    // none; a polygon that cannot be finished gives the triangles found so far.
    static std::vector<uint32_t> Triangulate(std::span<const engine::Vector2> points);

    // The signed area (shoelace): positive when the points run counter-clockwise.
    static float Area(std::span<const engine::Vector2> points);

    // Whether the corner V[u], V[v], V[w] of the remaining polygon (its first n entries of
    // V) is an ear: convex, and no other remaining point inside it or on its edges.
    static bool Snip(std::span<const engine::Vector2> points, int u, int v, int w, int n, std::span<const int> V);

    // One texture coordinate per vertex: the canvas-local position moved into 0..1.
    static std::vector<engine::Vector2> CalculateUVs(std::span<const engine::Vector3> points);
};

}  // namespace game
