// RectTransform: the rectangle of an interface element, laid out inside its parent's
// rectangle by anchors (fractions of the parent), a pivot (fraction of its own size), an
// anchored position (pivot offset from the anchor point) and a size delta (size beyond the
// anchors' span). It lives beside the object's Transform and drives the Transform's local
// x and y, so interface elements are ordinary scene objects that can also sit in the world.
// Units are canvas units (reference pixels on a screen canvas). Main thread only.
// Depends on the object model and the render module's Rect.
#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/math/vector.h"
#include "engine/render/rect.h"

namespace engine {

class RectTransform : public Clonable<RectTransform> {
public:
    Vector2 anchorMin{0.5f, 0.5f};
    Vector2 anchorMax{0.5f, 0.5f};
    Vector2 pivot{0.5f, 0.5f};
    Vector2 anchoredPosition{0, 0};
    Vector2 sizeDelta{100, 100};

    // The rectangle in this element's own space (the pivot at the origin).
    Rect rect() const;
    // The parent's RectTransform, or null at the root of an interface tree.
    RectTransform* parentRect() const;
    // Writes the Transform's local x and y from the layout (z, rotation and scale stay).
    void ApplyLayout();
    // The whole tree: content-size fitters from the leaves up, then every element's
    // layout and every layout group's arrangement from this element down.
    void ApplyLayoutRecursive();

    // Convenience setters that keep the Transform in step at once.
    void SetAnchoredPosition(Vector2 p) { anchoredPosition = p; ApplyLayout(); }
    void SetSizeDelta(Vector2 s) { sizeDelta = s; ApplyLayout(); }
    // Sets the size along an axis (0 = x, 1 = y) whatever the anchors.
    void SetSizeWithCurrentAnchors(int axis, float size);
    // Size in canvas units.
    Vector2 size() const { return rect().size(); }
    // Anchors at the corners, zero offsets: the element fills its parent.
    void Stretch();
    // Anchors and pivot at one point of the parent (0..1), with a size and offset.
    void Place(Vector2 anchorAndPivot, Vector2 position, Vector2 size);

    // The four corners in world space: bottom-left, top-left, top-right, bottom-right.
    void GetWorldCorners(Vector3 out[4]) const;
    // A world point projected into this element's local space along its plane's normal.
    Vector2 WorldToLocal(Vector3 world) const;
    // True when a point of the local space lies inside the rectangle.
    bool ContainsLocal(Vector2 local) const { return rect().Contains(local) || OnMaxEdge(local); }

    // Set by the root's canvas: the rectangle a root element lays out in when it has no
    // parent rectangle (a screen canvas's root gets the scaled screen size).
    bool hasRootRect = false;
    Rect rootRect;

private:
    bool OnMaxEdge(Vector2 p) const {
        Rect r = rect();
        return p.x >= r.x && p.x <= r.xMax() && p.y >= r.y && p.y <= r.yMax();
    }
    Rect ParentLayoutRect() const;
    void FitRecursive();
    void ArrangeRecursive();
};

}  // namespace engine
