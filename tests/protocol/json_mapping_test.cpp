// The records' JSON mapping: case-insensitive keys, defaults for missing keys,
// failures for values of the wrong kind, exact keys for the position records.
#include "protocol/json_mapping.h"

#include <gtest/gtest.h>

#include <functional>

namespace protocol {
namespace {

TEST(JsonMappingTest, FileDataKeysIgnoreCaseAndMissingKeysKeepDefaults) {
    // The unknown key "extra" is ignored, even with an object as its value. Both paths are "u",
    // and equal paths are what make a piece a single image.
    auto a = ParseFileData(R"({"ID":"7_1_2","LIKES":5,"originalpath":"u","Path":"u","extra":{"x":1}})");
    ASSERT_TRUE(a);
    EXPECT_EQ(a->id, "7_1_2");
    EXPECT_EQ(a->likes, 5);
    EXPECT_TRUE(a->IsSingleImageFile());
    // A null value is treated like a missing key. Both paths are then empty, therefore equal, and
    // the piece counts as a single image.
    auto b = ParseFileData(R"({"id":"x","path":null})");
    ASSERT_TRUE(b);
    EXPECT_EQ(b->likes, 0);
    EXPECT_EQ(b->created, 0);
    EXPECT_TRUE(b->IsSingleImageFile());  // both missing
    // A whole number written as a string is accepted for created.
    auto c = ParseFileData(R"({"path":"a","originalPath":"b","created":"1700000000000"})");
    ASSERT_TRUE(c);
    EXPECT_FALSE(c->IsSingleImageFile());
    EXPECT_EQ(c->created, 1700000000000);
}

TEST(JsonMappingTest, MalformedRepliesFailWithAReason) {
    // Covers broken text, a top level that is not an object, and fields of the wrong kind or
    // range. likes must fit 32 bits, so 2147483648 is one too many. The last entry is the nearest
    // double below -2^63; -2^63 itself would still fit in 64 bits.
    const char* bad[] = {"", "{", "null", "[1,2]", R"({"likes":"many"})", R"({"likes":1.5})",
                         R"({"likes":99999999999})", R"({"id":{"a":1}})",
                         // Just past the range, as doubles: 2^31 and 2^63.
                         R"({"likes":2147483648.0})", R"({"created":9223372036854775808.0})",
                         R"({"created":-9223372036854777856.0})"};
    for (const char* text : bad) {
        std::string error;
        EXPECT_FALSE(ParseFileData(text, &error)) << text;
        EXPECT_FALSE(error.empty()) << text;
    }
    // A wrong kind deep inside a list fails the whole reply, not just that entry. These calls also
    // show that the error argument may be left out.
    EXPECT_FALSE(ParseFileListResponse(R"({"step1":{}})"));
    EXPECT_FALSE(ParseUserRecord(R"({"myPieces":[{"likes":true}]})"));
}

TEST(JsonMappingTest, FeedPageAlwaysWritesBothArraysAndRoundTrips) {
    FileListResponse page;
    EXPECT_EQ(ToJsonText(page), R"({"step1":[],"step2":[]})");
    FileData piece;
    piece.id = "1_2_2";
    piece.path = "http://h/images/a.png";
    piece.originalPath = "http://h/images/b.png";
    piece.creator1Username = "ann";
    piece.likes = 3;
    piece.created = 1766430000123;
    // Filled so that its absence from the text below is a real omission: image bytes stay in
    // memory and are neither written nor read back.
    piece.mainBytes = {1, 2, 3};
    page.step2.push_back(piece);
    std::string text = ToJsonText(page);
    EXPECT_EQ(text.find("mainBytes"), std::string::npos);
    auto back = ParseFileListResponse(text);
    ASSERT_TRUE(back);
    EXPECT_FALSE(back->HasStep1Images());
    ASSERT_TRUE(back->HasStep2Images());
    EXPECT_EQ(back->step2[0].originalPath, piece.originalPath);
    EXPECT_EQ(back->step2[0].created, piece.created);
    EXPECT_TRUE(back->step2[0].mainBytes.empty());
}

TEST(JsonMappingTest, UserRecordDerivedValues) {
    auto user = ParseUserRecord(
        R"({"username":"ann","myPieces":[{"likes":2},{"Likes":5}],"draft":"d1","DRAFT2":"d2","draft3":"d3",)"
        R"("draft2PaintingId":"p2","feed":[{"date":10,"count":1,"pieceId":"x"}],"lastCheckedFeed":7})");
    ASSERT_TRUE(user);
    // The sum is 2 + 5, and the second piece spells its key "Likes", so keys inside nested records
    // ignore case too. A user without pieces gives 0.
    EXPECT_EQ(user->TotalLikes(), 7);
    EXPECT_EQ(UserRecord{}.TotalLikes(), 0);
    // Only slots 2 and 3 have drafts of their own; any other number tried here falls back to the
    // first draft.
    for (int slot : {0, 1, 7}) EXPECT_EQ(user->DraftForSlot(slot), "d1");
    EXPECT_EQ(user->DraftForSlot(2), "d2");
    EXPECT_EQ(user->DraftForSlot(3), "d3");
    EXPECT_EQ(user->DraftPaintingIdForSlot(2), "p2");
    ASSERT_EQ(user->feed.size(), 1u);
    EXPECT_EQ(user->feed[0].pieceId, "x");
    EXPECT_EQ(user->lastCheckedFeed, 7);
    // Writes the record and reads it again, to show that drafts and pieces read from keys of mixed
    // case survive under the writer's spelling.
    auto again = ParseUserRecord(ToJsonText(*user));
    ASSERT_TRUE(again);
    EXPECT_EQ(again->draft3, "d3");
    EXPECT_EQ(again->myPieces.size(), 2u);
}

TEST(JsonMappingTest, WeeklyThemesArrayAndNull) {
    auto themes = ParseWeeklyThemes(R"([{"id":"Cats & Dogs","weekly":true,"start":1,"END":2}])");
    ASSERT_TRUE(themes);
    ASSERT_EQ(themes->size(), 1u);
    EXPECT_EQ((*themes)[0].id, "Cats & Dogs");
    EXPECT_TRUE((*themes)[0].weekly);
    EXPECT_EQ((*themes)[0].end, 2);
    // The reply must be an array. Neither null nor a single theme object is read as an empty or
    // one-entry list.
    EXPECT_FALSE(ParseWeeklyThemes("null"));
    EXPECT_FALSE(ParseWeeklyThemes(R"({"id":"x"})"));
}

TEST(JsonMappingTest, PositionRecordsUseExactKeysInOrder) {
    PlayerPosInfo info;
    info.username = "ann";
    info.position = {1.5f, 0.1f, -2};
    info.rotation = {0, 90, 0};
    info.locationId = "MainScene";
    // Compares the complete text, so key order counts as well. Whole numbers keep a ".0", 0.1f is
    // written as 0.1 without the digits that widening to double would add, and sing is written
    // even when false.
    EXPECT_EQ(ToJsonText(info),
              R"({"username":"ann","position":{"x":1.5,"y":0.1,"z":-2.0},"rotation":{"x":0.0,"y":90.0,"z":0.0},)"
              R"("locationId":"MainScene","sing":false})");
    auto back = ParsePlayerPosInfo(ToJsonText(info));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->position, info.position);
    EXPECT_EQ(back->locationId, "MainScene");
    // Keys of another case are not the record's keys.
    auto other = ParsePlayerPosInfo(R"({"Username":"bob","locationid":"X","position":{"X":3}})");
    // Keys in the wrong case are skipped like unknown ones, so parsing succeeds and the fields
    // keep their defaults. Only a value of the wrong kind, as in the "here" case below, makes it
    // fail.
    ASSERT_TRUE(other);
    EXPECT_EQ(other->username, "");
    EXPECT_EQ(other->locationId, "");
    EXPECT_EQ(other->position.x, 0);
    EXPECT_FALSE(ParsePlayerPosInfo(R"({"position":"here"})"));
    PlayerPosResult result;
    result.playerPositions = {info, info};
    auto parsed = ParsePlayerPosResult(ToJsonText(result));
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->playerPositions.size(), 2u);
}

