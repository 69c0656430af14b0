/*
 * Converts between language values and their stored names by searching one shared table in both
 * directions, so the two conversions cannot disagree.
 */
#include "game/settings/supported_language.h"

namespace game {
namespace {

struct Named {
    SupportedLanguage value;
    std::string_view name;
};

// A new language needs a row here: without one its name comes out empty and its stored name is not
// recognised.
constexpr Named NAMES[] = {
    {SupportedLanguage::none, "none"},
    {SupportedLanguage::English, "English"},
    {SupportedLanguage::Spanish, "Spanish"},
    {SupportedLanguage::BrazilianPortuguese, "BrazilianPortuguese"},
    {SupportedLanguage::Japanese, "Japanese"},
    {SupportedLanguage::Australian, "Australian"},
    {SupportedLanguage::UWU, "UWU"},
};

}  // namespace

std::string_view SupportedLanguageName(SupportedLanguage language) {
    for (const Named& n : NAMES)
        if (n.value == language) return n.name;
    return {};
}

std::optional<SupportedLanguage> SupportedLanguageFromName(std::string_view name) {
    for (const Named& n : NAMES)
        if (n.name == name) return n.value;
    return std::nullopt;
}

}  // namespace game
