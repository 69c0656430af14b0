// The line's text is rich text built here from numbers and the localisation table only:
// nothing a player or the server wrote reaches its markup.
#include "game/accounts/feed_entry_ui.h"

#include "engine/core/game_object.h"
#include "engine/ui/ui_factory.h"
#include "engine/ui/ui_style.h"
#include "game/frame/date_utility.h"
#include "game/accounts/time_ago.h"
#include "game/gallery/painting_canvas.h"
#include "game/net/art_networking.h"
#include "game/net/net_utility.h"
#include "game/rating/rating_ui.h"
#include "game/settings/localizer.h"
#include "protocol/file_id.h"

namespace game {

using namespace engine;

// One cache for all lines, keyed by picture path and created on first use. It shares ownership of
// its sprites, so they outlive the lines that show them.
std::map<std::string, std::shared_ptr<Sprite>>& FeedEntryUI::SpriteCache() {
    static std::map<std::string, std::shared_ptr<Sprite>> cache;
    return cache;
}

std::string FeedEntryUI::GetLikeCountText(const protocol::FeedEntry& entry) {
    // Only a count of exactly 1 takes the singular text; 0 takes the plural.
    return Localizer::GetText(entry.count == 1 ? "like_count_text" : "like_count_text_plural",
                              std::to_string(entry.count));
}

std::string FeedEntryUI::GetUpdatedTimeText(const protocol::FeedEntry& entry) {
    const std::string ago = TimeAgo::AgoStringForMilliseconds(DateUtility::CurrentEpocTime() - entry.date);
    // The tags only work on a label with richText on, which Build sets.
    return "<color=#666666><size=50%>   " + Localizer::GetText("feed_updated", ago) + "</size></color>";
}

// On a cache hit the callback runs before this returns; on a miss it runs when the download
// completes, possibly with a null sprite. Without an ArtNetworking instance it is not called at
// all. A path is cached only on completion, so two requests for it that overlap each start a
// download.
void FeedEntryUI::GetSpriteForPath(const std::string& path, SpriteCallback onComplete) {
    auto& cache = SpriteCache();
    if (auto it = cache.find(path); it != cache.end()) {
        if (onComplete) onComplete(it->second);
        return;
    }
    ArtNetworking* net = ArtNetworking::Instance();
    if (!net) return;
    // The routine runs on the networking object, not on a line, so the download and the cache
    // entry don't depend on the line that asked.
    net->StartRoutine(NetUtility::GetTexture(
        path,
        [path, onComplete](NetTexture tex, const Bytes&) {
            std::shared_ptr<Sprite> sprite = tex ? PaintingCanvas::Get512SpriteForTex(tex) : nullptr;
            SpriteCache()[path] = sprite;
            if (onComplete) onComplete(sprite);
        },
        nullptr, true));
}

void FeedEntryUI::Setup(const protocol::FeedEntry& entry, bool isOld) {
    if (Button* button = mainButton.Get()) {
        // Setup may run again on the same line; without clearing, one click would also open the
        // earlier entries' pages.
        button->onClick.Clear();
        const std::string pieceId = entry.pieceId;
        // A line whose id is not a painting id has no page to open.
        if (protocol::IsValidFileId(pieceId)) button->onClick.Add([pieceId] { RatingUI::ShareLink(pieceId); });
    }
    if (TextLabel* text = feedEntryText.Get()) text->SetText(GetLikeCountText(entry) + "\n" + GetUpdatedTimeText(entry));
    // The picture may arrive after the line is gone, so the callback holds a Ref and checks it
    // rather than capturing this.
    Ref<Image> picture = feedEntryPaintingImage;
    GetSpriteForPath(entry.path, [picture](std::shared_ptr<Sprite> sprite) {
        Image* image = picture.Get();
        // Without a sprite the thumbnail keeps the colour it had, which on a newly built line is
        // the paper square.
        if (!image || !sprite) return;
        image->sprite = std::move(sprite);
        // White shows the picture in its own colours; the paper colour from Build would tint it.
        image->color = Color{1, 1, 1, 1};
    });
    // Dims the background and the label's base colour; the thumbnail is left at full strength.
    const float alpha = isOld ? OLD_ALPHA : 1.0f;
    if (Image* background = mainBackground.Get()) background->color = Color{1, 1, 1, alpha};
    if (TextLabel* text = feedEntryText.Get()) text->color = Color{0, 0, 0, alpha};
}

void FeedEntryUI::RemapRefs(const RefRemap& remap) {
    // A Ref field added to this class needs its own call here, or the remapping passes it by.
    Component::RemapRefs(remap);
    remap(rectT);
    remap(mainBackground);
    remap(mainButton);
    remap(feedEntryPaintingImage);
    remap(feedEntryText);
}

// Makes the objects and wires the Refs, but the line has no text, picture or click action until
// Setup is called with an entry.
FeedEntryUI* FeedEntryUI::Build(Transform* parent, Vector2 size) {
    RectTransform* root = UIFactory::CreateRect(parent, "Feed Entry", {0.5f, 0.5f}, {0, 0}, size);
    GameObject* go = root->gameObject();
    auto* line = go->AddComponent<FeedEntryUI>();
    line->rectT = Ref<RectTransform>(root);
    // The whole line is the button. Its background keeps the colour Setup gives it (old
    // lines dimmed), so the button does not tint it.
    auto* background = go->AddComponent<Image>();
    constexpr int RADIUS = static_cast<int>(UIStyle::CORNER_RADIUS);
    background->sprite = UIStyle::RoundedRect(RADIUS);
    background->type = ImageType::Sliced;
    // One more than the corner radius, so the whole rounded corner lies in the part that slicing
    // does not stretch.
    background->border = Vector4(RADIUS + 1.0f, RADIUS + 1.0f, RADIUS + 1.0f, RADIUS + 1.0f);
    line->mainBackground = Ref<Image>(background);
    auto* button = go->AddComponent<Button>();
    button->targetGraphic = Ref<Graphic>(background);
    button->transition = Transition::None;
    // The page around it decides where Tab goes.
    button->tabStop = false;
    line->mainButton = Ref<Button>(button);

    const float pad = UIStyle::GRID;
    const float thumb = size.y - 2 * pad;
    RectTransform* thumbRect = UIFactory::CreateRect(root->transform(), "Thumbnail", {0, 0.5f}, {pad, 0}, {thumb, thumb});
    auto* image = thumbRect->gameObject()->AddComponent<Image>();
    image->preserveAspect = true;
    // Neither the thumbnail nor the text takes the pointer, so a click on them reaches the
    // background that the button uses.
    image->raycastTarget = false;
    // A paper square holds the thumbnail's place until the picture comes.
    image->color = UIStyle::PAPER;
    line->feedEntryPaintingImage = Ref<Image>(image);
    const float textLeft = 3 * pad + thumb;
    TextLabel* text = UIFactory::CreateText(root->transform(), "Entry Text", "", {0, 0.5f}, {textLeft, 0},
                                            {size.x - textLeft - pad, size.y - pad}, TEXT_SIZE);
    text->richText = true;
    text->raycastTarget = false;
    line->feedEntryText = Ref<TextLabel>(text);
    return line;
}

}  // namespace game
