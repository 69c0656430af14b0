// Sprite batching keeps draw calls low (many sprites of few textures in a draw or two;
// distinct textures sixteen to a draw), meshes sharing mesh and material draw instanced and
// look as drawn one by one, render hooks draw world and overlay quads with depth and
// scissor, and camera screen mapping round-trips.
#include "tests/support/render_fixture.h"

#include <functional>

#include "engine/core/random.h"
#include "engine/render/gpu_device.h"
#include "engine/render/mesh.h"
#include "engine/render/quad_batch.h"
#include "engine/render/render_hooks.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite_renderer.h"

using namespace engine;
using rendertest::RenderTest;

namespace {

// Builds small scenes, draws a frame and checks two things: how many draws the frame took, from
// lastFrameStats, and what colours the pixels have. Where joining draws could change the picture,
// the scene is drawn again in a way that prevents joining and the two images are compared pixel by
// pixel. The statistics describe the latest frame, so they must be read before the next DrawFrame.
// Pixel positions in the checks follow from the 160 by 120 screen and the camera's half height.
void ScatterSprites(int count, const std::vector<std::shared_ptr<Sprite>>& sprites, int order) {
    // Reseeding puts the sprites at the same places in each run, so the counts checked later do
    // not vary.
    Random::InitState(7);
    for (int i = 0; i < count; ++i) {
        GameObject* go = GameObject::Create("Splat");
        go->transform()->SetPosition({Random::Range(-3.0f, 3.0f), Random::Range(-2.0f, 2.0f), Random::Range(0.0f, 5.0f)});
        auto* sr = go->AddComponent<SpriteRenderer>();
        // Sprites are handed out in turn, so 3000 over 6 give 500 each; the list must not be
        // empty, as its size is the divisor.
        sr->sprite = sprites[static_cast<size_t>(i) % sprites.size()];
        sr->sortingOrder = order;
    }
}

// Each sprite gets a texture object of its own, which is what uses up slots. The red value wraps
// at 256 (i = 7 gives 259, stored as 3) but does not repeat within 256 sprites, because 37 is odd.
std::vector<std::shared_ptr<Sprite>> DistinctSprites(int n) {
    std::vector<std::shared_ptr<Sprite>> out;
    for (int i = 0; i < n; ++i)
        out.push_back(Sprite::Create(rendertest::Solid(8, 8, Color32(uint8_t(i * 37), uint8_t(i * 11), 200, 255)), 16));
    return out;
}

}  // namespace

TEST_F(RenderTest, ManySpritesOfFewTexturesTakeOneOrTwoDraws) {
    ScatterSprites(3000, DistinctSprites(6), 1);
    MakeCamera({0, 0, -6}, {0, 0, 0}, Color::Black());
    DrawFrame();
    // Six textures fit in one draw's slots, so the number of sprites, not textures, is what could
    // split the batch.
    EXPECT_LE(graphics->lastFrameStats().drawCalls, 2);
    EXPECT_GE(graphics->lastFrameStats().triangles, 2 * 2500);  // nearly all are in view
}

TEST_F(RenderTest, DistinctTexturesShareDrawsUpToTheSlotCount) {
    const int canvases = 200;
    ScatterSprites(canvases, DistinctSprites(canvases), 0);
    Camera* cam = MakeCamera({0, 0, -30}, {0, 0, 0}, Color::Black());
    // The sprites lie 30 to 35 units from the camera, so the far plane must be beyond that or they
    // would be culled and the draw count would prove nothing.
    cam->farClipPlane = 100;
    DrawFrame();
    // Made only to ask how many slots this device offers; it draws nothing.
    QuadBatch probe(GpuDevice::Current());
    int slots = probe.textureSlotCount();
    EXPECT_GE(slots, 8);
    // Division rounded up: 200 textures in 16 slots allow (200 + 15) / 16 = 13 draws, the last one
    // partly filled.
    EXPECT_LE(graphics->lastFrameStats().drawCalls, (canvases + slots - 1) / slots);
}

