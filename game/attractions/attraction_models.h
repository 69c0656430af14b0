// The attractions' models, made in code: the light diamond (a six-sided bipyramid with
// shaded facets in vertex colours), the paint grenade (a faceted ball with a band and a
// cap), the grenade's shockwave ring, and the paint gun's on-screen picture with its
// muzzle smoke and colour dot. Pure geometry and pixels; nothing of the scene.
#pragma once

#include <memory>

#include "engine/math/color.h"
#include "engine/render/mesh.h"
#include "engine/render/texture.h"

namespace game {

class AttractionModels {
public:
    // A diamond `height` tall (apex up), `radius` wide at its girdle, facets lit from
    // above in shades between `dark` and `light`.
    static engine::MeshPtr Diamond(float radius, float height, engine::Color light, engine::Color dark);
    // A ball of `radius` in ink with a coloured band round its middle and a cap on top.
    static engine::MeshPtr Grenade(float radius, engine::Color band);
    // A flat ring in the xz plane, outer radius 1, inner radius `inner`.
    static engine::MeshPtr Ring(float inner, int segments = 48);

    static constexpr int GUN_WIDTH = 440, GUN_HEIGHT = 540;  // pixels of the gun's picture
    // The gun seen from behind the player's right hand, barrel up and to the left.
    static std::shared_ptr<engine::Texture2D> PaintGunTexture();
    // Where the barrel's mouth is in the gun's picture, in pixels from its lower left.
    static constexpr float MUZZLE_X = 120, MUZZLE_Y = 500;
    // Where the colour dot sits in the gun's picture.
    static constexpr float DOT_X = 250, DOT_Y = 250, DOT_RADIUS = 34;
    // A puff of smoke, white, on transparent.
    static std::shared_ptr<engine::Texture2D> SmokeTexture(int size = 160);
    // A white disc with an ink rim, for the colour dot.
    static std::shared_ptr<engine::Texture2D> DotTexture(int size = 96);
};

}  // namespace game
