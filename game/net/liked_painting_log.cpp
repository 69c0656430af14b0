/*
 * Answers whether an id was liked from a set held in an optional, where an empty optional means
 * not loaded yet. Adding and looking up both call EnsureHash first, which is what makes
 * dereferencing the optional afterwards valid. An addition then writes the whole set back as JSON
 * text, the form ParseStored reads on the next load.
 */
#include "game/net/liked_painting_log.h"

#include <algorithm>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/preferences.h"

namespace game {

std::optional<std::unordered_set<std::string>> LikedPaintingLog::likedIDHash;

namespace {

// Any text that is not a JSON array of strings reads as nothing.
std::unordered_set<std::string> ParseStored(const std::string& text) {
    nlohmann::json parsed = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
    std::unordered_set<std::string> ids;
    if (!parsed.is_array()) return ids;
    for (const nlohmann::json& item : parsed) {
        // One wrong element discards the ids gathered so far: ["a", 5] gives an empty set, not
        // {"a"}.
        if (!item.is_string()) return {};
        ids.insert(item.get<std::string>());
    }
    return ids;
}

}  // namespace

void LikedPaintingLog::EnsureHash() {
    if (likedIDHash) return;
    // Engaged before the store is read, so the early return below still leaves a usable empty set.
    likedIDHash.emplace();
    if (!engine::PlayerPrefs::HasKey(LIKED_ID_HASH_KEY)) return;
    std::unordered_set<std::string> ids = ParseStored(engine::PlayerPrefs::GetString(LIKED_ID_HASH_KEY));
    // Counted after duplicates have merged: 251 entries with one repeated make 250 ids and are
    // kept.
    if (ids.size() <= MAX_STORED_IDS) *likedIDHash = std::move(ids);
}

void LikedPaintingLog::AOTEnsure() { EnsureHash(); }

void LikedPaintingLog::LogLikedPainting(std::string_view paintingID) {
    EnsureHash();
    likedIDHash->emplace(paintingID);
    // Sorted only so that the stored text is stable; the order means nothing.
    std::vector<std::string> ids(likedIDHash->begin(), likedIDHash->end());
    std::sort(ids.begin(), ids.end());
    engine::PlayerPrefs::SetString(LIKED_ID_HASH_KEY, nlohmann::json(ids).dump());
}

bool LikedPaintingLog::AlreadyLiked(std::string_view paintingID) {
    EnsureHash();
    return likedIDHash->find(std::string(paintingID)) != likedIDHash->end();
}

void LikedPaintingLog::ResetForNewRun() { likedIDHash.reset(); }

}  // namespace game
