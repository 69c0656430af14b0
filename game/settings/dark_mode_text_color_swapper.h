// DarkModeTextColorSwapper: gives a label one colour in light mode and another in dark
// mode, from when it is created and on every switch. Depends on DarkModeFollower and the
// engine's labels only.
#pragma once

#include "engine/core/ref.h"
#include "engine/math/color.h"
#include "engine/ui/text_label.h"
#include "game/settings/dark_mode_follower.h"

namespace game {

class DarkModeTextColorSwapper : public engine::Clonable<DarkModeTextColorSwapper, DarkModeFollower> {
public:
    engine::Ref<engine::TextLabel> mainText;
    engine::Color lightModeColor = engine::Color::Black();
    engine::Color darkModeColor = engine::Color::White();

    void Awake() override { Follow(); }
    void HandleDarkModeChanged(bool isDarkMode) override;
    void RemapRefs(const engine::RefRemap& remap) override;
};

}  // namespace game