TEST_F(RenderTest, EveryQuadIsDrawnWhenBatchesOverflowTheirSlots) {
    // More distinct textures than one draw can sample, in a grid: each must show its colour.
    const int n = 40;
    std::vector<Color32> colours;
    for (int i = 0; i < n; ++i) {
        // The channels stay within a byte for these 40 tiles: the last has red 235 and green 16.
        // Green would go below zero from i = 42.
        Color32 c(uint8_t(40 + i * 5), uint8_t(250 - i * 6), uint8_t(i % 2 ? 255 : 0), 255);
        colours.push_back(c);
        GameObject* go = GameObject::Create("Tile");
        // Eight columns one unit apart, with i / 8 as a whole-number row. The changing z mixes the
        // depth order, yet under an orthographic camera it does not move a tile on screen.
        go->transform()->SetPosition({-3.5f + (i % 8), 2.0f - (i / 8), float(i % 3)});
        auto* sr = go->AddComponent<SpriteRenderer>();
        sr->sprite = Sprite::Create(rendertest::Solid(4, 4, c), 4);
    }
    MakeOrthoCamera({0, 0, -5}, 3, Color::Black());
    auto shot = DrawFrame();
    EXPECT_GE(graphics->lastFrameStats().drawCalls, 3);  // the slots did overflow
    for (int i = 0; i < n; ++i) {
        // A half height of 3 makes 120 pixels span 6 units, 20 per unit, with the origin at (80,
        // 60). Tile 10 is in column 2, row 1, at world (-1.5, 1), so its centre is pixel (50, 80).
        int x = int(80 + (-3.5f + (i % 8)) * 20), y = int(60 + (2.0f - (i / 8)) * 20);
        EXPECT_EQ(shot->GetPixel32(x, y), colours[i]) << "tile " << i;
    }
}

TEST_F(RenderTest, SmallMeshesWithASpriteMaterialJoinTheBatch) {
    // Brush dabs: quads with one shared tinted material; a hundred of them take one draw.
    auto dabMat = Material::Create("Sprites/Default");
    dabMat->SetColor(Color(0, 0, 1, 1));
    dabMat->SetMainTexture(rendertest::Solid(4, 4, {255, 255, 255, 255}));
    for (int i = 0; i < 100; ++i) {
        GameObject* go = GameObject::Create("Dab");
        // Steps of 0.04 with dabs 0.1 wide make them overlap into an unbroken stroke from about -2
        // to 2.
        go->transform()->SetPosition({-2.0f + 0.04f * i, 0, 0});
        go->transform()->SetLocalScale({0.1f, 0.1f, 1});
        go->AddComponent<MeshFilter>()->mesh = Mesh::Quad();
        go->AddComponent<MeshRenderer>()->SetSharedMaterial(dabMat);
    }
    MakeOrthoCamera({0, 0, -5}, 2, Color::White());
    auto shot = DrawFrame();
    EXPECT_EQ(graphics->lastFrameStats().drawCalls, 1);
    EXPECT_EQ(shot->GetPixel32(80, 60), Color32(0, 0, 255, 255));
    // At 30 pixels per unit the stroke reaches only 1.5 pixels above the middle row, so 20 pixels
    // up must still be background.
    EXPECT_EQ(shot->GetPixel32(80, 80), Color32(255, 255, 255, 255));
}

namespace {
// Mesh renderers at different poses sharing one mesh, and materials given in turn.
std::vector<MeshRenderer*> PlaceMeshes(const std::shared_ptr<Mesh>& mesh, int count,
                                       const std::vector<std::shared_ptr<Material>>& materials) {
    std::vector<MeshRenderer*> out;
    for (int i = 0; i < count; ++i) {
        GameObject* go = GameObject::Create("Block");
        // Nine to a row: i = 26 is column 8, row 2, at x = 3 and y = 0.5.
        go->transform()->SetPosition({-3.0f + 0.75f * static_cast<float>(i % 9), -1.5f + 1.0f * static_cast<float>(i / 9),
                                      static_cast<float>(i % 4) * 0.3f});
        // Each block has its own rotation, so an instance drawn with another's transform would
        // show in the picture.
        go->transform()->SetRotation(Quaternion::Euler(15.0f * static_cast<float>(i), 30.0f + 7.0f * static_cast<float>(i), 0));
        go->transform()->SetLocalScale({0.3f + 0.02f * static_cast<float>(i % 5), 0.4f, 0.35f});
        go->AddComponent<MeshFilter>()->mesh = mesh;
        auto* r = go->AddComponent<MeshRenderer>();
        // With two materials the even blocks take the first and the odd ones the second.
        r->SetSharedMaterial(materials[static_cast<size_t>(i) % materials.size()]);
        out.push_back(r);
    }
    return out;
}

// The frame as drawn now, then with every renderer on a material of its own (so nothing
// can share a draw): the two must be the same picture.
void ExpectSameAsOneByOne(RenderSystem& graphics, const std::vector<MeshRenderer*>& renderers,
                          const std::function<std::shared_ptr<Texture2D>()>& draw, int expectDrawsBefore) {
    // The shared frame must come first, since the loop below gives the renderers their own
    // materials and nothing here puts the shared ones back.
    auto shared = draw();
    EXPECT_EQ(graphics.lastFrameStats().drawCalls, expectDrawsBefore);
    // The result is dropped; the call is made for its effect of detaching the renderer from the
    // shared material.
    for (MeshRenderer* r : renderers) r->material();  // an instance each
    auto alone = draw();
    EXPECT_EQ(graphics.lastFrameStats().drawCalls, static_cast<int>(renderers.size()));
    int differing = 0;
    for (int y = 0; y < shared->height(); ++y)
        for (int x = 0; x < shared->width(); ++x) differing += shared->GetPixel32(x, y) != alone->GetPixel32(x, y);
    // No tolerance: instancing must give the very same pixels, edges included.
    EXPECT_EQ(differing, 0);
}
}  // namespace

