// The endless gallery's growth around the player.
#include "game/gallery/gallery_spawner.h"

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "game/frame/random_extensions.h"
#include "game/settings/bgm_manager.h"

namespace game {

namespace {

// Far outside the grid but well inside int32, so a cell of a runaway position can still
// have neighbours computed without overflow.
constexpr float FAR_CELL = 1.0e6f;

int32_t CellCoordinate(float worldUnits) {
    float r = std::nearbyint(worldUnits / GallerySpawner::CHUNK_SIZE);  // ties to even
    if (std::isnan(r)) return 0;
    if (r > FAR_CELL) r = FAR_CELL;
    if (r < -FAR_CELL) r = -FAR_CELL;
    return static_cast<int32_t>(r);
}

}  // namespace

ChunkIndex GallerySpawner::PositionToIndex(engine::Vector3 position) {
    return {CellCoordinate(position.x), CellCoordinate(position.z)};
}

ChunkIndex GallerySpawner::PlayerPosIndex() const {
    engine::Transform* p = player.Get();
    return p ? PositionToIndex(p->position()) : ChunkIndex{};
}

bool GallerySpawner::IsOffLimits(ChunkIndex chunkIndex) {
    for (ChunkIndex off : OFF_LIMITS_INDICES)
        if (off == chunkIndex) return true;
    return false;
}

bool GallerySpawner::ShouldAddChunk(ChunkIndex chunkIndex) {
    // The grid's edge is where the gallery ends: a room that cannot be stored would be
    // built again every interval, so nothing is built past it.
    return chunkIndex.x <= 0 && !IsOffLimits(chunkIndex) && GalleryChunkArray::Contains(chunkIndex);
}

GalleryChunk* GallerySpawner::GetChunkTemplate(ChunkIndex chunkIndex) const {
    if (chunkIndex == CHICKEN_MAN_INDEX) return specialChunk.Get();
    if (chunkIndex == PARKOUR_INDEX) return parkourChunk.Get();
    if (IndexOnEdge(chunkIndex)) return threeDoorChunkTemplate.Get();
    if (galleryChunkTemplates.empty()) return nullptr;
    int pick = engine::Random::Range(0, static_cast<int>(galleryChunkTemplates.size()));
    return galleryChunkTemplates[static_cast<size_t>(pick)].Get();
}

engine::Quaternion GallerySpawner::GetLocalRotation(ChunkIndex chunkIndex) {
    if (chunkIndex == CHICKEN_MAN_INDEX || chunkIndex == PARKOUR_INDEX) return engine::Quaternion::Identity();
    if (IndexOnEdge(chunkIndex)) return ThreeDoorRotation();
    int quarter = engine::Random::Range(0, 4);
    return engine::Quaternion::AngleAxis(90.0f * static_cast<float>(quarter), engine::Vector3::Up());
}

void GallerySpawner::SetOtherIndices(ChunkIndex c) {
    otherIndices = {ChunkIndex{c.x, c.y + 1}, ChunkIndex{c.x, c.y - 1}, ChunkIndex{c.x + 1, c.y},
                    ChunkIndex{c.x - 1, c.y}};
}

void GallerySpawner::EnsureChunk(ChunkIndex chunkIndex) {
    const float now = engine::Time::time();
    if (now - runtime.lastChunkInstantiateTime <= CHUNK_INSTANTIATE_INTERVAL) return;
    if (!ShouldAddChunk(chunkIndex) || runtime.galleryChunkArray->Get(chunkIndex)) return;
    GalleryChunk* original = GetChunkTemplate(chunkIndex);
    if (!original) return;

    GalleryChunk* chunk = engine::Object::Instantiate(*original);
    if (!chunk) return;
    engine::Transform* root = chunk->t ? chunk->t.Get() : chunk->transform();
    root->SetLocalRotation(GetLocalRotation(chunkIndex));
    // Templates are kept switched off; the room wakes here, with its own cell.
    chunk->chunkIndex = chunkIndex;
    chunk->gameObject()->SetActive(true);
    chunk->MoveToPosition(IndexToPosition(chunkIndex),
                          chunkIndex == PARKOUR_INDEX ? PARKOUR_START_Y_OFFSET : CHUNK_START_Y_OFFSET);

    runtime.galleryChunkArray->Set(chunkIndex, chunk);
    runtime.chunkList.emplace_back(chunk);
    runtime.lastChunkInstantiateTime = now;
}

GalleryChunk* GallerySpawner::GetAdjacentChunk(ChunkIndex chunkIndex) {
    SetOtherIndices(chunkIndex);
    RandomExtensions::Shuffle(otherIndices);
    for (ChunkIndex i : otherIndices)
        if (GalleryChunk* c = runtime.galleryChunkArray->Get(i)) return c;
    return nullptr;
}

void GallerySpawner::Update() {
    const ChunkIndex here = PlayerPosIndex();
    if (BGMManager* music = BGMManager::Instance()) {
        if (here == CHICKEN_MAN_INDEX) music->Stop();
        else music->Restart();
    }
    SetOtherIndices(here);
    // A copy: EnsureChunk may be followed by GetAdjacentChunk from elsewhere, which
    // reuses the shared scratch cells.
    const std::array<ChunkIndex, 4> neighbours = otherIndices;
    for (ChunkIndex n : neighbours) EnsureChunk(n);
}

}  // namespace game
