// The gallery canvas: what each status shows and says, the rise into place, the set-up
// from a record with its downloads and fallbacks, unloading and reloading, and the two
// submit paths as the server receives them.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/image/png_codec.h"
#include "game/gallery/art_manager.h"
#include "game/gallery/gallery_painting_canvas.h"
#include "game/gallery/painting_canvas_template.h"
#include "game/settings/localizer.h"
#include "protocol/file_id.h"
#include "tests/game/gallery/canvas_fixture.h"

namespace {

using game::GalleryPaintingCanvas;
using game::Localizer;
using game::PaintingStatus;
using gallerytest::CanvasTest;

// The canvas shares this object rather than copying it: the plaque test changes the names on its
// record after set-up and sees them on the canvas.
std::shared_ptr<protocol::FileData> Record(const std::string& id, std::string path, std::string originalPath = "") {
    auto data = std::make_shared<protocol::FileData>();
    data->id = id;
    data->path = std::move(path);
    data->originalPath = std::move(originalPath);
    return data;
}

// One canvas runs through every row, so each row also proves that what the row before put up was
// taken down again. Status 1 unlocked shows the fix-this sign and no barrier; locked, it keeps the
// frame and the verb, drops the sign and raises the barrier.
TEST_F(CanvasTest, EachStatusPicksItsFrameSignsBarrierAndVerb) {
    GalleryPaintingCanvas* canvas = MakeCanvas();
    struct Case {
        int status;
        bool locked;
        std::shared_ptr<engine::Sprite> GalleryPaintingCanvas::*frame;
        bool paintMe, fixThis, barrier;
        const char* verb;
    } cases[] = {
        {0, false, &GalleryPaintingCanvas::blankFrame, true, false, false, "paint"},
        {0, true, &GalleryPaintingCanvas::blankFrame, false, false, true, "paint"},
        {1, false, &GalleryPaintingCanvas::needsFixingFrame, false, true, false, "paint"},
        {1, true, &GalleryPaintingCanvas::needsFixingFrame, false, false, true, "paint"},
        {2, false, &GalleryPaintingCanvas::needsFixingFrame, false, false, false, "paint"},
        {2, true, &GalleryPaintingCanvas::needsFixingFrame, false, false, true, "paint"},
        {3, false, &GalleryPaintingCanvas::completeFrame, false, false, true, "rate"},
        {4, false, &GalleryPaintingCanvas::completeFrame, false, false, true, "view"},
        {5, false, &GalleryPaintingCanvas::hallOfFameFrame, false, false, true, "view"},
        {6, false, &GalleryPaintingCanvas::hallOfFameFrame, false, false, true, "view"},
        {7, false, &GalleryPaintingCanvas::hallOfFameFrame, false, false, true, "view"},
        {9, false, &GalleryPaintingCanvas::completeFrame, false, false, false, "view"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("status " + std::to_string(c.status) + (c.locked ? " locked" : ""));
        canvas->SetLocked(c.locked);
        canvas->SetPaintingStatus(static_cast<PaintingStatus>(c.status));
        // Asserted first because two null pointers would compare equal below, and a canvas with no
        // frames at all would pass.
        ASSERT_NE(canvas->*c.frame, nullptr);
        EXPECT_EQ(canvas->frameRenderer->sprite, canvas->*c.frame);
        EXPECT_EQ(Shown(canvas->paintMeSign), c.paintMe);
        EXPECT_EQ(Shown(canvas->fixThisSign), c.fixThis);
        EXPECT_EQ(Shown(canvas->barrier), c.barrier);
        EXPECT_EQ(canvas->InteractVerb(), Localizer::GetText(c.verb));
    }
    // The four frames are told apart.
    EXPECT_NE(canvas->blankFrame, canvas->needsFixingFrame);
    EXPECT_NE(canvas->completeFrame, canvas->hallOfFameFrame);
}

TEST_F(CanvasTest, ABlankCanvasShowsItsSignAndRisesIntoPlaceBeforeItCanBeUsed) {
    GalleryPaintingCanvas* canvas = MakeCanvas({0, -3.5f, 0});
    // Complete is asked for on purpose with no record to show: the missing record must win over
    // the status. The rank of -1 hides the number.
    canvas->SetupForData(nullptr, PaintingStatus::Complete, -1);
    EXPECT_EQ(canvas->GetPaintingStatus(), PaintingStatus::Blank) << "no record: blank whatever was asked";
    EXPECT_EQ(canvas->frameRenderer->sprite, canvas->blankFrame);
    EXPECT_TRUE(Shown(canvas->paintMeSign));
    EXPECT_FALSE(canvas->indexText->gameObject()->activeSelf());
    ASSERT_NE(canvas->GetCanvasTexture(), nullptr) << "a blank canvas shows its white texture";
    EXPECT_EQ(canvas->GetCanvasTexture()->width(), 512);
    EXPECT_EQ(canvas->GetCanvasTexture()->GetPixel32(100, 100), engine::Color32(255, 255, 255, 255));

    // The height may stand still in a frame but may not fall by more than rounding. Standing still
    // throughout would satisfy that too, so rose notes whether any frame moved up.
    float lastY = -3.5f;
    bool rose = false;
    for (int frame = 0; frame < 30; ++frame) {  // half a second
        Step();
        float y = canvas->transform()->localPosition().y;
        EXPECT_GE(y, lastY - 1e-5f);
        rose |= y > lastY;
        lastY = y;
        EXPECT_FALSE(canvas->Interactable()) << "still moving at frame " << frame;
    }
    EXPECT_TRUE(rose);
    // The canvas was busy in all of the first 30 frames and must finish within these 30 more, so a
    // change to the length of the rise has to stay between the two.
    Step(1.0 / 60, 30);
    EXPECT_TRUE(canvas->Interactable());
    EXPECT_NEAR(canvas->transform()->localPosition().y, 0, 1e-5f);
}

TEST_F(CanvasTest, RankNumbersShowOnlyAboveZero) {
    const struct {
        int index;
        bool shown;
    } cases[] = {{3, true}, {1, true}, {0, false}, {-1, false}};
    // Each index gets a canvas of its own, so a label switched off for one cannot hide a mistake
    // in the next.
    for (const auto& c : cases) {
        GalleryPaintingCanvas* canvas = MakeCanvas();
        canvas->SetupForData(nullptr, PaintingStatus::Blank, c.index);
        EXPECT_EQ(canvas->indexText->gameObject()->activeSelf(), c.shown) << c.index;
        if (c.shown) {
            EXPECT_EQ(canvas->indexText->text(), std::to_string(c.index));
        }
    }
}

TEST_F(CanvasTest, ACompletePaintingLoadsItsOriginalOnlyWhenItHasOne) {
    Serve("main.png", gallerytest::SolidPng({200, 10, 10, 255}));
    Serve("original.png", gallerytest::SolidPng({10, 10, 200, 255}));

    GalleryPaintingCanvas* withOriginal = MakeCanvas();
    withOriginal->SetupForData(Record("1_2_2", ImageUrl("main.png"), ImageUrl("original.png")), PaintingStatus::Complete, 0);
    // Only the original is waited for, yet the main texture is read straight after. The canvas is
    // thereby also held to having its main image by the time the original is in.
    RunUntil([&] { return withOriginal->originalTex != nullptr; });
    EXPECT_EQ(withOriginal->GetPaintingStatus(), PaintingStatus::Complete);
    EXPECT_EQ(withOriginal->GetCanvasTexture(), withOriginal->mainTex);
    EXPECT_EQ(withOriginal->mainTex->GetPixel32(5, 5), engine::Color32(200, 10, 10, 255));
    EXPECT_EQ(withOriginal->originalTex->GetPixel32(5, 5), engine::Color32(10, 10, 200, 255));
    EXPECT_FALSE(withOriginal->fileData->mainBytes.empty());
    EXPECT_FALSE(withOriginal->fileData->originalBytes.empty());
    EXPECT_TRUE(withOriginal->cullWhenFarFromPlayer->enabled());

    GalleryPaintingCanvas* without = MakeCanvas();
    // Switched off by hand, so that finding it on afterwards shows that set-up and loading turned
    // it on, not that it was on from the start.
    without->cullWhenFarFromPlayer->SetEnabled(false);
    // The path here is two spaces, present but blank, and must count as no original.
    without->SetupForData(Record("3_4_2", ImageUrl("main.png"), "  "), PaintingStatus::Complete, 0);
    RunUntil([&] { return without->mainTex != nullptr; });
    EXPECT_TRUE(without->cullWhenFarFromPlayer->enabled()) << "culling on as soon as the painting shows";
    EXPECT_EQ(without->originalTex, nullptr);
    // The count is taken once the main image is in and compared after settling, which gives a
    // stray request time to reach the server. It is relative because the first canvas has already
    // made requests of its own.
    const int requests = ImageRequests();
    Settle();
    EXPECT_EQ(ImageRequests(), requests) << "no original asked for";

    // A step-one painting never loads an original, even with a path.
    GalleryPaintingCanvas* stepOne = MakeCanvas();
    stepOne->SetupForData(Record("5_6_2", ImageUrl("main.png"), ImageUrl("original.png")), PaintingStatus::NeedsFixing, 0);
    RunUntil([&] { return stepOne->mainTex != nullptr; });
    Settle();
    EXPECT_EQ(stepOne->originalTex, nullptr);
    EXPECT_EQ(stepOne->GetPaintingStatus(), PaintingStatus::NeedsFixing);
    EXPECT_TRUE(Shown(stepOne->fixThisSign));
}

// A record whose image cannot be had gives way to the next of its kind: step one falls
// back to step two, step two to the next step two, and the canvas goes when the feed has
// none left or for the special statuses.
TEST_F(CanvasTest, AFailedImageIsReplacedByTheNextRecordOrTheCanvasGoes) {
    Serve("good.png", gallerytest::SolidPng({1, 2, 3, 255}));
    // endsWith is the whole id the surviving canvas must hold, compared for equality and not as a
    // suffix. In the two rows where the canvas goes, ends and endsWith are not read.
    struct Case {
        const char* name;
        PaintingStatus requested;
        bool stepOneLeft, stepTwoLeft;
        bool survives;
        PaintingStatus ends;
        const char* endsWith;
    } cases[] = {
        {"step one, next step one", PaintingStatus::NeedsFixing, true, true, true, PaintingStatus::NeedsFixing, "s1_1_2"},
        {"step one, only step two", PaintingStatus::NeedsFixing, false, true, true, PaintingStatus::Complete, "s2_1_2"},
        {"step one, nothing left", PaintingStatus::NeedsFixing, false, false, false, PaintingStatus::Blank, ""},
        {"step two, next step two", PaintingStatus::Complete, true, true, true, PaintingStatus::Complete, "s2_1_2"},
        {"hall of fame", PaintingStatus::HallOfFame, true, true, false, PaintingStatus::Blank, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GalleryPaintingCanvas* canvas = MakeCanvas();
        // The canvas may be destroyed while the test waits, and a raw pointer would not show it.
        // The Ref turns false then, so the wait ends with either outcome: the canvas gone or an
        // image in place.
        engine::Ref<GalleryPaintingCanvas> ref(canvas);
        // Takes the place of the feed and answers by the kind asked for. In the row with only step
        // two left, NeedsFixing gets null and Complete gets s2_1_2, so the canvas must change its
        // status along with its record. In the hall of fame row both kinds are on offer and the
        // canvas must still go.
        canvas->nextRecordSource = [&c, this](PaintingStatus kind) -> std::shared_ptr<protocol::FileData> {
            bool stepOne = kind == PaintingStatus::NeedsFixing;
            if (stepOne ? !c.stepOneLeft : !c.stepTwoLeft) return nullptr;
            return Record(stepOne ? "s1_1_2" : "s2_1_2", ImageUrl("good.png"));
        };
        canvas->SetupForData(Record("bad_1_2", ImageUrl("missing.png")), c.requested, 0);
        RunUntil([&] { return !ref || ref->mainTex != nullptr; });
        Step();  // destruction happens at the end of the frame
        ASSERT_EQ(static_cast<bool>(ref), c.survives);
        if (!c.survives) continue;
        EXPECT_EQ(ref->fileData->id, c.endsWith);
        EXPECT_EQ(ref->GetPaintingStatus(), c.ends);
    }
}

TEST_F(CanvasTest, AnUndecodableImageLeavesTheCanvasBlank) {
    Serve("junk.png", "this is not a png");
    GalleryPaintingCanvas* canvas = MakeCanvas();
    engine::Ref<GalleryPaintingCanvas> ref(canvas);
    canvas->SetupForData(Record("7_8_2", ImageUrl("junk.png")), PaintingStatus::Complete, 0);
    RunUntil([&] { return !ref || ref->Interactable(); });
    // Either the decoder reports a failure (the feed fallback) or a texture of none:
    // a canvas that stays must be blank, never a finished painting without an image.
    if (ref) {
        EXPECT_EQ(ref->GetPaintingStatus(), PaintingStatus::Blank);
    }
}

TEST_F(CanvasTest, ACanvasSwitchedOffAndOnShowsItsPaintingAgainFromTheCache) {
    Serve("main.png", gallerytest::SolidPng({9, 99, 199, 255}));
    GalleryPaintingCanvas* canvas = MakeCanvas();
    canvas->SetupForData(Record("1_1_2", ImageUrl("main.png")), PaintingStatus::Complete, 0);
    RunUntil([&] { return canvas->mainTex != nullptr; });
    const int requests = ImageRequests();

    canvas->gameObject()->SetActive(false);
    // No frame runs before these checks: switching off drops the texture at once, both from
    // mainTex and from what the canvas shows.
    EXPECT_TRUE(canvas->hasBeenDisabled);
    EXPECT_EQ(canvas->mainTex, nullptr);
    EXPECT_EQ(canvas->GetCanvasTexture(), nullptr);

    canvas->gameObject()->SetActive(true);
    RunUntil([&] { return canvas->mainTex != nullptr; });
    EXPECT_EQ(canvas->GetCanvasTexture(), canvas->mainTex);
    EXPECT_EQ(canvas->mainTex->GetPixel32(1, 1), engine::Color32(9, 99, 199, 255));
    EXPECT_EQ(ImageRequests(), requests) << "served from the byte cache";
}

TEST_F(CanvasTest, SubmittingABlankCanvasUploadsANewStepOnePaintingAndLocksIt) {
    GalleryPaintingCanvas* canvas = MakeCanvas();
    canvas->SetupForData(nullptr, PaintingStatus::Blank, -1);
    engine::Texture2DPtr painted = game::PaintingCanvasTemplate::BlankTexture();
    painted->SetPixel32(10, 20, {255, 0, 0, 255});
    painted->Apply();
    canvas->SubmitDrawing(painted, canvas->GetCanvasTexture());

    // No frame has run since the submit, so the new status, the lock and the fresh record all come
    // about within the call. The canvas must not wait for the upload: in this status a second
    // submit sends nothing.
    EXPECT_EQ(canvas->GetPaintingStatus(), PaintingStatus::NeedsFixingViewOnly);
    EXPECT_TRUE(canvas->Locked());
    EXPECT_TRUE(Shown(canvas->barrier));
    EXPECT_FALSE(Shown(canvas->paintMeSign));
    ASSERT_NE(canvas->fileData, nullptr);
    // The id is made on this side and becomes the last part of the upload path checked below, so
    // it has to be valid before the server has answered.
    EXPECT_TRUE(protocol::IsValidFileId(canvas->fileData->id)) << canvas->fileData->id;
    EXPECT_TRUE(canvas->fileData->path.empty());

    RunUntil([&] { return !Uploads().empty(); });
    // A copy, so the byte view built over its body below stays valid whatever happens to the list
    // of uploads. The cast only lets the decoder read the same bytes as uint8_t.
    const auto upload = Uploads().front();
    EXPECT_EQ(upload.path, "/api/upload/1/" + canvas->fileData->id);
    engine::PngDecodeResult png = engine::DecodePng(
        std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(upload.body.data()), upload.body.size()));
    ASSERT_TRUE(png.Ok()) << "the upload is the painting as a PNG: " << png.error;
    EXPECT_EQ(png.image.width, 512);
}

TEST_F(CanvasTest, SubmittingAStepOnePaintingUploadsItsCompletionAndKeepsTheOriginal) {
    Serve("one.png", gallerytest::SolidPng({0, 0, 0, 255}));
    GalleryPaintingCanvas* canvas = MakeCanvas();
    canvas->SetupForData(Record("12_34_2", ImageUrl("one.png")), PaintingStatus::NeedsFixing, 0);
    RunUntil([&] { return canvas->mainTex != nullptr; });
    // Kept from before the submit, so the test can tell that this very texture, not a copy of it,
    // becomes the original.
    engine::Texture2DPtr before = canvas->GetCanvasTexture();
    canvas->SubmitDrawing(game::PaintingCanvasTemplate::BlankTexture(), before);

    EXPECT_EQ(canvas->GetPaintingStatus(), PaintingStatus::CompleteViewOnly);
    EXPECT_EQ(canvas->originalTex, before);
    // The server sees the request before the canvas has its answer, so waiting for the upload
    // alone would be too early to read the id. The upload goes out under the step-one id 12_34_2,
    // and the answer then changes the record's id to COMPLETED_ID.
    RunUntil([&] { return !Uploads().empty() && canvas->fileData->id == gallerytest::COMPLETED_ID; });
    EXPECT_EQ(Uploads().front().path, "/api/upload/2/12_34_2");
    EXPECT_EQ(canvas->ImageID(), gallerytest::COMPLETED_ID) << "the completed painting's id, as the server gave it";
}

TEST_F(CanvasTest, SubmittingAFinishedPaintingSendsNothing) {
    GalleryPaintingCanvas* canvas = MakeCanvas();
    canvas->SetupForData(nullptr, PaintingStatus::Blank, -1);
    for (PaintingStatus status : {PaintingStatus::NeedsFixingViewOnly, PaintingStatus::Complete,
                                  PaintingStatus::CompleteViewOnly, PaintingStatus::HallOfFame}) {
        // The status is forced on a canvas that has no record, so the status alone must stop the
        // submit.
        canvas->SetPaintingStatus(status);
        canvas->SubmitDrawing(game::PaintingCanvasTemplate::BlankTexture(), nullptr);
        EXPECT_EQ(canvas->GetPaintingStatus(), status);
    }
    // Without time to settle, an empty list would only mean that no upload had arrived yet.
    Settle();
    EXPECT_TRUE(Uploads().empty());
}

TEST_F(CanvasTest, SendingToAnEaselLiftsThePaintingAwayWithItsFrame) {
    GalleryPaintingCanvas* canvas = MakeCanvas();
    canvas->SetupForData(nullptr, PaintingStatus::Blank, -1);
    engine::GameObject* sprite = canvas->canvasSpriteRenderer->gameObject();
    canvas->AnimateSendCanvasToEasel();
    EXPECT_EQ(canvas->GetPaintingStatus(), PaintingStatus::NeedsFixingViewOnly);
    // The frame becomes a child of the painting's object, so moving and then switching off that
    // one object takes the frame along.
    EXPECT_EQ(canvas->frameRenderer->transform()->parent(), sprite->transform());
    // This is one second in: the painting has risen by more than a unit and is still visible. The
    // 70 frames that follow bring the time to about 2.2 seconds, by which the object must be
    // inactive.
    Step(1.0 / 60, 60);
    EXPECT_GT(sprite->transform()->localPosition().y, 1.0f);
    EXPECT_TRUE(sprite->activeSelf());
    Step(1.0 / 60, 70);
    EXPECT_FALSE(sprite->activeSelf()) << "gone once it has risen";
}

}  // namespace

namespace {

TEST(GalleryPlaque, ThePlaqueNamesBothPaintersTheFirstAloneOrNobody) {
    // A name made only of spaces or a tab counts as missing, and no separator is left behind. With
    // one image the second name is not used even when the first is empty: "" and "bo" give ""
    // there, but "bo" for two images.
    const struct {
        const char *first, *second;
        bool singleImage;
        const char* text;
    } cases[] = {
        {"ana", "bo", false, "ana & bo"},
        {"ana", "bo", true, "ana"},  // one image: only the first painter made it
        {"ana", "", false, "ana"},
        {"", "bo", false, "bo"},
        {"", "", false, ""},
        {"  ", "\t", false, ""},
        {"", "bo", true, ""},
        {"<b>ana</b>", "[bo]", false, "<b>ana</b> & [bo]"},
    };
    for (const auto& c : cases) {
        protocol::FileData data;
        data.path = "https://images.example/2.png";
        // One image is expressed by giving both paths the same value, not by leaving the original
        // path empty.
        data.originalPath = c.singleImage ? data.path : "https://images.example/1.png";
        data.creator1Username = c.first;
        data.creator2Username = c.second;
        EXPECT_EQ(GalleryPaintingCanvas::PlaqueText(data), c.text) << c.first << " / " << c.second;
    }
}

TEST_F(CanvasTest, ThePlaqueShowsOnceTheImageIsInAndTheRankStandsAbove) {
    Serve("main.png", gallerytest::SolidPng({200, 10, 10, 255}));
    GalleryPaintingCanvas* canvas = MakeCanvas();
    auto record = Record("1_1_2", ImageUrl("main.png"), ImageUrl("missing-original.png"));
    record->creator1Username = "<color=red>ana</color>";
    record->creator2Username = "bo";
    canvas->SetupForData(record, PaintingStatus::HallOfFame, 2);
    EXPECT_FALSE(Shown(canvas->plaque)) << "not before the painting itself";
    RunUntil([&] { return canvas->mainTex != nullptr; });
    ASSERT_TRUE(Shown(canvas->plaque));
    EXPECT_EQ(canvas->plaqueText->text(), "<color=red>ana</color> & bo");
    EXPECT_FALSE(canvas->plaqueText->richText) << "names are shown as typed, never as markup";
    // canvasT marks the middle of the painting, so half of SIZE below it is the lower edge and
    // half above it the upper one. The plaque has to sit under the first and the rank over the
    // second.
    EXPECT_LT(canvas->plaque->transform()->position().y,
              canvas->canvasT->position().y - game::PaintingCanvasTemplate::SIZE / 2);
    EXPECT_GT(canvas->indexText->transform()->position().y, canvas->canvasT->position().y +
                                                                game::PaintingCanvasTemplate::SIZE / 2);
    // Its names are at least 5 cm tall: readable from two units away.
    const float scale = canvas->plaqueText->transform()->lossyScale().y;
    EXPECT_GE(canvas->plaqueText->fontSize * scale, 0.05f);

    // A long pair of names shrinks to fit the plate; an anonymous painting has no plaque.
    record->creator1Username = std::string(40, 'W');
    record->creator2Username = std::string(40, 'M');
    // The new names are already in the shared record; this call brings them to the plate and fits
    // the font size to them.
    canvas->RefreshPlaque();
    EXPECT_LT(canvas->plaqueText->fontSize, GalleryPaintingCanvas::PLAQUE_FONT_SIZE);
    record->creator1Username.clear();
    record->creator2Username.clear();
    canvas->RefreshPlaque();
    EXPECT_FALSE(Shown(canvas->plaque));

    // A blank canvas never has one.
    GalleryPaintingCanvas* blank = MakeCanvas();
    blank->SetupForData(nullptr, PaintingStatus::Blank, -1);
    EXPECT_FALSE(Shown(blank->plaque));
}

TEST_F(CanvasTest, ACanvasSwitchedOffAndOnGetsItsOriginalBackFromTheCacheToo) {
    Serve("main.png", gallerytest::SolidPng({9, 99, 199, 255}));
    Serve("original.png", gallerytest::SolidPng({99, 9, 19, 255}));
    GalleryPaintingCanvas* canvas = MakeCanvas();
    canvas->SetupForData(Record("1_1_2", ImageUrl("main.png"), ImageUrl("original.png")), PaintingStatus::Complete, 0);
    RunUntil([&] { return canvas->originalTex != nullptr; });
    const int requests = ImageRequests();
    canvas->gameObject()->SetActive(false);
    EXPECT_EQ(canvas->mainTex, nullptr);
    EXPECT_EQ(canvas->originalTex, nullptr);
    canvas->gameObject()->SetActive(true);
    // Two separate textures come back, so both are awaited, and which of them arrives first is
    // left open.
    RunUntil([&] { return canvas->mainTex != nullptr && canvas->originalTex != nullptr; });
    EXPECT_EQ(canvas->originalTex->GetPixel32(3, 3), engine::Color32(99, 9, 19, 255));
    EXPECT_EQ(canvas->GetCanvasTexture(), canvas->mainTex) << "the completed painting is what shows";
    EXPECT_EQ(ImageRequests(), requests) << "no request for either";
}

TEST_F(CanvasTest, ACanvasCulledWhileRisingStillBecomesUsable) {
    game::ArtManager::Instance();
    GalleryPaintingCanvas* canvas = MakeCanvas({0, -3.5f, 0});
    canvas->SetupForData(nullptr, PaintingStatus::Blank, -1);
    Step(1.0 / 60.0, 10);
    canvas->gameObject()->SetActive(false);  // the player walked away
    Step(1.0 / 60.0, 60);
    canvas->gameObject()->SetActive(true);
    // Checked right after switching on, with no frame run: the canvas must be in its place and
    // usable by then. It was switched off 10 frames into a rise that takes more than 30, and if a
    // rise cut short were just dropped, the canvas would hang below its place for good.
    EXPECT_TRUE(canvas->interactable);
    EXPECT_NEAR(canvas->transform()->localPosition().y, 0, 1e-4f);
}

}  // namespace
