// The SDL backend inside the engine's frame: events pushed into SDL's queue become the
// engine's input state (SDL's own keyboard state never changes for pushed events), and a
// virtual game controller shows up as a gamepad with control paths.
#include <gtest/gtest.h>

#include <SDL.h>

#include "engine/core/engine.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/input/input_system.h"

using namespace engine;

namespace {

// Runs the whole route from SDL's event queue through InputSystem into the shared Input state. A
// test pushes SDL events, calls Step to run one engine frame on a manual clock, and then reads
// Input; pushed events show up only once that frame has run. The engine owns the system, so the
// raw pointers in the fixture are only borrowed and must not be used after teardown.
class InputSystemTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng = std::make_unique<Engine>();
        clock = &Time::UseClock<ManualClock>();
        system = &eng->AddSystem<InputSystem>();
        Input::SetScreenSize(800, 600);
    }
    void TearDown() override {
        // The engine goes first and takes its InputSystem along, so whatever shutting down changes
        // in Input is cleared by the Reset after it.
        eng.reset();
        Input::Reset();
    }
    void Step() {
        // The clock moves before the frame runs, so each frame sees a time 1/60 second later than
        // the last.
        clock->Advance(1.0 / 60);
        eng->RunFrame();
    }
    static void PushKey(Uint32 type, SDL_Scancode code, bool repeat = false) {
        // Zeroed first so that fields not set below hold no garbage. SDL_PushEvent copies the
        // event, so a local variable is enough.
        SDL_Event e{};
        e.type = type;
        e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.key.repeat = repeat ? 1 : 0;
        e.key.keysym.scancode = code;
        SDL_PushEvent(&e);
    }
    std::unique_ptr<Engine> eng;
    ManualClock* clock = nullptr;
    InputSystem* system = nullptr;
};

TEST_F(InputSystemTest, PushedKeysBecomeEngineStateWithEdges) {
    PushKey(SDL_KEYDOWN, SDL_SCANCODE_LSHIFT);
    PushKey(SDL_KEYDOWN, SDL_SCANCODE_R);
    Step();
    EXPECT_TRUE(Input::GetKeyDown(Key::R));
    EXPECT_TRUE(Input::GetKey(Key::LeftShift));
    // SDL's own state knows nothing of pushed events; the engine does not read it.
    EXPECT_EQ(SDL_GetKeyboardState(nullptr)[SDL_SCANCODE_R], 0);

    // SDL marks auto-repeat in the event itself. The flag has to reach Input, or a held key would
    // raise a new press edge with each repeat.
    PushKey(SDL_KEYDOWN, SDL_SCANCODE_R, true);
    Step();
    EXPECT_TRUE(Input::GetKey(Key::R));
    EXPECT_FALSE(Input::GetKeyDown(Key::R));

    PushKey(SDL_KEYUP, SDL_SCANCODE_R);
    Step();
    EXPECT_TRUE(Input::GetKeyUp(Key::R));
    EXPECT_FALSE(Input::GetKey(Key::R));
}

TEST_F(InputSystemTest, ScancodesMapToTheEngineNumbering) {
    struct Case {
        SDL_Scancode scancode;
        Key key;
    } cases[] = {
        {SDL_SCANCODE_A, Key::A}, {SDL_SCANCODE_Z, Key::Z}, {SDL_SCANCODE_1, Key::Digit1},
        {SDL_SCANCODE_0, Key::Digit0}, {SDL_SCANCODE_KP_0, Key::Numpad0}, {SDL_SCANCODE_KP_9, Key::Numpad9},
        {SDL_SCANCODE_LEFTBRACKET, Key::LeftBracket}, {SDL_SCANCODE_RGUI, Key::RightMeta},
        {SDL_SCANCODE_F12, Key::F12}, {SDL_SCANCODE_RETURN, Key::Enter}, {SDL_SCANCODE_F13, Key::None},
    };
    // The mapping needs no frame. A scancode without an engine key, such as F13 here, gives
    // Key::None.
    for (const auto& c : cases) EXPECT_EQ(KeyFromScancode(c.scancode), c.key) << c.scancode;
}

