// Every server call. Calls whose replies are parsed on a worker thread run as a small
// routine of their own: the request routine is awaited, the parse job is awaited, and the
// caller's callback runs last, so stopping the routine (the component went away) stops
// the whole chain without a callback.
#include "game/net/art_networking.h"

#include <atomic>
#include <chrono>
#include <random>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/worker_pool.h"
#include "engine/render/texture.h"
#include "game/frame/random_extensions.h"
#include "game/net/login_manager.h"
#include "game/rating/liked_painting_log.h"
#include "protocol/file_id.h"
#include "protocol/json_mapping.h"
#include "protocol/uri_escape.h"

namespace game {
namespace {

using engine::Log;
using protocol::FileData;
using protocol::FileListResponse;
using protocol::UserRecord;

// A reply parsed on a worker; read on the main thread once `done`.
template <class Record>
struct ParseJob {
    std::atomic<bool> done{false};
    std::optional<Record> result;
    std::string error;
};

template <class Record>
std::shared_ptr<ParseJob<Record>> StartParse(std::string body,
                                             std::optional<Record> (*parse)(std::string_view, std::string*)) {
    auto job = std::make_shared<ParseJob<Record>>();
    engine::WorkerPool::Shared().Run([job, body = std::move(body), parse] {
        job->result = parse(body, &job->error);
        job->done.store(true, std::memory_order_release);
    });
    return job;
}

template <class Record>
engine::WaitUntil Parsed(const std::shared_ptr<ParseJob<Record>>& job) {
    return engine::WaitUntil{[job] { return job->done.load(std::memory_order_acquire); }};
}

void LogUnreadable(std::string_view uri, const std::string& error) {
    Log::Error(std::string(uri) + ": could not read the reply: " + error);
}

bool IsFalseReply(std::string_view body) {
    while (!body.empty() && (body.front() == ' ' || body.front() == '\n' || body.front() == '\r')) body.remove_prefix(1);
    while (!body.empty() && (body.back() == ' ' || body.back() == '\n' || body.back() == '\r')) body.remove_suffix(1);
    return body == "false" || body == "\"false\"";
}

// A user id is a secret: the log shows only enough of it to tell two apart.
std::string RedactedUserId(std::string_view userID) {
    if (userID.size() <= 4) return "****";
    return std::string(userID.substr(0, 4)) + "****";
}

bool IsBlank(std::string_view text) { return text.find_first_not_of(" \t\r\n") == std::string_view::npos; }

Bytes EncodeTexture(const NetTexture& texture) {
    if (!texture) return {};
    return texture->EncodeToPNG();
}

// Runs the request, then parses the user record on a worker; `deliver` gets the outcome.
engine::Routine AccountRoutine(std::string uri, FormFields fields,
                               std::function<void(bool ok, const std::string& body, std::optional<UserRecord>)> deliver) {
    std::optional<std::pair<bool, std::string>> reply;
    co_await NetUtility::Post(uri, std::move(fields), [&reply](bool ok, const std::string& body) { reply.emplace(ok, body); });
    if (!reply) co_return;  // failed twice: nothing reaches the caller
    if (!reply->first) {
        deliver(false, reply->second, std::nullopt);
        co_return;
    }
    auto job = StartParse<UserRecord>(reply->second, &protocol::ParseUserRecord);
    co_await Parsed(job);
    if (!job->result) {
        LogUnreadable(uri, job->error);
        co_return;
    }
    deliver(true, reply->second, std::move(job->result));
}

engine::Routine UserDataRoutine(std::string userID, ArtNetworking::UserCallback onComplete) {
    std::optional<std::string> reply;
    co_await NetUtility::Get("users/byid/" + userID, [&reply](const std::string& body) { reply = body; }, nullptr);
    if (!reply) co_return;
    if (IsFalseReply(*reply)) {
        Log::Error("user id doesn't exist: " + RedactedUserId(userID));
        co_return;
    }
    auto job = StartParse<UserRecord>(*reply, &protocol::ParseUserRecord);
    co_await Parsed(job);
    if (!job->result) {
        LogUnreadable("users/byid/", job->error);
        co_return;
    }
    if (onComplete) onComplete(std::move(*job->result));
}

engine::Routine PageRoutine(std::string uri, ArtNetworking::PageCallback onGetFiles, ArtNetworking::ErrorCallback onError) {
    std::optional<std::string> reply;
    bool failed = false;
    co_await NetUtility::Get(uri, [&reply](const std::string& body) { reply = body; }, [&failed] { failed = true; });
    if (failed) {
        if (onError) onError();
        co_return;
    }
    if (!reply) co_return;
    auto job = StartParse<FileListResponse>(*reply, &protocol::ParseFileListResponse);
    co_await Parsed(job);
    if (!job->result) {
        LogUnreadable(uri, job->error);
        co_return;
    }
    if (onGetFiles) onGetFiles(std::move(*job->result));
}

engine::Routine PositionRoutine(std::string json, ArtNetworking::PositionsCallback onComplete) {
    static constexpr const char* URI = "playerposition/update";
    std::optional<std::pair<bool, std::string>> reply;
    co_await NetUtility::PostJson(URI, std::move(json), [&reply](bool ok, const std::string& body) { reply.emplace(ok, body); });
    if (!reply) co_return;
    if (!reply->first) {
        if (onComplete) onComplete(std::nullopt);
        co_return;
    }
    std::string error;
    auto result = protocol::ParsePlayerPosResult(reply->second, &error);
    if (!result) {
        LogUnreadable(URI, error);
        co_return;
    }
    if (onComplete) onComplete(std::move(result->playerPositions));
}

// A GET whose reply is an array of paintings, parsed on the main thread.
NetUtility::TextCallback FilesReader(std::string uri, ArtNetworking::FilesCallback onGetFiles) {
    return [uri = std::move(uri), onGetFiles = std::move(onGetFiles)](const std::string& body) {
        std::string error;
        auto files = protocol::ParseFileDataArray(body, &error);
        if (!files) {
            LogUnreadable(uri, error);
            return;
        }
        if (onGetFiles) onGetFiles(std::move(*files));
    };
}

}  // namespace

void ArtNetworking::Run(engine::Routine routine) { StartRoutine(std::move(routine)); }

std::optional<std::string> ArtNetworking::CurrentTheme() {
    // The stored instance only: asking for the theme must never make the network layer.
    ArtNetworking* self = InstanceUnsafe();
    if (!self || !self->currentThemeSource) return std::nullopt;
    std::optional<std::string> theme = self->currentThemeSource();
    if (!theme || IsBlank(*theme)) return std::nullopt;
    return theme;
}

std::string ArtNetworking::ThemePostfix() {
    std::optional<std::string> theme = CurrentTheme();
    return theme ? protocol::BuildThemePostfix(*theme) : std::string();
}

std::optional<std::string> ArtNetworking::ExtractPieceId(std::string_view input) {
    if (IsBlank(input)) return std::nullopt;
    size_t slash = input.rfind('/');
    return std::string(slash == std::string_view::npos ? input : input.substr(slash + 1));
}

std::string ArtNetworking::GetFileId() {
    // Drawn from the request layer's own generator, seeded afresh each run: the engine's
    // global one repeats its sequence in every run unless seeded, and two players whose
    // uploads fall in the same second would then make the same id.
    std::uniform_real_distribution<float> draw(0.0f, 1.0f);
    auto seconds = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch());
    return protocol::MakeFileId(draw(NetUtility::rnd), static_cast<int64_t>(seconds.count()));
}

