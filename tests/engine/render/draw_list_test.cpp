// Draw lists painting into render textures: every blend against its formula and in a
// golden image, batching into few draws, pixel and normalised spaces, clipping, a
// registered shader used by a draw, and that nothing happens without graphics.
#include "tests/support/render_fixture.h"

#include <cmath>

#include "engine/core/log.h"
#include "engine/render/draw_list.h"
#include "engine/render/gpu_device.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/render_texture.h"
#include "engine/render/shader.h"
#include "engine/render/texture_transfer.h"

using namespace engine;
using rendertest::RenderTest;

namespace {

// A round brush tip: opaque in the middle, fading to nothing at the rim.
std::shared_ptr<Texture2D> SoftTip(int size) {
    auto t = Texture2D::Create(size, size);
    const float r = size * 0.5f;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            float d = std::hypot(x + 0.5f - r, y + 0.5f - r) / r;
            float a = std::clamp(1.5f - 1.5f * d, 0.0f, 1.0f);
            t->SetPixel32(x, y, Color32(255, 255, 255, static_cast<uint8_t>(255 * a)));
        }
    t->Apply();
    return t;
}

std::shared_ptr<Texture2D> Background(int w, int h) {
    auto t = Texture2D::Create(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Opaque above the middle, half transparent below, to show what blends do to alpha.
            uint8_t a = y >= h / 2 ? 255 : 128;
            t->SetPixel32(x, y, Color32(uint8_t(40 + 200 * x / (w - 1)), uint8_t(60 + 150 * y / (h - 1)), 170, a));
        }
    t->Apply();
    return t;
}

struct Rgba {
    float r, g, b, a;
};
Rgba ToRgba(Color32 c) { return {c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f}; }

// What each blend is documented to give, computed here from the formulas.
Rgba Expected(DrawBlend blend, Rgba c, Rgba d) {
    auto mix = [](float s, float t, float a) { return s * a + t * (1 - a); };
    const float a = c.a;
    switch (blend) {
        case DrawBlend::Alpha: return {mix(c.r, d.r, a), mix(c.g, d.g, a), mix(c.b, d.b, a), a + d.a * (1 - a)};
        case DrawBlend::Premultiplied:
            return {c.r + d.r * (1 - a), c.g + d.g * (1 - a), c.b + d.b * (1 - a), a + d.a * (1 - a)};
        case DrawBlend::Multiply:
            return {d.r * (1 - a + c.r * a), d.g * (1 - a + c.g * a), d.b * (1 - a + c.b * a), d.a};
        case DrawBlend::Add:
            return {std::min(1.0f, d.r + c.r * a), std::min(1.0f, d.g + c.g * a), std::min(1.0f, d.b + c.b * a),
                    std::min(1.0f, d.a + a)};
        case DrawBlend::Erase: return {d.r, d.g, d.b, d.a * (1 - a)};
        case DrawBlend::Replace: return c;
    }
    return {};
}

const char* BlendName(DrawBlend b) {
    switch (b) {
        case DrawBlend::Alpha: return "Alpha";
        case DrawBlend::Premultiplied: return "Premultiplied";
        case DrawBlend::Multiply: return "Multiply";
        case DrawBlend::Add: return "Add";
        case DrawBlend::Erase: return "Erase";
        case DrawBlend::Replace: return "Replace";
    }
    return "?";
}

constexpr DrawBlend ALL_BLENDS[] = {DrawBlend::Alpha, DrawBlend::Premultiplied, DrawBlend::Multiply,
                                    DrawBlend::Add,   DrawBlend::Erase,         DrawBlend::Replace};

}  // namespace

