// TheExitManager: the exit room's dome of club lights and its 124-beats-per-minute
// track. On its first frame it hangs the lights in a grid between two corners, high in
// the middle and falling towards the rim; a moment later it schedules the track on the
// audio clock one beat ahead. On every beat each light takes a random brush colour.
// Before the track is scheduled the beats are counted in frame time; from then on they
// are read from the audio clock the track was scheduled on, so the lights stay on the
// music however long it plays.
// Main thread only. Depends on the club lights, the audio-clock estimator, the player's
// brush colours and the engine's audio sources and routines.
#pragma once

#include "engine/audio/audio_source.h"
#include "engine/core/reset_on_copy.h"
#include "engine/core/routine.h"
#include "game/attractions/club_light.h"

namespace game {

class TheExitManager : public engine::Clonable<TheExitManager> {
public:
    engine::Ref<ClubLight> lightTemplate;
    engine::Ref<engine::Transform> spawnLowT, spawnHighT;  // opposite corners, in the container's frame
    engine::Ref<engine::Transform> lightContainer;
    int lightCount = 100;
    engine::Ref<engine::AudioSource> musicSource;
    std::vector<engine::Ref<ClubLight>> lights;

    static constexpr int BPM = 124;
    static constexpr float CHANGE_TIME = 60.0f / BPM;  // one beat, seconds
    static constexpr float SCHEDULE_DELAY = 0.2f;      // game seconds before the track is scheduled
    static constexpr int FIRST_LIGHT_COLOR = 3;        // brush colours from this entry on
    float timeSinceLastChange = 0;

    // The audio-clock time the track starts at; negative until it is scheduled.
    double musicStartDspTime() const { return runtime.musicStart; }
    // Beats changed since the track was scheduled (the first one beat after it starts).
    long beatsChanged() const { return runtime.beatsSinceStart; }

    void Start() override;
    void Update() override;

    // Makes `lightCount` lights from the template under the container.
    void CreateLights();
    // Every light to a random brush colour from FIRST_LIGHT_COLOR on.
    void ChangeLights();
    // The grid's rows: lightCount's square root, halves to even.
    int PerRow() const;

    void RemapRefs(const engine::RefRemap& remap) override;

private:
    engine::Routine Begin();
    struct Runtime {
        double musicStart = -1;
        long beatsSinceStart = 0;
    };
    engine::ResetOnCopy<Runtime> runtime;
};

}  // namespace game
