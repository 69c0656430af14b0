// Slider: a value between minValue and maxValue set by pressing or dragging along its
// track, or with the arrow keys while selected. The fill rectangle stretches to the value
// and the handle sits at it. onValueChanged is raised on every change of value.
// Depends on Selectable and RectTransform.
#pragma once

#include "engine/core/event.h"
#include "engine/core/reset_on_copy.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"

namespace engine {

class Slider : public Clonable<Slider, Selectable> {
public:
    enum class Direction { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

    Ref<RectTransform> fillRect;
    Ref<RectTransform> handleRect;
    Direction direction = Direction::LeftToRight;
    float minValue = 0;
    float maxValue = 1;
    bool wholeNumbers = false;
    ResetOnCopy<Event<float>> onValueChanged;  // listeners are not cloned

    float value() const { return current; }
    void SetValue(float v) { Set(v, true); }
    void SetValueWithoutNotify(float v) { Set(v, false); }
    float normalizedValue() const;
    void SetNormalizedValue(float n) { SetValue(minValue + (maxValue - minValue) * n); }

    uint32_t HandledEvents() const override { return Selectable::HandledEvents() | UIEvent::Drag; }
    void OnPointerDown(PointerEventData& e) override;
    void OnDrag(PointerEventData& e) override;
    void OnInitializePotentialDrag(PointerEventData&) override {}
    void OnMove(MoveDirection direction) override;
    void OnEnable() override;
    void LateUpdate() override;
    void RemapRefs(const RefRemap& remap) override;

    // Puts fill and handle where the value is.
    void UpdateVisuals();

private:
    void Set(float v, bool notify);
    void UpdateDrag(PointerEventData& e);
    bool horizontal() const { return direction == Direction::LeftToRight || direction == Direction::RightToLeft; }
    bool reversed() const { return direction == Direction::RightToLeft || direction == Direction::TopToBottom; }
    float current = 0;
};

}  // namespace engine
