// The drawing panel's behaviour: wiring of its widgets to the drawing engine, the slide
// in and out, the tool state shown on the widgets, and the shortcuts of painting mode.
#include "game/painting/drawing_ui.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/ui/ui_style.h"
#include "game/frame/anim_routines.h"
#include "game/frame/easing.h"
#include "game/gallery/easel_painting_canvas.h"
#include "game/gallery/painting_canvas.h"
#include "game/net/login_manager.h"
#include "game/painting/drawing_system.h"
#include "game/painting/keyboard_controls_ui.h"
#include "game/player/input_util.h"
#include "game/settings/audio_manager.h"
#include "game/settings/localizer.h"
#include "game/settings/settings_ui.h"

namespace game {

// Connects the panel's widgets and keys to the drawing system and shows that system's state. Wire
// attaches the widget callbacks once, Move slides the panel and has RefreshDisplay reset it on
// entry, and Update reads the keys in each frame. Clicks, sliders and keys meet in the same
// setters, which pass a value to the drawing system, read back what it stored and then update the
// widgets. While a dialog or the settings screen is open, drawing mode is switched off, and that
// stops the key handling here.
bool DrawingUI::UndoKeyPressed() { return InputUtil::Undo.WasPressed() && !InputUtil::Redo.WasPressed(); }
// When the undo and redo actions are down together only redo counts, so one key chord cannot do
// both.
bool DrawingUI::UndoKeyHeld() { return InputUtil::Undo.IsPressed() && !InputUtil::Redo.IsPressed(); }
bool DrawingUI::RedoKeyPressed() { return InputUtil::Redo.WasPressed() || InputUtil::Redo2.WasPressed(); }
bool DrawingUI::RedoKeyHeld() { return InputUtil::Redo.IsPressed() || InputUtil::Redo2.IsPressed(); }

// The references must be set before Wire, which gives up without a drawing system. The panel
// starts hidden, and RefreshDisplay shows it on entry.
DrawingUI* DrawingUI::Build(DrawingSystem* system, ZoomAndRotateManager* zoom) {
    DrawingUI* ui = BuildPanel();
    ui->drawingSystem = engine::Ref<DrawingSystem>(system);
    ui->zoomManager = engine::Ref<ZoomAndRotateManager>(zoom);
    if (system) system->drawingUI = engine::Ref<DrawingUI>(ui);
    ui->Wire();
    ui->mainContainer->gameObject()->SetActive(false);
    return ui;
}

void DrawingUI::Awake() { Wire(); }

// May be called more than once: it returns without marking itself done while the drawing system or
// upload button is missing, and after a successful pass the flag stops a repeat that would make
// each click act twice.
void DrawingUI::Wire() {
    DrawingSystem* ds = drawingSystem.Get();
    if (runtime.wired || !ds || !uploadButton) return;
    runtime.wired = true;
    engine::Ref<engine::Component> self(this);
    // Skips buttons the panel does not have. The panel is passed along as the owner of each
    // subscription.
    auto on = [&self](engine::Ref<engine::Button>& b, std::function<void()> f) {
        if (engine::Button* button = b.Get()) button->onClick.Add(self, std::move(f));
    };
    on(uploadButton, [this] { TrySubmit(); });
    on(saveDraftButton, [this] { drawingSystem->SaveDraft(); });
    on(clearEaselButton,
       [this] { OpenConfirmModal([this] { drawingSystem->ClearEasel(); }, Localizer::GetText("clear_easel")); });
    on(cancelButton, [this] { OnCancelClicked(); });
    on(sendToEaselButton, [this] {
        if (!sendToEaselModal) return;
        // Drawing stops while the modal is open; the resume handler on its OnClose turns it back
        // on.
        drawingSystem->SetInDrawingMode(false);
        sendToEaselModal->Open([this](int slot) { drawingSystem->SendToEasel(slot); });
    });
    on(keyboardControlsButton, [this] {
        if (KeyboardControlsUI* k = KeyboardControls()) k->ToggleOpen();
    });
    on(undoButton, [this] { drawingSystem->Undo(); });
    on(redoButton, [this] { drawingSystem->Redo(); });
    on(flipButton, [this] { drawingSystem->FlipCanvas(); });
    on(showPreviousButton, [this] {
        // A tap shows the previous state until the next tap (touch screens cannot hold a key).
        drawingSystem->isShowingPrevTex = !drawingSystem->isShowingPrevTex;
    });
    on(brushButton, [this] { SetPaintBucketMode(false); });
    on(paintBucketButton, [this] { SetPaintBucketMode(true); });
    // Stepping may ask for an index below zero or past the last pattern. The drawing system
    // decides what it stores, and SetFillTexIndex shows that value.
    on(prevPatternButton, [this] { SetFillTexIndex(FillTexIndex() - 1); });
    on(nextPatternButton, [this] { SetFillTexIndex(FillTexIndex() + 1); });
    ds->OnUndoStateChanged().Add(self, [this] { RefreshUndoButton(); });
    if (engine::Slider* s = brushSizeSlider.Get())
        s->onValueChanged.Add(self, [this](float v) { SetBrushSizeFromSlider(v); });
    if (engine::Slider* s = smoothingSlider.Get())
        s->onValueChanged.Add(self, [this](float v) { SetSmoothing(static_cast<int>(v)); });
    // Brings the label and the slider into line with the stored value from the start.
    SetSmoothing(0);
    if (Checkbox* c = globalFillCheckbox.Get()) c->onChange.Add(self, [this](bool v) { GlobalFillChanged(v); });
    if (Checkbox* c = invertPatternCheckbox.Get()) c->onChange.Add(self, [this](bool v) { InvertPatternChanged(v); });
    // Shared by both dialogs: each switches drawing mode off when it opens, so closing it has to
    // switch the mode on again.
    auto resume = [this] {
        if (DrawingSystem* d = drawingSystem.Get()) d->SetInDrawingMode(true);
    };
    if (ConfirmModal* m = confirmModal.Get()) m->OnClose.Add(self, resume);
    if (SendToEaselModal* m = sendToEaselModal.Get()) m->OnClose.Add(self, resume);
    if (BrushColorSelector* sel = colorSelector.Get()) sel->Setup([this](engine::Color c) { SetBrushColor(c); });
    if (keyboardControlsButton) keyboardControlsButton->gameObject()->SetActive(InputUtil::IsMobile());
    // The brush covers a different part of the screen after a zoom, so its indicator is resized,
    // and the right menu is shown only at zoom 0.
    if (ZoomAndRotateManager* z = zoomManager.Get())
        z->ZoomChanged.Add(self, [this] {
            RefreshBrushIndicatorSize();
            RefreshRightMenuActive();
        });

    // These objects act only when Update polls them. The first function reports a new press, the
    // second a key still held, and the third is the action to repeat.
    undoInput = HoldRepeatInput(&DrawingUI::UndoKeyPressed, &DrawingUI::UndoKeyHeld, [this] { drawingSystem->Undo(); },
                                UNDO_REPEAT_TIME);
    redoInput = HoldRepeatInput(&DrawingUI::RedoKeyPressed, &DrawingUI::RedoKeyHeld, [this] { drawingSystem->Redo(); },
                                UNDO_REPEAT_TIME);
    prevPatternInput = HoldRepeatInput([] { return InputUtil::PrevPattern.WasPressed(); },
                                       [] { return InputUtil::PrevPattern.IsPressed(); }, [this] { StepIndex(-1); },
                                       PATTERN_REPEAT_TIME);
    // A held PrevPattern key blocks this one, so holding both steps backwards instead of going
    // back and forth.
    nextPatternInput = HoldRepeatInput(
        [] { return InputUtil::NextPattern.WasPressed() && !InputUtil::PrevPattern.IsPressed(); },
        [] { return InputUtil::NextPattern.IsPressed() && !InputUtil::PrevPattern.IsPressed(); },
        [this] { StepIndex(1); }, PATTERN_REPEAT_TIME);
}

// Lists the panel's references to other objects one by one. A new reference field has to be added
// here as well, or the remap will pass it by.
void DrawingUI::RemapRefs(const engine::RefRemap& remap) {
    engine::Component::RemapRefs(remap);
    remap(drawingSystem);
    remap(mainContainer);
    remap(canvasScaler);
    remap(canvasT);
    remap(brushIndicator);
    remap(bucketColorIndicator);
    remap(bucketColorIndicatorImage);
    remap(brushImage);
    for (auto& r : brushColorImages) remap(r);
    for (auto& r : brushColorBGImages) remap(r);
    for (auto* r : {&uploadButton, &saveDraftButton, &clearEaselButton, &cancelButton, &sendToEaselButton,
                    &shareLinkButton, &undoButton, &paintBucketButton, &brushButton, &keyboardControlsButton,
                    &redoButton, &flipButton, &showPreviousButton, &prevPatternButton, &nextPatternButton})
        remap(*r);
    for (auto* r : {&rightMenu, &brushSizeUI, &smoothingUI, &paintBucketSettingsUI, &themeIndicator, &settingsUI,
                    &keyboardControlsUI, &toolsPanel, &palettePanel, &menuPanel, &helpPanel})
        remap(*r);
    for (auto* r : {&uploadText, &brushSizeText, &smoothingText, &themeText, &helpText, &patternText}) remap(*r);
    remap(brushSizeSlider);
    remap(smoothingSlider);
    remap(paintBucketImage);
    remap(brushButtonImage);
    remap(globalFillCheckbox);
    remap(invertPatternCheckbox);
    remap(confirmModal);
    remap(sendToEaselModal);
    remap(colorSelector);
    remap(zoomManager);
}

// The pattern keys serve both tools: the fill pattern in bucket mode, the brush texture otherwise.
void DrawingUI::StepIndex(int delta) {
    if (drawingSystem->PaintBucketMode())
        SetFillTexIndex(FillTexIndex() + delta);
    else
        SetBrushTexIndex(BrushTexIndex() + delta);
}

// ---- slide ----

void DrawingUI::Move(bool moveIn) {
    // Comes before the slide, since on entry it activates the container that is about to move.
    RefreshDisplay(moveIn);
    engine::RectTransform* container = mainContainer.Get();
    if (!container) return;
    const float height = canvasT ? canvasT->size().y : 1080;
    // With a canvas 1080 units high the hidden position is y = 30 - 1080 = -1050, so the panel
    // travels 30 units less than the full height.
    const engine::Vector2 offScreen{0, 30 - height};
    // A slide that is turned round midway goes on from where the panel is, say y = -400, instead
    // of jumping to an end. The test must come before the running routine is stopped below.
    const engine::Vector2 start = moveRoutine.IsRunning() ? container->anchoredPosition
                                                          : (moveIn ? offScreen : engine::Vector2{0, 0});
    AnimRoutines::EnsureRoutineStopped(*this, moveRoutine);
    const engine::Vector2 end = moveIn ? engine::Vector2{0, 0} : offScreen;
    engine::Ref<engine::RectTransform> target(container);
    // The panel's own object may be hidden; the canvas root hosts the slide.
    static_cast<engine::RoutineHandle&>(moveRoutine) = AnimRoutines::CreateUIAnimRoutine(
        *this, MOVE_TIME,
        [target, start, end](float t) {
            // The slide looks its target up in each step, so a container destroyed on the way is
            // simply skipped.
            if (engine::RectTransform* rt = target.Get())
                rt->SetAnchoredPosition({Easing::easeInOutSine(start.x, end.x, t), Easing::easeInOutSine(start.y, end.y, t)});
        },
        [this, moveIn] {
            // On the way out the panel is hidden only after the last step, so the slide can be
            // seen. The reset lets the next Move start from a resting position again.
            if (!moveIn) mainContainer->gameObject()->SetActive(false);
            moveRoutine.Reset();
        });
}

// The first half runs in both directions and sets which buttons fit the current canvas. The second
// half, after the early return, is for entry alone and puts the tools back to their starting
// state.
void DrawingUI::RefreshDisplay(bool moveIn) {
    DrawingSystem* ds = drawingSystem.Get();
    if (brushIndicator) brushIndicator->gameObject()->SetActive(moveIn);
    if (bucketColorIndicator) bucketColorIndicator->gameObject()->SetActive(moveIn && ds && ds->PaintBucketMode());
    if (shareLinkButton) shareLinkButton->gameObject()->SetActive(NeedsFixing());
    RefreshUploadButtonInteractable();
    if (saveDraftButton) saveDraftButton->gameObject()->SetActive(IsEasel());
    if (clearEaselButton) {
        // The clear button shows only for an easel whose current slot has a draft, that is, a URL
        // that is present and not empty.
        bool hasDraft = false;
        if (IsEasel()) {
            currentEaselSlot = EaselPaintingCanvas::CurrentEaselSlot();
            auto url = LoginManager::GetDraftPaintingURL(currentEaselSlot);
            hasDraft = url && !url->empty();
        }
        clearEaselButton->gameObject()->SetActive(hasDraft);
    }
    // No weekly theme source in this build: the indicator stays hidden.
    if (themeIndicator) themeIndicator->gameObject()->SetActive(false);
    ReflowMenu();
    if (!moveIn || !ds) return;
    // Colour, size, tool and pattern start afresh in each session. An empty palette gives white.
    SetBrushColor(brushColors.empty() ? engine::Color::White() : brushColors[0].color);
    SetBrushSize(RESET_BRUSH_SIZE);
    RefreshRightMenuActive();
    mainContainer->gameObject()->SetActive(true);
    if (canvasT)
        if (auto* canvas = canvasT->gameObject()->GetComponent<engine::Canvas>()) ArrangeFor(canvas->canvasSize());
    SetPaintBucketMode(false);
    SetFillTexIndex(0);
    // The boxes copy the flags of the drawing system, so they are set without the callback that
    // would write the same flags back.
    if (Checkbox* c = globalFillCheckbox.Get()) c->SetCheckedNoCallback(ds->globalFill);
    if (Checkbox* c = invertPatternCheckbox.Get()) c->SetCheckedNoCallback(ds->invertPattern);
    if (KeyboardControlsUI* k = KeyboardControls()) k->Close();
}

KeyboardControlsUI* DrawingUI::KeyboardControls() const {
    return keyboardControlsUI ? keyboardControlsUI->gameObject()->GetComponent<KeyboardControlsUI>() : nullptr;
}

void DrawingUI::LayoutOnEntry() {
    // The button depends on the canvas and the login, both of which can differ between sessions.
    if (sendToEaselButton) sendToEaselButton->gameObject()->SetActive(CanSendToEasel());
    if (smoothingUI) smoothingUI->gameObject()->SetActive(true);
    if (colorSelector) colorSelector->gameObject()->SetActive(true);
    if (brushSizeSlider) {
        brushSizeSlider->minValue = static_cast<float>(DrawingSystem::MIN_BRUSH);
        brushSizeSlider->maxValue = MAX_BRUSH_SLIDER;
    }
    if (smoothingSlider) {
        smoothingSlider->minValue = 0;
        smoothingSlider->maxValue = MAX_SMOOTHING_SLIDER;
    }
}

// ---- tool state ----

void DrawingUI::SetBrushColor(engine::Color color) {
    drawingSystem->SetBrushColor(color);
    for (auto& img : brushColorImages)
        if (engine::Image* i = img.Get()) i->color = color;
    if (engine::Image* i = bucketColorIndicatorImage.Get()) i->color = color;
    // Only opaque black turns on the background images behind the colour swatches.
    const bool black = color == engine::Color(0, 0, 0, 1);
    for (auto& img : brushColorBGImages)
        if (engine::Image* i = img.Get()) i->SetEnabled(black);
}

// The text and slider show what the drawing system stored, which may differ from the size asked
// for.
void DrawingUI::SetBrushSize(int size) {
    DrawingSystem* ds = drawingSystem.Get();
    ds->SetBrushSizeInt(size);
    const int stored = ds->BrushSizeInt();
    if (brushSizeText) brushSizeText->SetText(std::to_string(stored));
    // Set without notifying: a normal change would call SetBrushSizeFromSlider and come back here.
    if (brushSizeSlider) brushSizeSlider->SetValueWithoutNotify(static_cast<float>(stored));
    RefreshBrushIndicatorSize();
    RefreshBrushImage();
}

void DrawingUI::SetSmoothing(int smoothing) {
    DrawingSystem* ds = drawingSystem.Get();
    // Callers may step past the ends: scrolling down from 0 asks for -1 and stores 0.
    ds->SetSmoothingInt(std::clamp(smoothing, 0, MAX_SMOOTHING_SLIDER));
    const int stored = ds->SmoothingInt();
    if (smoothingSlider) smoothingSlider->SetValueWithoutNotify(static_cast<float>(stored));
    if (smoothingText) smoothingText->SetText(std::to_string(stored));
}

// Also safe to call with the mode already in use: it sets the visibility of each tool's widgets
// outright rather than toggling it, which is how RefreshDisplay uses it on entry.
void DrawingUI::SetPaintBucketMode(bool mode) {
    DrawingSystem* ds = drawingSystem.Get();
    ds->SetPaintBucketMode(mode);
    auto style = [](engine::Image* img, bool selected) {
        if (!img) return;
        // The tint is over the accent, so the tool in use keeps the house colour.
        img->color = (selected ? engine::Color::White() : UNSELECTED_COLOR) * engine::UIStyle::ACCENT;
        const float s = selected ? SELECTED_SCALE : UNSELECTED_SCALE;
        img->transform()->SetLocalScale({s, s, 1});
        // The last sibling is drawn on top, so the enlarged button of the selected tool covers its
        // neighbour where they overlap.
        if (selected) img->transform()->SetAsLastSibling();
    };
    style(paintBucketImage.Get(), mode);
    style(brushButtonImage.Get(), !mode);
    if (paintBucketSettingsUI) paintBucketSettingsUI->gameObject()->SetActive(mode);
    if (bucketColorIndicator) bucketColorIndicator->gameObject()->SetActive(mode);
    if (brushSizeUI) brushSizeUI->gameObject()->SetActive(!mode);
    if (smoothingUI) smoothingUI->gameObject()->SetActive(!mode);
    if (brushIndicator) brushIndicator->gameObject()->SetActive(!mode);
    // Inverting has a meaning only with a pattern, and index 0 is the plain fill. SetFillTexIndex
    // applies the same rule when the index changes.
    if (invertPatternCheckbox) invertPatternCheckbox->gameObject()->SetActive(mode && ds->FillTexIndex() != 0);
}

int DrawingUI::BrushTexIndex() const { return drawingSystem->BrushTexIndex(); }
void DrawingUI::SetBrushTexIndex(int value) {
    // The image is refreshed from the index the system stored, not from the value passed in.
    drawingSystem->SetBrushTexIndex(value);
    RefreshBrushImage();
}

int DrawingUI::FillTexIndex() const { return drawingSystem->FillTexIndex(); }
void DrawingUI::SetFillTexIndex(int value) {
    DrawingSystem* ds = drawingSystem.Get();
    ds->SetFillTexIndex(value);
    // Read back after setting, so the label and the texture lookup below use the stored index.
    const int index = ds->FillTexIndex();
    if (patternText) patternText->SetText(Localizer::GetText("pattern") + " " + std::to_string(index));
    engine::Image* img = bucketColorIndicatorImage.Get();
    // An index past the end of the list, or one whose texture is missing, is shown as a plain
    // fill. The size is checked before the element is read.
    const bool hasPattern = index != 0 && index < static_cast<int>(ds->fillTextures.size()) && ds->fillTextures[index];
    if (!hasPattern) {
        if (img) {
            img->sprite = bucketColorIndicatorCircle;
            // The image may still be set to the cut-out of the last pattern, which would show only
            // a corner of the circle.
            img->useUvRect = false;
        }
        if (bucketColorIndicator) bucketColorIndicator->SetSizeDelta({45, 45});
        if (invertPatternCheckbox) invertPatternCheckbox->gameObject()->SetActive(false);
        return;
    }
    if (img) {
        img->sprite = engine::Sprite::Create(ds->fillTextures[index], 100.0f);
        img->useUvRect = true;
        // Shows a tenth of the pattern in each direction, a hundredth of its area, so that its
        // detail can be made out in the small indicator.
        img->uvRect = engine::Rect{0, 0, 0.1f, 0.1f};
    }
    if (bucketColorIndicator) bucketColorIndicator->SetSizeDelta({95, 95});
    if (invertPatternCheckbox) invertPatternCheckbox->gameObject()->SetActive(ds->PaintBucketMode());
}

void DrawingUI::GlobalFillChanged(bool globalFill) { drawingSystem->globalFill = globalFill; }
void DrawingUI::InvertPatternChanged(bool invertPattern) { drawingSystem->invertPattern = invertPattern; }

// Runs on each change of the undo state. The upload button is refreshed too, because it depends on
// the number of strokes.
void DrawingUI::RefreshUndoButton() {
    RefreshUploadButtonInteractable();
    if (undoButton) undoButton->gameObject()->SetActive(drawingSystem->HasUndo());
}

void DrawingUI::RefreshUploadButtonInteractable() {
    DrawingSystem* ds = drawingSystem.Get();
    if (!ds || !uploadButton) return;
    bool usable = IsEasel();
    // Away from the easel it takes more than 10 strokes: 10 leave the button off, 11 can turn it
    // on. A painting being fixed also needs CanDraw.
    if (!usable && ds->StrokeCount() > 10) usable = !NeedsFixing() || ds->CanDraw();
    uploadButton->interactable = usable;
    if (engine::TextLabel* t = uploadText.Get()) {
        engine::Color c = t->color;
        // The label fades to half along with the button, keeping its own colour.
        c.a = usable ? 1.0f : 0.5f;
        t->color = c;
    }
}

void DrawingUI::RefreshBrushIndicatorSize() {
    engine::RectTransform* ind = brushIndicator.Get();
    DrawingSystem* ds = drawingSystem.Get();
    if (!ind || !ds) return;
    const engine::Vector2Int screen = engine::Canvas::ScreenSize();
    const engine::Vector2 ref = canvasScaler ? canvasScaler->referenceResolution : engine::Vector2{1920, 1080};
    // Converts screen pixels to canvas units by the tighter of the two ratios. On a 2560 x 1080
    // screen with a 1920 x 1080 reference the ratios are 1.33 and 1, so s is 1 and a 40 pixel
    // brush gets a 40 unit indicator; at 3840 x 2160 s is 2 and it gets 20.
    const float s = std::min(static_cast<float>(screen.x) / ref.x, static_cast<float>(screen.y) / ref.y);
    // A screen size of zero makes s zero, and the indicator then shrinks to nothing instead of
    // dividing by it.
    const float d = s > 0 ? ds->BrushScreenDimension() / s : 0;
    ind->SetSizeDelta({d, d});
}

void DrawingUI::RefreshBrushImage() {
    engine::Image* img = brushImage.Get();
    DrawingSystem* ds = drawingSystem.Get();
    if (!img || !ds) return;
    const int index = ds->BrushTexIndex();
    // Index 0, an index out of range and a missing texture all fall back to the round choice by
    // size: sizes 1 to 3 take the small sprite, 4 and up the large one.
    if (index == 0 || index >= static_cast<int>(ds->brushTextures.size()) || !ds->brushTextures[index]) {
        img->sprite = ds->BrushSizeInt() < 4 ? smallBrushSprite : largeBrushSprite;
        return;
    }
    img->sprite = engine::Sprite::Create(ds->brushTextures[index], 100.0f);
}

void DrawingUI::RefreshRightMenuActive() {
    // Without a zoom manager the menu stays visible, as nothing can be zoomed.
    if (rightMenu) rightMenu->gameObject()->SetActive(!zoomManager || zoomManager->ZoomInt() == 0);
}

bool DrawingUI::IsEasel() const {
    DrawingSystem* ds = drawingSystem.Get();
    // Logged out, even the easel does not count as one here, which hides the draft buttons and
    // applies the stroke minimum to uploads.
    return LoginManager::IsLoggedIn() && ds && ds->currentCanvas && ds->currentCanvas->IsEasel();
}

bool DrawingUI::NeedsFixing() const {
    DrawingSystem* ds = drawingSystem.Get();
    return ds && ds->currentCanvas && ds->currentCanvas->NeedsFixing();
}

bool DrawingUI::CanSendToEasel() const {
    DrawingSystem* ds = drawingSystem.Get();
    return ds && ds->currentCanvas && !ds->currentCanvas->IsEasel() && LoginManager::IsLoggedIn() && ds->CanDraw();
}

void DrawingUI::OpenConfirmModal(std::function<void()> confirmAction, const std::string& text) {
    if (ConfirmModal* m = confirmModal.Get()) m->Open(std::move(confirmAction), text);
    // Stops painting behind the dialog. SubmitCurrentDrawing and ClearEasel return early while the
    // mode is off, so it has to be on again by the time the confirmed action runs.
    drawingSystem->SetInDrawingMode(false);
}

void DrawingUI::TrySubmit() {
    DrawingSystem* ds = drawingSystem.Get();
    // The easel is let through first, which also spares it the pixel comparison. An unchanged copy
    // of a painting being fixed gets only the failure sound.
    if (IsEasel() || ds->CurrentDrawingDifferentThanOriginal()) {
        OpenConfirmModal([this] { drawingSystem->SubmitCurrentDrawing(); }, Localizer::GetText("upload"));
        return;
    }
    if (AudioManager* a = AudioManager::ExistingInstance()) a->PlayFailureSound();
}

void DrawingUI::OnCancelClicked() {
    DrawingSystem* ds = drawingSystem.Get();
    // With no strokes there is nothing to lose, so the session is left without asking.
    if (!ds->HasStrokes()) {
        ds->Cancel();
        return;
    }
    OpenConfirmModal([this] { drawingSystem->Cancel(); }, Localizer::GetText("cancel"));
}

// ---- per frame ----

void DrawingUI::ScrollWheelControlsUpdate() {
    DrawingSystem* ds = drawingSystem.Get();
    if (ZoomAndRotateManager* z = zoomManager.Get()) {
        // At most one wheel action is taken per frame. Zoom comes first, and when it reports true
        // the same scroll must not change the brush as well.
        if (z->ZoomUpdate()) return;
        z->RotateUpdate();
    }
    const bool bucket = ds->PaintBucketMode();
    // Smoothing is tested before the brush size, because a scroll with shift held would also pass
    // the plain scroll test below. In line mode this block is skipped, and such a scroll changes
    // the size.
    if (!bucket && !ds->InLineMode()) {
        const bool shift = InputUtil::ShiftPressed();
        if (InputUtil::SmoothUp.WasPressed() || (InputUtil::ScrollWheelDown() && shift)) {
            SetSmoothing(ds->SmoothingInt() + 1);
            return;
        }
        if (InputUtil::SmoothDown.WasPressed() || (InputUtil::ScrollWheelUp() && shift)) {
            SetSmoothing(ds->SmoothingInt() - 1);
            return;
        }
    }
    // The bucket has no size, so the wheel is left without effect in that mode.
    if (bucket) return;
    if (InputUtil::BrushSizeUp.WasPressed() || InputUtil::ScrollWheelDown()) {
        SetBrushSize(ds->BrushSizeInt() + 1);
        return;
    }
    if (InputUtil::BrushSizeDown.WasPressed() || InputUtil::ScrollWheelUp()) SetBrushSize(ds->BrushSizeInt() - 1);
}

// The indicators follow the pointer even during the slide or behind a dialog; the tool keys are
// read only once the panel rests and drawing mode is on.
void DrawingUI::Update() {
    DrawingSystem* ds = drawingSystem.Get();
    if (!ds) return;
    engine::Canvas* canvas = canvasT ? canvasT->gameObject()->GetComponent<engine::Canvas>() : nullptr;
    if (canvas) {
        const engine::Vector2 pointer = InputUtil::MousePosition();
        auto local = canvas->ScreenToRootLocal(pointer);
        // A pointer that cannot be mapped onto the canvas parks the indicator out of sight.
        engine::Vector2 p = local ? *local : OFF_SCREEN_POS;
        if (InputUtil::IsMobile()) {
            if (brushIndicator)
                brushIndicator->SetAnchoredPosition(pointer == engine::Vector2{0, 0} ? OFF_SCREEN_POS : p);
            // A touch screen has no hovering pointer, so the bucket's colour is shown at a fixed
            // place.
            if (bucketColorIndicator) bucketColorIndicator->SetAnchoredPosition(CANVAS_CORNER_POS);
        } else {
            if (brushIndicator) brushIndicator->SetAnchoredPosition(p);
            if (bucketColorIndicator) bucketColorIndicator->SetAnchoredPosition(p);
        }
    }
    if (IsMoving() || !ds->InDrawingMode()) return;

    ScrollWheelControlsUpdate();
    if (InputUtil::GoToBrush.WasPressed()) SetPaintBucketMode(false);
    else if (InputUtil::GoToPaintBucket.WasPressed()) SetPaintBucketMode(true);
    // A Cancel press that just closed the settings screen over the panel is spent.
    if (InputUtil::Cancel.WasPressed() && !SettingsUI::CancelHandledThisFrame()) {
        OnCancelClicked();
        // Cancelling ends the session or opens the dialog, and both switch drawing mode off. The
        // rest of this frame's keys must then not reach the tools.
        if (!ds->InDrawingMode()) return;
    }
    if (InputUtil::PauseMenu.WasPressed()) {
        if (SettingsUI* settings = SettingsUI::instance.Get()) {
            ds->SetInDrawingMode(false);
            // The settings screen may close after the drawing system is gone, so the callback
            // holds a Ref and checks it.
            engine::Ref<DrawingSystem> resume(ds);
            settings->Open(true, [resume] {
                if (resume) resume->SetInDrawingMode(true);
            });
            // Leaves the frame here so that no further key acts on the canvas under the settings
            // screen.
            return;
        }
    }
    if (InputUtil::InvertPattern.WasPressed() && ds->FillTexIndex() != 0)
        if (Checkbox* c = invertPatternCheckbox.Get()) c->SetIsChecked(!c->IsChecked());
    // The key flips the checkbox rather than the flag, so that the box's own handler passes the
    // value on and the two stay the same.
    if (InputUtil::ToggleGlobalFill.WasPressed())
        if (Checkbox* c = globalFillCheckbox.Get()) c->SetIsChecked(!c->IsChecked());
    // Polled only while there is something to undo, so a held key stops acting once the history is
    // used up. Redo works the same way.
    if (ds->HasUndo()) undoInput.Update();
    if (ds->HasRedo()) redoInput.Update();
    prevPatternInput.Update();
    nextPatternInput.Update();
    // Resets the texture of the tool in use and leaves the other tool's choice as it is.
    if (InputUtil::ResetPattern.WasPressed()) {
        if (ds->PaintBucketMode())
            SetFillTexIndex(0);
        else
            SetBrushTexIndex(0);
    }
    if (BrushColorSelector* sel = colorSelector.Get()) sel->UpdateKCS();
}

}  // namespace game
