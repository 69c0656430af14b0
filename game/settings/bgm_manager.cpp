/*
 * Keeps one music source playing across scenes and scales it by the music volume setting. Create
 * assembles the object while it is switched off; waking it runs Awake, which claims the instance,
 * records the base volume and subscribes to setting changes. Stop and Restart share isPlaying and
 * the fade routine, so a restart can interrupt a fade.
 */
#include "game/settings/bgm_manager.h"

#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "game/frame/anim_routines.h"
#include "game/settings/settings_manager.h"

namespace game {

engine::Ref<BGMManager> BGMManager::instance;

engine::GameObject* BGMManager::Create(std::shared_ptr<engine::AudioClip> clip, float volume) {
    engine::GameObject* go = engine::GameObject::Create("BGM");
    go->SetActive(false);  // wire everything up before it wakes
    auto* source = go->AddComponent<engine::AudioSource>();
    source->clip = clip;
    source->loop = true;
    source->playOnAwake = true;
    source->volume = volume;
    auto* manager = go->AddComponent<BGMManager>();
    manager->bgmAudioSource = source;
    manager->mainBGMClip = std::move(clip);
    go->SetActive(true);
    return go;
}

void BGMManager::Awake() {
    // A second manager leaves before subscribing, so the first one's music and reference stay
    // untouched.
    if (instance && instance.Get() != this) {
        if (auto* s = bgmAudioSource.Get()) s->Stop();
        engine::Object::Destroy(gameObject());
        return;
    }
    instance = this;
    // Read before MusicVolumeChanged overwrites the source's volume. With 0.5 authored and a music
    // volume of 0.4, the base stays 0.5 and the source gets 0.2.
    if (auto* s = bgmAudioSource.Get()) bgmBaseVolume = s->volume;
    runtime.volumeSubscription =
        SettingsManager::musicVolumeChanged.Add(engine::Ref<engine::Component>(this), [this] { MusicVolumeChanged(); });
    MusicVolumeChanged();
    engine::DontDestroyOnLoad(gameObject());
}

void BGMManager::OnDestroy() {
    if (instance.Get() == this) instance = nullptr;
}

void BGMManager::MusicVolumeChanged() {
    if (auto* s = bgmAudioSource.Get()) s->volume = bgmBaseVolume * SettingsManager::MusicVolume();
}

void BGMManager::Stop() {
    if (!isPlaying) return;
    // Cleared as the fade begins, not when it ends, so Restart works during the fade.
    isPlaying = false;
    engine::AudioSource* s = bgmAudioSource.Get();
    if (!s) return;
    float start = s->volume;
    // The callbacks hold a reference they check each time, so a source destroyed during the fade
    // is skipped.
    engine::Ref<engine::AudioSource> source = s;
    fadeRoutine = AnimRoutines::CreateUIAnimRoutine(
        *this, FADE_OUT_TIME,
        [source, start](float p) {
            if (auto* a = source.Get()) a->volume = start + (0.0f - start) * p;
        },
        [source] {
            if (auto* a = source.Get()) a->Stop();
        });
}

void BGMManager::Restart() {
    if (isPlaying) return;
    isPlaying = true;
    // A fade still running would stop the music just started.
    AnimRoutines::EnsureRoutineStopped(*this, fadeRoutine);
    engine::AudioSource* s = bgmAudioSource.Get();
    if (!s) return;
    if (mainBGMClip) s->clip = mainBGMClip;
    // The fade left the volume lowered, so it is worked out again from the base.
    s->volume = bgmBaseVolume * SettingsManager::MusicVolume();
    s->Play();
}

}  // namespace game
