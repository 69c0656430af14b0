// Settings of one server: where it listens, what it hands out, and the numbers
// behind its rules (token lifetime, report threshold, rate limits, upload cap,
// password hashing cost). Defaults are the production values.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "protocol/token_scheme.h"
#include "server/trusted_proxies.h"

namespace server {

struct RateLimit {
    double perSecond = 1;  // sustained rate
    double burst = 10;     // requests allowed at once
};

struct ServerConfig {
    // Base of every URL the server hands out ("http://host:port/"); the API lives
    // under "api/", images under "images/" and "drafts/", pages under "view/" and "user/".
    std::string publicUrl = "http://127.0.0.1:8080/";

    protocol::TokenSettings tokenSettings;
    int64_t tokenLifetimeMs = 60 * 60 * 1000;

    int reportsToHide = 3;
    int64_t positionForgetMs = 5000;

    size_t maxUploadBytes = 2 * 1024 * 1024;
    size_t maxFormBytes = 16 * 1024;
    int canvasSize = 512;

    // Feed pages: step-one and step-two paintings per page. Pages 0 to 4 share the
    // newest 5 * size paintings; later pages go on by age.
    int feedStep1PerPage = 12;
    int feedStep2PerPage = 30;
    int topPerPage = 20;
    int hallOfFameSize = 20;
    int64_t hallOfFameWindowMs = 31LL * 24 * 60 * 60 * 1000;
    int userListLimit = 500;

    // argon2id: at least 19 MiB and two passes.
    size_t passwordMemoryBytes = 19 * 1024 * 1024;
    unsigned long long passwordOpsLimit = 2;

    // Threads that run requests needing the store or slow work (password
    // hashing, image checks, commits), apart from the connection threads so one
    // slow request never holds up the others on its connection thread. Most of
    // them wait (for a commit, Redis, the database), and the writes of all the
    // waiting ones share a commit, so there are many: 0 means
    // HANDLERS_PER_CORE per hardware thread, at least MIN_HANDLER_THREADS.
    // Password hashing, the one large cost, runs on one thread per hardware
    // thread at most (passwords.h).
    static constexpr int HANDLERS_PER_CORE = 8;
    static constexpr int MIN_HANDLER_THREADS = 64;
    int handlerThreads = 0;

    // Login attempts per e-mail from one address, and per e-mail from all
    // addresses together. The first keeps a guesser at 5 tries per 10 minutes
    // without locking the owner out elsewhere; the second bounds a guesser with
    // many addresses to 50 an hour (1200 a day, nothing against argon2id and a
    // real password) while it takes ten addresses busy for the whole hour to
    // lock the owner out.
    // Connections. One address may hold this many open at once (0: any number);
    // more are closed as they come. A request must finish its header within
    // headerTimeoutMs of its first byte, so half-sent requests cannot pile up; a
    // connection may wait idleTimeoutMs for its next request, and a body or a
    // reply gets as long again.
    int maxConnectionsPerAddress = 64;
    int64_t headerTimeoutMs = 5000;
    int64_t idleTimeoutMs = 30000;

    int maxFailedLogins = 5;
    int64_t failedLoginWindowMs = 10 * 60 * 1000;
    int maxLoginsPerAccount = 50;
    int64_t accountLoginWindowMs = 60 * 60 * 1000;

    // A client's own limiter allows 50 requests a minute, 50 ms apart. An
    // address may be a whole school or a carrier's shared address: it gets room
    // for some 60 players at their clients' full rate, while a token (one
    // player) is held to a little over its client's rate.
    RateLimit perToken{2.0, 60};
    RateLimit perAddress{50.0, 600};
    // Positions arrive every 0.75 s per player: 45 players fill an address's
    // allowance; one token may carry a few players' reports (a client showing
    // several avatars) but not a flood.
    RateLimit positionsPerAddress{60.0, 200};
    RateLimit positionsPerToken{12.0, 40};
    RateLimit tokensPerAddress{1.0, 30};
    // Sign-ups that get as far as the name and e-mail checks: ten an hour per
    // address, so the "already has an account" answer cannot be used to test
    // lists of e-mail addresses.
    RateLimit signUpsPerAddress{10.0 / 3600.0, 10};

    // Feed pages are dealt from a list of the gallery kept this long, so a player
    // paging through it meets every painting once while others upload.
    int64_t feedSnapshotMs = 60 * 1000;
    // Files the start-up sweep spares: younger ones may belong to a write another
    // server process is making right now.
    int64_t leftoverGraceMs = 60 * 1000;

    // Proxies whose X-Forwarded-For is believed (trusted_proxies.h); none by default.
    TrustedProxies trustedProxies;

    // The folder served under "/play/" (the game's web build); empty: none.
    // crossOriginIsolation adds the headers a page needs for threads to those replies.
    std::string webDir;
    bool webCrossOriginIsolation = false;
};

}  // namespace server
