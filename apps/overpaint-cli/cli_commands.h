// The commands of overpaint-cli, each a thin use of ArtNetworking and LoginManager: start
// the call, run frames until it answered or gave up, print the result as JSON.
#pragma once

#include <optional>
#include <ostream>
#include <string>

#include <nlohmann/json.hpp>

#include "apps/overpaint-cli/cli_session.h"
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

private:
    int Print(const nlohmann::ordered_json& value);
    int Fail(const std::string& message, int code = EXIT_CODE_FAILED);
    int NoAnswer(const std::string& what);
    // The file as a 512 x 512 RGBA canvas PNG, re-encoded as the game encodes its canvases.
    std::optional<game::Bytes> ReadCanvasPng(const std::string& path);
    void UseTheme(const std::string& theme);

    CliSession& session;
    std::ostream& out;
    std::ostream& err;
};

}  // namespace cli
