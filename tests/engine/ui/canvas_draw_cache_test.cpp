// A world canvas keeps the list it built while nothing in its tree changes, and builds
// again after any change that alters what it draws: each change below must give the list a
// fresh layout and build would give, in the frame it is made.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "tests/engine/ui/ui_fixture.h"

#include "engine/render/sprite.h"
#include "engine/render/texture.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/text_label.h"

using namespace engine;

namespace {

const Vector2 CENTRE{0.5f, 0.5f};

// What a fresh layout and build of the canvas gives, compared vertex by vertex.
void ExpectSameAsFresh(Canvas& canvas, const UIDrawList& prepared, const std::string& change) {
    // Lays the canvas out and builds straight from it, into an object of its own, so the prepared
    // list, which is held by reference, is compared with a separate result. Neither of these two
    // calls raises rebuildCount: callers that prepare again afterwards still expect their earlier
    // count.
    canvas.UpdateLayout();
    const UIDrawList fresh = canvas.BuildDrawList();
    // The loop below indexes both lists by the fresh list's size, so a mismatch has to stop here.
    // ASSERT returns from this helper alone; the calling test carries on after it.
    ASSERT_EQ(prepared.batches.size(), fresh.batches.size()) << change;
    for (size_t b = 0; b < fresh.batches.size(); ++b) {
        const UIDrawBatch& x = prepared.batches[b];
        const UIDrawBatch& y = fresh.batches[b];
        EXPECT_EQ(x.texture, y.texture) << change;
        ASSERT_EQ(x.vertices.size(), y.vertices.size()) << change;
        for (size_t v = 0; v < y.vertices.size(); ++v) {
            EXPECT_EQ(x.vertices[v].position, y.vertices[v].position) << change << ", vertex " << v;
            EXPECT_EQ(x.vertices[v].color, y.vertices[v].color) << change << ", vertex " << v;
            EXPECT_EQ(x.vertices[v].uv, y.vertices[v].uv) << change << ", vertex " << v;
        }
    }
    // The sixteen values of the canvas's own matrix are compared exactly. They sit beside the
    // batches in the list, so a kept list can follow a moved canvas without a change to its
    // vertices.
    for (int i = 0; i < 16; ++i) EXPECT_EQ(prepared.rootToWorld.Data()[i], fresh.rootToWorld.Data()[i]) << change;
}

// Gives each test a new small tree: a world canvas holding one panel, with two labels as the
// panel's children. The tests reach into it through the raw pointers below, so a test that
// destroys an element must not use its pointer again.
class CanvasDrawCacheTest : public uitest::UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        world = UIFactory::CreateWorldCanvas("Plaque", {400, 200}, 0.01f);
        panel = UIFactory::CreatePanel(world->transform(), "Panel", CENTRE, {0, 0}, {380, 180}, UIStyle::PAPER);
        title = UIFactory::CreateText(panel->transform(), "Title", "Sunset", CENTRE, {0, 40}, {360, 60}, 36,
                                      TextAlignment::MiddleCenter);
        rank = UIFactory::CreateText(panel->transform(), "Rank", "#1", CENTRE, {0, -40}, {360, 60}, 28,
                                     TextAlignment::MiddleCenter);
    }
    // Prepares one frame of a sixtieth of a second. The result is a reference to what the canvas
    // returns, not a copy, so read it before relying on another Prepare.
    const UIDrawList& Prepare() { return world->PrepareDrawList(1.0f / 60); }

    Canvas* world = nullptr;
    Image* panel = nullptr;
    TextLabel* title = nullptr;
    TextLabel* rank = nullptr;
};

TEST_F(CanvasDrawCacheTest, AnUnchangedTreeIsBuiltOnceAndMovingTheCanvasOnlyMovesItsList) {
    Prepare();
    // Both counts are read after a first Prepare, so the build and layout that any new tree needs
    // are not held against the three unchanged frames that follow.
    const int built = world->rebuildCount();
    const int layouts = title->layoutCount();
    for (int i = 0; i < 3; ++i) Prepare();
    EXPECT_EQ(world->rebuildCount(), built);
    EXPECT_EQ(title->layoutCount(), layouts);
    world->transform()->SetPosition({5, 1, -2});
    world->transform()->SetRotation(Quaternion::Euler(0, 90, 0));
    const UIDrawList& moved = Prepare();
    EXPECT_EQ(world->rebuildCount(), built);
    ExpectSameAsFresh(*world, moved, "canvas moved");
    // The box is in the canvas's own units, unaffected by its placing. The canvas is now turned by
    // 90 degrees and was made with a scale of 0.01, yet the width must still be at least the
    // panel's 380.
    Vector3 lo, hi;
    ASSERT_TRUE(world->PreparedLocalBox(lo, hi));
    EXPECT_GE(hi.x - lo.x, 380);  // the panel, its shadow included
}

