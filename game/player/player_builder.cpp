// The player's object tree.
#include "game/player/player_builder.h"

#include "engine/core/game_object.h"
#include "engine/core/layer_mask.h"
#include "game/settings/sound_library.h"

namespace game {

namespace {

// The game's own footstep, jump, land and slide clips; any that are not registered (tests
// without the sound library) are simply left out, and those sounds are silent.
void UseStandardClips(FPSSounds& s) {
    for (const char* name : {"footstep_1", "footstep_2", "footstep_3", "footstep_4"})
        if (auto clip = SoundLibrary::Clip(name)) s.m_FootstepSounds.push_back(clip);
    s.m_JumpSound = SoundLibrary::Clip("jump");
    s.m_LandSound = SoundLibrary::Clip("land");
    s.m_SlideSound = SoundLibrary::Clip("slide");
}

}  // namespace

int PlayerBuilder::PlayerLayer() {
    int layer = engine::LayerMask::NameToLayer("Player");
    return layer >= 0 ? layer : 0;
}

Player* PlayerBuilder::Build(engine::Scene scene, const PlayerBuildOptions& options) {
    using namespace engine;
    GameObject* body = GameObject::Create("Player", scene);
    body->layer = PlayerLayer();
    body->tag = "Player";
    body->transform()->SetPositionAndRotation(options.position, Quaternion::AngleAxis(options.yawDegrees, Vector3::Up()));
    // Wired while inactive, so every part's creation step sees the finished wiring.
    body->SetActive(false);

    // The eye turns with the mouse and bobs with the steps; below it, the camera rig that
    // modes glide in front of what they show (the camera's grandparent), the rotater
    // that rolls the view and the camera itself, which the zoom pans. All three sit at
    // the eye while walking.
    GameObject* eye = GameObject::Create("Eye", body->transform());
    eye->transform()->SetLocalPosition({0, HEIGHT - 0.15f, 0});
    GameObject* rig = GameObject::Create("Camera Rig", eye->transform());
    GameObject* rotater = GameObject::Create("Camera Rotater", rig->transform());
    GameObject* camObject = GameObject::Create("Main Camera", rotater->transform());
    camObject->tag = "MainCamera";
    Camera* cam = options.withCamera ? camObject->AddComponent<Camera>() : nullptr;
    if (cam) {
        cam->fieldOfView = 70;
        cam->nearClipPlane = 0.05f;
    }

    auto* capsule = body->AddComponent<CharacterController>();
    capsule->SetHeight(HEIGHT);
    capsule->SetRadius(RADIUS);
    capsule->SetCenter({0, HEIGHT / 2, 0});
    capsule->stepOffset = 0.3f;
    capsule->slopeLimit = 45;

    uint32_t notPlayer = ~(1u << PlayerLayer()) & Physics::DEFAULT_RAYCAST_LAYERS;
    auto* wall = body->AddComponent<WallHitManager>();
    wall->mainT = Ref<Transform>(body->transform());
    wall->yOffset = 1.0f;
    wall->layerMask = notPlayer;

    FPSSounds* sounds = options.sounds;
    if (!sounds) {
        sounds = body->AddComponent<FPSSounds>();
        UseStandardClips(*sounds);
    }
    auto* touch = body->AddComponent<TouchScreenMoveAndLook>();

    auto* fpc = body->AddComponent<FirstPersonController>();
    fpc->mainT = Ref<Transform>(body->transform());
    fpc->cameraT = Ref<Transform>(eye->transform());
    fpc->crouchHeight = CROUCH_HEIGHT;
    fpc->moveAndLook = Ref<TouchScreenMoveAndLook>(touch);
    fpc->fpsSounds = Ref<FPSSounds>(sounds);
    fpc->wallHitManager = Ref<WallHitManager>(wall);
    fpc->m_MouseLook.moveAndLook = Ref<TouchScreenMoveAndLook>(touch);
    fpc->m_MouseLook.XSensitivity = 0.12f;
    fpc->m_MouseLook.YSensitivity = 0.12f;

    auto* interaction = body->AddComponent<PlayerInteraction>();
    interaction->layerMask = notPlayer;
    interaction->mainCamera = Ref<Camera>(cam);
    interaction->mainCameraTransform = Ref<Transform>(camObject->transform());

    body->AddComponent<PlayerRoutineHost>();
    // The player last: its creation step reads the parts above.
    auto* player = body->AddComponent<Player>();
    player->t = Ref<Transform>(body->transform());
    player->playerUI = Ref<PlayerHud>(options.hud);
    player->mainCamera = Ref<Camera>(cam);
    player->mainCameraTransform = Ref<Transform>(camObject->transform());
    player->characterController = Ref<Collider>(capsule);
    player->firstPersonController = Ref<FirstPersonController>(fpc);
    player->playerInteraction = Ref<PlayerInteraction>(interaction);
    body->SetActive(true);
    return player;
}

}  // namespace game