// ---- paging ----

void ArtNetworking::Reset() {
    fileListPageIndex = 0;
    topFilePageIndex = 0;
    SetupShuffle();
}

void ArtNetworking::SetupShuffle() {
    shuffledPageIndices = {0, 1, 2, 3, 4};
    if (!HasTheme()) RandomExtensions::Shuffle(shuffledPageIndices);
}

std::string ArtNetworking::TopFilesURL() const {
    std::optional<int> days = topRatedDaysSource ? topRatedDaysSource() : std::nullopt;
    if (!days) return "get/top/" + std::to_string(topFilePageIndex) + ThemePostfix();
    return "get/topinxdays/" + std::to_string(*days) + "/" + std::to_string(topFilePageIndex) + ThemePostfix();
}

void ArtNetworking::LoadNextPageOfFiles(PageCallback onGetFiles, ErrorCallback onError) {
    int32_t page = fileListPageIndex <= 4 ? shuffledPageIndices[static_cast<size_t>(fileListPageIndex)] : fileListPageIndex;
    ++fileListPageIndex;
    Run(PageRoutine("get/files/" + std::to_string(page) + ThemePostfix(), std::move(onGetFiles), std::move(onError)));
}

void ArtNetworking::LoadTopFiles(FilesCallback onGetFiles) {
    std::string uri = TopFilesURL();
    ++topFilePageIndex;
    Run(NetUtility::Get(uri, FilesReader(uri, std::move(onGetFiles)), nullptr));
}

