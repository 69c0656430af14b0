// UploadingIndicator: the small banner that slides up while a painting uploads and says
// so when the upload has gone through, then slides away. Whoever starts and finishes an
// upload reaches it through `instance`; without one there is simply no banner.
// Main thread only. Depends on the animation routines, the easing curves and the Localizer.
#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/reset_on_copy.h"
#include "engine/core/routine.h"
#include "engine/math/vector.h"
#include "engine/ui/text_label.h"

namespace game {

class UploadingIndicator : public engine::Clonable<UploadingIndicator> {
public:
    static constexpr engine::Vector2 OFF_SCREEN_POS{40, -565};
    static constexpr engine::Vector2 ON_SCREEN_POS{40, -485};
    static constexpr float SHOW_TIME = 0.8f;
    static constexpr float COMPLETE_WAIT = 1.4f;
    static constexpr float HIDE_TIME = 1.0f;

    engine::Ref<engine::TextLabel> uploadingIndicator;
    inline static engine::Ref<UploadingIndicator> instance;

    void ShowUploading();
    void ShowUploadComplete();
    // The upload did not go through: says so, then slides away as after a success.
    void ShowUploadFailed();

    void Awake() override;
    void OnDestroy() override;
    void RemapRefs(const engine::RefRemap& remap) override {
        engine::Component::RemapRefs(remap);
        remap(uploadingIndicator);
    }

    // The banner at the top left of `parent` (a screen canvas's root), hidden.
    static UploadingIndicator* Build(engine::Transform* parent);

private:
    engine::Routine CompleteRoutine();
    void SetPosition(engine::Vector2 p);
    struct Runtime {
        engine::RoutineHandle animRoutine;
        engine::RoutineHandle completeRoutine;
    };
    engine::ResetOnCopy<Runtime> runtime;
};

}  // namespace game
