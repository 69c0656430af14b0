// Interaction with injected pointer and keyboard events on screen and world canvases.
#include <cmath>

#include "engine/input/input.h"
#include "ui_fixture.h"

using namespace engine;
using uitest::KeyDown;
using uitest::Text;

namespace {
// Builds controls with UIFactory, sends them presses, drags, wheel turns and keys, and checks
// callbacks, selection and visible state. Screen canvas tests place a control by its offset from
// this centre anchor and aim with Screen() at the same offset, so the two sets of numbers match.
// World canvas tests aim by projecting 3D points through a pinhole camera instead. One test
// replaces the fixture's frames with events fed through the Input layer, and a few read meshes,
// draw lists or tints directly.
const Vector2 CENTRE{0.5f, 0.5f};
}

class ScreenCanvasTest : public uitest::UITest {};

TEST_F(ScreenCanvasTest, ButtonClicksOnlyWhenPressedAndReleasedOnIt) {
    Button* b = UIFactory::CreateButton(canvas->transform(), "OK", "OK", CENTRE, {0, 0}, {320, 88});
    int clicks = 0;
    b->onClick.Add([&] { ++clicks; });
    Click(Screen({0, 0}));
    EXPECT_EQ(clicks, 1);
    // A 320 × 88 button reaches 160 to the right and 44 up from its centre, so this point is one
    // unit inside both edges, and x = 170 below is ten units outside.
    Click(Screen({159, 43}));  // inside, near the corner
    EXPECT_EQ(clicks, 2);
    Click(Screen({170, 0}));  // outside
    EXPECT_EQ(clicks, 2);
    // Pressed on it, released elsewhere: no click.
    Press(Screen({0, 0}));
    Release(Screen({400, 300}));
    EXPECT_EQ(clicks, 2);
    // Not interactable, directly or through a canvas group.
    b->interactable = false;
    Click(Screen({0, 0}));
    EXPECT_EQ(clicks, 2);
    // The button's own flag is on again, so the next refusal can come only from the group.
    b->interactable = true;
    auto* group = canvas->gameObject()->AddComponent<CanvasGroup>();
    group->interactable = false;
    Click(Screen({0, 0}));
    EXPECT_EQ(clicks, 2);
    group->interactable = true;
    Click(Screen({0, 0}));
    EXPECT_EQ(clicks, 3);
}

TEST_F(ScreenCanvasTest, TopmostElementTakesThePointerAndGroupsCanLetItThrough) {
    Button* below = UIFactory::CreateButton(canvas->transform(), "Below", "Below", CENTRE, {0, 0});
    // Siblings created later lie on top, so the cover hides the button from the pointer. It has no
    // click handler of its own, yet it still stops the click.
    Image* cover = UIFactory::CreatePanel(canvas->transform(), "Cover", CENTRE, {0, 0}, {400, 200}, UIStyle::PAPER);
    int clicks = 0;
    below->onClick.Add([&] { ++clicks; });
    Click(Screen({0, 0}));
    EXPECT_EQ(clicks, 0);
    auto* group = cover->gameObject()->AddComponent<CanvasGroup>();
    // The cover stays visible but no longer catches the pointer, so the same click now reaches the
    // button underneath.
    group->blocksRaycasts = false;
    Click(Screen({0, 0}));
    EXPECT_EQ(clicks, 1);
    // The pointer still rests over the button after the release, so it counts as being over the
    // UI.
    EXPECT_TRUE(events->IsPointerOverGameObject());
}

TEST_F(ScreenCanvasTest, ScalerKeepsTheReferenceLayoutAtOtherResolutions) {
    Canvas::SetScreenSize({1280, 720});
    Button* b = UIFactory::CreateButton(canvas->transform(), "Corner", "x", {1, 1}, {-100, -100}, {200, 100});
    int clicks = 0;
    b->onClick.Add([&] { ++clicks; });
    Layout();
    // 1280 / 1920 and 720 / 1080 are both 2/3, and dividing the 1280 pixels by that scale gives
    // back a canvas 1920 units wide.
    EXPECT_NEAR(canvas->scaleFactor(), 2.0f / 3.0f, 1e-5f);
    EXPECT_NEAR(canvas->canvasSize().x, 1920, 0.01f);
    // The button's centre is 100 reference units from the top-right corner: 66.7 pixels here.
    Vector2 centre{1280 - 100 * 2.0f / 3.0f, 720 - 100 * 2.0f / 3.0f};
    // The frames below go straight to Process, which the fixture's helpers would have preceded
    // with a layout; without one the button would have no current position to hit.
    Layout();
    UIInputFrame f;
    f.pointers.push_back({-1, centre, true, true, false});
    events->Process(f);
    // The same pointer entry is reused with the same id and place, so the second frame is the
    // release that completes the click.
    f.pointers[0] = {-1, centre, false, false, true};
    events->Process(f);
    EXPECT_EQ(clicks, 1);
}

