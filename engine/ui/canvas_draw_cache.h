// CanvasDrawCache: what a world canvas built last (its laid-out tree's draw list, in the
// root's local space, and the box around it) together with a key of everything that went
// into it: the tree's shape and activity, each element's local pose and rectangle, layout
// settings, group alpha, masks and every graphic's own inputs. While the key of the tree as
// it stands equals the stored one, layout and building would give the same list again, so
// the canvas draws the stored one; moving the canvas itself only moves that list. The
// components found in the tree are remembered with their kinds, so checking the key walks
// the tree without searching components. Main thread only. Depends on the UI element types.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/math/vector.h"
#include "engine/ui/ui_draw_key.h"

namespace engine {

class Canvas;
class CanvasGroup;
class Component;
class GameObject;
class Transform;
struct UIDrawList;

class CanvasDrawCache {
public:
    // True when `canvas`'s tree still gives the stored list (never before a Store, nor for
    // a tree with a graphic that cannot tell what it draws from).
    bool StillValid(const Canvas& canvas);
    // Remembers the tree as it stands now, just laid out and built, as the key of what was built.
    void Store(const Canvas& canvas);
    void Forget() { valid = false; }

    // The box around the stored list's vertices in root-local space; false when it has none.
    bool LocalBox(Vector3& lo, Vector3& hi) const;
    void SetBoxFrom(const UIDrawList& list);

private:
    enum class Kind : uint8_t { Rect, Graphic, LayoutGroup, LayoutElement, Fitter, Group, Mask, Canvas };
    struct Part {
        Kind kind;
        const Component* component;
    };
    struct Node {
        const Transform* transform;
        uint64_t componentsVersion;
        uint32_t firstPart, partCount;
    };
    void Classify(const Transform& t);
    bool WriteKey(const Transform& t, bool isRoot, size_t& cursor, UIDrawKey& out);
    // The alpha of the groups on the root and above it (as CanvasGroup::EffectAt gives it),
    // without searching the objects above for groups while they and their component lists
    // stay the same.
    float RootGroupAlpha(const GameObject* root);

    std::vector<Node> nodes;  // depth first, inactive objects without their children
    std::vector<Part> parts;
    struct Above {
        const GameObject* object;
        uint64_t componentsVersion;
    };
    std::vector<Above> above;  // the root, then each object up to the top
    struct AboveGroup {
        uint32_t level;  // index into `above`
        const CanvasGroup* group;
    };
    std::vector<AboveGroup> aboveGroups;
    UIDrawKey key, scratch;
    bool valid = false;
    bool hasBox = false;
    Vector3 boxLo, boxHi;
};

}  // namespace engine
