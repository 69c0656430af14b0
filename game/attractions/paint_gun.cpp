// The paint gun: equip slide, recoil, automatic fire and the shot itself.
#include "game/attractions/paint_gun.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "game/attractions/paint_shot_receiver.h"
#include "game/attractions/splat_manager.h"
#include "game/frame/anim_routines.h"
#include "game/frame/easing.h"
#include "game/painting/brush_color_selector.h"
#include "game/player/input_util.h"
#include "game/player/player.h"
#include "game/settings/audio_manager.h"

namespace game {

namespace {

// Carries the paint gun from input to splat. ControlUpdate is the per-frame entry: it serves the
// colour keys, toggles the gun, and calls Shoot on a click and Hold while the button stays down.
// Shoot plays the sound, starts the recoil and casts a ray with the colour from CurrentColor. The
// slide, the kick and the return all write the same anchored position, so their routine handles
// are kept in runtime for later calls to stop.
engine::Vector2 Lerp(engine::Vector2 a, engine::Vector2 b, float t) { return a + (b - a) * t; }

void PlaySound(const std::shared_ptr<engine::AudioClip>& clip, float pitch) {
    if (!clip) return;
    if (AudioManager* sounds = AudioManager::Instance()) sounds->PlaySFX(clip, 1.0f, pitch);
}

// The default palette's families, for a gun with no drawing panel to read them from.
KeyboardColorSelector PaletteSelector(std::function<void(engine::Color)> onSelect) {
    const auto& p = BrushColorSelector::DefaultPalette();
    // Indexes past the end of the palette give an empty family: with seven families, 7 and 8 are
    // empty.
    auto family = [&](size_t i) { return i < p.size() ? p[i].shades : KeyboardColorSelector::Colors{}; };
    return KeyboardColorSelector(family(0), family(1), family(2), family(3), family(4), family(5), family(6), family(7),
                                 family(8), std::move(onSelect));
}

}  // namespace

void PaintGun::RemapRefs(const engine::RefRemap& remap) {
    engine::Component::RemapRefs(remap);
    remap(rectT);
    remap(raycastT);
    remap(smokeImage);
    remap(colorIndicator);
    remap(drawingUI);
}

void PaintGun::Awake() {
    instance = engine::Ref<PaintGun>(this);
    if (!rectT) rectT = engine::Ref<engine::RectTransform>(GetComponent<engine::RectTransform>());
}

void PaintGun::OnDestroy() {
    // Another gun's Awake may have taken over the instance, and that registration must survive
    // this one's destruction.
    if (instance.Get() == this) instance.Reset();
}

engine::Vector2 PaintGun::AnchoredPosition() const { return rectT ? rectT->anchoredPosition : engine::Vector2{}; }

void PaintGun::SetAnchoredPosition(engine::Vector2 p) {
    if (engine::RectTransform* rect = rectT.Get()) rect->SetAnchoredPosition(p);
}

void PaintGun::ControlUpdate() {
    // The selector exists from the first equip on, and it keeps being updated while the gun is put
    // away.
    if (runtime.kcs) runtime.kcs->Update();
    if (InputUtil::Gun.WasPressed()) {
        paintGunEquipped = !paintGunEquipped;
        SetEquipped(paintGunEquipped);
    }
    if (!paintGunEquipped) return;
    if (InputUtil::LeftMouseButtonDown()) Shoot();
    if (InputUtil::LeftMouseButtonIsPressed()) Hold();
    else timeHeld = 0;
}

void PaintGun::SetPaintGunEquipped(bool value) {
    // An unchanged value must not replay the sound or restart the slide. SetEquipped does not
    // write the flag itself, so it is set here first.
    if (value == paintGunEquipped) return;
    paintGunEquipped = value;
    SetEquipped(value);
}

void PaintGun::SetEquipped(bool equipped) {
    // Both kick handles are stopped, or a running recoil would go on writing the position during
    // the slide.
    AnimRoutines::EnsureRoutineStopped(*this, runtime.kickbackRoutine);
    AnimRoutines::EnsureRoutineStopped(*this, runtime.kickbackSubroutine);
    if (equipped) {
        SetupKeyboardColorSelector();
        // The object has to be active before the slide starts, as the check further down leaves
        // early on an inactive one.
        gameObject()->SetActive(true);
    }
    // A recoil stopped halfway may not have reached its own step that hides the smoke.
    if (smokeImage) smokeImage->gameObject()->SetActive(false);
    PlaySound(equipped ? equipSound : unequipSound, 1.0f);
    AnimRoutines::EnsureRoutineStopped(*this, runtime.equipRoutine);
    // Putting away an inactive gun (never taken out) has nothing to slide.
    if (!gameObject()->activeInHierarchy()) return;
    // Starting from the current position lets a toggle in mid-slide turn back without a jump.
    const engine::Vector2 start = AnchoredPosition();
    const engine::Vector2 end = equipped ? EQUIPPED_POS : UNEQUIPPED_POS;
    engine::Ref<PaintGun> self(this);
    runtime.equipRoutine = AnimRoutines::CreateWorldAnimRoutine(
        *this, EQUIP_TIME,
        [self, start, end](float p) {
            if (self)
                self->SetAnchoredPosition(Lerp(start, end, std::clamp(Easing::easeInOutSine(0, 1, p), 0.0f, 1.0f)));
        },
        [self, equipped] {
            // Switched off only after the slide, so that the gun is seen leaving the view.
            if (self && !equipped) self->gameObject()->SetActive(false);
        });
}

void PaintGun::SetupKeyboardColorSelector() {
    engine::Ref<PaintGun> self(this);
    auto onSelect = [self](engine::Color c) {
        if (self) self->SetColor(c);
    };
    const BrushColorSelector* panelColors = drawingUI ? drawingUI->colorSelector.Get() : nullptr;
    // Rebuilt on each equip, so it takes up the panel's colours as they are at that moment.
    runtime.kcs.emplace(panelColors ? panelColors->GenerateKeyboardSelector(onSelect) : PaletteSelector(onSelect));
    UnsetColor();
}

void PaintGun::Shoot() {
    PlaySound(shootSound, engine::Random::Range(0.9f, 1.1f));
    Kickback();
    engine::Transform* from = raycastT ? raycastT.Get() : transform();
    SplatRaycast(from->position(), from->forward(), layerMask, CurrentColor());
}

void PaintGun::Hold() {
    timeHeld += engine::Time::deltaTime();
    if (timeHeld <= AUTO_WAIT) return;
    const float now = engine::Time::time();
    // At most one shot is fired per frame, and a long frame is not made up for. At a steady 60
    // frames per second five frames last 0.083 s, so every fifth frame fires.
    if (now - lastShootTime > TIME_BETWEEN_SHOTS) {
        Shoot();
        lastShootTime = now;
    }
}

engine::Color PaintGun::CurrentColor() const {
    if (singleColorMode) return selectedColor;
    Player* player = Player::instance.Get();
    const std::vector<engine::Color> colors = player ? player->BrushColors() : std::vector<engine::Color>{};
    if (colors.empty()) return engine::Color(1, 1, 1, 1);
    // The upper bound has to be exclusive for the index to stay in range: five colours give 0 to
    // 4.
    return colors[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(colors.size())))];
}

