// Each command starts one call, runs the session until the call's completion ran (it
// always does, with the result or the failure) and prints the result, or names the
// failure's kind and status on standard error. User records are printed without their
// id: it is a secret of the account.
#include "apps/overpaint-cli/cli_commands.h"

#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>

#include "apps/overpaint-cli/timelapse_export.h"
#include "engine/image/png_codec.h"
#include "game/net/art_networking.h"
#include "game/net/login_manager.h"
#include "protocol/json_mapping.h"

namespace cli {
namespace {

using engine::ErrorKind;
using game::ArtNetworking;
using game::Completion;
using game::LoginManager;
using nlohmann::ordered_json;

// A file of exactly this size, 16777216 bytes, still passes; one byte more is refused.
// ReadCanvasPng tests it while it reads, not from the file's size beforehand.
constexpr size_t MAX_PNG_FILE_BYTES = 16u * 1024u * 1024u;
// The required width and height, and the size handed to the encoder. The error text in
// ReadCanvasPng spells out 512 x 512 itself, and Timelapse opens its writer with its own 512, so a
// new value has to go there too.
constexpr int CANVAS_SIZE = 512;
// Counted in bytes, as std::string counts. Failure() adds "..." after the cut, so a 201-byte line
// prints as 203.
constexpr size_t MAX_DETAIL_CHARS = 200;

// The id is erased from the JSON copy, so the record keeps its own for the caller. Any command
// that prints a user record has to go through here.
ordered_json UserJson(const protocol::UserRecord& record) {
    ordered_json user = protocol::ToJson(record);
    user.erase("id");
    return user;
}

}  // namespace

// One trailing carriage return is dropped, so a line that ends in CR LF gives the same password as
// one that ends in LF: "abc\r" becomes "abc". An empty line, or a lone "\r", counts as no password
// and returns false. The argument is overwritten even then.
bool ReadPasswordFromStdin(std::string& password) {
    if (!std::getline(std::cin, password)) return false;
    if (!password.empty() && password.back() == '\r') password.pop_back();
    return !password.empty();
}

// Returns the success code so that a command can end with `return Print(...)`. The nested braces
// the callers pass become a JSON object because each inner pair starts with a string; ordered_json
// keeps the keys in the order written.
int Commands::Print(const ordered_json& value) {
    out << value.dump(2) << "\n";
    return EXIT_CODE_OK;
}

// Only writes the message and hands the code back; it does not end the command, so the caller must
// return. ReadCanvasPng drops the code and returns nullopt instead, and its callers then return
// EXIT_CODE_FAILED without a second message.
int Commands::Fail(const std::string& message, int code) {
    err << "overpaint-cli: " << message << "\n";
    return code;
}

// With `what` as "the upload", status 500 and the message "busy\ntry later", the text is "the
// upload failed: ", the kind's name, " (HTTP 500)" and ": busy". A status of 0 means there is no
// HTTP status to show, so that bracket is left out.
int Commands::Failure(const std::string& what, const engine::Error& error) {
    std::string text = what + " failed: " + engine::ToString(error.kind);
    if (error.status != 0) text += " (HTTP " + std::to_string(error.status) + ")";
    // A refusal's message is the server's reply: its first line, kept short.
    std::string detail = error.message.substr(0, error.message.find('\n'));
    if (detail.size() > MAX_DETAIL_CHARS) detail = detail.substr(0, MAX_DETAIL_CHARS) + "...";
    // A message that is empty, or that starts with a line break, leaves no detail, and the text
    // then ends without a dangling colon.
    if (!detail.empty()) text += ": " + detail;
    return Fail(text);
}

// There are two levels of outcome: nullopt means the session's time limit passed, while a Result
// that is not ok means the call itself completed with a failure. Callers must test the optional
// before they look into the Result. The definition stands in this source file, so a new use from
// another source file would not find an instantiation to link with.
template <class T>
std::optional<engine::Result<T>> Commands::Await(const std::function<void(game::Completion<T>)>& start) {
    // Shared with the completion, which may still run (as Cancelled) after a timed-out
    // command has returned.
    auto slot = std::make_shared<std::optional<engine::Result<T>>>();
    // A completion that runs inside `start` itself also works, because RunUntil tests the slot
    // before it runs its first frame.
    start(game::Completion<T>([slot](engine::Result<T> result) { slot->emplace(std::move(result)); }));
    if (!session.RunUntil([&] { return slot->has_value(); })) return std::nullopt;
    return std::move(*slot);
}

// Turns both levels of Await() into an exit code, with a timeout reported as an Unreachable error.
// `start` is called once, before this returns, so callers may capture locals by reference and move
// from them inside it. Commands that need their own words for certain refusals call Await()
// directly instead.
template <class T>
int Commands::Run(const std::string& what, const std::function<void(game::Completion<T>)>& start,
                  const std::function<int(T&)>& onSuccess) {
    std::optional<engine::Result<T>> result = Await<T>(start);
    if (!result) return Failure(what, engine::Error::Make(engine::ErrorKind::Unreachable, "no answer in time"));
    if (!result->ok()) return Failure(what, result->error());
    return onSuccess(result->value());
}

// The theme is not an argument of the upload calls but a source set on the ArtNetworking object,
// so this must run before the upload starts. An empty theme clears the source, so one set earlier
// does not stick.
void Commands::UseTheme(const std::string& theme) {
    ArtNetworking& net = session.Net();
    if (theme.empty()) {
        net.currentThemeSource = nullptr;
        return;
    }
    // Captured by value: the function stays on the ArtNetworking object after this call and its
    // argument are gone.
    net.currentThemeSource = [theme] { return std::optional<std::string>(theme); };
}

// Reads, decodes, checks the size and encodes again, so what is uploaded is built from the decoded
// pixels alone and not from the file's own bytes. Each failure is reported here through Fail(); a
// caller that gets nullopt just returns the exit code.
std::optional<game::Bytes> Commands::ReadCanvasPng(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        Fail("cannot read " + path);
        return std::nullopt;
    }
    game::Bytes bytes;
    char buffer[65536];
    // The last block is usually short: read() then fails although bytes arrived, and gcount()
    // keeps them. A file of 70000 bytes gives 65536, then 4464 with a failed read, then 0, which
    // ends the loop.
    while (file.read(buffer, sizeof buffer) || file.gcount() > 0) {
        bytes.insert(bytes.end(), buffer, buffer + file.gcount());
        // Tested after each block, so an oversized file is given up at most 65536 bytes past the
        // limit instead of being read whole into memory.
        if (bytes.size() > MAX_PNG_FILE_BYTES) {
            Fail(path + " is larger than " + std::to_string(MAX_PNG_FILE_BYTES) + " bytes");
            return std::nullopt;
        }
    }
    engine::PngDecodeResult decoded = engine::DecodePng(bytes);
    if (!decoded.Ok()) {
        Fail(path + " is not a readable PNG: " + decoded.error);
        return std::nullopt;
    }
    // The picture is neither scaled nor cropped; both sides must match exactly.
    if (decoded.image.width != CANVAS_SIZE || decoded.image.height != CANVAS_SIZE) {
        Fail(path + " is " + std::to_string(decoded.image.width) + " x " + std::to_string(decoded.image.height) +
             " pixels; a canvas is 512 x 512");
        return std::nullopt;
    }
    engine::PngEncodeResult encoded = engine::EncodePng(decoded.image.rgba, CANVAS_SIZE, CANVAS_SIZE);
    if (!encoded.Ok()) {
        Fail("could not encode " + path + ": " + encoded.error);
        return std::nullopt;
    }
    return std::move(encoded.bytes);
}

