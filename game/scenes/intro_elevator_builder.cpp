// The visitors' lift, made to move.
#include "game/scenes/intro_elevator_builder.h"

#include "engine/audio/audio_source.h"
#include "engine/core/game_object.h"
#include "game/attractions/intro_elevator.h"
#include "game/settings/elevator_sound.h"
#include "game/settings/sound_library.h"

namespace game {

using namespace engine;

IntroElevator* BuildIntroElevator(Transform& car, float depth) {
    const Vector3 up = car.localPosition();
    // Down already when the ride is to come, so the first frame shows the rider in the
    // shaft; up when it is not, so nobody meets an open floor for a frame.
    if (!IntroElevator::alreadyPlayedAnimation) car.SetLocalPosition(up - Vector3{0, depth, 0});

    GameObject* go = GameObject::Create("Intro Elevator", &car);
    go->SetActive(false);
    auto* hum = go->AddComponent<AudioSource>();
    hum->clip = SoundLibrary::Clip("elevator_hum");
    hum->loop = true;
    hum->spatialBlend = 1;  // it rides with the listener
    auto* sound = go->AddComponent<ElevatorSound>();
    sound->elevatorSound = Ref<AudioSource>(hum);
    auto* lift = go->AddComponent<IntroElevator>();
    lift->platformT = Ref<Transform>(&car);
    lift->platformEndPos = up;
    lift->moveTime = IntroElevatorRide::MOVE_TIME;
    lift->elevatorSound = Ref<ElevatorSound>(sound);
    go->SetActive(true);
    return lift;
}

}  // namespace game
