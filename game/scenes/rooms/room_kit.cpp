// The shared shapes of the museum's rooms.
#include "game/scenes/rooms/room_kit.h"

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/text_label.h"
#include "engine/ui/ui_factory.h"
#include "game/scenes/architecture.h"
#include "game/settings/dark_mode_theme.h"
#include "game/settings/localizer.h"
#include "game/settings/text_field_localizer.h"

namespace game {

using namespace engine;

namespace {

// Builds walls, door frames, slabs, skylights and signs by working out the centre and size of each
// block and handing them to ArchBlock under the given parent. Along and Offset map lengths and
// shifts onto x or z, so the same sums serve walls running either way. Mount builds on Anchor, and
// Sign on Plate. Most wall fittings multiply `intoRoom` by a distance without normalizing it, so
// callers must pass a unit vector.
constexpr float FRAME_WIDTH = 0.3f;   // door jambs and head
constexpr float FRAME_DEPTH = 0.12f;  // how far they stand proud of the wall
// Sign text is laid out at this many canvas units per world unit.
constexpr float SIGN_UNITS = 100;

// Size of a box `length` along `axis`, `across` the other way.
Vector3 Along(RoomKit::Axis axis, float length, float height, float across) {
    return axis == RoomKit::Axis::X ? Vector3{length, height, across} : Vector3{across, height, length};
}

Vector3 Offset(RoomKit::Axis axis, float d) { return axis == RoomKit::Axis::X ? Vector3{d, 0, 0} : Vector3{0, 0, d}; }

}  // namespace

// `center` is the middle of the wall's foot, not of its volume; the blocks are raised from there.
// With a door, the wall must be longer than DOOR_WIDTH and higher than DOOR_HEIGHT, or pieces lose
// their positive size.
void RoomKit::Wall(Transform& parent, const std::string& name, Vector3 center, float length, float height, Axis axis,
                   bool door) {
    const Vector3 mid = center + Vector3{0, height / 2, 0};
    if (!door) {
        ArchBlock(parent, name.c_str(), mid, Along(axis, length, height, WALL));
        return;
    }
    const float side = (length - DOOR_WIDTH) / 2;
    // From the wall's middle to the middle of a side piece. Were the door 2 wide in a wall of 10,
    // each side would be 4 long and centred 3 out, filling 1 to 5.
    const float sideOffset = DOOR_WIDTH / 2 + side / 2;
    ArchBlock(parent, (name + " Left").c_str(), mid + Offset(axis, -sideOffset), Along(axis, side, height, WALL));
    ArchBlock(parent, (name + " Right").c_str(), mid + Offset(axis, sideOffset), Along(axis, side, height, WALL));
    const float lintel = height - DOOR_HEIGHT;
    ArchBlock(parent, (name + " Lintel").c_str(), center + Vector3{0, DOOR_HEIGHT + lintel / 2, 0},
              Along(axis, DOOR_WIDTH, lintel, WALL));
}

// `faceCenter` is the foot of the doorway on the wall's face. Moving the blocks out by half their
// depth sets their backs flush with that face.
void RoomKit::DoorFrame(Transform& parent, Vector3 faceCenter, Axis axis, Vector3 intoRoom) {
    const Vector3 out = intoRoom * (FRAME_DEPTH / 2);
    // The jambs stand wholly beside the opening, so the frame does not narrow the door.
    const float jambOffset = DOOR_WIDTH / 2 + FRAME_WIDTH / 2;
    // Jambs reach the top of the head, and the head spans to their outer edges, so the frame's
    // outline is a clean rectangle.
    const float jambHeight = DOOR_HEIGHT + FRAME_WIDTH;
    for (float s : {-1.0f, 1.0f})
        ArchBlock(parent, "Door Jamb", faceCenter + out + Offset(axis, s * jambOffset) + Vector3{0, jambHeight / 2, 0},
                  Along(axis, FRAME_WIDTH, jambHeight, FRAME_DEPTH));
    ArchBlock(parent, "Door Head", faceCenter + out + Vector3{0, DOOR_HEIGHT + FRAME_WIDTH / 2, 0},
              Along(axis, DOOR_WIDTH + 2 * FRAME_WIDTH, FRAME_WIDTH, FRAME_DEPTH));
}

// The y of `size` and `hole` is the extent along z, and the height comes from `topY` alone; the y
// of both centres is ignored. The hole should lie within the slab, as nothing trims the strips if
// it sticks out.
void RoomKit::Slab(Transform& parent, const std::string& name, Vector3 center, Vector2 size, float topY,
                   Vector3 holeCenter, Vector2 hole) {
    const float y = topY - SLAB / 2;
    if (hole.x <= 0 || hole.y <= 0) {
        ArchBlock(parent, name.c_str(), {center.x, y, center.z}, {size.x, SLAB, size.y});
        return;
    }
    // Four pieces round the hole: full-depth strips left and right of it, and the
    // strips in front of and behind it between them.
    const float x0 = center.x - size.x / 2, x1 = center.x + size.x / 2;
    const float z0 = center.z - size.y / 2, z1 = center.z + size.y / 2;
    // A 10 by 10 slab at the origin with a 4 by 2 hole at x = 1 gives west -5 to -1 and east 3 to
    // 5 at full depth, then south and north strips from -1 to 3 that stop at z = -1 and start at z
    // = 1.
    const float hx0 = holeCenter.x - hole.x / 2, hx1 = holeCenter.x + hole.x / 2;
    const float hz0 = holeCenter.z - hole.y / 2, hz1 = holeCenter.z + hole.y / 2;
    auto piece = [&](const char* suffix, float ax, float bx, float az, float bz) {
        // A hole that touches the slab's edge leaves a strip with no width, which is dropped here.
        if (bx - ax <= 0.001f || bz - az <= 0.001f) return;
        ArchBlock(parent, (name + suffix).c_str(), {(ax + bx) / 2, y, (az + bz) / 2}, {bx - ax, SLAB, bz - az});
    };
    piece(" West", x0, hx0, z0, z1);
    piece(" East", hx1, x1, z0, z1);
    piece(" South", hx0, hx1, z0, hz0);
    piece(" North", hx0, hx1, hz1, z1);
}

void RoomKit::SkylightFrame(Transform& parent, Vector3 center, float size, float topY) {
    constexpr float BEAM = 0.3f, CURB = 0.5f;
    // The crossed beams lie at half the slab's thickness, inside the opening.
    const float beamY = topY - SLAB / 2;
    ArchBlock(parent, "Skylight Beam", {center.x, beamY, center.z}, {size, BEAM, BEAM});
    ArchBlock(parent, "Skylight Beam", {center.x, beamY, center.z}, {BEAM, BEAM, size});
    // The curb stands on the roof just outside the opening. For a size of 4 its centre line is
    // 2.25 out; the two curbs along z are 5 long and fill the corners, and the two along x are 4
    // long and fit between them.
    const float edge = size / 2 + CURB / 2, y = topY + CURB / 2;
    for (float s : {-1.0f, 1.0f}) {
        ArchBlock(parent, "Skylight Curb", {center.x + s * edge, y, center.z}, {CURB, CURB, size + 2 * CURB});
        ArchBlock(parent, "Skylight Curb", {center.x, y, center.z + s * edge}, {size, CURB, CURB});
    }
}

Transform* RoomKit::Anchor(Transform& parent, const std::string& name, Vector3 localPos, Vector3 intoRoom) {
    GameObject* go = GameObject::Create(name, &parent);
    go->transform()->SetLocalPositionAndRotation(localPos, Quaternion::LookRotation(intoRoom));
    return go->transform();
}

// Held HANG_GAP off the face so that what hangs here does not sink into the wall.
Transform* RoomKit::Mount(Transform& parent, const std::string& name, Vector3 wallFace, Vector3 intoRoom) {
    return Anchor(parent, name, wallFace + intoRoom * HANG_GAP, intoRoom);
}

void RoomKit::Plate(Transform& parent, const std::string& name, Vector3 wallFace, Vector3 intoRoom, Vector2 size) {
    // The larger component picks the thin side of the box, so the plate fits walls square to x or
    // z only.
    const bool facesX = std::abs(intoRoom.x) > std::abs(intoRoom.z);
    const Vector3 box = facesX ? Vector3{RoomKit::PLATE_DEPTH, size.y, size.x} : Vector3{size.x, size.y, RoomKit::PLATE_DEPTH};
    ArchBlock(parent, name.c_str(), wallFace + intoRoom * (RoomKit::PLATE_DEPTH / 2), box);
}

// With an empty key the label starts blank and gets no localizer; the caller fills it through the
// returned pointer.
TextLabel* RoomKit::Sign(Transform& parent, const std::string& key, Vector3 wallFace, Vector3 intoRoom, Vector2 size,
                         float fontSize) {
    const std::string name = key.empty() ? std::string("Text") : key;
    Plate(parent, name + " Plate", wallFace, intoRoom, size);
    // A sign of 2 by 0.5 units is laid out as 200 by 50 canvas units and scaled back by 0.01. The
    // text box loses 24 and 8 of these, a margin of 0.12 at each side and 0.04 above and below.
    const Vector2 canvasSize = size * SIGN_UNITS;
    const float scale = 1 / SIGN_UNITS;
    Canvas* sign = UIFactory::CreateWorldCanvas(name + " Sign", canvasSize, scale);
    sign->worldRasterScale = 2;
    sign->transform()->SetParent(&parent, false);
    // A world canvas reads from behind its forward axis, so it looks back into the wall.
    sign->transform()->SetLocalPositionAndRotation(wallFace + intoRoom * (RoomKit::PLATE_DEPTH + 0.01f),
                                                   Quaternion::LookRotation(-intoRoom));
    sign->transform()->SetLocalScale({scale, scale, scale});
    TextLabel* text = UIFactory::CreateText(sign->transform(), "Text", key.empty() ? "" : Localizer::GetText(key),
                                            {0.5f, 0.5f}, {0, 0}, canvasSize - Vector2{24, 8}, fontSize,
                                            TextAlignment::MiddleCenter);
    // Keeps a long translation from wrapping onto a second line.
    text->enableWordWrapping = false;
    if (!key.empty()) text->gameObject()->AddComponent<TextFieldLocalizer>(text, key);
    DarkModeTheme::Follow(sign->transform());
    return text;
}

// Sets the pose in world space; what is built under the root in local coordinates moves and turns
// with it.
Transform* RoomKit::Root(Scene scene, const std::string& name, Vector3 position, float yawDegrees) {
    GameObject* go = GameObject::Create(name, scene);
    go->transform()->SetPositionAndRotation(position, Quaternion::Euler(0, yawDegrees, 0));
    return go->transform();
}

Transform* RoomKit::Root(const std::string& name, Vector3 position, float yawDegrees) {
    GameObject* go = GameObject::Create(name);
    go->transform()->SetPositionAndRotation(position, Quaternion::Euler(0, yawDegrees, 0));
    return go->transform();
}

}  // namespace game
