// The first-person controller on injected input in fixed frames: the double jump, wall
// jumps, slides with their cool-down, the fall from a ledge, and landing sounds.
#include <cmath>

#include "player_fixture.h"

using namespace engine;
using playertest::PlayerFixture;

namespace {

// Plays key and touch events into the first-person controller in fixed frames and checks its
// speeds, counters and recorded sounds after chosen frames. The movement tests drop a player just
// above its footing and let it settle before giving input, so that the motion measured starts from
// standing; the footstep test needs just the sound component. Because time advances by whole
// frames, waits such as the slide cool-down are written as frame counts. Loops that wait for a
// landing are capped, so a player that stays in the air fails a check instead of hanging the run.
class ControllerTest : public PlayerFixture {};

}  // namespace

TEST_F(ControllerTest, DoubleJumpThenAThirdPressDoesNothing) {
    MakePlayer({0, 0.1f, 0});
    Settle();
    ASSERT_TRUE(Grounded());
    EXPECT_EQ(fpc->jumpsRemaining, 2);

    Press(Key::Space);  // requested in the press frame, jumps in the next move
    EXPECT_FALSE(Grounded());
    EXPECT_TRUE(fpc->isJumping);
    EXPECT_EQ(fpc->jumpsRemaining, 1);
    Frames(10);
    float yBefore = fpc->moveDir.y;
    // Ten frames of gravity have eaten into the jump speed, which gives the air jump a lower value
    // to rise from.
    EXPECT_LT(yBefore, fpc->m_JumpSpeed);

    Press(Key::Space);  // the air jump
    EXPECT_EQ(fpc->jumpsRemaining, 0);
    EXPECT_GT(fpc->moveDir.y, yBefore);
    Frames(5);
    float y = fpc->moveDir.y;
    float height = Pos().y;
    Press(Key::Space);  // no jumps left and no wall
    EXPECT_EQ(fpc->jumpsRemaining, 0);
    EXPECT_FALSE(fpc->hasJumpInput);
    // The vertical speed keeps falling, so the press added nothing; the height check then shows it
    // was made well above the ground and not after landing.
    EXPECT_LT(fpc->moveDir.y, y);
    EXPECT_GT(height, 1.0f);
    for (int i = 0; i < 300 && !Grounded(); ++i) Frame();
    ASSERT_TRUE(Grounded());
    Frame();
    EXPECT_EQ(fpc->jumpsRemaining, 2) << "landing gives the jumps back";
}

TEST_F(ControllerTest, ThreeWallJumpsBeforeLandingThenTheAirJump) {
    // A chimney: two walls 1.4 apart, always within the probe's reach.
    Box({-1.2f, 10, 0}, {1, 20, 20}, "West Wall");
    // Width 1 around x = 1.2 puts the wall's face at 0.7, the mirror of the west wall, so the
    // player starts midway between them.
    Box({1.2f, 10, 0}, {1, 20, 20}, "East Wall");
    MakePlayer({0, 0.1f, 0});
    Settle();
    Press(Key::Space);
    ASSERT_FALSE(Grounded());
    EXPECT_EQ(fpc->jumpsRemaining, 1);
    Frames(5);
    for (int jump = 0; jump < 3; ++jump) {
        float height = Pos().y;
        Frame({InputEvent::KeyDown(Key::Space)});
        EXPECT_EQ(fpc->wallJumpsRemaining, 2 - jump);
        EXPECT_EQ(fpc->jumpsRemaining, 1) << "a wall jump spends no air jump";
        // Pushed away from the wall it found and upwards.
        EXPECT_GT(fpc->wallJumpMoveDir.y, 12.0f);
        EXPECT_NEAR(std::fabs(fpc->wallJumpMoveDir.x), 12.5f, 0.5f);
        EXPECT_GE(fpc->moveDir.y, -0.5f) << "the fall stops";
        Frame({InputEvent::KeyUp(Key::Space)});
        Frames(6);
        EXPECT_GT(Pos().y, height);
    }
    Press(Key::Space);  // the walls are spent: the air jump instead
    EXPECT_EQ(fpc->wallJumpsRemaining, 0);
    EXPECT_EQ(fpc->jumpsRemaining, 0);
    for (int i = 0; i < 400 && !Grounded(); ++i) Frame();
    ASSERT_TRUE(Grounded());
    Frame();
    EXPECT_EQ(fpc->wallJumpsRemaining, 3);
}

