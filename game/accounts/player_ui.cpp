// The send-to-easel checks run in order: a blank field does nothing, an id out of the
// painting-id form is not found without asking, then the server's record decides.
#include "game/accounts/player_ui.h"

#include "engine/core/log.h"
#include "game/frame/date_utility.h"
#include "game/gallery/easel_painting_canvas.h"
#include "game/net/art_networking.h"
#include "game/net/login_manager.h"
#include "game/player/input_util.h"
#include "game/player/interactable_object.h"
#include "game/player/player.h"
#include "game/settings/localizer.h"
#include "protocol/file_id.h"

namespace game {

using namespace engine;

namespace {

// Runs the interaction prompt and the send-to-easel panel of the walking player. A typed entry
// goes from TrySendToEasel to a server lookup, Found then checks the returned painting and opens
// the slot chooser, and SendToEasel sends the choice and closes the panel. TrySendToEasel and Exit
// share the lookup counter: each raises it, so an answer counts only if no newer lookup or close
// came in between. Exit also runs the callback that OpenSendToEaselUI stored.
bool IsBlank(std::string_view text) { return text.find_first_not_of(" \t\r\n") == std::string_view::npos; }

}  // namespace

// Listeners are added on the first call only, guarded by the wired flag, since a second set would
// run each click's action twice.
void PlayerUI::Awake() {
    if (runtime.wired) return;
    runtime.wired = true;
    if (TextLabel* prompt = interactText.Get()) prompt->gameObject()->SetActive(false);
    Ref<PlayerUI> self(this);
    if (Button* b = sendToEaselButton.Get()) b->onClick.Add(self, [self] { if (self) self->TrySendToEasel(); });
    if (Button* b = cancelSendToEaselButton.Get()) b->onClick.Add(self, [self] { if (self) self->Exit(); });
    // The device kind is read once here. Without touch the two buttons are hidden and also get no
    // listener, so the use and settings actions are not reachable through them.
    const bool touch = InputUtil::IsMobile();
    if (Button* b = interactButton.Get()) {
        if (touch) b->onClick.Add(self, [self] { if (self) self->Interact(); });
        b->gameObject()->SetActive(touch);
    }
    if (Button* b = settingsButton.Get()) {
        if (touch) b->onClick.Add(self, [] {
            if (Player* player = Player::instance.Get()) player->OpenSettingsUI();
        });
        b->gameObject()->SetActive(touch);
    }
}

// A null object means nothing is in sight and hides the prompt. The wording is looked up on each
// call, so a changed verb shows with the next refresh.
void PlayerUI::RefreshForObject(InteractableObject* io) {
    TextLabel* label = interactText.Get();
    if (!label) return;
    if (!io) {
        label->gameObject()->SetActive(false);
        return;
    }
    label->SetText(Localizer::GetText(InputUtil::IsMobile() ? "tap_to" : "press_to", io->InteractVerb()));
    label->gameObject()->SetActive(true);
}

std::string PlayerUI::PromptShown() const {
    TextLabel* label = interactText.Get();
    if (!label || !label->gameObject()->activeSelf()) return {};
    return label->text();
}

bool PlayerUI::SendToEaselOpen() const { return sendToEaselUI && sendToEaselUI->activeSelf(); }

std::string PlayerUI::SendToEaselError() const {
    TextLabel* label = sendToEaselErrorText.Get();
    return label ? label->text() : std::string();
}

void PlayerUI::Interact() {
    if (Player* player = Player::instance.Get()) player->InteractWithCurrentObject();
}

// The whole screen is switched on first, because the panel would stay invisible under an inactive
// parent. Only the old error is cleared here; the text in the field is not touched.
void PlayerUI::OpenSendToEaselUI(std::function<void()> onExit) {
    gameObject()->SetActive(true);
    if (TextLabel* label = sendToEaselErrorText.Get()) label->SetText("");
    if (GameObject* panel = sendToEaselUI.Get()) panel->SetActive(true);
    runtime.onExit = std::move(onExit);
}

void PlayerUI::Exit() {
    if (GameObject* panel = sendToEaselUI.Get()) panel->SetActive(false);
    // An answer still on its way belongs to the panel just closed.
    ++runtime.lookup;
    // The callback is moved out and the member emptied before the call. A second Exit then finds
    // nothing to run, and a callback that opens the panel again can store a new one without it
    // being wiped afterwards.
    std::function<void()> exit = std::move(runtime.onExit);
    runtime.onExit = nullptr;
    if (exit) exit();
}

void PlayerUI::ShowError(const std::string& key) {
    if (TextLabel* label = sendToEaselErrorText.Get()) label->SetText(Localizer::GetText(key));
}

bool PlayerUI::UserHasPaintedPieceBefore(std::string_view pieceId) {
    const protocol::UserRecord* record = LoginManager::UserRecord();
    if (!record) return false;
    for (const protocol::FileData& piece : record->myPieces)
        if (piece.id == pieceId) return true;
    return false;
}

// The limit is 7 * 86,400,000 = 604,800,000 milliseconds. A difference of exactly that passes,
// while 604,800,001 is too old; divided into whole days both would give 7 and pass. A creation
// time later than now gives a negative difference and counts as young enough.
bool PlayerUI::TooOld(int64_t created, int64_t now) {
    // In whole milliseconds: a quotient of days would let a painting a moment past its
    // seventh day through.
    return now - created > MAX_AGE_DAYS * MILLISECONDS_IN_DAY;
}

void PlayerUI::TrySendToEasel() {
    const std::string typed = sendToEaselField ? sendToEaselField->text() : std::string();
    if (IsBlank(typed)) return;
    std::optional<std::string> id = ArtNetworking::ExtractPieceId(typed);
    // What is not a painting id names no painting: nothing is asked of the server.
    if (!id || !protocol::IsValidFileId(*id)) {
        ShowError("painting_not_found");
        return;
    }
    ArtNetworking* net = ArtNetworking::Instance();
    if (!net) return;
    if (TextLabel* label = sendToEaselErrorText.Get()) label->SetText("");
    // Taking a new number makes earlier lookups stale. If lookup 4 is still out when the player
    // presses again, the counter becomes 5, and the answer to 4 fails the comparison in the
    // completion and is dropped.
    const int lookup = ++runtime.lookup;
    Ref<PlayerUI> self(this);
    net->GetPieceById(*id, Completion<protocol::FileData>([self, lookup](const Result<protocol::FileData>& r) {
        PlayerUI* ui = self.Get();
        if (!ui || lookup != ui->runtime.lookup) return;
        if (r.ok()) {
            ui->Found(r.value());
            return;
        }
        // A cancelled request leaves the panel as it is; every other failure shows the same text
        // as an entry that is no painting id.
        if (r.error().kind != ErrorKind::Cancelled) ui->ShowError("painting_not_found");
    }));
}

// The login is checked here, when the answer arrives, because it may have ended during the lookup.
// Ownership is tested before age, so a player's own painting that is also too old reports that
// they painted it.
void PlayerUI::Found(const protocol::FileData& fileData) {
    if (!LoginManager::IsLoggedIn()) return;
    if (UserHasPaintedPieceBefore(fileData.id)) {
        ShowError("you_painted_before");
        return;
    }
    if (TooOld(fileData.created, DateUtility::CurrentEpocTime())) {
        ShowError("painting_too_old");
        return;
    }
    SendToEaselModal* modal = sendToEaselModal.Get();
    if (!modal) return;
    Ref<PlayerUI> self(this);
    // The record is captured by value, because the reference belongs to the lookup's result and
    // the slot may be picked after that is gone.
    modal->Open([self, fileData](int easelSlot) {
        if (PlayerUI* ui = self.Get()) ui->SendToEasel(fileData, easelSlot);
    });
}

// The panel closes without waiting for the server. The completion holds only the id and the slot,
// not this screen, and does not look at the lookup counter, so the Exit below does not make its
// answer stale.
void PlayerUI::SendToEasel(const protocol::FileData& fileData, int easelSlot) {
    if (TextLabel* label = sendToEaselErrorText.Get()) label->SetText("");
    if (ArtNetworking* net = ArtNetworking::Instance()) {
        const std::string id = fileData.id;
        // The answer may come after this screen and the easel are gone (a scene change),
        // or in a scene without an easel: then only the cached record learns of the draft.
        net->SendToEasel(id, easelSlot, Completion<std::string>([id, easelSlot](const Result<std::string>& r) {
            if (!r.ok()) return;
            if (EaselPaintingCanvas* easel = EaselPaintingCanvas::instance.Get()) {
                easel->LoadDraftFromIDAndURL(id, r.value(), easelSlot);
                return;
            }
            LoginManager::SetDraftPaintingURL(r.value(), easelSlot);
            LoginManager::SetDraftPaintingID(id, easelSlot);
        }));
    }
    Exit();
}

void PlayerUI::RemapRefs(const RefRemap& remap) {
    PlayerHud::RemapRefs(remap);
    remap(interactText);
    remap(interactButton);
    remap(settingsButton);
    remap(sendToEaselUI);
    remap(sendToEaselField);
    remap(sendToEaselButton);
    remap(cancelSendToEaselButton);
    remap(sendToEaselErrorText);
    remap(sendToEaselModal);
}

}  // namespace game
