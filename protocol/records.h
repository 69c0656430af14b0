// The records the game server sends and the client reads: paintings, feed pages,
// the logged-in user, activity-feed lines, weekly themes and player positions.
// Plain data only; the JSON mapping lives in json_mapping.h. No socket, engine or
// storage code may be included here: client and server both compile this file.
//
// Text fields use the empty string where the wire has null or a missing key.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace protocol {

// One painting.
struct FileData {
    std::string id;                // painting id, used in every painting path
    std::string path;              // URL of the current image
    std::string originalPath;      // URL of the step-one image; equals `path` for a single image
    std::string creator1Username;  // who started it (step one); may be blank
    std::string creator2Username;  // who completed it (step two); may be blank
    int32_t likes = 0;
    int32_t authorMaxLikes = 0;    // like figure of the first author
    int64_t created = 0;           // ms since 1970-01-01 UTC
    int64_t updated = 0;           // ms since 1970-01-01 UTC
    // Client-side caches of the downloaded images; never sent by the server.
    std::vector<uint8_t> mainBytes;
    std::vector<uint8_t> originalBytes;

    bool IsSingleImageFile() const { return originalPath == path; }
};

// One page of the main feed. Both arrays are always written, empty or not.
struct FileListResponse {
    std::vector<FileData> step1;  // unfinished paintings waiting for a second painter
    std::vector<FileData> step2;  // completed paintings

    bool HasStep1Images() const { return !step1.empty(); }
    bool HasStep2Images() const { return !step2.empty(); }
};

// One activity-feed line: likes a painting of the user received.
struct FeedEntry {
    int64_t date = 0;     // time of the latest like, ms since 1970-01-01 UTC
    std::string type;     // kind of event ("like")
    std::string pieceId;  // the painting concerned
    std::string path;     // URL of its image
    int32_t count = 0;    // number of likes it received
};

// The logged-in user, as only that user ever sees it.
struct UserRecord {
    std::string username;
    std::string email;
    std::string id;  // the user id: a secret shown to nobody but its owner
    std::vector<FileData> myPieces;
    std::vector<FeedEntry> feed;
    int64_t lastCheckedFeed = 0;
    std::vector<FileData> likedPieces;
    std::string draft, draft2, draft3;  // draft image URL of easel slot 1, 2, 3
    std::string draftPaintingId, draft2PaintingId, draft3PaintingId;
    std::string moderatorMessage;

    int32_t TotalLikes() const;
    // draft2 for slot 2, draft3 for slot 3, draft for every other value.
    const std::string& DraftForSlot(int easelSlot) const;
    const std::string& DraftPaintingIdForSlot(int easelSlot) const;
};

// One weekly theme; it runs strictly between `start` and `end` (ms since 1970 UTC).
struct WeeklyThemeData {
    std::string id;
    bool weekly = false;
    int64_t start = 0;
    int64_t end = 0;
};

struct PosVector {
    float x = 0, y = 0, z = 0;
    bool operator==(const PosVector&) const = default;
};

// One player's reported pose. Written and read with exact keys in this order.
struct PlayerPosInfo {
    std::string username;
    PosVector position;  // world position
    PosVector rotation;  // Euler angles in degrees
    std::string locationId;
    bool sing = false;
};

struct PlayerPosResult {
    std::vector<PlayerPosInfo> playerPositions;
};

}  // namespace protocol
