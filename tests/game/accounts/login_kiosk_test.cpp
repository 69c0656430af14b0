// The kiosk's page flow against the fake server: logging in and out, signing up, the
// account page and the feed with its badge and its one checked-feed report per user, the
// stored login restored at start, the answers that fail (refused, too many attempts, no
// answer at all), the camera's glide and the keyboard at the screen.
#include "game/accounts/login_kiosk.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/preferences.h"
#include "engine/math/mathf.h"
#include "engine/ui/event_system.h"
#include "game/accounts/is_user_activate.h"
#include "game/settings/text_field_localizer.h"
#include "tests/support/fake_platform_hooks.h"
#include "tests/game/accounts/kiosk_fixture.h"

namespace {

using engine::Key;
using game::LoginKiosk;
using game::LoginManager;
using game::Localizer;
using kiosktest::KioskTest;
using kiosktest::User;
using nettest::Reply;

class LoginKioskTest : public KioskTest {
protected:
    void SetUp() override {
        KioskTest::SetUp();
        Route("users/logout", Reply{200, "true"});
        Route("users/checkedfeed/", Reply{200, "true"});
    }
    void LogInAs(LoginKiosk& k, const protocol::UserRecord& record, const std::string& email = "ann@example.com") {
        Route("users/login", kiosktest::Json(record));
        k.GoToLogInPage();
        k.loginScreen->emailField->SetText(email);
        k.loginScreen->passwordField->SetText("secret");
        Click(k.loginScreen->loginButton);
        RunUntil([&] { return PageShown(k) == "account"; });
    }
    std::string Error(const game::AccountPage& page) const { return page.errorText->text(); }
};

TEST_F(LoginKioskTest, LogInSignUpLogOutAndTheFeedAndBack) {
    LoginKiosk* k = MakeKiosk();
    EXPECT_EQ(PageShown(*k), "login");
    EXPECT_FALSE(k->loginScreen->steamLoginGroup->activeSelf()) << "platform login is not offered";

    // Log in: the record goes to the session store and the account page names the user.
    protocol::UserRecord ann = User("ann");
    LogInAs(*k, ann);
    EXPECT_TRUE(LoginManager::IsLoggedIn());
    EXPECT_EQ(LoginManager::CurrentID(), kiosktest::USER_ID);
    EXPECT_EQ(k->loggedInScreen->usernameText->text(), "ann");
    const std::vector<nettest::Request> requests = server.ApiRequests();
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests.back().body, "email=ann%40example.com&password=secret");

    // The feed and back.
    Click(k->enterFeedButton);
    EXPECT_EQ(PageShown(*k), "feed");
    Click(k->exitFeedButton);
    EXPECT_EQ(PageShown(*k), "account");

    // Log out: the session ends here and on the server, and the log-in page comes back.
    Click(k->logOutButton);
    EXPECT_EQ(PageShown(*k), "login");
    EXPECT_FALSE(LoginManager::IsLoggedIn());
    EXPECT_EQ(LoginManager::Username(), "");
    RunUntil([&] { return CountAsked("users/logout") == 1; });

    // Sign up from the log-in page; its back button returns.
    Click(k->signUpButton);
    EXPECT_EQ(PageShown(*k), "signup");
    Click(k->signUpCancelButton);
    EXPECT_EQ(PageShown(*k), "login");
    Click(k->signUpButton);
    game::SignUpScreen& s = *k->signUpScreen;
    s.usernameField->SetText("Bob Ray");
    s.emailField->SetText("bob@example.com");
    s.passwordField->SetText("Pass Word!");
    s.passwordConfirmField->SetText("Pass Word!");
    EXPECT_EQ(s.usernameField->text(), "obay") << "the name is cleaned as typed";
    EXPECT_EQ(s.passwordField->text(), "Pass Word!") << "a password is taken as typed";
    Route("users/signup", kiosktest::Json(User("obay", "u999")));
    Click(s.signUpButton);
    RunUntil([&] { return PageShown(*k) == "account"; });
    EXPECT_EQ(LoginManager::Username(), "obay");
    EXPECT_EQ(server.ApiRequests().back().body, "username=obay&email=bob%40example.com&password=Pass+Word%21");

