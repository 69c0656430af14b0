// The token exchange, accounts, the activity-feed check, weekly themes and
// player positions.
//
// Log-in: the same reply ("unrecognized email/password", status 400) and the
// same work (one argon2id verification, against a dummy hash when the e-mail is
// unknown) whether the e-mail is unknown or the password wrong. Every attempt is
// counted before its password is checked, against the e-mail from this address
// (maxFailedLogins per failedLoginWindowMs) and against the e-mail from anywhere
// (maxLoginsPerAccount per accountLoginWindowMs); once either is full, attempts
// get 429 with Retry-After until its window closes. Counting first means parallel
// guesses cannot slip past the limit while earlier ones are still being checked;
// a right password gives its attempt back. A stranger's address locks only itself,
// so the owner can still log in from their own. E-mails without an account are
// counted the same way, so the lock tells nothing about which accounts exist.
//
// Sign-up: the game's kiosk shows "that email already has an account", so the
// answer stays; instead each address may make only signUpsPerAddress sign-ups
// that reach the name and e-mail checks (429 with Retry-After beyond), which
// keeps anyone from testing lists of e-mail addresses with it.
//
// The user id handed back at log-in comes from its copy sealed under the
// password (user_identity.h): every attempt, good or bad, also spends one seal
// key derivation, so the time still tells nothing.
#include <algorithm>

#include "protocol/json_mapping.h"
#include "protocol/token_scheme.h"
#include "server/handlers.h"
#include "server/passwords.h"
#include "server/user_identity.h"

