// Every server call. Calls whose replies are parsed on a worker thread run as a small
// routine of their own: the request routine is awaited, the parse job is awaited, and the
// caller's completion runs last, so stopping the routine (the component went away) stops
// the whole chain, and the completion, dropped uncalled, hears Cancelled.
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
#include "game/net/liked_painting_log.h"
#include "protocol/file_id.h"
#include "protocol/json_mapping.h"
#include "protocol/uri_escape.h"
#include "protocol/stroke_log.h"

namespace game {
namespace {

using engine::Log;
using protocol::FileData;
using protocol::FileListResponse;
using protocol::UserRecord;

// A reply parsed on a worker; read on the main thread once `done`.
template <class Record>
struct ParseJob {
    // This flag guards the two plain fields below it. The worker writes them without a lock, so
    // reading either before the flag is true would be a data race.
    std::atomic<bool> done{false};
    std::optional<Record> result;
    std::string error;
};

// The lambda owns both the body and a share of the job. If the waiting routine is stopped in the
// middle of a parse, the worker still reads and writes live memory, and the job is freed when its
// last holder lets go.
template <class Record>
std::shared_ptr<ParseJob<Record>> StartParse(std::string body,
                                             std::optional<Record> (*parse)(std::string_view, std::string*)) {
    auto job = std::make_shared<ParseJob<Record>>();
    engine::WorkerPool::Shared().Run([job, body = std::move(body), parse] {
        job->result = parse(body, &job->error);
        // This store has to come last. Its release order pairs with the acquire load in Parsed, so
        // a thread that sees true also sees the finished result and error.
        job->done.store(true, std::memory_order_release);
    });
    return job;
}

// The condition holds its own share of the job, so it can be polled without relying on the
// caller's pointer.
template <class Record>
engine::WaitUntil Parsed(const std::shared_ptr<ParseJob<Record>>& job) {
    return engine::WaitUntil{[job] { return job->done.load(std::memory_order_acquire); }};
}

void LogUnreadable(std::string_view uri, const std::string& error) {
    Log::Error(std::string(uri) + ": could not read the reply: " + error);
}

// Trims spaces and line breaks from both ends, then compares exactly. The bare word and the JSON
// string both match, with or without a trailing newline; a record that merely contains the word
// does not.
bool IsFalseReply(std::string_view body) {
    while (!body.empty() && (body.front() == ' ' || body.front() == '\n' || body.front() == '\r')) body.remove_prefix(1);
    while (!body.empty() && (body.back() == ' ' || body.back() == '\n' || body.back() == '\r')) body.remove_suffix(1);
    return body == "false" || body == "\"false\"";
}

// A user id is a secret: the log shows only enough of it to tell two apart.
std::string RedactedUserId(std::string_view userID) {
    // For an id this short, the four-character prefix would be the whole id, so nothing of it is
    // shown.
    if (userID.size() <= 4) return "****";
    return std::string(userID.substr(0, 4)) + "****";
}

bool IsBlank(std::string_view text) { return text.find_first_not_of(" \t\r\n") == std::string_view::npos; }

// A null texture gives empty bytes, not an error.
Bytes EncodeTexture(const NetTexture& texture) {
    if (!texture) return {};
    return texture->EncodeToPNG();
}

// Logs and builds the error in one step, so a caller passes the result straight to its completion
// and need not log the failure again.
engine::Error Unreadable(std::string_view uri, const std::string& error) {
    LogUnreadable(uri, error);
    return engine::Error::Make(engine::ErrorKind::Failed, "could not read the reply: " + error);
}

// A reply read on the main thread, inside the request's completion.
template <class Record>
engine::Result<Record> ReadReply(std::string_view uri, const std::string& body,
                                 std::optional<Record> (*parse)(std::string_view, std::string*)) {
    // The parser reports failure by returning nothing and filling `error`; the text is used only
    // in that case.
    std::string error;
    std::optional<Record> record = parse(body, &error);
    if (!record) return Unreadable(uri, error);
    return std::move(*record);
}

// The request's own failure, or the reply read by `read`, goes to `onDone`.
template <class Record, class Read>
Completion<std::string> Reading(Completion<Record> onDone, Read read) {
    // Turns a completion for a record into one for raw text, the form the request layer takes.
    // `read` sees the body of a successful request only, and its own result may still be an error
    // if the text does not parse.
    return Completion<std::string>([onDone = std::move(onDone), read = std::move(read)](NetReply reply) {
        if (!reply.ok()) {
            onDone(reply.error());
            return;
        }
        onDone(read(*reply));
    });
}

// Success only, for the game's callbacks that hear nothing of failures.
template <class Record>
Completion<Record> OnSuccess(std::function<void(Record)> onSuccess) {
    // Errors, cancellation included, end here without a call. An empty function is accepted, so
    // callers may pass no callback at all.
    return Completion<Record>([onSuccess = std::move(onSuccess)](engine::Result<Record> result) {
        if (result.ok() && onSuccess) onSuccess(std::move(result).value());
    });
}

Completion<std::string> OnSuccessText(std::function<void(const std::string&)> onSuccess) {
    return Completion<std::string>([onSuccess = std::move(onSuccess)](NetReply reply) {
        if (reply.ok() && onSuccess) onSuccess(*reply);
    });
}

// The server's "false" for an id it does not hold: a refusal without an HTTP status.
engine::Error NoSuchRecord(std::string message) {
    return engine::Error::Make(engine::ErrorKind::Refused, std::move(message));
}

// Text from a reply or a player, as one path segment: escaped, so it can neither leave
// its segment nor start a query or a fragment.
std::string Segment(std::string_view data) { return protocol::EscapePathSegment(data); }

// A painting id goes into a path only in the painting-id format. Ids come back from the
// server and go out again; a server (or a stored record) that hands out anything else
// gets nothing sent for it.
bool CheckPaintingId(std::string_view uri, std::string_view id) {
    if (protocol::IsValidFileId(id)) return true;
    // The rejected id may be of any length and content, so it is cut to the longest valid length
    // and escaped before it goes into the log line.
    std::string_view shown = id.substr(0, protocol::MAX_FILE_ID_LENGTH);
    Log::Error(std::string(uri) + ": not a painting id, nothing sent: " + Segment(shown));
    return false;
}

// Goes with a false from CheckPaintingId. The callers hand this error to their completion and
// return, so the completion runs before the public call itself returns.
engine::Error NotAPaintingId() { return engine::Error::Make(engine::ErrorKind::Invalid, "not a painting id"); }

// Runs one request of the request layer and keeps its reply in `*reply`, which the
// awaiting routine owns and which outlives this one.
engine::Routine SendAndKeep(NetRequest request, std::optional<NetReply>* reply) {
    Completion<std::string> keep([reply](NetReply r) { reply->emplace(std::move(r)); });
    // The awaiting routines dereference the optional straight after this without testing it. They
    // rely on the completion having run by the time Send finishes.
    co_await NetUtility::Send(std::move(request), keep);
}

// Runs the request, then parses the user record on a worker.
engine::Routine AccountRoutine(std::string uri, FormFields fields, Completion<UserRecord> onDone) {
    // The request gets a copy of the address, because the original is needed again below to name
    // the call if the reply cannot be read.
    NetRequest request = NetRequest::Form(uri, std::move(fields));
    std::optional<NetReply> reply;
    co_await SendAndKeep(std::move(request), &reply);
    // `reply` is an optional around a Result: the arrow reaches the Result, so ok(), error() and
    // value() here are the request's outcome, not the optional's.
    if (!reply->ok()) {
        onDone(reply->error());
        co_return;
    }
    auto job = StartParse<UserRecord>(reply->value(), &protocol::ParseUserRecord);
    co_await Parsed(job);
    if (!job->result) {
        onDone(Unreadable(uri, job->error));
        co_return;
    }
    onDone(std::move(*job->result));
}

engine::Routine UserDataRoutine(std::string userID, Completion<UserRecord> onDone) {
    NetRequest request = NetRequest::Get("users/byid/" + Segment(userID));
    std::optional<NetReply> reply;
    co_await SendAndKeep(std::move(request), &reply);
    if (!reply->ok()) {
        onDone(reply->error());
        co_return;
    }
    // This must come before the parse. An unknown id arrives as a successful reply, and the parser
    // would be given a word where it expects a user record.
    if (IsFalseReply(reply->value())) {
        Log::Error("user id doesn't exist: " + RedactedUserId(userID));
        onDone(NoSuchRecord("user id doesn't exist"));
        co_return;
    }
    auto job = StartParse<UserRecord>(reply->value(), &protocol::ParseUserRecord);
    co_await Parsed(job);
    if (!job->result) {
        // The address is named without the id, which keeps the user id out of the log.
        onDone(Unreadable("users/byid/", job->error));
        co_return;
    }
    onDone(std::move(*job->result));
}

// `onRequestFailed` is the game's feed callback for a failed request (not for a reply
// that does not parse).
engine::Routine PageRoutine(std::string uri, Completion<FileListResponse> onDone,
                            ArtNetworking::ErrorCallback onRequestFailed) {
    NetRequest request = NetRequest::Get(uri);
    std::optional<NetReply> reply;
    co_await SendAndKeep(std::move(request), &reply);
    if (!reply->ok()) {
        engine::Error error = reply->error();
        // Cancellation is not reported to the feed callback as a failed request, but the
        // completion below still hears of it.
        if (error.kind != engine::ErrorKind::Cancelled && onRequestFailed) onRequestFailed();
        onDone(std::move(error));
        co_return;
    }
    auto job = StartParse<FileListResponse>(reply->value(), &protocol::ParseFileListResponse);
    co_await Parsed(job);
    if (!job->result) {
        onDone(Unreadable(uri, job->error));
        co_return;
    }
    onDone(std::move(*job->result));
}

// `onMissing` is the game's callback for a failed request and for an id the server does
// not hold.
Completion<std::string> PieceReader(std::string uri, Completion<FileData> onDone, ArtNetworking::ErrorCallback onMissing) {
    // One reply ends in one of three ways: a failed request, a "false" for an unknown id, or a
    // body to parse. The completion hears each of them; `onMissing` hears the first two,
    // cancellation excepted. A body that does not parse reaches the completion alone.
    return Completion<std::string>([uri = std::move(uri), onDone = std::move(onDone), onMissing](NetReply reply) {
        if (!reply.ok()) {
            if (reply.error().kind != engine::ErrorKind::Cancelled && onMissing) onMissing();
            onDone(reply.error());
            return;
        }
        if (IsFalseReply(*reply)) {
            if (onMissing) onMissing();
            onDone(NoSuchRecord("no painting with that id"));
            return;
        }
        onDone(ReadReply<FileData>(uri, *reply, &protocol::ParseFileData));
    });
}

// The callback takes a list on success and nothing on a 400 refusal. After other failures, or a
// reply that cannot be read, it is not called, so a caller must not count on one call per update.
engine::Routine PositionRoutine(std::string json, ArtNetworking::PositionsCallback onComplete) {
    static constexpr const char* URI = "playerposition/update";
    NetRequest request = NetRequest::JsonWithToken(URI, std::move(json));
    std::optional<NetReply> reply;
    co_await SendAndKeep(std::move(request), &reply);
    if (!reply->ok()) {
        bool refused = reply->error().kind == engine::ErrorKind::Refused && reply->error().status == 400;
        if (refused && onComplete) onComplete(std::nullopt);
        co_return;
    }
    auto result = ReadReply<protocol::PlayerPosResult>(URI, reply->value(), &protocol::ParsePlayerPosResult);
    if (result.ok() && onComplete) onComplete(std::move(result->playerPositions));
}

}  // namespace

// The routine belongs to this component, and its handle is not kept, so a request started here
// cannot be stopped singly through this class. The position update keeps its handle and therefore
// does not go through here.
void ArtNetworking::Run(engine::Routine routine) { StartRoutine(std::move(routine)); }

std::optional<std::string> ArtNetworking::CurrentTheme() {
    // The stored instance only: asking for the theme must never make the network layer.
    ArtNetworking* self = InstanceUnsafe();
    // A missing instance, a missing source, an empty answer and a blank name all come out as no
    // theme, so ThemePostfix adds nothing to the path in any of these cases.
    if (!self || !self->currentThemeSource) return std::nullopt;
    std::optional<std::string> theme = self->currentThemeSource();
    if (!theme || IsBlank(*theme)) return std::nullopt;
    return theme;
}

std::string ArtNetworking::ThemePostfix() {
    std::optional<std::string> theme = CurrentTheme();
    return theme ? protocol::BuildThemePostfix(*theme) : std::string();
}

// Accepts a bare id or a path that ends in one: "a/b/c" gives "c" and "c" gives "c". A trailing
// slash gives an empty string, while blank input gives nothing.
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
    // The id is built from a random fraction and the whole seconds since 1970, so within one
    // second the fraction alone tells two ids apart.
    return protocol::MakeFileId(draw(NetUtility::rnd), static_cast<int64_t>(seconds.count()));
}