// ---- accounts ----

namespace {

// Picks out the refusal that SignUp and Login explain in their own words. It is distinct from a
// refusal with status 0, which Piece, Timelapse and Vote read as the server's "false".
bool RefusedWith400(const engine::Error& error) { return error.kind == ErrorKind::Refused && error.status == 400; }

}  // namespace

// A 400 carries the server's reason, so its message is printed whole, without the first-line cut
// and length limit of Failure(). Timeouts and other errors take the usual form. On success the new
// account is logged in at once, with the full record, before the copy without the id is printed.
int Commands::SignUp(const CommandArgs& a) {
    auto result = Await<protocol::UserRecord>([&](Completion<protocol::UserRecord> done) {
        session.Net().SignUp(a.username, a.email, a.password, std::move(done));
    });
    if (!result) return Failure("sign-up", engine::Error::Make(ErrorKind::Unreachable, "no answer in time"));
    if (!result->ok()) {
        const engine::Error& error = result->error();
        if (!RefusedWith400(error)) return Failure("sign-up", error);
        return Fail("sign-up refused: " + (error.message.empty() ? std::string("no reason given") : error.message));
    }
    LoginManager::LogIn(result->value());
    return Print({{"ok", true}, {"user", UserJson(result->value())}});
}

// Differs from SignUp in the 400 case: the server's message is replaced by a fixed sentence. Other
// refusals and network failures still go through Failure(), so they are not mistaken for a wrong
// password.
int Commands::Login(const CommandArgs& a) {
    auto result = Await<protocol::UserRecord>([&](Completion<protocol::UserRecord> done) {
        session.Net().Login(a.email, a.password, std::move(done));
    });
    if (!result) return Failure("login", engine::Error::Make(ErrorKind::Unreachable, "no answer in time"));
    if (!result->ok()) {
        if (RefusedWith400(result->error())) return Fail("login refused: wrong e-mail or password");
        return Failure("login", result->error());
    }
    LoginManager::LogIn(result->value());
    return Print({{"ok", true}, {"user", UserJson(result->value())}});
}

