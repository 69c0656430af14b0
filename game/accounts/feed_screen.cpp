// Positions follow one rule: the lines are DIST_BETWEEN_ENTRIES apart, centred on the
// content's middle, and the divider takes twice DIVIDER_ADJUST of extra room where the
// first old entry follows a new one.
#include "game/accounts/feed_screen.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/ui/image.h"
#include "engine/ui/ui_factory.h"
#include "engine/ui/ui_style.h"
#include "game/settings/localizer.h"

namespace game {

using namespace engine;

// Turns a user's feed into a page of cloned lines. Build lays the page out once, with a hidden
// line template and a hidden divider. GenerateFeed then clears the previous lines, sorts a copy of
// the entries and walks down the list with a running y, placing one clone per entry and the
// divider where new entries give way to old. Lines and divider share the content rect as parent,
// and Lines reads the finished order back from there.
int32_t FeedScreen::GetTotalNew(const std::vector<protocol::FeedEntry>& feed, int64_t lastCheckedFeed) {
    return static_cast<int32_t>(std::count_if(feed.begin(), feed.end(), [lastCheckedFeed](const protocol::FeedEntry& e) {
        return e.date > lastCheckedFeed;
    }));
}

// The divider sits among the lines under the same parent, so it is hidden and spared here for the
// next GenerateFeed to reuse.
void FeedScreen::ClearExistingFeed() {
    if (RectTransform* divider = newOldDivider.Get()) divider->gameObject()->SetActive(false);
    if (ScrollRect* scroll = mainScrollRect.Get()) scroll->SetNormalizedPosition({0, 1});
    RectTransform* content = feedEntryUIParent.Get();
    if (!content) return;
    // Collected first, so that nothing is destroyed while the child list is being walked.
    std::vector<GameObject*> doomed;
    for (Transform* child : content->transform()->Children())
        if (!newOldDivider || child != newOldDivider->transform()) doomed.push_back(child->gameObject());
    // At once, so a page rebuilt in the same frame lists only its own lines.
    for (GameObject* go : doomed) Object::DestroyImmediate(go);
}

void FeedScreen::GenerateFeed(const protocol::UserRecord* userRecord, int64_t lastCheckedFeed) {
    ClearExistingFeed();
    const int32_t totalLikes = userRecord ? userRecord->TotalLikes() : 0;
    if (TextLabel* total = totalLikesText.Get()) total->SetText(Localizer::GetText("total_likes") + std::to_string(totalLikes));

    // The record is const, so the sort works on a copy. Newest first puts the old entries in one
    // run at the end, which is why a single divider is enough.
    std::vector<protocol::FeedEntry> entries;
    if (userRecord) entries = userRecord->feed;
    std::sort(entries.begin(), entries.end(),
              [](const protocol::FeedEntry& a, const protocol::FeedEntry& b) { return a.date > b.date; });

    RectTransform* content = feedEntryUIParent.Get();
    FeedEntryUI* lineTemplate = feedEntryUITemplate.Get();
    if (!content || !lineTemplate) return;
    // Computed in feed units and scaled on assignment: two entries give 2 * 32 + 22 = 86, so the
    // content is 344 canvas units high.
    const float height = static_cast<float>(entries.size()) * DIST_BETWEEN_ENTRIES + 22;
    content->SetSizeDelta({content->sizeDelta.x, height * FEED_UNIT});

    // Offsets count from the content's middle. With two entries the first line lies at 43 - 18 =
    // 25, or 100 canvas units, and the second at -7, or -28.
    float y = height * 0.5f - 16 - 2;
    bool first = true, dividerPlaced = false;
    for (const protocol::FeedEntry& entry : entries) {
        FeedEntryUI* line = Object::Instantiate(*lineTemplate, content->transform(), false);
        // The template is kept inactive, so its clone has to be switched on.
        line->gameObject()->SetActive(true);
        // An entry dated exactly at lastCheckedFeed is not old and stays above the divider.
        const bool isOld = entry.date < lastCheckedFeed;
        if (isOld && !dividerPlaced) {
            // Set even when the very first entry is old: nothing new stands above it, so no
            // divider is shown, and later old entries must not bring one in.
            dividerPlaced = true;
            if (!first) {
                if (RectTransform* divider = newOldDivider.Get()) {
                    // Here y is already the next line's slot. With one new and one old entry it is
                    // -7, so the divider goes to 4 and the old line drops to -18, which is 43
                    // below the new line instead of 32.
                    divider->SetAnchoredPosition({0, (y + DIVIDER_ADJUST) * FEED_UNIT});
                    divider->gameObject()->SetActive(true);
                }
                y -= DIVIDER_ADJUST;
            }
        }
        if (RectTransform* rect = line->rectT.Get()) rect->SetAnchoredPosition({0, y * FEED_UNIT});
        line->Setup(entry, isOld);
        y -= DIST_BETWEEN_ENTRIES;
        first = false;
    }
}

// Finds lines by their component, which leaves out the divider, and orders them by height rather
// than by child order. Every line needs its rectT set, because the comparison reads it.
std::vector<FeedEntryUI*> FeedScreen::Lines() const {
    std::vector<FeedEntryUI*> out;
    RectTransform* content = feedEntryUIParent.Get();
    if (!content) return out;
    for (Transform* child : content->transform()->Children())
        if (auto* line = child->GetComponent<FeedEntryUI>()) out.push_back(line);
    std::stable_sort(out.begin(), out.end(), [](FeedEntryUI* a, FeedEntryUI* b) {
        return a->rectT->anchoredPosition.y > b->rectT->anchoredPosition.y;
    });
    return out;
}

// Covers each Ref the class declares; one added to the class belongs here too.
void FeedScreen::RemapRefs(const RefRemap& remap) {
    Component::RemapRefs(remap);
    remap(feedEntryUITemplate);
    remap(feedEntryUIParent);
    remap(newOldDivider);
    remap(mainScrollRect);
    remap(totalLikesText);
}

FeedScreen* FeedScreen::Build(Transform* parent, Vector2 size) {
    RectTransform* root = UIFactory::CreateRect(parent, "Feed Page", {0.5f, 0.5f}, {0, 0}, size);
    auto* page = root->gameObject()->AddComponent<FeedScreen>();
    const float pad = 4 * UIStyle::GRID;
    UIFactory::CreateText(root->transform(), "Title", Localizer::GetText("feed"), {0, 1}, {pad, -pad}, {size.x / 2, 88},
                          UIStyle::TITLE_TEXT);
    TextLabel* total = UIFactory::CreateText(root->transform(), "Total Likes", "", {1, 1}, {-pad, -pad}, {size.x / 2 - pad, 88},
                                             UIStyle::BODY_TEXT, TextAlignment::MiddleRight);
    total->richText = false;
    page->totalLikesText = Ref<TextLabel>(total);

    // The list fills the page between the title row and the bottom row of buttons.
    const Vector2 listSize{size.x - 2 * pad, size.y - 2 * pad - 88 - UIStyle::TOUCH_TARGET - 2 * pad};
    RectTransform* content = nullptr;
    ScrollRect* scroll = UIFactory::CreateScrollView(root->transform(), "Feed List", {0.5f, 1}, {0, -pad - 88 - pad}, listSize,
                                                     {listSize.x - 16, listSize.y - 16}, &content);
    page->mainScrollRect = Ref<ScrollRect>(scroll);
    page->feedEntryUIParent = Ref<RectTransform>(content);

    // A line is (32 - 2) * 4 = 120 high at a spacing of 128, which leaves 8 canvas units between
    // neighbours.
    const Vector2 lineSize{listSize.x - 16 - 2 * UIStyle::GRID, (DIST_BETWEEN_ENTRIES - 2) * FEED_UNIT};
    RectTransform* divider = UIFactory::CreateRect(content->transform(), "New Old Divider", {0.5f, 0.5f}, {0, 0},
                                                   {lineSize.x, UIStyle::GRID / 2});
    auto* rule = divider->gameObject()->AddComponent<Image>();
    rule->color = UIStyle::ACCENT;
    rule->raycastTarget = false;
    // Stays hidden until GenerateFeed finds an old entry below a new one.
    divider->gameObject()->SetActive(false);
    page->newOldDivider = Ref<RectTransform>(divider);

    // The template lives outside the list, hidden: clearing the list never touches it.
    FeedEntryUI* lineTemplate = FeedEntryUI::Build(root->transform(), lineSize);
    lineTemplate->gameObject()->SetActive(false);
    page->feedEntryUITemplate = Ref<FeedEntryUI>(lineTemplate);
    return page;
}

}  // namespace game
