// The paint gun and the horses together: a shot at a horse paints it rather than leaving a
// splat in the air, and a painted spider horse's steps print hooves into the splat ring.
#include <gtest/gtest.h>

#include "tests/game/attractions/attractions_fixture.h"

namespace {

using engine::Key;
using engine::Vector3;

class PaintedHorseTest : public attractionstest::AttractionsFixture {};

TEST_F(PaintedHorseTest, AShotPaintsTheHorseInsteadOfSplattingOnIt) {
    MakePlayer({0, 0.05f, 0});
    Settle();
    game::PaintGun* gun = MakeGun();
    game::NormalHorse* horse = MakeNormalHorse({0, 0, 4});
    horse->gameObject()->tag = "Shootable";  // as the scenes tag their horses
    Frames(3);
    Press(Key::G);
    Frames(60);
    ASSERT_TRUE(gun->PaintGunEquipped());
    const int before = Splats();
    gun->Shoot();
    Frames(2);
    EXPECT_TRUE(horse->hasSetColor) << "the shot's colour went onto the horse";
    EXPECT_EQ(Splats(), before) << "and left no splat";
}

TEST_F(PaintedHorseTest, APaintedSpiderHorsesStepsPrintHoovesIntoTheSplatRing) {
    game::SpiderHorse* horse = MakeSpiderHorse({0, 0, 0});
    Frames(3);
    horse->SetPainted({0, 0, 1, 1});
    const int before = Splats();
    game::SpiderHorseLeg* leg = horse->backRightLeg.Get();
    leg->legEndPosT->SetPosition(leg->mainT->position() - horse->transform()->forward() * 0.7f);
    Seconds(0.3f);
    EXPECT_EQ(Splats(), before + 1);
}

}  // namespace
