// The rating panel: which buttons each painting offers, the author caption on either
// side, the hold-to-see-the-original key, the two web links, the two removals, and the
// panel drawn at a wide and a tall screen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/render/render_system.h"
#include "engine/text/rich_text.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui_renderer.h"
#include "engine/ui/ui_style.h"
#include "game/frame/aspect_ratio_enforcer.h"
#include "tests/game/rating/rating_fixture.h"
#include "tests/support/render_fixture.h"

namespace {

using engine::Key;
using game::PaintingStatus;
using game::RatingPhase;
using game::RatingUI;
using ratingtest::RatingTest;

// Each row sets up one painting and viewer from scratch, enters rating mode, compares the buttons
// with the row, then leaves again. SCOPED_TRACE adds the row's name to a failure, since all rows
// share the same expectations below.
TEST_F(RatingTest, EachPaintingOffersTheButtonsItsStatusAndOwnerAllow) {
    struct Case {
        const char* name;
        PaintingStatus status;
        // These three flags are the row's input; the six after them are the visibility expected of
        // each button, in the order they are checked. "my own complete" turns mine on, for
        // example, and so expects like to go while report and showBack stay.
        bool mine, liked, singleImage;
        bool like, report, remove, removeLike, showBack, showFront;
    } cases[] = {
        {"complete", PaintingStatus::Complete, false, false, false, true, true, false, false, true, false},
        {"my own complete", PaintingStatus::Complete, true, false, false, false, true, false, false, true, false},
        {"already liked", PaintingStatus::Complete, false, true, false, false, true, false, false, true, false},
        {"view only", PaintingStatus::CompleteViewOnly, false, false, false, false, false, false, false, true, false},
        {"waiting for a painter", PaintingStatus::NeedsFixingViewOnly, false, false, true, false, false, false, false,
         false, false},
        {"hall of fame", PaintingStatus::HallOfFame, false, false, false, false, false, false, false, true, false},
        {"my paintings", PaintingStatus::MyPaintings, true, false, false, false, false, true, false, true, false},
        {"my likes", PaintingStatus::MyLikes, false, true, false, false, false, false, true, true, false},
        // A single image opens on its back: nothing to flip to, nothing to rate.
        {"single image", PaintingStatus::Complete, false, false, true, false, false, false, false, false, false},
        {"single image in my paintings", PaintingStatus::MyPaintings, true, false, true, false, false, true, false,
         false, false},
    };
    // The username has to match the first author that Hang gets for rows with mine set; that match
    // is what makes the painting the viewer's own.
    protocol::UserRecord me;
    me.username = "alice";
    me.id = "11";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Login and likes are static state that outlives a row. A logged like is also kept in the
        // preferences, so the log and the store are both emptied; clearing the log alone would let
        // "already liked" leak into the rows after it.
        game::LoginManager::LogOut();
        game::LikedPaintingLog::ResetForNewRun();
        engine::PlayerPrefs::DeleteAll();
        // State goes in before the panel opens, because the buttons are checked straight after
        // EnterAndSettle with nothing in between to refresh them.
        if (c.mine) game::LoginManager::LogIn(me);
        if (c.liked) game::LikedPaintingLog::LogLikedPainting(ratingtest::PAINTING_ID);
        // The second author is bob in every row, so only the first author decides ownership: alice
        // when the row is the viewer's own, dora otherwise.
        Hang(c.status, c.mine ? "alice" : "dora", "bob", c.singleImage);
        EnterAndSettle();
        EXPECT_EQ(Shown(ui->likeButton), c.like);
        EXPECT_EQ(Shown(ui->reportButton), c.report);
        EXPECT_EQ(Shown(ui->removeButton), c.remove);
        EXPECT_EQ(Shown(ui->removeFromMyLikesButton), c.removeLike);
        EXPECT_EQ(Shown(ui->showBackButton), c.showBack);
        // False in every row, because the panel has only just opened and nobody has flipped the
        // painting. The button's visible state is checked in the flip key test.
        EXPECT_EQ(Shown(ui->showFrontButton), c.showFront);
        // Leaving and sharing don't depend on status, owner or likes, so they have no column in
        // the table.
        EXPECT_TRUE(Shown(ui->exitButton));
        EXPECT_TRUE(Shown(ui->shareLinkButton));
        // The panel needs its glide-out frames to reach Idle. The check below is an ASSERT because
        // a row entered from a half-closed panel would fail for reasons unrelated to its own data.
        ui->Exit();
        Frames(RatingTest::GLIDE_FRAMES);
        ASSERT_EQ(rating->Phase(), RatingPhase::Idle);
    }
}