int Commands::Logout() {
    // Read before LogOut(), after which the answer would be lost. The result of the server call is
    // dropped on purpose: a failure or a timeout still ends in a local logout and exit code 0,
    // though a silent server can hold the command for the session's full limit.
    bool was = LoginManager::IsLoggedIn();
    // The server forgets the session first; the stored login goes whatever it answers.
    if (was) Await<void>([&](Completion<void> done) { session.Net().Logout(std::move(done)); });
    LoginManager::LogOut();
    return Print({{"ok", true}, {"wasLoggedIn", was}});
}

int Commands::WhoAmI() {
    auto id = LoginManager::CurrentID();
    // Not being logged in is an answer, not an error: it is printed as JSON with exit code 0 and
    // no request is made.
    if (!id) return Print({{"loggedIn", false}});
    return Run<protocol::UserRecord>(
        "checking the stored login with the server (log in again if it was removed)",
        [&](Completion<protocol::UserRecord> done) { session.Net().GetUserData(*id, std::move(done)); },
        [&](protocol::UserRecord& user) {
            // Logs in again with the record just received, so the local login follows what the
            // server now says about the user.
            LoginManager::LogIn(user);
            return Print({{"loggedIn", true}, {"user", UserJson(user)}});
        });
}

// ---- lists ----

int Commands::Feed(const CommandArgs& a) {
    // The page and the page order are state of the ArtNetworking object, not arguments of the
    // call, so both must be set before LoadNextPageOfFiles starts.
    ArtNetworking& net = session.Net();
    // Ask for exactly the page named: no shuffle of the first five.
    net.shuffledPageIndices = {0, 1, 2, 3, 4};
    net.fileListPageIndex = a.page;
    return Run<protocol::FileListResponse>(
        "loading the feed",
        [&](Completion<protocol::FileListResponse> done) { net.LoadNextPageOfFiles(std::move(done)); },
        [&](protocol::FileListResponse& page) { return Print(protocol::ToJson(page)); });
}

int Commands::Top(const CommandArgs& a) {
    // Stays empty for "all", which means no limit in days. The words compared here must match the
    // list that main accepts for --period, since any other word would also leave it empty.
    std::optional<int> days;
    if (a.period == "week") days = 7;
    else if (a.period == "month") days = 31;
    else if (a.period == "year") days = 50000;
    ArtNetworking& net = session.Net();
    // `days` is captured by value because the source remains on the ArtNetworking object after
    // this function returns.
    net.topRatedDaysSource = [days] { return days; };
    net.topFilePageIndex = a.page;
    return Run<ArtNetworking::FileList>(
        "loading the top list", [&](Completion<ArtNetworking::FileList> done) { net.LoadTopFiles(std::move(done)); },
        [&](ArtNetworking::FileList& files) { return Print(protocol::ToJson(files)); });
}

