/*
 * Lets the player pick a draft slot and passes the choice to a one-time action. Build creates the
 * layer once, wires its buttons and leaves it hidden. Each Open shows it, refills every slot's
 * text and picture, and stores the caller's action. A slot click or a cancel takes that action out
 * again, raises OnClose and hides the layer, but only the slot click runs it. The button, image
 * and text lists run in parallel: index 0 in each belongs to slot 1.
 */
#include "game/painting/send_to_easel_modal.h"

#include <string>
#include <utility>

#include "engine/core/game_object.h"
#include "engine/render/sprite.h"
#include "engine/ui/ui_factory.h"
#include "engine/ui/ui_style.h"
#include "game/net/login_manager.h"
#include "game/net/net_utility.h"
#include "game/settings/localizer.h"

namespace game {

void SendToEaselModal::Open(std::function<void(int)> action) {
    // Shown first: the downloads run as routines of this dialog.
    gameObject()->SetActive(true);
    const protocol::UserRecord* user = LoginManager::UserRecord();
    for (size_t i = 0; i < slotButtons.size(); ++i) {
        const int slot = static_cast<int>(i) + 1;
        // The image and text lists are checked on their own, so a slot lacking either still works
        // as a button.
        engine::Image* image = i < slotImages.size() ? slotImages[i].Get() : nullptr;
        engine::TextLabel* text = i < slotTexts.size() ? slotTexts[i].Get() : nullptr;
        if (image) {
            // Clears what the last opening left, so an old draft does not show in a slot that is
            // now empty or whose download is slow or fails.
            image->gameObject()->SetActive(false);
            image->sprite.reset();
        }
        // With nobody logged in, every slot counts as empty. An empty slot can still be chosen.
        const std::string url = user ? user->DraftForSlot(slot) : std::string();
        if (text) {
            text->SetText(Localizer::GetText("easel_slot", std::to_string(slot)) +
                          (url.empty() ? "\n" + Localizer::GetText("empty_slot") : std::string()));
            // Centred when the slot has no picture, left-aligned when the text sits beside one.
            text->alignment = url.empty() ? engine::TextAlignment::MiddleCenter : engine::TextAlignment::MiddleLeft;
        }
        if (url.empty() || !image) continue;
        // The download finishes later, when the image may no longer exist, so the callback holds a
        // reference and looks the image up again. The picture stays hidden if that fails or no
        // texture arrives.
        engine::Ref<engine::Image> target(image);
        // A draft just saved must show as it is now, so the cache is bypassed.
        StartRoutine(NetUtility::GetTexture(
            url,
            [target](NetTexture tex, const Bytes&) {
                engine::Image* img = target.Get();
                if (!img || !tex) return;
                img->sprite = engine::Sprite::Create(tex, 100.0f);
                img->gameObject()->SetActive(true);
            },
            [] {}, false));
    }
    // Replaces an action still waiting from an earlier Open, which is then not called.
    static_cast<std::function<void(int)>&>(confirmAction) = std::move(action);
}

bool SendToEaselModal::IsOpen() const { return gameObject()->activeSelf(); }

void SendToEaselModal::OnSlotClicked(int slot) {
    // The action is moved out and the member emptied before any outside code runs, so a second
    // click during OnClose finds nothing to run again. The explicit nullptr matters because a
    // moved-from std::function has no guaranteed state.
    std::function<void(int)> action = std::move(static_cast<std::function<void(int)>&>(confirmAction));
    static_cast<std::function<void(int)>&>(confirmAction) = nullptr;
    OnClose.Invoke();
    // With no action stored, a click still closes the dialog.
    if (action) action(slot);
    gameObject()->SetActive(false);
}

void SendToEaselModal::OnCancelClicked() {
    // Dropped before OnClose, so listeners already see a dialog with nothing pending.
    static_cast<std::function<void(int)>&>(confirmAction) = nullptr;
    OnClose.Invoke();
    gameObject()->SetActive(false);
}

void SendToEaselModal::Awake() {
    // Awake can run more than once, as Start calls it too. Until cancelButton is set it returns
    // without marking itself done, so a call made before Build fills in the fields does no harm to
    // the later wiring. After that the flag stops a second set of handlers, which would handle
    // each click twice.
    if (runtime.subscribed || !cancelButton) return;
    runtime.subscribed = true;
    engine::Ref<engine::Component> self(this);
    // Each handler copies its own index, so the button at index 2 reports slot 3.
    for (size_t i = 0; i < slotButtons.size(); ++i)
        if (engine::Button* b = slotButtons[i].Get())
            b->onClick.Add(self, [this, i] { OnSlotClicked(static_cast<int>(i) + 1); });
    cancelButton->onClick.Add(self, [this] { OnCancelClicked(); });
}

void SendToEaselModal::RemapRefs(const engine::RefRemap& remap) {
    engine::Component::RemapRefs(remap);
    for (auto& r : slotButtons) remap(r);
    for (auto& r : slotImages) remap(r);
    for (auto& r : slotTexts) remap(r);
    remap(cancelButton);
}

SendToEaselModal* SendToEaselModal::Build(engine::Transform* parent) {
    using engine::UIFactory;
    using engine::UIStyle;
    engine::RectTransform* root = UIFactory::CreateRect(parent, "SendToEaselModal", {0.5f, 0.5f}, {0, 0}, {0, 0});
    root->Stretch();
    auto* dim = root->gameObject()->AddComponent<engine::Image>();
    dim->color = {0, 0, 0, 0.45f};
    const engine::Vector2 size{880, 720};
    engine::Image* body = UIFactory::CreatePanel(root->transform(), "Dialog", {0.5f, 0.5f}, {0, 0}, size, UIStyle::PAPER);
    UIFactory::CreateText(body->transform(), "Title", Localizer::GetText("choose_easel"), {0.5f, 1}, {0, -32},
                          {size.x - 96, 64}, UIStyle::TITLE_TEXT, engine::TextAlignment::MiddleCenter);
    std::vector<engine::Ref<engine::Button>> buttons;
    std::vector<engine::Ref<engine::Image>> images;
    std::vector<engine::Ref<engine::TextLabel>> texts;
    for (int i = 0; i < SLOT_COUNT; ++i) {
        // Slots are 136 high and 152 apart (-128, -280, -432), which leaves 16 between them. A
        // higher SLOT_COUNT needs a taller dialog.
        const float y = -128 - static_cast<float>(i) * 152;
        engine::RectTransform* slot = UIFactory::CreateRect(body->transform(), "Slot" + std::to_string(i + 1),
                                                            {0.5f, 1}, {0, y}, {size.x - 96, 136});
        auto* bg = slot->gameObject()->AddComponent<engine::Image>();
        bg->sprite = UIStyle::RoundedRect(16);
        bg->type = engine::ImageType::Sliced;
        bg->border = engine::Vector4(16, 16, 16, 16);
        bg->color = UIStyle::SURFACE;
        auto* button = slot->gameObject()->AddComponent<engine::Button>();
        button->targetGraphic = engine::Ref<engine::Graphic>(bg);
        engine::RectTransform* pic = UIFactory::CreateRect(slot->transform(), "Draft", {0, 0.5f}, {16, 0}, {120, 120});
        pic->pivot = {0, 0.5f};
        // Applied again because the pivot was changed after the rectangle had been created.
        pic->ApplyLayout();
        auto* picImage = pic->gameObject()->AddComponent<engine::Image>();
        picImage->preserveAspect = true;
        // Neither the picture nor the label takes pointer hits, so a click on them reaches the
        // slot's button.
        picImage->raycastTarget = false;
        pic->gameObject()->SetActive(false);
        // In a slot 784 wide, this label is 584 wide and centred 80 right of the middle, so it
        // runs from 180 to 764 and clears the picture, which ends at 136.
        engine::TextLabel* text = UIFactory::CreateText(slot->transform(), "Text", "", {0.5f, 0.5f}, {80, 0},
                                                        {size.x - 96 - 200, 120}, UIStyle::BODY_TEXT,
                                                        engine::TextAlignment::MiddleCenter);
        text->raycastTarget = false;
        buttons.emplace_back(button);
        images.emplace_back(picImage);
        texts.emplace_back(text);
    }
    engine::Button* cancel = UIFactory::CreateButton(body->transform(), "Cancel", Localizer::GetText("back"),
                                                     {0.5f, 0}, {0, 40}, {320, UIStyle::TOUCH_TARGET});
    if (auto* img = cancel->gameObject()->GetComponent<engine::Image>()) img->color = UIStyle::INK;
    auto* modal = root->gameObject()->AddComponent<SendToEaselModal>();
    modal->slotButtons = std::move(buttons);
    modal->slotImages = std::move(images);
    modal->slotTexts = std::move(texts);
    modal->cancelButton = engine::Ref<engine::Button>(cancel);
    // Called by hand now that the references are in place, because the buttons can only be wired
    // from here on.
    modal->Awake();
    root->gameObject()->SetActive(false);
    return modal;
}

}  // namespace game
