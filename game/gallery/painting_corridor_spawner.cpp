// The shared steps of the painting corridors.
#include "game/gallery/painting_corridor_spawner.h"

#include <algorithm>

#include "engine/core/object.h"
#include "game/gallery/special_gallery_feed.h"
#include "game/net/login_manager.h"
#include "game/player/player.h"
#include "game/settings/localizer.h"
#include "game/settings/text_field_localizer.h"

namespace game {

namespace {
// Hangs a logged-in player's paintings along a corridor that grows one room at a time. Start
// launches a routine that waits for the player's record, copies the paintings into the concrete
// corridor's list and fills the first room. After that, Update follows the player's position and
// has EnsureChunks build the room ahead. Both paths go through SpawnCanvases, which advances the
// shared currentPaintingIndex, so each room resumes where the one before it stopped.
constexpr const char* LOG_IN_KEY = "log_in_to_see_paintings";
}

// The record is tested as well as the login, because HangWhenReady dereferences it as soon as this
// turns true.
bool PaintingCorridorSpawner::Ready() { return LoginManager::IsLoggedIn() && LoginManager::HasUserData(); }

std::vector<GalleryPaintingCanvas*> PaintingCorridorSpawner::Canvases() {
    auto& list = runtime.canvases;
    // Dead handles leave the stored list first, so each Get below yields a live pointer; the
    // caller's plain pointers last only as long as those canvases.
    list.erase(std::remove_if(list.begin(), list.end(), [](const auto& c) { return !c; }), list.end());
    std::vector<GalleryPaintingCanvas*> live;
    live.reserve(list.size());
    for (const auto& c : list) live.push_back(c.Get());
    return live;
}

void PaintingCorridorSpawner::Start() { (void)StartRoutine(HangWhenReady()); }

engine::Routine PaintingCorridorSpawner::HangWhenReady() {
    if (MyPaintingsChunk* room = firstRoom.Get())
        firstRoomOffset = (room->t ? room->t.Get() : room->transform())->position();
    if (!Ready()) ShowSign(LOG_IN_KEY);
    while (!Ready()) co_await engine::NextFrame{};

    std::vector<Record>& data = PaintingData();
    data.clear();
    for (const protocol::FileData& piece : PiecesOf(*LoginManager::UserRecord()))
        data.push_back(std::make_shared<protocol::FileData>(piece));
    currentPaintingIndex = 0;
    // Opens the gate in Update, for an empty list too: EnsureChunks then stops at once, since 0 >=
    // 0.
    runtime.paintingsKnown = true;
    if (data.empty()) ShowSign(NothingHereKey());
    else ShowSign(nullptr);
    if (MyPaintingsChunk* room = firstRoom.Get()) SpawnCanvases(room->canvasSpawnLocations);
}

void PaintingCorridorSpawner::ShowSign(const char* key) {
    engine::TextLabel* label = emptySignText.Get();
    if (label && key) {
        // A sign that follows the language (and its font) is told the key; a bare label
        // gets the text of the language now.
        if (auto* localizer = label->GetComponent<TextFieldLocalizer>()) {
            localizer->locKey = key;
            localizer->Refresh();
        } else {
            label->SetText(Localizer::GetText(key));
        }
    }
    // Runs even without a label; a null key hides the sign and leaves its old text alone.
    if (engine::GameObject* sign = emptySign.Get()) sign->SetActive(key != nullptr);
}

void PaintingCorridorSpawner::Update() {
    Player* player = Player::instance.Get();
    if (!player) return;
    const engine::Transform* body = player->t ? player->t.Get() : player->transform();
    const int32_t index = PosIndexOf(body->position());
    if (index < 0) return;
    if (Ready() && runtime.paintingsKnown) EnsureChunks(index);
    ReturnIfGonePastLastRoom(index, lastChunkIndex);
}

void PaintingCorridorSpawner::EnsureChunks(int32_t posIndex) {
    const int32_t next = posIndex + 1;
    // Tested before building, so no room goes up without a painting for it. With 10 paintings and
    // 4 mounts a room, the first room takes 0 to 3, the next 4 to 7, the third 8 and 9; the index
    // is then 10 and building ends.
    if (currentPaintingIndex >= static_cast<int32_t>(PaintingData().size())) return;
    if (!RoomArray<MyPaintingsChunk>::InRange(next) || !chunks.IsEmpty(next)) return;
    MyPaintingsChunk* roomTemplate = myPaintingsChunkTemplate.Get();
    if (!roomTemplate) return;

    MyPaintingsChunk* room = engine::Object::Instantiate(*roomTemplate);
    if (!room) return;
    room->gameObject()->SetActive(true);
    engine::Transform* root = room->t ? room->t.Get() : room->transform();
    root->SetRotation(engine::Quaternion::Euler({0, RoomYawDegrees(), 0}));
    room->MoveToPosition(RoomPosition(next));
    chunks.Set(next, room);
    SpawnCanvases(room->canvasSpawnLocations);
    lastChunkIndex = next;
}

void PaintingCorridorSpawner::SpawnCanvases(const std::vector<engine::Ref<engine::Transform>>& canvasSpawnLocations) {
    std::vector<Record>& data = PaintingData();
    for (const auto& mount : canvasSpawnLocations) {
        if (currentPaintingIndex >= static_cast<int32_t>(data.size())) return;
        engine::Transform* parent = mount.Get();
        if (!parent) continue;
        // The index moves on before the canvas is made, so a null canvas still uses up its record,
        // while a missing mount uses none.
        Record record = data[static_cast<size_t>(currentPaintingIndex++)];
        GalleryPaintingCanvas* canvas = SpecialGalleryFeed::CreateCanvasForData(record, *parent, Status(), 0, true);
        if (canvas) runtime.canvases.emplace_back(canvas);
    }
}

engine::Vector3 PaintingCorridorSpawner::ReturnPosition() const {
    engine::Vector3 p = firstRoomOffset;
    // The room's present position wins; the one recorded by HangWhenReady serves only when the
    // room is gone.
    if (MyPaintingsChunk* room = firstRoom.Get()) p = (room->t ? room->t.Get() : room->transform())->position();
    return p + engine::Vector3{0, RETURN_HEIGHT, 0};
}

}  // namespace game
