// Selection states, transitions and navigation.
#include "engine/ui/selectable.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/game_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/event_system.h"

namespace engine {

namespace {
// Raw pointers to the enabled controls: OnEnable adds, OnDisable erases, and nothing here owns
// them. The list is in enable order, which settles ties in FindSelectable and in the stable sorts
// below.
std::vector<Selectable*>& Registry() {
    static std::vector<Selectable*> all;
    return all;
}
}  // namespace

// Hands out a copy, so a caller can enable or disable controls while walking it without upsetting
// its own loop.
std::vector<Selectable*> Selectable::AllSelectables() { return Registry(); }

bool Selectable::IsInteractable() const {
    return interactable && CanvasGroup::EffectAt(gameObject()).interactable;
}

bool Selectable::IsSelected() const {
    EventSystem* es = EventSystem::current();
    return es && es->currentSelectedGameObject() == gameObject();
}

// The order of the tests is the priority. A control that is held, selected and hovered reads
// Pressed; on release it reads Selected, and Highlighted appears only once it is no longer
// selected.
SelectionState Selectable::currentSelectionState() const {
    if (!IsInteractable()) return SelectionState::Disabled;
    if (runtime.pressed) return SelectionState::Pressed;
    if (IsSelected()) return SelectionState::Selected;
    if (runtime.hovered) return SelectionState::Highlighted;
    return SelectionState::Normal;
}

Image* Selectable::image() const { return dynamic_cast<Image*>(targetGraphic.Get()); }

void Selectable::Select() {
    if (EventSystem* es = EventSystem::current()) es->SetSelectedGameObject(gameObject());
}

uint32_t Selectable::HandledEvents() const {
    return UIEvent::PointerEnterExit | UIEvent::PointerDown | UIEvent::PointerUp | UIEvent::Select | UIEvent::Move;
}

void Selectable::Awake() {
    if (!targetGraphic) targetGraphic = gameObject()->GetComponent<Graphic>();
}

// Clearing stateShown makes the next LateUpdate apply the state at once instead of fading in from
// whatever was shown before.
void Selectable::OnEnable() {
    Registry().push_back(this);
    runtime.stateShown = false;
}

// The flags are cleared here because a control disabled while held would otherwise come back still
// pressed or hovered.
void Selectable::OnDisable() {
    auto& r = Registry();
    r.erase(std::remove(r.begin(), r.end(), this), r.end());
    runtime.hovered = runtime.pressed = false;
    DoStateTransition(SelectionState::Normal, true);
}

// The pointer handlers only set flags; this poll turns them into visuals, and so also picks up a
// change of interactable, canvas group or selection. Comparing with the shown state keeps a
// running fade from being restarted every frame.
void Selectable::LateUpdate() {
    SelectionState s = currentSelectionState();
    if (!runtime.stateShown || s != runtime.shownState) DoStateTransition(s, !runtime.stateShown);
}

// The state is recorded before the graphic is looked up, so a control without a target graphic
// does not repeat the transition every frame.
void Selectable::DoStateTransition(SelectionState state, bool instant) {
    runtime.shownState = state;
    runtime.stateShown = true;
    Graphic* g = targetGraphic.Get();
    if (!g) return;
    if (transition == Transition::ColorTint) {
        Color c = colors.normalColor;
        switch (state) {
            case SelectionState::Highlighted: c = colors.highlightedColor; break;
            case SelectionState::Pressed: c = colors.pressedColor; break;
            case SelectionState::Selected: c = colors.selectedColor; break;
            case SelectionState::Disabled: c = colors.disabledColor; break;
            default: break;
        }
        g->CrossFadeColor(c * colors.colorMultiplier, instant ? 0 : colors.fadeDuration);
    } else if (transition == Transition::SpriteSwap) {
        Image* img = image();
        if (!img) return;
        // Stays null for Normal and for a state with no sprite set, so the assignment below then
        // clears the override left by the previous state.
        std::shared_ptr<Sprite> s;
        switch (state) {
            case SelectionState::Highlighted: s = spriteState.highlightedSprite; break;
            case SelectionState::Pressed: s = spriteState.pressedSprite; break;
            case SelectionState::Selected: s = spriteState.selectedSprite; break;
            case SelectionState::Disabled: s = spriteState.disabledSprite; break;
            default: break;
        }
        img->overrideSprite = s;
    }
}

// A Ref added to this class or to Navigation needs its own line here.
void Selectable::RemapRefs(const RefRemap& remap) {
    UIBehaviour::RemapRefs(remap);
    remap(targetGraphic);
    remap(navigation.selectOnUp);
    remap(navigation.selectOnDown);
    remap(navigation.selectOnLeft);
    remap(navigation.selectOnRight);
}

void Selectable::OnPointerEnter(PointerEventData&) { runtime.hovered = true; }
void Selectable::OnPointerExit(PointerEventData&) { runtime.hovered = false; }

void Selectable::OnPointerDown(PointerEventData&) {
    if (!IsInteractable()) return;
    runtime.pressed = true;
    Select();
}

// Clears the flag without asking IsInteractable, so a control made non-interactable during a press
// does not stay pressed.
void Selectable::OnPointerUp(PointerEventData&) { runtime.pressed = false; }
void Selectable::OnSelect() {}
void Selectable::OnDeselect() {}

// Uses the rectangle's centre, not the transform's position, so controls with different pivots
// compare fairly. Without a RectTransform or a canvas it falls back to the transform's x and y.
Vector2 Selectable::CentreInCanvas() const {
    auto* rt = gameObject()->GetComponent<RectTransform>();
    Canvas* c = gameObject()->GetComponentInParent<Canvas>(true);
    if (!rt || !c) return {transform()->position().x, transform()->position().y};
    Vector3 p = c->ToRoot(transform()).MultiplyPoint3x4({rt->rect().center().x, rt->rect().center().y, 0});
    return {p.x, p.y};
}

// Scores each candidate by along / distance squared. Looking right, a control at offset (60, 0)
// scores 60 / 3600 = 0.017 and one at (50, 50) scores 50 / 5000 = 0.01, so the first wins. Returns
// null when nothing lies in that direction.
Selectable* Selectable::FindSelectable(Vector2 dir) const {
    dir = dir.Normalized();
    Vector2 here = CentreInCanvas();
    Canvas* myCanvas = gameObject()->GetComponentInParent<Canvas>(true);
    Selectable* best = nullptr;
    float bestScore = -std::numeric_limits<float>::infinity();
    for (Selectable* s : Registry()) {
        // Mode None also hides a control from its neighbours' searches, though an explicit link
        // can still lead to it.
        if (s == this || !s->IsInteractable() || s->navigation.mode == Navigation::Mode::None) continue;
        // Centres are in the root space of each control's own canvas, so they are compared only
        // within one canvas.
        if (s->gameObject()->GetComponentInParent<Canvas>(true) != myCanvas) continue;
        Vector2 d = s->CentreInCanvas() - here;
        float along = Vector2::Dot(dir, d);
        // Drops controls behind or exactly beside this one. A control with the same centre gives 0
        // and is dropped too, which keeps the division below from dividing by zero.
        if (along <= 0) continue;
        // Prefer close controls straight ahead: the projection over the squared distance.
        float score = along / d.SqrMagnitude();
        if (score > bestScore) {
            bestScore = score;
            best = s;
        }
    }
    return best;
}

// An explicit link is returned as it is, and an empty one gives null without falling back to a
// search. The other three directions follow the same pattern.
Selectable* Selectable::FindSelectableOnUp() const {
    if (navigation.mode == Navigation::Mode::Explicit) return navigation.selectOnUp.Get();
    if (navigation.mode == Navigation::Mode::Vertical || navigation.mode == Navigation::Mode::Automatic) return FindSelectable({0, 1});
    return nullptr;
}
Selectable* Selectable::FindSelectableOnDown() const {
    if (navigation.mode == Navigation::Mode::Explicit) return navigation.selectOnDown.Get();
    if (navigation.mode == Navigation::Mode::Vertical || navigation.mode == Navigation::Mode::Automatic) return FindSelectable({0, -1});
    return nullptr;
}
Selectable* Selectable::FindSelectableOnLeft() const {
    if (navigation.mode == Navigation::Mode::Explicit) return navigation.selectOnLeft.Get();
    if (navigation.mode == Navigation::Mode::Horizontal || navigation.mode == Navigation::Mode::Automatic) return FindSelectable({-1, 0});
    return nullptr;
}
Selectable* Selectable::FindSelectableOnRight() const {
    if (navigation.mode == Navigation::Mode::Explicit) return navigation.selectOnRight.Get();
    if (navigation.mode == Navigation::Mode::Horizontal || navigation.mode == Navigation::Mode::Automatic) return FindSelectable({1, 0});
    return nullptr;
}

void Selectable::OnMove(MoveDirection direction) {
    Selectable* next = nullptr;
    switch (direction) {
        case MoveDirection::Up: next = FindSelectableOnUp(); break;
        case MoveDirection::Down: next = FindSelectableOnDown(); break;
        case MoveDirection::Left: next = FindSelectableOnLeft(); break;
        case MoveDirection::Right: next = FindSelectableOnRight(); break;
        default: break;
    }
    // Explicit links bypass the registry, so their target may be inactive or disabled; in that
    // case the selection stays where it is.
    if (next && next->isActiveAndEnabled()) next->Select();
}

namespace {
// Heights up to 8 units apart count as one row: y 300 and 295 are ordered by x, while 300 and 290
// put the higher one first.
bool ReadingOrderLess(Selectable* a, Selectable* b) {
    Vector2 pa = a->CentreInCanvas(), pb = b->CentreInCanvas();
    if (std::fabs(pa.y - pb.y) > 8) return pa.y > pb.y;
    return pa.x < pb.x;
}
}  // namespace

Selectable* Selectable::FirstInReadingOrder() {
    std::vector<Selectable*> order;
    for (Selectable* s : Registry())
        if (s->tabStop && s->IsInteractable()) order.push_back(s);
    if (order.empty()) return nullptr;
    std::stable_sort(order.begin(), order.end(), ReadingOrderLess);
    return order.front();
}

Selectable* Selectable::FindNextTab(bool backwards) const {
    Canvas* myCanvas = gameObject()->GetComponentInParent<Canvas>(true);
    std::vector<Selectable*> order;
    for (Selectable* s : Registry())
        if (s->tabStop && s->IsInteractable() && s->gameObject()->GetComponentInParent<Canvas>(true) == myCanvas)
            order.push_back(s);
    if (order.empty()) return nullptr;
    // Reading order: rows from the top (a small tolerance keeps a row together), then x.
    std::stable_sort(order.begin(), order.end(), ReadingOrderLess);
    auto it = std::find(order.begin(), order.end(), this);
    // A control that is not itself a tab stop, or is not interactable, has no place in the order,
    // so Tab starts from the first one in either direction.
    if (it == order.end()) return order.front();
    long i = it - order.begin();
    long n = static_cast<long>(order.size());
    // Adding n keeps the index from going negative: with 4 controls, backwards from 0 gives (0 - 1
    // + 4) % 4 = 3, and forwards from 3 gives 0. A lone control returns itself.
    i = backwards ? (i - 1 + n) % n : (i + 1) % n;
    return order[static_cast<size_t>(i)];
}

}  // namespace engine
