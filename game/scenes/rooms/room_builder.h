// RoomBuilder: lays out one room template of the endless gallery in the room's own space
// (the cell's centre at the origin, the floor's top at y = 0) and turns it into an
// inactive template object with its GalleryChunk. Every wall, floor, pillar and plinth
// is an outlined paper box; a room's boxes are merged into one mesh drawn in one call
// (the same outlines as separate blocks, through a shader that reads each face's size
// from its vertices), and the boxes stay solid to the player through one collider each.
// Also places canvas mounts, hazard spawn points, wall decorations and busts.
// Main thread only. Depends on GalleryChunk and the room decorators of the gallery, the
// dark-mode settings and the engine; nothing of the spawner.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/math/vector.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/sprite.h"
#include "game/gallery/gallery_chunk.h"

namespace game {

// The cell a room stands in; see the room layout notes in gallery_rooms.h.
struct RoomGeometry {
    static constexpr float CELL = 22.0f;
    static constexpr float HALF = CELL / 2;  // outer faces of the walls
    static constexpr float WALL_THICKNESS = 0.5f;
    static constexpr float INNER = HALF - WALL_THICKNESS;  // inner faces of the walls
    static constexpr float WALL_HEIGHT = 5.0f;
    static constexpr float DOOR_WIDTH = 4.0f;
    static constexpr float DOOR_HEIGHT = 3.6f;
    static constexpr float FLOOR_THICKNESS = 0.5f;
    static constexpr float MOUNT_HEIGHT = 2.1f;
    // Mounts stand this far out from a face: the canvas frame's depth and a margin.
    static constexpr float HANG_GAP = 0.03f;
    // Canvas frames are 1.76 across: mounts closer than this would overlap with signs.
    static constexpr float MIN_MOUNT_SPACING = 2.6f;
};

// The four walls by the direction they face outwards, in the room's own space.
enum class WallSide { North, South, East, West };  // +z, -z, +x, -x

// The outline material of merged boxes, one per set of templates, registered for dark mode.
std::shared_ptr<engine::Material> MergedOutlineMaterial();
// The wall decorations' sprite material: white line art tinted ink, paper in dark mode.
std::shared_ptr<engine::Material> DecorationMaterial();
// Outward unit normal of a wall.
engine::Vector3 WallNormal(WallSide side);

class RoomBuilder {
public:
    RoomBuilder(engine::Scene scene, const std::string& name, std::shared_ptr<engine::Material> material,
                std::shared_ptr<engine::Material> decorationMaterial = nullptr);

    engine::Transform& root() const { return *rootObject->transform(); }
    GalleryChunk& chunk() const { return *galleryChunk; }

    // A solid outlined box (room space).
    void Box(engine::Vector3 center, engine::Vector3 size);
    // The floor slab of the cell.
    void Floor();
    // A wall on the cell's edge, `height` tall, with a door in its middle unless `closed`.
    void Wall(WallSide side, float height = RoomGeometry::WALL_HEIGHT, bool closed = false);
    // Mounting points on a wall's inner face, at these offsets along it (left to right
    // seen from inside); their +z points into the room.
    void WallMounts(WallSide side, std::initializer_list<float> offsets);
    // A mount at `facePoint` on a face whose outward normal (into the room) is `intoRoom`.
    engine::Transform* Mount(engine::Vector3 facePoint, engine::Vector3 intoRoom);
    void GhostSpawn(engine::Vector3 at);
    void GuardSpawn(engine::Vector3 at);
    // Decorations scattered over a patch of a face (size across and up), `count` of them.
    void Decorations(engine::Vector3 facePoint, engine::Vector3 intoRoom, engine::Vector2 patch, int count,
                     const std::vector<std::shared_ptr<engine::Sprite>>& sprites);
    // A bust picture standing at `base` (its foot), crossed for depth, given a picture by
    // the bust randomizer.
    void Bust(engine::Vector3 base, const std::vector<std::shared_ptr<engine::Sprite>>& pictures, float scale = 1.0f);

    // Merges the boxes, adds the rising sound and returns the template (inactive).
    GalleryChunk* Finish();

    // The boxes laid so far (centre, size), for tests of the layout.
    struct BoxSpec {
        engine::Vector3 center, size;
    };
    const std::vector<BoxSpec>& boxes() const { return boxList; }
    // One mesh of all the boxes, each face carrying its size in its vertex colours.
    static std::shared_ptr<engine::Mesh> MergeBoxes(const std::vector<BoxSpec>& boxes);

private:
    engine::GameObject* rootObject = nullptr;
    GalleryChunk* galleryChunk = nullptr;
    std::shared_ptr<engine::Material> material;
    std::shared_ptr<engine::Material> decorationMaterial;
    std::vector<BoxSpec> boxList;
    int mountCount = 0;
};

}  // namespace game
