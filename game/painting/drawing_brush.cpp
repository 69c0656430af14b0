// DrawingBrush: the dab's colour and tip, and the material cache shared by all dabs.
#include "game/painting/drawing_brush.h"

#include <bit>
#include <cstdint>

namespace game {

namespace {
struct MatKey {
    engine::Color color;
    const engine::Texture* texture;
    bool operator==(const MatKey& o) const {
        // Exact comparison of all four channels, as the palette's colours are exact values.
        return std::bit_cast<uint32_t>(color.r) == std::bit_cast<uint32_t>(o.color.r) &&
               std::bit_cast<uint32_t>(color.g) == std::bit_cast<uint32_t>(o.color.g) &&
               std::bit_cast<uint32_t>(color.b) == std::bit_cast<uint32_t>(o.color.b) &&
               std::bit_cast<uint32_t>(color.a) == std::bit_cast<uint32_t>(o.color.a) && texture == o.texture;
    }
};
struct MatKeyHash {
    size_t operator()(const MatKey& k) const {
        uint64_t h = std::hash<const void*>()(k.texture);
        for (float f : {k.color.r, k.color.g, k.color.b, k.color.a})
            h = (h ^ std::bit_cast<uint32_t>(f)) * 0x100000001b3ULL;
        return static_cast<size_t>(h);
    }
};
struct CacheEntry {
    std::shared_ptr<engine::Material> material;
    // Held so that a texture's address cannot be reused by another while its entry lives.
    std::shared_ptr<engine::Texture> texture;
};
// Lives for the whole run and never shrinks: colours come from a fixed palette.
std::unordered_map<MatKey, CacheEntry, MatKeyHash>& ColorMatCache() {
    static auto* cache = new std::unordered_map<MatKey, CacheEntry, MatKeyHash>();
    return *cache;
}
}  // namespace

void DrawingBrush::SetColorAndTexture(engine::Color c, std::shared_ptr<engine::Texture> tex) {
    color = c;
    texture = tex;
    engine::Renderer* r = mainRenderer.Get();
    if (!r) return;
    if (!baseMaterial) baseMaterial = r->sharedMaterial();
    if (!baseMaterial) return;
    r->SetSharedMaterial(GetMatForColorAndTex(c, tex, *baseMaterial));
}

std::shared_ptr<engine::Material> DrawingBrush::GetMatForColorAndTex(engine::Color c,
                                                                     const std::shared_ptr<engine::Texture>& tex,
                                                                     const engine::Material& baseMat) {
    auto& cache = ColorMatCache();
    MatKey key{c, tex.get()};
    auto it = cache.find(key);
    if (it != cache.end()) return it->second.material;
    std::shared_ptr<engine::Material> mat = engine::Material::Copy(baseMat);
    mat->SetColor("_Color", c);
    mat->SetTexture("_MainTex", tex);
    cache.emplace(key, CacheEntry{mat, tex});
    return mat;
}

size_t DrawingBrush::CachedMaterialCount() { return ColorMatCache().size(); }

}  // namespace game
