// DrawingUI: the on-screen panel of painting mode. It slides in from the bottom edge when
// a session starts and out when it ends, offers the brush and bucket tools, the palette,
// the brush size and smoothing sliders, the bucket's pattern and fill options, undo and
// redo, and the ways out (submit, save draft, clear easel, send to easel, cancel) with
// their confirmation dialogs, and runs the keyboard shortcuts of painting mode.
// Main thread only. Depends on the drawing engine it drives, the palette, the dialogs,
// the zoom manager, the input bindings and the Localizer; it never touches textures.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/reset_on_copy.h"
#include "engine/core/routine.h"
#include "engine/math/color.h"
#include "engine/math/vector.h"
#include "engine/render/sprite.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/slider.h"
#include "engine/ui/text_label.h"
#include "game/frame/checkbox.h"
#include "game/painting/brush_color_selector.h"
#include "game/painting/hold_repeat_input.h"
#include "game/painting/send_to_easel_modal.h"
#include "game/painting/zoom_and_rotate_manager.h"
#include "game/settings/confirm_modal.h"

namespace game {

class DrawingSystem;
class KeyboardControlsUI;

class DrawingUI : public engine::Clonable<DrawingUI> {
public:
    struct BrushColor {
        engine::Color color;
    };

    static constexpr engine::Color UNSELECTED_COLOR{0.6f, 0.6f, 0.6f, 1};
    static constexpr float UNSELECTED_SCALE = 0.9f;
    static constexpr float SELECTED_SCALE = 1.25f;
    static constexpr engine::Vector2 CANVAS_CORNER_POS{800, -247};
    static constexpr engine::Vector2 OFF_SCREEN_POS{5000, 5000};
    static constexpr float MOVE_TIME = 0.8f;
    static constexpr int MAX_BRUSH_SLIDER = 16;
    static constexpr int MAX_SMOOTHING_SLIDER = 5;
    static constexpr int RESET_BRUSH_SIZE = 2;
    static constexpr float UNDO_REPEAT_TIME = 0.05f;
    static constexpr float PATTERN_REPEAT_TIME = 0.12f;

    // ---- editor-set references, in declaration order ----
    engine::Ref<DrawingSystem> drawingSystem;
    engine::Ref<engine::RectTransform> mainContainer;
    engine::Ref<engine::CanvasScaler> canvasScaler;
    engine::Ref<engine::RectTransform> canvasT;
    engine::Ref<engine::RectTransform> brushIndicator;
    engine::Ref<engine::RectTransform> bucketColorIndicator;
    engine::Ref<engine::Image> bucketColorIndicatorImage;
    std::shared_ptr<engine::Sprite> bucketColorIndicatorCircle;
    engine::Ref<engine::Image> brushImage;
    std::shared_ptr<engine::Sprite> largeBrushSprite;
    std::shared_ptr<engine::Sprite> smallBrushSprite;
    std::vector<engine::Ref<engine::Image>> brushColorImages;
    std::vector<engine::Ref<engine::Image>> brushColorBGImages;
    engine::Ref<engine::RectTransform> rightMenu;
    engine::Ref<engine::Button> uploadButton;
    engine::Ref<engine::TextLabel> uploadText;
    engine::Ref<engine::Button> saveDraftButton;
    engine::Ref<engine::Button> clearEaselButton;
    engine::Ref<engine::Button> cancelButton;
    engine::Ref<engine::Button> sendToEaselButton;
    engine::Ref<engine::Button> shareLinkButton;
    engine::Ref<engine::Button> undoButton;
    engine::Ref<engine::RectTransform> brushSizeUI;
    engine::Ref<engine::Slider> brushSizeSlider;
    engine::Ref<engine::TextLabel> brushSizeText;
    engine::Ref<engine::RectTransform> smoothingUI;
    engine::Ref<engine::Slider> smoothingSlider;
    engine::Ref<engine::TextLabel> smoothingText;
    engine::Ref<engine::Button> paintBucketButton;
    engine::Ref<engine::Image> paintBucketImage;
    engine::Ref<engine::Button> brushButton;
    engine::Ref<engine::Image> brushButtonImage;
    engine::Ref<Checkbox> globalFillCheckbox;
    engine::Ref<Checkbox> invertPatternCheckbox;
    engine::Ref<ConfirmModal> confirmModal;
    engine::Ref<SendToEaselModal> sendToEaselModal;
    engine::Ref<engine::RectTransform> paintBucketSettingsUI;
    std::vector<BrushColor> brushColors;
    engine::Ref<BrushColorSelector> colorSelector;
    engine::Ref<engine::RectTransform> themeIndicator;
    engine::Ref<engine::TextLabel> themeText;
    engine::Ref<engine::RectTransform> settingsUI;
    engine::Ref<engine::Button> keyboardControlsButton;
    engine::Ref<engine::RectTransform> keyboardControlsUI;
    engine::Ref<ZoomAndRotateManager> zoomManager;
    // Tool buttons beyond the two tools (redo, flip, show previous); redo has no binding
    // of its own on touch screens without it.
    engine::Ref<engine::Button> redoButton;
    engine::Ref<engine::Button> flipButton;
    engine::Ref<engine::Button> showPreviousButton;
    engine::Ref<engine::TextLabel> helpText;

