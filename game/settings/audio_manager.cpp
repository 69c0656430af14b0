/*
 * Plays short interface sounds through one shared manager that is created the first time someone
 * asks for it. RegisterTemplate supplies the recipe, a switched-off object with its sources and
 * clips, and EnsureInstance copies it, wakes the copy and keeps it across scene loads. The named
 * play methods choose a clip, volume and pitch and pass them to PlaySFX, which takes the next
 * source of the ring and applies the effects volume. The template has to be registered before the
 * first use, or the manager is made without clips.
 */
#include "game/settings/audio_manager.h"

#include <string>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/resources.h"
#include "game/settings/settings_manager.h"
#include "game/settings/sound_library.h"

namespace game {

engine::Ref<AudioManager> AudioManager::instance;

AudioManager* AudioManager::Instance() {
    EnsureInstance();
    return instance.Get();
}

void AudioManager::EnsureInstance() {
    // An existing manager is kept as it is, so a template registered later does not change it.
    if (instance) return;
    engine::GameObject* go = nullptr;
    if (engine::GameObject* original = engine::Resources::LoadTemplate(AUDIO_MANAGER_PATH)) {
        go = engine::Object::Instantiate(*original);
    } else {
        // Without the template there are no clips, so nothing will be heard, but every
        // caller still gets a working manager.
        engine::Log::Error(std::string("Resource not found: ") + AUDIO_MANAGER_PATH);
        go = engine::GameObject::Create(AUDIO_MANAGER_PATH);
        auto* m = go->AddComponent<AudioManager>();
        for (int i = 0; i < DEFAULT_RING_SIZE; ++i) m->audioSources.emplace_back(go->AddComponent<engine::AudioSource>());
    }
    go->name = AUDIO_MANAGER_PATH;
    // The copy comes from a switched-off template, so it has to be switched on here.
    go->SetActive(true);
    engine::DontDestroyOnLoad(go);
    instance = go->GetComponent<AudioManager>();
}

void AudioManager::RegisterTemplate(int ringSize) {
    // The ring size is captured by value because the builder can run after this call has returned.
    engine::Resources::RegisterTemplate(AUDIO_MANAGER_PATH, [ringSize]() {
        engine::GameObject* go = engine::GameObject::Create(AUDIO_MANAGER_PATH);
        go->SetActive(false);  // a template never runs
        auto* m = go->AddComponent<AudioManager>();
        for (int i = 0; i < ringSize; ++i) m->audioSources.emplace_back(go->AddComponent<engine::AudioSource>());
        m->success = SoundLibrary::Clip("ui_success");
        m->failure = SoundLibrary::Clip("ui_failure");
        m->startDrawing = SoundLibrary::Clip("ui_start_drawing");
        m->talk = SoundLibrary::Clip("ui_talk");
        m->paperFlip = SoundLibrary::Clip("ui_paper_flip");
        m->save = SoundLibrary::Clip("ui_save");
        m->gameOver = SoundLibrary::Clip("ui_game_over");
        // Clips that are not found are left out, so the list holds no null entries and may be
        // shorter than four.
        for (int i = 1; i <= 4; ++i)
            if (auto clip = SoundLibrary::Clip("ui_brush_" + std::to_string(i))) m->brushes.push_back(clip);
        return go;
    });
}

void AudioManager::OnDestroy() {
    // Only the current manager clears the reference; destroying another copy leaves it alone.
    // After clearing, the next Instance call makes a new one.
    if (instance.Get() == this) instance = nullptr;
}

engine::AudioSource* AudioManager::GetNextAudioSource() {
    if (audioSources.empty()) return nullptr;
    // The index and the list are public, so an index outside the list restarts at 0. With 8
    // sources, index 7 yields the last one and the index then wraps to 0.
    if (audioSourceIndex < 0 || audioSourceIndex >= static_cast<int32_t>(audioSources.size())) audioSourceIndex = 0;
    engine::AudioSource* source = audioSources[static_cast<size_t>(audioSourceIndex)].Get();
    audioSourceIndex = (audioSourceIndex + 1) % static_cast<int32_t>(audioSources.size());
    return source;
}

void AudioManager::PlaySFX(const std::shared_ptr<engine::AudioClip>& clip, float volume, float pitch) {
    engine::AudioSource* source = GetNextAudioSource();
    if (!source) return;
    // The setting is read at each play, so a changed effects volume applies from the next sound
    // on.
    source->volume = SettingsManager::SFXVolume() * volume;
    source->pitch = pitch;
    source->PlayOneShot(clip);
}

void AudioManager::PlaySuccessSound(float intensity) { PlaySFX(success, intensity, 1.0f); }
void AudioManager::PlayFailureSound() { PlaySFX(failure, 0.3f, 1.0f); }
void AudioManager::PlaySaveSound(float intensity) { PlaySFX(save, intensity, 1.0f); }
void AudioManager::PlayPaperFlip(float intensity) { PlaySFX(paperFlip, intensity * 1.4f, 1.0f); }
void AudioManager::PlayStartDrawingSound(float intensity) { PlaySFX(startDrawing, intensity * 1.4f, 1.0f); }
void AudioManager::PlayGameOverSound() { PlaySFX(gameOver, 1.0f, 1.0f); }

void AudioManager::PlayBrushSound(float intensity) {
    if (brushes.empty()) return;
    // The upper bound is the list's size, so this relies on the integer Range excluding it: four
    // clips give 0 to 3.
    int pick = engine::Random::Range(0, static_cast<int>(brushes.size()));
    PlaySFX(brushes[static_cast<size_t>(pick)], intensity, 1.0f);
}

// Volume and pitch are drawn separately, so repeated talk sounds differ. Intensity 1 gives a
// volume factor from 0.5 to 1.5, and a pitch centre of 1 gives 0.6 to 1.4.
void AudioManager::PlayTalkSound(float intensity, float pitchCenter) {
    float volume = intensity * engine::Random::Range(0.5f, 1.5f);
    float pitch = pitchCenter * engine::Random::Range(0.6f, 1.4f);
    PlaySFX(talk, volume, pitch);
}

}  // namespace game
