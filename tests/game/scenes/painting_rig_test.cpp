// The painting mode as a scene builds it, drawn headless: a player built by PlayerBuilder
// with the painting rig around its camera, a blank canvas on the canvas layer. Entering
// glides the camera head in front of the canvas with the panel sliding in; a mouse
// stroke made of real input events is baked into a new canvas texture with an undo
// state; cancelling glides back to the walking camera's exact pose. The painting view
// (stroke and panel) is also written to <build>/render-test-output for a look.
#include <gtest/gtest.h>

#include <vector>

#include "tests/support/render_fixture.h"

#include "engine/core/layer_mask.h"
#include "engine/core/preferences.h"
#include "engine/core/scene_manager.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/input/input_system.h"
#include "engine/physics/colliders.h"
#include "engine/physics/physics_system.h"
#include "engine/render/sprite_renderer.h"
#include "engine/ui/ui_renderer.h"
#include "engine/core/resources.h"
#include "game/frame/game_shaders.h"
#include "game/gallery/painting_canvas.h"
#include "game/painting/drawing_util.h"
#include "game/painting/uploading_indicator.h"
#include "game/player/input_util.h"
#include "game/player/player_builder.h"
#include "game/settings/audio_manager.h"
#include "game/scenes/painting_rig.h"

namespace {

using engine::InputEvent;
using engine::Quaternion;
using engine::Vector2;
using engine::Vector3;

// Runs a whole painting session without a window, from entering to cancelling, on a canvas type
// that merely stores its status. SetUp assembles the floor, canvas, player and painting rig in
// that order, since the rig wraps the camera that the player already has. Tests move time through
// Frame, which queues input, advances a manual clock and runs the engine once, so glides and
// strokes depend on frame counts and not on real time. StepUntil waits for a state, while OnScreen
// and DragMouse turn canvas points into mouse events. One test checks the wiring and resting pose,
// the other a stroke and its cancellation.
class BlankCanvas final : public engine::Clonable<BlankCanvas, game::PaintingCanvas> {
public:
    game::PaintingStatus status = game::PaintingStatus::Blank;
    game::PaintingStatus GetPaintingStatus() const override { return status; }
    void SetPaintingStatus(game::PaintingStatus s) override { status = s; }
};

class PaintingRigTest : public rendertest::RenderTest {
protected:
    static constexpr int SCREEN_W = 960;
    static constexpr int SCREEN_H = 540;