TEST_F(ScreenCanvasTest, DraggingASliderFollowsThePointer) {
    Slider* s = UIFactory::CreateSlider(canvas->transform(), "Volume", CENTRE, {0, 0}, {480, 88});
    std::vector<float> seen;
    s->onValueChanged.Add([&](float v) { seen.push_back(v); });
    // The track runs 432 units wide around the centre (480 less the knob margins).
    float left = -216, right = 216;
    // Three quarters along is -216 + 0.75 × 432 = 108. The pointer also ends 10 units above the
    // centre line, which must not affect a horizontal slider.
    Drag(Screen({left, 0}), Screen({left + 0.75f * (right - left), 10}));
    EXPECT_NEAR(s->value(), 0.75f, 0.01f);
    ASSERT_FALSE(seen.empty());
    // The last notification has to carry the value the slider ends with, not one from an earlier
    // step of the drag.
    EXPECT_NEAR(seen.back(), 0.75f, 0.01f);
    // Past the end clamps; the fill follows the value.
    Drag(Screen({0, 0}), Screen({600, 0}));
    EXPECT_FLOAT_EQ(s->value(), 1.0f);
    // The fill's right anchor is the value as a fraction of the range, so a full slider puts it at
    // 1.
    EXPECT_FLOAT_EQ(s->fillRect->anchorMax.x, 1.0f);
    // Whole numbers and the keyboard.
    s->minValue = 0;
    s->maxValue = 10;
    s->wholeNumbers = true;
    // With whole numbers 3.4 is stored as 3, and the right arrow then moves by a whole step to 4.
    s->SetValue(3.4f);
    EXPECT_FLOAT_EQ(s->value(), 3);
    // Key events go to the selected control, so the slider must be selected before the arrow is
    // sent.
    s->Select();
    Keys({KeyDown(Key::RightArrow)});
    EXPECT_FLOAT_EQ(s->value(), 4);
}

TEST_F(ScreenCanvasTest, ToggleFlipsAndNotifies) {
    Toggle* t = UIFactory::CreateToggle(canvas->transform(), "Dark", "Dark mode", CENTRE, {0, 0});
    std::vector<bool> seen;
    t->onValueChanged.Add([&](bool v) { seen.push_back(v); });
    ASSERT_TRUE(t->isOn());
    Click(Screen({100, 0}));  // on the label part of the row
    EXPECT_FALSE(t->isOn());
    // The mark's whole object is switched off with the value, not merely recoloured.
    EXPECT_FALSE(t->graphic->gameObject()->activeSelf());
    Click(Screen({-150, 0}));
    EXPECT_TRUE(t->isOn());
    EXPECT_EQ(seen, (std::vector<bool>{false, true}));
    t->SetIsOnWithoutNotify(false);
    // The silent setter changes the state without calling listeners, so the count stays at the two
    // clicks.
    EXPECT_EQ(seen.size(), 2u);
}

