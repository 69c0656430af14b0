// Who is logged in: the user id and name kept in the preferences store ("CURRENT_ID",
// "USERNAME") so that a login survives restarts, and the full UserRecord of the logged-in
// user cached in memory for the run (with the easel drafts it carries). Raises
// OnLoginChanged whenever the login state changes. Only stores: logging in and out is
// driven by the login kiosk. Main thread only. Depends on the engine's preferences store,
// the protocol records and the server settings.
//
// A user id logs its owner in, so a login is kept per server and only the server it
// was made on ever sees it: the keys are scoped by the current server's root URL
// ("CURRENT_ID@https://host/"), except for the game's own embedded server, whose login
// keeps the plain keys whatever loopback port it runs on. A login stored before logins
// were scoped sits under the plain keys too: it stays with the embedded server, the
// server of a run without --server, which keeps it on this machine.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/event.h"
#include "protocol/records.h"

namespace game {

class LoginManager {
public:
    static constexpr const char* CURRENT_ID_KEY = "CURRENT_ID";
    static constexpr const char* USERNAME_KEY = "USERNAME";

    // The root URL ("http://127.0.0.1:<port>/") of the embedded server this run plays
    // on; empty when it plays on none. Its login lives under the plain keys.
    static void SetEmbeddedServer(std::string_view rootUrl);
    // The preferences key under which the current server's value of `key` is kept.
    static std::string ScopedKey(std::string_view key);

    // Raised after LogIn and LogOut.
    static engine::Event<>& OnLoginChanged();

    // The stored user id, or nothing when missing, empty or only white space.
    static std::optional<std::string> CurrentID();
    static void SetCurrentID(std::string_view id);
    // The stored user name (empty when missing).
    static std::string Username();
    static void SetUsername(std::string_view name);
    static bool IsLoggedIn() { return CurrentID().has_value(); }

    static bool HasUserData() { return userRecord.has_value(); }
    // The cached record, or null without one.
    static protocol::UserRecord* UserRecord() { return userRecord ? &*userRecord : nullptr; }
    static void SetUserRecord(std::optional<protocol::UserRecord> record) { userRecord = std::move(record); }
    // The cached record's lastCheckedFeed, 0 without a record; setting needs a record.
    static int64_t LastCheckedFeed();
    static void SetLastCheckedFeed(int64_t value);

    static void LogIn(const protocol::UserRecord& loginResponse);
    static void LogOut();
    // Drops the cached record only: the stored id and name stay, so the user is still
    // logged in and the record is fetched again.
    static void ClearUserRecord() { userRecord.reset(); }

    // Slot 2 and 3 map to draft2 / draft3, every other number to draft. Nothing without a record.
    static std::optional<std::string> GetDraftPaintingURL(int easelSlot);
    static void SetDraftPaintingURL(std::string_view url, int draftNumber);
    static std::optional<std::string> GetDraftPaintingID(int draftNumber);
    static void SetDraftPaintingID(std::string_view id, int draftNumber);

    // False while logged out; otherwise whether the stored name equals the creator's
    // exactly (case-sensitive).
    static bool PaintingIsOwnedByCurrentUser(std::string_view paintingCreatorUsername);

private:
    static std::optional<protocol::UserRecord> userRecord;
    static std::string embeddedServer;
};

}  // namespace game
