// Puts the working lift on the entrance hall's visitors' lift car: the component that
// rides a first-time player up from the bottom of the shaft into the hall, and the hum it
// plays on the way. Later loads of the scene (and runs told to skip the ride) find the car
// up, closing the floor under the start. The car and its shaft are the hall's
// architecture; this only moves them.
// Depends on the intro elevator, the elevator sound and the sound library; nothing of the
// galleries or the player.
#pragma once

#include "engine/core/transform.h"

namespace game {

class IntroElevator;

struct IntroElevatorRide {
    static constexpr float MOVE_TIME = 6;  // seconds from the bottom of the shaft to the hall
};

// `car` stands up (its local position is where the ride ends); `depth` is how far below
// that the ride starts. The car is sent down at once when the ride is still to come.
IntroElevator* BuildIntroElevator(engine::Transform& car, float depth);

}  // namespace game
