// Builds the "render-demo" scene. Every texture here is generated, so the scene needs
// no asset files.
#include "game/scenes/render_demo.h"

#include <cmath>
#include <memory>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/scene_manager.h"
#include "engine/core/time.h"
#include "engine/render/camera.h"
#include "engine/render/line_renderer.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite_renderer.h"
#include "engine/ui/event_system.h"
#include "engine/ui/ui_factory.h"
#include "engine/ui/ui_renderer.h"
#include "engine/ui/ui_showcase.h"
#include "engine/ui/ui_style.h"

namespace game {

namespace {

using namespace engine;

const Color PAPER{235 / 255.0f, 235 / 255.0f, 235 / 255.0f, 1};
const Color ACCENT{0.96f, 0.55f, 0.18f, 1};

// Turns a block slowly so a run of frames shows motion.
class DemoSpinner : public Clonable<DemoSpinner> {
public:
    // At 20 degrees a second a full turn takes 18 seconds.
    float degreesPerSecond = 20;
    void Update() override { transform()->Rotate({0, degreesPerSecond * Time::deltaTime(), 0}); }
};

// A sky that is pale near the horizon and bluer above, with soft bands of cloud.
std::shared_ptr<Texture2D> SkyTexture() {
    // Dividing y by 127 makes v run from exactly 0 to 1. The lower half is flat grey; above it, up
    // climbs from about 0 at the horizon to 1 in the top row, where the colour reaches (0.43,
    // 0.61, 0.97).
    auto t = Texture2D::Create(256, 128);
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 256; ++x) {
            float v = y / 127.0f;
            float up = std::max(0.0f, v * 2 - 1);
            // The inner sine shifts the bands sideways from row to row, so they waver instead of
            // standing as straight columns.
            float cloud = 0.5f + 0.5f * std::sin(x * 0.07f + std::sin(y * 0.2f) * 2.0f);
            // Cloud is held back just above the horizon and fades out towards the top. It adds at
            // most 0.12 to red and green only, which whitens the blue.
            float c = up > 0.05f ? cloud * 0.12f * (1 - up) : 0;
            Color col = v >= 0.5f ? Color(0.78f - 0.35f * up + c, 0.86f - 0.25f * up + c, 0.97f, 1)
                                  : Color(0.82f, 0.82f, 0.84f, 1);
            t->SetPixel(x, y, col);
        }
    t->Apply();
    return t;
}

// A "painting": overlapping discs and stripes in a palette, different per seed.
std::shared_ptr<Texture2D> PaintingTexture(int seed) {
    // The same seed always gives the same picture. Seeds must not be negative, since the
    // remainders index the palette.
    const int n = 128;
    auto t = Texture2D::Create(n, n);
    const Color palette[] = {{0.95f, 0.35f, 0.3f, 1}, {0.2f, 0.5f, 0.9f, 1}, {0.98f, 0.8f, 0.2f, 1},
                             {0.3f, 0.75f, 0.45f, 1}, {0.55f, 0.3f, 0.7f, 1}, {0.1f, 0.1f, 0.12f, 1}};
    Color background = seed % 2 ? Color(0.98f, 0.96f, 0.9f, 1) : Color(0.9f, 0.95f, 0.98f, 1);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            Color c = background;
            // There is no early exit, so a later disc covers an earlier one. For seed 0 the first
            // disc is centred at (111, 106) with radius 14, and the second at (20, 84) with radius
            // 20.
            for (int k = 0; k < 5; ++k) {
                float cx = std::fmod(37.0f * (seed + 1) * (k + 3), n), cy = std::fmod(53.0f * (seed + 2) * (k + 1), n);
                float r = 14.0f + 6.0f * ((seed + k) % 4);
                if ((x - cx) * (x - cx) + (y - cy) * (y - cy) < r * r) c = palette[(seed + k) % 6];
            }
            // Integer division makes stripes 9 pixels wide that repeat every 63. With seed 0 they
            // are vertical, at x 0 to 8, 63 to 71 and so on; seeds 1 and 2 slant them. The 0.6
            // blend lets the discs show through.
            if ((x + y * (seed % 3)) / 9 % 7 == 0) c = Color::Lerp(c, palette[(seed + 5) % 6], 0.6f);
            t->SetPixel(x, y, c);
        }
    t->Apply();
    return t;
}

// A soft-edged round splat, white so renderers tint it.
std::shared_ptr<Texture2D> SplatTexture(int variant) {
    const int n = 48;
    auto t = Texture2D::Create(n, n);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            // 23.5 is the middle of pixel indices 0 to 47.
            float dx = x - 23.5f, dy = y - 23.5f;
            float angle = std::atan2(dy, dx);
            // Whole-number lobe counts make the outline meet itself where atan2 jumps from pi to
            // -pi. The radius stays between 10 and 20, so the splat never reaches the texture's
            // border.
            float r = 15.0f + 3.0f * std::sin(angle * (5 + variant)) + 2.0f * std::cos(angle * 3);
            float d = std::sqrt(dx * dx + dy * dy);
            // The edge fades over one pixel: half a pixel inside the outline gives alpha 0.5.
            float a = std::clamp(r - d, 0.0f, 1.0f);
            t->SetPixel(x, y, Color(1, 1, 1, a));
        }
    t->Apply();
    return t;
}

