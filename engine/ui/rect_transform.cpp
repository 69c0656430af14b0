// Rectangle layout. The parent's rectangle is read fresh each time, so a change of size
// anywhere up the tree is seen at once; the canvas re-applies layouts once per frame.
#include "engine/ui/rect_transform.h"

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/ui/layout_group.h"

namespace engine {

// Looks one level up only: an element under a plain object without a RectTransform counts as a
// root.
RectTransform* RectTransform::parentRect() const {
    Transform* t = transform();
    if (!t || !t->parent()) return nullptr;
    return t->parent()->gameObject()->GetComponent<RectTransform>();
}

// Calls the parent's rect(), which calls this again, so one query climbs to the root. A parent
// rectangle takes precedence over rootRect.
Rect RectTransform::ParentLayoutRect() const {
    if (RectTransform* p = parentRect()) return p->rect();
    if (hasRootRect) return rootRect;
    // A free-standing element (a world canvas root) lays out around its own pivot.
    return Rect(0, 0, 0, 0);
}

Rect RectTransform::rect() const {
    Rect parent = ParentLayoutRect();
    Vector2 size;
    // With a parent 400 wide, anchors 0.25 to 0.75 and a sizeDelta of -20, the width is 400 * 0.5
    // - 20 = 180, and a centred pivot puts x at -90.
    size.x = parent.width * (anchorMax.x - anchorMin.x) + sizeDelta.x;
    size.y = parent.height * (anchorMax.y - anchorMin.y) + sizeDelta.y;
    return Rect(-pivot.x * size.x, -pivot.y * size.y, size.x, size.y);
}

void RectTransform::ApplyLayout() {
    Transform* t = transform();
    if (!t) return;
    Rect parent = ParentLayoutRect();
    bool root = parentRect() == nullptr;
    if (root && !hasRootRect) return;  // the world places a root; layout has nothing to say
    // The parent's rectangle has the parent's pivot at its origin, so these anchor edges are
    // already in the space of the Transform's local position.
    float ax0 = parent.x + parent.width * anchorMin.x, ax1 = parent.x + parent.width * anchorMax.x;
    float ay0 = parent.y + parent.height * anchorMin.y, ay1 = parent.y + parent.height * anchorMax.y;
    // The pivot picks the reference point between the anchors: edges at -100 and 100 with pivot
    // 0.5 give 0, to which anchoredPosition is added.
    Vector2 anchorRef{ax0 + (ax1 - ax0) * pivot.x, ay0 + (ay1 - ay0) * pivot.y};
    Vector2 p = anchorRef + anchoredPosition;
    Vector3 lp = t->localPosition();
    // An unchanged layout leaves the Transform untouched, so repeating this every frame writes
    // nothing.
    if (lp.x != p.x || lp.y != p.y) t->SetLocalPosition({p.x, p.y, lp.z});
}

// Fitting must finish first, since the groups place children by the sizes the fitters set.
void RectTransform::ApplyLayoutRecursive() {
    FitRecursive();
    ArrangeRecursive();
}

void RectTransform::FitRecursive() {
    Transform* t = transform();
    if (!t) return;
    // Children go before this element's own fitter, which adds up their sizes and would otherwise
    // use stale ones from nested fitters.
    for (Transform* c : t->Children())
        if (auto* r = c->gameObject()->GetComponent<RectTransform>()) r->FitRecursive();
    if (auto* fitter = gameObject()->GetComponent<ContentSizeFitter>()) fitter->Fit();
}

void RectTransform::ArrangeRecursive() {
    ApplyLayout();
    Transform* t = transform();
    if (!t) return;
    // Arranged before descending, so that grandchildren are laid out against the sizes the group
    // has just given their parents.
    if (auto* group = gameObject()->GetComponent<LayoutGroup>()) group->ArrangeChildren();
    for (Transform* c : t->Children())
        if (auto* r = c->gameObject()->GetComponent<RectTransform>()) r->ArrangeRecursive();
}

void RectTransform::SetSizeWithCurrentAnchors(int axis, float size) {
    Rect parent = ParentLayoutRect();
    // Inverts the size formula in rect(): for a width of 300 in a parent of 400 with anchors 0 to
    // 1, sizeDelta.x becomes -100.
    if (axis == 0) sizeDelta.x = size - parent.width * (anchorMax.x - anchorMin.x);
    else sizeDelta.y = size - parent.height * (anchorMax.y - anchorMin.y);
    ApplyLayout();
}

void RectTransform::Stretch() {
    anchorMin = {0, 0};
    anchorMax = {1, 1};
    anchoredPosition = {0, 0};
    sizeDelta = {0, 0};
    ApplyLayout();
}

void RectTransform::Place(Vector2 anchorAndPivot, Vector2 position, Vector2 size) {
    // Sharing one point makes `position` an inset from it: {1, 1} with {-10, -10} keeps the
    // top-right corner 10 units inside the parent's.
    anchorMin = anchorMax = pivot = anchorAndPivot;
    anchoredPosition = position;
    sizeDelta = size;
    ApplyLayout();
}

void RectTransform::GetWorldCorners(Vector3 out[4]) const {
    Rect r = rect();
    // The rectangle is computed fresh but the matrix comes from the Transform, so a changed anchor
    // or offset moves the corners only after ApplyLayout().
    const Matrix4x4& m = transform()->localToWorldMatrix();
    out[0] = m.MultiplyPoint3x4({r.x, r.y, 0});
    out[1] = m.MultiplyPoint3x4({r.x, r.yMax(), 0});
    out[2] = m.MultiplyPoint3x4({r.xMax(), r.yMax(), 0});
    out[3] = m.MultiplyPoint3x4({r.xMax(), r.y, 0});
}

Vector2 RectTransform::WorldToLocal(Vector3 world) const {
    Vector3 l = transform()->InverseTransformPoint(world);
    return {l.x, l.y};
}

}  // namespace engine
