// The gallery drawn with the rooms behind walls culled, against the same frame drawn with
// everything: from a room's middle, a doorway, a corner and down a line of doors, turned
// every way, the pictures must match pixel for pixel while less is drawn; a room out of
// sight comes back as soon as the camera turns to its door. Real room designs grown by the
// spawner, blank canvases with their signs on every mount, the headless renderer.
#include "tests/support/render_fixture.h"

#include <string>
#include <vector>

#include "engine/core/preferences.h"
#include "engine/render/renderer.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui_renderer.h"
#include "game/frame/game_shaders.h"
#include "game/gallery/gallery_spawner.h"
#include "game/gallery/painting_canvas_template.h"
#include "game/gallery/room_culler.h"
#include "game/scenes/endless_gallery.h"

using namespace engine;
using game::ChunkIndex;
using game::GallerySpawner;

namespace {

constexpr float EYE_HEIGHT = 1.7f;

class RoomCullingTest : public rendertest::RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        graphics->SetScreenSize(320, 180);
        PlayerPrefs::UseInMemory();
        game::RegisterGameShaders();
        UIRenderer::Install();
        clock = &Time::UseClock<ManualClock>();
        walker = GameObject::Create("Walker")->transform();
        GameObject* eye = GameObject::Create("Eye", walker);
        eye->tag = "MainCamera";
        eye->transform()->SetLocalPosition({0, EYE_HEIGHT, 0});
        camera = eye->AddComponent<Camera>();
        camera->fieldOfView = 70;
        camera->clearFlags = CameraClearFlags::SolidColor;
        camera->backgroundColor = Color(0.2f, 0.3f, 0.5f, 1);
        spawner = game::BuildEndlessGallery(SceneManager::GetActiveScene(), *walker).spawner;
        // Grow a block of rooms by walking over it, and let them rise.
        for (int x = -1; x >= -3; --x)
            for (int z = -2; z <= 2; ++z) {
                walker->SetPosition(GallerySpawner::IndexToPosition({x, z}));
                Frames(4);
            }
        Frames(30);
        for (const auto& room : spawner->ChunkList()) {
            int i = 0;
            for (const auto& mount : room->paintingSpawnLocations) {
                auto* c = game::PaintingCanvasTemplate::Build(*mount, "Canvas " + std::to_string(i++));
                c->transform()->SetLocalRotation(Quaternion::AngleAxis(180, Vector3::Up()));
                c->paintingStatus = i % 3 == 0 ? game::PaintingStatus::NeedsFixing : game::PaintingStatus::Blank;
                c->RefreshForPaintingStatus();
            }
        }
        Frames(3);
    }

    void Frames(int n, double step = 0.1) {
        for (int i = 0; i < n; ++i) {
            clock->Advance(step);
            engine->RunFrame();
        }
    }

    void Place(Vector3 at, float yaw) {
        walker->SetPosition(at);
        walker->SetRotation(Quaternion::Euler(0, yaw, 0));
        Frames(1);
    }

    // The frame as culled and as drawn whole, and the triangles of each.
    struct Pair {
        std::vector<Color32> culled, whole;
        int culledTriangles = 0, wholeTriangles = 0, parkedCanvases = 0;
    };
    // The interface is laid out once a frame, so each picture gets a frame of its own
    // (with no time passing); the whole one is drawn with the culling switched off.
    Pair DrawBoth() {
        Pair p;
        auto* culler = spawner->GetComponent<game::RoomCuller>();
        EXPECT_TRUE(culler && camera->visibilityTest) << "the gallery culls its main camera";
        Frames(1, 0);
        auto shot = DrawFrame();
        p.culled.assign(shot->GetPixels32().begin(), shot->GetPixels32().end());
        p.culledTriangles = graphics->lastFrameStats().triangles;
        p.parkedCanvases = culler->ParkedCanvasCount();
        culler->SetEnabled(false);
        EXPECT_FALSE(camera->visibilityTest);
        EXPECT_EQ(culler->ParkedCanvasCount(), 0) << "switched off, it leaves every canvas on";
        Frames(1, 0);
        shot = DrawFrame();
        p.whole.assign(shot->GetPixels32().begin(), shot->GetPixels32().end());
        p.wholeTriangles = graphics->lastFrameStats().triangles;
        culler->SetEnabled(true);
        Frames(1, 0);
        DrawFrame();
        return p;
    }

    static int DifferingPixels(const Pair& p) {
        int n = 0;
        for (size_t i = 0; i < p.culled.size() && i < p.whole.size(); ++i)
            if (!(p.culled[i] == p.whole[i])) ++n;
        return n;
    }

    ManualClock* clock = nullptr;
    Transform* walker = nullptr;
    Camera* camera = nullptr;
    GallerySpawner* spawner = nullptr;
};

TEST_F(RoomCullingTest, NothingInSightVanishesAndLessIsDrawn) {
    ASSERT_GE(spawner->ChunkList().size(), 15u);
    const Vector3 middle = GallerySpawner::IndexToPosition({-2, 0});
    struct Pose {
        const char* what;
        Vector3 at;
    };
    const float half = GallerySpawner::CHUNK_SIZE / 2;
    const std::vector<Pose> poses = {
        {"a room's middle", middle},
        {"a doorway", middle + Vector3{0, 0, half}},
        {"a corner", middle + Vector3{-8, 0, -8}},
        {"beside a door, down the line", middle + Vector3{1.5f, 0, -half + 2}},
    };
    int culledSomewhere = 0, parkedSomewhere = 0;
    for (const Pose& pose : poses)
        for (float yaw = 0; yaw < 360; yaw += 45) {
            Place(pose.at, yaw);
            const Pair p = DrawBoth();
            ASSERT_FALSE(p.whole.empty());
            EXPECT_EQ(DifferingPixels(p), 0) << pose.what << ", turned " << yaw;
            EXPECT_LE(p.culledTriangles, p.wholeTriangles) << pose.what << ", turned " << yaw;
            if (p.culledTriangles < p.wholeTriangles) ++culledSomewhere;
            if (p.parkedCanvases > 0) ++parkedSomewhere;
        }
    EXPECT_GT(culledSomewhere, 20) << "most views leave rooms out";
    EXPECT_GT(parkedSomewhere, 20) << "and switch their canvases off";
}

