// Canvas layout, collection and batching. Clipping is done on the CPU for axis-aligned
// quads (the interface never rotates inside a mask), so the renderer needs no scissor and
// world canvases clip the same way screen canvases do.
#include "engine/ui/canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/render/camera.h"
#include "engine/ui/canvas_draw_cache.h"
#include "engine/ui/ui_renderer.h"

namespace engine {

namespace {
// The function-local static is built on first use, and the returned reference lets SetScreenSize
// write the storage that ScreenSize reads. Until something sets it, layout assumes 1920 by 1080.
Vector2Int& ScreenSizeStore() {
    static Vector2Int size{1920, 1080};
    return size;
}
}  // namespace

// Relies on BuildDrawList appending exactly four vertices per quad.
size_t UIDrawList::QuadCount() const {
    size_t n = 0;
    for (const auto& b : batches) n += b.vertices.size() / 4;
    return n;
}

float CanvasScaler::ScaleFactorFor(Vector2Int screen) const {
    // A minimised window or an unset reference would put zero into the logarithms below, so such
    // sizes scale by 1.
    if (screen.x <= 0 || screen.y <= 0 || referenceResolution.x <= 0 || referenceResolution.y <= 0) return 1;
    float lw = std::log2(screen.x / referenceResolution.x);
    float lh = std::log2(screen.y / referenceResolution.y);
    float m = Mathf::Clamp01(matchWidthOrHeight);
    // Blending exponents makes doubling and halving cancel out. With a 3840 × 1080 window, a 1920
    // × 1080 reference and a match of 0.5, lw is 1, lh is 0 and the factor is 2^0.5, about 1.41.
    return std::pow(2.0f, lw + (lh - lw) * m);
}

void Canvas::SetScreenSize(Vector2Int size) { ScreenSizeStore() = size; }
Vector2Int Canvas::ScreenSize() { return ScreenSizeStore(); }

RectTransform* Canvas::rectTransform() const { return gameObject()->GetComponent<RectTransform>(); }

float Canvas::scaleFactor() const {
    if (renderMode == RenderMode::WorldSpace) return 1;
    if (auto* s = gameObject()->GetComponent<CanvasScaler>(); s && s->enabled()) return s->ScaleFactorFor(ScreenSize());
    return 1;
}

Vector2 Canvas::canvasSize() const {
    Vector2Int s = ScreenSize();
    float f = scaleFactor();
    return {s.x / f, s.y / f};
}

// Applies the root rectangle before the recursive pass. A caller that passes 0 gets layout without
// advancing fades, which is how PrepareDrawList avoids ticking them twice.
void Canvas::UpdateLayout(float unscaledDelta) {
    RectTransform* root = rectTransform();
    if (!root) return;
    if (renderMode == RenderMode::ScreenSpaceOverlay) {
        Vector2 size = canvasSize();
        // These root values are overwritten at every layout of a screen canvas, so edits made to
        // them elsewhere do not last.
        root->hasRootRect = true;
        root->rootRect = Rect(0, 0, size.x, size.y);
        root->anchorMin = {0, 0};
        root->anchorMax = {1, 1};
        root->sizeDelta = {0, 0};
        root->anchoredPosition = {0, 0};
        root->pivot = {0.5f, 0.5f};
    } else {
        // Cleared so a canvas switched from screen to world mode stops claiming the window
        // rectangle.
        root->hasRootRect = false;
    }
    root->ApplyLayoutRecursive();
    if (unscaledDelta > 0 && Graphic::AnyFadeInFlight()) {
        for (Graphic* g : gameObject()->GetComponentsInChildren<Graphic>(false)) g->TickFade(unscaledDelta);
    }
}

// Defined here, where CanvasDrawCache is a complete type, because the unique_ptr must be able to
// delete it.
Canvas::Runtime::Runtime() = default;
Canvas::Runtime::~Runtime() = default;

const UIDrawList& Canvas::PrepareDrawList(float unscaledDelta) {
    if (!runtime.cache) runtime.cache = std::make_unique<CanvasDrawCache>();
    CanvasDrawCache& cache = *runtime.cache;
    // Fades tick before the cache is consulted: the key holds each graphic's color and tint, so a
    // change made there is noticed in the same call.
    if (unscaledDelta > 0 && Graphic::AnyFadeInFlight()) {
        for (Graphic* g : gameObject()->GetComponentsInChildren<Graphic>(false)) g->TickFade(unscaledDelta);
    }
    const bool world = renderMode == RenderMode::WorldSpace;
    if (world && cache.StillValid(*this)) {
        // The stored vertices are root-local, so moving the canvas needs only a new matrix.
        runtime.list.rootToWorld = transform()->localToWorldMatrix();
        return runtime.list;
    }
    // The order matters: building reads the poses layout produced, and Store must record those
    // same poses or the next check would compare against a tree that was never drawn.
    UpdateLayout(0);
    runtime.list = BuildDrawList();
    ++runtime.rebuilds;
    cache.SetBoxFrom(runtime.list);
    if (world) cache.Store(*this);
    else cache.Forget();
    return runtime.list;
}

bool Canvas::PreparedLocalBox(Vector3& lo, Vector3& hi) const {
    return runtime.cache && runtime.cache->LocalBox(lo, hi);
}

Matrix4x4 Canvas::ToRoot(const Transform* element) const {
    // Multiply local matrices up to the root so that the canvas's own placement in the
    // world (and its scale) never enters root-local coordinates.
    Matrix4x4 m;
    const Transform* rootT = transform();
    // Each parent goes on the left, so an element E under P under the root yields P * E. The root
    // itself yields the starting matrix untouched.
    for (const Transform* t = element; t && t != rootT; t = t->parent())
        m = Matrix4x4::TRS(t->localPosition(), t->localRotation(), t->localScale()) * m;
    return m;
}

namespace {

// Transforms all four corners because rotation can make any of them the extreme one. A 2 × 2
// square turned by 45 degrees gives a box about 2.83 wide.
Rect BoundsInRoot(const Matrix4x4& toRoot, const Rect& r) {
    Vector3 c[4] = {toRoot.MultiplyPoint3x4({r.x, r.y, 0}), toRoot.MultiplyPoint3x4({r.x, r.yMax(), 0}),
                    toRoot.MultiplyPoint3x4({r.xMax(), r.yMax(), 0}), toRoot.MultiplyPoint3x4({r.xMax(), r.y, 0})};
    float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
    for (auto& p : c) {
        x0 = std::min(x0, p.x); x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y); y1 = std::max(y1, p.y);
    }
    return Rect::MinMaxRect(x0, y0, x1, y1);
}

// Depth-first walk whose visiting order is the draw order. The clip is passed by value, so a mask
// narrows its own object and descendants but not its siblings.
void CollectFrom(const Canvas& canvas, Transform* t, std::optional<Rect> clip, std::vector<CanvasElement>& out) {
    GameObject* go = t->gameObject();
    if (!go->activeInHierarchy()) return;
    Matrix4x4 toRoot;
    bool haveMatrix = false;
    if (auto* mask = go->GetComponent<RectMask2D>(); mask && mask->enabled()) {
        if (auto* rt = go->GetComponent<RectTransform>()) {
            toRoot = canvas.ToRoot(t);
            haveMatrix = true;
            Rect r = BoundsInRoot(toRoot, rt->rect());
            // Nested masks only shrink the area: x from 0 to 100 inside x from 50 to 150 leaves 50
            // to 100.
            clip = clip ? Rect::Intersect(*clip, r) : r;
        }
    }
    for (Graphic* g : go->GetComponents<Graphic>()) {
        if (!g->enabled()) continue;
        CanvasElement e;
        e.graphic = g;
        e.toRoot = haveMatrix ? toRoot : canvas.ToRoot(t);
        e.clip = clip;
        e.group = CanvasGroup::EffectAt(go);
        out.push_back(e);
    }
    for (Transform* c : t->Children()) CollectFrom(canvas, c, clip, out);
}

// Clips an axis-aligned quad (after transform) to `clip`; false when nothing is left.
bool ClipQuad(UIVertex v[4], const Rect& clip) {
    // Corners 0 and 2 are opposite. The quad counts as aligned when corner 1 shares x with 0 and y
    // with 2, and corner 3 the reverse, within 0.001 units.
    float x0 = v[0].position.x, y0 = v[0].position.y, x1 = v[2].position.x, y1 = v[2].position.y;
    bool axisAligned = std::fabs(v[1].position.x - x0) < 1e-3f && std::fabs(v[3].position.y - y0) < 1e-3f &&
                       std::fabs(v[1].position.y - y1) < 1e-3f && std::fabs(v[3].position.x - x1) < 1e-3f;
    float minX = std::min(x0, x1), maxX = std::max(x0, x1), minY = std::min(y0, y1), maxY = std::max(y0, y1);
    // Merely touching the edge counts as outside, so no zero-area sliver is drawn.
    if (maxX <= clip.x || minX >= clip.xMax() || maxY <= clip.y || minY >= clip.yMax()) return false;
    if (!axisAligned) return true;
    if (minX >= clip.x && maxX <= clip.xMax() && minY >= clip.y && maxY <= clip.yMax()) return true;
    // The rejection above guarantees overlap with a clip of non-negative size, keeping each lower
    // bound at or below its upper one as std::clamp requires. A quad from 0 to 10 against a clip
    // from 4 to 20 becomes 4 to 10.
    float cx0 = std::max(minX, clip.x), cx1 = std::min(maxX, clip.xMax());
    float cy0 = std::max(minY, clip.y), cy1 = std::min(maxY, clip.yMax());
    // Texture coordinates are re-derived by the caller from the unclipped corners.
    for (int i = 0; i < 4; ++i) {
        v[i].position.x = std::clamp(v[i].position.x, cx0, cx1);
        v[i].position.y = std::clamp(v[i].position.y, cy0, cy1);
    }
    return true;
}

}  // namespace

