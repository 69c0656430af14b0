// Cuts a shape-fill outline that crosses itself into simple polygons, so that each can be
// triangulated on its own (a figure eight becomes its two lobes). Points are canvas-local
// 2D coordinates. Pure geometry: must not depend on meshes, textures or scene objects.
#pragma once

#include <span>
#include <vector>

#include "engine/math/vector.h"

namespace game {

class LineSplitter {
public:
    using Line = std::vector<engine::Vector2>;

    // The outline (segment i runs from point i to point i + 1) cut at every strict crossing
    // of two non-adjacent segments and the pieces joined back into closed lobes. An outline
    // without crossings stays one polygon; the last point is never part of a piece.
    static std::vector<Line> SplitSelfIntersectingLine(std::span<const engine::Vector2> line);

    // Where the infinite line through p1 and q1 meets the one through p2 and q2
    // (not finite when they are parallel).
    static engine::Vector2 GetIntersectionPoint(engine::Vector2 p1, engine::Vector2 q1, engine::Vector2 p2,
                                                engine::Vector2 q2);

    // Joins the pieces of a split outline: the last with the first (the outline's start and
    // end belong to the same lobe), then every two pieces that run between the same two
    // crossings.
    static std::vector<Line> ReconnectLines(std::vector<Line> lines);

    // All of `line1` followed by `line2`, without `line2`'s first and last point when
    // `trim` is set (those are the crossings `line1` already holds).
    static Line CombineLines(const Line& line1, const Line& line2, bool trim);
};

}  // namespace game