// The like is written, the in-memory log is dropped, and only then is the mode entered, so the
// button can be hidden only by what was read back. Report stays, as a like affects nothing but the
// like button.
TEST_F(RatingTest, ALikeRememberedFromAnEarlierRunHidesTheLikeButton) {
    game::LikedPaintingLog::LogLikedPainting(ratingtest::PAINTING_ID);
    // A new run reads the log back from the preferences store.
    game::LikedPaintingLog::ResetForNewRun();
    EnterAndSettle();
    EXPECT_FALSE(Shown(ui->likeButton));
    EXPECT_TRUE(Shown(ui->reportButton));
}

TEST_F(RatingTest, HoldingTheFlipKeyShowsTheOriginalAndItsFirstAuthor) {
    EnterAndSettle();
    // The expected caption is built with the panel's own formatter and the current language's
    // text, so the test holds in whichever language is loaded. The front credits the second author
    // with "edited_by", the original credits the first with "painted_by".
    const std::string finishedCaption = RatingUI::GetPaintedByString("bob", game::Localizer::GetText("edited_by"));
    ASSERT_EQ(Caption(), finishedCaption);
    ASSERT_EQ(ui->currentUser, "bob");

    // Press leaves the key down until Release, so everything up to the release below is checked
    // while it is held.
    Press(Key::C);
    EXPECT_EQ(ShownTexture(), originalTex);
    EXPECT_EQ(Caption(), RatingUI::GetPaintedByString("alice", game::Localizer::GetText("painted_by")));
    EXPECT_EQ(ui->currentUser, "alice");
    EXPECT_TRUE(Shown(ui->showFrontButton));
    // Rating belongs to the finished side, so the like button goes while the original is up and
    // returns on release.
    EXPECT_FALSE(Shown(ui->likeButton));
    // Thirty more frames show that the flip lasts as long as the key is down: it neither times out
    // nor toggles back on a later frame.
    Frames(30);  // still held
    EXPECT_EQ(ShownTexture(), originalTex);

    Release(Key::C);
    EXPECT_EQ(ShownTexture(), mainTex);
    EXPECT_EQ(Caption(), finishedCaption);
    EXPECT_TRUE(Shown(ui->likeButton));
}

TEST_F(RatingTest, TheFlipKeyDoesNothingOnASingleImage) {
    // The last argument hangs the painting as a single image, with an empty second author. Its
    // only author is alice, so the caption must use "painted_by" and not "edited_by".
    Hang(PaintingStatus::Complete, "alice", "", true);
    EnterAndSettle();
    const std::string caption = Caption();
    EXPECT_EQ(caption, RatingUI::GetPaintedByString("alice", game::Localizer::GetText("painted_by")));
    // A full press and release is made before checking, so a flip that failed to undo itself would
    // show up in the caption or the buttons.
    Press(Key::C);
    Release(Key::C);
    EXPECT_EQ(Caption(), caption);
    EXPECT_FALSE(Shown(ui->showFrontButton));
    EXPECT_FALSE(Shown(ui->likeButton));
}

// A name made only of spaces or a tab counts as no name, just like an empty one. Only the front
// loses its caption and button, since each side is judged by its own author.
TEST_F(RatingTest, ABlankSecondAuthorGivesNoCaptionAndNoAuthorButton) {
    for (const char* blank : {"", "   ", "\t"}) {
        SCOPED_TRACE(std::string("creator2 '") + blank + "'");
        Hang(PaintingStatus::Complete, "alice", blank);
        EnterAndSettle();
        EXPECT_EQ(Caption(), "");
        EXPECT_FALSE(Shown(ui->paintedByButton));
        // The button is pressed although it is hidden, so that no link to a nameless author opens
        // even if a press gets through.
        ui->paintedByButton->Press();
        EXPECT_TRUE(opened.empty());
        // The back still names the first author.
        Press(Key::C);
        EXPECT_TRUE(Shown(ui->paintedByButton));
        // The key must be up before leaving, or the next round would start with it still held and
        // the original showing.
        Release(Key::C);
        ui->Exit();
        Frames(RatingTest::GLIDE_FRAMES);
    }
}