void ArtNetworking::LoadHotFiles(FilesCallback onGetFiles, std::optional<std::string> overrideTheme) {
    std::string postfix = overrideTheme ? protocol::BuildThemePostfix(*overrideTheme) : ThemePostfix();
    std::string uri = "get/hot" + postfix;
    Run(NetUtility::Get(uri, FilesReader(uri, std::move(onGetFiles)), nullptr));
}

void ArtNetworking::GetPieceById(std::string_view pieceId, FileCallback onComplete, ErrorCallback onError) {
    std::string uri = "piece/id/" + ExtractPieceId(pieceId).value_or("");
    Run(NetUtility::Get(
        uri,
        [uri, onComplete = std::move(onComplete), onError](const std::string& body) {
            if (IsFalseReply(body)) {
                if (onError) onError();
                return;
            }
            std::string error;
            auto file = protocol::ParseFileData(body, &error);
            if (!file) {
                LogUnreadable(uri, error);
                return;
            }
            if (onComplete) onComplete(std::move(*file));
        },
        onError));
}

// ---- uploads and drafts ----

std::string ArtNetworking::SendUnfinishedImage(const NetTexture& imageTex, TextCallback onSuccess) {
    return SendUnfinishedImage(EncodeTexture(imageTex), std::move(onSuccess));
}

std::string ArtNetworking::SendUnfinishedImage(Bytes png, TextCallback onSuccess) {
    std::string fileId = GetFileId();
    Run(NetUtility::PostPNGData("upload/1/" + fileId + ThemePostfix(), std::move(png), std::move(onSuccess)));
    return fileId;
}

void ArtNetworking::SendFinishedImage(const NetTexture& imageTex, std::shared_ptr<FileData> fileData,
                                      TextCallback onSuccess) {
    SendFinishedImage(EncodeTexture(imageTex), std::move(fileData), std::move(onSuccess));
}

void ArtNetworking::SendFinishedImage(Bytes png, std::shared_ptr<FileData> fileData, TextCallback onSuccess) {
    if (!fileData) return;
    std::string uri = "upload/2/" + fileData->id + ThemePostfix();
    Run(NetUtility::PostPNGData(uri, std::move(png), [fileData, onSuccess = std::move(onSuccess)](const std::string& reply) {
        // The completed painting is a new piece: later likes and reports use its id.
        fileData->id = reply;
        fileData->path.clear();
        fileData->mainBytes.clear();
        if (onSuccess) onSuccess(reply);
    }));
}

void ArtNetworking::SendDraft(const NetTexture& imageTex, std::string_view userID, int draftNumber,
                              TextCallback onComplete) {
    SendDraft(EncodeTexture(imageTex), userID, draftNumber, std::move(onComplete));
}

void ArtNetworking::SendDraft(Bytes png, std::string_view userID, int draftNumber, TextCallback onComplete) {
    std::string uri = "upload/draft/" + std::string(userID) + "/" + std::to_string(draftNumber);
    Run(NetUtility::PostPNGData(uri, std::move(png), std::move(onComplete)));
}

void ArtNetworking::ClearDraft(std::string_view userID, int easelSlot, TextCallback onComplete) {
    LoginManager::SetDraftPaintingURL("", easelSlot);
    LoginManager::SetDraftPaintingID("", easelSlot);
    std::string uri = "upload/cleardraft/" + std::string(userID) + "/" + std::to_string(easelSlot);
    Run(NetUtility::Get(uri, std::move(onComplete), nullptr));
}