    // The easel slot of the canvas being painted (set by whoever opens an easel).
    int currentEaselSlot = 1;

    // ---- state ----
    HoldRepeatInput undoInput, redoInput, nextPatternInput, prevPatternInput;
    engine::ResetOnCopy<engine::RoutineHandle> moveRoutine;

    // Builds the whole panel (and its canvas) wired to `system`.
    static DrawingUI* Build(DrawingSystem* system, ZoomAndRotateManager* zoom);
    // The panel's widgets alone, on a new screen canvas, laid out for the canvas's
    // current shape (wide screens: tools left, palette bottom, menu right; tall screens:
    // tools and menu side by side at the top, palette at the bottom).
    static DrawingUI* BuildPanel();
    // Places the blocks for a canvas of `canvasSize` units.
    void ArrangeFor(engine::Vector2 canvasSize);
    // Stacks the menu's shown buttons from the top and fits the menu around them.
    void ReflowMenu();
    engine::Ref<engine::RectTransform> toolsPanel;
    engine::Ref<engine::RectTransform> palettePanel;
    engine::Ref<engine::RectTransform> menuPanel;
    engine::Ref<engine::RectTransform> helpPanel;
    engine::Ref<engine::TextLabel> patternText;
    engine::Ref<engine::Button> prevPatternButton;
    engine::Ref<engine::Button> nextPatternButton;

    void Awake() override;
    void Update() override;
    void RemapRefs(const engine::RefRemap& remap) override;

    void Move(bool moveIn);
    void RefreshDisplay(bool moveIn);
    // The layout step on entry.
    void LayoutOnEntry();
    void SetBrushColor(engine::Color color);
    void SetBrushSizeFromSlider(float size) { SetBrushSize(static_cast<int>(size)); }
    void SetBrushSize(int size);
    void SetSmoothing(int smoothing);
    void SetPaintBucketMode(bool paintBucketMode);
    int BrushTexIndex() const;
    void SetBrushTexIndex(int value);
    int FillTexIndex() const;
    void SetFillTexIndex(int value);
    void GlobalFillChanged(bool globalFill);
    void InvertPatternChanged(bool invertPattern);
    void RefreshUndoButton();
    void RefreshUploadButtonInteractable();
    void RefreshBrushIndicatorSize();
    void RefreshBrushImage();
    void RefreshRightMenuActive();
    // The on-screen keyboard controls, when the panel has them.
    KeyboardControlsUI* KeyboardControls() const;
    bool IsEasel() const;
    bool NeedsFixing() const;
    bool CanSendToEasel() const;
    void OpenConfirmModal(std::function<void()> confirmAction, const std::string& text);
    void TrySubmit();
    void OnCancelClicked();
    void ScrollWheelControlsUpdate();

    static bool UndoKeyPressed();
    static bool UndoKeyHeld();
    static bool RedoKeyPressed();
    static bool RedoKeyHeld();

    // Whether the panel is sliding.
    bool IsMoving() const { return moveRoutine.IsRunning(); }

private:
    void Wire();
    void StepIndex(int delta);
    struct Runtime {
        bool wired = false;
    };
    engine::ResetOnCopy<Runtime> runtime;
};

}  // namespace game
