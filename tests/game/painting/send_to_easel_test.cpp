// Sending a gallery painting to an easel slot from the painting session: the server
// takes it onto the slot, the painting is saved as the slot's draft, and the player's
// easel, showing that slot, shows it.
#include <gtest/gtest.h>

#include "game/gallery/gallery_painting_canvas.h"
#include "game/gallery/painting_canvas_template.h"
#include "game/painting/drawing_system.h"
#include "tests/game/gallery/easel_fixture.h"

namespace {

using game::EaselPaintingCanvas;
using game::LoginManager;
using game::PaintingStatus;
using gallerytest::EaselTest;

TEST_F(EaselTest, APaintingSentToTheShownSlotAppearsOnTheEasel) {
    constexpr engine::Color32 GREEN{40, 200, 60, 255};
    engine::GameObject* drawingGo = engine::GameObject::Create("Drawing System");
    auto* drawing = drawingGo->AddComponent<game::DrawingSystem>();
    const struct {
        PaintingStatus status;
        const char* firstCall;  // the server call that takes the painting onto the slot
        bool continuesPainting;
    } cases[] = {
        {PaintingStatus::Blank, "cleardraft/", false},
        {PaintingStatus::NeedsFixing, "sendtodraft/", true},
    };
    LogIn({});
    EaselPaintingCanvas::SetCurrentEaselSlot(2);
    easel->RefreshDraft();
    Serve("draft-2", gallerytest::SolidPng(GREEN));
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.status));
        uploads.clear();
        easel->SetCanvasToBlankWhiteTexture();
        game::GalleryPaintingCanvas* canvas = MakeCanvas();
        auto record = std::make_shared<protocol::FileData>();
        record->id = gallerytest::STEP_ONE_ID;
        canvas->fileData = record;
        canvas->SetPaintingStatus(c.status);
        drawing->currentCanvas = engine::Ref<game::PaintingCanvas>(canvas);
        drawing->SendToEasel(2);
        RunUntil([&] { return Shown() == GREEN; });
        std::vector<std::string> paths = UploadPaths();
        ASSERT_EQ(paths.size(), 2u);
        EXPECT_EQ(paths[0].rfind(c.firstCall, 0), 0u) << paths[0];
        EXPECT_EQ(paths[1], std::string("draft/") + gallerytest::USER_ID + "/2");
        EXPECT_EQ(LoginManager::GetDraftPaintingURL(2), ImageUrl("draft-2"));
        EXPECT_EQ(easel->GetPaintingStatus(), c.continuesPainting ? PaintingStatus::NeedsFixing : PaintingStatus::Blank);
        EXPECT_EQ(canvas->GetPaintingStatus(), PaintingStatus::NeedsFixingViewOnly);
    }
}

}  // namespace