// Applies the changes one after another to the same tree, expecting one build for each and none
// for the quiet frame after it. Since nothing is undone, each row starts from what the rows before
// it left.
TEST_F(CanvasDrawCacheTest, EveryChangeToWhatTheTreeDrawsBuildsItAgain) {
    auto red = Sprite::Create(Texture2D::Create(8, 8), 100);
    struct Case {
        const char* change;
        std::function<void()> apply;
    };
    // Order matters: enabling follows disabling, the group's alpha is changed after the group is
    // added, Badge is removed after it is added, and rank is not used once it is destroyed. The
    // override sprite is the same one the row before put in sprite, and a build is still expected,
    // so the count goes by the field that changed. The image type row flips whatever type is set,
    // so it is a change either way.
    const std::vector<Case> cases = {
        {"text changed", [&] { title->SetText("Sunrise"); }},
        {"font size", [&] { rank->fontSize = 40; }},
        {"alignment", [&] { rank->alignment = TextAlignment::UpperLeft; }},
        {"label colour", [&] { title->color = Color(1, 0, 0, 1); }},
        {"rect moved", [&] { title->rectTransform()->anchoredPosition = {10, 30}; }},
        {"rect resized", [&] { panel->rectTransform()->sizeDelta = {300, 150}; }},
        {"pivot", [&] { rank->rectTransform()->pivot = {0, 0}; }},
        {"element turned", [&] { title->transform()->SetLocalRotation(Quaternion::Euler(0, 0, 10)); }},
        {"element scaled", [&] { rank->transform()->SetLocalScale({2, 2, 1}); }},
        {"object disabled", [&] { rank->gameObject()->SetActive(false); }},
        {"object enabled again", [&] { rank->gameObject()->SetActive(true); }},
        {"graphic disabled", [&] { title->SetEnabled(false); }},
        {"graphic enabled again", [&] { title->SetEnabled(true); }},
        {"image sprite", [&] { panel->sprite = red; }},
        {"image override sprite", [&] { panel->overrideSprite = red; }},
        {"image type", [&] { panel->type = panel->type == ImageType::Simple ? ImageType::Sliced : ImageType::Simple; }},
        {"image colour", [&] { panel->color = Color(0, 0, 1, 0.5f); }},
        {"tint", [&] { panel->tint = Color(0.5f, 0.5f, 0.5f, 1); }},
        {"group alpha", [&] { world->gameObject()->AddComponent<CanvasGroup>()->alpha = 0.5f; }},
        {"group alpha changed", [&] { world->gameObject()->GetComponent<CanvasGroup>()->alpha = 0.25f; }},
        {"child added", [&] { UIFactory::CreatePanel(panel->transform(), "Badge", CENTRE, {150, 60}, {40, 40}, Color(1, 0.5f, 0, 1)); }},
        {"child removed", [&] { Object::DestroyImmediate(panel->transform()->Find("Badge")->gameObject()); }},
        {"children reordered", [&] { rank->transform()->SetAsFirstSibling(); }},
        {"component removed", [&] { Object::Destroy(rank); }},
        {"layout group added", [&] {
             // Two changes fall in the same frame here, the label switched off and the group
             // added, and together they must cost one build, as the count is read only around the
             // Prepare.
             title->gameObject()->SetActive(false);
             panel->gameObject()->AddComponent<VerticalLayoutGroup>()->spacing = 4;
         }},
        {"layout spacing", [&] { panel->gameObject()->GetComponent<VerticalLayoutGroup>()->spacing = 30; }},
    };
    // Takes the first build out of the way, so the first row counts only its own.
    Prepare();
    for (const Case& c : cases) {
        const int built = world->rebuildCount();
        c.apply();
        const UIDrawList& list = Prepare();
        EXPECT_EQ(world->rebuildCount(), built + 1) << c.change;
        ExpectSameAsFresh(*world, list, c.change);
        // Nothing changed since the last Prepare, so the count must stay. A change that was
        // noticed but not marked as handled would build again here.
        Prepare();
        EXPECT_EQ(world->rebuildCount(), built + 1) << c.change << ": settled again";
    }
}

