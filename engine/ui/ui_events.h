// What the event system tells interface components: pointer events (enter, exit, down, up,
// click, drag, scroll), selection, navigation moves, submit and cancel, and the keyboard
// frame of the selected element. A component says which it wants through HandledEvents();
// the event system hands each event to the first object, from the one under the pointer
// up through its parents, that has a component wanting it.
// Depends on the object model and the input layer's key codes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/input/key.h"
#include "engine/math/vector.h"

namespace engine {

class GameObject;
class Canvas;
class RectTransform;

enum class MoveDirection { Left, Up, Right, Down, None };

namespace UIEvent {
inline constexpr uint32_t PointerEnterExit = 1u << 0;
inline constexpr uint32_t PointerDown = 1u << 1;
inline constexpr uint32_t PointerUp = 1u << 2;
inline constexpr uint32_t PointerClick = 1u << 3;
inline constexpr uint32_t Drag = 1u << 4;
inline constexpr uint32_t Scroll = 1u << 5;
inline constexpr uint32_t Select = 1u << 6;
inline constexpr uint32_t Move = 1u << 7;
inline constexpr uint32_t Submit = 1u << 8;
inline constexpr uint32_t UpdateSelected = 1u << 9;
inline constexpr uint32_t Cancel = 1u << 10;
}  // namespace UIEvent

// One key or text event of the frame, in the order they happened.
struct UIKeyEvent {
    enum class Type { KeyDown, Text, Composition } type = Type::KeyDown;
    Key key = Key::None;
    bool repeat = false;
    std::string text;  // committed text, or the IME's composition
    int cursor = 0;    // composition cursor (code points)
    bool shift = false;  // modifiers held with a key
    bool ctrl = false;   // Ctrl, or Command on a Mac
    static UIKeyEvent KeyDown(Key key, bool shift = false, bool ctrl = false) {
        UIKeyEvent e;
        e.key = key;
        e.shift = shift;
        e.ctrl = ctrl;
        return e;
    }
    static UIKeyEvent TextInput(std::string text) {
        UIKeyEvent e;
        e.type = Type::Text;
        e.text = std::move(text);
        return e;
    }
};

struct PointerEventData {
    int pointerId = -1;           // -1 the mouse, otherwise a touch id
    Vector2 position;             // screen pixels, origin bottom left
    Vector2 delta;
    Vector2 pressPosition;
    Vector2 scrollDelta;
    int clickCount = 0;
    bool dragging = false;
    bool eligibleForClick = false;
    Ref<GameObject> pointerEnter;     // hit this frame
    Ref<GameObject> pointerPress;     // took the press
    Ref<GameObject> pointerDrag;      // takes the drag
    Ref<GameObject> rawPointerPress;  // hit at the press
    Ref<Canvas> pressCanvas;          // canvas hit at the press
    // The pointer's current position in the local space of `rect` (on whichever canvas
    // it is); false when the pointer misses that canvas's plane.
    bool ScreenToLocal(const RectTransform& rect, Vector2& local) const;
};

// The base of interface components that take events. Every handler defaults to nothing.
class UIBehaviour : public Component {
public:
    UIBehaviour() = default;
    UIBehaviour(const UIBehaviour& other) = default;
    virtual uint32_t HandledEvents() const { return 0; }

    virtual void OnPointerEnter(PointerEventData&) {}
    virtual void OnPointerExit(PointerEventData&) {}
    virtual void OnPointerDown(PointerEventData&) {}
    virtual void OnPointerUp(PointerEventData&) {}
    virtual void OnPointerClick(PointerEventData&) {}
    virtual void OnInitializePotentialDrag(PointerEventData&) {}
    virtual void OnBeginDrag(PointerEventData&) {}
    virtual void OnDrag(PointerEventData&) {}
    virtual void OnEndDrag(PointerEventData&) {}
    virtual void OnScroll(PointerEventData&) {}
    virtual void OnSelect() {}
    virtual void OnDeselect() {}
    virtual void OnMove(MoveDirection) {}
    virtual void OnSubmit() {}
    virtual void OnCancel() {}
    // Keys and text of this frame while this object is selected; return true for the keys
    // used so that navigation does not act on them too (sets `consumed`).
    virtual void OnUpdateSelected(const std::vector<UIKeyEvent>& events, bool& consumed) { (void)events; (void)consumed; }
};

}  // namespace engine
