// ExtraDrawingControlsText: the help text of painting shortcuts shown beside the canvas,
// built from the current key bindings and rebuilt whenever the language changes, so a
// rebound key or a new language shows at once.
// Main thread only. Depends on the input bindings, the Localizer and a text label.
#pragma once

#include <string>

#include "engine/core/ref.h"
#include "engine/ui/text_label.h"
#include "game/player/control_binding.h"
#include "game/settings/language_changed_handler.h"

namespace game {

class ExtraDrawingControlsText : public LanguageChangedHandler {
public:
    engine::Ref<engine::TextLabel> mainText;

    std::unique_ptr<engine::Component> Clone() const override {
        return std::make_unique<ExtraDrawingControlsText>(*this);
    }
    void Refresh() override;
    static std::string GetExtraDrawingControlsText();
    // "<keys> = <name>" and a line break.
    static void AddLineForControlBinding(std::string& sb, const ControlBinding& cb);
    void RemapRefs(const engine::RefRemap& remap) override {
        engine::Component::RemapRefs(remap);
        remap(mainText);
    }
};

}  // namespace game