TEST_F(ControllerTest, WallJumpPushesAwayFromTheWallBeside) {
    Box({-1.0f, 5, 0}, {1, 10, 20}, "Wall");  // face at x -0.5
    MakePlayer({0.02f, 0.1f, 0});
    Settle();
    Press(Key::Space);
    Frames(3);
    Frame({InputEvent::KeyDown(Key::Space)});
    EXPECT_EQ(fpc->wallJumpsRemaining, 2);
    // Equal parts sideways and up: the push leaves the wall at 45 degrees, and x is positive
    // because the wall stands on the negative side.
    EXPECT_NEAR(fpc->wallJumpMoveDir.x, 12.5f, 0.3f);
    EXPECT_NEAR(fpc->wallJumpMoveDir.y, 12.5f, 0.3f);
    Frame({InputEvent::KeyUp(Key::Space)});
    Frames(50);
    EXPECT_GT(Pos().x, 3.0f);
    EXPECT_LT(fpc->wallJumpMoveDir.Magnitude(), 1e-3f) << "the push has died away after a second";
}

TEST_F(ControllerTest, SlideStartsOnCrouchWhileRunningAndHasACoolDown) {
    MakePlayer({0, 0.1f, -20});
    Settle();
    Press(Key::LeftShift);  // run
    EXPECT_FALSE(fpc->isWalking);
    Hold(Key::W);
    Frames(10);
    ASSERT_GT(fpc->moveDir.z, 9.0f);

    Hold(Key::LeftCtrl);
    float started = fpc->lastSlideTime;
    EXPECT_NEAR(started, Time::time(), 1e-4f);
    EXPECT_EQ(played.back(), "slide");
    Frame();
    EXPECT_GT(fpc->slideMoveDir.z, 14.0f);
    EXPECT_NEAR(fpc->slideMoveDir.x, 0, 1e-3f);

    Release(Key::LeftCtrl);
    Frame();
    EXPECT_EQ(fpc->slideMoveDir, Vector3{}) << "releasing crouch ends the push at once";
    Frames(5);
    Hold(Key::LeftCtrl);  // within 0.9 s of the last slide: no new slide
    EXPECT_EQ(fpc->lastSlideTime, started);
    EXPECT_EQ(played.back(), "slide");
    size_t sounds = played.size();
    Frame();
    // Holding crouch again only brings back what is left of the first push.
    EXPECT_GT(fpc->slideMoveDir.z, 0.0f);
    // The fade goes on while crouch is released. The plain frames run since the slide began number
    // 1 + 1 + 5 + 1 = 8, so a push fading evenly from at most 16 must now lie below this line.
    EXPECT_LT(fpc->slideMoveDir.z, 16.0f * (1 - 8 * DT / game::FirstPersonController::SLIDE_TIME) + 1e-3f);
    EXPECT_EQ(played.size(), sounds);
    Release(Key::LeftCtrl);

    Frames(45);  // past the cool-down
    Hold(Key::LeftCtrl);
    EXPECT_GT(fpc->lastSlideTime, started + game::FirstPersonController::SLIDE_TIME);
    Frame();
    EXPECT_GT(fpc->slideMoveDir.z, 10.0f);
}

