// The controls page: its layout, and rebinding a command by what the player presses.
#include "game/player/controls_ui.h"

#include <algorithm>
#include <utility>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/ui/image.h"
#include "engine/ui/ui_factory.h"
#include "engine/ui/ui_style.h"
#include "game/player/input_util.h"
#include "game/settings/localizer.h"

namespace game {
namespace {

using engine::Key;
using engine::RectTransform;
using engine::TextAlignment;
using engine::UIFactory;
using engine::UIStyle;
using engine::Vector2;

// Builds the controls page in code and turns what the player presses into a new binding.
// BeginRebind subscribes a row to button presses, OnAnyButton collects them, Update waits for one
// of them to be released, and RebindControl then writes the collected set into the binding and
// saves it. Cancelling drops the set and leaves the binding as it was. All rows share a count of
// rebinds in progress and the frame of the last Escape, from which ConsumesCancel tells whether
// the page is using that key.
constexpr float GAP = 16;
constexpr float ROW_WIDTH = 1040;
constexpr float FIXED_ROW_HEIGHT = 72;
// Comes to 192 units: two lines of 88 and one gap, which Build splits into half a gap above and
// below.
constexpr float ROW_HEIGHT = 88 * 2 + GAP;  // name and keys above, checkboxes and buttons below
// Comes to 120 units, the 88 of the header plus a gap on each side; the list begins at this depth.
constexpr float HEADER_HEIGHT = 88 + 2 * GAP;

enum class Modifier { None, Shift, Control, Alt };

// Groups both sides of each modifier and counts Meta as Control. This has to agree with
// ControlBinding::CheckHoldKeys, or a rebind could ask for a modifier that the held key does not
// satisfy.
Modifier ModifierOf(Key key) {
    switch (key) {
        case Key::LeftShift:
        case Key::RightShift: return Modifier::Shift;
        case Key::LeftCtrl:
        case Key::RightCtrl:
        case Key::LeftMeta:
        case Key::RightMeta: return Modifier::Control;
        case Key::LeftAlt:
        case Key::RightAlt: return Modifier::Alt;
        default: return Modifier::None;
    }
}

// The pointer's primary press is how the player works the page itself (clicking the
// rebind button, the cancel button): it is never collected as a binding.
bool IsPrimaryPointer(const engine::ControlInfo& c) {
    // One control per device kind is excluded by name, so the other mouse buttons can still be
    // bound.
    switch (c.deviceKind) {
        case engine::InputDeviceKind::Mouse: return c.name == "leftButton";
        case engine::InputDeviceKind::Pen: return c.name == "tip";
        case engine::InputDeviceKind::Touchscreen: return c.name == "press";
        default: return false;
    }
}

engine::Button* MakeButton(engine::Transform* parent, const std::string& name, Vector2 pos, Vector2 size,
                           engine::Color color) {
    engine::Button* b = UIFactory::CreateButton(parent, name, "", {0, 1}, pos, size);
    if (auto* img = b->gameObject()->GetComponent<engine::Image>()) img->color = color;
    return b;
}

// The text goes to the child named "Label"; a null button, or one without that child, is skipped
// silently.
void SetButtonText(engine::Button* b, const std::string& text) {
    if (!b) return;
    if (auto* label = b->gameObject()->transform()->Find("Label"))
        if (auto* t = label->gameObject()->GetComponent<engine::TextLabel>()) {
            t->fontSize = 32;
            t->SetText(text);
        }
}

void SetToggleText(engine::Toggle* t, const std::string& text) {
    if (!t) return;
    if (auto* label = t->gameObject()->transform()->Find("Label"))
        if (auto* l = label->gameObject()->GetComponent<engine::TextLabel>()) {
            l->fontSize = 30;
            l->SetText(text);
        }
}

}  // namespace

// ---- UnbindableControlUI ----

void UnbindableControlUI::RefreshText() {
    if (engine::TextLabel* t = mainText.Get()) t->SetText(Localizer::GetText(locID));
}

// ---- SingleControlUI ----

void SingleControlUI::Setup(ControlBinding* binding) {
    // The row borrows the binding and does not own it. The handlers read cb when they run, so a
    // later Setup can point the row at another binding without wiring it again.
    cb = binding;
    // Without this guard a second Setup would add the handlers again, and one click would run its
    // action twice.
    if (!runtime.wired) {
        runtime.wired = true;
        engine::Ref<engine::Component> self(this);
        if (engine::Button* b = rebindButton.Get()) b->onClick.Add(self, [this] { BeginRebind(); });
        if (engine::Button* b = resetButton.Get()) b->onClick.Add(self, [this] { ResetControlBinding(); });
        if (engine::Button* b = cancelButton.Get()) b->onClick.Add(self, [this] { CancelRebind(); });
        // The pointer to member lets one handler serve all three boxes. The handler copies the
        // flag pointer because the parameters of this lambda are gone by the time the box changes.
        auto wire = [&](engine::Ref<engine::Toggle>& box, bool ControlBinding::*flag) {
            if (engine::Toggle* t = box.Get())
                t->onValueChanged.Add(self, [this, flag](bool on) {
                    if (!cb) return;
                    cb->*flag = on;
                    cb->SaveBindingOverride();
                });
        };
        wire(shiftCheckbox, &ControlBinding::shift);
        wire(ctrlCheckbox, &ControlBinding::control);
        wire(altCheckbox, &ControlBinding::alt);
    }
    // Must come before the texts are refreshed, since RefreshUI leaves the bindings text alone
    // while a rebind is running.
    SetIsRemapping(false);
    RefreshAllText();
}

void SingleControlUI::RefreshAllText() {
    if (!cb) return;
    if (engine::TextLabel* t = controlNameText.Get()) t->SetText(cb->Name());
    SetButtonText(rebindButton.Get(), Localizer::GetText("rebind"));
    SetButtonText(resetButton.Get(), Localizer::GetText("reset_control"));
    SetButtonText(cancelButton.Get(), Localizer::GetText("cancel_button"));
    SetToggleText(shiftCheckbox.Get(), Localizer::GetText("modifier_shift"));
    SetToggleText(ctrlCheckbox.Get(), Localizer::GetText("modifier_ctrl"));
    SetToggleText(altCheckbox.Get(), Localizer::GetText("modifier_alt"));
    RefreshUI();
}

void SingleControlUI::RefreshUI() {
    if (!cb) return;
    // During a rebind this label holds the prompt, which must not be overwritten.
    if (!IsRemapping())
        if (engine::TextLabel* t = bindingsText.Get()) t->SetText(cb->BindingsText());
    // Set without notifying, because the change handler saves an override: merely showing a
    // binding would otherwise store one.
    if (engine::Toggle* t = shiftCheckbox.Get()) t->SetIsOnWithoutNotify(cb->shift);
    if (engine::Toggle* t = ctrlCheckbox.Get()) t->SetIsOnWithoutNotify(cb->control);
    if (engine::Toggle* t = altCheckbox.Get()) t->SetIsOnWithoutNotify(cb->alt);
}

void SingleControlUI::SetIsRemapping(bool remapping) {
    // Counts transitions only, so repeated calls with the same value, as from Setup or
    // CancelRebind, do not push the shared count below zero. The comparison has to come before the
    // new state is stored.
    if (remapping != runtime.isRemapping) remappingRows += remapping ? 1 : -1;
    runtime.isRemapping = remapping;
    if (engine::Button* b = rebindButton.Get()) b->gameObject()->SetActive(!remapping);
    if (engine::Button* b = resetButton.Get()) b->gameObject()->SetActive(!remapping);
    if (engine::Button* b = cancelButton.Get()) b->gameObject()->SetActive(remapping);
}

void SingleControlUI::BeginRebind() {
    // A second start would overwrite the subscription handle and leave the first subscription
    // without a way to end it.
    if (!cb || IsRemapping()) return;
    runtime.activeKeys.clear();
    runtime.activeButtons.clear();
    SetIsRemapping(true);
    if (engine::TextLabel* t = bindingsText.Get())
        t->SetText(std::string("<color=") + PROMPT_COLOR + ">" + Localizer::GetText("pressanykey") + "</color>");
    // The callback holds a bare pointer to this row, so the handle is kept and the subscription
    // ended when the rebind finishes, is cancelled or the row is destroyed.
    runtime.anyButtonPressHandle = engine::Input::SubscribeAnyButtonPress(
        GetObjectId(), [this](const engine::ControlInfo& c) { OnAnyButton(c); });
}

void SingleControlUI::OnAnyButton(const engine::ControlInfo& c) {
    if (!IsRemapping()) return;
    if (c.IsKey()) {
        // Escape leaves the rebind, as it leaves every other prompt; it is not collected.
        if (c.key() == Key::Escape) {
            // The frame is noted because CancelRebind lowers the shared count. Without it
            // ConsumesCancel would report the same key press as free, and it could also act on
            // whatever lies behind the prompt.
            cancelledByEscapeFrame = engine::Time::frameCount();
            CancelRebind();
            return;
        }
        runtime.activeKeys.insert(c.key());
    } else if (c.IsButton()) {
        if (IsPrimaryPointer(c)) return;
        // A button is identified by device and index, so the same button on two gamepads counts as
        // two, while a repeated press is collected once.
        auto same = [&](const engine::ControlInfo& o) { return o.deviceId == c.deviceId && o.index == c.index; };
        if (std::none_of(runtime.activeButtons.begin(), runtime.activeButtons.end(), same))
            runtime.activeButtons.push_back(c);
    } else {
        engine::Log::Info("Rebind ignores " + c.path + ": not a key or button");
    }
}

void SingleControlUI::Update() {
    if (!IsRemapping()) return;
    const auto& keys = runtime.activeKeys;
    // The first release ends the rebind for the whole set: with Ctrl and Z collected, letting go
    // of either one binds both. A key already down before the rebind was not collected, so its
    // release is ignored.
    bool released = std::any_of(keys.begin(), keys.end(), [](Key k) { return engine::Input::GetKeyUp(k); });
    if (!released) {
        const auto& buttons = runtime.activeButtons;
        released = std::any_of(buttons.begin(), buttons.end(), [](const engine::ControlInfo& b) {
            return engine::Input::WasReleasedThisFrame(b.button());
        });
    }
    if (released) FinishRebind();
}

void SingleControlUI::FinishRebind() {
    // Has to run before the collected sets are cleared. The row still counts as remapping here, so
    // the refresh inside updates just the checkboxes; the one at the end, after the state has
    // changed, replaces the prompt.
    RebindControl();
    runtime.activeKeys.clear();
    runtime.activeButtons.clear();
    SetIsRemapping(false);
    EndSubscription();
    RefreshUI();
}

void SingleControlUI::RebindControl() {
    if (!cb) return;
    const auto& collected = runtime.activeKeys;
    // True when something other than modifiers was collected. Shift with Z then gives the key Z
    // and sets shift; Shift alone gives the key Shift and leaves the flag as it was. A gamepad
    // button counts as a main input too, so Ctrl with it sets control.
    bool hasMain = !runtime.activeButtons.empty() ||
                   std::any_of(collected.begin(), collected.end(), [](Key k) { return ModifierOf(k) == Modifier::None; });
    std::vector<Key> keys;
    for (Key k : collected) {
        // A modifier held with another key asks for that modifier; a modifier pressed on
        // its own (Shift to run) is the key itself.
        Modifier m = hasMain ? ModifierOf(k) : Modifier::None;
        // Flags are raised here but not lowered: a modifier already ticked stays required until
        // its checkbox or a reset clears it.
        if (m == Modifier::Shift) cb->shift = true;
        else if (m == Modifier::Control) cb->control = true;
        else if (m == Modifier::Alt) cb->alt = true;
        else keys.push_back(k);
    }
    std::vector<std::string> paths;
    // Keeps the part after the last slash, so "/Gamepad/buttonSouth" becomes "buttonSouth".
    // Without the device name the path can be looked up on each connected device. A path with no
    // slash is kept whole.
    for (const auto& b : runtime.activeButtons) {
        const std::string& path = b.path;
        size_t slash = path.rfind('/');
        paths.push_back(slash == std::string::npos ? path : path.substr(slash + 1));
    }
    // Both lists are replaced, not extended: binding just a gamepad button leaves the command
    // without keys. Saving comes last so that the stored text holds the new keys, paths and flags
    // together.
    cb->keys = std::move(keys);
    cb->SetInputPaths(std::move(paths));
    cb->SaveBindingOverride();
    RefreshUI();
}

void SingleControlUI::CancelRebind() {
    // Read before the state is cleared, because the next line resets it. The binding itself has
    // not been touched yet, so the refresh puts the old text back over the prompt.
    bool was = IsRemapping();
    SetIsRemapping(false);
    EndSubscription();
    runtime.activeKeys.clear();
    runtime.activeButtons.clear();
    if (was || cb) RefreshUI();
}

void SingleControlUI::ResetControlBinding() {
    if (!cb) return;
    cb->RevertToOriginalBindings();
    RefreshUI();
}

void SingleControlUI::EndSubscription() {
    // Zero stands for no subscription. Resetting the handle afterwards makes a second call, such
    // as destruction after a cancel, do nothing.
    if (runtime.anyButtonPressHandle) engine::Input::Unsubscribe(runtime.anyButtonPressHandle);
    runtime.anyButtonPressHandle = 0;
}

void SingleControlUI::OnDisable() {
    // A row disabled in the middle of a rebind would otherwise keep the shared count raised, and
    // ConsumesCancel would go on claiming Escape for a prompt nobody sees.
    if (IsRemapping()) CancelRebind();
}

void SingleControlUI::OnDestroy() {
    // Adjusts the count directly, since SetIsRemapping would also switch the row's buttons. A
    // count left behind by a destroyed row would never come down again.
    if (IsRemapping()) remappingRows -= 1;
    runtime.isRemapping = false;
    EndSubscription();
}

bool SingleControlUI::ConsumesCancel() {
    // Covers both orders within a frame: a caller asking before the row has handled Escape sees
    // the raised count, and one asking afterwards sees the noted frame. Once that frame is over,
    // Escape is free again.
    return remappingRows > 0 ||
           (cancelledByEscapeFrame == engine::Time::frameCount() && engine::Input::GetKeyDown(Key::Escape));
}

void SingleControlUI::RemapRefs(const engine::RefRemap& remap) {
    engine::Component::RemapRefs(remap);
    // One loop per widget type, because a braced list of pointers must have a single element type.
    for (auto* r : {&controlNameText, &bindingsText}) remap(*r);
    for (auto* r : {&rebindButton, &resetButton, &cancelButton}) remap(*r);
    for (auto* r : {&shiftCheckbox, &ctrlCheckbox, &altCheckbox}) remap(*r);
}

// ---- ControlsUI ----

ControlsUI* ControlsUI::Build(engine::Transform* parent) {
    RectTransform* root = UIFactory::CreateRect(parent, "ControlsUI", {0.5f, 0.5f}, {}, {});
    root->Stretch();
    // The rows are made before the page component wakes, so its first refresh fills them.
    RectTransform* header = UIFactory::CreateRect(root->transform(), "Header", {0.5f, 1}, {0, -GAP},
                                                  {ROW_WIDTH, 88});
    engine::TextLabel* title = UIFactory::CreateText(header->transform(), "Title", "", {0, 1}, {0, 0}, {560, 88}, 44);
    title->raycastTarget = false;
    engine::Button* resetAll =
        MakeButton(header->transform(), "ResetAll", {ROW_WIDTH - 440, 0}, {440, 88}, UIStyle::ACCENT);

    size_t fixedCount = InputUtil::unbindableControlLocIDs.size();
    size_t rowCount = InputUtil::allControls.size();
    // With 3 fixed rows and 10 commands this is 3 * 72 + 10 * 208 + 32 = 2328. The two extra gaps
    // are the one above the first row and the one left below the last.
    float contentHeight = fixedCount * FIXED_ROW_HEIGHT + rowCount * (ROW_HEIGHT + GAP) + 2 * GAP;
    RectTransform* content = nullptr;
    engine::ScrollRect* scroll = UIFactory::CreateScrollView(root->transform(), "List", {0.5f, 1}, {0, -HEADER_HEIGHT},
                                                             {ROW_WIDTH + 48, 800}, {ROW_WIDTH + 32, contentHeight},
                                                             &content);
    // The list fills the height below the header, whatever the screen's shape.
    RectTransform* listRt = scroll->gameObject()->GetComponent<RectTransform>();
    // The height of 800 given above is provisional. With anchors at the bottom and top of the
    // parent, the size is relative to it: in a parent 1000 high the list is 1000 - 120 - 16 = 864
    // high, leaving one gap at the bottom.
    listRt->anchorMin = {0.5f, 0};
    listRt->anchorMax = {0.5f, 1};
    listRt->pivot = {0.5f, 1};
    listRt->anchoredPosition = {0, -HEADER_HEIGHT};
    listRt->sizeDelta = {ROW_WIDTH + 48, -HEADER_HEIGHT - GAP};
    listRt->ApplyLayoutRecursive();
    scroll->horizontal = false;

    std::vector<engine::Ref<UnbindableControlUI>> fixed;
    // Runs downwards from the top of the content, so it grows more negative with each row.
    float y = -GAP;
    for (const std::string& locID : InputUtil::unbindableControlLocIDs) {
        RectTransform* row =
            UIFactory::CreateRect(content->transform(), "Fixed_" + locID, {0, 1}, {GAP, y}, {ROW_WIDTH, FIXED_ROW_HEIGHT});
        engine::TextLabel* t =
            UIFactory::CreateText(row->transform(), "Text", "", {0, 1}, {24, 0}, {ROW_WIDTH - 48, FIXED_ROW_HEIGHT}, 32);
        t->raycastTarget = false;
        auto* u = row->gameObject()->AddComponent<UnbindableControlUI>();
        u->mainText = engine::Ref<engine::TextLabel>(t);
        u->locID = locID;
        fixed.emplace_back(u);
        y -= FIXED_ROW_HEIGHT;
    }
    std::vector<engine::Ref<SingleControlUI>> rows;
    for (ControlBinding* binding : InputUtil::allControls) {
        // Placed one gap below the running position, which then moves on by 208. Panels are
        // therefore a gap apart, while the fixed rows above them touch.
        engine::Image* panel = UIFactory::CreatePanel(content->transform(), "Control_" + binding->id, {0, 1},
                                                      {GAP, y - GAP}, {ROW_WIDTH, ROW_HEIGHT}, UIStyle::PAPER);
        engine::Transform* r = panel->transform();
        auto* row = panel->gameObject()->AddComponent<SingleControlUI>();
        auto text = [&](const std::string& name, Vector2 pos, Vector2 size, TextAlignment align) {
            engine::TextLabel* t = UIFactory::CreateText(r, name, "", {0, 1}, pos, size, 32, align);
            t->raycastTarget = false;
            t->enableWordWrapping = false;
            return engine::Ref<engine::TextLabel>(t);
        };
        row->controlNameText = text("Name", {24, -GAP / 2}, {560, 88}, TextAlignment::MiddleLeft);
        row->bindingsText = text("Bindings", {600, -GAP / 2}, {ROW_WIDTH - 624, 88}, TextAlignment::MiddleRight);
        // Comes to -96, the middle of the 192-unit row: the upper line covers 8 to 96 below the
        // top and this one 96 to 184.
        float lower = -88 - GAP / 2;
        row->shiftCheckbox = engine::Ref<engine::Toggle>(UIFactory::CreateToggle(r, "Shift", "", {0, 1}, {24, lower}, {184, 88}));
        row->ctrlCheckbox = engine::Ref<engine::Toggle>(UIFactory::CreateToggle(r, "Ctrl", "", {0, 1}, {216, lower}, {184, 88}));
        row->altCheckbox = engine::Ref<engine::Toggle>(UIFactory::CreateToggle(r, "Alt", "", {0, 1}, {408, lower}, {184, 88}));
        row->rebindButton = engine::Ref<engine::Button>(MakeButton(r, "Rebind", {600, lower}, {200, 88}, UIStyle::ACCENT));
        row->resetButton = engine::Ref<engine::Button>(MakeButton(r, "Reset", {816, lower}, {200, 88}, UIStyle::MUTED));
        // Lies over both other buttons: 200 + 16 + 200 = 416 units from the same left edge.
        // SetIsRemapping shows either this one or that pair, so they do not compete for clicks.
        row->cancelButton = engine::Ref<engine::Button>(MakeButton(r, "Cancel", {600, lower}, {416, 88}, UIStyle::INK));
        // Has to follow the assignments above. Setup wires the widgets it finds and does so once,
        // so one assigned later would stay without a handler.
        row->Setup(binding);
        rows.emplace_back(row);
        y -= ROW_HEIGHT + GAP;
    }

    auto* ui = root->gameObject()->AddComponent<ControlsUI>();
    ui->contentT = engine::Ref<RectTransform>(content);
    ui->unbindableControlUIs = std::move(fixed);
    ui->singleControlUIs = std::move(rows);
    engine::Ref<engine::TextLabel> titleRef(title);
    engine::Ref<engine::Button> resetRef(resetAll);
    resetAll->onClick.Add(engine::Ref<engine::Component>(ui), [ui] { ui->ResetAll(); });
    // Title and reset-all follow the language with the rows.
    Localizer::LanguageChangedEvent.Add(engine::Ref<engine::Component>(ui), [titleRef, resetRef] {
        if (engine::TextLabel* t = titleRef.Get()) t->SetText(Localizer::GetText("controls"));
        SetButtonText(resetRef.Get(), Localizer::GetText("reset_controls"));
    });
    // The handler above waits for a change of language, so the first texts are set here.
    title->SetText(Localizer::GetText("controls"));
    SetButtonText(resetAll, Localizer::GetText("reset_controls"));
    // Setup has already filled the command rows; the fixed rows get their text from this call.
    ui->Refresh();
    return ui;
}

void ControlsUI::Refresh() {
    for (auto& r : unbindableControlUIs)
        if (UnbindableControlUI* u = r.Get()) u->RefreshText();
    for (auto& r : singleControlUIs)
        if (SingleControlUI* s = r.Get()) s->RefreshAllText();
}

void ControlsUI::CancelAllRebinds() {
    // Idle rows are passed over, since CancelRebind would refresh them for nothing.
    for (auto& r : singleControlUIs)
        if (SingleControlUI* s = r.Get(); s && s->IsRemapping()) s->CancelRebind();
}

void ControlsUI::ResetAll() {
    // Rebinds are cancelled first. A row still collecting would otherwise write its keys over the
    // restored defaults at the next release and save them as a new override.
    CancelAllRebinds();
    for (auto& r : singleControlUIs)
        if (SingleControlUI* s = r.Get()) s->ResetControlBinding();
}

SingleControlUI* ControlsUI::RowFor(const ControlBinding& binding) const {
    // Compares addresses, not contents, so a copy of a binding finds no row and gives null.
    for (auto& r : singleControlUIs)
        if (SingleControlUI* s = r.Get(); s && s->cb == &binding) return s;
    return nullptr;
}

void ControlsUI::OnDisable() { CancelAllRebinds(); }

void ControlsUI::RemapRefs(const engine::RefRemap& remap) {
    engine::Component::RemapRefs(remap);
    remap(contentT);
    for (auto& r : singleControlUIs) remap(r);
    for (auto& r : unbindableControlUIs) remap(r);
}

}  // namespace game
