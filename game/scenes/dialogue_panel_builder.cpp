// The panel stretches across the bottom of the screen with a margin; on a tall screen it
// grows taller (the text wraps more) and the options stand centred above it instead of
// at its right end; with touch controls the option list is scaled up to finger size.
#include "game/scenes/dialogue_panel_builder.h"

#include <string>

#include "engine/ui/button.h"
#include "engine/ui/ui_factory.h"
#include "engine/ui/ui_style.h"
#include "game/player/input_util.h"
#include "game/settings/dark_mode_theme.h"

namespace game {

namespace {

using namespace engine;
using L = DialoguePanelLook;

// Keeps the panel fitted to the screen's shape.
class DialoguePanelLayout : public Clonable<DialoguePanelLayout> {
public:
    Ref<RectTransform> body;
    Ref<RectTransform> options;

    void Update() override {
        const Vector2Int screen = Canvas::ScreenSize();
        const int tall = screen.y > screen.x ? 1 : 0;
        const int touch = InputUtil::IsMobile() ? 1 : 0;
        if (tall + 2 * touch == applied) return;
        applied = tall + 2 * touch;
        if (RectTransform* b = body.Get()) {
            b->sizeDelta = {-2 * L::MARGIN, tall ? L::TALL_HEIGHT : L::WIDE_HEIGHT};
            b->ApplyLayout();
        }
        if (RectTransform* o = options.Get()) {
            const float above = (tall ? L::TALL_HEIGHT : L::WIDE_HEIGHT) + L::MARGIN + UIStyle::GRID * 2;
            o->anchorMin = o->anchorMax = o->pivot = tall ? Vector2{0.5f, 0} : Vector2{1, 0};
            o->anchoredPosition = {tall ? 0.0f : -L::MARGIN, above};
            o->ApplyLayout();
            // Rows sized for a pointer are too small for a finger: the list grows as a
            // whole, so every row stays a full touch target.
            const float scale = touch ? UIStyle::TOUCH_TARGET / DialogueOptionUI::OPTION_HEIGHT : 1.0f;
            o->transform()->SetLocalScale({scale, scale, 1});
        }
    }
    void RemapRefs(const RefRemap& remap) override {
        Component::RemapRefs(remap);
        remap(body);
        remap(options);
    }

private:
    int applied = -1;
};

Image* Rounded(RectTransform* rt, Color color) {
    auto* img = rt->gameObject()->AddComponent<Image>();
    img->sprite = UIStyle::RoundedRect(static_cast<int>(UIStyle::CORNER_RADIUS));
    img->type = ImageType::Sliced;
    const float b = UIStyle::CORNER_RADIUS + 1;
    img->border = Vector4(b, b, b, b);
    img->color = color;
    return img;
}

}  // namespace

DialoguePanel BuildDialoguePanel(Scene scene) {
    (void)scene;  // screen canvases join the scene being built
    DialoguePanel made;
    Canvas* canvas = UIFactory::CreateScreenCanvas("Dialogue Canvas", L::SORTING_ORDER);
    made.canvas = canvas;
    auto* layout = canvas->gameObject()->AddComponent<DialoguePanelLayout>();

    RectTransform* rootRt = UIFactory::CreateRect(canvas->transform(), "Dialogue Panel", {0.5f, 0.5f}, {0, 0}, {0, 0});
    rootRt->Stretch();
    GameObject* root = rootRt->gameObject();
    root->SetActive(false);  // wired while hidden; the conversation shows it
    made.root = root;

    // The line: a paper panel across the bottom, the name in the accent over the text.
    RectTransform* body = UIFactory::CreateRect(rootRt->transform(), "Body", {0.5f, 0}, {0, L::MARGIN},
                                                {0, L::WIDE_HEIGHT});
    body->anchorMin = {0, 0};
    body->anchorMax = {1, 0};
    body->pivot = {0.5f, 0};
    body->sizeDelta = {-2 * L::MARGIN, L::WIDE_HEIGHT};
    body->ApplyLayout();
    RectTransform* shadow = UIFactory::CreateRect(body->transform(), "Shadow", {0.5f, 0.5f}, {0, -6}, {0, 0});
    shadow->Stretch();
    shadow->anchoredPosition = {0, -6};
    Rounded(shadow, UIStyle::SHADOW)->raycastTarget = false;
    // An ink rim keeps the paper panel apart from the paper walls behind it.
    RectTransform* rim = UIFactory::CreateRect(body->transform(), "Rim", {0.5f, 0.5f}, {0, 0}, {0, 0});
    rim->Stretch();
    rim->sizeDelta = {6, 6};
    Rounded(rim, UIStyle::INK)->raycastTarget = false;
    RectTransform* face = UIFactory::CreateRect(body->transform(), "Face", {0.5f, 0.5f}, {0, 0}, {0, 0});
    face->Stretch();
    Rounded(face, UIStyle::PAPER);
    made.body = body;

    TextLabel* name = UIFactory::CreateText(body->transform(), "Speaker", "", {0, 1}, {40, -24}, {900, 48}, L::NAME_SIZE,
                                            TextAlignment::MiddleLeft);
    name->rectTransform()->pivot = {0, 1};
    name->rectTransform()->ApplyLayout();
    name->color = UIStyle::ACCENT_DARK;
    name->richText = false;
    made.speakerName = name;

    TextLabel* text = UIFactory::CreateText(body->transform(), "Line", "", {0.5f, 0.5f}, {0, 0}, {0, 0}, L::TEXT_SIZE,
                                            TextAlignment::UpperLeft);
    RectTransform* textRt = text->rectTransform();
    textRt->Stretch();
    textRt->anchoredPosition = {0, -28};
    textRt->sizeDelta = {-80, -56 - 24 - 32};
    textRt->ApplyLayout();

    // A transparent button over the whole panel: a click or tap advances like the key.
    RectTransform* hit = UIFactory::CreateRect(body->transform(), "Advance", {0.5f, 0.5f}, {0, 0}, {0, 0});
    hit->Stretch();
    auto* hitImage = hit->gameObject()->AddComponent<Image>();
    hitImage->color = {1, 1, 1, 0};
    auto* advance = hit->gameObject()->AddComponent<Button>();
    advance->targetGraphic = Ref<Graphic>(hitImage);

    // A small "more" mark at the lower right, in the accent: the panel can be used.
    RectTransform* more = UIFactory::CreateRect(body->transform(), "More", {1, 0}, {-32, 24}, {20, 20});
    more->pivot = {1, 0};
    more->ApplyLayout();
    auto* moreImage = more->gameObject()->AddComponent<Image>();
    moreImage->sprite = UIStyle::Circle(32);
    moreImage->color = UIStyle::ACCENT;
    moreImage->raycastTarget = false;

    // The options: a panel sized by the view, labels from its top, the marker beside them.
    RectTransform* options = UIFactory::CreateRect(rootRt->transform(), "Options", {1, 0}, {-L::MARGIN, 0}, {380, 100});
    RectTransform* optionsShadow = UIFactory::CreateRect(options->transform(), "Shadow", {0.5f, 0.5f}, {0, -6}, {0, 0});
    optionsShadow->Stretch();
    optionsShadow->anchoredPosition = {0, -6};
    Rounded(optionsShadow, UIStyle::SHADOW)->raycastTarget = false;
    RectTransform* optionsRim = UIFactory::CreateRect(options->transform(), "Rim", {0.5f, 0.5f}, {0, 0}, {0, 0});
    optionsRim->Stretch();
    optionsRim->sizeDelta = {6, 6};
    Rounded(optionsRim, UIStyle::INK)->raycastTarget = false;
    RectTransform* optionsFace = UIFactory::CreateRect(options->transform(), "Face", {0.5f, 0.5f}, {0, 0}, {0, 0});
    optionsFace->Stretch();
    Rounded(optionsFace, UIStyle::PAPER);
    RectTransform* marker = UIFactory::CreateRect(options->transform(), "Marker", {0, 1}, {28, -45}, {16, 16});
    auto* markerImage = marker->gameObject()->AddComponent<Image>();
    markerImage->sprite = UIStyle::Circle(32);
    markerImage->color = UIStyle::ACCENT;
    markerImage->raycastTarget = false;

    GameObject* viewsHost = root;
    auto* optionUI = viewsHost->AddComponent<DialogueOptionUI>();
    for (int i = 0; i < L::MAX_OPTIONS; ++i) {
        const float y = -20 - DialogueOptionUI::OPTION_HEIGHT / 2 - DialogueOptionUI::OPTION_HEIGHT * static_cast<float>(i);
        TextLabel* label = UIFactory::CreateText(options->transform(), "Option " + std::to_string(i), "", {0, 1},
                                                 {52, y}, {1200, DialogueOptionUI::OPTION_HEIGHT}, L::OPTION_TEXT_SIZE,
                                                 TextAlignment::MiddleLeft);
        // Across the panel, so a click anywhere on the row (and nowhere else) chooses it.
        RectTransform* rowRt = label->rectTransform();
        rowRt->anchorMin = {0, 1};
        rowRt->anchorMax = {1, 1};
        rowRt->pivot = {0, 0.5f};
        rowRt->anchoredPosition = {52, y};
        rowRt->sizeDelta = {-76, DialogueOptionUI::OPTION_HEIGHT};
        rowRt->ApplyLayout();
        label->enableWordWrapping = false;
        label->richText = false;
        // The whole row answers a click or a tap.
        auto* rowImage = label->gameObject()->AddComponent<Image>();
        rowImage->color = {1, 1, 1, 0};
        auto* row = label->gameObject()->AddComponent<Button>();
        row->targetGraphic = Ref<Graphic>(rowImage);
        row->onClick.Add(optionUI->GetObjectId(), [optionUI, i] { optionUI->ChooseOption(i); });
        optionUI->optionTexts.emplace_back(label);
    }
    // Marker and rows line up: the marker's y is set to a row's when selected.
    marker->anchoredPosition = {28, -20 - DialogueOptionUI::OPTION_HEIGHT / 2};
    marker->pivot = {0, 0.5f};
    marker->ApplyLayout();
    options->pivot = {1, 0};
    options->ApplyLayout();
    optionUI->mainT = Ref<RectTransform>(options);
    optionUI->mainContainer = Ref<GameObject>(options->gameObject());
    optionUI->selectionIndicator = Ref<RectTransform>(marker);
    options->gameObject()->SetActive(false);

    auto* lineUI = viewsHost->AddComponent<DialogueUI>();
    lineUI->dialogueText = Ref<TextLabel>(text);
    lineUI->dialogueButton = Ref<Button>(advance);
    lineUI->speakerName = Ref<TextLabel>(name);

    layout->body = Ref<RectTransform>(body);
    layout->options = Ref<RectTransform>(options);
    DarkModeTheme::Follow(canvas->transform());

    made.dialogueUI = lineUI;
    made.dialogueOptionUI = optionUI;
    return made;
}

}  // namespace game
