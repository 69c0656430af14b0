// The ears of the scene: marks the object whose pose the player hears from (the
// camera's), and holds the master volume. The most recently enabled listener wins.
// Depends on the core object model.
#pragma once

#include "engine/core/component.h"

namespace engine {

class AudioListener final : public Clonable<AudioListener> {
public:
    ~AudioListener() override;
    void OnEnable() override;
    void OnDisable() override;
    // Master volume of everything heard, 0..1.
    static float volume();
    static void SetVolume(float value);
    // The listener in use, or nullptr.
    static AudioListener* Active();
};

}  // namespace engine
