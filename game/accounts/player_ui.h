// PlayerUI: the walking player's screen: the crosshair, the prompt for the object in
// sight ("Press E to use", "Tap to use" on touch devices), the touch-only buttons for
// using that object and for the settings screen, and the send-to-easel panel, where a
// logged-in player types the id of a painting (or a link to it) to take it onto one of
// their easel slots. The player switches the whole screen off while a mode holds its
// control. Main thread only. Depends on the player's HUD contract, the session store, the
// server client, the easel-slot chooser, the easel and the engine's UI;
// the player knows it only through its HUD contract, and it must not reach into the scenes.
#pragma once

#include <functional>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/reset_on_copy.h"
#include "engine/core/scene_manager.h"
#include "engine/ui/button.h"
#include "engine/ui/input_field.h"
#include "engine/ui/text_label.h"
#include "game/painting/send_to_easel_modal.h"
#include "game/player/player_hud.h"
#include "protocol/records.h"

namespace game {

class PlayerUI : public engine::Clonable<PlayerUI, PlayerHud> {
public:
    static constexpr int64_t MILLISECONDS_IN_DAY = 86'400'000;
    // A painting older than this many days can no longer be taken onto an easel.
    static constexpr int64_t MAX_AGE_DAYS = 7;

    engine::Ref<engine::TextLabel> interactText;
    engine::Ref<engine::Button> interactButton;
    engine::Ref<engine::Button> settingsButton;
    engine::Ref<engine::GameObject> sendToEaselUI;
    engine::Ref<engine::InputField> sendToEaselField;
    engine::Ref<engine::Button> sendToEaselButton;
    engine::Ref<engine::Button> cancelSendToEaselButton;
    engine::Ref<engine::TextLabel> sendToEaselErrorText;
    engine::Ref<SendToEaselModal> sendToEaselModal;

    void RefreshForObject(InteractableObject* interactiveObject) override;
    void OpenSendToEaselUI(std::function<void()> onExit) override;
    void TrySendToEasel();
    void SendToEasel(const protocol::FileData& fileData, int easelSlot);
    void Exit();
    void Interact();
    // Whether the cached record's own paintings hold exactly this id (false without one).
    static bool UserHasPaintedPieceBefore(std::string_view pieceId);
    // Whether a painting created at `created` is too old to take, `now` both in
    // milliseconds since 1970 UTC: exactly seven days is still young enough.
    static bool TooOld(int64_t created, int64_t now);

    // The prompt as shown now; "" while hidden.
    std::string PromptShown() const;
    bool SendToEaselOpen() const;
    std::string SendToEaselError() const;

    void Awake() override;
    void RemapRefs(const engine::RefRemap& remap) override;

    // The screen canvas with the crosshair, the prompt, the touch buttons and the hidden
    // panel, the scene's event system included. (player_ui_layout.cpp)
    static PlayerUI* Build(engine::Scene scene);

private:
    void ShowError(const std::string& key);
    void Found(const protocol::FileData& fileData);
    struct Runtime {
        bool wired = false;
        std::function<void()> onExit;
        int lookup = 0;  // the painting lookup whose answer is awaited
    };
    engine::ResetOnCopy<Runtime> runtime;
};

}  // namespace game
