// The bucket fills on 512 x 512 pixel buffers, checked against a plain breadth-first fill
// of the 4-connected region on scenes that stress the column scan: canvas edges, corner
// contacts, noise with many small pockets, and patterns that let only part of a region
// through.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <deque>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "game/painting/drawing_util.h"

using engine::Color;
using engine::Color32;
using engine::RectInt;
using game::DrawingUtil;

namespace {

// Scenes and expected values below also spell out 511, 512 and whole-canvas rectangles, so they
// hold only while this is 512.
constexpr int N = DrawingUtil::CANVAS_SIZE;
constexpr Color32 WHITE{255, 255, 255, 255};
constexpr Color32 BLACK{0, 0, 0, 255};
constexpr Color32 RED{200, 10, 10, 255};

using Pixels = std::vector<Color32>;

// Pixels are stored row by row, so (3, 2) sits at 3 + 512 * 2 = 1027. There is no range check: a
// negative coordinate would turn into a huge index, so callers test the bounds first.
size_t Index(int x, int y) { return static_cast<size_t>(x) + static_cast<size_t>(N) * static_cast<size_t>(y); }

Pixels Canvas(Color32 c) { return Pixels(static_cast<size_t>(N) * N, c); }

// Alpha is left out, so the reference region follows the same colour identity that the tests below
// expect of the fills.
bool SameRgb(Color32 a, Color32 b) { return a.r == b.r && a.g == b.g && a.b == b.b; }

// The region the fill must cover, found the obvious way.
std::vector<bool> ReferenceRegion(const Pixels& px, int sx, int sy) {
    std::vector<bool> in(px.size(), false);
    // The target is read from the start pixel itself, so the start is part of the region whatever
    // colour a scene puts there.
    const Color32 target = px[Index(sx, sy)];
    std::deque<std::pair<int, int>> queue{{sx, sy}};
    // A pixel is marked when it is queued, not when it is taken out. That keeps a pixel reachable
    // from several neighbours from being queued more than once.
    in[Index(sx, sy)] = true;
    while (!queue.empty()) {
        auto [x, y] = queue.front();
        queue.pop_front();
        const int dx[] = {1, -1, 0, 0}, dy[] = {0, 0, 1, -1};
        for (int k = 0; k < 4; ++k) {
            const int nx = x + dx[k], ny = y + dy[k];
            // This has to come before any call to Index, which would wrap a column of -1 around to
            // an unrelated or out-of-range element.
            if (nx < 0 || ny < 0 || nx >= N || ny >= N) continue;
            if (in[Index(nx, ny)] || !SameRgb(px[Index(nx, ny)], target)) continue;
            in[Index(nx, ny)] = true;
            queue.emplace_back(nx, ny);
        }
    }
    return in;
}

// Every pixel differs from the original exactly where the reference region lies, and
// takes the replacement there; the returned rectangle is the region's bounding box.
void ExpectFloodMatchesReference(const Pixels& original, int sx, int sy, Color32 replacement) {
    // The fill works on a copy, because the untouched original is still needed for the reference
    // search and for the expected colours outside the region.
    Pixels px = original;
    // The pattern is empty and not inverted, so the whole region is expected to take the
    // replacement.
    const RectInt rect = DrawingUtil::FloodFill({sx, sy}, px, original[Index(sx, sy)], replacement, {}, false);
    const std::vector<bool> region = ReferenceRegion(original, sx, sy);
    // The limits start beyond the opposite ends, so the first region pixel replaces all four. The
    // start pixel is in the region, so they cannot stay at these values.
    int wrong = 0, minX = N, minY = N, maxX = -1, maxY = -1;
    for (int y = 0; y < N; ++y) {
        for (int x = 0; x < N; ++x) {
            const size_t i = Index(x, y);
            const Color32 want = region[i] ? replacement : original[i];
            // The count goes up only on a mismatch and covers all of them, but just the first five
            // are printed; a badly wrong fill would otherwise flood the log with up to 262144
            // lines.
            if (!(px[i] == want) && wrong++ < 5) {
                ADD_FAILURE() << "pixel (" << x << ", " << y << ")";
            }
            if (region[i]) {
                minX = std::min(minX, x), maxX = std::max(maxX, x);
                minY = std::min(minY, y), maxY = std::max(maxY, y);
            }
        }
    }
    EXPECT_EQ(wrong, 0);
    // The limits are inclusive, hence the + 1. For the box from (100, 100) to (200, 220) the
    // inside runs from 101 to 199 and from 101 to 219, which gives {101, 101, 99, 119}.
    EXPECT_EQ(rect, (RectInt{minX, minY, maxX - minX + 1, maxY - minY + 1}));
}

// Draws a one-pixel outline and leaves the inside alone. Both corners are inclusive and must lie
// on the canvas, with x0 <= x1 and y0 <= y1 for a closed outline.
void Box(Pixels& px, int x0, int y0, int x1, int y1, Color32 c) {
    for (int x = x0; x <= x1; ++x) px[Index(x, y0)] = px[Index(x, y1)] = c;
    for (int y = y0; y <= y1; ++y) px[Index(x0, y)] = px[Index(x1, y)] = c;
}

TEST(DrawingUtilFloodFill, CoversExactlyTheFourConnectedRegion) {
    struct Scene {
        const char* name;
        std::function<void(Pixels&)> draw;
        int sx, sy;
    };
    const Scene scenes[] = {
        {"blank canvas from a corner", [](Pixels&) {}, 511, 0},
        {"inside a closed box", [](Pixels& p) { Box(p, 100, 100, 200, 220, BLACK); }, 150, 150},
        {"outside a closed box", [](Pixels& p) { Box(p, 100, 100, 200, 220, BLACK); }, 5, 500},
        {"box against the left and right edges",
         [](Pixels& p) {
             // The side walls lie on columns 0 and 511, so the inside is columns 1 to 510. The gap
             // adds the single pixel (0, 150) to it, which moves the left side of the expected
             // rectangle from 1 to 0.
             Box(p, 0, 10, 511, 300, BLACK);
             p[Index(0, 150)] = WHITE;  // a gap in the edge column joins nothing outside
         },
         1, 150},
        {"edge columns only",
         [](Pixels& p) {
             // Leaves columns 0, 1, 510 and 511 white. The two strips are not connected, although
             // the end of one row and the start of the next are adjacent in the buffer, so a fill
             // that wraps around would show up on the right.
             for (int y = 0; y < N; ++y)
                 for (int x = 2; x < N - 2; ++x) p[Index(x, y)] = BLACK;
             // Column 1 is blocked on rows 0, 3, 6 and so on, which cuts it into pieces two pixels
             // tall that are reachable only through column 0.
             for (int y = 0; y < N; y += 3) p[Index(1, y)] = p[Index(N - 2, y)] = BLACK;
         },
         0, 0},
        {"comb of columns joined at the bottom",
         [](Pixels& p) {
             // Row 0 stays white and joins the even columns. The fill starts at the far end of
             // column 0, so it must run down to row 0 and then back up each of the other columns.
             for (int x = 1; x < N; x += 2)
                 for (int y = 1; y < N; ++y) p[Index(x, y)] = BLACK;
         },
         0, 511},
        {"serpentine rows",
         [](Pixels& p) {
             // Each odd row is a wall with one gap, on the right for y = 1, on the left for y = 3,
             // and so on in turn. The region is one long path that changes direction at each gap.
             for (int y = 1; y < N; y += 2)
                 for (int x = 0; x < N; ++x)
                     if ((y / 2) % 2 == 0 ? x != N - 1 : x != 0) p[Index(x, y)] = BLACK;
         },
         0, 0},
        {"random noise",
         [](Pixels& p) {
             // The fixed seed gives the same noise on every run, so a failure can be repeated.
             std::mt19937 rng(7);
             for (Color32& c : p)
                 if (rng() % 100 < 40) c = BLACK;
             // The noise may have blackened the start. Setting it back to white makes this a fill
             // of the white pixels.
             p[Index(256, 256)] = WHITE;
         },
         256, 256},
        {"a black start in random noise",
         [](Pixels& p) {
             std::mt19937 rng(11);
             for (Color32& c : p)
                 if (rng() % 100 < 55) c = BLACK;
             // Forces the start to ink, so here the black pixels are the region and the white ones
             // are the border.
             p[Index(3, 3)] = BLACK;
         },
         3, 3},
    };
    for (const Scene& s : scenes) {
        SCOPED_TRACE(s.name);
        Pixels px = Canvas(WHITE);
        // Each scene draws on a fresh white canvas, so the order of the scenes does not matter.
        s.draw(px);
        ExpectFloodMatchesReference(px, s.sx, s.sy, RED);
    }
}

TEST(DrawingUtilFloodFill, PixelsTouchingOnlyAtACornerAreNotConnected) {
    Pixels px = Canvas(WHITE);
    for (int i = 0; i < N; ++i) px[Index(i, i)] = BLACK;

    // The one-pixel diagonal holds the fill on its side.
    Pixels above = px;
    DrawingUtil::FloodFill({10, 400}, above, WHITE, RED, {}, false);
    EXPECT_EQ(above[Index(0, 511)], RED);
    // (300, 301) and (301, 300) touch at a corner between two diagonal pixels. A fill that also
    // moved diagonally would slip through here and turn the second one red.
    EXPECT_EQ(above[Index(300, 301)], RED);
    EXPECT_EQ(above[Index(301, 300)], WHITE);
    EXPECT_EQ(above[Index(511, 0)], WHITE);
    EXPECT_EQ(above[Index(300, 300)], BLACK);

    // Started on the diagonal itself, only the pressed pixel changes.
    Pixels onLine = px;
    // The next black pixels, (199, 199) and (201, 201), meet this one only at corners, so the
    // region is a single pixel.
    const RectInt rect = DrawingUtil::FloodFill({200, 200}, onLine, BLACK, RED, {}, false);
    EXPECT_EQ(rect, (RectInt{200, 200, 1, 1}));
    for (int y = 0; y < N; ++y)
        for (int x = 0; x < N; ++x)
            if (x != 200 || y != 200) {
                ASSERT_EQ(onLine[Index(x, y)], px[Index(x, y)]) << x << ", " << y;
            }
    EXPECT_EQ(onLine[Index(200, 200)], RED);
}

TEST(DrawingUtilFills, SameColourBytesLeaveThePixelsAlone) {
    struct Case {
        const char* name;
        Color32 replacement;
    };
    // Alpha does not take part in colour identity: a fill of white with half-clear white
    // finds nothing to do.
    const Case cases[] = {{"identical", WHITE}, {"alpha only", Color32{255, 255, 255, 128}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Pixels px = Canvas(WHITE);
        px[Index(5, 5)] = BLACK;
        const Pixels before = px;
        // Both fills are expected to give back the empty rectangle, and the comparison with the
        // earlier copy shows that an alpha of 128 is not written either.
        EXPECT_EQ(DrawingUtil::FloodFill({100, 100}, px, WHITE, c.replacement, {}, false), RectInt{});
        EXPECT_EQ(DrawingUtil::GlobalFill(px, WHITE, c.replacement, {}, false), RectInt{});
        EXPECT_EQ(px, before);
    }
}

TEST(DrawingUtilFills, TargetMatchesOnColourBytesWhateverTheAlpha) {
    Pixels px = Canvas(WHITE);
    px[Index(1, 0)] = Color32{255, 255, 255, 0};  // clear white still counts as white
    px[Index(2, 0)] = Color32{254, 255, 255, 255};
    const Color32 replacement{0, 0, 255, 77};
    // (2, 0) differs by one in red and blocks the row, so (3, 0) is reached by going around it
    // through row 1.
    DrawingUtil::FloodFill({0, 0}, px, WHITE, replacement, {}, false);
    EXPECT_EQ(px[Index(1, 0)], replacement);  // alpha of the replacement is written too
    EXPECT_EQ(px[Index(2, 0)], (Color32{254, 255, 255, 255}));
    EXPECT_EQ(px[Index(3, 0)], replacement);
}

TEST(DrawingUtilGlobalFill, RecoloursEveryPixelOfTheColourConnectedOrNot) {
    Pixels px = Canvas(WHITE);
    const std::pair<int, int> spots[] = {{0, 0}, {511, 511}, {40, 300}, {41, 301}, {300, 7}};
    // The alpha of 10 differs from the 255 in BLACK, so these spots match on their colour bytes
    // alone.
    for (auto [x, y] : spots) px[Index(x, y)] = Color32{0, 0, 0, 10};
    const Pixels before = px;
    const RectInt rect = DrawingUtil::GlobalFill(px, BLACK, RED, {}, false);
    // The spots in two opposite corners stretch the rectangle over the whole canvas, though only
    // five pixels change.
    EXPECT_EQ(rect, (RectInt{0, 0, N, N}));
    for (size_t i = 0; i < px.size(); ++i) {
        const bool wasBlack = SameRgb(before[i], BLACK);
        ASSERT_EQ(px[i], wasBlack ? RED : WHITE) << i;
    }
    // The rectangle shrinks to what matched.
    Pixels small = Canvas(WHITE);
    small[Index(40, 300)] = small[Index(45, 310)] = BLACK;
    // Columns 40 to 45 and rows 300 to 310, both ends included, give a width of 6 and a height of
    // 11.
    EXPECT_EQ(DrawingUtil::GlobalFill(small, BLACK, RED, {}, false), (RectInt{40, 300, 6, 11}));
}

// Ink on the 8 x 8 squares whose coordinates sum to an even number.
Pixels Checker() {
    Pixels p = Canvas(Color32{0, 0, 0, 0});
    for (int y = 0; y < N; ++y)
        for (int x = 0; x < N; ++x)
            if ((x / 8 + y / 8) % 2 == 0) p[Index(x, y)] = Color32{90, 90, 90, 1};
    return p;
}

TEST(DrawingUtilFills, PatternLetsTheFillThroughOnInkOrOnGapsWhenInverted) {
    const Pixels pattern = Checker();
    struct Case {
        const char* name;
        bool global;
        bool invert;
    };
    const Case cases[] = {
        {"flood", false, false}, {"flood inverted", false, true},
        {"global", true, false}, {"global inverted", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Pixels px = Canvas(WHITE);
        if (c.global) {
            DrawingUtil::GlobalFill(px, WHITE, RED, pattern, c.invert);
        } else {
            // The start lies on a gap, as 300 / 8 + 2 / 8 = 37 is odd. Without inversion the
            // pressed pixel must stay white while the ink squares, which touch each other only at
            // corners, are still all reached.
            DrawingUtil::FloodFill({300, 2}, px, WHITE, RED, pattern, c.invert);
        }
        int wrong = 0;
        for (int y = 0; y < N; ++y) {
            for (int x = 0; x < N; ++x) {
                const bool ink = pattern[Index(x, y)].a != 0;
                // Comparing the two flags with != swaps the roles: ink is painted when invert is
                // false, gaps when it is true.
                if (!(px[Index(x, y)] == (ink != c.invert ? RED : WHITE))) ++wrong;
            }
        }
        EXPECT_EQ(wrong, 0);
    }
}

TEST(DrawingUtilFloodFill, GapsOfThePatternDoNotSplitTheRegion) {
    // Ink on every other column: the fill crosses the untouched gap columns to reach the
    // whole box, and stays inside it.
    Pixels pattern = Canvas(Color32{0, 0, 0, 0});
    for (int y = 0; y < N; ++y)
        for (int x = 0; x < N; x += 2) pattern[Index(x, y)].a = 255;
    Pixels px = Canvas(WHITE);
    Box(px, 50, 50, 150, 150, BLACK);
    const RectInt rect = DrawingUtil::FloodFill({51, 51}, px, WHITE, RED, pattern, false);
    // Columns 51 and 149 are odd and stay white, yet the rectangle includes them: it bounds the
    // region that was searched, not just the painted pixels.
    EXPECT_EQ(rect, (RectInt{51, 51, 99, 99}));
    EXPECT_EQ(px[Index(52, 149)], RED);
    EXPECT_EQ(px[Index(148, 60)], RED);
    EXPECT_EQ(px[Index(149, 60)], WHITE);  // a gap column
    EXPECT_EQ(px[Index(10, 10)], WHITE);   // outside the box
}

TEST(DrawingUtil, ColourConversionRoundsHalvesToEvenAndClamps) {
    struct Case {
        float value;
        uint8_t byte;
    };
    // Scaled by 255, the first two values are halves that go to the even neighbour, 2 and 4, and
    // 0.5 becomes 127.5 and then 128. Values below 0 or above 1 stop at 0 and 255.
    const Case cases[] = {
        {2.5f / 255.0f, 2}, {3.5f / 255.0f, 4}, {0.5f, 128}, {-0.25f, 0}, {1.75f, 255}, {1.0f, 255}, {0.0f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        const Color32 q = DrawingUtil::ToColor32(Color(c.value, c.value, c.value, c.value));
        EXPECT_EQ(q, (Color32{c.byte, c.byte, c.byte, c.byte}));
    }
    EXPECT_TRUE(DrawingUtil::ColorsEqual(Color(1, 1, 1, 0), WHITE));
    EXPECT_FALSE(DrawingUtil::ColorsEqual(Color(1, 1, 253.0f / 255.0f, 1), WHITE));
    Pixels px = Canvas(WHITE);
    px[Index(7, 9)] = Color32{0, 0, 0, 0};
    // The pixel is clear black and still equals opaque black. The swapped coordinates on the next
    // line would expose a mix-up of x and y.
    EXPECT_TRUE(DrawingUtil::ColorsEqual(7, 9, px, BLACK));
    EXPECT_FALSE(DrawingUtil::ColorsEqual(9, 7, px, BLACK));
}

TEST(DrawingUtilFloodFill, StartOutsideTheCanvasOrBufferOfAnotherSizeFillsNothing) {
    Pixels px = Canvas(WHITE);
    EXPECT_EQ(DrawingUtil::FloodFill({-1, 3}, px, WHITE, RED, {}, false), RectInt{});
    // 512 is the first row past the canvas, so this checks the upper limit exactly.
    EXPECT_EQ(DrawingUtil::FloodFill({3, 512}, px, WHITE, RED, {}, false), RectInt{});
    EXPECT_EQ(px, Canvas(WHITE));
    Pixels tiny(16, WHITE);
    // The start is valid here, so it is the buffer length, 16 instead of 512 * 512, that must stop
    // the fill.
    EXPECT_EQ(DrawingUtil::FloodFill({0, 0}, tiny, WHITE, RED, {}, false), RectInt{});
    EXPECT_EQ(DrawingUtil::GlobalFill(tiny, WHITE, RED, {}, false), RectInt{});
}

}  // namespace