    void SetUp() override {
        engine::World::Reset();
        engine::PlayerPrefs::UseInMemory();
        RenderTest::SetUp();
        // A fatal assertion in the base SetUp returns from that function alone, so this check
        // stops the rest from using graphics or an engine that may not have been made.
        if (HasFatalFailure()) return;
        graphics->SetScreenSize(SCREEN_W, SCREEN_H);
        clock = &engine::Time::UseClock<engine::ManualClock>();
        // The fixture's member and the namespace share the name engine. Before :: the compiler
        // looks up only namespaces and types, so both uses work side by side.
        engine->AddSystem<engine::InputSystem>();
        engine->AddSystem<engine::PhysicsSystem>();
        // The input system gets the same size as the graphics device; mouse points computed by the
        // camera in pixels would otherwise not match.
        engine::Input::SetScreenSize(SCREEN_W, SCREEN_H);
        engine::UIRenderer::Install();
        game::RegisterGameShaders();
        // Registers the template only when it is absent, as resources may already hold it from an
        // earlier test in the same process.
        if (!engine::Resources::Has(game::AudioManager::AUDIO_MANAGER_PATH)) game::AudioManager::RegisterTemplate();
        auto* floor = engine::GameObject::Create("Floor");
        floor->transform()->SetPosition({0, -0.5f, 0});
        // One unit thick and centred at -0.5, so the top face lies at height 0, where the player's
        // feet are placed.
        floor->AddComponent<engine::BoxCollider>()->SetSize({20, 1, 20});
        game::InputUtil::ResetAll();
        engine::GameObject::Create("InputUtil")->AddComponent<game::InputUtil>();

        // A canvas on the far wall, its surface facing the player (forward into the wall).
        auto* canvasObject = engine::GameObject::Create("Canvas");
        // Turned by 180 degrees, the canvas has forward (0, 0, -1), so a viewer in front of it
        // stands on the +z side, as the player does at z 4.5.
        canvasObject->transform()->SetPositionAndRotation({0, 1.85f, 0}, Quaternion::Euler({0, 180, 0}));
        auto* surface = engine::GameObject::Create("Surface", canvasObject->transform());
        surface->layer = engine::LayerMask::NameToLayer("PaintingCanvas");
        surface->AddComponent<engine::BoxCollider>()->SetSize({1, 1, 0.01f});
        canvas = canvasObject->AddComponent<BlankCanvas>();
        canvas->canvasT = engine::Ref<engine::Transform>(surface->transform());
        canvas->canvasSpriteRenderer =
            engine::Ref<engine::SpriteRenderer>(surface->AddComponent<engine::SpriteRenderer>());
        // Kept by the fixture so that tests can tell by pointer whether the canvas shows its
        // starting texture or a newly baked one.
        entryTex = game::DrawingUtil::NewTex();
        entryTex->Fill({255, 255, 255, 255});
        entryTex->Apply();
        canvas->SetCanvasTexture(entryTex);

        game::PlayerBuildOptions o;
        // Off to one side and 8 degrees short of square to the canvas, so entering has to both
        // move and turn the camera, and returning has a pose worth comparing.
        o.position = {0.4f, 0, 4.5f};
        o.yawDegrees = 172;
        player = game::PlayerBuilder::Build(engine::SceneManager::GetActiveScene(), o);
        camera = player->mainCamera.Get();
        camera->clearFlags = engine::CameraClearFlags::SolidColor;
        camera->backgroundColor = {0.62f, 0.6f, 0.57f, 1};  // a gallery wall
        rig = game::BuildPaintingRig(engine::SceneManager::GetActiveScene(), player);
        // One frame runs before the test body, so that the objects just built have been through
        // the engine's loop.
        Frame();
    }
    void TearDown() override {
        RenderTest::TearDown();
        engine::World::Reset();
        // Input helpers hold static state, so held buttons or queued events must not leak into the
        // next test.
        game::InputUtil::ResetAll();
        engine::Input::Reset();
    }
    void Frame(std::vector<InputEvent> events = {}, double dt = 1.0 / 60) {
        for (const auto& e : events) engine::Input::Queue(e);
        clock->Advance(dt);
        engine->RunFrame();
    }
    // Frames until `done` holds, within a generous bound.
    template <class F>
    bool StepUntil(F done, int maxFrames = 400) {
        // The condition is tested before a frame is run, so one that already holds costs no time.
        // At the default step, 400 frames are about 6.7 seconds of game time.
        for (int i = 0; i < maxFrames; ++i) {
            if (done()) return true;
            Frame();
        }
        // Checks once more, because the last frame of the loop may be the one that fulfils the
        // condition.
        return done();
    }
    // The screen point of canvas-local (x, y).
    Vector2 OnScreen(float x, float y) const {
        // Uses the camera's pose at the time of the call, so it gives useful mouse points only
        // after the glide has ended.
        Vector3 world = canvas->canvasT->TransformPoint({x, y, 0});
        Vector3 s = camera->WorldToScreenPoint(world);
        return {s.x, s.y};
    }
    void DragMouse(std::initializer_list<Vector2> path) {
        // The path must not be empty, as its first point is read at once. The pointer goes there
        // with the button up, so the stroke does not begin with a line from its old position.
        Vector2 last = *path.begin();
        Frame({InputEvent::MouseMove(last, {})});
        Frame({InputEvent::MouseDown(engine::MouseButton::Left)});
        // The first pass repeats the starting point with a delta of zero. Five points therefore
        // take eight frames: one to move, one to press, five along the path and one to release.
        for (Vector2 p : path) {
            Frame({InputEvent::MouseMove(p, p - last)});
            last = p;
        }
        Frame({InputEvent::MouseUp(engine::MouseButton::Left)});
    }