// ---- paging ----

void ArtNetworking::Reset() {
    // Both feeds go back to their first page, and the shuffle is redone so that it fits the theme
    // selected at this moment.
    fileListPageIndex = 0;
    topFilePageIndex = 0;
    SetupShuffle();
}

void ArtNetworking::SetupShuffle() {
    // The five entries cover indices 0 to 4, the same bound NextPageUri tests before it looks one
    // up; change the two together. Inside a theme the pages keep their plain order.
    shuffledPageIndices = {0, 1, 2, 3, 4};
    if (!HasTheme()) RandomExtensions::Shuffle(shuffledPageIndices);
}

std::string ArtNetworking::TopFilesURL() const {
    // No source and a source that answers nothing both mean no day limit. With 7 days and page
    // index 2, the address is "get/topinxdays/7/2" plus the theme postfix.
    std::optional<int> days = topRatedDaysSource ? topRatedDaysSource() : std::nullopt;
    if (!days) return "get/top/" + std::to_string(topFilePageIndex) + ThemePostfix();
    return "get/topinxdays/" + std::to_string(*days) + "/" + std::to_string(topFilePageIndex) + ThemePostfix();
}

std::string ArtNetworking::NextPageUri() {
    // The first five requests go through the shuffle and later ones use the index itself. With the
    // order 3, 0, 4, 1, 2 the pages asked for are 3, 0, 4, 1, 2, 5, 6 and so on, so no page
    // repeats before a Reset.
    int32_t page = fileListPageIndex <= 4 ? shuffledPageIndices[static_cast<size_t>(fileListPageIndex)] : fileListPageIndex;
    // The index moves on before the request is sent, so two calls in quick succession ask for
    // different pages. A failed request does not move it back.
    ++fileListPageIndex;
    return "get/files/" + std::to_string(page) + ThemePostfix();
}