TEST_F(CanvasDrawCacheTest, EditedLabelVerticesAndRunningFadesShowEveryFrame) {
    Prepare();
    int built = world->rebuildCount();
    // A reveal rewrites glyph colours in place each frame.
    TextInfo& info = title->textInfo();
    // Writes straight into the label's mesh data without going through a setter on the label. The
    // next Prepare must still notice it and build.
    info.meshInfo[0].colors32[0] = Color32(0, 0, 0, 0);
    ExpectSameAsFresh(*world, Prepare(), "vertex edit");
    EXPECT_EQ(world->rebuildCount(), built + 1);
    // A tint fade moves every frame until it ends.
    panel->CrossFadeColor(Color(0.2f, 0.2f, 0.2f, 1), 0.1f);
    // Three frames of 1/60 s make 0.05 s, half of the 0.1 s fade, so the fade is still running in
    // each of them. More than about five frames would run past its end and the expected builds
    // would stop.
    for (int i = 0; i < 3; ++i) {
        built = world->rebuildCount();
        const UIDrawList& list = Prepare();
        EXPECT_EQ(world->rebuildCount(), built + 1) << "fade frame " << i;
        ExpectSameAsFresh(*world, list, "fade frame");
    }
}

// A graphic drawing from a value the canvas cannot see.
class Gauge : public Clonable<Gauge, Graphic> {
public:
    // Static, so changing it touches no field of any Gauge component, and there is nothing on the
    // element to compare with an earlier frame.
    static inline float level = 10;
    void PopulateMesh(UIMeshBuilder& builder) override {
        // One quad, 10 wide and level high, its corners going up the left side and down the right.
        // Raising level from 10 to 50 moves the two top corners, which the vertex comparison would
        // catch in a stale list.
        const Vector3 c[4] = {{0, 0, 0}, {0, level, 0}, {10, level, 0}, {10, 0, 0}};
        const Vector2 uv[4] = {};
        const Color32 col[4] = {Color32(255, 0, 0, 255), Color32(255, 0, 0, 255), Color32(255, 0, 0, 255),
                                Color32(255, 0, 0, 255)};
        builder.AddQuad(c, uv, col);
    }
};

TEST_F(CanvasDrawCacheTest, ATreeWithAGraphicThatCannotTellBuildsEveryFrame) {
    GameObject* go = GameObject::Create("Gauge", panel->transform());
    go->AddComponent<RectTransform>();
    go->AddComponent<Gauge>();
    Prepare();
    const int built = world->rebuildCount();
    Gauge::level = 50;
    ExpectSameAsFresh(*world, Prepare(), "gauge level");
    Prepare();
    // Two Prepare calls give two builds, although level did not change between them: having a
    // Gauge in the tree is enough to build every frame.
    EXPECT_EQ(world->rebuildCount(), built + 2);
}

// Uses the fixture's own canvas rather than the plaque. Nothing changes between the two calls and
// the time step is zero, yet the second one must build as well.
TEST_F(CanvasDrawCacheTest, ScreenCanvasesBuildEveryFrame) {
    UIFactory::CreateText(canvas->transform(), "Hint", "Press E", CENTRE, {0, 0}, {300, 60}, 28, TextAlignment::MiddleCenter);
    canvas->PrepareDrawList(0);
    const int built = canvas->rebuildCount();
    canvas->PrepareDrawList(0);
    EXPECT_EQ(canvas->rebuildCount(), built + 1);
}

}  // namespace

