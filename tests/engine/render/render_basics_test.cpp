// The pipeline end to end without golden images: clears, exact read-back of a texture
// through an orthographic camera into a render texture, culling masks, on-demand
// rendering, every built-in shader compiling as GLSL 3.30 and GLSL ES 3.00, and the
// screen's size and multisampling settings.
#include "tests/support/render_fixture.h"

#include "engine/core/log.h"
#include "engine/render/gpu_device.h"
#include "engine/render/mesh.h"
#include "engine/render/render_texture.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite_renderer.h"

using namespace engine;
using rendertest::RenderTest;

namespace {

// Small scenes of quads are drawn through the fixture's shared render system and judged by single
// pixels or a full read-back. A scene test builds a material, places quads, adds a camera and
// calls DrawFrame, then often changes one thing and draws again, so the first picture serves as
// the control for the second. The read-back test instead renders a disabled camera into a texture
// by hand. The shader test bypasses the scene altogether and drives a GpuDevice in contexts of its
// own, so it has to make the shared context current again for the tests after it.
GameObject* MakeQuad(std::shared_ptr<Material> mat, Vector3 pos, Vector3 scale, int layer = 0) {
    GameObject* go = GameObject::Create("Quad");
    go->layer = layer;
    go->transform()->SetPosition(pos);
    go->transform()->SetLocalScale(scale);
    go->AddComponent<MeshFilter>()->mesh = Mesh::Quad();
    go->AddComponent<MeshRenderer>()->SetSharedMaterial(std::move(mat));
    return go;
}

}  // namespace

TEST_F(RenderTest, CameraClearsTheScreenToItsBackground) {
    MakeCamera({0, 0, -5}, {0, 0, 0}, Color(1, 0, 0, 1));
    auto shot = DrawFrame();
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(shot->width(), WIDTH);
    EXPECT_EQ(shot->height(), HEIGHT);
    // Opposite corners are read, so a clear that covered only part of the screen would show.
    EXPECT_EQ(shot->GetPixel32(0, 0), Color32(255, 0, 0, 255));
    EXPECT_EQ(shot->GetPixel32(WIDTH - 1, HEIGHT - 1), Color32(255, 0, 0, 255));
}

TEST_F(RenderTest, TextureReadsBackExactlyThroughARenderTexture) {
    // An 8 × 8 texture with distinct pixels on a quad that fills an 8 × 8 target exactly.
    auto tex = Texture2D::Create(8, 8);
    // Red encodes the column and green the row, so a flip or swapped axes cannot pass: pixel (2,
    // 5) is (60, 150, 77), and transposed it would be (150, 60, 77). The largest value, 7 * 30 =
    // 210, still fits a byte.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) tex->SetPixel32(x, y, Color32(uint8_t(x * 30), uint8_t(y * 30), 77, 255));
    // Point filtering returns stored texels unblended, which the exact comparison below relies on.
    tex->filterMode = FilterMode::Point;
    tex->Apply();
    auto mat = Material::Create("Unlit/Texture");
    mat->SetMainTexture(tex);
    MakeQuad(mat, {0, 0, 0}, {1, 1, 1});

    // Half a unit up and down makes the view one unit high, the size of the quad, so each of the 8
    // texels per side lands on one target pixel.
    Camera* cam = MakeOrthoCamera({0, 0, -1}, 0.5f, Color::Black());
    auto rt = RenderTexture::Create(8, 8);
    cam->targetTexture = rt;
    cam->SetEnabled(false);  // drawn only on demand
    cam->Render();
    auto back = rt->ReadToTexture2D();
    ASSERT_EQ(back->width(), 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) ASSERT_EQ(back->GetPixel32(x, y), tex->GetPixel32(x, y)) << x << "," << y;
}

TEST_F(RenderTest, CullingMaskLeavesOutOtherLayers) {
    auto red = Material::Create("Unlit/Texture");
    red->SetColor(Color::Red());
    MakeQuad(red, {0, 0, 0}, {10, 10, 1}, /*layer*/ 5);
    Camera* cam = MakeCamera({0, 0, -5}, {0, 0, 0}, Color::Black());
    EXPECT_EQ(DrawFrame()->GetPixel32(WIDTH / 2, HEIGHT / 2), Color32(255, 0, 0, 255));
    // Clears bit 5 alone, so the other layers stay visible. The frame before showed the quad in
    // red, so black now can only come from the mask.
    cam->cullingMask = ~(1u << 5);
    EXPECT_EQ(DrawFrame()->GetPixel32(WIDTH / 2, HEIGHT / 2), Color32(0, 0, 0, 255));
}

TEST_F(RenderTest, DepthHidesFartherOpaqueObjects) {
    auto red = Material::Create("Unlit/Texture");
    red->SetColor(Color::Red());
    auto green = Material::Create("Unlit/Texture");
    green->SetColor(Color::Green());
    // The near quad is created first: painting in creation order without a depth test would leave
    // red at the centre.
    MakeQuad(green, {0, 0, 0}, {2, 2, 1});   // near
    MakeQuad(red, {0, 0, 3}, {20, 20, 1});   // far, larger
    MakeCamera({0, 0, -5}, {0, 0, 0}, Color::Black());
    auto shot = DrawFrame();
    EXPECT_EQ(shot->GetPixel32(WIDTH / 2, HEIGHT / 2), Color32(0, 255, 0, 255));
    // Near the corner the view passes the small quad's edge and meets the larger one behind it.
    EXPECT_EQ(shot->GetPixel32(2, 2), Color32(255, 0, 0, 255));
}

