// Laying out a room template: boxes, doors, mounts, spawn points and dressing.
#include "game/scenes/rooms/room_builder.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_source.h"
#include "engine/physics/colliders.h"
#include "engine/render/renderer.h"
#include "engine/render/shader.h"
#include "engine/render/sprite_renderer.h"
#include "engine/ui/ui_style.h"
#include "game/frame/fake3d_element.h"
#include "game/gallery/bust_randomizer.h"
#include "game/gallery/wall_decoration_spawner.h"
#include "game/scenes/architecture.h"
#include "game/settings/dark_mode_settings.h"
#include "game/settings/sound_library.h"

namespace game {

using namespace engine;

namespace {

// Lays out a room template under an inactive root object. Box, Floor and Wall only collect boxes
// in a list, while mounts, spawn points, decorations and busts become child objects at once, the
// first two also being entered in the chunk. Finish then turns the list into one merged mesh and a
// set of colliders, so it has to come after the last box. MergeBoxes packs each face's size into
// its vertex colours, and the shader below unpacks it to draw outlines of one width on boxes of
// every size.
constexpr const char* MERGED_OUTLINE_SHADER = "Custom/MergedOutline";
// Face sizes travel in the vertex colours as 16-bit millimetres (two bytes per side).
constexpr float SIZE_UNITS_PER_WORLD_UNIT = 1000.0f;

// The outline of the separate blocks, with the face's size taken from the vertex colour
// (width in red and green, height in blue and alpha) instead of the object's scale, so
// boxes of every size can share one mesh.
constexpr const char* MERGED_OUTLINE_FRAGMENT = R"(
in vec2 v_UV;
in vec4 v_Color;
in vec3 v_Local;
in vec3 v_Normal;
void main() {
    vec4 b = floor(v_Color * 255.0 + 0.5);
    vec2 s = max(vec2(b.r * 256.0 + b.g, b.b * 256.0 + b.a) / 1000.0, vec2(1e-4));
    vec2 p = clamp(v_UV, 0.0, 1.0) * s;
    vec2 d = min(p, s - p);
    float edge = min(d.x, d.y);
    float aa = max(fwidth(edge), 1e-5);
    float t = 1.0 - smoothstep(_Outline_Width - aa, _Outline_Width + aa, edge);
    o_Color = mix(_Color, _Outline_Color, t);
}
)";

// Has to run before a material is created from the shader's name, which is why
// MergedOutlineMaterial calls it first.
void RegisterMergedOutline() {
    Shader::Definition d;
    d.name = MERGED_OUTLINE_SHADER;
    d.properties = {{"_Color", ShaderPropertyType::Color, {0.9215686f, 0.9215686f, 0.9215686f, 1}},
                    {"_Outline_Color", ShaderPropertyType::Color, {0, 0, 0, 1}},
                    {"_Outline_Width", ShaderPropertyType::Float, {ArchStyle::OUTLINE_WIDTH, 0, 0, 0}}};
    // The fragment source divides by a literal 1000, which must stay equal to
    // SIZE_UNITS_PER_WORLD_UNIT, or the outlines would be measured against the wrong face size.
    d.fragmentSource = MERGED_OUTLINE_FRAGMENT;
    Shader::Register(std::move(d));
}

// Rounds to whole millimetres: 22 units become 22000, sent as the bytes 85 and 240 (85 * 256 +
// 240). Sixteen bits end at 65.535 units, and a longer side is held at that value.
uint16_t SizeCode(float worldUnits) {
    float v = std::round(worldUnits * SIZE_UNITS_PER_WORLD_UNIT);
    return static_cast<uint16_t>(std::clamp(v, 0.0f, 65535.0f));
}

}  // namespace

