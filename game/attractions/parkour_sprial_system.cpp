// The parkour spiral and its climb timer.
#include "game/attractions/parkour_sprial_system.h"

#include <cmath>
#include <cstdio>

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "game/frame/player_body.h"
#include "game/frame/string_extension.h"

namespace game {

using namespace engine;

// Builds the block spiral in a routine and, independently of it, runs the climb clock every frame.
// Start launches Build, while Update hands the body's position and the frame time to StepTimer,
// which clears, freezes or advances elapsedTime. gotToTop holds the frozen state until ResetClimb,
// and RefreshLabels rewrites the texts only when elapsedTime differs from renderedTime.
void ParkourSprialSystem::RemapRefs(const RefRemap& remap) {
    Component::RemapRefs(remap);
    remap(cubeTemplate);
    remap(parentT);
    remap(timerText);
    remap(timerTextCanvas);
}

void ParkourSprialSystem::Start() { (void)StartRoutine(Build()); }

Routine ParkourSprialSystem::Build() {
    co_await NextFrame{};
    for (int i = 0; i < CUBE_COUNT; ++i) {
        // A skipped index leaves a gap: height and angle come from i, so the later blocks keep
        // their places.
        if (skipIndices.count(i)) continue;
        // Checked on every pass because the routine resumes over many frames, and either object
        // may be gone by then.
        if (!parentT || !cubeTemplate) co_return;
        GameObject* rotator = GameObject::Create("Rotator", parentT.Get());
        rotator->transform()->SetLocalPosition({0, static_cast<float>(i) * HEIGHT_PER_CUBE, 0});
        // Block 21 stands at 21 * 41 / 42 = 20.5 units and turns 21 * 780 / 42 + 180 = 570
        // degrees, the same as 210.
        rotator->transform()->SetLocalRotation(
            Quaternion::AngleAxis(static_cast<float>(i) * ANGLE_PER_CUBE + 180, Vector3::Up()));
        GameObject* cube = Object::Instantiate(*cubeTemplate, rotator->transform(), false);
        cube->transform()->SetLocalPosition({0, 0, STEP_RADIUS});
        cube->transform()->SetLocalScale({1, wallIndices.count(i) ? WALL_HEIGHT : 1.0f, STEP_DEPTH});
        cube->SetActive(true);
        co_await NextFrame{};
    }
}

std::string ParkourSprialSystem::FormatTime(float seconds) {
    if (seconds < 0.01f) return "";
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", static_cast<double>(seconds));
    return buf;
}

std::string ParkourSprialSystem::FormatScreenTime(float seconds) {
    if (seconds < 0.01f) return "";
    return FormatTime(seconds) + StringExtension::Size("s", SMALL_S_PERCENT);
}

void ParkourSprialSystem::RefreshLabels() {
    if (elapsedTime == renderedTime) return;
    renderedTime = elapsedTime;
    if (timerText) timerText->SetText(FormatTime(elapsedTime));
    if (timerTextCanvas) timerTextCanvas->SetText(FormatScreenTime(elapsedTime));
}

void ParkourSprialSystem::SetLabelColor(Color color) {
    if (timerText) timerText->color = color;
    if (timerTextCanvas) timerTextCanvas->color = color;
}

void ParkourSprialSystem::ResetClimb() {
    if (gotToTop) {
        SetLabelColor(Color::White());
        gotToTop = false;
    }
    elapsedTime = 0;
    RefreshLabels();
}

void ParkourSprialSystem::StepTimer(Vector3 bodyPos, float dt) {
    if (!parentT) return;
    // Tested before gotToTop, so coming down is what clears a frozen time; leaving the area
    // sideways in the air does not. This height is in world space, while the top is measured from
    // parentT.
    if (bodyPos.y <= OFF_FLOOR) {
        ResetClimb();
        return;
    }
    if (gotToTop) {
        RefreshLabels();
        return;
    }
    const Vector3 base = parentT->position();
    const float dx = bodyPos.x - base.x, dz = bodyPos.z - base.z;
    if (std::fabs(dx) > AREA_HALF || std::fabs(dz) > AREA_HALF) {
        ResetClimb();
        return;
    }
    // The frame that reaches the top adds no dt, so the clock freezes at the previous frame's
    // value.
    if (std::fabs(dx) <= TOP_HALF && std::fabs(dz) <= TOP_HALF && bodyPos.y - base.y > TOP_HEIGHT) {
        gotToTop = true;
        SetLabelColor(Color::Green());
        RefreshLabels();
        return;
    }
    elapsedTime += dt;
    RefreshLabels();
}

void ParkourSprialSystem::Update() {
    Transform* body = PlayerBody::Current();
    if (!body) return;
    StepTimer(body->position(), Time::deltaTime());
}

}  // namespace game