int Commands::Hot(const CommandArgs& a) {
    // No theme is passed on as nullopt, not as an empty string, so the call can tell "none given"
    // from a theme id.
    std::optional<std::string> theme = a.theme.empty() ? std::nullopt : std::optional<std::string>(a.theme);
    return Run<ArtNetworking::FileList>(
        "loading the hall of fame",
        [&](Completion<ArtNetworking::FileList> done) { session.Net().LoadHotFiles(std::move(done), theme); },
        [&](ArtNetworking::FileList& files) { return Print(protocol::ToJson(files)); });
}

int Commands::Piece(const CommandArgs& a) {
    // Uses Await() and not Run() because one refusal needs its own message: Refused with status 0
    // means the painting does not exist, while a refusal with a real status such as 500 is
    // reported as a failure.
    auto result = Await<protocol::FileData>(
        [&](Completion<protocol::FileData> done) { session.Net().GetPieceById(a.id, std::move(done)); });
    if (!result) return Failure("loading the painting", engine::Error::Make(ErrorKind::Unreachable, "no answer in time"));
    if (!result->ok()) {
        const engine::Error& error = result->error();
        // The server's "false": it holds no such painting.
        if (error.kind == ErrorKind::Refused && error.status == 0) return Fail("no painting with the id " + a.id);
        return Failure("loading the painting", error);
    }
    return Print(protocol::ToJson(result->value()));
}

int Commands::Themes() {
    return Run<ArtNetworking::ThemeList>(
        "loading the themes", [&](Completion<ArtNetworking::ThemeList> done) { session.Net().GetWeeklyThemes(std::move(done)); },
        [&](ArtNetworking::ThemeList& themes) { return Print(protocol::ToJson(themes)); });
}

// ---- timelapses ----

