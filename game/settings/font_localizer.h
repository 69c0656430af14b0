// FontLocalizer: keeps a label's font and outline material those of the current language
// (the text itself is left alone). Depends on the Localizer and the engine's labels.
#pragma once

#include "engine/core/ref.h"
#include "engine/ui/text_label.h"
#include "game/settings/font_localization_settings.h"
#include "game/settings/language_changed_handler.h"

namespace game {

class FontLocalizer : public engine::Clonable<FontLocalizer, LanguageChangedHandler> {
public:
    using Type = FontOutlineType;

    FontLocalizer() = default;
    explicit FontLocalizer(engine::TextLabel* label, Type outline = Type::Regular) : textField(label), type(outline) {}

    engine::Ref<engine::TextLabel> textField;
    Type type = Type::Regular;

    void Awake() override;
    void Refresh() override;
    void RemapRefs(const engine::RefRemap& remap) override {
        LanguageChangedHandler::RemapRefs(remap);
        remap(textField);
    }
};

}  // namespace game