// The callbacks take separate routes: `onGetFiles` is wrapped and hears successes, while `onError`
// goes to the routine as it is and hears failed requests.
void ArtNetworking::LoadNextPageOfFiles(PageCallback onGetFiles, ErrorCallback onError) {
    Run(PageRoutine(NextPageUri(), OnSuccess<FileListResponse>(std::move(onGetFiles)), std::move(onError)));
}

void ArtNetworking::LoadNextPageOfFiles(Completion<FileListResponse> onDone) {
    Run(PageRoutine(NextPageUri(), std::move(onDone), nullptr));
}

void ArtNetworking::LoadTopFiles(FilesCallback onGetFiles) { LoadTopFiles(OnSuccess<FileList>(std::move(onGetFiles))); }

void ArtNetworking::LoadTopFiles(Completion<FileList> onDone) {
    // The address is built before the index moves on, and the lambda below keeps its own copy for
    // the error message, since this function has returned by the time the reply comes.
    std::string uri = TopFilesURL();
    ++topFilePageIndex;
    Run(NetUtility::Send(NetRequest::Get(uri), Reading(std::move(onDone), [uri](const std::string& body) {
        return ReadReply<FileList>(uri, body, &protocol::ParseFileDataArray);
    })));
}

void ArtNetworking::LoadHotFiles(FilesCallback onGetFiles, std::optional<std::string> overrideTheme) {
    LoadHotFiles(OnSuccess<FileList>(std::move(onGetFiles)), std::move(overrideTheme));
}

