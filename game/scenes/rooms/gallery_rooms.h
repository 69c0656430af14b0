// The room designs of the endless gallery, each an inactive template object with its
// GalleryChunk, for the spawner to clone into the cells:
//   ordinary designs  the pillared hall, the room with a central plinth wall, the bench
//                     gallery with its bust, the room with inner partitions
//   three-door room   the design of the edge column x = 0, closed on its local +z side,
//                     which THREE_DOOR_ROTATION turns to face world +x (where nothing is built)
//   special room      a ring of pillars around a stepped plinth with a giant bust
//   parkour room      the shell of a tall room; its climb is added on top of it
// Layout shared by every cell: a room is 22 x 22 around its origin, the floor's top at
// y = 0, walls 0.5 thick on the cell's edges (outer faces at +-11) and 5 high, each with a
// door 4 wide and 3.6 high in its middle, so neighbours connect whatever their turn.
// Canvas mounts stand at 2.1 on the walls, at least 2.6 apart, their +z into the room.
// Depends on RoomBuilder and the ink sketches; nothing of the spawner or the scene.
#pragma once

#include <string>
#include <vector>

#include "engine/core/scene_manager.h"
#include "game/gallery/gallery_chunk.h"

namespace game {

struct GalleryRoomTemplates {
    std::vector<GalleryChunk*> ordinary;
    GalleryChunk* threeDoor = nullptr;
    GalleryChunk* special = nullptr;
    GalleryChunk* parkour = nullptr;

    // Every template, the ordinary designs first.
    std::vector<GalleryChunk*> All() const {
        std::vector<GalleryChunk*> all = ordinary;
        all.insert(all.end(), {threeDoor, special, parkour});
        return all;
    }
};

// Builds every design into `scene` (inactive).
GalleryRoomTemplates BuildGalleryRoomTemplates(engine::Scene scene);

}  // namespace game