TEST_F(InputSystemTest, MouseAndFingersAreFlippedToBottomLeftPixels) {
    SDL_Event move{};
    move.type = SDL_MOUSEMOTION;
    // SDL counts y downwards from the top, the engine upwards from the bottom: 600 - 50 = 550, and
    // the relative step of 3 becomes -3.
    move.motion.x = 100;
    move.motion.y = 50;
    move.motion.xrel = 4;
    move.motion.yrel = 3;  // down on screen
    SDL_PushEvent(&move);
    SDL_Event finger{};
    finger.type = SDL_FINGERDOWN;
    finger.tfinger.touchId = 9;
    finger.tfinger.fingerId = 42;
    // SDL gives finger positions as fractions of the window: 0.25 * 800 = 200 across and (1 -
    // 0.25) * 600 = 450 up.
    finger.tfinger.x = 0.25f;
    finger.tfinger.y = 0.25f;
    finger.tfinger.pressure = 1;
    SDL_PushEvent(&finger);
    // The mouse copy of a touch must not move the mouse.
    SDL_Event copy = move;
    // SDL can send mouse events made from touches, marked by this id. If this one were let
    // through, the mouse would end at x = 700 and its steps would be counted twice.
    copy.motion.which = SDL_TOUCH_MOUSEID;
    copy.motion.x = 700;
    SDL_PushEvent(&copy);
    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.preciseY = 1;
    // This direction tells that the wheel values are reversed, so 1 is read as -1.
    wheel.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
    SDL_PushEvent(&wheel);
    Step();

    EXPECT_EQ(Input::MousePosition(), Vector2(100, 550));
    EXPECT_EQ(Input::MouseDelta(), Vector2(4, -3));
    EXPECT_EQ(Input::MouseScroll(), Vector2(0, -1));
    ASSERT_EQ(Input::Touches().size(), 1u);
    EXPECT_EQ(Input::Touches()[0].position, Vector2(200, 450));
    EXPECT_EQ(Input::Touches()[0].fingerId, 42);
    EXPECT_TRUE(Input::HasTouchscreen());
}

TEST_F(InputSystemTest, LosingFocusReleasesWhatIsHeld) {
    PushKey(SDL_KEYDOWN, SDL_SCANCODE_W);
    SDL_Event click{};
    click.type = SDL_MOUSEBUTTONDOWN;
    click.button.button = SDL_BUTTON_LEFT;
    SDL_PushEvent(&click);
    Step();
    ASSERT_TRUE(Input::GetKey(Key::W));
    // The key and button releases may go to another window once focus is lost, which would leave
    // them stuck down. Both are therefore released here, with release edges, so code waiting for
    // an up edge still gets one.
    SDL_Event focus{};
    focus.type = SDL_WINDOWEVENT;
    focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    SDL_PushEvent(&focus);
    Step();
    EXPECT_TRUE(Input::GetKeyUp(Key::W));
    EXPECT_FALSE(Input::GetKey(Key::W));
    EXPECT_TRUE(Input::GetMouseButtonUp(MouseButton::Left));
}

TEST_F(InputSystemTest, WindowCloseRequestsQuit) {
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    Step();
    EXPECT_TRUE(system->QuitRequested());
    EXPECT_TRUE(eng->quitRequested());
}

TEST_F(InputSystemTest, VirtualGameControllerIsAGamepadWithPaths) {
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.name = "Test Pad";
    int index = SDL_JoystickAttachVirtualEx(&desc);
    // A negative index means that SDL could not attach the virtual device, so the test is skipped
    // instead of failing.
    if (index < 0) GTEST_SKIP() << "no virtual joysticks: " << SDL_GetError();
    SDL_Joystick* joystick = SDL_JoystickOpen(index);
    ASSERT_NE(joystick, nullptr);

    int changes = 0;
    // Subscribed before the first Step, because the pad is only picked up while a frame runs.
    Input::SubscribeDeviceChange([&](const InputDevice&, DeviceChange) { ++changes; });
    Step();
    const InputDevice* pad = Input::FirstDevice(InputDeviceKind::Gamepad);
    ASSERT_NE(pad, nullptr);
    EXPECT_EQ(changes, 1);
    auto south = Input::FindButton(pad->id, "<Gamepad>/buttonSouth");
    ASSERT_TRUE(south);

    SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_A, SDL_PRESSED);
    // SDL's stick axis is negative upwards and the engine's positive, so -32767 becomes about 1.
    // The tolerance also allows for scaling by 32768, which would give 0.99997.
    SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_LEFTY, -32767);  // pushed up
    Step();
    EXPECT_TRUE(Input::WasPressedThisFrame(*south));
    EXPECT_NEAR(Input::GetGamepadAxis(GamepadAxis::LeftY), 1.0f, 1e-4);

    SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_A, SDL_RELEASED);
    Step();
    EXPECT_TRUE(Input::WasReleasedThisFrame(*south));

    SDL_JoystickClose(joystick);
    SDL_JoystickDetachVirtual(index);
    // The removal is noticed in the next frame, which brings the count to two: one arrival and one
    // departure.
    Step();
    EXPECT_EQ(Input::FirstDevice(InputDeviceKind::Gamepad), nullptr);
    EXPECT_EQ(changes, 2);
}

}  // namespace
