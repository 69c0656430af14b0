// The spiral of decorative splats: how many, where (two and a half turns, radii within the
// limits, depth squashed by the ratio), lying face up, each drawn over the one before.
#include <gtest/gtest.h>

#include <cmath>

#include "attractions_fixture.h"

#include "engine/render/sprite_renderer.h"
#include "game/attractions/paint_splat_generator.h"
#include "game/frame/angle_util.h"

using namespace engine;

namespace {

class PaintSplatGeneratorTest : public attractionstest::AttractionsFixture {};

TEST_F(PaintSplatGeneratorTest, ScattersASquashedSpiralOfFlatSplatsUnderItsCentre) {
    MakePlayer({0, 0.05f, 0});
    GameObject* centre = GameObject::Create("Centre");
    centre->transform()->SetPosition({5, 0.01f, 5});
    auto* gen = centre->AddComponent<game::PaintSplatGenerator>();
    gen->spawnCenter = Ref<Transform>(centre->transform());
    gen->radiusMin = 1;
    gen->radiusMax = 2;
    gen->xyRatio = 0.5f;
    gen->splatCount = 20;
    Frame();
    const auto splats = centre->GetComponentsInChildren<SpriteRenderer>();
    ASSERT_EQ(splats.size(), 20u);
    EXPECT_EQ(game::SplatManager::splatPoolIndex(), 0) << "decoration is not part of the ring";
    for (size_t i = 0; i < splats.size(); ++i) {
        Transform* t = splats[i]->transform();
        EXPECT_EQ(t->gameObject()->name, "Splat");
        EXPECT_EQ(splats[i]->sortingOrder, static_cast<int>(i));
        const Vector3 p = t->localPosition();
        EXPECT_FLOAT_EQ(p.y, 0);
        // Undo the squash: the radius is within the limits.
        const float r = std::hypot(p.x, p.z / 0.5f);
        EXPECT_GE(r, 1 - 1e-4f);
        EXPECT_LE(r, 2 + 1e-4f);
        // Lying flat on the floor: the sprite's normal (its z axis) is vertical.
        EXPECT_NEAR(std::fabs(Vector3::Dot(t->rotation() * Vector3::Forward(), Vector3::Up())), 1, 1e-4f) << i;
        const auto& brushes = BRUSHES;
        EXPECT_NE(std::find(brushes.begin(), brushes.end(), splats[i]->color), brushes.end());
    }
    // Two and a half turns: the fifth of twenty splats sits a quarter turn of 900 degrees on.
    const Vector3 p4 = splats[4]->transform()->localPosition();
    const Vector2 unit = game::AngleUtil::PolarToCartesian(4.0 / 20 * 900, 1);
    EXPECT_NEAR(p4.x / std::hypot(p4.x, p4.z / 0.5f), unit.x, 1e-3f);
}

}  // namespace
