// Cloning every interface and drawing component: one row per type. Each template's
// references point inside it; the clone's must point inside the clone, its settings must
// match the template's, and what belongs to the template alone (listeners, pointer and
// selection state, material instances) must not come along.
#include <gtest/gtest.h>

#include "tests/engine/clone_table.h"
#include "ui_fixture.h"

#include "engine/render/camera.h"
#include "engine/render/line_renderer.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite_renderer.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/input_field.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/slider.h"
#include "engine/ui/toggle.h"

using namespace engine;
using clonetable::As;
using clonetable::CloneCase;
using clonetable::Target;
using uitest::UITest;

namespace {

// Makes a child of the given object, so whatever is put on it lies inside the tree that a row
// hands over for cloning.
RectTransform* Rect(GameObject& parent, const std::string& name) {
    return UIFactory::CreateRect(parent.transform(), name, {0.5f, 0.5f}, {0, 0}, {100, 40});
}
Image* ImageOn(GameObject& parent, const std::string& name) {
    return Rect(parent, name)->gameObject()->AddComponent<Image>();
}

// Each row holds a name, a function that builds the template under root and returns the component
// in question, a function listing that component's references, and a check that gets the template
// first and the clone second. Rows with no references to follow pass nullptr for the list. The
// rows are made when the suite is registered, before any fixture is set up, so engine objects may
// be created only inside the functions.
std::vector<CloneCase> InterfaceCases() {
    std::vector<CloneCase> rows;

    rows.push_back({"Selectable",
                    [](GameObject& root) -> Component* {
                        auto* s = Rect(root, "Control")->gameObject()->AddComponent<Selectable>();
                        // The graphic and the four neighbours are separate objects under root, so
                        // each reference has its own target and two directions mixed up would not
                        // name the same object.
                        s->targetGraphic = ImageOn(root, "Background");
                        s->navigation.mode = Navigation::Mode::Explicit;
                        s->navigation.selectOnUp = Rect(root, "Up")->gameObject()->AddComponent<Selectable>();
                        s->navigation.selectOnDown = Rect(root, "Down")->gameObject()->AddComponent<Selectable>();
                        s->navigation.selectOnLeft = Rect(root, "Left")->gameObject()->AddComponent<Selectable>();
                        s->navigation.selectOnRight = Rect(root, "Right")->gameObject()->AddComponent<Selectable>();
                        s->transition = Transition::SpriteSwap;
                        s->colors.pressedColor = Color(0.1f, 0.2f, 0.3f, 1);
                        s->tabStop = false;
                        // Puts the template into the hovered state before it is cloned. Without
                        // this the clone would have no pointer state to pick up, and the check
                        // that it is not highlighted would prove nothing.
                        PointerEventData hover;
                        s->OnPointerEnter(hover);
                        return s;
                    },
                    [](Component& c) -> std::vector<const Object*> {
                        auto& s = As<Selectable>(c);
                        // Lists each reference set by the builder. A new reference field on the
                        // component needs an entry here, or this row will not look at it.
                        return {Target(s.targetGraphic), Target(s.navigation.selectOnUp), Target(s.navigation.selectOnDown),
                                Target(s.navigation.selectOnLeft), Target(s.navigation.selectOnRight)};
                    },
                    [](Component& o, Component& c) {
                        auto& s = As<Selectable>(c);
                        EXPECT_EQ(s.navigation.mode, Navigation::Mode::Explicit);
                        EXPECT_EQ(s.transition, Transition::SpriteSwap);
                        // Compared with the template rather than with a second copy of the
                        // literal, so the colour is written in one place.
                        EXPECT_EQ(s.colors.pressedColor, As<Selectable>(o).colors.pressedColor);
                        EXPECT_FALSE(s.tabStop);
                        // Shows that the hover did take hold on the template and outlived the
                        // cloning, which gives the next check its meaning.
                        EXPECT_TRUE(As<Selectable>(o).IsHighlighted());
                        EXPECT_FALSE(s.IsHighlighted()) << "the pointer hovers the template, not the clone";
                    }});

    rows.push_back({"Button",
                    [](GameObject& root) -> Component* {
                        // The factory sets targetGraphic to something it builds along with the
                        // button, and that is the reference this row follows.
                        Button* b = UIFactory::CreateButton(root.transform(), "Button", "Go", {0.5f, 0.5f}, {0, 0});
                        b->interactable = false;
                        // An empty listener is enough, since only the number of listeners is
                        // looked at.
                        b->onClick.Add([] {});
                        return b;
                    },
                    [](Component& c) -> std::vector<const Object*> { return {Target(As<Button>(c).targetGraphic)}; },
                    [](Component& o, Component& c) {
                        EXPECT_FALSE(As<Button>(c).interactable);
                        // The template must keep its one listener while the clone has none, so
                        // cloning may neither copy the listener nor move it across.
                        EXPECT_EQ(As<Button>(o).onClick.Count(), 1u);
                        EXPECT_EQ(As<Button>(c).onClick.Count(), 0u) << "listeners are not cloned";
                    }});

    rows.push_back({"Toggle",
                    [](GameObject& root) -> Component* {
                        Toggle* t = UIFactory::CreateToggle(root.transform(), "Toggle", "Sound", {0.5f, 0.5f}, {0, 0});
                        // The value is set through the quiet setter and before the listener is
                        // added, so building the template calls nobody.
                        t->SetIsOnWithoutNotify(false);
                        t->onValueChanged.Add([](bool) {});
                        return t;
                    },
                    [](Component& c) -> std::vector<const Object*> {
                        auto& t = As<Toggle>(c);
                        // Two references are followed, the graphic shared with the other controls
                        // and the toggle's own graphic, both built by the factory.
                        return {Target(t.targetGraphic), Target(t.graphic)};
                    },
                    [](Component&, Component& c) {
                        EXPECT_FALSE(As<Toggle>(c).isOn());
                        EXPECT_EQ(As<Toggle>(c).onValueChanged.Count(), 0u);
                    }});

    rows.push_back({"Slider",
                    [](GameObject& root) -> Component* {
                        Slider* s = UIFactory::CreateSlider(root.transform(), "Slider", {0.5f, 0.5f}, {0, 0});
                        s->direction = Slider::Direction::TopToBottom;
                        // The range and whole-number setting go in before the value. With 2 to 10
                        // already in place, 7 is inside the range and whole, so it stays 7 even if
                        // the setter limits or rounds it; the check below relies on that.
                        s->minValue = 2;
                        s->maxValue = 10;
                        s->wholeNumbers = true;
                        s->SetValueWithoutNotify(7);
                        s->onValueChanged.Add([](float) {});
                        return s;
                    },
                    [](Component& c) -> std::vector<const Object*> {
                        auto& s = As<Slider>(c);
                        // The fill and handle are followed as well as the graphic. If they still
                        // pointed into the template, the clone's value would show on the
                        // template's parts.
                        return {Target(s.targetGraphic), Target(s.fillRect), Target(s.handleRect)};
                    },
                    [](Component&, Component& c) {
                        auto& s = As<Slider>(c);
                        EXPECT_EQ(s.direction, Slider::Direction::TopToBottom);
                        EXPECT_EQ(s.minValue, 2);
                        EXPECT_EQ(s.maxValue, 10);
                        EXPECT_TRUE(s.wholeNumbers);
                        // Checked together with the range: a clone that took the value but not the
                        // limits would pass on one and fail on the other.
                        EXPECT_EQ(s.value(), 7);
                        EXPECT_EQ(s.onValueChanged.Count(), 0u);
                    }});

    rows.push_back({"InputField",
                    [](GameObject& root) -> Component* {
                        InputField* f = UIFactory::CreateInputField(root.transform(), "Field", "Name", {0.5f, 0.5f}, {0, 0});
                        f->contentType = InputField::ContentType::Password;
                        // The limit leaves room for the six characters of the text set below, so
                        // the text is not cut short before it is cloned.
                        f->characterLimit = 12;
                        f->caretWidth = 5;
                        f->SetTextWithoutNotify("secret");
                        // A caret position other than 0 gives the template editing state that can
                        // be told apart from the clone's expected 0.
                        f->SetCaretPosition(2);
                        f->onValueChanged.Add([](const std::string&) {});
                        f->onEndEdit.Add([](const std::string&) {});
                        f->onSubmit.Add([](const std::string&) {});
                        return f;
                    },
                    [](Component& c) -> std::vector<const Object*> {
                        auto& f = As<InputField>(c);
                        // The typed text and the placeholder are separate elements inside the
                        // field, and the clone needs its own of both; otherwise typing in it would
                        // alter what the template shows.
                        return {Target(f.targetGraphic), Target(f.textComponent), Target(f.placeholder)};
                    },
                    [](Component& o, Component& c) {
                        auto& f = As<InputField>(c);
                        EXPECT_EQ(f.contentType, InputField::ContentType::Password);
                        EXPECT_EQ(f.characterLimit, 12);
                        EXPECT_EQ(f.caretWidth, 5);
                        // The text comes back as it was set although the content type is Password.
                        EXPECT_EQ(f.text(), "secret");
                        // The template's caret must still be at 2, which proves that there was a
                        // position to leave behind when the clone's is found to be 0.
                        EXPECT_EQ(As<InputField>(o).caretPosition(), 2);
                        EXPECT_EQ(f.caretPosition(), 0) << "the editing state is the template's";
                        // The counts are unsigned, as the checks against 0u elsewhere show, so
                        // their sum is zero only if all three are.
                        EXPECT_EQ(f.onValueChanged.Count() + f.onEndEdit.Count() + f.onSubmit.Count(), 0u);
                    }});

    rows.push_back({"InputFieldCaret",
                    [](GameObject& root) -> Component* {
                        InputField* f = UIFactory::CreateInputField(root.transform(), "Field", "Name", {0.5f, 0.5f}, {0, 0});
                        // The caret is made under the field's own object, so the field and the
                        // caret that refers to it are both in the cloned tree.
                        auto* caret = Rect(*f->gameObject(), "Caret")->gameObject()->AddComponent<InputFieldCaret>();
                        caret->field = f;
                        return caret;
                    },
                    [](Component& c) -> std::vector<const Object*> { return {Target(As<InputFieldCaret>(c).field)}; },
                    [](Component&, Component& c) { EXPECT_FALSE(As<InputFieldCaret>(c).raycastTarget); }});

    rows.push_back({"ScrollRect",
                    [](GameObject& root) -> Component* {
                        ScrollRect* s = UIFactory::CreateScrollView(root.transform(), "List", {0.5f, 0.5f}, {0, 0},
                                                                    {300, 200}, {300, 900});
                        s->horizontal = false;
                        s->scrollSensitivity = 12;
                        s->onValueChanged.Add([](Vector2) {});
                        return s;
                    },
                    [](Component& c) -> std::vector<const Object*> {
                        auto& s = As<ScrollRect>(c);
                        // Content and viewport must both be the clone's own, or scrolling the
                        // clone would move the template's list.
                        return {Target(s.content), Target(s.viewport)};
                    },
                    [](Component&, Component& c) {
                        auto& s = As<ScrollRect>(c);
                        EXPECT_FALSE(s.horizontal);
                        EXPECT_EQ(s.scrollSensitivity, 12);
                        EXPECT_EQ(s.onValueChanged.Count(), 0u);
                    }});

    rows.push_back({"EventSystem",
                    [](GameObject& root) -> Component* {
                        auto* first = Rect(root, "First")->gameObject();
                        // The component sits on root itself while the object it refers to is a
                        // child, so this row covers a reference pointing down from the top of the
                        // cloned tree.
                        auto* es = root.AddComponent<EventSystem>();
                        es->readPlatformInput = false;
                        es->pixelDragThreshold = 3;
                        es->sendNavigationEvents = false;
                        es->firstSelectedGameObject = first;
                        // The same object is used for the starting choice and for the current
                        // selection. The first is a setting and must lead to the clone's own
                        // child; the second is running state and must come out as null.
                        es->SetSelectedGameObject(first);
                        return es;
                    },
                    [](Component& c) -> std::vector<const Object*> {
                        return {Target(As<EventSystem>(c).firstSelectedGameObject)};
                    },
                    [](Component&, Component& c) {
                        auto& es = As<EventSystem>(c);
                        EXPECT_FALSE(es.readPlatformInput);
                        EXPECT_EQ(es.pixelDragThreshold, 3);
                        EXPECT_FALSE(es.sendNavigationEvents);
                        EXPECT_EQ(es.currentSelectedGameObject(), nullptr) << "the selection is the template's";
                    }});

    // Types without references: the settings come along.
    rows.push_back({"CanvasGroup",
                    [](GameObject& root) -> Component* {
                        auto* g = Rect(root, "Group")->gameObject()->AddComponent<CanvasGroup>();
                        g->alpha = 0.25f;
                        g->interactable = false;
                        g->blocksRaycasts = false;
                        g->ignoreParentGroups = true;
                        return g;
                    },
                    nullptr,
                    [](Component&, Component& c) {
                        auto& g = As<CanvasGroup>(c);
                        EXPECT_EQ(g.alpha, 0.25f);
                        EXPECT_FALSE(g.interactable);
                        EXPECT_FALSE(g.blocksRaycasts);
                        EXPECT_TRUE(g.ignoreParentGroups);
                    }});
    rows.push_back({"Image",
                    [](GameObject& root) -> Component* {
                        Image* i = ImageOn(root, "Picture");
                        // The sprite is a shared asset, not part of the tree. The check therefore
                        // expects the clone to hold the very same sprite, and the reference list
                        // is left out.
                        i->sprite = UIStyle::Circle(16);
                        i->color = Color(1, 0, 0, 1);
                        i->type = ImageType::Sliced;
                        i->preserveAspect = true;
                        i->raycastTarget = false;
                        i->CrossFadeColor(Color(0, 0, 1, 1), 10);
                        // One second of a ten-second fade has passed, so the template is cloned
                        // with its tint about a tenth of the way and nine seconds still to go. A
                        // clone that took over the running fade would change its tint on the next
                        // tick.
                        i->TickFade(1);
                        return i;
                    },
                    nullptr,
                    [](Component& o, Component& c) {
                        auto& i = As<Image>(c);
                        EXPECT_EQ(i.sprite, As<Image>(o).sprite);
                        EXPECT_EQ(i.color, Color(1, 0, 0, 1));
                        EXPECT_EQ(i.type, ImageType::Sliced);
                        EXPECT_TRUE(i.preserveAspect);
                        EXPECT_FALSE(i.raycastTarget);
                        // The template's fade goes on; the clone holds the tint it was given.
                        Color shown = i.tint;
                        i.TickFade(1);
                        EXPECT_EQ(i.tint, shown);
                    }});
    rows.push_back({"LayoutElement",
                    [](GameObject& root) -> Component* {
                        // Both fields are given explicitly, so the check reads back a flag and a
                        // number that the builder chose.
                        auto* e = Rect(root, "Cell")->gameObject()->AddComponent<LayoutElement>();
                        e->ignoreLayout = true;
                        e->preferredWidth = 33;
                        return e;
                    },
                    nullptr,
                    [](Component&, Component& c) {
                        EXPECT_TRUE(As<LayoutElement>(c).ignoreLayout);
                        EXPECT_EQ(As<LayoutElement>(c).preferredWidth, 33);
                    }});
    rows.push_back({"VerticalLayoutGroup",
                    [](GameObject& root) -> Component* {
                        auto* g = Rect(root, "Column")->gameObject()->AddComponent<VerticalLayoutGroup>();
                        // One field inside the padding is set and one directly on the group, so
                        // nested settings are covered as well as plain ones.
                        g->padding.top = 4;
                        g->spacing = 9;
                        g->childForceExpand = false;
                        return g;
                    },
                    nullptr,
                    [](Component&, Component& c) {
                        auto& g = As<VerticalLayoutGroup>(c);
                        EXPECT_EQ(g.padding.top, 4);
                        EXPECT_EQ(g.spacing, 9);
                        EXPECT_FALSE(g.childForceExpand);
                    }});
    rows.push_back({"HorizontalLayoutGroup",
                    [](GameObject& root) -> Component* {
                        auto* g = Rect(root, "Row")->gameObject()->AddComponent<HorizontalLayoutGroup>();
                        g->padding.left = 6;
                        // The alignment is a plain fraction here, and 0.5 has an exact float
                        // value, so the equality check is sound.
                        g->childAlignment = 0.5f;
                        return g;
                    },
                    nullptr,
                    [](Component&, Component& c) {
                        EXPECT_EQ(As<HorizontalLayoutGroup>(c).padding.left, 6);
                        EXPECT_EQ(As<HorizontalLayoutGroup>(c).childAlignment, 0.5f);
                    }});
    rows.push_back({"ContentSizeFitter",
                    [](GameObject& root) -> Component* {
                        auto* f = Rect(root, "Fit")->gameObject()->AddComponent<ContentSizeFitter>();
                        // The two axes get opposite values, so a clone that mixed them up or gave
                        // both the same value would fail.
                        f->fitHorizontal = true;
                        f->fitVertical = false;
                        return f;
                    },
                    nullptr,
                    [](Component&, Component& c) {
                        EXPECT_TRUE(As<ContentSizeFitter>(c).fitHorizontal);
                        EXPECT_FALSE(As<ContentSizeFitter>(c).fitVertical);
                    }});
    rows.push_back({"TextLabel",
                    [](GameObject& root) -> Component* {
                        // Text, size and alignment go in through the factory, and the other two
                        // settings are assigned afterwards; the check covers both ways of setting
                        // them.
                        TextLabel* t = UIFactory::CreateText(root.transform(), "Label", "Hello", {0.5f, 0.5f}, {0, 0},
                                                             {200, 50}, 20, TextAlignment::LowerRight);
                        t->richText = false;
                        t->lineSpacing = 1.5f;
                        return t;
                    },
                    nullptr,
                    [](Component&, Component& c) {
                        auto& t = As<TextLabel>(c);
                        EXPECT_EQ(t.text(), "Hello");
                        EXPECT_EQ(t.fontSize, 20);
                        EXPECT_EQ(t.alignment, TextAlignment::LowerRight);
                        EXPECT_FALSE(t.richText);
                        EXPECT_EQ(t.lineSpacing, 1.5f);
                    }});
    rows.push_back({"Canvas, CanvasScaler",
                    [](GameObject& root) -> Component* {
                        auto* go = Rect(root, "World")->gameObject();
                        // Two components share one object. The row returns the canvas, and the
                        // check finds the scaler through the clone's object, which covers
                        // components beside the returned one.
                        auto* c = go->AddComponent<Canvas>();
                        c->renderMode = RenderMode::WorldSpace;
                        c->sortingOrder = 7;
                        c->worldRasterScale = 3;
                        auto* s = go->AddComponent<CanvasScaler>();
                        s->referenceResolution = {800, 600};
                        s->matchWidthOrHeight = 1;
                        return c;
                    },
                    nullptr,
                    [](Component&, Component& c) {
                        auto& canvas = As<Canvas>(c);
                        EXPECT_EQ(canvas.renderMode, RenderMode::WorldSpace);
                        EXPECT_EQ(canvas.sortingOrder, 7);
                        EXPECT_EQ(canvas.worldRasterScale, 3);
                        auto* s = canvas.gameObject()->GetComponent<CanvasScaler>();
                        // The lines below dereference the scaler, so a clone without one has to
                        // end the check here rather than crash.
                        ASSERT_NE(s, nullptr);
                        // The extra parentheses are needed: the comma inside the braces would
                        // otherwise split the macro's argument in two.
                        EXPECT_EQ(s->referenceResolution, (Vector2{800, 600}));
                        EXPECT_EQ(s->matchWidthOrHeight, 1);
                    }});
    rows.push_back({"RectTransform, RectMask2D",
                    [](GameObject& root) -> Component* {
                        RectTransform* r = Rect(root, "Clip");
                        // Anchor, pivot and size are three separate pairs with different numbers,
                        // so a value landing in the wrong field shows up.
                        r->anchorMin = {0.1f, 0.2f};
                        r->pivot = {0, 1};
                        r->sizeDelta = {12, 34};
                        r->gameObject()->AddComponent<RectMask2D>();
                        return r;
                    },
                    nullptr,
                    [](Component&, Component& c) {
                        auto& r = As<RectTransform>(c);
                        EXPECT_EQ(r.anchorMin, (Vector2{0.1f, 0.2f}));
                        EXPECT_EQ(r.pivot, (Vector2{0, 1}));
                        EXPECT_EQ(r.sizeDelta, (Vector2{12, 34}));
                        // The mask is added without settings, so its presence on the clone is all
                        // there is to check.
                        EXPECT_NE(r.gameObject()->GetComponent<RectMask2D>(), nullptr);
                    }});
    return rows;
}

// The same kind of rows for components that draw in the world. Their objects are made with plain
// GameObject::Create instead of the rect helper, and none of the rows lists references: meshes,
// materials and sprites are compared as shared assets in the checks.
std::vector<CloneCase> DrawingCases() {
    std::vector<CloneCase> rows;
    rows.push_back({"MeshFilter, MeshRenderer",
                    [](GameObject& root) -> Component* {
                        auto* go = GameObject::Create("Body", root.transform());
                        go->AddComponent<MeshFilter>()->mesh = Mesh::Cube();
                        auto* r = go->AddComponent<MeshRenderer>();
                        // A material made for this row alone, so changes to it cannot reach other
                        // rows.
                        r->SetSharedMaterial(std::make_shared<Material>("Sprites/Default"));
                        r->sortingOrder = 4;
                        r->material();  // the template now draws with an instance of its own
                        return r;
                    },
                    nullptr,
                    [](Component& o, Component& c) {
                        auto& original = As<MeshRenderer>(o);
                        auto& r = As<MeshRenderer>(c);
                        EXPECT_EQ(r.sortingOrder, 4);
                        // Although the template asked for an instance of its own, both must still
                        // name the same shared material. That is the one the clone starts from.
                        EXPECT_EQ(r.sharedMaterial(), original.sharedMaterial());
                        // Asking the clone for its own material must not hand it the template's.
                        EXPECT_NE(r.material(), original.material());
                        auto* filter = r.gameObject()->GetComponent<MeshFilter>();
                        ASSERT_NE(filter, nullptr);
                        // The mesh is shared between template and clone, not copied, so the two
                        // filters must hold the same one.
                        EXPECT_EQ(filter->mesh, original.gameObject()->GetComponent<MeshFilter>()->mesh);
                    }});
    rows.push_back({"Camera",
                    [](GameObject& root) -> Component* {
                        auto* cam = GameObject::Create("Eye", root.transform())->AddComponent<Camera>();
                        cam->fieldOfView = 40;
                        cam->orthographic = true;
                        // Bits 0 and 2 are set, binary 101, so the mask is neither empty nor full
                        // and a clone that fell back to either would fail.
                        cam->cullingMask = 0x5;
                        cam->depth = 2;
                        cam->clearFlags = CameraClearFlags::SolidColor;
                        return cam;
                    },
                    nullptr,
                    [](Component&, Component& c) {
                        auto& cam = As<Camera>(c);
                        EXPECT_EQ(cam.fieldOfView, 40);
                        EXPECT_TRUE(cam.orthographic);
                        EXPECT_EQ(cam.cullingMask, 0x5u);
                        EXPECT_EQ(cam.depth, 2);
                        EXPECT_EQ(cam.clearFlags, CameraClearFlags::SolidColor);
                    }});
    rows.push_back({"LineRenderer",
                    [](GameObject& root) -> Component* {
                        auto* l = GameObject::Create("Line", root.transform())->AddComponent<LineRenderer>();
                        l->startWidth = 0.5f;
                        l->useWorldSpace = false;
                        // The count comes first so that index 1 exists when it is written. Point 0
                        // is left alone and is not checked.
                        l->SetPositionCount(2);
                        l->SetPosition(1, {1, 2, 3});
                        return l;
                    },
                    nullptr,
                    [](Component&, Component& c) {
                        auto& l = As<LineRenderer>(c);
                        EXPECT_EQ(l.startWidth, 0.5f);
                        EXPECT_FALSE(l.useWorldSpace);
                        // Reading point 1 below needs two points, so a wrong count ends the check
                        // here.
                        ASSERT_EQ(l.positionCount(), 2);
                        EXPECT_EQ(l.GetPosition(1), (Vector3{1, 2, 3}));
                    }});
    rows.push_back({"SpriteRenderer",
                    [](GameObject& root) -> Component* {
                        auto* s = GameObject::Create("Sprite", root.transform())->AddComponent<SpriteRenderer>();
                        s->sprite = UIStyle::Circle(8);
                        // A flag on the component itself, beside the sprite that is shared with
                        // the template.
                        s->flipX = true;
                        return s;
                    },
                    nullptr,
                    [](Component& o, Component& c) {
                        EXPECT_EQ(As<SpriteRenderer>(c).sprite, As<SpriteRenderer>(o).sprite);
                        EXPECT_TRUE(As<SpriteRenderer>(c).flipX);
                    }});
    return rows;
}

// Runs each interface row as a test of its own inside the UITest fixture, so the functions in a
// row find the engine set up and one failing row does not stop the others.
class InterfaceClone : public UITest, public ::testing::WithParamInterface<CloneCase> {};
TEST_P(InterfaceClone, ReferencesPointIntoTheCloneAndSettingsComeAlong) { clonetable::RunCloneCase(GetParam()); }
INSTANTIATE_TEST_SUITE_P(Components, InterfaceClone, ::testing::ValuesIn(InterfaceCases()),
                         [](const auto& info) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names, and they must differ within a suite. Dropping everything
                             // else turns "Canvas, CanvasScaler" into CanvasCanvasScaler. Two rows
                             // whose names differ only in punctuation would clash.
                             std::string n;
                             // Each character is cast to unsigned char before isalnum, whose
                             // behaviour is undefined for negative values, and char may be signed.
                             for (char ch : info.param.name)
                                 if (std::isalnum(static_cast<unsigned char>(ch))) n += ch;
                             return n;
                         });