TEST_F(RenderTest, DrawListBlendsFollowTheirFormulas) {
    struct Case {
        Color32 dst, src;
    };
    // Half-covering and fully covering sources over opaque and half-transparent targets.
    const Case cases[] = {{{200, 100, 50, 200}, {50, 150, 250, 128}},
                          {{30, 220, 120, 255}, {240, 40, 90, 255}},
                          {{120, 120, 120, 90}, {60, 30, 200, 64}}};
    for (const Case& k : cases) {
        const int n = static_cast<int>(std::size(ALL_BLENDS));
        auto rt = RenderTexture::Create(n, 1, 0);
        DrawList list;
        for (int i = 0; i < n; ++i) {
            list.SetBlend(ALL_BLENDS[i]);
            Color32 src = k.src;
            if (ALL_BLENDS[i] == DrawBlend::Premultiplied)
                src = Color32(uint8_t(std::lround(src.r * src.a / 255.0)), uint8_t(std::lround(src.g * src.a / 255.0)),
                              uint8_t(std::lround(src.b * src.a / 255.0)), src.a);
            list.AddRect(Rect(static_cast<float>(i), 0, 1, 1), src);
        }
        const Color32 d = k.dst;
        list.Submit(*rt, Color(d.r / 255.0f, d.g / 255.0f, d.b / 255.0f, d.a / 255.0f));
        auto shot = rt->ReadToTexture2D();
        for (int i = 0; i < n; ++i) {
            Color32 src = k.src;
            Rgba c = ToRgba(src);
            if (ALL_BLENDS[i] == DrawBlend::Premultiplied) c = {c.r * c.a, c.g * c.a, c.b * c.a, c.a};
            Rgba want = Expected(ALL_BLENDS[i], c, ToRgba(d));
            Rgba got = ToRgba(shot->GetPixel32(i, 0));
            const float tol = 3.0f / 255.0f;
            EXPECT_NEAR(got.r, want.r, tol) << BlendName(ALL_BLENDS[i]);
            EXPECT_NEAR(got.g, want.g, tol) << BlendName(ALL_BLENDS[i]);
            EXPECT_NEAR(got.b, want.b, tol) << BlendName(ALL_BLENDS[i]);
            EXPECT_NEAR(got.a, want.a, tol) << BlendName(ALL_BLENDS[i]);
        }
    }
}

TEST_F(RenderTest, GoldenDrawListBlendsOverABackground) {
    const int columns = static_cast<int>(std::size(ALL_BLENDS));
    auto rt = RenderTexture::Create(columns * 32, 96, 0);
    auto bg = Background(rt->width(), rt->height());
    auto tip = SoftTip(32);
    DrawList list;
    list.SetBlend(DrawBlend::Replace);
    list.SetSpace(DrawSpace::Normalized);  // the background fills the target whatever its size
    list.AddRect(Rect(0, 0, 1, 1), {255, 255, 255, 255}, bg.get());
    list.SetSpace(DrawSpace::Pixels);
    for (int i = 0; i < columns; ++i) {
        const float x = i * 32.0f;
        list.SetBlend(ALL_BLENDS[i]);
        const bool premul = ALL_BLENDS[i] == DrawBlend::Premultiplied;
        // Untextured: a half-covering orange bar across the opaque and the transparent half.
        list.AddRect(Rect(x + 4, 8, 10, 80), premul ? Color32(128, 64, 16, 160) : Color32(230, 120, 30, 160));
        // Textured: soft dabs (the tip is straight alpha; premultiplied wants a premultiplied tip,
        // so there it shows how a straight tip brightens the rim).
        list.AddDab({x + 23, 70}, 18, 0, {40, 90, 230, 255}, tip.get());
        list.AddDab({x + 23, 26}, 18, 30, {250, 250, 60, 255}, tip.get());
    }
    DrawListStats stats = list.Submit(*rt);
    EXPECT_LE(stats.drawCalls, 1 + columns);
    auto shot = rt->ReadToTexture2D();
    // Spot checks the formulas imply: erase clears the bar's alpha to 95/255 of what was there,
    // and replace leaves exactly the bar's colour.
    EXPECT_NEAR(shot->GetPixel32(4 * 32 + 8, 80).a, 255 - 160, 3);
    EXPECT_EQ(shot->GetPixel32(5 * 32 + 8, 20), Color32(230, 120, 30, 160));
    rendertest::ExpectMatchesGolden(*shot, "draw_list_blends");
}

