// RenderQueueBuilder: gathers what one camera draws in one pass (internal to the
// renderer). Renderers Submit meshes and batchable geometry; the builder culls against
// the camera's view, sorts opaque work by queue and material and transparent work by
// queue, sorting order and distance (back to front), then issues it through the device
// and a QuadBatch; neighbours in that order with one mesh and one material go as a single
// instanced draw. Reused between passes so it allocates nothing once warm.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "engine/math/matrix4x4.h"
#include "engine/render/bounds.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/quad_batch.h"

namespace engine {

class Camera;
class GpuDevice;
class Renderer;

class RenderQueueBuilder {
public:
    void Begin(const Camera& camera, const Matrix4x4& viewProjection, Vector3 cameraPosition, Vector3 cameraForward,
               bool orthographic);
    // Frustum test for world-space bounds.
    bool IsVisible(const Bounds& bounds) const;
    bool IsVisible(const Vector3* corners, int count) const;

    // With `ranges`, only those runs of the mesh's index list are drawn (in that order).
    void AddMesh(const Renderer& renderer, Mesh& mesh, const Matrix4x4& model, const Material& material,
                 std::span<const MeshRange> ranges = {});
    // World-space geometry drawn through the batch (sprites, lines); `sortPoint` is where it
    // counts as being for back-to-front order.
    void AddGeometry(const Renderer& renderer, const Material& material, const Texture* texture,
                     std::span<const QuadVertex> vertices, std::span<const uint32_t> indices, Vector3 sortPoint);
    void AddQuad(const Renderer& renderer, const Material& material, const Texture* texture,
                 const QuadVertex (&corners)[4], Vector3 sortPoint);

    // Sorts and draws everything added since Begin.
    void Draw(GpuDevice& device, QuadBatch& batch);

    const Camera& camera() const { return *cam; }
    Vector3 cameraPosition() const { return camPos; }
    Vector3 cameraForward() const { return camForward; }
    bool isOrthographic() const { return ortho; }
    size_t itemCount() const { return items.size(); }

private:
    struct Item {
        int queue;
        int sortingOrder;
        float distance;
        uint64_t sequence;
        const Material* material;
        const Texture* texture;
        Mesh* mesh;            // null for batch geometry
        uint32_t matrixIndex;  // meshes
        uint32_t firstRange, rangeCount;  // meshes drawn in part (no ranges: all of it)
        uint32_t firstVertex, vertexCount, firstIndex, indexCount;  // batch geometry
    };
    float SortDistance(Vector3 p) const;
    // A new zeroed item at the end of the list with the sort fields every kind shares.
    Item& NewItem(const Renderer& r, const Material& material, const Texture* texture, Vector3 sortPoint);

    const Camera* cam = nullptr;
    Vector3 camPos, camForward;
    bool ortho = false;
    std::array<Vector4, 6> planes;
    struct SortKey {
        uint64_t primary, secondary;
        uint32_t index;
    };
    std::vector<Item> items;
    std::vector<SortKey> order, scratch;
    std::vector<Matrix4x4> matrices;
    std::vector<MeshRange> ranges;
    std::vector<Matrix4x4> instanceMatrices;  // one instanced draw's, gathered from `matrices`
    std::vector<QuadVertex> vertices;
    std::vector<uint32_t> indices;
};

}  // namespace engine
