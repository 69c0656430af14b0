// The fixed canvas: which of the seven paintings it shows, its download, its completion.
#include "game/gallery/hard_coded_painting_canvas.h"

#include <string>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/preferences.h"
#include "engine/core/random.h"
#include "game/net/art_networking.h"
#include "game/net/net_settings.h"
#include "game/net/net_utility.h"

namespace game {

// Nothing is inserted between the host and the prefix, so any separating slash has to come from
// one of those two strings.
std::string HardCodedPaintingCanvas::ImageUrl(std::string_view id) {
    return NetSettings::imageHost + std::string(protocol::STEP_ONE_IMAGE_PREFIX) + std::string(id) + ".png";
}

protocol::FileData HardCodedPaintingCanvas::HardCodedFileData(int index) {
    protocol::FileData data;
    // The first remainder keeps the sign of `index`, so adding the count and reducing again brings
    // negatives into 0..6: -1 gives -1, then 6, then 6, while 9 gives 2, then 9, then 2.
    data.id = std::string(HARD_CODED_IDS[static_cast<size_t>(((index % HARD_CODED_COUNT) + HARD_CODED_COUNT) %
                                                             HARD_CODED_COUNT)]);
    data.path = ImageUrl(data.id);
    return data;
}

protocol::FileData HardCodedPaintingCanvas::FeaturedPaintingFile() {
    protocol::FileData data;
    data.id = std::string(FEATURED_PAINTING_ID);
    data.path = ImageUrl(data.id);
    return data;
}

int HardCodedPaintingCanvas::GetNextPaintingIndex() {
    // With nothing stored, the random value only stands in for a previous index. The step below
    // still applies to it, so a draw of 6 shows painting 0.
    int value = engine::PlayerPrefs::HasKey(PAINTING_INDEX_KEY) ? engine::PlayerPrefs::GetInt(PAINTING_INDEX_KEY)
                                                                 : engine::Random::Range(0, HARD_CODED_COUNT);
    // A stored value from outside 0..6 still lands on one of the seven.
    int next = ((value + 1) % HARD_CODED_COUNT + HARD_CODED_COUNT) % HARD_CODED_COUNT;
    engine::PlayerPrefs::SetInt(PAINTING_INDEX_KEY, next);
    return next;
}

void HardCodedPaintingCanvas::Start() {
    // The stored index moves on only in the second branch, so a featured canvas leaves the walk
    // through the seven untouched. The record must exist before the download starts, because the
    // callback writes the image bytes into it.
    fileData = std::make_shared<protocol::FileData>(useFeaturedPainting ? FeaturedPaintingFile()
                                                                        : HardCodedFileData(GetNextPaintingIndex()));
    // The canvas may be destroyed while the download runs, so the callbacks hold a reference they
    // can test instead of `this`.
    engine::Ref<HardCodedPaintingCanvas> self(this);
    const std::string url = fileData->path;
    StartRoutine(NetUtility::GetTexture(
        url,
        [self, url](NetTexture tex, const Bytes& bytes) {
            HardCodedPaintingCanvas* canvas = self.Get();
            if (!canvas) return;
            // The download succeeded here, but its bytes gave no texture.
            if (!tex) {
                engine::Log::Warning("Fixed canvas: not an image: " + url);
                engine::Object::Destroy(canvas->gameObject());
                return;
            }
            canvas->fileData->mainBytes = bytes;
            canvas->SetCanvasTexture(std::move(tex));
        },
        [self, url] {
            engine::Log::Warning("Fixed canvas: could not download " + url);
            if (HardCodedPaintingCanvas* canvas = self.Get()) engine::Object::Destroy(canvas->gameObject());
        },
        true));
}

void HardCodedPaintingCanvas::SubmitDrawing(engine::Texture2DPtr tex, engine::Texture2DPtr prevTex) {
    if (ArtNetworking* net = ArtNetworking::Instance())
        net->SendFinishedImage(tex, fileData, ArtNetworking::TextCallback());
    // This status makes `Interactable` false, which stops a second painting. It is set at once,
    // without waiting for any reply to the upload.
    SetPaintingStatus(PaintingStatus::CompleteViewOnly);
    SetOriginalTexture(std::move(prevTex));
}

}  // namespace game
