// HorseAnimator: the running animation of a horse model, driven by named bool
// parameters (the horse sets "IsRunning"). While running, each leg swings about its hip
// on a gallop cycle and the body bobs; when it stops, the legs ease back to their rest
// pose. Parameters are looked up by a hash of their name, so a caller keeps the id.
// Main thread only. Depends on the engine's transforms and time only.
#pragma once

#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/reset_on_copy.h"
#include "engine/core/transform.h"

namespace game {

class HorseAnimator : public engine::Clonable<HorseAnimator> {
public:
    // The legs, each swinging about its local x axis, and the body that bobs.
    std::vector<engine::Ref<engine::Transform>> legs;
    engine::Ref<engine::Transform> body;
    float strideDegrees = 35;      // swing each way at full run
    float cyclesPerSecond = 2.2f;  // gallop cycles while running
    float bobHeight = 0.08f;       // world units

    static int StringToHash(std::string_view name);
    void SetBool(int id, bool value);
    bool GetBool(int id) const;
    // 0 at rest, 1 in full stride.
    float stride() const { return runtime.blend; }

    void Start() override;
    void Update() override;
    void RemapRefs(const engine::RefRemap& remap) override;

private:
    std::unordered_map<int, bool> bools;
    struct Runtime {
        bool captured = false;
        std::vector<engine::Quaternion> legRest;
        engine::Vector3 bodyRest;
        float phase = 0;
        float blend = 0;
    };
    engine::ResetOnCopy<Runtime> runtime;
};

}  // namespace game