// A separate fixture type for the drawing rows, so both suites can use the prefix Components
// without their test names colliding.
class DrawingClone : public UITest, public ::testing::WithParamInterface<CloneCase> {};
TEST_P(DrawingClone, ReferencesPointIntoTheCloneAndSettingsComeAlong) { clonetable::RunCloneCase(GetParam()); }
INSTANTIATE_TEST_SUITE_P(Components, DrawingClone, ::testing::ValuesIn(DrawingCases()),
                         [](const auto& info) {
                             // Same naming rule as for the interface rows: "MeshFilter,
                             // MeshRenderer" becomes MeshFilterMeshRenderer.
                             std::string n;
                             for (char ch : info.param.name)
                                 if (std::isalnum(static_cast<unsigned char>(ch))) n += ch;
                             return n;
                         });

// A field that was editing when it was cloned made a caret for itself; the clone takes
// the cloned caret and leaves the template's alone.
TEST_F(UITest, ClonedFieldUsesItsClonedCaret) {
    InputField* f = UIFactory::CreateInputField(canvas->transform(), "Field", "Name", {0.5f, 0.5f}, {0, 0});
    Layout();
    f->Select();
    // The caret is made while the field is being edited, so without focus the rest of the test
    // would have nothing to look at.
    ASSERT_TRUE(f->isFocused());
    f->LateUpdate();  // the field makes its caret while editing
    // Collects the carets in a whole subtree, the root included, by walking it with an explicit
    // stack. The order found does not matter, because the tests below expect exactly one.
    auto carets = [](GameObject* root) {
        std::vector<InputFieldCaret*> all;
        std::vector<Transform*> stack{root->transform()};
        while (!stack.empty()) {
            Transform* t = stack.back();
            stack.pop_back();
            for (auto* c : t->gameObject()->GetComponents<InputFieldCaret>()) all.push_back(c);
            for (int i = 0; i < t->childCount(); ++i) stack.push_back(t->GetChild(i));
        }
        return all;
    };
    // Guards the [0] on the next line, and settles that the template has one caret before it is
    // cloned.
    ASSERT_EQ(carets(f->gameObject()).size(), 1u);
    InputFieldCaret* originalCaret = carets(f->gameObject())[0];

    // Passing the component clones the object it sits on and gives back the matching component.
    // The copy goes under the canvas, beside the template and not inside it, so a search from one
    // field does not find the other's caret.
    InputField* copy = Object::Instantiate(*f, canvas->transform());
    ASSERT_NE(copy, nullptr);
    // Focus is editing state and stays with the template, so the copy starts unfocused even though
    // the template was being edited.
    EXPECT_FALSE(copy->isFocused());
    std::vector<InputFieldCaret*> copied = carets(copy->gameObject());
    ASSERT_EQ(copied.size(), 1u);
    // Checks the link from both sides: the cloned caret must serve the copy, and the template's
    // caret, remembered from before, must still serve the template.
    EXPECT_EQ(copied[0]->field.Get(), copy);
    EXPECT_EQ(originalCaret->field.Get(), f);
    // Editing the clone draws with the cloned caret rather than adding a second one.
    copy->Select();
    // This is the same step in which the template made its caret. The count staying at one shows
    // that the copy found the caret it was cloned with.
    copy->LateUpdate();
    EXPECT_EQ(carets(copy->gameObject()).size(), 1u);
}

}  // namespace
