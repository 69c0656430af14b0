// ScrollRect: a viewport onto larger content, moved by dragging, by the mouse wheel, or by
// setting its normalised position (0 = left / bottom, 1 = right / top). The content stays
// within the viewport's bounds (no elastic overshoot). Put a RectMask2D on the viewport to
// clip. Depends on UIBehaviour and RectTransform.
#pragma once

#include "engine/core/event.h"
#include "engine/core/reset_on_copy.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_events.h"

namespace engine {

class ScrollRect : public Clonable<ScrollRect, UIBehaviour> {
public:
    Ref<RectTransform> content;
    Ref<RectTransform> viewport;  // this object's rectangle when empty
    bool horizontal = true;
    bool vertical = true;
    float scrollSensitivity = 60;  // canvas units per wheel notch
    ResetOnCopy<Event<Vector2>> onValueChanged;  // listeners are not cloned

    Vector2 normalizedPosition() const;
    void SetNormalizedPosition(Vector2 p);
    float horizontalNormalizedPosition() const { return normalizedPosition().x; }
    float verticalNormalizedPosition() const { return normalizedPosition().y; }
    void SetHorizontalNormalizedPosition(float v) { SetNormalizedPosition({v, normalizedPosition().y}); }
    void SetVerticalNormalizedPosition(float v) { SetNormalizedPosition({normalizedPosition().x, v}); }

    uint32_t HandledEvents() const override { return UIEvent::Drag | UIEvent::Scroll; }
    void OnInitializePotentialDrag(PointerEventData&) override {}
    void OnBeginDrag(PointerEventData& e) override;
    void OnDrag(PointerEventData& e) override;
    void OnEndDrag(PointerEventData&) override {}
    void OnScroll(PointerEventData& e) override;
    void RemapRefs(const RefRemap& remap) override {
        UIBehaviour::RemapRefs(remap);
        remap(content);
        remap(viewport);
    }

private:
    RectTransform* ViewRect() const;
    // Content bounds in the viewport's space.
    Rect ContentBounds() const;
    void MoveContent(Vector2 delta);
    struct Drag {
        Vector2 dragStartLocal, contentStart;
    };
    ResetOnCopy<Drag> drag;  // a drag in progress is not cloned
};

}  // namespace engine
