// The painting session, headless, frames stepped with chosen deltas: entering glides the
// camera rig in front of the canvas and leaving glides it back to exactly where it was,
// with zoom and roll reset; the ways out are ignored during a glide; cancelling puts the
// entry texture back whatever was painted; an alpha-only change to a painting being
// completed does not count as a change.
#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

#include "../player/input_fixture.h"
#include "engine/render/sprite_renderer.h"
#include "engine/ui/ui_factory.h"
#include "game/painting/drawing_system.h"
#include "game/painting/drawing_util.h"
#include "game/painting/keyboard_controls_ui.h"
#include "game/painting/zoom_and_rotate_manager.h"

namespace {

using engine::Quaternion;
using engine::Vector3;

// Keeps a submission instead of acting on it, and lets a test choose the painting's status
// directly.
class RecordingCanvas : public engine::Clonable<RecordingCanvas, game::PaintingCanvas> {
public:
    game::PaintingStatus status = game::PaintingStatus::Blank;
    int submits = 0;
    // Both handles are kept so that tests can check which texture object was handed over, not
    // merely what it looks like.
    engine::Texture2DPtr submittedTex, submittedPrev;
    game::PaintingStatus GetPaintingStatus() const override { return status; }
    void SetPaintingStatus(game::PaintingStatus s) override { status = s; }
    void SubmitDrawing(engine::Texture2DPtr tex, engine::Texture2DPtr prev) override {
        ++submits;
        submittedTex = std::move(tex);
        submittedPrev = std::move(prev);
    }
};

// Makes a new texture on each call, so a comparison of handles tells the result from the entry
// texture even if the colours were equal. The pixel list is sized from the texture, one colour for
// each pixel.
engine::Texture2DPtr FilledTex(engine::Color32 c) {
    engine::Texture2DPtr tex = game::DrawingUtil::NewTex();
    std::vector<engine::Color32> px(static_cast<size_t>(tex->width() * tex->height()), c);
    tex->SetPixels32(px);
    tex->Apply();
    return tex;
}

class DrawingSessionTest : public inputtest::InputFixture {
protected:
    void SetUp() override {
        InputFixture::SetUp();
        // The canvas: turned a quarter to the left, its surface facing -x.
        auto* canvasObject = engine::GameObject::Create("Canvas");
        canvasObject->transform()->SetPositionAndRotation({4, 1.5f, -2}, Quaternion::Euler({0, 90, 0}));
        // The surface keeps the canvas object's pose, as it is a child with no offset of its own.
        auto* surface = engine::GameObject::Create("Surface", canvasObject->transform());
        auto* sprite = surface->AddComponent<engine::SpriteRenderer>();
        canvas = canvasObject->AddComponent<RecordingCanvas>();
        canvas->canvasT = engine::Ref<engine::Transform>(surface->transform());
        canvas->canvasSpriteRenderer = engine::Ref<engine::SpriteRenderer>(sprite);
        entryTex = FilledTex({255, 255, 255, 255});
        canvas->SetCanvasTexture(entryTex);

        // The player's rig: the moved root, the rotater, and the camera as the mover.
        rigRoot = engine::GameObject::Create("PlayerRig");
        rigRoot->transform()->SetPositionAndRotation(startPos, startRotation);
        // Three levels with separate jobs: the glide moves the root, roll turns the rotater, and
        // panning shifts the camera. Each can then be reset without disturbing the others.
        rotater = engine::GameObject::Create("Rotater", rigRoot->transform());
        auto* camObject = engine::GameObject::Create("Camera", rotater->transform());
        camera = camObject->AddComponent<engine::Camera>();

        auto* zoomObject = engine::GameObject::Create("Zoom");
        // Inactive until its references are set, so the component is not switched on half wired.
        // The drawing system below is treated the same way.
        zoomObject->SetActive(false);
        zoom = zoomObject->AddComponent<game::ZoomAndRotateManager>();
        zoom->mainCamera = engine::Ref<engine::Camera>(camera);
        zoom->cameraRotaterT = engine::Ref<engine::Transform>(rotater->transform());
        zoom->cameraZoomMoverT = engine::Ref<engine::Transform>(camObject->transform());
        zoomObject->SetActive(true);

        auto* drawingObject = engine::GameObject::Create("DrawingSystem");
        drawingObject->SetActive(false);
        drawing = drawingObject->AddComponent<game::DrawingSystem>();
        drawing->zoomManager = engine::Ref<game::ZoomAndRotateManager>(zoom);
        // Replaces the panel's slide with a record of the requests: true for in, false for out.
        drawing->movePanel = [this](bool in) { panelMoves.push_back(in); };
        drawingObject->SetActive(true);
    }

