// The stroke log end to end on the GPU (headless GL): a painting session is recorded as
// the painting mode runs it, the log goes through its byte form, and replaying it from
// the same starting picture through a fresh session bakes the same picture. Each row of
// the table is one kind of session. The comparison: at most one pixel in a thousand may
// differ by more than 8 levels in a channel. Quantising positions and widths to 1/65535
// of the canvas moves a dab's edge by far less than a pixel, which changes edge pixels by
// a level or two; a later fill that matches colours exactly can turn such a pixel into
// the fill colour or leave it, so a few edge pixels may differ fully.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>

#include "engine/render/material.h"
#include "game/frame/game_shaders.h"
#include "game/painting/stroke_recorder.h"
#include "game/painting/stroke_replayer.h"
#include "tests/game/painting/painting_fixture.h"
#include "tests/support/render_fixture.h"

using engine::Color32;
using paintingtest::PaintingFixture;

namespace {

constexpr int MAX_PIXELS_OVER = 512 * 512 / 1000;

struct Difference {
    int maxChannel = 0;
    int pixelsOver = 0;  // pixels differing by more than the tolerance in some channel
};

Difference Compare(const engine::Texture2D& a, const engine::Texture2D& b, int tolerance) {
    Difference d;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const Color32 p = a.GetPixel32(x, y), q = b.GetPixel32(x, y);
            const int m = std::max({std::abs(p.r - q.r), std::abs(p.g - q.g), std::abs(p.b - q.b), std::abs(p.a - q.a)});
            d.maxChannel = std::max(d.maxChannel, m);
            if (m > tolerance) ++d.pixelsOver;
        }
    return d;
}

class StrokeReplay : public PaintingFixture {
protected:
    void SetUp() override {
        ASSERT_NE(rendertest::SharedGraphics(), nullptr);
        PaintingFixture::SetUp();
        game::RegisterGameShaders();
        engine::GameObject* fillObject = engine::GameObject::Create("Fill Mesh");
        fillObject->AddComponent<engine::MeshFilter>();
        auto* renderer = fillObject->AddComponent<engine::MeshRenderer>();
        renderer->SetSharedMaterial(engine::Material::Create("Custom/ShapeFillMask"));
        drawing->fillMeshFilter = engine::Ref<engine::MeshFilter>(fillObject->GetComponent<engine::MeshFilter>());
        drawing->fillMeshRenderer = engine::Ref<engine::MeshRenderer>(renderer);
    }

    // Starts the session over on `start`, as entering painting mode does.
    void Restart(engine::Texture2DPtr start) {
        drawing->GetUndoSystem().Clear();
        drawing->prevTex = drawing->currentTex = start;
        canvas->SetCanvasTexture(start);
        drawing->GetUndoSystem().AddUndoState(start, false);
    }

    void Line(engine::Vector3 from, engine::Vector3 to) {
        drawing->StartLineAt(from);
        line->SetPosition(1, to);
        drawing->FinishLineMode();
        FinishWrites();
    }

    void ShapeFill(float cx, float cy, float r) {
        drawing->inStrokeFillMode = true;
        bool first = true;
        for (int i = 0; i <= 48; ++i) {
            const double t = 2 * std::numbers::pi * i / 48;
            drawing->DrawAt(OnCanvas(cx + r * float(std::cos(t)), cy + r * float(std::sin(t))), engine::Quaternion::Identity(),
                            first, 1.0f / 60);
            first = false;
        }
        drawing->HandleBrushUp();
        FinishWrites();
    }

    // Replays `log` from `start` at 4x speed, a frame at a time.
    engine::Texture2DPtr Replay(const protocol::StrokeLog& log, engine::Texture2DPtr start) {
        Restart(start);
        game::StrokeReplayer replayer(*drawing, log);
        for (int frame = 0; frame < 20000 && !replayer.Finished(); ++frame) {
            replayer.Advance(4.0 / 60);
            Frame();
        }
        EXPECT_TRUE(replayer.Finished());
        return drawing->currentTex;
    }
};

