// The kiosk's page flow, its camera glide and its keyboard navigation.
#include "game/accounts/login_kiosk.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/math/mathf.h"
#include "engine/render/camera.h"
#include "engine/ui/event_system.h"
#include "engine/ui/selectable.h"
#include "game/frame/anim_routines.h"
#include "game/frame/date_utility.h"
#include "game/net/art_networking.h"
#include "game/net/login_manager.h"
#include "game/player/input_util.h"
#include "game/player/player.h"
#include "game/settings/localizer.h"

namespace game {

using namespace engine;

namespace {

// Runs the kiosk from the player's first use to the return of the camera. The interaction hook
// calls Enter, which remembers the camera's pose and the exit callback and glides to the screen;
// ReturnCameraToPlayer glides back and then runs that callback. The main group's interactable flag
// doubles as the at-screen state that Update checks. Logins from the three form pages and from a
// stored id all meet in HandleLogin, which fills the session store before it changes the page.
// Callbacks hold the kiosk through a Ref and check it, since it may be gone when they run.
template <class Page>
GameObject* PageObject(const Ref<Page>& page) {
    return page ? page->gameObject() : nullptr;
}

void SetShown(const Ref<Button>& button, bool shown) {
    if (button) button->gameObject()->SetActive(shown);
}

}  // namespace

std::string LoginKiosk::InteractVerb() const { return Localizer::GetText("use"); }

// The handler returns false, without entering the mode, for an object that is not a kiosk or a
// player without a camera.
void LoginKiosk::RegisterInteraction() {
    Player::RegisterInteraction("kiosk", Player::ORDER_KIOSK, [](Player& player, InteractableObject& io) {
        auto* kiosk = dynamic_cast<LoginKiosk*>(&io);
        Transform* camera = player.mainCameraTransform.Get();
        if (!kiosk || !camera) return false;
        Ref<LoginKiosk> kioskRef(kiosk);
        Ref<Transform> cameraRef(camera);
        // If the kiosk or the camera has gone by the time this runs, exit is called at once so
        // that the player is not left in the mode.
        player.EnterMode(*kiosk, kiosk, [kioskRef, cameraRef](std::function<void()> exit) {
            if (kioskRef && cameraRef) kioskRef->Enter(*cameraRef, std::move(exit));
            else exit();
        });
        return true;
    });
}

// The wired flag keeps a repeated Awake from adding the listeners twice or restoring the login
// again; the base class's Awake runs each time.
void LoginKiosk::Awake() {
    if (!runtime.wired) {
        runtime.wired = true;
        Ref<LoginKiosk> self(this);
        // Skips a button that is not set. The action is a member function pointer, called on the
        // kiosk only while its Ref still resolves.
        auto bind = [&self](const Ref<Button>& button, void (LoginKiosk::*action)()) {
            if (Button* b = button.Get()) b->onClick.Add(self, [self, action] {
                if (LoginKiosk* k = self.Get()) (k->*action)();
            });
        };
        bind(signUpButton, &LoginKiosk::GoToSignUpPage);
        bind(signUpCancelButton, &LoginKiosk::GoToLogInPage);
        bind(steamSignUpButton, &LoginKiosk::GoToSteamSignUpPage);
        bind(steamSignUpCancelButton, &LoginKiosk::GoToLogInPage);
        bind(logOutButton, &LoginKiosk::LogOut);
        bind(exitButton, &LoginKiosk::Exit);
        bind(enterFeedButton, &LoginKiosk::GoToFeedPage);
        bind(exitFeedButton, &LoginKiosk::GoToLoggedInPage);
        auto loggedIn = [self](const protocol::UserRecord& record) {
            if (LoginKiosk* k = self.Get()) k->HandleLogin(record);
        };
        if (LoginScreen* page = loginScreen.Get()) page->OnLoggedIn.Add(self, loggedIn);
        if (SignUpScreen* page = signUpScreen.Get()) page->OnLoggedIn.Add(self, loggedIn);
        if (SteamSignUpScreen* page = steamSignUpScreen.Get()) page->OnLoggedIn.Add(self, loggedIn);
        // The pages take no input until the glide in has finished, and AtScreen stays false until
        // then.
        if (mainGroup) mainGroup->interactable = false;

        if (LoginManager::IsLoggedIn()) {
            if (const protocol::UserRecord* record = LoginManager::UserRecord()) {
                // HandleLogin passes the record back to the store it came from, so it gets a copy
                // instead of a reference into that store.
                const protocol::UserRecord copy = *record;
                HandleLogin(copy);
            } else {
                GetUserData();
            }
        }
    }
    InteractableObject::Awake();
}

// Does nothing without a client or a stored id, or while an earlier request is still running. The
// answer is matched against the id it was asked for.
void LoginKiosk::GetUserData() {
    ArtNetworking* net = ArtNetworking::Instance();
    std::optional<std::string> id = LoginManager::CurrentID();
    if (!net || !id || runtime.fetchingUser) return;
    runtime.fetchingUser = true;
    Ref<LoginKiosk> self(this);
    const std::string asked = *id;
    net->GetUserData(asked, Completion<protocol::UserRecord>([self, asked](const Result<protocol::UserRecord>& r) {
        LoginKiosk* kiosk = self.Get();
        // Cleared before the check for a changed login, so that a discarded answer does not block
        // the next request.
        if (kiosk) kiosk->runtime.fetchingUser = false;
        // Someone logged in or out meanwhile: this answer is about a login that is gone.
        if (LoginManager::CurrentID() != asked) return;
        // When the kiosk is gone the record is dropped, as there is no page left to show it.
        if (r.ok()) {
            if (kiosk) kiosk->HandleLogin(r.value());
            return;
        }
        const Error& error = r.error();
        // The server's "false": it holds no such user. A refusal with a status or no
        // answer at all says nothing about the id.
        if (error.kind == ErrorKind::Refused && error.status == 0) LoginManager::LogOut();
    }));
}

void LoginKiosk::HandleLogin(const protocol::UserRecord& userRecord) {
    // Has to come before GoToLoggedInPage: the account page reads the user name from the store as
    // it is enabled and would otherwise show the previous one.
    LoginManager::LogIn(userRecord);
    Log::Info("Logged in as " + userRecord.username);
    // Counts entries dated strictly after the last check: dates 90, 100 and 120 with a last check
    // at 100 give 1, and the circle shows.
    const int32_t fresh = FeedScreen::GetTotalNew(userRecord.feed, userRecord.lastCheckedFeed);
    // Every record carries a feed (empty for a new player), so the feed is always there to open.
    SetShown(enterFeedButton, true);
    if (GameObject* circle = notificationCountCircle.Get()) circle->SetActive(fresh > 0);
    if (TextLabel* count = notificationCountText.Get()) count->SetText(std::to_string(fresh));
    GoToLoggedInPage();
}

void LoginKiosk::LogOut() {
    // The local login is cleared even when there is no client to tell the server.
    LoginManager::LogOut();
    // The server's session would otherwise still act for the user who just left.
    if (ArtNetworking* net = ArtNetworking::Instance()) net->Logout();
    GoToLogInPage();
}

void LoginKiosk::SetAllPagesInactive() {
    for (GameObject* page : {PageObject(signUpScreen), PageObject(steamSignUpScreen), PageObject(loginScreen),
                             PageObject(loggedInScreen), PageObject(feedScreen)})
        if (page) page->SetActive(false);
}

// Hiding everything first also turns off a page that is already showing, so its OnEnable can run
// again and refresh it.
void LoginKiosk::ShowOnly(GameObject* page) {
    SetAllPagesInactive();
    if (page) page->SetActive(true);
}

void LoginKiosk::GoToSignUpPage() { ShowOnly(PageObject(signUpScreen)); }
void LoginKiosk::GoToSteamSignUpPage() { ShowOnly(PageObject(steamSignUpScreen)); }
void LoginKiosk::GoToLogInPage() { ShowOnly(PageObject(loginScreen)); }
void LoginKiosk::GoToLoggedInPage() { ShowOnly(PageObject(loggedInScreen)); }

// The page is built against the previous check time before that time moves to now. With entries at
// 100 and 200 and a last check at 150, the second shows as new; the other order would dim both.
void LoginKiosk::GoToFeedPage() {
    if (FeedScreen* feed = feedScreen.Get()) feed->GenerateFeed(LoginManager::UserRecord(), LoginManager::LastCheckedFeed());
    if (LoginManager::HasUserData()) LoginManager::SetLastCheckedFeed(DateUtility::CurrentEpocTime());
    ShowOnly(PageObject(feedScreen));
    std::optional<std::string> id = LoginManager::CurrentID();
    if (id && !FeedChecked(*id)) {
        // Recorded before the report is sent, so opening the feed again does not report it a
        // second time for this user.
        runtime.feedChecked.insert(*id);
        if (GameObject* circle = notificationCountCircle.Get()) circle->SetActive(false);
        if (ArtNetworking* net = ArtNetworking::Instance()) net->MarkFeedChecked();
    }
}

void LoginKiosk::Enter(Transform& mainCamera, std::function<void()> onExit) {
    mainCameraTransform = Ref<Transform>(&mainCamera);
    runtime.onExit = std::move(onExit);
    // The pose must be saved before the glide starts, because ReturnCameraToPlayer uses it as its
    // target.
    mainCameraOriginalPos = mainCamera.position();
    mainCameraOriginalRotation = mainCamera.rotation();
    // A stored login the server could not be asked about at start gets another try.
    if (LoginManager::IsLoggedIn() && !LoginManager::HasUserData()) GetUserData();
    MoveCameraInFrontOfScreen();
}

void LoginKiosk::Exit() { ReturnCameraToPlayer(); }

void LoginKiosk::Glide(Vector3 toPos, Quaternion toRot, std::function<void()> onComplete) {
    Transform* camera = mainCameraTransform.Get();
    // With no camera there is nothing to animate, but the completion still runs; on the way out it
    // is what gives control back to the player.
    if (!camera) {
        if (onComplete) onComplete();
        return;
    }
    AnimRoutines::AnimateTransform(*this, *camera, camera->position(), camera->rotation(), toPos, toRot,
                                   std::move(onComplete));
}

// Half the form is 1100 * 0.001 / 2 = 0.55 wide. At 60 degrees and an aspect of 0.5, across is
// about 0.289, so the camera stands about 1.91 away; at 16:9 about 0.54 would do, so
// SCREEN_DISTANCE applies.
float LoginKiosk::ScreenDistanceFor(float aspect, float verticalFov) {
    const float halfWidth = FORM_WIDTH * SCREEN_SCALE / 2;
    const float across = std::tan(verticalFov * 0.5f * Mathf::Deg2Rad) * aspect;  // half the view's width a metre out
    // Written as a negation so that NaN falls back to the default too, along with zero and
    // negative values.
    if (!(across > 0)) return SCREEN_DISTANCE;
    return std::max(SCREEN_DISTANCE, halfWidth / across);
}

void LoginKiosk::MoveCameraInFrontOfScreen() {
    Transform* screen = screenT.Get();
    if (!screen) return;
    const Vector3 forward = screen->forward();
    float distance = SCREEN_DISTANCE;
    const Vector2Int view = Input::ScreenSize();
    Camera* camera = mainCameraTransform ? mainCameraTransform->GetComponentInChildren<Camera>() : nullptr;
    // A view height of zero would divide by zero, so the default distance stays.
    if (camera && view.y > 0)
        distance = ScreenDistanceFor(static_cast<float>(view.x) / static_cast<float>(view.y), camera->fieldOfView);
    Ref<LoginKiosk> self(this);
    // The camera goes back along the screen's forward axis and looks along it: for a forward of
    // (0, 0, 1) and a distance of 1.15 it ends at z - 1.15. Input opens only on arrival, so Cancel
    // and Tab are ignored on the way.
    Glide(screen->position() - forward * distance, Quaternion::LookRotation(forward, screen->up()), [self] {
        LoginKiosk* k = self.Get();
        if (!k || !k->mainGroup) return;
        k->mainGroup->interactable = true;
        k->SelectFirstField();
    });
}

void LoginKiosk::SelectFirstField() {
    // On touch devices selecting a field raises the on-screen keyboard: the player taps.
    if (InputUtil::IsMobile()) return;
    // ShowOnly leaves at most one page active, so at most one of the checks below matches. On the
    // account and feed pages first stays null and the selection is left alone.
    InputField* first = nullptr;
    if (LoginScreen* page = loginScreen.Get(); page && page->gameObject()->activeSelf()) first = page->emailField.Get();
    if (SignUpScreen* page = signUpScreen.Get(); page && page->gameObject()->activeSelf())
        first = page->usernameField.Get();
    if (SteamSignUpScreen* page = steamSignUpScreen.Get(); page && page->gameObject()->activeSelf())
        first = page->usernameField.Get();
    if (EventSystem* events = EventSystem::current(); events && first) events->SetSelectedGameObject(first->gameObject());
}

// Walks up from the selected object and clears the selection only if it meets the kiosk's own
// transform, so a selection elsewhere in the UI is kept.
void LoginKiosk::ReleaseSelection() {
    EventSystem* events = EventSystem::current();
    GameObject* selected = events ? events->currentSelectedGameObject() : nullptr;
    // A field left selected would go on taking the keys the player walks with.
    for (Transform* t = selected ? selected->transform() : nullptr; t; t = t->parent())
        if (t == transform()) {
            events->SetSelectedGameObject(nullptr);
            return;
        }
}

void LoginKiosk::ReturnCameraToPlayer() {
    // Turned off before the glide, so AtScreen is false during the flight and a second Cancel
    // cannot start another return.
    if (mainGroup) mainGroup->interactable = false;
    ReleaseSelection();
    Ref<LoginKiosk> self(this);
    Glide(mainCameraOriginalPos, mainCameraOriginalRotation, [self] {
        LoginKiosk* k = self.Get();
        if (!k) return;
        // Moved out and cleared before the call, so the callback runs once and may itself store a
        // new one through Enter. A moved-from std::function has no specified content, hence the
        // explicit null.
        std::function<void()> exit = std::move(k->runtime.onExit);
        k->runtime.onExit = nullptr;
        if (exit) exit();
    });
}

void LoginKiosk::Update() {
    if (!AtScreen()) return;
    if (InputUtil::Cancel.WasPressed()) ReturnCameraToPlayer();
    if (InputUtil::UITab.WasPressed()) Navigate();
}

// Tab tries the neighbour below, then the one to the right; with Shift held it tries above, then
// left. With no neighbour the selection stays, and with nothing selected Tab does nothing.
void LoginKiosk::Navigate() {
    EventSystem* events = EventSystem::current();
    GameObject* selected = events ? events->currentSelectedGameObject() : nullptr;
    Selectable* current = selected ? selected->GetComponent<Selectable>() : nullptr;
    if (!current) return;
    Selectable* next = nullptr;
    if (InputUtil::UIShift.IsPressed()) {
        next = current->FindSelectableOnUp();
        if (!next) next = current->FindSelectableOnLeft();
    } else {
        next = current->FindSelectableOnDown();
        if (!next) next = current->FindSelectableOnRight();
    }
    if (next) events->SetSelectedGameObject(next->gameObject());
}

// The base class remaps its own references first; after it come all the Refs declared in
// LoginKiosk, the camera's included.
void LoginKiosk::RemapRefs(const RefRemap& remap) {
    InteractableObject::RemapRefs(remap);
    remap(screenT);
    remap(mainGroup);
    for (Ref<Button>* b : {&signUpButton, &signUpCancelButton, &steamSignUpButton, &steamSignUpCancelButton, &logOutButton,
                           &exitButton, &enterFeedButton, &exitFeedButton})
        remap(*b);
    remap(notificationCountCircle);
    remap(notificationCountText);
    remap(loginScreen);
    remap(signUpScreen);
    remap(steamSignUpScreen);
    remap(loggedInScreen);
    remap(feedScreen);
    remap(mainCameraTransform);
}

}  // namespace game