int Commands::Timelapse(const CommandArgs& a) {
    // The steps run from cheap to costly: arguments first, then the record and stroke logs, then
    // the GL context and the pictures, and the output file last. A command that fails before
    // writer.Open has therefore not touched `a.out`.
    if (!engine::VideoWriter::SupportsPath(a.out))
        return Fail("cannot tell the kind of file from " + a.out + ": use .webm, .mp4, .gif or .png", EXIT_CODE_USAGE);
    // Written as a negated range so that a speed of NaN is refused too: both comparisons are false
    // for it. main puts no range on these two options, so this is where they are checked. The
    // lower bound on fps also keeps the division for "seconds" below away from zero.
    if (!(a.speed >= 1 && a.speed <= 64) || a.fps < 1 || a.fps > 60)
        return Fail("--speed is 1 to 64 and --fps 1 to 60", EXIT_CODE_USAGE);
    auto piece = Await<protocol::FileData>(
        [&](Completion<protocol::FileData> done) { session.Net().GetPieceById(a.id, std::move(done)); });
    if (!piece) return Failure("loading the painting", engine::Error::Make(ErrorKind::Unreachable, "no answer in time"));
    if (!piece->ok()) {
        const engine::Error& error = piece->error();
        if (error.kind == ErrorKind::Refused && error.status == 0) return Fail("no painting with the id " + a.id);
        return Failure("loading the painting", error);
    }
    // Refers into `piece`, which must stay alive to the end of the function. From here on the
    // record's own id is used, not `a.id`, because the argument may also be a link.
    const protocol::FileData& data = piece->value();
    TimelapseParts parts;
    parts.twoParts = !data.IsSingleImageFile();

    // The return value is an exit code to stop with, or nullopt to carry on; the log itself goes
    // into `into`. Carrying on does not mean there is a log: `into` stays empty when the server
    // keeps none and when the bytes do not decode. Only a timeout or a real failure stops the
    // command.
    auto fetchLog = [&](bool firstStep, std::optional<protocol::StrokeLog>& into) -> std::optional<int> {
        auto reply = Await<std::string>(
            [&](Completion<std::string> done) { session.Net().GetStrokeLog(data.id, firstStep, std::move(done)); });
        if (!reply) return Failure("loading the stroke log", engine::Error::Make(ErrorKind::Unreachable, "no answer in time"));
        if (!reply->ok()) {
            if (reply->error().kind == ErrorKind::Refused && reply->error().status == 0) return std::nullopt;  // none kept
            return Failure("loading the stroke log", reply->error());
        }
        protocol::StrokeLogError error;
        into = protocol::DecodeStrokeLog(reply->value(), &error);
        if (!into) err << "overpaint-cli: a stroke log of " << data.id << " does not read (" << error.message
                       << "); that part shows its finished picture\n";
        return std::nullopt;
    };
    // The first argument asks for the first step's log. A two-part painting fetches true into
    // `first` and then false into `second`; a single-image one fetches just false, and that log
    // goes into `first`.
    if (auto failed = fetchLog(parts.twoParts, parts.first)) return *failed;
    if (parts.twoParts)
        if (auto failed = fetchLog(false, parts.second)) return *failed;
    // One decoded log is enough to go on. This message therefore also appears when logs were found
    // but none of them could be decoded.
    if (!parts.first && !parts.second) return Fail("the painting " + data.id + " has no stroke log to replay");

    std::string graphicsError;
    // Must come before the downloads, which deliver textures. It waits until there is something to
    // replay, so the earlier failures need no GL context.
    if (!session.EnableGraphics(&graphicsError)) return Fail("no off-screen GL context: " + graphicsError);
    // The outer optional says whether an answer came, the inner pointer whether it was a picture.
    // The failure callback stores a null pointer so that the wait ends at once. An empty URL, a
    // failed download and a timeout all come back as null. The slot is shared with the callbacks
    // because they may run after a timeout has ended this call.
    auto download = [&](const std::string& url) -> engine::Texture2DPtr {
        if (url.empty()) return nullptr;
        auto slot = std::make_shared<std::optional<engine::Texture2DPtr>>();
        session.Net().StartRoutine(game::NetUtility::GetTexture(
            url, [slot](game::NetTexture tex, const game::Bytes&) { slot->emplace(std::move(tex)); },
            [slot] { slot->emplace(nullptr); }, true));
        session.RunUntil([&] { return slot->has_value(); });
        return slot->value_or(nullptr);
    };
    // Only the finished picture is required; `stepOne` may stay null after a failed download and
    // rendering still starts.
    parts.finished = download(data.path);
    if (parts.twoParts) parts.stepOne = download(data.originalPath);
    if (!parts.finished) return Fail("cannot download the painting's picture");

    engine::VideoWriter writer;
    if (auto opened = writer.Open(a.out, 512, 512, a.fps); !opened.ok())
        return Fail("cannot write " + a.out + ": " + opened.error().message);
    TimelapseOptions options;
    options.speed = a.speed;
    options.framesPerSecond = a.fps;
    int shown = -1;
    // Writes only when the whole percentage changes, and starts from -1 so that 0 % is drawn as
    // well. The carriage return redraws the same line.
    auto progress = [&](double fraction) {
        const int percent = static_cast<int>(fraction * 100);
        if (percent == shown) return;
        shown = percent;
        // At a fraction of 0.5, percent is 50 and 15 of the 30 places are filled. The fraction
        // must stay between 0 and 1, because 30 - filled is used as a repeat count and must not go
        // negative.
        const int filled = percent * 30 / 100;
        err << "\rtimelapse [" << std::string(filled, '#') << std::string(30 - filled, '.') << "] " << percent << " %"
            << std::flush;
    };
    auto rendered = RenderTimelapse(session, parts, writer, options, progress);
    // Ends the progress line on failure too, so an error message starts on a line of its own.
    err << "\n";
    if (!rendered.ok()) return Fail("rendering the timelapse failed: " + rendered.error().message);
    // Closed explicitly and before the result is printed, so a file that cannot be finished gives
    // an error and not a success report.
    if (auto closed = writer.Close(); !closed.ok()) return Fail("cannot finish " + a.out + ": " + closed.error().message);
    nlohmann::ordered_json result;
    result["file"] = a.out;
    result["frames"] = writer.FramesWritten();
    // The cast keeps fractions: 100 frames at 15 per second are about 6.67 seconds, not 6.
    result["seconds"] = static_cast<double>(writer.FramesWritten()) / a.fps;
    result["parts"] = parts.twoParts ? 2 : 1;
    return Print(result);
}

// ---- paintings ----

int Commands::UploadStep1(const CommandArgs& a) {
    auto png = ReadCanvasPng(a.png);
    if (!png) return EXIT_CODE_FAILED;
    UseTheme(a.theme);
    // Filled when the call starts, since SendUnfinishedImage returns the id at once, and printed
    // only if the upload then succeeds. It lives outside both lambdas to carry the value from one
    // to the other; the string the server answers with is not used.
    std::string id;
    return Run<std::string>(
        "the upload",
        [&](Completion<std::string> done) { id = session.Net().SendUnfinishedImage(std::move(*png), std::move(done)); },
        [&](std::string&) { return Print({{"id", id}}); });
}

