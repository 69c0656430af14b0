// PlatformInitializer: the one-off start-up steps, on its first frame: warm the
// liked-painting log, then apply the saved control rebindings; then it waits a frame and
// is done. Depends on the liked-painting log and the input bindings.
#pragma once

#include "engine/core/component.h"
#include "engine/core/reset_on_copy.h"
#include "engine/core/routine.h"

namespace game {

class PlatformInitializer : public engine::Clonable<PlatformInitializer> {
public:
    void Start() override;
    bool Finished() const { return runtime.finished; }

private:
    engine::Routine Run();
    struct Runtime {
        bool finished = false;  // a clone runs its own start-up
    };
    engine::ResetOnCopy<Runtime> runtime;
};

}  // namespace game
