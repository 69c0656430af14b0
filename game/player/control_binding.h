// ControlBinding: one named, rebindable command of the game (jump, undo, flip the
// canvas ...): its keyboard keys, the modifiers it needs, and control paths of other
// devices (gamepad buttons and the like) that the player bound to it. A rebind is kept
// in the preferences store under the command's id plus "_control_override", as a JSON
// object {"keys":[...],"inputPaths":[...],"shift":b,"control":b,"alt":b}. Reading it
// back takes every valid member; a member that is not (an unknown name, a wrong type, a
// key code outside the numbering) is dropped with a warning and the binding keeps its
// value for it; text that is no JSON object is ignored whole with a warning. Main thread
// only. Depends on the engine's input state, the preferences store, the log and the
// localiser.
#pragma once

#include <string>
#include <vector>

#include "engine/input/input_device.h"
#include "engine/input/key.h"

namespace game {

class ControlBinding {
public:
    // Saved fields (see the header paragraph) and the runtime ones, in declaration order.
    std::vector<engine::Key> keys;         // any of them activates the control
    std::vector<std::string> inputPaths;   // other devices' control paths; empty by default
    bool forceOn = false;                  // set by on-screen touch buttons: reads as pressed
    std::vector<engine::ButtonControl> buttonControls;  // what inputPaths resolve to now
    std::vector<engine::Key> originalKeys;
    std::string id;                        // localisation key and preferences stem
    bool shift = false;
    bool originalShift = false;
    bool control = false;                  // Control or Command
    bool originalControl = false;
    bool alt = false;
    bool originalAlt = false;
    // Reused by BindingsText; one for all bindings.
    inline static std::string sb;

    static constexpr const char* SAVE_SUFFIX = "_control_override";

    // For reading the saved JSON.
    ControlBinding() = default;
    ControlBinding(engine::Key key, std::string id, bool shift = false, bool control = false, bool alt = false);
    ControlBinding(std::vector<engine::Key> keys, std::string id, bool shift = false, bool control = false,
                   bool alt = false);

    // forceOn, or the modifiers held and any key or bound button held.
    bool IsPressed() const;
    // forceOn, or the modifiers held and any key or bound button went down this frame.
    bool WasPressed() const;
    // Any key or bound button went up this frame (forceOn and modifiers play no part).
    bool WasReleased() const;
    // False when a required modifier is not held; modifiers not required may be held.
    bool CheckHoldKeys() const;

    // The command's localised name.
    std::string Name() const;
    // Key names (LeftBracket as "[", RightBracket as "]"), then input paths, one space apart.
    std::string BindingsText() const;

    void SetInputPaths(std::vector<std::string> newPaths);
    // Looks every input path up on every connected device, keeping the buttons found.
    void RefreshButtonControls();

    std::string SaveID() const { return id + SAVE_SUFFIX; }
    // The saved fields as the stored JSON text.
    std::string ToJson() const;
    void SaveBindingOverride() const;
    // Applies the stored override's valid members, if there is one; see the header.
    void LoadBindingOverride();
    // Default keys and modifiers, no input paths, stored override deleted.
    void RevertToOriginalBindings();
};

}  // namespace game
