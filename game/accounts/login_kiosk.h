// LoginKiosk: the screen on a stand where the player manages their account. Using it
// glides the camera in front of the screen, whose pages (log in, sign up, platform sign-up,
// the account page, the activity feed) take the mouse, the keyboard (Tab between fields,
// Cancel to step back) and touch; stepping back glides the camera home and gives the
// player control again. At creation it restores a stored login without any input.
// It hands the server's user record to the session store and tells the server, once per
// user and kiosk, that the feed was seen. Main thread only. Depends on the pages, the
// session store, the server client, the player's interaction hooks, the frame's
// animations and the engine's UI; nothing of the scenes that place it.
#pragma once

#include <functional>
#include <set>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/reset_on_copy.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/text_label.h"
#include "game/accounts/feed_screen.h"
#include "game/accounts/logged_in_screen.h"
#include "game/accounts/login_screen.h"
#include "game/accounts/sign_up_screen.h"
#include "game/accounts/steam_sign_up_screen.h"
#include "game/player/interactable_object.h"
#include "protocol/records.h"

namespace game {

class LoginKiosk : public engine::Clonable<LoginKiosk, InteractableObject> {
public:
    // The camera stops this far in front of the screen.
    static constexpr float SCREEN_DISTANCE = 1.15f;
    // A view narrower than the screen (a phone held upright) stands back until the pages'
    // column of fields fits across it, with a margin: this many canvas units.
    static constexpr float FORM_WIDTH = 1100;
    // The camera's distance for a view of `aspect` (width / height) and a vertical field of
    // view of `verticalFov` degrees: SCREEN_DISTANCE, or farther where the form would not fit.
    static float ScreenDistanceFor(float aspect, float verticalFov);

    engine::Ref<engine::Transform> screenT;
    engine::Ref<engine::CanvasGroup> mainGroup;
    engine::Ref<engine::Button> signUpButton, signUpCancelButton, steamSignUpButton, steamSignUpCancelButton,
        logOutButton, exitButton, enterFeedButton, exitFeedButton;
    engine::Ref<engine::GameObject> notificationCountCircle;
    engine::Ref<engine::TextLabel> notificationCountText;
    engine::Ref<LoginScreen> loginScreen;
    engine::Ref<SignUpScreen> signUpScreen;
    engine::Ref<SteamSignUpScreen> steamSignUpScreen;
    engine::Ref<LoggedInScreen> loggedInScreen;
    engine::Ref<FeedScreen> feedScreen;
    engine::Ref<engine::Transform> mainCameraTransform;
    engine::Vector3 mainCameraOriginalPos;
    engine::Quaternion mainCameraOriginalRotation;

    // The player hands over its camera; `onExit` runs once the camera is back.
    void Enter(engine::Transform& mainCamera, std::function<void()> onExit);
    void Exit();
    void LogOut();
    void HandleLogin(const protocol::UserRecord& userRecord);
    // Fetches the record of the stored user id. Only the server's answer that the id does
    // not exist forgets the stored login; a failed request keeps it for the next try.
    void GetUserData();
    void GoToSignUpPage();
    void GoToSteamSignUpPage();
    void GoToLogInPage();
    void GoToLoggedInPage();
    void GoToFeedPage();
    void SetAllPagesInactive();
    void MoveCameraInFrontOfScreen();
    void ReturnCameraToPlayer();

    // Whether the feed of user `userId` was reported as checked from this kiosk.
    bool FeedChecked(const std::string& userId) const { return runtime.feedChecked.count(userId) > 0; }
    bool AtScreen() const { return mainGroup && mainGroup->interactable; }

    std::string InteractVerb() const override;
    bool Interactable() const override { return true; }
    bool MustBeFacing() const override { return true; }

    // The screen's canvas size (16:9) and how large one canvas unit is in the world.
    static constexpr engine::Vector2 SCREEN_SIZE{1920, 1080};
    static constexpr float SCREEN_SCALE = 0.001f;
    // Builds the kiosk's component, its screen canvas with the five pages and the shared
    // buttons on `kioskObject`, whose forward axis is the screen's; the screen's middle sits
    // at `screenLocalPosition`. Build with `kioskObject` inactive: the kiosk starts (and
    // restores a stored login) when it is activated. The pages follow dark mode and the
    // language. (login_kiosk_layout.cpp)
    static LoginKiosk* Build(engine::GameObject& kioskObject, engine::Vector3 screenLocalPosition);

    // Lets the player use kiosks (once per run is enough; again does no harm).
    static void RegisterInteraction();

    void Awake() override;
    void Update() override;
    void RemapRefs(const engine::RefRemap& remap) override;

private:
    void ShowOnly(engine::GameObject* page);
    void Glide(engine::Vector3 toPos, engine::Quaternion toRot, std::function<void()> onComplete);
    void Navigate();
    // At the screen, the shown page's first field takes the keyboard; leaving, the kiosk
    // lets go of whatever of it was selected.
    void SelectFirstField();
    void ReleaseSelection();
    struct Runtime {
        bool wired = false;
        // Users whose feed was reported as checked: per user, so the next one to log in
        // here still has theirs reported.
        std::set<std::string> feedChecked;
        std::function<void()> onExit;
        bool fetchingUser = false;
    };
    engine::ResetOnCopy<Runtime> runtime;
};

}  // namespace game