namespace {

bool IsRoot(Canvas* c) {
    const auto roots = Canvas::ActiveCanvases();
    // Both iterators come from the one local list, which find needs.
    return std::find(roots.begin(), roots.end(), c) != roots.end();
}

// Follows one canvas through changes to what stands above it. Each answer must be right directly
// after the change, with no frame prepared in between.
TEST_F(CanvasDrawCacheTest, ACanvasUnderAnotherDrawsAsPartOfItUntilItsPlaceChanges) {
    GameObject* holder = GameObject::Create("Holder");
    Canvas* label = UIFactory::CreateWorldCanvas("Label", {100, 40}, 0.01f);
    label->transform()->SetParent(holder->transform(), false);
    EXPECT_TRUE(IsRoot(label));
    // Asked twice with no change between, so a repeated question must give the same answer as the
    // first.
    EXPECT_TRUE(IsRoot(label));
    // A canvas comes to an object above it.
    holder->AddComponent<Canvas>()->renderMode = RenderMode::WorldSpace;
    EXPECT_FALSE(IsRoot(label));
    EXPECT_FALSE(IsRoot(label));
    // Moved out from under it, it is a root again; moved under the plaque, part of that.
    label->transform()->SetParent(nullptr, false);
    EXPECT_TRUE(IsRoot(label));
    label->transform()->SetParent(panel->transform(), false);
    EXPECT_FALSE(IsRoot(label));
    // The canvas above goes away.
    label->transform()->SetParent(holder->transform(), false);
    // Removes just the canvas component and leaves the holder in place, so label's parent stays
    // the same and only the loss of the canvas above can make it a root again. The removal has to
    // be immediate because the next line checks it.
    Object::DestroyImmediate(holder->GetComponent<Canvas>());
    EXPECT_TRUE(IsRoot(label));
}

}  // namespace

TEST_F(CanvasDrawCacheTest, GroupsAboveTheCanvasFadeItAsTheyChange) {
    // The plaque hangs on a mount in a room; groups on either fade it.
    GameObject* room = GameObject::Create("Room");
    GameObject* mount = GameObject::Create("Mount", room->transform());
    GameObject* otherRoom = GameObject::Create("Other room");
    // This group is in place before the first Prepare, while the plaque hangs elsewhere. The later
    // row that moves the plaque here therefore changes its fade by the move alone.
    otherRoom->AddComponent<CanvasGroup>()->alpha = 0.3f;
    world->transform()->SetParent(mount->transform(), false);
    struct Case {
        const char* change;
        std::function<void()> apply;
    };
    // These rows also build on one another. The room gets two groups, and GetComponent is used to
    // reach the first, so removing that one leaves the second, with alpha 0.5, still there.
    const std::vector<Case> cases = {
        {"group added two levels up", [&] { room->AddComponent<CanvasGroup>()->alpha = 0.5f; }},
        {"its alpha changed", [&] { room->GetComponent<CanvasGroup>()->alpha = 0.75f; }},
        {"a second group on the same object", [&] { room->AddComponent<CanvasGroup>()->alpha = 0.5f; }},
        {"a nearer group ignoring its parents", [&] {
             auto* g = mount->AddComponent<CanvasGroup>();
             g->alpha = 0.9f;
             g->ignoreParentGroups = true;
         }},
        {"it stops ignoring them", [&] { mount->GetComponent<CanvasGroup>()->ignoreParentGroups = false; }},
        {"the nearer group disabled", [&] { mount->GetComponent<CanvasGroup>()->SetEnabled(false); }},
        {"the room's first group removed", [&] { Object::DestroyImmediate(room->GetComponent<CanvasGroup>()); }},
        {"the canvas moved to another room", [&] { world->transform()->SetParent(otherRoom->transform(), false); }},
        {"and back under the mount", [&] { world->transform()->SetParent(mount->transform(), false); }},
    };
    Prepare();
    for (const Case& c : cases) {
        const int built = world->rebuildCount();
        // The effective alpha is read on both sides of the change. A row that left it as it was
        // would make the build count below meaningless, so the test stops there instead of going
        // on.
        const float before = CanvasGroup::EffectAt(world->gameObject()).alpha;
        c.apply();
        ASSERT_NE(CanvasGroup::EffectAt(world->gameObject()).alpha, before) << c.change << " must fade differently";
        const UIDrawList& list = Prepare();
        EXPECT_EQ(world->rebuildCount(), built + 1) << c.change;
        ExpectSameAsFresh(*world, list, c.change);
        Prepare();
        EXPECT_EQ(world->rebuildCount(), built + 1) << c.change << ": settled again";
    }
}