void ArtNetworking::LoadHotFiles(Completion<FileList> onDone, std::optional<std::string> overrideTheme) {
    // An override replaces the selected theme for this one request. It goes straight to the
    // postfix builder, without the blank test that CurrentTheme applies.
    std::string postfix = overrideTheme ? protocol::BuildThemePostfix(*overrideTheme) : ThemePostfix();
    std::string uri = "get/hot" + postfix;
    Run(NetUtility::Send(NetRequest::Get(uri), Reading(std::move(onDone), [uri](const std::string& body) {
        return ReadReply<FileList>(uri, body, &protocol::ParseFileDataArray);
    })));
}

void ArtNetworking::GetPieceById(std::string_view pieceId, FileCallback onComplete, ErrorCallback onError) {
    // Only the part after the last slash is used, and it is escaped as one segment, so a full path
    // can be passed in place of a bare id.
    std::string uri = "piece/id/" + Segment(ExtractPieceId(pieceId).value_or(""));
    Run(NetUtility::Send(NetRequest::Get(uri), PieceReader(uri, OnSuccess<FileData>(std::move(onComplete)), std::move(onError))));
}

void ArtNetworking::GetPieceById(std::string_view pieceId, Completion<FileData> onDone) {
    std::string uri = "piece/id/" + Segment(ExtractPieceId(pieceId).value_or(""));
    Run(NetUtility::Send(NetRequest::Get(uri), PieceReader(uri, std::move(onDone), nullptr)));
}