TEST_F(ControllerTest, SlidePushFadesOverTheSlideTime) {
    MakePlayer({0, 0.1f, -20});
    Settle();
    Hold(Key::W);
    Frames(5);
    // No run key is pressed in this test: a slide also starts from the default pace.
    Hold(Key::LeftCtrl);
    Frame();
    float first = fpc->slideMoveDir.Magnitude();
    Frames(20);
    float later = fpc->slideMoveDir.Magnitude();
    EXPECT_LT(later, first);
    EXPECT_GT(later, 0.0f);
    Frames(30);
    // Past the slide time the push is exactly zero, and the player is left fully crouched at
    // crouching speed.
    EXPECT_EQ(fpc->slideMoveDir.Magnitude(), 0.0f);
    EXPECT_NEAR(fpc->CrouchLevel(), 1.0f, 1e-6f);
    EXPECT_NEAR(fpc->charController->height(), game::PlayerBuilder::CROUCH_HEIGHT, 1e-4f);
    EXPECT_EQ(fpc->CurrentSpeed(), fpc->crouchSpeed);
}

TEST_F(ControllerTest, WalkingOffALedgeFallsFromRest) {
    Box({0, 1, 0}, {4, 2, 4}, "Ledge");  // top at y 2, edge at z 2
    MakePlayer({0, 2.1f, 0});
    Settle();
    Frame();
    ASSERT_TRUE(Grounded());
    EXPECT_EQ(fpc->moveDir.y, game::FirstPersonController::GROUND_HOLD_SPEED);
    Hold(Key::W);
    int frames = 0;
    while (Grounded() && frames++ < 200) Frame();
    ASSERT_FALSE(Grounded());
    EXPECT_FALSE(fpc->isJumping);
    // On the ground the vertical speed is held at GROUND_HOLD_SPEED. It has to be dropped on
    // leaving the ledge, or the next frame would add gravity to it instead of to 0.
    EXPECT_EQ(fpc->moveDir.y, 0.0f) << "the fall starts with no vertical speed";
    Frame();
    EXPECT_NEAR(fpc->moveDir.y, -9.81f * fpc->m_GravityMultiplier * DT, 1e-3f);
}

TEST_F(ControllerTest, LandingSoundWaitsHalfASecondAfterTheLevelLoads) {
    MakePlayer({0, 0.3f, 0});
    Settle();  // lands within the first half second
    for (auto& s : played) EXPECT_NE(s, "land");
    Frames(30);
    Press(Key::Space);
    for (int i = 0; i < 200 && !Grounded(); ++i) Frame();
    ASSERT_TRUE(Grounded());
    // The first sound being the jump shows that the initial drop stayed silent.
    EXPECT_EQ(played.front(), "jump");
    EXPECT_EQ(played.back(), "land");
}

TEST_F(ControllerTest, TouchJoystickHasADeadZone) {
    Input::SetTouchMode(true);
    MakePlayer({0, 0.1f, 0});
    Settle();
    Frame({InputEvent::TouchDown(1, {100, 100})});
    Frame({InputEvent::TouchMove(1, {100, 101})});  // one pixel: squared length 1
    Frame();
    EXPECT_NEAR(fpc->moveDir.z, 0.0f, 1e-4f);
    Frame({InputEvent::TouchMove(1, {100, 102})});  // two pixels: 4, past the dead zone
    Frame();
    // Two pixels from the touch point already give the full walking speed, not a small part of it.
    EXPECT_NEAR(fpc->moveDir.z, fpc->walkSpeed, 1e-3f);
}

TEST_F(ControllerTest, FootstepClipsNeverRepeatBackToBack) {
    auto* go = GameObject::Create("Feet");
    auto* s = go->AddComponent<playertest::RecordingSounds>();
    std::vector<std::string> log;
    s->log = &log;
    for (int i = 0; i < 3; ++i) s->m_FootstepSounds.push_back(playertest::Clip());
    const AudioClip* last = nullptr;
    // Among three clips a repeat would turn up quickly by chance, so 200 plays without one show
    // that the last clip is excluded from the next pick.
    for (int i = 0; i < 200; ++i) {
        s->PlayFootStepAudio();
        const AudioClip* now = s->m_FootstepSounds[0].get();  // the clip just played
        EXPECT_NE(now, last);
        last = now;
    }
    EXPECT_EQ(log.size(), 200u);
}
