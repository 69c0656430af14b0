// Outlined paper boxes for the museum's architecture.
#include "game/scenes/architecture.h"

#include "engine/physics/colliders.h"
#include "engine/render/mesh.h"
#include "engine/render/renderer.h"
#include "engine/ui/ui_style.h"
#include "game/settings/dark_mode_settings.h"

namespace game {

using namespace engine;

// Makes cubes scaled to the asked size, with an outline material and a collider. Both ArchBlock
// overloads create and place an object, then leave the rest to Dress, which takes its material
// from ArchMaterial. Each box gets a material of its own, because its size is stored there as
// _WorldScale.
std::shared_ptr<Material> ArchMaterial(Vector3 scale, float outlineWidth) {
    auto m = Material::Create("Custom/SimpleOutline");
    m->SetFloat("_Outline_Width", outlineWidth);
    m->SetColor("_Color", UIStyle::PAPER);
    m->SetColor("_Outline_Color", Color::Black());
    m->SetVector("_WorldScale", Vector4(scale, 1));
    DarkModeSettings::Instance().AddPaperMaterial(m);
    return m;
}

namespace {

// The same size goes to the transform and the material, so rescaling a box later leaves its
// _WorldScale at the old value.
void Dress(GameObject* go, Vector3 size) {
    go->transform()->SetLocalScale(size);
    go->AddComponent<MeshFilter>()->mesh = Mesh::Cube();
    go->AddComponent<MeshRenderer>()->SetSharedMaterial(ArchMaterial(size));
    go->AddComponent<BoxCollider>();
}

}  // namespace

GameObject* ArchBlock(Scene scene, const char* name, Vector3 center, Vector3 size) {
    GameObject* go = GameObject::Create(name, scene);
    go->transform()->SetPosition(center);
    Dress(go, size);
    return go;
}

GameObject* ArchBlock(Transform& parent, const char* name, Vector3 localCenter, Vector3 size) {
    GameObject* go = GameObject::Create(name, &parent);
    go->transform()->SetLocalPosition(localCenter);
    Dress(go, size);
    return go;
}

}  // namespace game
