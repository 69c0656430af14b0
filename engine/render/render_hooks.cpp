// The list of render hooks. See render_hooks.h.
#include "engine/render/render_hooks.h"

#include <algorithm>
#include <vector>

namespace engine {

namespace {
// The list is built on the first call, so a hook registered by another file's static initialiser
// finds it ready, whatever the order of initialisation.
std::vector<RenderHook*>& Hooks() {
    static std::vector<RenderHook*> list;
    return list;
}
}  // namespace

RenderHook::~RenderHook() { Remove(this); }

void RenderHook::Add(RenderHook* hook) {
    if (!hook) return;
    auto& list = Hooks();
    if (std::find(list.begin(), list.end(), hook) == list.end()) list.push_back(hook);
}

void RenderHook::Remove(RenderHook* hook) {
    auto& list = Hooks();
    list.erase(std::remove(list.begin(), list.end(), hook), list.end());
}

namespace detail {
std::vector<RenderHook*> SortedHooks() {
    std::vector<RenderHook*> list = Hooks();
    // Sorts a copy, so the order of registration survives in Hooks() and the stable sort can
    // settle ties by it: hooks A, B, C with orders 0, -1, 0 come out as B, A, C.
    std::stable_sort(list.begin(), list.end(),
                     [](const RenderHook* a, const RenderHook* b) { return a->HookOrder() < b->HookOrder(); });
    return list;
}
}  // namespace detail

}  // namespace engine
