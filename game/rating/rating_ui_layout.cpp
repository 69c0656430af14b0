// The rating panel's widgets and their arrangement: a paper bar along the bottom edge,
// under the painting, holding the author caption and the buttons. On a wide screen the
// bar is one row centred under the painting; on a screen held upright the caption takes
// the top row and the buttons a grid of two columns, each a full touch target. Nothing
// here acts on the mode; rating_ui.cpp wires the widgets.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/ui/ui_factory.h"
#include "engine/ui/ui_style.h"
#include "game/rating/rating_system.h"
#include "game/rating/rating_ui.h"
#include "game/settings/dark_mode_theme.h"
#include "game/settings/localizer.h"
#include "game/settings/text_field_localizer.h"

namespace game {
namespace {

using engine::Button;
using engine::Color;
using engine::RectTransform;
using engine::TextAlignment;
using engine::UIFactory;
using engine::UIStyle;
using engine::Vector2;

constexpr float GAP = 16;
constexpr float MARGIN = 24;
constexpr float ROW_HEIGHT = 104;  // above the 88-unit touch target: two-line captions fit
constexpr float MIN_BUTTON_WIDTH = 176;
constexpr float BUTTON_PADDING = 48;  // label to button edge, both sides together
constexpr float CAPTION_WIDTH = 320;
constexpr float LABEL_SIZE = 30;
constexpr float CAPTION_SIZE = 28;
// The caption's white plate, dimmed in dark mode so it does not glare off the ink bar.
constexpr Color CAPTION_PLATE_DARK{0.22f, 0.22f, 0.22f, 1};

Button* MakeButton(engine::Transform* parent, const std::string& name, const std::string& key, Color color) {
    Button* b =
        UIFactory::CreateButton(parent, name, Localizer::GetText(key), {0, 1}, {0, 0}, {MIN_BUTTON_WIDTH, ROW_HEIGHT});
    if (auto* img = b->gameObject()->GetComponent<engine::Image>()) img->color = color;
    if (auto* label = b->transform()->Find("Label"))
        if (auto* t = label->gameObject()->GetComponent<engine::TextLabel>()) {
            t->fontSize = LABEL_SIZE;
            t->enableWordWrapping = false;
            t->rectTransform()->sizeDelta = {-16, 0};
            // Follows a language chosen later in the settings screen.
            t->gameObject()->AddComponent<TextFieldLocalizer>(t, key);
        }
    return b;
}

engine::TextLabel* LabelOf(Button* button) {
    engine::Transform* label = button ? button->transform()->Find("Label") : nullptr;
    return label ? label->gameObject()->GetComponent<engine::TextLabel>() : nullptr;
}

// The width a button needs for its label in one line.
float WidthFor(Button* button) {
    engine::TextLabel* label = LabelOf(button);
    const float text = label ? label->preferredWidth() : 0;
    return std::max(MIN_BUTTON_WIDTH, std::ceil((text + BUTTON_PADDING) / UIStyle::GRID) * UIStyle::GRID);
}

void Place(Button* button, Vector2 pos, Vector2 size) {
    auto* rt = button->gameObject()->GetComponent<RectTransform>();
    rt->anchorMin = rt->anchorMax = rt->pivot = {0, 1};
    rt->anchoredPosition = pos;
    rt->sizeDelta = size;
    rt->ApplyLayout();
}

}  // namespace

RatingUI* RatingUI::Build(RatingSystem* system, ZoomAndRotateManager* zoom) {
    engine::Canvas* canvas = UIFactory::CreateScreenCanvas("RatingUICanvas", 10);
    engine::Transform* root = canvas->transform();
    RectTransform* container = UIFactory::CreateRect(root, "MainContainer", {0.5f, 0.5f}, {}, {});
    container->Stretch();
    // Hidden until the mode starts; the creation step runs when it is first shown.
    container->gameObject()->SetActive(false);
    auto* ui = container->gameObject()->AddComponent<RatingUI>();
    ui->ratingSystem = engine::Ref<RatingSystem>(system);
    ui->zoomManager = engine::Ref<ZoomAndRotateManager>(zoom);
    ui->canvasT = canvas->rectTransform();
    ui->mainContainer = container;

    engine::Image* body = UIFactory::CreatePanel(container->transform(), "Bar", {0.5f, 0}, {0, MARGIN},
                                                 {800, ROW_HEIGHT + 2 * GAP}, UIStyle::PAPER);
    ui->barPanel = body->transform()->parent()->gameObject()->GetComponent<RectTransform>();
    engine::Transform* b = body->transform();

    // The caption is a plate of its own: it names a person and opens their page.
    Button* author = UIFactory::CreateButton(b, "PaintedBy", "", {0, 1}, {0, 0}, {CAPTION_WIDTH, ROW_HEIGHT});
    if (auto* img = author->gameObject()->GetComponent<engine::Image>()) {
        img->color = UIStyle::SURFACE;
        DarkModeTheme::Swap(img, CAPTION_PLATE_DARK);
    }
    if (engine::TextLabel* caption = LabelOf(author)) {
        caption->fontSize = CAPTION_SIZE;
        caption->color = UIStyle::INK;
        DarkModeTheme::Swap(caption, UIStyle::PAPER);
        caption->enableWordWrapping = false;
        caption->rectTransform()->sizeDelta = {-24, 0};
        ui->paintedByText = caption;
    }
    ui->paintedByButton = author;

    ui->likeButton = MakeButton(b, "Like", "like", UIStyle::ACCENT);
    ui->reportButton = MakeButton(b, "Report", "report_button", UIStyle::INK);
    ui->showBackButton = MakeButton(b, "ShowBack", "show_original", UIStyle::INK);
    ui->showFrontButton = MakeButton(b, "ShowFront", "show_finished", UIStyle::INK);
    ui->shareLinkButton = MakeButton(b, "ShareLink", "share_link", UIStyle::INK);
    ui->watchButton = MakeButton(b, "Watch", "watch", UIStyle::INK);
    ui->watchButton->gameObject()->SetActive(false);
    ui->removeButton = MakeButton(b, "Remove", "remove_from_my_paintings", UIStyle::INK);
    ui->removeFromMyLikesButton = MakeButton(b, "RemoveFromMyLikes", "remove_from_my_likes", UIStyle::INK);
    ui->exitButton = MakeButton(b, "Exit", "back", UIStyle::INK);

    ui->confirmModal = ConfirmModal::Build(container->transform());
    ui->ArrangeFor(canvas->canvasSize());
    return ui;
}

void RatingUI::ArrangeFor(engine::Vector2 canvasSize) {
    RectTransform* bar = barPanel.Get();
    if (!bar) return;
    std::vector<Button*> shown;
    for (auto* ref : {&likeButton, &reportButton, &showBackButton, &showFrontButton, &watchButton, &shareLinkButton,
                      &removeButton, &removeFromMyLikesButton, &exitButton})
        if (Button* button = ref->Get(); button && button->gameObject()->activeSelf()) shown.push_back(button);
    Button* author = paintedByButton.Get();
    const bool hasAuthor = author && author->gameObject()->activeSelf();

    const bool tall = canvasSize.y > canvasSize.x;
    Vector2 size;
    if (!tall) {
        float x = GAP;
        if (hasAuthor) {
            Place(author, {x, -GAP}, {CAPTION_WIDTH, ROW_HEIGHT});
            x += CAPTION_WIDTH + GAP;
        }
        for (Button* button : shown) {
            const float w = WidthFor(button);
            Place(button, {x, -GAP}, {w, ROW_HEIGHT});
            x += w + GAP;
        }
        size = {x, ROW_HEIGHT + 2 * GAP};
    } else {
        const float width = canvasSize.x - 2 * MARGIN;
        const float cell = (width - 3 * GAP) / 2;
        float y = -GAP;
        if (hasAuthor) {
            Place(author, {GAP, y}, {width - 2 * GAP, ROW_HEIGHT});
            y -= ROW_HEIGHT + GAP;
        }
        for (size_t i = 0; i < shown.size(); ++i) {
            const bool right = i % 2 == 1;
            // An odd last button takes the whole row.
            const bool alone = !right && i + 1 == shown.size();
            Place(shown[i], {right ? 2 * GAP + cell : GAP, y}, {alone ? width - 2 * GAP : cell, ROW_HEIGHT});
            if (right || alone) y -= ROW_HEIGHT + GAP;
        }
        size = {width, -y};
    }
    bar->sizeDelta = size;
    bar->ApplyLayout();
    // A bar wider than the screen is scaled to fit rather than clipped.
    const float fit = (canvasSize.x - 2 * MARGIN) / size.x;
    const float s = fit < 1 ? fit : 1;
    bar->transform()->SetLocalScale({s, s, 1});
}

}  // namespace game
