// PlayerServices: what the player calls out to in the systems built on top of it (the
// settings screen, the game-over screen, the paint gun's per-frame controls, managers
// that reset with a new player, the presence service, the brush colours). One lives in
// the engine as a system, put there by the game's wiring at start-up (or by a test), so
// the connections last exactly as long as the engine and a fresh engine starts with
// none. Every member may be empty: the player then skips that step. Main thread only.
// Depends on the engine's object model only; it must not know the layers above it.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/math/color.h"

namespace game {

class Player;

class PlayerServices final : public engine::EngineSystem {
public:
    // Opens the settings screen in its in-world form; `exit` runs when it closes.
    std::function<void(engine::Component& settingsUI, std::function<void()> exit)> openSettingsScreen;
    // Shows the game-over screen; it calls back when its fade completes.
    std::function<void(Player&, std::function<void(engine::Component& screen)> faded)> showGameOver;
    // Runs every frame after the view turned (the paint gun and grenade controls).
    std::vector<std::function<void(Player&)>> controlUpdates;
    // Runs once when a player is created (managers that reset with a new player).
    std::vector<std::function<void(Player&)>> creationHooks;
    // Tells the presence service what the player is doing ("exploring", "painting").
    std::function<void(const std::string& activity)> presence;
    // The drawing panel's brush colours.
    std::function<std::vector<engine::Color>()> brushColorsSource;

    // The current engine's services, or nullptr when nothing was wired.
    static PlayerServices* Current() {
        engine::Engine* eng = engine::Engine::Current();
        return eng ? eng->GetSystem<PlayerServices>() : nullptr;
    }
    // The services of `eng`, added to it on first use.
    static PlayerServices& Of(engine::Engine& eng) {
        if (PlayerServices* s = eng.GetSystem<PlayerServices>()) return *s;
        return eng.AddSystem<PlayerServices>();
    }
};

}  // namespace game
