// Size-matched outline materials for the museum's blocks.
#include "game/attractions/super_cube_manager.h"

#include "engine/core/game_object.h"
#include "game/settings/dark_mode_settings.h"

namespace game {

using namespace engine;

// The map is built on the first call and holds shared pointers, so a material stays alive even
// when no block uses it.
SuperCubeManager::ScaleCache& SuperCubeManager::colorMatCache() {
    static ScaleCache cache;
    return cache;
}

void SuperCubeManager::RemapRefs(const RefRemap& remap) {
    Component::RemapRefs(remap);
    remap(mainRenderer);
}

void SuperCubeManager::Awake() {
    if (!mainRenderer) mainRenderer = Ref<Renderer>(GetComponent<Renderer>());
    Renderer* r = mainRenderer.Get();
    if (!r || !r->sharedMaterial()) return;
    // The key is the block's own local scale, parents not counted; w is 1 to match the entries of
    // COMMON_SCALES.
    r->SetSharedMaterial(GetMatForScale(Vector4(transform()->localScale(), 1), *r->sharedMaterial()));
}

// Only the scale is looked up, so the first base seen for a size decides its material: once (5, 4,
// 5, 1) is cached, a later block of that size gets that material and its own `baseMat` goes
// unused. Scales must match exactly to share.
std::shared_ptr<Material> SuperCubeManager::GetMatForScale(Vector4 scale, const Material& baseMat) {
    ScaleCache& cache = colorMatCache();
    if (auto it = cache.find(scale); it != cache.end()) return it->second;
    std::shared_ptr<Material> m = Material::Copy(baseMat);
    m->SetVector("_WorldScale", scale);
    // Blocks are paper: they turn with the rest of the museum in dark mode.
    DarkModeSettings::Instance().AddPaperMaterial(m);
    cache.emplace(scale, m);
    return m;
}

void SuperCubeManager::CacheCommonScales() {
    if (commonsCached) return;
    commonsCached = true;
    auto base = Material::Create("Custom/SimpleOutline");
    base->SetFloat("_Outline_Width", OUTLINE_WIDTH);
    base->SetColor("_Color", Color{PAPER_GREY, PAPER_GREY, PAPER_GREY, 1});
    base->SetColor("_Outline_Color", Color::Black());
    // The results are dropped here because the cache keeps them.
    for (const Vector4& s : COMMON_SCALES) GetMatForScale(s, *base);
}

}  // namespace game