void Canvas::Collect(std::vector<CanvasElement>& out) const {
    out.clear();
    // Starts without a clip, so masks on objects above this canvas have no effect on it, while one
    // on the root does.
    CollectFrom(*this, transform(), std::nullopt, out);
}

// Expects layout to be done already; it reads the transforms as they stand. Quads are appended in
// Collect's order, which is what puts children over their parents.
UIDrawList Canvas::BuildDrawList() const {
    UIDrawList list;
    list.worldSpace = renderMode == RenderMode::WorldSpace;
    list.sortingOrder = sortingOrder;
    list.rootToWorld = transform()->localToWorldMatrix();
    list.canvasSize = canvasSize();
    list.scaleFactor = scaleFactor();
    std::vector<CanvasElement> elements;
    Collect(elements);
    UIMeshBuilder builder;
    for (const CanvasElement& e : elements) {
        if (e.group.alpha <= 0) continue;
        // The builder is shared by all elements, so leftovers would be drawn again with the next
        // graphic.
        builder.Clear();
        e.graphic->PopulateMesh(builder);
        Color tint = e.graphic->tint;
        tint.a *= e.group.alpha;
        // A white, opaque tint leaves colours unchanged, so the round trip through floating point
        // is skipped for each vertex.
        bool plainTint = tint == Color(1, 1, 1, 1);
        for (UISubmesh& sub : builder.submeshes) {
            if (sub.vertices.empty()) continue;
            // Only the last batch may be extended; joining an earlier one would change what covers
            // what. Textures A, A, B, A give three batches.
            if (list.batches.empty() || list.batches.back().texture != sub.texture) {
                list.batches.emplace_back();
                list.batches.back().texture = sub.texture;
            }
            UIDrawBatch& batch = list.batches.back();
            // An incomplete group at the end is ignored: ten vertices give two quads.
            for (size_t q = 0; q + 3 < sub.vertices.size(); q += 4) {
                UIVertex v[4];
                for (int k = 0; k < 4; ++k) {
                    v[k] = sub.vertices[q + static_cast<size_t>(k)];
                    v[k].position = e.toRoot.MultiplyPoint3x4(v[k].position);
                    if (!plainTint) v[k].color = Color32::FromColor(v[k].color.ToColor() * tint);
                }
                if (e.clip) {
                    UIVertex orig[4] = {v[0], v[1], v[2], v[3]};
                    if (!ClipQuad(v, *e.clip)) continue;
                    // Re-derive texture coordinates for clipped corners.
                    float x0 = orig[0].position.x, x1 = orig[2].position.x;
                    float y0 = orig[0].position.y, y1 = orig[2].position.y;
                    for (int k = 0; k < 4; ++k) {
                        // Position within the unclipped quad selects the texture coordinate. For x
                        // from 0 to 100 cut at 25, tx is 0.25, a quarter of the way between the
                        // left and right coordinates. A quad without width or height uses 0
                        // instead of dividing by zero.
                        float tx = x1 != x0 ? (v[k].position.x - x0) / (x1 - x0) : 0;
                        float ty = y1 != y0 ? (v[k].position.y - y0) / (y1 - y0) : 0;
                        Vector2 bottom = orig[0].uv + (orig[3].uv - orig[0].uv) * tx;
                        Vector2 top = orig[1].uv + (orig[2].uv - orig[1].uv) * tx;
                        v[k].uv = bottom + (top - bottom) * ty;
                    }
                }
                // Indices count from the start of their batch, so its second quad uses 4, 5, 6, 4,
                // 6, 7.
                uint32_t base = static_cast<uint32_t>(batch.vertices.size());
                for (int k = 0; k < 4; ++k) batch.vertices.push_back(v[k]);
                for (uint32_t k : {0u, 1u, 2u, 0u, 2u, 3u}) batch.indices.push_back(base + k);
            }
        }
    }
    return list;
}

