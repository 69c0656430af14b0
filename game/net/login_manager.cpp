// The login state over PlayerPrefs; the draft slots map onto the record's fields.
#include "game/net/login_manager.h"

#include <algorithm>
#include <cctype>

#include "engine/core/preferences.h"
#include "game/net/net_settings.h"

namespace game {
namespace {

// Returns a reference into the record, so the setter writes in place; it is valid only as long as
// the record is. Slots 0, 1 and 7 all give draft.
std::string& DraftUrlField(protocol::UserRecord& record, int slot) {
    if (slot == 2) return record.draft2;
    if (slot == 3) return record.draft3;
    return record.draft;
}

std::string& DraftIdField(protocol::UserRecord& record, int slot) {
    if (slot == 2) return record.draft2PaintingId;
    if (slot == 3) return record.draft3PaintingId;
    return record.draftPaintingId;
}

// Empty text counts as blank, because all_of over nothing is true. The unsigned char parameter
// matters: std::isspace is undefined for negative values, which bytes above 127 can be as plain
// char.
bool IsBlank(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isspace(c); });
}

}  // namespace

std::optional<protocol::UserRecord> LoginManager::userRecord;
std::string LoginManager::embeddedServer;

void LoginManager::SetEmbeddedServer(std::string_view rootUrl) {
    embeddedServer = std::string(rootUrl);
    // ScopedKey compares whole strings, so a missing final slash would make the same server look
    // like another one. Empty stays empty, meaning no embedded server.
    if (!embeddedServer.empty() && embeddedServer.back() != '/') embeddedServer.push_back('/');
}

std::string LoginManager::ScopedKey(std::string_view key) {
    const std::string& server = NetSettings::webBaseUrl;
    // The server is read on each call, so changing it switches which stored login is seen. The
    // emptiness test keeps an empty base URL from matching an unset embedded server.
    if (!embeddedServer.empty() && server == embeddedServer) return std::string(key);
    return std::string(key) + "@" + server;
}

engine::Event<>& LoginManager::OnLoginChanged() {
    static engine::Event<> event;
    return event;
}

std::optional<std::string> LoginManager::CurrentID() {
    std::string id = engine::PlayerPrefs::GetString(ScopedKey(CURRENT_ID_KEY));
    // LogOut stores an empty id instead of deleting the key, and this test turns that into logged
    // out.
    if (IsBlank(id)) return std::nullopt;
    return id;
}

void LoginManager::SetCurrentID(std::string_view id) {
    engine::PlayerPrefs::SetString(ScopedKey(CURRENT_ID_KEY), id);
}

std::string LoginManager::Username() { return engine::PlayerPrefs::GetString(ScopedKey(USERNAME_KEY)); }

void LoginManager::SetUsername(std::string_view name) {
    engine::PlayerPrefs::SetString(ScopedKey(USERNAME_KEY), name);
}

int64_t LoginManager::LastCheckedFeed() { return userRecord ? userRecord->lastCheckedFeed : 0; }

void LoginManager::SetLastCheckedFeed(int64_t value) {
    if (userRecord) userRecord->lastCheckedFeed = value;
}

void LoginManager::LogIn(const protocol::UserRecord& loginResponse) {
    SetCurrentID(loginResponse.id);
    SetUsername(loginResponse.username);
    userRecord = loginResponse;
    // Raised last, so listeners already find the new id, name and record in place.
    OnLoginChanged().Invoke();
}

void LoginManager::LogOut() {
    // Clears the current server's key only; logins kept for other servers stay.
    SetCurrentID("");
    SetUsername("");
    userRecord.reset();
    OnLoginChanged().Invoke();
}

std::optional<std::string> LoginManager::GetDraftPaintingURL(int easelSlot) {
    if (!userRecord) return std::nullopt;
    return userRecord->DraftForSlot(easelSlot);
}

void LoginManager::SetDraftPaintingURL(std::string_view url, int draftNumber) {
    // Changes the cached record only and writes nothing to the preferences; without a record the
    // URL is dropped silently.
    if (userRecord) DraftUrlField(*userRecord, draftNumber) = std::string(url);
}

std::optional<std::string> LoginManager::GetDraftPaintingID(int draftNumber) {
    if (!userRecord) return std::nullopt;
    // Nothing means that no record is cached; an empty field comes back as an empty string.
    return DraftIdField(*userRecord, draftNumber);
}

void LoginManager::SetDraftPaintingID(std::string_view id, int draftNumber) {
    if (userRecord) DraftIdField(*userRecord, draftNumber) = std::string(id);
}

bool LoginManager::PaintingIsOwnedByCurrentUser(std::string_view paintingCreatorUsername) {
    // Without this check the empty name left by LogOut would match a painting whose creator name
    // is empty.
    if (!IsLoggedIn()) return false;
    return Username() == paintingCreatorUsername;
}

}  // namespace game