// Every field of every record set to a value other than its default, written, compared
// with the wire text, read back and written again: a key the reader spells differently
// from the writer, a field left out of one direction, or a change of key order shows up.
TEST(JsonMappingTest, EveryRecordRoundTripsThroughItsWireText) {
    // Filled by position, so these values depend on the order in which FileData declares its
    // fields. The same holds for the other records built from braces here.
    FileData piece{"4_1_2", "http://h/images/4.png", "http://h/images/4a.png", "ann", "bob", 3, 9,
                   1766430000123, 1766430000456, {}, {}};
    FeedEntry entry{1766430000789, "like", "4_1_2", "http://h/images/4.png", 2};
    UserRecord user;
    user.username = "ann";
    user.email = "ann@example.org";
    user.id = "u-17";
    user.myPieces = {piece};
    user.feed = {entry};
    user.lastCheckedFeed = 1766430000000;
    user.likedPieces = {piece, piece};
    user.draft = "d1";
    user.draft2 = "d2";
    user.draft3 = "d3";
    user.draftPaintingId = "p1";
    user.draft2PaintingId = "p2";
    user.draft3PaintingId = "p3";
    user.moderatorMessage = "be kind";
    WeeklyThemeData theme{"Cats & Dogs", true, 1, 2};
    PlayerPosInfo pose{"ann", {1.5f, 0.25f, -2}, {0, 90, 0}, "MainScene", true};

    // The expected texts are spelled out by hand and not taken from the writer. The larger records
    // below are put together from these parts.
    const std::string pieceText =
        R"({"id":"4_1_2","path":"http://h/images/4.png","originalPath":"http://h/images/4a.png",)"
        R"("creator1Username":"ann","creator2Username":"bob","likes":3,"authorMaxLikes":9,)"
        R"("created":1766430000123,"updated":1766430000456})";
    const std::string entryText =
        R"({"date":1766430000789,"type":"like","pieceId":"4_1_2","path":"http://h/images/4.png","count":2})";
    const std::string poseText =
        R"({"username":"ann","position":{"x":1.5,"y":0.25,"z":-2.0},"rotation":{"x":0.0,"y":90.0,"z":0.0},)"
        R"("locationId":"MainScene","sing":true})";

    // Reads `text` with `parse` and writes what it read.
    auto reread = [](auto parse) {
        return [parse](const std::string& text) -> std::string {
            std::string error;
            auto record = parse(text, &error);
            // A failed parse returns its reason instead of a record. That text cannot equal the
            // written JSON, so the comparison fails and prints why.
            return record ? ToJsonText(*record) : "unreadable: " + error;
        };
    };
    struct Case {
        const char* name;
        std::string written;
        std::string wire;
        // Hides the record type behind text in and text out, which lets records of different types
        // share one table.
        std::function<std::string(const std::string&)> reread;
    };
    const Case cases[] = {
        {"FileData", ToJsonText(piece), pieceText, reread(ParseFileData)},
        {"FileData array", ToJsonText(std::vector<FileData>{piece, piece}), "[" + pieceText + "," + pieceText + "]",
         reread(ParseFileDataArray)},
        {"FileListResponse", ToJsonText(FileListResponse{{piece}, {piece}}),
         R"({"step1":[)" + pieceText + R"(],"step2":[)" + pieceText + "]}", reread(ParseFileListResponse)},
        {"UserRecord", ToJsonText(user),
         R"({"username":"ann","email":"ann@example.org","id":"u-17","myPieces":[)" + pieceText + R"(],"feed":[)" +
             entryText + R"(],"lastCheckedFeed":1766430000000,"likedPieces":[)" + pieceText + "," + pieceText +
             R"(],"draft":"d1","draft2":"d2","draft3":"d3","draftPaintingId":"p1","draft2PaintingId":"p2",)"
             R"("draft3PaintingId":"p3","moderatorMessage":"be kind"})",
         reread(ParseUserRecord)},
        {"WeeklyThemeData array", ToJsonText(std::vector<WeeklyThemeData>{theme}),
         R"([{"id":"Cats & Dogs","weekly":true,"start":1,"end":2}])", reread(ParseWeeklyThemes)},
        {"PlayerPosInfo", ToJsonText(pose), poseText, reread(ParsePlayerPosInfo)},
        {"PlayerPosResult", ToJsonText(PlayerPosResult{{pose, pose}}),
         R"({"playerPositions":[)" + poseText + "," + poseText + "]}", reread(ParsePlayerPosResult)},
    };
    for (const Case& c : cases) {
        // The two checks need each other. This one pins the writer to the wire text but says
        // nothing about the reader; the next one catches a field the reader misses, but would not
        // notice a wrong key that both sides share.
        EXPECT_EQ(c.written, c.wire) << c.name;
        EXPECT_EQ(c.reread(c.written), c.written) << c.name;
    }
    // A feed entry is only ever read inside a user record; it was written on its own above.
    EXPECT_EQ(ToJsonText(entry), entryText);
}

}  // namespace
}  // namespace protocol
