// The player: targeting reach and the sphere-cast fallback, facing rules, target
// notifications, control requests, interaction order, and the return to the entrance.
#include <cmath>

#include "player_fixture.h"

#include "game/frame/player_body.h"
#include "game/player/player_services.h"

using namespace engine;
using playertest::PlayerFixture;

namespace {

// The tests drive a headless engine one frame at a time and then read back what the player did. A
// target box is placed in the line of sight, a frame lets the player look for it, and
// CurrentObject tells what was found. Two recording doubles, a target and a HUD, log the calls
// they receive so that order and repetition can be checked. Interactions are registered by name on
// game::Player itself rather than on one player, so they outlive a test unless its TearDown
// removes them.
class TestTarget : public Clonable<TestTarget, game::InteractableObject> {
public:
    bool mustFace = true;
    std::vector<bool> nearChanges;
    std::string InteractVerb() const override { return "use"; }
    bool Interactable() const override { return true; }
    bool MustBeFacing() const override { return mustFace; }
    // The base runs first so the normal near handling still happens. The log then keeps each call
    // in order, which lets a test tell one notification from several.
    void OnNearChanged(bool near, Vector3 face) override {
        InteractableObject::OnNearChanged(near, face);
        nearChanges.push_back(near);
    }
};

class TestHud : public Clonable<TestHud, game::PlayerHud> {
public:
    // Pointers are only compared, not followed, so an entry may outlive its object. A null entry
    // means the HUD was told there is no target.
    std::vector<game::InteractableObject*> refreshed;
    void RefreshForObject(game::InteractableObject* io) override { refreshed.push_back(io); }
};

class PlayerTest : public PlayerFixture {
protected:
    // The floor's top is at y = 0 (centre -0.5, height 1), so for a player standing on it this is
    // also the world height of the line of sight.
    static constexpr float EYE = game::PlayerBuilder::HEIGHT - 0.15f;
    void SetUp() override {
        PlayerFixture::SetUp();
        hudObject = GameObject::Create("HUD");
        hud = hudObject->AddComponent<TestHud>();
    }
    // The handlers capture locals of the test by reference and would dangle after it. This runs
    // for tests that register nothing too, so removing an unknown name has to be harmless.
    void TearDown() override {
        game::Player::UnregisterInteraction("test");
        game::Player::UnregisterInteraction("test-late");
        PlayerFixture::TearDown();
    }
    // Kept out of SetUp so that a test can change settings or install service hooks before the
    // player exists.
    void Build() {
        MakePlayer({0, 0, 0});
        player->playerUI = Ref<game::PlayerHud>(hud);
        Frames(3);
    }
    // A one-unit box at eye height whose near face is `distance` ahead and whose centre
    // is `sideways` to the right of the line of sight.
    TestTarget* Target(float distance, float sideways = 0, float yaw = 0, bool mustFace = true) {
        // The centre lies half a unit behind the near face: distance 4.5 puts the centre at z = 5.
        // This holds for yaws in quarter turns; at other angles a corner would come nearer.
        GameObject* go = Box({sideways, EYE, distance + 0.5f}, {1, 1, 1}, "Target");
        go->transform()->SetRotation(Quaternion::AngleAxis(yaw, Vector3::Up()));
        auto* t = go->AddComponent<TestTarget>();
        t->mustFace = mustFace;
        return t;
    }
    GameObject* hudObject = nullptr;
    TestHud* hud = nullptr;
};

}  // namespace

