// Procedural models and pictures of the paint gun, the grenade and the light diamond.
#include "game/attractions/attraction_models.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace game {

namespace {

using engine::Color;
using engine::Color32;
using engine::Vector2;
using engine::Vector3;

// Builds meshes and textures from arithmetic alone. The diamond and the grenade feed triangles to
// a FacetBuilder, whose Build hands over the finished mesh; the ring fills its own arrays because
// its segments share vertices and carry UVs. Textures come from a Picture, on which shapes are
// laid one over another before Texture converts the pixels. Each call makes its own builder or
// picture, so results share nothing but the constant colours.
constexpr float PI = 3.14159265f;
const Color INK(0.09f, 0.09f, 0.1f, 1);
const Color PAPER(0.92f, 0.92f, 0.92f, 1);
const Color ACCENT(0.97f, 0.55f, 0.16f, 1);

// Flat-shaded triangles: each gets its own three vertices, coloured by how much its
// normal faces a light from above and in front.
struct FacetBuilder {
    std::vector<Vector3> positions;
    std::vector<Vector3> normals;
    std::vector<Color32> colors;
    std::vector<uint32_t> triangles;

    void Add(Vector3 a, Vector3 b, Vector3 c, Color light, Color dark) {
        // The corner order sets the normal's direction, and with it the shade: swapping two
        // corners lights the facet as if seen from behind.
        Vector3 n = Vector3::Cross(b - a, c - a).Normalized();
        const Vector3 sun = Vector3{0.3f, 0.8f, -0.5f}.Normalized();
        // Maps the dot product from -1..1 to 0..1. A facet square to the sun gets `light`, one
        // facing away gets `dark`, and one edge-on (dot 0) gets 0.5, halfway between.
        const float k = std::clamp(0.5f + 0.5f * Vector3::Dot(n, sun), 0.0f, 1.0f);
        const Color32 col = Color32::FromColor(dark + (light - dark) * k);
        // Read before the pushes, so it is the index of this facet's first vertex: the second
        // facet gets base 3 and indices 3, 4, 5.
        const uint32_t base = static_cast<uint32_t>(positions.size());
        for (Vector3 v : {a, b, c}) {
            positions.push_back(v);
            normals.push_back(n);
            colors.push_back(col);
        }
        triangles.insert(triangles.end(), {base, base + 1, base + 2});
    }
    // Gives the arrays away by move, so a builder is good for one mesh.
    engine::MeshPtr Build(const char* name) {
        auto mesh = engine::Mesh::Create();
        mesh->name = name;
        mesh->SetVertices(std::move(positions));
        mesh->SetNormals(std::move(normals));
        mesh->SetColors(std::move(colors));
        mesh->SetTriangles(std::move(triangles));
        mesh->RecalculateBounds();
        return mesh;
    }
};

// Paints shapes given by signed distances (negative inside, in pixels) one over another,
// each with an ink rim OUTLINE pixels wide and a soft outer edge.
class Picture {
public:
    static constexpr float OUTLINE = 6;
    Picture(int w, int h) : width(w), height(h), pixels(static_cast<size_t>(w * h), Color(0, 0, 0, 0)) {}

    void Shape(const std::function<float(float, float)>& sdf, Color fill, float outline = OUTLINE) {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                // Half a pixel is added so that the distance is measured at the pixel's centre.
                const float d = sdf(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f);
                if (d > 1) continue;
                // Coverage falls from 1 at d = -0.5 to 0 at d = 0.5, so a centre 0.25 pixels
                // outside gets 0.25.
                const float cover = std::clamp(0.5f - d, 0.0f, 1.0f);
                // With an outline of 6, d = -4 is ink and d = -8 is fill. With an outline of 0,
                // ink remains only where d is above 0, in the fainter half of the soft edge.
                Color c = d > -outline ? INK : fill;
                Color& p = pixels[static_cast<size_t>(y * width + x)];
                // Over: the new shape on what is there.
                const float a = cover * c.a;
                // Colours are kept multiplied by their alpha while shapes pile up. White at alpha
                // 0.9 on an empty pixel stores 0.9 in all four channels; the same again gives 0.9
                // + 0.9 * 0.1 = 0.99.
                p = Color(c.r * a + p.r * (1 - a), c.g * a + p.g * (1 - a), c.b * a + p.b * (1 - a), a + p.a * (1 - a));
            }
    }
    std::shared_ptr<engine::Texture2D> Texture(const char* name) const {
        auto tex = engine::Texture2D::Create(width, height);
        tex->name = name;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                // Works on a copy, so the picture itself stays premultiplied. Dividing turns a
                // stored 0.9 at alpha 0.9 back into 1; empty pixels skip it, which avoids dividing
                // by zero.
                Color p = pixels[static_cast<size_t>(y * width + x)];
                // Stored straight (not premultiplied).
                if (p.a > 0) p = Color(p.r / p.a, p.g / p.a, p.b / p.a, p.a);
                tex->SetPixel32(x, y, Color32::FromColor(p));
            }
        tex->Apply();
        return tex;
    }

