// A table of clone cases for component types: each row builds a small template whose
// references point inside it, and lists those references and the settings a clone must
// carry. RunCloneCase instantiates the template and checks that every reference of the
// clone points into the clone (never into the template) and that the settings came
// along. Shared by the engine's and the game's clone tests; depends on the core object
// model and GoogleTest only.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <typeinfo>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"

namespace clonetable {

struct CloneCase {
    std::string name;
    // Builds the template under `root` and returns the component under test.
    std::function<engine::Component*(engine::GameObject& root)> build;
    // The targets of the component's references (nullptr for an empty one).
    std::function<std::vector<const engine::Object*>(engine::Component&)> refs;
    // Expectations on the settings (and on what must not be copied), given the template's
    // component and its clone.
    std::function<void(engine::Component& original, engine::Component& clone)> settings;
};

inline std::ostream& operator<<(std::ostream& os, const CloneCase& c) { return os << c.name; }

inline const engine::GameObject* OwnerOf(const engine::Object* o) {
    if (auto* go = dynamic_cast<const engine::GameObject*>(o)) return go;
    if (auto* c = dynamic_cast<const engine::Component*>(o)) return c->gameObject();
    return nullptr;
}

// True when `o` is `root`, or a component of it, or lies below it.
inline bool Inside(const engine::Object* o, const engine::GameObject& root) {
    const engine::GameObject* go = OwnerOf(o);
    for (engine::Transform* t = go ? go->transform() : nullptr; t; t = t->parent())
        if (t->gameObject() == &root) return true;
    return false;
}

// The child indices from `root` down to `object`.
inline std::vector<int> PathFrom(const engine::GameObject& root, const engine::GameObject& object) {
    std::vector<int> path;
    for (engine::Transform* t = object.transform(); t && t->gameObject() != &root; t = t->parent()) {
        engine::Transform* p = t->parent();
        if (!p) break;
        for (int i = 0; i < p->childCount(); ++i)
            if (p->GetChild(i) == t) path.insert(path.begin(), i);
    }
    return path;
}

// The clone's component in the place of `original` (same object path, same type, same
// rank among components of that type).
inline engine::Component* Counterpart(const engine::Component& original, const engine::GameObject& root,
                                      const engine::GameObject& cloneRoot) {
    const engine::GameObject* go = &cloneRoot;
    for (int i : PathFrom(root, *original.gameObject())) {
        if (i >= go->transform()->childCount()) return nullptr;
        go = go->transform()->GetChild(i)->gameObject();
    }
    int rank = 0;
    for (engine::Component* c : original.gameObject()->AllComponents()) {
        if (c == &original) break;
        if (typeid(*c) == typeid(original)) ++rank;
    }
    for (engine::Component* c : go->AllComponents())
        if (typeid(*c) == typeid(original) && rank-- == 0) return c;
    return nullptr;
}

// Both hierarchies are destroyed at the end (the fixture may outlive neither).
inline void RunCloneCase(const CloneCase& row) {
    SCOPED_TRACE(row.name);
    engine::GameObject* root = engine::GameObject::Create("Template");
    engine::Component* original = row.build(*root);
    ASSERT_NE(original, nullptr);
    std::vector<const engine::Object*> before = row.refs ? row.refs(*original) : std::vector<const engine::Object*>{};
    for (const engine::Object* target : before) {
        ASSERT_NE(target, nullptr) << "the template leaves a reference empty";
        ASSERT_TRUE(Inside(target, *root)) << "the template's reference points outside it";
    }

    engine::GameObject* clone = engine::Object::Instantiate(*root);
    ASSERT_NE(clone, nullptr);
    engine::Component* copy = Counterpart(*original, *root, *clone);
    ASSERT_NE(copy, nullptr) << "the component was not cloned";
    ASSERT_NE(copy, original);

    std::vector<const engine::Object*> after = row.refs ? row.refs(*copy) : std::vector<const engine::Object*>{};
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < after.size(); ++i) {
        SCOPED_TRACE("reference " + std::to_string(i));
        EXPECT_NE(after[i], nullptr);
        EXPECT_NE(after[i], before[i]);
        EXPECT_FALSE(Inside(after[i], *root)) << "points into the template";
        EXPECT_TRUE(Inside(after[i], *clone)) << "points outside the clone";
    }
    // The template keeps its own references.
    std::vector<const engine::Object*> still = row.refs ? row.refs(*original) : std::vector<const engine::Object*>{};
    EXPECT_EQ(still, before);
    if (row.settings) row.settings(*original, *copy);
    engine::Object::DestroyImmediate(clone);
    engine::Object::DestroyImmediate(root);
}

// The same, with `step` run after the template is built (so it has lived a frame, as scene
// templates have, before it is cloned) and again before the settings are compared.
inline void RunCloneCaseSteppingBetween(CloneCase row, const std::function<void()>& step) {
    auto build = row.build;
    row.build = [step, build](engine::GameObject& root) {
        engine::Component* c = build(root);
        step();
        return c;
    };
    auto settings = row.settings;
    row.settings = [step, settings](engine::Component& o, engine::Component& c) {
        step();
        if (settings) settings(o, c);
    };
    RunCloneCase(row);
}

// Shortcuts for rows.
template <class T>
T& As(engine::Component& c) {
    return dynamic_cast<T&>(c);
}
template <class T>
const engine::Object* Target(const engine::Ref<T>& r) {
    return r.Get();
}

}  // namespace clonetable