TEST_F(ScreenCanvasTest, TypingIntoAFieldWithEditingKeysAndClipboard) {
    InputField* f = UIFactory::CreateInputField(canvas->transform(), "Name", "Name", CENTRE, {0, 0}, {600, 88});
    std::vector<std::string> changes;
    std::string submitted;
    f->onValueChanged.Add([&](const std::string& v) { changes.push_back(v); });
    f->onSubmit.Add([&](const std::string& v) { submitted = v; });
    Click(Screen({0, 0}));
    ASSERT_TRUE(f->isFocused());
    // Three text events in one frame are applied in order, each at the caret the one before it
    // left.
    Keys({Text("hé"), Text("llo"), Text(" wörld")});
    EXPECT_EQ(f->text(), "héllo wörld");
    // The caret counts characters, not bytes: the text has 11 characters but takes 13 bytes in
    // UTF-8, since é and ö need two each.
    EXPECT_EQ(f->caretPosition(), 11);
    Keys({KeyDown(Key::Backspace, false, true)});  // a word back
    EXPECT_EQ(f->text(), "héllo ");
    // Home moves the caret to the start without selecting; each Shift+Right then extends the
    // selection by one character, é included.
    Keys({KeyDown(Key::Home), KeyDown(Key::RightArrow, true), KeyDown(Key::RightArrow, true)});
    EXPECT_EQ(f->SelectedText(), "hé");
    // End drops the selection before the paste. With "hé" still selected, the paste would replace
    // it instead of adding a copy at the end.
    Keys({KeyDown(Key::C, false, true), KeyDown(Key::End), KeyDown(Key::V, false, true)});
    EXPECT_EQ(f->text(), "héllo hé");
    // Typing replaces the selection, so selecting all first leaves only the new text.
    Keys({KeyDown(Key::A, false, true), Text("日本語")});
    EXPECT_EQ(f->text(), "日本語");
    // The IME's composition shows at the caret but is not text until committed.
    UIKeyEvent comp;
    comp.type = UIKeyEvent::Type::Composition;
    comp.text = "にほん";
    Keys({comp});
    EXPECT_EQ(f->text(), "日本語");
    EXPECT_EQ(f->textComponent->text(), "日本語にほん");
    // Committed text takes the place of the composition. Only "二" is added, and the three kana
    // shown before it disappear.
    Keys({Text("二")});
    EXPECT_EQ(f->text(), "日本語二");
    EXPECT_TRUE(f->compositionString().empty());
    // Enter both submits the text and ends editing in this field.
    Keys({KeyDown(Key::Enter)});
    EXPECT_EQ(submitted, "日本語二");
    EXPECT_FALSE(f->isFocused());
    EXPECT_FALSE(changes.empty());
}

TEST_F(ScreenCanvasTest, ValueChangedListenerMayRewriteTheText) {
    InputField* f = UIFactory::CreateInputField(canvas->transform(), "Email", "E-mail", CENTRE, {0, 0});
    // A cleaner that keeps lower-case letters and '@' only.
    f->onValueChanged.Add([f](const std::string& v) {
        std::string clean;
        for (char c : v)
            if ((c >= 'a' && c <= 'z') || c == '@') clean.push_back(c);
            else if (c >= 'A' && c <= 'Z') clean.push_back(static_cast<char>(c - 'A' + 'a'));
        // The listener sets the text from inside the field's own change notification. Text that is
        // already clean passes through the cleaner unchanged, so a nested call would ask for the
        // same text again and the result settles.
        f->SetText(clean);
    });
    f->Select();
    Keys({Text("Ab C@d!")});
    EXPECT_EQ(f->text(), "abc@d");
    // Seven characters were typed but five remain, so a caret left at 7 would lie past the end. It
    // has to follow the shortened text, and the next letter is then added at the end.
    EXPECT_EQ(f->caretPosition(), 5);
    Keys({Text("E")});
    EXPECT_EQ(f->text(), "abc@de");
}

TEST_F(ScreenCanvasTest, PasswordFieldShowsDotsAndNeverCopies) {
    InputField* f = UIFactory::CreateInputField(canvas->transform(), "Password", "Password", CENTRE, {0, 0});
    f->contentType = InputField::ContentType::Password;
    f->characterLimit = 6;
    // A known value is stored first, so a copy or cut that wrote anything would show in the check
    // below.
    UIClipboard::Set("keep");
    f->Select();
    // Eight characters arrive in one event and the limit of 6 cuts it, keeping the first six
    // rather than refusing the whole text.
    Keys({Text("secret!!")});
    EXPECT_EQ(f->text(), "secret");
    EXPECT_EQ(f->textComponent->text(), "••••••");
    Keys({KeyDown(Key::A, false, true), KeyDown(Key::C, false, true), KeyDown(Key::X, false, true)});
    EXPECT_EQ(UIClipboard::Get(), "keep");
    // Cut is refused as a whole: it neither fills the clipboard nor deletes the selected text.
    EXPECT_EQ(f->text(), "secret");
}

