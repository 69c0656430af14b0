// The player's easel: the slot store, the drafts it shows as the login and the slot
// change, submitting a slot's painting (new or a completion) and what follows the
// server's answer, and the send-off.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/preferences.h"
#include "game/gallery/easel_painting_canvas.h"
#include "game/net/login_manager.h"
#include "tests/game/gallery/easel_fixture.h"

namespace {

using game::EaselPaintingCanvas;
using game::LoginManager;
using game::PaintingStatus;
using gallerytest::EaselTest;
using gallerytest::SolidPng;

constexpr engine::Color32 RED{220, 30, 30, 255};
constexpr engine::Color32 BLUE{30, 30, 220, 255};

engine::Texture2DPtr Solid(engine::Color32 c) {
    engine::Texture2DPtr tex = engine::Texture2D::Create(512, 512);
    tex->Fill(c);
    tex->Apply();
    return tex;
}

TEST(EaselSlots, TheStoredSlotReadsAsOneOfTheThreeAndWritingWraps) {
    engine::PlayerPrefs::UseInMemory();
    const char* key = EaselPaintingCanvas::CURRENT_EASEL_SLOT_KEY;
    engine::PlayerPrefs::DeleteKey(key);
    EXPECT_EQ(EaselPaintingCanvas::CurrentEaselSlot(), 1) << "nothing stored";
    // What is stored reads back as: only 1 to 3 are slots, everything else is the first.
    const struct {
        int stored, reads;
    } reads[] = {{0, 1}, {1, 1}, {2, 2}, {3, 3}, {4, 1}, {7, 1}, {-1, 1}, {-40, 1}};
    for (const auto& c : reads) {
        engine::PlayerPrefs::SetInt(key, c.stored);
        EXPECT_EQ(EaselPaintingCanvas::CurrentEaselSlot(), c.reads) << "stored " << c.stored;
    }
    const struct {
        int written, stored;
    } writes[] = {{-1, 3}, {-9, 3}, {0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 0}, {12, 0}};
    for (const auto& c : writes) {
        EaselPaintingCanvas::SetCurrentEaselSlot(c.written);
        EXPECT_EQ(engine::PlayerPrefs::GetInt(key), c.stored) << "written " << c.written;
    }
    // Advancing from slot 3 comes round to slot 1.
    EaselPaintingCanvas::SetCurrentEaselSlot(3);
    EaselPaintingCanvas::SetCurrentEaselSlot(EaselPaintingCanvas::CurrentEaselSlot() + 1);
    EXPECT_EQ(EaselPaintingCanvas::CurrentEaselSlot(), 1);
}

TEST_F(EaselTest, TheEaselShowsTheCurrentSlotsDraftAndBlankWithoutOne) {
    EXPECT_EQ(Shown(), WHITE) << "logged out: the blank canvas";
    EXPECT_EQ(easel->GetPaintingStatus(), PaintingStatus::Blank);
    EXPECT_TRUE(easel->IsEasel());
    Serve("red.png", SolidPng(RED));
    Serve("blue.png", SolidPng(BLUE));
    LogIn({{1, ImageUrl("red.png")}, {3, ImageUrl("blue.png")}});
    RunUntil([&] { return Shown() == RED; });

    // A slot without a draft is blank; the login change and each refresh load afresh,
    // past any cache (a draft changes under its URL).
    EaselPaintingCanvas::SetCurrentEaselSlot(2);
    easel->RefreshDraft();
    EXPECT_EQ(Shown(), WHITE);
    EaselPaintingCanvas::SetCurrentEaselSlot(3);
    easel->RefreshDraft();
    RunUntil([&] { return Shown() == BLUE; });
    EaselPaintingCanvas::SetCurrentEaselSlot(1);
    easel->RefreshDraft();
    RunUntil([&] { return Shown() == RED; });
    EXPECT_EQ(ImageRequests(), 3) << "every refresh downloads the draft again";

    // A draft that cannot be had leaves what is shown.
    LoginManager::SetDraftPaintingURL(ImageUrl("missing.png"), 1);
    easel->RefreshDraft();
    Settle();
    EXPECT_EQ(Shown(), RED);

    // Logging out shows the blank canvas.
    LoginManager::LogOut();
    EXPECT_EQ(Shown(), WHITE);
}

TEST_F(EaselTest, ADraftThatArrivesAfterTheSlotOrTheLoginChangedIsNotShown) {
    Serve("red.png", SolidPng(RED));
    Serve("blue.png", SolidPng(BLUE));
    LogIn({{1, ImageUrl("red.png")}, {2, ImageUrl("blue.png")}});
    Settle();
    ASSERT_EQ(Shown(), RED);

    // The slot changes while slot 2's draft is on its way (the lever writes the slot
    // before the easel has sunk and refreshed).
    LoginManager::SetDraftPaintingURL(ImageUrl("blue.png"), 1);
    easel->LoadDraftTexture(ImageUrl("blue.png"));
    EaselPaintingCanvas::SetCurrentEaselSlot(2);
    Settle();
    EXPECT_EQ(Shown(), RED) << "a draft asked for slot 1 is not shown on slot 2";

    // The player logs out while the draft is on its way: the blank canvas stays.
    EaselPaintingCanvas::SetCurrentEaselSlot(1);
    easel->RefreshDraft();
    LoginManager::LogOut();
    Settle();
    EXPECT_EQ(Shown(), WHITE);

    // Of two drafts asked for in turn, the later one is shown whichever comes first.
    LogIn({{1, ImageUrl("red.png")}});
    easel->LoadDraftTexture(ImageUrl("blue.png"));
    Settle();
    EXPECT_EQ(Shown(), BLUE);
}

TEST_F(EaselTest, SubmittingANewPaintingUploadsStepOneClearsTheSlotAndSendsThePaintingOff) {
    Serve("red.png", SolidPng(RED));
    LogIn({{1, ImageUrl("red.png")}});
    Settle();
    engine::Texture2DPtr painted = Solid(BLUE);
    easel->SubmitDrawing(painted, easel->GetCanvasTexture());
    EXPECT_TRUE(easel->IsUploading());
    EXPECT_FALSE(easel->Interactable());
    EXPECT_FALSE(lever->Interactable()) << "the slot stays while its painting is on the way";
    RunUntil([&] { return !easel->IsUploading(); });
    RunUntil([&] { return UploadPaths().size() == 2; });
    std::vector<std::string> paths = UploadPaths();
    EXPECT_EQ(paths[0].rfind("1/", 0), 0u) << paths[0];
    EXPECT_EQ(paths[1], std::string("cleardraft/") + gallerytest::USER_ID + "/1");
    EXPECT_EQ(LoginManager::GetDraftPaintingURL(1), "");

    // The send-off: the painting rises away, a blank canvas grows back in its place.
    ASSERT_TRUE(easel->IsMoving());
    EXPECT_FALSE(easel->Interactable());
    engine::Transform* holder = easel->canvasTransform.Get();
    const engine::Vector3 rest = holder->localPosition();
    float highest = rest.y;
    int frames = 0;
    while (easel->IsMoving() && frames++ < 600) {
        Step();
        highest = std::max(highest, holder->localPosition().y);
    }
    EXPECT_FALSE(easel->IsMoving());
    EXPECT_NEAR(highest, rest.y + EaselPaintingCanvas::SEND_OFF_RISE, 0.01f);
    EXPECT_NEAR((holder->localPosition() - rest).Magnitude(), 0, 1e-4f);
    EXPECT_NEAR(holder->localScale().x, 1, 1e-4f);
    EXPECT_EQ(Shown(), WHITE);
    EXPECT_TRUE(easel->Interactable());
}

TEST_F(EaselTest, ASlotThatContinuesAStepOnePaintingSubmitsItsCompletion) {
    Serve("red.png", SolidPng(RED));
    LogIn({{2, ImageUrl("red.png")}}, {{2, gallerytest::STEP_ONE_ID}});
    EXPECT_EQ(easel->GetPaintingStatus(), PaintingStatus::Blank) << "slot 1 holds nothing";
    EaselPaintingCanvas::SetCurrentEaselSlot(2);
    easel->RefreshDraft();
    EXPECT_EQ(easel->GetPaintingStatus(), PaintingStatus::NeedsFixing);
    EXPECT_EQ(easel->ImageID(), gallerytest::STEP_ONE_ID);
    easel->SetPaintingStatus(PaintingStatus::Complete);
    EXPECT_EQ(easel->GetPaintingStatus(), PaintingStatus::NeedsFixing) << "writing the status does nothing";
    RunUntil([&] { return Shown() == RED; });

    easel->SubmitDrawing(Solid(BLUE), easel->GetCanvasTexture());
    RunUntil([&] { return UploadPaths().size() == 2; });
    std::vector<std::string> paths = UploadPaths();
    EXPECT_EQ(paths[0], std::string("2/") + gallerytest::STEP_ONE_ID);
    EXPECT_EQ(paths[1], std::string("cleardraft/") + gallerytest::USER_ID + "/2");
    EXPECT_EQ(LoginManager::GetDraftPaintingID(2), "");
    EXPECT_EQ(easel->GetPaintingStatus(), PaintingStatus::Blank);
}

TEST_F(EaselTest, TheClearAfterASubmitGoesToTheSlotThatWasSubmitted) {
    Serve("red.png", SolidPng(RED));
    Serve("blue.png", SolidPng(BLUE));
    LogIn({{1, ImageUrl("red.png")}, {2, ImageUrl("blue.png")}});
    Settle();
    easel->SubmitDrawing(Solid(RED), easel->GetCanvasTexture());
    // The slot changes before the server has answered.
    EaselPaintingCanvas::SetCurrentEaselSlot(2);
    easel->RefreshDraft();
    RunUntil([&] { return !easel->IsUploading(); });
    RunUntil([&] { return UploadPaths().size() == 2; });
    EXPECT_EQ(UploadPaths()[1], std::string("cleardraft/") + gallerytest::USER_ID + "/1");
    EXPECT_EQ(LoginManager::GetDraftPaintingURL(1), "");
    EXPECT_EQ(LoginManager::GetDraftPaintingURL(2), ImageUrl("blue.png")) << "the slot now shown keeps its draft";
    Settle();
    EXPECT_FALSE(easel->IsMoving()) << "the painting on show is not the one that went";
    EXPECT_EQ(Shown(), BLUE);

    // Nor does it go to another account that logged in before the answer.
    uploads.clear();
    easel->SubmitDrawing(Solid(RED), easel->GetCanvasTexture());
    protocol::UserRecord other;
    other.id = "fedcba9876543210fedcba9876543210";
    other.username = "other";
    other.draft2 = ImageUrl("blue.png");
    LoginManager::LogIn(other);
    RunUntil([&] { return !easel->IsUploading(); });
    Settle();
    for (const std::string& path : UploadPaths()) EXPECT_EQ(path.rfind("cleardraft/", 0), std::string::npos) << path;
    EXPECT_EQ(LoginManager::GetDraftPaintingURL(2), ImageUrl("blue.png"));
}

TEST_F(EaselTest, AFailedUploadKeepsThePaintingAndTheDraftAndSaysSo) {
    Serve("red.png", SolidPng(RED));
    LogIn({{1, ImageUrl("red.png")}}, {{1, gallerytest::STEP_ONE_ID}});
    Settle();
    int failures = 0;
    engine::Ref<nettest::Host> owner(host);
    game::NetUtility::uploadFailed.Add(owner, [&] { ++failures; });
    {
        std::lock_guard lock(mutex);
        refuseUploads = true;
    }
    engine::Texture2DPtr painted = Solid(BLUE);
    easel->SubmitDrawing(painted, easel->GetCanvasTexture());
    RunUntil([&] { return !easel->IsUploading(); });
    Settle();
    EXPECT_EQ(failures, 1) << "the banner hears of it once, after the retry";
    EXPECT_FALSE(easel->IsMoving()) << "nothing flies off";
    EXPECT_EQ(easel->GetCanvasTexture(), painted) << "the painting stays on the easel";
    EXPECT_EQ(LoginManager::GetDraftPaintingURL(1), ImageUrl("red.png"));
    EXPECT_EQ(LoginManager::GetDraftPaintingID(1), gallerytest::STEP_ONE_ID);
    for (const std::string& path : UploadPaths()) EXPECT_EQ(path.rfind("cleardraft/", 0), std::string::npos) << path;
    EXPECT_TRUE(easel->Interactable()) << "to be painted and sent again";
}

TEST_F(EaselTest, ClearingTheEaselClearsTheCurrentSlotAndShowsBlank) {
    Serve("red.png", SolidPng(RED));
    LogIn({{3, ImageUrl("red.png")}});
    EaselPaintingCanvas::SetCurrentEaselSlot(3);
    easel->RefreshDraft();
    RunUntil([&] { return Shown() == RED; });
    easel->ClearDraft();
    EXPECT_EQ(Shown(), WHITE);
    EXPECT_EQ(LoginManager::GetDraftPaintingURL(3), "");
    RunUntil([&] { return UploadPaths().size() == 1; });
    EXPECT_EQ(UploadPaths()[0], std::string("cleardraft/") + gallerytest::USER_ID + "/3");

    // Logged out there is nothing to clear on the server.
    LoginManager::LogOut();
    easel->ClearDraft();
    Settle();
    EXPECT_EQ(UploadPaths().size(), 1u);
}

TEST_F(EaselTest, SavingADraftStoresTheURLTheServerAnswersAndLeavesTheDraftsPainting) {
    LogIn({}, {{2, gallerytest::STEP_ONE_ID}});
    bool done = false;
    EaselPaintingCanvas::SendTextureToDraft(Solid(RED), 2, [&] { done = true; });
    RunUntil([&] { return done; });
    EXPECT_EQ(UploadPaths()[0], std::string("draft/") + gallerytest::USER_ID + "/2");
    EXPECT_EQ(LoginManager::GetDraftPaintingURL(2), ImageUrl("draft-2"));
    EXPECT_EQ(LoginManager::GetDraftPaintingID(2), gallerytest::STEP_ONE_ID);

    // Taking a painting onto a slot that is not shown stores it without a download.
    Serve("blue.png", SolidPng(BLUE));
    easel->LoadDraftFromIDAndURL("4440000_1700000000_2", ImageUrl("blue.png"), 3);
    EXPECT_EQ(LoginManager::GetDraftPaintingURL(3), ImageUrl("blue.png"));
    EXPECT_EQ(LoginManager::GetDraftPaintingID(3), "4440000_1700000000_2");
    Settle();
    EXPECT_EQ(ImageRequests(), 0);
    easel->LoadDraftFromIDAndURL("4440000_1700000000_2", ImageUrl("blue.png"), 1);
    RunUntil([&] { return Shown() == BLUE; });
}

}  // namespace
