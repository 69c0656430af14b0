// Dark mode: the shared materials and the sky switch, each kind of swapper follows every
// switch (hidden objects included), and a light interface hierarchy is fitted so that
// paper and ink trade places while accents and paint colours stay.
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/preferences.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/renderer.h"
#include "engine/ui/image.h"
#include "engine/ui/text_label.h"
#include "engine/ui/ui_style.h"
#include "game/frame/game_shaders.h"
#include "game/settings/dark_mode_activate.h"
#include "game/settings/dark_mode_image_color_swapper.h"
#include "game/settings/dark_mode_mat_color_swapper.h"
#include "game/settings/dark_mode_settings.h"
#include "game/settings/dark_mode_skinned_color_swapper.h"
#include "game/settings/dark_mode_text_color_swapper.h"
#include "game/settings/dark_mode_theme.h"
#include "game/settings/settings_manager.h"

using engine::Color;
using engine::GameObject;
using engine::UIStyle;
using game::DarkModeSettings;
using game::SettingsManager;

namespace {

// Starts and ends each test in light mode, because the settings object is shared and a mode left
// on would leak into the next test. Apply comes after the engine, the in-memory preferences and
// the shaders are in place, and runs again before the engine is destroyed.
class DarkModeTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng = std::make_unique<engine::Engine>();
        engine::PlayerPrefs::UseInMemory();
        game::RegisterGameShaders();
        DarkModeSettings::Apply(false);
    }
    void TearDown() override {
        DarkModeSettings::Apply(false);
        eng.reset();
    }
    // Makes a renderer with a material of its own, so a colour change on one cube cannot show up
    // on another by sharing. With a parent, the cube keeps its local placement and so sits at the
    // parent's origin.
    engine::MeshRenderer* Cube(const char* name, engine::Transform* parent = nullptr) {
        GameObject* go = GameObject::Create(name);
        if (parent) go->transform()->SetParent(parent, false);
        go->AddComponent<engine::MeshFilter>()->mesh = engine::Mesh::Cube();
        auto* r = go->AddComponent<engine::MeshRenderer>();
        r->SetSharedMaterial(engine::Material::Create("Custom/SimpleOutline"));
        return r;
    }
    std::unique_ptr<engine::Engine> eng;
};

// Reads whichever material the renderer holds at the moment: once a swapper has given it an
// instance, the colours come from that instance.
Color Main(engine::Renderer* r) { return r->sharedMaterial()->GetColor("_Color"); }
Color Outline(engine::Renderer* r) { return r->sharedMaterial()->GetColor("_Outline_Color"); }

}  // namespace

TEST_F(DarkModeTest, SharedMaterialsAndSkySwitchBothWaysAndLateMaterialsStartRight) {
    auto paper = engine::Material::Create("Custom/SimpleOutline");
    DarkModeSettings& dm = DarkModeSettings::Instance();
    dm.AddPaperMaterial(paper);
    bool heard = false, last = false;
    // The listener writes to locals of this test through references, so its id is kept and it is
    // removed before they go out of scope.
    auto id = dm.onDarkModeChanged.Add([&](bool d) { heard = true; last = d; });

    DarkModeSettings::Apply(true);
    EXPECT_TRUE(SettingsManager::DarkModeEnabled());
    EXPECT_TRUE(heard && last);
    EXPECT_EQ(paper->GetColor("_Color"), Color::Black());
    EXPECT_EQ(paper->GetColor("_Outline_Color"), Color::White());
    EXPECT_EQ(dm.skyboxMaterial->GetTexture("_MainTex"), dm.skyboxDarkTexture);

    // A material made while dark starts dark.
    auto late = engine::Material::Create("Custom/SimpleOutline");
    // No switch follows before the check, so AddPaperMaterial itself has to colour the material
    // for the current mode.
    dm.AddPaperMaterial(late);
    EXPECT_EQ(late->GetColor("_Color"), Color::Black());

    DarkModeSettings::Apply(false);
    EXPECT_FALSE(last);
    // Both materials are checked, the late one too: having started dark must not keep it from
    // following the way back to light.
    for (auto& m : {paper, late}) {
        EXPECT_EQ(m->GetColor("_Color"), game::DarkModeMatColorSwapper::LIGHT_MODE_COLOR);
        EXPECT_EQ(m->GetColor("_Outline_Color"), Color::Black());
    }
    EXPECT_EQ(dm.skyboxMaterial->GetTexture("_MainTex"), dm.skyboxLightTexture);
    dm.onDarkModeChanged.Remove(id);

    // Materials of a scene that has gone are dropped, not kept alive.
    std::weak_ptr<engine::Material> gone = late;
    // Gives up the test's own reference; from here only the settings object could keep the
    // material alive.
    late.reset();
    // The weak pointer is looked at after one more switch, so the settings may let go of the
    // material as late as during that switch.
    DarkModeSettings::Apply(true);
    EXPECT_TRUE(gone.expired());
}