// ---- uploads and drafts ----

std::string ArtNetworking::SendUnfinishedImage(const NetTexture& imageTex, TextCallback onSuccess) {
    // The texture is encoded here, before the call returns, so the upload works on its own bytes
    // and not on the texture.
    return SendUnfinishedImage(EncodeTexture(imageTex), std::move(onSuccess));
}

std::string ArtNetworking::SendUnfinishedImage(Bytes png, TextCallback onSuccess) {
    return SendUnfinishedImage(std::move(png), OnSuccessText(std::move(onSuccess)));
}

std::string ArtNetworking::SendUnfinishedImage(Bytes png, Completion<std::string> onDone) {
    // The id is made on this side and returned at once, while the upload is still on its way.
    // Holding an id therefore does not mean that the server has the image; the completion tells
    // that.
    std::string fileId = GetFileId();
    Run(NetUtility::Send(NetRequest::Png("upload/1/" + fileId + ThemePostfix(), png), std::move(onDone)));
    return fileId;
}

void ArtNetworking::SendFinishedImage(const NetTexture& imageTex, std::shared_ptr<FileData> fileData,
                                      TextCallback onSuccess) {
    SendFinishedImage(EncodeTexture(imageTex), std::move(fileData), std::move(onSuccess));
}

void ArtNetworking::SendFinishedImage(Bytes png, std::shared_ptr<FileData> fileData, TextCallback onSuccess) {
    SendFinishedImage(std::move(png), std::move(fileData), OnSuccessText(std::move(onSuccess)));
}

void ArtNetworking::SendFinishedImage(Bytes png, std::shared_ptr<FileData> fileData, Completion<std::string> onDone) {
    // The checks run before any request is made. A null record or an id in the wrong format is
    // reported through the completion, and the record is left unchanged.
    if (!fileData) {
        onDone(engine::Error::Make(engine::ErrorKind::Invalid, "no painting to complete"));
        return;
    }
    if (!CheckPaintingId("upload/2/", fileData->id)) {
        onDone(NotAPaintingId());
        return;
    }
    std::string uri = "upload/2/" + fileData->id + ThemePostfix();
    // The lambda shares ownership of the record, so it can still be updated when the reply comes
    // even if the caller has let go of it.
    Run(NetUtility::Send(NetRequest::Png(uri, png), Completion<std::string>([fileData, onDone](NetReply reply) {
        if (reply.ok()) {
            // The completed painting is a new piece: later likes and reports use its id.
            fileData->id = *reply;
            // The path and the bytes were stored under the old id, so they are dropped together
            // with it.
            fileData->path.clear();
            fileData->mainBytes.clear();
        }
        // This comes last for two reasons: the completion then sees the record with its new id,
        // and the reply is moved away only after its text has been copied.
        onDone(std::move(reply));
    })));
}

void ArtNetworking::SendDraft(const NetTexture& imageTex, std::string_view userID, int draftNumber,
                              TextCallback onComplete) {
    SendDraft(EncodeTexture(imageTex), userID, draftNumber, std::move(onComplete));
}

