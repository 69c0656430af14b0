// The player's canvas step: which canvases open painting mode, the control hand-over and
// the presence report when one does, and nothing at all for the others or without a
// drawing system; and the camera rig the painting glide moves.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/preferences.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/physics/physics_system.h"
#include "engine/render/camera.h"
#include "engine/render/render_system.h"
#include "game/gallery/gallery_painting_canvas.h"
#include "game/gallery/hard_coded_painting_canvas.h"
#include "game/gallery/painting_canvas_template.h"
#include "game/painting/drawing_system.h"
#include "game/painting/drawing_util.h"
#include "game/player/input_util.h"
#include "game/player/player_builder.h"
#include "game/player/player_services.h"
#include "game/scenes/painting_mode.h"
#include "game/settings/audio_manager.h"

namespace {

using game::PaintingStatus;

// Drives the player's interaction with canvases and reads back three results: whether the player
// still has control, which activities were reported, and where the camera and pointer end up.
// SetUp hooks the presence callback into the engine's player services, so reports land in the
// activities list. The mount is the parent on which the tests hang their canvases. Tests differ in
// what they install: a full painting mode, or just the canvas interaction with no drawing system.
// The engine goes first in TearDown, while the list its callback writes to still exists.
class PaintingModeTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::World::Reset();
        engine::PlayerPrefs::UseInMemory();
        eng = std::make_unique<engine::Engine>();
        engine::Time::UseClock<engine::ManualClock>();
        eng->AddSystem<engine::PhysicsSystem>();
        game::InputUtil::ResetAll();
        game::AudioManager::RegisterTemplate();
        // The callback captures the fixture itself, so it must not be called once the fixture is
        // gone; resetting the engine in TearDown comes before that.
        game::PlayerServices::Of(*eng).presence = [this](const std::string& a) { activities.push_back(a); };
        game::PlayerBuildOptions o;
        player = game::PlayerBuilder::Build(engine::SceneManager::GetActiveScene(), o);
        mount = engine::GameObject::Create("Mount", engine::SceneManager::GetActiveScene());
        mount->transform()->SetPosition({0, 1.8f, 3});
    }
    void TearDown() override {
        eng.reset();
        engine::World::Reset();
        game::InputUtil::ResetAll();
    }

    std::unique_ptr<engine::Engine> eng;
    game::Player* player = nullptr;
    engine::GameObject* mount = nullptr;
    std::vector<std::string> activities;
};

TEST_F(PaintingModeTest, BlankAndStepOneCanvasesPaintTheOthersDoNothingHere) {
    game::PaintingMode::Build(engine::SceneManager::GetActiveScene());
    const struct {
        PaintingStatus status;
        bool paints;
    } cases[] = {
        {PaintingStatus::Blank, true},           {PaintingStatus::NeedsFixing, true},
        {PaintingStatus::NeedsFixingViewOnly, false}, {PaintingStatus::Complete, false},
        {PaintingStatus::CompleteViewOnly, false}, {PaintingStatus::HallOfFame, false},
        {PaintingStatus::MyPaintings, false},    {PaintingStatus::MyLikes, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.status));
        // A canvas that paints leaves the player without control. Blank runs first, so without
        // this release the later view-only cases would find control already gone and fail.
        player->ReleaseAllFPSControllerDisabled();
        activities.clear();
        game::GalleryPaintingCanvas* canvas = game::PaintingCanvasTemplate::Build(*mount->transform(), "Canvas");
        canvas->SetPaintingStatus(c.status);
        // A freshly built canvas is not yet interactable, so even a Blank one must answer no here.
        // The same call is repeated after the flag is set, which shows that the flag alone makes
        // the difference.
        EXPECT_FALSE(game::PaintingMode::OpensPaintingMode(*canvas)) << "not before it has moved into place";
        canvas->interactable = true;
        EXPECT_EQ(game::PaintingMode::OpensPaintingMode(*canvas), c.paints);
        player->InteractWithObject(canvas);
        EXPECT_EQ(player->HasControl(), !c.paints);
        // Comparing whole lists also catches a double report: a painting canvas must give exactly
        // one entry, the others none.
        EXPECT_EQ(activities, c.paints ? std::vector<std::string>{"painting"} : std::vector<std::string>{});
        // Destroyed at once rather than at a later frame, so the next case does not share the
        // mount with this canvas.
        engine::Object::DestroyImmediate(canvas->gameObject());
    }
    // A fixed canvas paints until it has been completed.
    auto* fixed = mount->AddComponent<game::HardCodedPaintingCanvas>();
    EXPECT_TRUE(game::PaintingMode::OpensPaintingMode(*fixed));
    // The status changes on the same object, so the answer must follow the current status and not
    // one remembered from the first call.
    fixed->SetPaintingStatus(PaintingStatus::CompleteViewOnly);
    EXPECT_FALSE(game::PaintingMode::OpensPaintingMode(*fixed));
}

