// Pixel transfers without cameras: block uploads change only their block, asynchronous
// read-back returns what a blocking read does (as of when it started), and GPU copies
// hold what the source showed when they were made.
#include "tests/support/render_fixture.h"

#include <chrono>
#include <thread>

#include "engine/core/log.h"
#include "engine/render/async_readback.h"
#include "engine/render/draw_list.h"
#include "engine/render/gpu_device.h"
#include "engine/render/render_texture.h"
#include "engine/render/texture_transfer.h"

using namespace engine;
using rendertest::RenderTest;

namespace {

constexpr Color32 RED{255, 0, 0, 255}, GREEN{0, 255, 0, 255}, BLUE{0, 0, 255, 255};

// Draws `texture` over all of `target`, as it is on the GPU now.
void Show(const Texture& texture, RenderTexture& target) {
    DrawList list;
    list.SetBlend(DrawBlend::Replace);
    list.SetSpace(DrawSpace::Normalized);
    list.AddRect(Rect(0, 0, 1, 1), {255, 255, 255, 255}, &texture);
    list.Submit(target);
}

bool Inside(int x, int y, RectInt r) { return x >= r.x && y >= r.y && x < r.xMax() && y < r.yMax(); }

// A pattern with a different colour in every pixel, so misplaced rows show.
void DrawPattern(RenderTexture& rt) {
    DrawList list;
    list.SetBlend(DrawBlend::Replace);
    for (int y = 0; y < rt.height(); y += 4)
        for (int x = 0; x < rt.width(); x += 4)
            list.AddRect(Rect(float(x), float(y), 4, 4), Color32(uint8_t(x * 4), uint8_t(y * 4), uint8_t(x + y), 255));
    list.Submit(rt, Color(0, 0, 0, 1));
}

}  // namespace

TEST_F(RenderTest, ApplyRectUploadsOnlyItsBlock) {
    auto tex = rendertest::Solid(16, 16, RED);
    tex->filterMode = FilterMode::Point;
    auto rt = RenderTexture::Create(16, 16, 0);
    Show(*tex, *rt);  // the first upload sends everything

    // Every CPU pixel turns green, but only two blocks are applied.
    tex->Fill(GREEN);
    const RectInt a{2, 3, 5, 4}, b{9, 10, 3, 2};
    tex->ApplyRect(a);
    tex->ApplyRect(b);
    tex->ApplyRect({40, 40, 4, 4});  // outside the texture: ignored
    GpuDevice* device = GpuDevice::Current();
    const int uploadsBefore = device->stats.textureUploads;
    Show(*tex, *rt);
    EXPECT_EQ(device->stats.textureUploads, uploadsBefore + 1);
    auto shot = rt->ReadToTexture2D();
    const RectInt bounds{2, 3, 10, 9};  // both blocks together
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            if (Inside(x, y, a) || Inside(x, y, b)) {
                EXPECT_EQ(shot->GetPixel32(x, y), GREEN) << x << "," << y;
            } else if (!Inside(x, y, bounds)) {
                EXPECT_EQ(shot->GetPixel32(x, y), RED) << x << "," << y;
            }
        }

    // A whole Apply after a block sends everything.
    tex->ApplyRect(a);
    tex->Apply();
    Show(*tex, *rt);
    shot = rt->ReadToTexture2D();
    EXPECT_EQ(shot->GetPixel32(0, 0), GREEN);
    EXPECT_EQ(shot->GetPixel32(15, 15), GREEN);
}

TEST_F(RenderTest, UploadRectWritesABlockOfARenderTexture) {
    auto rt = RenderTexture::Create(12, 8, 0);
    DrawList fill;
    fill.Submit(*rt, Color(1, 0, 0, 1));
    std::vector<Color32> block(3 * 2);
    for (size_t i = 0; i < block.size(); ++i) block[i] = Color32(0, uint8_t(40 * i), 255, 255);
    EXPECT_TRUE(UploadRect(*rt, {4, 5, 3, 2}, block));
    auto shot = rt->ReadToTexture2D();
    EXPECT_EQ(shot->GetPixel32(4, 5), Color32(0, 0, 255, 255));
    EXPECT_EQ(shot->GetPixel32(6, 6), Color32(0, 200, 255, 255));  // last pixel of the upper row
    EXPECT_EQ(shot->GetPixel32(3, 5), RED);
    EXPECT_EQ(shot->GetPixel32(4, 7), RED);

    LogCapture log;
    EXPECT_FALSE(UploadRect(*rt, {10, 0, 3, 2}, block));  // past the right edge
    EXPECT_FALSE(UploadRect(*rt, {0, 0, 4, 2}, block));   // too few pixels
    EXPECT_EQ(log.Count(LogLevel::Error), 2u);
}