private:
    int width, height;
    std::vector<Color> pixels;
};

float Circle(float x, float y, float cx, float cy, float r) { return std::hypot(x - cx, y - cy) - r; }

// A rounded box centred on (cx, cy), half sizes (hx, hy), turned by `degrees`.
float RoundBox(float x, float y, float cx, float cy, float hx, float hy, float radius, float degrees = 0) {
    // The point is turned backwards instead of the box forwards, so positive degrees tilt the box
    // counter-clockwise with y up.
    const float a = -degrees * PI / 180;
    const float px = (x - cx) * std::cos(a) - (y - cy) * std::sin(a);
    const float py = (x - cx) * std::sin(a) + (y - cy) * std::cos(a);
    // The radius comes off the half sizes here and is subtracted again at the end, so rounding
    // leaves the outer size alone. For hx 62, radius 26 and a point 72 out along the box's x axis,
    // qx is 36 and the distance 36 - 26 = 10.
    const float qx = std::fabs(px) - hx + radius, qy = std::fabs(py) - hy + radius;
    // Outside a corner the hypot measures from the rounding's centre. Where both q values are
    // negative it is zero, and the larger of them gives the depth.
    return std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f)) + std::min(std::max(qx, qy), 0.0f) - radius;
}

}  // namespace

engine::MeshPtr AttractionModels::Diamond(float radius, float height, Color light, Color dark) {
    FacetBuilder b;
    constexpr int SIDES = 6;
    // The girdle lies at y = 0, so the model's origin is there and not at mid-height: 0.35 of the
    // height is above it and 0.65 below.
    const Vector3 top{0, height * 0.35f, 0}, bottom{0, -height * 0.65f, 0};
    const float crown = height * 0.12f;
    for (int i = 0; i < SIDES; ++i) {
        const float a0 = 2 * PI * static_cast<float>(i) / SIDES, a1 = 2 * PI * static_cast<float>(i + 1) / SIDES;
        const Vector3 g0{radius * std::cos(a0), 0, radius * std::sin(a0)};
        const Vector3 g1{radius * std::cos(a1), 0, radius * std::sin(a1)};
        // The ring sits at 0.12 + 0.175 = 0.295 of the height, just under the apex at 0.35, so the
        // table is a shallow cone and not flat.
        const Vector3 c0 = g0 * 0.55f + Vector3{0, crown + top.y * 0.5f, 0};
        const Vector3 c1 = g1 * 0.55f + Vector3{0, crown + top.y * 0.5f, 0};
        // Crown: girdle to a smaller ring, then the table.
        b.Add(g0, c0, c1, light, dark);
        b.Add(g0, c1, g1, light, dark);
        b.Add(c0, top, c1, light, dark);
        // Pavilion down to the point.
        b.Add(g1, bottom, g0, light, dark);
    }
    return b.Build("Light Diamond");
}

engine::MeshPtr AttractionModels::Grenade(float radius, Color band) {
    FacetBuilder b;
    constexpr int RINGS = 8, SEGMENTS = 12;
    auto point = [&](int ring, int seg) {
        // Ring 0 is the bottom pole and ring 8 the top, 22.5 degrees apart.
        const float lat = PI * static_cast<float>(ring) / RINGS - PI / 2;
        const float lon = 2 * PI * static_cast<float>(seg) / SEGMENTS;
        return Vector3{radius * std::cos(lat) * std::cos(lon), radius * std::sin(lat),
                       radius * std::cos(lat) * std::sin(lon)};
    };
    const Color inkLight(0.3f, 0.3f, 0.32f, 1);
    // Scaling takes an opaque band's alpha down to 0.55 too; the added 0.45 brings it back to 1.
    const Color bandDark = band * 0.55f + Color(0, 0, 0, 0.45f);
    for (int r = 0; r < RINGS; ++r)
        for (int s = 0; s < SEGMENTS; ++s) {
            // Rows 3 and 4 meet at the equator, so the band spans 22.5 degrees to either side of
            // it.
            const bool inBand = r == RINGS / 2 - 1 || r == RINGS / 2;
            const Color light = inBand ? band : inkLight, dark = inBand ? bandDark : INK;
            const Vector3 a = point(r, s), bb = point(r, s + 1), c = point(r + 1, s + 1), d = point(r + 1, s);
            // At a pole one edge of the quad shrinks to a point, leaving one of its two triangles
            // without area or a normal. Row 0 therefore skips this one and row 7 the next.
            if (r > 0) b.Add(a, d, bb, light, dark);
            if (r < RINGS - 1) b.Add(bb, d, c, light, dark);
        }
    // The cap: a small box on top.
    const float h = radius * 0.3f, y0 = radius * 0.9f, y1 = y0 + h;
    const Vector3 q[8] = {{-h, y0, -h}, {h, y0, -h}, {h, y0, h}, {-h, y0, h},
                          {-h, y1, -h}, {h, y1, -h}, {h, y1, h}, {-h, y1, h}};
    // Five faces, as the underside is turned into the ball. Each lists its corners in order round
    // the edge, and the loop splits it along the first-to-third diagonal.
    const int faces[5][4] = {{4, 7, 6, 5}, {0, 4, 5, 1}, {1, 5, 6, 2}, {2, 6, 7, 3}, {3, 7, 4, 0}};
    for (const auto& f : faces) {
        b.Add(q[f[0]], q[f[1]], q[f[2]], PAPER, PAPER * 0.6f);
        b.Add(q[f[0]], q[f[2]], q[f[3]], PAPER, PAPER * 0.6f);
    }
    return b.Build("Paint Grenade");
}

