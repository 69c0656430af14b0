// The device's memory of which paintings the player has liked, so that the like button
// is never offered twice for one painting, across restarts and whoever is logged in.
// One in-memory set, loaded once per run from the preferences key "LIKED_ID_HASH" (a JSON
// array of ids) and written back whole after every like. Main thread only.
// Depends on the engine's preferences store; nothing of the game.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>

namespace game {

class LikedPaintingLog {
public:
    static constexpr const char* LIKED_ID_HASH_KEY = "LIKED_ID_HASH";
    // A stored set larger than this is dropped at load, keeping the stored value small.
    static constexpr size_t MAX_STORED_IDS = 250;

    // Adds the id (ids are compared exactly, case-sensitive) and stores the whole set.
    static void LogLikedPainting(std::string_view paintingID);
    static bool AlreadyLiked(std::string_view paintingID);
    // Loads the set on first use; a missing, damaged or oversized stored value gives an
    // empty set and is left as it is until the next like overwrites it.
    static void EnsureHash();
    // Start-up step: loads the set so that the first lookup costs nothing.
    static void AOTEnsure();

    // Forgets the loaded set, as a new run would (tests).
    static void ResetForNewRun();

private:
    static std::optional<std::unordered_set<std::string>> likedIDHash;
};

}  // namespace game
