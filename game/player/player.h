// Player: the first-person character and the hub of play. Each frame while it has control
// it targets the usable object ahead (showing its verb on the HUD), uses it on Interact,
// opens the settings screen on Cancel or PauseMenu, walks the body and turns the view, and
// returns to the entrance after a fall out of the world. Modes that take the camera or the
// screen (painting, rating, dialogue, the kiosk, riding, menus) ask the player to switch
// its control off on their behalf and release that request when they end; control is on
// exactly while no request is outstanding.
//
// Kinds of usable objects and the modes they open plug in from their own subsystems:
// RegisterInteraction adds "if the object is of my kind, do this" steps (tried in order,
// first match wins), and the engine's PlayerServices (connected by the game's wiring)
// carry the settings screen, the game-over screen, the paint gun's per-frame controls,
// the presence status and the brush colours.
// Main thread only. Depends on the character controller, the targeting, InputUtil, the
// session store and the engine's object model, physics and camera.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/math/color.h"
#include "engine/physics/collider.h"
#include "engine/render/camera.h"
#include "game/player/first_person_controller.h"
#include "game/player/interactable_object.h"
#include "game/player/player_hud.h"
#include "game/player/player_interaction.h"
#include "game/player/player_services.h"

namespace game {

class Player;

// Hosts the player's own routines on an object that stays enabled while the player's
// control is off (switching a component off ends its routines).
class PlayerRoutineHost final : public engine::Clonable<PlayerRoutineHost> {};

class Player : public engine::Clonable<Player> {
public:
    inline static engine::Ref<Player> instance;

    engine::Ref<engine::Transform> t;
    engine::Ref<PlayerHud> playerUI;
    engine::Ref<engine::Component> settingsUI;
    engine::Ref<engine::Camera> mainCamera;
    engine::Ref<engine::Transform> mainCameraTransform;
    engine::Ref<engine::Collider> characterController;
    engine::Ref<FirstPersonController> firstPersonController;
    engine::Ref<PlayerInteraction> playerInteraction;
    engine::Vector3 playerStartPos;
    engine::Quaternion playerStartRotation;
    engine::Ref<InteractableObject> currentObject;
    engine::Ref<InteractableObject> currentHorse;
    // Every component that currently asks for the player's control to be off.
    inline static std::vector<engine::ObjectId> disableRequestScripts;
    static constexpr float LOOKING_AT_DOT_MIN = 0.4f;
    // Below this height the player has fallen out of the world.
    static constexpr float FALL_LIMIT_Y = -120.0f;

    // ---- hooks for the subsystems that build on the player ----
    // One kind of usable object: returns true when it handled `io`.
    using InteractionHandler = std::function<bool(Player&, InteractableObject&)>;
    // Adds (or, under the same name, replaces) a handler; lower `order` is tried first.
    static void RegisterInteraction(std::string name, int order, InteractionHandler handler);
    static void UnregisterInteraction(const std::string& name);
    // Orders of the kinds, as the player tries them.
    static constexpr int ORDER_CANVAS = 100, ORDER_NPC = 200, ORDER_PORTAL = 300, ORDER_KIOSK = 400,
                         ORDER_EASEL_LEVER = 500, ORDER_HORSE = 600;

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    InteractableObject* CurrentObject() const { return currentObject.Get(); }
    void SetCurrentObject(InteractableObject* io);
    engine::Vector3 FaceDirection() const;
    std::vector<engine::Color> BrushColors() const;

    void InteractWithCurrentObject() { InteractWithObject(CurrentObject()); }
    void InteractWithObject(InteractableObject* io);
    // Runs a mode on `requester`'s behalf: control goes off, then `start` is given the exit
    // action, which gives control back and refreshes the HUD prompt for `target`.
    void EnterMode(engine::Component& requester, InteractableObject* target,
                   const std::function<void(std::function<void()> exit)>& start);
    void SetHorse(InteractableObject* horse);
    void DismountHorse();

    void RequestFPSControllerDisabled(const engine::Component& requester);
    void ReleaseFPSControllerDisabled(const engine::Component& requester);
    void ReleaseAllFPSControllerDisabled();
    void SetFPSControllerActive(bool isActive);
    bool HasControl() const { return disableRequestScripts.empty(); }

    void ReturnToEntrance();
    void OpenSettingsUI();
    void GameOver();

    static bool IsPlayerFacing(engine::Vector3 pos);

    void RemapRefs(const engine::RefRemap& remap) override;

private:
    void ApplyControlRule();
    engine::Component& RoutineHost();
    engine::Routine ReturnToEntranceRoutine();
    engine::Routine AnnounceExploring();
    struct Handler {
        std::string name;
        int order;
        InteractionHandler handler;
    };
    static std::vector<Handler>& Handlers();
};

}  // namespace game
