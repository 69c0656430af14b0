// Cloning the game's components that hold references: one row per type, each template's
// references pointing inside it; the clone's must point inside the clone. Then what a
// clone must not take from its template: the template's routines and subscriptions.
#include <gtest/gtest.h>

#include "tests/game/frame/frame_fixture.h"
#include "tests/engine/clone_table.h"

#include "engine/audio/audio_source.h"
#include "engine/render/sprite_renderer.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text_label.h"
#include "engine/ui/ui_style.h"
#include "game/frame/bob_up_and_down.h"
#include "game/frame/checkbox.h"
#include "game/settings/fade_in_canvas.h"
#include "game/frame/rotator.h"
#include "game/frame/screen_overlay.h"
#include "game/frame/stay_close_in_x.h"
#include "game/frame/world_sprite_loop.h"
#include "game/frame/y_axis_billboard.h"
#include "game/net/other_player_avatar.h"
#include "game/settings/elevator_sound.h"
#include "game/settings/font_localizer.h"
#include "game/settings/settings_manager.h"
#include "game/settings/text_field_localizer.h"
#include "game/settings/ui_sprite_localizer.h"
#include "game/settings/world_music_source.h"
#include "game/settings/world_sprite_localizer.h"

using namespace engine;
using clonetable::As;
using clonetable::CloneCase;
using clonetable::Target;
using frametest::FrameTest;

