// Settings over the preferences store: defaults written on read, clamping, flag texts,
// the language name and the music-volume notification.
#include "game/settings/settings_manager.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/preferences.h"

using engine::PlayerPrefs;
using game::SettingsManager;
using game::SupportedLanguage;

namespace {

// Each test starts with an empty store in memory, so the defaults can be observed and the player's
// real preferences are not touched.
class SettingsManagerTest : public ::testing::Test {
protected:
    void SetUp() override { PlayerPrefs::UseInMemory(); }
};

TEST_F(SettingsManagerTest, FloatDefaultsAreWrittenOnFirstRead) {
    struct Case { float (*read)(); const char* key; float expected; };
    const Case cases[] = {
        {SettingsManager::SFXVolume, "sfx_volume", 1.0f},
        {SettingsManager::MusicVolume, "music_volume", 1.0f},
        {SettingsManager::LookSpeed, "look_speed", 0.875f},
        {SettingsManager::InteractionDistance, "interaction_distance", 5.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        // This check has to come before the read, because reading is what writes the default.
        EXPECT_FALSE(PlayerPrefs::HasKey(c.key));
        EXPECT_EQ(c.read(), c.expected);
        // The fallback of -1 is no default of these settings, so it would show up if the read had
        // returned its value without storing it.
        EXPECT_EQ(PlayerPrefs::GetFloat(c.key, -1), c.expected);
    }
    EXPECT_FALSE(SettingsManager::PenPressureEnabled());
    // Pen pressure is the one flag tested here that stores its default on reading; the flags in
    // the later test leave the store untouched.
    EXPECT_EQ(PlayerPrefs::GetString("pen_pressure_enabled"), "disabled");
}

TEST_F(SettingsManagerTest, FloatWritesAreClamped) {
    struct Case { void (*write)(float); float (*read)(); float in, stored; };
    // The rows run in order on one store. They show a lower limit of 0.01 and an upper limit of 40
    // for the interaction distance, and an upper limit of 2 for the look speed. NaN needs its own
    // handling, since comparisons with it are false and a plain clamp could let it through; it is
    // stored as 0.
    const Case cases[] = {
        {SettingsManager::SetMusicVolume, SettingsManager::MusicVolume, 1.5f, 1.0f},
        {SettingsManager::SetSFXVolume, SettingsManager::SFXVolume, -0.5f, 0.0f},
        {SettingsManager::SetSFXVolume, SettingsManager::SFXVolume, 0.4f, 0.4f},
        {SettingsManager::SetInteractionDistance, SettingsManager::InteractionDistance, 0.0f, 0.01f},
        {SettingsManager::SetInteractionDistance, SettingsManager::InteractionDistance, 100.0f, 40.0f},
        {SettingsManager::SetLookSpeed, SettingsManager::LookSpeed, 3.0f, 2.0f},
        {SettingsManager::SetLookSpeed, SettingsManager::LookSpeed, NAN, 0.0f},
    };
    for (const Case& c : cases) {
        c.write(c.in);
        EXPECT_EQ(c.read(), c.stored) << c.in;
    }
}

TEST_F(SettingsManagerTest, OnlyMusicVolumeWritesRaiseTheNotification) {
    int raised = 0;
    auto token = SettingsManager::musicVolumeChanged.Add([&raised] { ++raised; });
    SettingsManager::SetMusicVolume(1.5f);
    EXPECT_EQ(raised, 1);
    // The stored value is the clamped one, 1.0 and not 1.5.
    EXPECT_EQ(PlayerPrefs::GetFloat("music_volume"), 1.0f);
    SettingsManager::SetMusicVolume(1.0f);  // same value still notifies
    EXPECT_EQ(raised, 2);
    SettingsManager::SetSFXVolume(0.2f);
    SettingsManager::MusicVolume();
    // Neither the sound-effects write nor the plain read of the music volume has added to the
    // count.
    EXPECT_EQ(raised, 2);
    // The handler refers to the local counter and the event is static, so it must be removed
    // before the test ends. The write below shows that removal works.
    SettingsManager::musicVolumeChanged.Remove(token);
    SettingsManager::SetMusicVolume(0.5f);
    EXPECT_EQ(raised, 2);
}

TEST_F(SettingsManagerTest, FlagsReadTheirExactWordsAndWriteNothingOnRead) {
    EXPECT_FALSE(SettingsManager::DarkModeEnabled());
    EXPECT_FALSE(SettingsManager::ClickedDhLink());
    EXPECT_TRUE(SettingsManager::VSyncEnabled());
    EXPECT_TRUE(SettingsManager::AntiAliasingEnabled());
    // The defaults above come from the getters alone: a missing key reads as off for the first two
    // flags and as on for the other two, and nothing is saved.
    for (const char* key : {"dark_mode_enabled", "clicked_dh_link", "vsync_enabled", "anti_aliasing_enabled"})
        EXPECT_FALSE(PlayerPrefs::HasKey(key)) << key;

    SettingsManager::SetDarkModeEnabled(true);
    SettingsManager::SetVSyncEnabled(false);
    SettingsManager::SetPenPressureEnabled(true);
    SettingsManager::SetClickedDhLink(false);
    EXPECT_EQ(PlayerPrefs::GetString("dark_mode_enabled"), "true");
    EXPECT_EQ(PlayerPrefs::GetString("vsync_enabled"), "false");
    // Pen pressure uses the words "enabled" and "disabled", while the other flags use "true" and
    // "false". Mixing them up makes a flag read as off.
    EXPECT_EQ(PlayerPrefs::GetString("pen_pressure_enabled"), "enabled");
    EXPECT_EQ(PlayerPrefs::GetString("clicked_dh_link"), "false");
    EXPECT_TRUE(SettingsManager::DarkModeEnabled());
    EXPECT_TRUE(SettingsManager::PenPressureEnabled());

    // The comparison is case-sensitive. A stored value that does not match reads as off, even for
    // vertical sync, whose default is on when the key is missing.
    PlayerPrefs::SetString("vsync_enabled", "True");
    EXPECT_FALSE(SettingsManager::VSyncEnabled());
    PlayerPrefs::SetString("pen_pressure_enabled", "true");
    EXPECT_FALSE(SettingsManager::PenPressureEnabled());
    PlayerPrefs::SetString("anti_aliasing_enabled", "");
    EXPECT_FALSE(SettingsManager::AntiAliasingEnabled());
}

TEST_F(SettingsManagerTest, LanguageIsStoredByNameAndUnknownNamesReadAsEnglish) {
    EXPECT_EQ(SettingsManager::CurrentLanguage(), SupportedLanguage::English);
    // Reading the language does not store the default, unlike the float settings.
    EXPECT_FALSE(PlayerPrefs::HasKey("current_language"));
    SettingsManager::SetCurrentLanguage(SupportedLanguage::BrazilianPortuguese);
    EXPECT_EQ(PlayerPrefs::GetString("current_language"), "BrazilianPortuguese");
    EXPECT_EQ(SettingsManager::CurrentLanguage(), SupportedLanguage::BrazilianPortuguese);
    // Names must match exactly. Wrong case, an unknown name, the enumerator none and a number all
    // fall back to English, so renaming an enumerator would lose the choice players have stored.
    for (const char* stored : {"japanese", "Klingon", "", "none", "4"}) {
        PlayerPrefs::SetString("current_language", stored);
        EXPECT_EQ(SettingsManager::CurrentLanguage(), SupportedLanguage::English) << stored;
    }
}

}  // namespace
