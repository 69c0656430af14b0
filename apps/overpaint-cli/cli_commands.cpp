// Each command starts one call, runs the session until its callback ran (or the call gave
// up without one, which the request layer reports only in the log) and prints the result.
// User records are printed without their id: it is a secret of the account.
#include "apps/overpaint-cli/cli_commands.h"

#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>

#include "engine/image/png_codec.h"
#include "game/net/art_networking.h"
#include "game/net/login_manager.h"
#include "protocol/json_mapping.h"

namespace cli {
namespace {

using game::ArtNetworking;
using game::LoginManager;
using nlohmann::ordered_json;

constexpr size_t MAX_PNG_FILE_BYTES = 16u * 1024u * 1024u;
constexpr int CANVAS_SIZE = 512;

ordered_json UserJson(const protocol::UserRecord& record) {
    ordered_json user = protocol::ToJson(record);
    user.erase("id");
    return user;
}

}  // namespace

bool ReadPasswordFromStdin(std::string& password) {
    if (!std::getline(std::cin, password)) return false;
    if (!password.empty() && password.back() == '\r') password.pop_back();
    return !password.empty();
}

int Commands::Print(const ordered_json& value) {
    out << value.dump(2) << "\n";
    return EXIT_CODE_OK;
}

int Commands::Fail(const std::string& message, int code) {
    err << "overpaint-cli: " << message << "\n";
    return code;
}

int Commands::NoAnswer(const std::string& what) {
    return Fail(what + " failed: the server did not answer or refused the request (see the log above)");
}

void Commands::UseTheme(const std::string& theme) {
    ArtNetworking& net = session.Net();
    if (theme.empty()) {
        net.currentThemeSource = nullptr;
        return;
    }
    net.currentThemeSource = [theme] { return std::optional<std::string>(theme); };
}

std::optional<game::Bytes> Commands::ReadCanvasPng(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        Fail("cannot read " + path);
        return std::nullopt;
    }
    game::Bytes bytes;
    char buffer[65536];
    while (file.read(buffer, sizeof buffer) || file.gcount() > 0) {
        bytes.insert(bytes.end(), buffer, buffer + file.gcount());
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

int Commands::SignUp(const CommandArgs& a) {
    bool done = false, ok = false;
    std::string message;
    std::optional<protocol::UserRecord> user;
    session.Net().SignUp(a.username, a.email, a.password,
                         [&](bool success, const std::string& text, std::optional<protocol::UserRecord> record) {
                             done = true;
                             ok = success;
                             message = text;
                             user = std::move(record);
                         });
    if (!session.RunUntil([&] { return done; })) return NoAnswer("sign-up");
    if (!ok || !user) return Fail("sign-up refused: " + (message.empty() ? std::string("no reason given") : message));
    LoginManager::LogIn(*user);
    return Print({{"ok", true}, {"user", UserJson(*user)}});
}

int Commands::Login(const CommandArgs& a) {
    bool done = false, ok = false;
    std::optional<protocol::UserRecord> user;
    session.Net().Login(a.email, a.password, [&](bool success, std::optional<protocol::UserRecord> record) {
        done = true;
        ok = success;
        user = std::move(record);
    });
    if (!session.RunUntil([&] { return done; })) return NoAnswer("login");
    if (!ok || !user) return Fail("login refused: wrong e-mail or password");
    LoginManager::LogIn(*user);
    return Print({{"ok", true}, {"user", UserJson(*user)}});
}

int Commands::Logout() {
    bool was = LoginManager::IsLoggedIn();
    LoginManager::LogOut();
    return Print({{"ok", true}, {"wasLoggedIn", was}});
}

int Commands::WhoAmI() {
    auto id = LoginManager::CurrentID();
    if (!id) return Print({{"loggedIn", false}});
    bool done = false;
    protocol::UserRecord user;
    session.Net().GetUserData(*id, [&](protocol::UserRecord record) {
        done = true;
        user = std::move(record);
    });
    if (!session.RunUntil([&] { return done; }))
        return Fail("the stored login could not be checked with the server (log in again if it was removed)");
    LoginManager::LogIn(user);
    return Print({{"loggedIn", true}, {"user", UserJson(user)}});
}

// ---- lists ----

int Commands::Feed(const CommandArgs& a) {
    ArtNetworking& net = session.Net();
    // Ask for exactly the page named: no shuffle of the first five.
    net.shuffledPageIndices = {0, 1, 2, 3, 4};
    net.fileListPageIndex = a.page;
    bool done = false;
    protocol::FileListResponse page;
    net.LoadNextPageOfFiles(
        [&](protocol::FileListResponse response) {
            done = true;
            page = std::move(response);
        },
        nullptr);
    if (!session.RunUntil([&] { return done; })) return NoAnswer("loading the feed");
    return Print(protocol::ToJson(page));
}

int Commands::Top(const CommandArgs& a) {
    std::optional<int> days;
    if (a.period == "week") days = 7;
    else if (a.period == "month") days = 31;
    else if (a.period == "year") days = 50000;
    ArtNetworking& net = session.Net();
    net.topRatedDaysSource = [days] { return days; };
    net.topFilePageIndex = a.page;
    bool done = false;
    ArtNetworking::FileList files;
    net.LoadTopFiles([&](ArtNetworking::FileList list) {
        done = true;
        files = std::move(list);
    });
    if (!session.RunUntil([&] { return done; })) return NoAnswer("loading the top list");
    return Print(protocol::ToJson(files));
}

int Commands::Hot(const CommandArgs& a) {
    bool done = false;
    ArtNetworking::FileList files;
    std::optional<std::string> theme = a.theme.empty() ? std::nullopt : std::optional<std::string>(a.theme);
    session.Net().LoadHotFiles(
        [&](ArtNetworking::FileList list) {
            done = true;
            files = std::move(list);
        },
        theme);
    if (!session.RunUntil([&] { return done; })) return NoAnswer("loading the hall of fame");
    return Print(protocol::ToJson(files));
}

int Commands::Piece(const CommandArgs& a) {
    bool done = false, missing = false;
    protocol::FileData file;
    session.Net().GetPieceById(
        a.id,
        [&](protocol::FileData found) {
            done = true;
            file = std::move(found);
        },
        [&] { missing = true; });
    session.RunUntil([&] { return done || missing; });
    if (missing) return Fail("no painting with the id " + a.id + " (or the server did not answer)");
    if (!done) return NoAnswer("loading the painting");
    return Print(protocol::ToJson(file));
}

int Commands::Themes() {
    bool done = false;
    std::vector<protocol::WeeklyThemeData> themes;
    session.Net().GetWeeklyThemes([&](std::vector<protocol::WeeklyThemeData> list) {
        done = true;
        themes = std::move(list);
    });
    if (!session.RunUntil([&] { return done; })) return NoAnswer("loading the themes");
    return Print(protocol::ToJson(themes));
}

// ---- paintings ----

int Commands::UploadStep1(const CommandArgs& a) {
    auto png = ReadCanvasPng(a.png);
    if (!png) return EXIT_CODE_FAILED;
    UseTheme(a.theme);
    bool done = false;
    std::string id = session.Net().SendUnfinishedImage(std::move(*png), [&](const std::string&) { done = true; });
    if (!session.RunUntil([&] { return done; })) return NoAnswer("the upload");
    return Print({{"id", id}});
}

int Commands::Complete(const CommandArgs& a) {
    auto png = ReadCanvasPng(a.png);
    if (!png) return EXIT_CODE_FAILED;
    UseTheme(a.theme);
    auto painting = std::make_shared<protocol::FileData>();
    painting->id = a.id;
    bool done = false;
    session.Net().SendFinishedImage(std::move(*png), painting, [&](const std::string&) { done = true; });
    if (!session.RunUntil([&] { return done; })) return NoAnswer("the upload");
    return Print({{"id", painting->id}, {"completes", a.id}});
}

int Commands::Like(const CommandArgs& a) {
    std::optional<bool> result;
    session.Net().SendLike(a.id, LoginManager::CurrentID(), [&](bool ok) { result = ok; });
    session.RunUntil([&] { return result.has_value(); });
    if (!result || !*result) return NoAnswer("the like");
    return Print({{"ok", true}, {"liked", a.id}});
}

int Commands::Report(const CommandArgs& a) {
    std::optional<bool> result;
    session.Net().SendReport(a.id, [&](bool ok) { result = ok; });
    session.RunUntil([&] { return result.has_value(); });
    if (!result || !*result) return NoAnswer("the report");
    return Print({{"ok", true}, {"reported", a.id}});
}

// ---- drafts ----

int Commands::DraftSave(const CommandArgs& a) {
    auto id = LoginManager::CurrentID();
    if (!id) return Fail("drafts belong to an account: log in first");
    auto png = ReadCanvasPng(a.png);
    if (!png) return EXIT_CODE_FAILED;
    bool done = false;
    std::string url;
    session.Net().SendDraft(std::move(*png), *id, a.slot, [&](const std::string& reply) {
        done = true;
        url = reply;
    });
    if (!session.RunUntil([&] { return done; })) return NoAnswer("saving the draft");
    return Print({{"slot", a.slot}, {"url", url}});
}

int Commands::DraftClear(const CommandArgs& a) {
    auto id = LoginManager::CurrentID();
    if (!id) return Fail("drafts belong to an account: log in first");
    bool done = false;
    session.Net().ClearDraft(*id, a.slot, [&](const std::string&) { done = true; });
    if (!session.RunUntil([&] { return done; })) return NoAnswer("clearing the draft");
    return Print({{"ok", true}, {"slot", a.slot}});
}

int Commands::DraftSend(const CommandArgs& a) {
    if (!LoginManager::IsLoggedIn()) return Fail("drafts belong to an account: log in first");
    bool done = false;
    std::string url;
    session.Net().SendToEasel(a.id, a.slot, [&](const std::string& reply) {
        done = true;
        url = reply;
    });
    if (!session.RunUntil([&] { return done; })) return NoAnswer("sending to the easel");
    return Print({{"slot", a.slot}, {"url", url}, {"painting", a.id}});
}

}  // namespace cli