namespace server {
namespace {

constexpr const char* BAD_CREDENTIALS = "unrecognized email/password";
constexpr const char* ANON_MARKER_START = "!!!";

std::string Lower(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

const std::string* Field(const std::vector<std::pair<std::string, std::string>>& form, const char* name) {
    for (const auto& [key, value] : form) {
        if (key == name) return &value;
    }
    return nullptr;
}

ApiResponse UserReply(RequestContext& ctx, const UserRow& user) {
    return ApiResponse::Json(protocol::ToJsonText(BuildUserRecord(ctx, user)));
}

// The characters the game's sign-up fields let through.
bool UsernameCharactersOk(const std::string& name) {
    for (char c : name) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '!' || c == '@' || c == '_' || c == '+' ||
                  c == '-' || c == '.';
        if (!ok) return false;
    }
    return true;
}

bool EmailLooksValid(const std::string& email) {
    if (email.size() < 3 || email.size() > 254) return false;
    size_t at = email.find('@');
    if (at == std::string::npos || at == 0 || at + 1 == email.size() || email.find('@', at + 1) != std::string::npos)
        return false;
    for (unsigned char c : email) {
        if (c <= ' ' || c == 0x7f) return false;
    }
    return true;
}

}  // namespace

ApiResponse HandleToken(RequestContext& ctx) {
    std::string gameId = ctx.QueryValue("id");
    if (!protocol::IsValidGameId(gameId, ctx.config.tokenSettings)) return ApiResponse::Text(400, "bad game id");
    std::uniform_int_distribution<int64_t> draw(1, 1000000000);
    protocol::TokenReply reply;
    reply.token = RandomHex(16);
    reply.tsMod = draw(ThreadRng());
    reply.sTs = ctx.now / 1000;
    reply.validUntil = ctx.now + ctx.config.tokenLifetimeMs;
    SessionRow session;
    session.tokenHash = HashToken(reply.token);
    session.gameId = gameId;
    session.number = reply.tsMod + *reply.sTs;
    session.validUntil = reply.validUntil;
    session.created = ctx.now;
    ctx.storage.CreateSession(session);
    // Now and then, forget sessions a day past their expiry and failures outside the lock-out window.
    if (draw(ThreadRng()) % 256 == 0) {
        ctx.storage.DeleteExpiredSessions(ctx.now - 24LL * 60 * 60 * 1000);
        ctx.storage.PruneLoginFailures(ctx.now - ctx.config.failedLoginWindowMs);
        ctx.storage.PruneLoginAttempts(ctx.now -
                                       std::max(ctx.config.failedLoginWindowMs, ctx.config.accountLoginWindowMs));
    }
    return ApiResponse::Text(200, protocol::EncodeTokenReply(reply));
}

ApiResponse HandleLogin(RequestContext& ctx) {
    auto form = ParseForm(ctx.request.body);
    if (!form) return ApiResponse::Text(400, "malformed form");
    const std::string* email = Field(*form, "email");
    const std::string* password = Field(*form, "password");
    if (!email || !password) return ApiResponse::Text(400, "email and password are required");
    std::string key = Lower(*email);
    auto locked = [&](int64_t freeAt) {
        ApiResponse r = ApiResponse::Text(429, "too many failed logins, try again later");
        r.headers.emplace_back("Retry-After", std::to_string(std::max<int64_t>(1, (freeAt - ctx.now + 999) / 1000)));
        return r;
    };
    const std::string fromHere = "a:" + ctx.request.remoteAddress + " " + key;
    const std::string fromAnywhere = "e:" + key;
    LoginAttempt here = ctx.storage.ReserveLoginAttempt(fromHere, ctx.now, ctx.config.failedLoginWindowMs,
                                                        ctx.config.maxFailedLogins);
    if (!here.allowed) return locked(here.retryAt);
    LoginAttempt anywhere = ctx.storage.ReserveLoginAttempt(fromAnywhere, ctx.now, ctx.config.accountLoginWindowMs,
                                                            ctx.config.maxLoginsPerAccount);
    if (!anywhere.allowed) {
        ctx.storage.ReleaseLoginAttempt(fromHere);
        return locked(anywhere.retryAt);
    }
    auto user = ctx.storage.FindUserByEmail(key);
    bool ok = false;
    if (user) {
        ok = VerifyPassword(user->passwordHash, *password);
    } else {
        VerifyPassword(DummyPasswordHash(ctx.config.passwordOpsLimit, ctx.config.passwordMemoryBytes), *password);
    }
    if (!ok) {
        // The id seal's key derivation too, as a good log-in spends it.
        SpendUserIdSealWork(*password, ctx.config.passwordOpsLimit, ctx.config.passwordMemoryBytes);
        ctx.storage.RecordLoginFailure(key, ctx.now);
        return ApiResponse::Text(400, BAD_CREDENTIALS);
    }
    ctx.storage.ClearLoginFailures(key);
    ctx.storage.ClearLoginAttempts(fromHere);
    ctx.storage.ReleaseLoginAttempt(fromAnywhere);
    if (!user->sealedId.empty()) {
        auto id = OpenUserId(user->sealedId, *password);
        if (!id) return ApiResponse::Text(500, "cannot open the account now");
        user->publicId = *id;
    } else {
        // An account from before ids were sealed: sealed now that the password is known.
        if (user->publicId.empty()) return ApiResponse::Text(500, "cannot open the account now");
        auto sealed = SealUserId(user->publicId, *password, ctx.config.passwordOpsLimit, ctx.config.passwordMemoryBytes);
        if (!sealed) return ApiResponse::Text(500, "cannot open the account now");
        ctx.storage.SealUserId(user->id, *sealed);
    }
    ctx.BindUser(*user);
    return UserReply(ctx, *user);
}

ApiResponse HandleSignUp(RequestContext& ctx) {
    auto form = ParseForm(ctx.request.body);
    if (!form) return ApiResponse::Text(400, "malformed form");
    const std::string* username = Field(*form, "username");
    const std::string* email = Field(*form, "email");
    const std::string* password = Field(*form, "password");
    if (!username || !email || !password) return ApiResponse::Text(400, "username, email and password are required");
    if (username->size() < 3 || username->size() > 24)
        return ApiResponse::Text(400, "username must be 3 to 24 characters");
    if (!UsernameCharactersOk(*username) || username->rfind(ANON_MARKER_START, 0) == 0)
        return ApiResponse::Text(400, "username may use a-z, 0-9 and ! @ _ + - . only");
    std::string mail = Lower(*email);
    if (!EmailLooksValid(mail)) return ApiResponse::Text(400, "that email address does not look right");
    if (password->size() < 8) return ApiResponse::Text(400, "password must be at least 8 characters");
    if (password->size() > 256) return ApiResponse::Text(400, "password is too long");
    // Counted only once the form is right, so a player fixing a typo is not held back.
    int retryAfter = 1;
    if (ctx.signUpLimiter && !ctx.signUpLimiter->Allow("a:" + ctx.request.remoteAddress, ctx.now, &retryAfter)) {
        ApiResponse r = ApiResponse::Text(429, "too many sign-ups from this address, try again later");
        r.headers.emplace_back("Retry-After", std::to_string(retryAfter));
        return r;
    }
    if (ctx.storage.FindUserByUsername(*username)) return ApiResponse::Text(400, "that username is taken");
    if (ctx.storage.FindUserByEmail(mail)) return ApiResponse::Text(400, "that email already has an account");
    auto hash = HashPassword(*password, ctx.config.passwordOpsLimit, ctx.config.passwordMemoryBytes);
    if (!hash) return ApiResponse::Text(500, "cannot create the account now");
    UserRow user;
    user.publicId = RandomHex(16);
    auto sealed = SealUserId(user.publicId, *password, ctx.config.passwordOpsLimit, ctx.config.passwordMemoryBytes);
    if (!sealed) return ApiResponse::Text(500, "cannot create the account now");
    user.sealedId = *sealed;
    user.username = *username;
    user.email = mail;
    user.passwordHash = *hash;
    user.created = ctx.now;
    if (ctx.storage.CreateUser(user) == InsertResult::Duplicate)
        return ApiResponse::Text(400, "that username or email is taken");
    ctx.BindUser(user);
    return UserReply(ctx, user);
}

ApiResponse HandleUserById(RequestContext& ctx) {
    const std::string& id = ctx.route.Get("user");
    std::string passed = ctx.QueryValue("userId");
    if (!passed.empty() && passed != id) return ApiResponse::Text(403, "wrong user");
    if (!IsValidUserId(id)) return ApiResponse::Text(200, "false");
    auto user = ctx.storage.FindUserById(id);
    if (!user) return ApiResponse::Text(200, "false");
    ctx.BindUser(*user);
    ctx.userId = user->id;
    return UserReply(ctx, *user);
}

ApiResponse HandleLogout(RequestContext& ctx) {
    ctx.EndSession();
    return ApiResponse::Text(200, "true");
}

ApiResponse HandleRemoveFromMyLikes(RequestContext& ctx) {
    return ctx.storage.RemoveFromLikes(ctx.userId, ctx.route.Get("id")) ? ApiResponse::Text(200, "true")
                                                                : ApiResponse::Text(200, "false");
}

ApiResponse HandleCheckedFeed(RequestContext& ctx) {
    ctx.storage.SetLastCheckedFeed(ctx.userId, ctx.now);
    return ApiResponse::Text(200, "true");
}

ApiResponse HandleWeeklyThemes(RequestContext& ctx) {
    std::vector<protocol::WeeklyThemeData> themes;
    for (const ThemeRow& t : ctx.storage.Themes()) themes.push_back({t.id, t.weekly, t.start, t.end});
    return ApiResponse::Json(protocol::ToJsonText(themes));
}

std::optional<protocol::PlayerPosInfo> ReadPositionReport(const std::string& body, ApiResponse* refusal) {
    auto refuse = [&](ApiResponse r) -> std::optional<protocol::PlayerPosInfo> {
        if (refusal) *refusal = std::move(r);
        return std::nullopt;
    };
    if (body.size() > 4096) return refuse(ApiResponse::Text(413, "position report too large"));
    std::string error;
    auto info = protocol::ParsePlayerPosInfo(body, &error);
    if (!info) return refuse(ApiResponse::Text(400, "bad position report: " + error));
    if (info->username.empty() || info->username.size() > 64 || info->locationId.size() > 128)
        return refuse(ApiResponse::Text(400, "bad position report: username or locationId"));
    info->sing = false;
    return info;
}

ApiResponse PositionReply(std::vector<protocol::PlayerPosInfo> here) {
    protocol::PlayerPosResult result;
    result.playerPositions = std::move(here);
    return ApiResponse::Json(protocol::ToJsonText(result));
}

ApiResponse PositionReply(const std::vector<std::string>& hereJson) {
    // Byte for byte what ToJsonText makes of a PlayerPosResult: the record's
    // one key, then its array of the players' compact texts.
    static const std::string OPEN = "{\"playerPositions\":[";
    size_t size = OPEN.size() + 2 + hereJson.size();
    for (const std::string& pose : hereJson) size += pose.size();
    std::string body;
    body.reserve(size);
    body += OPEN;
    for (size_t i = 0; i < hereJson.size(); ++i) {
        if (i > 0) body += ',';
        body += hereJson[i];
    }
    body += "]}";
    return ApiResponse::Json(std::move(body));
}

ApiResponse HandlePlayerPosition(RequestContext& ctx) {
    ApiResponse refusal;
    auto info = ReadPositionReport(ctx.request.body, &refusal);
    if (!info) return refusal;
    return PositionReply(ctx.presence.ReportJson(*info, ctx.now));
}

}  // namespace server
