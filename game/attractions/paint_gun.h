// PaintGun: the paint gun the walking player carries, drawn as an image at the bottom of
// the view. The Gun binding takes it out or puts it away (a one-second slide); while it
// is out a click fires one shot straight ahead and holding fires automatically from a
// quarter second on. A shot that reaches a surface within RAYCAST_DISTANCE leaves a splat
// there; one that reaches a "Shootable" object makes it react instead (PaintShotReceiver).
// Each shot kicks the image back along SHOOT_VECTOR and lets it return. The colour is a
// random brush colour per shot until one is picked on the keyboard; every equip goes back
// to random colours.
// The player drives it: ControlUpdate each frame (also while the gun's object is
// inactive) through the player's services, and SetEquipped(false) when a mode needs the
// screen. Main thread only. Depends on the player, the drawing panel's colour selector,
// the sound manager, the splat ring and the engine's physics and UI.
#pragma once

#include <memory>
#include <optional>

#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"
#include "engine/core/reset_on_copy.h"
#include "engine/core/routine.h"
#include "engine/core/transform.h"
#include "engine/math/color.h"
#include "engine/math/vector.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "game/painting/drawing_ui.h"
#include "game/painting/keyboard_color_selector.h"

namespace game {

class PaintGun : public engine::Clonable<PaintGun> {
public:
    inline static engine::Ref<PaintGun> instance;

    static constexpr engine::Vector2 EQUIPPED_POS{300, -277};
    static constexpr engine::Vector2 UNEQUIPPED_POS{300, -807};
    static constexpr float SHOOT_MAGNITUDE = 30;
    // 30 degrees right of straight down, SHOOT_MAGNITUDE long.
    static constexpr engine::Vector2 SHOOT_VECTOR{15, -25.98f};
    static constexpr float RAYCAST_DISTANCE = 50;
    static constexpr float AUTO_WAIT = 0.25f;           // hold seconds before automatic fire
    static constexpr float TIME_BETWEEN_SHOTS = 0.08f;  // game seconds between automatic shots
    static constexpr float KICK_TIME = 0.2f;
    static constexpr float RETURN_TIME = 0.3f;
    static constexpr float EQUIP_TIME = 1.0f;
    static constexpr float SHOT_SPLAT_SCALE = 1.35f;
    static constexpr const char* SHOOTABLE_TAG = "Shootable";

    // Editor-set.
    engine::Ref<engine::RectTransform> rectT;
    engine::Ref<engine::Transform> raycastT;
    engine::Ref<engine::Image> smokeImage;
    engine::Ref<engine::Image> colorIndicator;
    uint32_t layerMask = 0;
    std::shared_ptr<engine::AudioClip> shootSound, equipSound, unequipSound;
    engine::Ref<DrawingUI> drawingUI;

    bool singleColorMode = false;
    engine::Color selectedColor{1, 1, 1, 1};
    float lastShootTime = 0;
    float timeHeld = 0;

    void Awake() override;
    void OnDestroy() override;

    // The player's per-frame step: colour keys, the Gun binding, shooting.
    void ControlUpdate();
    bool PaintGunEquipped() const { return paintGunEquipped; }
    void SetPaintGunEquipped(bool value);
    // Takes the gun out or puts it away, with the slide and its sound.
    void SetEquipped(bool equipped);
    void SetupKeyboardColorSelector();
    void Shoot();
    void Hold();
    void EndHold() { timeHeld = 0; }
    // The colour of the next splat: the picked one, else a random brush colour.
    engine::Color CurrentColor() const;
    void SetColor(engine::Color color);
    void UnsetColor();
    KeyboardColorSelector* keyboardSelector() { return runtime.kcs ? &*runtime.kcs : nullptr; }

    // One shot from `startPos` along `direction`.
    static void SplatRaycast(engine::Vector3 startPos, engine::Vector3 direction, uint32_t layerMask,
                             engine::Color color);
    // A splat colour for anything that sprays paint: the gun's current colour when there
    // is a gun, else a random brush colour.
    static engine::Color SprayColor();

    void RemapRefs(const engine::RefRemap& remap) override;

private:
    void Kickback();
    engine::Routine KickbackRoutine();
    engine::Vector2 AnchoredPosition() const;
    void SetAnchoredPosition(engine::Vector2 p);

    bool paintGunEquipped = false;
    struct Runtime {
        std::optional<KeyboardColorSelector> kcs;
        engine::RoutineHandle kickbackRoutine, kickbackSubroutine, equipRoutine;
    };
    engine::ResetOnCopy<Runtime> runtime;
};

}  // namespace game