TEST_F(StrokeReplay, ReplayingASessionBakesThePictureItMade) {
    const Color32 red{230, 20, 20, 255}, blue{20, 40, 220, 255}, green{30, 160, 60, 255}, ochre{200, 150, 40, 255};
    struct Session {
        const char* name;
        std::function<void()> paint;
        bool overStepOne = false;  // painted over a step-one picture rather than a blank canvas
    };
    const std::vector<Session> sessions = {
        {"strokes with two tips and sizes",
         [&] {
             drawing->SetBrushColor(red.ToColor());
             drawing->SetBrushSizeInt(6);
             drawing->SetBrushTexIndex(0);
             Stroke({OnCanvas(-0.3f, 0), OnCanvas(-0.1f, 0.1f), OnCanvas(0.2f, 0.05f), OnCanvas(0.35f, -0.2f)});
             drawing->SetBrushColor(blue.ToColor());
             drawing->SetBrushSizeInt(3);
             drawing->SetBrushTexIndex(1);
             Stroke({OnCanvas(0, -0.4f), OnCanvas(0.02f, 0), OnCanvas(-0.05f, 0.4f)});
         }},
        {"a straight line and a stroke over it",
         [&] {
             drawing->SetBrushColor(green.ToColor());
             drawing->SetBrushSizeInt(4);
             Line(OnCanvas(-0.4f, -0.4f), OnCanvas(0.4f, 0.3f));
             drawing->SetBrushColor(red.ToColor());
             Stroke({OnCanvas(-0.4f, 0.3f), OnCanvas(0.4f, -0.4f)});
         }},
        {"bucket fills with a pattern, inverted, and a global fill",
         [&] {
             drawing->SetBrushColor(blue.ToColor());
             drawing->SetBrushSizeInt(5);
             Stroke({OnCanvas(-0.45f, 0), OnCanvas(0.45f, 0)});
             drawing->SetBrushColor(ochre.ToColor());
             drawing->SetFillTexIndex(1);
             drawing->invertPattern = true;
             drawing->PaintBucketFill({0, 0.3f, 0});
             drawing->invertPattern = false;
             drawing->SetFillTexIndex(0);
             drawing->globalFill = true;
             drawing->SetBrushColor(green.ToColor());
             drawing->PaintBucketFill({0, 0, 0});
             drawing->globalFill = false;
         }},
        {"a shape fill with a pattern",
         [&] {
             drawing->SetBrushColor(red.ToColor());
             drawing->SetFillTexIndex(2);
             ShapeFill(0.1f, -0.1f, 0.25f);
             drawing->SetFillTexIndex(0);
         }},
        {"undo and redo runs, and a flip",
         [&] {
             drawing->SetBrushSizeInt(6);
             for (float y : {-0.3f, -0.1f, 0.1f, 0.3f}) {
                 drawing->SetBrushColor((y < 0 ? red : blue).ToColor());
                 Stroke({OnCanvas(-0.4f, y), OnCanvas(0.1f, y + 0.05f)});
             }
             drawing->Undo();
             drawing->Undo();
             drawing->Redo();
             drawing->Undo();
             drawing->SetBrushColor(ochre.ToColor());
             Stroke({OnCanvas(0.3f, -0.4f), OnCanvas(0.3f, 0.4f)});  // drops what was undone
             drawing->Redo();                                          // nothing left to redo
             drawing->FlipCanvas();
         }},
        {"a step two over a step-one picture",
         [&] {
             drawing->SetBrushColor(blue.ToColor());
             drawing->SetBrushSizeInt(8);
             Stroke({OnCanvas(-0.2f, -0.2f), OnCanvas(0.2f, 0.2f)});
         },
         true},
    };

    for (const Session& s : sessions) {
        SCOPED_TRACE(s.name);
        engine::Texture2DPtr start = paintingtest::SolidCanvas({255, 255, 255, 255});
        if (s.overStepOne) {
            // A picture of its own to paint over: two bands.
            for (int y = 0; y < 512; ++y)
                for (int x = 0; x < 512; ++x) start->SetPixel32(x, y, y < 256 ? Color32{250, 200, 180, 255} : Color32{60, 60, 70, 255});
            start->Apply();
        }
        Restart(start);
        drawing->Recorder().Start(s.overStepOne ? protocol::StartSource::StepOne : protocol::StartSource::Blank,
                                  s.overStepOne ? "8401877_1766430000_2" : "");
        s.paint();
        const engine::Texture2DPtr painted = drawing->currentTex;
        ASSERT_NE(painted, start);

        // The log as it would travel: written and read back.
        const auto log = protocol::DecodeStrokeLog(protocol::EncodeStrokeLog(drawing->Recorder().Finish("png")));
        ASSERT_TRUE(log);
        const engine::Texture2DPtr replayed = Replay(*log, start);
        const Difference d = Compare(*painted, *replayed, 8);
        EXPECT_LE(d.pixelsOver, MAX_PIXELS_OVER) << "largest channel difference " << d.maxChannel;
    }
}

