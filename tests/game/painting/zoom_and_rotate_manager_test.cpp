// ZoomAndRotateManager: the zoom table, how a zoom step moves the view, panning under a
// roll and its clamping, and the roll commands on a small camera rig.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

#include "../player/input_fixture.h"
#include "engine/render/camera.h"
#include "game/frame/aspect_ratio_enforcer.h"
#include "game/painting/zoom_and_rotate_manager.h"

namespace {

using engine::Vector2;
using engine::Vector3;
using game::ZoomAndRotateManager;

// Checks zoom, pan and roll on two levels. Table tests call the manager's static functions with
// plain numbers, so the arithmetic is pinned without a scene, while the rig tests run a live
// manager and read back the camera's field of view and the node transforms. The rig must be wired
// before its host object is activated. The screen size reaches the aspect-ratio code through a
// callback of the fixture, so a test can turn the screen to portrait between two frames.
constexpr float EPS = 1e-4f;

void ExpectNear(Vector3 actual, Vector3 expected, const char* name) {
    EXPECT_NEAR(actual.x, expected.x, EPS) << name;
    EXPECT_NEAR(actual.y, expected.y, EPS) << name;
    EXPECT_NEAR(actual.z, expected.z, EPS) << name;
}

// Zooming in moves the view towards the point under the pointer by a fraction that depends on the
// level reached. A pointer coordinate counts double as a view position: from 4 to 5, x heads from
// 0.2 for 2 * -0.25 = -0.5 and covers 0.51 of the gap, 0.2 - 0.51 * 0.7 = -0.157.
TEST(ZoomAndRotateMath, ZoomStepMovesTheViewPartOfTheWay) {
    struct Case {
        const char* name;
        Vector3 from;
        int32_t oldLevel, newLevel;
        // Empty when the pointer is off the canvas. Zooming in then has no target and keeps the
        // position, but a step out to level 0 recentres without needing one.
        std::optional<Vector2> pointer;
        Vector3 expected;
    };
    const std::vector<Case> cases = {
        {"in from 0 towards the top-right corner", {0, 0, 0}, 0, 1, Vector2{0.5f, 0.5f}, {0.19f, 0.19f, 0}},
        {"in to 5 takes 51 percent", {0.2f, -0.2f, 0}, 4, 5, Vector2{-0.25f, 0.25f}, {-0.157f, 0.157f, 0}},
        {"in to 3 from an offset view", {1, 0, 0.3f}, 2, 3, Vector2{0, 0}, {0.73f, 0, 0}},
        {"pointer off the canvas leaves the view", {0.4f, 0.1f, 0}, 1, 2, std::nullopt, {0.4f, 0.1f, 0}},
        {"out to 1 stays put", {0.6f, 0.6f, 0}, 2, 1, Vector2{0.1f, 0.1f}, {0.6f, 0.6f, 0}},
        {"out to 2 pulls 19 percent back", {1, -1, 0}, 3, 2, Vector2{0.1f, 0.1f}, {0.81f, -0.81f, 0}},
        {"out to 4 pulls 27 percent back", {1, 1, 0}, 5, 4, Vector2{0, 0}, {0.73f, 0.73f, 0}},
        {"out to 0 recentres", {0.7f, -0.3f, 0}, 1, 0, std::nullopt, {0, 0, 0}},
        {"unchanged level leaves the view", {0.7f, -0.3f, 0}, 5, 5, Vector2{0.4f, 0.4f}, {0.7f, -0.3f, 0}},
    };
    for (const auto& c : cases)
        ExpectNear(ZoomAndRotateManager::ZoomedMoverPosition(c.from, c.oldLevel, c.newLevel, c.pointer), c.expected,
                   c.name);
}

TEST(ZoomAndRotateMath, PanFollowsTheScreenUnderARollAndStaysOnTheCanvas) {
    struct Case {
        const char* name;
        Vector3 from;
        float dx, dy, roll;
        Vector3 expected;
    };
    // The movement is given in screen directions and turned by the roll, in degrees, before it is
    // added; x and y are then held to -1..1. For 354.375 degrees x becomes cos(5.625) = 0.995,
    // just under the limit, so that row tests the turn without the clamp.
    const std::vector<Case> cases = {
        {"no roll", {0, 0, 0}, 0.1f, -0.2f, 0, {0.1f, -0.2f, 0}},
        {"quarter turn turns right into up", {0, 0, 0}, 0.1f, 0, 90, {0, 0.1f, 0}},
        {"half turn reverses", {0.5f, 0.5f, 0}, 0.1f, 0.1f, 180, {0.4f, 0.4f, 0}},
        {"a roll read back as 354.375 is -5.625", {0, 0, 0}, 1, 0, 354.375f,
         {std::cos(5.625f * 3.14159265f / 180), -std::sin(5.625f * 3.14159265f / 180), 0}},
        {"clamped at the right edge", {0.95f, 0, 0}, 0.1f, 0, 0, {1, 0, 0}},
        {"clamped at the bottom-left corner, z dropped", {-0.99f, -0.99f, 0.5f}, -0.5f, -0.5f, 0, {-1, -1, 0}},
    };
    for (const auto& c : cases)
        ExpectNear(ZoomAndRotateManager::PannedMoverPosition(c.from, c.dx, c.dy, c.roll), c.expected, c.name);
}

TEST(ZoomAndRotateMath, EdgePanStep) {
    struct Case {
        const char* name;
        Vector2 viewport;
        bool left, right, down, up;
        Vector2 expected;
    };
    // The step equals the frame time on each axis and is not shortened on diagonals. The margins
    // are strict: 0.019 pans, while 0.02 and 0.98 stay still.
    const float dt = 0.25f;
    const std::vector<Case> cases = {
        {"middle of the screen", {0.5f, 0.5f}, false, false, false, false, {0, 0}},
        {"left edge", {0.01f, 0.5f}, false, false, false, false, {-dt, 0}},
        {"top-right corner", {0.99f, 0.99f}, false, false, false, false, {dt, dt}},
        {"bottom edge", {0.5f, 0.019f}, false, false, false, false, {0, -dt}},
        {"just inside the margins", {0.02f, 0.98f}, false, false, false, false, {0, 0}},
        {"keys pan too", {0.5f, 0.5f}, false, true, true, false, {dt, -dt}},
        {"the left edge wins over the right key", {0.0f, 0.5f}, false, true, false, false, {-dt, 0}},
    };
    for (const auto& c : cases) {
        const Vector2 step = ZoomAndRotateManager::EdgePanStep(c.viewport, c.left, c.right, c.down, c.up, dt);
        EXPECT_FLOAT_EQ(step.x, c.expected.x) << c.name;
        EXPECT_FLOAT_EQ(step.y, c.expected.y) << c.name;
    }
}

// A rig: moved root -> rotater -> mover -> camera, the camera looking along +z.
class ZoomRigTest : public inputtest::InputFixture {
protected:
    void SetUp() override {
        InputFixture::SetUp();
        // The callback is static but captures this fixture, so it must be cleared before the
        // fixture is destroyed.
        game::AspectRatioEnforcer::screenSize = [this] { return screen; };
        root = engine::GameObject::Create("CameraRoot");
        rotater = engine::GameObject::Create("Rotater", root->transform());
        mover = engine::GameObject::Create("Mover", rotater->transform());
        auto* camObject = engine::GameObject::Create("Camera", mover->transform());
        camera = camObject->AddComponent<engine::Camera>();
        auto* host = engine::GameObject::Create("Zoom");
        // Stays inactive until the camera and both transforms are assigned, so the manager is not
        // activated without its references.
        host->SetActive(false);
        zoom = host->AddComponent<ZoomAndRotateManager>();
        zoom->mainCamera = engine::Ref<engine::Camera>(camera);
        zoom->cameraRotaterT = engine::Ref<engine::Transform>(rotater->transform());
        zoom->cameraZoomMoverT = engine::Ref<engine::Transform>(mover->transform());
        host->SetActive(true);
        zoom->ZoomChanged.Add([this] { ++zoomChangedCount; });
    }
    void TearDown() override {
        // FOVAdjust is shared by the whole program: put it back to 1.
        screen = {1920, 1080};
        // Has to run while the callback is still set, because the enforcer learns the restored
        // size through it.
        if (enforcer) enforcer->Update();
        game::AspectRatioEnforcer::screenSize = nullptr;
        InputFixture::TearDown();
    }
    // Runs a frame and the manager's rotate step, as the painting session does.
    void RotateFrame(std::initializer_list<engine::InputEvent> events = {}) {
        Frame(events, 0.1);
        zoom->RotateUpdate();
    }
    // Euler angles read back in 0..360, so a small negative roll needs mapping: 354.375 becomes
    // -5.625.
    float Roll() const {
        float z = rotater->transform()->localEulerAngles().z;
        return z > 180 ? z - 360 : z;
    }