TEST_F(DarkModeTest, TextAndImageSwappersFollowEverySwitchEvenWhileHidden) {
    GameObject* panel = GameObject::Create("Panel");
    auto* image = panel->AddComponent<engine::Image>();
    // Unlike the text swapper below, this one is given no colours, so that its defaults are
    // tested.
    auto* imageSwap = panel->AddComponent<game::DarkModeImageColorSwapper>();
    imageSwap->mainImage = engine::Ref<engine::Image>(image);
    GameObject* label = GameObject::Create("Label");
    label->transform()->SetParent(panel->transform(), false);
    auto* text = label->AddComponent<engine::TextLabel>();
    auto* textSwap = label->AddComponent<game::DarkModeTextColorSwapper>();
    textSwap->mainText = engine::Ref<engine::TextLabel>(text);
    textSwap->lightModeColor = UIStyle::INK;
    textSwap->darkModeColor = UIStyle::PAPER;
    textSwap->Follow();  // the colours were set after it woke

    EXPECT_EQ(text->color, UIStyle::INK);
    DarkModeSettings::Apply(true);
    EXPECT_EQ(text->color, UIStyle::PAPER);
    EXPECT_EQ(image->color, Color::White());  // the defaults: black in light, white in dark

    // Hiding the panel also hides the label below it. The switch to light then happens while both
    // are inactive, and the colours are read right after showing the panel, with no frame in
    // between to catch up.
    panel->SetActive(false);
    DarkModeSettings::Apply(false);
    panel->SetActive(true);
    EXPECT_EQ(text->color, UIStyle::INK);
    EXPECT_EQ(image->color, Color::Black());

    // A destroyed swapper is never called again.
    GameObject::DestroyImmediate(label);
    // The label's swapper must have stopped listening when it was destroyed, or this switch would
    // call into an object that is gone. The image still has to follow, so removing one listener
    // must not disturb another.
    DarkModeSettings::Apply(true);
    EXPECT_EQ(image->color, Color::White());
}

TEST_F(DarkModeTest, MaterialSwappersStartOnTheirFirstFrameAndChangeOnlyTheirOwnInstance) {
    // Dark mode is on before any swapper exists and no switch comes before the first frame, so
    // each swapper has to look up the mode for itself.
    SettingsManager::SetDarkModeEnabled(true);
    engine::MeshRenderer* block = Cube("Block");
    // Keeps the original material, to show later that the swapper coloured an instance and left
    // this one alone.
    auto shared = block->sharedMaterial();
    block->gameObject()->AddComponent<game::DarkModeMatColorSwapper>()->mainRenderer = engine::Ref<engine::Renderer>(block);
    engine::MeshRenderer* figure = Cube("Figure");
    // The arm has no swapper of its own: the one on the figure has to reach renderers further down
    // the hierarchy as well.
    engine::MeshRenderer* arm = Cube("Arm", figure->transform());
    figure->gameObject()->AddComponent<game::DarkModeSkinnedColorSwapper>()->mainRenderer =
        engine::Ref<engine::Renderer>(figure);

    eng->RunFrame();
    for (engine::Renderer* r : {(engine::Renderer*)block, (engine::Renderer*)figure, (engine::Renderer*)arm}) {
        EXPECT_EQ(Main(r), Color::Black()) << r->gameObject()->name;
        EXPECT_EQ(Outline(r), Color::White()) << r->gameObject()->name;
    }
    EXPECT_NE(block->sharedMaterial(), shared);  // its own instance; the asset is untouched
    EXPECT_NE(shared->GetColor("_Color"), Color::Black());

    // No frame runs after this switch, so once started the swappers must recolour during the
    // switch itself.
    DarkModeSettings::Apply(false);
    for (engine::Renderer* r : {(engine::Renderer*)block, (engine::Renderer*)figure, (engine::Renderer*)arm}) {
        EXPECT_EQ(Main(r), game::DarkModeMatColorSwapper::LIGHT_MODE_COLOR) << r->gameObject()->name;
        EXPECT_EQ(Outline(r), Color::Black()) << r->gameObject()->name;
    }
}

