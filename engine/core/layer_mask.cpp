// The layer-name table.
#include "engine/core/layer_mask.h"

#include <array>

namespace engine {

namespace {
// The engine's built-in layers (0-5) and the game's own (8 on).
constexpr std::array<std::pair<int, const char*>, 12> DEFAULT_LAYER_NAMES{{
    {0, "Default"},
    {1, "TransparentFX"},
    {2, "Ignore Raycast"},
    {4, "Water"},
    {5, "UI"},
    {8, "PaintingCanvas"},
    {9, "Player"},
    {10, "Ground"},
    {11, "Brush"},
    {12, "Interactable"},
    {13, "Shootable"},
    {14, "Splat"},
}};

// Filled on the first call, so it also works from static initializers elsewhere. Numbers without a
// default, such as 3, 6 and 7, stay empty strings.
std::array<std::string, LayerMask::LAYER_COUNT>& Names() {
    static std::array<std::string, LayerMask::LAYER_COUNT> names = [] {
        std::array<std::string, LayerMask::LAYER_COUNT> n;
        for (auto& [i, name] : DEFAULT_LAYER_NAMES) n[i] = name;
        return n;
    }();
    return names;
}
}  // namespace

int LayerMask::NameToLayer(std::string_view name) {
    // Unnamed layers hold empty strings, so without this test an empty name would match the first
    // of them, layer 3 in the default table.
    if (name.empty()) return -1;
    auto& n = Names();
    for (int i = 0; i < LAYER_COUNT; ++i)
        if (n[i] == name) return i;
    return -1;
}

std::string LayerMask::LayerToName(int layer) {
    if (layer < 0 || layer >= LAYER_COUNT) return {};
    return Names()[layer];
}

// With the default table, "Player" (9) and "Ground" (10) give 0x200 | 0x400 = 0x600. The shifted 1
// is unsigned so that layer 31 is well defined.
uint32_t LayerMask::GetMask(std::initializer_list<std::string_view> names) {
    uint32_t mask = 0;
    for (auto name : names)
        if (int l = NameToLayer(name); l >= 0) mask |= 1u << l;
    return mask;
}

void LayerMask::SetLayerName(int layer, std::string_view name) {
    if (layer < 0 || layer >= LAYER_COUNT) return;
    Names()[layer] = std::string(name);
}

void LayerMask::ResetNames() {
    auto& n = Names();
    // Clears every entry first, since the loop below would leave a name given to a layer without a
    // default, such as 6.
    for (auto& s : n) s.clear();
    for (auto& [i, name] : DEFAULT_LAYER_NAMES) n[i] = name;
}

}  // namespace engine