    engine::Vector2Int screen{1920, 1080};
    engine::GameObject* root = nullptr;
    engine::GameObject* rotater = nullptr;
    engine::GameObject* mover = nullptr;
    engine::Camera* camera = nullptr;
    ZoomAndRotateManager* zoom = nullptr;
    game::AspectRatioEnforcer* enforcer = nullptr;
    int zoomChangedCount = 0;
};

TEST_F(ZoomRigTest, ZoomLevelsSetTheFieldOfViewAndClamp) {
    const float expectedFov[] = {60, 50, 40, 30, 20, 10};
    for (int level = 0; level <= 5; ++level) {
        zoom->SetZoomInt(level);
        EXPECT_EQ(zoom->ZoomInt(), level);
        EXPECT_FLOAT_EQ(camera->fieldOfView, expectedFov[level]) << level;
    }
    EXPECT_EQ(zoomChangedCount, 6);
    zoom->SetZoomInt(9);
    EXPECT_EQ(zoom->ZoomInt(), 5);
    zoom->SetZoomInt(-3);
    EXPECT_EQ(zoom->ZoomInt(), 0);
    EXPECT_FLOAT_EQ(camera->fieldOfView, 60);
    // The event is raised even if the level ends up the same: 9 is clamped to 5, where the zoom
    // already stands, and still counts, giving 6 + 2 = 8.
    EXPECT_EQ(zoomChangedCount, 8);
}

TEST_F(ZoomRigTest, ZoomingToZeroRecentresAndAScreenChangeRefreshesTheFov) {
    zoom->SetZoomInt(2);
    mover->transform()->SetLocalPosition({0.5f, -0.4f, 0});
    zoom->SetZoomInt(0);
    ExpectNear(mover->transform()->localPosition(), {0, 0, 0}, "recentred");

    zoom->SetZoomInt(1);
    enforcer = engine::GameObject::Create("Enforcer")->AddComponent<game::AspectRatioEnforcer>();
    // Lets the new enforcer take in the landscape screen first, so the count below isolates the
    // change to portrait.
    Frame();
    const int before = zoomChangedCount;
    screen = {1080, 1920};  // portrait: the enforcer widens the view
    Frame();
    EXPECT_EQ(zoomChangedCount, before + 1);
    EXPECT_GT(game::AspectRatioEnforcer::FOVAdjust(), 1.0f);
    EXPECT_FLOAT_EQ(camera->fieldOfView, 50 * game::AspectRatioEnforcer::FOVAdjust());
}

TEST_F(ZoomRigTest, RotateStepsAndHoldRepeat) {
    zoom->RotateCanvas(5.625f);
    zoom->RotateCanvas(5.625f);
    EXPECT_NEAR(Roll(), 11.25f, EPS);
    zoom->UnRotateCanvas();
    EXPECT_NEAR(Roll(), 0, EPS);

    // M rolls clockwise: once at once, then after the hold delay once per 0.1 s frame.
    RotateFrame({engine::InputEvent::KeyDown(engine::Key::M)});
    EXPECT_NEAR(Roll(), 5.625f, EPS);
    RotateFrame();
    RotateFrame();
    RotateFrame();
    EXPECT_NEAR(Roll(), 5.625f, EPS);
    RotateFrame();
    RotateFrame();
    // The press gives one step, three held frames add none and the next two add one each: 3 *
    // 5.625 = 16.875.
    EXPECT_NEAR(Roll(), 16.875f, EPS);
    RotateFrame({engine::InputEvent::KeyUp(engine::Key::M)});
    // N rolls back the other way.
    RotateFrame({engine::InputEvent::KeyDown(engine::Key::N)});
    RotateFrame({engine::InputEvent::KeyUp(engine::Key::N)});
    EXPECT_NEAR(Roll(), 11.25f, EPS);
}

TEST_F(ZoomRigTest, BrushScreenDimensionGrowsWithZoom) {
    const float atLevel0 = zoom->GetBrushScreenDimension(0.1f);
    // 0.1 units at 2 units' distance under a 60 degree view.
    const float expected =
        0.1f / (2 * std::tan(30 * 3.14159265f / 180) * 2) * static_cast<float>(camera->pixelHeight());
    // The view is 2 * tan(30) * 2 = 2.309 units high at that distance, so 0.1 units cover about
    // 4.3 percent of the pixel height.
    EXPECT_NEAR(atLevel0, expected, 0.5f);
    zoom->SetZoomInt(3);
    // Level 3 narrows the view to 30 degrees, and tan(30) / tan(15) is about 2.15, which leaves
    // room above the factor 1.9.
    EXPECT_GT(zoom->GetBrushScreenDimension(0.1f), atLevel0 * 1.9f);
}

}  // namespace