int Commands::Complete(const CommandArgs& a) {
    auto png = ReadCanvasPng(a.png);
    if (!png) return EXIT_CODE_FAILED;
    UseTheme(a.theme);
    // Shared with the upload call, which receives the step-one id in it. The output takes "id"
    // from this record after the call has completed and "completes" from the argument, so the two
    // can differ.
    auto painting = std::make_shared<protocol::FileData>();
    painting->id = a.id;
    return Run<std::string>(
        "the upload",
        [&](Completion<std::string> done) { session.Net().SendFinishedImage(std::move(*png), painting, std::move(done)); },
        [&](std::string&) { return Print({{"id", painting->id}, {"completes", a.id}}); });
}

// `what` is worded to fit the middle of a sentence, as in "the like". `doneKey` becomes a key of
// the printed object: for a like of painting X the result is "ok": true and "liked": X.
int Commands::Vote(const std::string& what, const std::string& id,
                   const std::function<void(game::Completion<void>)>& start, const std::string& doneKey) {
    std::optional<engine::Status> result = Await<void>(start);
    if (!result) return Failure(what, engine::Error::Make(ErrorKind::Unreachable, "no answer in time"));
    if (!result->ok()) {
        const engine::Error& error = result->error();
        // The server's "false": no such painting, or this player's vote was already counted.
        if (error.kind == ErrorKind::Refused && error.status == 0)
            return Fail("the server did not count " + what + " of " + id + " (no such painting, or counted before)");
        // An Invalid error is read as a malformed id, which is a different mistake from a
        // well-formed id that the server does not know.
        if (error.kind == ErrorKind::Invalid) return Fail(id + " is not a painting id");
        return Failure(what, error);
    }
    return Print({{"ok", true}, {doneKey, id}});
}

int Commands::Like(const CommandArgs& a) {
    return Vote(
        "the like", a.id,
        [&](Completion<void> done) { session.Net().SendLike(a.id, LoginManager::CurrentID(), std::move(done)); },
        "liked");
}

int Commands::Report(const CommandArgs& a) {
    return Vote(
        "the report", a.id, [&](Completion<void> done) { session.Net().SendReport(a.id, std::move(done)); },
        "reported");
}

// ---- drafts ----

int Commands::DraftSave(const CommandArgs& a) {
    // The login is checked before the file is read, so a user without one is told that first. The
    // id also names whose draft is written, and the request cannot be built without it.
    auto id = LoginManager::CurrentID();
    if (!id) return Fail("drafts belong to an account: log in first");
    auto png = ReadCanvasPng(a.png);
    if (!png) return EXIT_CODE_FAILED;
    return Run<std::string>(
        "saving the draft",
        [&](Completion<std::string> done) { session.Net().SendDraft(std::move(*png), *id, a.slot, std::move(done)); },
        [&](std::string& url) { return Print({{"slot", a.slot}, {"url", url}}); });
}

int Commands::DraftClear(const CommandArgs& a) {
    // The id is needed for the call itself, so a missing login ends the command before any
    // request.
    auto id = LoginManager::CurrentID();
    if (!id) return Fail("drafts belong to an account: log in first");
    return Run<std::string>(
        "clearing the draft", [&](Completion<std::string> done) { session.Net().ClearDraft(*id, a.slot, std::move(done)); },
        [&](std::string&) { return Print({{"ok", true}, {"slot", a.slot}}); });
}

int Commands::DraftSend(const CommandArgs& a) {
    // Only the fact of a login is checked, because SendToEasel takes no user id here; `a.id` is
    // the painting to send.
    if (!LoginManager::IsLoggedIn()) return Fail("drafts belong to an account: log in first");
    return Run<std::string>(
        "sending to the easel",
        [&](Completion<std::string> done) { session.Net().SendToEasel(a.id, a.slot, std::move(done)); },
        [&](std::string& url) { return Print({{"slot", a.slot}, {"url", url}, {"painting", a.id}}); });
}

}  // namespace cli
