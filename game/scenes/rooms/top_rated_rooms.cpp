// The top-rated scene's start hall and gallery segments. The hall's east wall is cut to
// the gallery's inner width and height, so the first segment at x = 0 (its -x end at
// x = -5) carries straight on from it.
#include "game/scenes/rooms/top_rated_rooms.h"

#include <string>

#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "engine/ui/text_label.h"
#include "game/gallery/top_rated_manager.h"
#include "game/scenes/architecture.h"
#include "game/settings/language_changed_handler.h"

namespace game {

using namespace engine;

namespace {

using Axis = RoomKit::Axis;
using Rooms = TopRatedRooms;

constexpr float SIDE_FACE = Rooms::HALF_WIDTH - RoomKit::WALL;  // inner faces of a segment's side walls
constexpr float MOUNT_X = 2.4f;
constexpr float PILASTER = 0.5f;
constexpr float HALL_END_X = -Rooms::SEGMENT / 2;  // where the first segment begins

// The period's title in the current language, again after each change of language.
class PeriodTitle final : public Clonable<PeriodTitle, LanguageChangedHandler> {
public:
    Ref<TextLabel> label;
    void Refresh() override {
        if (TextLabel* l = label.Get()) l->SetText(TopRatedTimePeriodExtensions::Title(TopRatedManager::currentTimePeriod));
    }
    void RemapRefs(const RefRemap& remap) override {
        LanguageChangedHandler::RemapRefs(remap);
        remap(label);
    }
};

MountedRoom Segment(Transform* root) {
    const float len = Rooms::SEGMENT, w = 2 * Rooms::HALF_WIDTH;
    RoomKit::Slab(*root, "Floor", {}, {len, w}, 0, {}, {});
    RoomKit::Slab(*root, "Ceiling", {}, {len, w}, Rooms::HEIGHT + RoomKit::SLAB, {}, {});
    MountedRoom room{root, {}};
    for (float s : {1.0f, -1.0f}) {  // left wall (+z, walking +x), then right
        RoomKit::Wall(*root, "Side Wall", {0, 0, s * (Rooms::HALF_WIDTH - RoomKit::WALL / 2)}, len, Rooms::HEIGHT,
                      Axis::X, false);
        ArchBlock(*root, "Pilaster", {-len / 2 + PILASTER / 2, Rooms::HEIGHT / 2, s * (SIDE_FACE - 0.125f)},
                  {PILASTER, Rooms::HEIGHT, 0.25f});
        ArchBlock(*root, "Skirting", {0, 0.125f, s * (SIDE_FACE - 0.075f)}, {len, 0.25f, 0.15f});
    }
    ArchBlock(*root, "Ceiling Beam", {-len / 2 + PILASTER / 2, Rooms::HEIGHT - 0.2f, 0}, {PILASTER, 0.4f, 2 * SIDE_FACE});
    for (float x : {-MOUNT_X, MOUNT_X})
        for (float s : {1.0f, -1.0f})
            room.mounts.push_back(RoomKit::Mount(*root, "Top Rated Mount " + std::to_string(room.mounts.size()),
                                                 {x, RoomKit::CANVAS_Y, s * SIDE_FACE}, {0, 0, -s}));
    return room;
}

// Two stacked plates over the gallery's mouth: the scene's name and the period's title.
TextLabel* BuildTitle(Transform& hall, Vector3 face) {
    RoomKit::Sign(hall, "top_rated", face + Vector3{0, 0.43f, 0}, Vector3::Left(), {8, 0.85f}, 70);
    TextLabel* period = RoomKit::Sign(hall, "", face - Vector3{0, 0.43f, 0}, Vector3::Left(), {8, 0.85f}, 56);
    // Filled in as it wakes, so it shows the period the portal chose before the first frame.
    PeriodTitle* title = period->gameObject()->AddComponent<PeriodTitle>();
    title->label = Ref<TextLabel>(period);
    title->Refresh();
    return period;
}

}  // namespace

TopRatedArchitecture BuildTopRatedArchitecture(Scene scene) {
    TopRatedArchitecture arch;
    arch.root = RoomKit::Root(scene, "Top Rated Hall", {}, 0);
    Transform& hall = *arch.root;
    const float x0 = Rooms::HALL_START_X, x1 = HALL_END_X, midX = (x0 + x1) / 2, length = x1 - x0;
    const float hw = Rooms::HALL_HALF_WIDTH, h = Rooms::HALL_HEIGHT;
    RoomKit::Slab(hall, "Floor", {midX, 0, 0}, {length, 2 * hw}, 0, {}, {});
    RoomKit::Slab(hall, "Ceiling", {midX, 0, 0}, {length, 2 * hw}, h + RoomKit::SLAB, {midX + 4, 0, 0}, {8, 6});
    RoomKit::SkylightFrame(hall, {midX + 4, 0, 0}, 6, h + RoomKit::SLAB);
    for (float s : {-1.0f, 1.0f})
        RoomKit::Wall(hall, "Side Wall", {midX, 0, s * (hw - RoomKit::WALL / 2)}, length, h, Axis::X, false);
    RoomKit::Wall(hall, "West Wall", {x0 + RoomKit::WALL / 2, 0, 0}, 2 * hw - 2 * RoomKit::WALL, h, Axis::Z, false);
    // The east wall, open to the gallery's inner width and height.
    const float eastX = x1 - RoomKit::WALL / 2, pier = hw - RoomKit::WALL - SIDE_FACE;
    for (float s : {-1.0f, 1.0f})
        ArchBlock(hall, "East Pier", {eastX, h / 2, s * (SIDE_FACE + pier / 2)}, {RoomKit::WALL, h, pier});
    ArchBlock(hall, "East Lintel", {eastX, (h + Rooms::HEIGHT) / 2, 0}, {RoomKit::WALL, h - Rooms::HEIGHT, 2 * SIDE_FACE});
    // Pilasters along the side walls, benches between the start and the gallery, and a
    // frame round the gallery's mouth.
    for (float x = x0 + 4; x < x1 - 1; x += 5)
        for (float s : {-1.0f, 1.0f})
            ArchBlock(hall, "Pilaster", {x, h / 2, s * (hw - RoomKit::WALL - 0.15f)}, {0.6f, h, 0.3f});
    for (float z : {-4.0f, 4.0f}) ArchBlock(hall, "Bench", {-18, 0.225f, z}, {3, 0.45f, 0.7f});
    for (float s : {-1.0f, 1.0f})
        ArchBlock(hall, "Mouth Jamb", {x1 - RoomKit::WALL - 0.06f, Rooms::HEIGHT / 2, s * (SIDE_FACE + 0.2f)},
                  {0.12f, Rooms::HEIGHT, 0.4f});
    ArchBlock(hall, "Mouth Head", {x1 - RoomKit::WALL - 0.06f, Rooms::HEIGHT + 0.1f, 0}, {0.12f, 0.2f, 2 * SIDE_FACE + 0.8f});

    arch.playerStart = RoomKit::Anchor(hall, "Player Start", Rooms::PLAYER_START, Vector3::Right());
    arch.returnPortal = RoomKit::Anchor(hall, "Return Portal", {x0 + RoomKit::WALL + 0.6f, 0, 0}, Vector3::Right());
    const Vector3 titleFace{x1 - RoomKit::WALL, 6.1f, 0};
    arch.periodText = BuildTitle(hall, titleFace);
    arch.titleSign = RoomKit::Anchor(hall, "Title Sign", titleFace + Vector3::Left() * RoomKit::PLATE_DEPTH, Vector3::Left());
    return arch;
}

MountedRoom BuildTopRatedRoomTemplate() {
    MountedRoom room = Segment(RoomKit::Root("Top Rated Room Template", {}, 0));
    room.root->gameObject()->SetActive(false);
    return room;
}

}  // namespace game
