// Which font and font materials each interface language uses. A data asset, registered as
// the resource "FontLocalizationSettings" and loaded from it on first use: English (also
// Australian and UWU), Spanish (also Brazilian Portuguese) and Japanese entries, each with a
// font and three materials (plain, black outline, white outline).
// Depends on the engine's fonts and resources and on SupportedLanguage.
#pragma once

#include <memory>

#include "engine/core/object.h"
#include "engine/text/font.h"
#include "engine/text/font_material.h"
#include "game/settings/supported_language.h"

namespace game {

// The outline kind of a localised label (FontLocalizer::Type).
enum class FontOutlineType { Regular = 0, BlackOutline = 1, WhiteOutline = 2 };

struct FontLocalizationSetting {
    std::shared_ptr<engine::Font> FontAsset;
    engine::FontMaterialPtr regularPreset;
    engine::FontMaterialPtr blackOutlinePreset;
    engine::FontMaterialPtr whiteOutlinePreset;
};

class FontLocalizationSettings : public engine::Object {
public:
    static constexpr const char* RESOURCE_NAME = "FontLocalizationSettings";

    FontLocalizationSetting english;
    FontLocalizationSetting spanish;
    FontLocalizationSetting japanese;

    // The asset loaded from the resources on first use and kept; when the resource is not
    // registered, the built-in settings are registered under its name first.
    static FontLocalizationSettings* Instance();
    // Drops the kept instance (tests that register their own asset).
    static void ResetInstance();
    // The built-in content: DejaVu Sans for the Latin languages, Noto Sans CJK JP for Japanese.
    static std::shared_ptr<FontLocalizationSettings> CreateDefault();

    const FontLocalizationSetting& SettingForLanguage(SupportedLanguage sl) const;
    std::shared_ptr<engine::Font> LangFont(SupportedLanguage sl) const;
    engine::FontMaterialPtr LanguageFontMaterial(SupportedLanguage sl, FontOutlineType type) const;
};

}  // namespace game