TEST_F(RenderTest, MeshesSharingMeshAndMaterialDrawInstancedAndLookTheSame) {
    auto solid = Material::Create("Unlit/Texture");
    solid->SetColor(Color(0.9f, 0.3f, 0.1f, 1));
    solid->SetMainTexture(rendertest::Checker(8, 2, {255, 255, 255, 255}, {40, 40, 200, 255}));
    const auto renderers = PlaceMeshes(Mesh::Cube(), 27, {solid});
    MakeCamera({0, 0, -6}, {0, 0, 0}, Color::Black());
    ExpectSameAsOneByOne(*graphics, renderers, [&] { return DrawFrame(); }, 1);
    // The latest frame is now the one-by-one one, with 27 cubes of 12 triangles, 324 in all.
    EXPECT_GE(graphics->lastFrameStats().triangles, 27 * 12);
}

TEST_F(RenderTest, InterleavedTransparentMeshesKeepTheirBackToFrontOrder) {
    // Two see-through materials alternating in depth: neighbours in the order never share
    // both mesh and material, so each draws alone, far to near, as before.
    auto red = Material::Create("Unlit/Transparent");
    // At half alpha the result depends on the order of blending, so a wrong order would change the
    // picture as well as the draw count.
    red->SetColor(Color(1, 0, 0, 0.5f));
    auto blue = Material::Create("Unlit/Transparent");
    blue->SetColor(Color(0, 0, 1, 0.5f));
    std::vector<MeshRenderer*> renderers;
    for (int i = 0; i < 6; ++i) {
        GameObject* go = GameObject::Create("Pane");
        // The camera looks along +z from -5, so pane 5 at z = 2.5 is farthest and is drawn first,
        // then 4, down to 0. The small x offset leaves a strip of each pane uncovered.
        go->transform()->SetPosition({0.1f * static_cast<float>(i), 0, static_cast<float>(i) * 0.5f});
        go->AddComponent<MeshFilter>()->mesh = Mesh::Quad();
        auto* r = go->AddComponent<MeshRenderer>();
        r->SetSharedMaterial(i % 2 ? blue : red);
        renderers.push_back(r);
    }
    MakeOrthoCamera({0, 0, -5}, 1, Color::White());
    ExpectSameAsOneByOne(*graphics, renderers, [&] { return DrawFrame(); }, 6);
}