    // The platform sign-up page is a screen only: its request sends nothing.
    k->GoToSteamSignUpPage();
    EXPECT_EQ(PageShown(*k), "platform");
    const size_t before = server.ApiRequests().size();
    Click(k->steamSignUpScreen->signUpButton);
    Settle();
    EXPECT_EQ(server.ApiRequests().size(), before);
    EXPECT_EQ(PageShown(*k), "platform");
    Click(k->steamSignUpCancelButton);
    EXPECT_EQ(PageShown(*k), "login");
}

TEST_F(LoginKioskTest, PasswordFieldsAreMaskedAndNamesShowAsPlainText) {
    LoginKiosk* k = MakeKiosk();
    for (engine::InputField* f : {k->loginScreen->passwordField.Get()}) {
        f->SetText("abc");
        EXPECT_EQ(f->contentType, engine::InputField::ContentType::Password);
        EXPECT_EQ(f->DisplayText().find("abc"), std::string::npos);
    }
    k->GoToSignUpPage();
    for (engine::InputField* f : {k->signUpScreen->passwordField.Get(), k->signUpScreen->passwordConfirmField.Get()}) {
        f->SetText("abc");
        EXPECT_EQ(f->DisplayText().find("abc"), std::string::npos);
    }
    // A name or server message with markup in it reads as written.
    LogInAs(*k, User("<b>ann</b>"));
    EXPECT_FALSE(k->loggedInScreen->usernameText->richText);
    EXPECT_EQ(k->loggedInScreen->usernameText->text(), "<b>ann</b>");
    EXPECT_FALSE(k->loginScreen->errorText->richText);
    EXPECT_FALSE(k->signUpScreen->errorText->richText);
    // The user's own page on the web site, the name as one escaped segment.
    Click(k->loggedInScreen->myPaintingsButton);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_NE(opened[0].find("user/%3Cb%3Eann%3C%2Fb%3E"), std::string::npos) << opened[0];
}

TEST_F(LoginKioskTest, TheBadgeCountsNewEntriesAndTheFeedIsReportedCheckedOncePerUser) {
    LoginKiosk* k = MakeKiosk();
    protocol::UserRecord ann = User("ann", "uann0000001");
    ann.lastCheckedFeed = 15;
    for (int64_t d : {10, 20, 30}) {
        protocol::FeedEntry e;
        e.date = d;
        e.pieceId = kiosktest::PAINTING_ID;
        ann.feed.push_back(e);
    }
    LogInAs(*k, ann);
    EXPECT_TRUE(k->enterFeedButton->gameObject()->activeSelf());
    EXPECT_TRUE(k->notificationCountCircle->activeSelf());
    EXPECT_EQ(k->notificationCountText->text(), "2");

    Click(k->enterFeedButton);
    EXPECT_FALSE(k->notificationCountCircle->activeSelf());
    EXPECT_EQ(LoginManager::LastCheckedFeed(), kiosktest::NOW) << "the check moves to now";
    // The page showed the entries newer than the previous check as new.
    ASSERT_EQ(k->feedScreen->Lines().size(), 3u);
    EXPECT_EQ(k->feedScreen->Lines()[2]->mainBackground->color.a, game::FeedEntryUI::OLD_ALPHA);
    EXPECT_EQ(k->feedScreen->Lines()[1]->mainBackground->color.a, 1.0f);
    Click(k->exitFeedButton);
    Click(k->enterFeedButton);
    Settle();
    EXPECT_EQ(CountAsked("users/checkedfeed/"), 1u) << "once per user";
    EXPECT_EQ(Asked().back(), "users/checkedfeed/uann0000001");

    // The next user to log in at this kiosk has their own feed reported.
    Click(k->exitFeedButton);
    Click(k->logOutButton);
    protocol::UserRecord bob = User("bob", "ubob0000001");
    protocol::FeedEntry e;
    e.date = 50;
    bob.feed = {e};
    LogInAs(*k, bob, "bob@example.com");
    EXPECT_TRUE(k->notificationCountCircle->activeSelf());
    EXPECT_EQ(k->notificationCountText->text(), "1");
    Click(k->enterFeedButton);
    Settle();
    EXPECT_EQ(CountAsked("users/checkedfeed/"), 2u);
    EXPECT_EQ(Asked().back(), "users/checkedfeed/ubob0000001");
    EXPECT_TRUE(k->FeedChecked("ubob0000001"));

    // A user with nothing new: no badge.
    Click(k->exitFeedButton);
    Click(k->logOutButton);
    LogInAs(*k, User("cy", "ucy00000001"));
    EXPECT_FALSE(k->notificationCountCircle->activeSelf());
    EXPECT_EQ(k->notificationCountText->text(), "0");
}

