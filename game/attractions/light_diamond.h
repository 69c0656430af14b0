// LightDiamond: a glowing diamond that drifts from room to room of the endless gallery,
// bobbing, harmless until shot. A shot shatters it: the music stops, the bobbing and the
// drift end, and on each of the next MINI_DIAMOND_COUNT frames a small diamond bursts out
// and flies at the player. The first attack of a run ends, GAME_OVER_DELAY seconds after
// the shot, in a game over through Player::GameOver (the screen that shows decides what
// follows); later attacks give the same burst without it. The large diamond stays.
// Main thread only. Depends on the gallery's rooms, the player, MiniDiamond, the sound
// manager, the background music and the engine's routines.
#pragma once

#include <memory>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/component.h"
#include "engine/core/reset_on_copy.h"
#include "engine/core/routine.h"
#include "game/attractions/mini_diamond.h"
#include "game/attractions/paint_shot_receiver.h"
#include "game/frame/bob_up_and_down.h"
#include "game/gallery/gallery_spawner.h"

namespace game {

class LightDiamond : public engine::Clonable<LightDiamond>, public PaintShotReceiver {
public:
    static constexpr int MINI_DIAMOND_COUNT = 75;
    static constexpr int SHIMMERING_MINI_DIAMONDS = 6;
    static constexpr float BURST_RADIUS = 2.5f;
    static constexpr float SHATTER_VOLUME = 0.6f;  // of the effects volume
    static constexpr float GAME_OVER_SOUND_DELAY = 4.0f;
    static constexpr float SHIMMER_FADE_TIME = 4.0f;
    // Seconds from the shot to the game over when the burst took less than 2.5 s.
    static constexpr float GAME_OVER_DELAY = 6.5f;

    // Cleared by the run's first attack; never set again.
    inline static bool firstAttack = true;

    // Editor-set.
    engine::Ref<engine::Transform> t;
    engine::Ref<BobUpAndDown> bobUAD;
    engine::Ref<MiniDiamond> miniDiamondTemplate;
    engine::Ref<engine::AudioSource> shatterSound;
    std::shared_ptr<engine::AudioClip> shimmerClip;
    float moveDuration = 12;  // game seconds per room-to-room drift

    // Starts drifting from `startChunk` through the rooms of `spawner`.
    void Setup(GalleryChunk* startChunk, GallerySpawner* spawner);
    // A paint shot: starts the attack, once.
    void OnGunHit();
    void OnPaintShot(engine::Color) override { OnGunHit(); }
    bool attackStarted() const { return runtime.attackStarted; }
    bool drifting() const { return runtime.drifting; }

    void RemapRefs(const engine::RefRemap& remap) override;

private:
    engine::Routine Drift(engine::Ref<GalleryChunk> start);
    engine::Routine Attack(bool wasFirstAttack);

    struct Runtime {
        engine::Ref<GallerySpawner> gallerySpawner;
        engine::RoutineHandle moveRoutine, moveStep;
        bool attackStarted = false;
        bool drifting = false;
    };
    engine::ResetOnCopy<Runtime> runtime;
};

}  // namespace game
