// Golden images of the built-in shaders, of sprites in sorting order and of the line
// renderer, drawn through the headless GL context and compared with a small tolerance
// (rendertest::ExpectMatchesGolden). The game's own shaders have theirs in tests/game/scenes.
#include "tests/support/render_fixture.h"

#include "engine/render/line_renderer.h"
#include "engine/render/mesh.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite_renderer.h"

using namespace engine;
using rendertest::RenderTest;

namespace {

GameObject* MakeMeshObject(std::shared_ptr<Mesh> mesh, std::shared_ptr<Material> mat, Vector3 pos, Vector3 scale,
                           Quaternion rot = Quaternion::Identity()) {
    GameObject* go = GameObject::Create("Mesh");
    go->transform()->SetPosition(pos);
    go->transform()->SetRotation(rot);
    go->transform()->SetLocalScale(scale);
    go->AddComponent<MeshFilter>()->mesh = std::move(mesh);
    go->AddComponent<MeshRenderer>()->SetSharedMaterial(std::move(mat));
    return go;
}

SpriteRenderer* MakeSprite(std::shared_ptr<Sprite> sprite, Vector3 pos, Color color, int order) {
    GameObject* go = GameObject::Create("Sprite");
    go->transform()->SetPosition(pos);
    auto* sr = go->AddComponent<SpriteRenderer>();
    sr->sprite = std::move(sprite);
    sr->color = color;
    sr->sortingOrder = order;
    return sr;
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

TEST_F(RenderTest, GoldenSpritesDrawInSortingOrderThenBackToFront) {
    auto white = Sprite::Create(rendertest::Solid(32, 32, {255, 255, 255, 255}), 32);
    // Sorting order wins over distance: red (order 2) is farthest but on top.
    MakeSprite(white, {-0.6f, 0.3f, 3}, Color::Red(), 2);
    MakeSprite(white, {0, 0, 1}, Color::Green(), 0);
    MakeSprite(white, {0.6f, -0.3f, 2}, Color::Blue(), 1);
    // Same order: the nearer one draws last.
    MakeSprite(white, {-1.6f, -0.8f, 1}, Color(1, 1, 0, 1), 0);
    MakeSprite(white, {-1.3f, -0.5f, 2}, Color(0, 1, 1, 1), 0);
    // Half-transparent tint, a texture sub-rectangle with a corner pivot, and a flip.
    MakeSprite(white, {1.5f, 0.8f, 0.5f}, Color(1, 0, 1, 0.5f), 5);
    auto grad = Gradient(64, 64);
    grad->filterMode = FilterMode::Point;
    auto part = Sprite::Create(grad, Rect(0, 0, 32, 64), {0, 0}, 40);
    MakeSprite(part, {1.2f, -1.4f, 1}, Color::White(), 0);
    auto flipped = MakeSprite(part, {0.2f, -1.4f, 1}, Color::White(), 0);
    flipped->flipX = true;
    MakeOrthoCamera({0, 0, -5}, 2, Color(0.2f, 0.2f, 0.2f, 1));
    auto shot = DrawFrame();
    EXPECT_EQ(shot->GetPixel32(80 - 18, 60 + 9), Color32(255, 0, 0, 255));  // red over green
    EXPECT_EQ(shot->GetPixel32(80 + 9, 60 - 6), Color32(0, 0, 255, 255));   // blue over green
    rendertest::ExpectMatchesGolden(*shot, "sprites_sorting");
}

TEST_F(RenderTest, GoldenSkyAndUnlitFiltering) {
    // A panorama: blue above the horizon, brown below, a red band at longitude 0.
    auto pano = Texture2D::Create(128, 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 128; ++x) {
            Color32 c = y >= 32 ? Color32(uint8_t(90 + y), uint8_t(140 + y), 240, 255) : Color32(120, 80, uint8_t(40 + y), 255);
            if (x >= 60 && x < 68) c = Color32(220, 40, 40, 255);
            pano->SetPixel32(x, y, c);
        }
    pano->Apply();
    RenderSettings::skybox = Material::Create("Skybox/Panoramic");
    RenderSettings::skybox->SetMainTexture(pano);

    auto small = rendertest::Checker(4, 1, {0, 0, 0, 255}, {255, 255, 255, 255});
    auto pointMat = Material::Create("Unlit/Texture");
    small->filterMode = FilterMode::Point;
    pointMat->SetMainTexture(small);
    auto smooth = rendertest::Checker(4, 1, {0, 0, 0, 255}, {255, 255, 255, 255});
    auto bilinearMat = Material::Create("Unlit/Texture");
    bilinearMat->SetMainTexture(smooth);
    bilinearMat->SetColor(Color(1, 0.8f, 0.8f, 1));
    MakeMeshObject(Mesh::Quad(), pointMat, {-0.7f, 0, 3}, {1.2f, 1.2f, 1});
    MakeMeshObject(Mesh::Quad(), bilinearMat, {0.7f, 0, 3}, {1.2f, 1.2f, 1});

    Camera* cam = MakeCamera({0, 0, 0}, {0, 0, 1}, Color::Black());
    cam->clearFlags = CameraClearFlags::Skybox;
    cam->fieldOfView = 70;
    auto shot = DrawFrame();
    EXPECT_GT(shot->GetPixel32(20, 110).b, 200);  // sky above
    EXPECT_LT(shot->GetPixel32(20, 5).b, 110);    // ground below
    EXPECT_GT(shot->GetPixel32(80, 110).r, 200);  // the band straight ahead
    rendertest::ExpectMatchesGolden(*shot, "sky_and_unlit");
}

TEST_F(RenderTest, GoldenLineRenderer) {
    GameObject* go = GameObject::Create("Line");
    auto* line = go->AddComponent<LineRenderer>();
    const Vector3 pts[] = {{-1.8f, -0.8f, 0}, {-0.9f, 0.8f, 0}, {0, -0.8f, 0}, {0.9f, 0.8f, 0}, {1.8f, -0.8f, 0}};
    line->SetPositions(pts);
    line->startWidth = 0.05f;
    line->endWidth = 0.3f;
    line->startColor = Color::Red();
    line->endColor = Color(0, 0, 1, 0.6f);
    // A second one in its object's local space, moved and turned.
    GameObject* local = GameObject::Create("Local");
    local->transform()->SetPosition({0, 1.4f, 0});
    local->transform()->SetRotation(Quaternion::Euler(0, 0, 10));
    auto* l2 = local->AddComponent<LineRenderer>();
    l2->useWorldSpace = false;
    const Vector3 two[] = {{-1.5f, 0, 0}, {1.5f, 0, 0}};
    l2->SetPositions(two);
    l2->startWidth = l2->endWidth = 0.1f;
    l2->startColor = l2->endColor = Color::Black();
    MakeOrthoCamera({0, 0, -5}, 2, Color::White());
    auto shot = DrawFrame();
    EXPECT_EQ(shot->GetPixel32(80 - 108, 60 - 48 + 1).r > 200, true);
    rendertest::ExpectMatchesGolden(*shot, "line_renderer");
}
