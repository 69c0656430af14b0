// InputField: an editable text field. Selecting it (click, tap or Tab) starts editing: the
// platform's text input (with its IME, whose composition shows at the caret) feeds it, the
// caret and a selection move with the arrow keys (Shift extends, Ctrl jumps words), Home
// and End, the pointer places the caret and drags a selection, Ctrl+A/C/X/V select all,
// copy, cut and paste (never copying a password). A password field shows one dot per
// character. onValueChanged is raised after every change with the new text, and a
// listener may rewrite the text there (a field cleaner does); onSubmit on Enter in a
// single-line field, onEndEdit when editing stops. A field whose return key reads "next"
// moves on to the next field (tab stop, else the one below) after its onSubmit, so a form can be filled from an
// on-screen keyboard alone. Main thread only.
// Depends on Selectable, TextLabel and the input layer's text input.
#pragma once

#include <string>

#include "engine/core/event.h"
#include "engine/core/reset_on_copy.h"
#include "engine/input/platform_hooks.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text_label.h"

namespace engine {

class InputFieldCaret;

class InputField : public Clonable<InputField, Selectable> {
public:
    enum class ContentType { Standard, Password, IntegerNumber };
    enum class LineType { SingleLine, MultiLineNewline };

    InputField();

    Ref<TextLabel> textComponent;
    Ref<Graphic> placeholder;  // shown while the text is empty
    ContentType contentType = ContentType::Standard;
    LineType lineType = LineType::SingleLine;
    int characterLimit = 0;  // code points; 0 = no limit
    Color caretColor{0.067f, 0.067f, 0.067f, 1};
    Color selectionColor{0.95f, 0.55f, 0.2f, 0.35f};
    float caretWidth = 3;
    // What an on-screen keyboard's return key says while this field is edited.
    TextInputKind::Return returnKey = TextInputKind::Return::Done;

    // Listeners are not cloned.
    ResetOnCopy<Event<const std::string&>> onValueChanged;
    ResetOnCopy<Event<const std::string&>> onEndEdit;
    ResetOnCopy<Event<const std::string&>> onSubmit;

    const std::string& text() const { return value; }
    // Sets the text (caret clamped) and raises onValueChanged when it changed.
    void SetText(std::string_view text);
    void SetTextWithoutNotify(std::string_view text);

    bool isFocused() const { return runtime.editing; }
    void ActivateInputField();
    void DeactivateInputField();
    // Caret and selection in code points; the selection runs between anchor and caret.
    int caretPosition() const { return runtime.caret; }
    int selectionAnchorPosition() const { return runtime.anchor; }
    void SetCaretPosition(int position, bool extendSelection = false);
    void SelectAll();
    std::string SelectedText() const;
    // The IME's composition in progress (shown at the caret, not yet part of the text).
    const std::string& compositionString() const { return runtime.composition; }

    uint32_t HandledEvents() const override {
        return Selectable::HandledEvents() | UIEvent::PointerClick | UIEvent::Drag | UIEvent::UpdateSelected | UIEvent::Submit;
    }
    void OnSelect() override;
    void OnDeselect() override;
    void OnPointerDown(PointerEventData& e) override;
    void OnInitializePotentialDrag(PointerEventData&) override {}
    void OnBeginDrag(PointerEventData& e) override;
    void OnDrag(PointerEventData& e) override;
    void OnUpdateSelected(const std::vector<UIKeyEvent>& events, bool& consumed) override;
    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;
    void RemapRefs(const RefRemap& remap) override;

    // What the label shows (dots for a password, the composition spliced in).
    std::string DisplayText() const;
    // The caret's index into the displayed characters.
    int DisplayCaret() const;

private:
    friend class InputFieldCaret;
    void Insert(std::string_view utf8);
    void DeleteSelection();
    bool HasSelection() const { return runtime.caret != runtime.anchor; }
    int Length() const;
    int IndexAt(Vector2 local);  // nearest caret index to a point in the label's space
    void Changed(std::string newValue, int newCaret);
    void RefreshLabel();
    void EnsureCaretGraphic();
    void UpdateImeRect();
    void SelectNextField();

    std::string value;  // the text is cloned; the editing state is not
    struct Runtime {
        std::string composition;
        int caret = 0, anchor = 0;
        bool editing = false;
        int notifyDepth = 0;
        float blinkStart = 0;
    };
    ResetOnCopy<Runtime> runtime;
    Ref<InputFieldCaret> caretGraphic;  // made by the field under its label
};

// Draws the caret and the selection of an InputField over its label (made by the field).
class InputFieldCaret : public Clonable<InputFieldCaret, Graphic> {
public:
    InputFieldCaret() { raycastTarget = false; }
    Ref<InputField> field;
    void PopulateMesh(UIMeshBuilder& builder) override;
    void RemapRefs(const RefRemap& remap) override {
        Graphic::RemapRefs(remap);
        remap(field);
    }
};

}  // namespace engine
