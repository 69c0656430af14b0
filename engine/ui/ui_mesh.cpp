// Quad accumulation with one submesh per run of the same texture.
#include "engine/ui/ui_mesh.h"

namespace engine {

UISubmesh& UIMeshBuilder::Current() {
    // Quads added before any SetTexture go into a submesh with a null texture.
    if (submeshes.empty()) submeshes.emplace_back();
    return submeshes.back();
}

void UIMeshBuilder::SetTexture(std::shared_ptr<Texture> texture) {
    // Setting the same texture again extends the current run. Only the last submesh is compared,
    // so A, B, A gives three and keeps the drawing order.
    if (!submeshes.empty() && submeshes.back().texture == texture) return;
    // A submesh without quads is retargeted, so texture changes in a row leave no empty ones
    // behind.
    if (!submeshes.empty() && submeshes.back().vertices.empty()) {
        submeshes.back().texture = std::move(texture);
        return;
    }
    submeshes.emplace_back();
    submeshes.back().texture = std::move(texture);
}

void UIMeshBuilder::AddQuad(Vector2 bl, Vector2 tr, Vector2 uv0, Vector2 uv1, Color32 color) {
    Vector3 c[4] = {{bl.x, bl.y, 0}, {bl.x, tr.y, 0}, {tr.x, tr.y, 0}, {tr.x, bl.y, 0}};
    Vector2 uv[4] = {{uv0.x, uv0.y}, {uv0.x, uv1.y}, {uv1.x, uv1.y}, {uv1.x, uv0.y}};
    Color32 col[4] = {color, color, color, color};
    AddQuad(c, uv, col);
}

void UIMeshBuilder::AddQuad(const Vector3 corners[4], const Vector2 uvs[4], const Color32 colors[4]) {
    UISubmesh& m = Current();
    // Indices count from the start of the submesh, so the base is read before the vertices are
    // added: the second quad gets 4, 5, 6 and 4, 6, 7.
    uint32_t base = static_cast<uint32_t>(m.vertices.size());
    for (int i = 0; i < 4; ++i) m.vertices.push_back({corners[i], uvs[i], colors[i]});
    for (uint32_t k : {0u, 1u, 2u, 0u, 2u, 3u}) m.indices.push_back(base + k);
}

size_t UIMeshBuilder::QuadCount() const {
    size_t n = 0;
    for (const auto& s : submeshes) n += s.vertices.size() / 4;
    return n;
}

}  // namespace engine
