// The special galleries as scene pieces: the corridors of the player's own and liked
// paintings, the corridor of past weekly themes, the top-rated rooms and the halls of
// fame. Each builder takes the anchors the museum's architecture provides (a first
// room, a room template, mounting points in order, a portal template, the player's
// transform) and returns the component to keep or connect. Room templates are switched
// off here: they are only ever cloned. Depends on the gallery layer, the Localizer's
// world texts, dark mode and the engine; builds no architecture of its own.
#pragma once

#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/core/scene_manager.h"
#include "engine/core/transform.h"
#include "game/gallery/galleries_of_the_week_spawner.h"
#include "game/gallery/gotw_preview_hall_of_fame.h"
#include "game/gallery/hall_of_fame_manager.h"
#include "game/gallery/liked_paintings_spawner.h"
#include "game/gallery/my_paintings_spawner.h"
#include "game/gallery/portal.h"
#include "game/gallery/top_rated_spawner.h"

namespace game {

// A room as the architecture hands it over: its root and its mounting points in the
// order they are filled; optionally the sound it makes rising out of the floor.
struct SpecialRoom {
    engine::Ref<engine::Transform> root;
    std::vector<engine::Ref<engine::Transform>> mounts;
    engine::Ref<engine::AudioSource> riseSound;
};

// The corridor of the logged-in player's paintings (rooms towards -z). Its sign, which
// says why the corridor is empty, stands at `signMount` or, without one, on the first
// room's first mounting point.
MyPaintingsSpawner* BuildMyPaintingsCorridor(engine::Scene scene, const SpecialRoom& firstRoom,
                                             const SpecialRoom& roomTemplate, engine::Transform* signMount = nullptr);
// The corridor of the paintings the player liked (rooms towards +x, turned a quarter).
LikedPaintingsSpawner* BuildLikedPaintingsCorridor(engine::Scene scene, const SpecialRoom& firstRoom,
                                                   const SpecialRoom& roomTemplate,
                                                   engine::Transform* signMount = nullptr);
// The corridor of portals to past themes (rooms towards +z); the portal template is
// switched off and cloned onto the rooms' mounting points.
GalleriesOfTheWeekSpawner* BuildGalleriesOfTheWeekCorridor(engine::Scene scene, engine::Transform& firstRoom,
                                                           const SpecialRoom& roomTemplate,
                                                           PastThemePortal& portalTemplate);
// The top-rated scene's rooms, 10 units apart along +x from the origin, following `player`.
TopRatedSpawner* BuildTopRatedRooms(engine::Scene scene, const SpecialRoom& roomTemplate, engine::Transform& player);
// The hall of fame of the selected theme on `mounts`.
HallOfFameManager* BuildHallOfFame(engine::Scene scene, std::vector<engine::Ref<engine::Transform>> mounts);
// The preview of this week's hall of fame on `mounts` (empty inside a theme gallery).
GotWPreviewHallOfFame* BuildGotWPreviewHallOfFame(engine::Scene scene,
                                                  std::vector<engine::Ref<engine::Transform>> mounts);

}  // namespace game