TEST_F(RoomCullingTest, ARoomOutOfSightComesBackWhenTheCameraTurnsToItsDoor) {
    // From the middle of (-2, 0), the room east of it is behind the wall while looking
    // north and through the door while looking east.
    const ChunkIndex east{-1, 0};
    const Vector3 middle = GallerySpawner::IndexToPosition({-2, 0});
    auto* room = spawner->galleryChunkArray().Get(east);
    ASSERT_NE(room, nullptr);
    // What reaches over the walls (the tops of the friezes) can be seen from next door.
    std::vector<Renderer*> inRoom, overWalls;
    for (Renderer* r : room->gameObject()->GetComponentsInChildren<Renderer>())
        (r->bounds().max().y > game::VisibleRooms::WALL_HEIGHT + 0.01f ? overWalls : inRoom).push_back(r);
    ASSERT_GT(inRoom.size(), 10u);
    auto anyDrawn = [&] {
        for (Renderer* r : inRoom)
            if (camera->visibilityTest->MayBeVisible(r->bounds())) return true;
        return false;
    };
    auto* culler = spawner->GetComponent<game::RoomCuller>();
    ASSERT_NE(culler, nullptr);
    for (int turn = 0; turn < 2; ++turn) {
        Place(middle, 0);
        Pair p = DrawBoth();
        EXPECT_FALSE(culler->visibleRooms().CellVisible(east));
        EXPECT_FALSE(anyDrawn()) << "nothing of the room behind the wall";
        for (Renderer* r : overWalls) EXPECT_TRUE(camera->visibilityTest->MayBeVisible(r->bounds()));
        EXPECT_LT(p.culledTriangles, p.wholeTriangles);
        EXPECT_EQ(DifferingPixels(p), 0);

        Place(middle, 90);
        p = DrawBoth();
        EXPECT_TRUE(culler->visibleRooms().CellVisible(east));
        EXPECT_TRUE(anyDrawn());
        EXPECT_EQ(DifferingPixels(p), 0) << "the room is drawn as it was before it was culled";
        // Objects of a culled room are never switched off, only not drawn.
        for (Renderer* r : inRoom) EXPECT_TRUE(r->gameObject()->activeInHierarchy());
    }
}

TEST_F(RoomCullingTest, CanvasesOfARoomOutOfSightAllRoundAreOffUntilAStepBringsItIntoSight) {
    // From the middle of (-2, 0) the room diagonally across, (-1, 1), cannot be seen
    // whichever way the camera turns; from the doorway into (-2, 1) it can.
    auto* room = spawner->galleryChunkArray().Get({-1, 1});
    ASSERT_NE(room, nullptr);
    std::vector<Canvas*> canvases = room->gameObject()->GetComponentsInChildren<Canvas>();
    ASSERT_GE(canvases.size(), 4u);
    auto* culler = spawner->GetComponent<game::RoomCuller>();
    const Vector3 middle = GallerySpawner::IndexToPosition({-2, 0});
    for (int step = 0; step < 2; ++step) {
        for (float yaw : {0.0f, 90.0f, 180.0f}) {
            Place(middle, yaw);
            const Pair p = DrawBoth();
            for (Canvas* c : canvases) EXPECT_FALSE(c->enabled()) << c->gameObject()->name << ", turned " << yaw;
            EXPECT_EQ(DifferingPixels(p), 0) << yaw;
            // The game's objects stay as they were: the signs' objects active, their
            // layout kept.
            for (Canvas* c : canvases) EXPECT_TRUE(c->gameObject()->activeInHierarchy());
        }
        Place(middle + Vector3{0, 0, GallerySpawner::CHUNK_SIZE / 2}, 90);
        const Pair p = DrawBoth();
        for (Canvas* c : canvases) EXPECT_TRUE(c->enabled()) << c->gameObject()->name << " is back";
        EXPECT_EQ(DifferingPixels(p), 0);
    }
    // Switched off, the culling leaves no canvas off.
    Place(middle, 0);
    DrawBoth();
    EXPECT_GT(culler->ParkedCanvasCount(), 0);
    culler->SetEnabled(false);
    for (Canvas* c : canvases) EXPECT_TRUE(c->enabled());
}

TEST_F(RoomCullingTest, OtherCamerasAndCamerasAboveTheWallsDrawEverything) {
    Place(GallerySpawner::IndexToPosition({-2, 0}), 0);
    // A camera that is not the main one keeps no test.
    GameObject* other = GameObject::Create("Other Camera");
    other->transform()->SetPosition({-44, 1.7f, 0});
    Camera* second = other->AddComponent<Camera>();
    second->depth = -1;
    Frames(1);
    EXPECT_FALSE(second->visibilityTest);
    // Lifted over the walls, the main camera sees every room.
    walker->SetPosition(GallerySpawner::IndexToPosition({-2, 0}) + Vector3{0, 6, 0});
    walker->SetRotation(Quaternion::Euler(20, 0, 0));
    Frames(1);
    const Pair p = DrawBoth();
    EXPECT_EQ(p.culledTriangles, p.wholeTriangles);
    EXPECT_EQ(DifferingPixels(p), 0);
}

}  // namespace
