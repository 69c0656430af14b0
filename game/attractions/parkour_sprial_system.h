// ParkourSprialSystem: the parkour cell's spiral of floating blocks around its tower,
// built one block a frame, and the climb timer. The clock runs while the player is off
// the floor over the tower's area, freezes in green when they stand on the top, and
// clears when they come down or leave. The time shows on a sign in the world and on the
// screen ("12.50", the screen's with a small "s").
// Main thread only. Depends on the player's body and the engine's objects and text
// labels; nothing of the scenes.
#pragma once

#include <set>
#include <string>

#include "engine/core/component.h"
#include "engine/core/routine.h"
#include "engine/core/transform.h"
#include "engine/ui/text_label.h"

namespace game {

class ParkourSprialSystem : public engine::Clonable<ParkourSprialSystem> {
public:
    engine::Ref<engine::GameObject> cubeTemplate;
    engine::Ref<engine::Transform> parentT;
    engine::Ref<engine::TextLabel> timerText;        // in the world
    engine::Ref<engine::TextLabel> timerTextCanvas;  // on screen

    static constexpr int CUBE_COUNT = 42;
    static constexpr float CUBE_TOTAL_HEIGHT = 41;
    static constexpr float HEIGHT_PER_CUBE = CUBE_TOTAL_HEIGHT / CUBE_COUNT;
    static constexpr float ANGLE_PER_CUBE = 780.0f / CUBE_COUNT;
    static constexpr float STEP_RADIUS = 8.4f;
    static constexpr float STEP_DEPTH = 3.8f, WALL_HEIGHT = 6;
    inline static const std::set<int> skipIndices{6, 10, 17, 25, 29, 35};
    inline static const std::set<int> wallIndices{13, 31};
    static constexpr float OFF_FLOOR = 1;    // world height the climb starts above
    static constexpr float AREA_HALF = 13;   // the tower's area, each way
    static constexpr float TOP_HALF = 4;     // the top's area, each way
    static constexpr float TOP_HEIGHT = 40;  // above parentT
    static constexpr int SMALL_S_PERCENT = 65;

    float elapsedTime = 0;
    bool gotToTop = false;
    float renderedTime = 0;

    void Start() override;
    void Update() override;

    // One frame of the timer for a body at `bodyPos`, `dt` seconds long.
    void StepTimer(engine::Vector3 bodyPos, float dt);
    void RefreshLabels();
    // The world label's text for `seconds` ("0.00"); empty below 0.01.
    static std::string FormatTime(float seconds);
    static std::string FormatScreenTime(float seconds);

    void RemapRefs(const engine::RefRemap& remap) override;

private:
    engine::Routine Build();
    void SetLabelColor(engine::Color color);
    void ResetClimb();
};

}  // namespace game
