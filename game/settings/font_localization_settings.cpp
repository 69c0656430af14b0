// The font table and its built-in content.
#include "game/settings/font_localization_settings.h"

#include "engine/core/resources.h"

namespace game {

namespace {
// The single owner of the shared table, kept in a function so it is constructed on first use;
// Instance fills it and ResetInstance empties it.
std::shared_ptr<FontLocalizationSettings>& Kept() {
    static std::shared_ptr<FontLocalizationSettings> kept;
    return kept;
}

// Takes over the font and creates fresh presets on each call, so two languages with the same font
// still get separate preset calls.
FontLocalizationSetting MakeSetting(std::shared_ptr<engine::Font> font) {
    FontLocalizationSetting s;
    s.FontAsset = std::move(font);
    s.regularPreset = engine::FontMaterial::Create("Regular", {0, 0, 0, 1}, 0);
    s.blackOutlinePreset = engine::FontMaterial::Create("BlackOutline", {0, 0, 0, 1}, 2.5f);
    s.whiteOutlinePreset = engine::FontMaterial::Create("WhiteOutline", {1, 1, 1, 1}, 2.5f);
    return s;
}
}  // namespace

std::shared_ptr<FontLocalizationSettings> FontLocalizationSettings::CreateDefault() {
    auto s = std::make_shared<FontLocalizationSettings>();
    s->name = RESOURCE_NAME;
    s->english = MakeSetting(engine::Font::Default());
    // Spanish and Portuguese need only Latin-1 and Latin Extended-A, which the Latin font has.
    s->spanish = MakeSetting(engine::Font::Default());
    s->japanese = MakeSetting(engine::Font::Japanese());
    return s;
}

FontLocalizationSettings* FontLocalizationSettings::Instance() {
    auto& kept = Kept();
    if (!kept) {
        // The built-in table is registered only when the name is free, so a table registered
        // earlier under RESOURCE_NAME takes precedence.
        if (!engine::Resources::Has(RESOURCE_NAME))
            engine::Resources::Register(RESOURCE_NAME, [] { return CreateDefault(); });
        kept = engine::Resources::Load<FontLocalizationSettings>(RESOURCE_NAME);
        // If loading yields nothing, the built-in table is used directly, so callers need not test
        // for null.
        if (!kept) kept = CreateDefault();
    }
    // The caller gets a borrowed pointer; the kept shared pointer holds the ownership.
    return kept.get();
}

// The next Instance call loads the table again. Do not hold on to an earlier pointer or a setting
// reference across this call, as the table may be destroyed here.
void FontLocalizationSettings::ResetInstance() { Kept().reset(); }

const FontLocalizationSetting& FontLocalizationSettings::SettingForLanguage(SupportedLanguage sl) const {
    // Both Spanish and Brazilian Portuguese use the spanish entry, and a language without a case
    // of its own falls back to english, so there is a setting for any value. The returned
    // reference lives as long as this table.
    switch (sl) {
        case SupportedLanguage::Spanish:
        case SupportedLanguage::BrazilianPortuguese:
            return spanish;
        case SupportedLanguage::Japanese:
            return japanese;
        default:
            return english;
    }
}

std::shared_ptr<engine::Font> FontLocalizationSettings::LangFont(SupportedLanguage sl) const {
    return SettingForLanguage(sl).FontAsset;
}

// Picks the language's setting first and the outline within it second; an outline type without a
// case gets the regular preset. For Brazilian Portuguese with WhiteOutline this gives the spanish
// entry's whiteOutlinePreset.
engine::FontMaterialPtr FontLocalizationSettings::LanguageFontMaterial(SupportedLanguage sl, FontOutlineType type) const {
    const FontLocalizationSetting& s = SettingForLanguage(sl);
    switch (type) {
        case FontOutlineType::BlackOutline: return s.blackOutlinePreset;
        case FontOutlineType::WhiteOutline: return s.whiteOutlinePreset;
        default: return s.regularPreset;
    }
}

}  // namespace game