void ArtNetworking::SendDraft(Bytes png, std::string_view userID, int draftNumber, TextCallback onComplete) {
    SendDraft(std::move(png), userID, draftNumber, OnSuccessText(std::move(onComplete)));
}

void ArtNetworking::SendDraft(Bytes png, std::string_view userID, int draftNumber, Completion<std::string> onDone) {
    // The address is made of the user and the draft number, so a draft needs no painting id. It
    // carries no theme postfix, unlike the two painting uploads above.
    std::string uri = "upload/draft/" + Segment(userID) + "/" + std::to_string(draftNumber);
    Run(NetUtility::Send(NetRequest::Png(uri, png), std::move(onDone)));
}

void ArtNetworking::ClearDraft(std::string_view userID, int easelSlot, TextCallback onComplete) {
    ClearDraft(userID, easelSlot, OnSuccessText(std::move(onComplete)));
}

void ArtNetworking::ClearDraft(std::string_view userID, int easelSlot, Completion<std::string> onDone) {
    // The local address and id of this slot are emptied before the request goes out, without
    // waiting for the answer. If the request then fails, they are not put back here.
    LoginManager::SetDraftPaintingURL("", easelSlot);
    LoginManager::SetDraftPaintingID("", easelSlot);
    std::string uri = "upload/cleardraft/" + Segment(userID) + "/" + std::to_string(easelSlot);
    Run(NetUtility::Send(NetRequest::Get(uri), std::move(onDone)));
}

void ArtNetworking::SendToEasel(std::string_view imageID, int easelSlot, TextCallback onComplete) {
    SendToEasel(imageID, easelSlot, OnSuccessText(std::move(onComplete)));
}

void ArtNetworking::SendToEasel(std::string_view imageID, int easelSlot, Completion<std::string> onDone) {
    // The painting id goes into the path unescaped, so this check has to pass first. The user id
    // is not checked and is escaped instead.
    if (!CheckPaintingId("upload/sendtodraft/", imageID)) {
        onDone(NotAPaintingId());
        return;
    }
    std::string uri = "upload/sendtodraft/" + Segment(LoginManager::CurrentID().value_or("")) + "/" +
                      std::string(imageID) + "/" + std::to_string(easelSlot);
    Run(NetUtility::Send(NetRequest::Get(uri), std::move(onDone)));
}

// ---- rating and removal ----

void ArtNetworking::FireAndForget(std::string uri, Completion<void> onDone, bool falseRefuses) {
    // The reply's text is ignored unless `falseRefuses` is set, in which case a "false" counts as
    // a refusal. Otherwise each successful request is reported as success.
    Run(NetUtility::Send(NetRequest::Get(std::move(uri)), Completion<std::string>([onDone, falseRefuses](NetReply reply) {
        if (!reply.ok()) {
            onDone(reply.error());
        } else if (falseRefuses && IsFalseReply(*reply)) {
            onDone(NoSuchRecord("the server did not count it"));
        } else {
            onDone(engine::Status());
        }
    })));
}

void ArtNetworking::SendStrokeLog(std::string_view paintingId, std::string log, Completion<void> onDone) {
    // With nothing to store, the call succeeds without a request. This is tested before the id, so
    // an empty log succeeds whatever id comes with it.
    if (log.empty()) {
        onDone(engine::Status());
        return;
    }
    if (!CheckPaintingId("upload/log/", paintingId)) {
        onDone(NotAPaintingId());
        return;
    }
    Run(NetUtility::Send(NetRequest::Binary("upload/log/" + std::string(paintingId), std::move(log)),
                         Completion<std::string>([onDone](NetReply reply) {
                             if (reply.ok()) onDone(engine::Status());
                             else onDone(reply.error());
                         }),
                         false));
}

