// RoomCuller: keeps the main camera from drawing the gallery's rooms that walls hide. It
// gives the camera a visibility test that, before each of its passes, walks the door
// openings from where the camera is (VisibleRooms) over the rooms the spawner has standing,
// and then turns away every box inside rooms out of sight. Only drawing is affected: the
// rooms' objects stay active, solid and updated, and come back the frame they are in
// sight. The world canvases of a room the camera could not see whichever way it turned
// (plaques, signs) are switched off as well, so that they are not laid out and checked for
// changes every frame, and back on as soon as the room could be seen; only canvases wholly
// inside their room's cell and under its walls, and only while the culled camera is the
// first to draw (the interface is laid out once a frame, in the first pass). Other
// cameras (render textures, other scenes) draw everything, and so does a scene without a
// gallery.
// Main thread only. Depends on GallerySpawner, VisibleRooms and the engine's camera.
#pragma once

#include <memory>

#include "engine/core/component.h"
#include "engine/core/reset_on_copy.h"
#include "engine/render/camera.h"
#include "game/gallery/gallery_spawner.h"
#include "game/gallery/visible_rooms.h"

namespace game {

class RoomCuller : public engine::Clonable<RoomCuller> {
public:
    // A room counts as standing once it has risen to within this of its place.
    static constexpr float RISEN_TOLERANCE = 0.01f;

    engine::Ref<GallerySpawner> spawner;

    // The rooms the spawner has standing, as a block of cells around them.
    static RoomGrid StandingRooms(const GallerySpawner& spawner);
    // What the camera's last pass could see (all, before any).
    const VisibleRooms& visibleRooms() const;
    // The camera the test is on, if any.
    engine::Camera* attachedCamera() const { return runtime.attached.Get(); }
    // World canvases switched off while their rooms are out of sight.
    int ParkedCanvasCount() const;

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void LateUpdate() override;
    void RemapRefs(const engine::RefRemap& remap) override {
        engine::Component::RemapRefs(remap);
        remap(spawner);
    }

private:
    class Test;
    void Attach(engine::Camera* camera);
    struct Runtime {
        std::shared_ptr<Test> test;
        engine::Ref<engine::Camera> attached;
    };
    engine::ResetOnCopy<Runtime> runtime;
};

}  // namespace game
