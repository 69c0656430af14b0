// Builds the "testroom" scene.
#include "game/scenes/testroom.h"

#include <cstdio>
#include <memory>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/resources.h"
#include "engine/core/scene_manager.h"
#include "engine/physics/colliders.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/renderer.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/text_label.h"
#include "engine/ui/ui_factory.h"
#include "engine/ui/ui_renderer.h"
#include "engine/ui/ui_style.h"
#include "game/accounts/player_ui.h"
#include "game/frame/bob_up_and_down.h"
#include "game/frame/rotator.h"
#include "game/player/input_util.h"
#include "game/player/player_builder.h"
#include "game/player/touch_controls_view.h"
#include "game/settings/audio_manager.h"
#include "game/settings/localizer.h"

namespace game {

namespace {

using namespace engine;

const Color PAPER{235 / 255.0f, 235 / 255.0f, 235 / 255.0f, 1};
const Color ACCENT{0.96f, 0.55f, 0.18f, 1};

// A block on a plinth that can be used from any side: each use swaps its colour.
class TestRoomTarget : public Clonable<TestRoomTarget, InteractableObject> {
public:
    Ref<MeshRenderer> body;
    int uses = 0;
    std::string InteractVerb() const override { return Localizer::GetText("use"); }
    bool Interactable() const override { return true; }
    bool MustBeFacing() const override { return false; }
    void OnNearChanged(bool near, Vector3 face) override {
        InteractableObject::OnNearChanged(near, face);
        if (body) body->material()->SetColor("_Outline_Color", near ? ACCENT : Color::Black());
    }
    void Use() {
        ++uses;
        if (body) body->material()->SetColor("_Color", uses % 2 ? ACCENT : PAPER);
        if (AudioManager* audio = AudioManager::Instance()) audio->PlaySuccessSound(0.5f);
    }
    void RemapRefs(const RefRemap& remap) override {
        InteractableObject::RemapRefs(remap);
        remap(body);
    }
};

// Says where the player ended and what it targeted when the program quits, so a replayed
// walk can be checked from outside.
class TestRoomReport : public Clonable<TestRoomReport> {
public:
    void OnApplicationQuit() override {
        Player* p = Player::instance.Get();
        if (!p || !p->t) return;
        Vector3 pos = p->t->position();
        char buf[160];
        std::snprintf(buf, sizeof buf, "(%.6f, %.6f, %.6f)", pos.x, pos.y, pos.z);
        InteractableObject* io = p->CurrentObject();
        Log::Info(std::string("Test room: player at ") + buf + ", targeting " +
                  (io ? io->gameObject()->name : std::string("nothing")));
    }
};

std::shared_ptr<Material> BlockMaterial(Vector3 scale, Color color = PAPER) {
    auto m = Material::Create("Custom/SimpleOutline");
    m->SetFloat("_Outline_Width", 0.045f);
    m->SetColor("_Color", color);
    m->SetColor("_Outline_Color", Color::Black());
    m->SetVector("_WorldScale", Vector4(scale, 1));
    return m;
}

// A unit cube scaled to `size`, drawn with outlines and solid to the player.
GameObject* Block(Scene scene, const char* name, Vector3 center, Vector3 size, Quaternion rotation = {}) {
    GameObject* go = GameObject::Create(name, scene);
    go->transform()->SetPositionAndRotation(center, rotation);
    go->transform()->SetLocalScale(size);
    go->AddComponent<MeshFilter>()->mesh = Mesh::Cube();
    go->AddComponent<MeshRenderer>()->SetSharedMaterial(BlockMaterial(size));
    go->AddComponent<BoxCollider>();
    return go;
}

void BuildRoom(Scene scene) {
    Block(scene, "Floor", {0, -0.5f, 0}, {24, 1, 24});
    Block(scene, "North Wall", {0, 3, 12.5f}, {26, 6, 1});
    Block(scene, "South Wall", {0, 3, -12.5f}, {26, 6, 1});
    Block(scene, "East Wall", {12.5f, 3, 0}, {1, 6, 24});
    Block(scene, "West Wall", {-12.5f, 3, 0}, {1, 6, 24});
    // A tall wall standing in the room, to jump off.
    Block(scene, "Jump Wall", {-6, 4, 2}, {0.6f, 8, 6});
    // A narrow shaft: two walls 1.4 apart to climb with three wall jumps.
    Block(scene, "Shaft West", {-10.2f, 4, 8}, {1, 8, 3});
    Block(scene, "Shaft East", {-7.8f, 4, 8}, {1, 8, 3});
    // A ledge to walk off, with steps up to it.
    Block(scene, "Ledge", {6, 0.75f, 8}, {6, 1.5f, 6});
    Block(scene, "Step", {1.75f, 0.25f, 8}, {1.5f, 0.5f, 2});
    Block(scene, "Step", {2.75f, 0.5f, 8}, {0.5f, 1.0f, 2});
    // A walkable slope and a steep one.
    Block(scene, "Slope", {-2, 0, 8.5f}, {3, 0.4f, 6}, Quaternion::AngleAxis(-20, Vector3::Right()));
    Block(scene, "Steep Slope", {2, 0.4f, -8}, {3, 0.4f, 5}, Quaternion::AngleAxis(60, Vector3::Right()));

    // The test object: a plinth and a floating block that can be used.
    Block(scene, "Plinth", TEST_ROOM_OBJECT + Vector3{0, 0.7f, 0}, {1, 1.4f, 1});
    GameObject* target = Block(scene, "Test Object", TEST_ROOM_OBJECT + Vector3{0, 1.85f, 0}, {0.6f, 0.6f, 0.6f});
    auto* spin = target->AddComponent<Rotator>();
    spin->rotation = {0, 30, 0};
    target->AddComponent<BobUpAndDown>();
    auto* io = target->AddComponent<TestRoomTarget>();
    io->body = Ref<MeshRenderer>(target->GetComponent<MeshRenderer>());
}

void Build(Scene scene) {
    if (!FindObjectOfType<InputUtil>(true)) InputUtil::EnsureExists();
    if (!Resources::Has(AudioManager::AUDIO_MANAGER_PATH)) AudioManager::RegisterTemplate();
    InputUtil::LoadControlOverrides();
    Player::RegisterInteraction("testroom", Player::ORDER_EASEL_LEVER, [](Player&, InteractableObject& io) {
        auto* target = dynamic_cast<TestRoomTarget*>(&io);
        if (!target) return false;
        target->Use();
        return true;
    });

    BuildRoom(scene);
    PlayerBuildOptions o;
    o.position = TEST_ROOM_START;
    o.hud = PlayerUI::Build(scene);
    Player* player = PlayerBuilder::Build(scene, o);
    if (Camera* cam = player->mainCamera.Get()) {
        cam->clearFlags = CameraClearFlags::SolidColor;
        cam->backgroundColor = {0.80f, 0.86f, 0.93f, 1};
    }
    player->gameObject()->AddComponent<TouchControlsView>();
    GameObject::Create("Report", scene)->AddComponent<TestRoomReport>();
}

}  // namespace

void RegisterTestRoomScene() { SceneManager::RegisterScene(TEST_ROOM_SCENE, Build); }

}  // namespace game
