/*
 * Turns a group's children into positions and sizes. Items() gathers the children that take part,
 * and both ArrangeChildren() and PreferredSize() work from it, so the space asked for and the
 * space filled agree along the stacking axis. ArrangeChildren() moves a cursor on from the leading
 * padding and hands each child to PlaceFromTopLeft(), which overwrites its anchors, size delta and
 * anchored position. ContentSizeFitter::Fit() has to run before arranging, because
 * ArrangeChildren() measures the group's current rectangle.
 */
#include "engine/ui/layout_group.h"

#include <algorithm>

#include "engine/core/game_object.h"

namespace engine {

std::vector<LayoutGroup::Item> LayoutGroup::Items() const {
    std::vector<Item> items;
    for (Transform* c : transform()->Children()) {
        GameObject* go = c->gameObject();
        if (!go->activeSelf()) continue;
        auto* rt = go->GetComponent<RectTransform>();
        if (!rt) continue;
        Vector2 size = rt->size();
        // A disabled LayoutElement counts as absent: neither its ignoreLayout nor its sizes apply.
        if (auto* le = go->GetComponent<LayoutElement>(); le && le->enabled()) {
            if (le->ignoreLayout) continue;
            if (le->preferredWidth >= 0) size.x = le->preferredWidth;
            if (le->preferredHeight >= 0) size.y = le->preferredHeight;
        }
        items.push_back({rt, size});
    }
    return items;
}

namespace {
// Puts a child's pivot at `pos` (measured from the parent's top-left) with size `size`.
void PlaceFromTopLeft(RectTransform* rt, Vector2 pos, Vector2 size) {
    // Coinciding anchors span nothing, so sizeDelta becomes the whole size whatever the parent's
    // size.
    rt->anchorMin = rt->anchorMax = {0, 1};
    rt->sizeDelta = size;
    // `pos` counts y downwards while the layout counts it upwards, hence the negation. At {10, 20}
    // with size {100, 40} and a centred pivot this gives {60, -40}.
    rt->anchoredPosition = {pos.x + rt->pivot.x * size.x, -(pos.y + (1 - rt->pivot.y) * size.y)};
    rt->ApplyLayout();
}
}  // namespace

void VerticalLayoutGroup::ArrangeChildren() {
    auto* self = gameObject()->GetComponent<RectTransform>();
    if (!self || !enabled()) return;
    Rect r = self->rect();
    float inner = r.width - padding.left - padding.right;
    float y = padding.top;
    for (const Item& it : Items()) {
        float w = childForceExpand ? inner : it.size.x;
        // A stretched child has w equal to inner, so the alignment only shifts unstretched ones:
        // inner 200, w 80 and alignment 0.5 add 60.
        float x = padding.left + (inner - w) * childAlignment;
        PlaceFromTopLeft(it.rect, {x, y}, {w, it.size.y});
        y += it.size.y + spacing;
    }
}

Vector2 VerticalLayoutGroup::PreferredSize() const {
    float w = 0, h = 0;
    std::vector<Item> items = Items();
    for (const Item& it : items) {
        w = std::max(w, it.size.x);
        h += it.size.y;
    }
    // Spacing lies between rows, not after the last: three rows of 30 with spacing 5 need 100. The
    // test also keeps the unsigned size() - 1 from wrapping on an empty list.
    if (items.size() > 1) h += spacing * static_cast<float>(items.size() - 1);
    return {w + padding.left + padding.right, h + padding.top + padding.bottom};
}

void HorizontalLayoutGroup::ArrangeChildren() {
    auto* self = gameObject()->GetComponent<RectTransform>();
    if (!self || !enabled()) return;
    Rect r = self->rect();
    float inner = r.height - padding.top - padding.bottom;
    float x = padding.left;
    for (const Item& it : Items()) {
        float h = childForceExpand ? inner : it.size.y;
        float y = padding.top + (inner - h) * childAlignment;
        PlaceFromTopLeft(it.rect, {x, y}, {it.size.x, h});
        x += it.size.x + spacing;
    }
}

Vector2 HorizontalLayoutGroup::PreferredSize() const {
    float w = 0, h = 0;
    std::vector<Item> items = Items();
    for (const Item& it : items) {
        h = std::max(h, it.size.y);
        w += it.size.x;
    }
    if (items.size() > 1) w += spacing * static_cast<float>(items.size() - 1);
    return {w + padding.left + padding.right, h + padding.top + padding.bottom};
}

void ContentSizeFitter::Fit() {
    if (!enabled()) return;
    auto* rt = gameObject()->GetComponent<RectTransform>();
    LayoutGroup* group = nullptr;
    // Disabled groups are passed over, and the last enabled one wins when there are several.
    for (LayoutGroup* g : gameObject()->GetComponents<LayoutGroup>())
        if (g->enabled()) group = g;
    if (!rt || !group) return;
    Vector2 want = group->PreferredSize();
    if (fitHorizontal) rt->SetSizeWithCurrentAnchors(0, want.x);
    if (fitVertical) rt->SetSizeWithCurrentAnchors(1, want.y);
}

}  // namespace engine
