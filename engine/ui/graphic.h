// Graphic: the base of every interface element that draws (images, labels). A graphic fills
// a UIMeshBuilder in its RectTransform's local space whenever its canvas builds (every
// frame, or for a world canvas only after something it draws from changed); the canvas above it
// collects the meshes in hierarchy order (parents below children) and hands them to the
// renderer. `raycastTarget` makes it catch pointer events. Main thread only.
// Depends on RectTransform and the mesh builder.
#pragma once

#include "engine/core/component.h"
#include "engine/core/reset_on_copy.h"
#include "engine/math/color.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_draw_key.h"
#include "engine/ui/ui_mesh.h"

namespace engine {

class Canvas;

class Graphic : public Component {
public:
    Graphic() = default;
    Graphic(const Graphic&) = default;
    ~Graphic() override;

    Color color{1, 1, 1, 1};
    bool raycastTarget = true;

    RectTransform* rectTransform() const;
    // The nearest canvas above (or on) this object.
    Canvas* canvas() const;
    // Fills `builder` with this graphic's quads in local space. Colour is applied here;
    // the canvas multiplies in group alpha and transition tint.
    virtual void PopulateMesh(UIMeshBuilder& builder) = 0;
    // True when the local point should catch the pointer (default: inside the rectangle).
    virtual bool IsRaycastLocationValid(Vector2 local) const;
    // Adds what PopulateMesh draws from, beyond the colour, tint and rectangle (which the
    // canvas records itself), so that a world canvas may keep the mesh it built while none
    // of it changes. False: this graphic cannot tell, and its canvas builds every frame.
    virtual bool AppendDrawKey(UIDrawKey& key) const {
        (void)key;
        return false;
    }

    // Colour multiplied in by selectable transitions (tint), eased by CrossFadeColor.
    Color tint{1, 1, 1, 1};
    void CrossFadeColor(Color target, float duration);
    // Advances the tint fade (the canvas calls it once per frame with real time).
    void TickFade(float unscaledDelta);
    // Whether any graphic has a fade in flight: when none has, a canvas need not look for
    // graphics to tick.
    static bool AnyFadeInFlight() { return fadesInFlight > 0; }

private:
    // A fade in flight is not cloned; the clone shows `tint` as it stands.
    struct Fade {
        Color from{1, 1, 1, 1}, to{1, 1, 1, 1};
        float duration = 0, elapsed = 0;
    };
    ResetOnCopy<Fade> fade;
    static inline int fadesInFlight = 0;  // graphics whose fade.duration > 0 (main thread)
};

}  // namespace engine
