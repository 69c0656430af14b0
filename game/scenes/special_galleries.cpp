// Assembling the special galleries from the anchors the architecture provides.
#include "game/scenes/special_galleries.h"

#include <string>

#include "engine/core/game_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/text_label.h"
#include "engine/ui/ui_factory.h"
#include "engine/ui/ui_style.h"
#include "game/settings/dark_mode_theme.h"
#include "game/settings/text_field_localizer.h"

namespace game {

namespace {

using engine::Ref;
using engine::Transform;

// Reference pixels of the sign, and world units per pixel: a plate 2.4 units wide.
constexpr engine::Vector2 SIGN_SIZE{600, 120};
constexpr float SIGN_SCALE = 0.004f;
constexpr int SIGN_TEXT_SIZE = 40;
constexpr float SIGN_STANDOFF = 0.05f;

// Switches a template off; only its clones take part in the scene.
void HideTemplate(const SpecialRoom& roomTemplate) {
    if (Transform* root = roomTemplate.root.Get()) root->gameObject()->SetActive(false);
}

// A paper plate with one line of ink text, facing out of the wall at `mount`; hidden
// until the corridor has something to say.
struct CorridorSign {
    engine::GameObject* sign = nullptr;
    engine::TextLabel* text = nullptr;
};

CorridorSign BuildCorridorSign(Transform& mount) {
    engine::Canvas* canvas = engine::UIFactory::CreateWorldCanvas("Corridor Sign", SIGN_SIZE, SIGN_SCALE);
    canvas->worldRasterScale = 2;
    Transform* t = canvas->transform();
    t->SetParent(&mount, false);
    // A mounting point looks out of its wall; the sign turns to face the room as a canvas
    // does, and stands a little in front of where the painting would hang.
    t->SetLocalPositionAndRotation({0, 0, SIGN_STANDOFF}, engine::Quaternion::Euler({0, 180, 0}));
    t->SetLocalScale({SIGN_SCALE, SIGN_SCALE, SIGN_SCALE});
    auto* plate = engine::UIFactory::CreatePanel(t, "Plate", {0.5f, 0.5f}, {0, 0}, SIGN_SIZE, engine::UIStyle::PAPER);
    engine::TextLabel* label = engine::UIFactory::CreateText(plate->transform(), "Text", "", {0.5f, 0.5f}, {0, 0},
                                                             SIGN_SIZE - engine::Vector2{32, 16}, SIGN_TEXT_SIZE,
                                                             engine::TextAlignment::MiddleCenter);
    label->color = engine::UIStyle::INK;
    // The corridor sets the key; the text and its font follow the language from then on.
    label->gameObject()->AddComponent<TextFieldLocalizer>(label, "log_in_to_see_paintings");
    DarkModeTheme::Follow(t);
    canvas->gameObject()->SetActive(false);
    return {canvas->gameObject(), label};
}

template <class Spawner>
Spawner* BuildPaintingCorridor(engine::Scene scene, const char* name, const SpecialRoom& firstRoom,
                               const SpecialRoom& roomTemplate, Transform* signMount) {
    auto* spawner = engine::GameObject::Create(name, scene)->template AddComponent<Spawner>();
    if (Transform* root = firstRoom.root.Get())
        spawner->firstRoom = MyPaintingsChunk::Attach(*root->gameObject(), firstRoom.mounts, firstRoom.riseSound.Get());
    if (Transform* root = roomTemplate.root.Get())
        spawner->myPaintingsChunkTemplate =
            MyPaintingsChunk::Attach(*root->gameObject(), roomTemplate.mounts, roomTemplate.riseSound.Get());
    HideTemplate(roomTemplate);
    if (!signMount && !firstRoom.mounts.empty()) signMount = firstRoom.mounts.front().Get();
    if (signMount) {
        CorridorSign sign = BuildCorridorSign(*signMount);
        spawner->emptySign = sign.sign;
        spawner->emptySignText = sign.text;
    }
    return spawner;
}

}  // namespace

MyPaintingsSpawner* BuildMyPaintingsCorridor(engine::Scene scene, const SpecialRoom& firstRoom,
                                             const SpecialRoom& roomTemplate, Transform* signMount) {
    return BuildPaintingCorridor<MyPaintingsSpawner>(scene, "My Paintings Spawner", firstRoom, roomTemplate, signMount);
}

LikedPaintingsSpawner* BuildLikedPaintingsCorridor(engine::Scene scene, const SpecialRoom& firstRoom,
                                                   const SpecialRoom& roomTemplate, Transform* signMount) {
    return BuildPaintingCorridor<LikedPaintingsSpawner>(scene, "Liked Paintings Spawner", firstRoom, roomTemplate,
                                                        signMount);
}

GalleriesOfTheWeekSpawner* BuildGalleriesOfTheWeekCorridor(engine::Scene scene, Transform& firstRoom,
                                                           const SpecialRoom& roomTemplate,
                                                           PastThemePortal& portalTemplate) {
    auto* spawner =
        engine::GameObject::Create("Galleries Of The Week Spawner", scene)->AddComponent<GalleriesOfTheWeekSpawner>();
    spawner->firstRoom = Ref<Transform>(&firstRoom);
    if (Transform* root = roomTemplate.root.Get())
        spawner->gowChunkTemplate =
            GalleriesOfTheWeekChunk::Attach(*root->gameObject(), roomTemplate.mounts, roomTemplate.riseSound.Get());
    HideTemplate(roomTemplate);
    portalTemplate.gameObject()->SetActive(false);
    spawner->pastThemePortalTemplate = Ref<PastThemePortal>(&portalTemplate);
    return spawner;
}

TopRatedSpawner* BuildTopRatedRooms(engine::Scene scene, const SpecialRoom& roomTemplate, Transform& player) {
    auto* spawner = engine::GameObject::Create("Top Rated Spawner", scene)->AddComponent<TopRatedSpawner>();
    if (Transform* root = roomTemplate.root.Get())
        spawner->topRatedChunkTemplate = TopRatedChunk::Attach(*root->gameObject(), roomTemplate.mounts);
    HideTemplate(roomTemplate);
    spawner->player = Ref<Transform>(&player);
    return spawner;
}

HallOfFameManager* BuildHallOfFame(engine::Scene scene, std::vector<Ref<Transform>> mounts) {
    auto* manager = engine::GameObject::Create("Hall Of Fame", scene)->AddComponent<HallOfFameManager>();
    manager->spawnLocations = std::move(mounts);
    return manager;
}

GotWPreviewHallOfFame* BuildGotWPreviewHallOfFame(engine::Scene scene, std::vector<Ref<Transform>> mounts) {
    auto* preview =
        engine::GameObject::Create("Gallery Of The Week Preview", scene)->AddComponent<GotWPreviewHallOfFame>();
    preview->spawnLocations = std::move(mounts);
    return preview;
}

}  // namespace game
