// The coordinate conventions the game depends on.
#include <gtest/gtest.h>

#include "engine/math/color.h"
#include "engine/math/matrix4x4.h"
#include "engine/math/quaternion.h"

using namespace engine;

namespace {
// The tolerance applies to each component separately. Checks that follow an inverse or a
// conversion back to angles pass a looser one, because rounding error builds up over the steps.
void ExpectNear(Vector3 a, Vector3 b, float eps = 1e-5f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}
}  // namespace

// For 30 degrees, forward (0, 0, 1) becomes about (0, -0.5, 0.866).
TEST(MathConventions, RotationAboutXTakesForwardDownForPositiveAngles) {
    float t = 30.0f * Mathf::Deg2Rad;
    ExpectNear(Quaternion::Euler(30, 0, 0) * Vector3::Forward(), {0, -std::sin(t), std::cos(t)});
}

// In a quaternion product the rightmost factor acts first, so the vector turns 60 about z, then 20
// about x, then 40 about y. Reordering the factors gives another rotation.
TEST(MathConventions, EulerAppliesZThenXThenY) {
    Quaternion q = Quaternion::Euler(20, 40, 60);
    Quaternion manual = Quaternion::AngleAxis(40, Vector3::Up()) * Quaternion::AngleAxis(20, Vector3::Right()) *
                        Quaternion::AngleAxis(60, Vector3::Forward());
    Vector3 v{0.3f, -0.2f, 0.9f};
    ExpectNear(q * v, manual * v);
    Vector3 e = q.EulerAngles();
    ExpectNear(e, {20, 40, 60}, 1e-3f);
}

TEST(MathConventions, LookRotationPointsForwardWithUpKept) {
    Quaternion q = Quaternion::LookRotation({1, 0, 0}, Vector3::Up());
    ExpectNear(q * Vector3::Forward(), {1, 0, 0});
    ExpectNear(q * Vector3::Up(), {0, 1, 0});
    // Left-handed: looking along +x, right is −z.
    ExpectNear(q * Vector3::Right(), {0, 0, -1});
}

// Ties go to the even neighbour: 2.5 gives 2, where rounding half up would give 3.
TEST(MathConventions, RoundingGoesHalfToEven) {
    EXPECT_EQ(Mathf::RoundToInt(2.5f), 2);
    EXPECT_EQ(Mathf::RoundToInt(3.5f), 4);
    EXPECT_EQ(Mathf::RoundToInt(-0.5f), 0);
}

TEST(MathConventions, MatrixInverseAndTrs) {
    Matrix4x4 m = Matrix4x4::TRS({1, 2, 3}, Quaternion::Euler(10, 20, 30), {2, 2, 2});
    Vector3 p{0.5f, -1, 4};
    ExpectNear(m.Inverse().MultiplyPoint(m.MultiplyPoint(p)), p, 1e-4f);
}

// The hex pair 80 is 128, and a colour given without alpha comes out opaque. Non-hex digits and
// the three-digit short form are refused.
TEST(MathConventions, HtmlColours) {
    Color c;
    ASSERT_TRUE(Color::TryParseHtml("#FF8000", c));
    EXPECT_EQ(Color32::FromColor(c), Color32(255, 128, 0, 255));
    EXPECT_FALSE(Color::TryParseHtml("#GG0000", c));
    EXPECT_FALSE(Color::TryParseHtml("#FFF", c));
}