TEST_F(RatingTest, CaptionNamesAreShownAsWrittenNeverAsMarkup) {
    struct Case {
        const char* name;
    } cases[] = {{"<color=red>eve</color>"}, {"</size><size=400%>huge"}, {"a<b"}, {"<sprite=0>"}, {"plain"}};
    // Each name is put into a caption and parsed again by the rich text engine. If any part of the
    // name were taken as a tag, it would vanish from the plain text or add a sprite, a colour or a
    // style.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string caption = RatingUI::GetPaintedByString(c.name, "Painted by");
        engine::RichText parsed = engine::RichText::Parse(caption, 30);
        std::u32string plain;
        // Zero-width spaces draw nothing, so they are dropped before comparing; the caption may
        // use them to break up a tag without changing what the reader sees.
        for (char32_t ch : parsed.PlainText())
            if (ch != 0x200B) plain += ch;
        std::u32string expected = U"Painted by\n";
        // Widening char by char is right only because these names are ASCII. A name with
        // multi-byte UTF-8 characters would need real decoding here.
        for (char ch : std::string(c.name)) expected += static_cast<char32_t>(ch);
        EXPECT_EQ(plain, expected);
        // The name has one style: the caption's 130%, no colour, no other size.
        for (const auto& e : parsed.elements) {
            EXPECT_FALSE(e.isSprite);
            EXPECT_FALSE(parsed.styles[static_cast<size_t>(e.styleIndex)].color.has_value());
        }
        // Two styles at most: the base one and the 130% one around the name. A size tag taken from
        // "</size><size=400%>huge" would add a third.
        EXPECT_LE(parsed.styles.size(), 2u);
    }
    // With no name the whole caption is empty, prefix included. The line after it pins the exact
    // markup for an ordinary name, which gets no extra characters.
    EXPECT_EQ(RatingUI::GetPaintedByString("", "Painted by"), "");
    EXPECT_EQ(RatingUI::GetPaintedByString("bob", "Painted by"), "Painted by\n<size=130%>bob</size>");
}

