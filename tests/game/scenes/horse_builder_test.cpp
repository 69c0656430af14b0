// The horses placed in the special room's template wake in the room's cell, after the
// room has risen into it the way the gallery's spawner raises rooms, with their legs and
// bodies there and not where the template stood.
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/preferences.h"
#include "engine/core/time.h"
#include "engine/physics/physics.h"
#include "engine/physics/physics_system.h"
#include "game/attractions/normal_horse.h"
#include "game/attractions/spider_horse.h"
#include "game/scenes/horse_builder.h"
#include "game/scenes/rooms/gallery_rooms.h"

using namespace engine;

namespace {

TEST(HorseBuilderTest, SpecialRoomHorsesWakeInTheCellTheirRoomRoseInto) {
    PlayerPrefs::UseInMemory();
    Physics::ResetSettings();
    auto eng = std::make_unique<Engine>();
    ManualClock& clock = Time::UseClock<ManualClock>();
    eng->AddSystem<PhysicsSystem>();
    game::GalleryRoomTemplates templates = game::BuildGalleryRoomTemplates(SceneManager::GetActiveScene());
    game::BuildSpecialRoomHorses(*templates.special->transform());

    // As the spawner does: wake the clone where the template stands, then raise it into
    // its cell from below.
    game::GalleryChunk* room = Object::Instantiate(*templates.special);
    room->gameObject()->SetActive(true);
    const Vector3 cell{-220, 0, 0};
    room->MoveToPosition(cell, -12);
    for (int i = 0; i < 200; ++i) {
        clock.Advance(0.02);
        eng->RunFrame();
    }
    auto spiders = room->gameObject()->GetComponentsInChildren<game::SpiderHorse>();
    auto horses = room->gameObject()->GetComponentsInChildren<game::NormalHorse>();
    ASSERT_EQ(spiders.size(), 1u);
    ASSERT_EQ(horses.size(), 1u);
    auto inCell = [&](Vector3 p) { return std::fabs(p.x - cell.x) < 11 && std::fabs(p.z - cell.z) < 11; };
    const Vector3 spider = spiders[0]->transform()->position();
    EXPECT_TRUE(inCell(spider)) << spider.x << ", " << spider.z;
    EXPECT_NEAR(spider.y, 0, 0.3f);
    for (auto* leg : {spiders[0]->frontLeftLeg.Get(), spiders[0]->backRightLeg.Get()}) {
        EXPECT_TRUE(inCell(leg->mainT->position()));
        EXPECT_NEAR(leg->legEndPosT->position().y, 0, 0.3f);
    }
    const Vector3 horse = horses[0]->transform()->position();
    EXPECT_TRUE(inCell(horse));
    EXPECT_NEAR(horse.y, 0.1f, 0.3f) << "standing on the floor";
    eng.reset();
}

}  // namespace
