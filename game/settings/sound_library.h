// Where the game's sound clips come from: every clip file of the sounds folder (made by
// the soundgen tool at build time) is registered as the resource "Sounds/" + its file
// name without extension, decoded on first load. A clip that is missing or does not decode
// loads as nothing; the sound is then simply not heard. Depends on the engine's resources
// and audio clip only.
#pragma once

#include <filesystem>
#include <memory>
#include <string_view>

#include "engine/audio/audio_clip.h"

namespace game {

class SoundLibrary {
public:
    static constexpr std::string_view SOUNDS_PREFIX = "Sounds/";

    // Registers every .wav and .ogg file of `dir`; returns how many. Logs an error when
    // the folder cannot be read.
    static int RegisterDirectory(const std::filesystem::path& dir);
    // The generated sounds folder: $OVERPAINT_SOUND_DIR, else "assets/sounds" beside the
    // program or in one of its parent folders (a build tree), else under the working
    // directory; empty when none exists.
    static std::filesystem::path FindDefaultDirectory();
    // RegisterDirectory(FindDefaultDirectory()); logs an error when there is none.
    static int RegisterDefault();
    // The clip "Sounds/<name>", or nullptr.
    static std::shared_ptr<engine::AudioClip> Clip(std::string_view name);
};

}  // namespace game
