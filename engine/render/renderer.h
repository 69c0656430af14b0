// Renderer: the base of every component that draws in the world (MeshRenderer,
// SpriteRenderer, LineRenderer). A renderer registers itself while it is active and
// enabled; cameras draw the registered ones whose object's layer is in their culling
// mask. Each has a shared material (the asset, which other renderers may share) and,
// on request, an instance of its own (material()). MeshFilter holds the mesh a
// MeshRenderer draws. Main thread only. Depends on the core object model.
#pragma once

#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/reset_on_copy.h"
#include "engine/render/bounds.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"

namespace engine {

class RenderQueueBuilder;
class Camera;

class Renderer : public Component {
public:
    ~Renderer() override;

    // The material as assigned; changing it changes every renderer that shares it.
    const std::shared_ptr<Material>& sharedMaterial() const { return shared; }
    void SetSharedMaterial(std::shared_ptr<Material> m);
    // This renderer's own material: a copy of the shared one made on first use (and then
    // made the shared one), so changing it affects only this renderer.
    const std::shared_ptr<Material>& material();
    void SetMaterial(std::shared_ptr<Material> m) { SetSharedMaterial(std::move(m)); }

    // Among transparent renderers of one queue, higher orders draw later (on top).
    int sortingOrder = 0;

    // World-space bounds, for culling.
    virtual Bounds bounds() const = 0;

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    // Every renderer that is active and enabled now, in no particular order.
    static const std::vector<Renderer*>& ActiveRenderers();
    // Creation sequence: ties in sorting are broken by it.
    uint64_t sequence() const { return runtime.seq; }

    // Adds what this renderer draws for `camera` to the builder (internal to the renderer).
    virtual void Submit(RenderQueueBuilder& builder, const Camera& camera) = 0;

protected:
    // A clone shares the material as it stands (an instance of the original's included)
    // and makes an instance of its own when asked.
    std::shared_ptr<Material> shared;

private:
    void Register();
    void Unregister();
    struct Runtime {
        bool ownsInstance = false;
        int registryIndex = -1;
        uint64_t seq = 0;  // drawn when first registered
    };
    ResetOnCopy<Runtime> runtime;
};

class MeshFilter : public Clonable<MeshFilter> {
public:
    std::shared_ptr<Mesh> mesh;
};

class MeshRenderer : public Clonable<MeshRenderer, Renderer> {
public:
    MeshRenderer();
    Bounds bounds() const override;
    void Submit(RenderQueueBuilder& builder, const Camera& camera) override;

private:
    // A mesh culled by chunks: adds the runs of it in view.
    void SubmitVisibleChunks(RenderQueueBuilder& builder, Mesh& mesh, const Matrix4x4& model);
    ResetOnCopy<std::vector<MeshRange>> visibleRanges;  // scratch of the last submit
};

}  // namespace engine
