// The characters as the scenes place them: the entrance cast with the start nodes the
// scripts begin at, each with its own drawn loop and voice, standing in open floor of the
// hall where it can be targeted; the ghost and guard looks behind the rooms' hooks; names
// and bubble lines in every language of the table, following a change of language.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/preferences.h"
#include "engine/core/resources.h"
#include "engine/core/scene_manager.h"
#include "engine/physics/colliders.h"
#include "game/dialogue/ghost_spawner.h"
#include "game/dialogue/guard_spawner.h"
#include "game/dialogue/weekly_theme_npc.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "game/gallery/gallery_chunk.h"
#include "game/gallery/gallery_spawner.h"
#include "game/scenes/endless_gallery.h"
#include "game/scenes/characters_builder.h"
#include "game/scenes/rooms/room_kit.h"
#include "game/settings/localizer.h"

namespace {

using namespace engine;
using namespace game;

// Reads the real localization table from the source tree, in binary so its bytes arrive unchanged.
// A file that can't be opened gives an empty string, which shows up later as missing texts.
std::string TableText() {
    std::ifstream in(std::string(OVERPAINT_SOURCE_DIR) + "/assets/localization.csv", std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class CharactersBuilderTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Preferences stay in memory, so a language or other setting stored on the machine neither
        // affects the tests nor gets overwritten.
        PlayerPrefs::UseInMemory();
        eng = std::make_unique<Engine>();
        Resources::Clear();
        const std::string table = TableText();
        // The loader keeps its own copy of the table, because it may run after SetUp has returned.
        // It has to be registered before the builders below, which place characters whose lines
        // come from it.
        Resources::Register(Localizer::RESOURCE_NAME, [table] { return std::make_shared<LocalizationTableText>(table); });
        Localizer::Reset();
        scene = SceneManager::GetActiveScene();
        // The hall comes first: BuildCharacters takes it to know where the cast goes.
        hall = BuildEntranceArea(scene);
        placed = BuildCharacters(scene, hall);
    }
    void TearDown() override {
        // The engine goes down while the localizer and resources are still in place. The two
        // spawner hooks are static and outlive it, so they are cleared by hand; otherwise the next
        // test would start with hooks from this one.
        eng.reset();
        Localizer::Reset();
        Resources::Clear();
        GalleryChunk::ghostSpawner = nullptr;
        GalleryChunk::guardSpawner = nullptr;
    }
    std::unique_ptr<Engine> eng;
    Scene scene;
    EntranceArea hall;
    PlacedCharacters placed;
};

TEST_F(CharactersBuilderTest, TheCastStartsWhereTheirScriptsBeginWithVoicesAndLoopsOfTheirOwn) {
    // Maps each name key to the dialogue node its character starts at. An empty node marks a
    // character that can't be talked to, which the Interactable check below relies on.
    const std::map<std::string, std::string> startNodes{
        {"npc_guide", "Guide"},         {"npc_theme_herald", "ThemeHerald"}, {"npc_critic", "Critic"},
        {"npc_restorer", "Restorer"},   {"npc_collector", "Collector"},      {"npc_doorkeeper", "Doorkeeper"},
        {"npc_pigeon", ""},             {"npc_sleepy", ""}};
    ASSERT_EQ(placed.cast.size(), startNodes.size());
    // Sets drop duplicates, so each one ends up as large as the cast only if no two characters
    // share a pitch or a first frame.
    std::set<float> pitches;
    std::set<const Sprite*> firstFrames;
    for (NPC* npc : placed.cast) {
        ASSERT_NE(npc, nullptr);
        const std::string& key = npc->displayNameKey;
        // This must stop the test on an unknown key, because at() below throws when the key isn't
        // in the map.
        ASSERT_TRUE(startNodes.count(key)) << key;
        EXPECT_EQ(npc->dialogueStartNode, startNodes.at(key)) << key;
        EXPECT_EQ(npc->Interactable(), !startNodes.at(key).empty()) << key;
        pitches.insert(npc->pitchCenter);
        EXPECT_GE(npc->sprites.size(), 4u) << key;
        // Frames are compared by pointer, since a loop may use the same drawing more than once: A,
        // B, A, C has four frames but three distinct ones, and passes both limits.
        std::set<const Sprite*> distinct;
        for (const auto& s : npc->sprites) distinct.insert(s.get());
        EXPECT_GE(distinct.size(), 3u) << key << ": standing, breathing and blinking at least";
        firstFrames.insert(npc->sprites[0].get());
        EXPECT_GT(npc->frameRate, 0) << key;
        EXPECT_EQ(npc->speechBubbleTexts.size(), 2u) << key;
        EXPECT_NE(npc->GetComponent<BoxCollider>(), nullptr) << key << " can be targeted";
    }
    EXPECT_EQ(pitches.size(), placed.cast.size()) << "every voice differs";
    EXPECT_EQ(firstFrames.size(), placed.cast.size()) << "every figure is drawn apart";
    // The herald is found by position, so it has to stay second in the cast.
    EXPECT_NE(dynamic_cast<WeeklyThemeNPC*>(placed.cast[1]), nullptr) << "the herald publishes the theme";
}

TEST_F(CharactersBuilderTest, EveryoneStandsOnOpenFloorInsideTheHall) {
    // Box colliders on the characters themselves are left out, as each one would otherwise count
    // as standing inside its own.
    std::vector<BoxCollider*> solids;
    for (BoxCollider* c : FindObjectsOfType<BoxCollider>())
        if (!c->gameObject()->GetComponent<NPC>()) solids.push_back(c);
    for (NPC* npc : placed.cast) {
        // Positions are taken in the hall's own space, so the limits hold wherever the hall is
        // placed or turned.
        const Vector3 p = hall.root->InverseTransformPoint(npc->transform()->position());
        EXPECT_NEAR(p.y, 0, 1e-3f) << npc->displayNameKey;
        EXPECT_LT(std::fabs(p.x), RoomKit::INNER - 0.5f) << npc->displayNameKey;
        EXPECT_LT(std::fabs(p.z), RoomKit::INNER - 0.5f) << npc->displayNameKey;
        for (NPC* other : placed.cast) {
            if (other == npc) continue;
            // Only the distance across the floor counts. An offset of 0.6 by 0.7 is about 0.92
            // apart, which is too close.
            const Vector3 d = other->transform()->position() - npc->transform()->position();
            EXPECT_GT(std::sqrt(d.x * d.x + d.z * d.z), 1.0f) << npc->displayNameKey << " and " << other->displayNameKey;
        }
        // Chest height is clear of the hall's blocks (the sleeper's bench is below it).
        const Vector3 chest = npc->transform()->position() + Vector3{0, 1.1f, 0};
        for (BoxCollider* c : solids) {
            // Moving the point into the collider's space and subtracting its centre makes the test
            // work for turned and scaled boxes too. The point is inside only when all three axes
            // are within half the size; being clear on one axis is enough.
            const Vector3 local = c->transform()->InverseTransformPoint(chest) - c->center();
            const Vector3 half = c->size() * 0.5f;
            EXPECT_FALSE(std::fabs(local.x) < half.x && std::fabs(local.y) < half.y && std::fabs(local.z) < half.z)
                << npc->displayNameKey << " stands in " << c->gameObject()->name;
        }
    }
}

TEST_F(CharactersBuilderTest, GhostsAndGuardsAnswerTheRooms) {
    // Both instances are set by BuildCharacters during SetUp. These are ASSERTs because the lines
    // below read through them.
    ASSERT_NE(GhostSpawner::instance.Get(), nullptr);
    ASSERT_NE(GuardSpawner::instance.Get(), nullptr);
    EXPECT_TRUE(GalleryChunk::ghostSpawner);
    EXPECT_TRUE(GalleryChunk::guardSpawner);
    EXPECT_GE(GhostSpawner::instance->ghostTemplates.size(), 3u);
    EXPECT_GE(GuardSpawner::instance->guardTemplates.size(), 2u);
    for (const auto& g : GhostSpawner::instance->ghostTemplates) {
        ASSERT_TRUE(g);
        EXPECT_EQ(g->dialogueStartNode, "Ghost");
        EXPECT_FALSE(g->gameObject()->activeInHierarchy()) << "templates never run";
    }
    for (const auto& g : GuardSpawner::instance->guardTemplates) EXPECT_EQ(g->dialogueStartNode, "Guard");
    // The top rated room has characters of its own, and they need its architecture built first in
    // the same scene.
    EXPECT_FALSE(BuildTopRatedCharacters(scene, BuildTopRatedArchitecture(scene)).empty());
}

TEST_F(CharactersBuilderTest, GalleryRoomsRiseWithGhostsInTheirSpots) {
    // A fixed seed makes the random choices repeat, so the ghost counts below don't vary between
    // runs.
    Random::InitState(3);
    // Time moves only when this clock is advanced: 40 frames of 0.1 seconds give the gallery 4
    // seconds to build its rooms, without any real waiting.
    ManualClock& clock = Time::UseClock<ManualClock>();
    Transform* player = GameObject::Create("Player")->transform();
    // Works out to x = -85. The player is placed before the gallery is built, since the builder
    // takes its transform.
    player->SetPosition({-22.0f * 4 + 3, 0, 1});
    EndlessGallery gallery = BuildEndlessGallery(scene, *player);
    for (int i = 0; i < 40; ++i) {
        clock.Advance(0.1);
        eng->RunFrame();
    }
    int ghostSpots = 0, ghosts = 0;
    for (const auto& room : gallery.spawner->ChunkList())
        for (const auto& spot : room->ghostSpawnLocations) {
            ++ghostSpots;
            // A ghost is counted only as a direct child of its spot, so one spawned elsewhere in
            // the room would be missed.
            for (Transform* child : spot->Children())
                if (NPC* g = child->gameObject()->GetComponent<NPC>()) {
                    ++ghosts;
                    EXPECT_TRUE(g->gameObject()->activeInHierarchy());
                    EXPECT_EQ(g->dialogueStartNode, "Ghost");
                }
        }
    // Without any spots the upper limit below would hold trivially with 0 ghosts, so the test
    // stops here. Spots may stay empty, which is why ghosts need only be above zero and no more
    // than the spots in total.
    ASSERT_GT(ghostSpots, 0);
    EXPECT_GT(ghosts, 0);
    EXPECT_LE(ghosts, ghostSpots);
}

TEST_F(CharactersBuilderTest, NamesAndLinesAreInEveryLanguageAndFollowTheLanguage) {
    // Cast keys come from the same table the builder uses, so a new cast member is covered without
    // a change here; the ghost and guard keys are listed by hand.
    std::vector<std::string> keys;
    for (const CastMember& m : EntranceCast()) {
        keys.push_back(m.nameKey);
        keys.insert(keys.end(), m.bubbleKeys.begin(), m.bubbleKeys.end());
    }
    for (const char* k : {"npc_ghost", "npc_guard", "npc_ghost_bubble_1", "npc_ghost_bubble_2", "npc_guard_bubble_1",
                          "npc_guard_bubble_2"})
        keys.push_back(k);
    for (const SupportedLanguage language :
         {SupportedLanguage::English, SupportedLanguage::Spanish, SupportedLanguage::BrazilianPortuguese,
          SupportedLanguage::Japanese, SupportedLanguage::Australian, SupportedLanguage::UWU}) {
        Localizer::LoadLanguage(language);
        for (const std::string& k : keys) {
            const std::string text = Localizer::GetText(k);
            EXPECT_FALSE(text.empty()) << k << " in " << SupportedLanguageExtensions::DisplayName(language);
            // A lookup that fell back to the key itself would not be empty, so the text is also
            // compared with its key.
            EXPECT_NE(text, k) << k << " in " << SupportedLanguageExtensions::DisplayName(language);
        }
    }
    NPC* guide = placed.cast[0];
    const std::string& firstKey = EntranceCast()[0].bubbleKeys[0];
    // The guide was placed during SetUp and isn't rebuilt, so its line can match only if it
    // follows the language change. The lookup pairs the first placed character with the first cast
    // entry, so both lists must keep the same order.
    Localizer::LoadLanguage(SupportedLanguage::Spanish);
    const std::string spanish = Localizer::GetText(firstKey);
    EXPECT_EQ(guide->speechBubbleTexts.front(), spanish);
    Localizer::LoadLanguage(SupportedLanguage::English);
    // The two languages must differ for this key; otherwise the last check would pass even if the
    // guide had kept its Spanish line.
    EXPECT_NE(Localizer::GetText(firstKey), spanish);
    EXPECT_EQ(guide->speechBubbleTexts.front(), Localizer::GetText(firstKey));
}

}  // namespace
