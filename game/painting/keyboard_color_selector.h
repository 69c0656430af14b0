// KeyboardColorSelector: picks palette colours from the number keys. Each of the nine
// colour keys stands for one family of shades; pressing the same key again within a
// second steps to the family's next shade, a pause starts over at its first.
// Plain class, main thread only. Depends on the input bindings and the engine clock.
#pragma once

#include <functional>
#include <vector>

#include "engine/math/color.h"

namespace game {

class KeyboardColorSelector {
public:
    using Colors = std::vector<engine::Color>;
    // A second press of the same family within this many seconds steps to the next shade.
    static constexpr float REPEAT_WINDOW = 1.0f;

    KeyboardColorSelector() = default;
    KeyboardColorSelector(Colors blacks, Colors whites, Colors greys, Colors reds, Colors yellows, Colors greens,
                          Colors blues, Colors purples, Colors pinks, std::function<void(engine::Color)> onSelect);

    Colors blacks, whites, greys, reds, yellows, greens, blues, purples, pinks;
    std::function<void(engine::Color)> onSelect;
    engine::Color lastSelectedColor{0, 0, 0, 0};
    float lastSelectTime = -1000;

    // The per-frame step: the first colour key pressed this frame, in the order black,
    // white, grey, red, yellow, green, blue, purple, pink, selects from its family.
    void Update();
    void SelectNextInList(const Colors& colors);
};

}  // namespace game