    // Frames of uneven length until the glide is over (a generous bound, not a timing).
    void GlideToEnd() {
        const double deltas[] = {0.1, 0.016, 0.3, 0.05};
        for (int i = 0; i < 200 && drawing->uiAnimating; ++i) Frame({}, deltas[i % 4]);
        ASSERT_FALSE(drawing->uiAnimating);
    }
    // The callback passed here runs once the way out is finished, so exits counts completed
    // sessions and not presses.
    void Enter() {
        drawing->EnterDrawingMode(canvas, camera, [this] { ++exits; });
    }

    const Vector3 startPos{-1.25f, 0.85f, 3.5f};
    const Quaternion startRotation = Quaternion::Euler({0, -37.5f, 0});
    RecordingCanvas* canvas = nullptr;
    engine::Texture2DPtr entryTex;
    engine::GameObject* rigRoot = nullptr;
    engine::GameObject* rotater = nullptr;
    engine::Camera* camera = nullptr;
    game::ZoomAndRotateManager* zoom = nullptr;
    game::DrawingSystem* drawing = nullptr;
    std::vector<bool> panelMoves;
    int exits = 0;
};

TEST_F(DrawingSessionTest, EnterThenLeaveReturnsTheRigExactlyAndResetsTheView) {
    Enter();
    // The two flags change at different times: uiAnimating is set at once, while inDrawingMode
    // waits for the glide to end. That gap is what the ways out are tested against.
    EXPECT_TRUE(drawing->uiAnimating);
    EXPECT_FALSE(drawing->inDrawingMode);
    // The session is given the camera but must move the root above it, or the view offsets kept on
    // the children would be mixed into the glide.
    EXPECT_EQ(drawing->mainCameraT.Get(), rigRoot->transform());
    EXPECT_EQ(drawing->prevTex, entryTex);
    EXPECT_EQ(drawing->currentTex, entryTex);
    GlideToEnd();
    EXPECT_TRUE(drawing->inDrawingMode);
    const Vector3 inFront = rigRoot->transform()->position();
    // With the canvas at (4, 1.5, -2) and its forward along +x, two units back puts the rig at (2,
    // 1.5, -2).
    const Vector3 expected = canvas->canvasT->position() - canvas->canvasT->forward() * 2.0f;
    EXPECT_NEAR((inFront - expected).Magnitude(), 0, 1e-4f);
    // A dot product of 1 means the rig looks along the canvas's forward direction, straight at the
    // surface.
    EXPECT_NEAR(Vector3::Dot(rigRoot->transform()->forward(), canvas->canvasT->forward()), 1, 1e-4f);

    // Zoom, roll and pan are all disturbed first, since the resets checked below would otherwise
    // pass without doing anything.
    zoom->SetZoomInt(3);
    zoom->RotateCanvas(5.625f);
    zoom->AdjustZoomMoverPos(0.5f, 0.5f, 0);
    drawing->Cancel();
    EXPECT_TRUE(drawing->uiAnimating);
    EXPECT_FALSE(drawing->inDrawingMode);
    // The view is reset in the same call as Cancel, before any frame of the glide, whereas the rig
    // is still on its way and the exit callback has not run.
    EXPECT_EQ(zoom->ZoomInt(), 0);
    EXPECT_FLOAT_EQ(camera->fieldOfView, 60);
    EXPECT_NEAR(rotater->transform()->localEulerAngles().z, 0, 1e-4f);
    EXPECT_EQ(camera->transform()->localPosition(), Vector3{});
    EXPECT_EQ(exits, 0);
    GlideToEnd();
    EXPECT_EQ(exits, 1);
    const Vector3 endPos = rigRoot->transform()->position();
    const Quaternion endRot = rigRoot->transform()->rotation();
    // Compared number by number without tolerance, so a pose that is only approached or recomputed
    // with rounding fails. For the rotation even the negated quaternion, which means the same
    // turn, would not pass.
    EXPECT_EQ(endPos.x, startPos.x);
    EXPECT_EQ(endPos.y, startPos.y);
    EXPECT_EQ(endPos.z, startPos.z);
    EXPECT_EQ(endRot.x, startRotation.x);
    EXPECT_EQ(endRot.y, startRotation.y);
    EXPECT_EQ(endRot.z, startRotation.z);
    EXPECT_EQ(endRot.w, startRotation.w);
    EXPECT_EQ(panelMoves, (std::vector<bool>{true, false}));
}

TEST_F(DrawingSessionTest, WaysOutAreIgnoredDuringTheGlides) {
    Enter();
    // Part of the way into the glide. All four calls below must be dropped, not stored up and
    // carried out when it ends.
    Frame({}, 0.2);
    drawing->SubmitCurrentDrawing();
    drawing->SaveDraft();
    drawing->ClearEasel();
    drawing->Cancel();
    EXPECT_EQ(canvas->submits, 0);
    EXPECT_EQ(panelMoves, (std::vector<bool>{true}));
    GlideToEnd();
    EXPECT_TRUE(drawing->inDrawingMode);

    // Puts a different texture on the canvas so that the submitted and the previous one can be
    // told apart.
    drawing->WriteTexToCurrentCanvas(FilledTex({10, 20, 30, 255}));
    drawing->SubmitCurrentDrawing();
    EXPECT_EQ(canvas->submits, 1);
    EXPECT_EQ(canvas->submittedTex, drawing->currentTex);
    EXPECT_EQ(canvas->submittedPrev, entryTex);
    // On the way out a second press does nothing.
    drawing->SubmitCurrentDrawing();
    // A Cancel that got through here would put the entry texture back over a painting already
    // submitted, which is what the check on the canvas texture rules out.
    drawing->Cancel();
    EXPECT_EQ(canvas->submits, 1);
    EXPECT_NE(canvas->GetCanvasTexture(), entryTex);
    GlideToEnd();
    EXPECT_EQ(exits, 1);
}

// A hold left on from the touch panel must not keep its command held once the player
// walks again, whichever way the session ended.
TEST_F(DrawingSessionTest, OnScreenHoldsAreReleasedWhenTheSessionEnds) {
    auto* panelCanvas = engine::UIFactory::CreateScreenCanvas("Panel");
    game::KeyboardControlsUI* keys = game::KeyboardControlsUI::Build(panelCanvas->transform());
    keys->ToggleOpen();
    // Both ways out run on the same panel and rig, so the second pass also depends on the first
    // having left nothing held.
    const std::vector<std::pair<const char*, std::function<void(game::DrawingSystem&)>>> waysOut = {
        {"cancel", [](game::DrawingSystem& d) { d.Cancel(); }},
        {"submit", [](game::DrawingSystem& d) { d.SubmitCurrentDrawing(); }},
    };
    for (const auto& [name, wayOut] : waysOut) {
        Enter();
        GlideToEnd();
        // A click on a hold button switches it on and leaves it on. The frame after it lets the
        // bindings take up the new state, which is checked before leaving so that the release
        // means something.
        for (auto& b : keys->buttons)
            if (b->isHold) b->button->onClick.Invoke();
        Frame();
        for (game::ControlBinding* cb : game::KeyboardControlsUI::holdBindings) ASSERT_TRUE(cb->IsPressed()) << name;
        // A tap still waiting for its frame is dropped with the holds.
        keys->TapControl(&game::InputUtil::FlipCanvas);
        wayOut(*drawing);
        bool flipped = false;
        for (int i = 0; i < 200 && drawing->uiAnimating; ++i) {
            Frame({}, 0.05);
            // Looked at after each frame, because a tap would last only briefly and could be over
            // by the end of the glide.
            flipped = flipped || game::InputUtil::FlipCanvas.IsPressed();
        }
        ASSERT_FALSE(drawing->uiAnimating);
        EXPECT_FALSE(flipped) << name;
        // Some frames after the glide as well: a hold let go too late, or turned into a fresh
        // press, would show here.
        for (int i = 0; i < 3; ++i) {
            Frame();
            for (game::ControlBinding* cb : game::KeyboardControlsUI::holdBindings)
                EXPECT_FALSE(cb->IsPressed() || cb->WasPressed()) << name << " " << cb->id;
            EXPECT_FALSE(game::InputUtil::FlipCanvas.IsPressed()) << name;
        }
        // The colour has to follow the state, or a button would still look held after its command
        // was released.
        for (auto& b : keys->buttons)
            EXPECT_NE(b->buttonImage->color, game::KeyboardControlButton::ON_COLOR) << name << " " << b->controlBinding->id;
    }
    // One for each way out.
    EXPECT_EQ(exits, 2);
}

TEST_F(DrawingSessionTest, SuspendedPaintingOnlyPlaysTheSound) {
    Enter();
    GlideToEnd();
    drawing->SetInDrawingMode(false);  // a modal is open over the panel
    drawing->SubmitCurrentDrawing();
    drawing->ClearEasel();
    EXPECT_EQ(canvas->submits, 0);
    // No glide has started, so the session is still open behind the modal. The panel record
    // likewise holds only the first move in.
    EXPECT_FALSE(drawing->uiAnimating);
    EXPECT_EQ(panelMoves, (std::vector<bool>{true}));
}

TEST_F(DrawingSessionTest, CancelRestoresTheEntryTextureAfterManyStrokes) {
    Enter();
    GlideToEnd();
    for (int i = 0; i < 12; ++i) {
        // The state is stored before the new texture is written, so each undo step holds the
        // canvas as it was before that stroke.
        drawing->GetUndoSystem().AddUndoState(drawing->currentTex, false);
        // The red value runs from 0 to 220 in steps of 20, which stays within a byte and gives
        // each stroke its own colour.
        drawing->WriteTexToCurrentCanvas(FilledTex({static_cast<uint8_t>(i * 20), 0, 0, 255}));
    }
    // Makes sure the strokes reached the canvas; without this the checks after Cancel could pass
    // with nothing to restore.
    ASSERT_NE(canvas->GetCanvasTexture(), entryTex);
    drawing->Cancel();
    // The very same texture object must be back, however many strokes lie between, and the undo
    // history goes with the session.
    EXPECT_EQ(drawing->currentTex, entryTex);
    EXPECT_EQ(canvas->GetCanvasTexture(), entryTex);
    EXPECT_FALSE(drawing->HasUndo());
    GlideToEnd();
    EXPECT_EQ(exits, 1);
}

TEST_F(DrawingSessionTest, OnlyColourChangesCountForAPaintingBeingCompleted) {
    canvas->status = game::PaintingStatus::NeedsFixing;
    Enter();
    GlideToEnd();
    // Differs from the opaque white entry texture in alpha alone, 7 against 255, and so must not
    // count.
    drawing->WriteTexToCurrentCanvas(FilledTex({255, 255, 255, 7}));
    EXPECT_FALSE(drawing->CurrentDrawingDifferentThanOriginal());
    // A single step of red, 254 against 255, is already a change, so there is no tolerance for
    // colour.
    drawing->WriteTexToCurrentCanvas(FilledTex({254, 255, 255, 255}));
    EXPECT_TRUE(drawing->CurrentDrawingDifferentThanOriginal());
    canvas->status = game::PaintingStatus::Blank;
    drawing->WriteTexToCurrentCanvas(entryTex);
    // For a blank canvas the answer is true even with the entry texture itself on it, so the
    // comparison matters only for a painting being completed.
    EXPECT_TRUE(drawing->CurrentDrawingDifferentThanOriginal());
}

TEST_F(DrawingSessionTest, ZoomSetsTheCanvasFilterWhilePainting) {
    Enter();
    GlideToEnd();
    zoom->SetZoomInt(2);
    // Point sampling keeps enlarged pixels sharp; back at zoom 0 the texture must return to smooth
    // sampling.
    EXPECT_EQ(canvas->GetCanvasTexture()->filterMode, engine::FilterMode::Point);
    zoom->SetZoomInt(0);
    EXPECT_EQ(canvas->GetCanvasTexture()->filterMode, engine::FilterMode::Bilinear);
}

}  // namespace
