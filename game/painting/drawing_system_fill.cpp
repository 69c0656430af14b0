// DrawingSystem's paint bucket and shape fill: bucket entry points on the CPU pixels of
// the current texture, and the conversion of a shape-fill outline into the fill mesh that
// the stroke bake paints. Depends on the stroke engine's state, DrawingUtil's pixel fills
// and TriangleUtility; never on the panel or the scenes.
#include <algorithm>
#include <exception>
#include <string>

#include "engine/core/log.h"
#include "engine/render/material.h"
#include "game/frame/wait_util.h"
#include "game/painting/drawing_system.h"
#include "game/painting/triangle_utility.h"
#include "game/player/input_util.h"

namespace game {

namespace {
// How long a touch waits before it fills, so that a second finger can make it a pinch.
constexpr float TOUCH_FILL_DELAY = 0.15f;
// The fill mesh sits this far in front of the canvas surface, over the canvas and under
// the guide dabs.
constexpr float FILL_MESH_OFFSET = 0.01f;
}  // namespace

void DrawingSystem::TryPaintBucketFill() {
    engine::Vector3 canvasLocation;
    if (!mainCamera || !DrawingUtil::TryGetMouseToCanvasSpace(*mainCamera, layerMask, canvasLocation)) return;
    if (InputUtil::IsMobile()) {
        StartRoutine(WaitAndFill(canvasLocation));
    } else {
        PaintBucketFill(canvasLocation);
    }
}

engine::Routine DrawingSystem::WaitAndFill(engine::Vector3 canvasLocation) {
    co_await WaitUtil::GetWait(TOUCH_FILL_DELAY);
    if (!ZoomWasPinching() && inDrawingMode) PaintBucketFill(canvasLocation);
}

void DrawingSystem::PaintBucketFill(engine::Vector3 canvasLocation) {
    if (!currentTex || !currentTex->isReadable()) return;
    const std::span<const engine::Color32> source = currentTex->GetPixels32();
    DrawingUtil::XY coordinate;
    const engine::Color32 target = GetColorAtCanvasLocation(canvasLocation, source, coordinate);
    const engine::Color difference = target.ToColor() - brushColor;
    const float distance = difference.r * difference.r + difference.g * difference.g +
                           difference.b * difference.b + difference.a * difference.a;
    // Already the brush colour, alpha included: nothing to record. A pixel that differs in
    // alpha alone goes on, takes an undo state and fills nothing (same colour bytes).
    if (distance < 1e-10f) return;

    const engine::Color32 c = DrawingUtil::ToColor32(brushColor);
    Recorder().Fill({protocol::ToCanvasUnits(canvasLocation.x + 0.5f), protocol::ToCanvasUnits(canvasLocation.y + 0.5f)},
                    {c.r, c.g, c.b, c.a}, static_cast<uint8_t>(std::max(fillTexIndex, 0)), invertPattern, globalFill);
    runtime.undoSystem->AddUndoState(currentTex, false);
    // A new texture, not an edit: the old one is the undo state. Being new, it has nothing
    // on the GPU yet, so it is uploaded whole; the fill's rectangle would not save that.
    engine::Texture2DPtr tex = DrawingUtil::NewTex(currentTex->width(), currentTex->height());
    const std::span<engine::Color32> pixels = tex->MutablePixels32();
    std::copy(source.begin(), source.end(), pixels.begin());
    const engine::Color32 replacement = DrawingUtil::ToColor32(brushColor);
    std::span<const engine::Color32> pattern;
    if (fillTexIndex > 0 && static_cast<size_t>(fillTexIndex) < fillTexPixels.size())
        pattern = fillTexPixels[static_cast<size_t>(fillTexIndex)];
    if (globalFill) {
        DrawingUtil::GlobalFill(pixels, target, replacement, pattern, invertPattern);
    } else {
        DrawingUtil::FloodFill(coordinate, pixels, target, replacement, pattern, invertPattern);
    }
    tex->Apply();
    WriteTexToCurrentCanvas(tex);
    if (isShowingPrevTex) SetVisibleCanvasTexture(prevTex);
}

void DrawingSystem::ConvertPathDotsToMesh() {
    try {
        engine::MeshPtr mesh = TriangleUtility::VerticesToMesh(pathDots);
        engine::MeshFilter* filter = fillMeshFilter.Get();
        if (filter) {
            filter->mesh = std::move(mesh);
            // The mesh is in canvas-local units: the object takes the surface's placement
            // and scale, just in front of it.
            const PaintingCanvas* canvas = currentCanvas.Get();
            if (canvas && canvas->canvasT) {
                const engine::Transform& surface = *canvas->canvasT;
                engine::Transform* t = filter->transform();
                t->SetPositionAndRotation(surface.position() - surface.forward() * FILL_MESH_OFFSET, surface.rotation());
                t->SetLocalScale(surface.lossyScale());
            }
        }
        engine::MeshRenderer* renderer = fillMeshRenderer.Get();
        if (renderer && renderer->sharedMaterial()) {
            const std::shared_ptr<engine::Material>& material = renderer->sharedMaterial();
            material->SetColor("_Color", brushColor);
            material->SetFloat("_Invert", fillTexIndex != 0 && invertPattern ? 1.0f : 0.0f);
        }
    } catch (const std::exception& e) {
        engine::Log::Error(std::string("Dots to Mesh Error: ") + e.what());
    }
    pathDots.clear();
}

}  // namespace game
