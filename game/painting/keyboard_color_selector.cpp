/*
 * Polls the colour bindings and passes one shade per press to onSelect. Update finds the pressed
 * family and SelectNextInList picks the shade from the last colour and its time, which all
 * families share, so moving to a family without that colour starts at its first shade.
 */
#include "game/painting/keyboard_color_selector.h"

#include <algorithm>
#include <utility>

#include "engine/core/time.h"
#include "game/player/input_util.h"

namespace game {

KeyboardColorSelector::KeyboardColorSelector(Colors blacks_, Colors whites_, Colors greys_, Colors reds_,
                                             Colors yellows_, Colors greens_, Colors blues_, Colors purples_,
                                             Colors pinks_, std::function<void(engine::Color)> onSelect_)
    : blacks(std::move(blacks_)),
      whites(std::move(whites_)),
      greys(std::move(greys_)),
      reds(std::move(reds_)),
      yellows(std::move(yellows_)),
      greens(std::move(greens_)),
      blues(std::move(blues_)),
      purples(std::move(purples_)),
      pinks(std::move(pinks_)),
      onSelect(std::move(onSelect_)) {}

void KeyboardColorSelector::Update() {
    const std::pair<ControlBinding*, const Colors*> families[] = {
        {&InputUtil::Black, &blacks},   {&InputUtil::White, &whites},   {&InputUtil::Grey, &greys},
        {&InputUtil::Red, &reds},       {&InputUtil::Yellow, &yellows}, {&InputUtil::Green, &greens},
        {&InputUtil::Blue, &blues},     {&InputUtil::Purple, &purples}, {&InputUtil::Pink, &pinks},
    };
    for (const auto& [binding, colors] : families) {
        if (!binding->WasPressed()) continue;
        SelectNextInList(*colors);
        // One selection per frame: when several keys go down together, the earliest in the table
        // wins.
        return;
    }
}

void KeyboardColorSelector::SelectNextInList(const Colors& colors) {
    if (colors.empty()) return;
    const float now = engine::Time::realtimeSinceStartup();
    engine::Color chosen = colors.front();
    if (now - lastSelectTime <= REPEAT_WINDOW) {
        // The position is found by colour, so shades within a family must be distinct. Quick
        // presses on {A, B, C} give A, B, C, then A again, because stepping past the end keeps the
        // front.
        auto it = std::find(colors.begin(), colors.end(), lastSelectedColor);
        if (it != colors.end() && ++it != colors.end()) chosen = *it;
    }
    lastSelectedColor = chosen;
    lastSelectTime = now;
    if (onSelect) onSelect(chosen);
}

}  // namespace game
