/*
 * Converts language values to names and back, and checks that only an exact name is accepted.
 */
#include "game/settings/supported_language.h"

#include <gtest/gtest.h>

using game::SupportedLanguage;

namespace {

TEST(SupportedLanguage, NamesRoundTripExactly) {
    for (SupportedLanguage sl : game::ALL_SUPPORTED_LANGUAGES) {
        std::string_view name = game::SupportedLanguageName(sl);
        ASSERT_FALSE(name.empty());
        EXPECT_EQ(game::SupportedLanguageFromName(name), sl);
    }
    EXPECT_EQ(game::SupportedLanguageName(SupportedLanguage::BrazilianPortuguese), "BrazilianPortuguese");
    EXPECT_EQ(static_cast<int>(SupportedLanguage::UWU), 6);
    // Case counts, and digits are not taken for a value. In the other direction, a number outside
    // the set gives an empty name.
    EXPECT_FALSE(game::SupportedLanguageFromName("english"));
    EXPECT_FALSE(game::SupportedLanguageFromName("3"));
    EXPECT_TRUE(game::SupportedLanguageName(static_cast<SupportedLanguage>(9)).empty());
}

}  // namespace
