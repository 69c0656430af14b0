// The endless gallery as a scene piece: the room templates and the GallerySpawner that
// grows rooms around the player, for the main scene to add next to its start area at
// cell (0, 0). Also the showcase scenes ("GalleryRoom-<design>"), each one room of one
// design standing alone with blank canvases on its mounts, for looking at the designs.
// Depends on the room templates and the gallery; nothing of the entrance or the feed.
#pragma once

#include <string>
#include <vector>

#include "engine/core/scene_manager.h"
#include "engine/core/transform.h"
#include "game/scenes/rooms/gallery_rooms.h"

namespace game {

class GallerySpawner;

struct EndlessGallery {
    GallerySpawner* spawner = nullptr;
    GalleryRoomTemplates templates;
};

// Builds the templates and the spawner following `playerT` into `scene`, with the culling
// that keeps the main camera from drawing rooms hidden behind walls (RoomCuller).
EndlessGallery BuildEndlessGallery(engine::Scene scene, engine::Transform& playerT);

// The showcase scenes' names, one per design, in template order.
std::vector<std::string> GalleryRoomSceneNames();
// Registers the showcase scenes with the SceneManager, and "GalleryRoom-Walk": the gallery
// growing around an eye walking in from the start cell.
void RegisterGalleryRoomScenes();

}  // namespace game
