// The gallery's room designs keep the layout every cell relies on: boxes inside the cell,
// a door in the middle of each wall (the edge room's closed side turned to world +x by
// the spawner's turn), enough canvas mounts spaced for framed canvases and facing into the
// room, and merged boxes that carry each face's size for the outline.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/preferences.h"
#include "engine/core/time.h"
#include "engine/physics/colliders.h"
#include "engine/render/sprite_renderer.h"
#include "game/frame/fake3d_element.h"
#include "game/gallery/bust_randomizer.h"
#include "game/gallery/gallery_spawner.h"
#include "game/gallery/wall_decoration_spawner.h"
#include "game/scenes/endless_gallery.h"
#include "game/scenes/rooms/gallery_rooms.h"
#include "game/scenes/rooms/room_builder.h"

using namespace engine;
using game::GalleryChunk;
using game::RoomGeometry;

namespace {

struct Box {
    Vector3 center, size;
    bool Contains(Vector3 p, float margin = 0) const {
        return std::fabs(p.x - center.x) < size.x / 2 + margin && std::fabs(p.y - center.y) < size.y / 2 + margin &&
               std::fabs(p.z - center.z) < size.z / 2 + margin;
    }
};

// The solid boxes of a template, in the room's own space.
std::vector<Box> Boxes(const GalleryChunk& room) {
    std::vector<Box> out;
    for (auto* c : room.gameObject()->GetComponentsInChildren<BoxCollider>(true)) {
        if (c->gameObject()->name != "Architecture Colliders") continue;
        out.push_back({c->center(), c->size()});
    }
    return out;
}
bool Solid(const std::vector<Box>& boxes, Vector3 p, float margin = 0) {
    for (const Box& b : boxes)
        if (b.Contains(p, margin)) return true;
    return false;
}
// Points in a doorway: its middle and near both jambs, low and high, across the wall.
std::vector<Vector3> Doorway(Vector3 outward) {
    const Vector3 along{outward.z, 0, outward.x};
    std::vector<Vector3> pts;
    for (float a : {-1.8f, 0.0f, 1.8f})
        for (float y : {0.2f, 1.8f, 3.4f})
            for (float d : {RoomGeometry::INNER + 0.05f, RoomGeometry::HALF - 0.05f})
                pts.push_back(outward * d + along * a + Vector3{0, y, 0});
    return pts;
}

class GalleryRoomsTest : public ::testing::Test {
protected:
    void SetUp() override {
        PlayerPrefs::UseInMemory();
        eng = std::make_unique<Engine>();
        templates = game::BuildGalleryRoomTemplates(SceneManager::GetActiveScene());
    }
    void TearDown() override { eng.reset(); }
    std::unique_ptr<Engine> eng;
    game::GalleryRoomTemplates templates;
};

TEST_F(GalleryRoomsTest, EveryDesignIsAnInactiveRoomInsideItsCell) {
    ASSERT_GE(templates.ordinary.size(), 4u);
    for (GalleryChunk* room : templates.All()) {
        ASSERT_NE(room, nullptr);
        const std::string& name = room->gameObject()->name;
        EXPECT_FALSE(room->gameObject()->activeSelf()) << name;
        EXPECT_EQ(room->t.Get(), room->transform()) << name;
        EXPECT_NE(room->spawnAudioSource.Get(), nullptr) << name;
        std::vector<Box> boxes = Boxes(*room);
        ASSERT_FALSE(boxes.empty()) << name;
        for (const Box& b : boxes) {
            EXPECT_LE(std::fabs(b.center.x) + b.size.x / 2, RoomGeometry::HALF + 1e-4f) << name;
            EXPECT_LE(std::fabs(b.center.z) + b.size.z / 2, RoomGeometry::HALF + 1e-4f) << name;
        }
        // The floor's top is at 0 all over the cell, corners included.
        for (float x : {-10.9f, 0.0f, 10.9f})
            for (float z : {-10.9f, 0.0f, 10.9f})
                EXPECT_TRUE(Solid(boxes, {x, -0.1f, z})) << name << " no floor at " << x << ", " << z;
    }
}

TEST_F(GalleryRoomsTest, EveryDesignMarksGhostAndGuardSpotsInOpenFloor) {
    for (GalleryChunk* room : templates.All()) {
        const std::string& name = room->gameObject()->name;
        EXPECT_FALSE(room->ghostSpawnLocations.empty()) << name;
        EXPECT_FALSE(room->guardSpawnLocations.empty()) << name;
        std::vector<Box> boxes = Boxes(*room);
        auto clear = [&](const Ref<Transform>& spot, float lowest) {
            ASSERT_TRUE(spot) << name;
            const Vector3 p = spot->localPosition();
            EXPECT_GE(p.y, lowest) << name;
            // A standing figure's width and height around the spot hit nothing solid.
            for (float y : {0.3f, 1.0f, 1.7f}) EXPECT_FALSE(Solid(boxes, p + Vector3{0, y, 0}, 0.3f)) << name;
            EXPECT_LT(std::fabs(p.x), RoomGeometry::INNER) << name;
            EXPECT_LT(std::fabs(p.z), RoomGeometry::INNER) << name;
        };
        for (const auto& spot : room->ghostSpawnLocations) clear(spot, 0.5f);
        for (const auto& spot : room->guardSpawnLocations) clear(spot, 0.0f);
    }
}

TEST_F(GalleryRoomsTest, OrdinaryRoomsOpenOnAllFourSidesAndTheEdgeRoomIsClosedTowardsWorldPlusX) {
    const Vector3 sides[] = {{0, 0, 1}, {0, 0, -1}, {1, 0, 0}, {-1, 0, 0}};
    std::vector<GalleryChunk*> open = templates.ordinary;
    open.push_back(templates.special);
    open.push_back(templates.parkour);
    for (GalleryChunk* room : open) {
        std::vector<Box> boxes = Boxes(*room);
        for (Vector3 side : sides) {
            for (Vector3 p : Doorway(side))
                EXPECT_FALSE(Solid(boxes, p)) << room->gameObject()->name << " blocks its door towards " << side.x
                                              << ", " << side.z << " at " << p.x << ", " << p.y << ", " << p.z;
            // The wall stands beside the door.
            Vector3 wall = side * (RoomGeometry::HALF - 0.25f) + Vector3{side.z, 0, side.x} * 4.0f + Vector3{0, 2, 0};
            EXPECT_TRUE(Solid(boxes, wall)) << room->gameObject()->name;
        }
    }
    // The edge room turned as the spawner turns it: seen from the world, its side
    // towards +x is walled, the other three open.
    const Quaternion turn = game::GallerySpawner::GetLocalRotation({0, 7});
    const Quaternion back = Quaternion::Inverse(turn);
    std::vector<Box> boxes = Boxes(*templates.threeDoor);
    for (Vector3 side : sides) {
        bool anySolid = false, allOpen = true;
        for (Vector3 worldPoint : Doorway(side)) {
            bool solid = Solid(boxes, back * worldPoint);
            anySolid |= solid;
            allOpen &= !solid;
        }
        if (side.x > 0.5f) EXPECT_TRUE(anySolid) << "the side towards world +x must be closed";
        else EXPECT_TRUE(allOpen) << "world side " << side.x << ", " << side.z << " must be open";
    }
}

TEST_F(GalleryRoomsTest, MountsAreEnoughSpacedAndFaceIntoTheRoomFromAFace) {
    for (GalleryChunk* room : templates.All()) {
        const std::string& name = room->gameObject()->name;
        const auto& mounts = room->paintingSpawnLocations;
        if (room != templates.special && room != templates.parkour) {
            // The art feed plans n / 3 + 2 paintings to fix and one blank at most.
            int n = static_cast<int>(mounts.size());
            EXPECT_GE(n, 8) << name;
            EXPECT_LE(n / 3 + 2 + 1, n) << name;
        }
        std::vector<Box> boxes = Boxes(*room);
        for (size_t i = 0; i < mounts.size(); ++i) {
            Transform* m = mounts[i].Get();
            ASSERT_EQ(m->parent(), room->transform()) << name;
            Vector3 p = m->localPosition(), f = m->localRotation() * Vector3::Forward();
            EXPECT_NEAR(p.y, RoomGeometry::MOUNT_HEIGHT, 1e-4f) << name;
            EXPECT_NEAR(f.y, 0.0f, 1e-4f) << name;
            EXPECT_TRUE(Solid(boxes, p - f * 0.06f)) << name << " mount " << i << " hangs on nothing";
            // Room for the canvas, its frame and the barrier in front of it.
            for (float d : {0.05f, 0.5f, 1.0f})
                for (float s : {-0.9f, 0.0f, 0.9f}) {
                    Vector3 side = Vector3::Cross(Vector3::Up(), f) * s;
                    EXPECT_FALSE(Solid(boxes, p + f * d + side)) << name << " mount " << i << " faces a wall";
                }
            // Canvases side by side on one face keep apart (back to back on a partition
            // they may stand close).
            for (size_t j = i + 1; j < mounts.size(); ++j) {
                if (Vector3::Dot(f, mounts[j]->localRotation() * Vector3::Forward()) < 0.5f) continue;
                EXPECT_GE(Vector3::Distance(p, mounts[j]->localPosition()), RoomGeometry::MIN_MOUNT_SPACING)
                    << name << " mounts " << i << " and " << j;
            }
        }
    }
}

TEST_F(GalleryRoomsTest, MergedBoxesCarryEachFaceSizeInTheirVertexColours) {
    const std::vector<game::RoomBuilder::BoxSpec> boxes = {{{1, 2, 3}, {2.0f, 3.5f, 0.5f}},
                                                           {{0, 0, 0}, {22, 0.5f, 22}}};
    auto mesh = game::RoomBuilder::MergeBoxes(boxes);
    ASSERT_EQ(mesh->vertexCount(), 48);
    ASSERT_EQ(mesh->colors().size(), 48u);
    const auto& v = mesh->vertices();
    const auto& uv = mesh->uv();
    for (size_t f = 0; f < 48; f += 4) {
        const Color32 c = mesh->colors()[f];
        const float w = static_cast<float>(c.r * 256 + c.g) / 1000.0f,
                    h = static_cast<float>(c.b * 256 + c.a) / 1000.0f;
        // Along the face's u the vertices are w apart, along v h apart.
        for (size_t a = f; a < f + 4; ++a)
            for (size_t b = f; b < f + 4; ++b) {
                if (uv[a].y == uv[b].y && uv[a].x != uv[b].x) {
                    EXPECT_NEAR((v[a] - v[b]).Magnitude(), w, 1e-3f);
                }
                if (uv[a].x == uv[b].x && uv[a].y != uv[b].y) {
                    EXPECT_NEAR((v[a] - v[b]).Magnitude(), h, 1e-3f);
                }
            }
        for (size_t k = 1; k < 4; ++k) EXPECT_EQ(mesh->colors()[f + k], c) << "one size per face";
    }
    EXPECT_NEAR(mesh->bounds().max().x, 11.0f, 1e-4f);
    EXPECT_NEAR(mesh->bounds().max().y, 3.75f, 1e-4f);
}

TEST_F(GalleryRoomsTest, TheEndlessGalleryGrowsDressedRoomsAroundThePlayer) {
    ManualClock& clock = Time::UseClock<ManualClock>();
    game::BustRandomizer::ResetSharedOrder();
    Transform* player = GameObject::Create("Player")->transform();
    player->SetPosition({-22.0f * 4 + 3, 0, 1});  // in cell (-4, 0), next to the parkour room
    game::EndlessGallery g = game::BuildEndlessGallery(SceneManager::GetActiveScene(), *player);
    ASSERT_NE(g.spawner, nullptr);
    ASSERT_EQ(g.spawner->galleryChunkTemplates.size(), templates.ordinary.size());
    for (int i = 0; i < 40; ++i) {
        clock.Advance(0.1);
        eng->RunFrame();
    }
    const auto& rooms = g.spawner->ChunkList();
    ASSERT_EQ(rooms.size(), 4u);
    int decorations = 0;
    for (const auto& room : rooms) {
        const std::string& name = room->gameObject()->name;
        EXPECT_TRUE(room->gameObject()->activeInHierarchy()) << name;
        EXPECT_NEAR(room->t->position().y, 0.0f, 1e-4f) << name << " has risen";
        if (room->chunkIndex == game::GallerySpawner::PARKOUR_INDEX) {
            EXPECT_EQ(name.rfind(g.templates.parkour->gameObject()->name, 0), 0u);
        }
        // Each clone woke with its own dressing: decorations placed, busts given a picture.
        for (auto* d : room->gameObject()->GetComponentsInChildren<game::WallDecorationSpawner>()) {
            EXPECT_EQ(static_cast<int>(d->transform()->childCount()), d->decorationCount) << name;
            decorations += d->transform()->childCount();
        }
        for (auto* bust : room->gameObject()->GetComponentsInChildren<game::Fake3dElement>(true)) {
            EXPECT_EQ(bust->GetComponent<game::BustRandomizer>(), nullptr) << name;
            ASSERT_TRUE(bust->sr1) << name;
            EXPECT_EQ(bust->sr1->sprite, bust->sr2->sprite) << name;
        }
    }
    EXPECT_GT(decorations, 0);
    // The templates themselves stay asleep and undressed.
    for (GalleryChunk* t : g.templates.All())
        for (auto* d : t->gameObject()->GetComponentsInChildren<game::WallDecorationSpawner>(true))
            EXPECT_EQ(d->transform()->childCount(), 0) << t->gameObject()->name;
}

}  // namespace
