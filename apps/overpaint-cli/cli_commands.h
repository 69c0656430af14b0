// The commands of overpaint-cli, each a thin use of ArtNetworking and LoginManager: start
// the call, run frames until its completion ran, print the result as JSON or the failure
// (its kind, and the HTTP status where there is one) on standard error.
#pragma once

#include <functional>
#include <optional>
#include <ostream>
#include <string>

#include <nlohmann/json.hpp>

#include "apps/overpaint-cli/cli_session.h"
#include "engine/base/result.h"
#include "game/net/completion.h"
#include "game/net/net_utility.h"

namespace cli {

constexpr int EXIT_CODE_OK = 0;
constexpr int EXIT_CODE_FAILED = 1;  // refused by the server, no answer, or a local file problem
constexpr int EXIT_CODE_USAGE = 2;

struct CommandArgs {
    std::string username, email, password;
    int page = 0;
    std::string period = "all";
    std::string theme;  // empty: none
    std::string id;
    std::string png;
    int slot = 1;
    std::string out;   // timelapse: the file to write
    double speed = 8;  // timelapse: painting seconds per second of video
    int fps = 15;
};

// Reads one line from standard input (a password given as "-"); false when there is none.
bool ReadPasswordFromStdin(std::string& password);

class Commands {
public:
    Commands(CliSession& session, std::ostream& out, std::ostream& err) : session(session), out(out), err(err) {}

    int SignUp(const CommandArgs& a);
    int Login(const CommandArgs& a);
    int Logout();
    int WhoAmI();
    int Feed(const CommandArgs& a);
    int Top(const CommandArgs& a);
    int Hot(const CommandArgs& a);
    int Piece(const CommandArgs& a);
    int UploadStep1(const CommandArgs& a);
    int Complete(const CommandArgs& a);
    int Like(const CommandArgs& a);
    int Report(const CommandArgs& a);
    int DraftSave(const CommandArgs& a);
    int DraftClear(const CommandArgs& a);
    int DraftSend(const CommandArgs& a);
    int Themes();
    // Renders painting `a.id`'s replay into `a.out` (.webm, .mp4, .gif or .png), with a
    // progress bar on standard error.
    int Timelapse(const CommandArgs& a);

private:
    int Print(const nlohmann::ordered_json& value);
    int Fail(const std::string& message, int code = EXIT_CODE_FAILED);
    // "<what> failed: " with the error's kind, status and message.
    int Failure(const std::string& what, const engine::Error& error);
    // Starts a call with a completion and runs frames until it completed; nothing when it
    // did not within the session's limit.
    template <class T>
    std::optional<engine::Result<T>> Await(const std::function<void(game::Completion<T>)>& start);
    // Await(), then `onSuccess` with the value, or the failure reported as `what` failing.
    template <class T>
    int Run(const std::string& what, const std::function<void(game::Completion<T>)>& start,
            const std::function<int(T&)>& onSuccess);
    // A like or a report of painting `id`: success printed with `doneKey`, a vote the
    // server did not count and a malformed id each with their own message.
    int Vote(const std::string& what, const std::string& id, const std::function<void(game::Completion<void>)>& start,
             const std::string& doneKey);
    // The file as a 512 x 512 RGBA canvas PNG, re-encoded as the game encodes its canvases.
    std::optional<game::Bytes> ReadCanvasPng(const std::string& path);
    void UseTheme(const std::string& theme);

    CliSession& session;
    std::ostream& out;
    std::ostream& err;
};

}  // namespace cli
