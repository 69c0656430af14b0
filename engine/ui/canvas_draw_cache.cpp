// Keys of world canvas trees. See canvas_draw_cache.h. The key walk must read every value
// that layout, collection or a graphic's mesh depends on; a value left out is a canvas
// that keeps showing what it showed before the change.
#include "engine/ui/canvas_draw_cache.h"

#include "engine/core/game_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/graphic.h"
#include "engine/ui/layout_group.h"
#include "engine/ui/rect_transform.h"

namespace engine {

// Records the tree in the same depth-first order in which WriteKey reads it, since the two are
// matched by position alone. Parts of one object lie side by side, addressed by index so that
// growth of the vector does no harm.
void CanvasDrawCache::Classify(const Transform& t) {
    GameObject* go = t.gameObject();
    Node node{&t, go->componentListVersion(), static_cast<uint32_t>(parts.size()), 0};
    for (Component* c : go->GetComponents<Component>()) {
        Part p{Kind::Rect, c};
        // The first matching type wins, and WriteKey's static casts rely on the kind chosen here.
        if (dynamic_cast<RectTransform*>(c)) p.kind = Kind::Rect;
        else if (dynamic_cast<Graphic*>(c)) p.kind = Kind::Graphic;
        else if (dynamic_cast<LayoutGroup*>(c)) p.kind = Kind::LayoutGroup;
        else if (dynamic_cast<LayoutElement*>(c)) p.kind = Kind::LayoutElement;
        else if (dynamic_cast<ContentSizeFitter*>(c)) p.kind = Kind::Fitter;
        else if (dynamic_cast<CanvasGroup*>(c)) p.kind = Kind::Group;
        else if (dynamic_cast<RectMask2D*>(c)) p.kind = Kind::Mask;
        else if (dynamic_cast<Canvas*>(c)) p.kind = Kind::Canvas;
        else continue;  // draws nothing and places nothing
        parts.push_back(p);
        ++node.partCount;
    }
    nodes.push_back(node);
    // The inactive object itself stays recorded, so switching it on is noticed. WriteKey stops at
    // the same point, which keeps its cursor in step.
    if (!go->activeSelf()) return;
    for (const Transform* c : t.Children()) Classify(*c);
}

// Remembers which groups exist but reads their values afresh on each call, so a fade on a distant
// parent changes the key without a new search.
float CanvasDrawCache::RootGroupAlpha(const GameObject* root) {
    size_t level = 0;
    // The chain includes the root itself, so it is empty only before the first search.
    bool same = !above.empty();
    for (const Transform* t = root->transform(); t && same; t = t->parent(), ++level) {
        const GameObject* go = t->gameObject();
        same = level < above.size() && above[level].object == go &&
               above[level].componentsVersion == go->componentListVersion();
    }
    // The level count catches a chain that became shorter while the objects still in it match.
    if (!same || level != above.size()) {
        above.clear();
        aboveGroups.clear();
        for (const Transform* t = root->transform(); t; t = t->parent()) {
            const GameObject* go = t->gameObject();
            for (const CanvasGroup* g : go->GetComponents<CanvasGroup>())
                aboveGroups.push_back({static_cast<uint32_t>(above.size()), g});
            above.push_back({go, go->componentListVersion()});
        }
    }
    // The same products in the same order as EffectAt: nearest groups first, stopping
    // above the level of a group that ignores its parents.
    float alpha = 1;
    // The inner loop advances i through all groups of one object before the stop is honoured. With
    // 0.5 on the root, 0.8 on its parent ignoring groups above, and 0.1 higher up, the result is
    // 0.4.
    for (size_t i = 0; i < aboveGroups.size();) {
        const uint32_t lvl = aboveGroups[i].level;
        bool stop = false;
        for (; i < aboveGroups.size() && aboveGroups[i].level == lvl; ++i) {
            const CanvasGroup* g = aboveGroups[i].group;
            // A disabled group neither fades nor stops the walk.
            if (!g->enabled()) continue;
            alpha *= g->alpha;
            stop = stop || g->ignoreParentGroups;
        }
        if (stop) break;
    }
    return alpha;
}

// Serves both sides of the comparison: Store records a key through it and StillValid checks the
// current tree against one. False means the tree no longer matches the recorded nodes, a
// difference was already found, or a graphic cannot describe its inputs.
bool CanvasDrawCache::WriteKey(const Transform& t, bool isRoot, size_t& cursor, UIDrawKey& out) {
    // Checking a stored key: the first word that differs settles it.
    if (cursor >= nodes.size() || out.differs()) return false;
    const Node& node = nodes[cursor++];
    const GameObject* go = t.gameObject();
    // Must come before any part is read: a changed component list may mean that the remembered
    // component pointers no longer point at live objects.
    if (node.transform != &t || node.componentsVersion != go->componentListVersion()) return false;
    const bool active = go->activeSelf();
    // Written before the early return so that switching an object on or off changes the key.
    out.Put(active);
    if (!active) return true;
    // Groups up to the top of the scene fade the whole canvas, those above it included.
    if (isRoot) out.Put(RootGroupAlpha(go));
    // The root's own pose places the list in the world; it does not change the list.
    if (!isRoot) {
        out.Put(t.localPosition());
        out.Put(t.localRotation());
        out.Put(t.localScale());
    }
    for (uint32_t i = 0; i < node.partCount; ++i) {
        const Part& p = parts[node.firstPart + i];
        // Covers every kind, which is why a mask needs nothing more below: its rectangle comes
        // from the object's RectTransform.
        out.Put(p.component->enabled());
        switch (p.kind) {
            case Kind::Rect: {
                const auto* r = static_cast<const RectTransform*>(p.component);
                out.Put(r->anchorMin);
                out.Put(r->anchorMax);
                out.Put(r->pivot);
                out.Put(r->anchoredPosition);
                out.Put(r->sizeDelta);
                out.Put(r->hasRootRect);
                out.Put(r->rootRect);
                break;
            }
            case Kind::Graphic: {
                const auto* g = static_cast<const Graphic*>(p.component);
                out.Put(g->color);
                out.Put(g->tint);
                // Failure leaves Store's key invalid, so a canvas holding such a graphic is
                // rebuilt at each PrepareDrawList.
                if (!g->AppendDrawKey(out)) return false;
                break;
            }
            case Kind::LayoutGroup: {
                const auto* g = static_cast<const LayoutGroup*>(p.component);
                out.Put(Vector4(g->padding.left, g->padding.right, g->padding.top, g->padding.bottom));
                out.Put(g->spacing);
                out.Put(g->childForceExpand);
                out.Put(g->childAlignment);
                break;
            }
            case Kind::LayoutElement: {
                const auto* e = static_cast<const LayoutElement*>(p.component);
                out.Put(e->ignoreLayout);
                out.Put(e->preferredWidth);
                out.Put(e->preferredHeight);
                break;
            }
            case Kind::Fitter: {
                const auto* f = static_cast<const ContentSizeFitter*>(p.component);
                out.Put(f->fitHorizontal);
                out.Put(f->fitVertical);
                break;
            }
            case Kind::Group: {
                const auto* g = static_cast<const CanvasGroup*>(p.component);
                out.Put(g->alpha);
                out.Put(g->ignoreParentGroups);
                break;
            }
            case Kind::Mask: break;
            case Kind::Canvas: {
                const auto* c = static_cast<const Canvas*>(p.component);
                out.Put(static_cast<int>(c->renderMode));
                out.Put(c->sortingOrder);
                out.Put(c->worldRasterScale);
                break;
            }
        }
    }
    const auto& children = t.Children();
    out.Put(static_cast<uint32_t>(children.size()));
    for (const Transform* c : children)
        if (!WriteKey(*c, false, cursor, out)) return false;
    return true;
}

// Compares without storing: the walk runs against the recorded key through scratch, leaving key
// and nodes as Store made them.
bool CanvasDrawCache::StillValid(const Canvas& canvas) {
    if (!valid) return false;
    scratch.BeginCheck(key);
    size_t cursor = 0;
    const bool walked = WriteKey(*canvas.transform(), true, cursor, scratch);
    // Each condition catches something different: the walk failing on a changed object, recorded
    // nodes left unvisited because the tree shrank, and values that differ from the stored ones.
    const bool same = walked && cursor == nodes.size() && scratch.matchesStored();
    scratch.Clear();
    return same;
}

// Call after layout and building. Classify has to run first, because WriteKey checks the tree
// against the nodes it records.
void CanvasDrawCache::Store(const Canvas& canvas) {
    nodes.clear();
    parts.clear();
    Classify(*canvas.transform());
    key.Clear();
    size_t cursor = 0;
    valid = WriteKey(*canvas.transform(), true, cursor, key);
}

// Runs for screen canvases too, whose lists are never keyed, so the box is available in both
// modes.
void CanvasDrawCache::SetBoxFrom(const UIDrawList& list) {
    hasBox = false;
    for (const UIDrawBatch& b : list.batches)
        for (const UIVertex& v : b.vertices) {
            const Vector3 p = v.position;
            if (!hasBox) {
                // Seeding from the first vertex keeps the origin out of the box. Points (2, 3) and
                // (5, 1) give a low corner of (2, 1) and a high corner of (5, 3).
                boxLo = boxHi = p;
                hasBox = true;
                continue;
            }
            boxLo = {std::min(boxLo.x, p.x), std::min(boxLo.y, p.y), std::min(boxLo.z, p.z)};
            boxHi = {std::max(boxHi.x, p.x), std::max(boxHi.y, p.y), std::max(boxHi.z, p.z)};
        }
}

// The outputs are written even when the result is false, so use them only after checking it.
bool CanvasDrawCache::LocalBox(Vector3& lo, Vector3& hi) const {
    lo = boxLo;
    hi = boxHi;
    return hasBox;
}

}  // namespace engine
