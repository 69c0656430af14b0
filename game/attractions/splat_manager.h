// SplatManager: the one ring of 20,000 paint splats shared by the whole run. A new splat
// takes the next entry, so once the ring is full each new one replaces the oldest; the
// number of splats is bounded and nothing is ever freed. Splats are drawn as quads in a
// few meshes (QUADS_PER_MESH entries each) on one persistent object kept across scene
// loads; an entry that changes marks its mesh, and the ring's component pushes changed
// meshes once a frame, so a burst of hundreds of splats in a frame costs one upload per
// mesh touched. Splats sit on their own layer ("Splat"), which the painting's render
// camera leaves out, so paint on a wall can never end up in a painting; they have no
// colliders, so shots and the player's targeting pass through them. A splat keeps its
// world pose: it is never attached to what it was shot onto, so it stays where it was if
// that object moves or is destroyed.
// Main thread only. Depends on the engine's objects, physics hits and render types and on
// SplatSprites; nothing of the player or the scenes.
#pragma once

#include <cstdint>

#include "engine/core/game_object.h"
#include "engine/math/color.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector.h"
#include "engine/physics/raycast_hit.h"

namespace game {

// One entry of the ring: `inUse` once it has held a splat, `active` while it is shown.
struct SplatData {
    bool inUse = false;
    bool active = false;
    engine::Vector3 position;
    engine::Quaternion rotation = engine::Quaternion::Identity();
    float scale = 1;
    int sprite = 0;
    engine::Color color{1, 1, 1, 1};
};

class SplatManager {
public:
    static constexpr int POOL_SIZE = 20000;
    static constexpr int QUADS_PER_MESH = 1000;
    static constexpr int MESH_COUNT = POOL_SIZE / QUADS_PER_MESH;
    static constexpr float SURFACE_OFFSET = 0.02f;  // world units off the surface
    static constexpr float UNIT_SIZE = 0.4f;        // world units across a splat of scale 1
    static constexpr const char* SPLAT_LAYER_NAME = "Splat";
    static constexpr const char* ROOT_NAME = "Splats";

    // The layer every splat is drawn on.
    static int splatLayer();
    // A splat at a ray hit: a random shape, just off the surface, facing along the normal,
    // turned by a random angle about it.
    static void CreateSplat(const engine::RaycastHit& hit, engine::Color color, float scale);
    // A splat at an explicit pose (the quad lies in the rotation's xy plane); with
    // `randomRotation` it is also turned by a random angle about its own forward axis.
    static void CreateSplat(engine::Vector3 pos, engine::Quaternion rotation, int sprite, engine::Color color,
                            float scale, bool randomRotation);
    // Hides every splat; the next one still takes the next entry of the ring.
    static void Reset();

    // The entry the next splat takes.
    static int splatPoolIndex();
    static const SplatData& Entry(int index);
    static int ActiveCount();
    // The persistent object holding the splat meshes, made with the first splat.
    static engine::GameObject* Root();
    // Pushes changed entries into their meshes (the ring's component does it each frame).
    static void FlushMeshes();
    // Back to an empty ring with no objects, as at the start of a run.
    static void ForgetAll();
};

}  // namespace game
