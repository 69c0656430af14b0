/*
 * Creates the objects, textures and bake target a DrawingSystem works with and stores them in its
 * fields. BuildStrokeEngineParts fills a system that already exists, hanging the scene objects
 * under the given parent. BuildReplayStrokeEngine makes a new system, fills it through the same
 * function and then points it at a canvas. The system's object has to stay inactive until its
 * parts are set.
 */
#include "game/painting/stroke_engine_parts.h"

#include "engine/core/game_object.h"
#include "engine/render/line_renderer.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/render_texture.h"
#include "game/painting/drawing_util.h"
#include "game/painting/paint_textures.h"

namespace game {

namespace {

using engine::GameObject;
using engine::Ref;

// The dab every pooled dab is cloned from: a quad whose material the dab recolours.
DrawingBrush* BuildBrushTemplate(engine::Transform* parent) {
    GameObject* go = GameObject::Create("Brush Template", parent);
    go->AddComponent<engine::MeshFilter>()->mesh = engine::Mesh::Quad();
    auto* renderer = go->AddComponent<engine::MeshRenderer>();
    renderer->SetSharedMaterial(engine::Material::Create("Sprites/Default"));
    auto* dab = go->AddComponent<DrawingBrush>();
    dab->mainRenderer = Ref<engine::Renderer>(renderer);
    // The template is only a source for clones, so it stays inactive and is not drawn itself.
    go->SetActive(false);
    return dab;
}

engine::LineRenderer* BuildLineBrush(engine::Transform* parent) {
    GameObject* go = GameObject::Create("Line Brush", parent);
    auto* line = go->AddComponent<engine::LineRenderer>();
    line->SetSharedMaterial(engine::Material::Create("Sprites/Default"));
    // Inactive from the start, so no line shows before one is wanted.
    go->SetActive(false);
    return line;
}

// The shape fill's mesh: the fill code gives it its mesh and places it on the canvas.
void BuildFillMesh(engine::Transform* parent, DrawingSystem& ds) {
    // Unlike the two brushes, this object is left active. Its filter has no mesh yet, so there is
    // nothing to draw.
    GameObject* go = GameObject::Create("Fill Mesh", parent);
    auto* filter = go->AddComponent<engine::MeshFilter>();
    auto* renderer = go->AddComponent<engine::MeshRenderer>();
    renderer->SetSharedMaterial(engine::Material::Create("Custom/ShapeFillMask"));
    ds.fillMeshFilter = Ref<engine::MeshFilter>(filter);
    ds.fillMeshRenderer = Ref<engine::MeshRenderer>(renderer);
}

}  // namespace

void BuildStrokeEngineParts(DrawingSystem& ds, engine::Transform* parent) {
    ds.brush = Ref<DrawingBrush>(BuildBrushTemplate(parent));
    ds.lineBrush = Ref<engine::LineRenderer>(BuildLineBrush(parent));
    BuildFillMesh(parent, ds);
    // Uses the same CANVAS_SIZE as the fill patterns, which are laid over the canvas pixel for
    // pixel.
    ds.RTexture = engine::RenderTexture::Create(DrawingUtil::CANVAS_SIZE, DrawingUtil::CANVAS_SIZE, 0);
    ds.brushTextures = PaintTextures::DefaultBrushTextures();
    ds.fillTextures = PaintTextures::DefaultFillPatterns();
}

DrawingSystem* BuildReplayStrokeEngine(PaintingCanvas& canvas) {
    GameObject* go = GameObject::Create("Replay Stroke Engine");
    // Deactivated before the component is added, which puts off the system's creation step until
    // SetActive(true) below, when the brush, line, fill mesh and textures are all in place.
    go->SetActive(false);
    auto* ds = go->AddComponent<DrawingSystem>();
    BuildStrokeEngineParts(*ds, go->transform());
    go->SetActive(true);
    // Set after activation, so code that runs in the creation step cannot count on a canvas being
    // there.
    ds->currentCanvas = Ref<PaintingCanvas>(&canvas);
    return ds;
}

}  // namespace game
