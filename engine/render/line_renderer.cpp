// Camera-facing line strips. See line_renderer.h.
#include "engine/render/line_renderer.h"

#include <algorithm>
#include <limits>

#include "engine/core/game_object.h"
#include "engine/render/render_queue.h"
#include "engine/render/sprite_renderer.h"

namespace engine {

// Turns a list of points into a ribbon that faces the camera. The setters only edit the list;
// Submit rebuilds the geometry on each call: it culls by bounds(), moves the points to world
// space, measures the length along them and emits two vertices per point. With fewer than two
// points or no material, nothing is submitted.
LineRenderer::LineRenderer() { shared = SpriteRenderer::DefaultMaterial(); }

void LineRenderer::SetPositionCount(int count) {
    count = std::max(0, count);
    Vector3 fill = points.empty() ? Vector3{} : points.back();
    points.resize(static_cast<size_t>(count), fill);
}

// An index outside the list is ignored rather than growing it, so the count has to be set first.
void LineRenderer::SetPosition(int index, Vector3 p) {
    if (index >= 0 && index < positionCount()) points[static_cast<size_t>(index)] = p;
}

Vector3 LineRenderer::GetPosition(int index) const {
    if (index < 0 || index >= positionCount()) return {};
    return points[static_cast<size_t>(index)];
}

void LineRenderer::SetPositions(std::span<const Vector3> p) { points.assign(p.begin(), p.end()); }

Bounds LineRenderer::bounds() const {
    if (points.empty()) return Bounds(transform()->position(), {});
    constexpr float inf = std::numeric_limits<float>::infinity();
    Vector3 lo{inf, inf, inf}, hi{-inf, -inf, -inf};
    for (Vector3 p : points) {
        if (!useWorldSpace) p = transform()->TransformPoint(p);
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
    }
    // Half the wider end is added on every axis, because the ribbon's sideways direction depends
    // on a camera that is not known here. Widths 0.1 and 0.4 give a pad of 0.2.
    float pad = std::max(startWidth, endWidth) * 0.5f;
    Bounds b;
    b.SetMinMax(lo - Vector3{pad, pad, pad}, hi + Vector3{pad, pad, pad});
    return b;
}

void LineRenderer::Submit(RenderQueueBuilder& builder, const Camera&) {
    size_t n = points.size();
    if (n < 2 || !shared) return;
    Bounds b = bounds();
    if (!builder.IsVisible(b)) return;

    std::vector<Vector3> world(points);
    if (!useWorldSpace)
        for (Vector3& p : world) p = transform()->TransformPoint(p);
    std::vector<float> along(n, 0.0f);
    for (size_t i = 1; i < n; ++i) along[i] = along[i - 1] + Vector3::Distance(world[i - 1], world[i]);
    // When all points coincide the length is 0; dividing by 1 instead makes every t 0, so the
    // start width and colour apply.
    float total = along.back() > 0 ? along.back() : 1.0f;

    std::vector<QuadVertex> verts;
    std::vector<uint32_t> idx;
    verts.reserve(n * 2);
    idx.reserve((n - 1) * 6);
    Vector3 lastSide{0, 1, 0};
    for (size_t i = 0; i < n; ++i) {
        // An inner point takes its direction from both neighbours, so the two segments meeting
        // there share one pair of vertices; the end points use their single segment.
        Vector3 a = world[i == 0 ? 0 : i - 1], c = world[i + 1 < n ? i + 1 : n - 1];
        Vector3 tangent = (c - a).Normalized();
        Vector3 view = builder.isOrthographic() ? builder.cameraForward() : world[i] - builder.cameraPosition();
        Vector3 side = Vector3::Cross(tangent, view).Normalized();
        // A line running straight at the viewer has no sideways direction. A unit side has squared
        // length 1, so 0.5 tells the cases apart, and the previous point's side is reused.
        if (side.SqrMagnitude() < 0.5f) side = lastSide;
        lastSide = side;
        float t = along[i] / total;
        float w = startWidth + (endWidth - startWidth) * t;
        Color32 col = Color32::FromColor(Color::LerpUnclamped(startColor, endColor, t));
        verts.push_back({world[i] - side * (w * 0.5f), {t, 0}, col});
        verts.push_back({world[i] + side * (w * 0.5f), {t, 1}, col});
        if (i + 1 < n) {
            uint32_t k = static_cast<uint32_t>(i * 2);
            // Joins this point's pair to the next one: for i = 1, k is 2 and the triangles are 2,
            // 3, 5 and 5, 4, 2.
            idx.insert(idx.end(), {k, k + 1, k + 3, k + 3, k + 2, k});
        }
    }
    builder.AddGeometry(*this, *shared, shared->GetTextureRaw("_MainTex"), verts, idx, b.center);
}

}  // namespace engine
