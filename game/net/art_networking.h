// The game's client of its server: one long-lived component that owns every server call
// and the paging state of the painting feeds. Each call builds a path relative to the API
// base URL, runs one request routine of NetUtility on this component, reads the reply
// into the protocol records and hands the result to the caller's callback, always on the
// main thread. User records and feed pages are parsed on a worker thread. A reply that
// does not parse is logged and its callback is not called.
//
// Each call comes in two forms. The one taking a Completion hears exactly once how the
// call ended: the record, or an Error (Refused with the HTTP status for a refusal, and
// without one for the server's "false" for an unknown id or an uncounted vote;
// Unreachable; Failed for a reply that does not parse or is larger than a record;
// Invalid, with nothing sent, for a painting id not in the id format; Cancelled when
// this component went away first). The older form, built on it, takes the game's success
// callbacks and hears failures only where noted. Text from replies and players enters a
// path only escaped as one segment.
//
// The selected weekly theme and the top-rated period belong to the gallery; they reach
// this class through the two sources below, members of the live instance that whatever
// selects the gallery (the scenes, the tools) sets. Depends on the engine, the protocol
// records and the rest of game/net.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/vector.h"
#include "game/frame/singleton.h"
#include "game/net/net_utility.h"
#include "protocol/records.h"

namespace game {

class ArtNetworking : public Singleton<ArtNetworking> {
public:
    using FileList = std::vector<protocol::FileData>;
    using FilesCallback = std::function<void(FileList files)>;
    using PageCallback = std::function<void(protocol::FileListResponse response)>;
    using FileCallback = std::function<void(protocol::FileData file)>;
    using TextCallback = std::function<void(const std::string& reply)>;
    using ErrorCallback = std::function<void()>;
    using LoginCallback = std::function<void(bool success, std::optional<protocol::UserRecord> record)>;
    using SignUpCallback =
        std::function<void(bool success, const std::string& message, std::optional<protocol::UserRecord> record)>;
    using UserCallback = std::function<void(protocol::UserRecord record)>;
    using ThemesCallback = std::function<void(std::vector<protocol::WeeklyThemeData> themes)>;
    using PositionsCallback = std::function<void(std::optional<std::vector<protocol::PlayerPosInfo>> players)>;
    using ThemeList = std::vector<protocol::WeeklyThemeData>;

    // The selected weekly theme's id; unset, nothing or blank in the main gallery.
    std::function<std::optional<std::string>()> currentThemeSource;
    // Days of the selected top-rated period (7 week, 31 month, 50000 otherwise); unset or
    // nothing for all time.
    std::function<std::optional<int>()> topRatedDaysSource;

    // Painting feeds.
    void LoadNextPageOfFiles(PageCallback onGetFiles, ErrorCallback onError);
    void LoadTopFiles(FilesCallback onGetFiles);
    void LoadHotFiles(FilesCallback onGetFiles, std::optional<std::string> overrideTheme = std::nullopt);
    void GetPieceById(std::string_view pieceId, FileCallback onComplete, ErrorCallback onError);
    void LoadNextPageOfFiles(Completion<protocol::FileListResponse> onDone);
    void LoadTopFiles(Completion<FileList> onDone);
    void LoadHotFiles(Completion<FileList> onDone, std::optional<std::string> overrideTheme = std::nullopt);
    void GetPieceById(std::string_view pieceId, Completion<protocol::FileData> onDone);

    // Uploads and drafts. The texture overloads encode the texture as PNG first.
    std::string SendUnfinishedImage(const NetTexture& imageTex, TextCallback onSuccess);
    std::string SendUnfinishedImage(Bytes png, TextCallback onSuccess);
    void SendFinishedImage(const NetTexture& imageTex, std::shared_ptr<protocol::FileData> fileData,
                           TextCallback onSuccess);
    void SendFinishedImage(Bytes png, std::shared_ptr<protocol::FileData> fileData, TextCallback onSuccess);
    void SendDraft(const NetTexture& imageTex, std::string_view userID, int draftNumber, TextCallback onComplete);
    void SendDraft(Bytes png, std::string_view userID, int draftNumber, TextCallback onComplete);
    void ClearDraft(std::string_view userID, int easelSlot, TextCallback onComplete);
    void SendToEasel(std::string_view imageID, int easelSlot, TextCallback onComplete);
    std::string SendUnfinishedImage(Bytes png, Completion<std::string> onDone);
    void SendFinishedImage(Bytes png, std::shared_ptr<protocol::FileData> fileData, Completion<std::string> onDone);
    void SendDraft(Bytes png, std::string_view userID, int draftNumber, Completion<std::string> onDone);
    void ClearDraft(std::string_view userID, int easelSlot, Completion<std::string> onDone);
    void SendToEasel(std::string_view imageID, int easelSlot, Completion<std::string> onDone);

