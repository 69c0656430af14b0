// Pointer and keyboard processing for the interface.
#include "engine/ui/event_system.h"

#include <algorithm>

#include "engine/input/input.h"
#include "engine/ui/selectable.h"

namespace engine {

namespace {
// The list sits in a function-local static, so it is built on first use and does not depend on
// static initialisation order. It holds the enabled systems in the order they were enabled,
// without owning them.
std::vector<EventSystem*>& Systems() {
    static std::vector<EventSystem*> s;
    return s;
}
}  // namespace

// Repeats the removal done by OnDisable, which does nothing if the entry is already gone. Without
// it a system destroyed while still listed would leave current() a dangling pointer.
EventSystem::~EventSystem() {
    auto& s = Systems();
    s.erase(std::remove(s.begin(), s.end(), this), s.end());
}

// Enabling A and then B makes B current; disabling B hands the role back to A.
EventSystem* EventSystem::current() { return Systems().empty() ? nullptr : Systems().back(); }

void EventSystem::OnEnable() { Systems().push_back(this); }
void EventSystem::OnDisable() {
    auto& s = Systems();
    s.erase(std::remove(s.begin(), s.end(), this), s.end());
}

// The new selection is stored before either callback runs, so a handler that asks for the current
// selection sees the new one, and a nested call with the same object returns at the equality test.
// A null object just clears the selection, since Send ignores null targets.
void EventSystem::SetSelectedGameObject(GameObject* object) {
    GameObject* old = runtime.selected.Get();
    if (old == object) return;
    runtime.selected = Ref<GameObject>(object);
    Send(old, UIEvent::Select, [](UIBehaviour& b) { b.OnDeselect(); });
    Send(object, UIEvent::Select, [](UIBehaviour& b) { b.OnSelect(); });
}

void EventSystem::Update() {
    if (readPlatformInput) Process(UIInputFrame::FromInput());
}

// `event` is tested as a bit mask against HandledEvents(). The search begins with `start` itself
// and skips disabled behaviours, so a hit on a plain label inside a button yields the button. A
// null `start` gives null.
GameObject* EventSystem::FindHandler(GameObject* start, uint32_t event) {
    for (Transform* t = start ? start->transform() : nullptr; t; t = t->parent()) {
        for (UIBehaviour* b : t->gameObject()->GetComponents<UIBehaviour>())
            if (b->isActiveAndEnabled() && (b->HandledEvents() & event)) return t->gameObject();
    }
    return nullptr;
}

// A screen canvas hit returns at once, while world canvases are compared by distance, so the loop
// has to go on after a world hit.
std::optional<UIRaycastResult> EventSystem::Raycast(Vector2 screen) const {
    std::optional<UIRaycastResult> worldBest;
    std::vector<CanvasElement> elements;
    for (Canvas* canvas : Canvas::ActiveCanvases()) {
        bool world = canvas->renderMode == RenderMode::WorldSpace;
        if (!world && worldBest) break;  // screen canvases come first and lie above the world
        std::optional<Vector2> root = canvas->ScreenToRootLocal(screen);
        if (!root) continue;
        canvas->Collect(elements);
        // Elements are collected in drawing order; walking them backwards tests what is drawn on
        // top first.
        for (auto it = elements.rbegin(); it != elements.rend(); ++it) {
            const CanvasElement& e = *it;
            // An element that opts out, or whose group does, lets the pointer fall through to
            // whatever lies beneath it.
            if (!e.graphic->raycastTarget || !e.group.blocksRaycasts) continue;
            // The clip is compared with the point in root space, so this has to use `root` and not
            // the element's local point worked out below.
            if (e.clip && !e.clip->Contains(*root)) continue;
            Vector3 local = e.toRoot.Inverse().MultiplyPoint3x4({root->x, root->y, 0});
            if (!e.graphic->IsRaycastLocationValid({local.x, local.y})) continue;
            UIRaycastResult r{e.graphic->gameObject(), e.graphic, canvas, world ? canvas->lastRayDistance : 0};
            if (!world) return r;
            // The strict comparison keeps the earlier canvas when two lie at the same distance.
            if (!worldBest || r.distance < worldBest->distance) worldBest = r;
            // Elements further down this canvas are covered by the one just hit; only another
            // world canvas can still be nearer.
            break;
        }
    }
    return worldBest;
}

// pointerEnter holds the object that was hit, not the one that handles events, so a background
// panel without any handler still counts. Using find() instead of [] keeps a query for an unknown
// id from creating a pointer entry.
bool EventSystem::IsPointerOverGameObject(int pointerId) const {
    auto it = runtime.pointers.find(pointerId);
    return it != runtime.pointers.end() && it->second.pointerEnter;
}

// Goes from screen to canvas root space, then through the inverse of the rectangle's own
// transform. `local` is written only on success. Nothing checks that the point lies inside the
// rectangle, so a drag that has left it still gets coordinates.
bool PointerEventData::ScreenToLocal(const RectTransform& rect, Vector2& local) const {
    Canvas* canvas = rect.gameObject()->GetComponentInParent<Canvas>(true);
    if (!canvas) return false;
    std::optional<Vector2> root = canvas->ScreenToRootLocal(position);
    if (!root) return false;
    Vector3 l = canvas->ToRoot(rect.transform()).Inverse().MultiplyPoint3x4({root->x, root->y, 0});
    local = {l.x, l.y};
    return true;
}

// Casts the pointer once and uses that hit for every phase, in the order hover, press, drag,
// release, scroll. What must survive between frames (position, pressed and dragged objects, flags)
// lives in the pointer's entry, which the first lookup creates. The phases are separate tests, so
// a press and release within one frame run both.
void EventSystem::ProcessPointer(const UIPointerInput& input, const UIInputFrame& frame) {
    PointerEventData& p = runtime.pointers[input.id];
    p.pointerId = input.id;
    // Must be computed before `position` is overwritten on the way down.
    p.delta = input.position - p.position;
    // A finger that has just landed has no earlier position of its own; without this its first
    // delta would be the jump from the stored one.
    if (input.pressedThisFrame) p.delta = {0, 0};
    p.position = input.position;
    // The wheel belongs to the mouse, so touches carry no scroll.
    p.scrollDelta = input.id == -1 ? frame.scroll : Vector2{};

    std::optional<UIRaycastResult> hit = Raycast(input.position);
    GameObject* hitObject = hit ? hit->gameObject : nullptr;
    bool touch = input.id != -1;

    // Enter and exit (a lifted finger hovers nothing).
    GameObject* enterTarget = FindHandler(hitObject, UIEvent::PointerEnterExit);
    // The test for a new press lets a tap that begins and ends within one frame still enter its
    // target; the release further down then sends the exit.
    if (touch && !input.held && !input.pressedThisFrame) enterTarget = nullptr;
    GameObject* previous = p.pointerEnter.Get();
    // Handlers are compared, not hit objects: moving from a button's label to its background finds
    // the same button both times and sends no exit or enter.
    GameObject* previousHandler = FindHandler(previous, UIEvent::PointerEnterExit);
    if (previousHandler != enterTarget) {
        Send(previousHandler, UIEvent::PointerEnterExit, [&](UIBehaviour& b) { b.OnPointerExit(p); });
        Send(enterTarget, UIEvent::PointerEnterExit, [&](UIBehaviour& b) { b.OnPointerEnter(p); });
    }
    p.pointerEnter = Ref<GameObject>(hitObject);

    if (input.pressedThisFrame) {
        p.pressPosition = input.position;
        p.rawPointerPress = Ref<GameObject>(hitObject);
        p.pressCanvas = Ref<Canvas>(hit ? hit->canvas : nullptr);
        p.eligibleForClick = true;
        p.dragging = false;
        GameObject* press = FindHandler(hitObject, UIEvent::PointerDown);
        // A component that wants clicks but not presses still has to be remembered as pressed,
        // because the release compares the click target with this object.
        if (!press) press = FindHandler(hitObject, UIEvent::PointerClick);
        // A press elsewhere drops the selection; the pressed control selects itself.
        GameObject* sel = runtime.selected.Get();
        // Runs before OnPointerDown, so the old control has been deselected (a text field has
        // ended its edit) by the time the new one reacts. Pressing the selected control keeps it
        // selected.
        if (sel && (!press || press != sel)) SetSelectedGameObject(nullptr);
        p.pointerPress = Ref<GameObject>(press);
        Send(press, UIEvent::PointerDown, [&](UIBehaviour& b) { b.OnPointerDown(p); });
        // Looked up apart from the press target, so the two may differ: for a button in a
        // scrolling list the press goes to the button and the drag to the list.
        GameObject* drag = FindHandler(hitObject, UIEvent::Drag);
        p.pointerDrag = Ref<GameObject>(drag);
        Send(drag, UIEvent::Drag, [&](UIBehaviour& b) { b.OnInitializePotentialDrag(p); });
    }

    if (input.held && !input.pressedThisFrame) {
        GameObject* drag = p.pointerDrag.Get();
        // The distance is measured straight from the press position, not along the path. With the
        // default threshold of 10, a press at (100, 100) is not yet a drag at (106, 106), about
        // 8.5 away, but is one at (106, 108), exactly 10 away.
        if (drag && !p.dragging && Vector2::Distance(p.position, p.pressPosition) >= pixelDragThreshold) {
            p.dragging = true;
            Send(drag, UIEvent::Drag, [&](UIBehaviour& b) { b.OnBeginDrag(p); });
            // Dragging something other than the pressed control (a list under a button)
            // releases the press and cancels its click.
            GameObject* press = p.pointerPress.Get();
            if (press && press != drag) {
                Send(press, UIEvent::PointerUp, [&](UIBehaviour& b) { b.OnPointerUp(p); });
                p.eligibleForClick = false;
                // With the press forgotten, the later release sends no second OnPointerUp.
                p.pointerPress.Reset();
            }
        }
        // Also runs in the frame the drag begins, so OnBeginDrag is followed at once by the first
        // OnDrag if the pointer moved. Frames without movement send nothing.
        if (p.dragging && drag && (p.delta.x != 0 || p.delta.y != 0))
            Send(drag, UIEvent::Drag, [&](UIBehaviour& b) { b.OnDrag(p); });
    }

    // Callbacks come in the order up, click, end of drag. The state is cleared after them, so
    // handlers can still read the pressed object and `dragging`.
    if (input.releasedThisFrame) {
        GameObject* press = p.pointerPress.Get();
        Send(press, UIEvent::PointerUp, [&](UIBehaviour& b) { b.OnPointerUp(p); });
        GameObject* click = FindHandler(hitObject, UIEvent::PointerClick);
        // The click needs press and release to resolve to the same object; letting go elsewhere
        // gives the up event alone. A control that is both pressed and dragged stays eligible, and
        // its handler can check `dragging`.
        if (press && click == press && p.eligibleForClick) {
            ++p.clickCount;
            Send(click, UIEvent::PointerClick, [&](UIBehaviour& b) { b.OnPointerClick(p); });
        }
        if (p.dragging) Send(p.pointerDrag.Get(), UIEvent::Drag, [&](UIBehaviour& b) { b.OnEndDrag(p); });
        p.pointerPress.Reset();
        p.pointerDrag.Reset();
        p.dragging = false;
        p.eligibleForClick = false;
        if (touch) {
            Send(FindHandler(hitObject, UIEvent::PointerEnterExit), UIEvent::PointerEnterExit,
                 [&](UIBehaviour& b) { b.OnPointerExit(p); });
            p.pointerEnter.Reset();
        }
    }

    if (p.scrollDelta.x != 0 || p.scrollDelta.y != 0)
        Send(FindHandler(hitObject, UIEvent::Scroll), UIEvent::Scroll, [&](UIBehaviour& b) { b.OnScroll(p); });
}

// The selected object sees the frame's whole key list first. If one of its components sets
// `consumed`, no key of that frame navigates, so the flag covers the frame and not a single key.
void EventSystem::ProcessKeys(const UIInputFrame& frame) {
    bool consumed = false;
    GameObject* sel = runtime.selected.Get();
    // An object hidden while selected is deselected here, so that keys do not go on reaching it.
    if (sel && !sel->activeInHierarchy()) {
        SetSelectedGameObject(nullptr);
        sel = nullptr;
    }
    if (sel && !frame.keys.empty())
        Send(sel, UIEvent::UpdateSelected, [&](UIBehaviour& b) { b.OnUpdateSelected(frame.keys, consumed); });
    if (consumed || !sendNavigationEvents) return;
    for (const UIKeyEvent& k : frame.keys) {
        if (k.type != UIKeyEvent::Type::KeyDown) continue;
        MoveDirection dir = MoveDirection::None;
        switch (k.key) {
            case Key::UpArrow: dir = MoveDirection::Up; break;
            case Key::DownArrow: dir = MoveDirection::Down; break;
            case Key::LeftArrow: dir = MoveDirection::Left; break;
            case Key::RightArrow: dir = MoveDirection::Right; break;
            default: break;
        }
        // Read again for each key, since handling the previous one may have moved or cleared the
        // selection.
        sel = runtime.selected.Get();
        bool tab = k.key == Key::Tab;
        // The first navigation key only establishes a selection and is then used up. Two Down
        // presses in one frame with nothing selected pick the first object, then send it a move.
        if (!sel && (dir != MoveDirection::None || tab)) {
            GameObject* first = firstSelectedGameObject.Get();
            if (!first) {
                Selectable* s = Selectable::FirstInReadingOrder();
                first = s ? s->gameObject() : nullptr;
            }
            SetSelectedGameObject(first);
            continue;
        }
        if (!sel) continue;
        if (tab) {
            // Tab looks for a Selectable on the selected object itself, unlike the keys below,
            // which search up through its parents.
            Selectable* s = sel->GetComponent<Selectable>();
            if (s) {
                Selectable* next = s->FindNextTab(frame.shift || k.shift);
                if (next) SetSelectedGameObject(next->gameObject());
            }
        } else if (dir != MoveDirection::None) {
            // Only the request to move is sent; changing the selection is left to the handler.
            Send(FindHandler(sel, UIEvent::Move), UIEvent::Move, [&](UIBehaviour& b) { b.OnMove(dir); });
        } else if (k.key == Key::Enter || k.key == Key::NumpadEnter) {
            Send(FindHandler(sel, UIEvent::Submit), UIEvent::Submit, [&](UIBehaviour& b) { b.OnSubmit(); });
        } else if (k.key == Key::Escape) {
            Send(FindHandler(sel, UIEvent::Cancel), UIEvent::Cancel, [&](UIBehaviour& b) { b.OnCancel(); });
        }
    }
}

// Pointers are handled before keys, so a press that changes the selection also decides who
// receives the same frame's typing.
void EventSystem::Process(const UIInputFrame& frame) {
    // Hit tests see this frame's layout, even for elements that moved since the last draw.
    for (Canvas* c : Canvas::ActiveCanvases()) c->UpdateLayout();
    for (const UIPointerInput& in : frame.pointers) ProcessPointer(in, frame);
    // Forget touches that ended.
    for (auto it = runtime.pointers.begin(); it != runtime.pointers.end();) {
        // A lifted finger is still listed in its release frame, so its entry goes in the first
        // frame that no longer reports it. The mouse entry is kept even when absent. erase()
        // returns the next entry, hence no increment on that path.
        bool seen = false;
        for (const UIPointerInput& in : frame.pointers) seen |= in.id == it->first;
        if (!seen && it->first != -1) it = runtime.pointers.erase(it);
        else ++it;
    }
    ProcessKeys(frame);
}

// Snapshots the input layer into a plain frame, so Process does not care where its input came
// from.
UIInputFrame UIInputFrame::FromInput() {
    UIInputFrame f;
    if (Input::HasMouse()) {
        UIPointerInput m;
        m.id = -1;
        m.position = Input::MousePosition();
        // A locked cursor (first-person look) points where the view's centre is.
        if (Input::IsCursorLocked()) {
            Vector2Int screen = Input::ScreenSize();
            // A 1920 by 1080 screen gives (960, 540). While no size is known the reported position
            // is kept.
            if (screen.x > 0 && screen.y > 0) m.position = {screen.x * 0.5f, screen.y * 0.5f};
        }
        m.held = Input::GetMouseButton(MouseButton::Left);
        m.pressedThisFrame = Input::GetMouseButtonDown(MouseButton::Left);
        m.releasedThisFrame = Input::GetMouseButtonUp(MouseButton::Left);
        f.pointers.push_back(m);
        f.scroll = Input::MouseScroll();
    }
    for (const Touch& t : Input::Touches()) {
        UIPointerInput p;
        p.id = t.touchId;
        p.position = t.position;
        p.held = t.isPressed;
        p.pressedThisFrame = t.pressedThisFrame;
        p.releasedThisFrame = t.releasedThisFrame;
        f.pointers.push_back(p);
    }
    // Keys, text and compositions go into one list in the order they arrived; a text field depends
    // on that order when typing and editing keys share a frame.
    for (const InputEvent& e : Input::EventsThisFrame()) {
        if (e.type == InputEventType::KeyDown) {
            UIKeyEvent k;
            k.key = e.key;
            k.repeat = e.repeat;
            f.keys.push_back(k);
        } else if (e.type == InputEventType::TextInput) {
            UIKeyEvent k;
            k.type = UIKeyEvent::Type::Text;
            k.text = e.text;
            f.keys.push_back(k);
        } else if (e.type == InputEventType::TextEditing) {
            UIKeyEvent k;
            k.type = UIKeyEvent::Type::Composition;
            k.text = e.text;
            k.cursor = e.start;
            f.keys.push_back(k);
        }
    }
    f.shift = Input::GetKey(Key::LeftShift) || Input::GetKey(Key::RightShift);
    // Meta counts as ctrl, so shortcuts such as copy and paste work with either key.
    f.ctrl = Input::GetKey(Key::LeftCtrl) || Input::GetKey(Key::RightCtrl) || Input::GetKey(Key::LeftMeta) ||
             Input::GetKey(Key::RightMeta);
    // Modifiers are sampled once for the frame and copied to each key, so they do not tell whether
    // shift was down at the moment of one particular key.
    for (UIKeyEvent& k : f.keys) {
        k.shift = f.shift;
        k.ctrl = f.ctrl;
    }
    return f;
}

}  // namespace engine
