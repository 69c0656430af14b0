// The shape fill's geometry: cutting self-crossing outlines into lobes and ear-clipping
// them. The oracle for the cut is the outline's own winding number: a point lies inside
// some lobe exactly when the closed outline winds around it. The oracle for the
// triangulation is area: the triangles tile the polygon, all with the same orientation.
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <functional>
#include <numbers>
#include <vector>

#include "game/painting/line_splitter.h"
#include "game/painting/triangle_utility.h"

using engine::Vector2;
using engine::Vector3;
using game::LineSplitter;
using game::TriangleUtility;

namespace {

using Line = LineSplitter::Line;

// `count` points of a closed curve, the first repeated at the end (as a stroke that comes
// back to where it started), scaled into the canvas-local square. The samples start a
// little off the curve's symmetric points so that no dot lands exactly on a crossing,
// which a stroke's dots never do either.
Line SampleCurve(const std::function<Vector2(double)>& curve, int count, float scale) {
    Line points;
    for (int i = 0; i <= count; ++i) {
        const Vector2 p = curve(2.0 * std::numbers::pi * i / count + 0.013);
        points.emplace_back(p.x * scale, p.y * scale);
    }
    return points;
}

double Cross(Vector2 a, Vector2 b, Vector2 p) {
    return (static_cast<double>(b.x) - a.x) * (static_cast<double>(p.y) - a.y) -
           (static_cast<double>(b.y) - a.y) * (static_cast<double>(p.x) - a.x);
}

// Winding number of the closed polygon (last point joined to the first) around p.
int Winding(const Line& poly, Vector2 p) {
    int w = 0;
    for (size_t i = 0; i < poly.size(); ++i) {
        const Vector2 a = poly[i], b = poly[(i + 1) % poly.size()];
        if (a.y <= p.y) {
            if (b.y > p.y && Cross(a, b, p) > 0) ++w;
        } else if (b.y <= p.y && Cross(a, b, p) < 0) {
            --w;
        }
    }
    return w;
}

double DistanceToOutline(const Line& poly, Vector2 p) {
    double best = 1e9;
    for (size_t i = 0; i + 1 < poly.size(); ++i) {
        const Vector2 a = poly[i], b = poly[i + 1];
        const double dx = b.x - a.x, dy = b.y - a.y;
        double t = ((p.x - a.x) * dx + (p.y - a.y) * dy) / (dx * dx + dy * dy);
        t = std::fmax(0.0, std::fmin(1.0, t));
        best = std::fmin(best, std::hypot(a.x + t * dx - p.x, a.y + t * dy - p.y));
    }
    return best;
}

// Over a grid across the canvas (points right next to the outline left out), being inside
// a lobe agrees with the outline winding around the point, and no two lobes overlap. A lobe
// cut in two halves leaves a sliver as wide as one dot step along its cut, where a grid
// point or two may fall.
void ExpectLobesCoverTheWoundRegion(const Line& outline, const std::vector<Line>& lobes) {
    int disagreements = 0, inside = 0;
    for (int gy = 0; gy < 120; ++gy) {
        for (int gx = 0; gx < 120; ++gx) {
            const Vector2 p(-0.5f + (gx + 0.5f) / 120.0f, -0.5f + (gy + 0.5f) / 120.0f);
            if (DistanceToOutline(outline, p) < 0.01) continue;
            int lobesHolding = 0;
            for (const Line& lobe : lobes) lobesHolding += Winding(lobe, p) != 0;
            const bool wound = Winding(outline, p) != 0;
            inside += wound;
            if (lobesHolding != (wound ? 1 : 0)) ++disagreements;
        }
    }
    EXPECT_GT(inside, 1000);
    EXPECT_LE(disagreements, 3);
}

double TrianglesArea(const std::vector<Vector3>& v, const std::vector<uint32_t>& t, int* wrongWay) {
    double sum = 0;
    for (size_t i = 0; i + 2 < t.size(); i += 3) {
        const double a = Cross(Vector2(v[t[i]].x, v[t[i]].y), Vector2(v[t[i + 1]].x, v[t[i + 1]].y),
                               Vector2(v[t[i + 2]].x, v[t[i + 2]].y)) * 0.5;
        if (a >= 0) ++*wrongWay;
        sum += std::fabs(a);
    }
    return sum;
}

TEST(LineSplitter, OutlinesAreCutIntoLobesThatCoverWhatTheyEnclose) {
    struct Case {
        const char* name;
        std::function<Vector2(double)> curve;
        size_t lobes;
    };
    const Case cases[] = {
        {"circle", [](double t) { return Vector2(std::cos(t), std::sin(t)); }, 1},
        {"figure eight", [](double t) { return Vector2(std::cos(t), std::sin(t) * std::cos(t)); }, 2},
        // Three lobes in a row: two crossings, five pieces. The middle lobe comes back as
        // two polygons, its halves on either side of the chord between its crossings.
        {"three lobes", [](double t) { return Vector2(std::sin(t), 0.8 * std::cos(3 * t)); }, 4},
        {"figure eight drawn clockwise",
         [](double t) { return Vector2(std::cos(-t + 0.3), std::sin(-t + 0.3) * std::cos(-t + 0.3)); }, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Line outline = SampleCurve(c.curve, 1200, 0.45f);
        const std::vector<Line> lobes = LineSplitter::SplitSelfIntersectingLine(outline);
        ASSERT_EQ(lobes.size(), c.lobes);
        ExpectLobesCoverTheWoundRegion(outline, lobes);
    }
}

TEST(LineSplitter, AnOutlineWithoutCrossingsStaysOnePolygonWithoutItsLastPoint) {
    // Not closed: the polygon joins the end to the start.
    const Line open = {{0, 0}, {0.2f, 0}, {0.2f, 0.2f}, {0, 0.2f}, {0, 0.1f}};
    const std::vector<Line> pieces = LineSplitter::SplitSelfIntersectingLine(open);
    ASSERT_EQ(pieces.size(), 1u);
    EXPECT_EQ(pieces[0], Line(open.begin(), open.end() - 1));
    // Segments that only touch at an end, or run along each other, do not cross.
    const Line touching = {{0, 0}, {0.2f, 0}, {0.2f, 0.2f}, {0.1f, 0}, {0.1f, -0.1f}};
    EXPECT_EQ(LineSplitter::SplitSelfIntersectingLine(touching).size(), 1u);
    EXPECT_TRUE(LineSplitter::SplitSelfIntersectingLine(Line{}).front().empty());
}

TEST(LineSplitter, IntersectionAndCombination) {
    const Vector2 x = LineSplitter::GetIntersectionPoint({0, 0}, {2, 2}, {0, 2}, {2, 0});
    EXPECT_FLOAT_EQ(x.x, 1.0f);
    EXPECT_FLOAT_EQ(x.y, 1.0f);
    // The lines, not the segments: the meeting point may lie beyond both.
    const Vector2 beyond = LineSplitter::GetIntersectionPoint({0, 0}, {1, 0}, {3, 1}, {3, 2});
    EXPECT_FLOAT_EQ(beyond.x, 3.0f);
    EXPECT_FLOAT_EQ(beyond.y, 0.0f);

    const Line a = {{0, 0}, {1, 0}, {9, 9}};
    const Line b = {{9, 9}, {2, 2}, {3, 3}, {0, 0}};
    EXPECT_EQ(LineSplitter::CombineLines(a, b, false), (Line{{0, 0}, {1, 0}, {9, 9}, {9, 9}, {2, 2}, {3, 3}, {0, 0}}));
    EXPECT_EQ(LineSplitter::CombineLines(a, b, true), (Line{{0, 0}, {1, 0}, {9, 9}, {2, 2}, {3, 3}}));

    // Two pieces are left as they are; three join the last with the first.
    const std::vector<Line> two = {a, b};
    EXPECT_EQ(LineSplitter::ReconnectLines(two), two);
    const Line c = {{5, 5}};
    const std::vector<Line> joined = LineSplitter::ReconnectLines({a, b, c});
    ASSERT_EQ(joined.size(), 2u);
    EXPECT_EQ(joined[0], b);
    EXPECT_EQ(joined[1], LineSplitter::CombineLines(c, a, false));
}

TEST(TriangleUtility, TrianglesTileThePolygonWithOneOrientation) {
    struct Case {
        const char* name;
        Line points;
    };
    const Case cases[] = {
        {"triangle", {{0, 0}, {0.3f, 0}, {0, 0.2f}}},
        {"square counter-clockwise", {{-0.2f, -0.2f}, {0.2f, -0.2f}, {0.2f, 0.2f}, {-0.2f, 0.2f}}},
        {"square clockwise", {{-0.2f, -0.2f}, {-0.2f, 0.2f}, {0.2f, 0.2f}, {0.2f, -0.2f}}},
        {"L shape", {{0, 0}, {0.4f, 0}, {0.4f, 0.1f}, {0.1f, 0.1f}, {0.1f, 0.4f}, {0, 0.4f}}},
        {"collinear points on the edges",
         {{0, 0}, {0.1f, 0}, {0.2f, 0}, {0.3f, 0}, {0.3f, 0.15f}, {0.3f, 0.3f}, {0.15f, 0.3f}, {0, 0.3f}}},
        {"star",
         {{0, 0.4f}, {0.09f, 0.12f}, {0.38f, 0.12f}, {0.15f, -0.05f}, {0.24f, -0.32f}, {0, -0.15f},
          {-0.24f, -0.32f}, {-0.15f, -0.05f}, {-0.38f, 0.12f}, {-0.09f, 0.12f}}},
        {"comb clockwise",
         {{0, 0}, {0, 0.3f}, {0.05f, 0.3f}, {0.05f, 0.05f}, {0.1f, 0.05f}, {0.1f, 0.3f}, {0.15f, 0.3f},
          {0.15f, 0.05f}, {0.2f, 0.05f}, {0.2f, 0.3f}, {0.25f, 0.3f}, {0.25f, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint32_t> tris = TriangleUtility::Triangulate(c.points);
        ASSERT_EQ(tris.size(), 3 * (c.points.size() - 2));
        std::vector<Vector3> v;
        for (Vector2 p : c.points) v.emplace_back(p.x, p.y, 0.0f);
        for (uint32_t i : tris) ASSERT_LT(i, c.points.size());
        int wrongWay = 0;
        const double area = TrianglesArea(v, tris, &wrongWay);
        EXPECT_EQ(wrongWay, 0);
        EXPECT_NEAR(area, std::fabs(TriangleUtility::Area(c.points)), 1e-6);
    }
}

TEST(TriangleUtility, AreaSignFollowsTheWinding) {
    const Line ccw = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    const Line cw(ccw.rbegin(), ccw.rend());
    EXPECT_FLOAT_EQ(TriangleUtility::Area(ccw), 1.0f);
    EXPECT_FLOAT_EQ(TriangleUtility::Area(cw), -1.0f);
    // The first corner of the counter-clockwise square is an ear; with a point inside it is not.
    const int order[] = {0, 1, 2, 3};
    EXPECT_TRUE(TriangleUtility::Snip(ccw, 3, 0, 1, 4, order));
    const Line withInner = {{0, 0}, {1, 0}, {1, 1}, {0.2f, 0.1f}};
    EXPECT_FALSE(TriangleUtility::Snip(withInner, 0, 1, 2, 4, order));
    // A reflex corner is never an ear.
    EXPECT_FALSE(TriangleUtility::Snip(cw, 0, 1, 2, 4, order));
}

TEST(TriangleUtility, UnusableOutlinesGiveFewOrNoTriangles) {
    EXPECT_TRUE(TriangleUtility::Triangulate(Line{}).empty());
    EXPECT_TRUE(TriangleUtility::Triangulate(Line{{0, 0}, {1, 1}}).empty());
    EXPECT_TRUE(TriangleUtility::Triangulate(Line{{0, 0}, {1, 1}, {2, 2}, {3, 3}}).empty());
    // A bow tie is not simple: the clipping gives up instead of looping.
    const Line bowTie = {{0, 0}, {1, 1}, {1, 0}, {0, 1}};
    EXPECT_LT(TriangleUtility::Triangulate(bowTie).size(), 6u);
}

TEST(TriangleUtility, FigureEightMeshFillsBothLobesWithPatternCoordinates) {
    const Line outline = SampleCurve([](double t) { return Vector2(std::cos(t), std::sin(t) * std::cos(t)); }, 400, 0.45f);
    const engine::MeshPtr mesh = TriangleUtility::VerticesToMesh(outline);
    ASSERT_TRUE(mesh);
    const std::vector<Vector3>& v = mesh->vertices();
    ASSERT_EQ(mesh->uv().size(), v.size());
    for (size_t i = 0; i < v.size(); ++i) {
        EXPECT_FLOAT_EQ(v[i].z, 0.0f);
        EXPECT_FLOAT_EQ(mesh->uv()[i].x, v[i].x + 0.5f);
        EXPECT_FLOAT_EQ(mesh->uv()[i].y, v[i].y + 0.5f);
    }
    for (uint32_t i : mesh->triangles()) ASSERT_LT(i, v.size());
    int wrongWay = 0;
    // Each lobe of x = cos t, y = sin t cos t encloses 2/3, here scaled by 0.45 squared.
    EXPECT_NEAR(TrianglesArea(v, mesh->triangles(), &wrongWay), 2 * (2.0 / 3.0) * 0.45 * 0.45, 0.005);
    EXPECT_EQ(wrongWay, 0);
    // Too few points: an empty mesh, no failure.
    EXPECT_TRUE(TriangleUtility::VerticesToMesh(Line{{0, 0}, {0.1f, 0}})->triangles().empty());
}

}  // namespace
