// The settings screen's widgets: the main panel and its four sub-pages (languages,
// graphics, credits, controls), one column on a centred paper panel over a dimmed layer.
// Every text comes from the localisation table through a TextFieldLocalizer, so the
// screen follows a language change while it is open. Behaviour lives in settings_ui.cpp,
// languages_ui.cpp and graphics_settings_ui.cpp.
#include <string>

#include "engine/core/game_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/ui_factory.h"
#include "engine/ui/ui_style.h"
#include "game/settings/graphics_settings_ui.h"
#include "game/settings/languages_ui.h"
#include "game/settings/localizer.h"
#include "game/settings/settings_ui.h"
#include "game/settings/text_field_localizer.h"

namespace game {
namespace {

using engine::Button;
using engine::RectTransform;
using engine::TextAlignment;
using engine::UIFactory;
using engine::UIStyle;
using engine::Vector2;

// Shared by the main panel and the sub-pages, so a page shown over the panel covers it exactly.
constexpr Vector2 PANEL_SIZE{904, 1040};
constexpr float PAD = 40;
constexpr float ROW = UIStyle::TOUCH_TARGET;  // one touch target per row
// Distance from the top of one row to the top of the next, leaving a gap of 8.
constexpr float ROW_STEP = ROW + 8;
// Room the slider handle needs beyond either end of its track.
constexpr float HANDLE_ROOM = 32;
// Two equal columns with a gap of 24 between them: (904 - 80 - 24) / 2 = 400. The right one then
// runs from 464 to 864, which is the panel width less PAD.
constexpr float COLUMN = (PANEL_SIZE.x - 2 * PAD - 24) / 2;
constexpr int SORTING_ORDER = 500;  // above the world's screens and the painting panel

// Attaches the localizer that ties the label to its key, and hands the same label back so that
// calls can be chained.
engine::TextLabel* Localized(engine::TextLabel* label, const std::string& key) {
    label->gameObject()->AddComponent<TextFieldLocalizer>(label, key);
    return label;
}

// Positions count from the parent's top left corner, so y is negative going down. The text is
// filled in from the table at once, and the localizer takes care of later language changes.
engine::TextLabel* MakeText(engine::Transform* parent, const std::string& name, const std::string& key, Vector2 pos,
                            Vector2 size, float fontSize = UIStyle::BODY_TEXT,
                            TextAlignment align = TextAlignment::MiddleLeft) {
    engine::TextLabel* t = UIFactory::CreateText(parent, name, Localizer::GetText(key), {0, 1}, pos, size, fontSize, align);
    // Lets a click on the text through to what lies behind it, such as the row of a check box.
    t->raycastTarget = false;
    return Localized(t, key);
}

// An empty key makes a button with no text and no localizer, for callers that set a symbol
// themselves, as MakeStepper does. `plain` paints the button's image in the ink colour.
Button* MakeButton(engine::Transform* parent, const std::string& name, const std::string& key, Vector2 pos,
                   Vector2 size, bool plain = false) {
    Button* b = UIFactory::CreateButton(parent, name, key.empty() ? std::string() : Localizer::GetText(key), {0, 1}, pos, size);
    if (plain)
        if (auto* img = b->gameObject()->GetComponent<engine::Image>()) img->color = UIStyle::INK;
    // The label is found by its child name "Label"; if that child or its text component is absent,
    // the button is left with the factory's styling and gets no localizer.
    if (auto* label = b->gameObject()->transform()->Find("Label"))
        if (auto* t = label->gameObject()->GetComponent<engine::TextLabel>()) {
            t->fontSize = 30;
            t->rectTransform()->sizeDelta = {-16, 0};
            if (!key.empty()) Localized(t, key);
        }
    return b;
}

// Builds one row from three layers: a transparent hit area as wide as the row, a rounded
// background square, and a box above it that shows the tick. The Checkbox component on the row
// ties the button and the box together.
Checkbox* MakeCheckbox(engine::Transform* parent, const std::string& name, const std::string& key, Vector2 pos,
                       float width) {
    RectTransform* row = UIFactory::CreateRect(parent, name, {0, 1}, pos, {width, ROW});
    auto* hit = row->gameObject()->AddComponent<engine::Image>();
    // Fully transparent: it is there to give the button a target over the whole row, so a click on
    // the label works as well as one on the square.
    hit->color = {1, 1, 1, 0};
    auto* button = row->gameObject()->AddComponent<Button>();
    button->targetGraphic = engine::Ref<engine::Graphic>(hit);
    RectTransform* back = UIFactory::CreateRect(row->transform(), "Back", {0, 0.5f}, {12, 0}, {64, 64});
    auto* backImage = back->gameObject()->AddComponent<engine::Image>();
    backImage->sprite = UIStyle::RoundedRect(12);
    // The border of 12 matches the corner radius passed to RoundedRect, so slicing keeps the
    // corners round when the sprite is stretched to 64 by 64.
    backImage->type = engine::ImageType::Sliced;
    backImage->border = engine::Vector4(12, 12, 12, 12);
    backImage->color = UIStyle::SURFACE;
    backImage->raycastTarget = false;
    // Same place and size as the background square, and created after it, so the tick is drawn on
    // top.
    RectTransform* box = UIFactory::CreateRect(row->transform(), "Box", {0, 0.5f}, {12, 0}, {64, 64});
    auto* boxImage = box->gameObject()->AddComponent<engine::Image>();
    boxImage->raycastTarget = false;
    boxImage->color = UIStyle::ACCENT_DARK;
    // The square ends at 12 + 64 = 76, so the text starts 20 further right. In a column of 400 it
    // has 304 left.
    MakeText(row->transform(), "Label", key, {96, -12}, {width - 96, 64});
    // A single transparent pixel serves as the unchecked sprite: the box image stays in place but
    // shows nothing, and only the background square is seen.
    auto blank = engine::Texture2D::Create(1, 1);
    blank->Fill(engine::Color32(0, 0, 0, 0));
    blank->Apply();
    auto* cb = row->gameObject()->AddComponent<Checkbox>();
    cb->mainButton = engine::Ref<Button>(button);
    cb->mainImage = engine::Ref<engine::Image>(boxImage);
    cb->uncheckedSprite = engine::Sprite::Create(blank, 100.0f);
    cb->checkedSprite = UIStyle::CheckMark(64, 9);
    // A starting state without a callback; the code that binds the box sets the real value later.
    cb->SetCheckedNoCallback(false);
    return cb;
}

// Label on the left, slider on the right, ending at the panel's right margin.
engine::Slider* MakeSliderRow(engine::Transform* parent, const std::string& name, const std::string& key, float y) {
    const float labelWidth = 344;
    MakeText(parent, name + "Label", key, {PAD, y}, {labelWidth, ROW});
    // 904 - 80 - 344 - 16 - 64 = 400. The track starts at 40 + 344 + 16 + 32 = 432 and ends at
    // 832; with the handle's 32 that reaches 864, the same right edge as the second column.
    const float sliderWidth = PANEL_SIZE.x - 2 * PAD - labelWidth - 16 - 2 * HANDLE_ROOM;
    engine::Slider* s =
        UIFactory::CreateSlider(parent, name, {0, 1}, {PAD + labelWidth + 16 + HANDLE_ROOM, y}, {sliderWidth, ROW});
    // The conversions in SettingsUI and the clamp in its Bind count on this 0..1 range; changing
    // it here means changing them too.
    s->minValue = 0;
    s->maxValue = 1;
    return s;
}

// A page the size of the main panel, drawn over it, with a title and a close button at the
// foot; hidden until shown.
engine::Image* MakePage(engine::Transform* parent, const std::string& name, const std::string& titleKey,
                        Button** close) {
    // Returns the inner body, where content goes; use Outer to get the object that is shown and
    // hidden. The close button comes back through `close`, and the caller has to connect it.
    engine::Image* page = UIFactory::CreatePanel(parent, name, {0.5f, 0.5f}, {0, 0}, PANEL_SIZE, UIStyle::PAPER);
    MakeText(page->transform(), "Title", titleKey, {PAD, -PAD}, {PANEL_SIZE.x - 2 * PAD, 64}, UIStyle::TITLE_TEXT);
    *close = MakeButton(page->transform(), "Close", "close", {(PANEL_SIZE.x - 320) / 2, -(PANEL_SIZE.y - PAD - ROW)},
                        {320, ROW}, true);
    return page;
}

// The page's outer object (CreatePanel's parent), which is what shows and hides it.
RectTransform* Outer(engine::Image* body) {
    return body->transform()->parent()->gameObject()->GetComponent<RectTransform>();
}

// "<", the value, ">" across the page at height `y`.
void MakeStepper(engine::Transform* parent, float y, Button** prev, engine::TextLabel** value, Button** next) {
    // The value's box takes what the two square buttons leave, less a gap of 16 on each side.
    const float w = PANEL_SIZE.x - 2 * PAD;
    *prev = MakeButton(parent, "Previous", "", {PAD, y}, {ROW, ROW});
    *next = MakeButton(parent, "Next", "", {PAD + w - ROW, y}, {ROW, ROW});
    // The symbols are written straight into the labels. Both buttons were made with an empty key,
    // so no localizer replaces the symbols on a language change.
    for (auto [b, text] : {std::pair{*prev, "<"}, std::pair{*next, ">"}})
        if (auto* label = b->gameObject()->transform()->Find("Label"))
            if (auto* t = label->gameObject()->GetComponent<engine::TextLabel>()) t->SetText(text);
    *value = UIFactory::CreateText(parent, "Value", "", {0, 1}, {PAD + ROW + 16, y}, {w - 2 * ROW - 32, ROW},
                                   UIStyle::BODY_TEXT, TextAlignment::MiddleCenter);
    (*value)->raycastTarget = false;
}

// Makes the widgets first, then puts LanguagesUI on the page's outer object, so that the component
// and the page it controls share one object.
LanguagesUI* BuildLanguagesPage(engine::Transform* parent) {
    Button* close = nullptr;
    engine::Image* page = MakePage(parent, "LanguagesPage", "languages", &close);
    Button* prev = nullptr;
    Button* next = nullptr;
    engine::TextLabel* value = nullptr;
    // Title top at 40, title height 64 and a gap of 48 put the stepper 152 below the page's top.
    MakeStepper(page->transform(), -PAD - 64 - 48, &prev, &value, &next);
    auto* ui = Outer(page)->gameObject()->AddComponent<LanguagesUI>();
    ui->closeButton = engine::Ref<Button>(close);
    ui->prevLanguageButton = engine::Ref<Button>(prev);
    ui->nextLanguageButton = engine::Ref<Button>(next);
    ui->languageText = engine::Ref<engine::TextLabel>(value);
    // Called by hand once the references are set, since Build hides the page soon after. Keep it
    // below the assignments.
    ui->Start();
    return ui;
}

GraphicsSettingsUI* BuildGraphicsPage(engine::Transform* parent) {
    Button* close = nullptr;
    engine::Image* page = MakePage(parent, "GraphicsPage", "graphics", &close);
    engine::Transform* t = page->transform();
    const float w = PANEL_SIZE.x - 2 * PAD;
    // `y` is the top of the next row and moves down as rows are added; it starts 136 below the
    // page's top, 32 under the title. A new row needs its own step, or it will overlap the next.
    float y = -PAD - 64 - 32;
    Checkbox* full = MakeCheckbox(t, "FullScreen", "full_screen", {PAD, y}, w);
    y -= ROW_STEP;
    Checkbox* vsync = MakeCheckbox(t, "VSync", "vsync", {PAD, y}, w);
    y -= ROW_STEP;
    Checkbox* aa = MakeCheckbox(t, "AntiAliasing", "anti_aliasing", {PAD, y}, w);
    y -= ROW_STEP + 16;
    MakeText(t, "ResolutionLabel", "resolution", {PAD, y}, {w, 56});
    // The label's height of 56 plus a gap of 8.
    y -= 64;
    Button* prev = nullptr;
    Button* next = nullptr;
    engine::TextLabel* value = nullptr;
    MakeStepper(t, y, &prev, &value, &next);
    y -= ROW_STEP;
    // Two rows high, so a longer message can wrap. It starts empty and has no localizer, which
    // leaves its text to GraphicsSettingsUI.
    engine::TextLabel* error = UIFactory::CreateText(t, "ResolutionError", "", {0, 1}, {PAD, y}, {w, 2 * ROW},
                                                     UIStyle::MIN_TEXT, TextAlignment::UpperCenter);
    error->color = UIStyle::ERROR_RED;
    error->raycastTarget = false;
    auto* ui = Outer(page)->gameObject()->AddComponent<GraphicsSettingsUI>();
    ui->closeButton = engine::Ref<Button>(close);
    ui->fullScreenCheckbox = engine::Ref<Checkbox>(full);
    ui->vsyncCheckbox = engine::Ref<Checkbox>(vsync);
    ui->antiAliasingCheckbox = engine::Ref<Checkbox>(aa);
    ui->resolutionText = engine::Ref<engine::TextLabel>(value);
    ui->prevResolutionButton = engine::Ref<Button>(prev);
    ui->nextResolutionButton = engine::Ref<Button>(next);
    ui->resolutionErrorText = engine::Ref<engine::TextLabel>(error);
    // As on the languages page, it runs only after all the references above are filled in.
    ui->Start();
    return ui;
}

}  // namespace

// Builds from the outside in: canvas, stretched screen root, dimmed layer, panel, then the rows
// and the sub-pages. The order at the end matters: references are set, pages are hidden, and Bind
// comes last.
SettingsUI* SettingsUI::Build(engine::Transform* parent) {
    engine::Canvas* canvas = UIFactory::CreateScreenCanvas("SettingsCanvas", SORTING_ORDER);
    if (parent) canvas->transform()->SetParent(parent, false);
    engine::Transform* root = canvas->transform();

    RectTransform* screenRoot = UIFactory::CreateRect(root, "SettingsScreen", {0.5f, 0.5f}, {0, 0}, {0, 0});
    // Created with zero size and then stretched, so the dimmed layer covers the whole canvas
    // whatever its size.
    screenRoot->Stretch();
    // The dimmed layer catches every click, so nothing behind the screen can be used.
    auto* dim = screenRoot->gameObject()->AddComponent<engine::Image>();
    dim->color = {0, 0, 0, 0.45f};
    engine::Image* panel = UIFactory::CreatePanel(screenRoot->transform(), "Panel", {0.5f, 0.5f}, {0, 0}, PANEL_SIZE,
                                                  UIStyle::PAPER);
    engine::Transform* p = panel->transform();
    // Placed on the canvas and not on the screen root, because the root is switched off below and
    // Update has to keep running.
    auto* ui = canvas->gameObject()->AddComponent<SettingsUI>();
    ui->screen = engine::Ref<RectTransform>(screenRoot);

    // The way out sits beside the title, where it is found first and leaves the foot to the
    // buttons that only some forms of the screen show.
    MakeText(p, "Title", "settings", {PAD, -PAD - 12}, {PANEL_SIZE.x - 2 * PAD - 256, 64}, UIStyle::TITLE_TEXT);
    // The button starts at 904 - 40 - 240 = 624. The title is 568 wide and ends at 608, which
    // leaves a gap of 16; change the button's width and the 256 in the title's width together.
    ui->closeButton =
        engine::Ref<Button>(MakeButton(p, "Close", "close", {PANEL_SIZE.x - PAD - 240, -PAD}, {240, ROW}, true));
    float y = -PAD - ROW - 16;
    ui->musicVolumeSlider = engine::Ref<engine::Slider>(MakeSliderRow(p, "MusicVolume", "music_volume", y));
    y -= ROW_STEP;
    ui->sfxVolumeSlider = engine::Ref<engine::Slider>(MakeSliderRow(p, "SfxVolume", "sfx_volume", y));
    y -= ROW_STEP;
    ui->lookSpeedSlider = engine::Ref<engine::Slider>(MakeSliderRow(p, "LookSpeed", "look_speed", y));
    y -= ROW_STEP;
    ui->interactionDistanceSlider =
        engine::Ref<engine::Slider>(MakeSliderRow(p, "InteractionDistance", "interaction_distance", y));
    y -= ROW_STEP;
    // Left edge of the second column: 40 + 400 + 24 = 464.
    const float right = PAD + COLUMN + 24;
    ui->penPressureCheckbox = engine::Ref<Checkbox>(MakeCheckbox(p, "PenPressure", "pen_pressure", {PAD, y}, COLUMN));
    ui->darkModeCheckbox = engine::Ref<Checkbox>(MakeCheckbox(p, "DarkMode", "dark_mode", {right, y}, COLUMN));
    y -= ROW_STEP;
    // Captures `y` by reference, so each call uses the row reached at that moment; two calls
    // between steps of `y` share a row.
    auto button = [&](const char* name, const char* key, float x, bool plain = false) {
        return engine::Ref<Button>(MakeButton(p, name, key, {x, y}, {COLUMN, ROW}, plain));
    };
    ui->languagesButton = button("Languages", "languages", PAD);
    ui->controlsButton = button("Controls", "controls", right);
    y -= ROW_STEP;
    ui->creditsButton = button("Credits", "credits", PAD);
    ui->discordButton = button("Community", "join_discord", right);
    y -= ROW_STEP;
    ui->returnToEntranceButton = button("ReturnToEntrance", "return_to_entrance", PAD);
    ui->restartButton = button("Restart", "restart", right);
    y -= ROW_STEP;
    // Not offered as the screen opens (the game ends only through its own ending); kept for
    // builds that show them.
    ui->graphicsSettingsButton = button("Graphics", "graphics", PAD);
    ui->exitButton = button("Exit", "exit", right);

    Button* closeCredits = nullptr;
    // Pages are children of the screen root, not of the panel: they disappear with the screen, and
    // being made after the panel they lie over it.
    engine::Image* credits = MakePage(screenRoot->transform(), "CreditsPage", "credits", &closeCredits);
    // The text starts 136 below the top, and its height is worked out so that it ends 32 above the
    // close button.
    MakeText(credits->transform(), "Text", "credits_text", {PAD, -PAD - 64 - 32},
             {PANEL_SIZE.x - 2 * PAD, PANEL_SIZE.y - 2 * PAD - 64 - 32 - ROW - 32}, UIStyle::BODY_TEXT,
             TextAlignment::UpperLeft);
    ui->creditsPanel = engine::Ref<RectTransform>(Outer(credits));
    ui->closeCreditsButton = engine::Ref<Button>(closeCredits);

    Button* closeControls = nullptr;
    // Only the title and the close button are made here; the content is added by the
    // buildControlsPage service on the first click of the controls button.
    engine::Image* controls = MakePage(screenRoot->transform(), "ControlsPage", "controls", &closeControls);
    ui->controlsPanel = engine::Ref<RectTransform>(Outer(controls));
    ui->closeControlsButton = engine::Ref<Button>(closeControls);

    // The two builders return a component that already sits on the page's outer object, so its own
    // RectTransform is the one to show and hide; Outer is not needed here.
    auto pageOf = [](engine::Component* c) { return c->gameObject()->GetComponent<RectTransform>(); };
    ui->languagesPanel = engine::Ref<RectTransform>(pageOf(BuildLanguagesPage(screenRoot->transform())));
    ui->graphicsSettingsUI = engine::Ref<RectTransform>(pageOf(BuildGraphicsPage(screenRoot->transform())));
    // Each page is switched off on its own as well as the root; otherwise Open, which activates
    // only the root, would bring the pages up with it.
    for (RectTransform* page : {ui->creditsPanel.Get(), ui->controlsPanel.Get(), ui->languagesPanel.Get(),
                                ui->graphicsSettingsUI.Get(), screenRoot})
        page->gameObject()->SetActive(false);
    // All references are set by now, so each control gets its stored value and handler. The later
    // call from Start finds the work done and returns.
    ui->Bind();
    return ui;
}

}  // namespace game