TEST_F(RenderTest, InstancedRunsFollowMaterialChangesAndMovedObjects) {
    // Opaque work sorted by material: two runs of one mesh, one per material.
    auto a = Material::Create("Unlit/Texture");
    a->SetColor(Color(0, 1, 0, 1));
    auto b = Material::Create("Unlit/Texture");
    b->SetColor(Color(1, 0, 1, 1));
    const auto renderers = PlaceMeshes(Mesh::Cube(), 18, {a, b});
    MakeCamera({0, 0, -6}, {0, 0, 0}, Color::Black());
    DrawFrame();
    // Nine cubes per material, and each group becomes one instanced draw although the objects were
    // created alternately.
    EXPECT_EQ(graphics->lastFrameStats().drawCalls, 2);
    // A change of colour and of pose shows in the very next frame.
    a->SetColor(Color(0, 0, 1, 1));
    // Block 0 uses material a, so placing it at the origin puts the new blue at the middle of the
    // screen. Stale instance data would leave it at its old pose or green.
    renderers[0]->transform()->SetPosition({0, 0, 0});
    renderers[0]->transform()->SetRotation(Quaternion::Identity());
    renderers[0]->transform()->SetLocalScale({0.5f, 0.5f, 0.5f});
    auto shot = DrawFrame();
    EXPECT_EQ(shot->GetPixel32(80, 60), Color32(0, 0, 255, 255));
    ExpectSameAsOneByOne(*graphics, renderers, [&] { return DrawFrame(); }, 2);
}

namespace {
// The sprite program as it was before tints: one material's colour per draw.
const Material* UntintedSpriteMaterial(Color color) {
    // Registered on the first call only; later calls reuse the same shader pointer.
    static const Shader* shader = [] {
        Shader::Definition d;
        d.name = "Test/UntintedSprite";
        d.properties = {{"_MainTex", ShaderPropertyType::Texture, {1, 1, 1, 1}},
                        {"_Color", ShaderPropertyType::Color, {1, 1, 1, 1}}};
        // The colour enters as the uniform _Color, which has one value per draw, so a change of
        // colour must start a new draw. Adding 0.5 before the cast rounds the slot: 2.999 becomes
        // 3, where plain truncation would give 2.
        d.vertexSource = R"(
out vec2 v_UV;
out vec4 v_Color;
flat out int v_Slot;
void main() {
    v_UV = a_UV;
    v_Color = a_Color * _Color;
    v_Slot = int(a_Slot + 0.5);
    gl_Position = u_ViewProj * (u_Model * vec4(a_Position, 1.0));
}
)";
        d.fragmentSource = R"(
in vec2 v_UV;
in vec4 v_Color;
flat in int v_Slot;
void main() { o_Color = SampleSlot(v_Slot, v_UV) * v_Color; }
)";
        // Blending, depth and culling affect the pixels, so they have to agree with the built-in
        // sprite look for the two pictures to match.
        d.renderQueue = RenderQueue::Transparent;
        d.blend = BlendMode::Alpha;
        d.depthWrite = false;
        d.cull = CullMode::Off;
        d.textureSlots = true;
        return Shader::Register(std::move(d));
    }();
    // Owns the materials until the program ends. Holding them by pointer keeps the returned
    // addresses valid when the vector grows.
    static std::vector<std::unique_ptr<Material>> made;
    made.push_back(std::make_unique<Material>(shader));
    made.back()->SetColor(color);
    return made.back().get();
}
}  // namespace

TEST_F(RenderTest, SpritesOfMaterialsDifferingOnlyInColourShareDrawsAndLookTheSame) {
    // Overlapping see-through sprites, their tinted materials alternating back to front.
    const std::vector<Color> colours = {Color(1, 0.2f, 0.1f, 0.6f), Color(0.1f, 0.4f, 1, 0.7f), Color(0.3f, 0.9f, 0.2f, 0.5f)};
    // Both checker colours are white and differ only in alpha, so the tint shows through at two
    // strengths.
    auto blot = rendertest::Checker(8, 2, {255, 255, 255, 255}, {255, 255, 255, 120});
    auto sprite = Sprite::Create(blot, 8);
    std::vector<SpriteRenderer*> renderers;
    for (int i = 0; i < 12; ++i) {
        GameObject* go = GameObject::Create("Blot");
        // Sprite 0 is farthest at z = 2.4 and sprite 11 nearest at 0.2, so drawing back to front
        // follows i and the colour changes at each step.
        go->transform()->SetPosition({-1.5f + 0.25f * static_cast<float>(i), 0.1f * static_cast<float>(i % 3), 0.2f * static_cast<float>(12 - i)});
        auto* sr = go->AddComponent<SpriteRenderer>();
        sr->sprite = sprite;
        // material() gives each sprite an instance of its own, so the single draw expected below
        // has to carry twelve materials.
        sr->material()->SetColor(colours[static_cast<size_t>(i) % colours.size()]);
        renderers.push_back(sr);
    }
    MakeOrthoCamera({0, 0, -5}, 1.5f, Color(0.9f, 0.9f, 0.9f, 1));
    auto joined = DrawFrame();
    EXPECT_EQ(graphics->lastFrameStats().drawCalls, 1);
    // The same sprites through a program that cannot join colours: a draw per material change.
    for (size_t i = 0; i < renderers.size(); ++i) {
        // The colours must go round in the same order as in the first pass, or the pictures would
        // differ for reasons unrelated to batching.
        const Material* m = UntintedSpriteMaterial(colours[i % colours.size()]);
        // The renderer gets a copy it shares ownership of, while the original stays with the
        // static list.
        renderers[i]->SetSharedMaterial(std::make_shared<Material>(*m));
    }
    auto apart = DrawFrame();
    // No two neighbours in depth have the same colour, so none of the 12 sprites can join the one
    // before it.
    EXPECT_EQ(graphics->lastFrameStats().drawCalls, 12);
    int differing = 0;
    for (int y = 0; y < HEIGHT; ++y)
        for (int x = 0; x < WIDTH; ++x) differing += joined->GetPixel32(x, y) != apart->GetPixel32(x, y);
    EXPECT_EQ(differing, 0);
}

