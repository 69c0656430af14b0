/*
 * Collects the draw lists of all active canvases into one sorted set of entries and draws from it,
 * world canvases per camera and screen canvases as an overlay. Both drawing paths call Prepare
 * first, and whichever comes first in a frame does the work while later calls with the same size
 * return at once. The entries only point at lists owned by the canvases, so a canvas reference is
 * checked before its list is touched.
 */
#include "engine/ui/ui_renderer.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/render/camera.h"
#include "engine/render/render_system.h"
#include "engine/text/atlas_textures.h"

namespace engine {

namespace {

// The box around a world canvas's quads, in world space (8 corners); false if it has none.
bool WorldCorners(const Canvas& canvas, const UIDrawList& list, std::array<Vector3, 8>& out) {
    Vector3 lo, hi;
    if (!canvas.PreparedLocalBox(lo, hi)) return false;
    // The three low bits of i choose low or high for x, y and z: i = 5 gives hi.x, lo.y, hi.z.
    for (int i = 0; i < 8; ++i)
        out[static_cast<size_t>(i)] =
            list.rootToWorld.MultiplyPoint3x4({i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z});
    return true;
}

// Whether any part of the box can be inside the view (clip z in -w..w): false only when
// all corners lie outside one of the six planes.
bool MayBeVisible(const Matrix4x4& vp, const std::array<Vector3, 8>& corners) {
    auto row = [&](int r) { return Vector4(vp.At(r, 0), vp.At(r, 1), vp.At(r, 2), vp.At(r, 3)); };
    const Vector4 r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
    // Each clip condition, such as x >= -w, becomes a plane in world space by adding or
    // subtracting matrix rows: r3 + r0 is non-negative exactly where x + w >= 0. A box near a
    // corner of the view can pass all six tests and still be out of sight, which only costs a
    // draw.
    const Vector4 planes[6] = {r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
    for (const Vector4& p : planes) {
        bool anyInside = false;
        for (const Vector3& c : corners)
            if (p.x * c.x + p.y * c.y + p.z * c.z + p.w >= 0) {
                anyInside = true;
                break;
            }
        if (!anyInside) return false;
    }
    return true;
}

}  // namespace

UIRenderer* UIRenderer::Instance() {
    static UIRenderer* hook = new UIRenderer();  // lives for the process, like the renderer's hook list
    return hook;
}

void UIRenderer::Install() {
    static bool installed = false;
    // A second registration would have the same hook draw everything twice.
    if (installed) return;
    installed = true;
    RenderHook::Add(Instance());
}

void UIRenderer::Prepare(Vector2Int screenSize) {
    int frame = Time::frameCount();
    // A new screen size forces another pass within the frame, and frame 0 is never skipped.
    if (frame == preparedFrame && screenSize == preparedSize && frame > 0) return;
    preparedFrame = frame;
    preparedSize = screenSize;
    // An empty size leaves the canvases with their previous one. It is set before the lists are
    // prepared because their layout depends on it.
    if (screenSize.x > 0 && screenSize.y > 0) Canvas::SetScreenSize(screenSize);
    entries.clear();
    lastQuadCount = 0;
    // Glyphs added since the last frame reach their atlas pages' textures, whether or not
    // the labels that use them build this frame.
    int page = 0;
    while (AtlasTextures::Page(page)) ++page;
    std::vector<Canvas*> canvases = Canvas::ActiveCanvases();
    entries.reserve(canvases.size());
    const float delta = Time::unscaledDeltaTime();
    for (Canvas* c : canvases) {
        Entry e;
        e.canvas = Ref<Canvas>(c);
        e.layer = c->gameObject()->layer;
        e.list = &c->PrepareDrawList(delta);
        // Screen canvases keep `empty` at true; only DrawWorld reads it, after checking
        // worldSpace.
        if (e.list->worldSpace) e.empty = !WorldCorners(*c, *e.list, e.worldCorners);
        // Counts prepared quads, including those of canvases that a camera later skips.
        lastQuadCount += e.list->QuadCount();
        entries.push_back(std::move(e));
    }
    // Screen canvases draw lowest sorting order first.
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        // World canvases come before screen ones; within each group the sorting order decides, and
        // the stable sort keeps ties in the order of ActiveCanvases.
        if (a.list->worldSpace != b.list->worldSpace) return a.list->worldSpace;
        return a.list->sortingOrder < b.list->sortingOrder;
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
                // Moves the origin from the canvas centre to the bottom left, then scales to
                // pixels: on a 1920 wide canvas at scale 0.5, x = 0 lands at (0 + 960) × 0.5 =
                // 480.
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
    const Matrix4x4 vp = camera.viewProjectionMatrix();
    for (const Entry& e : entries) {
        // The reference goes first: once the canvas is destroyed its list pointer must not be
        // followed.
        if (!e.canvas || !e.list->worldSpace || e.empty) continue;
        if (!((camera.cullingMask >> e.layer) & 1u)) continue;
        if (!MayBeVisible(vp, e.worldCorners)) continue;
        if (camera.visibilityTest) {
            // Starts at a corner with no extent, so the box does not take in the world origin.
            Bounds box(e.worldCorners[0], {});
            for (const Vector3& c : e.worldCorners) box.Encapsulate(c);
            if (!camera.visibilityTest->MayBeVisible(box)) continue;
        }
        Draw(*e.list, batch);
    }
    batch.Flush();
}

void UIRenderer::DrawOverlay(QuadBatch& batch, Vector2Int screenSize) {
    Prepare(screenSize);
    batch.SetDepthTest(false);
    for (const Entry& e : entries)
        if (e.canvas && !e.list->worldSpace) Draw(*e.list, batch);
    batch.Flush();
}

}  // namespace engine
