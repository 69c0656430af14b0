// The special galleries' builders: what they connect from the architecture's anchors.
#include "game/scenes/special_galleries.h"

#include <gtest/gtest.h>

#include "engine/core/game_object.h"
#include "engine/core/scene_manager.h"
#include "engine/ui/text_label.h"
#include "game/gallery/special_gallery_feed.h"
#include "game/net/login_manager.h"
#include "game/settings/localizer.h"
#include "tests/game/frame/frame_fixture.h"

namespace {

using engine::GameObject;
using engine::Ref;
using engine::Transform;

// Builds a room in the shape the builders take: a root object and, under it, one "Mount" child for
// each mounting point asked for, listed in creation order. The tests compare that list with the
// spawn locations a builder stored, so both the identity and the order of the transforms count.
// Nothing is placed or turned here; a test that needs a direction rotates the mount itself.
game::SpecialRoom Room(const char* name, int mounts) {
    game::SpecialRoom room;
    GameObject* root = GameObject::Create(name);
    room.root = root->transform();
    for (int i = 0; i < mounts; ++i)
        room.mounts.emplace_back(GameObject::Create("Mount", root->transform())->transform());
    return room;
}

// The gallery feed and the login are static and outlive a test, so both are put into a known state
// before each one. The login is cleared because the corridor's sign depends on it.
class SpecialGalleryBuildersTest : public frametest::FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        game::SpecialGalleryFeed::Restore();
        game::LoginManager::LogOut();
    }
    void TearDown() override {
        // The feed is restored while the frame fixture still stands; the base tear-down comes
        // last, in the reverse order of SetUp.
        game::SpecialGalleryFeed::Restore();
        FrameTest::TearDown();
    }
};

TEST_F(SpecialGalleryBuildersTest, APaintingCorridorIsConnectedToItsRoomsAndSaysWhenLoggedOut) {
    game::SpecialRoom first = Room("First", 3);
    game::SpecialRoom roomTemplate = Room("Template", 3);
    auto* corridor = game::BuildMyPaintingsCorridor(engine::SceneManager::GetActiveScene(), first, roomTemplate);
    ASSERT_NE(corridor->firstRoom.Get(), nullptr);
    EXPECT_EQ(corridor->firstRoom->t.Get(), first.root.Get());
    // Compares whole lists: the same transforms in the same order, not merely three of them.
    EXPECT_EQ(corridor->firstRoom->canvasSpawnLocations, first.mounts);
    ASSERT_NE(corridor->myPaintingsChunkTemplate.Get(), nullptr);
    EXPECT_EQ(corridor->myPaintingsChunkTemplate->canvasSpawnLocations, roomTemplate.mounts);
    EXPECT_FALSE(roomTemplate.root->gameObject()->activeSelf());  // only ever cloned
    ASSERT_NE(corridor->emptySign.Get(), nullptr);
    // The sign hangs on the first mounting point, so turning that mount below carries the sign
    // with it.
    EXPECT_TRUE(corridor->emptySign->transform()->IsChildOf(*first.mounts.front()));
    // A mounting point looks out of its wall: the sign turns round to be read from the
    // room (as a canvas does) and stands in front of the wall, not in it.
    Transform* mount = first.mounts.front().Get();
    // Turned after the build, and by 40 degrees so that the wall lies along no world axis: the
    // checks below then hold for the sign relative to its mount, not for one lucky direction.
    mount->SetRotation(engine::Quaternion::Euler({0, 40, 0}));
    Transform* sign = corridor->emptySign->transform();
    // Two opposite unit vectors match once one is negated, giving a distance near 0; a sign facing
    // the same way as the mount would give 2.
    EXPECT_LT(engine::Vector3::Distance(sign->forward(), -mount->forward()), 1e-4f);
    // A positive dot product puts the sign on the room side; 0 would be in the plane of the wall
    // and a negative value behind it.
    EXPECT_GT(engine::Vector3::Dot(sign->position() - mount->position(), mount->forward()), 0.0f);
    // The corridor gets frames to run before its sign is read; SetUp has logged the user out, so
    // the login text is the one expected.
    Step(0.02, 2);
    EXPECT_TRUE(corridor->emptySign->activeSelf());
    EXPECT_EQ(corridor->emptySignText->text(), game::Localizer::GetText("log_in_to_see_paintings"));
    // The sign follows a change of language.
    game::Localizer::LoadLanguage(game::SupportedLanguage::Spanish);
    Step(0.02, 1);
    EXPECT_EQ(corridor->emptySignText->text(), "Inicia sesión para ver pinturas aquí");
    // No frame is stepped after this switch, so the label has to be English by the time
    // LoadLanguage returns. It also puts the language back for tests that run later in the same
    // process.
    game::Localizer::LoadLanguage(game::SupportedLanguage::English);
    EXPECT_EQ(corridor->emptySignText->text(), "Log in to see paintings here");
}

TEST_F(SpecialGalleryBuildersTest, TheThemeCorridorTopRatedRoomsAndHallsTakeTheirAnchors) {
    auto scene = engine::SceneManager::GetActiveScene();
    GameObject* firstRoom = GameObject::Create("GotW First");
    game::SpecialRoom gotwTemplate = Room("GotW Template", 4);
    auto* portal = GameObject::Create("Portal")->AddComponent<game::PastThemePortal>();
    auto* gotw = game::BuildGalleriesOfTheWeekCorridor(scene, *firstRoom->transform(), gotwTemplate, *portal);
    EXPECT_EQ(gotw->firstRoom.Get(), firstRoom->transform());
    EXPECT_EQ(gotw->gowChunkTemplate->portalSpawnLocations, gotwTemplate.mounts);
    EXPECT_EQ(gotw->pastThemePortalTemplate.Get(), portal);
    // Both templates end up switched off by the build, so neither shows in the scene beside its
    // copies. activeSelf reads the object's own flag, whatever its parents are.
    EXPECT_FALSE(portal->gameObject()->activeSelf());
    EXPECT_FALSE(gotwTemplate.root->gameObject()->activeSelf());

    game::SpecialRoom topTemplate = Room("Top Template", 5);
    GameObject* body = GameObject::Create("Body");
    auto* top = game::BuildTopRatedRooms(scene, topTemplate, *body->transform());
    EXPECT_EQ(top->topRatedChunkTemplate->paintingSpawnLocations, topTemplate.mounts);
    EXPECT_EQ(top->player.Get(), body->transform());

    game::SpecialRoom hall = Room("Hall", 6);
    // The halls take bare mounting points, with no root or template. The second builder receives
    // the list the first has already used and must still record all six in order.
    EXPECT_EQ(game::BuildHallOfFame(scene, hall.mounts)->spawnLocations, hall.mounts);
    EXPECT_EQ(game::BuildGotWPreviewHallOfFame(scene, hall.mounts)->spawnLocations, hall.mounts);
}

}  // namespace