void ArtNetworking::GetStrokeLog(std::string_view paintingId, bool firstStep, Completion<std::string> onDone) {
    if (!CheckPaintingId("strokelog/", paintingId)) {
        onDone(NotAPaintingId());
        return;
    }
    NetRequest request = NetRequest::Get("strokelog/" + std::string(paintingId) + (firstStep ? "/1" : ""));
    // The reply limit is set to the largest stroke log the protocol allows.
    request.maxReplyBytes = protocol::MAX_STROKE_LOG_BYTES;
    request.notFoundIsAnswer = true;  // most paintings of anonymous painters have none
    Run(NetUtility::Send(std::move(request), Completion<std::string>([onDone](NetReply reply) {
        // A 404 becomes the same refusal that an unknown record gives, so callers can tell "no
        // log" from a network failure. Other errors and the log itself pass through unchanged.
        if (!reply.ok() && reply.error().status == 404) onDone(NoSuchRecord("the painting has no stroke log"));
        else onDone(std::move(reply));
    })));
}

void ArtNetworking::SendDraftLog(std::string_view userID, int easelSlot, std::string log, Completion<void> onDone) {
    if (log.empty()) {
        onDone(engine::Status());
        return;
    }
    // The user id is escaped as one segment and the slot is a plain number, so there is no
    // painting id to check here.
    const std::string uri = "upload/draftlog/" + Segment(userID) + "/" + std::to_string(easelSlot);
    Run(NetUtility::Send(NetRequest::Binary(uri, std::move(log)), Completion<std::string>([onDone](NetReply reply) {
                             if (reply.ok()) onDone(engine::Status());
                             else onDone(reply.error());
                         }),
                         false));
}

void ArtNetworking::GetDraftLog(std::string_view userID, int easelSlot, Completion<std::string> onDone) {
    NetRequest request = NetRequest::Get("draftlog/" + Segment(userID) + "/" + std::to_string(easelSlot));
    request.maxReplyBytes = protocol::MAX_STROKE_LOG_BYTES;
    request.notFoundIsAnswer = true;
    Run(NetUtility::Send(std::move(request), Completion<std::string>([onDone](NetReply reply) {
        // The same translation as in GetStrokeLog: a 404 means that this slot has no log.
        if (!reply.ok() && reply.error().status == 404) onDone(NoSuchRecord("the draft has no stroke log"));
        else onDone(std::move(reply));
    })));
}

void ArtNetworking::SendLike(std::string_view imageID, std::optional<std::string> userID, Completion<void> onDone) {
    if (!CheckPaintingId("likes/like/", imageID)) {
        onDone(NotAPaintingId());
        return;
    }
    // The like is recorded locally before the request goes out, so the local record does not
    // depend on the server's answer.
    LikedPaintingLog::LogLikedPainting(imageID);
    std::string uri = "likes/like/" + std::string(imageID);
    // An absent or empty user id leaves the address at the painting id; appending it anyway would
    // leave a trailing slash.
    if (userID && !userID->empty()) uri += "/" + Segment(*userID);
    FireAndForget(std::move(uri), std::move(onDone), true);
}

void ArtNetworking::SendReport(std::string_view imageID, Completion<void> onDone) {
    if (!CheckPaintingId("likes/dislike/", imageID)) {
        onDone(NotAPaintingId());
        return;
    }
    // As with a like, a "false" reply counts as a refusal, so the completion does not take it for
    // a counted report.
    FireAndForget("likes/dislike/" + std::string(imageID), std::move(onDone), true);
}

void ArtNetworking::RemoveFromMyPaintings(std::string_view imageID, Completion<void> onDone) {
    if (!CheckPaintingId("piece/deletereferencetouserfrompiece/", imageID)) {
        onDone(NotAPaintingId());
        return;
    }
    FireAndForget("piece/deletereferencetouserfrompiece/" + std::string(imageID), std::move(onDone));
}

void ArtNetworking::RemoveFromMyLikes(std::string_view userID, std::string_view imageID, Completion<void> onDone) {
    if (!CheckPaintingId("users/removefromuserlikedpieceids/", imageID)) {
        onDone(NotAPaintingId());
        return;
    }
    FireAndForget("users/removefromuserlikedpieceids/" + Segment(userID) + "/" + std::string(imageID),
                  std::move(onDone));
}

void ArtNetworking::MarkFeedChecked(Completion<void> onDone) {
    // When nobody is logged in, the id falls back to an empty string, and the request is still
    // sent.
    FireAndForget("users/checkedfeed/" + Segment(LoginManager::CurrentID().value_or("")), std::move(onDone));
}

