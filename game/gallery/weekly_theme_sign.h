// WeeklyThemeSign: the sign over the way into the galleries. Inside a theme it names the
// theme; otherwise it carries the logged-in user's moderator message, if they have one;
// otherwise its object is hidden. It refreshes whenever someone logs in or out, hidden or
// not. The text is shown as it stands: a theme or a message is never read as markup.
// Main thread only. Depends on the theme state, the session store and the engine's UI text.
#pragma once

#include <optional>
#include <string>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/reset_on_copy.h"
#include "engine/ui/text_label.h"

namespace game {

class WeeklyThemeSign : public engine::Clonable<WeeklyThemeSign> {
public:
    engine::Ref<engine::TextLabel> themeText;

    void Awake() override;
    void OnDestroy() override;
    // Shows the theme, else the moderator message, else hides the sign.
    void RefreshThemeSign();
    // What the sign shows now, or nothing when it is hidden.
    static std::optional<std::string> SignText();

    void RemapRefs(const engine::RefRemap& remap) override {
        engine::Component::RemapRefs(remap);
        remap(themeText);
    }

private:
    struct Runtime {
        engine::Event<>::Id loginHandler = 0;
    };
    engine::ResetOnCopy<Runtime> runtime;
};

}  // namespace game