TEST_F(RenderTest, DrawListMergesDrawsUntilTheStateChanges) {
    auto rt = RenderTexture::Create(64, 64, 0);
    std::shared_ptr<Texture2D> tips[3] = {SoftTip(8), SoftTip(16), rendertest::Solid(4, 4, {255, 255, 255, 255})};
    DrawList list;
    for (int i = 0; i < 300; ++i) list.AddDab({float(i % 64), float(i / 5)}, 6, float(i), {200, 30, 30, 255}, tips[i % 3].get());
    list.AddRect(Rect(0, 0, 4, 4), {0, 0, 0, 255});  // untextured joins the same draw
    EXPECT_EQ(list.drawCount(), 301u);
    DrawListStats one = list.Submit(*rt);
    EXPECT_EQ(one.drawCalls, 1);
    EXPECT_EQ(one.triangles, 602);

    // Each change of blend or clip starts a new draw; going back to an earlier state does too.
    list.Clear();
    const DrawBlend order[] = {DrawBlend::Alpha, DrawBlend::Erase, DrawBlend::Alpha, DrawBlend::Add};
    for (DrawBlend b : order) {
        list.SetBlend(b);
        list.AddDab({10, 10}, 4, 0, {255, 255, 255, 255}, tips[0].get());
        list.AddDab({20, 10}, 4, 0, {255, 255, 255, 255}, tips[1].get());
    }
    list.SetClipRect(RectInt{0, 0, 8, 8});
    list.AddDab({10, 10}, 4, 0, {255, 255, 255, 255}, tips[0].get());
    EXPECT_EQ(list.Submit(*rt).drawCalls, 5);
}

TEST_F(RenderTest, DrawListPlacesGeometryInPixelsOrNormalisedAndClips) {
    auto rt = RenderTexture::Create(40, 20, 0);
    DrawList list;
    list.SetBlend(DrawBlend::Replace);
    list.SetSpace(DrawSpace::Normalized);
    list.AddRect(Rect(0.5f, 0, 0.5f, 1), {255, 0, 0, 255});  // the right half
    list.SetSpace(DrawSpace::Pixels);
    list.AddRect(Rect(0, 0, 10, 10), {0, 255, 0, 255});  // the lower-left 10 × 10 pixels
    list.SetClipRect(RectInt{30, 0, 10, 5});
    list.AddRect(Rect(0, 0, 40, 20), {0, 0, 255, 255});  // only inside the clip
    const std::vector<uint32_t> badIndices = {0, 1, 7};
    const DrawListVertex tri[3] = {{{0, 0}, {}, {}}, {{1, 1}, {}, {}}, {{2, 0}, {}, {}}};
    list.AddTriangles(tri, badIndices);  // refers past its vertices: dropped
    EXPECT_EQ(list.drawCount(), 3u);
    list.Submit(*rt, Color(0, 0, 0, 0));
    auto shot = rt->ReadToTexture2D();
    EXPECT_EQ(shot->GetPixel32(5, 5), Color32(0, 255, 0, 255));
    EXPECT_EQ(shot->GetPixel32(5, 15), Color32(0, 0, 0, 0));
    EXPECT_EQ(shot->GetPixel32(15, 5), Color32(0, 0, 0, 0));
    EXPECT_EQ(shot->GetPixel32(25, 10), Color32(255, 0, 0, 255));
    EXPECT_EQ(shot->GetPixel32(35, 2), Color32(0, 0, 255, 255));
    EXPECT_EQ(shot->GetPixel32(35, 10), Color32(255, 0, 0, 255));
}

TEST_F(RenderTest, DrawListLeavesTheFrameAsItWas) {
    // A submit between camera setup and the frame must not leave its target bound.
    MakeCamera({0, 0, -5}, {0, 0, 0}, Color::Blue());
    auto rt = RenderTexture::Create(16, 16, 0);
    DrawList list;
    list.AddRect(Rect(0, 0, 16, 16), {255, 0, 0, 255});
    graphics->Render();
    list.Submit(*rt);
    auto shot = graphics->CaptureScreen();
    EXPECT_EQ(shot->GetPixel32(WIDTH / 2, HEIGHT / 2), Color32(0, 0, 255, 255));
    EXPECT_EQ(rt->ReadToTexture2D()->GetPixel32(8, 8), Color32(255, 0, 0, 255));
    EXPECT_EQ(DrawFrame()->GetPixel32(WIDTH / 2, HEIGHT / 2), Color32(0, 0, 255, 255));
}

namespace {

// Red where u < 0.5, and _Level in blue; the vertex colour's alpha scales it all.
Shader::Definition SplitShader() {
    Shader::Definition d;
    d.name = "Test/Split";
    d.properties = {{"_MainTex", ShaderPropertyType::Texture, {1, 1, 1, 1}},
                    {"_Level", ShaderPropertyType::Float, {0.5f, 0, 0, 0}}};
    d.fragmentSource = R"(
in vec2 v_UV;
in vec4 v_Color;
in vec3 v_Local;
in vec3 v_Normal;
void main() {
    float red = v_UV.x < 0.5 ? 1.0 : 0.0;
    float tex = _MainTex_Present > 0.5 ? texture(_MainTex, v_UV).g : 0.0;
    o_Color = vec4(red, tex, _Level, 1.0) * v_Color.a;
}
)";
    d.cull = CullMode::Off;
    return d;
}

}  // namespace

