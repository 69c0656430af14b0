/*
 * Turns typed settings into entries of the engine's preferences store and back. Numbers go through
 * ReadFloat and WriteFloat with a record holding key, default and range; flags go through ReadTrue
 * and WriteFlag as text, apart from pen pressure, which has its own pair of words. Range limits
 * are applied on writing, not on reading. Setting the music volume also raises an event once the
 * store has the new value.
 */
#include "game/settings/settings_manager.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/preferences.h"

namespace game {

using engine::PlayerPrefs;

engine::Event<> SettingsManager::musicVolumeChanged;

namespace {

// Keep min <= max, which std::clamp requires, and the default inside the range, since ReadFloat
// writes it without clamping.
struct FloatSetting {
    const char* key;
    float defaultValue, min, max;
};

constexpr FloatSetting SFX{SettingsManager::SFX_VOLUME_KEY, 1.0f, 0.0f, 1.0f};
constexpr FloatSetting MUSIC{SettingsManager::MUSIC_VOLUME_KEY, 1.0f, 0.0f, 1.0f};
constexpr FloatSetting LOOK{SettingsManager::LOOK_SPEED_KEY, 0.875f, 0.0f, 2.0f};
// The lower bound keeps the reach above zero: a slider at its far left asks for 0, and WriteFloat
// stores 0.01.
constexpr FloatSetting REACH{SettingsManager::INTERACTION_DISTANCE_KEY, 5.0f, 0.01f, 40.0f};

// A missing key gets its default written first, so the store always shows what is in use.
float ReadFloat(const FloatSetting& s) {
    if (!PlayerPrefs::HasKey(s.key)) PlayerPrefs::SetFloat(s.key, s.defaultValue);
    return PlayerPrefs::GetFloat(s.key, s.defaultValue);
}

// Infinities end at the nearest bound; a look speed of 3 is stored as 2.
void WriteFloat(const FloatSetting& s, float value) {
    // NaN would pass a clamp unchanged; treat it as the bottom of the range.
    value = std::isnan(value) ? s.min : std::clamp(value, s.min, s.max);
    PlayerPrefs::SetFloat(s.key, value);
}

// Only the exact text "true" counts as on. Unlike in ReadFloat, a missing key is not written to
// the store.
bool ReadTrue(const char* key, const char* whenMissing) {
    return PlayerPrefs::GetString(key, whenMissing) == "true";
}

void WriteFlag(const char* key, bool value) { PlayerPrefs::SetString(key, value ? "true" : "false"); }

}  // namespace

float SettingsManager::SFXVolume() { return ReadFloat(SFX); }
void SettingsManager::SetSFXVolume(float value) { WriteFloat(SFX, value); }

float SettingsManager::MusicVolume() { return ReadFloat(MUSIC); }
void SettingsManager::SetMusicVolume(float value) {
    WriteFloat(MUSIC, value);
    // Comes after the write, so a listener that reads MusicVolume gets the new value; it fires
    // even when the value did not change.
    musicVolumeChanged.Invoke();
}

float SettingsManager::LookSpeed() { return ReadFloat(LOOK); }
void SettingsManager::SetLookSpeed(float value) { WriteFloat(LOOK, value); }

float SettingsManager::InteractionDistance() { return ReadFloat(REACH); }
void SettingsManager::SetInteractionDistance(float value) { WriteFloat(REACH, value); }

bool SettingsManager::PenPressureEnabled() {
    if (!PlayerPrefs::HasKey(PEN_PRESSURE_ENABLED_KEY)) PlayerPrefs::SetString(PEN_PRESSURE_ENABLED_KEY, "disabled");
    return PlayerPrefs::GetString(PEN_PRESSURE_ENABLED_KEY) == "enabled";
}
void SettingsManager::SetPenPressureEnabled(bool value) {
    PlayerPrefs::SetString(PEN_PRESSURE_ENABLED_KEY, value ? "enabled" : "disabled");
}

bool SettingsManager::DarkModeEnabled() { return ReadTrue(DARK_MODE_ENABLED_KEY, ""); }
void SettingsManager::SetDarkModeEnabled(bool value) { WriteFlag(DARK_MODE_ENABLED_KEY, value); }

bool SettingsManager::VSyncEnabled() { return ReadTrue(VSYNC_ENABLED_KEY, "true"); }
void SettingsManager::SetVSyncEnabled(bool value) { WriteFlag(VSYNC_ENABLED_KEY, value); }

bool SettingsManager::AntiAliasingEnabled() { return ReadTrue(ANTI_ALIASING_ENABLED_KEY, "true"); }
void SettingsManager::SetAntiAliasingEnabled(bool value) { WriteFlag(ANTI_ALIASING_ENABLED_KEY, value); }

bool SettingsManager::ClickedDhLink() { return ReadTrue(CLICKED_DH_LINK_KEY, ""); }
void SettingsManager::SetClickedDhLink(bool value) { WriteFlag(CLICKED_DH_LINK_KEY, value); }

// The fallback to English is only returned, not stored, so the saved text stays as it was.
SupportedLanguage SettingsManager::CurrentLanguage() {
    std::string stored = PlayerPrefs::GetString(CURRENT_LANGUAGE_KEY);
    std::optional<SupportedLanguage> language = SupportedLanguageFromName(stored);
    // "none" is the localiser's not-yet-loaded marker, not a language with texts.
    if (!language || *language == SupportedLanguage::none) return SupportedLanguage::English;
    return *language;
}
void SettingsManager::SetCurrentLanguage(SupportedLanguage language) {
    PlayerPrefs::SetString(CURRENT_LANGUAGE_KEY, SupportedLanguageName(language));
}

}  // namespace game