    engine::ManualClock* clock = nullptr;
    BlankCanvas* canvas = nullptr;
    engine::Texture2DPtr entryTex;
    game::Player* player = nullptr;
    engine::Camera* camera = nullptr;
    game::PaintingRig rig;
};

TEST_F(PaintingRigTest, TheRigDrivesThePlayersCameraAndTheWalkingViewIsUnchanged) {
    ASSERT_NE(rig.drawingSystem, nullptr);
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(::engine::FindObjectOfType<game::DrawingSystem>(), rig.drawingSystem);
    // The chain is camera, rotater, head, body. Each level has its own job in the session, so the
    // test pins both the order and the references to it.
    engine::Transform* rotater = camera->transform()->parent();
    ASSERT_NE(rotater, nullptr);
    engine::Transform* head = rotater->parent();
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(head->parent(), player->transform()) << "the glide must move the head, not the body";
    EXPECT_EQ(player->firstPersonController->cameraT.Get(), head);
    EXPECT_EQ(rig.zoomManager->cameraRotaterT.Get(), rotater);
    EXPECT_EQ(rig.zoomManager->cameraZoomMoverT.Get(), camera->transform());
    EXPECT_EQ(rig.drawingSystem->zoomManager.Get(), rig.zoomManager);
    EXPECT_EQ(rig.drawingSystem->drawingUI.Get(), rig.drawingUI);
    EXPECT_EQ(rig.drawingSystem->layerMask, 1u << engine::LayerMask::NameToLayer("PaintingCanvas"));
    ASSERT_TRUE(rig.drawingSystem->RTexture);
    EXPECT_EQ(rig.drawingSystem->RTexture->width(), 512);
    EXPECT_EQ(rig.drawingSystem->RTexture->height(), 512);
    EXPECT_TRUE(static_cast<bool>(rig.drawingSystem->movePanel));
    EXPECT_NE(game::UploadingIndicator::instance.Get(), nullptr);

    // The camera stands where a lone camera at eye height stood.
    const Vector3 eye = player->transform()->TransformPoint({0, game::PlayerBuilder::HEIGHT - 0.15f, 0});
    // Adding the rig's parents must not shift the walking view, so the camera is compared with the
    // eye point computed from the body alone.
    EXPECT_NEAR((camera->transform()->position() - eye).Magnitude(), 0, 1e-5f);
    EXPECT_NEAR(Quaternion::Angle(camera->transform()->rotation(), player->transform()->rotation()), 0, 1e-3f);
    // A mover step of 1 reaches the edge of a canvas one unit wide.
    const Vector3 centre = camera->transform()->position();
    // The parents must scale by one half: a local offset of (1, 0, 0) has to come out as 0.5 world
    // units, half the width of the canvas.
    camera->transform()->SetLocalPosition({1, 0, 0});
    EXPECT_NEAR((camera->transform()->position() - centre).Magnitude(), 0.5f, 1e-5f);
    camera->transform()->SetLocalPosition({});
}

TEST_F(PaintingRigTest, AMouseStrokeIsBakedAndCancelReturnsTheCameraExactly) {
    game::DrawingSystem* ds = rig.drawingSystem;
    const Vector3 bodyPos = player->transform()->position();
    const Vector3 camPos = camera->transform()->position();
    const Quaternion camRot = camera->transform()->rotation();
    int exits = 0;

    // As a canvas's interaction starts it: the walking controls are off for the session.
    player->EnterMode(*ds, nullptr, [&](std::function<void()> exit) {
        // EnterMode hands over an exit function that must be called to end the mode. It is
        // captured by value because it runs many frames later, while the counter is captured by
        // reference and lives as long as the test.
        ds->EnterDrawingMode(canvas, camera, [&exits, exit] {
            exit();
            ++exits;
        });
    });
    ASSERT_TRUE(StepUntil([&] { return ds->inDrawingMode; }));
    EXPECT_EQ(player->transform()->position(), bodyPos) << "the body stays where it stood";
    // The surface's forward points into the wall, so subtracting it steps out into the room: from
    // z 0 to z 2.
    const Vector3 inFront = canvas->canvasT->position() - canvas->canvasT->forward() * 2.0f;
    EXPECT_NEAR((camera->transform()->position() - inFront).Magnitude(), 0, 1e-4f);
    ASSERT_TRUE(rig.drawingUI->mainContainer->gameObject()->activeInHierarchy());
    // Let the panel finish sliding in.
    for (int i = 0; i < 60; ++i) Frame();

    // Through the panel, as its slider and palette would.
    rig.drawingUI->SetBrushSize(8);
    rig.drawingUI->SetBrushColor({0.9f, 0.35f, 0.1f, 1});
    EXPECT_EQ(ds->BrushSizeInt(), 8);
    // Points are converted here, after the wait for drawing mode, so the camera already stands at
    // its painting position.
    DragMouse({OnScreen(-0.3f, -0.2f), OnScreen(-0.15f, -0.05f), OnScreen(0, 0.05f), OnScreen(0.15f, 0.1f),
               OnScreen(0.3f, 0.25f)});
    // Both halves are needed: the write may be idle before the stroke has been taken up, and the
    // texture may be swapped while a write is still running.
    ASSERT_TRUE(StepUntil([&] { return !ds->IsWriting() && ds->currentTex != entryTex; }));
    ASSERT_TRUE(ds->HasUndo());
    EXPECT_EQ(canvas->GetCanvasTexture(), ds->currentTex);
    // The stroke's middle is painted; a far corner stays white.
    ASSERT_TRUE(ds->currentTex->isReadable());
    // The path stays within 0.3 of the centre, about 154 of 512 pixels, so column 20 lies far
    // outside it. The brush's blue of 0.1 is about 26 out of 255 against 255 for white, so a limit
    // of 128 separates the two.
    const engine::Color32 mid = ds->currentTex->GetPixel32(256, 256 + 13);
    const engine::Color32 corner = ds->currentTex->GetPixel32(20, 490);
    EXPECT_LT(mid.b, 128) << "the orange stroke crosses the middle";
    EXPECT_EQ(corner.r, 255);
    EXPECT_EQ(corner.b, 255);

    // Drawn before Cancel, as cancelling takes the stroke off the canvas again.
    std::shared_ptr<engine::Texture2D> shot = DrawFrame();
    ASSERT_TRUE(shot);
    rendertest::SaveOutputPng(*shot, "render-test-output", "painting-mode");

    ds->Cancel();
    // No frame has run since Cancel, so the old texture must be back at once and not when the
    // glide ends.
    EXPECT_EQ(canvas->GetCanvasTexture(), entryTex);
    // The counter rises when the session calls its exit callback, so the camera pose is read after
    // the return glide.
    ASSERT_TRUE(StepUntil([&] { return exits == 1; }));
    EXPECT_FALSE(ds->inDrawingMode);
    const Vector3 endPos = camera->transform()->position();
    const Quaternion endRot = camera->transform()->rotation();
    EXPECT_NEAR((endPos - camPos).Magnitude(), 0, 1e-5f);
    EXPECT_NEAR(Quaternion::Angle(endRot, camRot), 0, 1e-3f);
    EXPECT_EQ(player->transform()->position(), bodyPos);
    // Compared exactly: a leftover zoom offset, however small, would add up over repeated
    // sessions.
    EXPECT_EQ(camera->transform()->localPosition(), Vector3{});
}

}  // namespace
