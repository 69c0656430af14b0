// The renderer registry, shared and instance materials, and MeshRenderer. See renderer.h.
#include "engine/render/renderer.h"

#include "engine/core/game_object.h"
#include "engine/render/camera.h"
#include "engine/render/render_queue.h"

namespace engine {

namespace {
std::vector<Renderer*>& Registry() {
    static std::vector<Renderer*> list;
    return list;
}
uint64_t NextSequence() {
    static uint64_t next = 1;
    return next++;
}
}  // namespace

Renderer::Renderer(const Renderer& other)
    : Component(other), sortingOrder(other.sortingOrder), shared(other.shared), seq(NextSequence()) {}

Renderer::~Renderer() { Unregister(); }

void Renderer::SetSharedMaterial(std::shared_ptr<Material> m) {
    shared = std::move(m);
    ownsInstance = false;
}

const std::shared_ptr<Material>& Renderer::material() {
    if (!ownsInstance) {
        shared = shared ? Material::Copy(*shared) : std::make_shared<Material>("Sprites/Default");
        shared->name += " (Instance)";
        ownsInstance = true;
    }
    return shared;
}

void Renderer::OnEnable() { Register(); }
void Renderer::OnDisable() { Unregister(); }
void Renderer::OnDestroy() { Unregister(); }

void Renderer::Register() {
    if (registryIndex >= 0) return;
    if (seq == 0) seq = NextSequence();
    registryIndex = static_cast<int>(Registry().size());
    Registry().push_back(this);
}

void Renderer::Unregister() {
    if (registryIndex < 0) return;
    auto& list = Registry();
    Renderer* last = list.back();
    list[registryIndex] = last;
    last->registryIndex = registryIndex;
    list.pop_back();
    registryIndex = -1;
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
    const Matrix4x4& model = transform()->localToWorldMatrix();
    if (!builder.IsVisible(filter->mesh->bounds().Transformed(model))) return;
    builder.AddMesh(*this, *filter->mesh, model, *shared);
}

}  // namespace engine
