// RoomCuller: the camera's test over the spawner's rooms.
#include "game/gallery/room_culler.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/ui/canvas.h"

namespace game {

using namespace engine;

namespace {
// A canvas that draws nothing yet is parked only this far under the walls' tops.
constexpr float UNDRAWN_HEADROOM = 1.5f;
}  // namespace

class RoomCuller::Test : public VisibilityTest {
public:
    Ref<GallerySpawner> spawner;
    VisibleRooms rooms;
    // The camera the culler put the test on (a copy of that camera shares it, and is
    // culled from where it stands, but leaves the canvases alone).
    Ref<Camera> owner;

    void BeginPass(const Camera& camera) override {
        GallerySpawner* s = spawner.Get();
        if (!s || camera.orthographic) {
            rooms.SetAllVisible();
            if (&camera == owner.Get()) UnparkAll();
            return;
        }
        const Transform* t = camera.transform();
        const VisibleRooms::View view =
            VisibleRooms::ViewOf(t->position(), t->forward(), t->up(), t->right(), camera.fieldOfView, camera.aspect(),
                                 camera.nearClipPlane, camera.farClipPlane);
        const RoomGrid grid = StandingRooms(*s);
        rooms.Compute(view, grid);
        if (&camera != owner.Get()) return;
        // Canvases are parked by what the eye could see turned any way: a turn, however
        // quick, never shows a parked canvas, and a few steps change the set only slowly
        // (should something draw the interface before this pass, it still finds what the
        // camera sees).
        VisibleRooms::View allRound = view;
        allRound.edges[0] = {1, 0, 0};
        allRound.edges[1] = {0, 0, 1};
        allRound.edges[2] = {-1, 0, 0};
        allRound.edges[3] = {0, 0, -1};
        around.Compute(allRound, grid);
        const std::vector<Camera*> cameras = Camera::allCameras();
        if (around.AllVisible() || cameras.empty() || cameras.front() != &camera) UnparkAll();
        else ParkHiddenRooms(*s);
    }
    bool MayBeVisible(const Bounds& worldBounds) const override { return rooms.MayBeVisible(worldBounds); }

    // Switches back on every canvas this test switched off.
    void UnparkAll() {
        for (Parked& p : parked) Unpark(p);
    }
    int ParkedCount() const {
        int n = 0;
        for (const Parked& p : parked)
            for (const Ref<Canvas>& c : p.canvases) n += c ? 1 : 0;
        return n;
    }

private:
    struct Parked {
        Ref<GalleryChunk> room;
        ChunkIndex cell;
        bool hidden = false;
        std::vector<Ref<Canvas>> canvases;
    };

    static void Unpark(Parked& p) {
        for (const Ref<Canvas>& c : p.canvases)
            if (Canvas* canvas = c.Get()) canvas->SetEnabled(true);
        p.canvases.clear();
        p.hidden = false;
    }

    void ParkHiddenRooms(const GallerySpawner& s) {
        const auto& list = s.ChunkList();
        // Rooms keep their place in the spawner's list; a room gone leaves its slot to unpark.
        if (parked.size() < list.size()) parked.resize(list.size());
        for (size_t i = 0; i < parked.size(); ++i) {
            Parked& p = parked[i];
            GalleryChunk* room = i < list.size() ? list[i].Get() : nullptr;
            if (p.room.Get() != room) {
                Unpark(p);
                p.room = Ref<GalleryChunk>(room);
                if (room) p.cell = room->chunkIndex;
            }
            const bool hidden = room && !around.CellVisible(p.cell) && !around.MayBeVisible(CellBox(p.cell));
            if (!hidden) {
                if (p.hidden) Unpark(p);
                continue;
            }
            if (p.hidden) continue;
            p.hidden = true;
            for (Canvas* c : room->gameObject()->GetComponentsInChildren<Canvas>(true)) {
                if (!c->enabled() || c->renderMode != RenderMode::WorldSpace || !InsideCell(*c, p.cell)) continue;
                c->SetEnabled(false);
                p.canvases.emplace_back(c);
            }
        }
    }

    // The cell under its walls: out of sight as a whole when the room is.
    static Bounds CellBox(ChunkIndex cell) {
        const Vector3 centre = GallerySpawner::IndexToPosition(cell);
        Bounds b;
        b.SetMinMax(centre + Vector3{-VisibleRooms::HALF_CELL, 0, -VisibleRooms::HALF_CELL},
                    centre + Vector3{VisibleRooms::HALF_CELL, VisibleRooms::WALL_HEIGHT, VisibleRooms::HALF_CELL});
        return b;
    }

    // Whether what the canvas drew last lies in the cell, under the walls' tops. A canvas
    // that drew nothing yet (a blank plaque, a sign never shown) goes by where it stands,
    // well under the tops, for what it will draw once it is given something.
    static bool InsideCell(const Canvas& c, ChunkIndex cell) {
        const Matrix4x4& m = c.transform()->localToWorldMatrix();
        Vector3 lo, hi;
        if (!c.PreparedLocalBox(lo, hi)) {
            const Vector3 at = c.transform()->position();
            return at.y <= VisibleRooms::WALL_HEIGHT - UNDRAWN_HEADROOM && VisibleRooms::CellOf(at.x, at.z) == cell;
        }
        Bounds box(m.MultiplyPoint3x4(lo), {});
        for (int k = 1; k < 8; ++k) box.Encapsulate(m.MultiplyPoint3x4({k & 1 ? hi.x : lo.x, k & 2 ? hi.y : lo.y, k & 4 ? hi.z : lo.z}));
        const Vector3 bmin = box.min(), bmax = box.max();
        return bmax.y <= VisibleRooms::WALL_HEIGHT && VisibleRooms::CellOf(bmin.x, bmin.z) == cell &&
               VisibleRooms::CellOf(bmax.x, bmax.z) == cell;
    }

    VisibleRooms around;  // what the eye sees turning round where it stands
    std::vector<Parked> parked;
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

int RoomCuller::ParkedCanvasCount() const { return runtime.test ? runtime.test->ParkedCount() : 0; }

void RoomCuller::Attach(Camera* camera) {
    Camera* old = runtime.attached.Get();
    if (old == camera && (camera || !runtime.test)) return;
    if (old && old->visibilityTest == runtime.test) old->visibilityTest.reset();
    if (runtime.test) runtime.test->UnparkAll();
    runtime.attached = Ref<Camera>(camera);
    if (!camera) return;
    if (!runtime.test) runtime.test = std::make_shared<Test>();
    runtime.test->spawner = spawner;
    runtime.test->owner = Ref<Camera>(camera);
    runtime.test->rooms.SetAllVisible();
    camera->visibilityTest = runtime.test;
}

void RoomCuller::OnEnable() { Attach(Camera::main()); }

void RoomCuller::OnDisable() { Attach(nullptr); }

void RoomCuller::OnDestroy() { Attach(nullptr); }

// Late, so that a camera made main during the frame is the one culled when it draws.
void RoomCuller::LateUpdate() {
    if (runtime.test) runtime.test->spawner = spawner;
    Attach(Camera::main());
}

}  // namespace game
