// In-place shuffling of arrays of any element type with the engine's global random
// generator, so that a seeded run shuffles the same way. Depends on engine/core/random.
#pragma once

#include <iterator>
#include <ranges>
#include <utility>

#include "engine/core/random.h"

namespace game {

class RandomExtensions {
public:
    // Fisher-Yates from the end: for n from the length down to 2, swap element n - 1
    // with a uniformly drawn k in [0, n). Fewer than two elements: no draw at all.
    template <std::ranges::random_access_range R>
    static void Shuffle(R&& array) {
        auto first = std::ranges::begin(array);
        auto length = std::ranges::distance(array);
        if (length < 2) return;
        for (auto n = length; n >= 2; --n) {
            int k = engine::Random::Range(0, static_cast<int>(n));
            using std::swap;
            swap(first[n - 1], first[k]);
        }
    }
};

}  // namespace game