// ---- accounts, themes and presence ----

namespace {

// Separates the server's refusal of the given details from a lost connection or another failure.
// The two callback adapters below report the first and keep silent on the rest.
bool RefusedWith400(const engine::Error& error) { return error.kind == engine::ErrorKind::Refused && error.status == 400; }

}  // namespace

// These adapters take the Result by reference: by value, g++ 12 raises a false
// maybe-uninitialized alarm on the moved variant.
void ArtNetworking::Login(std::string email, std::string password, LoginCallback onComplete) {
    Login(std::move(email), std::move(password),
          Completion<UserRecord>([onComplete = std::move(onComplete)](const engine::Result<UserRecord>& result) {
              if (!onComplete) return;
              if (!result.ok()) {
                  // The callback hears false only when the server turned the login down with a
                  // 400. After other failures it is not called, so a caller that must react to
                  // them needs the Completion overload.
                  if (RefusedWith400(result.error())) onComplete(false, std::nullopt);
                  return;
              }
              onComplete(true, result.value());
          }));
}

void ArtNetworking::Login(std::string email, std::string password, Completion<UserRecord> onDone) {
    FormFields fields{{"email", std::move(email)}, {"password", std::move(password)}};
    Run(AccountRoutine("users/login", std::move(fields), std::move(onDone)));
}

void ArtNetworking::Logout(Completion<void> onDone) {
    Run(NetUtility::Send(NetRequest::Form("users/logout", {}), Completion<std::string>([onDone](NetReply reply) {
        // The token and its end time are cleared whatever the reply says, so a failed request
        // still ends the session on this side. Doing it before the completion means that code
        // called from there already finds the token gone.
        NetUtility::token.clear();
        NetUtility::validUntil = 0;
        if (reply.ok()) {
            onDone(engine::Status());
        } else {
            onDone(reply.error());
        }
    })));
}

void ArtNetworking::SignUp(std::string username, std::string email, std::string password, SignUpCallback onComplete) {
    SignUp(std::move(username), std::move(email), std::move(password),
           Completion<UserRecord>([onComplete = std::move(onComplete)](const engine::Result<UserRecord>& result) {
               if (!onComplete) return;
               if (!result.ok()) {
                   // Unlike Login, this passes the error's message on, so the caller can show why
                   // the sign-up was refused. On success that text is empty.
                   if (RefusedWith400(result.error())) onComplete(false, result.error().message, std::nullopt);
                   return;
               }
               onComplete(true, std::string(), result.value());
           }));
}

void ArtNetworking::SignUp(std::string username, std::string email, std::string password, Completion<UserRecord> onDone) {
    FormFields fields{{"username", std::move(username)}, {"email", std::move(email)}, {"password", std::move(password)}};
    Run(AccountRoutine("users/signup", std::move(fields), std::move(onDone)));
}

void ArtNetworking::GetUserData(std::string userID, UserCallback onComplete) {
    GetUserData(std::move(userID), OnSuccess<UserRecord>(std::move(onComplete)));
}

void ArtNetworking::GetUserData(std::string userID, Completion<UserRecord> onDone) {
    Run(UserDataRoutine(std::move(userID), std::move(onDone)));
}

void ArtNetworking::GetWeeklyThemes(ThemesCallback onComplete) {
    GetWeeklyThemes(OnSuccess<ThemeList>(std::move(onComplete)));
}

void ArtNetworking::GetWeeklyThemes(Completion<ThemeList> onDone) {
    static constexpr const char* URI = "collections/weekly";
    // The lambda uses URI without capturing it, which the language allows because it is a static
    // constant. The body is parsed inside the request's completion, without a worker.
    Run(NetUtility::Send(NetRequest::Get(URI), Reading(std::move(onDone), [](const std::string& body) {
        return ReadReply<ThemeList>(URI, body, &protocol::ParseWeeklyThemes);
    })));
}

void ArtNetworking::UpdatePlayerPosition(std::string uniqueId, engine::Vector3 position, engine::Vector3 rotation,
                                         std::string locationId, PositionsCallback onComplete) {
    // While an update is in flight, a new one is dropped, not queued, and its callback is not
    // called. The next call after the routine ends sends the position it is given then.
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