TEST_F(PlayerTest, TargetingReachAndTheSphereCastFallback) {
    struct Case {
        float distance, sideways;
        bool targeted;
        const char* what;
    };
    // The box is half a unit wide on each side of its centre, so 1.4 - 0.5 = 0.9 and 1.7 - 0.5 =
    // 1.2. The last two cases thus bracket how far the sphere reaches sideways.
    const Case cases[] = {
        {4.5f, 0, true, "surface within the default 5 units"},
        {5.5f, 0, false, "surface 5.5 units straight ahead"},
        {4.0f, 1.4f, true, "edge 0.9 beside the line: the ray misses, the sphere finds it"},
        {4.0f, 1.7f, false, "edge 1.2 beside the line"},
    };
    Build();
    for (const Case& c : cases) {
        TestTarget* t = Target(c.distance, c.sideways);
        // Hands the new box's pose to physics before the frame in which the player searches for
        // it.
        Physics::SyncTransforms();
        Frame();
        EXPECT_EQ(player->CurrentObject() == t, c.targeted) << c.what;
        // Removed at once rather than at the end of a frame, so that the next frame must already
        // find nothing and each case starts without a target.
        Object::DestroyImmediate(t->gameObject());
        Frame();
        EXPECT_EQ(player->CurrentObject(), nullptr);
    }
}

TEST_F(PlayerTest, InteractionDistanceSettingChangesTheReach) {
    // Set before the player is built. The 6.5 used below is beyond the default 5 but within 7.
    game::SettingsManager::SetInteractionDistance(7);
    Build();
    TestTarget* t = Target(6.5f);
    Frame();
    EXPECT_EQ(player->CurrentObject(), t);
}

TEST_F(PlayerTest, FacingRules) {
    Build();
    // A canvas faces into its wall: targeted when the player looks the same way.
    TestTarget* canvas = Target(3, 0, 0, true);
    Frame();
    EXPECT_EQ(player->CurrentObject(), canvas);
    // The canvas now points along -z while the player looks along +z, so the two directions are
    // opposed.
    canvas->transform()->SetRotation(Quaternion::AngleAxis(180, Vector3::Up()));
    Frame();
    EXPECT_EQ(player->CurrentObject(), nullptr) << "seen from behind its wall";
    // A lever or a horse is usable from any side.
    canvas->mustFace = false;
    Frame();
    EXPECT_EQ(player->CurrentObject(), canvas);
    canvas->transform()->SetRotation(Quaternion::AngleAxis(90, Vector3::Up()));
    Frame();
    EXPECT_EQ(player->CurrentObject(), canvas);
    // The facing test reads the object's own facing transform.
    EXPECT_TRUE(game::PlayerInteraction::IsFacing(*canvas, {0, 0, -1}));
    canvas->mustFace = true;
    // After the quarter turn the canvas points along +x, so looking along -x opposes it and
    // looking along +x agrees with it.
    EXPECT_FALSE(game::PlayerInteraction::IsFacing(*canvas, {-1, 0, 0}));
    EXPECT_TRUE(game::PlayerInteraction::IsFacing(*canvas, {1, 0, 0}));
}

TEST_F(PlayerTest, InteractableFoundOnChildrenAndParents) {
    Build();
    GameObject* parent = Box({0, EYE, 3.5f}, {1, 1, 1}, "Parent");
    auto* t = parent->AddComponent<TestTarget>();
    GameObject* child = GameObject::Create("Child", parent->transform());
    // The lookup works in both directions: a child without the component finds it on its parent,
    // and below a holder without it finds it on its child.
    EXPECT_EQ(game::PlayerInteraction::GetInteractableObject(child), t);
    GameObject* holder = GameObject::Create("Holder");
    GameObject* inner = GameObject::Create("Inner", holder->transform());
    auto* t2 = inner->AddComponent<TestTarget>();
    EXPECT_EQ(game::PlayerInteraction::GetInteractableObject(holder), t2);
    EXPECT_EQ(game::PlayerInteraction::GetInteractableObject(nullptr), nullptr);
}

TEST_F(PlayerTest, TargetChangesNotifyTheObjectsAndTheHud) {
    Build();
    TestTarget* a = Target(3);
    Frame();
    ASSERT_EQ(player->CurrentObject(), a);
    ASSERT_EQ(a->nearChanges, std::vector<bool>{true});
    EXPECT_TRUE(a->isNear);
    Frames(3);
    EXPECT_EQ(a->nearChanges.size(), 1u) << "writing the same target does nothing";
    // The old target is inactive before the player looks again, yet it must still have received
    // its single false by the end of the frame.
    a->gameObject()->SetActive(false);
    TestTarget* b = Target(2);
    Frame();
    EXPECT_EQ(player->CurrentObject(), b);
    EXPECT_EQ(a->nearChanges, (std::vector<bool>{true, false}));
    // A lower bound, since the HUD may be refreshed for other reasons. Only the latest entry has
    // to match exactly.
    ASSERT_GE(hud->refreshed.size(), 2u);
    EXPECT_EQ(hud->refreshed.back(), b);
    b->gameObject()->SetActive(false);
    Frame();
    EXPECT_EQ(hud->refreshed.back(), nullptr);
}