// Each call creates and registers another material, so templates that are to share one must be
// given the same result.
std::shared_ptr<Material> MergedOutlineMaterial() {
    RegisterMergedOutline();
    auto m = Material::Create(MERGED_OUTLINE_SHADER);
    m->SetFloat("_Outline_Width", ArchStyle::OUTLINE_WIDTH);
    m->SetColor("_Color", UIStyle::PAPER);
    m->SetColor("_Outline_Color", Color::Black());
    DarkModeSettings::Instance().AddPaperMaterial(m);
    return m;
}

std::shared_ptr<Material> DecorationMaterial() {
    auto m = Material::Create("Sprites/Default");
    m->SetColor("_Color", UIStyle::INK);
    DarkModeSettings::Instance().AddMaterial({m, UIStyle::INK, Color::Black(), UIStyle::PAPER, Color::Black()});
    return m;
}

Vector3 WallNormal(WallSide side) {
    switch (side) {
        case WallSide::North: return {0, 0, 1};
        case WallSide::South: return {0, 0, -1};
        case WallSide::East: return {1, 0, 0};
        case WallSide::West: return {-1, 0, 0};
    }
    // Reached only by a value outside the four sides.
    return {0, 0, 1};
}

RoomBuilder::RoomBuilder(Scene scene, const std::string& name, std::shared_ptr<Material> mat,
                         std::shared_ptr<Material> decorations)
    : material(std::move(mat)), decorationMaterial(std::move(decorations)) {
    rootObject = GameObject::Create(name, scene);
    // Kept off: only clones wake, each with its own decorations, busts and paintings.
    rootObject->SetActive(false);
    galleryChunk = rootObject->AddComponent<GalleryChunk>();
    galleryChunk->t = Ref<Transform>(rootObject->transform());
}

// Nothing is drawn or solid yet; a box added after Finish would be neither.
void RoomBuilder::Box(Vector3 center, Vector3 size) { boxList.push_back({center, size}); }

// The slab's centre lies half its thickness down, at -0.25, which puts its top at y = 0.
void RoomBuilder::Floor() {
    Box({0, -RoomGeometry::FLOOR_THICKNESS / 2, 0},
        {RoomGeometry::CELL, RoomGeometry::FLOOR_THICKNESS, RoomGeometry::CELL});
}

void RoomBuilder::Wall(WallSide side, float height, bool closed) {
    using G = RoomGeometry;
    const bool alongX = side == WallSide::North || side == WallSide::South;
    // North and south walls run the cell's whole width; east and west fit between them.
    const float half = alongX ? G::HALF : G::INNER;
    // The wall's centre line: 11 - 0.25 = 10.75, so the box fills 10.5 to 11 and its outer face
    // lies on the cell's edge.
    const float across = G::HALF - G::WALL_THICKNESS / 2;
    const Vector3 n = WallNormal(side);
    auto piece = [&](float a0, float a1, float y0, float y1) {
        // Takes a piece as its extent along the wall and in height, and turns that into a centre
        // and a size on the proper axis.
        const float a = (a0 + a1) / 2, len = a1 - a0, h = y1 - y0, y = (y0 + y1) / 2;
        if (alongX) Box({a, y, n.z * across}, {len, h, G::WALL_THICKNESS});
        else Box({n.x * across, y, a}, {G::WALL_THICKNESS, h, len});
    };
    if (closed) {
        piece(-half, half, 0, height);
        return;
    }
    // Two sides and a lintel leave the opening free. A north wall 5 high gives pieces from -11 to
    // -2 and from 2 to 11, and a lintel from 3.6 to 5 between them. With a door, `height` must
    // exceed DOOR_HEIGHT, or the lintel has no positive height.
    const float door = G::DOOR_WIDTH / 2;
    piece(-half, -door, 0, height);
    piece(door, half, 0, height);
    piece(-door, door, G::DOOR_HEIGHT, height);
}

