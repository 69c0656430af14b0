/*
 * Lays out two sample panels from fixed texts, sizes and offsets, so that repeated calls ask for
 * the same picture. Each method makes a paper-coloured panel under the caller's parent, fills it
 * through the panel's transform, and returns the rectangle one level above the panel image. The
 * two share no state and can be called in either order.
 */
#include "engine/ui/ui_showcase.h"

#include "engine/ui/ui_factory.h"
#include "engine/ui/ui_style.h"

namespace engine {

// Rows below the title are 88 units high and placed 104 apart, which leaves 16 between them: -128,
// -232, -336 and so on to -752. Measured from their centres, the paired controls span -408 to -24
// and 24 to 408, the same outer edges as a full row of 816.
RectTransform* UIShowcase::BuildControlPanel(Transform* parent, Vector2 anchor, Vector2 position) {
    Image* panel = UIFactory::CreatePanel(parent, "Control Panel", anchor, position, {880, 960}, UIStyle::PAPER);
    Transform* p = panel->transform();
    const Vector2 top{0.5f, 1};
    UIFactory::CreateText(p, "Title", "Settings <color=#F28A2A>•</color> Ajustes 設定", top, {0, -40}, {816, 64},
                          48, TextAlignment::MiddleLeft);
    Button* ok = UIFactory::CreateButton(p, "Button", "Apply", top, {-216, -128}, {384, 88});
    Button* off = UIFactory::CreateButton(p, "Disabled Button", "Disabled", top, {216, -128}, {384, 88});
    off->interactable = false;
    off->DoStateTransition(SelectionState::Disabled, true);
    (void)ok;
    Toggle* on = UIFactory::CreateToggle(p, "Toggle On", "Dark mode", top, {-216, -232}, {384, 88});
    Toggle* offToggle = UIFactory::CreateToggle(p, "Toggle Off", "Pen pressure", top, {216, -232}, {384, 88});
    on->SetIsOnWithoutNotify(true);
    offToggle->SetIsOnWithoutNotify(false);
    UIFactory::CreateText(p, "Slider Label", "Music volume", top, {-232, -336}, {352, 88}, 36);
    Slider* slider = UIFactory::CreateSlider(p, "Slider", top, {184, -336}, {448, 88});
    slider->SetValueWithoutNotify(0.6f);
    InputField* field = UIFactory::CreateInputField(p, "Input Field", "E-mail", top, {0, -440}, {816, 88});
    field->SetTextWithoutNotify("painter@example.com");
    InputField* password = UIFactory::CreateInputField(p, "Password Field", "Password", top, {0, -544}, {816, 88});
    password->contentType = InputField::ContentType::Password;
    password->SetTextWithoutNotify("secret");
    UIFactory::CreateInputField(p, "Empty Field", "ユーザー名 / User name", top, {0, -648}, {816, 88});
    RectTransform* content = nullptr;
    UIFactory::CreateScrollView(p, "Scroll View", top, {0, -752}, {816, 176}, {800, 496}, &content);
    const char* rows[] = {"Gallery of the Week", "Hall of Fame", "今週のギャラリー", "Top rated", "Main Gallery"};
    // The last row ends at 8 + 96 * 4 + 88 = 480, inside the content height of 496. Another row
    // needs a larger count here and a taller content above.
    for (int i = 0; i < 5; ++i)
        UIFactory::CreateText(content->transform(), "Row", rows[i], {0.5f, 1}, {0, -8.0f - 96.0f * i}, {760, 88}, 36);
    return panel->rectTransform()->parentRect();
}

RectTransform* UIShowcase::BuildTextSamples(Transform* parent, Vector2 anchor, Vector2 position) {
    Image* panel = UIFactory::CreatePanel(parent, "Text Samples", anchor, position, {880, 400}, UIStyle::PAPER);
    Transform* p = panel->transform();
    UIFactory::CreateText(p, "English",
                          "Paint a <color=#F28A2A>blank canvas</color>, then <size=130%>finish</size> "
                          "<u>someone else's</u> <size=70%>(small print)</size> "
                          "<color=red>red</color> <color=#3366FF>blue</color>",
                          {0.5f, 1}, {0, -40}, {816, 160}, 36, TextAlignment::UpperLeft);
    UIFactory::CreateText(p, "Japanese",
                          "<color=#F28A2A>白いキャンバス</color>に絵を描いて、"
                          "<size=130%>誰か</size>に<u>仕上げて</u>もらおう。<size=70%>（小さな文字）</size>",
                          {0.5f, 0}, {0, 40}, {816, 160}, 36, TextAlignment::UpperLeft);
    // White lettering with a black outline, as signs over busy backgrounds use.
    TextLabel* outlined = UIFactory::CreateText(p, "Outlined", "Outline 縁取り", {1, 0}, {-32, 40}, {360, 60}, 40,
                                                TextAlignment::LowerRight);
    // With the pivot on the label's lower right corner, the offset places that corner: 32 in from
    // the panel's right edge and 40 above its bottom.
    outlined->rectTransform()->pivot = {1, 0};
    outlined->color = UIStyle::SURFACE;
    outlined->fontSharedMaterial = FontMaterial::Create("BlackOutline", UIStyle::INK, 2.5f);
    return panel->rectTransform()->parentRect();
}

}  // namespace engine
