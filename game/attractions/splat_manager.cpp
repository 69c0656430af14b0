// The splat ring: entries, their quads, and the persistent meshes that draw them.
#include "game/attractions/splat_manager.h"

#include <array>
#include <memory>
#include <vector>

#include "engine/core/layer_mask.h"
#include "engine/core/random.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/renderer.h"
#include "game/attractions/splat_sprites.h"

namespace game {

namespace {

// Splats shot one after another land close together, so runs of the ring this long are
// small enough to cull well and few enough to draw without many calls.
constexpr int CULLING_CHUNK_QUADS = 64;

// Pushes the ring's changed meshes after every other step of the frame has made its
// splats, just before drawing.
class SplatRing final : public engine::Clonable<SplatRing> {
public:
    void LateUpdate() override { SplatManager::FlushMeshes(); }
};

// One mesh of the ring. `dirty` means its quads no longer match the entries; MarkDirty raises it
// and FlushMeshes clears it.
struct MeshSlot {
    engine::Ref<engine::MeshFilter> filter;
    engine::Ref<engine::MeshRenderer> renderer;
    bool dirty = false;
};

// `index` is the entry the next splat will take, which is also the oldest one once the ring has
// wrapped. The entries are plain data and outlive the scene objects, so the meshes can be rebuilt
// from them.
struct Ring {
    std::vector<SplatData> entries = std::vector<SplatData>(SplatManager::POOL_SIZE);
    int index = 0;
    engine::Ref<engine::GameObject> root;
    std::array<MeshSlot, SplatManager::MESH_COUNT> meshes;
};

// Built on first use, so no caller depends on the order in which static objects are initialised.
Ring& TheRing() {
    static Ring ring;
    return ring;
}

std::shared_ptr<engine::Material> SplatMaterial() {
    auto material = engine::Material::Create("Unlit/Transparent");
    material->SetMainTexture(SplatSprites::Instance().atlas);
    return material;
}

// Returns the living root, or builds a new one with all its meshes when there is none or it is
// being destroyed. The entries are not touched.
engine::GameObject* EnsureRoot() {
    Ring& ring = TheRing();
    if (engine::GameObject* root = ring.root.Get(); root && !root->IsDestroying()) return root;
    const int layer = SplatManager::splatLayer();
    engine::GameObject* root = engine::GameObject::Create(SplatManager::ROOT_NAME);
    root->layer = layer;
    engine::DontDestroyOnLoad(root);
    root->AddComponent<SplatRing>();
    auto material = SplatMaterial();
    for (int m = 0; m < SplatManager::MESH_COUNT; ++m) {
        engine::GameObject* go = engine::GameObject::Create("Splat Mesh " + std::to_string(m), root->transform());
        go->layer = layer;
        auto* filter = go->AddComponent<engine::MeshFilter>();
        filter->mesh = engine::Mesh::Create();
        filter->mesh->name = "Splats";
        // A mesh's splats lie wherever play put them, often over several rooms: culled by
        // runs of splats, the rooms out of view cost nothing.
        filter->mesh->SetCullingChunk(CULLING_CHUNK_QUADS * 2);
        auto* renderer = go->AddComponent<engine::MeshRenderer>();
        renderer->SetSharedMaterial(material);
        // Later splats over earlier ones, and all of them over the surfaces they lie on.
        renderer->sortingOrder = 1;
        // Stays off until BuildMesh finds at least one active splat to show.
        renderer->SetEnabled(false);
        ring.meshes[static_cast<size_t>(m)] =
            MeshSlot{engine::Ref<engine::MeshFilter>(filter), engine::Ref<engine::MeshRenderer>(renderer), true};
    }
    ring.root = engine::Ref<engine::GameObject>(root);
    // Entries made before this object existed (in an earlier engine) are drawn again.
    for (MeshSlot& slot : ring.meshes) slot.dirty = true;
    return root;
}

// Integer division maps an entry to its mesh: the first QUADS_PER_MESH entries belong to mesh 0,
// the next run to mesh 1.
void MarkDirty(int entry) { TheRing().meshes[static_cast<size_t>(entry / SplatManager::QUADS_PER_MESH)].dirty = true; }

// Rebuilds one mesh in full from its range of entries. Quads are written in entry order, so within
// the range a higher entry is drawn over a lower one.
void BuildMesh(int meshIndex, MeshSlot& slot) {
    engine::MeshFilter* filter = slot.filter.Get();
    engine::MeshRenderer* renderer = slot.renderer.Get();
    if (!filter || !renderer) return;
    const Ring& ring = TheRing();
    const int first = meshIndex * SplatManager::QUADS_PER_MESH;
    // The ring fills in order, so the entries in use are a prefix of the mesh's range.
    int used = 0, shown = 0;
    while (used < SplatManager::QUADS_PER_MESH && ring.entries[static_cast<size_t>(first + used)].inUse) ++used;
    std::vector<engine::Vector3> positions;
    std::vector<engine::Vector2> uvs;
    std::vector<engine::Color32> colors;
    std::vector<uint32_t> triangles;
    positions.reserve(static_cast<size_t>(used) * 4);
    uvs.reserve(static_cast<size_t>(used) * 4);
    colors.reserve(static_cast<size_t>(used) * 4);
    triangles.reserve(static_cast<size_t>(used) * 6);
    const SplatSprites& sprites = SplatSprites::Instance();
    for (int i = 0; i < used; ++i) {
        const SplatData& e = ring.entries[static_cast<size_t>(first + i)];
        // A cleared entry keeps its quad but at size zero: its four corners coincide and cover
        // nothing. Quad i therefore always starts at vertex 4 * i.
        const float half = e.active ? 0.5f * SplatManager::UNIT_SIZE * e.scale : 0.0f;
        const SplatSprites::Cell cell = sprites.CellOf(e.sprite);
        const engine::Vector3 right = e.rotation * engine::Vector3{half, 0, 0};
        const engine::Vector3 up = e.rotation * engine::Vector3{0, half, 0};
        // Corners go bottom left, top left, top right, bottom right. The UVs below must keep the
        // same order, or the sprite would appear turned or mirrored.
        positions.push_back(e.position - right - up);
        positions.push_back(e.position - right + up);
        positions.push_back(e.position + right + up);
        positions.push_back(e.position + right - up);
        uvs.push_back({cell.uvMin.x, cell.uvMin.y});
        uvs.push_back({cell.uvMin.x, cell.uvMax.y});
        uvs.push_back({cell.uvMax.x, cell.uvMax.y});
        uvs.push_back({cell.uvMax.x, cell.uvMin.y});
        const engine::Color32 c = engine::Color32::FromColor(e.color);
        colors.insert(colors.end(), {c, c, c, c});
        const uint32_t base = static_cast<uint32_t>(i) * 4;
        // Two triangles share the diagonal: quad 1 has base 4 and gives 4, 5, 6 and 6, 7, 4.
        triangles.insert(triangles.end(), {base, base + 1, base + 2, base + 2, base + 3, base});
        shown += e.active ? 1 : 0;
    }
    engine::Mesh& mesh = *filter->mesh;
    mesh.Clear();
    mesh.SetVertices(std::move(positions));
    mesh.SetUVs(std::move(uvs));
    mesh.SetColors(std::move(colors));
    mesh.SetTriangles(std::move(triangles));
    mesh.RecalculateBounds();
    renderer->SetEnabled(shown > 0);
}

}  // namespace

// A layer name that is not defined yields a negative number, which is no valid layer, so the
// default layer 0 is used.
int SplatManager::splatLayer() {
    const int layer = engine::LayerMask::NameToLayer(SPLAT_LAYER_NAME);
    return layer >= 0 ? layer : 0;
}

void SplatManager::CreateSplat(const engine::RaycastHit& hit, engine::Color color, float scale) {
    const int sprite = SplatSprites::Instance().RandomSprite();
    // Lifted a little along the normal, so the quad does not flicker against the surface it lies
    // on. The rotation below points forward along the normal, which puts the quad's xy plane flat
    // on the surface.
    const engine::Vector3 pos = hit.point + hit.normal * SURFACE_OFFSET;
    const engine::Quaternion rotation = engine::Quaternion::LookRotation(hit.normal, engine::Vector3::Up());
    CreateSplat(pos, rotation, sprite, color, scale, true);
}

void SplatManager::CreateSplat(engine::Vector3 pos, engine::Quaternion rotation, int sprite, engine::Color color,
                               float scale, bool randomRotation) {
    // Comes first so that the meshes MarkDirty refers to exist by the time the entry is written.
    EnsureRoot();
    Ring& ring = TheRing();
    const int entry = ring.index;
    // After the last entry this wraps to 0, and from then on each new splat replaces the oldest
    // one.
    ring.index = (ring.index + 1) % POOL_SIZE;
    SplatData& e = ring.entries[static_cast<size_t>(entry)];
    e.inUse = true;
    e.active = true;
    e.position = pos;
    e.rotation = rotation;
    if (randomRotation) {
        const float degrees = engine::Random::Range(0.0f, 360.0f);
        // Spins the splat about its own forward axis, the surface normal in the overload above, so
        // it varies in turn but stays flat.
        e.rotation = engine::Quaternion::AngleAxis(degrees, rotation * engine::Vector3::Forward()) * rotation;
    }
    e.scale = scale;
    e.sprite = sprite;
    e.color = color;
    MarkDirty(entry);
}

// Hides the splats but leaves `inUse` and the ring's index as they are. BuildMesh counts entries
// up to the first unused one, so clearing `inUse` here would break that count once new splats go
// in further along. Entries already hidden are skipped, so a second call causes no rebuild.
void SplatManager::Reset() {
    Ring& ring = TheRing();
    for (int i = 0; i < POOL_SIZE; ++i) {
        SplatData& e = ring.entries[static_cast<size_t>(i)];
        if (!e.inUse || !e.active) continue;
        e.active = false;
        MarkDirty(i);
    }
}

int SplatManager::splatPoolIndex() { return TheRing().index; }

const SplatData& SplatManager::Entry(int index) {
    // Wraps any index, negative ones too: -1 gives POOL_SIZE - 1. So Entry(splatPoolIndex() - 1)
    // is the newest splat even just after a wrap.
    return TheRing().entries[static_cast<size_t>(((index % POOL_SIZE) + POOL_SIZE) % POOL_SIZE)];
}

int SplatManager::ActiveCount() {
    int n = 0;
    for (const SplatData& e : TheRing().entries) n += e.active ? 1 : 0;
    return n;
}

engine::GameObject* SplatManager::Root() { return EnsureRoot(); }

// Rebuilds each changed mesh once, however many splats it gained in the frame. Without a root it
// returns early and leaves the flags raised.
void SplatManager::FlushMeshes() {
    Ring& ring = TheRing();
    if (!ring.root) return;
    for (int m = 0; m < MESH_COUNT; ++m) {
        MeshSlot& slot = ring.meshes[static_cast<size_t>(m)];
        if (!slot.dirty) continue;
        slot.dirty = false;
        BuildMesh(m, slot);
    }
}

void SplatManager::ForgetAll() {
    Ring& ring = TheRing();
    // The root goes first, because assigning a new ring drops the reference to it. The mesh
    // objects are its children and go with it.
    if (engine::GameObject* root = ring.root.Get()) engine::Object::DestroyImmediate(root);
    ring = Ring{};
}

}  // namespace game