TEST_F(RatingTest, LinksTakeTheIdAndTheNameAsOneEscapedPathSegment) {
    // The base ends in a slash and the expected links have a single slash before "view" and
    // "user", so joining must not double it.
    game::NetSettings::webBaseUrl = "https://art.example/";
    const struct {
        const char* value;
        // Letters, digits, underscores and dots pass unchanged, while other bytes here become %XX.
        // The slash in "../admin" turns into %2F, which keeps the value one segment instead of a
        // climb to another path. Non-ASCII text is escaped byte by byte as UTF-8: 名 is E5 90 8D,
        // giving %E5%90%8D.
        const char* escaped;
    } cases[] = {
        {"4242_1700000000_2", "4242_1700000000_2"},
        {"../admin", "..%2Fadmin"},
        {"a b?c#d", "a%20b%3Fc%23d"},
        {"名前", "%E5%90%8D%E5%89%8D"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        // Opened links pile up in this list, so it is emptied before each value; the comparison
        // below then also proves that exactly two links were opened, the share link first.
        opened.clear();
        RatingUI::ShareLink(c.value);
        RatingUI::OpenPaintedByLink(c.value);
        EXPECT_EQ(opened, (std::vector<std::string>{std::string("https://art.example/view/") + c.escaped,
                                                    std::string("https://art.example/user/") + c.escaped}));
    }
    // The buttons open the painting's page and the author of the side shown.
    Hang(PaintingStatus::Complete, "alice", "b/ob");
    // The panel opens on the finished side, so the author button must lead to the second author,
    // "b/ob", and not to alice.
    EnterAndSettle();
    opened.clear();
    ui->shareLinkButton->Press();
    ui->paintedByButton->Press();
    EXPECT_EQ(opened, (std::vector<std::string>{std::string("https://art.example/view/") + ratingtest::PAINTING_ID,
                                                "https://art.example/user/b%2Fob"}));
}

TEST_F(RatingTest, RemovingLeavesTheModeBeforeThePaintingGoes) {
    protocol::UserRecord me;
    me.username = "alice";
    me.id = "11";
    game::LoginManager::LogIn(me);
    struct Case {
        PaintingStatus status;
        // A pointer to member lets both rows run through the same steps while each presses its own
        // button on the current panel.
        engine::Ref<engine::Button> RatingUI::*button;
        const char* question;
        // The two requests differ in shape: removing from my paintings names only the painting,
        // while removing a like names the user id 11 first and then the painting.
        std::string path;
    } cases[] = {
        {PaintingStatus::MyPaintings, &RatingUI::removeButton, RatingUI::REMOVE_FROM_MY_PAINTINGS_TEXT,
         std::string("/api/piece/deletereferencetouserfrompiece/") + ratingtest::PAINTING_ID},
        {PaintingStatus::MyLikes, &RatingUI::removeFromMyLikesButton, RatingUI::REMOVE_FROM_MY_LIKES_TEXT,
         std::string("/api/users/removefromuserlikedpieceids/11/") + ratingtest::PAINTING_ID},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.question);
        // The first round ends with the painting destroyed and the pointer cleared, so the second
        // needs a new canvas, hung on a mount of its own.
        if (!canvas) {
            engine::GameObject* mount = engine::GameObject::Create("Mount");
            mount->transform()->SetPosition({0, 1.8f, 4});
            canvas = game::PaintingCanvasTemplate::Build(*mount->transform(), "Canvas");
        }
        // Logged in both rows, because the last check of each round expects the like to be
        // remembered after either kind of removal.
        game::LikedPaintingLog::LogLikedPainting(ratingtest::PAINTING_ID);
        Hang(c.status, "alice", "bob");
        EnterAndSettle();
        // Zoomed in on purpose: without it, the later check for a zoom of 0 would pass even if
        // leaving never reset it.
        zoom->SetZoomInt(2);
        // A Ref turns false once its object is destroyed, which a plain pointer can't show. It is
        // taken before the removal so the destruction can be seen afterwards.
        engine::Ref<game::GalleryPaintingCanvas> hung(canvas);
        (ui->*c.button)->Press();
        // Pressing the button only asks the question; nothing is removed until Yes is pressed. The
        // ASSERT stops the test here if no question came up.
        ASSERT_TRUE(ui->confirmModal->IsOpen());
        EXPECT_EQ(ui->confirmModal->confirmText->text(), c.question);
        ui->confirmModal->confirmYesButton->Press();
        // Left at once: zoom back, panel going, mode off; the painting forgotten.
        EXPECT_EQ(zoom->ZoomInt(), 0);
        EXPECT_FALSE(rating->InRatingMode());
        EXPECT_EQ(rating->Phase(), RatingPhase::GlidingOut);
        EXPECT_EQ(rating->CurrentCanvas(), nullptr);
        Frames(RatingTest::GLIDE_FRAMES);
        EXPECT_FALSE(hung) << "the painting is destroyed";
        EXPECT_EQ(exits, 1);
        EXPECT_FALSE(PanelShown());
        // Keys after the painting went reach nothing.
        Tap(Key::Escape);
        Tap(Key::C);
        Settle();
        // Comparing with a one-element list checks that the request went out exactly once, not
        // merely that it was sent.
        EXPECT_EQ(Sent(c.path), std::vector<std::string>{c.path});
        // The device still remembers the like.
        EXPECT_TRUE(game::LikedPaintingLog::AlreadyLiked(ratingtest::PAINTING_ID));
        // The object is gone, so the pointer is cleared by hand; this is what makes the next round
        // build a new canvas.
        canvas = nullptr;
    }
}

}  // namespace

TEST_F(RatingTest, ButtonLabelsFollowALanguageChosenAfterThePanelWasBuilt) {
    auto label = [](const engine::Ref<engine::Button>& b) {
        return b->transform()->Find("Label")->gameObject()->GetComponent<engine::TextLabel>()->text();
    };
    for (game::SupportedLanguage language : {game::SupportedLanguage::Japanese, game::SupportedLanguage::Spanish}) {
        SCOPED_TRACE(std::string(game::SupportedLanguageName(language)));
        // The panel already exists at this point, so its labels can match only if they are looked
        // up again. Running two languages in turn shows that the second change is followed as well
        // as the first.
        game::Localizer::LoadLanguage(language);
        EnterAndSettle();
        EXPECT_EQ(label(ui->likeButton), game::Localizer::GetText("like"));
        EXPECT_EQ(label(ui->showBackButton), game::Localizer::GetText("show_original"));
        EXPECT_EQ(Caption(), RatingUI::GetPaintedByString("bob", game::Localizer::GetText("edited_by")));
        ui->Exit();
        Frames(RatingTest::GLIDE_FRAMES);
    }
}

// ---- pictures ----