TEST_F(PlayerTest, ControlIsOnExactlyWhileNoRequestIsOutstanding) {
    Build();
    GameObject* modes = GameObject::Create("Modes");
    // The two components serve only as identities for the requests. They share one object, which
    // shows that requests are counted by component and not by game object.
    auto* painting = modes->AddComponent<TestHud>();
    auto* dialogue = modes->AddComponent<TestHud>();
    auto* capsule = player->GetComponent<CharacterController>();
    player->RequestFPSControllerDisabled(*painting);
    player->RequestFPSControllerDisabled(*painting);  // a set: counts once
    player->RequestFPSControllerDisabled(*dialogue);
    // Losing control covers the player component, its capsule, the HUD object and the cursor lock
    // together, and all of them must come back with the last release.
    EXPECT_FALSE(player->HasControl());
    EXPECT_FALSE(player->enabled());
    EXPECT_FALSE(capsule->enabled());
    EXPECT_FALSE(hudObject->activeSelf());
    EXPECT_FALSE(Input::IsCursorLocked());
    player->ReleaseFPSControllerDisabled(*painting);
    EXPECT_FALSE(player->HasControl()) << "the dialogue still holds it";
    player->ReleaseFPSControllerDisabled(*dialogue);
    EXPECT_TRUE(player->HasControl());
    EXPECT_TRUE(player->enabled());
    EXPECT_TRUE(capsule->enabled());
    EXPECT_TRUE(hudObject->activeSelf());
    EXPECT_TRUE(Input::IsCursorLocked());
    player->RequestFPSControllerDisabled(*painting);
    player->ReleaseAllFPSControllerDisabled();
    EXPECT_TRUE(player->HasControl());
}

TEST_F(PlayerTest, InteractWinsOverCancelInTheSameFrame) {
    Build();
    TestTarget* t = Target(3);
    int used = 0, settings = 0;
    // Returning false passes the object on to later handlers, while true claims it.
    game::Player::RegisterInteraction("test", game::Player::ORDER_CANVAS, [&](game::Player&, game::InteractableObject& io) {
        if (&io != t) return false;
        ++used;
        return true;
    });
    player->settingsUI = Ref<Component>(hud);
    game::PlayerServices::Of(*eng).openSettingsScreen = [&](Component&, std::function<void()> exit) {
        ++settings;
        exit();
    };
    // The player needs a frame to pick up the target before E can act on it.
    Frame();
    Frame({InputEvent::KeyDown(Key::E), InputEvent::KeyDown(Key::Escape)});
    EXPECT_EQ(used, 1);
    EXPECT_EQ(settings, 0);
    // Both keys go up first so that the Escape in the next frame counts as a new press.
    Frame({InputEvent::KeyUp(Key::E), InputEvent::KeyUp(Key::Escape)});
    Frame({InputEvent::KeyDown(Key::Escape)});
    EXPECT_EQ(settings, 1);
    EXPECT_TRUE(player->HasControl()) << "the screen's exit gave control back";
}

TEST_F(PlayerTest, FirstMatchingKindWins) {
    Build();
    TestTarget* t = Target(3);
    std::vector<std::string> calls;
    // The horse handler is registered first but has the later order value, so the result shows
    // that the order value decides and not the order of registration.
    game::Player::RegisterInteraction("test-late", game::Player::ORDER_HORSE, [&](game::Player&, game::InteractableObject&) {
        calls.push_back("horse");
        return true;
    });
    game::Player::RegisterInteraction("test", game::Player::ORDER_NPC, [&](game::Player&, game::InteractableObject&) {
        calls.push_back("npc");
        return true;
    });
    player->InteractWithObject(t);
    player->InteractWithObject(nullptr);
    EXPECT_EQ(calls, std::vector<std::string>{"npc"});
}