TEST_F(ScreenCanvasTest, ClickPlacesTheCaretAndTabWalksTheFieldsInReadingOrder) {
    InputField* email = UIFactory::CreateInputField(canvas->transform(), "Email", "E-mail", CENTRE, {0, 150});
    InputField* pass = UIFactory::CreateInputField(canvas->transform(), "Password", "Password", CENTRE, {0, 0});
    Button* login = UIFactory::CreateButton(canvas->transform(), "Login", "Log in", CENTRE, {0, -150});
    email->SetTextWithoutNotify("abcdef");
    std::vector<std::string> ended;
    email->onEndEdit.Add([&](const std::string& v) { ended.push_back(v); });
    // Clicking at the left edge of the text puts the caret before the first letter.
    Click(Screen({-230, 150}));
    ASSERT_EQ(events->currentSelectedGameObject(), email->gameObject());
    EXPECT_EQ(email->caretPosition(), 0);
    Keys({KeyDown(Key::Tab)});
    EXPECT_EQ(events->currentSelectedGameObject(), pass->gameObject());
    EXPECT_TRUE(pass->isFocused());
    EXPECT_FALSE(email->isFocused());
    // Leaving the field with Tab ends the edit and reports the text once, even though nothing was
    // typed.
    EXPECT_EQ(ended, (std::vector<std::string>{"abcdef"}));
    Keys({KeyDown(Key::Tab)});
    EXPECT_EQ(events->currentSelectedGameObject(), login->gameObject());
    Keys({KeyDown(Key::Tab)});  // wraps
    EXPECT_EQ(events->currentSelectedGameObject(), email->gameObject());
    Keys({KeyDown(Key::Tab, true)});  // Shift+Tab goes back, wrapping
    EXPECT_EQ(events->currentSelectedGameObject(), login->gameObject());
    // Enter on a selected button clicks it; arrows move between neighbours.
    int clicks = 0;
    login->onClick.Add([&] { ++clicks; });
    Keys({KeyDown(Key::Enter)});
    EXPECT_EQ(clicks, 1);
    // Both fields lie above the button at y = -150. The nearer one, at y = 0, is chosen over the
    // one at y = 150.
    Keys({KeyDown(Key::UpArrow)});
    EXPECT_EQ(events->currentSelectedGameObject(), pass->gameObject());
}

TEST_F(ScreenCanvasTest, ArrowNavigationFindsNeighboursAndExplicitLinksWin) {
    Button* a = UIFactory::CreateButton(canvas->transform(), "A", "A", CENTRE, {-400, 0});
    Button* b = UIFactory::CreateButton(canvas->transform(), "B", "B", CENTRE, {0, 0});
    Button* c = UIFactory::CreateButton(canvas->transform(), "C", "C", CENTRE, {400, 0});
    Button* d = UIFactory::CreateButton(canvas->transform(), "D", "D", CENTRE, {0, -200});
    Keys({KeyDown(Key::DownArrow)});  // nothing selected: the first in reading order
    EXPECT_EQ(events->currentSelectedGameObject(), a->gameObject());
    // B and C both lie to the right of A, and the closer one is taken.
    Keys({KeyDown(Key::RightArrow)});
    EXPECT_EQ(events->currentSelectedGameObject(), b->gameObject());
    Keys({KeyDown(Key::DownArrow)});
    EXPECT_EQ(events->currentSelectedGameObject(), d->gameObject());
    // B lies straight above D, so automatic navigation would pick it. In explicit mode the link to
    // C decides instead.
    d->navigation.mode = Navigation::Mode::Explicit;
    d->navigation.selectOnUp = Ref<Selectable>(c);
    Keys({KeyDown(Key::UpArrow)});
    EXPECT_EQ(events->currentSelectedGameObject(), c->gameObject());
    Keys({KeyDown(Key::RightArrow)});  // nothing further right: stays
    EXPECT_EQ(events->currentSelectedGameObject(), c->gameObject());
}

