/*
 * Scrolls content by shifting its anchored position relative to a view rectangle. Drags, the wheel
 * and SetNormalizedPosition() each work out a displacement and pass it to MoveContent(), which
 * drops disabled axes, limits the rest so the content keeps covering the view, and raises
 * onValueChanged when something moves. Positions are compared in the view's space through
 * ContentBounds(), so the Transforms must be up to date. OnDrag() measures from the start that
 * OnBeginDrag() stores.
 */
#include "engine/ui/scroll_rect.h"

#include <algorithm>

#include "engine/core/game_object.h"

namespace engine {

RectTransform* ScrollRect::ViewRect() const {
    // The viewport is optional; without one the element's own rectangle is the view.
    if (RectTransform* v = viewport.Get()) return v;
    return gameObject()->GetComponent<RectTransform>();
}

Rect ScrollRect::ContentBounds() const {
    RectTransform* c = content.Get();
    RectTransform* v = ViewRect();
    if (!c || !v) return {};
    Vector3 corners[4];
    c->GetWorldCorners(corners);
    // The extremes start inverted so that the first corner replaces them. Taking the minimum and
    // maximum over all four corners gives an upright box even when the content is rotated against
    // the view.
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
    for (auto& w : corners) {
        Vector2 l = v->WorldToLocal(w);
        x0 = std::min(x0, l.x); x1 = std::max(x1, l.x);
        y0 = std::min(y0, l.y); y1 = std::max(y1, l.y);
    }
    return Rect::MinMaxRect(x0, y0, x1, y1);
}

Vector2 ScrollRect::normalizedPosition() const {
    RectTransform* v = ViewRect();
    if (!v || !content) return {0, 0};
    Rect view = v->rect(), cb = ContentBounds();
    auto axis = [](float viewMin, float viewSize, float contentMin, float contentSize) {
        float travel = contentSize - viewSize;
        // Content no larger than the view has nowhere to travel and reports 0, which also avoids
        // dividing by zero.
        if (travel <= 0.001f) return 0.0f;
        // 0 means the minimum edges (left, bottom) meet, 1 the maximum ones. With the view
        // starting at 0, content at -50 and a travel of 200, the result is 0.25.
        return Mathf::Clamp01((viewMin - contentMin) / travel);
    };
    return {axis(view.x, view.width, cb.x, cb.width), axis(view.y, view.height, cb.y, cb.height)};
}

void ScrollRect::SetNormalizedPosition(Vector2 p) {
    RectTransform* v = ViewRect();
    if (!v || !content) return;
    Rect view = v->rect(), cb = ContentBounds();
    Vector2 delta{0, 0};
    float tx = cb.width - view.width, ty = cb.height - view.height;
    // Solves normalizedPosition() for the content's minimum edge: 0.25 of a travel of 200 puts it
    // 50 before the view's, and the delta is the distance from where it is now.
    if (tx > 0) delta.x = (view.x - Mathf::Clamp01(p.x) * tx) - cb.x;
    if (ty > 0) delta.y = (view.y - Mathf::Clamp01(p.y) * ty) - cb.y;
    MoveContent(delta);
}

void ScrollRect::MoveContent(Vector2 delta) {
    RectTransform* c = content.Get();
    RectTransform* v = ViewRect();
    if (!c || !v) return;
    if (!horizontal) delta.x = 0;
    if (!vertical) delta.y = 0;
    // Keep the content covering the view (or at its top-left when it is smaller).
    Rect view = v->rect(), cb = ContentBounds();
    auto clampAxis = [](float d, float viewMin, float viewMax, float cMin, float cMax, bool alignMax) {
        float nMin = cMin + d, nMax = cMax + d;
        float size = cMax - cMin;
        // Content that fits ignores the requested move and snaps to an edge: left for x, top for
        // y, where alignMax is true.
        if (size <= viewMax - viewMin) return alignMax ? (viewMax - cMax) : (viewMin - cMin);
        // With a view of 0 to 100 and content of -50 to 250, a move of 80 would open a gap of 30,
        // so it is cut to 50. Content larger than the view can leave a gap on one side only, so at
        // most one correction applies.
        if (nMin > viewMin) d -= nMin - viewMin;
        if (nMax < viewMax) d += viewMax - nMax;
        return d;
    };
    delta.x = horizontal ? clampAxis(delta.x, view.x, view.xMax(), cb.x, cb.xMax(), false) : 0;
    delta.y = vertical ? clampAxis(delta.y, view.y, view.yMax(), cb.y, cb.yMax(), true) : 0;
    // Pushing against an end raises no event.
    if (delta.x == 0 && delta.y == 0) return;
    // The content's parent is normally the viewport, so view-space deltas apply directly.
    c->anchoredPosition += delta;
    c->ApplyLayout();
    onValueChanged.Invoke(normalizedPosition());
}

void ScrollRect::OnBeginDrag(PointerEventData& e) {
    RectTransform* v = ViewRect();
    if (!v || !content) return;
    e.ScreenToLocal(*v, drag.dragStartLocal);
    drag.contentStart = content->anchoredPosition;
}

void ScrollRect::OnDrag(PointerEventData& e) {
    RectTransform* v = ViewRect();
    if (!v || !content) return;
    Vector2 local;
    if (!e.ScreenToLocal(*v, local)) return;
    // Measured from the drag's start, in the view's space because the content itself moves.
    // Overshoot past an end therefore doesn't build up: the content follows again once the pointer
    // is back within range.
    Vector2 target = drag.contentStart + (local - drag.dragStartLocal);
    MoveContent(target - content->anchoredPosition);
}

void ScrollRect::OnScroll(PointerEventData& e) {
    Vector2 d = e.scrollDelta;
    // The wheel moves the content up to show what is below (y positive scrolls back up).
    Vector2 delta{vertical ? 0 : -d.y * scrollSensitivity, -d.y * scrollSensitivity};
    if (horizontal && vertical) delta.x = d.x * scrollSensitivity;
    MoveContent(delta);
}

}  // namespace engine