TEST_F(RenderTest, MoreColoursThanADrawCarriesSplitTheBatchAndEveryTileKeepsItsColour) {
    // Just past the limit, so that one full draw and a short second one are needed.
    const int n = Shader::MAX_TINTS + 8;
    auto white = Sprite::Create(rendertest::Solid(4, 4, {255, 255, 255, 255}), 4);
    std::vector<Color32> expected;
    for (int i = 0; i < n; ++i) {
        // Values beyond a byte wrap, as 10 * 26 = 260 would be stored as 4; the wrapped colour is
        // used for both the tint and the expectation, so they still agree.
        const Color32 c(uint8_t(10 * i), uint8_t(250 - 9 * i), uint8_t(i % 2 ? 255 : 0), 255);
        expected.push_back(c);
        GameObject* go = GameObject::Create("Tile");
        go->transform()->SetPosition({-3.5f + static_cast<float>(i % 8), 2.0f - static_cast<float>(i / 8), 0});
        auto* sr = go->AddComponent<SpriteRenderer>();
        // One sprite for every tile keeps textures from being the cause of the split.
        sr->sprite = white;
        sr->material()->SetColor(c.ToColor());
    }
    MakeOrthoCamera({0, 0, -5}, 3, Color::Black());
    auto shot = DrawFrame();
    EXPECT_EQ(graphics->lastFrameStats().drawCalls, 2);
    for (int i = 0; i < n; ++i) {
        const int x = static_cast<int>(80 + (-3.5f + static_cast<float>(i % 8)) * 20), y = static_cast<int>(60 + (2.0f - static_cast<float>(i / 8)) * 20);
        EXPECT_EQ(shot->GetPixel32(x, y), expected[static_cast<size_t>(i)]) << "tile " << i;
    }
}

TEST_F(RenderTest, RenderersOutsideTheViewAreCulled) {
    ScatterSprites(100, DistinctSprites(1), 0);
    MakeCamera({0, 0, -6}, {0, 0, -20}, Color::Black());  // looking away
    DrawFrame();
    // Triangles are checked rather than pixels, because sprites behind the camera would leave the
    // picture black even if they were submitted.
    EXPECT_EQ(graphics->lastFrameStats().triangles, 0);
}

namespace {
// Draws known quads from both render callbacks. The world quad is off unless asked for, while the
// overlay is drawn whenever the hook is registered.
struct TestHook : RenderHook {
    bool world = false;
    void DrawWorld(const Camera&, QuadBatch& batch) override {
        if (!world) return;
        // A green quad straddling an opaque red one: only its uncovered half shows.
        batch.DrawRect(nullptr, Rect(-1, -1, 2, 2), {0, 0}, {1, 1}, Color32(0, 255, 0, 255), 1.0f);
    }
    void DrawOverlay(QuadBatch& batch, Vector2Int size) override {
        EXPECT_EQ(size, Vector2Int(160, 120));
        batch.DrawRect(nullptr, Rect(10, 10, 20, 20), {0, 0}, {1, 1}, Color32(0, 0, 255, 255));
        // Keeps only x from 30 up to 40, so of the yellow bar from 20 to 45 a strip 10 pixels wide
        // remains.
        batch.SetScissor(RectInt{30, 0, 10, 120});
        batch.DrawRect(nullptr, Rect(20, 95, 25, 10), {0, 0}, {1, 1}, Color32(255, 255, 0, 255));
        // The scissor stays in force until changed, so it is cleared before the batch passes on.
        batch.SetScissor(std::nullopt);
    }
};
}  // namespace

