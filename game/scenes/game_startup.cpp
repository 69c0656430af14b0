/*
 * Sets the game up on an engine in one pass: server address, HTTP, shaders, sound, overlays,
 * wiring, then scenes. The address is checked first, so a refused one returns before any system is
 * added. Scenes are only registered here, not opened.
 */
#include "game/scenes/game_startup.h"

#include "engine/audio/audio_system.h"
#include "engine/core/log.h"
#include "engine/http/http_system.h"
#include "game/frame/game_shaders.h"
#include "game/frame/screen_overlay_renderer.h"
#include "game/net/net_settings.h"
#include "game/scenes/controls_demo.h"
#include "game/scenes/endless_gallery.h"
#include "game/scenes/game_wiring.h"
#include "game/scenes/main_scene.h"
#include "game/scenes/render_demo.h"
#include "game/scenes/testroom.h"
#include "game/settings/audio_manager.h"
#include "game/settings/sound_library.h"

namespace game {

bool InstallGame(engine::Engine& eng, const GameStartOptions& options) {
    if (!options.serverUrl.empty() && !NetSettings::UseServer(options.serverUrl)) {
        engine::Log::Error("Not a usable server address: " + options.serverUrl);
        return false;
    }
    eng.AddSystem<engine::HttpSystem>();
    // Before any scene makes a material of them.
    RegisterGameShaders();

    engine::AudioSystemOptions audio;
    // The audio system is added even without sound, so the clips and the manager template register
    // the same way.
    if (!options.sound) audio.device = engine::AudioSystemOptions::Device::None;
    eng.AddSystem<engine::AudioSystem>(audio);
    SoundLibrary::RegisterDefault();
    AudioManager::RegisterTemplate();

    ScreenOverlayRenderer::Install();
    // WireGameSystems skips ArtNetworking and DiscordController if they have no instance at this
    // point.
    WireGameSystems(eng);

    RegisterMainScenes();
    RegisterRenderDemoScene();
    RegisterTestRoomScene();
    RegisterControlsDemoScene();
    RegisterGalleryRoomScenes();
    return true;
}

}  // namespace game
