// VisibleRooms: the walk through the door openings and the test of boxes against it.
#include "game/gallery/visible_rooms.h"

#include <algorithm>
#include <cmath>

namespace game {

using engine::Vector2;
using engine::Vector3;

namespace {

constexpr float PI = 3.14159265358979f;
constexpr float TWO_PI = 2 * PI;
// Cell indices are clamped to this so that no position overflows one.
constexpr float MAX_INDEX = 1.0e6f;
// Boxes are shrunk by this before their cells are looked up: a box that only touches the
// next cell's edge (as every room's own architecture does) does not count as inside it.
constexpr float EDGE_TOLERANCE = 0.01f;

float Wrap(float a) {
    a = std::fmod(a, TWO_PI);
    return a < 0 ? a + TWO_PI : a;
}

float Angle(Vector2 d) { return std::atan2(d.y, d.x); }

float DistanceToSegment(Vector2 p, Vector2 a, Vector2 b) {
    const Vector2 ab = b - a;
    const float len2 = Vector2::Dot(ab, ab);
    const float t = len2 > 0 ? std::clamp(Vector2::Dot(p - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
    const Vector2 c = a + ab * t - p;
    return std::sqrt(Vector2::Dot(c, c));
}

}  // namespace

RoomGrid::RoomGrid(ChunkIndex lo, int width, int depth)
    : origin(lo), w(std::max(0, width)), d(std::max(0, depth)), standing(static_cast<size_t>(w) * static_cast<size_t>(d)) {}

void RoomGrid::SetStanding(ChunkIndex c, bool value) {
    if (Contains(c)) standing[Slot(c)] = value ? 1 : 0;
}

bool VisibleRooms::Arc::Full() const { return width >= PI; }

VisibleRooms::View VisibleRooms::ViewOf(Vector3 eye, Vector3 forward, Vector3 up, Vector3 right, float fovDegrees,
                                        float aspect, float nearPlane, float farPlane) {
    const float tanV = std::tan(fovDegrees * 0.5f * PI / 180.0f), tanH = tanV * aspect;
    const Vector3 r = right * tanH, u = up * tanV;
    View view;
    view.eye = eye;
    view.edges[0] = forward - r - u;
    view.edges[1] = forward + r - u;
    view.edges[2] = forward + r + u;
    view.edges[3] = forward - r + u;
    view.nearReach = nearPlane * std::sqrt(1 + tanH * tanH + tanV * tanV);
    view.farDistance = farPlane;
    return view;
}

ChunkIndex VisibleRooms::CellOf(float x, float z) {
    auto index = [](float v) {
        const float i = std::floor((v + HALF_CELL) / CELL);
        if (!(i > -MAX_INDEX)) return static_cast<int32_t>(-MAX_INDEX);  // also NaN
        return static_cast<int32_t>(std::min(i, MAX_INDEX));
    };
    return {index(x), index(z)};
}

VisibleRooms::Arc VisibleRooms::Intersect(const Arc& a, const Arc& b) {
    if (a.Empty() || b.Empty()) return {};
    if (a.Full()) return b;
    if (b.Full()) return a;
    // Two arcs narrower than half a turn meet in one piece or not at all.
    const float d = Wrap(b.start - a.start);
    if (d <= a.width) return {b.start, std::min(a.width - d, b.width)};
    const float e = Wrap(a.start - b.start);
    if (e <= b.width) return {a.start, std::min(b.width - e, a.width)};
    return {};
}

VisibleRooms::Arc VisibleRooms::Hull(const Arc& a, const Arc& b) {
    if (a.Empty()) return b;
    if (b.Empty()) return a;
    if (a.Full() || b.Full()) return {0, TWO_PI};
    const float fromA = std::max(a.width, Wrap(b.start - a.start) + b.width);
    const float fromB = std::max(b.width, Wrap(a.start - b.start) + a.width);
    Arc h = fromA <= fromB ? Arc{a.start, fromA} : Arc{b.start, fromB};
    if (h.Full()) h = {0, TWO_PI};
    return h;
}

bool VisibleRooms::Covers(const Arc& outer, const Arc& inner) {
    if (inner.Empty() || outer.Full()) return true;
    if (outer.Empty() || inner.Full()) return false;
    return Wrap(inner.start - outer.start) + inner.width <= outer.width + 1e-6f;
}

VisibleRooms::Arc VisibleRooms::SegmentArc(Vector2 p, Vector2 q) const {
    const float a = Angle(p - eye2), b = Angle(q - eye2);
    const float span = Wrap(b - a);
    Arc arc = span <= PI ? Arc{a, span} : Arc{b, TWO_PI - span};
    arc.start -= ANGLE_SLACK;
    arc.width += 2 * ANGLE_SLACK;
    if (arc.Full()) arc = {0, TWO_PI};
    return arc;
}

VisibleRooms::Arc VisibleRooms::ArcAround(float* angles, int count) {
    for (int i = 0; i < count; ++i) angles[i] = Wrap(angles[i]);
    std::sort(angles, angles + count);
    // The arc is the turn less the widest gap between neighbouring directions.
    float widestGap = angles[0] + TWO_PI - angles[count - 1];
    float arcStart = angles[0];
    for (int i = 1; i < count; ++i) {
        const float gap = angles[i] - angles[i - 1];
        if (gap > widestGap) {
            widestGap = gap;
            arcStart = angles[i];
        }
    }
    Arc arc{arcStart - ANGLE_SLACK, TWO_PI - widestGap + 2 * ANGLE_SLACK};
    if (arc.Full()) arc = {0, TWO_PI};
    return arc;
}

VisibleRooms::Arc VisibleRooms::ViewArc(const View& view) const {
    // The view is the cone its four edges span; seen from above, the cone their shadows
    // span. An edge pointing (nearly) straight up or down leaves that open: all round.
    float angles[4];
    for (int i = 0; i < 4; ++i) {
        const Vector3 e = view.edges[i];
        const float flat = std::sqrt(e.x * e.x + e.z * e.z), len = e.Magnitude();
        if (!(len > 0) || flat < 1e-3f * len) return {0, TWO_PI};
        angles[i] = std::atan2(e.z, e.x);
    }
    return ArcAround(angles, 4);
}

void VisibleRooms::SetAllVisible() {
    allVisible = true;
    steps = 0;
}

void VisibleRooms::Compute(const View& view, const RoomGrid& rooms) {
    grid = rooms;
    steps = 0;
    allVisible = false;
    const size_t cells = static_cast<size_t>(grid.width()) * static_cast<size_t>(grid.depth());
    seen.assign(cells, Arc{});
    start.assign(cells, 0);
    walked.assign(cells, Arc{});
    stack.clear();
    const Vector3 eye = view.eye;
    eye2 = {eye.x, eye.z};
    // Over the walls every room is open to view; under the floors the walk means nothing.
    const bool finite = std::isfinite(eye.x) && std::isfinite(eye.y) && std::isfinite(eye.z);
    if (!finite || eye.y + view.nearReach >= WALL_HEIGHT || eye.y < 0 || !grid.Contains(CellOf(eye.x, eye.z))) {
        allVisible = true;
        return;
    }
    // The eye's cell and any cell within a wall's thickness and the near plane's reach of
    // it (the eye in a doorway, or the near plane cutting into a wall) are seen whole.
    const float margin = WALL_THICKNESS + view.nearReach;
    const ChunkIndex lo = CellOf(eye.x - margin, eye.z - margin), hi = CellOf(eye.x + margin, eye.z + margin);
    const Arc viewArc = ViewArc(view);
    for (int32_t x = lo.x; x <= hi.x; ++x)
        for (int32_t z = lo.y; z <= hi.y; ++z) {
            const ChunkIndex c{x, z};
            if (!grid.Contains(c)) continue;
            start[grid.Slot(c)] = 1;
            stack.push_back({c, viewArc, 0});
        }

    static constexpr int SIDES[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    while (!stack.empty()) {
        const Pending p = stack.back();
        stack.pop_back();
        const size_t slot = grid.Slot(p.cell);
        if (!walked[slot].Empty() && Covers(walked[slot], p.arc)) continue;
        // A cell reached again with a view it has not been walked with is walked again
        // with both (a wider view than either, never a narrower one).
        walked[slot] = Hull(walked[slot], p.arc);
        seen[slot] = Hull(seen[slot], p.arc);
        if (++steps > MAX_STEPS || p.depth > MAX_DEPTH) {
            allVisible = true;
            return;
        }
        const Arc arc = walked[slot];
        const bool here = grid.Standing(p.cell);
        const Vector2 centre{CELL * static_cast<float>(p.cell.x), CELL * static_cast<float>(p.cell.y)};
        for (const auto& side : SIDES) {
            const ChunkIndex next{p.cell.x + side[0], p.cell.y + side[1]};
            // Sight leaving the block of standing rooms never comes back into it.
            if (!grid.Contains(next)) continue;
            const size_t nextSlot = grid.Slot(next);
            if (start[nextSlot]) continue;
            const bool there = grid.Standing(next);
            const Vector2 out{static_cast<float>(side[0]), static_cast<float>(side[1])};
            const Vector2 along{out.y, out.x};
            const Vector2 mid = centre + out * HALF_CELL;
            const Vector2 doorA = mid - along * (DOOR_WIDTH / 2), doorB = mid + along * (DOOR_WIDTH / 2);
            const Vector2 sideA = mid - along * HALF_CELL, sideB = mid + along * HALF_CELL;
            if (DistanceToSegment(eye2, sideA, sideB) > view.farDistance) continue;
            Arc through;
            if (here || there) {
                // A standing room's wall: only its door lets sight through.
                through = Intersect(arc, SegmentArc(doorA, doorB));
                // From open ground the room's outer wall itself is in sight.
                if (!here) seen[nextSlot] = Hull(seen[nextSlot], Intersect(arc, SegmentArc(sideA, sideB)));
            } else {
                through = Intersect(arc, SegmentArc(sideA, sideB));
            }
            if (!through.Empty()) stack.push_back({next, through, p.depth + 1});
        }
    }
}

bool VisibleRooms::CellVisible(ChunkIndex c) const {
    if (allVisible) return true;
    return grid.Contains(c) && !seen[grid.Slot(c)].Empty();
}

bool VisibleRooms::MayBeVisible(const engine::Bounds& box) const {
    if (allVisible) return true;
    Vector3 lo = box.min(), hi = box.max();
    if (!(hi.y <= WALL_HEIGHT + OVER_WALL_MARGIN)) return true;  // also NaN
    for (float* v : {&lo.x, &lo.z}) *v += EDGE_TOLERANCE;
    for (float* v : {&hi.x, &hi.z}) *v -= EDGE_TOLERANCE;
    if (lo.x > hi.x) lo.x = hi.x = box.center.x;
    if (lo.z > hi.z) lo.z = hi.z = box.center.z;
    const ChunkIndex c0 = CellOf(lo.x, lo.z), c1 = CellOf(hi.x, hi.z);
    if (c1.x - c0.x >= MAX_BOX_CELLS || c1.y - c0.y >= MAX_BOX_CELLS) return true;
    // Most boxes are settled by their cells alone: in an open cell, in a cell seen all
    // round, or in cells out of sight altogether.
    bool anySeen = false;
    for (int32_t x = c0.x; x <= c1.x; ++x)
        for (int32_t z = c0.y; z <= c1.y; ++z) {
            const ChunkIndex c{x, z};
            if (!grid.Standing(c)) return true;
            const Arc& arc = seen[grid.Slot(c)];
            if (arc.Full()) return true;
            anySeen = anySeen || !arc.Empty();
        }
    if (!anySeen) return false;
    // The directions the box takes up, seen from above; a box around the eye takes up all.
    if (eye2.x >= lo.x && eye2.x <= hi.x && eye2.y >= lo.z && eye2.y <= hi.z) return true;
    float angles[4] = {Angle(Vector2{lo.x, lo.z} - eye2), Angle(Vector2{hi.x, lo.z} - eye2),
                       Angle(Vector2{hi.x, hi.z} - eye2), Angle(Vector2{lo.x, hi.z} - eye2)};
    const Arc directions = ArcAround(angles, 4);
    for (int32_t x = c0.x; x <= c1.x; ++x)
        for (int32_t z = c0.y; z <= c1.y; ++z)
            if (!Intersect(seen[grid.Slot({x, z})], directions).Empty()) return true;
    return false;
}

}  // namespace game
