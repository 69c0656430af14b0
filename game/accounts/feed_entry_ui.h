// FeedEntryUI: one line of the activity feed: how many people liked one of the player's
// paintings and how long ago, with the painting's thumbnail; the line opens the painting's
// page on the web site. Thumbnails are kept for the whole run, keyed by image URL.
// Main thread only. Depends on the protocol records, the downloader, the Localizer, the
// rating panel's link helpers and the engine's UI; nothing of the kiosk around it.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "engine/core/component.h"
#include "engine/render/sprite.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text_label.h"
#include "protocol/records.h"

namespace game {

class FeedEntryUI : public engine::Clonable<FeedEntryUI> {
public:
    using SpriteCallback = std::function<void(std::shared_ptr<engine::Sprite>)>;

    // Old lines are dimmed to this opacity; new ones are opaque.
    static constexpr float OLD_ALPHA = 0.8f;
    // The like count's size; the time under it is half as large.
    static constexpr float TEXT_SIZE = 56;

    engine::Ref<engine::RectTransform> rectT;
    engine::Ref<engine::Image> mainBackground;
    engine::Ref<engine::Button> mainButton;
    engine::Ref<engine::Image> feedEntryPaintingImage;
    engine::Ref<engine::TextLabel> feedEntryText;

    void Setup(const protocol::FeedEntry& entry, bool isOld);

    static std::string GetLikeCountText(const protocol::FeedEntry& entry);
    static std::string GetUpdatedTimeText(const protocol::FeedEntry& entry);
    // The thumbnail of `path`: at once from the run's cache, else once downloaded. A
    // failed download calls nothing and caches nothing, so the next feed tries again.
    static void GetSpriteForPath(const std::string& path, SpriteCallback onComplete);
    // The run's thumbnails by image URL (a null picture for a download without a texture).
    static std::map<std::string, std::shared_ptr<engine::Sprite>>& SpriteCache();

    void RemapRefs(const engine::RefRemap& remap) override;

    // A line's parts under `parent`: the template the feed page clones.
    static FeedEntryUI* Build(engine::Transform* parent, engine::Vector2 size);
};

}  // namespace game
