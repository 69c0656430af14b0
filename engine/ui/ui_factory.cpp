/*
 * Assembles each control as a small tree of objects, with CreateRect as the common step that makes
 * a child, puts it on the interface layer and places it. The larger builders then add images and
 * labels, and attach the behaviour component (button, slider and so on) once the parts it refers
 * to exist. Where a part must follow its parent's size, it is first placed, then stretched, and
 * its offsets are set last. Callers get back the component they configure, not the root object.
 */
#include "engine/ui/ui_factory.h"

#include "engine/core/layer_mask.h"
#include "engine/ui/ui_style.h"

namespace engine {

namespace {
constexpr int RADIUS = 16;

// Interface objects live on the "UI" layer, so cameras that draw only some layers (a
// camera baking strokes into a painting) leave world canvases out.
void OnUILayer(GameObject* go) {
    int layer = LayerMask::NameToLayer("UI");
    // A negative index means the project has no such layer; the object then keeps the layer it was
    // created with.
    if (layer >= 0) go->layer = layer;
}
constexpr int BLUR = 12;

Image* RoundedImage(GameObject* go, Color color, int radius = RADIUS) {
    auto* img = go->AddComponent<Image>();
    img->sprite = UIStyle::RoundedRect(radius);
    img->type = ImageType::Sliced;
    // Nine-slice margins one unit wider than the radius (17 for the default 16), so the whole
    // curve stays in the corner slices and is not stretched with the middle.
    img->border = Vector4(static_cast<float>(radius) + 1, static_cast<float>(radius) + 1,
                          static_cast<float>(radius) + 1, static_cast<float>(radius) + 1);
    img->color = color;
    return img;
}

ColorBlock AccentColors() {
    ColorBlock c;
    // These are greys around white, not the accent itself, which CreateButton puts on the
    // background image. Only the disabled entry lowers alpha.
    c.normalColor = {1, 1, 1, 1};
    c.highlightedColor = {1.05f, 1.05f, 1.05f, 1};
    c.pressedColor = {0.85f, 0.85f, 0.85f, 1};
    c.selectedColor = {1.05f, 1.05f, 1.05f, 1};
    c.disabledColor = {0.75f, 0.75f, 0.75f, 0.5f};
    return c;
}
}  // namespace

Canvas* UIFactory::CreateScreenCanvas(const std::string& name, int sortingOrder) {
    GameObject* go = GameObject::Create(name);
    OnUILayer(go);
    go->AddComponent<RectTransform>();
    auto* canvas = go->AddComponent<Canvas>();
    canvas->renderMode = RenderMode::ScreenSpaceOverlay;
    canvas->sortingOrder = sortingOrder;
    go->AddComponent<CanvasScaler>();
    // Comes last so that the layout sees the render mode and the scaler.
    canvas->UpdateLayout();
    return canvas;
}

Canvas* UIFactory::CreateWorldCanvas(const std::string& name, Vector2 size, float scale) {
    GameObject* go = GameObject::Create(name);
    OnUILayer(go);
    auto* rt = go->AddComponent<RectTransform>();
    rt->sizeDelta = size;
    auto* canvas = go->AddComponent<Canvas>();
    canvas->renderMode = RenderMode::WorldSpace;
    // The rect stays in canvas units and the transform converts them: a size of 1600 × 900 at 0.01
    // covers 16 × 9 world units.
    go->transform()->SetLocalScale({scale, scale, scale});
    return canvas;
}

RectTransform* UIFactory::CreateRect(Transform* parent, const std::string& name, Vector2 anchor, Vector2 position,
                                     Vector2 size) {
    GameObject* go = GameObject::Create(name, parent);
    OnUILayer(go);
    auto* rt = go->AddComponent<RectTransform>();
    // The anchor is a single point of the parent, so `size` is the full size here; callers that
    // want the rect to follow its parent call Stretch afterwards.
    rt->Place(anchor, position, size);
    return rt;
}

Image* UIFactory::CreatePanel(Transform* parent, const std::string& name, Vector2 anchor, Vector2 position, Vector2 size,
                              Color color) {
    // A holder with the shadow and the body as children (the shadow first, so beneath),
    // so moving or scaling the panel moves both.
    RectTransform* holder = CreateRect(parent, name, anchor, position, size);
    RectTransform* shadowRt = CreateRect(holder->transform(), "Shadow", {0.5f, 0.5f}, {0, -6}, size);
    shadowRt->Stretch();
    shadowRt->anchoredPosition = {0, -6};
    // With stretched anchors sizeDelta is added to the parent's size, so the shadow reaches BLUR
    // beyond each side: a 400 × 300 panel gets a 424 × 324 shadow. It has to be set after Stretch,
    // as does the offset of 6 downwards.
    shadowRt->sizeDelta = {2.0f * BLUR, 2.0f * BLUR};
    auto* shadow = shadowRt->gameObject()->AddComponent<Image>();
    shadow->sprite = UIStyle::SoftShadow(RADIUS, BLUR);
    shadow->type = ImageType::Sliced;
    // The corner slice must hold the rounded corner and the blur around it: 16 + 12 + 1 = 29.
    float b = static_cast<float>(RADIUS + BLUR) + 1;
    shadow->border = Vector4(b, b, b, b);
    shadow->color = UIStyle::SHADOW;
    // The shadow extends past the panel, so it must not catch pointer events meant for what lies
    // beside it.
    shadow->raycastTarget = false;
    RectTransform* body = CreateRect(holder->transform(), "Body", {0.5f, 0.5f}, {0, 0}, size);
    body->Stretch();
    return RoundedImage(body->gameObject(), color);
}

TextLabel* UIFactory::CreateText(Transform* parent, const std::string& name, const std::string& text, Vector2 anchor,
                                 Vector2 position, Vector2 size, float fontSize, TextAlignment alignment) {
    RectTransform* rt = CreateRect(parent, name, anchor, position, size);
    auto* label = rt->gameObject()->AddComponent<TextLabel>();
    label->SetText(text);
    label->fontSize = fontSize;
    label->alignment = alignment;
    label->color = UIStyle::INK;
    return label;
}

Button* UIFactory::CreateButton(Transform* parent, const std::string& name, const std::string& label, Vector2 anchor,
                                Vector2 position, Vector2 size) {
    RectTransform* rt = CreateRect(parent, name, anchor, position, size);
    Image* bg = RoundedImage(rt->gameObject(), UIStyle::ACCENT);
    auto* button = rt->gameObject()->AddComponent<Button>();
    // The button acts on the background image, which is on the same object, so that image has to
    // be added first.
    button->targetGraphic = Ref<Graphic>(bg);
    button->colors = AccentColors();
    TextLabel* text = CreateText(rt->transform(), "Label", label, {0.5f, 0.5f}, {0, 0}, size - Vector2{32, 0}, 36,
                                 TextAlignment::MiddleCenter);
    text->color = UIStyle::SURFACE;
    text->rectTransform()->Stretch();
    // Replaces the fixed size passed above: the label now follows the button and keeps 16 units
    // free at each side, so a 320 wide button leaves 288 for text.
    text->rectTransform()->sizeDelta = {-32, 0};
    return button;
}

Toggle* UIFactory::CreateToggle(Transform* parent, const std::string& name, const std::string& label, Vector2 anchor,
                                Vector2 position, Vector2 size) {
    RectTransform* rt = CreateRect(parent, name, anchor, position, size);
    // A transparent hit area over the whole row, so the label is clickable too.
    auto* hit = rt->gameObject()->AddComponent<Image>();
    // Zero alpha hides the image, but it stays a raycast target because raycastTarget is left
    // alone.
    hit->color = {1, 1, 1, 0};
    RectTransform* boxRt = CreateRect(rt->transform(), "Box", {0, 0.5f}, {0, 0}, {64, 64});
    // The pivot at the middle of the left edge keeps the box flush with the row's left end;
    // ApplyLayout makes the change take effect at once.
    boxRt->pivot = {0, 0.5f};
    boxRt->ApplyLayout();
    Image* box = RoundedImage(boxRt->gameObject(), UIStyle::SURFACE, 12);
    RectTransform* checkRt = CreateRect(boxRt->transform(), "Check", {0.5f, 0.5f}, {0, 0}, {64, 64});
    Image* inner = RoundedImage(checkRt->gameObject(), UIStyle::ACCENT, 12);
    checkRt->Stretch();
    // The mark is a child of the accent square, not of the box, so it moves and scales with that
    // square.
    RectTransform* markRt = CreateRect(checkRt->transform(), "Mark", {0.5f, 0.5f}, {0, 0}, {48, 48});
    auto* mark = markRt->gameObject()->AddComponent<Image>();
    mark->sprite = UIStyle::CheckMark(48, 7);
    mark->color = UIStyle::SURFACE;
    mark->raycastTarget = false;
    auto* toggle = rt->gameObject()->AddComponent<Toggle>();
    toggle->targetGraphic = Ref<Graphic>(box);
    // The accent square is the part that stands for the on state, while the box behind it is the
    // target graphic and stays in place.
    toggle->graphic = Ref<Graphic>(inner);
    // The label starts 88 units in, which is the 64 wide box plus a gap of 24, and takes the rest
    // of the row: 312 of the default 400.
    TextLabel* text = CreateText(rt->transform(), "Label", label, {0, 0.5f}, {88, 0}, {size.x - 88, size.y}, 36,
                                 TextAlignment::MiddleLeft);
    text->rectTransform()->pivot = {0, 0.5f};
    text->rectTransform()->ApplyLayout();
    return toggle;
}

Slider* UIFactory::CreateSlider(Transform* parent, const std::string& name, Vector2 anchor, Vector2 position,
                                Vector2 size) {
    RectTransform* rt = CreateRect(parent, name, anchor, position, size);
    auto* hit = rt->gameObject()->AddComponent<Image>();
    // An invisible hit area over the full control; the thin track and fill are taken out of
    // raycasts below, so presses on them land here.
    hit->color = {1, 1, 1, 0};
    // The track is 48 units shorter than the control, 24 at each end. That is half the handle's
    // width, so a handle centred on either end of the track still lies inside the control. Fill
    // area and handle area use the same width and must change with it.
    RectTransform* track = CreateRect(rt->transform(), "Track", {0.5f, 0.5f}, {0, 0}, {size.x - 48, 16});
    RoundedImage(track->gameObject(), UIStyle::SURFACE, 8)->raycastTarget = false;
    RectTransform* fillArea = CreateRect(rt->transform(), "Fill Area", {0.5f, 0.5f}, {0, 0}, {size.x - 48, 16});
    RectTransform* fill = CreateRect(fillArea->transform(), "Fill", {0, 0}, {0, 0}, {0, 0});
    // Stretched over the fill area, so the slider can size it relative to the track.
    fill->Stretch();
    RoundedImage(fill->gameObject(), UIStyle::ACCENT, 8)->raycastTarget = false;
    RectTransform* handleArea = CreateRect(rt->transform(), "Handle Slide Area", {0.5f, 0.5f}, {0, 0}, {size.x - 48, size.y});
    RectTransform* handle = CreateRect(handleArea->transform(), "Handle", {0, 0.5f}, {0, 0}, {48, 48});
    // The anchors meet horizontally and span the area vertically, so in sizeDelta 48 is the real
    // width while -40 is taken off the height: 88 - 40 = 48 at the default size, which makes the
    // knob round.
    handle->anchorMin = {0, 0};
    handle->anchorMax = {0, 1};
    handle->sizeDelta = {48, -40};
    auto* knob = handle->gameObject()->AddComponent<Image>();
    knob->sprite = UIStyle::Circle(96);
    knob->color = UIStyle::ACCENT_DARK;
    auto* slider = rt->gameObject()->AddComponent<Slider>();
    slider->fillRect = Ref<RectTransform>(fill);
    slider->handleRect = Ref<RectTransform>(handle);
    slider->targetGraphic = Ref<Graphic>(knob);
    // Needs fillRect and handleRect, so it follows their assignment; it brings both in line with
    // the slider's initial value.
    slider->UpdateVisuals();
    return slider;
}

InputField* UIFactory::CreateInputField(Transform* parent, const std::string& name, const std::string& placeholder,
                                        Vector2 anchor, Vector2 position, Vector2 size) {
    RectTransform* rt = CreateRect(parent, name, anchor, position, size);
    Image* bg = RoundedImage(rt->gameObject(), UIStyle::SURFACE, 12);
    TextLabel* ph = CreateText(rt->transform(), "Placeholder", placeholder, {0.5f, 0.5f}, {0, 0}, size, 36);
    ph->rectTransform()->Stretch();
    // Leaves 20 units free at the left and right and 8 at the top and bottom, 440 × 72 in the
    // default field. The text below uses the same inset so that typed text appears exactly where
    // the placeholder was.
    ph->rectTransform()->sizeDelta = {-40, -16};
    ph->color = UIStyle::MUTED;
    TextLabel* text = CreateText(rt->transform(), "Text", "", {0.5f, 0.5f}, {0, 0}, size, 36);
    text->rectTransform()->Stretch();
    text->rectTransform()->sizeDelta = {-40, -16};
    // Keeps the text on one line however long it grows.
    text->enableWordWrapping = false;
    auto* field = rt->gameObject()->AddComponent<InputField>();
    field->targetGraphic = Ref<Graphic>(bg);
    field->textComponent = Ref<TextLabel>(text);
    field->placeholder = Ref<Graphic>(ph);
    field->caretColor = UIStyle::INK;
    // Called after the label and placeholder are assigned, so the field starts empty with both in
    // step and without raising a change notification.
    field->SetTextWithoutNotify("");
    return field;
}

ScrollRect* UIFactory::CreateScrollView(Transform* parent, const std::string& name, Vector2 anchor, Vector2 position,
                                        Vector2 size, Vector2 contentSize, RectTransform** contentOut) {
    RectTransform* rt = CreateRect(parent, name, anchor, position, size);
    RoundedImage(rt->gameObject(), UIStyle::SURFACE, 12);
    RectTransform* viewport = CreateRect(rt->transform(), "Viewport", {0.5f, 0.5f}, {0, 0}, size);
    viewport->Stretch();
    // An inset of 8 on every side. The value 16 returns in the content width and in the horizontal
    // test below, so the three must change together.
    viewport->sizeDelta = {-16, -16};
    // Clips the content to the viewport.
    viewport->gameObject()->AddComponent<RectMask2D>();
    RectTransform* content = CreateRect(viewport->transform(), "Content", {0, 1}, {0, 0}, contentSize);
    content->anchorMin = {0, 1};
    content->anchorMax = {1, 1};
    content->pivot = {0, 1};
    // The content's anchors span the viewport's width, so x is the difference from that width: for
    // a 500 wide view and 800 wide content, 800 - 484 = 316. Vertically the anchors meet at the
    // top edge, so y is the plain height.
    content->sizeDelta = {contentSize.x - (size.x - 16), contentSize.y};
    content->ApplyLayout();
    auto* scroll = rt->gameObject()->AddComponent<ScrollRect>();
    scroll->content = Ref<RectTransform>(content);
    scroll->viewport = Ref<RectTransform>(viewport);
    // Sideways scrolling is enabled only when the content is wider than the viewport; content
    // exactly as wide leaves it off.
    scroll->horizontal = contentSize.x > size.x - 16;
    if (contentOut) *contentOut = content;
    return scroll;
}

}  // namespace engine