TEST_F(RenderTest, RegisteredShaderDrawsThroughADrawList) {
    const Shader* split = Shader::Register(SplitShader());
    ASSERT_NE(split, nullptr);
    EXPECT_EQ(Shader::Find("Test/Split"), split);
    EXPECT_EQ(Shader::Register(SplitShader()), split);  // start-up may run more than once
    Material mat("Test/Split");
    EXPECT_EQ(mat.shader(), split);
    mat.SetFloat("_Level", 1.0f);

    auto rt = RenderTexture::Create(20, 10, 0);
    auto green = rendertest::Solid(2, 2, {0, 255, 0, 255});
    DrawList list;
    list.SetBlend(DrawBlend::Replace);
    list.SetMaterial(&mat);
    list.AddRect(Rect(0, 0, 10, 10), {255, 255, 255, 255});
    list.AddRect(Rect(10, 0, 10, 10), {255, 255, 255, 255}, green.get());
    EXPECT_EQ(list.Submit(*rt).drawCalls, 2);  // one texture per draw for an unslotted shader
    auto shot = rt->ReadToTexture2D();
    EXPECT_EQ(shot->GetPixel32(2, 5), Color32(255, 0, 255, 255));
    EXPECT_EQ(shot->GetPixel32(8, 5), Color32(0, 0, 255, 255));
    EXPECT_EQ(shot->GetPixel32(12, 5), Color32(255, 255, 255, 255));
    EXPECT_EQ(shot->GetPixel32(18, 5), Color32(0, 255, 255, 255));

    // It compiles for both GLSL versions, like the built-ins.
    for (bool gles : {false, true}) {
        std::string error;
        auto ctx = GraphicsContext::CreateSurfaceless(&error, gles);
        ASSERT_NE(ctx, nullptr) << error;
        LogCapture log;
        {
            GpuDevice device(gles);
            auto target = RenderTexture::Create(4, 4);
            device.BindTarget(target.get());
            device.SetView(Matrix4x4::Identity(), {});
            device.DrawMesh(*Mesh::Quad(), Matrix4x4::Identity(), mat);
        }
        EXPECT_EQ(log.Count(LogLevel::Error), 0u) << (gles ? "GLSL ES" : "GLSL core");
    }
    rendertest::SharedGraphics()->context()->MakeCurrent();
}

TEST(ShaderRegistryTest, BuiltInNamesAreRefusedAndChangedDefinitionsReplace) {
    LogCapture log;
    Shader::Definition taken = SplitShader();
    taken.name = "Sprites/Default";
    EXPECT_EQ(Shader::Register(taken), nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "built in"));

    Shader::Definition first = SplitShader();
    first.name = "Test/Replaced";
    const Shader* a = Shader::Register(first);
    Shader::Definition second = first;
    second.properties.push_back({"_Extra", ShaderPropertyType::Float, {0, 0, 0, 0}});
    const Shader* b = Shader::Register(second);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    EXPECT_EQ(Shader::Find("Test/Replaced"), b);
    EXPECT_EQ(a->FindProperty("_Extra"), nullptr);  // the old one stays valid for its materials
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "replaces"));
    const auto all = Shader::All();
    EXPECT_NE(std::find(all.begin(), all.end(), b), all.end());
}

TEST(DrawListWithoutGraphicsTest, SubmitsAndTransfersDoNothing) {
    if (GpuDevice::Current()) GTEST_SKIP() << "a GL device is current in this process";
    LogCapture log;
    Engine eng;
    eng.AddSystem(RenderSystem::CreateNull(64, 64));
    auto rt = RenderTexture::Create(8, 8);
    DrawList list;
    list.AddRect(Rect(0, 0, 8, 8), {255, 0, 0, 255});
    EXPECT_EQ(list.Submit(*rt, Color::White()).drawCalls, 0);
    std::vector<Color32> px(4, Color32(1, 2, 3, 4));
    EXPECT_TRUE(UploadRect(*rt, {0, 0, 2, 2}, px));
    auto copy = CopyToNewTexture(*rt);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->width(), 8);
    EXPECT_EQ(copy->GetPixel32(3, 3), Color32(0, 0, 0, 0));
    CopyRenderTexture(*rt, *rt);
    EXPECT_EQ(log.Count(LogLevel::Error), 0u);
}
