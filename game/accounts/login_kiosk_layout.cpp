// The kiosk's screen: a paper panel of 1920 x 1080 canvas units with the exit button at
// the top right, and the five pages laid out as one centred column each (the feed page
// uses the full width). Every text comes from the localisation table; what a player or the
// server wrote is shown as plain text. Touch targets are at least 88 units high.
#include <string>

#include "engine/core/game_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_factory.h"
#include "engine/ui/ui_style.h"
#include "game/accounts/login_kiosk.h"
#include "game/settings/dark_mode_theme.h"
#include "game/settings/font_localizer.h"
#include "game/settings/localizer.h"
#include "game/settings/text_field_localizer.h"

namespace game {

using namespace engine;

namespace {

// The screen is read from a step or two away: rows and texts are larger than on a
// monitor's screen canvas.
constexpr float COLUMN_WIDTH = 960;
constexpr float ROW = UIStyle::TOUCH_TARGET + 2 * UIStyle::GRID;
constexpr float GAP = 2 * UIStyle::GRID;
constexpr float TEXT = 48;
constexpr float TITLE_WIDTH = 1600;  // titles run across the screen, clear of the exit button
constexpr float TITLE = 72;
constexpr float PAGE_TOP = -150;  // below the exit button's row
// A control that takes no input (the camera is away, or its request is in flight) is
// dimmed but stays opaque, so the screen still reads from across the hall.
constexpr Color DISABLED_TINT{0.8f, 0.8f, 0.8f, 1};

TextLabel* Localized(TextLabel* label, const std::string& key) {
    label->gameObject()->AddComponent<TextFieldLocalizer>(label, key);
    return label;
}

// A label the code fills in (errors, names, counts): plain text in the language's font.
TextLabel* Plain(TextLabel* label) {
    label->richText = false;
    label->gameObject()->AddComponent<FontLocalizer>(label);
    return label;
}

// Lays controls out top to bottom in a centred column of a page.
class Column {
public:
    Column(Transform* page, float top) : page(page), y(top) {}

