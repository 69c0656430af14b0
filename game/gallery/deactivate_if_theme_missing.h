// DeactivateIfThemeMissing: hides its object (the way to this week's gallery) once the
// theme list is known and no theme runs this week. While the list is not there (it may
// never come) the object stays as it is. Depends on the theme state only.
#pragma once

#include "engine/core/component.h"
#include "engine/core/routine.h"

namespace game {

class DeactivateIfThemeMissing : public engine::Clonable<DeactivateIfThemeMissing> {
public:
    void Start() override;

private:
    engine::Routine HideWhenNoTheme();
};

}  // namespace game
