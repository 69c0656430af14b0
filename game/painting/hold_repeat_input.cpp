// HoldRepeatInput: press acts at once; a hold repeats after HOLD_TIME.
#include "game/painting/hold_repeat_input.h"

#include <utility>

#include "engine/core/time.h"

namespace game {

HoldRepeatInput::HoldRepeatInput(Query pressed, Query held, Action action, float secondsPerInput)
    : timePerInput(secondsPerInput),
      wasPressed(std::move(pressed)),
      wasHeld(std::move(held)),
      execute(std::move(action)) {}

HoldRepeatInput::HoldRepeatInput(const ControlBinding& binding, Action action, float secondsPerInput)
    : HoldRepeatInput([&binding] { return binding.WasPressed(); }, [&binding] { return binding.IsPressed(); },
                      std::move(action), secondsPerInput) {}

void HoldRepeatInput::Update() { Step(engine::Time::deltaTime(), engine::Time::time()); }

void HoldRepeatInput::Step(float deltaTime, float now) {
    if (wasPressed && wasPressed() && execute) execute();
    if (wasHeld && wasHeld()) {
        holdTime += deltaTime;
        // Repeats are paced against the clock, not counted per frame, so a slow frame
        // gives one repeat rather than a burst.
        if (holdTime > HOLD_TIME && now - lastTime > timePerInput) {
            if (execute) execute();
            lastTime = now;
        }
    } else {
        holdTime = 0;
    }
}

}  // namespace game
