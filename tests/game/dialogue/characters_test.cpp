// The characters: bubble lines split in every line-ending style, when a bubble shows and
// which way it turns, the bubble's fades (the last one asked for wins), the frame loop and
// its Halloween frames, the weekly-theme character's variables, and the ghost and guard
// spawners filling a room's spots.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/resources.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/texture.h"
#include "game/dialogue/ghost_spawner.h"
#include "game/dialogue/guard_spawner.h"
#include "game/dialogue/npc.h"
#include "game/dialogue/speech_bubble.h"
#include "game/dialogue/weekly_theme_npc.h"
#include "game/frame/date_utility.h"
#include "game/frame/halloween_activate_deactivate.h"
#include "game/gallery/gallery_chunk.h"
#include "game/gallery/weekly_theme_manager.h"
#include "tests/game/dialogue/dialogue_fixture.h"

using namespace engine;
using game::GhostSpawner;
using game::GuardSpawner;
using game::NPC;
using game::SpeechBubble;

namespace {

using Lines = std::vector<std::string>;

// A separator is two line endings in a row, each of them either \n or \r\n, so mixed pairs split
// too. Every separator starts a new piece even when nothing stands between: four \n are two
// separators and give three pieces, the middle one empty. An empty text still gives one empty
// piece.
TEST(BubbleLines, SplitAtBlankLinesInEveryLineEndingStyleKeepingEmptyPieces) {
    struct Case {
        const char* text;
        Lines lines;
    };
    const Case cases[] = {
        {"Hello there!", {"Hello there!"}},
        {"one\ntwo", {"one\ntwo"}},  // a single break stays inside the line
        {"one\n\ntwo", {"one", "two"}},
        {"one\r\n\r\ntwo", {"one", "two"}},
        {"one\n\r\ntwo", {"one", "two"}},
        {"one\r\n\ntwo", {"one", "two"}},
        {"one\n\n\n\ntwo", {"one", "", "two"}},
        {"\n\nlate", {"", "late"}},
        {"early\r\n\r\n", {"early", ""}},
        {"", {""}},
    };
    // PrintToString writes the line endings as escapes, so a failure shows which style broke.
    for (const Case& c : cases) EXPECT_EQ(NPC::SplitBubbleLines(c.text), c.lines) << testing::PrintToString(c.text);
}

// Characters are built inactive, shown, and then driven by OnNearChanged and Step, with results
// read from the bubble's transforms and the renderer's sprite. The tests also set static hooks
// that outlive a single character, such as the day override, so whoever sets one has to clear it
// again.
class CharacterTest : public dialoguetest::DialogueFixture {
protected:
    void SetUp() override {
        DialogueFixture::SetUp();
        // Characters make their bubble on demand when they first have a line to show, so the
        // template must be registered before any test targets one.
        SpeechBubble::RegisterTemplate();
        // Day 100 is out of the Halloween season, which keeps the results independent of the date
        // on which the tests run.
        game::HalloweenActivateDeactivate::dayOfYearOverride = [] { return 100; };
    }
    void TearDown() override {
        game::HalloweenActivateDeactivate::dayOfYearOverride = nullptr;
        DialogueFixture::TearDown();
    }
    // A character facing +z, built inactive and then shown (so creation sees its settings).
    template <class Kind = NPC>
    Kind* MakeNpc(const std::string& lines, bool twoSided = false, const std::string& startNode = "Guide") {
        GameObject* go = GameObject::Create("Character");
        go->SetActive(false);
        auto* npc = go->AddComponent<Kind>();
        npc->speechBubbleText = lines;
        npc->biDirectional = twoSided;
        npc->dialogueStartNode = startNode;
        npc->mainRenderer = Ref<SpriteRenderer>(go->AddComponent<SpriteRenderer>());
        go->SetActive(true);
        return npc;
    }
    // Each call makes a separate sprite, so frames can be told apart by pointer although their
    // contents are alike.
    static std::shared_ptr<Sprite> Frame1x1() { return Sprite::Create(Texture2D::Create(1, 1)); }
    // Valid only once a line has been shown: until then the character has no bubble to read.
    static float BubbleScale(NPC& npc) { return npc.speechBubble->backgroundT->transform()->localScale().x; }
    static float BubbleYaw(NPC& npc) {
        return npc.speechBubble->containerT->transform()->localEulerAngles().y;
    }
};

TEST_F(CharacterTest, TalksOnlyWithAStartNodeAndTwoSidedOnesNeedNoFacing) {
    struct Case {
        const char* node;
        bool twoSided;
        bool interactable, mustFace;
    };
    // A start node of only spaces and tabs counts as none. Whether the player must face the
    // character depends on twoSided alone, as the two cases without a usable node show.
    const Case cases[] = {{"Guide", false, true, true}, {"", false, false, true}, {"  \t", true, false, false},
                          {"Critic", true, true, false}};
    for (const Case& c : cases) {
        NPC* npc = MakeNpc("hi", c.twoSided, c.node);
        EXPECT_EQ(npc->Interactable(), c.interactable) << "'" << c.node << "'";
        EXPECT_EQ(npc->MustBeFacing(), c.mustFace) << "'" << c.node << "'";
    }
    EXPECT_FALSE(MakeNpc("hi")->InteractVerb().empty());
}

TEST_F(CharacterTest, TargetingShowsALineTurnedToThePlayersSide) {
    struct Case {
        bool twoSided;
        Vector3 look;
        float yaw;
    };
    // The look of (0.2, 0, -1) is about 11 degrees off the axis, yet 180 is expected within half a
    // degree: the bubble flips between two sides and does not track the player.
    const Case cases[] = {
        {false, {0, 0, 1}, 0},    // one-sided characters are only met from the front
        {false, {0, 0, -1}, 0},
        {true, {0, 0, 1}, 0},
        {true, {0.2f, 0, -1}, 180},  // from behind: turned to read correctly
    };
    for (const Case& c : cases) {
        NPC* npc = MakeNpc("Lovely day for art.", c.twoSided);
        npc->OnNearChanged(true, c.look);
        ASSERT_TRUE(npc->speechBubble);
        EXPECT_TRUE(npc->isNear);
        EXPECT_EQ(npc->speechBubble->speechText->text(), "Lovely day for art.");
        // A half turn may be read as 180 or -180, so the sign is dropped.
        EXPECT_NEAR(std::fabs(BubbleYaw(*npc)), c.yaw, 0.5f) << c.twoSided << " " << c.look.z;
        const Vector3 bg = npc->speechBubble->backgroundT->transform()->localPosition();
        EXPECT_FLOAT_EQ(bg.x, NPC::BG_STANDARD_POS.x);
        EXPECT_FLOAT_EQ(bg.y, NPC::BG_STANDARD_POS.y);
    }
}

TEST_F(CharacterTest, ChanceOfALineAndBlankEntries) {
    NPC* never = MakeNpc("a\n\nb");
    // Set after the character has been activated, so the chance has to be read at each request and
    // not stored at creation.
    never->chanceOfSpeechBubbleText = 0;
    NPC* always = MakeNpc("a\n\nb");
    // This splits into an empty piece and one of two spaces. Both are blank, so whichever is
    // picked there is nothing to say.
    NPC* blank = MakeNpc("\n\n  ");
    NPC* silent = MakeNpc("");
    int alwaysShown = 0;
    for (int i = 0; i < 200; ++i) {
        EXPECT_FALSE(never->GetSpeechBubbleText(true));
        EXPECT_FALSE(blank->GetSpeechBubbleText(true));
        EXPECT_FALSE(silent->GetSpeechBubbleText(true));
        EXPECT_FALSE(always->GetSpeechBubbleText(false)) << "only while targeted";
        if (auto line = always->GetSpeechBubbleText(true)) {
            ++alwaysShown;
            EXPECT_TRUE(*line == "a" || *line == "b");
        }
    }
    // Up to five of the 200 requests may go without a line, since the default chance is not pinned
    // to a certainty here.
    EXPECT_GE(alwaysShown, 195);
    never->OnNearChanged(true, {0, 0, 1});
    EXPECT_FALSE(never->speechBubble) << "no line, no bubble made";
}

TEST_F(CharacterTest, LookingAwayShrinksTheBubbleAndThenHidesIt) {
    NPC* npc = MakeNpc("Psst.");
    npc->OnNearChanged(true, {0, 0, 1});
    EXPECT_FLOAT_EQ(BubbleScale(*npc), 0) << "starts from nothing";
    // Ten steps of 0.05 are half a second, enough for the whole fade-in.
    Step(0.05, 10);
    EXPECT_FLOAT_EQ(BubbleScale(*npc), 1);
    npc->OnNearChanged(false, {0, 0, 0});
    // After 0.2 seconds the fade-out is still under way. The object must stay active until the
    // scale reaches zero, or the shrinking would not be seen.
    Step(0.05, 4);
    EXPECT_GT(BubbleScale(*npc), 0);
    EXPECT_LT(BubbleScale(*npc), 1);
    EXPECT_TRUE(npc->speechBubble->gameObject()->activeSelf());
    Step(0.05, 6);
    EXPECT_FLOAT_EQ(BubbleScale(*npc), 0);
    EXPECT_FALSE(npc->speechBubble->gameObject()->activeSelf());
    // This must neither switch the bubble back on nor start another visible fade.
    npc->OnNearChanged(false, {0, 0, 0});  // hiding a hidden bubble is nothing
    Step(0.05, 2);
    EXPECT_FALSE(npc->speechBubble->gameObject()->activeSelf());
}

TEST_F(CharacterTest, ANewFadeStopsTheOneRunningSoTheBubbleLookedAtStaysShown) {
    NPC* npc = MakeNpc("Over here!");
    npc->OnNearChanged(true, {0, 0, 1});
    Step(0.05, 10);
    npc->OnNearChanged(false, {0, 0, 0});  // a glance away ...
    // Only 0.1 seconds pass, so the fade-out is still running when the player looks back.
    Step(0.05, 2);
    npc->OnNearChanged(true, {0, 0, 1});  // ... and back before the fade-out ends
    // A full second is longer than the half second in which a fade-out ends and hides the bubble.
    // If the old fade were still running beside the new one, it would have switched the bubble off
    // by now.
    Step(0.05, 20);
    EXPECT_TRUE(npc->speechBubble->gameObject()->activeSelf());
    EXPECT_FLOAT_EQ(BubbleScale(*npc), 1);
}

TEST_F(CharacterTest, FramesCycleAtTheFrameRateWithHalloweenFramesInSeason) {
    std::vector<std::shared_ptr<Sprite>> frames{Frame1x1(), Frame1x1(), Frame1x1()};
    std::vector<std::shared_ptr<Sprite>> spooky{Frame1x1()};
    struct Case {
        int day;
        bool halloweenFrames;
        bool expectSpooky;
    };
    // The season alone is not enough: on day 300 a character without Halloween frames keeps its
    // usual ones.
    const Case cases[] = {{100, true, false}, {300, true, true}, {300, false, false}};
    for (const Case& c : cases) {
        game::HalloweenActivateDeactivate::dayOfYearOverride = [d = c.day] { return d; };
        GameObject* go = GameObject::Create("Figure");
        go->SetActive(false);
        auto* npc = go->AddComponent<NPC>();
        npc->mainRenderer = Ref<SpriteRenderer>(go->AddComponent<SpriteRenderer>());
        npc->sprites = frames;
        if (c.halloweenFrames) npc->halloweenSprites = spooky;
        npc->frameRate = 5;
        // The frames and the rate are in place before activation, so the loop that starts with the
        // character sees them.
        go->SetActive(true);
        std::vector<Sprite*> seen;
        for (int i = 0; i < 100; ++i) {
            Step(0.02);
            Sprite* s = npc->mainRenderer->sprite.get();
            // Only changes are recorded, and the time before the first sprite is skipped. At five
            // frames a second a sprite lasts ten of these 0.02 steps and still gives one entry; a
            // loop of a single frame gives one entry in all.
            if (s && (seen.empty() || seen.back() != s)) seen.push_back(s);
        }
        if (c.expectSpooky) {
            EXPECT_EQ(seen, std::vector<Sprite*>{spooky[0].get()}) << "day " << c.day;
        } else {
            // Two seconds at five frames a second: about ten changes, in order, wrapping.
            EXPECT_GE(seen.size(), 8u);
            EXPECT_LE(seen.size(), 11u);
            // The loop must begin at frame 0 and go through 0, 1, 2 and back to 0 without skipping
            // one.
            for (size_t i = 0; i < seen.size(); ++i) EXPECT_EQ(seen[i], frames[i % 3].get()) << i;
        }
        Object::DestroyImmediate(go);
    }
}

TEST_F(CharacterTest, NoFramesShowNothingAndLogNothing) {
    // Capturing starts before the character is made, so errors logged during its creation count as
    // well.
    LogCapture log;
    NPC* npc = MakeNpc("");
    Step(0.05, 20);
    EXPECT_FALSE(npc->mainRenderer->sprite);
    EXPECT_EQ(log.Count(LogLevel::Error), 0u);
}

class RecordingStorage : public engine::dialogue::VariableStorage {
public:
    std::map<std::string, std::string> strings;
    bool TryGetValue(const std::string&, engine::dialogue::ValueType, engine::dialogue::Value&) const override {
        return false;
    }
    void SetValue(const std::string& name, const std::string& value) override { strings[name] = value; }
    void SetValue(const std::string&, float) override {}
    void SetValue(const std::string&, bool) override {}
    void Clear() override { strings.clear(); }
    bool Contains(const std::string& name) const override { return strings.count(name) > 0; }
    void SetAllVariables(const std::map<std::string, float>&, const std::map<std::string, std::string>&,
                         const std::map<std::string, bool>&, bool) override {}
};

TEST_F(CharacterTest, TheThemeHeraldNamesTheSelectedThemeOrElseThisWeeks) {
    constexpr int64_t NOW = 1'800'000'000'000, DAY = 86'400'000;
    game::DateUtility::SetNowOverride([] { return NOW; });
    // Times are in milliseconds. The first theme ended 13 days before NOW; the second began a day
    // ago and has two and a half days left, which makes it this week's.
    game::WeeklyThemeManager::weeklyThemeData = {{"old news", true, NOW - 20 * DAY, NOW - 13 * DAY},
                                                 {"tiny houses", true, NOW - DAY, NOW + 2 * DAY + DAY / 2}};
    RecordingStorage storage;
    // The hook refers to a local of this test, so it has to be cleared before the test ends.
    game::WeeklyThemeNPC::variableStorage = [&] { return static_cast<engine::dialogue::VariableStorage*>(&storage); };
    auto* herald = MakeNpc<game::WeeklyThemeNPC>("", false, "ThemeHerald");
    // Calling through the base type checks that the herald's version is reached by virtual
    // dispatch, as it is for a caller that knows only NPC.
    NPC& asNpc = *herald;

    game::WeeklyThemeManager::ClearTheme();  // the main gallery: nothing selected
    asNpc.SetDialogueVariables();
    EXPECT_EQ(storage.strings["$weeklyThemeName"], "tiny houses");
    EXPECT_EQ(storage.strings["$weeklyThemeRemainingTime"], game::WeeklyThemeManager::GetTimeRemainingText());
    // The text above is compared with the output of the same function the herald is expected to
    // use, so two empty strings would match; this rules that out.
    EXPECT_FALSE(storage.strings["$weeklyThemeRemainingTime"].empty());

    game::WeeklyThemeManager::SetTheme("old news");
    // A selected theme wins even though its time has run out.
    asNpc.SetDialogueVariables();
    EXPECT_EQ(storage.strings["$weeklyThemeName"], "old news");

    // Emptied first, so anything found afterwards must come from the plain character.
    storage.strings.clear();
    MakeNpc("")->SetDialogueVariables();
    EXPECT_TRUE(storage.strings.empty()) << "other characters publish nothing";

    // These are plain statements at the end, and they are always reached because the checks above
    // are EXPECTs, which do not leave the test on failure.
    game::WeeklyThemeManager::Reset();
    game::WeeklyThemeNPC::variableStorage = nullptr;
    game::DateUtility::SetNowOverride(nullptr);
}

// The templates sit under an inactive parent and so do not act as characters themselves, while
// copies placed under the active room's spots do. Tests pass the spots to a spawner, directly or
// through the GalleryChunk hooks, and judge the result by which spots have gained a child.
class SpawnerTest : public CharacterTest {
protected:
    void SetUp() override {
        CharacterTest::SetUp();
        templates = GameObject::Create("Templates");
        templates->SetActive(false);
        for (const char* name : {"Ghost A", "Ghost B"}) {
            GameObject* g = GameObject::Create(name, templates->transform());
            // The height of 0.5 marks the template's own placement, which the copies are later
            // expected to keep relative to their spot.
            g->transform()->SetLocalPosition({0, 0.5f, 0});
            ghosts.emplace_back(g->AddComponent<NPC>());
        }
        GameObject* guard = GameObject::Create("Guard", templates->transform());
        guards.emplace_back(guard->AddComponent<NPC>());
        room = GameObject::Create("Room");
    }
    void TearDown() override {
        // The hooks are static, so one left set would reach the next test after its spawner is
        // gone.
        game::GalleryChunk::ghostSpawner = nullptr;
        game::GalleryChunk::guardSpawner = nullptr;
        CharacterTest::TearDown();
    }
    // With a gap the list has n + 1 entries: an empty reference at index 1 and n real spots.
    // Spawners have to step over the empty one.
    std::vector<Ref<Transform>> Spots(int n, bool withGap = false) {
        std::vector<Ref<Transform>> out;
        for (int i = 0; i < n; ++i) {
            if (withGap && i == 1) out.emplace_back();
            out.emplace_back(GameObject::Create("Spot", room->transform())->transform());
        }
        return out;
    }
    // The room that asks (the hooks only use its spots); never started.
    game::GalleryChunk& RoomStandIn() {
        GameObject* go = GameObject::Create("Chunk");
        go->SetActive(false);
        return *go->AddComponent<game::GalleryChunk>();
    }
    // Counts spots with at least one child, not the children, so two ghosts on one spot would
    // count once.
    static int Occupied(const std::vector<Ref<Transform>>& spots) {
        int n = 0;
        for (const auto& s : spots)
            if (s && s->childCount() > 0) ++n;
        return n;
    }
    GameObject* templates = nullptr;
    GameObject* room = nullptr;
    std::vector<Ref<NPC>> ghosts, guards;
};

TEST_F(SpawnerTest, GhostsFillMostSpotsOnePerFrameKeepingTheirPlacement) {
    auto* spawner = GameObject::Create("Ghosts")->AddComponent<GhostSpawner>();
    spawner->ghostTemplates = ghosts;
    ASSERT_EQ(GhostSpawner::instance.Get(), spawner);
    ASSERT_TRUE(game::GalleryChunk::ghostSpawner) << "the rooms' hook answers while it lives";
    std::vector<Ref<Transform>> spots = Spots(200, true);
    game::GalleryChunk::ghostSpawner(RoomStandIn(), spots);
    // The first spot may be filled during the call itself or be left empty by chance, so both 0
    // and 1 are accepted.
    int last = Occupied(spots);
    EXPECT_LE(last, 1) << "one spot the first frame";
    // The list has 201 entries, so 220 frames are enough even if the gap and the spots left empty
    // each use up a frame.
    for (int frame = 0; frame < 220; ++frame) {
        Step(0.02);
        const int now = Occupied(spots);
        EXPECT_LE(now - last, 1) << "at most one ghost a frame";
        last = now;
    }
    // Eight in ten of 200 is 160 with a spread of about 5.7, so these limits lie more than three
    // spreads away on both sides and a random run should rarely cross them.
    EXPECT_GT(last, 140);  // about eight in ten of 200
    EXPECT_LT(last, 185);
    for (const auto& s : spots) {
        if (!s || s->childCount() == 0) continue;
        Transform* ghost = s->GetChild(0);
        EXPECT_TRUE(ghost->gameObject()->activeInHierarchy());
        EXPECT_FLOAT_EQ(ghost->localPosition().y, 0.5f);
        // Searching backwards from position 0 tests for a prefix, so the copy's name may carry a
        // suffix after the template's.
        EXPECT_EQ(ghost->gameObject()->name.rfind("Ghost ", 0), 0u) << ghost->gameObject()->name;
    }
    // Two matches the number of templates, not the roughly 160 copies standing in the room.
    EXPECT_EQ(spawner->GetCurrentGhosts().size(), 2u);
    Object::DestroyImmediate(spawner->gameObject());
    EXPECT_FALSE(game::GalleryChunk::ghostSpawner) << "gone with its scene";
}

TEST_F(SpawnerTest, GuardsTakeAboutAThirdOfTheSpotsAtOnce) {
    auto* spawner = GameObject::Create("Guards")->AddComponent<GuardSpawner>();
    spawner->guardTemplates = guards;
    std::vector<Ref<Transform>> spots = Spots(300, true);
    // The count is taken straight after this call with no step between, so the guards must be
    // placed inside the call and not spread over frames as the ghosts are.
    game::GalleryChunk::guardSpawner(RoomStandIn(), spots);
    const int placed = Occupied(spots);
    // Three in ten of 300 is 90 with a spread of about 8, which leaves the limits well over three
    // spreads away.
    EXPECT_GT(placed, 60);  // about three in ten of 300
    EXPECT_LT(placed, 120);
    Step(0.02, 3);
    EXPECT_EQ(Occupied(spots), placed) << "all in the same frame";
}

TEST_F(SpawnerTest, WithoutTemplatesNoSpotIsFilled) {
    auto* spawner = GameObject::Create("Ghosts")->AddComponent<GhostSpawner>();
    std::vector<Ref<Transform>> spots = Spots(5);
    // Called directly, not through the hook, with ghostTemplates left empty. The ten steps that
    // follow would reveal a spawn that was merely delayed.
    spawner->SpawnGhostsAtSpawnLocations(spots);  // no templates
    Step(0.02, 10);
    EXPECT_EQ(Occupied(spots), 0);
}

}  // namespace
