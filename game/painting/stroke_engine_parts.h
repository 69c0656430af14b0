// What a DrawingSystem draws with, made for it: the dab template its pool clones, the
// straight-line object and the shape-fill mesh (children of the object given), the
// 512 x 512 bake target, and the built-in brush tips and fill patterns. The painting mode
// and the timelapse viewer build their stroke engines the same way, so a replay bakes
// what painting baked. Depends on the painting mode and the engine's render types.
#pragma once

#include "engine/core/transform.h"
#include "game/painting/drawing_system.h"

namespace game {

// Call while the system's object is inactive, so its creation step sees the parts.
void BuildStrokeEngineParts(DrawingSystem& ds, engine::Transform* parent);

// A stroke engine of its own on `canvas`, for replaying a stroke log outside a painting
// session; remove its object when done.
DrawingSystem* BuildReplayStrokeEngine(PaintingCanvas& canvas);

}  // namespace game
