// Text editing on code-point indices; the label is laid out without markup so that what is
// typed shows literally.
#include "engine/ui/input_field.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/text/utf8.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/ui_clipboard.h"

namespace engine {

namespace {
// Seconds for one full blink; the caret shows during the first half, 0.53.
constexpr float BLINK_PERIOD = 1.06f;
// Punctuation counts as part of a word, so a word jump crosses "a,b" in one step.
bool IsWordChar(char32_t c) { return !(c == U' ' || c == U'\t' || c == U'\n' || c == 0x3000); }
}  // namespace

InputField::InputField() { transition = Transition::ColorTint; }

void InputField::RemapRefs(const RefRemap& remap) {
    Selectable::RemapRefs(remap);
    remap(textComponent);
    remap(placeholder);
    // A caret cloned with the field is the clone's; the original's stays the original's.
    remap.Owned(caretGraphic);
}

// Caret, anchor and characterLimit all count in this unit, not in bytes. Any index must go through
// Utf8::ByteOffset before it is used to cut `value`.
int InputField::Length() const { return static_cast<int>(Utf8::Length(value)); }

// Inserts the unfinished composition at the caret for display only; `value` is untouched. With
// "abcd", the caret at 2 and the composition "xy", the label shows "abxycd". Passwords become one
// bullet per code point, so label indices still match those of the value.
std::string InputField::DisplayText() const {
    std::u32string shown = Utf8::Decode(value);
    if (contentType == ContentType::Password) shown.assign(shown.size(), U'\u2022');
    if (!runtime.composition.empty()) {
        std::u32string comp = Utf8::Decode(runtime.composition);
        if (contentType == ContentType::Password) comp.assign(comp.size(), U'\u2022');
        shown.insert(std::min<size_t>(static_cast<size_t>(runtime.caret), shown.size()), comp);
    }
    return Utf8::Encode(shown);
}

// The caret is drawn behind the composition: caret 2 with two composed characters gives 4.
int InputField::DisplayCaret() const { return runtime.caret + static_cast<int>(Utf8::Length(runtime.composition)); }

// Has to follow each change to the value or the composition. The placeholder shows only while both
// are empty.
void InputField::RefreshLabel() {
    if (TextLabel* label = textComponent.Get()) {
        label->richText = false;
        label->SetText(DisplayText());
    }
    if (Graphic* p = placeholder.Get()) p->SetEnabled(value.empty() && runtime.composition.empty());
}

// The limit applies here, so it also holds for text set from code; zero or less means no limit.
// Cutting at a ByteOffset keeps a multi-byte character whole. Caret and anchor are only pulled
// back into the shorter text, not moved otherwise.
void InputField::SetTextWithoutNotify(std::string_view text) {
    value = std::string(text);
    if (characterLimit > 0 && Length() > characterLimit)
        value = value.substr(0, Utf8::ByteOffset(value, static_cast<size_t>(characterLimit)));
    runtime.caret = std::min(runtime.caret, Length());
    runtime.anchor = std::min(runtime.anchor, Length());
    RefreshLabel();
}

void InputField::SetText(std::string_view text) {
    std::string before = value;
    SetTextWithoutNotify(text);
    // Compared after the limit was applied, so text that is cut back to the old value raises no
    // event. A handler may call SetText itself; once eight notifications are nested, further
    // changes are stored silently, which stops two handlers from correcting each other forever.
    if (value != before && runtime.notifyDepth < 8) {
        ++runtime.notifyDepth;
        // Handlers get a copy, because a nested SetText replaces `value` while they run.
        std::string copy = value;
        onValueChanged.Invoke(copy);
        --runtime.notifyDepth;
        runtime.caret = std::min(runtime.caret, Length());
        runtime.anchor = std::min(runtime.anchor, Length());
    }
}

// The common end of every edit. The caret is placed before SetText so that onValueChanged handlers
// see it where the edit left it, and SetTextWithoutNotify clamps it to the new text. Afterwards
// the selection is collapsed and the caret clamped again, as a handler may have changed the text.
// Restarting the blink keeps the caret visible while typing.
void InputField::Changed(std::string newValue, int newCaret) {
    runtime.caret = runtime.anchor = std::max(0, newCaret);
    SetText(newValue);
    runtime.caret = runtime.anchor = std::min(runtime.caret, Length());
    runtime.blinkStart = Time::unscaledTime();
}

// Clamps, so callers may pass caret - 1 at the start or caret + 1 at the end. When extending, the
// anchor stays put: from caret 2, Shift+Right gives anchor 2 and caret 3, one character selected.
void InputField::SetCaretPosition(int position, bool extendSelection) {
    runtime.caret = std::clamp(position, 0, Length());
    if (!extendSelection) runtime.anchor = runtime.caret;
    runtime.blinkStart = Time::unscaledTime();
}

void InputField::SelectAll() {
    runtime.anchor = 0;
    runtime.caret = Length();
}

std::string InputField::SelectedText() const {
    int a = std::min(runtime.caret, runtime.anchor), b = std::max(runtime.caret, runtime.anchor);
    size_t from = Utf8::ByteOffset(value, static_cast<size_t>(a)), to = Utf8::ByteOffset(value, static_cast<size_t>(b));
    return value.substr(from, to - from);
}

// The anchor may lie on either side of the caret, hence the min and max. The caret ends at the
// lower end.
void InputField::DeleteSelection() {
    if (!HasSelection()) return;
    int a = std::min(runtime.caret, runtime.anchor), b = std::max(runtime.caret, runtime.anchor);
    size_t from = Utf8::ByteOffset(value, static_cast<size_t>(a)), to = Utf8::ByteOffset(value, static_cast<size_t>(b));
    std::string v = value;
    v.erase(from, to - from);
    Changed(v, a);
}

// Takes both typed and pasted text. It filters first, then cuts to the room left, then replaces
// the selection in one edit, so handlers get one change and not a deletion plus an insertion. If
// nothing passes the filter, the selection stays.
void InputField::Insert(std::string_view utf8) {
    std::u32string in = Utf8::Decode(utf8);
    std::u32string keep;
    for (char32_t c : in) {
        // Dropping carriage returns turns pasted CR LF line ends into plain newlines; a
        // single-line field drops those too and joins the lines.
        if (c == U'\r') continue;
        if (c == U'\n' && lineType == LineType::SingleLine) continue;
        if (c < 0x20 && c != U'\n' && c != U'\t') continue;
        // A minus passes only as the first kept character, with the caret at 0 and no minus in the
        // value yet: "5" can become "-5", but a minus typed behind the 5 is ignored.
        if (contentType == ContentType::IntegerNumber && !(c >= U'0' && c <= U'9') &&
            !(c == U'-' && runtime.caret == 0 && keep.empty() && value.find('-') == std::string::npos))
            continue;
        keep.push_back(c);
    }
    if (keep.empty()) return;
    int a = std::min(runtime.caret, runtime.anchor), b = std::max(runtime.caret, runtime.anchor);
    // Selected characters are about to go, so they free their room: a limit of 10 with 8
    // characters, 3 of them selected, leaves 10 - (8 - 3) = 5. Longer input loses its tail instead
    // of being refused.
    int room = characterLimit > 0 ? characterLimit - (Length() - (b - a)) : static_cast<int>(keep.size());
    if (room <= 0) return;
    if (static_cast<int>(keep.size()) > room) keep.resize(static_cast<size_t>(room));
    size_t from = Utf8::ByteOffset(value, static_cast<size_t>(a)), to = Utf8::ByteOffset(value, static_cast<size_t>(b));
    std::string v = value;
    v.replace(from, to - from, Utf8::Encode(keep));
    Changed(v, a + static_cast<int>(keep.size()));
}

// Called by both selection and a pointer press, so the editing test keeps the second call from
// restarting text input and moving the caret.
void InputField::ActivateInputField() {
    if (runtime.editing || !IsInteractable()) return;
    runtime.editing = true;
    runtime.blinkStart = Time::unscaledTime();
    runtime.caret = runtime.anchor = Length();
    TextInputKind kind;
    kind.masked = contentType == ContentType::Password;
    kind.digits = contentType == ContentType::IntegerNumber;
    // A field that is not single-line does not use its own returnKey here and asks for Done.
    kind.returnKey = lineType == LineType::SingleLine ? returnKey : TextInputKind::Return::Done;
    Input::StartTextInput(kind);
    UpdateImeRect();
    EnsureCaretGraphic();
}

// The flag is cleared first, so a nested call, such as an onEndEdit handler that moves the
// selection and so triggers OnDeselect, returns at once and the event fires once per edit. An
// unfinished composition is discarded, not added to the value.
void InputField::DeactivateInputField() {
    if (!runtime.editing) return;
    runtime.editing = false;
    runtime.composition.clear();
    runtime.anchor = runtime.caret;
    RefreshLabel();
    Input::StopTextInput();
    std::string copy = value;
    onEndEdit.Invoke(copy);
}

void InputField::SelectNextField() {
    EventSystem* events = EventSystem::current();
    // The next tab stop; a form that navigates by itself (no tab stops) goes down its column.
    Selectable* next = tabStop ? FindNextTab(false) : nullptr;
    if (!next) next = FindSelectableOnDown();
    // Selecting the next field also deselects this one, which ends its edit if that is still open.
    if (events && next && next != this) events->SetSelectedGameObject(next->gameObject());
}

void InputField::OnSelect() { ActivateInputField(); }
void InputField::OnDeselect() { DeactivateInputField(); }

void InputField::OnEnable() {
    Selectable::OnEnable();
    RefreshLabel();
}

void InputField::OnDisable() {
    // A field disabled in the middle of an edit still stops text input and reports onEndEdit.
    DeactivateInputField();
    Selectable::OnDisable();
}

void InputField::LateUpdate() {
    Selectable::LateUpdate();
    // Repeated each frame because the label can move while it is being edited.
    if (runtime.editing) UpdateImeRect();
}

// Tells the input layer where the text is, in pixels, for overlay canvases only. Root space has
// its origin at the canvas centre, so half the size is added before scaling: on an 800 by 600
// canvas with factor 2, the root point (-400, -300) becomes (0, 0) and the centre becomes (800,
// 600).
void InputField::UpdateImeRect() {
    TextLabel* label = textComponent.Get();
    Canvas* canvas = label ? label->canvas() : nullptr;
    if (!label || !canvas || canvas->renderMode != RenderMode::ScreenSpaceOverlay) return;
    RectTransform* rt = label->rectTransform();
    if (!rt) return;
    Rect r = rt->rect();
    Vector3 a = canvas->ToRoot(rt->transform()).MultiplyPoint3x4({r.x, r.y, 0});
    Vector2 size = canvas->canvasSize();
    float f = canvas->scaleFactor();
    int x = static_cast<int>((a.x + size.x * 0.5f) * f), y = static_cast<int>((a.y + size.y * 0.5f) * f);
    Input::SetTextInputRect(x, y, static_cast<int>(r.width * f), static_cast<int>(r.height * f));
}

// Turns a point in the label's space into a caret index: first the line, then the gap between
// characters. The label's text is set beforehand so that the layout being searched matches what is
// shown.
int InputField::IndexAt(Vector2 local) {
    TextLabel* label = textComponent.Get();
    if (!label) return Length();
    label->SetText(DisplayText());
    const TextInfo& ti = label->textInfo();
    if (ti.characterCount() == 0 || ti.lineInfo.empty()) return 0;
    // The line: the one whose band holds y, else the nearest.
    int line = 0;
    float best = 1e30f;
    for (int l = 0; l < ti.lineCount(); ++l) {
        const TextLineInfo& li = ti.lineInfo[static_cast<size_t>(l)];
        float top = li.baseline + li.ascender, bottom = li.baseline + li.descender;
        // Zero inside the line's band, otherwise the distance to its nearer edge, so points above
        // the first line or below the last still find a line.
        float d = local.y > top ? local.y - top : (local.y < bottom ? bottom - local.y : 0);
        if (d < best) {
            best = d;
            line = l;
        }
    }
    const TextLineInfo& li = ti.lineInfo[static_cast<size_t>(line)];
    int last = li.lastCharacterIndex;
    // The newline that ends a line is left out; otherwise a click to the right of the line would
    // put the caret at the start of the next one.
    if (last >= li.firstCharacterIndex && ti.characterInfo[static_cast<size_t>(last)].character == U'\n') --last;
    for (int i = li.firstCharacterIndex; i <= last; ++i) {
        const TextCharacterInfo& c = ti.characterInfo[static_cast<size_t>(i)];
        // The caret goes to the nearer side of a character: for one spanning x 10 to 20 the middle
        // is 15, so a click at 14 lands before it and one at 16 after it.
        if (local.x < (c.origin.x + c.xAdvance) * 0.5f) return std::min(i, Length());
    }
    return std::min(last + 1, Length());
}

void InputField::OnPointerDown(PointerEventData& e) {
    Selectable::OnPointerDown(e);
    if (!IsInteractable()) return;
    // Must come before the caret is placed, because activation puts it at the end of the text.
    ActivateInputField();
    TextLabel* label = textComponent.Get();
    if (!label || !label->rectTransform()) return;
    Vector2 local;
    if (e.ScreenToLocal(*label->rectTransform(), local)) SetCaretPosition(IndexAt(local));
}

void InputField::OnBeginDrag(PointerEventData& e) { OnDrag(e); }

void InputField::OnDrag(PointerEventData& e) {
    if (!runtime.editing) return;
    TextLabel* label = textComponent.Get();
    if (!label || !label->rectTransform()) return;
    Vector2 local;
    // The press left the anchor where it landed; dragging moves the caret alone, which selects the
    // text between them.
    if (e.ScreenToLocal(*label->rectTransform(), local)) SetCaretPosition(IndexAt(local), true);
}

// Works through the frame's events in order. Setting `consumed` keeps EventSystem from navigating
// with that frame's keys. Keys not handled here, such as Tab, leave it alone, so Tab can still
// move on to another control.
void InputField::OnUpdateSelected(const std::vector<UIKeyEvent>& events, bool& consumed) {
    if (!runtime.editing) return;
    bool multi = lineType == LineType::MultiLineNewline;
    for (const UIKeyEvent& e : events) {
        // Enter, Escape or a change handler can end the edit partway through the list; the
        // remaining events are then dropped.
        if (!runtime.editing) break;
        if (e.type == UIKeyEvent::Type::Text) {
            // Committed text takes the place of the composition, so that goes first; otherwise the
            // refresh inside Insert would show both.
            runtime.composition.clear();
            Insert(e.text);
            consumed = true;
            continue;
        }
        if (e.type == UIKeyEvent::Type::Composition) {
            runtime.composition = e.text;
            RefreshLabel();
            consumed = true;
            continue;
        }
        // Decoded anew for each key, because the event before it may have changed the value.
        std::u32string cps = Utf8::Decode(value);
        int n = static_cast<int>(cps.size());
        // Skips blanks first, then the word before them: in "foo bar " from index 8 it stops at 4,
        // the start of "bar".
        auto wordLeft = [&](int i) {
            while (i > 0 && !IsWordChar(cps[static_cast<size_t>(i - 1)])) --i;
            while (i > 0 && IsWordChar(cps[static_cast<size_t>(i - 1)])) --i;
            return i;
        };
        // Skips the rest of the word, then the blanks behind it, so from 0 in "foo bar" it stops
        // at 4.
        auto wordRight = [&](int i) {
            while (i < n && IsWordChar(cps[static_cast<size_t>(i)])) ++i;
            while (i < n && !IsWordChar(cps[static_cast<size_t>(i)])) ++i;
            return i;
        };
        bool password = contentType == ContentType::Password;
        switch (e.key) {
            case Key::Backspace:
                if (HasSelection()) DeleteSelection();
                else if (runtime.caret > 0) {
                    // Without a selection one is made by moving the anchor, so both cases share
                    // DeleteSelection: caret 3 gives anchor 2, the character between them goes,
                    // and the caret ends at 2.
                    runtime.anchor = e.ctrl && !password ? wordLeft(runtime.caret) : runtime.caret - 1;
                    DeleteSelection();
                }
                consumed = true;
                break;
            case Key::Delete:
                if (HasSelection()) DeleteSelection();
                else if (runtime.caret < n) {
                    runtime.anchor = e.ctrl && !password ? wordRight(runtime.caret) : runtime.caret + 1;
                    DeleteSelection();
                }
                consumed = true;
                break;
            case Key::LeftArrow:
                // With text selected, a plain arrow only collapses the selection to that side: for
                // 2 to 5, Left puts the caret at 2 and Right at 5.
                if (HasSelection() && !e.shift) SetCaretPosition(std::min(runtime.caret, runtime.anchor));
                else SetCaretPosition(e.ctrl ? wordLeft(runtime.caret) : runtime.caret - 1, e.shift);
                consumed = true;
                break;
            case Key::RightArrow:
                if (HasSelection() && !e.shift) SetCaretPosition(std::max(runtime.caret, runtime.anchor));
                else SetCaretPosition(e.ctrl ? wordRight(runtime.caret) : runtime.caret + 1, e.shift);
                consumed = true;
                break;
            case Key::Home:
                SetCaretPosition(0, e.shift);
                consumed = true;
                break;
            case Key::End:
                SetCaretPosition(n, e.shift);
                consumed = true;
                break;
            case Key::A:
                // Without ctrl the letter keys are ignored here, as the character itself arrives
                // as a text event.
                if (e.ctrl) {
                    SelectAll();
                    consumed = true;
                }
                break;
            case Key::C:
                if (e.ctrl) {
                    // Password text is not put on the clipboard, yet the shortcut still counts as
                    // consumed. Cut follows the same rule and then deletes nothing.
                    if (!password && HasSelection()) UIClipboard::Set(SelectedText());
                    consumed = true;
                }
                break;
            case Key::X:
                if (e.ctrl) {
                    if (!password && HasSelection()) {
                        UIClipboard::Set(SelectedText());
                        DeleteSelection();
                    }
                    consumed = true;
                }
                break;
            case Key::V:
                if (e.ctrl) {
                    // Pasting goes through Insert, so the content filter, the line rule and the
                    // limit apply to it as well.
                    Insert(UIClipboard::Get());
                    consumed = true;
                }
                break;
            case Key::Enter:
            case Key::NumpadEnter:
                // In a field that takes newlines, ctrl+Enter submits instead.
                if (multi && !e.ctrl) {
                    Insert("\n");
                } else {
                    std::string copy = value;
                    // onSubmit is raised while the field is still editing, so handlers see it
                    // before onEndEdit. The step to the next field comes last, once this edit is
                    // closed.
                    onSubmit.Invoke(copy);
                    DeactivateInputField();
                    if (returnKey == TextInputKind::Return::Next) SelectNextField();
                }
                consumed = true;
                break;
            case Key::Escape:
                // Ends the edit but keeps the typed text. As the key is consumed, no OnCancel is
                // sent in this frame.
                DeactivateInputField();
                consumed = true;
                break;
            case Key::UpArrow:
            case Key::DownArrow:
                if (multi) consumed = true;  // stays in the field
                break;
            default:
                break;
        }
    }
}

// Creates the caret once, as a child of the label: it draws above the text, and its stretched
// rectangle lets it use the label's layout coordinates directly. Without a label nothing is made,
// and the next activation tries again.
void InputField::EnsureCaretGraphic() {
    if (caretGraphic) return;
    TextLabel* label = textComponent.Get();
    if (!label) return;
    GameObject* go = GameObject::Create("Caret", label->transform());
    auto* rt = go->AddComponent<RectTransform>();
    rt->Stretch();
    auto* g = go->AddComponent<InputFieldCaret>();
    g->field = Ref<InputField>(this);
    caretGraphic = Ref<InputFieldCaret>(g);
}

// Draws nothing unless the field is being edited. The underline of a composition comes first, then
// either the selection or the blinking caret, not both.
void InputFieldCaret::PopulateMesh(UIMeshBuilder& builder) {
    InputField* f = field.Get();
    if (!f || !f->runtime.editing) return;
    TextLabel* label = f->textComponent.Get();
    if (!label) return;
    const TextInfo& ti = label->textInfo();
    auto caretAt = [&](int index, float& x, float& baseline, float& asc, float& desc) {
        RectTransform* rt = label->rectTransform();
        Rect r = rt ? rt->rect() : Rect();
        // Empty text has no layout to ask, so the position is derived from the alignment, read as
        // a grid of three columns: value 4 gives column 1 and row 1, the centre. At font size 20
        // the caret reaches from 18 above the baseline to 5 below it, and in the middle row the
        // baseline lies 6.5 below the centre.
        if (ti.characterCount() == 0 || ti.lineInfo.empty()) {
            float size = label->fontSize;
            int col = static_cast<int>(label->alignment) % 3;
            x = col == 0 ? r.x : (col == 1 ? r.center().x : r.xMax());
            asc = size * 0.9f;
            desc = -size * 0.25f;
            int row = static_cast<int>(label->alignment) / 3;
            float top = row == 0 ? r.yMax() : (row == 1 ? r.center().y + (asc - desc) * 0.5f : r.y + (asc - desc));
            baseline = top - asc;
            return;
        }
        index = std::clamp(index, 0, ti.characterCount());
        const TextCharacterInfo* c;
        // Inside the text the caret stands at the left edge of the character it precedes; past the
        // end it stands at the right edge of the last one.
        if (index < ti.characterCount()) {
            c = &ti.characterInfo[static_cast<size_t>(index)];
            x = c->origin.x;
        } else {
            c = &ti.characterInfo.back();
            x = c->xAdvance;
        }
        const TextLineInfo& li = ti.lineInfo[static_cast<size_t>(std::clamp(c->lineNumber, 0, ti.lineCount() - 1))];
        baseline = li.baseline;
        asc = li.ascender;
        desc = li.descender;
        // Behind a final newline the caret belongs at the start of the line that follows, not at
        // the end of the one the newline closed.
        if (index == ti.characterCount() && c->character == U'\n' && c->lineNumber + 1 < ti.lineCount()) {
            const TextLineInfo& next = ti.lineInfo[static_cast<size_t>(c->lineNumber + 1)];
            baseline = next.baseline;
            x = rt ? r.x : 0;
        }
    };
    builder.SetTexture(nullptr);
    // The IME's composition is underlined, so it reads as not yet typed.
    int compLength = static_cast<int>(Utf8::Length(f->runtime.composition));
    // Composed characters occupy the label's indices from the caret on: caret 2 with three of them
    // underlines 2, 3 and 4.
    for (int i = f->runtime.caret; i < f->runtime.caret + compLength && i < ti.characterCount(); ++i) {
        const TextCharacterInfo& c = ti.characterInfo[static_cast<size_t>(i)];
        const TextLineInfo& li = ti.lineInfo[static_cast<size_t>(c.lineNumber)];
        float y = li.baseline + li.descender * 0.45f;
        builder.AddQuad({c.origin.x, y - 1.5f}, {c.xAdvance, y + 1.5f}, {0, 0}, {1, 1}, Color32::FromColor(f->caretColor));
    }
    int a = std::min(f->runtime.caret, f->runtime.anchor), b = std::max(f->runtime.caret, f->runtime.anchor);
    if (a != b) {
        Color32 sc = Color32::FromColor(f->selectionColor);
        // One quad per character, each with its own line's height, so a selection across several
        // lines needs no special case.
        for (int i = a; i < b && i < ti.characterCount(); ++i) {
            const TextCharacterInfo& c = ti.characterInfo[static_cast<size_t>(i)];
            const TextLineInfo& li = ti.lineInfo[static_cast<size_t>(c.lineNumber)];
            builder.AddQuad({c.origin.x, li.baseline + li.descender}, {c.xAdvance, li.baseline + li.ascender}, {0, 0},
                            {1, 1}, sc);
        }
        return;
    }
    // blinkStart is reset by edits and caret moves, so each of them begins a new cycle with the
    // caret visible.
    float blink = std::fmod(Time::unscaledTime() - f->runtime.blinkStart, BLINK_PERIOD);
    if (blink > BLINK_PERIOD * 0.5f) return;
    float x, baseline, asc, desc;
    caretAt(f->DisplayCaret(), x, baseline, asc, desc);
    builder.AddQuad({x - f->caretWidth * 0.5f, baseline + desc}, {x + f->caretWidth * 0.5f, baseline + asc}, {0, 0},
                    {1, 1}, Color32::FromColor(f->caretColor));
}

}  // namespace engine