TEST_F(PaintingModeTest, WithoutADrawingSystemUsingACanvasLeavesThePlayerInControl) {
    // Registers the interaction without calling Build, so the handler runs but has no drawing
    // system to enter. The player must not be left frozen in that case.
    game::PaintingMode::RegisterCanvasInteraction();
    game::GalleryPaintingCanvas* canvas = game::PaintingCanvasTemplate::Build(*mount->transform(), "Canvas");
    canvas->interactable = true;
    player->InteractWithObject(canvas);
    EXPECT_TRUE(player->HasControl());
    EXPECT_TRUE(activities.empty());
}

TEST_F(PaintingModeTest, TheGlideMovesTheHeadThatTheCameraSitsInUnmoved) {
    game::DrawingSystem* drawing = game::PaintingMode::Build(engine::SceneManager::GetActiveScene(), player);
    EXPECT_EQ(drawing->layerMask, engine::LayerMask::GetMask(game::PaintingCanvasTemplate::CANVAS_LAYER));
    engine::Transform* camera = player->mainCamera->transform();
    ASSERT_NE(camera->parent(), nullptr);
    // Two levels up: the camera's direct parent sits between it and the head. Code that reparents
    // the camera must keep this depth.
    engine::Transform* head = camera->parent()->parent();
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(head->gameObject()->name, "Camera Head");
    EXPECT_EQ(head, player->firstPersonController->cameraT.Get()) << "the head the mouse turns";
    // The camera may have a parent chain but no net offset from the head; any offset would shift
    // the painting view by the same amount.
    EXPECT_NEAR((camera->position() - head->position()).Magnitude(), 0, 1e-5f)
        << "a head placed in front of a canvas puts the camera there";
    EXPECT_NEAR((head->position() - player->t->position()).y, game::PlayerBuilder::HEIGHT - 0.15f, 1e-4f);
}

// The square the player sees painted is the square the painting pointer maps: a point
// on the shown sprite, seen from where the painting camera stands, lands on the same
// canvas-local point, out to the corners.
TEST_F(PaintingModeTest, ThePointerMapsOntoTheCanvasWhereThePaintingIsShown) {
    eng->AddSystem(engine::RenderSystem::CreateNull(640, 360));
    // A turned mount makes canvas-local and world axes differ, so a mapping that mixes up the two
    // spaces cannot pass by luck.
    mount->transform()->SetRotation(engine::Quaternion::AngleAxis(70, engine::Vector3::Up()));
    game::GalleryPaintingCanvas* canvas = game::PaintingCanvasTemplate::Build(*mount->transform(), "Canvas");
    engine::Transform* surface = canvas->canvasT.Get();
    const engine::Sprite& shown = *canvas->canvasSpriteRenderer->sprite;
    // The shown sprite spans half a unit either side of the centre, which is why the 0.49 sample
    // below lies just inside the edge.
    EXPECT_NEAR(shown.localMin().x, -0.5f, 1e-6f);
    EXPECT_NEAR(shown.localMax().y, 0.5f, 1e-6f);

    engine::GameObject* camGo = engine::GameObject::Create("Painting Camera");
    // The surface's forward points away from the viewer, so stepping back along it and looking
    // along it faces the canvas.
    camGo->transform()->SetPositionAndRotation(
        surface->position() - surface->forward() * game::DrawingSystem::DISTANCE_FROM_CANVAS,
        engine::Quaternion::LookRotation(surface->forward(), surface->up()));
    auto* camera = camGo->AddComponent<engine::Camera>();
    camera->fieldOfView = 60;
    eng->RunFrame();  // the colliders join the physics world

    const uint32_t mask = engine::LayerMask::GetMask(game::PaintingCanvasTemplate::CANVAS_LAYER);
    // The uneven pair (-0.45, -0.3) exposes swapped axes, since it would come back as (-0.3,
    // -0.45), and the signs expose a mirrored one.
    for (engine::Vector2 local : {engine::Vector2{0, 0}, engine::Vector2{0.45f, 0.45f}, engine::Vector2{-0.45f, -0.3f},
                                  engine::Vector2{0.49f, -0.49f}}) {
        SCOPED_TRACE(std::to_string(local.x) + ", " + std::to_string(local.y));
        engine::Vector3 screen = camera->WorldToScreenPoint(surface->TransformPoint({local.x, local.y, 0}));
        engine::RaycastHit hit;
        ASSERT_TRUE(game::DrawingUtil::TryGetScreenPointToRayHit(*camera, mask, {screen.x, screen.y}, hit));
        // The nearest hit on the canvas layer must be the surface itself, as the local point is
        // worked out in its space.
        EXPECT_EQ(hit.transform(), surface);
        engine::Vector3 mapped = surface->InverseTransformPoint(hit.point);
        // On a canvas one unit wide, 0.002 is about one pixel of a 512 pixel texture (1/512 is
        // 0.00195). Depth is not compared, because the ray stops at the collider's face.
        EXPECT_NEAR(mapped.x, local.x, 2e-3f);
        EXPECT_NEAR(mapped.y, local.y, 2e-3f);
    }
}

}  // namespace