TEST_F(RenderTest, DestroyedTexturesAndMeshesReleaseTheirGlNamesLater) {
    auto mat = Material::Create("Unlit/Texture");
    {
        auto tex = rendertest::Solid(4, 4, {1, 2, 3, 255});
        mat->SetMainTexture(tex);
        // A copy of the quad, so that this test holds the references to it and can let the mesh go
        // without touching the built-in one.
        auto mesh = std::make_shared<Mesh>(*Mesh::Quad());
        GameObject* go = MakeQuad(mat, {0, 0, 0}, {1, 1, 1});
        go->GetComponent<MeshFilter>()->mesh = mesh;
        MakeCamera({0, 0, -5}, {0, 0, 0}, Color::Black());
        // Both resources are used in a frame before being let go. The filter and the material drop
        // their references next, and the locals drop theirs at the closing brace, while the object
        // itself stays in the scene with no mesh.
        DrawFrame();
        go->GetComponent<MeshFilter>()->mesh.reset();
        mat->SetMainTexture(nullptr);
    }
    // The names are deleted at the next frame; drawing on must not trip over them.
    DrawFrame();
    DrawFrame();
}

TEST_F(RenderTest, EveryBuiltInShaderCompilesForCoreAndEs) {
    for (bool gles : {false, true}) {
        std::string error;
        auto ctx = GraphicsContext::CreateSurfaceless(&error, gles);
        ASSERT_NE(ctx, nullptr) << error;
        LogCapture log;
        {
            // The inner block destroys the target and the device while their context still exists.
            GpuDevice device(gles);
            auto rt = RenderTexture::Create(4, 4);
            device.BindTarget(rt.get());
            device.SetView(Matrix4x4::Identity(), {});
            // Each shader goes through one draw, sky shaders by their own call. The verdict comes
            // from the errors logged meanwhile, not from pixels.
            for (const Shader* s : Shader::All()) {
                Material m(s);
                if (s->isSkybox()) device.DrawSky(m);
                else device.DrawMesh(*Mesh::Quad(), Matrix4x4::Identity(), m);
            }
            EXPECT_EQ(log.Count(LogLevel::Error), 0u) << (gles ? "GLSL ES: " : "GLSL core: ")
                                                     << (log.Entries().empty() ? "" : log.Entries()[0].message);
        }
    }
    // Hand the shared render system's context back.
    rendertest::SharedGraphics()->context()->MakeCurrent();
}

TEST_F(RenderTest, ScreenSizeAndMultisamplingChangeAtTheNextFrame) {
    MakeCamera({0, 0, -5}, {0, 0, 0}, Color::Blue());
    graphics->SetScreenSize(64, 48);
    graphics->SetMultisampling(4);
    auto shot = DrawFrame();
    EXPECT_EQ(shot->width(), 64);
    EXPECT_EQ(shot->height(), 48);
    EXPECT_EQ(Screen::width(), 64);
    EXPECT_EQ(shot->GetPixel32(10, 10), Color32(0, 0, 255, 255));
    // Only the sample count changes here; the screen stays 64 × 48, so pixel (10, 10) is still
    // inside it.
    graphics->SetMultisampling(0);
    EXPECT_EQ(DrawFrame()->GetPixel32(10, 10), Color32(0, 0, 255, 255));
}

TEST_F(RenderTest, ChangedPixelsShowAfterApplyAndAResizeToo) {
    auto tex = rendertest::Solid(4, 4, {255, 0, 0, 255});
    auto mat = Material::Create("Unlit/Texture");
    mat->SetMainTexture(tex);
    MakeQuad(mat, {0, 0, 0}, {10, 10, 1});
    MakeCamera({0, 0, -5}, {0, 0, 0}, Color::Black());
    EXPECT_EQ(DrawFrame()->GetPixel32(80, 60), Color32(255, 0, 0, 255));
    // Changes the texture's pixels after they have been drawn once; the next frame must still show
    // the old red.
    tex->Fill({0, 255, 0, 255});
    EXPECT_EQ(DrawFrame()->GetPixel32(80, 60), Color32(255, 0, 0, 255));  // not applied yet
    tex->Apply();
    EXPECT_EQ(DrawFrame()->GetPixel32(80, 60), Color32(0, 255, 0, 255));
    // From 4 × 4 to 8 × 2 the pixel count stays 16, so only a renderer that notices the new
    // dimensions, not just the amount of data, handles this properly.
    tex->Reinitialize(8, 2);
    tex->Fill({0, 0, 255, 255});
    tex->Apply();
    EXPECT_EQ(DrawFrame()->GetPixel32(80, 60), Color32(0, 0, 255, 255));
}
