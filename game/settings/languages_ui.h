// LanguagesUI: the settings screen's language page. Its two arrows step through the six
// interface languages in their enumeration order, going round at either end; the choice
// is loaded (and stored) at once and every localised text follows.
// Main thread only. Depends on the localiser and the engine's buttons and labels.
#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/reset_on_copy.h"
#include "engine/ui/button.h"
#include "engine/ui/text_label.h"
#include "game/settings/supported_language.h"

namespace game {

class LanguagesUI : public engine::Clonable<LanguagesUI> {
public:
    engine::Ref<engine::Button> closeButton;
    engine::Ref<engine::TextLabel> languageText;
    engine::Ref<engine::Button> prevLanguageButton;
    engine::Ref<engine::Button> nextLanguageButton;
    // Values of SupportedLanguage, `none` included.
    static constexpr int SL_LENGTH = 7;

    // The language `change` steps away from `current`, going round past either end.
    static SupportedLanguage Step(SupportedLanguage current, int change);
    void ChangeLanguage(int change);
    void RefreshText();

    void Awake() override;
    void Start() override;
    void OnEnable() override { RefreshText(); }
    void RemapRefs(const engine::RefRemap& remap) override {
        engine::Component::RemapRefs(remap);
        remap(closeButton);
        remap(languageText);
        remap(prevLanguageButton);
        remap(nextLanguageButton);
    }

private:
    void Bind();
    struct Runtime {
        bool bound = false;
    };
    engine::ResetOnCopy<Runtime> runtime;
};

}  // namespace game