TEST_F(LoginKioskTest, AStoredLoginIsRestoredWithoutInput) {
    // With the record cached (a scene loaded again): no request at all.
    LoginManager::LogIn(User("ann"));
    {
        engine::LogCapture log;
        LoginKiosk* k = MakeKiosk(false);
        EXPECT_EQ(PageShown(*k), "account");
        EXPECT_EQ(k->loggedInScreen->usernameText->text(), "ann");
        Settle();
        EXPECT_EQ(CountAsked("users/byid/"), 0u);
        size_t lines = 0;
        for (const auto& entry : log.Entries()) lines += entry.message == "Logged in as ann";
        EXPECT_EQ(lines, 1u);
        engine::Object::DestroyImmediate(k->gameObject());
    }
    // Only the id stored (a new run): the kiosk asks the server for the record.
    LoginManager::ClearUserRecord();
    Route("users/byid/", kiosktest::Json(User("ann")));
    engine::LogCapture log;
    LoginKiosk* k = MakeKiosk(false);
    RunUntil([&] { return PageShown(*k) == "account"; });
    EXPECT_EQ(Asked().back(), std::string("users/byid/") + kiosktest::USER_ID);
    ASSERT_TRUE(LoginManager::HasUserData());
    size_t lines = 0;
    for (const auto& entry : log.Entries()) lines += entry.message == "Logged in as ann";
    EXPECT_EQ(lines, 1u);
}

