// Builders for the standard controls in the house style (ui_style.h), so that every
// screen is made of the same parts: canvases, panels, labels, buttons, toggles, sliders,
// text fields and scroll views. Each returns the control's component; positions and
// sizes are in canvas units around an anchor of the parent (0..1, also the pivot).
// Main thread only. Depends on the UI components.
#pragma once

#include <string>

#include "engine/core/game_object.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/input_field.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/slider.h"
#include "engine/ui/text_label.h"
#include "engine/ui/toggle.h"

namespace engine {

class UIFactory {
public:
    // A screen canvas scaled from 1920 × 1080, or a world canvas of `size` canvas units
    // shown at `unitsPerCanvasUnit` world units each (0.01: 100 canvas units per metre).
    static Canvas* CreateScreenCanvas(const std::string& name, int sortingOrder = 0);
    static Canvas* CreateWorldCanvas(const std::string& name, Vector2 size, float worldUnitsPerCanvasUnit = 0.01f);

    static RectTransform* CreateRect(Transform* parent, const std::string& name, Vector2 anchor, Vector2 position,
                                     Vector2 size);
    // A rounded panel with a soft shadow beneath it: returns the body (put content under
    // it); its parent, named `name`, places and scales the whole panel.
    static Image* CreatePanel(Transform* parent, const std::string& name, Vector2 anchor, Vector2 position, Vector2 size,
                              Color color);
    static TextLabel* CreateText(Transform* parent, const std::string& name, const std::string& text, Vector2 anchor,
                                 Vector2 position, Vector2 size, float fontSize = 36,
                                 TextAlignment alignment = TextAlignment::MiddleLeft);
    static Button* CreateButton(Transform* parent, const std::string& name, const std::string& label, Vector2 anchor,
                                Vector2 position, Vector2 size = {320, 88});
    static Toggle* CreateToggle(Transform* parent, const std::string& name, const std::string& label, Vector2 anchor,
                                Vector2 position, Vector2 size = {400, 88});
    static Slider* CreateSlider(Transform* parent, const std::string& name, Vector2 anchor, Vector2 position,
                                Vector2 size = {480, 88});
    static InputField* CreateInputField(Transform* parent, const std::string& name, const std::string& placeholder,
                                        Vector2 anchor, Vector2 position, Vector2 size = {480, 88});
    // A scroll view whose content (returned through `content`) is `contentSize` large.
    static ScrollRect* CreateScrollView(Transform* parent, const std::string& name, Vector2 anchor, Vector2 position,
                                        Vector2 size, Vector2 contentSize, RectTransform** content = nullptr);
};

}  // namespace engine