TEST_F(ScreenCanvasTest, ScrollViewMovesByWheelDragAndNormalisedPosition) {
    RectTransform* content = nullptr;
    ScrollRect* s = UIFactory::CreateScrollView(canvas->transform(), "List", CENTRE, {0, 0}, {400, 416}, {384, 1200}, &content);
    Button* item = UIFactory::CreateButton(content->transform(), "Far item", "Far", {0.5f, 1}, {0, -1100}, {300, 88});
    Layout();
    // Position 1 is the top of the content and 0 the bottom, so scrolling down lowers the number.
    EXPECT_NEAR(s->verticalNormalizedPosition(), 1.0f, 1e-4f);  // starts at the top
    // The far item is clipped away: neither drawn nor clickable.
    UIDrawList list = canvas->BuildDrawList();
    int clicks = 0;
    item->onClick.Add([&] { ++clicks; });
    // This spot is where the far item will lie once the list is at its end. At the top the item is
    // far below the view, so the click finds nothing.
    Click(Screen({0, -100}));
    EXPECT_EQ(clicks, 0);
    // Negative notches scroll towards the end of the list.
    Scroll(Screen({0, 0}), -3);
    EXPECT_LT(s->verticalNormalizedPosition(), 1.0f);
    s->SetVerticalNormalizedPosition(0);
    // The corners and the draw list below are read directly, so the new scroll position must first
    // be laid out.
    Layout();
    EXPECT_NEAR(s->verticalNormalizedPosition(), 0.0f, 1e-4f);
    // At the bottom the far item sits at the view's lower part and takes clicks.
    UIDrawList after = canvas->BuildDrawList();
    // Quads outside the view are left out of the draw list, so bringing the item into view raises
    // the count.
    EXPECT_GT(after.QuadCount(), list.QuadCount());
    Vector3 corners[4];
    item->GetComponent<RectTransform>()->GetWorldCorners(corners);
    // Corners 0 and 2 are opposite each other, so their average is the centre. On this screen
    // canvas world coordinates are pixels, so the point goes to Click without Screen().
    Vector2 centre{(corners[0].x + corners[2].x) * 0.5f, (corners[0].y + corners[2].y) * 0.5f};
    Click(centre);
    EXPECT_EQ(clicks, 1);
    // Dragging the content down scrolls back up; the press on the item does not click.
    Drag(centre, centre + Vector2{0, -300});
    EXPECT_EQ(clicks, 1);
    // The content is about 1200 high in a view of about 416, leaving roughly 784 to scroll. A drag
    // of 300 covers about 0.38 of that, so 0.2 leaves a margin.
    EXPECT_GT(s->verticalNormalizedPosition(), 0.2f);
}

TEST_F(ScreenCanvasTest, LabelVertexEditsStayUntilTheTextChanges) {
    TextLabel* label = UIFactory::CreateText(canvas->transform(), "Line", "Hello", CENTRE, {0, 0}, {600, 100});
    TextInfo& info = label->textInfo();
    // The count is read after textInfo(), so a layout caused by that call is already included.
    int layouts = label->layoutCount();
    auto& mesh = info.meshInfo[static_cast<size_t>(info.characterInfo[0].meshIndex)];
    // Each character names its mesh and its first vertex in it, so this makes one corner of the
    // "H" transparent.
    mesh.colors32[static_cast<size_t>(info.characterInfo[0].vertexIndex)] = Color32(0, 0, 0, 0);
    mesh.vertices[static_cast<size_t>(info.characterInfo[0].vertexIndex)] += Vector3(0, 50, 0);
    UIMeshBuilder b;
    label->PopulateMesh(b);
    ASSERT_FALSE(b.submeshes.empty());
    EXPECT_EQ(b.submeshes[0].vertices[0].color, Color32(0, 0, 0, 0));
    // Building the mesh must use the edited vertices as they are; laying the text out again would
    // overwrite them.
    EXPECT_EQ(label->layoutCount(), layouts);
    label->SetText("Hello!");
    label->PopulateMesh(b);
    EXPECT_EQ(label->layoutCount(), layouts + 1);
    // The text info is fetched again here rather than read through the references taken before the
    // new layout.
    EXPECT_EQ(label->textInfo().characterCount(), 6);
}

class WorldCanvasTest : public uitest::UITest {};