TEST_F(RenderTest, AsyncReadbackMatchesABlockingReadOfWhenItStarted) {
    auto rt = RenderTexture::Create(64, 48, 0);
    DrawPattern(*rt);
    auto blocking = rt->ReadToTexture2D();

    const RectInt part{8, 4, 20, 30};
    AsyncReadback whole = AsyncReadback::Start(*rt);
    AsyncReadback block = AsyncReadback::Start(*rt, part);
    EXPECT_TRUE(whole.started());
    // Drawing over the texture afterwards must not reach the reads already started.
    DrawList over;
    over.Submit(*rt, Color(1, 1, 1, 1));

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!whole.Poll() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(whole.done()) << "the read never completed";
    auto a = whole.pixels();
    auto b = blocking->GetPixels32();
    ASSERT_EQ(a.size(), b.size());
    EXPECT_TRUE(std::equal(a.begin(), a.end(), b.begin()));

    block.Wait();  // the blocking fallback
    ASSERT_TRUE(block.done());
    EXPECT_EQ(block.block(), part);
    ASSERT_EQ(block.pixels().size(), size_t(20 * 30));
    for (int y = 0; y < part.height; ++y)
        for (int x = 0; x < part.width; ++x)
            ASSERT_EQ(block.pixels()[y * part.width + x], blocking->GetPixel32(part.x + x, part.y + y)) << x << "," << y;
    auto tex = block.ToTexture2D();
    EXPECT_EQ(tex->width(), 20);
    EXPECT_EQ(tex->GetPixel32(0, 0), blocking->GetPixel32(8, 4));

    // A block reaching past the edge is clipped to the texture; an abandoned read frees itself.
    AsyncReadback edge = AsyncReadback::Start(*rt, RectInt{60, 40, 10, 10});
    EXPECT_EQ(edge.block(), (RectInt{60, 40, 4, 8}));
    { AsyncReadback dropped = AsyncReadback::Start(*rt); }
    AsyncReadback moved = std::move(edge);
    moved.Wait();
    EXPECT_EQ(moved.pixels()[0], Color32(255, 255, 255, 255));
    EXPECT_FALSE(edge.started());
}

TEST_F(RenderTest, GpuCopiesKeepWhatTheSourceShowed) {
    auto rt = RenderTexture::Create(32, 32, 0);
    DrawPattern(*rt);
    auto expected = rt->ReadToTexture2D();
    auto copy = CopyToNewTexture(*rt);
    auto undo = RenderTexture::Create(32, 32, 0);
    CopyRenderTexture(*rt, *undo);
    EXPECT_EQ(copy->width(), 32);
    EXPECT_EQ(copy->height(), 32);
    EXPECT_FALSE(copy->isReadable());  // no CPU copy was made

    DrawList over;
    over.Submit(*rt, Color(0, 0, 1, 1));
    auto check = RenderTexture::Create(32, 32, 0);
    copy->filterMode = FilterMode::Point;
    Show(*copy, *check);
    auto fromCopy = check->ReadToTexture2D();
    auto fromUndo = undo->ReadToTexture2D();
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            ASSERT_EQ(fromCopy->GetPixel32(x, y), expected->GetPixel32(x, y)) << x << "," << y;
            ASSERT_EQ(fromUndo->GetPixel32(x, y), expected->GetPixel32(x, y)) << x << "," << y;
        }
    EXPECT_EQ(rt->ReadToTexture2D()->GetPixel32(5, 5), BLUE);
}

// A browser may take the context away while its page is hidden and give it back empty.
// What was kept on the CPU before comes back on the new device: render textures as they
// were, GPU copies as readable textures; a render texture drawn into after the keep has
// nothing stale to come back with.
TEST_F(RenderTest, AContextGivenBackEmptyShowsWhatWasKept) {
    auto rt = RenderTexture::Create(32, 32, 0);
    DrawPattern(*rt);
    auto expected = rt->ReadToTexture2D();
    auto copy = CopyToNewTexture(*rt);
    copy->filterMode = FilterMode::Point;
    auto later = RenderTexture::Create(8, 8, 0);
    DrawList red;
    red.Submit(*later, Color(1, 0, 0, 1));

    graphics->KeepGpuContentsOnCpu();
    ASSERT_TRUE(copy->isReadable());
    auto kept = copy->GetPixels32();
    auto want = expected->GetPixels32();
    ASSERT_EQ(kept.size(), want.size());
    EXPECT_TRUE(std::equal(kept.begin(), kept.end(), want.begin())) << "the CPU copy is what the GPU held";
    DrawList blue;
    blue.Submit(*later, Color(0, 0, 1, 1));

    GpuDevice* before = GpuDevice::Current();
    const uint64_t generation = before->generation();
    ASSERT_TRUE(graphics->RestoreAfterContextLoss());
    ASSERT_NE(GpuDevice::Current(), nullptr);
    EXPECT_NE(GpuDevice::Current()->generation(), generation);

    auto back = rt->ReadToTexture2D();
    auto check = RenderTexture::Create(32, 32, 0);
    Show(*copy, *check);
    auto fromCopy = check->ReadToTexture2D();
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            ASSERT_EQ(back->GetPixel32(x, y), expected->GetPixel32(x, y)) << x << "," << y;
            ASSERT_EQ(fromCopy->GetPixel32(x, y), expected->GetPixel32(x, y)) << x << "," << y;
        }
    EXPECT_EQ(later->ReadToTexture2D()->GetPixel32(3, 3), Color32(0, 0, 0, 0)) << "no stale red after the blue";
}
