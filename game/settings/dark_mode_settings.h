// DarkModeSettings: the one place that turns the museum dark or light. It holds the shared
// materials to recolour (each with its colour and outline colour for both modes) and the sky
// material with a texture for each mode, and raises onDarkModeChanged after every switch so
// the swapper components recolour single texts, images, renderers and show or hide objects.
// The settings screen (or anything else) switches with Apply(dark), which also stores the
// choice; SetDarkMode(dark) switches without storing. Main thread only.
// Depends on the engine's materials and textures and on SettingsManager; knows no scene.
#pragma once

#include <memory>
#include <vector>

#include "engine/core/event.h"
#include "engine/math/color.h"
#include "engine/render/material.h"
#include "engine/render/texture.h"

namespace game {

// A shared material and its "_Color" / "_Outline_Color" in each mode. Held weakly: the
// materials belong to the scenes that made them and go with them.
struct DarkModeMaterialSetting {
    std::weak_ptr<engine::Material> material;
    engine::Color lightModeColor;
    engine::Color lightModeOutlineColor;
    engine::Color darkModeColor;
    engine::Color darkModeOutlineColor;
};

class DarkModeSettings {
public:
    // Made on first use, with the stored setting as its mode; lives for the whole run.
    static DarkModeSettings& Instance();

    // Recolours every shared material, swaps the sky's "_MainTex", then raises
    // onDarkModeChanged(isDarkMode). Does not store the setting.
    void SetDarkMode(bool isDarkMode);
    // Stores the setting (SettingsManager::SetDarkModeEnabled) and switches to it.
    static void Apply(bool isDarkMode);
    // The mode of the last switch (the stored setting before any).
    bool IsDarkMode() const { return darkMode; }

    // Adds a shared material and gives it the current mode's colours at once, so a
    // material made after a switch starts right.
    void AddMaterial(DarkModeMaterialSetting setting);
    // The paper-white block material with ink outlines that trade places in dark mode.
    void AddPaperMaterial(const std::shared_ptr<engine::Material>& material);

    std::shared_ptr<engine::Material> skyboxMaterial;  // "Skybox/Panoramic"
    std::shared_ptr<engine::Texture2D> skyboxLightTexture;
    std::shared_ptr<engine::Texture2D> skyboxDarkTexture;
    std::vector<DarkModeMaterialSetting> materialSettings;
    engine::Event<bool> onDarkModeChanged;

private:
    DarkModeSettings();
    void ApplyMaterial(const DarkModeMaterialSetting& setting) const;
    bool darkMode = false;
};

}  // namespace game