TEST_F(WorldCanvasTest, PointerRayFromTheCameraReachesAWorldCanvas) {
    // A kiosk screen 4 m in front of a camera at the origin looking along +z, 2 × 1 m.
    Canvas* world = UIFactory::CreateWorldCanvas("Kiosk", {800, 400}, 0.0025f);
    world->transform()->SetPosition({0, 0, 4});
    Button* b = UIFactory::CreateButton(world->transform(), "Use", "Use", CENTRE, {200, 0}, {200, 100});
    Slider* s = UIFactory::CreateSlider(world->transform(), "Level", CENTRE, {0, -120}, {480, 88});
    // A pinhole camera: 1920 × 1080 pixels, vertical field of view 60 degrees.
    world->eventRay = [](Vector2 screen) -> std::optional<Ray> {
        float f = 540 / std::tan(30 * Mathf::Deg2Rad);
        return Ray({0, 0, 0}, {(screen.x - 960) / f, (screen.y - 540) / f, 1});
    };
    // The inverse of the ray above: x = 0.5 at z = 4 gives 960 + 0.125 × 935, about pixel 1077,
    // and the ray through that pixel passes 0.5 to the right at z = 4.
    auto project = [](Vector3 w) {
        float f = 540 / std::tan(30 * Mathf::Deg2Rad);
        return Vector2{960 + w.x / w.z * f, 540 + w.y / w.z * f};
    };
    int clicks = 0;
    b->onClick.Add([&] { ++clicks; });
    Click(project({0.5f, 0, 4}));  // the button's centre: 200 canvas units right = 0.5 m
    EXPECT_EQ(clicks, 1);
    // This point is on the canvas but left of the button, which spans 0.25 to 0.75 m, so the count
    // must not change.
    Click(project({-0.5f, 0, 4}));
    EXPECT_EQ(clicks, 1);
    // A screen canvas over it takes the pointer first.
    Image* overlay = UIFactory::CreatePanel(canvas->transform(), "Overlay", CENTRE, {0, 0}, {1920, 1080}, UIStyle::PAPER);
    Click(project({0.5f, 0, 4}));
    EXPECT_EQ(clicks, 1);
    // While active, the overlay would also take the slider drag that follows.
    overlay->gameObject()->SetActive(false);
    // Drag the slider on the world canvas from its left end to the middle.
    float halfTrack = 216 * 0.0025f;
    Drag(project({-halfTrack, -0.3f, 4}), project({0, -0.3f, 4}));
    EXPECT_NEAR(s->value(), 0.5f, 0.02f);
    // Seen edge-on (turned away), the canvas takes nothing.
    world->transform()->SetRotation(Quaternion::Euler(0, 90, 0));
    // Turned by 90 degrees, the canvas plane passes through the camera, and the ray to this point
    // leads away from it.
    Click(project({0.5f, 0, 4}));
    EXPECT_EQ(clicks, 1);
}

TEST_F(WorldCanvasTest, WorldCanvasDrawListIsInItsRootSpace) {
    Canvas* world = UIFactory::CreateWorldCanvas("Sign", {400, 200}, 0.01f);
    world->transform()->SetPosition({3, 2, 1});
    UIFactory::CreateText(world->transform(), "Title", "Sign", CENTRE, {0, 0}, {400, 200}, 48, TextAlignment::MiddleCenter);
    // The draw list is built directly, without a fixture frame, so the layout has to be run by
    // hand.
    world->UpdateLayout();
    UIDrawList list = world->BuildDrawList();
    EXPECT_TRUE(list.worldSpace);
    // Without a single quad the loops below would check nothing and still pass.
    ASSERT_GT(list.QuadCount(), 0u);
    for (const auto& b : list.batches)
        for (const auto& v : b.vertices) {
            // Vertices stay in canvas units around the root's centre, so a 400 × 200 canvas allows
            // 200 and 100 each way, plus half a unit for glyph edges.
            EXPECT_LE(std::fabs(v.position.x), 200.5f);
            EXPECT_LE(std::fabs(v.position.y), 100.5f);
        }
    // Placement and scale are in this matrix: 100 units × 0.01 is 1 m, added to the canvas's x of
    // 3.
    Vector3 w = list.rootToWorld.MultiplyPoint3x4({100, 0, 0});
    EXPECT_NEAR(w.x, 4, 1e-4f);
    EXPECT_NEAR(w.y, 2, 1e-4f);
}

