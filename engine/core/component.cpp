// Component state shared by every behaviour: enabled flag, routines, shortcuts.
#include "engine/core/component.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"

namespace engine {

// Keeps a component's own state and hands the work to others: the world applies enabling and
// learns which steps are unused, the scheduler runs routines, and the owning object answers for
// transform and tag. Accessors allow for a null owner, which a fresh copy has.
Component::Component(const Component& other) : Object(other), enabledSelf(other.enabledSelf) {}

Component::~Component() {
    Unregister();
}

// An override must not call this base version: that would mark the step as unused, and the world
// would stop calling the override.
void Component::Update() { MarkStepUnused(World::STEP_UPDATE); }
void Component::LateUpdate() { MarkStepUnused(World::STEP_LATE_UPDATE); }
void Component::FixedUpdate() { MarkStepUnused(World::STEP_FIXED_UPDATE); }

void Component::MarkStepUnused(uint8_t step) {
    stepsWithoutOverride |= step;
    World::Get().OnStepUnused(*this, step);
}

Transform* Component::transform() const { return owner ? owner->transform() : nullptr; }

void Component::SetEnabled(bool value) {
    if (enabledSelf == value) return;
    // The flag is not written here; the world receives the change while enabledSelf still holds
    // the old value.
    World::Get().SetEnabled(*this, value);
}

bool Component::isActiveAndEnabled() const {
    return enabledSelf && owner && owner->activeInHierarchy() && !destroying && !owner->IsDestroying() &&
           IsAlive();
}

RoutineHandle Component::StartRoutine(Routine routine) {
    if (!isActiveAndEnabled()) {
        Log::Warning("Routine not started: the component is inactive on " + (owner ? owner->name : std::string("?")));
        return {};
    }
    return RoutineScheduler::Start(*this, std::move(routine));
}

void Component::StopRoutine(RoutineHandle& handle) { handle.Stop(); }

void Component::StopAllRoutines() { RoutineScheduler::StopAll(*this); }

// Static storage lets tag() return a reference that stays valid when there is no owner.
static const std::string EMPTY_TAG;

const std::string& Component::tag() const { return owner ? owner->tag : EMPTY_TAG; }

bool Component::CompareTag(std::string_view t) const { return owner && owner->tag == t; }

}  // namespace engine