std::optional<Vector2> Canvas::ScreenToRootLocal(Vector2 screen) const {
    if (renderMode == RenderMode::ScreenSpaceOverlay) {
        float f = scaleFactor();
        Vector2 size = canvasSize();
        RectTransform* root = rectTransform();
        Vector2 pivot = root ? root->pivot : Vector2{0.5f, 0.5f};
        // Pixels become canvas units, then shift so the pivot is the origin. In a 1920 × 1080
        // window at factor 1 with a centred pivot, pixel (0, 0) maps to (-960, -540).
        return Vector2{screen.x / f - size.x * pivot.x, screen.y / f - size.y * pivot.y};
    }
    std::optional<Ray> ray;
    // A set eventRay has the final say: when it returns nothing, the main camera is not tried.
    if (eventRay) {
        ray = eventRay(screen);
    } else if (Camera* cam = Camera::main()) {
        ray = cam->ScreenPointToRay({screen.x, screen.y, 0});
    }
    if (!ray) return std::nullopt;
    Matrix4x4 inv = transform()->worldToLocalMatrix();
    Vector3 o = inv.MultiplyPoint3x4(ray->origin);
    Vector3 d = inv.MultiplyVector(ray->direction);
    if (std::fabs(d.z) < 1e-9f) return std::nullopt;
    // In local space the canvas is the plane z = 0. From o.z = -5 with d.z = 1, the ray meets it
    // at t = 5; a negative t means the canvas lies behind the origin.
    float t = -o.z / d.z;
    if (t < 0) return std::nullopt;
    Vector3 hit = o + d * t;
    Vector3 worldHit = transform()->TransformPoint(hit);
    // Measured between world points, since t is in local units that the canvas's scale distorts.
    // Written only on a hit, so it belongs with a returned point.
    const_cast<Canvas*>(this)->lastRayDistance = Vector3::Distance(worldHit, ray->origin);
    return Vector2{hit.x, hit.y};
}

