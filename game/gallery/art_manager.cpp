// Placeholder bodies so the tree links while the feed is written.
#include "game/gallery/art_manager.h"

namespace game {

void ArtManager::Reset() {}
void ArtManager::LoadNextPage() {}
ArtManager::Record ArtManager::GetNextStep1FileData() { return nullptr; }
ArtManager::Record ArtManager::GetNextStep2FileData() { return nullptr; }
ArtManager::Record ArtManager::GetNextTopRatedFileData() { return nullptr; }
void ArtManager::LoadMoreTopRatedFiles() {}
void ArtManager::GetMoreStep1Images() {}
void ArtManager::GetMoreStep2Images() {}
void ArtManager::AddPaintingsForChunk(Mounts) {}
void ArtManager::AddTopRatedPaintingsForChunk(Mounts) {}
void ArtManager::AddPaintingsForHallOfFame(Mounts, std::optional<std::string>) {}
GalleryPaintingCanvas* ArtManager::CreateCanvasForData(Record, engine::Transform&, PaintingStatus, int, bool) {
    return nullptr;
}
void ArtManager::AddUniqueFiles(const std::vector<protocol::FileData>&, std::vector<Record>&,
                                std::unordered_set<std::string>&) {}
std::vector<protocol::FileData> ArtManager::FilterOutPaintingsWithUsernames(const std::vector<protocol::FileData>&) {
    return {};
}

}  // namespace game
