// A mesh culled by chunks (scattered decals in one mesh) draws only the runs of triangles
// in view, and the picture is the one the whole mesh draws: same pieces, same overlaps.
// The chunks' bounds are a cache of the mesh, so they must follow its every change.
// Depends on the render fixture only.
#include "tests/support/render_fixture.h"

#include "engine/render/mesh.h"
#include "engine/render/renderer.h"

using namespace engine;
using rendertest::RenderTest;

namespace {

constexpr int QUADS = 40;

// QUADS see-through squares in a row along x (one unit apart, overlapping their
// neighbours by half), the i-th shifted by `shift` when its index is in [from, to).
void FillRow(Mesh& mesh, float shift = 0, int from = 0, int to = 0) {
    std::vector<Vector3> pos;
    std::vector<Color32> colors;
    std::vector<uint32_t> tri;
    for (int i = 0; i < QUADS; ++i) {
        const float x = static_cast<float>(i) * 0.75f + (i >= from && i < to ? shift : 0.0f);
        const uint32_t b = static_cast<uint32_t>(pos.size());
        pos.insert(pos.end(), {{x - 0.5f, -0.5f, 0}, {x - 0.5f, 0.5f, 0}, {x + 0.5f, 0.5f, 0}, {x + 0.5f, -0.5f, 0}});
        const Color32 c(static_cast<uint8_t>(i * 6), static_cast<uint8_t>(255 - i * 6), i % 2 ? 255 : 0, 160);
        colors.insert(colors.end(), {c, c, c, c});
        tri.insert(tri.end(), {b, b + 1, b + 2, b + 2, b + 3, b});
    }
    mesh.SetVertices(std::move(pos));
    mesh.SetColors(std::move(colors));
    mesh.SetTriangles(std::move(tri));
}

int Differing(const Texture2D& a, const Texture2D& b) {
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) n += a.GetPixel32(x, y) != b.GetPixel32(x, y);
    return n;
}

class ChunkCullingTest : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        mesh = Mesh::Create();
        FillRow(*mesh);
        GameObject* go = GameObject::Create("Decals");
        go->AddComponent<MeshFilter>()->mesh = mesh;
        renderer = go->AddComponent<MeshRenderer>();
        renderer->SetSharedMaterial(Material::Create("Unlit/Transparent"));
        // The view covers x in about -2.7..2.7: the first few squares of the row.
        MakeOrthoCamera({0, 0, -5}, 2, Color::White());
        DrawFrame();  // what an earlier test left to go at the end of a frame is gone
    }
    // Triangles of the decals in the frame drawn now (whatever else the shared render
    // system draws is taken off).
    int DecalTriangles() {
        renderer->SetEnabled(false);
        DrawFrame();
        const int others = graphics->lastFrameStats().triangles;
        renderer->SetEnabled(true);
        DrawFrame();
        return graphics->lastFrameStats().triangles - others;
    }
    // The frame drawn in chunks of `triangles`, then whole; both must show the same.
    std::shared_ptr<Texture2D> DrawChunkedAndCompare(int triangles, int* chunkedTriangles) {
        mesh->SetCullingChunk(triangles);
        *chunkedTriangles = DecalTriangles();
        auto chunked = DrawFrame();
        mesh->SetCullingChunk(0);
        auto whole = DrawFrame();
        EXPECT_EQ(Differing(*chunked, *whole), 0) << "chunks of " << triangles << " triangles";
        return chunked;
    }
    std::shared_ptr<Mesh> mesh;
    MeshRenderer* renderer = nullptr;
};

}  // namespace

TEST_F(ChunkCullingTest, OnlyChunksInViewAreDrawnAndThePictureIsTheWholeMeshs) {
    struct Case {
        int chunkTriangles;
        int maxDrawn;  // triangles
    };
    // Chunks of one square, of four, of a size that leaves a short last chunk, and one
    // chunk bigger than the mesh (drawn whole).
    for (const Case c : {Case{2, 2 * 6}, Case{8, 8 * 2}, Case{14, 14}, Case{1000, 2 * QUADS}}) {
        int drawn = 0;
        DrawChunkedAndCompare(c.chunkTriangles, &drawn);
        EXPECT_GT(drawn, 0) << c.chunkTriangles;
        EXPECT_LE(drawn, c.maxDrawn) << c.chunkTriangles;
    }
}

TEST_F(ChunkCullingTest, ChunkBoundsFollowTheMeshWhenItChanges) {
    int drawn = 0;
    DrawChunkedAndCompare(4, &drawn);
    mesh->SetCullingChunk(4);
    const size_t chunksBefore = mesh->chunkBounds().size();
    // Squares far out of view move into it: their chunks must now be drawn.
    FillRow(*mesh, -24.0f, 30, 36);
    int afterMove = 0;
    DrawChunkedAndCompare(4, &afterMove);
    EXPECT_GT(afterMove, drawn);
    // Fewer triangles: fewer chunks, none past the end of the index list.
    mesh->SetCullingChunk(4);
    std::vector<uint32_t> shorter(mesh->triangles().begin(), mesh->triangles().begin() + 6 * 9);
    mesh->SetTriangles(std::move(shorter));
    EXPECT_LT(mesh->chunkBounds().size(), chunksBefore);
    int afterCut = 0;
    DrawChunkedAndCompare(4, &afterCut);
    EXPECT_GT(afterCut, 0);
}

TEST_F(ChunkCullingTest, AMeshMovedOutOfViewDrawsNothingAndBackInDrawsAgain) {
    mesh->SetCullingChunk(4);
    renderer->transform()->SetPosition({0, 10, 0});
    EXPECT_EQ(DecalTriangles(), 0);
    // The chunk bounds are in the mesh's space: the object's pose applies to them.
    renderer->transform()->SetPosition({-20, 0, 0});
    int drawn = 0;
    DrawChunkedAndCompare(4, &drawn);
    EXPECT_GT(drawn, 0);
    EXPECT_LT(drawn, 2 * QUADS);
}

TEST_F(ChunkCullingTest, BadIndicesFallBackToTheWholeMesh) {
    // An index past the vertices drops its triangle on upload, so ranges of the mesh's
    // own list no longer line up with what was uploaded.
    std::vector<uint32_t> tri = mesh->triangles();
    tri[3] = 100000;
    mesh->SetTriangles(std::move(tri));
    int drawn = 0;
    DrawChunkedAndCompare(4, &drawn);
    EXPECT_EQ(drawn, 2 * QUADS - 1);
}
