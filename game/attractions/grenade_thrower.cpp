// Throwing grenades from the player's view.
#include "game/attractions/grenade_thrower.h"

#include "engine/core/game_object.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "game/player/input_util.h"
#include "game/settings/audio_manager.h"

namespace game {

// ControlUpdate checks the binding and the interval, then calls Throw, which clones the template
// and hands the clone to Grenade::Execute. Throw does not check the interval itself, so a direct
// call throws at once, though it still delays the next key press.
void GrenadeThrower::RemapRefs(const engine::RefRemap& remap) {
    engine::Component::RemapRefs(remap);
    remap(grenadeTemplate);
    remap(mainT);
}

void GrenadeThrower::Awake() { instance = engine::Ref<GrenadeThrower>(this); }

void GrenadeThrower::OnDestroy() {
    // Clears the slot only if it still holds this thrower; a newer one that took it in Awake
    // stays.
    if (instance.Get() == this) instance.Reset();
}

void GrenadeThrower::ControlUpdate() {
    if (!InputUtil::ThrowGrenade.WasPressed()) return;
    if (engine::Time::time() - lastThrowTime <= MIN_THROW_INTERVAL) return;
    Throw();
}

Grenade* GrenadeThrower::Throw() {
    Grenade* original = grenadeTemplate.Get();
    engine::Transform* aim = mainT.Get();
    if (!original || !aim) return nullptr;
    lastThrowTime = engine::Time::time();
    if (throwSound)
        if (AudioManager* sounds = AudioManager::Instance())
            sounds->PlaySFX(throwSound, 1.0f, engine::Random::Range(0.9f, 1.1f));
    Grenade* grenade = engine::Object::Instantiate(*original, aim->position() + aim->forward(), aim->rotation(),
                                                   static_cast<engine::Transform*>(nullptr));
    if (!grenade) return nullptr;
    // The template is inactive, so the clone is switched on before Execute pushes its body and
    // starts its fuse.
    grenade->gameObject()->SetActive(true);
    grenade->Execute(aim->forward() * THROW_SPEED);
    return grenade;
}

}  // namespace game