void ArtNetworking::SendToEasel(std::string_view imageID, int easelSlot, TextCallback onComplete) {
    std::string uri = "upload/sendtodraft/" + LoginManager::CurrentID().value_or("") + "/" + std::string(imageID) +
                      "/" + std::to_string(easelSlot);
    Run(NetUtility::Get(uri, std::move(onComplete), nullptr));
}

// ---- rating and removal ----

void ArtNetworking::FireAndForget(std::string uri, DoneCallback onDone) {
    if (!onDone) {
        Run(NetUtility::Get(std::move(uri), nullptr, nullptr));
        return;
    }
    Run(NetUtility::Get(std::move(uri), [onDone](const std::string&) { onDone(true); }, [onDone] { onDone(false); }));
}

void ArtNetworking::SendLike(std::string_view imageID, std::optional<std::string> userID, DoneCallback onDone) {
    LikedPaintingLog::LogLikedPainting(imageID);
    std::string uri = "likes/like/" + std::string(imageID);
    if (userID && !userID->empty()) uri += "/" + *userID;
    FireAndForget(std::move(uri), std::move(onDone));
}

void ArtNetworking::SendReport(std::string_view imageID, DoneCallback onDone) {
    FireAndForget("likes/dislike/" + std::string(imageID), std::move(onDone));
}

void ArtNetworking::RemoveFromMyPaintings(std::string_view imageID, DoneCallback onDone) {
    FireAndForget("piece/deletereferencetouserfrompiece/" + std::string(imageID), std::move(onDone));
}

void ArtNetworking::RemoveFromMyLikes(std::string_view userID, std::string_view imageID, DoneCallback onDone) {
    FireAndForget("users/removefromuserlikedpieceids/" + std::string(userID) + "/" + std::string(imageID),
                  std::move(onDone));
}

void ArtNetworking::MarkFeedChecked(DoneCallback onDone) {
    FireAndForget("users/checkedfeed/" + LoginManager::CurrentID().value_or(""), std::move(onDone));
}

// ---- accounts, themes and presence ----

void ArtNetworking::Login(std::string email, std::string password, LoginCallback onComplete) {
    FormFields fields{{"email", std::move(email)}, {"password", std::move(password)}};
    Run(AccountRoutine("users/login", std::move(fields),
                       [onComplete = std::move(onComplete)](bool ok, const std::string&, std::optional<UserRecord> record) {
                           if (onComplete) onComplete(ok, std::move(record));
                       }));
}

void ArtNetworking::SignUp(std::string username, std::string email, std::string password, SignUpCallback onComplete) {
    FormFields fields{{"username", std::move(username)}, {"email", std::move(email)}, {"password", std::move(password)}};
    Run(AccountRoutine("users/signup", std::move(fields),
                       [onComplete = std::move(onComplete)](bool ok, const std::string& body,
                                                            std::optional<UserRecord> record) {
                           if (onComplete) onComplete(ok, ok ? std::string() : body, std::move(record));
                       }));
}

void ArtNetworking::GetUserData(std::string userID, UserCallback onComplete) {
    Run(UserDataRoutine(std::move(userID), std::move(onComplete)));
}

void ArtNetworking::GetWeeklyThemes(ThemesCallback onComplete) {
    static constexpr const char* URI = "collections/weekly";
    Run(NetUtility::Get(
        URI,
        [onComplete = std::move(onComplete)](const std::string& body) {
            std::string error;
            auto themes = protocol::ParseWeeklyThemes(body, &error);
            if (!themes) {
                LogUnreadable(URI, error);
                return;
            }
            if (onComplete) onComplete(std::move(*themes));
        },
        nullptr));
}

void ArtNetworking::UpdatePlayerPosition(std::string uniqueId, engine::Vector3 position, engine::Vector3 rotation,
                                         std::string locationId, PositionsCallback onComplete) {
    if (posRoutine.IsRunning()) return;
    protocol::PlayerPosInfo info;
    info.username = std::move(uniqueId);
    info.position = {position.x, position.y, position.z};
    info.rotation = {rotation.x, rotation.y, rotation.z};
    info.locationId = std::move(locationId);
    info.sing = false;
    // The guard is the routine itself: it clears when the reply was handled, and also
    // when the request failed for good, so one lost reply never stops the updates.
    posRoutine = StartRoutine(PositionRoutine(protocol::ToJsonText(info), std::move(onComplete)));
}

}  // namespace game
