// A panel holding one of every control, and a block of rich text in English and Japanese
// with colour and size tags: what the golden-image tests and the render demo show, so a
// change to any control is seen at once. Depends on the UI factory.
#pragma once

#include "engine/ui/canvas.h"

namespace engine {

class UIShowcase {
public:
    // The control panel (880 × 960 canvas units), anchored at `anchor` of `parent`; the
    // returned rectangle places and scales the whole panel.
    static RectTransform* BuildControlPanel(Transform* parent, Vector2 anchor, Vector2 position);
    // Rich-text samples (about 880 × 400 canvas units).
    static RectTransform* BuildTextSamples(Transform* parent, Vector2 anchor, Vector2 position);
};

}  // namespace engine