TEST_F(RenderTest, HooksDrawWorldQuadsWithDepthAndOverlaysWithScissor) {
    TestHook hook;
    hook.world = true;
    // The hook is a local object registered by address, so it must be removed before the test
    // returns; checks that could leave early do not belong between Add and Remove.
    RenderHook::Add(&hook);
    auto red = Material::Create("Unlit/Texture");
    red->SetColor(Color::Red());
    GameObject* wall = GameObject::Create("Wall");
    wall->transform()->SetPosition({1, 0, 0});  // in front of the hook's quad at z = 1, right half
    wall->transform()->SetLocalScale({2, 4, 1});
    wall->AddComponent<MeshFilter>()->mesh = Mesh::Quad();
    wall->AddComponent<MeshRenderer>()->SetSharedMaterial(red);
    MakeOrthoCamera({0, 0, -5}, 2, Color::Black());
    auto shot = DrawFrame();
    RenderHook::Remove(&hook);
    // A half height of 2 gives 30 pixels per unit, so 15 pixels either side of the middle are x =
    // -0.5, where only the hook's quad lies, and x = 0.5, where the wall covers it.
    EXPECT_EQ(shot->GetPixel32(80 - 15, 60), Color32(0, 255, 0, 255));  // hook quad, uncovered
    EXPECT_EQ(shot->GetPixel32(80 + 15, 60), Color32(255, 0, 0, 255));  // wall in front
    EXPECT_EQ(shot->GetPixel32(20, 20), Color32(0, 0, 255, 255));       // overlay
    EXPECT_EQ(shot->GetPixel32(25, 100), Color32(0, 0, 0, 255));        // clipped away
    EXPECT_EQ(shot->GetPixel32(35, 100), Color32(255, 255, 0, 255));    // inside the scissor
}

TEST_F(RenderTest, ScreenPointsAndRaysRoundTrip) {
    Camera* cam = MakeCamera({1, 2, -5}, {0, 0, 0}, Color::Black());
    const Vector3 world{0.3f, -0.4f, 1.0f};
    Vector3 screen = cam->WorldToScreenPoint(world);
    // The z from the first conversion must be passed on: x and y alone describe a line of points,
    // not one.
    Vector3 back = cam->ScreenToWorldPoint(screen);
    EXPECT_NEAR(back.x, world.x, 1e-3);
    EXPECT_NEAR(back.y, world.y, 1e-3);
    EXPECT_NEAR(back.z, world.z, 1e-3);
    Ray ray = cam->ScreenPointToRay(screen);
    Vector3 toPoint = (world - ray.origin).Normalized();
    // Both are unit vectors, so a dot product of 1 means the ray points at the original world
    // position.
    EXPECT_NEAR(Vector3::Dot(toPoint, ray.direction), 1.0f, 1e-4);
    // The screen centre looks straight ahead.
    Ray centre = cam->ScreenPointToRay({WIDTH / 2.0f, HEIGHT / 2.0f, 0});
    EXPECT_NEAR(Vector3::Dot(centre.direction, cam->transform()->forward()), 1.0f, 1e-5);
    // The z of a viewport point is the distance along the camera's forward axis, so 3 units ahead
    // gives 3.
    EXPECT_NEAR(cam->WorldToViewportPoint(cam->transform()->position() + cam->transform()->forward() * 3).z, 3, 1e-4);
}

TEST(CameraMainTest, MainIsTheCameraTaggedMainCamera) {
    Engine e;
    GameObject* a = GameObject::Create("A");
    a->AddComponent<Camera>();
    // An enabled camera without the tag does not count, even when it is the only one.
    EXPECT_EQ(Camera::main(), nullptr);
    GameObject* b = GameObject::Create("B");
    b->tag = "MainCamera";
    Camera* cb = b->AddComponent<Camera>();
    EXPECT_EQ(Camera::main(), cb);
    cb->SetEnabled(false);
    // Disabling the tagged camera leaves none; the untagged one does not take its place.
    EXPECT_EQ(Camera::main(), nullptr);
}