// The same paths fed by the engine's input layer, as the platform (SDL) feeds it.
TEST_F(ScreenCanvasTest, InputLayerEventsDriveTouchMouseAndTyping) {
    // Input state is shared between tests, so it is cleared here and again at the end, where Shift
    // and Tab are still held down.
    Input::Reset();
    events->readPlatformInput = true;
    Button* b = UIFactory::CreateButton(canvas->transform(), "Tap", "Tap", CENTRE, {0, 200});
    InputField* f = UIFactory::CreateInputField(canvas->transform(), "Field", "Name", CENTRE, {0, 0});
    int clicks = 0;
    b->onClick.Add([&] { ++clicks; });
    double t = 0;
    auto frame = [&](std::vector<InputEvent> in) {
        // Each call is one frame 16 ms later. Events are applied after the frame begins and before
        // Update reads them, with a layout between so that hits use current positions.
        Input::BeginFrame(t += 0.016);
        for (const auto& e : in) Input::Apply(e);
        Layout();
        events->Update();
    };
    // A tap on the button.
    frame({InputEvent::TouchDown(7, Screen({0, 200}))});
    frame({InputEvent::TouchUp(7, Screen({0, 200}))});
    EXPECT_EQ(clicks, 1);
    // The mouse focuses the field; typed text and the IME composition arrive as events.
    frame({InputEvent::MouseMove(Screen({0, 0}), {0, 0}), InputEvent::MouseDown(MouseButton::Left)});
    frame({InputEvent::MouseUp(MouseButton::Left)});
    ASSERT_TRUE(f->isFocused());
    // Text input follows focus: it is on while the field is being edited and off once a button is
    // selected.
    EXPECT_TRUE(Input::IsTextInputActive());
    // Text and keys must keep their order within a frame: "ab", then Backspace leaves "a", then
    // "c" gives "ac". Handling all the text before the keys would give "ab".
    frame({InputEvent::Text("ab"), InputEvent::KeyDown(Key::Backspace), InputEvent::Text("c")});
    EXPECT_EQ(f->text(), "ac");
    frame({InputEvent::Editing("かな", 2, 0)});
    EXPECT_EQ(f->textComponent->text(), "acかな");
    frame({InputEvent::Text("仮名")});
    EXPECT_EQ(f->text(), "ac仮名");
    // Shift held with Tab goes backwards from the field to the button.
    frame({InputEvent::KeyDown(Key::LeftShift), InputEvent::KeyDown(Key::Tab)});
    EXPECT_EQ(events->currentSelectedGameObject(), b->gameObject());
    EXPECT_FALSE(Input::IsTextInputActive());
    Input::Reset();
}

TEST_F(ScreenCanvasTest, SpriteSwapShowsEachStateWithoutLosingTheSprite) {
    Button* b = UIFactory::CreateButton(canvas->transform(), "Swap", "Swap", CENTRE, {0, 0});
    Image* img = b->image();
    ASSERT_NE(img, nullptr);
    auto normal = img->sprite;
    auto hi = Sprite::Create(nullptr, Rect(0, 0, 4, 4));
    auto down = Sprite::Create(nullptr, Rect(0, 0, 4, 4));
    auto off = Sprite::Create(nullptr, Rect(0, 0, 4, 4));
    b->transition = Transition::SpriteSwap;
    b->spriteState.highlightedSprite = hi;
    b->spriteState.pressedSprite = down;
    b->spriteState.disabledSprite = off;
    auto shown = [&] {
        // No engine frame runs in this test, so the button's late update is called by hand to
        // bring the shown sprite up to date.
        b->LateUpdate();
        return img->activeSprite();
    };
    EXPECT_EQ(shown(), normal);
    // MoveTo sends the held flag without a press on the button, so the button counts as hovered,
    // not pressed.
    MoveTo(Screen({0, 0}));
    EXPECT_EQ(shown(), hi);
    Press(Screen({0, 0}));
    EXPECT_EQ(shown(), down);
    Release(Screen({0, 0}));
    // With the selection cleared, the highlight can come only from the pointer, which still rests
    // on the button.
    events->SetSelectedGameObject(nullptr);
    EXPECT_EQ(shown(), hi);
    b->interactable = false;
    // The pointer has not moved, so the disabled state must win over the hover.
    EXPECT_EQ(shown(), off);
    // The swap changes only what activeSprite() returns; the image's own sprite is kept and can be
    // shown again.
    EXPECT_EQ(img->sprite, normal);
}

