// FeedScreen: the activity feed page of the login kiosk. It lists the feed entries of the
// logged-in user's record newest first, one FeedEntryUI line each, shows the likes over
// all the player's paintings, puts a divider under the entries that arrived since the last
// check and dims the older ones. It is rebuilt from scratch every time it opens.
// Main thread only. Depends on the protocol records, the feed lines, the Localizer and the
// engine's UI; it must not talk to the server or the session store (the kiosk does).
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/component.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/text_label.h"
#include "game/accounts/feed_entry_ui.h"
#include "protocol/records.h"

namespace game {

class FeedScreen : public engine::Clonable<FeedScreen> {
public:
    // Layout in feed units; one feed unit is FEED_UNIT canvas units of the kiosk's screen.
    static constexpr float DIST_BETWEEN_ENTRIES = 32.0f;
    static constexpr float DIVIDER_ADJUST = 11.0f;
    static constexpr float FEED_UNIT = 4.0f;

    engine::Ref<FeedEntryUI> feedEntryUITemplate;
    engine::Ref<engine::RectTransform> feedEntryUIParent;
    engine::Ref<engine::RectTransform> newOldDivider;
    engine::Ref<engine::ScrollRect> mainScrollRect;
    engine::Ref<engine::TextLabel> totalLikesText;

    // Rebuilds the page for `userRecord` (an empty list without one); entries dated before
    // `lastCheckedFeed` are old.
    void GenerateFeed(const protocol::UserRecord* userRecord, int64_t lastCheckedFeed);
    void ClearExistingFeed();
    // Entries dated after `lastCheckedFeed`: the kiosk's badge count.
    static int32_t GetTotalNew(const std::vector<protocol::FeedEntry>& feed, int64_t lastCheckedFeed);
    // The lines as built, top to bottom.
    std::vector<FeedEntryUI*> Lines() const;

    void RemapRefs(const engine::RefRemap& remap) override;

    // The page under `parent` (`size` canvas units): title, likes total and the scrolled
    // list, with its hidden line template.
    static FeedScreen* Build(engine::Transform* parent, engine::Vector2 size);
};

}  // namespace game
