// Mesh: triangles with positions, texture coordinates, optional normals and vertex
// colours, kept on the CPU and copied to the GPU lazily by the renderer. Built-in unit
// cube and quad are shared. May be built on any thread; drawn on the main thread.
// Must not depend on scene objects; GL stays in the .cpp files.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/math/color.h"
#include "engine/math/vector.h"
#include "engine/render/bounds.h"

namespace engine {

class GpuDevice;

// A run of a mesh's index list: `indexCount` indices from `firstIndex`.
struct MeshRange {
    uint32_t firstIndex = 0;
    uint32_t indexCount = 0;
    bool operator==(const MeshRange&) const = default;
};

class Mesh {
public:
    Mesh();
    ~Mesh();
    Mesh(const Mesh& other);
    Mesh& operator=(const Mesh&) = delete;
    static std::shared_ptr<Mesh> Create() { return std::make_shared<Mesh>(); }

    // The unit cube centred on the origin (-0.5..0.5), each face with its own 0..1 UVs.
    static std::shared_ptr<Mesh> Cube();
    // The unit quad in the xy plane (-0.5..0.5) facing -z (towards a camera looking along +z),
    // UV (0, 0) at the lower left.
    static std::shared_ptr<Mesh> Quad();
    static uint32_t NextSortId();

    std::string name;
    // Numbers meshes in the order they were made (a copy is a new mesh): the draw order
    // of opaque work groups by it, so a frame does not depend on where meshes happen to
    // sit in memory.
    const uint32_t sortId = NextSortId();

    // Missing UVs read as (0, 0), missing colours as white, missing normals as (0, 0, -1).
    void SetVertices(std::vector<Vector3> positions);
    void SetUVs(std::vector<Vector2> uv);
    void SetNormals(std::vector<Vector3> normals);
    void SetColors(std::vector<Color32> colors);
    // Three indices per triangle, each below the vertex count (checked when drawn).
    void SetTriangles(std::vector<uint32_t> indices);
    void Clear();
    void RecalculateBounds();
    void RecalculateNormals();

    const std::vector<Vector3>& vertices() const { return positions; }
    const std::vector<Vector2>& uv() const { return uvs; }
    const std::vector<Vector3>& normals() const { return normalList; }
    const std::vector<Color32>& colors() const { return colorList; }
    const std::vector<uint32_t>& triangles() const { return indices; }
    int vertexCount() const { return static_cast<int>(positions.size()); }
    const Bounds& bounds() const { return box; }
    uint64_t changeVersion() const { return version; }

    // A mesh of many small scattered pieces (decals over several floors) is culled in runs
    // of this many consecutive triangles, each with bounds of its own, and only the runs in
    // view are drawn, still in their order so overlapping pieces look the same. 0 (the
    // default) culls the mesh as a whole.
    void SetCullingChunk(int triangles);
    int cullingChunk() const { return chunkTriangles; }
    // Mesh-space bounds of each run of cullingChunk() triangles (the last may be shorter);
    // empty when the mesh is culled whole. Kept until the mesh changes.
    const std::vector<Bounds>& chunkBounds() const;

private:
    friend class GpuDevice;
    std::vector<Vector3> positions;
    std::vector<Vector2> uvs;
    std::vector<Vector3> normalList;
    std::vector<Color32> colorList;
    std::vector<uint32_t> indices;
    Bounds box;
    uint64_t version = 1;
    int chunkTriangles = 0;
    mutable std::vector<Bounds> chunks;
    mutable uint64_t chunksVersion = 0;
    // GPU side, owned by the device.
    uint32_t glVao = 0, glVbo = 0, glIbo = 0;
    uint64_t glGeneration = 0, uploadedVersion = 0;
    int uploadedIndexCount = 0;
};

using MeshPtr = std::shared_ptr<Mesh>;

}  // namespace engine