engine::Color PaintGun::SprayColor() {
    // A registered gun decides even while it is put away, so a picked colour applies to sprays as
    // well.
    if (PaintGun* gun = instance.Get()) return gun->CurrentColor();
    Player* player = Player::instance.Get();
    const std::vector<engine::Color> colors = player ? player->BrushColors() : std::vector<engine::Color>{};
    if (colors.empty()) return engine::Color(1, 1, 1, 1);
    return colors[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(colors.size())))];
}

void PaintGun::SetColor(engine::Color color) {
    selectedColor = color;
    singleColorMode = true;
    if (colorIndicator) colorIndicator->color = color;
}

void PaintGun::UnsetColor() {
    singleColorMode = false;
    if (colorIndicator) colorIndicator->color = engine::Color(1, 1, 1, 1);
}

void PaintGun::SplatRaycast(engine::Vector3 startPos, engine::Vector3 direction, uint32_t layerMask,
                            engine::Color color) {
    engine::RaycastHit hit;
    if (!engine::Physics::Raycast(startPos, direction, hit, RAYCAST_DISTANCE, layerMask)) return;
    engine::Collider* collider = hit.collider();
    if (!collider) return;
    engine::GameObject* target = collider->gameObject();
    // The tag decides first: a tagged object without a receiver takes the shot with no reaction
    // and no splat.
    if (target->CompareTag(SHOOTABLE_TAG)) {
        if (auto* receiver = target->GetComponent<PaintShotReceiver>()) receiver->OnPaintShot(color);
        return;
    }
    SplatManager::CreateSplat(hit, color, SHOT_SPLAT_SCALE);
}

void PaintGun::Kickback() {
    AnimRoutines::EnsureRoutineStopped(*this, runtime.kickbackRoutine);
    AnimRoutines::EnsureRoutineStopped(*this, runtime.kickbackSubroutine);
    // The recoil just stopped may have left its smoke showing.
    if (smokeImage) smokeImage->gameObject()->SetActive(false);
    if (!gameObject()->activeInHierarchy()) return;
    runtime.kickbackRoutine = StartRoutine(KickbackRoutine());
}

engine::Routine PaintGun::KickbackRoutine() {
    // From rest at (300, -277) the kick ends at (315, -302.98). A next shot from there adds the
    // kick and takes back (3, -5.196), ending at (327, -323.764). Since a fifth of the
    // displacement is taken back each time, shots begun from rest can never push the gun further
    // than five kicks away.
    const engine::Vector2 start = AnchoredPosition();
    // A fifth of the way back to rest each shot: rapid fire settles near the rest position.
    const engine::Vector2 end = start + SHOOT_VECTOR + (EQUIPPED_POS - start) / 5.0f;
    const float startTime = engine::Time::time();
    engine::Ref<PaintGun> self(this);
    runtime.kickbackSubroutine = AnimRoutines::CreateWorldAnimRoutine(*this, KICK_TIME, [self, start, end](float p) {
        if (self) self->SetAnchoredPosition(Lerp(start, end, std::clamp(Easing::easeOutQuad(0, 1, p), 0.0f, 1.0f)));
    });
    if (smokeImage) smokeImage->gameObject()->SetActive(true);
    // Two waits keep the smoke visible across two frames, whatever the frame rate.
    co_await engine::NextFrame{};
    co_await engine::NextFrame{};
    if (smokeImage) smokeImage->gameObject()->SetActive(false);
    while (engine::Time::time() - startTime < KICK_TIME) co_await engine::NextFrame{};
    const engine::Vector2 from = AnchoredPosition();
    // This return move goes on after KickbackRoutine has ended, so stopping a recoil takes both
    // handles.
    runtime.kickbackSubroutine = AnimRoutines::CreateWorldAnimRoutine(*this, RETURN_TIME, [self, from](float p) {
        if (self)
            self->SetAnchoredPosition(Lerp(from, EQUIPPED_POS, std::clamp(Easing::easeOutSine(0, 1, p), 0.0f, 1.0f)));
    });
}

}  // namespace game