// An offset is used unchanged as the x or z coordinate on the wall. Nothing checks it, so the
// caller keeps mounts off the doorway (-2 to 2) and MIN_MOUNT_SPACING apart. Offset 5 on the north
// wall gives the face point (5, 2.1, 10.5), and Mount then moves it to z = 10.47.
void RoomBuilder::WallMounts(WallSide side, std::initializer_list<float> offsets) {
    const Vector3 n = WallNormal(side);
    const bool alongX = side == WallSide::North || side == WallSide::South;
    for (float a : offsets) {
        Vector3 face = n * RoomGeometry::INNER + Vector3{0, RoomGeometry::MOUNT_HEIGHT, 0};
        if (alongX) face.x = a;
        else face.z = a;
        Mount(face, n * -1.0f);
    }
}

// The direction is normalized for the gap, so its length does not matter, but it must not be zero.
// Mounts enter the chunk's list in the order of the calls, and the counter gives each a name of
// its own within the template.
Transform* RoomBuilder::Mount(Vector3 facePoint, Vector3 intoRoom) {
    GameObject* go = GameObject::Create("Painting Mount " + std::to_string(mountCount++), &root());
    go->transform()->SetLocalPositionAndRotation(facePoint + intoRoom.Normalized() * RoomGeometry::HANG_GAP,
                                                 Quaternion::LookRotation(intoRoom));
    galleryChunk->paintingSpawnLocations.emplace_back(go->transform());
    return go->transform();
}

// The point is kept as a child transform, not as coordinates, so it follows the room wherever that
// is placed or turned.
void RoomBuilder::GhostSpawn(Vector3 at) {
    GameObject* go = GameObject::Create("Ghost Spawn", &root());
    go->transform()->SetLocalPosition(at);
    galleryChunk->ghostSpawnLocations.emplace_back(go->transform());
}

void RoomBuilder::GuardSpawn(Vector3 at) {
    GameObject* go = GameObject::Create("Guard Spawn", &root());
    go->transform()->SetLocalPosition(at);
    galleryChunk->guardSpawnLocations.emplace_back(go->transform());
}

// Only sets up the spawner; no decoration is placed here. The object stands 0.02 off the face so
// that flat pictures do not coincide with the wall's surface.
void RoomBuilder::Decorations(Vector3 facePoint, Vector3 intoRoom, Vector2 patch, int count,
                              const std::vector<std::shared_ptr<Sprite>>& sprites) {
    GameObject* go = GameObject::Create("Wall Decorations", &root());
    go->transform()->SetLocalPositionAndRotation(facePoint + intoRoom.Normalized() * 0.02f,
                                                 Quaternion::LookRotation(intoRoom));
    auto* d = go->AddComponent<WallDecorationSpawner>();
    d->decorationCount = count;
    d->decorationSprites = sprites;
    d->spawnDimensions = patch;
    d->minDistanceBetweenDecorations = 1.4f;
    // Null if the constructor was given no decoration material.
    d->decorationMaterial = decorationMaterial;
}

void RoomBuilder::Bust(Vector3 base, const std::vector<std::shared_ptr<Sprite>>& pictures, float scale) {
    // The first picture is read below for the height and the initial sprite, so an empty list
    // leaves no bust at all.
    if (pictures.empty()) return;
    GameObject* go = GameObject::Create("Bust", &root());
    // Height in units is pixels over pixels per unit, times the scale: 256 / 180 * 2 = 2.84 for a
    // bust at scale 2, whose centre is then raised 1.42 to stand its foot on `base`. The first
    // picture speaks for all, so they should share one size.
    const float height = static_cast<float>(pictures[0]->rect().height) / pictures[0]->pixelsPerUnit() * scale;
    go->transform()->SetLocalPosition(base + Vector3{0, height / 2, 0});
    go->transform()->SetLocalScale({scale, scale, scale});
    go->AddComponent<SpriteRenderer>()->sprite = pictures[0];
    auto* element = go->AddComponent<Fake3dElement>();
    auto* randomizer = go->AddComponent<BustRandomizer>();
    randomizer->bust = Ref<Fake3dElement>(element);
    randomizer->bustSprites = pictures;
}