namespace {

// The context is made on the first call and kept for later ones by the static. When it can't be
// made the pointer is null, and the caller must check for that before drawing.
engine::RenderSystem* Graphics() {
    static std::unique_ptr<engine::RenderSystem> rs = [] {
        std::string error;
        return engine::RenderSystem::CreateSurfaceless(1920, 1080, &error);
    }();
    return rs.get();
}

}  // namespace

// In front of a finished painting, wide and upright, in two scripts: the bar stays on
// the screen and below the painting, and keeps its buttons touch-sized. The pictures are
// left in <build>/rating-ui-output/.
TEST_F(RatingTest, BarSitsUnderThePaintingOnWideAndUprightScreens) {
    engine::RenderSystem* graphics = Graphics();
    // A machine without a GL context skips the test instead of failing it, as the layout can't be
    // rendered there.
    if (!graphics) GTEST_SKIP() << "no GL context";
    engine::UIRenderer::Install();
    camera->gameObject()->tag = "MainCamera";
    camera->clearFlags = engine::CameraClearFlags::SolidColor;
    camera->backgroundColor = engine::UIStyle::PAPER;
    canvas->SetPaintingStatus(PaintingStatus::Complete);
    struct Shot {
        const char* name;
        int w, h;
        game::SupportedLanguage language;
    } shots[] = {
        {"rating-wide-en", 1920, 1080, game::SupportedLanguage::English},
        {"rating-wide-ja", 1920, 1080, game::SupportedLanguage::Japanese},
        {"rating-tall-en", 1080, 2340, game::SupportedLanguage::English},
        {"rating-tall-pt", 1080, 2340, game::SupportedLanguage::BrazilianPortuguese},
    };
    for (const Shot& s : shots) {
        SCOPED_TRACE(s.name);
        game::Localizer::LoadLanguage(s.language);
        // A fresh panel is built for each shot after its language is loaded, and the rating mode
        // is pointed at it; otherwise entering would still drive the previous panel.
        ui = game::RatingUI::Build(rating, zoom);
        rating->ratingUI = engine::Ref<game::RatingUI>(ui);
        // Rendering, canvas layout and input each keep their own screen size, so all three are set
        // to the same values for every shot.
        graphics->SetScreenSize(s.w, s.h);
        engine::Canvas::SetScreenSize({s.w, s.h});
        engine::Input::SetScreenSize(s.w, s.h);
        // The field of view the game widens for narrow screens.
        camera->fieldOfView = 60 * game::AspectRatioEnforcer::ComputeFOVAdjust(s.w, s.h);
        EnterAndSettle();
        graphics->Render();
        auto image = graphics->CaptureScreen();
        ASSERT_NE(image, nullptr);
        rendertest::SaveOutputPng(*image, "rating-ui-output", s.name);

        // Canvas units up from the bottom edge, against the painting's lower edge.
        const engine::Vector2 canvasSize = ui->canvasT->size();
        const engine::RectTransform& bar = *ui->barPanel;
        const float scale = bar.transform()->localScale().x;
        // Taken from the bottom edge: a gap of 24 units plus the bar's height after scaling. A bar
        // 100 units high at scale 0.5 would end at 24 + 50 = 74.
        const float barTop = 24 + bar.sizeDelta.y * scale;
        const engine::Transform& surface = *canvas->canvasT;
        // The point (0, -0.5, 0) is the middle of the surface's lower edge. Its viewport height
        // runs from 0 at the bottom to 1 at the top, so multiplying by the canvas height gives the
        // same units as barTop: 0.3 on a canvas 1080 high is 324.
        const float paintingBottom =
            camera->WorldToViewportPoint(surface.TransformPoint({0, -0.5f, 0})).y * canvasSize.y;
        EXPECT_LT(barTop, paintingBottom);
        EXPECT_LE(bar.sizeDelta.x * scale, canvasSize.x);
        // Measured after scaling, so shrinking the bar to fit a narrow screen can't take the
        // button under 88 units.
        EXPECT_GE(ui->exitButton->GetComponent<engine::RectTransform>()->sizeDelta.y * scale, 88.0f);

        ui->Exit();
        Frames(RatingTest::GLIDE_FRAMES);
        // The old panel is destroyed at once, after its glide-out has ended, so it can't appear in
        // the next shot's picture.
        engine::Object::DestroyImmediate(ui->canvasT->gameObject());
    }
}
