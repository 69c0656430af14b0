#include "game/settings/sound_library.h"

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
        if (ext != ".wav" && ext != ".ogg") continue;
        std::string path = std::string(SOUNDS_PREFIX) + file.stem().string();
        engine::Resources::Register(path, [file]() -> engine::AssetPtr { return engine::AudioClip::LoadFile(file); });
        ++count;
    }
    return count;
}

std::shared_ptr<engine::AudioClip> SoundLibrary::Clip(std::string_view name) {
    return engine::Resources::Load<engine::AudioClip>(std::string(SOUNDS_PREFIX) + std::string(name));
}

}  // namespace game
