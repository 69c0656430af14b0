// HoldRepeatInput: a command that acts once when pressed and, held down, starts acting
// again and again after a short delay, like a keyboard's auto-repeat (rolling the canvas,
// stepping the brush size). Its owner calls Update once per frame. Main thread only.
// Depends on the engine's time and on ControlBinding; knows nothing of what it drives.
#pragma once

#include <functional>

#include "game/player/control_binding.h"

namespace game {

class HoldRepeatInput {
public:
    using Query = std::function<bool()>;
    using Action = std::function<void()>;

    // How long the command must be held before it starts repeating.
    static constexpr float HOLD_TIME = 0.45f;

    float holdTime = 0;       // seconds held so far
    float lastTime = 0;       // game time of the last repeat
    float timePerInput = 0;   // seconds between repeats
    Query wasPressed;
    Query wasHeld;
    Action execute;

    HoldRepeatInput() = default;
    HoldRepeatInput(Query wasPressed, Query wasHeld, Action execute, float timePerInput);
    // The binding's WasPressed and IsPressed become the two queries; the binding must
    // outlive this input (the game's bindings live for the whole run).
    HoldRepeatInput(const ControlBinding& binding, Action execute, float timePerInput);

    // One frame, with the engine's frame duration and game time.
    void Update();
    // One frame of `deltaTime` seconds ending at game time `now`.
    void Step(float deltaTime, float now);
};

}  // namespace game
