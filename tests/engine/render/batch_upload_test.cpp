// What the device hands the driver, and what it no longer hands it twice: streamed batches
// keep their GPU buffers between frames (a batch the same as the frame before is not sent
// again, and any change to it, colour, place, quad count or order, is sent and shows on
// screen); a program stays bound across draws of one shader and is bound again for another.
#include "tests/support/render_fixture.h"

#include <functional>
#include <string>
#include <vector>

#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite_renderer.h"

using namespace engine;
using rendertest::RenderTest;

namespace {

struct Scene2 {
    SpriteRenderer* left = nullptr;
    SpriteRenderer* right = nullptr;
};

// Two sprites of different queues side by side, so each is a batch of its own.
Scene2 TwoSprites() {
    auto white = Sprite::Create(rendertest::Solid(8, 8, Color32(255, 255, 255, 255)), 8);
    Scene2 s;
    for (int i = 0; i < 2; ++i) {
        GameObject* go = GameObject::Create(i == 0 ? "Left" : "Right");
        go->transform()->SetPosition({i == 0 ? -1.0f : 1.0f, 0, 1});
        auto* sr = go->AddComponent<SpriteRenderer>();
        sr->sprite = white;
        sr->sortingOrder = i;
        (i == 0 ? s.left : s.right) = sr;
    }
    s.left->color = Color(1, 0, 0, 1);
    s.right->color = Color(0, 0, 1, 1);
    return s;
}

// The screen pixel at a world point in front of the orthographic camera below (3 units
// tall over 120 pixels, 4 over 160).
Color32 At(const Texture2D& screen, float x, float y) {
    const int px = static_cast<int>((x + 2.0f) / 4.0f * 160.0f);
    const int py = static_cast<int>((y + 1.5f) / 3.0f * 120.0f);
    return screen.GetPixel32(px, py);
}

}  // namespace

TEST_F(RenderTest, UnchangedBatchesAreNotSentAgainAndChangedOnesAre) {
    struct Case {
        std::string name;
        std::function<void(Scene2&)> change;
        Color32 leftExpected, rightExpected;
        Vector2 leftAt{-1, 0}, rightAt{1, 0};
    };
    const Color32 red(255, 0, 0, 255), blue(0, 0, 255, 255), green(0, 255, 0, 255), black(0, 0, 0, 255);
    const std::vector<Case> cases = {
        // Same size, other bytes: a check on sizes alone would draw the old colour.
        {"colour", [](Scene2& s) { s.left->color = Color(0, 1, 0, 1); }, green, blue},
        {"place", [](Scene2& s) { s.right->transform()->SetPosition({1, 1, 1}); }, red, blue, {-1, 0}, {1, 1}},
        // The first batch goes: the second is now drawn first, from the buffers the first had.
        {"first gone", [](Scene2& s) { s.left->SetEnabled(false); }, black, blue},
        {"order", [](Scene2& s) { s.left->sortingOrder = 5; }, red, blue},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine.reset();  // a fresh scene per case
        engine = std::make_unique<Engine>();
        MakeOrthoCamera({0, 0, -5}, 1.5f, Color::Black());
        Scene2 s = TwoSprites();

        auto first = DrawFrame();
        EXPECT_GT(graphics->lastFrameStats().bufferBytes, 0);
        auto again = DrawFrame();
        EXPECT_EQ(graphics->lastFrameStats().bufferBytes, 0) << "the same batches were sent again";
        EXPECT_EQ(At(*again, -1, 0), red);
        EXPECT_EQ(At(*again, 1, 0), blue);

        c.change(s);
        auto changed = DrawFrame();
        EXPECT_GT(graphics->lastFrameStats().bufferBytes, 0);
        EXPECT_EQ(At(*changed, c.leftAt.x, c.leftAt.y), c.leftExpected);
        EXPECT_EQ(At(*changed, c.rightAt.x, c.rightAt.y), c.rightExpected);
        if (c.name == "place") {
            EXPECT_EQ(At(*changed, 1, 0), black) << "the sprite's old place still drawn";
        }
    }
}

TEST_F(RenderTest, EachShaderChangeBindsItsProgramAndARunOfOneShaderBindsItOnce) {
    MakeOrthoCamera({0, 0, -5}, 1.5f, Color::Black());
    // Two opaque quads of one unlit material, then a blue sprite: were the unlit program
    // left bound for the sprite, the sprite would come out red times blue, black.
    auto unlit = std::make_shared<Material>("Unlit/Texture");
    unlit->SetColor("_Color", Color(1, 0, 0, 1));
    for (float x : {-1.5f, -0.5f}) {
        GameObject* go = GameObject::Create("Quad");
        go->transform()->SetPosition({x, 0, 2});
        go->transform()->SetLocalScale({0.8f, 0.8f, 1});
        go->AddComponent<MeshFilter>()->mesh = Mesh::Quad();
        go->AddComponent<MeshRenderer>()->SetSharedMaterial(unlit);
    }
    GameObject* sprite = GameObject::Create("Sprite");
    sprite->transform()->SetPosition({1, 0, 1});
    auto* sr = sprite->AddComponent<SpriteRenderer>();
    sr->sprite = Sprite::Create(rendertest::Solid(8, 8, Color32(255, 255, 255, 255)), 8);
    sr->color = Color(0, 0, 1, 1);

    for (int frame = 0; frame < 2; ++frame) {
        SCOPED_TRACE(frame);
        auto screen = DrawFrame();
        EXPECT_EQ(At(*screen, -1.5f, 0), Color32(255, 0, 0, 255));
        EXPECT_EQ(At(*screen, -0.5f, 0), Color32(255, 0, 0, 255));
        EXPECT_EQ(At(*screen, 1, 0), Color32(0, 0, 255, 255));
        // The quads may draw as one instanced draw (a program of its own) or two plain ones.
        EXPECT_GE(graphics->lastFrameStats().programBinds, 2);
        EXPECT_LE(graphics->lastFrameStats().programBinds, graphics->lastFrameStats().drawCalls);
    }
}
