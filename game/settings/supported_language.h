// The interface languages the game ships, and their stored names. The names are what the
// settings store keeps under "current_language", so they never change once shipped.
// Pure data: depends on nothing else of the game.
#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace game {

enum class SupportedLanguage {
    none = 0,
    English = 1,
    Spanish = 2,
    BrazilianPortuguese = 3,
    Japanese = 4,
    Australian = 5,
    UWU = 6,
};

// The six real languages in table-column order (none excluded).
inline constexpr std::array<SupportedLanguage, 6> ALL_SUPPORTED_LANGUAGES = {
    SupportedLanguage::English, SupportedLanguage::Spanish, SupportedLanguage::BrazilianPortuguese,
    SupportedLanguage::Japanese, SupportedLanguage::Australian, SupportedLanguage::UWU,
};

// The value's identifier as text ("English", "BrazilianPortuguese", "none"); empty for a
// value outside the enumeration.
std::string_view SupportedLanguageName(SupportedLanguage language);
// The value whose name is exactly `name` (letter case matters); nothing otherwise.
std::optional<SupportedLanguage> SupportedLanguageFromName(std::string_view name);

}  // namespace game
