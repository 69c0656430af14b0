/*
 * Turns a folder of audio files into named resources that are decoded only when asked for.
 * RegisterDefault finds the folder and hands it to RegisterDirectory, which registers one loader
 * for each clip file. Clip builds the same prefixed name to load one, so registration has to run
 * before Clip can find these files.
 */
#include "game/settings/sound_library.h"

#include <cstdlib>
#include <string>
#include <system_error>

#include "engine/core/log.h"
#include "engine/core/resources.h"

namespace game {

int SoundLibrary::RegisterDirectory(const std::filesystem::path& dir) {
    std::error_code ec;
    std::filesystem::directory_iterator it(dir, ec);
    if (ec) {
        engine::Log::Error("Sound folder cannot be read: " + dir.string() + ": " + ec.message());
        return 0;
    }
    int count = 0;
    for (const auto& entry : it) {
        const std::filesystem::path& file = entry.path();
        std::string ext = file.extension().string();
        // The comparison is case-sensitive, so a file ending in ".WAV" is skipped.
        if (ext != ".wav" && ext != ".ogg") continue;
        std::string path = std::string(SOUNDS_PREFIX) + file.stem().string();
        // The path is captured by value because the loader runs later, when the directory entry is
        // gone.
        engine::Resources::Register(path, [file]() -> engine::AssetPtr { return engine::AudioClip::LoadFile(file); });
        ++count;
    }
    return count;
}

std::filesystem::path SoundLibrary::FindDefaultDirectory() {
    namespace fs = std::filesystem;
    std::error_code ec;
    // A folder counts only if it holds this file, so an empty or unbuilt sounds folder is passed
    // over.
    const fs::path marker = "ui_success.wav";
    if (const char* dir = std::getenv("OVERPAINT_SOUND_DIR"); dir && *dir) {
        if (fs::exists(fs::path(dir) / marker, ec)) return dir;
    }
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        for (fs::path dir = exe.parent_path(); !dir.empty(); dir = dir.parent_path()) {
            fs::path candidate = dir / "assets" / "sounds";
            if (fs::exists(candidate / marker, ec)) return candidate;
            // The root is its own parent, so without this stop the walk would never end.
            if (dir == dir.root_path()) break;
        }
    }
    fs::path candidate = fs::current_path(ec) / "assets" / "sounds";
    if (fs::exists(candidate / marker, ec)) return candidate;
    return {};
}

int SoundLibrary::RegisterDefault() {
    std::filesystem::path dir = FindDefaultDirectory();
    if (dir.empty()) {
        engine::Log::Error("Sound folder not found: build the 'sounds' target or set OVERPAINT_SOUND_DIR");
        return 0;
    }
    return RegisterDirectory(dir);
}

std::shared_ptr<engine::AudioClip> SoundLibrary::Clip(std::string_view name) {
    return engine::Resources::Load<engine::AudioClip>(std::string(SOUNDS_PREFIX) + std::string(name));
}

}  // namespace game
