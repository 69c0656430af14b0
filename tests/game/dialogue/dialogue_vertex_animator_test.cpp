// The letter reveal on a real label: when letters appear (the start delay, pauses, speed
// changes, skipping), which letters move (wave and shake ranges, paired in order), the
// sounds of sound tags and the talking sound, and what a bad animation name leaves shown.
#include "game/dialogue/dialogue_vertex_animator.h"

#include <memory>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "game/dialogue/dialogue_utility.h"
#include "game/dialogue/perlin_noise.h"
#include "tests/game/dialogue/dialogue_fixture.h"

using namespace engine;
using game::DialogueCommand;
using game::DialogueCommandType;
using game::DialogueUtility;
using game::DialogueVertexAnimator;
using game::TextAnimationType;
using game::TextAnimInfo;

namespace {

// Types marked-up lines into a real label and reads the result from its mesh. Reveal splits a line
// into commands and clean text and starts the animator's routine on a host component; each Step
// then runs frames of it, and the tests compare vertex alpha, vertex positions, talk pitches and
// logs with what the tags asked for. The plain TEST cases call static functions directly and check
// the range pairing, the offset formulas and the noise behind the shake.
class RevealTest : public dialoguetest::DialogueFixture {
protected:
    void SetUp() override {
        DialogueFixture::SetUp();
        host = GameObject::Create("Host")->AddComponent<HostComponent>();
        animator = std::make_unique<DialogueVertexAnimator>(Ref<TextLabel>(label), nullptr,
                                                            [this](float pitch) { talkPitches.push_back(pitch); });
    }
    // Starts the reveal of `line` (markup and all).
    void Reveal(const std::string& line, std::function<void()> onFinish = {}) {
        host->StopAllRoutines();  // a reveal runs until the next line replaces it
        std::string processed;
        std::vector<DialogueCommand> commands = DialogueUtility::ProcessInputString(line, processed);
        host->StartRoutine(animator->AnimateTextIn(std::move(commands), processed, 1.5f, std::move(onFinish)));
    }
    // Frame times (from the first frame) at which the revealed count first reached 1, 2 ...
    std::vector<double> RevealTimes(int count, double dt, double limit) {
        // One entry per letter, at frame resolution: if two letters appear in one frame, the same
        // time is pushed twice and their gap is 0. Reaching the limit returns fewer entries, so
        // callers check the size first.
        std::vector<double> times;
        double t = 0;
        while (static_cast<int>(times.size()) < count && t < limit) {
            Step(dt);
            t += dt;
            while (static_cast<int>(times.size()) < RevealedCount(*label)) times.push_back(t);
        }
        return times;
    }
    struct HostComponent : engine::Component {};
    HostComponent* host = nullptr;
    std::unique_ptr<DialogueVertexAnimator> animator;
    std::vector<float> talkPitches;
};

TEST_F(RevealTest, WaitsBeforeTheFirstLetterThenTypesOnePerFrameAtMost) {
    label->SetText("before");
    Reveal("abcdef");
    Step(0.05, 3);
    EXPECT_EQ(label->text(), "before") << "the last line stays during the start delay";
    // "before" also has six visible letters, so counting may start only where the new line takes
    // over. If the delay lasted past the next frame, the old letters would fill all six times at
    // once and the gaps would be 0.
    std::vector<double> t = RevealTimes(6, 0.05, 2);
    ASSERT_EQ(t.size(), 6u);
    EXPECT_EQ(label->text(), "abcdef");
    for (size_t i = 1; i < t.size(); ++i) EXPECT_NEAR(t[i] - t[i - 1], 0.05, 1e-6) << "one letter a frame";
    EXPECT_FALSE(animator->textAnimating);
    EXPECT_FALSE(talkPitches.empty());
    for (float p : talkPitches) EXPECT_FLOAT_EQ(p, 1.5f);
}

TEST_F(RevealTest, ALongPauseAfterTheSecondLetterHoldsTheRestASecond) {
    Reveal("ab<p:long>cdef");
    std::vector<double> t = RevealTimes(6, 0.02, 4);
    ASSERT_EQ(t.size(), 6u);
    EXPECT_LT(t[1] - t[0], 0.1);
    EXPECT_GT(t[2] - t[1], 0.98) << "the third letter waits the pause";
    EXPECT_LT(t[2] - t[1], 1.1);
    EXPECT_LT(t[3] - t[2], 0.1) << "then typing goes on";
}

TEST_F(RevealTest, SpeedTagsSetLettersPerSecond) {
    struct Case {
        const char* line;
        double minGap, maxGap;  // between consecutive letters
    };
    // At 10 letters a second and 0.02 s frames a letter takes 0.1 s, or five frames; the bounds
    // admit five or six. At 150 a second a letter is due about every 0.007 s, less than a frame,
    // and the limit of one letter a frame sets the gap.
    const Case cases[] = {
        {"<sp:10>abcdef", 0.09, 0.13},
        {"<sp:fast>abcdef", 0.019, 0.021},  // 150 a second: every frame
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        label->SetText("");  // the label shows the last line until the next one starts
        Reveal(c.line);
        std::vector<double> t = RevealTimes(6, 0.02, 4);
        ASSERT_EQ(t.size(), 6u);
        for (size_t i = 1; i < t.size(); ++i) {
            EXPECT_GE(t[i] - t[i - 1], c.minGap);
            EXPECT_LE(t[i] - t[i - 1], c.maxGap);
        }
        Step(0.02, 5);
    }
}

TEST_F(RevealTest, SkippingShowsTheRestAtOnceAndFinishesOnce) {
    int finished = 0;
    Reveal("a rather long line to type", [&] { ++finished; });
    Step(0.05, 6);
    ASSERT_TRUE(animator->textAnimating);
    ASSERT_LT(RevealedCount(*label), VisibleGlyphs(*label));
    // The routine acts on the skip at its next frame and leaves `stopAnimating` lowered again, so
    // the following line is not skipped too.
    animator->SkipToEndOfCurrentMessage();
    Step(0.05);
    EXPECT_EQ(RevealedCount(*label), VisibleGlyphs(*label));
    EXPECT_FALSE(animator->textAnimating);
    EXPECT_FALSE(animator->stopAnimating);
    // The routine keeps running after the last letter, so ten more frames check that it does not
    // report the finish again.
    Step(0.05, 10);
    EXPECT_EQ(finished, 1);
}

TEST_F(RevealTest, WaveMovesOnlyItsRangeInAnyCase) {
    Reveal("<anim:WAVE>wave</anim> still");
    Step(0.05, 30);
    ASSERT_EQ(RevealedCount(*label), VisibleGlyphs(*label));
    // Where the letters lie without any animation.
    TextLabel* plain = UIFactory::CreateText(canvas->transform(), "Plain", "wave still", {0.5f, 0.5f}, {0, 0},
                                             {1600, 300}, 40);
    bool moved = false;
    // A sine passes through zero, so one frame could find a waving letter at rest; ten frames are
    // gathered into `moved`. The space at index 4 has no visible quad and is left out.
    for (int frame = 0; frame < 10; ++frame) {
        Step(0.05);
        for (int i = 0; i < 4; ++i) moved |= std::fabs(Corner(*label, i).y - Corner(*plain, i).y) > 0.01f;
        for (int i = 5; i < 10; ++i) {
            EXPECT_NEAR(Corner(*label, i).x, Corner(*plain, i).x, 1e-3f) << "letter " << i;
            EXPECT_NEAR(Corner(*label, i).y, Corner(*plain, i).y, 1e-3f) << "letter " << i;
        }
    }
    EXPECT_TRUE(moved);
}

TEST_F(RevealTest, AnUnknownAnimationNameIsLoggedAndTheTextStillShown) {
    LogCapture log;
    Reveal("<anim:wobble>odd</anim> words");
    Step(0.05, 40);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Invalid Text Animation Type: wobble"));
    EXPECT_EQ(label->text(), "odd words");
    EXPECT_EQ(RevealedCount(*label), VisibleGlyphs(*label));
    TextLabel* plain = UIFactory::CreateText(canvas->transform(), "Plain", "odd words", {0.5f, 0.5f}, {0, 0},
                                             {1600, 300}, 40);
    // The name is read as none, so the three letters of "odd" must lie where an unanimated label
    // puts them.
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(Corner(*label, i).y, Corner(*plain, i).y, 1e-3f) << "no movement";
}

TEST(TextAnimRanges, PairStartsWithEndsInOrderOrNoneWhenUnequal) {
    auto cmd = [](DialogueCommandType type, int position, TextAnimationType anim = TextAnimationType::none) {
        DialogueCommand c;
        c.type = type;
        c.position = position;
        c.textAnimValue = anim;
        return c;
    };
    using T = DialogueCommandType;
    // Pairing goes by order and not by nesting: starts 0 and 3 with ends 5 and 8 give 0 to 5 and 3
    // to 8, where nesting would give 3 to 5 and 0 to 8. The pause and the sound are mixed in to
    // show that only animation commands are taken out.
    std::vector<DialogueCommand> commands{cmd(T::Pause, 1), cmd(T::AnimStart, 0, TextAnimationType::wave),
                                          cmd(T::AnimStart, 3, TextAnimationType::shake), cmd(T::AnimEnd, 5),
                                          cmd(T::Sound, 2), cmd(T::AnimEnd, 8)};
    std::vector<TextAnimInfo> ranges = DialogueVertexAnimator::SeparateOutTextAnimInfo(commands);
    ASSERT_EQ(ranges.size(), 2u);
    EXPECT_EQ(ranges[0].startIndex, 0);
    EXPECT_EQ(ranges[0].endIndex, 5);
    EXPECT_EQ(ranges[0].type, TextAnimationType::wave);
    EXPECT_EQ(ranges[1].startIndex, 3);
    EXPECT_EQ(ranges[1].endIndex, 8);
    EXPECT_EQ(ranges[1].type, TextAnimationType::shake);
    ASSERT_EQ(commands.size(), 2u) << "the other commands stay, in order";
    EXPECT_EQ(commands[0].type, T::Pause);
    EXPECT_EQ(commands[1].type, T::Sound);

    LogCapture log;
    std::vector<DialogueCommand> unequal{cmd(T::AnimStart, 0, TextAnimationType::wave),
                                         cmd(T::AnimStart, 2, TextAnimationType::wave), cmd(T::AnimEnd, 4)};
    EXPECT_TRUE(DialogueVertexAnimator::SeparateOutTextAnimInfo(unequal).empty());
    EXPECT_TRUE(log.Contains(LogLevel::Error,
                             "Unequal number of start and end animation commands. Start Commands: 2 End Commands: 1"));
}

TEST(TextAnimOffsets, WaveAndShakeFollowTheirFormulasAndAddUp) {
    const std::vector<TextAnimInfo> wave{{2, 5, TextAnimationType::wave}};
    const std::vector<TextAnimInfo> both{{0, 10, TextAnimationType::wave}, {0, 10, TextAnimationType::shake}};
    const float size = 40, time = 1.25f;
    EXPECT_EQ(DialogueVertexAnimator::GetAnimPosAdjustment(wave, 1, size, time).y, 0) << "before the range";
    EXPECT_EQ(DialogueVertexAnimator::GetAnimPosAdjustment(wave, 5, size, time).y, 0) << "the end is outside";
    const Vector3 w = DialogueVertexAnimator::GetAnimPosAdjustment(wave, 3, size, time);
    // With these numbers the angle is 4.5 + 7.5 = 12, its sine about -0.537, and the height 40 *
    // 0.04 = 1.6, so y is about -0.86.
    EXPECT_FLOAT_EQ(w.y, std::sin(3 * 1.5f + time * 6) * size * 0.04f);
    EXPECT_EQ(w.x, 0);
    const Vector3 b = DialogueVertexAnimator::GetAnimPosAdjustment(both, 3, size, time);
    const float u = (3 + time) * 15;
    // Subtracting 0.5 centres the noise, so at size 40 the shake stays within 1.2 (2.4 * 0.5)
    // either way of the letter's place.
    EXPECT_FLOAT_EQ(b.x, size * 0.06f * (game::PerlinNoise::Sample(u, 0) - 0.5f));
    EXPECT_NEAR(b.y, w.y + size * 0.06f * (game::PerlinNoise::Sample(u, 1000) - 0.5f), 1e-5f);
}

TEST(PerlinNoise, StaysWithinZeroToOneAndVariesSmoothly) {
    float lo = 1, hi = 0;
    for (int i = 0; i < 4000; ++i) {
        // The fractional steps spread the samples over the inside of the grid cells; whole steps
        // would land on grid points alone, where the noise is 0.5 and shows nothing of its range.
        const float x = static_cast<float>(i) * 0.137f, y = static_cast<float>(i % 97) * 0.291f;
        const float v = game::PerlinNoise::Sample(x, y);
        lo = std::min(lo, v);
        hi = std::max(hi, v);
        EXPECT_NEAR(game::PerlinNoise::Sample(x + 0.001f, y), v, 0.01f) << "smooth at " << x << ", " << y;
    }
    EXPECT_GE(lo, 0.0f);
    EXPECT_LE(hi, 1.0f);
    EXPECT_LT(lo, 0.3f) << "the noise uses its range";
    EXPECT_GT(hi, 0.7f);
    EXPECT_FLOAT_EQ(game::PerlinNoise::Sample(3, 7), 0.5f) << "zero at grid points";
}

TEST_F(RevealTest, SoundTagsPlayTheirSoundWhenReachedOrLogTheMissingPath) {
    LogCapture log;
    game::AudioManager* audio = game::AudioManager::Instance();
    // Playing a sound moves this index on, which serves as the sign that one was played; the
    // fixture's talk callback only records pitches and leaves it alone.
    const int before = audio->audioSourceIndex;
    Reveal("ab<sound:bell>c<sound:nothing_here>d");
    Step(0.05, 4);
    EXPECT_EQ(audio->audioSourceIndex, before) << "not yet reached";
    Step(0.05, 20);
    EXPECT_NE(audio->audioSourceIndex, before);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Sound file not found: Sounds/nothing_here"));
    EXPECT_FALSE(log.Contains(LogLevel::Error, "Sounds/bell"));
}

}  // namespace
