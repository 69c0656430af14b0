// The exit room's lights and their shared colour materials.
#include "game/attractions/club_light.h"

namespace game {

using namespace engine;

// Recolours a light by giving its renderer a material looked up by colour, made on first request
// and then shared. The key is the colour alone: the first light to ask supplies the base, and
// later lights get that same material whatever their own was.
ClubLight::ColorCache& ClubLight::colorMatCache() {
    static ColorCache cache;
    return cache;
}

void ClubLight::RemapRefs(const RefRemap& remap) {
    Component::RemapRefs(remap);
    remap(mainT);
    remap(mainRenderer);
}

void ClubLight::SetColor(Color color) {
    Renderer* r = mainRenderer.Get();
    // The current material is the base for a new copy, so without one the colour stays as it is.
    if (!r || !r->sharedMaterial()) return;
    r->SetSharedMaterial(GetMatForColor(color, *r->sharedMaterial()));
}

std::shared_ptr<Material> ClubLight::GetMatForColor(Color color, const Material& baseMat) {
    ColorCache& cache = colorMatCache();
    if (auto it = cache.find(color); it != cache.end()) return it->second;
    std::shared_ptr<Material> m = Material::Copy(baseMat);
    m->SetColor("_Color", color);
    cache.emplace(color, m);
    return m;
}

}  // namespace game
