// The liked-painting log: lazy load, the 250-id bound at load, damaged stored values.
#include "game/net/liked_painting_log.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/core/preferences.h"

using engine::PlayerPrefs;
using game::LikedPaintingLog;

namespace {

// The log and the preference store are both static and outlive a single test. SetUp therefore
// switches to the in-memory store before it resets the log, and TearDown resets again so that ids
// loaded here do not reach the next test.
class LikedPaintingLogTest : public ::testing::Test {
protected:
    void SetUp() override {
        PlayerPrefs::UseInMemory();
        LikedPaintingLog::ResetForNewRun();
    }
    void TearDown() override { LikedPaintingLog::ResetForNewRun(); }

    // Writes id0 to id(count-1) straight into the store, bypassing the log. The log reads the
    // store lazily, so call this after a reset and before the first lookup.
    static void StoreIds(int count) {
        nlohmann::json ids = nlohmann::json::array();
        for (int i = 0; i < count; ++i) ids.push_back("id" + std::to_string(i));
        PlayerPrefs::SetString("LIKED_ID_HASH", ids.dump());
    }
};

TEST_F(LikedPaintingLogTest, NoStoredKeyUntilTheFirstLike) {
    EXPECT_FALSE(LikedPaintingLog::AlreadyLiked("abc"));
    // The lookup above has already loaded the log, so this shows that reading creates no key.
    EXPECT_FALSE(PlayerPrefs::HasKey("LIKED_ID_HASH"));
    LikedPaintingLog::LogLikedPainting("abc");
    LikedPaintingLog::LogLikedPainting("abc");
    EXPECT_TRUE(LikedPaintingLog::AlreadyLiked("abc"));
    EXPECT_FALSE(LikedPaintingLog::AlreadyLiked("ABC")) << "ids are case-sensitive";
    // Two likes of the same id leave one entry in the stored array.
    EXPECT_EQ(PlayerPrefs::GetString("LIKED_ID_HASH"), "[\"abc\"]");

    // A new run reads it back.
    LikedPaintingLog::ResetForNewRun();
    EXPECT_TRUE(LikedPaintingLog::AlreadyLiked("abc"));
}

TEST_F(LikedPaintingLogTest, StoredSetOf250IsKeptAnd251IsDropped) {
    StoreIds(250);
    // id249 is the last of the 250, so finding it shows the list was kept whole.
    EXPECT_TRUE(LikedPaintingLog::AlreadyLiked("id249"));

    LikedPaintingLog::ResetForNewRun();
    StoreIds(251);
    EXPECT_FALSE(LikedPaintingLog::AlreadyLiked("id0"));
    // Both ends are checked: id0 would survive a cut at the tail and id250 a cut at the head, so
    // missing both points to the whole set being dropped.
    EXPECT_FALSE(LikedPaintingLog::AlreadyLiked("id250"));
    // Dropping at load writes nothing back; the next like overwrites the value.
    EXPECT_EQ(nlohmann::json::parse(PlayerPrefs::GetString("LIKED_ID_HASH")).size(), 251u);
    LikedPaintingLog::LogLikedPainting("new");
    EXPECT_EQ(PlayerPrefs::GetString("LIKED_ID_HASH"), "[\"new\"]");
}

TEST_F(LikedPaintingLogTest, SetMayGrowPastTheBoundWithinARunAndStartsEmptyNextRun) {
    // The bound is applied at load and not when adding: p259 is found in this run, but the next
    // load sees 260 stored ids, more than 250, and starts empty.
    for (int i = 0; i < 260; ++i) LikedPaintingLog::LogLikedPainting("p" + std::to_string(i));
    EXPECT_TRUE(LikedPaintingLog::AlreadyLiked("p259"));
    LikedPaintingLog::ResetForNewRun();
    EXPECT_FALSE(LikedPaintingLog::AlreadyLiked("p0"));
}

TEST_F(LikedPaintingLogTest, DamagedStoredValuesGiveAnEmptyLogWithoutErrors) {
    // The list with a 3 in it does contain "a", yet the lookup must miss, because one entry that
    // is not a string spoils the whole list.
    for (const char* stored : {"plain text", "", "null", "{\"a\":1}", "[\"a\", 3]", "[\"a\""}) {
        SCOPED_TRACE(stored);
        LikedPaintingLog::ResetForNewRun();
        PlayerPrefs::SetString("LIKED_ID_HASH", stored);
        engine::LogCapture log;
        EXPECT_FALSE(LikedPaintingLog::AlreadyLiked("a"));
        EXPECT_EQ(log.Count(engine::LogLevel::Error), 0u);
    }
    // A value of another type in the store is no list either.
    LikedPaintingLog::ResetForNewRun();
    PlayerPrefs::SetInt("LIKED_ID_HASH", 5);
    EXPECT_FALSE(LikedPaintingLog::AlreadyLiked("a"));
}

}  // namespace
