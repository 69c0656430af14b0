// The fixed canvas: the next of the seven paintings on every start, its image from the
// image host, removal when the image cannot be had, and its one completion.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/preferences.h"
#include "engine/render/sprite_renderer.h"
#include "game/gallery/hard_coded_painting_canvas.h"
#include "game/gallery/painting_canvas_template.h"
#include "protocol/file_id.h"
#include "tests/game/gallery/canvas_fixture.h"

namespace {

using game::HardCodedPaintingCanvas;
using game::PaintingStatus;
using gallerytest::CanvasTest;

// Both references are assigned after AddComponent but before any frame runs, so the canvas finds
// them wired when the tests start stepping.
HardCodedPaintingCanvas* MakeFixedCanvas() {
    engine::GameObject* go = engine::GameObject::Create("Fixed Canvas");
    auto* canvas = go->AddComponent<HardCodedPaintingCanvas>();
    canvas->canvasT = engine::Ref<engine::Transform>(go->transform());
    canvas->canvasSpriteRenderer = engine::Ref<engine::SpriteRenderer>(go->AddComponent<engine::SpriteRenderer>());
    return canvas;
}

// The set drops duplicates, so a size of 8 proves that the seven listed ids differ from one
// another and that the featured id is not among them.
TEST(HardCodedPaintings, EveryIdIsAPaintingIdAndEachIsDifferent) {
    std::set<std::string> ids;
    for (std::string_view id : HardCodedPaintingCanvas::HARD_CODED_IDS) {
        EXPECT_TRUE(protocol::IsValidFileId(id)) << id;
        ids.emplace(id);
    }
    EXPECT_TRUE(protocol::IsValidFileId(HardCodedPaintingCanvas::FEATURED_PAINTING_ID));
    ids.emplace(HardCodedPaintingCanvas::FEATURED_PAINTING_ID);
    EXPECT_EQ(ids.size(), 8u);
}

TEST_F(CanvasTest, TheNextFixedPaintingFollowsTheStoredIndexAcrossRuns) {
    const struct {
        int stored;
        // The expected value is stored + 1 wrapped into 0 to 6: 6 gives 7 and wraps to 0, 13 gives
        // 14 and also 0. For -3 the sum is -2, which has to come out as 5, so a bare C++
        // remainder, which would stay at -2, is not enough.
        int next;
    } cases[] = {{6, 0}, {0, 1}, {3, 4}, {13, 0}, {-3, 5}};
    for (const auto& c : cases) {
        engine::PlayerPrefs::SetInt(HardCodedPaintingCanvas::PAINTING_INDEX_KEY, c.stored);
        EXPECT_EQ(HardCodedPaintingCanvas::GetNextPaintingIndex(), c.next) << c.stored;
        // The chosen index is written back by the same call; that is what makes the following run
        // move on to the next painting.
        EXPECT_EQ(engine::PlayerPrefs::GetInt(HardCodedPaintingCanvas::PAINTING_INDEX_KEY), c.next);
    }
    // Without a stored index the start is drawn; the walk through the seven goes on from it.
    engine::PlayerPrefs::DeleteKey(HardCodedPaintingCanvas::PAINTING_INDEX_KEY);
    int first = HardCodedPaintingCanvas::GetNextPaintingIndex();
    ASSERT_GE(first, 0);
    ASSERT_LT(first, 7);
    EXPECT_EQ(HardCodedPaintingCanvas::GetNextPaintingIndex(), (first + 1) % 7);
}

TEST_F(CanvasTest, AFixedCanvasShowsItsPaintingAndIsCompletedOnce) {
    // A stored 1 makes the canvas pick index 2, so the image served below must be the one for
    // HARD_CODED_IDS[2].
    engine::PlayerPrefs::SetInt(HardCodedPaintingCanvas::PAINTING_INDEX_KEY, 1);
    const std::string id(HardCodedPaintingCanvas::HARD_CODED_IDS[2]);
    Serve("1_" + id + ".png", gallerytest::SolidPng({40, 50, 60, 255}));
    HardCodedPaintingCanvas* canvas = MakeFixedCanvas();
    EXPECT_TRUE(canvas->Interactable());
    RunUntil([&] { return canvas->mainTex != nullptr; });
    EXPECT_EQ(canvas->ImageID(), id);
    EXPECT_EQ(canvas->GetCanvasTexture(), canvas->mainTex);
    EXPECT_FALSE(canvas->fileData->mainBytes.empty());

    // The painting is held here because the submission must keep this same texture as originalTex
    // while the blank one goes in as the drawing.
    engine::Texture2DPtr before = canvas->GetCanvasTexture();
    canvas->SubmitDrawing(game::PaintingCanvasTemplate::BlankTexture(), before);
    // The status changes within SubmitDrawing itself, before another frame runs; the upload is
    // only waited for further down.
    EXPECT_EQ(canvas->GetPaintingStatus(), PaintingStatus::CompleteViewOnly);
    EXPECT_FALSE(canvas->Interactable());
    EXPECT_EQ(canvas->originalTex, before);
    RunUntil([&] { return !Uploads().empty(); });
    EXPECT_EQ(Uploads().front().path, "/api/upload/2/" + id);
}

TEST_F(CanvasTest, AFixedCanvasWithoutItsImageRemovesItself) {
    HardCodedPaintingCanvas* canvas = MakeFixedCanvas();
    canvas->useFeaturedPainting = true;
    // The Ref turns false once the canvas is destroyed. The raw pointer would dangle by then, so
    // nothing after the wait touches it.
    engine::Ref<HardCodedPaintingCanvas> ref(canvas);
    RunUntil([&] { return !ref; });
    bool askedForFeatured = false;
    // No image was served, so the load has to fail. The requests are still searched to show that
    // the featured painting was asked for, not one of the seven.
    for (const auto& r : server.Requests())
        askedForFeatured |= r.path == "/images/1_" + std::string(HardCodedPaintingCanvas::FEATURED_PAINTING_ID) + ".png";
    EXPECT_TRUE(askedForFeatured);
}

}  // namespace
