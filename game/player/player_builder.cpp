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

    // The camera rig: the head (eye height, pitch and bob; the transform a painting or
    // rating view glides in front of a canvas), the rotater that rolls the view about its
    // axis, and the camera itself, which a zoomed view slides across the canvas. The
    // rotater's half scale makes the camera's local x/y of +-1 reach the edges of a canvas
    // one unit wide; the view ignores scale, so walking sees exactly what a lone camera
    // at the head would.
    GameObject* head = GameObject::Create("Camera Head", body->transform());
    head->transform()->SetLocalPosition({0, HEIGHT - 0.15f, 0});
    GameObject* rotater = GameObject::Create("Camera Rotater", head->transform());
    rotater->transform()->SetLocalScale({CAMERA_MOVER_SCALE, CAMERA_MOVER_SCALE, CAMERA_MOVER_SCALE});
    GameObject* eye = GameObject::Create("Main Camera", rotater->transform());
    eye->tag = "MainCamera";
    Camera* cam = options.withCamera ? eye->AddComponent<Camera>() : nullptr;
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
    fpc->cameraT = Ref<Transform>(head->transform());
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
    interaction->mainCameraTransform = Ref<Transform>(eye->transform());

    body->AddComponent<PlayerRoutineHost>();
    // The player last: its creation step reads the parts above.
    auto* player = body->AddComponent<Player>();
    player->t = Ref<Transform>(body->transform());
    player->playerUI = Ref<PlayerHud>(options.hud);
    player->mainCamera = Ref<Camera>(cam);
    player->mainCameraTransform = Ref<Transform>(eye->transform());
    player->characterController = Ref<Collider>(capsule);
    player->firstPersonController = Ref<FirstPersonController>(fpc);
    player->playerInteraction = Ref<PlayerInteraction>(interaction);
    body->SetActive(true);
    return player;
}

}  // namespace game
