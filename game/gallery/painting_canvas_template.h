// PaintingCanvasTemplate: builds the gallery canvas object that galleries hang and scenes
// put elsewhere: the painting surface (one unit square in its own space, on the
// "PaintingCanvas" layer, with a collider so that both the player's targeting and the
// painting pointer find it; other canvas kinds build theirs with BuildSurface), the frame
// behind it with its four status sprites, the paint-me and fix-this signs, the barrier,
// the rank text above, the painters' plaque below, the dissolve material and the distance
// culling (left off until the images are in). A new canvas shows a blank white
// 512 x 512 texture and is Blank; it becomes usable once it has moved into place.
// Depends on the gallery canvas, the frame's culling, the Localizer and the engine's
// sprites, physics and interface objects; nothing of the scenes or the painting mode.
#pragma once

#include <string>

#include "engine/core/transform.h"
#include "engine/math/color.h"
#include "game/gallery/gallery_painting_canvas.h"

namespace game {

class PaintingCanvasTemplate {
public:
    // World units across the painting surface (the sprite is one unit; the surface is
    // scaled to this).
    static constexpr float SIZE = 1.6f;
    // The frame's border around the surface, in world units.
    static constexpr float FRAME_BORDER = 0.08f;
    static constexpr const char* CANVAS_LAYER = "PaintingCanvas";

    // Makes the canvas as a child of `mount` at its local origin (so MoveIntoPosition
    // leaves it where it is); the surface faces -forward of the mount, its forward axis
    // pointing into the wall or easel behind it.
    static GalleryPaintingCanvas* Build(engine::Transform& mount, const std::string& name);

    // The painting surface of any canvas kind under `parent`: SIZE across on the canvas
    // layer, with the collider that targeting and the painting pointer find; sets the
    // canvas's `canvasT` and `canvasSpriteRenderer`.
    static engine::SpriteRenderer* BuildSurface(engine::Transform& parent, PaintingCanvas& canvas);

    // A new blank canvas texture: 512 x 512, white, readable.
    static engine::Texture2DPtr BlankTexture();
    // A sprite of one colour (the frames).
    static std::shared_ptr<engine::Sprite> SolidSprite(engine::Color color);
};

}  // namespace game