    // How a painting was made, sent after its upload succeeded (only its painter may) and
    // fetched for a replay; a painting without one is NotFound. A refused log costs only
    // the replay, never the painting.
    void SendStrokeLog(std::string_view paintingId, std::string log, Completion<void> onDone = Completion<void>());
    // `firstStep`: the log of the painting's step one (a completed painting's parent's).
    void GetStrokeLog(std::string_view paintingId, bool firstStep, Completion<std::string> onDone);
    // The log of the draft in a slot of the user's easel, kept with it until the slot changes.
    void SendDraftLog(std::string_view userID, int easelSlot, std::string log, Completion<void> onDone = Completion<void>());
    void GetDraftLog(std::string_view userID, int easelSlot, Completion<std::string> onDone);

    // Rating and removal: fire and forget. The game passes no `onDone`; tools that must
    // report the outcome pass one. A like or report the server answers "false" (it did
    // not count) is Refused without an HTTP status. Painting ids are checked against the
    // id format before they go into a path; one that fails is logged, nothing is sent and
    // the call completes as Invalid (so do SendFinishedImage and SendToEasel).
    void SendLike(std::string_view imageID, std::optional<std::string> userID = std::nullopt,
                  Completion<void> onDone = Completion<void>());
    void SendReport(std::string_view imageID, Completion<void> onDone = Completion<void>());
    void RemoveFromMyPaintings(std::string_view imageID, Completion<void> onDone = Completion<void>());
    void RemoveFromMyLikes(std::string_view userID, std::string_view imageID,
                           Completion<void> onDone = Completion<void>());
    void MarkFeedChecked(Completion<void> onDone = Completion<void>());

    // Accounts, themes and presence.
    void Login(std::string email, std::string password, LoginCallback onComplete);
    void SignUp(std::string username, std::string email, std::string password, SignUpCallback onComplete);
    void GetUserData(std::string userID, UserCallback onComplete);
    void GetWeeklyThemes(ThemesCallback onComplete);
    // A refused login or sign-up is Refused with status 400, the server's reason as the message.
    void Login(std::string email, std::string password, Completion<protocol::UserRecord> onDone);
    void SignUp(std::string username, std::string email, std::string password, Completion<protocol::UserRecord> onDone);
    void GetUserData(std::string userID, Completion<protocol::UserRecord> onDone);
    void GetWeeklyThemes(Completion<ThemeList> onDone);
    // Ends the session on the server ("users/logout"), so its token logs nobody in
    // any more, and drops the token here; the next request fetches a new one.
    void Logout(Completion<void> onDone = Completion<void>());
    // Single flight: while an update is in flight this sends nothing and never calls back.
    void UpdatePlayerPosition(std::string uniqueId, engine::Vector3 position, engine::Vector3 rotation,
                              std::string locationId, PositionsCallback onComplete);
    // Accounts of the partner store are not offered: nothing is sent, nothing is called.
    void SteamLogin(LoginCallback onComplete) { (void)onComplete; }
    void SteamSignUp(std::string_view username, SignUpCallback onComplete) { (void)username; (void)onComplete; }

    // Paging.
    void Reset();
    void SetupShuffle();
    bool GotToEndOfShuffle() const { return fileListPageIndex > 4; }
    std::string TopFilesURL() const;
    static std::string GetFileId();
    // "" without a theme, else "/" and the escaped theme id.
    static std::string ThemePostfix();
    // The live instance's selected theme, when one is selected and not blank.
    static std::optional<std::string> CurrentTheme();
    static bool HasTheme() { return CurrentTheme().has_value(); }
    // The id typed by a player: the text after the last "/" of a link, or nothing for blank input.
    static std::optional<std::string> ExtractPieceId(std::string_view input);

    std::array<int32_t, 5> shuffledPageIndices{0, 1, 2, 3, 4};
    int32_t fileListPageIndex = 0;
    int32_t topFilePageIndex = 0;
    engine::RoutineHandle posRoutine;

    void Awake() override { SetupShuffle(); }

private:
    void Run(engine::Routine routine);
    // `falseRefuses`: the server's "false" means the request was not taken (a like or a
    // report that did not count) and completes as Refused without a status.
    void FireAndForget(std::string uri, Completion<void> onDone, bool falseRefuses = false);
    std::string NextPageUri();
};

}  // namespace game
