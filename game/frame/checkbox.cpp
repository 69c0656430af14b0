#include "game/frame/checkbox.h"

#include "engine/core/game_object.h"

namespace game {

void Checkbox::SetCheckedNoCallback(bool checked) {
    isChecked = checked;
    if (engine::Image* img = mainImage.Get()) img->sprite = isChecked ? checkedSprite : uncheckedSprite;
}

void Checkbox::SetIsChecked(bool value) {
    SetCheckedNoCallback(value);
    onChange.Invoke(value);
}

void Checkbox::Subscribe() {
    if (runtime.clickSubscription != 0) return;
    if (!mainButton) mainButton = gameObject()->GetComponent<engine::Button>();
    engine::Button* b = mainButton.Get();
    if (!b) return;
    // Bound to the box: a box destroyed before its button is simply no longer called.
    runtime.clickSubscription = b->onClick.Add(engine::Ref<engine::Component>(this), [this] { SetIsChecked(!isChecked); });
}

// Built with its fields, the box wires itself at once; one filled in after creation wires
// itself on its first frame.
void Checkbox::Awake() { Subscribe(); }
void Checkbox::Start() { Subscribe(); }

}  // namespace game
