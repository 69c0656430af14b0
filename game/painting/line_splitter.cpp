// Splitting self-crossing outlines. See line_splitter.h.
#include "game/painting/line_splitter.h"

#include <cstddef>
#include <cstdlib>
#include <utility>

namespace game {

using engine::Vector2;

namespace {

// Which side of the line through a and b the point p lies on: +1, -1 or 0 (on the line).
int Side(Vector2 a, Vector2 b, Vector2 p) {
    const float cross = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
    return (cross > 0.0f) - (cross < 0.0f);
}

// Segments ab and cd cross at one point inside both: touching ends and overlaps do not count.
bool CrossStrictly(Vector2 a, Vector2 b, Vector2 c, Vector2 d) {
    const int c1 = Side(a, b, c), c2 = Side(a, b, d);
    const int c3 = Side(c, d, a), c4 = Side(c, d, b);
    return c1 * c2 < 0 && c3 * c4 < 0;
}

// Exact comparison: the crossings a piece starts and ends at are copied, never recomputed.
bool SamePoint(Vector2 a, Vector2 b) { return a.x == b.x && a.y == b.y; }

}  // namespace

std::vector<LineSplitter::Line> LineSplitter::SplitSelfIntersectingLine(std::span<const Vector2> line) {
    std::vector<Line> pieces;
    Line current;
    current.reserve(32);
    const int n = static_cast<int>(line.size());
    for (int i = 0; i + 1 < n; ++i) {
        current.push_back(line[static_cast<size_t>(i)]);
        const Vector2 p1 = line[static_cast<size_t>(i)], q1 = line[static_cast<size_t>(i) + 1];
        for (int j = 0; j + 1 < n; ++j) {
            if (std::abs(i - j) < 2) continue;
            const Vector2 p2 = line[static_cast<size_t>(j)], q2 = line[static_cast<size_t>(j) + 1];
            if (!CrossStrictly(p1, q1, p2, q2)) continue;
            current.push_back(GetIntersectionPoint(p1, q1, p2, q2));
            pieces.push_back(std::move(current));
            current = Line();
            current.reserve(32);
            break;
        }
    }
    pieces.push_back(std::move(current));
    return ReconnectLines(std::move(pieces));
}

Vector2 LineSplitter::GetIntersectionPoint(Vector2 p1, Vector2 q1, Vector2 p2, Vector2 q2) {
    const float a1 = q1.y - p1.y, b1 = p1.x - q1.x, c1 = a1 * p1.x + b1 * p1.y;
    const float a2 = q2.y - p2.y, b2 = p2.x - q2.x, c2 = a2 * p2.x + b2 * p2.y;
    const float d = a1 * b2 - a2 * b1;
    return {(b2 * c1 - b1 * c2) / d, (a1 * c2 - a2 * c1) / d};
}

std::vector<LineSplitter::Line> LineSplitter::ReconnectLines(std::vector<Line> lines) {
    if (lines.size() < 3) return lines;
    Line joined = CombineLines(lines.back(), lines.front(), false);
    lines.pop_back();
    lines.erase(lines.begin());
    lines.push_back(std::move(joined));
    if (lines.size() < 4) return lines;

    // Pieces are matched by their end points and, once joined, leave the list; `a` keeps
    // being compared after its own removal, so a piece can close more than one lobe.
    int count = static_cast<int>(lines.size());
    for (int i = 0; i < count; ++i) {
        const Line a = lines[static_cast<size_t>(i)];
        if (a.empty()) continue;
        for (int j = 0; j < count; ++j) {
            if (j == i) continue;
            const Line& b0 = lines[static_cast<size_t>(j)];
            if (b0.empty()) continue;
            const Line b = b0;
            const bool sameEnds = SamePoint(a.front(), b.front()) && SamePoint(a.back(), b.back());
            const bool reversedEnds = SamePoint(b.back(), a.front()) && SamePoint(b.front(), a.back());
            if (!sameEnds && !reversedEnds) continue;
            // Remove the first piece equal to each, as a list removal by value would.
            auto removeFirst = [&lines](const Line& piece) {
                for (auto it = lines.begin(); it != lines.end(); ++it) {
                    if (*it == piece) {
                        lines.erase(it);
                        return;
                    }
                }
            };
            removeFirst(a);
            removeFirst(b);
            lines.push_back(CombineLines(a, b, true));
            --i;
            --j;
            count = static_cast<int>(lines.size());
            if (i < 0) break;
        }
    }
    return lines;
}

LineSplitter::Line LineSplitter::CombineLines(const Line& line1, const Line& line2, bool trim) {
    Line combined;
    combined.reserve(line1.size() + line2.size());
    combined.insert(combined.end(), line1.begin(), line1.end());
    if (!trim) {
        combined.insert(combined.end(), line2.begin(), line2.end());
    } else if (line2.size() > 2) {
        combined.insert(combined.end(), line2.begin() + 1, line2.end() - 1);
    }
    return combined;
}

}  // namespace game