TEST_F(ScreenCanvasTest, VerticalListGrowsWithItsRowsInsideAScrollView) {
    RectTransform* content = nullptr;
    ScrollRect* s = UIFactory::CreateScrollView(canvas->transform(), "List", CENTRE, {0, 0}, {400, 316}, {384, 100}, &content);
    auto* group = content->gameObject()->AddComponent<VerticalLayoutGroup>();
    group->padding = {8, 8, 8, 8};
    group->spacing = 8;
    // The fitter sets the content's height from its rows, replacing the 100 given at creation.
    content->gameObject()->AddComponent<ContentSizeFitter>();
    std::vector<Button*> rows;
    for (int i = 0; i < 6; ++i)
        rows.push_back(UIFactory::CreateButton(content->transform(), "Row", "Row", {0.5f, 1}, {0, 0}, {100, 88}));
    rows[2]->gameObject()->SetActive(false);  // hidden rows take no room
    Layout();
    // Top padding 8, five visible rows of 88, four gaps of 8 and bottom padding 8 make 488. The
    // hidden row adds neither height nor a gap.
    EXPECT_FLOAT_EQ(content->size().y, 8 + 5 * 88 + 4 * 8 + 8);
    // The rows are widened from the 100 they were created with: the content is 384 wide, and
    // padding of 8 on each side leaves 368.
    EXPECT_FLOAT_EQ(rows[0]->GetComponent<RectTransform>()->size().x, 400 - 16 - 16);
    auto top = [&](Button* b) {
        Vector3 c[4];
        b->GetComponent<RectTransform>()->GetWorldCorners(c);
        // Corner 1 is the top left, so its y is the row's top edge.
        return c[1].y;
    };
    EXPECT_FLOAT_EQ(top(rows[0]) - top(rows[1]), 96);
    // Row 3 follows row 1 by one row and one gap, 88 + 8 = 96, because hidden row 2 is skipped.
    EXPECT_FLOAT_EQ(top(rows[1]) - top(rows[3]), 96);
    // The list is longer than the view, so it scrolls to its end.
    s->SetVerticalNormalizedPosition(0);
    Layout();
    Vector3 c[4];
    rows[5]->GetComponent<RectTransform>()->GetWorldCorners(c);
    int clicks = 0;
    rows[5]->onClick.Add([&] { ++clicks; });
    Click({(c[0].x + c[2].x) * 0.5f, (c[0].y + c[2].y) * 0.5f});
    EXPECT_EQ(clicks, 1);
}

// Tint fades advance in the canvas's layout pass; one cut short (by a new colour or by
// destroying its graphic) must not stop the others nor leave the pass thinking one runs.
TEST_F(ScreenCanvasTest, TintFadesAdvanceWithLayoutUntilTheyEndWhicheverWayTheyEnd) {
    Transform* root = canvas->transform();
    Image* kept = UIFactory::CreatePanel(root, "Kept", CENTRE, {0, 0}, {10, 10}, Color(1, 1, 1, 1));
    Image* replaced = UIFactory::CreatePanel(root, "Replaced", CENTRE, {20, 0}, {10, 10}, Color(1, 1, 1, 1));
    Image* dropped = UIFactory::CreatePanel(root, "Dropped", CENTRE, {40, 0}, {10, 10}, Color(1, 1, 1, 1));
    const Color red(1, 0, 0, 1), blue(0, 0, 1, 1);
    for (Image* i : {kept, replaced, dropped}) i->CrossFadeColor(red, 1);
    EXPECT_TRUE(Graphic::AnyFadeInFlight());
    // The argument is the time to advance, so half of the one-second fades has passed after this
    // call.
    canvas->UpdateLayout(0.5f);
    EXPECT_EQ(kept->tint, Color::Lerp(Color(1, 1, 1, 1), red, 0.5f));
    // A zero duration applies the colour at once, without waiting for a layout pass, and ends the
    // fade towards red.
    replaced->CrossFadeColor(blue, 0);
    EXPECT_EQ(replaced->tint, blue);
    // The object goes away in the middle of its fade, so the next pass must cope with one graphic
    // fewer.
    Object::DestroyImmediate(dropped->gameObject());
    canvas->UpdateLayout(0.25f);
    EXPECT_EQ(kept->tint, Color::Lerp(Color(1, 1, 1, 1), red, 0.75f));
    EXPECT_TRUE(Graphic::AnyFadeInFlight());
    // The total is now 1.25 seconds for a one-second fade, so the tint must stop exactly at red
    // rather than run past it.
    canvas->UpdateLayout(0.5f);
    EXPECT_EQ(kept->tint, red);
    // Still blue after two more passes, so the fade that was replaced no longer writes to the
    // tint.
    EXPECT_EQ(replaced->tint, blue);
    // The flag covers all graphics, so it clears only if the replaced and destroyed fades were
    // also taken off the count.
    EXPECT_FALSE(Graphic::AnyFadeInFlight());
    // A fade started later still runs.
    kept->CrossFadeColor(blue, 1);
    // A single step longer than the whole fade finishes it in one pass.
    canvas->UpdateLayout(2);
    EXPECT_EQ(kept->tint, blue);
    EXPECT_FALSE(Graphic::AnyFadeInFlight());
}
