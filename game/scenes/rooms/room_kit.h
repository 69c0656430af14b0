// RoomKit: the measures every room of the museum shares and the few shapes they are made
// of: walls with or without a door in their middle, floor and ceiling slabs with a hole,
// door frames, wall-facing anchors and world-space signs. Rooms built from these meet
// their neighbours door to door: walls stand inside their own cell (outer faces on the
// cell edge), so two rooms side by side give one wall of double thickness with one
// opening through it.
// Anchors are empty objects whose local +z points out of the wall into the room (a canvas
// hung on one is turned half round by whoever hangs it; a sign's world canvas likewise).
// Depends on the outlined architecture blocks, the Localizer and the engine's interface
// factory; nothing of the galleries, portals or the player.
#pragma once

#include <string>
#include <vector>

#include "engine/core/scene_manager.h"
#include "engine/core/transform.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector.h"

namespace engine {
class TextLabel;
}

namespace game {

// A room's root and its ordered mounting points (canvases or portals).
struct MountedRoom {
    engine::Transform* root = nullptr;
    std::vector<engine::Transform*> mounts;
};

class RoomKit {
public:
    static constexpr float CELL = 22;            // cell size and spacing
    static constexpr float HALF_CELL = CELL / 2;  // outer faces of a cell's walls
    static constexpr float WALL = 0.5f;
    static constexpr float INNER = HALF_CELL - WALL;  // inner faces of a cell's walls
    static constexpr float HEIGHT = 5;
    static constexpr float DOOR_WIDTH = 4;
    static constexpr float DOOR_HEIGHT = 3.6f;
    static constexpr float CANVAS_Y = 2.1f;     // canvas centre height
    static constexpr float CANVAS_SIZE = 1.6f;  // across the painting surface
    // Mounts stand this far out from the wall face, clear of the frame behind a canvas.
    static constexpr float HANG_GAP = 0.06f;
    static constexpr float SLAB = 1;  // floor and ceiling thickness
    static constexpr float PLATE_DEPTH = 0.08f;  // sign plates, off the wall face

    enum class Axis { X, Z };

    // A wall of `length` along `axis` centred at `center` (floor level at center.y), with
    // a door opening (DOOR_WIDTH x DOOR_HEIGHT) in its middle when `door` is set.
    static void Wall(engine::Transform& parent, const std::string& name, engine::Vector3 center, float length,
                     float height, Axis axis, bool door);
    // Jambs and head around a door in a wall along `axis`, standing proud of the wall face
    // at `faceCenter` towards `intoRoom`.
    static void DoorFrame(engine::Transform& parent, engine::Vector3 faceCenter, Axis axis, engine::Vector3 intoRoom);
    // A horizontal slab (top at `topY`) covering the rectangle `size` around `center`
    // (x, z), leaving the rectangle `hole` around `holeCenter` open; hole size zero for none.
    static void Slab(engine::Transform& parent, const std::string& name, engine::Vector3 center, engine::Vector2 size,
                     float topY, engine::Vector3 holeCenter, engine::Vector2 hole);

    // A square opening of `size` in a ceiling slab whose top is at `topY`, with a crossing
    // of beams and a raised curb round it so it reads as a roof light.
    static void SkylightFrame(engine::Transform& parent, engine::Vector3 center, float size, float topY);

    // An empty object at `localPos` whose +z is `intoRoom`.
    static engine::Transform* Anchor(engine::Transform& parent, const std::string& name, engine::Vector3 localPos,
                                     engine::Vector3 intoRoom);
    // A canvas mount on the wall face at `wallFace` (canvas centre height), HANG_GAP out.
    static engine::Transform* Mount(engine::Transform& parent, const std::string& name, engine::Vector3 wallFace,
                                    engine::Vector3 intoRoom);

    // A sign plate on the wall face at `wallFace` with the localised text of `key` on it,
    // readable from the room; `size` is the plate's width and height in world units. With
    // no key the text starts blank and is left to whoever writes it.
    static engine::TextLabel* Sign(engine::Transform& parent, const std::string& key, engine::Vector3 wallFace,
                                   engine::Vector3 intoRoom, engine::Vector2 size, float fontSize = 90);
    // The plate alone (for text that someone else writes).
    static void Plate(engine::Transform& parent, const std::string& name, engine::Vector3 wallFace,
                      engine::Vector3 intoRoom, engine::Vector2 size);

    // An empty root object for a room at `position`, turned `yawDegrees` about the vertical,
    // in `scene` (or in the scene being built).
    static engine::Transform* Root(engine::Scene scene, const std::string& name, engine::Vector3 position,
                                   float yawDegrees);
    static engine::Transform* Root(const std::string& name, engine::Vector3 position, float yawDegrees);
};

}  // namespace game
