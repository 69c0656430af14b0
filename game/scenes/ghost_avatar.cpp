// The sheet ghost's meshes, its name plate, and the presence manager's placement. The
// figure is laid out in the avatar's local space: standing on the origin, facing +z (the
// reported player's view direction).
#include "game/scenes/ghost_avatar.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/render/material.h"
#include "engine/render/renderer.h"
#include "engine/render/shader.h"
#include "engine/ui/ui_factory.h"
#include "engine/ui/ui_style.h"
#include "game/frame/y_axis_billboard.h"
#include "game/player/player.h"
#include "game/settings/dark_mode_theme.h"

namespace game {

namespace {

using namespace engine;

constexpr const char* GHOST_SHADER = "Custom/GhostSheet";
constexpr int AROUND = 36;      // segments about the vertical axis
constexpr int BODY_RINGS = 10;  // rings of the sheet below the dome
constexpr int DOME_RINGS = 8;
constexpr float DOME_RADIUS = 0.32f;
constexpr float HEM_FLARE = 0.13f;
constexpr float HEM_WAVE = 0.06f;
constexpr int HEM_WAVES = 7;
constexpr float HEM_LIFT = 0.1f;  // a ghost floats: its hem clears the floor
constexpr Color SHEET{0.965f, 0.972f, 1.0f, 1};
constexpr float SHEET_ALPHA = 0.84f;
constexpr float HEM_ALPHA = 0.45f;
constexpr Vector2 PLATE_SIZE{360, 100};
constexpr float PLATE_SCALE = 0.005f;  // world units per canvas unit
constexpr float NAME_FONT = 64;        // 0.32 m: a name stays legible at ten metres
constexpr float PLATE_PADDING = 48;
constexpr float MIN_PLATE_WIDTH = 200, MAX_PLATE_WIDTH = 1100;

// The unlit transparent look, but drawing only the sheet's outer faces and keeping depth,
// so the far side of the sheet never shows through its near side.
std::shared_ptr<Material> SheetMaterial() {
    // Registering the same definition again returns the shader already there.
    const Shader* base = Shader::Find("Unlit/Transparent");
    Shader::Definition d;
    d.name = GHOST_SHADER;
    d.properties = base->properties();
    d.fragmentSource = base->fragmentBody();
    d.renderQueue = RenderQueue::Transparent;
    d.blend = BlendMode::Alpha;
    d.depthWrite = true;
    d.cull = CullMode::Back;
    Shader::Register(std::move(d));
    auto material = Material::Create(GHOST_SHADER);
    material->name = "Ghost Sheet";
    return material;
}

std::shared_ptr<Material> FlatMaterial(const char* name, Color color) {
    auto material = Material::Create("Unlit/Transparent");
    material->name = name;
    material->SetColor(color);
    return material;
}

// A flat ellipse in the xz plane (up = +y) or the xy plane (facing +z), centred on the origin.
std::shared_ptr<Mesh> Disc(const char* name, float rx, float ry, bool onFloor) {
    constexpr int SEGMENTS = 24;
    std::vector<Vector3> positions{{0, 0, 0}};
    for (int i = 0; i < SEGMENTS; ++i) {
        const float a = 2 * std::numbers::pi_v<float> * static_cast<float>(i) / SEGMENTS;
        positions.push_back(onFloor ? Vector3{rx * std::cos(a), 0, ry * std::sin(a)}
                                    : Vector3{rx * std::cos(a), ry * std::sin(a), 0});
    }
    std::vector<uint32_t> triangles;
    for (uint32_t i = 0; i < SEGMENTS; ++i) triangles.insert(triangles.end(), {0, 1 + i, 1 + (i + 1) % SEGMENTS});
    auto mesh = Mesh::Create();
    mesh->name = name;
    mesh->SetVertices(std::move(positions));
    mesh->SetTriangles(std::move(triangles));
    mesh->RecalculateBounds();
    return mesh;
}

GameObject* MeshPart(Transform& parent, const char* name, Vector3 localPosition, std::shared_ptr<Mesh> mesh,
                     std::shared_ptr<Material> material) {
    GameObject* go = GameObject::Create(name, &parent);
    go->transform()->SetLocalPosition(localPosition);
    go->AddComponent<MeshFilter>()->mesh = std::move(mesh);
    go->AddComponent<MeshRenderer>()->SetSharedMaterial(std::move(material));
    return go;
}

}  // namespace

std::shared_ptr<Mesh> GhostBodyMesh(float height) {
    const float bodyTop = height - DOME_RADIUS;
    const float pi = std::numbers::pi_v<float>;
    const Vector3 light = Vector3{0.35f, 0.8f, 0.5f}.Normalized();
    std::vector<Vector3> positions;
    std::vector<Color32> colors;
    std::vector<Vector2> uvs;
    // One ring of vertices per height, from the hem up to just below the top of the dome.
    auto addRing = [&](float y, float radius, float alpha, float normalUp, bool hem) {
        for (int s = 0; s < AROUND; ++s) {
            const float a = 2 * pi * static_cast<float>(s) / AROUND;
            const float ringY = hem ? y + HEM_WAVE * std::sin(HEM_WAVES * a) : y;
            positions.push_back({radius * std::cos(a), ringY, radius * std::sin(a)});
            const Vector3 normal =
                Vector3{std::cos(a) * (1 - normalUp), normalUp, std::sin(a) * (1 - normalUp)}.Normalized();
            const float lit = 0.74f + 0.26f * std::max(0.0f, Vector3::Dot(normal, light));
            colors.push_back(Color32::FromColor(Color(SHEET.r * lit, SHEET.g * lit, SHEET.b * lit, alpha)));
            uvs.push_back({static_cast<float>(s) / AROUND, ringY / height});
        }
    };
    for (int r = 0; r <= BODY_RINGS; ++r) {
        const float f = static_cast<float>(r) / BODY_RINGS;  // 0 at the hem, 1 under the dome
        const float y = HEM_LIFT + (bodyTop - HEM_LIFT) * f;
        const float radius = DOME_RADIUS + HEM_FLARE * (1 - f) * (1 - f);
        const float alpha = HEM_ALPHA + (SHEET_ALPHA - HEM_ALPHA) * std::min(1.0f, f * 3);
        addRing(y, radius, alpha, 0.15f * (1 - f), r == 0);
    }
    for (int r = 1; r < DOME_RINGS; ++r) {
        const float a = 0.5f * pi * static_cast<float>(r) / DOME_RINGS;
        addRing(bodyTop + DOME_RADIUS * std::sin(a), DOME_RADIUS * std::cos(a), SHEET_ALPHA, std::sin(a), false);
    }
    const uint32_t rings = static_cast<uint32_t>(positions.size() / AROUND);
    const uint32_t apex = static_cast<uint32_t>(positions.size());
    positions.push_back({0, height, 0});
    colors.push_back(Color32::FromColor(Color(SHEET.r, SHEET.g, SHEET.b, SHEET_ALPHA)));
    uvs.push_back({0.5f, 1});

    // Clockwise seen from outside: the engine's front faces.
    std::vector<uint32_t> triangles;
    for (uint32_t r = 0; r + 1 < rings; ++r) {
        for (uint32_t s = 0; s < AROUND; ++s) {
            const uint32_t b0 = r * AROUND + s, b1 = r * AROUND + (s + 1) % AROUND;
            const uint32_t t0 = b0 + AROUND, t1 = b1 + AROUND;
            triangles.insert(triangles.end(), {b0, t0, t1, t1, b1, b0});
        }
    }
    const uint32_t top = (rings - 1) * AROUND;
    for (uint32_t s = 0; s < AROUND; ++s) triangles.insert(triangles.end(), {top + s, apex, top + (s + 1) % AROUND});

    auto mesh = Mesh::Create();
    mesh->name = "Ghost Sheet";
    mesh->SetVertices(std::move(positions));
    mesh->SetUVs(std::move(uvs));
    mesh->SetColors(std::move(colors));
    mesh->SetTriangles(std::move(triangles));
    mesh->RecalculateNormals();
    mesh->RecalculateBounds();
    return mesh;
}

void GhostAvatar::SetUsername(std::string_view text) {
    OtherPlayerAvatar::SetUsername(text);
    TextLabel* label = nameLabel.Get();
    if (!label) return;
    // A user chose this name: it is shown letter for letter, tags and all.
    label->richText = false;
    label->SetText(usernameText);
    if (RectTransform* plate = namePlate.Get()) {
        const float width = std::clamp(label->preferredWidth() + PLATE_PADDING, MIN_PLATE_WIDTH, MAX_PLATE_WIDTH);
        plate->SetSizeDelta({width, PLATE_SIZE.y});
    }
}

void GhostAvatar::RemapRefs(const RefRemap& remap) {
    OtherPlayerAvatar::RemapRefs(remap);
    remap(nameLabel);
    remap(namePlate);
}

GhostAvatar* BuildGhostAvatarTemplate(Scene scene) {
    GameObject* root = GameObject::Create("Ghost Avatar", scene);
    root->SetActive(false);
    Transform& rt = *root->transform();
    auto* ghost = root->AddComponent<GhostAvatar>();
    ghost->mainT = Ref<Transform>(&rt);

    MeshPart(rt, "Sheet", {}, GhostBodyMesh(GhostAvatar::HEIGHT), SheetMaterial());
    const float eyeY = GhostAvatar::HEIGHT - DOME_RADIUS + 0.04f;
    for (float x : {-0.11f, 0.11f}) {
        const float z = std::sqrt(DOME_RADIUS * DOME_RADIUS - x * x - 0.04f * 0.04f) + 0.012f;
        MeshPart(rt, "Eye", {x, eyeY, z}, Disc("Ghost Eye", 0.045f, 0.07f, false),
                 FlatMaterial("Ghost Eye", UIStyle::INK));
    }
    MeshPart(rt, "Shadow", {0, 0.01f, 0}, Disc("Ghost Shadow", 0.45f, 0.45f, true),
             FlatMaterial("Ghost Shadow", Color(0, 0, 0, 0.16f)));

    // The plate turns to the player; its canvas is turned round inside the pivot so the
    // text reads the right way from the player's side.
    GameObject* pivot = GameObject::Create("Name Pivot", &rt);
    pivot->transform()->SetLocalPosition({0, GhostAvatar::LABEL_HEIGHT, 0});
    pivot->AddComponent<YAxisBillboard>()->mainT = Ref<Transform>(pivot->transform());
    Canvas* canvas = UIFactory::CreateWorldCanvas("Name", PLATE_SIZE, PLATE_SCALE);
    canvas->worldRasterScale = 2;
    Transform* ct = canvas->transform();
    ct->SetParent(pivot->transform(), false);
    ct->SetLocalPosition({});
    ct->SetLocalRotation(Quaternion::AngleAxis(180, Vector3::Up()));
    ct->SetLocalScale({PLATE_SCALE, PLATE_SCALE, PLATE_SCALE});
    Image* body = UIFactory::CreatePanel(ct, "Plate", {0.5f, 0.5f}, {0, 0}, PLATE_SIZE, UIStyle::PAPER);
    TextLabel* label = UIFactory::CreateText(body->transform(), "Text", "", {0.5f, 0.5f}, {0, 0}, PLATE_SIZE, NAME_FONT,
                                             TextAlignment::MiddleCenter);
    label->rectTransform()->Stretch();
    label->rectTransform()->SetSizeDelta({-PLATE_PADDING / 2, 0});
    label->enableWordWrapping = false;
    label->richText = false;
    label->color = UIStyle::INK;
    ghost->nameLabel = Ref<TextLabel>(label);
    ghost->namePlate = Ref<RectTransform>(body->transform()->parent()->gameObject()->GetComponent<RectTransform>());
    DarkModeTheme::Follow(ct);
    return ghost;
}

OtherPlayerPosManager* BuildPresence(Scene scene, Player* player) {
    GhostAvatar* ghost = BuildGhostAvatarTemplate(scene);
    GameObject* host = GameObject::Create("Other Players", scene);
    auto* manager = host->AddComponent<OtherPlayerPosManager>();
    manager->otherPlayerTemplate = Ref<OtherPlayerAvatar>(ghost);
    if (player && player->t) manager->mainT = player->t;
    else if (player) manager->mainT = Ref<Transform>(player->transform());
    return manager;
}

}  // namespace game
