// Both spawners clone a random template under each chosen spot, keeping the template's
// local placement, and hook themselves into the rooms while they are the scene's one.
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/random.h"
#include "game/dialogue/ghost_spawner.h"
#include "game/dialogue/guard_spawner.h"
#include "game/gallery/gallery_chunk.h"

namespace game {

using namespace engine;

namespace {

// A clone of a random usable template under `spot`, shown.
NPC* CloneUnder(const std::vector<Ref<NPC>>& templates, Transform& spot) {
    // Dead references are dropped before the draw, so each remaining entry has an equal chance and
    // an empty list yields no clone.
    std::vector<NPC*> usable;
    for (const Ref<NPC>& r : templates)
        if (NPC* n = r.Get()) usable.push_back(n);
    if (usable.empty()) return nullptr;
    NPC* original = usable[static_cast<size_t>(Random::Range(0, static_cast<int>(usable.size())))];
    NPC* clone = Object::Instantiate(*original, &spot, false);
    if (clone) clone->gameObject()->SetActive(true);
    return clone;
}

}  // namespace

// The hook looks up the instance when a room calls it, so it does nothing once that reference is
// dead. A later spawner's Awake takes over both the instance and the hook.
void GhostSpawner::Awake() {
    instance = Ref<GhostSpawner>(this);
    GalleryChunk::ghostSpawner = [](GalleryChunk&, const std::vector<Ref<Transform>>& spots) {
        if (GhostSpawner* s = instance.Get()) s->SpawnGhostsAtSpawnLocations(spots);
    };
}

void GhostSpawner::OnDestroy() {
    // A spawner that has been replaced must leave its successor's instance and hook alone.
    if (instance.Get() != this) return;
    instance = {};
    GalleryChunk::ghostSpawner = nullptr;
}

void GhostSpawner::SpawnGhostsAtSpawnLocations(const std::vector<Ref<Transform>>& spawnLocations) {
    StartRoutine(SpawnGhosts(spawnLocations));
}

const std::vector<Ref<NPC>>& GhostSpawner::GetCurrentGhosts() {
    currentGhosts = ghostTemplates;
    return currentGhosts;
}

// The spots are taken by value because the routine outlives the call that started it. Each spot is
// checked only when its turn comes, since the room may be gone by then. Skipped spots use no
// frame: of ten spots about eight are tried, over about eight frames.
Routine GhostSpawner::SpawnGhosts(std::vector<Ref<Transform>> spawnLocations) {
    GetCurrentGhosts();
    for (const Ref<Transform>& spot : spawnLocations) {
        if (!spot) continue;
        if (!(Random::value() > SKIP_CHANCE)) continue;
        CloneUnder(currentGhosts, *spot);
        co_await NextFrame{};
    }
}

void GuardSpawner::Awake() {
    instance = Ref<GuardSpawner>(this);
    GalleryChunk::guardSpawner = [](GalleryChunk&, const std::vector<Ref<Transform>>& spots) {
        if (GuardSpawner* s = instance.Get()) s->SpawnGuardsAtSpawnLocations(spots);
    };
}

void GuardSpawner::OnDestroy() {
    if (instance.Get() != this) return;
    instance = {};
    GalleryChunk::guardSpawner = nullptr;
}

void GuardSpawner::SpawnGuardsAtSpawnLocations(const std::vector<Ref<Transform>>& spawnLocations) {
    for (const Ref<Transform>& spot : spawnLocations) {
        if (!spot) continue;
        // Each spot draws on its own, so ten spots get three guards on average, but none or ten
        // are possible.
        if (Random::value() > PLACE_ABOVE) CloneUnder(guardTemplates, *spot);
    }
}

}  // namespace game
