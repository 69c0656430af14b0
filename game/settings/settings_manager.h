// The player's settings as static properties over the engine's preferences store.
// Nothing is cached: every read goes to the store and every write goes straight back, so a
// value set anywhere is seen everywhere at once. Keys, defaults and ranges are fixed here;
// floats are stored as floats and flags as the texts "true"/"false" ("enabled"/"disabled"
// for pen pressure). Main thread only. Depends on the engine's preferences store only.
#pragma once

#include "engine/core/event.h"
#include "game/settings/supported_language.h"

namespace game {

class SettingsManager {
public:
    static constexpr const char* SFX_VOLUME_KEY = "sfx_volume";
    static constexpr const char* MUSIC_VOLUME_KEY = "music_volume";
    static constexpr const char* LOOK_SPEED_KEY = "look_speed";
    static constexpr const char* INTERACTION_DISTANCE_KEY = "interaction_distance";
    static constexpr const char* PEN_PRESSURE_ENABLED_KEY = "pen_pressure_enabled";
    static constexpr const char* DARK_MODE_ENABLED_KEY = "dark_mode_enabled";
    static constexpr const char* VSYNC_ENABLED_KEY = "vsync_enabled";
    static constexpr const char* ANTI_ALIASING_ENABLED_KEY = "anti_aliasing_enabled";
    static constexpr const char* CURRENT_LANGUAGE_KEY = "current_language";
    static constexpr const char* CLICKED_DH_LINK_KEY = "clicked_dh_link";

    // Effects volume, 0..1, default 1.
    static float SFXVolume();
    static void SetSFXVolume(float value);
    // Music volume, 0..1, default 1; every write raises musicVolumeChanged.
    static float MusicVolume();
    static void SetMusicVolume(float value);
    // Multiplier of the look input, 0..2, default 0.875.
    static float LookSpeed();
    static void SetLookSpeed(float value);
    // Reach of the interaction search in world units, 0.01..40, default 5.
    static float InteractionDistance();
    static void SetInteractionDistance(float value);

    static bool PenPressureEnabled();  // default off
    static void SetPenPressureEnabled(bool value);
    static bool DarkModeEnabled();  // default off
    static void SetDarkModeEnabled(bool value);
    static bool VSyncEnabled();  // default on
    static void SetVSyncEnabled(bool value);
    static bool AntiAliasingEnabled();  // default on
    static void SetAntiAliasingEnabled(bool value);
    // Whether the partner-game link portal has been used; default false.
    static bool ClickedDhLink();
    static void SetClickedDhLink(bool value);

    // The interface language; English when none is stored or the stored name is unknown.
    static SupportedLanguage CurrentLanguage();
    static void SetCurrentLanguage(SupportedLanguage language);

    // Raised after every write of MusicVolume.
    static engine::Event<> musicVolumeChanged;
};

}  // namespace game
