// DrawingSystem's paint bucket and shape fill: bucket entry points on the CPU pixels of
// the current texture, and the conversion of a shape-fill outline into the fill mesh that
// the stroke bake paints. Depends on the stroke engine's state and DrawingUtil.
#include "game/painting/drawing_system.h"

namespace game {

void DrawingSystem::TryPaintBucketFill() {}

engine::Routine DrawingSystem::WaitAndFill(engine::Vector3 canvasLocation) {
    (void)canvasLocation;
    co_return;
}

void DrawingSystem::PaintBucketFill(engine::Vector3 canvasLocation) { (void)canvasLocation; }

void DrawingSystem::ConvertPathDotsToMesh() { pathDots.clear(); }

}  // namespace game
