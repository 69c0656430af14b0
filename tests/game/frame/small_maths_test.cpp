// The small shared maths: easing, angle snapping, vector/colour/string helpers, shuffling.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "engine/core/random.h"
#include "game/frame/angle_util.h"
#include "game/frame/color_extensions.h"
#include "game/frame/easing.h"
#include "game/frame/random_extensions.h"
#include "game/frame/string_extension.h"
#include "game/frame/vector3_extensions.h"
#include "game/frame/vector_swizzle_extensions.h"

using engine::Vector2;
using engine::Vector3;
using game::AngleUtil;
using game::Easing;

namespace {

// Checks the small maths helpers against values worked out by hand: easing curves, angles,
// rounding, vector, colour and string helpers, and shuffling. Most are plain functions of their
// arguments. Shuffle() instead draws from the shared engine::Random, so its tests set a seed
// first, and what one call draws changes what the next one gets.
TEST(Easing, EndpointsMidpointsAndUnclampedValues) {
    struct Case {
        const char* name;
        float (*fn)(float, float, float);
        // For easeOutQuad, 1 - 0.5 * 0.5 = 0.75 of the way from 2 to 6 is 5; for easeOutCubic, 1 -
        // 0.125 = 0.875 gives 5.5.
        float atHalf;  // with start 2, end 6
    };
    const Case cases[] = {
        {"easeOutQuad", Easing::easeOutQuad, 5.0f},
        {"easeOutCubic", Easing::easeOutCubic, 5.5f},
        {"easeInSine", Easing::easeInSine, 6.0f - 4.0f * 0.70710678f},
        {"easeOutSine", Easing::easeOutSine, 2.0f + 4.0f * 0.70710678f},
        {"easeInOutSine", Easing::easeInOutSine, 4.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(c.fn(2, 6, 0), 2.0f, 1e-5f);
        EXPECT_NEAR(c.fn(2, 6, 1), 6.0f, 1e-5f);
        EXPECT_NEAR(c.fn(2, 6, 0.5f), c.atHalf, 1e-5f);
    }
    // Not clamped: a value past 1 keeps the curve going.
    EXPECT_NEAR(Easing::easeOutQuad(0, 1, 2), 0.0f, 1e-6f);
    // At t = 2 the remaining part is 1 - 2 = -1: squared, it brings the quadratic back to 1 - 1 =
    // 0, but cubed, it takes this curve on to 1 + 1 = 2.
    EXPECT_NEAR(Easing::easeOutCubic(0, 1, 2), 2.0f, 1e-6f);
}

TEST(AngleUtil, CartesianToAngleAndBack) {
    // Zero degrees points along negative y and the angle grows through positive x, so (1, 0) is 90
    // and (0, 1) is 180.
    EXPECT_NEAR(AngleUtil::CartesianToAngle({0, 1}), 180.0f, 1e-3f);
    EXPECT_NEAR(AngleUtil::CartesianToAngle({0, -1}), 0.0f, 1e-3f);
    EXPECT_NEAR(AngleUtil::CartesianToAngle({1, 0}), 90.0f, 1e-5f);
    EXPECT_NEAR(AngleUtil::CartesianToAngle({-1, -1e-7f}), -90.0f, 1e-3f);  // bottom of the range
    // The range is cut at negative x: a hair below the axis gives -90, and exactly on it gives
    // 270. Code that compares angles has to allow for this jump.
    EXPECT_NEAR(AngleUtil::CartesianToAngle({-1, 0}), 270.0f, 1e-3f);       // top of the range
    Vector2 p = AngleUtil::PolarToCartesian(180, 1);
    EXPECT_NEAR(p.x, 0.0f, 1e-6f);
    EXPECT_NEAR(p.y, 1.0f, 1e-6f);
    // The inverse uses the same zero direction, so 90 degrees at radius 2.5 lies on positive x.
    Vector2 q = AngleUtil::PolarToCartesian(90, 2.5);
    EXPECT_NEAR(q.x, 2.5f, 1e-6f);
    EXPECT_NEAR(q.y, 0.0f, 1e-6f);
}

TEST(AngleUtil, ClampToDegreesSnapsAndKeepsTheLength) {
    // The input is at about 106.7 degrees; 106.7 / 22.5 = 4.74 rounds to 5, so it snaps to 112.5,
    // which is 22.5 above the x axis. The length of 1.044 times the cosine and sine of 22.5 gives
    // the values below.
    Vector2 snapped = AngleUtil::ClampToDegrees({1, 0.3f}, 22.5f);
    EXPECT_NEAR(snapped.x, 0.9646f, 1e-4f);
    EXPECT_NEAR(snapped.y, 0.3995f, 1e-4f);
    EXPECT_NEAR(snapped.Magnitude(), Vector2(1, 0.3f).Magnitude(), 1e-5f);

    // (1, 0) is at exactly 90 degrees: 90/60 = 1.5 goes to 2 (120), 90/36 = 2.5 to 2 (72).
    Vector2 up = AngleUtil::ClampToDegrees({1, 0}, 60);
    // 120 degrees is 30 above the x axis: cosine 0.866, sine 0.5.
    EXPECT_NEAR(up.x, 0.8660254f, 1e-5f);
    EXPECT_NEAR(up.y, 0.5f, 1e-5f);
    Vector2 down = AngleUtil::ClampToDegrees({1, 0}, 36);
    // 72 degrees is 18 below the x axis, hence the negative y.
    EXPECT_NEAR(down.x, 0.9510565f, 1e-5f);
    EXPECT_NEAR(down.y, -0.3090170f, 1e-5f);
}

TEST(AngleUtil, RoundHalfToEven) {
    const std::pair<float, float> cases[] = {
        {0.5f, 0}, {1.5f, 2}, {2.5f, 2}, {-0.5f, 0}, {-1.5f, -2}, {-2.5f, -2},
        {2.4999f, 2}, {2.5001f, 3}, {-2.7f, -3}, {7.0f, 7},
    };
    // Ties go to the even neighbour on both sides of zero, while 2.4999 and 2.5001 are no ties and
    // go to the nearest. A negative zero for -0.5 would pass too, as it compares equal to 0.
    for (auto [in, out] : cases) EXPECT_EQ(AngleUtil::RoundHalfToEven(in), out) << in;
}

TEST(SmallHelpers, SwizzlesPlaneSideColourAndRichText) {
    using game::VectorSwizzleExtensions;
    EXPECT_EQ(VectorSwizzleExtensions::SetX(Vector3(1, 2, 3), 9), Vector3(9, 2, 3));
    EXPECT_EQ(VectorSwizzleExtensions::SetY(Vector3(1, 2, 3), 9), Vector3(1, 9, 3));
    EXPECT_EQ(VectorSwizzleExtensions::SetX(Vector2(1, 2), 9), Vector2(9, 2));
    EXPECT_EQ(VectorSwizzleExtensions::SetY(Vector2(1, 2), 9), Vector2(1, 9));
    EXPECT_EQ(VectorSwizzleExtensions::AddY(Vector3(1, 2, 3), 0.5f), Vector3(1, 2.5f, 3));
    EXPECT_EQ(VectorSwizzleExtensions::AddZ(Vector3(1, 2, 3), -3), Vector3(1, 2, 0));

    using game::Vector3Extensions;
    // With the normal along y and the origin at height 1, a point's height alone decides; x and z
    // must not matter.
    Vector3 o(0, 1, 0), n(0, 1, 0);
    EXPECT_TRUE(Vector3Extensions::IsAbovePlane({5, 2, 5}, n, o));
    EXPECT_TRUE(Vector3Extensions::IsAbovePlane({5, 1, -5}, n, o)) << "on the plane counts";
    EXPECT_FALSE(Vector3Extensions::IsAbovePlane({0, 0.9f, 0}, n, o));

    engine::Color c = game::ColorExtensions::SetA({0.1f, 0.2f, 0.3f, 1}, 0.25f);
    EXPECT_EQ(c.r, 0.1f);
    EXPECT_EQ(c.a, 0.25f);
    EXPECT_EQ(game::ColorExtensions::WHITE_CLEAR.a, 0.0f);
    // Green is checked as well as alpha, because a clear black would also have alpha 0.
    EXPECT_EQ(game::ColorExtensions::WHITE_CLEAR.g, 1.0f);

    EXPECT_EQ(game::StringExtension::Color("hi", "#FF8800"), "<color=#FF8800>hi</color>");
    EXPECT_EQ(game::StringExtension::Size("hi", 80), "<size=80%>hi</size>");
}

TEST(RandomExtensions, ShortArraysDrawNothing) {
    engine::Random::InitState(11);
    // The generator is shared, so a needless draw here would shift each later result that follows
    // the seed.
    const engine::Random::State before = engine::Random::GetState();
    std::vector<int> empty;
    std::array<std::string, 1> one{"only"};
    game::RandomExtensions::Shuffle(empty);
    game::RandomExtensions::Shuffle(one);
    EXPECT_EQ(engine::Random::GetState(), before);
    EXPECT_EQ(one[0], "only");
}

TEST(RandomExtensions, ShuffleIsAPermutationAndFollowsTheSeed) {
    auto shuffled = [](int seed) {
        // Seeding inside the lambda makes each call start from the same state, so two calls with
        // one seed must agree.
        engine::Random::InitState(seed);
        std::vector<engine::Vector2Int> cells;
        for (int i = 0; i < 9; ++i) cells.push_back({i % 3, i / 3});
        game::RandomExtensions::Shuffle(cells);
        return cells;
    };
    std::vector<engine::Vector2Int> a = shuffled(5), b = shuffled(5);
    EXPECT_EQ(a, b);
    std::vector<int> ids;
    // Undoes the numbering above: cell 7 is (7 % 3, 7 / 3) = (1, 2), and 1 + 3 * 2 = 7. A lost or
    // doubled cell would show in the sorted list.
    for (auto v : a) ids.push_back(v.x + 3 * v.y);
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8}));

    // Two elements: exactly one draw over [0, 2); every position is reachable.
    int firstStays = 0;
    for (int i = 0; i < 400; ++i) {
        int arr[2] = {0, 1};
        game::RandomExtensions::Shuffle(arr);
        firstStays += arr[0] == 0;
    }
    // A fair shuffle keeps the order about 200 times in 400 with a standard deviation of 10, so
    // these limits are six deviations away. The draws follow from the seed set above, so the
    // result repeats from run to run.
    EXPECT_GT(firstStays, 140);
    EXPECT_LT(firstStays, 260);
}

}  // namespace
