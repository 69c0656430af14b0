// overpaint-cli: a command-line client of the game server, built on the game's own
// network code. Results are JSON on standard output; errors go to standard error with a
// non-zero exit status (1: the server refused or could not be reached, 2: bad usage).
//
//   overpaint-cli [--server URL] [--profile DIR] [--embedded] COMMAND ...
//
// --profile DIR keeps this client's preferences store (and so its login) in DIR, so that
// several players can be played from one machine. --embedded starts the server inside
// this process, with its data in the user's data directory. Passwords given as "-" are
// read from standard input. Passwords, tokens and user ids are never printed.
#include <CLI/CLI.hpp>

#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>

#include "apps/overpaint-cli/cli_commands.h"
#include "engine/core/preferences.h"
#include "engine/core/random.h"
#include "game/net/login_manager.h"
#include "game/net/net_settings.h"
#include "server/embedded_server.h"

// The order matters: the arguments are parsed first, then the preferences folder and the server
// address are settled, and only then is the session created that uses them. Exactly one command
// runs, and its exit code is kept while the session is torn down, the preferences are saved and
// the embedded server is stopped.
int main(int argc, char** argv) {
    CLI::App app{"Overpaint command-line client"};
    // Exactly one command per run, which is what lets the chain of parsed() tests below pick a
    // single branch.
    app.require_subcommand(1);
    std::string serverUrl;
    std::string profileDir;
    bool embedded = false;
    app.add_option("--server", serverUrl, "base URL of the game server (http://HOST:PORT/)");
    app.add_option("--profile", profileDir, "folder of this client's preferences store (its login)");
    app.add_flag("--embedded", embedded, "start the server in this process, data in the user's data directory");

    // Shared by all commands: several of them bind the same field, such as `a.id` or `a.theme`,
    // which works because only one command is parsed per run. Fields that no option sets keep the
    // defaults of the struct.
    cli::CommandArgs a;
    auto* signup = app.add_subcommand("signup", "create an account and log in");
    signup->add_option("USERNAME", a.username)->required();
    signup->add_option("EMAIL", a.email)->required();
    signup->add_option("PASSWORD", a.password, "the password, or - to read it from standard input")->required();
    auto* login = app.add_subcommand("login", "log in");
    login->add_option("EMAIL", a.email)->required();
    login->add_option("PASSWORD", a.password, "the password, or - to read it from standard input")->required();
    auto* logout = app.add_subcommand("logout", "forget the login of this profile");
    auto* whoami = app.add_subcommand("whoami", "the logged-in user's record");
    auto* feed = app.add_subcommand("feed", "one page of the main feed");
    feed->add_option("--page", a.page, "page number (0 to 4 are the newest work)")->check(CLI::NonNegativeNumber);
    auto* top = app.add_subcommand("top", "top-rated paintings");
    // These words are compared literally in Commands::Top, so a new period has to be added in both
    // places.
    top->add_option("--period", a.period, "all, year, month or week")->check(CLI::IsMember({"all", "year", "month", "week"}));
    top->add_option("--page", a.page, "page number")->check(CLI::NonNegativeNumber);
    auto* hot = app.add_subcommand("hot", "the hall of fame");
    hot->add_option("--theme", a.theme, "weekly theme id");
    auto* piece = app.add_subcommand("piece", "one painting by id or link");
    piece->add_option("ID", a.id)->required();
    auto* upload = app.add_subcommand("upload-step1", "upload an unfinished painting (512 x 512 PNG)");
    // A missing file is caught while parsing and ends with code 2. A file that exists but is not a
    // usable canvas is found later by ReadCanvasPng and ends with code 1.
    upload->add_option("PNG", a.png)->required()->check(CLI::ExistingFile);
    upload->add_option("--theme", a.theme, "weekly theme id");
    auto* complete = app.add_subcommand("complete", "upload the completed version of a step-one painting");
    complete->add_option("ID", a.id)->required();
    complete->add_option("PNG", a.png)->required()->check(CLI::ExistingFile);
    complete->add_option("--theme", a.theme, "weekly theme id");
    auto* like = app.add_subcommand("like", "like a painting");
    like->add_option("ID", a.id)->required();
    auto* report = app.add_subcommand("report", "report a painting");
    report->add_option("ID", a.id)->required();
    auto* draft = app.add_subcommand("draft", "easel drafts of the logged-in user");
    draft->require_subcommand(1);
    auto* draftSave = draft->add_subcommand("save", "store a PNG in an easel slot");
    // The range of slots is enforced here and in the two commands below; Commands passes the
    // number on unchecked.
    draftSave->add_option("SLOT", a.slot)->required()->check(CLI::Range(1, 3));
    draftSave->add_option("PNG", a.png)->required()->check(CLI::ExistingFile);
    auto* draftClear = draft->add_subcommand("clear", "empty an easel slot");
    draftClear->add_option("SLOT", a.slot)->required()->check(CLI::Range(1, 3));
    auto* draftSend = draft->add_subcommand("send", "put a step-one painting on an easel slot");
    draftSend->add_option("ID", a.id)->required();
    draftSend->add_option("SLOT", a.slot)->required()->check(CLI::Range(1, 3));
    auto* themes = app.add_subcommand("themes", "the weekly themes");
    auto* timelapse = app.add_subcommand("timelapse", "render a painting's making into a video or an animation");
    timelapse->add_option("ID", a.id, "the painting's id or link")->required();
    timelapse->add_option("OUT", a.out, "the file to write: .webm, .mp4, .gif or .png (animated)")->required();
    // No range check at this point: Commands::Timelapse tests speed and frame rate itself and
    // returns the same usage code.
    timelapse->add_option("--speed", a.speed, "painting seconds per second of the file (1 to 64; default 8)");
    timelapse->add_option("--fps", a.fps, "frames per second (1 to 60; default 15)");

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // A request for help also arrives as a ParseError. exit() prints the text and returns 0
        // for it; the library's various codes for real mistakes are all folded into the one usage
        // code.
        int code = app.exit(e);
        return code == 0 ? 0 : cli::EXIT_CODE_USAGE;
    }

    // The game's code draws from the engine's generator (feed order among others); each
    // run draws its own sequence, as the game's does.
    engine::Random::InitStateFromSystem();

    if (!serverUrl.empty() && embedded) {
        std::cerr << "overpaint-cli: --server and --embedded cannot be combined\n";
        return cli::EXIT_CODE_USAGE;
    }
    // Has to come before anything reads the preferences, since the stored login is looked up in
    // the folder chosen here.
    if (!profileDir.empty()) {
        if (!engine::PlayerPrefs::UseDirectory(profileDir)) {
            std::cerr << "overpaint-cli: cannot use the profile folder " << profileDir << "\n";
            return cli::EXIT_CODE_FAILED;
        }
    }
    // Declared outside the session's block so that the server outlives every request the session
    // makes. It stays null without --embedded.
    std::unique_ptr<server::EmbeddedServer> local;
    if (embedded) {
        // Used only to find a place for the data: a store at DIR/name puts the server's files in
        // DIR/server. An empty path means no such place is known.
        std::filesystem::path prefs = engine::PlayerPrefs::DefaultPath();
        if (prefs.empty()) {
            std::cerr << "overpaint-cli: --embedded needs XDG_DATA_HOME or HOME to place its data\n";
            return cli::EXIT_CODE_FAILED;
        }
        local = std::make_unique<server::EmbeddedServer>((prefs.parent_path() / "server").string());
        std::string error;
        if (!local->Start(&error)) {
            std::cerr << "overpaint-cli: the embedded server did not start: " << error << "\n";
            return cli::EXIT_CODE_FAILED;
        }
        // The address is asked for only after Start() succeeded, and both settings are made before
        // the session exists, so its first request already goes to the local server.
        game::NetSettings::UseServer(local->BaseUrl());
        game::LoginManager::SetEmbeddedServer(local->BaseUrl());
    } else if (!serverUrl.empty() && !game::NetSettings::UseServer(serverUrl)) {
        std::cerr << "overpaint-cli: --server needs an http:// or https:// URL, not " << serverUrl << "\n";
        return cli::EXIT_CODE_USAGE;
    }

    // The tests run from left to right, so standard input is read only for signup or login with
    // "-" as the password. The line read then replaces the "-" in `a.password`.
    if ((signup->parsed() || login->parsed()) && a.password == "-" && !cli::ReadPasswordFromStdin(a.password)) {
        std::cerr << "overpaint-cli: no password on standard input\n";
        return cli::EXIT_CODE_USAGE;
    }

    int code = cli::EXIT_CODE_USAGE;
    {
        // The inner block ends the session, and with it the engine and its HTTP system, before the
        // preferences are saved and the embedded server stops.
        cli::CliSession session;
        cli::Commands commands(session, std::cout, std::cerr);
        // For drafts the inner commands are tested, not `draft` itself, because that one only
        // groups them. A new command needs a branch here, or the run ends silently with the usage
        // code set above.
        if (signup->parsed()) code = commands.SignUp(a);
        else if (login->parsed()) code = commands.Login(a);
        else if (logout->parsed()) code = commands.Logout();
        else if (whoami->parsed()) code = commands.WhoAmI();
        else if (feed->parsed()) code = commands.Feed(a);
        else if (top->parsed()) code = commands.Top(a);
        else if (hot->parsed()) code = commands.Hot(a);
        else if (piece->parsed()) code = commands.Piece(a);
        else if (upload->parsed()) code = commands.UploadStep1(a);
        else if (complete->parsed()) code = commands.Complete(a);
        else if (like->parsed()) code = commands.Like(a);
        else if (report->parsed()) code = commands.Report(a);
        else if (draftSave->parsed()) code = commands.DraftSave(a);
        else if (timelapse->parsed()) code = commands.Timelapse(a);
        else if (draftClear->parsed()) code = commands.DraftClear(a);
        else if (draftSend->parsed()) code = commands.DraftSend(a);
        else if (themes->parsed()) code = commands.Themes();
    }
    // Runs whatever the command returned, so a logout or a refreshed login is written even when
    // the exit code is not 0. The early returns above do not reach it.
    engine::PlayerPrefs::Save();
    if (local) local->Stop();
    return code;
}
