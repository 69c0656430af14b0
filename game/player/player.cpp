// The player: targeting, interaction, control requests and the fall-out return.
#include "game/player/player.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "game/frame/player_body.h"
#include "game/net/login_manager.h"
#include "game/player/input_util.h"
#include "game/settings/audio_manager.h"
#include "game/settings/settings_ui.h"

namespace game {

using engine::Vector3;

std::vector<Player::Handler>& Player::Handlers() {
    // Built on first use, so a subsystem can register during static initialisation whatever the
    // order of the source files.
    static std::vector<Handler> handlers;
    return handlers;
}

void Player::RegisterInteraction(std::string name, int order, InteractionHandler handler) {
    // Removing the old entry first makes a repeated name a replacement, even when its order has
    // changed.
    UnregisterInteraction(name);
    auto& hs = Handlers();
    // The list stays sorted by order, and a handler goes after those of equal order. A new 200
    // added to 100, 200, 300 lands just before 300, so equal kinds are tried in registration
    // order.
    auto at = std::upper_bound(hs.begin(), hs.end(), order, [](int o, const Handler& h) { return o < h.order; });
    hs.insert(at, Handler{std::move(name), order, std::move(handler)});
}

void Player::UnregisterInteraction(const std::string& name) {
    auto& hs = Handlers();
    hs.erase(std::remove_if(hs.begin(), hs.end(), [&](const Handler& h) { return h.name == name; }), hs.end());
}

void Player::RemapRefs(const engine::RefRemap& remap) {
    engine::Component::RemapRefs(remap);
    remap(t);
    remap(playerUI);
    remap(settingsUI);
    remap(mainCamera);
    remap(mainCameraTransform);
    remap(characterController);
    remap(firstPersonController);
    remap(playerInteraction);
    remap(currentObject);
    remap(currentHorse);
}

void Player::Awake() {
    instance = engine::Ref<Player>(this);
    // The transform must be settled before it is tracked and before the start position is read
    // from it.
    if (!t) t = engine::Ref<engine::Transform>(transform());
    PlayerBody::Track(t.Get());
    if (!mainCameraTransform && mainCamera) mainCameraTransform = engine::Ref<engine::Transform>(mainCamera->transform());
    playerStartPos = t->position();
    playerStartRotation = t->rotation();
    // The request list is static and outlives a player, so requests left by an earlier one are
    // dropped here; otherwise this player could begin without control.
    ReleaseAllFPSControllerDisabled();
    AudioManager::EnsureInstance();
    if (PlayerServices* services = PlayerServices::Current()) {
        // A copy: a hook may add others.
        std::vector<std::function<void(Player&)>> hooks = services->creationHooks;
        for (auto& hook : hooks)
            if (hook) hook(*this);
    }
}

void Player::Start() {
    // The presence service hears one frame after the player's first frame.
    (void)RoutineHost().StartRoutine(AnnounceExploring());
}

engine::Routine Player::AnnounceExploring() {
    co_await engine::NextFrame{};
    if (PlayerServices* services = PlayerServices::Current(); services && services->presence)
        services->presence("exploring");
}

void Player::OnDestroy() {
    // If a newer player has already taken over the instance, this one leaves it and the tracked
    // body alone.
    if (instance.Get() == this) {
        instance.Reset();
        if (PlayerBody::Current() == t.Get()) PlayerBody::Track(nullptr);
    }
}

engine::Component& Player::RoutineHost() {
    auto* host = GetComponent<PlayerRoutineHost>();
    if (!host) host = gameObject()->AddComponent<PlayerRoutineHost>();
    return *host;
}

void Player::Update() {
    // Riding skips targeting, the interaction and menu keys and walking, while the view, the
    // service updates and the fall check carry on.
    if (!currentHorse) {
        // The target is refreshed before the keys are read, so Interact acts on what is ahead in
        // this frame.
        if (playerInteraction) SetCurrentObject(playerInteraction->GetNearestInteractableObject());
        InteractableObject* tapped = nullptr;
        // The chain allows one action per frame: Interact wins over the menu keys, and a tap is
        // looked at last. A Cancel press that the settings screen has handled this frame does not
        // open it again.
        if (InputUtil::Interact.WasPressed()) {
            InteractWithCurrentObject();
        } else if ((InputUtil::Cancel.WasPressed() && !SettingsUI::CancelHandledThisFrame()) ||
                   InputUtil::PauseMenu.WasPressed()) {
            OpenSettingsUI();
        } else if (playerInteraction && playerInteraction->TryGetTappedInteractableObject(tapped)) {
            InteractWithObject(tapped);
        }
        if (InputUtil::ShiftPressed() && InputUtil::GetKey(engine::Key::L) && InputUtil::GetKey(engine::Key::O) &&
            LoginManager::IsLoggedIn() && playerUI) {
            PlayerHud* hud = playerUI.Get();
            // The HUD is the requester here, so the callback has to release with the same HUD for
            // control to return.
            RequestFPSControllerDisabled(*hud);
            engine::Ref<PlayerHud> hudRef(hud);
            hud->OpenSendToEaselUI([this, hudRef] {
                if (hudRef) ReleaseFPSControllerDisabled(*hudRef);
            });
        }
        if (firstPersonController) firstPersonController->MovementUpdate();
    }
    if (firstPersonController) firstPersonController->CameraRotationUpdate();
    if (PlayerServices* services = PlayerServices::Current()) {
        // Walking a copy lets an update add or remove others while the loop runs.
        std::vector<std::function<void(Player&)>> updates = services->controlUpdates;
        for (auto& update : updates)
            if (update) update(*this);
    }
    // The height is tested on every fifth frame, so a fall may be noticed up to four frames late.
    if (engine::Time::frameCount() % 5 == 0 && t && t->position().y < FALL_LIMIT_Y) ReturnToEntrance();
}

void Player::SetCurrentObject(InteractableObject* io) {
    // Update calls this each walking frame; the early return keeps the near notifications and the
    // HUD refresh to actual changes of target.
    if (currentObject.Get() == io) return;
    if (InteractableObject* old = currentObject.Get()) old->OnNearChanged(false, Vector3{});
    currentObject = engine::Ref<InteractableObject>(io);
    if (io) io->OnNearChanged(true, FaceDirection());
    if (playerUI) playerUI->RefreshForObject(io);
}

Vector3 Player::FaceDirection() const {
    // The camera's axis includes the pitch, so looking up or down affects facing tests; the body's
    // axis is the fallback.
    if (mainCameraTransform) return mainCameraTransform->forward();
    return t ? t->forward() : Vector3::Forward();
}

std::vector<engine::Color> Player::BrushColors() const {
    PlayerServices* services = PlayerServices::Current();
    return services && services->brushColorsSource ? services->brushColorsSource() : std::vector<engine::Color>{};
}

void Player::InteractWithObject(InteractableObject* io) {
    if (!io) return;
    engine::Ref<InteractableObject> keep(io);
    // A copy: a handler may register or remove others.
    std::vector<Handler> handlers = Handlers();
    for (auto& h : handlers) {
        // An earlier handler may have destroyed the object even though it returned false, so this
        // is checked before each call.
        if (!keep) return;
        if (h.handler && h.handler(*this, *io)) return;
    }
}

void Player::EnterMode(engine::Component& requester, InteractableObject* target,
                       const std::function<void(std::function<void()> exit)>& start) {
    // The exit action may run much later, when the requester, the target or the player is gone, so
    // it holds references it can test instead of plain pointers.
    engine::Ref<engine::Component> req(&requester);
    engine::Ref<InteractableObject> tgt(target);
    engine::Ref<Player> self(this);
    // The request comes before start, so a mode that exits at once still has its request released.
    RequestFPSControllerDisabled(requester);
    start([self, req, tgt] {
        Player* p = self.Get();
        if (!p) return;
        if (engine::Component* r = req.Get()) p->ReleaseFPSControllerDisabled(*r);
        if (p->playerUI) p->playerUI->RefreshForObject(tgt.Get());
    });
}

void Player::SetHorse(InteractableObject* horse) {
    currentHorse = engine::Ref<InteractableObject>(horse);
    bool walking = horse == nullptr;
    // Riding switches off the collider and the HUD but makes no control request, so Update keeps
    // running and the view can still turn.
    if (characterController) characterController->SetEnabled(walking);
    if (playerUI) playerUI->gameObject()->SetActive(walking);
}

void Player::DismountHorse() {
    if (currentHorse) SetHorse(nullptr);
}

void Player::RequestFPSControllerDisabled(const engine::Component& requester) {
    engine::ObjectId id = requester.GetObjectId();
    // Requests do not nest: a requester that asks twice is listed once, and a single release ends
    // its request.
    if (std::find(disableRequestScripts.begin(), disableRequestScripts.end(), id) == disableRequestScripts.end())
        disableRequestScripts.push_back(id);
    ApplyControlRule();
}

void Player::ReleaseFPSControllerDisabled(const engine::Component& requester) {
    engine::ObjectId id = requester.GetObjectId();
    disableRequestScripts.erase(std::remove(disableRequestScripts.begin(), disableRequestScripts.end(), id),
                                disableRequestScripts.end());
    // Control returns when the list becomes empty. If a dialogue and the settings screen have both
    // asked, releasing one leaves control off.
    ApplyControlRule();
}

void Player::ReleaseAllFPSControllerDisabled() {
    disableRequestScripts.clear();
    SetFPSControllerActive(true);
}

void Player::ApplyControlRule() { SetFPSControllerActive(disableRequestScripts.empty()); }

void Player::SetFPSControllerActive(bool isActive) {
    // This disables the player component itself, which stops Update. The request list is not
    // touched, so a direct call holds until the next request or release applies the rule again.
    SetEnabled(isActive);
    if (characterController) characterController->SetEnabled(isActive);
    if (playerUI) playerUI->gameObject()->SetActive(isActive);
    InputUtil::SetMouseLocked(isActive);
}

// The routine's first step disables this component, which would end a routine running on it; the
// host stays enabled.
void Player::ReturnToEntrance() { (void)RoutineHost().StartRoutine(ReturnToEntranceRoutine()); }

engine::Routine Player::ReturnToEntranceRoutine() {
    engine::Ref<Player> self(this);
    // The player is its own requester here. With control off Update stops, so the fall check
    // cannot start a second return meanwhile.
    RequestFPSControllerDisabled(*this);
    co_await engine::NextFrame{};
    // The player may have been destroyed during the wait, so this comes before its members are
    // used.
    if (!self) co_return;
    t->SetPositionAndRotation(playerStartPos, playerStartRotation);
    if (firstPersonController) {
        // The view keeps its own target rotations, so these resets follow the move; the old
        // targets could otherwise turn the body back.
        firstPersonController->ResetMouseLook();
        firstPersonController->ResetCameraRotation();
    }
    co_await engine::NextFrame{};
    if (!self) co_return;
    ReleaseFPSControllerDisabled(*this);
}

void Player::OpenSettingsUI() {
    engine::Component* screen = settingsUI.Get();
    PlayerServices* services = PlayerServices::Current();
    // Tested before the request is made, since without a screen to open nothing would later
    // release it.
    if (!screen || !services || !services->openSettingsScreen) return;
    engine::Ref<engine::Component> screenRef(screen);
    engine::Ref<Player> self(this);
    RequestFPSControllerDisabled(*screen);
    services->openSettingsScreen(*screen, [self, screenRef] {
        if (self && screenRef) self->ReleaseFPSControllerDisabled(*screenRef);
    });
}

void Player::GameOver() {
    PlayerServices* services = PlayerServices::Current();
    if (!services || !services->showGameOver) return;
    engine::Ref<Player> self(this);
    // Control goes off when the service hands over its screen, which becomes the requester; that
    // same screen must be passed to end the request.
    services->showGameOver(*this, [self](engine::Component& screen) {
        if (self) self->RequestFPSControllerDisabled(screen);
    });
}

bool Player::IsPlayerFacing(Vector3 pos) {
    Player* p = instance.Get();
    if (!p || !p->t) return false;
    Vector3 d = (pos - p->t->position()).Normalized();
    // Both directions have length 1, so the dot product is the cosine of the angle between them,
    // and distance does not matter. The limit of 0.4 is about 66 degrees: a point 60 degrees off
    // gives 0.5 and passes, one 70 degrees off gives 0.34 and fails.
    return Vector3::Dot(d, p->FaceDirection()) > LOOKING_AT_DOT_MIN;
}

}  // namespace game
