#include "engine/ui/ui_renderer.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/render/camera.h"
#include "engine/render/render_system.h"

namespace engine {

UIRenderer* UIRenderer::Instance() {
    static UIRenderer* hook = new UIRenderer();  // lives for the process, like the renderer's hook list
    return hook;
}

void UIRenderer::Install() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    RenderHook::Add(Instance());
}

void UIRenderer::Prepare(Vector2Int screenSize) {
    int frame = Time::frameCount();
    if (frame == preparedFrame && screenSize == preparedSize && frame > 0) return;
    preparedFrame = frame;
    preparedSize = screenSize;
    if (screenSize.x > 0 && screenSize.y > 0) Canvas::SetScreenSize(screenSize);
    entries.clear();
    lastQuadCount = 0;
    std::vector<Canvas*> canvases = Canvas::ActiveCanvases();
    for (Canvas* c : canvases) c->UpdateLayout(Time::unscaledDeltaTime());
    for (Canvas* c : canvases) {
        Entry e;
        e.canvas = Ref<Canvas>(c);
        e.layer = c->gameObject()->layer;
        e.list = c->BuildDrawList();
        lastQuadCount += e.list.QuadCount();
        entries.push_back(std::move(e));
    }
    // Screen canvases draw lowest sorting order first.
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        if (a.list.worldSpace != b.list.worldSpace) return a.list.worldSpace;
        return a.list.sortingOrder < b.list.sortingOrder;
    });
}

void UIRenderer::Draw(const UIDrawList& list, QuadBatch& batch) {
    static Material uiMaterial("UI/Default");
    std::vector<QuadVertex> verts;
    for (const UIDrawBatch& b : list.batches) {
        verts.resize(b.vertices.size());
        for (size_t i = 0; i < b.vertices.size(); ++i) {
            const UIVertex& v = b.vertices[i];
            Vector3 p = v.position;
            if (list.worldSpace) {
                p = list.rootToWorld.MultiplyPoint3x4(p);
            } else {
                p = {(p.x + list.canvasSize.x * 0.5f) * list.scaleFactor, (p.y + list.canvasSize.y * 0.5f) * list.scaleFactor, 0};
            }
            verts[i] = {p, v.uv, v.color};
        }
        batch.DrawTriangles(b.texture.get(), verts, b.indices, &uiMaterial);
    }
}

void UIRenderer::DrawWorld(const Camera& camera, QuadBatch& batch) {
    Vector2Int size = RenderSystem::Current() ? RenderSystem::Current()->screenSize() : Canvas::ScreenSize();
    Prepare(size);
    batch.SetDepthTest(true);
    for (const Entry& e : entries) {
        if (!e.list.worldSpace || !e.canvas) continue;
        if (!((camera.cullingMask >> e.layer) & 1u)) continue;
        Draw(e.list, batch);
    }
    batch.Flush();
}

void UIRenderer::DrawOverlay(QuadBatch& batch, Vector2Int screenSize) {
    Prepare(screenSize);
    batch.SetDepthTest(false);
    for (const Entry& e : entries)
        if (!e.list.worldSpace && e.canvas) Draw(e.list, batch);
    batch.Flush();
}

}  // namespace engine