TEST_F(StrokeReplay, ADraftContinuedLaterReplaysWhole) {
    engine::Texture2DPtr start = paintingtest::SolidCanvas({255, 255, 255, 255});
    Restart(start);
    drawing->Recorder().Start(protocol::StartSource::Blank);
    drawing->SetBrushColor(Color32{230, 20, 20, 255}.ToColor());
    drawing->SetBrushSizeInt(6);
    Stroke({OnCanvas(-0.3f, -0.3f), OnCanvas(0.3f, -0.3f)});
    const protocol::StrokeLog firstSession = drawing->Recorder().Finish("draft");

    // Later: the draft's picture is the start, and the log goes on from the draft's own.
    Restart(drawing->currentTex);
    drawing->Recorder().Continue(firstSession);
    drawing->SetBrushColor(Color32{20, 40, 220, 255}.ToColor());
    Stroke({OnCanvas(-0.3f, 0.3f), OnCanvas(0.3f, 0.3f)});
    const engine::Texture2DPtr painted = drawing->currentTex;

    const engine::Texture2DPtr replayed = Replay(drawing->Recorder().Finish("png"), start);
    EXPECT_LE(Compare(*painted, *replayed, 8).pixelsOver, MAX_PIXELS_OVER);
}

TEST_F(StrokeReplay, DabsAppearAtThePaceTheyWerePaintedAndSkipAppliesTheRest) {
    protocol::StrokeLog log;
    protocol::StrokeOp stroke;
    stroke.kind = protocol::StrokeOpKind::Stroke;
    stroke.stepMs = 1000;
    stroke.color = {0, 0, 0, 255};
    stroke.size = 2000;
    for (int i = 0; i < 10; ++i) stroke.dabs.push_back({100, {uint16_t(10000 + i * 4000), 30000}, 255});
    log.ops = {stroke, stroke};
    Restart(paintingtest::SolidCanvas({255, 255, 255, 255}));
    game::StrokeReplayer replayer(*drawing, log);
    EXPECT_NEAR(replayer.Duration(), 2 * (1.0 + 10 * 0.1), 1e-9);

    replayer.Advance(0.99);  // the first stroke has not begun
    EXPECT_TRUE(drawing->brushInstances.empty());
    replayer.Advance(0.01 + 0.45);  // its first dab, then four more 100 ms apart
    EXPECT_EQ(drawing->brushInstances.size(), 5u);
    replayer.SkipToEnd();
    for (int i = 0; i < 20 && !replayer.Finished(); ++i) {
        replayer.Advance(0);
        Frame();
    }
    EXPECT_TRUE(replayer.Finished());
    EXPECT_EQ(replayer.OpIndex(), 2u);
}

}  // namespace
