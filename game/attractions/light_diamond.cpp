// The light diamond's drift and its attack.
#include "game/attractions/light_diamond.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "game/frame/anim_routines.h"
#include "game/frame/easing.h"
#include "game/player/player.h"
#include "game/settings/audio_manager.h"
#include "game/settings/bgm_manager.h"
#include "game/settings/settings_manager.h"

namespace game {

// Setup starts Drift, which moves the diamond from chunk to chunk until the spawner offers no
// further one. The first hit from the gun ends the drift for good and starts Attack, which
// releases the mini diamonds over several frames. Only the attack that found firstAttack set goes
// on to end the game. The running routines are kept in runtime so that a hit can stop them.
void LightDiamond::RemapRefs(const engine::RefRemap& remap) {
    engine::Component::RemapRefs(remap);
    remap(t);
    remap(bobUAD);
    remap(miniDiamondTemplate);
    remap(shatterSound);
}

void LightDiamond::Setup(GalleryChunk* startChunk, GallerySpawner* spawner) {
    if (!t) t = engine::Ref<engine::Transform>(transform());
    runtime.gallerySpawner = engine::Ref<GallerySpawner>(spawner);
    // A second Setup replaces the earlier drift, so two loops never pull the diamond towards
    // different chunks.
    AnimRoutines::EnsureRoutineStopped(*this, runtime.moveRoutine);
    runtime.moveRoutine = StartRoutine(Drift(engine::Ref<GalleryChunk>(startChunk)));
}

engine::Routine LightDiamond::Drift(engine::Ref<GalleryChunk> start) {
    runtime.drifting = true;
    engine::Ref<GalleryChunk> current = start;
    engine::Ref<LightDiamond> self(this);
    for (;;) {
        GallerySpawner* spawner = runtime.gallerySpawner.Get();
        GalleryChunk* here = current.Get();
        // Asked afresh at each arrival, so the path is not planned ahead. A missing spawner or
        // chunk also ends the drift.
        GalleryChunk* next = spawner && here ? spawner->GetAdjacentChunk(here->chunkIndex) : nullptr;
        if (!next) break;
        const engine::Vector3 from = here->transform()->position(), to = next->transform()->position();
        runtime.moveStep = AnimRoutines::CreateWorldAnimRoutine(*this, moveDuration, [self, from, to](float p) {
            if (!self || !self->t) return;
            const float e = std::clamp(Easing::easeInOutSine(0, 1, p), 0.0f, 1.0f);
            // Only x and z are driven; the height is read back and kept, so whatever else moves
            // the diamond up and down is not overridden.
            const engine::Vector3 pos = self->t->position();
            self->t->SetPosition({from.x + (to.x - from.x) * e, pos.y, from.z + (to.z - from.z) * e});
        });
        co_await runtime.moveStep;
        current = engine::Ref<GalleryChunk>(next);
    }
    runtime.drifting = false;
}

void LightDiamond::OnGunHit() {
    // Further hits change nothing, so the attack runs once per diamond.
    if (runtime.attackStarted) return;
    runtime.attackStarted = true;
    // Copied before the flag is cleared, because Attack resumes in later frames, when the flag
    // already reads false.
    const bool wasFirstAttack = firstAttack;
    firstAttack = false;
    if (engine::AudioSource* sound = shatterSound.Get()) {
        sound->volume = SettingsManager::SFXVolume() * SHATTER_VOLUME;
        sound->Play();
    }
    if (BGMManager* music = BGMManager::Instance()) music->Stop();
    if (BobUpAndDown* bob = bobUAD.Get()) bob->SetEnabled(false);
    AnimRoutines::EnsureRoutineStopped(*this, runtime.moveRoutine);
    // The step is a routine of its own beside the loop that waits for it, so both are stopped;
    // otherwise the diamond could slide on to the next chunk.
    AnimRoutines::EnsureRoutineStopped(*this, runtime.moveStep);
    // Cleared here too, as a stopped Drift does not reach its own last line.
    runtime.drifting = false;
    (void)StartRoutine(Attack(wasFirstAttack));
}

engine::Routine LightDiamond::Attack(bool wasFirstAttack) {
    const float startTime = engine::Time::time();
    for (int i = 0; i < MINI_DIAMOND_COUNT; ++i) {
        // One mini diamond per frame, which spreads the cost of cloning.
        co_await engine::NextFrame{};
        MiniDiamond* original = miniDiamondTemplate.Get();
        if (!original) continue;
        MiniDiamond* mini = engine::Object::Instantiate(*original, t->position(), engine::Quaternion::Identity(),
                                                        static_cast<engine::Transform*>(nullptr));
        if (!mini) continue;
        mini->gameObject()->SetActive(true);
        engine::Vector3 direction{engine::Random::Range(-1.0f, 1.0f), engine::Random::Range(-0.3f, 1.0f),
                                  engine::Random::Range(-1.0f, 1.0f)};
        // Normalizing puts every target offset at the same length, BURST_RADIUS; a draw too close
        // to zero stays zero instead of being divided by almost nothing.
        direction = direction.Magnitude() < 0.00001f ? engine::Vector3{} : direction.Normalized();
        mini->AttackPlayer(direction * BURST_RADIUS);
        if (wasFirstAttack && i < SHIMMERING_MINI_DIAMONDS) mini->AddShimmerSound(shimmerClip);
    }
    // Later attacks end here, without the sound, the fade or the game over.
    if (!wasFirstAttack) co_return;
    const float elapsed = engine::Time::time() - startTime;
    co_await engine::WaitSeconds{GAME_OVER_SOUND_DELAY};
    if (AudioManager* sounds = AudioManager::Instance()) sounds->PlayGameOverSound();
    MiniDiamond::FadeOutShimmerSources(SHIMMER_FADE_TIME);
    // Takes off the time already used, so that the game over comes about GAME_OVER_DELAY after the
    // attack began: if the release took 0.5 seconds, this wait is 0.5 seconds shorter.
    co_await engine::WaitSeconds{GAME_OVER_DELAY - GAME_OVER_SOUND_DELAY - elapsed};
    if (Player* player = Player::instance.Get()) player->GameOver();
}

}  // namespace game
