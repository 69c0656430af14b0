// EventSystem: turns pointer (mouse, touch) and keyboard input into interface events. Each
// frame it casts every pointer into the canvases (screen canvases by sorting order, then
// world canvases through a ray from the camera, nearest first), sends enter/exit, down,
// up, click, drag and scroll to the components that want them, and feeds the selected
// element the frame's keys and text; arrow keys and Tab move the selection, Enter submits,
// Escape cancels. One EventSystem is current at a time. Input comes from the engine's
// input layer, or from a UIInputFrame given to Process() (tests, replays).
// Main thread only. Depends on the canvases, UIBehaviour and the input layer.
#pragma once

#include <map>
#include <optional>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/reset_on_copy.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui_events.h"

namespace engine {

struct UIPointerInput {
    int id = -1;  // -1 the mouse; touches use their touch id
    Vector2 position;
    bool held = false;
    bool pressedThisFrame = false;
    bool releasedThisFrame = false;
};

struct UIInputFrame {
    std::vector<UIPointerInput> pointers;
    Vector2 scroll;  // mouse wheel, notches
    std::vector<UIKeyEvent> keys;
    bool shift = false;
    bool ctrl = false;
    // This frame of the engine's input layer.
    static UIInputFrame FromInput();
};

struct UIRaycastResult {
    GameObject* gameObject = nullptr;
    Graphic* graphic = nullptr;
    Canvas* canvas = nullptr;
    float distance = 0;  // along the ray, world canvases
};

class EventSystem : public Clonable<EventSystem> {
public:
    ~EventSystem() override;

    // The event system of the running scene (the latest enabled), or null.
    static EventSystem* current();

    // Pixels a pointer must travel before a press becomes a drag.
    float pixelDragThreshold = 10;
    bool sendNavigationEvents = true;
    // Read the input layer in Update (off when a test calls Process itself).
    bool readPlatformInput = true;
    // Selected when a navigation key is pressed while nothing is selected.
    Ref<GameObject> firstSelectedGameObject;

    GameObject* currentSelectedGameObject() const { return runtime.selected.Get(); }
    void SetSelectedGameObject(GameObject* object);

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    // Early in the frame (after the game's input registry), so that clicks are seen by
    // everything that updates after.
    int ExecutionOrder() const override { return -10000; }
    // Runs one frame of interface input.
    void Process(const UIInputFrame& frame);
    void RemapRefs(const RefRemap& remap) override {
        Component::RemapRefs(remap);
        remap(firstSelectedGameObject);
    }

    // The topmost graphic under a screen position, if any.
    std::optional<UIRaycastResult> Raycast(Vector2 screen) const;
    // True when the pointer (-1: the mouse) is over an interface element that blocks it
    // (the game then ignores the press).
    bool IsPointerOverGameObject(int pointerId = -1) const;

    // The first object from `start` up its parents with a component wanting `event`.
    static GameObject* FindHandler(GameObject* start, uint32_t event);
    template <class F>
    static void Send(GameObject* target, uint32_t event, F&& call);

private:
    void ProcessPointer(const UIPointerInput& input, const UIInputFrame& frame);
    void ProcessKeys(const UIInputFrame& frame);
    // Pointers in flight and the selection belong to this system alone.
    struct Runtime {
        std::map<int, PointerEventData> pointers;
        Ref<GameObject> selected;
    };
    ResetOnCopy<Runtime> runtime;
};

template <class F>
void EventSystem::Send(GameObject* target, uint32_t event, F&& call) {
    if (!target) return;
    for (UIBehaviour* b : target->template GetComponents<UIBehaviour>())
        if (b->isActiveAndEnabled() && (b->HandledEvents() & event)) call(*b);
}

}  // namespace engine