std::shared_ptr<Mesh> RoomBuilder::MergeBoxes(const std::vector<BoxSpec>& boxes) {
    const std::shared_ptr<Mesh>& cube = Mesh::Cube();
    const auto& cv = cube->vertices();
    const auto& cn = cube->normals();
    const auto& cu = cube->uv();
    const auto& ct = cube->triangles();
    std::vector<Vector3> pos, nrm;
    std::vector<Vector2> uv;
    std::vector<Color32> col;
    std::vector<uint32_t> tri;
    pos.reserve(boxes.size() * cv.size());
    for (const BoxSpec& b : boxes) {
        // The box's first vertex in the merged mesh; the cube's own indices are shifted by it.
        const uint32_t base = static_cast<uint32_t>(pos.size());
        for (size_t i = 0; i < cv.size(); ++i) {
            pos.push_back(b.center + Vector3::Scale(cv[i], b.size));
            // Boxes are scaled along the axes but never turned, so the cube's normals hold
            // unchanged.
            nrm.push_back(cn[i]);
            uv.push_back(cu[i]);
        }
        // The cube's faces are four vertices each: (0, 0), (0, 1), (1, 1), (1, 0) in UV.
        for (size_t f = base; f + 3 < pos.size(); f += 4) {
            // The corner at UV (1, 0) gives the width and the one at (0, 1) the height, matching
            // the axes on which the shader multiplies the UV by the size. This relies on the
            // cube's order of four vertices to a face.
            const uint16_t w = SizeCode((pos[f + 3] - pos[f]).Magnitude());
            const uint16_t h = SizeCode((pos[f + 1] - pos[f]).Magnitude());
            // High byte first, as the shader reads it: a lintel face of 4 by 1.4 becomes 4000 and
            // 1400, stored as 15, 160, 5 and 120.
            const Color32 c(static_cast<uint8_t>(w >> 8), static_cast<uint8_t>(w & 0xFF), static_cast<uint8_t>(h >> 8),
                            static_cast<uint8_t>(h & 0xFF));
            // All four corners carry the same colour, so interpolation across the face leaves the
            // bytes intact.
            for (int k = 0; k < 4; ++k) col.push_back(c);
        }
        for (uint32_t i : ct) tri.push_back(base + i);
    }
    auto mesh = Mesh::Create();
    mesh->name = "Room Architecture";
    mesh->SetVertices(std::move(pos));
    mesh->SetNormals(std::move(nrm));
    mesh->SetUVs(std::move(uv));
    mesh->SetColors(std::move(col));
    mesh->SetTriangles(std::move(tri));
    mesh->RecalculateBounds();
    return mesh;
}

// Call it once: a second call would add another mesh, another set of colliders and another sound
// to the same root.
GalleryChunk* RoomBuilder::Finish() {
    GameObject* arch = GameObject::Create("Architecture", &root());
    arch->AddComponent<MeshFilter>()->mesh = MergeBoxes(boxList);
    arch->AddComponent<MeshRenderer>()->SetSharedMaterial(material);
    GameObject* solid = GameObject::Create("Architecture Colliders", &root());
    for (const BoxSpec& b : boxList) {
        auto* c = solid->AddComponent<BoxCollider>();
        // The collider object sits at the room's origin, so the boxes' room-space centres serve
        // unchanged.
        c->SetCenter(b.center);
        c->SetSize(b.size);
    }
    GameObject* sound = GameObject::Create("Rise Sound", &root());
    auto* source = sound->AddComponent<AudioSource>();
    source->clip = SoundLibrary::Clip("room_rise");
    source->spatialBlend = 1.0f;  // rooms rising across the gallery are heard where they are
    galleryChunk->spawnAudioSource = Ref<AudioSource>(source);
    return galleryChunk;
}

}  // namespace game
