// The exit room's light dome and its beat clock.
#include "game/attractions/the_exit_manager.h"

#include <algorithm>
#include <cmath>

#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/math/mathf.h"
#include "game/frame/dsp_time_estimator.h"
#include "game/player/player.h"

namespace game {

using namespace engine;

void TheExitManager::RemapRefs(const RefRemap& remap) {
    Component::RemapRefs(remap);
    remap(lightTemplate);
    remap(spawnLowT);
    remap(spawnHighT);
    remap(lightContainer);
    remap(musicSource);
    for (auto& l : lights) remap(l);
}

// A negative count is taken as 0, since its square root would be NaN; 100 lights give 10.
int TheExitManager::PerRow() const { return Mathf::RoundToInt(std::sqrt(static_cast<float>(std::max(lightCount, 0)))); }

void TheExitManager::CreateLights() {
    lights.clear();
    if (!lightTemplate || !spawnLowT || !spawnHighT || !lightContainer) return;
    const Vector3 low = spawnLowT->localPosition(), high = spawnHighT->localPosition();
    const Vector2 centre{(low.x + high.x) / 2, (low.z + high.z) / 2};
    // Nine tenths of the half diagonal: lights farther out than this all hang at the low corner's
    // height.
    const float reach = 0.9f * Vector2::Distance({low.x, low.z}, {high.x, high.z}) / 2;
    const int perRow = std::max(PerRow(), 1);
    for (int i = 0; i < lightCount; ++i) {
        GameObject* go = Object::Instantiate(*lightTemplate->gameObject(), lightContainer.Get(), false);
        go->SetActive(true);
        // The index splits into column and row: with 10 to a row, light 37 gets fx 0.7 and fz 0.3.
        const float fx = Mathf::Clamp01(static_cast<float>(i % perRow) / static_cast<float>(perRow));
        const float fz = Mathf::Clamp01(static_cast<float>(i / perRow) / static_cast<float>(perRow));
        const float x = low.x + (high.x - low.x) * fx, z = low.z + (high.z - low.z) * fz;
        // 0 at the centre gives the high corner's height, 1 gives the low one's; corners that
        // coincide would otherwise divide by zero.
        const float s = reach > 0 ? Mathf::Clamp01(Vector2::Distance({x, z}, centre) / reach) : 0.0f;
        go->transform()->SetLocalPosition({x, high.y + (low.y - high.y) * s, z});
        go->transform()->SetLocalRotation(
            Quaternion::Euler(Random::Range(80.0f, 110.0f), static_cast<float>(Random::Range(0, 180)), 0));
        lights.emplace_back(go->GetComponent<ClubLight>());
    }
}

// Without a player, or with three brush colours or fewer, the lights keep what they have. Draws
// are independent, so neighbours may match.
void TheExitManager::ChangeLights() {
    Player* player = Player::instance.Get();
    const std::vector<Color> colors = player ? player->BrushColors() : std::vector<Color>{};
    if (static_cast<int>(colors.size()) <= FIRST_LIGHT_COLOR) return;
    for (auto& l : lights)
        if (l)
            l->SetColor(colors[static_cast<size_t>(Random::Range(FIRST_LIGHT_COLOR, static_cast<int>(colors.size())))]);
}

void TheExitManager::Start() {
    CreateLights();
    (void)StartRoutine(Begin());
}

Routine TheExitManager::Begin() {
    co_await NextFrame{};
    co_await NextFrame{};
    DspTimeEstimator* clock = DspTimeEstimator::Instance();
    co_await WaitSeconds{SCHEDULE_DELAY};
    // Read after the wait, so the start time still lies a full beat ahead when it is handed to the
    // audio source.
    const double now = clock ? clock->DspTime() : 0.0;
    // A value of zero or more is also what switches Update from frame time to the audio clock.
    runtime.musicStart = now + CHANGE_TIME;
    runtime.beatsSinceStart = 0;
    if (musicSource) musicSource->PlayScheduled(runtime.musicStart);
    // One beat below zero, because the track's first beat is still that far off.
    timeSinceLastChange = -CHANGE_TIME;
}

void TheExitManager::Update() {
    Runtime& r = runtime;
    DspTimeEstimator* clock = r.musicStart >= 0 ? DspTimeEstimator::Instance() : nullptr;
    if (!clock) {
        // Until the track is scheduled there is no music to keep to: frame time counts.
        timeSinceLastChange += Time::deltaTime();
        if (timeSinceLastChange >= CHANGE_TIME) {
            // Subtracting keeps the overshoot for the next beat; a long frame changes the lights
            // once and leaves the rest to later frames.
            timeSinceLastChange -= CHANGE_TIME;
            ChangeLights();
        }
        return;
    }
    // Beats are read off the clock the track was scheduled on, never summed from frame
    // times, which drift from the audio over minutes.
    const double sinceStart = clock->DspTime() - r.musicStart;
    // Before the track starts this is -1, and during its first beat 0, so neither changes the
    // lights. At 1.5 s, 1.5 / 0.484 gives beat 3, about 0.05 s into it.
    const long beat = static_cast<long>(std::floor(sinceStart / CHANGE_TIME));
    timeSinceLastChange = static_cast<float>(sinceStart - static_cast<double>(std::max(beat, 0L)) * CHANGE_TIME);
    // A frame that skips several beats changes the lights once, and a clock reading that steps
    // back cannot repeat a beat.
    if (beat > r.beatsSinceStart) {
        r.beatsSinceStart = beat;
        ChangeLights();
    }
}

}  // namespace game
