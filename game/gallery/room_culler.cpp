// RoomCuller: the camera's test over the spawner's rooms.
#include "game/gallery/room_culler.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"

namespace game {

using namespace engine;

class RoomCuller::Test : public VisibilityTest {
public:
    Ref<GallerySpawner> spawner;
    VisibleRooms rooms;

    void BeginPass(const Camera& camera) override {
        GallerySpawner* s = spawner.Get();
        if (!s || camera.orthographic) {
            rooms.SetAllVisible();
            return;
        }
        const Transform* t = camera.transform();
        const VisibleRooms::View view =
            VisibleRooms::ViewOf(t->position(), t->forward(), t->up(), t->right(), camera.fieldOfView, camera.aspect(),
                                 camera.nearClipPlane, camera.farClipPlane);
        rooms.Compute(view, StandingRooms(*s));
    }
    bool MayBeVisible(const Bounds& worldBounds) const override { return rooms.MayBeVisible(worldBounds); }
};

RoomGrid RoomCuller::StandingRooms(const GallerySpawner& spawner) {
    std::vector<ChunkIndex> standing;
    standing.reserve(spawner.ChunkList().size());
    for (const Ref<GalleryChunk>& ref : spawner.ChunkList()) {
        const GalleryChunk* room = ref.Get();
        if (!room || !room->gameObject()->activeInHierarchy() || !room->t) continue;
        const Vector3 at = room->t->position(), place = GallerySpawner::IndexToPosition(room->chunkIndex);
        // A room still rising has walls too low to hide anything behind them.
        if (std::fabs(at.y - place.y) > RISEN_TOLERANCE || std::fabs(at.x - place.x) > RISEN_TOLERANCE ||
            std::fabs(at.z - place.z) > RISEN_TOLERANCE)
            continue;
        standing.push_back(room->chunkIndex);
    }
    if (standing.empty()) return {};
    ChunkIndex lo{std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::max()};
    ChunkIndex hi{std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::min()};
    for (ChunkIndex c : standing) {
        lo = {std::min(lo.x, c.x), std::min(lo.y, c.y)};
        hi = {std::max(hi.x, c.x), std::max(hi.y, c.y)};
    }
    RoomGrid grid(lo, hi.x - lo.x + 1, hi.y - lo.y + 1);
    for (ChunkIndex c : standing) grid.SetStanding(c);
    return grid;
}

const VisibleRooms& RoomCuller::visibleRooms() const {
    static const VisibleRooms everything;
    return runtime.test ? runtime.test->rooms : everything;
}

void RoomCuller::Attach(Camera* camera) {
    Camera* old = runtime.attached.Get();
    if (old == camera) return;
    if (old && old->visibilityTest == runtime.test) old->visibilityTest.reset();
    runtime.attached = Ref<Camera>(camera);
    if (!camera) return;
    if (!runtime.test) runtime.test = std::make_shared<Test>();
    runtime.test->spawner = spawner;
    runtime.test->rooms.SetAllVisible();
    camera->visibilityTest = runtime.test;
}

void RoomCuller::OnEnable() { Attach(Camera::main()); }

void RoomCuller::OnDisable() { Attach(nullptr); }

// Late, so that a camera made main during the frame is the one culled when it draws.
void RoomCuller::LateUpdate() {
    if (runtime.test) runtime.test->spawner = spawner;
    Attach(Camera::main());
}

}  // namespace game