namespace {
std::vector<Canvas*>& LiveCanvases() {
    static std::vector<Canvas*> live;
    return live;
}
// Does nothing when the canvas is absent, so OnDisable and the destructor may both call it.
void Forget(Canvas* c) {
    auto& live = LiveCanvases();
    live.erase(std::remove(live.begin(), live.end(), c), live.end());
}
}  // namespace

void Canvas::OnEnable() {
    UIRenderer::Install();
    // Removing first keeps a single entry per canvas even if it is enabled again while listed.
    Forget(this);
    LiveCanvases().push_back(this);
}

void Canvas::OnDisable() { Forget(this); }

// Keeps a destroyed canvas from leaving a dangling pointer in the live list.
Canvas::~Canvas() { Forget(this); }

bool Canvas::UnderAnotherCanvas() {
    // Asked of every live canvas every frame: the answer stands while the chain of objects
    // above and their component lists do (they are all active, as this canvas is).
    auto& chain = runtime.ancestry;
    size_t i = 0;
    bool same = runtime.ancestryKnown;
    for (const Transform* t = transform()->parent(); t && same; t = t->parent(), ++i) {
        const GameObject* go = t->gameObject();
        same = i < chain.size() && chain[i].first == go && chain[i].second == go->componentListVersion();
    }
    // The length must match too: after a move to a shallower parent, the objects visited could all
    // match the start of the old chain.
    if (same && i == chain.size()) return runtime.nested;
    chain.clear();
    runtime.nested = false;
    for (const Transform* t = transform()->parent(); t; t = t->parent()) {
        const GameObject* go = t->gameObject();
        chain.emplace_back(go, go->componentListVersion());
        // The walk continues after a canvas is found because the next comparison needs the
        // complete chain.
        if (!runtime.nested && go->activeInHierarchy() && go->GetComponent<Canvas>()) runtime.nested = true;
    }
    runtime.ancestryKnown = true;
    return runtime.nested;
}

std::vector<Canvas*> Canvas::ActiveCanvases() {
    std::vector<Canvas*> roots;
    for (Canvas* c : LiveCanvases()) {
        if (!c->isActiveAndEnabled()) continue;
        // Only root canvases: a canvas under another draws as part of it.
        if (!c->UnderAnotherCanvas()) roots.push_back(c);
    }
    // Stable, so canvases with equal order keep the order they were enabled in. Screen 0, world 10
    // and screen 5 come out as screen 5, screen 0, world 10.
    std::stable_sort(roots.begin(), roots.end(), [](Canvas* a, Canvas* b) {
        bool aw = a->renderMode == RenderMode::WorldSpace, bw = b->renderMode == RenderMode::WorldSpace;
        if (aw != bw) return !aw;
        return a->sortingOrder > b->sortingOrder;
    });
    return roots;
}

}  // namespace engine
