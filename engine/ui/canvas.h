// Canvas: the root of an interface tree. A screen canvas covers the window above the world,
// laid out at a reference resolution by its CanvasScaler (1920 × 1080 by default); a world
// canvas is placed by its Transform among the 3D objects (a kiosk screen, a speech bubble,
// a name label) and drawn with depth. The canvas lays its tree out, collects what its
// graphics draw (parents first, children after, clipped by RectMask2D) into a draw list in
// its root's local space, and answers where a pointer falls on it.
// Main thread only. Depends on the UI element types and the math types.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/reset_on_copy.h"
#include "engine/math/matrix4x4.h"
#include "engine/math/ray.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_mesh.h"

namespace engine {

enum class RenderMode { ScreenSpaceOverlay, WorldSpace };

class CanvasDrawCache;


// One graphic as the canvas sees it this frame.
struct CanvasElement {
    Graphic* graphic = nullptr;
    Matrix4x4 toRoot;           // element local → canvas root local
    std::optional<Rect> clip;   // in root-local units
    CanvasGroup::Effect group;
};

struct UIDrawBatch {
    std::shared_ptr<Texture> texture;  // null: plain colour
    std::vector<UIVertex> vertices;    // root-local positions
    std::vector<uint32_t> indices;
};

struct UIDrawList {
    bool worldSpace = false;
    int sortingOrder = 0;
    Matrix4x4 rootToWorld;        // world canvases
    Vector2 canvasSize;           // screen canvases: the window in canvas units
    float scaleFactor = 1;        // device pixels per canvas unit (screen canvases)
    std::vector<UIDrawBatch> batches;
    size_t QuadCount() const;
};

class CanvasScaler : public Clonable<CanvasScaler> {
public:
    Vector2 referenceResolution{1920, 1080};
    // 0 follows the width, 1 the height, between blends them (in log space).
    float matchWidthOrHeight = 0.5f;
    float ScaleFactorFor(Vector2Int screen) const;
};

// Clips every graphic below it to its rectangle.
class RectMask2D : public Clonable<RectMask2D> {};

class Canvas : public Clonable<Canvas> {
public:
    RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
    // Screen canvases with a higher order draw above and catch the pointer first.
    int sortingOrder = 0;
    // World canvases: device pixels per canvas unit used to rasterise their text.
    float worldRasterScale = 1;
    // World canvases: turns a screen position into a world ray (for a first-person player,
    // the ray through the centre of the view). Without one, the main camera's ray through
    // the pointer is used; a canvas whose eventRay returns nothing takes no pointer input.
    std::function<std::optional<Ray>(Vector2 screen)> eventRay;

    // The window size screen canvases lay out in (the renderer keeps it current).
    static void SetScreenSize(Vector2Int size);
    static Vector2Int ScreenSize();

    RectTransform* rectTransform() const;
    // Device pixels per canvas unit: the scaler's factor on a screen canvas, else 1.
    float scaleFactor() const;
    // The scale text should rasterise at.
    float rasterScale() const { return renderMode == RenderMode::WorldSpace ? worldRasterScale : scaleFactor(); }
    // Window size in canvas units (screen canvases).
    Vector2 canvasSize() const;

    // Root layout (the scaled window for a screen canvas), then every element's layout,
    // then transition fades. The UI system calls it once per frame before drawing.
    void UpdateLayout(float unscaledDelta = 0);
    // Active, enabled graphics in draw order.
    void Collect(std::vector<CanvasElement>& out) const;
    // What the canvas draws this frame.
    UIDrawList BuildDrawList() const;
    // The frame's layout and draw list, as the UI renderer asks for them once a frame: fades
    // tick, then a screen canvas lays out and builds; a world canvas does so only when
    // something in its tree changed since it last built, else it keeps the list it has and
    // only takes its current place in the world.
    const UIDrawList& PrepareDrawList(float unscaledDelta);
    // The box around the prepared list in root-local space; false when it draws nothing.
    bool PreparedLocalBox(Vector3& lo, Vector3& hi) const;
    // Times PrepareDrawList built the list afresh (tests watch it).
    int rebuildCount() const { return runtime.rebuilds; }

    // A screen position (pixels, origin bottom left) on this canvas, in root-local units;
    // nothing when it misses a world canvas (or it has no event ray).
    std::optional<Vector2> ScreenToRootLocal(Vector2 screen) const;
    // Distance along the event ray for world canvases (for ordering hits), else 0.
    float lastRayDistance = 0;

    // A canvas coming alive makes sure the interface's render hook is installed, and joins
    // the list of live canvases (kept here, so finding them never scans the scene).
    void OnEnable() override;
    void OnDisable() override;
    ~Canvas() override;

    // Root canvases that are active and enabled: screen canvases by descending sorting
    // order, then world canvases.
    static std::vector<Canvas*> ActiveCanvases();
    // The matrix from an element's local space to this canvas's root local space.
    Matrix4x4 ToRoot(const Transform* element) const;

private:
    struct Runtime {
        Runtime();
        ~Runtime();
        std::unique_ptr<CanvasDrawCache> cache;
        UIDrawList list;
        int rebuilds = 0;
        // The objects above this canvas with their component list versions when it was last
        // asked whether one of them holds a canvas, and the answer.
        std::vector<std::pair<const GameObject*, uint64_t>> ancestry;
        bool nested = false;
        bool ancestryKnown = false;
    };
    // Whether an object above this one holds a canvas (this one then draws as part of it).
    bool UnderAnotherCanvas();
    ResetOnCopy<Runtime> runtime;
};

}  // namespace engine