// _WorldScale differs from block to block, so each one needs its own copy; setting it on a shared
// material would change every block using it.
std::shared_ptr<Material> BlockMaterial(const Material& base, Vector3 scale) {
    auto m = Material::Copy(base);
    m->SetVector("_WorldScale", Vector4(scale, 1));
    return m;
}

// The position is the block's centre, so a block resting on the floor needs a y of half its
// height.
GameObject* Block(Scene scene, const Material& base, Vector3 position, Vector3 scale, const char* name = "Block") {
    GameObject* go = GameObject::Create(name, scene);
    go->transform()->SetPosition(position);
    go->transform()->SetLocalScale(scale);
    go->AddComponent<MeshFilter>()->mesh = Mesh::Cube();
    go->AddComponent<MeshRenderer>()->SetSharedMaterial(BlockMaterial(base, scale));
    return go;
}

// The position is that of the canvas, and the viewer is on its -z side. The frame's front face
// lies 0.005 behind the sprite, which keeps the two from fighting for depth, and its 1.12 size
// leaves a 0.06 border all round.
void Painting(Scene scene, const Material& base, Vector3 position, int seed) {
    // The frame: a thin dark block; the painting a sprite one unit across just in front.
    Material frameBase(base);
    // Just the colours change here; the outline width carries over from the base material.
    frameBase.SetColor("_Color", Color(0.15f, 0.15f, 0.15f, 1));
    frameBase.SetColor("_Outline_Color", Color::Black());
    Block(scene, frameBase, position + Vector3{0, 0, 0.03f}, {1.12f, 1.12f, 0.05f}, "Frame");
    GameObject* canvas = GameObject::Create("Painting", scene);
    canvas->transform()->SetPosition(position);
    auto* sr = canvas->AddComponent<SpriteRenderer>();
    auto tex = PaintingTexture(seed);
    // Pixels per unit equal to the texture's width make the sprite exactly one unit across.
    sr->sprite = Sprite::Create(tex, static_cast<float>(tex->width()));
}

// The interface over the scene: rich text in English and Japanese and a panel with every
// control on a screen canvas, and a name label on a world canvas above the plinth.
void AddInterface(Scene scene) {
    UIRenderer::Install();
    GameObject::Create("EventSystem", scene)->AddComponent<EventSystem>();

    GameObject* screen = GameObject::Create("Demo Canvas", scene);
    screen->AddComponent<RectTransform>();
    screen->AddComponent<Canvas>()->sortingOrder = 10;
    screen->AddComponent<CanvasScaler>();
    // The pivot is set to the same corner as the anchor, so scaling shrinks the panel towards that
    // corner and keeps its 24-unit inset. The text samples below do the same in the opposite
    // corner.
    RectTransform* panel = UIShowcase::BuildControlPanel(screen->transform(), {1, 1}, {-24, -24});
    panel->transform()->SetLocalScale({0.62f, 0.62f, 1});
    panel->pivot = {1, 1};
    RectTransform* text = UIShowcase::BuildTextSamples(screen->transform(), {0, 0}, {24, 24});
    text->transform()->SetLocalScale({0.8f, 0.8f, 1});
    text->pivot = {0, 0};

    GameObject* label = GameObject::Create("Name Label", scene);
    label->AddComponent<RectTransform>()->sizeDelta = {360, 96};
    auto* world = label->AddComponent<Canvas>();
    world->renderMode = RenderMode::WorldSpace;
    world->worldRasterScale = 1.5f;
    label->transform()->SetPosition({-1.8f, 1.75f, -0.6f});
    // The vector before negation points roughly from the label to the camera, whose offset is
    // (-0.6, 0.45, -4). Negating it turns the label's forward axis away from the viewer. Moving
    // the camera or the label means changing this too.
    label->transform()->SetRotation(Quaternion::LookRotation(Vector3{-0.8f, 0.35f, -3.8f} * -1.0f));
    // Brings the 360 by 96 canvas down to about 1.26 by 0.34 world units.
    label->transform()->SetLocalScale({0.0035f, 0.0035f, 0.0035f});
    UIFactory::CreatePanel(label->transform(), "Bubble", {0.5f, 0.5f}, {0, 0}, {360, 96}, UIStyle::PAPER);
    UIFactory::CreateText(label->transform(), "Name", "Painter <color=#F28A2A>画家</color>", {0.5f, 0.5f}, {0, 0},
                          {340, 96}, 44, TextAlignment::MiddleCenter);
}