engine::MeshPtr AttractionModels::Ring(float inner, int segments) {
    std::vector<Vector3> positions;
    std::vector<engine::Vector2> uvs;
    std::vector<uint32_t> triangles;
    // Runs one step past the last segment so that the seam has two sets of vertices, with u = 0
    // and u = 1. The default 48 segments give 98 vertices. `segments` is a divisor and must be at
    // least 1.
    for (int i = 0; i <= segments; ++i) {
        const float a = 2 * PI * static_cast<float>(i) / static_cast<float>(segments);
        const float c = std::cos(a), s = std::sin(a);
        positions.push_back({c * inner, 0, s * inner});
        positions.push_back({c, 0, s});
        const float u = static_cast<float>(i) / static_cast<float>(segments);
        uvs.push_back({u, 0});
        uvs.push_back({u, 1});
        // The closing pair starts no quad: its k + 2 and k + 3 would point past the end.
        if (i == segments) break;
        const uint32_t k = static_cast<uint32_t>(i) * 2;
        triangles.insert(triangles.end(), {k, k + 1, k + 3, k, k + 3, k + 2});
    }
    auto mesh = engine::Mesh::Create();
    mesh->name = "Shockwave Ring";
    mesh->SetVertices(std::move(positions));
    mesh->SetUVs(std::move(uvs));
    mesh->SetTriangles(std::move(triangles));
    mesh->RecalculateBounds();
    return mesh;
}

std::shared_ptr<engine::Texture2D> AttractionModels::PaintGunTexture() {
    // Parts are painted back to front, each hiding what it overlaps, so their order decides which
    // rims stay visible.
    Picture p(GUN_WIDTH, GUN_HEIGHT);
    const Color shade(0.78f, 0.78f, 0.78f, 1);
    // Grip, held from below the screen's edge.
    p.Shape([](float x, float y) { return RoundBox(x, y, 300, 70, 62, 110, 26, -12); }, shade);
    // Body.
    p.Shape([](float x, float y) { return RoundBox(x, y, 260, 230, 130, 95, 40, 18); }, PAPER);
    // Barrel, tapering towards the middle of the view.
    p.Shape([](float x, float y) { return RoundBox(x, y, 170, 380, 48, 120, 22, 22); }, PAPER);
    // Muzzle ring.
    p.Shape([](float x, float y) { return RoundBox(x, y, MUZZLE_X + 8, MUZZLE_Y - 22, 56, 24, 12, 22); }, shade);
    // Paint tank on top of the body, in the accent colour.
    p.Shape([](float x, float y) { return Circle(x, y, 345, 330, 62); }, ACCENT);
    p.Shape([](float x, float y) { return Circle(x, y, 328, 348, 18); }, Color(1, 0.8f, 0.55f, 1), 0);
    // The colour dot's socket.
    p.Shape([](float x, float y) { return Circle(x, y, DOT_X, DOT_Y, DOT_RADIUS + 8); }, shade);
    return p.Texture("Paint Gun");
}

std::shared_ptr<engine::Texture2D> AttractionModels::SmokeTexture(int size) {
    Picture p(size, size);
    const float s = static_cast<float>(size);
    // Centre x, centre y and radius as fractions of the size: at 160 the first puff is centred on
    // (80, 72) with radius 41.6.
    const float puffs[4][3] = {
        {0.5f, 0.45f, 0.26f}, {0.32f, 0.6f, 0.18f}, {0.68f, 0.62f, 0.17f}, {0.52f, 0.74f, 0.15f}};
    for (const auto& puff : puffs)
        p.Shape([&](float x, float y) { return Circle(x, y, puff[0] * s, puff[1] * s, puff[2] * s); },
                Color(1, 1, 1, 0.9f), 3);
    return p.Texture("Muzzle Smoke");
}

std::shared_ptr<engine::Texture2D> AttractionModels::DotTexture(int size) {
    Picture p(size, size);
    const float s = static_cast<float>(size);
    // The radius stops 2 pixels short of the border so the soft edge is not cut off: at size 96 it
    // is 46, and the edge ends at 46.5 of 48.
    p.Shape([&](float x, float y) { return Circle(x, y, s / 2, s / 2, s / 2 - 2); }, Color(1, 1, 1, 1), 5);
    return p.Texture("Colour Dot");
}

}  // namespace game