TEST_F(PlayerTest, ModesGiveControlBackThroughTheirExitAction) {
    Build();
    TestTarget* t = Target(3);
    Frame();
    std::function<void()> exitMode;
    player->EnterMode(*t, t, [&](std::function<void()> exit) { exitMode = std::move(exit); });
    EXPECT_FALSE(player->HasControl());
    // Read after the mode was entered, so that only refreshes caused by the exit are counted.
    size_t refreshes = hud->refreshed.size();
    exitMode();
    EXPECT_TRUE(player->HasControl());
    ASSERT_EQ(hud->refreshed.size(), refreshes + 1);
    EXPECT_EQ(hud->refreshed.back(), t);
}

TEST_F(PlayerTest, FallingOutOfTheWorldReturnsToTheEntrance) {
    Build();
    Vector3 start = player->playerStartPos;
    player->t->SetPosition({3, -130, 3});
    // The position was written straight to the transform. Switching the capsule off and on makes
    // it start again from there.
    player->GetComponent<CharacterController>()->SetEnabled(false);
    player->GetComponent<CharacterController>()->SetEnabled(true);
    int frames = 0;
    // The cap of 10 ends the loop if the player never returns, and the check for at most 7 frames
    // then fails.
    while ((Pos() - start).Magnitude() > 0.5f && frames < 10) {
        Frame();
        ++frames;
    }
    EXPECT_LE(frames, 7);  // seen within five frames, moved one frame later
    Frame();
    EXPECT_TRUE(player->HasControl());
}

TEST_F(PlayerTest, CallsOutThroughTheEngineServicesAndTracksItsBody) {
    // The services are filled in before Build because the creation hook and the first updates fire
    // while the player is being set up.
    game::PlayerServices& services = game::PlayerServices::Of(*eng);
    std::vector<std::string> calls;
    services.creationHooks.push_back([&](game::Player&) { calls.push_back("created"); });
    services.controlUpdates.push_back([&](game::Player&) {
        // Runs of updates collapse into one entry, so the expected list doesn't depend on the
        // number of frames. Calling back() needs a non-empty list, which relies on the creation
        // hook having run first.
        if (calls.back() != "update") calls.push_back("update");
    });
    services.presence = [&](const std::string& activity) { calls.push_back("presence " + activity); };
    services.brushColorsSource = [] { return std::vector<Color>{Color::Black()}; };
    Build();
    EXPECT_EQ(calls, (std::vector<std::string>{"created", "update", "presence exploring", "update"}));
    EXPECT_EQ(player->BrushColors(), std::vector<Color>{Color::Black()});
    // The frame's helpers find the player through its body, until the player goes.
    EXPECT_EQ(game::PlayerBody::Current(), player->t.Get());
    // Destruction is deferred, so a frame has to pass before the body is gone.
    Object::Destroy(player->gameObject());
    Frame();
    EXPECT_EQ(game::PlayerBody::Current(), nullptr);
}

TEST_F(PlayerTest, IsPlayerFacing) {
    Build();
    Vector3 body = Pos();
    // Gives a point 3 units from the body, turned from +z towards +x: 0 degrees lies straight
    // ahead of the unturned player and 90 would lie at x + 3.
    auto at = [&](float degrees) {
        float r = degrees * Mathf::Deg2Rad;
        return body + Vector3{std::sin(r), 0, std::cos(r)} * 3;
    };
    EXPECT_TRUE(game::Player::IsPlayerFacing(at(0)));
    EXPECT_TRUE(game::Player::IsPlayerFacing(at(60)));   // dot 0.5
    EXPECT_FALSE(game::Player::IsPlayerFacing(at(70)));  // dot 0.34
    EXPECT_FALSE(game::Player::IsPlayerFacing(at(180)));
    // The direction to this point has no length, so there is nothing to compare with the view and
    // the answer must be no.
    EXPECT_FALSE(game::Player::IsPlayerFacing(body)) << "a point at the body itself";
}
