// The game's shaders as the engine draws them once the game has registered them: golden
// images of the outlined blocks, the report dissolve and the shape fill mask (kept in
// golden/ here), the exact ends of the dissolve, and that each compiles for both GLSL
// versions.
#include "tests/support/render_fixture.h"

#include "engine/core/log.h"
#include "engine/render/graphics_context.h"
#include "engine/render/gpu_device.h"
#include "engine/render/mesh.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite_renderer.h"
#include "game/frame/game_shaders.h"

using namespace engine;

namespace {

const Color PAPER{0.9215686f, 0.9215686f, 0.9215686f, 1};

class GameShaderTest : public rendertest::RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        game::RegisterGameShaders();
    }
};

void ExpectMatchesGameGolden(const Texture2D& image, const std::string& name) {
    rendertest::ExpectMatchesGolden(image, name, 8, 0.003, "tests/game/scenes/golden");
}

GameObject* MakeMeshObject(std::shared_ptr<Mesh> mesh, std::shared_ptr<Material> mat, Vector3 pos, Vector3 scale) {
    GameObject* go = GameObject::Create("Mesh");
    go->transform()->SetPosition(pos);
    go->transform()->SetLocalScale(scale);
    go->AddComponent<MeshFilter>()->mesh = std::move(mesh);
    go->AddComponent<MeshRenderer>()->SetSharedMaterial(std::move(mat));
    return go;
}

SpriteRenderer* MakeSprite(std::shared_ptr<Sprite> sprite, Vector3 pos) {
    GameObject* go = GameObject::Create("Sprite");
    go->transform()->SetPosition(pos);
    auto* sr = go->AddComponent<SpriteRenderer>();
    sr->sprite = std::move(sprite);
    return sr;
}

// A block as the museum makes them: one cube mesh, a material per scale.
void MakeBlock(const Material& base, Vector3 pos, Vector3 scale) {
    auto mat = Material::Copy(base);
    mat->SetVector("_WorldScale", Vector4(scale, 1));
    MakeMeshObject(Mesh::Cube(), mat, pos, scale);
}

std::shared_ptr<Texture2D> Gradient(int w, int h) {
    auto t = Texture2D::Create(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            t->SetPixel32(x, y, Color32(uint8_t(255 * x / (w - 1)), uint8_t(255 * y / (h - 1)), 160, 255));
    t->Apply();
    return t;
}

}  // namespace

TEST_F(GameShaderTest, EveryGameShaderIsKnownAndCompilesForCoreAndEs) {
    const char* names[] = {"Custom/SimpleOutline", "Custom/ReportDissolve", "Custom/ShapeFillMask"};
    const Shader* before[3];
    for (int i = 0; i < 3; ++i) {
        before[i] = Shader::Find(names[i]);
        ASSERT_NE(before[i], nullptr) << names[i];
    }
    game::RegisterGameShaders();  // again: the same shaders, no warnings
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Shader::Find(names[i]), before[i]);
    for (bool gles : {false, true}) {
        std::string error;
        auto ctx = GraphicsContext::CreateSurfaceless(&error, gles);
        ASSERT_NE(ctx, nullptr) << error;
        LogCapture log;
        {
            GpuDevice device(gles);
            auto rt = RenderTexture::Create(4, 4);
            device.BindTarget(rt.get());
            device.SetView(Matrix4x4::Identity(), {});
            for (const Shader* s : before) device.DrawMesh(*Mesh::Quad(), Matrix4x4::Identity(), Material(s));
        }
        EXPECT_EQ(log.Count(LogLevel::Error), 0u) << (gles ? "GLSL ES" : "GLSL core");
        EXPECT_EQ(log.Count(LogLevel::Warning), 0u);
    }
    rendertest::SharedGraphics()->context()->MakeCurrent();
}

TEST_F(GameShaderTest, GoldenOutlinedBlocks) {
    Material base("Custom/SimpleOutline");
    base.SetFloat("_Outline_Width", 0.045f);
    base.SetColor("_Color", PAPER);
    base.SetColor("_Outline_Color", Color::Black());
    MakeBlock(base, {0, -0.6f, 2}, {6, 0.2f, 6});
    MakeBlock(base, {-1.2f, 0, 1.5f}, {1, 1, 1});
    MakeBlock(base, {0.4f, 0.5f, 2.5f}, {0.5f, 2, 0.5f});
    MakeBlock(base, {1.4f, -0.25f, 1.2f}, {1.2f, 0.5f, 0.8f});
    Camera* cam = MakeCamera({1.5f, 1.6f, -2.5f}, {0, 0, 1.5f}, Color(0.7f, 0.8f, 0.9f, 1));
    cam->fieldOfView = 55;
    ExpectMatchesGameGolden(*DrawFrame(), "outlined_blocks");
}

