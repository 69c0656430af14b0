// MiniDiamond: one of the small diamonds that burst out of a shot light diamond. It flies
// to a point beside the player's camera (MOVE_TIME), closes in on the view (CLOSE_IN_TIME,
// from its offset down to END_SCALE of it) and then stays there, following the camera,
// for as long as the scene lives. The first few of a run's first attack carry a looping
// shimmer sound; the sounds are listed so that the attack can fade them all out. The
// list holds handles, not pointers: a sound that went with its scene simply drops out.
// Main thread only. Depends on the player's camera, the sound manager, the effects volume
// and the engine's audio and routines.
#pragma once

#include <memory>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/component.h"
#include "engine/core/transform.h"

namespace game {

class MiniDiamond : public engine::Clonable<MiniDiamond> {
public:
    static constexpr float MOVE_TIME = 4;
    static constexpr float CLOSE_IN_TIME = 4;
    static constexpr float END_SCALE = 0.3f;
    static constexpr float SHIMMER_VOLUME = 0.05f;  // of the effects volume
    static constexpr float SHIMMER_MAX_DISTANCE = 100;

    engine::Ref<engine::Transform> mainT;

    // Starts the flight to the camera plus `endOffset`.
    void AttackPlayer(engine::Vector3 endOffset);
    // Adds a looping positional source playing `shimmerClip` and lists it.
    void AddShimmerSound(const std::shared_ptr<engine::AudioClip>& shimmerClip);
    // Fades every listed sound to silence over `fadeTime` real seconds, then stops them.
    static void FadeOutShimmerSources(float fadeTime);
    // The listed sounds that still exist.
    static std::vector<engine::AudioSource*> ShimmerSources();
    static void ClearShimmerSources() { shimmerSources.clear(); }

    void RemapRefs(const engine::RefRemap& remap) override {
        engine::Component::RemapRefs(remap);
        remap(mainT);
    }

private:
    static void DropGoneSources();
    engine::Routine Flight(engine::Vector3 endOffset);
    inline static std::vector<engine::Ref<engine::AudioSource>> shimmerSources;
};

}  // namespace game
