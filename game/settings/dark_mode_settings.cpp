/*
 * Holds the current mode and pushes it outwards on a switch: first to the registered materials,
 * then to the sky, and last to the listeners. Apply stores the choice before it switches, while
 * SetDarkMode only switches. Materials registered later are coloured on arrival from the same
 * darkMode flag.
 */
#include "game/settings/dark_mode_settings.h"

#include <algorithm>

#include "engine/ui/ui_style.h"
#include "game/settings/dark_mode_mat_color_swapper.h"
#include "game/settings/settings_manager.h"

namespace game {

namespace {

// The sky is one flat colour, so a single pixel per mode is all the panorama needs.
std::shared_ptr<engine::Texture2D> SkyTexture(engine::Color c) {
    auto tex = engine::Texture2D::Create(1, 1);
    tex->Fill(engine::Color32::FromColor(c));
    tex->Apply();
    return tex;
}

}  // namespace

DarkModeSettings& DarkModeSettings::Instance() {
    static DarkModeSettings instance;
    return instance;
}

// The mode is read before the body runs, because the body picks the sky texture by it.
DarkModeSettings::DarkModeSettings() : darkMode(SettingsManager::DarkModeEnabled()) {
    skyboxLightTexture = SkyTexture(engine::UIStyle::PAPER);
    skyboxDarkTexture = SkyTexture(engine::UIStyle::INK);
    skyboxMaterial = engine::Material::Create("Skybox/Panoramic");
    skyboxMaterial->SetTexture("_MainTex", darkMode ? skyboxDarkTexture : skyboxLightTexture);
}

void DarkModeSettings::ApplyMaterial(const DarkModeMaterialSetting& setting) const {
    // The lock keeps the material alive while both colours are written; one that has already gone
    // is skipped.
    std::shared_ptr<engine::Material> m = setting.material.lock();
    if (!m) return;
    m->SetColor("_Color", darkMode ? setting.darkModeColor : setting.lightModeColor);
    m->SetColor("_Outline_Color", darkMode ? setting.darkModeOutlineColor : setting.lightModeOutlineColor);
}

void DarkModeSettings::SetDarkMode(bool isDarkMode) {
    // Set before the loop, since ApplyMaterial takes the mode from this member and not from an
    // argument.
    darkMode = isDarkMode;
    // Materials of scenes that have gone are dropped here rather than kept forever.
    std::erase_if(materialSettings, [](const DarkModeMaterialSetting& s) { return s.material.expired(); });
    for (const DarkModeMaterialSetting& s : materialSettings) ApplyMaterial(s);
    if (skyboxMaterial) skyboxMaterial->SetTexture("_MainTex", isDarkMode ? skyboxDarkTexture : skyboxLightTexture);
    // Raised last, so a listener that asks IsDarkMode or looks at the shared materials finds the
    // new mode.
    onDarkModeChanged.Invoke(isDarkMode);
}

void DarkModeSettings::Apply(bool isDarkMode) {
    // Stored first because a follower that subscribes during the switch reads the stored setting,
    // not this object's flag.
    SettingsManager::SetDarkModeEnabled(isDarkMode);
    Instance().SetDarkMode(isDarkMode);
}

void DarkModeSettings::AddMaterial(DarkModeMaterialSetting setting) {
    // Must come before the push, which moves the setting away.
    ApplyMaterial(setting);
    materialSettings.push_back(std::move(setting));
}

void DarkModeSettings::AddPaperMaterial(const std::shared_ptr<engine::Material>& material) {
    AddMaterial({material, DarkModeMatColorSwapper::LIGHT_MODE_COLOR, engine::Color::Black(), engine::Color::Black(),
                 engine::Color::White()});
}

}  // namespace game
