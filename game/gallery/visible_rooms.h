// VisibleRooms: which cells of the gallery's room grid an eye can see, found by walking
// from the eye's cell through the door openings. The view is taken flat, seen from above:
// a wedge of directions from the eye, narrowed at each opening it passes through; the walk
// goes on into the next cell while the wedge is not empty. A room standing in a cell has
// walls of at least WALL_HEIGHT on its edges with a door in the middle of each, so from an
// eye below the wall tops nothing of it lower than its walls can be seen except through
// its doors; cells without a standing room (empty, a room still rising, the entrance) hide
// nothing and are never culled. Whatever the walk cannot settle (an eye above the walls or
// outside the block of standing rooms, a walk too long) makes everything visible.
// Pure computation. Depends on the engine's math and bounds and on the cell type of
// GalleryChunk; nothing of the scene, the cameras or drawing.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/math/vector.h"
#include "engine/render/bounds.h"
#include "game/gallery/gallery_chunk.h"

namespace game {

// The standing rooms of a block of cells: cells [lo, lo + size) on both axes.
class RoomGrid {
public:
    RoomGrid() = default;
    RoomGrid(ChunkIndex lo, int width, int depth);

    ChunkIndex lo() const { return origin; }
    int width() const { return w; }
    int depth() const { return d; }
    bool Contains(ChunkIndex c) const { return c.x >= origin.x && c.y >= origin.y && c.x < origin.x + w && c.y < origin.y + d; }
    // Cell slot within the block (Contains must hold).
    size_t Slot(ChunkIndex c) const {
        return static_cast<size_t>(c.x - origin.x) * static_cast<size_t>(d) + static_cast<size_t>(c.y - origin.y);
    }
    void SetStanding(ChunkIndex c, bool standing = true);
    // False outside the block.
    bool Standing(ChunkIndex c) const { return Contains(c) && standing[Slot(c)] != 0; }

private:
    ChunkIndex origin;
    int w = 0, d = 0;
    std::vector<uint8_t> standing;
};

class VisibleRooms {
public:
    static constexpr float CELL = 22.0f;
    static constexpr float HALF_CELL = CELL / 2;
    static constexpr float DOOR_WIDTH = 4.0f;
    static constexpr float WALL_THICKNESS = 0.5f;
    // The lowest wall of any room design.
    static constexpr float WALL_HEIGHT = 5.0f;
    // Boxes reaching higher than the walls by more than this are always drawn.
    static constexpr float OVER_WALL_MARGIN = 0.001f;
    // Openings are widened by this (radians each side) so that rounding never narrows them.
    static constexpr float ANGLE_SLACK = 1e-4f;
    static constexpr int MAX_DEPTH = 64;
    static constexpr int MAX_STEPS = 20000;
    // A box spanning more cells than this on an axis is drawn without looking.
    static constexpr int MAX_BOX_CELLS = 8;

    // The eye: where it is and the directions of its view's four edges (any length).
    struct View {
        engine::Vector3 eye;
        engine::Vector3 edges[4];
        // How far the near plane's corners are from the eye, and the far plane's distance.
        float nearReach = 0;
        float farDistance = 1000;
    };

    // The view of a perspective camera at `eye` facing `forward` (with `up` and `right`
    // completing its axes), `fovDegrees` high and `aspect` times as wide.
    static View ViewOf(engine::Vector3 eye, engine::Vector3 forward, engine::Vector3 up, engine::Vector3 right,
                       float fovDegrees, float aspect, float nearPlane, float farPlane);

    // A cell's index: the cell whose square (CELL across, centred on index * CELL) holds p.
    static ChunkIndex CellOf(float x, float z);

    // Works out what the view sees of `grid`.
    void Compute(const View& view, const RoomGrid& grid);
    // Everything counts as visible until the first Compute.
    void SetAllVisible();

    bool AllVisible() const { return allVisible; }
    // A cell of the grid the walk reached (true for everything when all is visible).
    bool CellVisible(ChunkIndex c) const;
    // False only when the box lies within standing rooms, below their walls' tops, and in
    // none of them is it in a direction in which that room is in sight.
    bool MayBeVisible(const engine::Bounds& box) const;
    // Cells processed by the last walk (some more than once).
    int Steps() const { return steps; }

private:
    // Directions from the eye: `width` radians counter-clockwise (seen from above, from +x
    // towards +z) from `start`. Empty below zero, every direction at PI and over.
    struct Arc {
        float start = 0, width = -1;
        bool Empty() const { return width < 0; }
        bool Full() const;
    };
    static Arc Intersect(const Arc& a, const Arc& b);
    static Arc Hull(const Arc& a, const Arc& b);
    static bool Covers(const Arc& outer, const Arc& inner);
    Arc SegmentArc(engine::Vector2 p, engine::Vector2 q) const;
    Arc ViewArc(const View& view) const;
    // The narrowest arc holding these directions (all round when they leave no gap of
    // more than half a turn), widened by the slack.
    static Arc ArcAround(float* angles, int count);

    RoomGrid grid;
    engine::Vector2 eye2;
    bool allVisible = true;
    int steps = 0;
    // By grid slot: the directions in which any of the cell is in sight (empty: none).
    std::vector<Arc> seen;
    std::vector<uint8_t> start;    // by grid slot: cells the eye is in or next to
    std::vector<Arc> walked;       // by grid slot: the widest view a cell was walked with
    struct Pending {
        ChunkIndex cell;
        Arc arc;
        int depth;
    };
    std::vector<Pending> stack;
};

}  // namespace game
