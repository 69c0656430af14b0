// Automatic layout of lists: a VerticalLayoutGroup stacks its active children from the top
// (a HorizontalLayoutGroup from the left) with padding and spacing, stretching them across
// when asked; a ContentSizeFitter sizes its element to what its group needs, so a list in
// a scroll view grows with its rows. The canvas runs them every frame: fitters from the
// leaves up, then groups from the root down. Depends on RectTransform.
#pragma once

#include "engine/core/component.h"
#include "engine/math/vector.h"
#include "engine/ui/rect_transform.h"

namespace engine {

struct RectOffset {
    float left = 0, right = 0, top = 0, bottom = 0;
};

// Per-child settings: left out of the layout, or a size other than its own.
class LayoutElement : public Clonable<LayoutElement> {
public:
    bool ignoreLayout = false;
    float preferredWidth = -1;   // < 0: the element's own width
    float preferredHeight = -1;  // < 0: the element's own height
};

class LayoutGroup : public Component {
public:
    LayoutGroup() = default;
    LayoutGroup(const LayoutGroup&) = default;
    RectOffset padding;
    float spacing = 0;
    // Children take the group's inner width (vertical) or height (horizontal).
    bool childForceExpand = true;
    // Where the stacked children sit across the group: 0 start, 0.5 middle, 1 end.
    float childAlignment = 0;

    // Places the children (the canvas calls it; call it after adding rows to see them at once).
    virtual void ArrangeChildren() = 0;
    // Width and height the children need, with padding.
    virtual Vector2 PreferredSize() const = 0;

protected:
    // The children that take part, with their sizes.
    struct Item {
        RectTransform* rect;
        Vector2 size;
    };
    std::vector<Item> Items() const;
};

class VerticalLayoutGroup : public Clonable<VerticalLayoutGroup, LayoutGroup> {
public:
    void ArrangeChildren() override;
    Vector2 PreferredSize() const override;
};

class HorizontalLayoutGroup : public Clonable<HorizontalLayoutGroup, LayoutGroup> {
public:
    void ArrangeChildren() override;
    Vector2 PreferredSize() const override;
};

class ContentSizeFitter : public Clonable<ContentSizeFitter> {
public:
    bool fitHorizontal = false;
    bool fitVertical = true;
    // Sets the element's size to its group's preferred size on the chosen axes.
    void Fit();
};

}  // namespace engine
