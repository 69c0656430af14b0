// Every text the game shows, by key, in the current language. The table of all languages
// (the text resource "localization": a key column and one column per language, read once on
// first use) is kept in memory for the run; changing language only switches the current
// map and raises LanguageChangedEvent, which every localised element listens to.
// Static, main thread only. Depends on the settings store, the font table and the CSV reader.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/core/event.h"
#include "engine/core/object.h"
#include "game/settings/font_localization_settings.h"
#include "game/settings/supported_language.h"

namespace game {

// The text of a table resource.
class LocalizationTableText : public engine::Object {
public:
    explicit LocalizationTableText(std::string t) : text(std::move(t)) {}
    std::string text;
};

class SupportedLanguageExtensions {
public:
    // The name shown to players ("Español", "日本語"); empty for none and unknown values.
    static std::string DisplayName(SupportedLanguage sl);
};

class Localizer {
public:
    static constexpr const char* RESOURCE_NAME = "localization";
    static constexpr const char* TABLE_FILE = "localization.csv";

    using Dictionary = std::unordered_map<std::string, std::string>;

    // Raised after every language load (the first one too).
    static engine::Event<> LanguageChangedEvent;

    // The text of `key` in the current language; empty text (and an error logged) when the
    // key is not in the table.
    static std::string GetText(std::string_view key);
    // GetText(key) with "{0}" replaced by `value`.
    static std::string GetText(std::string_view key, std::string_view value);
    // Switches the language (stored as the setting); nothing when it is already current.
    static void LoadLanguage(SupportedLanguage sl);
    static void EnsureLoaded();
    static void LoadLanguageFiles();
    static void LoadLanguageInternal(SupportedLanguage sl);
    // "\n" written as backslash-n becomes a line break; curly single quotes become '.
    static std::string DoReplacements(std::string_view inputString);

    static std::shared_ptr<engine::Font> CurrentLangFont();
    static engine::FontMaterialPtr CurrentLangFontMaterial(FontOutlineType type);

    static SupportedLanguage CurrentLanguage() { return currentLanguage; }
    static bool LanguageLoaded() { return languageLoaded; }
    // The map of one language, or null before the table is read.
    static const Dictionary* LanguageDictionary(SupportedLanguage sl);

    // Registers the resource "localization" to read the given file (the game does this at
    // start-up; without it the first use looks for assets/localization.csv, see .cpp).
    static void RegisterTableFile(const std::filesystem::path& csv);
    // Forgets the table and the current language (tests).
    static void Reset();

private:
    static std::optional<std::map<SupportedLanguage, Dictionary>> languages;
    static const Dictionary* currentLanguageDictionary;
    static SupportedLanguage currentLanguage;
    static bool languageLoaded;
};

}  // namespace game
