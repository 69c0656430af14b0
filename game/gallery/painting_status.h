// PaintingStatus: what a canvas in the world holds and what using it does (paint, rate or
// only view). Stored and sent as a 32-bit int, values 0 to 7. Depends on nothing.
#pragma once

#include <cstdint>

namespace game {

enum class PaintingStatus : int32_t {
    Blank = 0,
    NeedsFixing = 1,
    NeedsFixingViewOnly = 2,
    Complete = 3,
    CompleteViewOnly = 4,
    HallOfFame = 5,
    MyPaintings = 6,
    MyLikes = 7,
};

}  // namespace game
