// The parkour spiral: its blocks, and the climb timer's states and labels.
#include <gtest/gtest.h>

#include "attractions_fixture.h"
#include "game/attractions/parkour_sprial_system.h"

namespace attractionstest {
namespace {

using engine::Color;
using engine::Vector3;
using game::ParkourSprialSystem;

// Checks the spiral in two separate ways. With a block template it runs frames and inspects the
// children the spiral builds; without one it calls the timer directly with chosen positions and
// time steps, and reads the two labels. Both go through Spiral(), which wires the object while it
// is inactive and then switches it on.
class ParkourTest : public AttractionsFixture {
protected:
    ParkourSprialSystem* Spiral(bool withTemplate = true) {
        auto* go = engine::GameObject::Create("Spiral");
        go->SetActive(false);
        auto* spiral = go->AddComponent<ParkourSprialSystem>();
        spiral->parentT = engine::Ref<engine::Transform>(go->transform());
        auto label = [&](const char* name) {
            auto* l = engine::GameObject::Create(name, go->transform())->AddComponent<engine::TextLabel>();
            l->color = Color::White();
            return engine::Ref<engine::TextLabel>(l);
        };
        spiral->timerText = label("World");
        spiral->timerTextCanvas = label("Screen");
        if (withTemplate) {
            auto* cube = engine::GameObject::Create("Step", go->transform());
            cube->SetActive(false);
            cube->AddComponent<engine::BoxCollider>();
            spiral->cubeTemplate = engine::Ref<engine::GameObject>(cube);
        }
        // Comes last so that the labels and the block template are already in place when the
        // spiral starts up.
        go->SetActive(true);
        return spiral;
    }
};

TEST_F(ParkourTest, BuildsThirtySixStepsOneAFrameWithTwoWalls) {
    ParkourSprialSystem* spiral = Spiral();
    auto rotators = [&] {
        int n = 0;
        // The labels and the block template are children of the spiral too, so blocks have to be
        // told apart by name.
        for (int i = 0; i < spiral->transform()->childCount(); ++i)
            if (spiral->transform()->GetChild(i)->gameObject()->name == "Rotator") ++n;
        return n;
    };
    Frame();
    Frame();
    EXPECT_LE(rotators(), 2);
    Frames(60);
    ASSERT_EQ(rotators(), 36);
    int walls = 0;
    float top = 0;
    for (int i = 0; i < spiral->transform()->childCount(); ++i) {
        engine::Transform* r = spiral->transform()->GetChild(i);
        if (r->gameObject()->name != "Rotator") continue;
        engine::Transform* step = r->GetChild(0);
        // Each block sits at a fixed radius along its rotator's own z axis, so the rotator's turn
        // decides where it stands around the spiral, and the rotator's height how far up.
        EXPECT_NEAR(Vector3::Distance(step->localPosition(), {0, 0, ParkourSprialSystem::STEP_RADIUS}), 0, 1e-5f);
        // An exact comparison: a wall counts only if its height is the constant itself, not a
        // value with a rounding error.
        if (step->localScale().y == ParkourSprialSystem::WALL_HEIGHT) ++walls;
        top = std::max(top, r->localPosition().y);
    }
    EXPECT_EQ(walls, 2);
    // The top is at 41 height units although there are 36 blocks, so the block count must not be
    // used to work out the height.
    EXPECT_NEAR(top, 41 * ParkourSprialSystem::HEIGHT_PER_CUBE, 1e-4f);
}

TEST_F(ParkourTest, LabelsShowTwoDecimalsAndTheScreenASmallS) {
    struct Case {
        float seconds;
        const char* world;
        const char* screen;
    };
    // Times close to zero give an empty label. 0.009 would round to "0.01" with two decimals, so
    // the cut-off has to look at the time itself and not at the printed text.
    const Case cases[] = {{0, "", ""},
                          {0.009f, "", ""},
                          {12.5f, "12.50", "12.50<size=65%>s</size>"},
                          {57.3f, "57.30", "57.30<size=65%>s</size>"}};
    for (const Case& c : cases) {
        EXPECT_EQ(ParkourSprialSystem::FormatTime(c.seconds), c.world);
        EXPECT_EQ(ParkourSprialSystem::FormatScreenTime(c.seconds), c.screen);
    }
}

// One climb through the timer's states: idle on the floor, counting on the tower's
// area, frozen and green on the top until back on the floor, cleared off the area.
TEST_F(ParkourTest, TimerCountsTheClimbFreezesAtTheTopAndClearsOnTheFloor) {
    ParkourSprialSystem* spiral = Spiral(false);
    spiral->SetEnabled(false);  // stepped by hand with chosen positions
    struct Step {
        const char* what;
        Vector3 body;
        float dt;
        const char* world;
        Color color;
    };
    const Color white = Color::White(), green = Color::Green();
    // Each row continues from the state the row before it left, so the order matters. 10 and 47.3
    // add up to 57.30; the 5 s on the top are not added, or it would read 62.30. The floor resets
    // the sum, so the next climb shows 3.00 and not 60.30. The last two rows share height 2: 8.4
    // units out still counts, 14 units out clears.
    const Step steps[] = {
        {"on the floor", {9, 0.05f, 0}, 1, "", white},
        {"first step", {8.4f, 1.1f, 0}, 10, "10.00", white},
        {"climbing", {0, 20, 8.4f}, 47.3f, "57.30", white},
        {"on the top", {1, 41, -1}, 5, "57.30", green},
        {"still up, off the area", {20, 30, 0}, 5, "57.30", green},
        {"back on the floor", {9, 1, 0}, 1, "", white},
        {"climbing again", {8.4f, 2, 0}, 3, "3.00", white},
        {"off the area", {14, 2, 0}, 1, "", white},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        spiral->StepTimer(s.body, s.dt);
        EXPECT_EQ(spiral->timerText->text(), s.world);
        EXPECT_EQ(spiral->timerText->color, s.color);
        EXPECT_EQ(spiral->timerTextCanvas->color, s.color);
    }
    // The loop compares only the colour of the screen label, so its text is checked here, once the
    // timer has been cleared.
    EXPECT_EQ(spiral->timerTextCanvas->text(), "");
}

}  // namespace
}  // namespace attractionstest