TEST_F(LoginKioskTest, OnlyTheServersWordThatTheUserIsGoneForgetsTheStoredLogin) {
    const struct {
        const char* name;
        Reply reply;
        bool kept;
    } cases[] = {
        {"server error", Reply{500, "down"}, true},
        {"refused", Reply{403, "wrong user"}, true},
        {"no such user", Reply{200, "false"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LoginManager::LogIn(User("ann"));
        LoginManager::ClearUserRecord();
        Route("users/byid/", c.reply);
        const size_t asked = CountAsked("users/byid/");
        LoginKiosk* k = MakeKiosk(false);
        RunUntil([&] { return CountAsked("users/byid/") > asked; });
        Settle();
        EXPECT_EQ(PageShown(*k), "login");
        EXPECT_EQ(LoginManager::IsLoggedIn(), c.kept);
        if (c.kept) {
            // The next visit asks again, and a good answer then logs the user in.
            Route("users/byid/", kiosktest::Json(User("ann")));
            engine::Transform* cam = engine::GameObject::Create("Camera")->transform();
            k->Enter(*cam, [] {});
            RunUntil([&] { return PageShown(*k) == "account"; });
        }
        engine::Object::DestroyImmediate(k->gameObject());
        LoginManager::LogOut();
    }
}

TEST_F(LoginKioskTest, RefusedLoginsSayWhyAndMismatchedPasswordsStayHere) {
    LoginKiosk* k = MakeKiosk();
    game::LoginScreen& login = *k->loginScreen;
    login.emailField->SetText("ann@example.com");
    login.passwordField->SetText("wrong");
    Route("users/login", Reply{400, "bad credentials"});
    Click(login.loginButton);
    RunUntil([&] { return !Error(login).empty(); });
    EXPECT_EQ(Error(login), "unrecognized email/password");
    EXPECT_EQ(login.errorText->color.a, 1.0f);
    EXPECT_EQ(login.errorText->color.r, 1.0f);
    // Red for 3.75 s, then faded out over 0.75 s; the text stays.
    Step(0.1, 35);
    EXPECT_EQ(login.errorText->color.a, 1.0f);
    Step(0.1, 15);
    EXPECT_LT(login.errorText->color.a, 0.05f);
    EXPECT_EQ(Error(login), "unrecognized email/password");
    EXPECT_EQ(PageShown(*k), "login");

    // Enter in the password field tries again.
    const size_t tries = CountAsked("users/login");
    login.passwordField->onSubmit.Invoke("wrong");
    RunUntil([&] { return CountAsked("users/login") == tries + 1 && login.loginButton->interactable; });

    // Sign-up: passwords that differ never reach the server; the server's reason is shown as it stands.
    k->GoToSignUpPage();
    game::SignUpScreen& s = *k->signUpScreen;
    s.usernameField->SetText("ann");
    s.emailField->SetText("ann@example.com");
    s.passwordField->SetText("one");
    s.passwordConfirmField->SetText("One");
    const size_t before = CountAsked("users/signup");
    Click(s.signUpButton);
    Settle();
    EXPECT_EQ(Error(s), "passwords don't match");
    EXPECT_EQ(CountAsked("users/signup"), before);
    s.passwordConfirmField->SetText("one");
    Route("users/signup", Reply{400, "username <i>taken</i>"});
    s.passwordConfirmField->onSubmit.Invoke("one");
    RunUntil([&] { return CountAsked("users/signup") == before + 1 && s.signUpButton->interactable; });
    EXPECT_EQ(Error(s), "username <i>taken</i>");
    EXPECT_EQ(PageShown(*k), "signup");
}

TEST_F(LoginKioskTest, TooManyAttemptsSayWhenToTryAgainInEveryLanguage) {
    // Through the server: the lock-out's Retry-After reaches the page.
    LoginKiosk* k = MakeKiosk();
    game::LoginScreen& login = *k->loginScreen;
    Reply locked{429, "too many failed logins, try again later"};
    locked.headers.emplace_back("Retry-After", "45");
    Route("users/login", locked);
    Click(login.loginButton);
    RunUntil([&] { return !Error(login).empty(); });
    EXPECT_EQ(Error(login), "Too many attempts. Try again in 45 seconds.");
    EXPECT_TRUE(login.loginButton->interactable);
    // Seconds up to two minutes, then whole minutes rounded up; every language says it
    // with the number in place.
    const struct {
        int retryAfter;
        const char* key;
        const char* number;
    } waits[] = {{45, "too_many_attempts_seconds", "45"}, {0, "too_many_attempts_seconds", "60"},
                 {119, "too_many_attempts_seconds", "119"}, {121, "too_many_attempts_minutes", "3"},
                 {900, "too_many_attempts_minutes", "15"}};
    for (game::SupportedLanguage language : game::ALL_SUPPORTED_LANGUAGES) {
        Localizer::LoadLanguage(language);
        for (const auto& w : waits) {
            SCOPED_TRACE(std::to_string(static_cast<int>(language)) + " " + std::to_string(w.retryAfter));
            engine::Error error = engine::Error::Make(engine::ErrorKind::Refused, "too many", 429);
            error.retryAfterSeconds = w.retryAfter;
            const std::string text = game::AccountPage::FailureText(error);
            EXPECT_EQ(text, Localizer::GetText(w.key, w.number));
            EXPECT_NE(text.find(w.number), std::string::npos);
            EXPECT_EQ(text.find("{0}"), std::string::npos);
        }
        EXPECT_FALSE(Localizer::GetText("no_connection").empty());
        EXPECT_EQ(game::AccountPage::FailureText(engine::Error::Make(engine::ErrorKind::Unreachable, "down")),
                  Localizer::GetText("no_connection"));
        EXPECT_EQ(game::AccountPage::FailureText(engine::Error::Make(engine::ErrorKind::Refused, "x", 500)), "");
    }
    Localizer::LoadLanguage(game::SupportedLanguage::English);
}

TEST_F(LoginKioskTest, AServerThatDoesNotAnswerLeavesThePageUsable) {
    LoginKiosk* k = MakeKiosk();
    game::LoginScreen& login = *k->loginScreen;
    login.emailField->SetText("ann@example.com");
    login.passwordField->SetText("secret");
    Route("users/login", kiosktest::Json(User("ann")));
    Hold("users/login");
    Click(login.loginButton);
    EXPECT_FALSE(login.loginButton->interactable) << "no second request while one is in flight";
    EXPECT_TRUE(login.RequestInFlight());
    Click(login.loginButton);
    login.TryLogIn();
    // Past the wait for an answer (game time; the server still holds the request).
    Step(0.1, static_cast<int>(game::AccountPage::NO_ANSWER_SECONDS * 10) + 10);
    EXPECT_EQ(Error(login), Localizer::GetText("no_connection"));
    EXPECT_TRUE(login.loginButton->interactable);
    EXPECT_FALSE(login.RequestInFlight());
    EXPECT_EQ(PageShown(*k), "login");
    // The late answer still logs the player in; only one request went out.
    Release();
    RunUntil([&] { return PageShown(*k) == "account"; });
    EXPECT_EQ(CountAsked("users/login"), 1u);

    // The same for signing up, and a refused answer gives the button back at once.
    Click(k->logOutButton);
    k->GoToSignUpPage();
    game::SignUpScreen& s = *k->signUpScreen;
    s.passwordField->SetText("x");
    s.passwordConfirmField->SetText("x");
    Route("users/signup", Reply{400, "email taken"});
    Click(s.signUpButton);
    EXPECT_FALSE(s.signUpButton->interactable);
    RunUntil([&] { return s.signUpButton->interactable; });
    EXPECT_EQ(Error(s), "email taken");
}

TEST_F(LoginKioskTest, ANetworkFailureSaysThereIsNoConnection) {
    LoginKiosk* k = MakeKiosk();
    // Nothing listens on the server's port any more.
    game::NetSettings::UseServer("http://127.0.0.1:1/");
    Click(k->loginScreen->loginButton);
    RunUntil([&] { return !Error(*k->loginScreen).empty(); }, 6000);
    EXPECT_EQ(Error(*k->loginScreen), Localizer::GetText("no_connection"));
    EXPECT_TRUE(k->loginScreen->loginButton->interactable);
}

TEST_F(LoginKioskTest, TheCameraGlidesToTheScreenAndBackAndTheKeyboardWorksThere) {
    LoginKiosk* k = MakeKiosk(false);
    k->transform()->SetPosition({3, 0, 2});
    engine::Transform* cam = engine::GameObject::Create("Camera")->transform();
    const engine::Vector3 home{0, 1.6f, -4};
    cam->SetPosition(home);
    int exits = 0;
    k->Enter(*cam, [&] { ++exits; });
    EXPECT_FALSE(k->AtScreen()) << "the screen takes input only once the camera is there";
    Step(0.1, 12);
    ASSERT_TRUE(k->AtScreen());
    const engine::Vector3 screen = k->screenT->position();
    const engine::Vector3 expected = screen - k->screenT->forward() * LoginKiosk::SCREEN_DISTANCE;
    EXPECT_LT((cam->position() - expected).Magnitude(), 1e-3f);
    EXPECT_GT(engine::Vector3::Dot(cam->forward(), k->screenT->forward()), 0.999f);

    // The first field is ready for typing; Tab walks down the column, Shift+Tab back up.
    engine::EventSystem* events = engine::EventSystem::current();
    ASSERT_NE(events, nullptr);
    EXPECT_EQ(events->currentSelectedGameObject(), k->loginScreen->emailField->gameObject());
    Press(Key::Tab);
    EXPECT_EQ(events->currentSelectedGameObject(), k->loginScreen->passwordField->gameObject());
    Press(Key::Tab);
    EXPECT_EQ(events->currentSelectedGameObject(), k->loginScreen->loginButton->gameObject());
    engine::Input::Queue(engine::InputEvent::KeyDown(Key::LeftShift));
    Step();
    Press(Key::Tab);
    engine::Input::Queue(engine::InputEvent::KeyUp(Key::LeftShift));
    Step();
    EXPECT_EQ(events->currentSelectedGameObject(), k->loginScreen->passwordField->gameObject());

    // Cancel steps back: input stops at once, the camera glides home, then the player
    // gets control back.
    Press(Key::Escape);
    EXPECT_FALSE(k->AtScreen());
    EXPECT_EQ(events->currentSelectedGameObject(), nullptr) << "the walking keys are the player's again";
    EXPECT_EQ(exits, 0);
    Step(0.1, 12);
    EXPECT_EQ(exits, 1);
    EXPECT_LT((cam->position() - home).Magnitude(), 1e-3f);
    // The exit button does the same.
    k->Enter(*cam, [&] { ++exits; });
    Step(0.1, 12);
    Click(k->exitButton);
    Step(0.1, 12);
    EXPECT_EQ(exits, 2);
    EXPECT_EQ(k->InteractVerb(), "use");
}

// A view narrower than the screen (a phone held upright) stands back until the form's
// column fits across it; a desktop's wide view keeps the usual distance.
TEST(LoginKioskView, TheFormFitsAcrossEveryView) {
    struct Case {
        const char* name;
        float aspect, fov;
    };
    const Case cases[] = {{"desktop 16:9", 16.0f / 9, 60}, {"square", 1, 60},
                          {"phone upright", 390.0f / 844, 60}, {"phone upright, wide lens", 390.0f / 844, 90}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const float d = LoginKiosk::ScreenDistanceFor(c.aspect, c.fov);
        EXPECT_GE(d, LoginKiosk::SCREEN_DISTANCE);
        const float across = 2 * d * std::tan(c.fov * 0.5f * engine::Mathf::Deg2Rad) * c.aspect;
        const float form = LoginKiosk::FORM_WIDTH * LoginKiosk::SCREEN_SCALE;
        EXPECT_GE(across, form * 0.999f) << "the form fits";
        if (d > LoginKiosk::SCREEN_DISTANCE) {
            EXPECT_NEAR(across, form, 1e-3f) << "and no farther than needed";
        }
    }
    EXPECT_EQ(LoginKiosk::ScreenDistanceFor(16.0f / 9, 60), LoginKiosk::SCREEN_DISTANCE);
    EXPECT_EQ(LoginKiosk::ScreenDistanceFor(0, 60), LoginKiosk::SCREEN_DISTANCE) << "no view yet";
}

// On a phone the on-screen keyboard is the only keyboard: each field asks for the right
// one (a password masked), and its return key walks the form down to the last field,
// whose return sends it.
TEST_F(LoginKioskTest, AnOnScreenKeyboardWalksEachForm) {
    LoginKiosk* k = MakeKiosk(false);
    engine::Transform* cam = engine::GameObject::Create("Camera")->transform();
    k->Enter(*cam, [] {});
    Step(0.1, 12);
    ASSERT_TRUE(k->AtScreen());
    engine::EventSystem* events = engine::EventSystem::current();
    ASSERT_NE(events, nullptr);
    struct Form {
        const char* name;
        std::function<void()> open;
        std::vector<engine::InputField*> fields;
        std::vector<std::string> keyboards;
        const char* asked;
    };
    game::LoginScreen& login = *k->loginScreen;
    game::SignUpScreen& signUp = *k->signUpScreen;
    Route("users/login", Reply{400, "bad credentials"});
    Route("users/signup", Reply{400, "taken"});
    const Form forms[] = {
        {"log in", [&] { k->GoToLogInPage(); }, {login.emailField.Get(), login.passwordField.Get()},
         {"text input start next", "text input start masked go"}, "users/login"},
        {"sign up", [&] { k->GoToSignUpPage(); },
         {signUp.usernameField.Get(), signUp.emailField.Get(), signUp.passwordField.Get(), signUp.passwordConfirmField.Get()},
         {"text input start next", "text input start next", "text input start masked next", "text input start masked go"},
         "users/signup"},
    };
    for (const Form& form : forms) {
        SCOPED_TRACE(form.name);
        form.open();
        Settle();
        events->SetSelectedGameObject(nullptr);
        testsupport::FakePlatformHooks platform;
        events->SetSelectedGameObject(form.fields[0]->gameObject());
        const size_t asked = CountAsked(form.asked);
        for (size_t i = 0; i < form.fields.size(); ++i) {
            ASSERT_EQ(events->currentSelectedGameObject(), form.fields[i]->gameObject()) << "field " << i;
            std::vector<std::string> starts;
            for (const std::string& call : platform.Take())
                if (call.rfind("text input start", 0) == 0) starts.push_back(call);
            EXPECT_EQ(starts, std::vector<std::string>{form.keyboards[i]}) << "field " << i;
            engine::Input::Queue(engine::InputEvent::Text("a"));
            Press(Key::Enter);
        }
        RunUntil([&] { return CountAsked(form.asked) == asked + 1; });
    }
}

TEST_F(LoginKioskTest, EveryTextOnTheScreenFollowsTheLanguage) {
    LoginKiosk* k = MakeKiosk();
    // Each page in each language: every text shown is the language's own.
    std::vector<game::TextFieldLocalizer*> texts =
        k->gameObject()->GetComponentsInChildren<game::TextFieldLocalizer>(true);
    const std::vector<void (LoginKiosk::*)()> pages = {&LoginKiosk::GoToLogInPage, &LoginKiosk::GoToSignUpPage,
                                                       &LoginKiosk::GoToSteamSignUpPage, &LoginKiosk::GoToLoggedInPage,
                                                       &LoginKiosk::GoToFeedPage};
    for (game::SupportedLanguage language : game::ALL_SUPPORTED_LANGUAGES) {
        Localizer::LoadLanguage(language);
        SCOPED_TRACE(static_cast<int>(language));
        size_t seen = 0;
        for (auto page : pages) {
            (k->*page)();
            for (game::TextFieldLocalizer* t : texts) {
                if (!t->textField->gameObject()->activeInHierarchy()) continue;
                ++seen;
                EXPECT_FALSE(t->textField->text().empty()) << t->locKey;
                EXPECT_EQ(t->textField->text(), Localizer::GetText(t->locKey)) << t->locKey;
            }
        }
        EXPECT_GT(seen, 20u);
    }
    Localizer::LoadLanguage(game::SupportedLanguage::Spanish);
    auto label = [](const engine::Ref<engine::Button>& b) {
        return b->gameObject()->GetComponentInChildren<engine::TextLabel>(true)->text();
    };
    EXPECT_EQ(label(k->loginScreen->loginButton), "Iniciar sesión");
    EXPECT_EQ(label(k->exitButton), "Cerrar");
    k->GoToLoggedInPage();
    EXPECT_EQ(label(k->logOutButton), "Cerrar sesión");
    Localizer::LoadLanguage(game::SupportedLanguage::English);
}

TEST_F(LoginKioskTest, ListedUsersSeeTheirObjects) {
    engine::GameObject* go = engine::GameObject::Create("Moderator Tools");
    go->SetActive(false);
    go->AddComponent<game::IsUserActivate>()->usernames = {"ann", "Bob"};
    go->SetActive(true);
    EXPECT_FALSE(go->activeSelf()) << "nobody is logged in";
    const struct {
        const char* name;
        bool shown;
    } cases[] = {{"ann", true}, {"bob", false}, {"Bob", true}, {"cy", false}};
    for (const auto& c : cases) {
        LoginManager::LogIn(User(c.name));
        EXPECT_EQ(go->activeSelf(), c.shown) << c.name;
    }
    LoginManager::LogOut();
    EXPECT_FALSE(go->activeSelf());
}

}  // namespace