TEST_F(DarkModeTest, ActivateShowsEachObjectOnlyInItsModeIncludingOnesBuiltHidden) {
    struct Case {
        bool activeIfDarkMode;
        bool builtHidden;
    };
    // All four combinations: shown in light or in dark mode, and built visible or hidden.
    const Case cases[] = {{false, false}, {true, false}, {false, true}, {true, true}};
    std::vector<GameObject*> objects;
    for (const Case& c : cases) {
        GameObject* go = GameObject::Create("Switched");
        if (c.builtHidden) go->SetActive(false);
        // Attached after hiding, so in two cases the component lands on an inactive object and
        // must still hear of switches; otherwise the object could never appear in its mode.
        game::DarkModeActivate::Attach(go, c.activeIfDarkMode);
        objects.push_back(go);
    }
    // The first step applies the light mode that is already set, and must still put every object
    // right: the second object, built visible but meant for dark, goes off here and comes on in
    // the next step. Going round twice shows that hiding an object does not stop it from
    // following.
    for (bool dark : {false, true, false, true}) {
        DarkModeSettings::Apply(dark);
        for (size_t i = 0; i < objects.size(); i++)
            EXPECT_EQ(objects[i]->activeSelf(), cases[i].activeIfDarkMode == dark) << "case " << i << " dark " << dark;
    }
}

TEST_F(DarkModeTest, ThemeSwapsPaperAndInkButLeavesAccentsFieldsAndPaint) {
    GameObject* root = GameObject::Create("Panel");
    auto* paper = root->AddComponent<engine::Image>();
    paper->color = UIStyle::PAPER;
    auto child = [](engine::Transform* parent, const char* name) {
        GameObject* go = GameObject::Create(name);
        go->transform()->SetParent(parent, false);
        return go;
    };
    auto* title = child(root->transform(), "Title")->AddComponent<engine::TextLabel>();
    title->color = UIStyle::INK;
    GameObject* inkButton = child(root->transform(), "InkButton");
    auto* ink = inkButton->AddComponent<engine::Image>();
    ink->color = UIStyle::INK;
    auto* inkButtonText = child(inkButton->transform(), "Text")->AddComponent<engine::TextLabel>();
    // Light text on an ink button: when the button turns to paper the text has to turn to ink, or
    // it could no longer be read.
    inkButtonText->color = UIStyle::SURFACE;
    GameObject* accentButton = child(root->transform(), "Accent");
    auto* accent = accentButton->AddComponent<engine::Image>();
    accent->color = UIStyle::ACCENT;
    auto* accentText = child(accentButton->transform(), "Text")->AddComponent<engine::TextLabel>();
    // The same colour as the ink button's text but on an accent, which does not change, so this
    // text must stay. What lies behind a text decides, not its colour alone.
    accentText->color = UIStyle::SURFACE;
    GameObject* field = child(root->transform(), "Field");
    field->AddComponent<engine::Image>()->color = UIStyle::SURFACE;
    auto* fieldText = child(field->transform(), "Text")->AddComponent<engine::TextLabel>();
    // Ink like the title, yet it must stay ink, because it stands on a field and not on the
    // panel's paper.
    fieldText->color = UIStyle::INK;
    auto* paint = child(root->transform(), "Paint")->AddComponent<engine::Image>();
    // Plain black stands for a paint colour here and must not be taken for interface ink, which
    // turns light in dark mode.
    paint->color = Color::Black();
    root->SetActive(false);  // fitted while hidden, as the painting panel is

    // Follow gets a finished tree in its light colours, since those colours and the nesting are
    // all it has to tell paper, ink, accents and fields apart.
    game::DarkModeTheme::Follow(root->transform());
    // The switch happens while the panel is still hidden, and the colours are checked as soon as
    // it is shown, without running a frame.
    DarkModeSettings::Apply(true);
    root->SetActive(true);
    EXPECT_EQ(paper->color, UIStyle::INK);
    EXPECT_EQ(title->color, UIStyle::PAPER);
    EXPECT_EQ(ink->color, UIStyle::PAPER);
    EXPECT_EQ(inkButtonText->color, UIStyle::INK);
    EXPECT_EQ(accent->color, UIStyle::ACCENT);
    EXPECT_EQ(accentText->color, UIStyle::SURFACE);
    EXPECT_EQ(fieldText->color, UIStyle::INK);
    EXPECT_EQ(paint->color, Color::Black());

    // Going back has to restore the exact starting colours. Paper and ink trade places, so a swap
    // that worked from the current colour without knowing the mode could drift after several
    // switches.
    DarkModeSettings::Apply(false);
    EXPECT_EQ(paper->color, UIStyle::PAPER);
    EXPECT_EQ(title->color, UIStyle::INK);
    EXPECT_EQ(ink->color, UIStyle::INK);
    EXPECT_EQ(inkButtonText->color, UIStyle::SURFACE);
}