namespace {

// Runs the game's components through cloning, driven by a table. Each row builds a template under
// a given root, lists the references its component holds, and may add a check that receives the
// original and the clone. The parameterised test hands one row at a time to the shared clone
// runner, together with a step that runs a frame on the template first. Two further tests clone by
// hand, because they follow a running animation and a static event over several frames, until
// after the clone is destroyed.
GameObject* Child(GameObject& root, const char* name) { return GameObject::Create(name, root.transform()); }
// Each call makes a new child and returns the component on it, so a row can name a reference's
// target in a single expression. The child belongs to the root, which keeps the target inside the
// tree being cloned.
template <class T>
T* On(GameObject& root, const char* name) {
    return Child(root, name)->AddComponent<T>();
}

// Each row holds a name, a builder, the list of references and a last check, which is nullptr
// where the references are all there is to test. The lambdas capture nothing and create objects
// only when called, since the table itself is made while the suite is being registered, before any
// fixture has set up an engine.
std::vector<CloneCase> Cases() {
    std::vector<CloneCase> rows;
    rows.push_back({"Checkbox",
                    [](GameObject& root) -> Component* {
                        GameObject* go = Child(root, "Box");
                        // Arguments are evaluated before the call, so the Button is already on the
                        // object when the Checkbox is added. The mark sits on a child of its own,
                        // so the row covers one reference to the same object and one to another.
                        auto* box = go->AddComponent<game::Checkbox>(go->AddComponent<Button>(), On<Image>(root, "Mark"),
                                                                     UIStyle::Circle(8), UIStyle::Circle(9));
                        // Gives the clone a state to take over, which the check below looks for.
                        box->SetCheckedNoCallback(true);
                        // A listener on the template only, there so that the check can show the
                        // clone starts with none.
                        box->onChange.Add([](bool) {});
                        return box;
                    },
                    [](Component& c) -> std::vector<const Object*> {
                        auto& b = As<game::Checkbox>(c);
                        return {Target(b.mainButton), Target(b.mainImage)};
                    },
                    [](Component& o, Component& c) {
                        auto& original = As<game::Checkbox>(o);
                        auto& b = As<game::Checkbox>(c);
                        // State and sprite come along with the clone, while listeners stay behind
                        // with the template.
                        EXPECT_TRUE(b.IsChecked());
                        EXPECT_EQ(b.checkedSprite, original.checkedSprite);
                        EXPECT_EQ(b.onChange.Count(), 0u);
                        // Each box listens to its own button.
                        b.mainButton->Press();
                        // The clone starts checked, so one press must leave it unchecked. Still
                        // checked would mean that it does not hear its own button, or hears it
                        // twice and flips back.
                        EXPECT_FALSE(b.IsChecked());
                        EXPECT_TRUE(original.IsChecked());
                        // The same in the other direction: the template flips from checked to
                        // unchecked, and the clone keeps the state its own press gave it.
                        original.mainButton->Press();
                        EXPECT_FALSE(original.IsChecked());
                        EXPECT_FALSE(b.IsChecked());
                    }});
    rows.push_back({"StayCloseInX",
                    [](GameObject& root) -> Component* {
                        auto* s = On<game::StayCloseInX>(root, "Follower");
                        // A reference to the component's own transform; in the clone it has to
                        // become the clone's transform, not stay with the template.
                        s->t = s->transform();
                        s->target = Child(root, "Leader")->transform();
                        s->maxDistance = 3;
                        return s;
                    },
                    [](Component& c) -> std::vector<const Object*> {
                        auto& s = As<game::StayCloseInX>(c);
                        return {Target(s.t), Target(s.target)};
                    },
                    [](Component&, Component& c) { EXPECT_EQ(As<game::StayCloseInX>(c).maxDistance, 3); }});
    rows.push_back({"Rotator",
                    [](GameObject& root) -> Component* {
                        // The component sits on the root itself here and points down to a child,
                        // unlike the rows above, where both ends are children.
                        auto* r = root.AddComponent<game::Rotator>();
                        r->mainTransform = Child(root, "Wheel")->transform();
                        r->rotation = {0, 45, 0};
                        return r;
                    },
                    [](Component& c) -> std::vector<const Object*> { return {Target(As<game::Rotator>(c).mainTransform)}; },
                    [](Component&, Component& c) { EXPECT_EQ(As<game::Rotator>(c).rotation, (Vector3{0, 45, 0})); }});
    rows.push_back({"YAxisBillboard",
                    [](GameObject& root) -> Component* {
                        // No plain setting is changed in this row, so it goes without a last
                        // check.
                        auto* b = root.AddComponent<game::YAxisBillboard>();
                        b->mainT = Child(root, "Sign")->transform();
                        return b;
                    },
                    [](Component& c) -> std::vector<const Object*> { return {Target(As<game::YAxisBillboard>(c).mainT)}; },
                    nullptr});
    rows.push_back({"BobUpAndDown",
                    [](GameObject& root) -> Component* {
                        auto* b = root.AddComponent<game::BobUpAndDown>();
                        b->mainT = Child(root, "Float")->transform();
                        // A copied float keeps its bits, so the check can compare exactly.
                        b->amplitude = 0.5f;
                        return b;
                    },
                    [](Component& c) -> std::vector<const Object*> { return {Target(As<game::BobUpAndDown>(c).mainT)}; },
                    [](Component&, Component& c) { EXPECT_EQ(As<game::BobUpAndDown>(c).amplitude, 0.5f); }});
    rows.push_back({"FadeInCanvas, ScreenOverlay",
                    [](GameObject& root) -> Component* {
                        auto* f = root.AddComponent<game::FadeInCanvas>();
                        auto* overlay = Child(root, "Overlay")->AddComponent<game::ScreenOverlay>(Color(0, 0, 0, 1));
                        // The callback is filled on the template so that finding it empty on the
                        // clone's overlay proves something.
                        overlay->colorChanged = [](Color) {};
                        f->mainImage = overlay;
                        return f;
                    },
                    [](Component& c) -> std::vector<const Object*> { return {Target(As<game::FadeInCanvas>(c).mainImage)}; },
                    [](Component&, Component& c) {
                        // Reached through the clone's own reference, so this is the overlay inside
                        // the clone.
                        game::ScreenOverlay* overlay = As<game::FadeInCanvas>(c).mainImage.Get();
                        // Stops the check here, since the next line follows the pointer.
                        ASSERT_NE(overlay, nullptr);
                        EXPECT_FALSE(overlay->colorChanged) << "the template's drawing side is not the clone's";
                    }});
    rows.push_back({"WorldSpriteLoop",
                    [](GameObject& root) -> Component* {
                        auto* l = root.AddComponent<game::WorldSpriteLoop>();
                        // References held in a list must be turned to the clone one by one; two
                        // entries would show it if only the first were.
                        l->mainRenderers = {On<SpriteRenderer>(root, "A"), On<SpriteRenderer>(root, "B")};
                        l->sprites = {UIStyle::Circle(8), UIStyle::Circle(9)};
                        l->frameRate = 4;
                        return l;
                    },
                    [](Component& c) -> std::vector<const Object*> {
                        auto& l = As<game::WorldSpriteLoop>(c);
                        std::vector<const Object*> out;
                        // Each renderer is listed separately, so a single one still pointing into
                        // the template is enough to fail the row.
                        for (auto& r : l.mainRenderers) out.push_back(r.Get());
                        return out;
                    },
                    [](Component&, Component& c) { EXPECT_EQ(As<game::WorldSpriteLoop>(c).frameRate, 4); }});
    rows.push_back({"WorldSpriteLoopTwoSided",
                    [](GameObject& root) -> Component* {
                        auto* l = root.AddComponent<game::WorldSpriteLoopTwoSided>();
                        l->frontRenderer = On<SpriteRenderer>(root, "Front");
                        l->backRenderer = On<SpriteRenderer>(root, "Back");
                        // The assignment runs from right to left, so both sides get the same list
                        // of one sprite. Sprites are shared pictures and not part of the tree, so
                        // they are left out of the references below.
                        l->frontSprites = l->backSprites = {UIStyle::Circle(8)};
                        return l;
                    },
                    [](Component& c) -> std::vector<const Object*> {
                        auto& l = As<game::WorldSpriteLoopTwoSided>(c);
                        return {Target(l.frontRenderer), Target(l.backRenderer)};
                    },
                    nullptr});
    rows.push_back({"OtherPlayerAvatar",
                    [](GameObject& root) -> Component* {
                        auto* a = root.AddComponent<game::OtherPlayerAvatar>();
                        a->mainT = Child(root, "Body")->transform();
                        // The name goes in through the setter and is read back from the field, so
                        // the row shows that the clone keeps text given at run time.
                        a->SetUsername("ada");
                        return a;
                    },
                    [](Component& c) -> std::vector<const Object*> { return {Target(As<game::OtherPlayerAvatar>(c).mainT)}; },
                    [](Component&, Component& c) { EXPECT_EQ(As<game::OtherPlayerAvatar>(c).usernameText, "ada"); }});
    rows.push_back({"ElevatorSound",
                    [](GameObject& root) -> Component* {
                        auto* e = root.AddComponent<game::ElevatorSound>();
                        e->elevatorSound = On<AudioSource>(root, "Speaker");
                        // 0.8 has no exact binary form, but both sides come from the same float
                        // literal, so an exact comparison still holds.
                        e->elevatorPitch = 0.8f;
                        return e;
                    },
                    [](Component& c) -> std::vector<const Object*> { return {Target(As<game::ElevatorSound>(c).elevatorSound)}; },
                    [](Component&, Component& c) { EXPECT_EQ(As<game::ElevatorSound>(c).elevatorPitch, 0.8f); }});
    rows.push_back({"WorldMusicSource",
                    [](GameObject& root) -> Component* {
                        auto* m = root.AddComponent<game::WorldMusicSource>();
                        m->audioSource = On<AudioSource>(root, "Radio");
                        return m;
                    },
                    [](Component& c) -> std::vector<const Object*> { return {Target(As<game::WorldMusicSource>(c).audioSource)}; },
                    nullptr});
    rows.push_back({"TextFieldLocalizer",
                    [](GameObject& root) -> Component* {
                        // The label goes in through the constructor here instead of a field set
                        // afterwards; the clone's textField must still be its own label.
                        return root.AddComponent<game::TextFieldLocalizer>(On<TextLabel>(root, "Label"), "settings");
                    },
                    [](Component& c) -> std::vector<const Object*> { return {Target(As<game::TextFieldLocalizer>(c).textField)}; },
                    [](Component&, Component& c) { EXPECT_EQ(As<game::TextFieldLocalizer>(c).locKey, "settings"); }});
    rows.push_back({"FontLocalizer",
                    [](GameObject& root) -> Component* {
                        return root.AddComponent<game::FontLocalizer>(On<TextLabel>(root, "Label"));
                    },
                    [](Component& c) -> std::vector<const Object*> { return {Target(As<game::FontLocalizer>(c).textField)}; },
                    nullptr});
    rows.push_back({"WorldSpriteLocalizer",
                    [](GameObject& root) -> Component* {
                        // Two references of different component types on separate children, both
                        // given at construction.
                        return root.AddComponent<game::WorldSpriteLocalizer>(On<SpriteRenderer>(root, "Sign"),
                                                                             On<TextLabel>(root, "Words"));
                    },
                    [](Component& c) -> std::vector<const Object*> {
                        auto& l = As<game::WorldSpriteLocalizer>(c);
                        return {Target(l.mainRenderer), Target(l.mainText)};
                    },
                    nullptr});
    rows.push_back({"UISpriteLocalizer",
                    [](GameObject& root) -> Component* {
                        // Image and Button share one child, so two of the three references lead to
                        // the same object through different component types, while the text sits
                        // on another child.
                        GameObject* go = Child(root, "Button");
                        return root.AddComponent<game::UISpriteLocalizer>(go->AddComponent<Image>(), go->AddComponent<Button>(),
                                                                          On<TextLabel>(root, "Words"));
                    },
                    [](Component& c) -> std::vector<const Object*> {
                        auto& l = As<game::UISpriteLocalizer>(c);
                        return {Target(l.mainImage), Target(l.mainButton), Target(l.mainText)};
                    },
                    nullptr});
    return rows;
}

// FrameTest supplies the engine and Step, the parameter interface supplies the row through
// GetParam.
class GameClone : public FrameTest, public ::testing::WithParamInterface<CloneCase> {};

TEST_P(GameClone, ReferencesPointIntoTheClone) {
    // The template has run a frame, as scene templates have, before it is cloned.
    clonetable::RunCloneCaseSteppingBetween(GetParam(), [this] { Step(); });
}

// Makes one named test out of each row, so a failure points at the component type.
INSTANTIATE_TEST_SUITE_P(Components, GameClone, ::testing::ValuesIn(Cases()), [](const auto& info) {
    std::string n;
    // Test names may hold only letters, digits and underscores, so the rest is dropped:
    // "FadeInCanvas, ScreenOverlay" becomes FadeInCanvasScreenOverlay. Row names must still differ
    // after that. The cast is needed because isalnum is undefined for negative char values.
    for (char ch : info.param.name)
        if (std::isalnum(static_cast<unsigned char>(ch))) n += ch;
    return n;
});

// A clone starting its animation must not stop the template's.
TEST_F(FrameTest, CloningAnAnimatedSignLeavesTheTemplateAnimating) {
    GameObject* sign = GameObject::Create("Sign");
    sign->SetActive(false);  // filled in before it wakes, as a scene's sign is
    auto* loop = sign->AddComponent<game::WorldSpriteLoop>();
    loop->mainRenderers = {sign->AddComponent<SpriteRenderer>()};
    loop->sprites = {UIStyle::Circle(8), UIStyle::Circle(9)};
    loop->frameRate = 10;
    sign->SetActive(true);
    Step(0.05);
    // Has to hold before the clone is made; without a running routine the checks below would prove
    // nothing.
    ASSERT_TRUE(loop->animateRoutine.IsRunning());

    // The template is active and in the middle of its animation when it is copied, so the clone
    // meets a routine that is not its own.
    GameObject* copy = Object::Instantiate(*sign);
    Step(0.05);
    // Checked after a step, when the clone has had a frame to start its own animation; both
    // routines must now run side by side.
    EXPECT_TRUE(loop->animateRoutine.IsRunning());
    EXPECT_TRUE(copy->GetComponent<game::WorldSpriteLoop>()->animateRoutine.IsRunning());
    Object::Destroy(copy);
    // The step gives the clone's removal time to take effect, and the template's routine must
    // survive that as well.
    Step(0.05);
    EXPECT_TRUE(loop->animateRoutine.IsRunning());
}

// A clone listens to the music volume on its own: destroying it leaves the template
// listening.
TEST_F(FrameTest, DestroyingAClonedMusicSourceLeavesTheTemplateListening) {
    // The setting is static and may carry a value from an earlier test, so it is put to a known
    // one first.
    game::SettingsManager::SetMusicVolume(1.0f);
    GameObject* radio = GameObject::Create("Radio");
    auto* source = radio->AddComponent<AudioSource>();
    // The source's own volume is set before the component's first frame, since the last check
    // expects it to be scaled by the setting.
    source->volume = 0.8f;
    radio->AddComponent<game::WorldMusicSource>()->audioSource = source;
    Step();
    // Taken after a step, once the template listens. The checks compare with this number instead
    // of a fixed one, so other listeners do not disturb them.
    size_t listeners = game::SettingsManager::musicVolumeChanged.Count();

    GameObject* copy = Object::Instantiate(*radio);
    Step();
    // Exactly one more: the clone must add its own listener, and only once.
    EXPECT_EQ(game::SettingsManager::musicVolumeChanged.Count(), listeners + 1);
    Object::Destroy(copy);
    Step();
    // Back to the earlier number, so the clone removed its own listener and no other.
    EXPECT_EQ(game::SettingsManager::musicVolumeChanged.Count(), listeners);
    game::SettingsManager::SetMusicVolume(0.5f);
    // The template still hears the change: 0.8 of its own times 0.5 from the setting gives 0.4.
    EXPECT_FLOAT_EQ(source->volume, 0.4f);
    // The event is static and outlives this test, so the template is destroyed and given a step to
    // leave it.
    Object::Destroy(radio);
    Step();
}

}  // namespace
