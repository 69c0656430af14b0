// TextFieldLocalizer: a label whose text is the current language's text of a key, in the
// current language's font and outline material. Created with a blank key, it takes the
// label's own text as the key. Depends on the Localizer and the engine's labels.
#pragma once

#include <string>

#include "engine/core/ref.h"
#include "engine/ui/text_label.h"
#include "game/settings/font_localization_settings.h"
#include "game/settings/language_changed_handler.h"

namespace game {

class TextFieldLocalizer : public engine::Clonable<TextFieldLocalizer, LanguageChangedHandler> {
public:
    TextFieldLocalizer() = default;
    TextFieldLocalizer(engine::TextLabel* label, std::string key, FontOutlineType outline = FontOutlineType::Regular)
        : textField(label), locKey(std::move(key)), type(outline) {}

    engine::Ref<engine::TextLabel> textField;
    std::string locKey;
    FontOutlineType type = FontOutlineType::Regular;

    void Awake() override;
    void Refresh() override;
    void RemapRefs(const engine::RefRemap& remap) override {
        LanguageChangedHandler::RemapRefs(remap);
        remap(textField);
    }
};

}  // namespace game