TEST_F(GameShaderTest, GoldenOutlineWidthIsInWorldUnitsWhateverTheScale) {
    // Two blocks of different scale seen face on: their outlines must be equally thick.
    Material base("Custom/SimpleOutline");
    base.SetFloat("_Outline_Width", 0.1f);
    base.SetColor("_Color", Color::White());
    MakeBlock(base, {-1, 0, 0}, {1, 1, 1});
    MakeBlock(base, {1, 0, 0}, {2, 3, 1});
    MakeOrthoCamera({0, 0, -5}, 2, Color(0.5f, 0.5f, 0.5f, 1));
    auto shot = DrawFrame();
    // 30 pixels per unit: a 0.1 outline is 3 pixels. Count dark pixels along a row through
    // the left block's middle, inward from its left edge, and the same for the right block.
    auto darkRun = [&](int x, int y) {
        int n = 0;
        while (x < WIDTH && shot->GetPixel32(x, y).r < 128) ++n, ++x;
        return n;
    };
    int leftEdge = 80 - 45, rightEdge = 80;  // block edges at x = -1.5 and 0 world units
    int a = darkRun(leftEdge, 60), b = darkRun(rightEdge, 60);
    EXPECT_GE(a, 2);
    EXPECT_LE(a, 4);
    EXPECT_NEAR(a, b, 1);
    ExpectMatchesGameGolden(*shot, "outline_scale");
}

TEST_F(GameShaderTest, GoldenReportDissolve) {
    auto top = Gradient(64, 64);
    auto under = rendertest::Checker(64, 8, {30, 30, 30, 255}, {240, 200, 60, 255});
    auto sprite = Sprite::Create(top, 64);
    const float amounts[3] = {-1, 0.1f, 1};
    std::shared_ptr<Material> mats[3];
    for (int i = 0; i < 3; ++i) {
        auto* sr = MakeSprite(sprite, {-1.3f + 1.3f * i, 0, 0});
        mats[i] = Material::Create("Custom/ReportDissolve");
        mats[i]->SetTexture("_UnderTex", under);
        mats[i]->SetFloat("_DissolveAmount", amounts[i]);
        sr->SetSharedMaterial(mats[i]);
    }
    MakeOrthoCamera({0, 0, -5}, 1.5f, Color::Black());
    auto shot = DrawFrame();
    ExpectMatchesGameGolden(*shot, "report_dissolve");

    // The ends are exact: -1 is the painting alone, 1 the image beneath alone.
    Camera* cam = Camera::main();
    auto rt = RenderTexture::Create(64, 64);
    cam->targetTexture = rt;
    cam->orthographicSize = 0.5f;
    for (int end : {0, 2}) {
        cam->transform()->SetPosition({-1.3f + 1.3f * end, 0, -5});
        cam->Render();
        auto back = rt->ReadToTexture2D();
        const Texture2D& expected = end == 0 ? *top : *under;
        int worst = 0;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) {
                Color32 a = back->GetPixel32(x, y), b = expected.GetPixel32(x, y);
                worst = std::max({worst, std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
            }
        EXPECT_LE(worst, 2) << "dissolve amount " << amounts[end];
    }
}

TEST_F(GameShaderTest, GoldenShapeFillMask) {
    auto pattern = rendertest::Checker(64, 16, {0, 0, 0, 0}, {0, 0, 0, 255});  // ink on alternate squares
    pattern->filterMode = FilterMode::Point;
    const Color fill{0.9f, 0.3f, 0.1f, 1};
    for (int i = 0; i < 3; ++i) {
        auto mat = Material::Create("Custom/ShapeFillMask");
        mat->SetColor("_Color", fill);
        if (i > 0) mat->SetTexture("_MainTex", pattern);
        mat->SetFloat("_Invert", i == 2 ? 1.0f : 0.0f);
        MakeMeshObject(Mesh::Quad(), mat, {-1.3f + 1.3f * i, 0, 0}, {1.2f, 1.2f, 1});
    }
    MakeOrthoCamera({0, 0, -5}, 1.5f, Color::White());
    auto shot = DrawFrame();
    // 40 pixels per unit. Middle quad: lower-left cell of the pattern is a gap, the next one ink; inverted on the right.
    auto isInk = [&](float wx, float wy) {
        Color32 c = shot->GetPixel32(int(80 + wx * 40), int(60 + wy * 40));
        return std::abs(c.r - 230) <= 1 && std::abs(c.g - 77) <= 1 && std::abs(c.b - 26) <= 1;
    };
    EXPECT_TRUE(isInk(-1.3f, 0));
    EXPECT_FALSE(isInk(-0.5f, -0.5f));
    EXPECT_TRUE(isInk(-0.5f + 0.3f, -0.5f));
    EXPECT_TRUE(isInk(0.8f, -0.5f));
    EXPECT_FALSE(isInk(0.8f + 0.3f, -0.5f));
    ExpectMatchesGameGolden(*shot, "shape_fill_mask");
}
