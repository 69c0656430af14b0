// Builders of the portal objects the scenes place: an outlined paper doorway whose
// opening holds a dark backdrop and four swirling rings (procedural ring meshes, each
// spun by its own Rotator), a title plate on the lintel, and the portal component of the
// kind, wired and active. The player uses the portal facing into the doorway, so a pose's
// forward axis (+z) points through the opening, away from the player arriving. Every
// builder registers the player's portal step (idempotent).
// Depends on the portal kinds, the architecture blocks, the localiser, dark mode and the
// engine's meshes, materials, colliders and UI; the scenes call it.
#pragma once

#include <memory>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/scene_manager.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector.h"
#include "engine/render/mesh.h"
#include "game/frame/external_link.h"
#include "game/frame/scenes.h"
#include "game/gallery/portal.h"
#include "game/gallery/top_rated_manager.h"

namespace game {

// Where a portal stands: the centre of its threshold, and its facing.
struct PortalPose {
    engine::Vector3 position;
    engine::Quaternion rotation;          // +z through the doorway
    engine::Transform* parent = nullptr;  // the pose is local to it when set
};

struct PortalLook {
    static constexpr int RING_COUNT = 4;
    static constexpr float OPENING_WIDTH = 2.3f;
    static constexpr float OPENING_HEIGHT = 2.8f;
    static constexpr float RING_OUTER_RADIUS = 1.05f;
    static constexpr float RING_WIDTH = 0.13f;
    static constexpr float RING_SPACING = 0.23f;  // from one ring's outer edge to the next's
};

SceneChangePortal* BuildSceneChangePortal(engine::Scene scene, const PortalPose& pose, Scenes sceneToLoad);
TopRatedPortal* BuildTopRatedPortal(engine::Scene scene, const PortalPose& pose, TopRatedTimePeriod timePeriod);
TopRatedReturnPortal* BuildTopRatedReturnPortal(engine::Scene scene, const PortalPose& pose);
WeeklyThemePortal* BuildWeeklyThemePortal(engine::Scene scene, const PortalPose& pose);
// Set up for `theme` already (its name on the plate).
PastThemePortal* BuildPastThemePortal(engine::Scene scene, const PortalPose& pose, const std::string& theme);
LinkPortal* BuildLinkPortal(engine::Scene scene, const PortalPose& pose, ExternalLink externalLink);

// A flat ring in the xy plane about the origin, broken into `arcs` equal arcs that each
// fill `arcFraction` of their share of the turn and fade from their tail to their head,
// so a turning ring reads as a swirl.
std::shared_ptr<engine::Mesh> SwirlRingMesh(float innerRadius, float outerRadius, int arcs, float arcFraction);

}  // namespace game
