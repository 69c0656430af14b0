// The player's screen: the prompt on desktops and touch devices, the touch-only buttons,
// and the send-to-easel panel's checks (blank input, ids out of form, links, paintings not
// found, the player's own, the seven-day limit to the millisecond) and its reply, which
// reaches the easel only while there is one.
#include "game/accounts/player_ui.h"

#include <gtest/gtest.h>

#include "engine/core/scene_manager.h"
#include "game/gallery/easel_painting_canvas.h"
#include "game/player/interactable_object.h"
#include "tests/game/accounts/kiosk_fixture.h"

namespace {

using game::LoginManager;
using game::PlayerUI;
using kiosktest::KioskTest;
using kiosktest::PAINTING_ID;
using nettest::Reply;

// The age cases below are built from the panel's own constant, so they stay on the edge of its
// limit.
constexpr int64_t DAY = PlayerUI::MILLISECONDS_IN_DAY;

// The smallest object the prompt can name: it can be used from any side, and its verb "ride" is
// the word the expected prompts end in.
struct Thing : game::InteractableObject {
    std::string InteractVerb() const override { return "ride"; }
    bool Interactable() const override { return true; }
    bool MustBeFacing() const override { return false; }
};

// A successful lookup answer, the painting's record as JSON. Only the id and creation time are
// set, the two things the cases vary.
Reply Piece(int64_t created, const std::string& id = PAINTING_ID) {
    protocol::FileData f;
    f.id = id;
    f.created = created;
    return Reply{200, protocol::ToJsonText(f)};
}

class PlayerUITest : public KioskTest {
protected:
    void SetUp() override {
        KioskTest::SetUp();
        // The easel reference is static and would carry over from one test to the next, so each
        // test starts with no easel named.
        game::EaselPaintingCanvas::instance.Reset();
    }
    // Each call builds another screen in the active scene; earlier ones are left standing.
    PlayerUI* MakeHud() { return PlayerUI::Build(engine::SceneManager::GetActiveScene()); }
    // Types `text`, presses send and waits for whatever the server has to say.
    void Send(PlayerUI& hud, const std::string& text) {
        // The text is set in one go, not typed key by key, and the button is pressed directly, so
        // no camera or pointer is involved.
        hud.sendToEaselField->SetText(text);
        hud.sendToEaselButton->Press();
        Settle();
    }
};

TEST_F(PlayerUITest, ThePromptNamesTheVerbAndTheTouchButtonsShowOnlyOnTouchDevices) {
    PlayerUI* hud = MakeHud();
    Thing* thing = engine::GameObject::Create("Horse")->AddComponent<Thing>();
    EXPECT_EQ(hud->PromptShown(), "");
    hud->RefreshForObject(thing);
    EXPECT_EQ(hud->PromptShown(), "Press E to ride");
    hud->RefreshForObject(nullptr);
    EXPECT_EQ(hud->PromptShown(), "");
    EXPECT_FALSE(hud->interactButton->gameObject()->activeSelf());
    EXPECT_FALSE(hud->settingsButton->gameObject()->activeSelf());

    // The mode is switched before a second screen is built, so this covers a screen made on a
    // touch device, not a switch under one already showing.
    engine::Input::SetTouchMode(true);
    PlayerUI* touch = MakeHud();
    touch->RefreshForObject(thing);
    EXPECT_EQ(touch->PromptShown(), "Tap to ride");
    EXPECT_TRUE(touch->interactButton->gameObject()->activeSelf());
    EXPECT_TRUE(touch->settingsButton->gameObject()->activeSelf());
    engine::Input::SetTouchMode(false);
}

TEST_F(PlayerUITest, TheSendToEaselChecks) {
    LoginManager::LogIn(kiosktest::User("ann"));
    protocol::FileData mine;
    mine.id = "7_1700000000_2";
    // The painting counts as the player's own because its id is in the logged-in record's list, so
    // the log-in has to come first. The "own painting" case types this same id.
    LoginManager::UserRecord()->myPieces = {mine};
    PlayerUI* hud = MakeHud();
    int exits = 0;
    hud->OpenSendToEaselUI([&] { ++exits; });
    ASSERT_TRUE(hud->SendToEaselOpen());

    const std::string link = "https://overpaint.example/view/" + std::string(PAINTING_ID);
    // The rejected inputs are paired with a good reply, so only the check on the typed text can
    // stop them. For the age limit, a painting created at NOW - 7 * DAY - 1 is 7 * DAY + 1 old and
    // refused, while one created a millisecond later is exactly 7 * DAY old and opens the chooser.
    const struct {
        const char* name;
        std::string typed;
        Reply reply;
        const char* asked;   // the lookup sent, or nullptr for none
        const char* error;   // the text shown, "" for none
        bool chooserOpens;
    } cases[] = {
        {"blank", "   ", Piece(kiosktest::NOW), nullptr, "", false},
        {"not an id", "../users/x", Piece(kiosktest::NOW), nullptr, "painting_not_found", false},
        {"an id with a query", "4242_1_2?x=1", Piece(kiosktest::NOW), nullptr, "painting_not_found", false},
        {"unknown", PAINTING_ID, Reply{200, "false"}, "piece/id/4242_1700000000_2", "painting_not_found", false},
        {"lookup failed", PAINTING_ID, Reply{500, "down"}, "piece/id/4242_1700000000_2", "painting_not_found", false},
        {"own painting", "7_1700000000_2", Piece(kiosktest::NOW, "7_1700000000_2"), "piece/id/7_1700000000_2",
         "you_painted_before", false},
        {"seven days and a millisecond", PAINTING_ID, Piece(kiosktest::NOW - 7 * DAY - 1), "piece/id/4242_1700000000_2",
         "painting_too_old", false},
        {"exactly seven days", PAINTING_ID, Piece(kiosktest::NOW - 7 * DAY), "piece/id/4242_1700000000_2", "", true},
        {"a link", link, Piece(kiosktest::NOW - DAY), "piece/id/4242_1700000000_2", "", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one panel, so the chooser and the error text left by the previous case
        // are cleared first. Cancelling closes only the chooser; the panel itself stays open.
        hud->sendToEaselModal->OnCancelClicked();
        hud->sendToEaselErrorText->SetText("");
        Route("piece/id/", c.reply);
        // The server's request list keeps growing across the cases. Its length before sending is
        // also the index of the first new request, which is how the lookup is picked out below.
        const size_t before = server.ApiRequests().size();
        Send(*hud, c.typed);
        const std::vector<std::string> asked = Asked();
        if (c.asked) {
            ASSERT_GT(asked.size(), before);
            EXPECT_EQ(asked[before], c.asked);
        } else {
            EXPECT_EQ(asked.size(), before);
        }
        // An empty key means no error is expected, so it is compared with empty text and not
        // looked up in the language table.
        EXPECT_EQ(hud->SendToEaselError(), *c.error ? game::Localizer::GetText(c.error) : "");
        EXPECT_EQ(hud->sendToEaselModal->IsOpen(), c.chooserOpens);
        EXPECT_TRUE(hud->SendToEaselOpen());
    }
    // Neither a refusal nor an opened chooser hands control back; that happens once a slot is
    // chosen.
    EXPECT_EQ(exits, 0);
    EXPECT_TRUE(PlayerUI::TooOld(0, 7 * DAY + 1));
    EXPECT_FALSE(PlayerUI::TooOld(0, 7 * DAY));
}

// The fixture logs out in its set-up and nobody logs in here. The lookup still goes out and finds
// a painting, but the answer shows neither an error nor the chooser.
TEST_F(PlayerUITest, FoundWhileNobodyIsLoggedInDoesNothing) {
    PlayerUI* hud = MakeHud();
    hud->OpenSendToEaselUI(nullptr);
    Route("piece/id/", Piece(kiosktest::NOW));
    Send(*hud, PAINTING_ID);
    EXPECT_EQ(CountAsked("piece/id/"), 1u);
    EXPECT_EQ(hud->SendToEaselError(), "");
    EXPECT_FALSE(hud->sendToEaselModal->IsOpen());
}

TEST_F(PlayerUITest, TheChosenSlotTakesThePaintingEvenWithoutAnEasel) {
    const struct {
        const char* name;
        bool staleEasel;  // an easel that was destroyed (a scene change) is still named
        bool hudGone;     // the screen went away before the answer
    } cases[] = {{"no easel in this scene", false, false}, {"easel destroyed", true, false}, {"screen gone", false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LoginManager::LogIn(kiosktest::User("ann"));
        if (c.staleEasel) {
            engine::GameObject* easelGo = engine::GameObject::Create("Old Easel");
            easelGo->SetActive(false);
            game::EaselPaintingCanvas::instance =
                engine::Ref<game::EaselPaintingCanvas>(easelGo->AddComponent<game::EaselPaintingCanvas>());
            // The reference was set by hand just above, so the later answer meets an easel whose
            // object is already gone.
            engine::Object::DestroyImmediate(easelGo);
        }
        PlayerUI* hud = MakeHud();
        int exits = 0;
        hud->OpenSendToEaselUI([&] { ++exits; });
        Route("piece/id/", Piece(kiosktest::NOW));
        Route("upload/sendtodraft/", Reply{200, "https://images.example/draft-2.png"});
        // Only the send is held; the lookup under "piece/id/" is answered as usual, so the chooser
        // can open. The hold ends by itself after about 4 seconds (400 waits of 10 ms), so the
        // steps up to Release() must be quick.
        Hold("upload/sendtodraft/");
        const std::string sendPath = std::string("upload/sendtodraft/") + kiosktest::USER_ID + "/" + PAINTING_ID + "/2";
        // One server serves all three rounds and keeps their requests, so the send is counted
        // against this starting number.
        const size_t sent = CountAsked(sendPath);
        Send(*hud, PAINTING_ID);
        ASSERT_TRUE(hud->sendToEaselModal->IsOpen());
        // The slot number is the last part of the path sent, and the index of the draft checked
        // below.
        hud->sendToEaselModal->OnSlotClicked(2);
        // The panel closes at once and the player gets control back.
        EXPECT_FALSE(hud->SendToEaselOpen());
        EXPECT_EQ(exits, 1);
        // The screen is destroyed while its request is still unanswered, so the reply must reach
        // the stored drafts without it.
        if (c.hudGone) engine::Object::DestroyImmediate(hud->gameObject());
        Release();
        // The wait watches the login store, not the screen, because in the last case there is no
        // screen left to ask.
        RunUntil([&] { return LoginManager::GetDraftPaintingURL(2) == "https://images.example/draft-2.png"; });
        EXPECT_EQ(LoginManager::GetDraftPaintingID(2), PAINTING_ID);
        EXPECT_EQ(CountAsked(sendPath), sent + 1);
        Settle();
        LoginManager::LogOut();
    }
}

}  // namespace
