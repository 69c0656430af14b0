// Checkbox: a button that flips a checked state and shows it with one of two pictures.
// Setting IsChecked always raises onChange, even with the current value;
// SetCheckedNoCallback only changes the state and the picture.
// Depends on the engine's buttons and images.
#pragma once

#include <memory>

#include "engine/core/event.h"
#include "engine/core/ref.h"
#include "engine/core/reset_on_copy.h"
#include "engine/render/sprite.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"

namespace game {

class Checkbox : public engine::Clonable<Checkbox> {
public:
    Checkbox() = default;
    Checkbox(engine::Button* button, engine::Image* image, std::shared_ptr<engine::Sprite> unchecked,
             std::shared_ptr<engine::Sprite> checked)
        : mainButton(button), mainImage(image), uncheckedSprite(std::move(unchecked)), checkedSprite(std::move(checked)) {}

    engine::Ref<engine::Button> mainButton;
    engine::Ref<engine::Image> mainImage;
    std::shared_ptr<engine::Sprite> uncheckedSprite;
    std::shared_ptr<engine::Sprite> checkedSprite;
    bool isChecked = false;
    engine::ResetOnCopy<engine::Event<bool>> onChange;  // listeners are not cloned

    bool IsChecked() const { return isChecked; }
    // Stores the state, shows its picture, then raises onChange.
    void SetIsChecked(bool value);
    void SetCheckedNoCallback(bool checked);

    void Awake() override;
    void Start() override;
    void RemapRefs(const engine::RefRemap& remap) override {
        engine::Component::RemapRefs(remap);
        remap(mainButton);
        remap(mainImage);
    }

private:
    void Subscribe();
    // The clone subscribes to its own button when it wakes.
    struct Runtime {
        engine::Event<>::Id clickSubscription = 0;
    };
    engine::ResetOnCopy<Runtime> runtime;
};

}  // namespace game
