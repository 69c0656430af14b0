// The drawing panel's widgets and their arrangement for wide and tall screens. Nothing
// here talks to the drawing engine; drawing_ui.cpp wires the widgets to it.
#include <string>

#include "engine/core/game_object.h"
#include "engine/ui/ui_factory.h"
#include "engine/ui/ui_style.h"
#include "game/painting/drawing_ui.h"
#include "game/painting/extra_drawing_controls_text.h"
#include "game/painting/keyboard_controls_ui.h"
#include "game/painting/uploading_indicator.h"
#include "game/player/input_util.h"
#include "game/settings/localizer.h"

namespace game {
namespace {

using engine::Button;
using engine::Color;
using engine::RectTransform;
using engine::TextAlignment;
using engine::UIFactory;
using engine::UIStyle;
using engine::Vector2;

// Positions in this layout are in canvas units from a top-left origin unless another anchor is
// given, so y values go negative downwards. GAP separates widgets inside a panel, and MARGIN
// separates panels from each other and from the canvas edges.
constexpr float GAP = 16;
constexpr float MARGIN = 24;
// The tools panel's blocks are computed from this size. A new height moves the colour row, which
// is measured from the bottom, but not the rows above it, which are stacked from the top.
constexpr Vector2 TOOLS_SIZE{496, 760};
constexpr Vector2 MENU_SIZE{400, 552};
constexpr float PALETTE_CELL = 88;    // one touch target per swatch
constexpr float PALETTE_SWATCH = 76;

// Position and size are relative to the parent's top-left corner. An empty key skips the localizer
// and leaves the label blank; the pattern arrows use this and receive their glyphs afterwards.
Button* MakeButton(engine::Transform* parent, const std::string& name, const std::string& key, Vector2 pos,
                   Vector2 size, Color color = UIStyle::ACCENT) {
    Button* b = UIFactory::CreateButton(parent, name, key.empty() ? std::string() : Localizer::GetText(key), {0, 1}, pos, size);
    if (auto* img = b->gameObject()->GetComponent<engine::Image>()) img->color = color;
    if (auto* label = b->gameObject()->transform()->Find("Label"))
        if (auto* t = label->gameObject()->GetComponent<engine::TextLabel>()) {
            t->fontSize = 30;
            t->enableWordWrapping = false;
            // On a label stretched over its button, a width of -8 leaves 4 units free on each
            // side.
            t->rectTransform()->sizeDelta = {-8, 0};
        }
    return b;
}

engine::TextLabel* MakeLabel(engine::Transform* parent, const std::string& name, const std::string& text, Vector2 pos,
                             Vector2 size, TextAlignment align = TextAlignment::MiddleLeft) {
    engine::TextLabel* t = UIFactory::CreateText(parent, name, text, {0, 1}, pos, size, 30, align);
    // Labels must not catch the pointer, or a press on the text would miss the control underneath.
    t->raycastTarget = false;
    return t;
}

// Makes the whole 448 by 88 row pressable, not just the 64-unit box. The label runs from 96 to
// 448, so it ends flush with the row.
Checkbox* MakeCheckbox(engine::Transform* parent, const std::string& name, const std::string& key, Vector2 pos) {
    RectTransform* row = UIFactory::CreateRect(parent, name, {0, 1}, pos, {448, 88});
    auto* hit = row->gameObject()->AddComponent<engine::Image>();
    // Alpha 0 keeps the image invisible while it still gives the button an area to be hit on;
    // removing the image would leave the row with nothing to press.
    hit->color = {1, 1, 1, 0};
    auto* button = row->gameObject()->AddComponent<Button>();
    button->targetGraphic = engine::Ref<engine::Graphic>(hit);
    RectTransform* box = UIFactory::CreateRect(row->transform(), "Box", {0, 0.5f}, {12, 0}, {64, 64});
    auto* boxImage = box->gameObject()->AddComponent<engine::Image>();
    boxImage->raycastTarget = false;
    MakeLabel(row->transform(), "Label", Localizer::GetText(key), {96, -12}, {352, 64});
    // The two pictures: nothing over the white back, or a check mark.
    auto blank = engine::Texture2D::Create(1, 1);
    // A fully transparent pixel stays invisible whatever tint the image has, so changing state
    // only needs a swap of sprites.
    blank->Fill(engine::Color32(0, 0, 0, 0));
    blank->Apply();
    auto unchecked = engine::Sprite::Create(blank, 100.0f);
    auto checked = UIStyle::CheckMark(64, 9);
    auto* back = UIFactory::CreateRect(box->transform(), "Back", {0.5f, 0.5f}, {}, {64, 64});
    auto* backImage = back->gameObject()->AddComponent<engine::Image>();
    backImage->sprite = UIStyle::RoundedRect(12);
    backImage->type = engine::ImageType::Sliced;
    backImage->border = engine::Vector4(12, 12, 12, 12);
    backImage->color = UIStyle::SURFACE;
    backImage->raycastTarget = false;
    // The check mark sits above the white back; the box image shows it or nothing.
    box->transform()->SetAsLastSibling();
    boxImage->color = UIStyle::ACCENT_DARK;
    auto* cb = row->gameObject()->AddComponent<Checkbox>();
    cb->mainButton = engine::Ref<Button>(button);
    cb->mainImage = engine::Ref<engine::Image>(boxImage);
    cb->uncheckedSprite = unchecked;
    cb->checkedSprite = checked;
    // The button, the image and both sprites are assigned before this call, so neither Start nor
    // the first state below works with empty references.
    cb->Start();
    cb->SetCheckedNoCallback(false);
    return cb;
}

// Returns the slider and hands back two more things through the reference parameters: the value
// label, to be updated as the slider moves, and the enclosing block, so that caption, value and
// slider can be hidden together.
engine::Slider* MakeSlider(engine::Transform* parent, const std::string& name, const std::string& key, float y,
                           float maxValue, engine::Ref<engine::TextLabel>& valueText, RectTransform*& block) {
    block = UIFactory::CreateRect(parent, name, {0, 1}, {GAP, y}, {TOOLS_SIZE.x - 2 * GAP, 136});
    MakeLabel(block->transform(), "Label", Localizer::GetText(key), {8, 0}, {360, 48});
    // The block is 464 wide, so the value spans 368 to 456: it begins where the caption ends and
    // keeps the same 8-unit inset on the right as the caption has on the left.
    valueText = engine::Ref<engine::TextLabel>(
        MakeLabel(block->transform(), "Value", "0", {TOOLS_SIZE.x - 2 * GAP - 96, 0}, {88, 48}, TextAlignment::MiddleRight));
    engine::Slider* s = UIFactory::CreateSlider(block->transform(), "Slider", {0, 1}, {0, -48},
                                                {TOOLS_SIZE.x - 2 * GAP, 88});
    s->minValue = 0;
    s->maxValue = maxValue;
    // Whole steps only, since size and smoothing are integers. With a minimum of 0, a maximum of
    // 16 gives 17 positions.
    s->wholeNumbers = true;
    return s;
}

}  // namespace

// Creation order is also drawing order: later siblings cover earlier ones, so moving a block in
// this function changes what lies on top. Each block stores its widgets in the component's fields
// as it goes, and the final two calls rely on those fields being filled.
DrawingUI* DrawingUI::BuildPanel() {
    engine::Canvas* canvas = UIFactory::CreateScreenCanvas("DrawingUICanvas", 10);
    engine::Transform* root = canvas->transform();
    RectTransform* container = UIFactory::CreateRect(root, "MainContainer", {0.5f, 0.5f}, {}, {});
    // The container fills the canvas, so panels anchored to its corners and edges follow the
    // canvas's real shape.
    container->Stretch();
    auto* ui = container->gameObject()->AddComponent<DrawingUI>();
    ui->canvasScaler = canvas->gameObject()->GetComponent<engine::CanvasScaler>();
    ui->canvasT = canvas->rectTransform();
    ui->mainContainer = container;
    engine::Transform* c = container->transform();

    // ---- pointer indicators (drawn under everything else) ----
    RectTransform* brushInd = UIFactory::CreateRect(c, "BrushIndicator", {0.5f, 0.5f}, OFF_SCREEN_POS, {20, 20});
    auto* ring = brushInd->gameObject()->AddComponent<engine::Image>();
    ring->sprite = UIStyle::Circle(128);
    ring->color = {0, 0, 0, 0.25f};
    // The indicator can lie right under the pointer, so it must let presses through to whatever is
    // below it.
    ring->raycastTarget = false;
    ui->brushIndicator = brushInd;
    RectTransform* bucketInd = UIFactory::CreateRect(c, "BucketIndicator", {0.5f, 0.5f}, OFF_SCREEN_POS, {45, 45});
    auto* bucketImage = bucketInd->gameObject()->AddComponent<engine::Image>();
    bucketImage->raycastTarget = false;
    ui->bucketColorIndicatorCircle = UIStyle::Circle(90);
    bucketImage->sprite = ui->bucketColorIndicatorCircle;
    ui->bucketColorIndicator = bucketInd;
    ui->bucketColorIndicatorImage = bucketImage;

    // ---- tools: the two tools, the command row, sliders or bucket settings, the colour ----
    engine::Image* tools = UIFactory::CreatePanel(c, "Tools", {0, 1}, {MARGIN, -MARGIN}, TOOLS_SIZE, UIStyle::PAPER);
    // CreatePanel returns the inner body. Widgets are added to that body, but placing and scaling
    // apply to its parent, so the parent is what gets stored; the palette, menu and help panels do
    // the same.
    ui->toolsPanel = tools->transform()->parent()->gameObject()->GetComponent<RectTransform>();
    engine::Transform* t = tools->transform();
    // Two slots with three gaps: (496 - 48) / 2 = 224 units each.
    const float toolW = (TOOLS_SIZE.x - 3 * GAP) / 2;
    // Scaled about their centres: the selected one grows to 1.25 without touching its sibling.
    const Vector2 toolSize{toolW / SELECTED_SCALE, 104 / SELECTED_SCALE};
    Button* brush = MakeButton(t, "Brush", "brush", {GAP, -GAP}, toolSize);
    Button* bucket = MakeButton(t, "PaintBucket", "paint_bucket", {2 * GAP + toolW, -GAP}, toolSize);
    for (Button* tb : {brush, bucket}) {
        auto* rt = tb->gameObject()->GetComponent<RectTransform>();
        // Moving the pivot to the centre changes what anchoredPosition refers to, so half a slot
        // is added next. The brush goes from (16, -16) to (128, -68). Its base width is 224 / 1.25
        // = 179.2, and at the selected scale it fills 16 to 240, leaving 16 units before the
        // bucket's slot at 256.
        rt->pivot = {0.5f, 0.5f};
        rt->anchoredPosition += Vector2{toolW / 2, -52};
        rt->ApplyLayout();
    }
    ui->brushButton = brush;
    ui->brushButtonImage = brush->gameObject()->GetComponent<engine::Image>();
    ui->paintBucketButton = bucket;
    ui->paintBucketImage = bucket->gameObject()->GetComponent<engine::Image>();
    // Four buttons and five gaps: (496 - 80) / 4 = 104 units each, starting at x = 16, 136, 256
    // and 376.
    const float cmdW = (TOOLS_SIZE.x - 5 * GAP) / 4;
    // Comes to -144: the top gap, the 104-unit tool slot, another gap and 8 units more. The slot's
    // full height is counted, so a selected tool at its largest still clears this row.
    const float cmdY = -GAP - 104 - GAP - 8;
    ui->undoButton = MakeButton(t, "Undo", "undo", {GAP, cmdY}, {cmdW, 88}, UIStyle::INK);
    ui->redoButton = MakeButton(t, "Redo", "redo", {2 * GAP + cmdW, cmdY}, {cmdW, 88}, UIStyle::INK);
    ui->flipButton = MakeButton(t, "Flip", "flip", {3 * GAP + 2 * cmdW, cmdY}, {cmdW, 88}, UIStyle::INK);
    ui->showPreviousButton = MakeButton(t, "ShowPrevious", "show_previous", {4 * GAP + 3 * cmdW, cmdY}, {cmdW, 88},
                                        UIStyle::INK);

    // Comes to -264. The size block covers -264 to -400 and the smoothing block -416 to -552.
    const float settingsY = cmdY - 88 - 2 * GAP;
    RectTransform* sizeBlock = nullptr;
    RectTransform* smoothBlock = nullptr;
    ui->brushSizeSlider = MakeSlider(t, "BrushSize", "brush_size", settingsY, MAX_BRUSH_SLIDER, ui->brushSizeText, sizeBlock);
    ui->smoothingSlider =
        MakeSlider(t, "Smoothing", "smoothing", settingsY - 136 - GAP, MAX_SMOOTHING_SLIDER, ui->smoothingText, smoothBlock);
    ui->brushSizeUI = sizeBlock;
    ui->smoothingUI = smoothBlock;

    // The bucket's settings take the sliders' place.
    RectTransform* bucketUI = UIFactory::CreateRect(t, "PaintBucketSettings", {0, 1}, {GAP, settingsY},
                                                    {TOOLS_SIZE.x - 2 * GAP, 288});
    engine::Transform* b = bucketUI->transform();
    ui->patternText = MakeLabel(b, "Pattern", Localizer::GetText("pattern") + " 0", {8, 0}, {200, 88});
    ui->prevPatternButton = MakeButton(b, "PrevPattern", "", {216, 0}, {88, 88}, UIStyle::INK);
    ui->nextPatternButton = MakeButton(b, "NextPattern", "", {216 + 88 + GAP, 0}, {88, 88}, UIStyle::INK);
    // The arrows are plain glyphs, not localized text, and are written straight into the labels
    // that the empty key left blank.
    for (auto [btn, glyph] : {std::pair{ui->prevPatternButton.Get(), "<"}, std::pair{ui->nextPatternButton.Get(), ">"}})
        if (auto* label = btn->transform()->Find("Label")) label->gameObject()->GetComponent<engine::TextLabel>()->SetText(glyph);
    ui->globalFillCheckbox = MakeCheckbox(b, "GlobalFill", "global_fill", {0, -88 - GAP});
    ui->invertPatternCheckbox = MakeCheckbox(b, "InvertPattern", "invertpattern", {0, -2 * (88 + GAP)});
    ui->paintBucketSettingsUI = bucketUI;
    // This block starts at the same place as the two slider blocks, so only one of the two groups
    // may be visible at a time. The sliders are the ones shown at first.
    bucketUI->gameObject()->SetActive(false);

    // The current colour, with a white back that shows only behind black.
    const float colourY = -TOOLS_SIZE.y + GAP + 120;
    // The row is set from the bottom: colourY is -760 + 16 + 120 = -624, so the 120-unit back ends
    // at -744, one GAP above the panel's edge. The 96-unit colour circle is inset by 12 on each
    // side and leaves an even ring.
    RectTransform* colourBg = UIFactory::CreateRect(t, "ColorBG", {0, 1}, {GAP, colourY}, {120, 120});
    auto* bgImage = colourBg->gameObject()->AddComponent<engine::Image>();
    bgImage->sprite = UIStyle::Circle(120);
    bgImage->color = UIStyle::SURFACE;
    bgImage->raycastTarget = false;
    RectTransform* colourRt = UIFactory::CreateRect(t, "Color", {0, 1}, {GAP + 12, colourY - 12}, {96, 96});
    auto* colourImage = colourRt->gameObject()->AddComponent<engine::Image>();
    colourImage->sprite = UIStyle::Circle(96);
    colourImage->raycastTarget = false;
    // The bucket's pointer indicator is listed beside the panel's swatch, so both can be tinted
    // with the current colour in one loop. Only the swatch has a back.
    ui->brushColorImages = {engine::Ref<engine::Image>(colourImage), engine::Ref<engine::Image>(bucketImage)};
    ui->brushColorBGImages = {engine::Ref<engine::Image>(bgImage)};
    RectTransform* tipRt = UIFactory::CreateRect(t, "BrushTip", {0, 1}, {GAP + 152, colourY - 12}, {96, 96});
    auto* tip = tipRt->gameObject()->AddComponent<engine::Image>();
    tip->preserveAspect = true;
    tip->color = UIStyle::INK;
    tip->raycastTarget = false;
    ui->brushImage = tip;
    ui->smallBrushSprite = UIStyle::Circle(32);
    ui->largeBrushSprite = UIStyle::Circle(96);
    RectTransform* theme = UIFactory::CreateRect(t, "Theme", {0, 1}, {GAP + 272, colourY}, {192, 120});
    ui->themeIndicator = theme;
    ui->themeText = MakeLabel(theme->transform(), "Text", "", {0, 0}, {192, 120});
    theme->gameObject()->SetActive(false);

    // ---- palette ----
    const auto& palette = BrushColorSelector::DefaultPalette();
    // Nine columns by three rows of cells plus a GAP on each side: 824 by 296. A palette with more
    // families or shades than that grid needs a larger size here.
    const Vector2 paletteSize{PALETTE_CELL * 9 + 2 * GAP, PALETTE_CELL * 3 + 2 * GAP};
    engine::Image* paletteBody =
        UIFactory::CreatePanel(c, "Palette", {0.5f, 0}, {0, MARGIN}, paletteSize, UIStyle::PAPER);
    ui->palettePanel = paletteBody->transform()->parent()->gameObject()->GetComponent<RectTransform>();
    ui->colorSelector = BrushColorSelector::Build(paletteBody->transform(), palette, PALETTE_CELL, PALETTE_SWATCH);
    // Flattens the palette family by family, so a colour's index is the number of shades in all
    // earlier families plus its place in its own.
    for (const auto& family : palette)
        for (const auto& shade : family.shades) ui->brushColors.push_back({shade});

    // ---- the ways out ----
    engine::Image* menu = UIFactory::CreatePanel(c, "RightMenu", {1, 1}, {-MARGIN, -MARGIN}, MENU_SIZE, UIStyle::PAPER);
    RectTransform* menuHolder = menu->transform()->parent()->gameObject()->GetComponent<RectTransform>();
    // Both fields name the same object: hiding rightMenu hides exactly the panel that ReflowMenu
    // resizes.
    ui->menuPanel = menuHolder;
    ui->rightMenu = menuHolder;
    engine::Transform* m = menu->transform();
    const float w = MENU_SIZE.x - 2 * GAP;
    float y = -GAP;
    // Returns the current row's top and then steps down by 88 + 16 = 104. Each call uses up a row,
    // so it may appear only once per button.
    auto next = [&y] { float at = y; y -= 88 + GAP; return at; };
    ui->uploadButton = MakeButton(m, "Upload", "submit", {GAP, next()}, {w, 88});
    ui->uploadText = ui->uploadButton->transform()->Find("Label")->gameObject()->GetComponent<engine::TextLabel>();
    ui->saveDraftButton = MakeButton(m, "SaveDraft", "save_draft", {GAP, next()}, {w, 88});
    ui->sendToEaselButton = MakeButton(m, "SendToEasel", "send_to_easel", {GAP, next()}, {w, 88});
    ui->shareLinkButton = MakeButton(m, "ShareLink", "share_link", {GAP, next()}, {w, 88});
    ui->clearEaselButton = MakeButton(m, "ClearEasel", "clear_easel_button", {GAP, next()}, {w, 88}, UIStyle::INK);
    ui->cancelButton = MakeButton(m, "Cancel", "cancel_button", {GAP, next()}, {w, 88}, UIStyle::INK);
    ui->keyboardControlsButton = MakeButton(m, "KeyboardControls", "controls", {GAP, y}, {w, 88}, UIStyle::INK);
    ui->keyboardControlsButton->gameObject()->SetActive(false);
    ui->keyboardControlsUI = KeyboardControlsUI::Build(c)->buttonContainer.Get();

    // ---- help text ----
    engine::Image* help = UIFactory::CreatePanel(c, "Help", {1, 0}, {-MARGIN, MARGIN}, {520, 520}, UIStyle::PAPER);
    ui->helpPanel = help->transform()->parent()->gameObject()->GetComponent<RectTransform>();
    engine::TextLabel* helpLabel = UIFactory::CreateText(help->transform(), "Text", "", {0.5f, 0.5f}, {}, {480, 488}, 28,
                                                         TextAlignment::UpperLeft);
    helpLabel->raycastTarget = false;
    ui->helpText = helpLabel;
    // The label is created empty, so the text is filled at once.
    helpLabel->gameObject()->AddComponent<ExtraDrawingControlsText>()->Refresh();

    // ---- dialogs and the banner above everything ----
    UploadingIndicator::Build(c);
    ui->sendToEaselModal = SendToEaselModal::Build(c);
    // Built after the send dialog, so a confirmation appears above it as well.
    ui->confirmModal = ConfirmModal::Build(c);

    // Replaces the provisional menu height. The controls button is hidden at this point, so six
    // buttons give 16 + 6 * 104 = 640 units.
    ui->ReflowMenu();
    ui->ArrangeFor(canvas->canvasSize());
    return ui;
}

// Can be called again whenever the canvas changes shape: visibility, position and scale are
// written for both cases, so nothing from the earlier arrangement lingers. Missing panels are
// skipped. On mobile the help stays hidden in the wide layout too.
void DrawingUI::ArrangeFor(engine::Vector2 canvasSize) {
    // A square canvas counts as wide.
    const bool tall = canvasSize.y > canvasSize.x;
    // Wide: tools top left, menu top right, help bottom right, palette bottom centre.
    // Tall: tools top left, menu top right beside them, palette bottom, help hidden
    // (there is no room beside the canvas; the controls page has it all).
    if (helpPanel) helpPanel->gameObject()->SetActive(!tall && !InputUtil::IsMobile());
    if (palettePanel) {
        // Wide: in the gap between the tools and the help text; tall: centred.
        palettePanel->anchorMin = palettePanel->anchorMax = palettePanel->pivot = tall ? Vector2{0.5f, 0} : Vector2{0, 0};
        // In the wide case x is 24 + 496 + 24 = 544. On a canvas 1920 units wide the palette spans
        // 544 to 1368 and the help panel begins at 1376.
        palettePanel->anchoredPosition = tall ? Vector2{0, MARGIN} : Vector2{2 * MARGIN + TOOLS_SIZE.x, MARGIN};
        palettePanel->ApplyLayout();
        // With both anchors at one point, sizeDelta is the panel's real size. It is the unscaled
        // width, so repeated calls do not shrink the palette further.
        const float width = palettePanel->sizeDelta.x;
        const float fit = tall ? (canvasSize.x - 2 * MARGIN) / width : 1.0f;
        // Shrinks but never enlarges. A tall canvas 800 wide gives (800 - 48) / 824, about 0.91;
        // one 1080 wide would give 1.25 and is held at 1.
        const float s = fit < 1 ? fit : 1;
        palettePanel->transform()->SetLocalScale({s, s, 1});
    }
    if (toolsPanel && menuPanel) {
        float s = 1;
        if (tall) {
            // 496 + 400 + 72 = 968 units for both panels and three margins. Below that, both take
            // the same scale so they still match: at 900 wide it is about 0.93.
            const float need = TOOLS_SIZE.x + MENU_SIZE.x + 3 * MARGIN;
            if (canvasSize.x < need) s = canvasSize.x / need;
        }
        toolsPanel->transform()->SetLocalScale({s, s, 1});
        menuPanel->transform()->SetLocalScale({s, s, 1});
    }
}

// Nothing here watches the buttons' active flags, so this has to run again after a menu button is
// shown or hidden; otherwise the menu keeps a hole or an overlap.
void DrawingUI::ReflowMenu() {
    if (!menuPanel) return;
    float y = -GAP;
    // The order of this list is the order on screen, from top to bottom.
    for (auto* b : {&uploadButton, &saveDraftButton, &sendToEaselButton, &shareLinkButton, &clearEaselButton,
                    &cancelButton, &keyboardControlsButton}) {
        Button* button = b->Get();
        // Hidden or absent buttons take no row, and the next shown one moves up into the space.
        if (!button || !button->gameObject()->activeSelf()) continue;
        auto* rt = button->gameObject()->GetComponent<RectTransform>();
        rt->SetAnchoredPosition({GAP, y});
        y -= 88 + GAP;
    }
    // After the last button y already includes one GAP below it, so -y is the full height with its
    // bottom padding: three shown buttons give 16 + 3 * 104 = 328, and none gives 16.
    menuPanel->SetSizeDelta({MENU_SIZE.x, -y});
}

}  // namespace game
