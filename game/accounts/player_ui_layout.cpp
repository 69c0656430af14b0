// The player's screen canvas: a small crosshair in the middle, the prompt under it, the
// two touch buttons (use, bottom right; settings, top right) and the send-to-easel panel
// in the middle with the easel-slot chooser over it. Laid out at the 1920 x 1080 reference.
#include "engine/core/game_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/ui_factory.h"
#include "engine/ui/ui_renderer.h"
#include "engine/ui/ui_style.h"
#include "game/accounts/player_ui.h"
#include "game/settings/font_localizer.h"
#include "game/settings/localizer.h"
#include "game/settings/text_field_localizer.h"

namespace game {

using namespace engine;

namespace {

// Builds the player's screen in code and stores its controls in the references that PlayerUI works
// with. Build sets up the renderer and the event system, creates the canvas and keeps its root
// inactive while the prompt, the touch buttons, the panel and the slot chooser are added.
// Activating the root comes last, after the panel has been hidden. Fixed texts are tied to their
// localisation key, while texts set at run time get only a font localizer.
constexpr Vector2 PANEL_SIZE{960, 560};

// Returns the same label, so a call that creates a text can be wrapped in this one. The key given
// here should match the one used for the initial text.
TextLabel* Localized(TextLabel* label, const std::string& key) {
    label->gameObject()->AddComponent<TextFieldLocalizer>(label, key);
    return label;
}

Button* LocalizedButton(Transform* parent, const char* name, const std::string& key, Vector2 anchor, Vector2 position,
                        Vector2 size) {
    Button* b = UIFactory::CreateButton(parent, name, Localizer::GetText(key), anchor, position, size);
    if (TextLabel* label = b->GetComponentInChildren<TextLabel>(true)) Localized(label, key);
    return b;
}

}  // namespace

PlayerUI* PlayerUI::Build(Scene scene) {
    UIRenderer::Install();
    GameObject::Create("EventSystem", scene)->AddComponent<EventSystem>();
    Canvas* canvas = UIFactory::CreateScreenCanvas("HUD", 10);
    GameObject* root = canvas->gameObject();
    // Wired while inactive: the screen starts once it is whole.
    root->SetActive(false);
    auto* hud = root->AddComponent<PlayerUI>();
    Transform* ct = canvas->transform();

    UIFactory::CreatePanel(ct, "Crosshair", {0.5f, 0.5f}, {0, 0}, {8, 8}, UIStyle::INK);
    TextLabel* prompt = UIFactory::CreateText(ct, "Prompt", "", {0.5f, 0.5f}, {0, -96}, {900, 64}, 40,
                                              TextAlignment::MiddleCenter);
    // RefreshForObject writes finished text into this label, so it has no key of its own and only
    // its font is localised. With rich text off, markup in that text is shown as characters.
    prompt->richText = false;
    prompt->gameObject()->AddComponent<FontLocalizer>(prompt);
    hud->interactText = Ref<TextLabel>(prompt);

    // Offsets run from the anchored corner towards the middle: the use button at the bottom right
    // goes left and up (-margin, margin), the settings button at the top right left and down
    // (-margin, -margin).
    const float margin = 6 * UIStyle::GRID;
    hud->interactButton = Ref<Button>(LocalizedButton(ct, "Interact Button", "use", {1, 0}, {-margin, margin},
                                                      {240, 2 * UIStyle::TOUCH_TARGET}));
    hud->settingsButton = Ref<Button>(LocalizedButton(ct, "Settings Button", "settings", {1, 1}, {-margin, -margin},
                                                      {240, UIStyle::TOUCH_TARGET}));

    // The send-to-easel panel.
    Image* panel = UIFactory::CreatePanel(ct, "Send To Easel", {0.5f, 0.5f}, {0, 0}, PANEL_SIZE, UIStyle::PAPER);
    // The panel is shown and hidden through the parent of the returned image, so whatever else
    // sits under that parent goes with it. The controls are added to the image itself.
    GameObject* panelRoot = panel->transform()->parent()->gameObject();
    Transform* body = panel->transform();
    // Leaves 48 units free on each side: 960 - 96 = 864 for the title, the field and the error
    // line.
    const float inner = PANEL_SIZE.x - 96;
    Localized(UIFactory::CreateText(body, "Title", Localizer::GetText("send_to_easel"), {0.5f, 1}, {0, -32},
                                    {inner, 72}, UIStyle::TITLE_TEXT, TextAlignment::MiddleCenter),
              "send_to_easel");
    InputField* field = UIFactory::CreateInputField(body, "Painting Field", Localizer::GetText("painting_id_or_link"),
                                                    {0.5f, 1}, {0, -136}, {inner, UIStyle::TOUCH_TARGET});
    if (auto* placeholder = dynamic_cast<TextLabel*>(field->placeholder.Get()))
        Localized(placeholder, "painting_id_or_link");
    hud->sendToEaselField = Ref<InputField>(field);
    TextLabel* error = UIFactory::CreateText(body, "Error Text", "", {0.5f, 1}, {0, -248}, {inner, 64},
                                             UIStyle::BODY_TEXT, TextAlignment::MiddleCenter);
    error->richText = false;
    error->color = UIStyle::ERROR_RED;
    error->gameObject()->AddComponent<FontLocalizer>(error);
    hud->sendToEaselErrorText = Ref<TextLabel>(error);
    // The two buttons share the inner width minus a gap of two grid units. Placed 48 units in from
    // the left and right edges, they leave exactly that gap between them, so a change to the
    // insets must be matched in the inner width.
    const Vector2 buttonSize{(inner - 2 * UIStyle::GRID) / 2, UIStyle::TOUCH_TARGET};
    hud->cancelSendToEaselButton = Ref<Button>(LocalizedButton(body, "Cancel Button", "cancel_button", {0, 0},
                                                               {48, 48}, buttonSize));
    hud->sendToEaselButton = Ref<Button>(LocalizedButton(body, "Send Button", "send_to_easel", {1, 0}, {-48, 48},
                                                         buttonSize));
    hud->sendToEaselUI = Ref<GameObject>(panelRoot);
    // The chooser is a child of the canvas, not of the panel, so switching the panel off does not
    // by itself take the chooser along.
    hud->sendToEaselModal = Ref<SendToEaselModal>(SendToEaselModal::Build(ct));
    panelRoot->SetActive(false);

    // PlayerUI reads its button references once, in Awake. A reference set after this line would
    // leave its button without a listener.
    root->SetActive(true);
    return hud;
}

}  // namespace game