void Build(Scene scene) {
    RenderSettings::skybox = Material::Create("Skybox/Panoramic");
    RenderSettings::skybox->SetMainTexture(SkyTexture());

    GameObject* camGo = GameObject::Create("Main Camera", scene);
    camGo->tag = "MainCamera";
    camGo->transform()->SetPosition({-2.4f, 2.2f, -4.6f});
    camGo->transform()->LookAt({0.3f, 0.9f, 1.5f});
    Camera* cam = camGo->AddComponent<Camera>();
    cam->fieldOfView = 60;
    cam->clearFlags = CameraClearFlags::Skybox;
    cam->backgroundColor = PAPER;

    // A template only: Block copies it for each object, so it can go out of scope when Build
    // returns.
    Material blocks("Custom/SimpleOutline");
    blocks.SetFloat("_Outline_Width", 0.045f);
    blocks.SetColor("_Color", PAPER);
    blocks.SetColor("_Outline_Color", Color::Black());

    // The floor's top lies at y = 0, and the other heights are measured from there.
    Block(scene, blocks, {0, -0.1f, 1}, {10, 0.2f, 10}, "Floor");
    Block(scene, blocks, {0, 1.5f, 3.1f}, {7, 3, 0.2f}, "Back Wall");
    Block(scene, blocks, {-4.4f, 1.5f, 1}, {0.2f, 3, 4.4f}, "Side Wall");
    Block(scene, blocks, {2.6f, 0.25f, -0.4f}, {1, 0.5f, 1}, "Step");
    Block(scene, blocks, {2.6f, 0.5f, 0.6f}, {1, 1, 1}, "Step");
    Block(scene, blocks, {-1.8f, 0.4f, -0.6f}, {0.8f, 0.8f, 0.8f}, "Plinth");
    // The plinth's top is at 0.8 and this block's underside at 0.875, so it turns without
    // touching.
    GameObject* spinner = Block(scene, blocks, {-1.8f, 1.1f, -0.6f}, {0.45f, 0.45f, 0.45f}, "Spinning Block");
    spinner->transform()->SetRotation(Quaternion::Euler(0, 30, 0));
    spinner->AddComponent<DemoSpinner>();

    // The canvases hang at x -1.7, 0 and 1.7, 0.03 in front of the wall's face at z = 3, which
    // leaves the frames half sunk into the wall.
    for (int i = 0; i < 3; ++i) Painting(scene, blocks, {-1.7f + 1.7f * i, 1.6f, 2.97f}, i);

    // Splats on the floor: later ones draw over earlier ones.
    std::vector<std::shared_ptr<Sprite>> splats;
    // 48 pixels at 60 per unit make each splat 0.8 units across before scaling. The sixty splats
    // share these three sprites.
    for (int v = 0; v < 3; ++v) splats.push_back(Sprite::Create(SplatTexture(v), 60));
    const Color colours[] = {{0.95f, 0.3f, 0.3f, 1}, {0.25f, 0.55f, 0.95f, 1}, ACCENT, {0.35f, 0.8f, 0.45f, 1}};
    for (int i = 0; i < 60; ++i) {
        GameObject* go = GameObject::Create("Splat", scene);
        // The splats spiral outwards from radius 0.25 to about 2.3, flattened to 0.8 in z.
        float angle = i * 0.53f, radius = 0.25f + 0.035f * i;
        // The 0.005 lift keeps the splats clear of the floor's surface. They all share one height,
        // so sortingOrder has to settle which is on top.
        go->transform()->SetPosition({0.4f + radius * std::cos(angle), 0.005f, 0.5f + radius * std::sin(angle) * 0.8f});
        go->transform()->SetRotation(Quaternion::Euler(90, i * 37.0f, 0));
        go->transform()->SetLocalScale(Vector3::One() * (0.5f + 0.02f * (i % 9)));
        auto* sr = go->AddComponent<SpriteRenderer>();
        sr->sprite = splats[i % splats.size()];
        sr->color = colours[i % 4];
        sr->sortingOrder = i;
    }

    // A painted stroke hanging in the air, widening and fading from ink to the accent.
    GameObject* lineGo = GameObject::Create("Stroke", scene);
    auto* line = lineGo->AddComponent<LineRenderer>();
    std::vector<Vector3> points;
    // The inclusive bound gives 25 points, so t reaches 1 and the stroke ends at x = 2. Its lowest
    // possible height, 2.35, clears the frames, whose tops are at 2.16.
    for (int i = 0; i <= 24; ++i) {
        float t = i / 24.0f;
        points.push_back({-2.2f + 4.2f * t, 2.55f + 0.2f * std::sin(t * 9.0f), 2.6f - 0.5f * t});
    }
    line->SetPositions(points);
    line->startWidth = 0.03f;
    line->endWidth = 0.12f;
    line->startColor = Color::Black();
    line->endColor = ACCENT;

    AddInterface(scene);
}

}  // namespace

// Build has internal linkage, so other files reach the scene through this registration.
void RegisterRenderDemoScene() { SceneManager::RegisterScene(RENDER_DEMO_SCENE, Build); }

}  // namespace game