    TextLabel* Title(const std::string& key) {
        TextLabel* t = UIFactory::CreateText(page, "Title", Localizer::GetText(key), {0.5f, 1}, {0, Next(96)},
                                             {TITLE_WIDTH, 96}, TITLE, TextAlignment::MiddleCenter);
        return Localized(t, key);
    }
    InputField* Field(const std::string& name, const std::string& placeholderKey, bool password = false) {
        InputField* f = UIFactory::CreateInputField(page, name, Localizer::GetText(placeholderKey), {0.5f, 1},
                                                    {0, Next(ROW)}, {COLUMN_WIDTH, ROW});
        if (password) f->contentType = InputField::ContentType::Password;
        if (TextLabel* text = f->textComponent.Get()) text->fontSize = TEXT;
        // The kiosk moves between its fields itself, along the column.
        f->tabStop = false;
        f->colors.disabledColor = DISABLED_TINT;
        if (auto* placeholder = dynamic_cast<TextLabel*>(f->placeholder.Get())) {
            placeholder->fontSize = TEXT;
            Localized(placeholder, placeholderKey);
        }
        return f;
    }
    Button* Action(const std::string& name, const std::string& key, float width = COLUMN_WIDTH) {
        Button* b = UIFactory::CreateButton(page, name, Localizer::GetText(key), {0.5f, 1}, {0, Next(ROW)}, {width, ROW});
        b->tabStop = false;
        b->colors.disabledColor = DISABLED_TINT;
        if (TextLabel* label = b->GetComponentInChildren<TextLabel>(true)) {
            label->fontSize = TEXT;
            Localized(label, key);
        }
        return b;
    }
    TextLabel* Line(const std::string& name, float height = 64, float fontSize = 40) {
        TextLabel* t = UIFactory::CreateText(page, name, "", {0.5f, 1}, {0, Next(height)}, {COLUMN_WIDTH, height},
                                             fontSize, TextAlignment::MiddleCenter);
        return Plain(t);
    }
    TextLabel* Note(const std::string& key) {
        TextLabel* t = UIFactory::CreateText(page, "Note", Localizer::GetText(key), {0.5f, 1}, {0, Next(56)},
                                             {COLUMN_WIDTH, 56}, UIStyle::BODY_TEXT, TextAlignment::MiddleCenter);
        t->color = UIStyle::MUTED;
        return Localized(t, key);
    }
    void Space(float h) { y -= h; }

private:
    // The centre of the next row of `height`, anchored at the page's top.
    float Next(float height) {
        const float centre = y - height / 2;
        y -= height + GAP;
        return centre;
    }
    Transform* page;
    float y;
};

// A button of its own in a corner of a page (exit, back).
Button* CornerButton(Transform* parent, const std::string& name, const std::string& key, Vector2 anchor,
                     Vector2 position) {
    Button* b = UIFactory::CreateButton(parent, name, Localizer::GetText(key), anchor, position, {320, ROW});
    b->tabStop = false;
    b->colors.disabledColor = DISABLED_TINT;
    if (TextLabel* label = b->GetComponentInChildren<TextLabel>(true)) {
        label->fontSize = TEXT;
        Localized(label, key);
    }
    return b;
}

RectTransform* Page(Transform* screen, const std::string& name) {
    RectTransform* page = UIFactory::CreateRect(screen, name, {0.5f, 0.5f}, {0, 0}, LoginKiosk::SCREEN_SIZE);
    page->Stretch();
    return page;
}

template <class T>
T* PageOf(Transform* screen, const std::string& name) {
    return Page(screen, name)->gameObject()->AddComponent<T>();
}

LoginScreen* BuildLoginPage(Transform* screen, LoginKiosk& kiosk) {
    auto* page = PageOf<LoginScreen>(screen, "Log In Page");
    // The e-mail controls sit in a group of their own, which the page moves into place.
    RectTransform* group = Page(page->transform(), "Login Group");
    page->loginGroup = Ref<RectTransform>(group);
    Column c(group->transform(), PAGE_TOP);
    c.Title("log_in");
    page->emailField = Ref<InputField>(c.Field("Email Field", "email"));
    page->passwordField = Ref<InputField>(c.Field("Password Field", "password", true));
    page->loginButton = Ref<Button>(c.Action("Log In Button", "log_in"));
    TextLabel* error = c.Line("Error Text");
    error->color = Color{1, 0, 0, 1};
    page->errorText = Ref<TextLabel>(error);
    c.Note("no_account");
    kiosk.signUpButton = Ref<Button>(c.Action("Sign Up Button", "sign_up"));

    // Platform login: built, and hidden by the page when it starts.
    RectTransform* platform = Page(page->transform(), "Platform Login Group");
    Column p(platform->transform(), PAGE_TOP - 760);
    page->steamLoginButton = Ref<Button>(p.Action("Platform Log In Button", "platform_log_in"));
    kiosk.steamSignUpButton = Ref<Button>(p.Action("Platform Sign Up Button", "platform_sign_up"));
    page->steamLoginGroup = Ref<GameObject>(platform->gameObject());
    return page;
}

SignUpScreen* BuildSignUpPage(Transform* screen, LoginKiosk& kiosk) {
    auto* page = PageOf<SignUpScreen>(screen, "Sign Up Page");
    Column c(page->transform(), PAGE_TOP + 40);
    c.Title("sign_up");
    c.Space(-GAP);
    page->usernameField = Ref<InputField>(c.Field("Username Field", "username"));
    page->emailField = Ref<InputField>(c.Field("Email Field", "email"));
    page->passwordField = Ref<InputField>(c.Field("Password Field", "password", true));
    page->passwordConfirmField = Ref<InputField>(c.Field("Password Confirm Field", "confirm_password", true));
    page->signUpButton = Ref<Button>(c.Action("Sign Up Button", "sign_up"));
    TextLabel* error = c.Line("Error Text");
    error->color = UIStyle::ERROR_RED;
    page->errorText = Ref<TextLabel>(error);
    kiosk.signUpCancelButton = Ref<Button>(c.Action("Back Button", "back", COLUMN_WIDTH / 2));
    return page;
}

SteamSignUpScreen* BuildPlatformSignUpPage(Transform* screen, LoginKiosk& kiosk) {
    auto* page = PageOf<SteamSignUpScreen>(screen, "Platform Sign Up Page");
    Column c(page->transform(), PAGE_TOP);
    c.Title("platform_sign_up");
    c.Note("platform_sign_up_note");
    page->usernameField = Ref<InputField>(c.Field("Username Field", "username"));
    page->signUpButton = Ref<Button>(c.Action("Sign Up Button", "sign_up"));
    TextLabel* error = c.Line("Error Text");
    error->color = UIStyle::ERROR_RED;
    page->errorText = Ref<TextLabel>(error);
    kiosk.steamSignUpCancelButton = Ref<Button>(c.Action("Back Button", "back", COLUMN_WIDTH / 2));
    return page;
}

LoggedInScreen* BuildAccountPage(Transform* screen, LoginKiosk& kiosk) {
    auto* page = PageOf<LoggedInScreen>(screen, "Account Page");
    Column c(page->transform(), PAGE_TOP);
    c.Title("logged_in_as");
    page->usernameText = Ref<TextLabel>(c.Line("Username Text", 112, 80));
    c.Space(GAP);
    page->myPaintingsButton = Ref<Button>(c.Action("My Paintings Button", "my_paintings"));
    Button* feed = c.Action("Feed Button", "feed");
    kiosk.enterFeedButton = Ref<Button>(feed);
    kiosk.logOutButton = Ref<Button>(c.Action("Log Out Button", "log_out"));

    // The badge of new feed entries, on the feed button's right end.
    RectTransform* circle = UIFactory::CreateRect(feed->transform(), "Notification Count Circle", {1, 0.5f},
                                                  {-UIStyle::GRID, 0}, {72, 72});
    auto* disc = circle->gameObject()->AddComponent<Image>();
    disc->sprite = UIStyle::Circle(72);
    disc->color = UIStyle::ERROR_RED;
    disc->raycastTarget = false;
    TextLabel* count = UIFactory::CreateText(circle->transform(), "Notification Count Text", "0", {0.5f, 0.5f}, {0, 0}, {72, 72},
                                             UIStyle::BODY_TEXT, TextAlignment::MiddleCenter);
    count->color = UIStyle::SURFACE;
    count->raycastTarget = false;
    kiosk.notificationCountCircle = Ref<GameObject>(circle->gameObject());
    kiosk.notificationCountText = Ref<TextLabel>(Plain(count));
    circle->gameObject()->SetActive(false);
    return page;
}

FeedScreen* BuildFeedPage(Transform* screen, LoginKiosk& kiosk) {
    // Under the exit button's row, down to the screen's bottom margin.
    const Vector2 size{LoginKiosk::SCREEN_SIZE.x - 160, LoginKiosk::SCREEN_SIZE.y + PAGE_TOP - 40};
    FeedScreen* page = FeedScreen::Build(screen, size);
    page->transform()->SetLocalPosition({0, (PAGE_TOP + 40) / 2, 0});
    if (TextLabel* total = page->totalLikesText.Get()) Plain(total);
    kiosk.exitFeedButton = Ref<Button>(
        CornerButton(page->transform(), "Back Button", "back", {0, 0}, {4 * UIStyle::GRID, 2 * UIStyle::GRID}));
    return page;
}

}  // namespace

LoginKiosk* LoginKiosk::Build(GameObject& kioskObject, Vector3 screenLocalPosition) {
    auto* kiosk = kioskObject.AddComponent<LoginKiosk>();

    Canvas* canvas = UIFactory::CreateWorldCanvas("Kiosk Screen", SCREEN_SIZE, SCREEN_SCALE);
    canvas->worldRasterScale = 1;
    Transform* ct = canvas->transform();
    ct->SetParent(kioskObject.transform(), false);
    ct->SetLocalPosition(screenLocalPosition);
    ct->SetLocalRotation(Quaternion{});
    ct->SetLocalScale({SCREEN_SCALE, SCREEN_SCALE, SCREEN_SCALE});
    kiosk->screenT = Ref<Transform>(ct);
    auto* group = canvas->gameObject()->AddComponent<CanvasGroup>();
    group->interactable = false;
    kiosk->mainGroup = Ref<CanvasGroup>(group);

    Image* body = UIFactory::CreatePanel(ct, "Screen", {0.5f, 0.5f}, {0, 0}, SCREEN_SIZE, UIStyle::PAPER);
    Transform* screen = body->transform();
    kiosk->loginScreen = Ref<LoginScreen>(BuildLoginPage(screen, *kiosk));
    kiosk->signUpScreen = Ref<SignUpScreen>(BuildSignUpPage(screen, *kiosk));
    kiosk->steamSignUpScreen = Ref<SteamSignUpScreen>(BuildPlatformSignUpPage(screen, *kiosk));
    kiosk->loggedInScreen = Ref<LoggedInScreen>(BuildAccountPage(screen, *kiosk));
    kiosk->feedScreen = Ref<FeedScreen>(BuildFeedPage(screen, *kiosk));

    kiosk->exitButton = Ref<Button>(
        CornerButton(screen, "Exit Button", "close", {1, 1}, {-4 * UIStyle::GRID, -4 * UIStyle::GRID}));

    // Tab moves along the kiosk's own navigation (LoginKiosk::Navigate) only.
    for (Selectable* control : canvas->gameObject()->GetComponentsInChildren<Selectable>(true)) control->tabStop = false;

    // The log-in page is the one shown until a login says otherwise.
    kiosk->SetAllPagesInactive();
    kiosk->loginScreen->gameObject()->SetActive(true);
    DarkModeTheme::Follow(ct);
    return kiosk;
}

}  // namespace game
