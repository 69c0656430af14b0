// Selectable: the base of every control the player can point at, press and move between
// with the keyboard (Button, Toggle, Slider, InputField, ScrollRect's scrollbars). It
// tracks its state (normal, highlighted, pressed, selected, disabled) and shows it on its
// target graphic by colour tint or by swapping sprites. Navigation finds the neighbour
// up, down, left or right (explicitly set, or the nearest in that direction), and Tab
// walks the controls in reading order. Main thread only. Depends on UIBehaviour, Image.
#pragma once

#include <memory>
#include <vector>

#include "engine/core/ref.h"
#include "engine/core/reset_on_copy.h"
#include "engine/render/sprite.h"
#include "engine/ui/graphic.h"
#include "engine/ui/image.h"
#include "engine/ui/ui_events.h"

namespace engine {

enum class Transition { None, ColorTint, SpriteSwap };
enum class SelectionState { Normal, Highlighted, Pressed, Selected, Disabled };

struct ColorBlock {
    Color normalColor{1, 1, 1, 1};
    Color highlightedColor{0.96f, 0.96f, 0.96f, 1};
    Color pressedColor{0.78f, 0.78f, 0.78f, 1};
    Color selectedColor{0.96f, 0.96f, 0.96f, 1};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
    float colorMultiplier = 1;
    float fadeDuration = 0.1f;
};

struct SpriteState {
    std::shared_ptr<Sprite> highlightedSprite;
    std::shared_ptr<Sprite> pressedSprite;
    std::shared_ptr<Sprite> selectedSprite;
    std::shared_ptr<Sprite> disabledSprite;
};

class Selectable;

struct Navigation {
    enum class Mode { None, Horizontal, Vertical, Automatic, Explicit } mode = Mode::Automatic;
    Ref<Selectable> selectOnUp, selectOnDown, selectOnLeft, selectOnRight;
};

class Selectable : public Clonable<Selectable, UIBehaviour> {
public:
    bool interactable = true;
    Transition transition = Transition::ColorTint;
    ColorBlock colors;
    SpriteState spriteState;
    Ref<Graphic> targetGraphic;
    Navigation navigation;
    // Reached by Tab (in reading order) when true.
    bool tabStop = true;

    // Interactable, and no canvas group above says otherwise.
    bool IsInteractable() const;
    SelectionState currentSelectionState() const;
    bool IsHighlighted() const { return runtime.hovered; }
    bool IsPressed() const { return runtime.pressed; }
    bool IsSelected() const;
    Image* image() const;
    // Makes this the selected object of the event system.
    void Select();

    Selectable* FindSelectableOnUp() const;
    Selectable* FindSelectableOnDown() const;
    Selectable* FindSelectableOnLeft() const;
    Selectable* FindSelectableOnRight() const;
    Selectable* FindSelectable(Vector2 direction) const;
    // The next control in reading order (top to bottom, then left to right), wrapping.
    Selectable* FindNextTab(bool backwards) const;
    // The first interactable control in reading order over every canvas, or null.
    static Selectable* FirstInReadingOrder();
    // Every active, enabled selectable.
    static std::vector<Selectable*> AllSelectables();
    // Centre of this control in its canvas's root space.
    Vector2 CentreInCanvas() const;

    uint32_t HandledEvents() const override;
    void OnPointerEnter(PointerEventData&) override;
    void OnPointerExit(PointerEventData&) override;
    void OnPointerDown(PointerEventData&) override;
    void OnPointerUp(PointerEventData&) override;
    void OnSelect() override;
    void OnDeselect() override;
    void OnMove(MoveDirection direction) override;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;

    // Applies the current state to the target graphic (instant when asked).
    void DoStateTransition(SelectionState state, bool instant);

    // Each subclass remaps its own references after calling its base's.
    void RemapRefs(const RefRemap& remap) override;

private:
    // Where the pointer is and what is shown: a clone starts untouched.
    struct Runtime {
        bool hovered = false;
        bool pressed = false;
        SelectionState shownState = SelectionState::Normal;
        bool stateShown = false;
    };
    ResetOnCopy<Runtime> runtime;
};

}  // namespace engine
