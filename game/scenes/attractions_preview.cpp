// The attractions' preview scenes.
#include "game/scenes/attractions_preview.h"

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/scene_manager.h"
#include "engine/core/time.h"
#include "game/attractions/parkour_sprial_system.h"
#include "game/attractions/spider_horse.h"
#include "game/player/player.h"
#include "game/scenes/architecture.h"
#include "game/scenes/exit_room_builder.h"
#include "game/scenes/horse_builder.h"
#include "game/scenes/parkour_builder.h"
#include "game/scenes/rooms/gallery_rooms.h"
#include "game/scenes/scene_player.h"

namespace game {

using namespace engine;

namespace {

// Registers small scenes that each show one attraction without the rest of the game. A builder
// lays out the set, adds a player and a fade, and where something must happen later adds a helper
// component. Those helpers wait in Update, by frames or seconds, because the player and the spiral
// are not ready while the scene is being built.
constexpr Color ORANGE{1, 0.55f, 0.1f, 1};

// Walks a spider horse's targets forward as a rider holding forward would.
class SpiderWalker : public Clonable<SpiderWalker> {
public:
    Ref<SpiderHorse> horse;
    float seconds = 4;
    void Update() override {
        // The time runs down only while there is a horse, and the walk ends after about four
        // seconds.
        if (!horse || (seconds -= Time::deltaTime()) < 0) return;
        if (!horse->hasSetColor) horse->SetPainted(ORANGE);
        // A leg in the middle of a step is left alone, so its target moves only between steps.
        for (auto& leg : horse->legs)
            if (leg && !leg->isAnimating) leg->MoveTargetForward(Time::deltaTime() * SpiderHorse::WALK_SPEED);
    }
    void RemapRefs(const RefRemap& remap) override {
        Component::RemapRefs(remap);
        remap(horse);
    }
};

// Ends the run the moment the player's game over starts.
class GameOverTrigger : public Clonable<GameOverTrigger> {
public:
    int frames = 10;
    void Update() override {
        // True on exactly one update, the tenth; after that the count is negative and the trigger
        // stays quiet.
        if (--frames != 0) return;
        if (Player* p = Player::instance.Get()) p->GameOver();
    }
};

// Puts the player at a spot once the scene has built itself (the spiral takes a frame a block).
class PlaceLater : public Clonable<PlaceLater> {
public:
    Vector3 position;
    float yaw = 0;
    // The countdown works as in GameOverTrigger. A spiral that needs more frames than this to
    // reach the chosen spot needs a higher value.
    int frames = 60;
    void Update() override {
        if (--frames != 0) return;
        if (Player* p = Player::instance.Get()) {
            p->t->SetPositionAndRotation(position, Quaternion::AngleAxis(yaw, Vector3::Up()));
            if (p->firstPersonController) p->firstPersonController->ResetCameraRotation();
        }
    }
};

void PlacePlayerLater(Scene scene, Vector3 position, float yaw) {
    auto* place = GameObject::Create("Place Player", scene)->AddComponent<PlaceLater>();
    place->position = position;
    place->yaw = yaw;
}

// Centred at -0.25 with a thickness of 0.5, so the walking surface lies at y = 0.
void Floor(Scene scene) { ArchBlock(scene, "Floor", {0, -0.25f, 0}, {40, 0.5f, 40}); }

void BuildSpiderWall(Scene scene) {
    Floor(scene);
    ArchBlock(scene, "Wall", {0, 4, 4}, {12, 8, 0.5f});
    Transform* root = GameObject::Create("Horses", scene)->transform();
    SpiderHorse* horse = BuildSpiderHorse(*root, {0, 0, 0.5f}, 0);
    auto* walker = GameObject::Create("Walker", scene)->AddComponent<SpiderWalker>();
    walker->horse = Ref<SpiderHorse>(horse);
    ScenePlayer made = BuildScenePlayer(scene, {-6.5f, 0.05f, -5.5f}, 45);
    (void)made;
    BuildSceneFade(scene);
}

// The parkour room standing alone at the origin, its climb (and the exit room) built.
void ParkourRoom(Scene scene) {
    GalleryRoomTemplates templates = BuildGalleryRoomTemplates(scene);
    // The climb is added to the template first, so that the copy made from it below contains it.
    BuildParkourClimb(*templates.parkour->transform());
    GalleryChunk* room = Object::Instantiate(*templates.parkour);
    room->gameObject()->SetActive(true);
}

// The top of step `i` of the spiral.
Vector3 StepTop(int i) {
    // Turned by 180 degrees, so step 0 has sine 0 and cosine -1 and lies at (0, 0.5,
    // -STEP_RADIUS).
    const float a = (static_cast<float>(i) * ParkourSprialSystem::ANGLE_PER_CUBE + 180) * 3.14159265f / 180;
    const float r = ParkourSprialSystem::STEP_RADIUS;
    return {r * std::sin(a), static_cast<float>(i) * ParkourSprialSystem::HEIGHT_PER_CUBE + 0.5f, r * std::cos(a)};
}

void BuildParkour(Scene scene) {
    ParkourRoom(scene);
    BuildScenePlayer(scene, {0, 0.05f, -10}, 0);
    // The player waits on the room's floor and is then set 0.05 above step 1, just clear of its
    // top.
    PlacePlayerLater(scene, StepTop(1) + Vector3{0, 0.05f, 0}, 10);
    BuildSceneFade(scene);
}

void BuildExitRoomView(Scene scene) {
    ParkourRoom(scene);
    BuildScenePlayer(scene, {0, 0.05f, -10}, 0);
    PlacePlayerLater(scene, {0, 40.6f, -3.2f}, 10);
    BuildSceneFade(scene);
}

void BuildGameOver(Scene scene) {
    Floor(scene);
    ArchBlock(scene, "Wall", {0, 2.5f, 6}, {12, 5, 0.5f});
    BuildScenePlayer(scene, {0, 0.05f, 0}, 0);
    BuildGameOverScreen(scene);
    // The trigger looks the player up when it fires and does nothing if there is none.
    GameObject::Create("Trigger", scene)->AddComponent<GameOverTrigger>();
    BuildSceneFade(scene);
}

}  // namespace

// Each name is the key a scene is loaded by, so renaming one breaks whoever asks for it.
void RegisterAttractionsPreviewScenes() {
    SceneManager::RegisterScene("AttractionsPreview-SpiderWall", BuildSpiderWall);
    SceneManager::RegisterScene("AttractionsPreview-Parkour", BuildParkour);
    SceneManager::RegisterScene("AttractionsPreview-ExitRoom", BuildExitRoomView);
    SceneManager::RegisterScene("AttractionsPreview-GameOver", BuildGameOver);
}

}  // namespace game
