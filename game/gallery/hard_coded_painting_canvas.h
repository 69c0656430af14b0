// HardCodedPaintingCanvas: a canvas placed in a scene that shows one of seven fixed
// step-one paintings (or the featured one), each start taking the next of the seven, so
// that successive runs walk through them. It can be painted until it is completed once;
// submitting uploads the completion of its painting. A canvas whose image cannot be had
// removes itself. The image paths follow the image host chosen at start-up, which names
// a painting's step-one image "1_<id>.png".
// Main thread only. Depends on the canvas base, the server client and the preferences
// store; nothing of the painting mode or the scenes.
#pragma once

#include <array>
#include <string_view>

#include "game/gallery/painting_canvas.h"
#include "protocol/fixed_paintings.h"

namespace game {

class HardCodedPaintingCanvas : public engine::Clonable<HardCodedPaintingCanvas, PaintingCanvas> {
public:
    static constexpr const char* PAINTING_INDEX_KEY = "hard_coded_painting_index";
    static constexpr int HARD_CODED_COUNT = 7;
    // The ids of the seven fixed paintings and of the featured one; the game's own
    // server holds a painting under each.
    static constexpr std::array<std::string_view, HARD_CODED_COUNT> HARD_CODED_IDS = protocol::FIXED_PAINTING_IDS;
    static constexpr std::string_view FEATURED_PAINTING_ID = protocol::FEATURED_PAINTING_ID;

    bool useFeaturedPainting = false;
    PaintingStatus paintingStatus = PaintingStatus::NeedsFixing;

    // Record `index` of the seven (only id and path), and the featured record; the path
    // is the image host's "1_<id>.png".
    static protocol::FileData HardCodedFileData(int index);
    static protocol::FileData FeaturedPaintingFile();
    static std::string ImageUrl(std::string_view id);
    // The stored index plus one, modulo seven (a random start when none is stored),
    // stored again before it is returned.
    static int GetNextPaintingIndex();

    void Start() override;
    bool Interactable() const override { return paintingStatus == PaintingStatus::NeedsFixing; }
    PaintingStatus GetPaintingStatus() const override { return paintingStatus; }
    void SetPaintingStatus(PaintingStatus status) override { paintingStatus = status; }
    void SubmitDrawing(engine::Texture2DPtr tex, engine::Texture2DPtr prevTex) override;
};

}  // namespace game
