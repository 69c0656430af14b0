// The 32 object layers, by number and by name, and bit masks over them (used by cameras
// to choose what they draw and by physics queries to choose what they hit). Layer names
// are a project-wide table; the engine's defaults name the layers the game uses
// (see DEFAULT_LAYER_NAMES in layer_mask.cpp) and the table can be changed at start-up.
// Depends on the standard library only.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace engine {

struct LayerMask {
    uint32_t value = 0;

    constexpr LayerMask() = default;
    constexpr LayerMask(uint32_t v) : value(v) {}
    constexpr operator uint32_t() const { return value; }
    constexpr bool Contains(int layer) const { return layer >= 0 && layer < LAYER_COUNT && (value >> layer) & 1u; }

    static constexpr int LAYER_COUNT = 32;
    static constexpr uint32_t EVERYTHING = 0xFFFFFFFFu;

    // The layer number of `name`, or -1 when no layer has that name.
    static int NameToLayer(std::string_view name);
    // The name of a layer, or "" for an unnamed or out-of-range layer.
    static std::string LayerToName(int layer);
    // The mask of the named layers; unknown names are skipped.
    static uint32_t GetMask(std::initializer_list<std::string_view> names);
    template <class... Names>
    static uint32_t GetMask(Names... names) { return GetMask({std::string_view(names)...}); }
    // Names (or, with "", unnames) a layer. Out-of-range layers are ignored.
    static void SetLayerName(int layer, std::string_view name);
    // Restores the default table.
    static void ResetNames();
};

}  // namespace engine
