// A player's session as request coroutines.
#include "apps/overpaint-load/simulated_player.h"

#include <algorithm>
#include <cmath>

#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>

#include "protocol/file_id.h"
#include "protocol/json_mapping.h"
#include "protocol/token_scheme.h"
#include "protocol/uri_escape.h"

namespace loadgen {

namespace asio = boost::asio;
using boost::beast::http::verb;

namespace {

// The marker the game puts before a logged-out player's number.
constexpr std::string_view ANONYMOUS_MARKER = "!!!ANONPLAYERIGNORETHISSTRING!!!";
constexpr int FEED_SHUFFLED_PAGES = 5;
// The game sends its PNG uploads with the form type.
constexpr const char* FORM_TYPE = "application/x-www-form-urlencoded";

// Uses the steady clock, so a change of the wall clock during a request can't distort its latency.
int64_t MicrosSince(Clock::time_point started) {
    return std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - started).count();
}

// Suspends only the calling coroutine and leaves its thread free for other players. A time already
// past returns at once, without a timer.
asio::awaitable<void> SleepUntil(Clock::time_point when) {
    if (Clock::now() >= when) co_return;
    asio::steady_timer timer(co_await asio::this_coro::executor, when);
    co_await timer.async_wait(asio::use_awaitable);
}

}  // namespace

// The index goes into the seed, so players of one run draw different sequences, while the same
// seed and index start from the same generator state. Adding or reordering draws from rng changes
// what every later draw gives.
SimulatedPlayer::SimulatedPlayer(PlayerWorld& world_, LoadStats& stats_, int index_, KeepAliveConnection connection_)
    : world(world_),
      stats(stats_),
      index(index_),
      connection(std::move(connection_)),
      rng(world_.options.seed * 1000003u + static_cast<uint32_t>(index_)) {
    gameId = protocol::MakeGameId(rng);
    int places = std::max(1, world.options.places);
    place = "MainScene";
    // Spreads players round the places by index: with 50 places, players 0, 50 and 100 stay in
    // "MainScene" and player 53 goes to "MainScenePlace3".
    if (places > 1 && index % places != 0) place += "Place" + std::to_string(index % places);
    x = static_cast<float>(Uniform(-40, 40));
    z = static_cast<float>(Uniform(-40, 40));
    yaw = static_cast<float>(Uniform(0, 360));
}

double SimulatedPlayer::Uniform(double low, double high) { return std::uniform_real_distribution<double>(low, high)(rng); }

Clock::duration SimulatedPlayer::Pause(double meanSeconds) {
    // Exponential pauses, cut at a tenth and at five times the mean: a player
    // never acts in zero time and never stands still for ever.
    double seconds = std::exponential_distribution<double>(1.0 / meanSeconds)(rng);
    // With a mean of 4 s, a draw of 0.1 s becomes 0.4 s and one of 30 s becomes 20 s.
    seconds = std::clamp(seconds, meanSeconds / 10, meanSeconds * 5);
    return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

// Built afresh for each request, because FetchToken can replace the token and SignUp can add the
// user id between two requests.
std::string SimulatedPlayer::Params() const {
    std::string params =
        "?token=" + protocol::EscapeQueryComponent(protocol::BuildTokenString(gameId, serverToken, tokenNumber));
    if (!userId.empty()) params += "&userId=" + protocol::EscapeQueryComponent(userId);
    return params;
}

// Sends one request and records it, with at most one repeat after a 401. The ask is held by
// reference across the waits, so the caller must keep it alive until this returns.
asio::awaitable<HttpResult> SimulatedPlayer::Call(const Ask& ask) {
    HttpCall call;
    call.method = ask.method;
    call.target = world.apiPrefix + ask.path + Params();
    call.body = ask.body;
    call.contentType = ask.contentType;
    auto started = Clock::now();
    HttpResult result = co_await connection.Send(call);
    if (result.status == 401) {
        // An expired or forgotten token is exchanged again and the call repeated
        // once, as the game does; the refusal itself still counts.
        stats.Record(ask.endpoint, result.status, MicrosSince(started), false, result.body);
        // Without a new token the caller gets the first 401 back. It was recorded above, so it
        // isn't counted a second time.
        if (!co_await FetchToken()) co_return result;
        // The old target still carries the refused token; Params now reads the fresh one. Method
        // and body are sent again unchanged.
        call.target = world.apiPrefix + ask.path + Params();
        // Restarting the clock keeps the first attempt and the token exchange out of the repeat's
        // latency; both have records of their own.
        started = Clock::now();
        result = co_await connection.Send(call);
    }
    // A second 401 ends up here as an ordinary error, so there is no retry loop. The test for 0
    // matters: an ask that expects no refusal has 0 there, and so has the status of a request that
    // got no answer, which would otherwise pass as an expected refusal.
    stats.Record(ask.endpoint, result.status, MicrosSince(started),
                 ask.expectedRefusal != 0 && result.status == ask.expectedRefusal,
                 result.status == 0 ? result.error : result.body);
    co_return result;
}

asio::awaitable<HttpResult> SimulatedPlayer::Get(const char* endpoint, const std::string& path) {
    Ask ask;
    ask.endpoint = endpoint;
    ask.path = path;
    co_return co_await Call(ask);
}

// Sends straight through the connection instead of through Call, since Call itself comes here on a
// 401 and the two could go round in circles. The stored token changes only after a complete reply,
// so a failed exchange leaves the old one in place.
asio::awaitable<bool> SimulatedPlayer::FetchToken() {
    HttpCall call;
    call.target = world.apiPrefix + "token?id=" + protocol::EscapeQueryComponent(gameId);
    auto started = Clock::now();
    HttpResult result = co_await connection.Send(call);
    stats.Record("token", result.status, MicrosSince(started), false, result.status == 0 ? result.error : result.body);
    if (result.status != 200) co_return false;
    auto decoded = protocol::DecodeTokenReply(result.body);
    // A 200 whose body lacks some of the three fields is still a failure for the caller, though it
    // was recorded above with its status of 200.
    if (decoded.fields < 3) co_return false;
    serverToken = decoded.reply.token;
    // The token number is the sum of both parts, a missing second part counting as 0: 120 and 30
    // give 150, 120 alone stays 120.
    tokenNumber = decoded.reply.tsMod + decoded.reply.sTs.value_or(0);
    co_return true;
}

// Each early return leaves userId empty, and the player carries on logged out.
asio::awaitable<void> SimulatedPlayer::SignUp() {
    // With the run tag "7", player 12 becomes "ld7x12". The index keeps names apart within a run.
    std::string username = "ld" + world.runTag + "x" + std::to_string(index);
    std::string password;
    // The cast drops the fraction, so 0 to 25.99 added to 'a' covers exactly 'a' to 'z'; 25.99
    // gives 'z', and a bound of 27 could go past it.
    for (int i = 0; i < 16; ++i) password += static_cast<char>('a' + Uniform(0, 25.99));
    std::vector<std::pair<std::string, std::string>> fields;
    fields.emplace_back("username", username);
    fields.emplace_back("email", username + "@players.test");
    fields.emplace_back("password", password);
    Ask ask{"users/signup", verb::post, "users/signup", protocol::EncodeForm(fields), FORM_TYPE};
    HttpResult reply = co_await Call(ask);
    if (reply.status != 200) co_return;
    auto record = protocol::ParseUserRecord(reply.body);
    if (!record || record->id.empty()) co_return;
    // From here on Params adds the user id to each request, and likes are given under the account.
    userId = record->id;
    // Position reports switch from the anonymous marker and number to the account's name.
    positionName = record->username;
    world.writeLog.SignUp(username);
    // A returning player's game reads the account once it is known.
    std::string byId = "users/byid/" + userId;
    co_await Get("users/byid", byId);
}

// The 360 added before fmod keeps the heading from turning negative: 5 degrees and a turn of -20
// give 345.
asio::awaitable<void> SimulatedPlayer::ReportPosition() {
    // A slow walk through the rooms, turning as it goes.
    yaw = std::fmod(yaw + static_cast<float>(Uniform(-20, 20)) + 360.0f, 360.0f);
    // The factor turns degrees into radians. Each report moves the player 1.2 units along its
    // heading: at 90 degrees x grows by about 1.2 and z hardly changes. At the edge of 60 the
    // clamp stops one axis while the other can go on.
    x = std::clamp(x + static_cast<float>(std::sin(yaw * 0.01745) * 1.2), -60.0f, 60.0f);
    z = std::clamp(z + static_cast<float>(std::cos(yaw * 0.01745) * 1.2), -60.0f, 60.0f);
    protocol::PlayerPosInfo info;
    info.username = positionName;
    info.position = {x, 1.6f, z};
    info.rotation = {0, yaw, 0};
    info.locationId = place;
    Ask ask{"playerposition/update", verb::post, "playerposition/update", protocol::ToJsonText(info),
            "application/json"};
    // An answer with status 200 that can't be parsed is recorded twice: by Call under its
    // endpoint, and here under a row of its own with status 0, so that broken bodies show up apart
    // from failed requests.
    HttpResult reply = co_await Call(ask);
    if (reply.status == 200 && !protocol::ParsePlayerPosResult(reply.body))
        stats.Record("playerposition/update (unreadable)", 0, 0, false);
}

asio::awaitable<void> SimulatedPlayer::PageFeed() {
    // The game's order: pages 0 to 4 shuffled, then 5, 6, ... until it starts over.
    if (pagesAsked == 0) {
        shuffledPages = {0, 1, 2, 3, 4};
        std::shuffle(shuffledPages.begin(), shuffledPages.end(), rng);
    }
    // The first five calls take the shuffled pages; after that the count itself is the page, so
    // the sixth call asks for page 5 and the seventh for page 6.
    int page = pagesAsked < FEED_SHUFFLED_PAGES ? shuffledPages[static_cast<size_t>(pagesAsked)] : pagesAsked;
    // Counted before the request goes out, so a page that fails is passed over and not asked for
    // again.
    ++pagesAsked;
    // The earliest start-over comes after the eighth page, number 7; from there each page has an
    // even chance of being the last before a new shuffle.
    if (pagesAsked >= FEED_SHUFFLED_PAGES + 3 && Uniform(0, 1) < 0.5) pagesAsked = 0;
    std::string path = "get/files/" + std::to_string(page);
    HttpResult reply = co_await Get("get/files", path);
    if (reply.status != 200) co_return;
    auto parsed = protocol::ParseFileListResponse(reply.body);
    if (!parsed) {
        stats.Record("get/files (unreadable)", 0, 0, false);
        co_return;
    }
    // The lists hold the ids of the last readable page only. The returns above leave them alone,
    // so after a failed page the player still picks from the one before.
    seenFinished.clear();
    seenUnfinished.clear();
    for (const auto& file : parsed->step2) seenFinished.push_back(file.id);
    for (const auto& file : parsed->step1) seenUnfinished.push_back(file.id);
    // The check for an empty list has to come first: size() - 1 on an empty one would wrap round
    // to a huge upper bound.
    if (!seenFinished.empty() && Uniform(0, 1) < world.options.likeChance) {
        // The reference stays valid during the wait below, because a player does one thing at a
        // time and only PageFeed changes this list.
        const std::string& id = seenFinished[std::uniform_int_distribution<size_t>(0, seenFinished.size() - 1)(rng)];
        std::string likePath = "likes/like/" + id + (userId.empty() ? "" : "/" + userId);
        HttpResult like = co_await Get("likes/like", likePath);
        // "true" when counted; "false" for a vote this player had already given.
        if (like.status == 200 && like.body == "true") world.writeLog.Like(id, index);
    }
    if (!seenFinished.empty() && Uniform(0, 1) < world.options.reportChance) {
        // Drawn separately from the like, so one page can bring both, even for the same painting.
        const std::string& id = seenFinished[std::uniform_int_distribution<size_t>(0, seenFinished.size() - 1)(rng)];
        std::string reportPath = "likes/dislike/" + id;
        co_await Get("likes/dislike", reportPath);
    }
}

asio::awaitable<void> SimulatedPlayer::UploadStepOne() {
    std::string id = protocol::MakeFileId(rng);
    // Puts the player's index above the lowest 24 bits and the upload count into them: player 3's
    // first upload gets 50331649. Step two uses the same counter, so a player's uploads of both
    // kinds share one series of numbers.
    std::string png = world.images.Make(rng, (static_cast<uint64_t>(index) << 24) | ++uploads);
    Ask ask{"upload/1", verb::post, "upload/1/" + id, std::move(png), FORM_TYPE};
    HttpResult reply = co_await Call(ask);
    if (reply.status == 200) world.writeLog.StepOne(id);
}

asio::awaitable<void> SimulatedPlayer::UploadStepTwo() {
    // Nothing to complete until a feed page has brought unfinished paintings, or once all of the
    // last page's have been tried; the pause then passes without a request.
    if (seenUnfinished.empty()) co_return;
    size_t pick = std::uniform_int_distribution<size_t>(0, seenUnfinished.size() - 1)(rng);
    // A copy, since the next line erases the element while the id is still needed for the path and
    // the log.
    std::string parent = seenUnfinished[pick];
    // Removed before the upload, whatever its outcome, so the player doesn't try the same painting
    // again until a new page lists it.
    seenUnfinished.erase(seenUnfinished.begin() + static_cast<std::ptrdiff_t>(pick));
    std::string png = world.images.Make(rng, (static_cast<uint64_t>(index) << 24) | ++uploads);
    // Another player may have completed it since the page was dealt: the game is
    // refused with 400 then, and so is this player.
    Ask ask{"upload/2", verb::post, "upload/2/" + parent, std::move(png), FORM_TYPE, 400};
    HttpResult reply = co_await Call(ask);
    if (reply.status == 200) world.writeLog.StepTwo(parent, reply.body);
}

// One roll is cut into consecutive slices, each share subtracted before the next test. With
// chances of 0.02 and 0.03, a roll of 0.10 comes down to 0.05 and asks for a top list, 0.18 comes
// down to 0.13 and asks for the hot list, and 0.50 pages the feed.
asio::awaitable<void> SimulatedPlayer::LookAtSomething() {
    double roll = Uniform(0, 1);
    const LoadOptions& o = world.options;
    if (roll < o.stepOneChance) co_return co_await UploadStepOne();
    roll -= o.stepOneChance;
    if (roll < o.stepTwoChance) co_return co_await UploadStepTwo();
    roll -= o.stepTwoChance;
    if (roll < 0.12) {
        static const char* const PERIODS[] = {"get/top/0", "get/topinxdays/7/0", "get/topinxdays/31/0"};
        std::string path = PERIODS[std::uniform_int_distribution<int>(0, 2)(rng)];
        co_await Get("get/top", path);
        co_return;
    }
    if (roll < 0.16) {
        std::string path = "get/hot";
        co_await Get("get/hot", path);
        co_return;
    }
    co_await PageFeed();
}

asio::awaitable<void> SimulatedPlayer::Run(Clock::time_point start, Clock::time_point end) {
    co_await SleepUntil(start);
    running = true;
    positionName = std::string(ANONYMOUS_MARKER) + std::to_string(std::uniform_int_distribution<int>(1, 9999999)(rng));
    // Nothing else is sent without a token. A failed exchange is tried again after a second, until
    // the next try would fall at or past the end.
    while (!co_await FetchToken()) {
        if (Clock::now() + std::chrono::seconds(1) >= end) {
            running = false;
            connection.Close();
            co_return;
        }
        co_await SleepUntil(Clock::now() + std::chrono::seconds(1));
    }
    std::string weekly = "collections/weekly";
    co_await Get("collections/weekly", weekly);
    if (Uniform(0, 1) < world.options.signUpShare) co_await SignUp();

    const auto positionEvery = std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(world.options.positionSeconds));
    // A random part of the interval before the first report keeps players who start together from
    // reporting in step.
    auto nextPosition = Clock::now() + std::chrono::duration_cast<Clock::duration>(positionEvery * Uniform(0, 1));
    auto nextLook = Clock::now() + Pause(world.options.thinkSeconds / 2);
    while (true) {
        // One coroutine serves both schedules, so a player never has two requests on its
        // connection at once.
        co_await SleepUntil(std::min(nextPosition, nextLook));
        auto now = Clock::now();
        // The end is checked only between actions. A request under way is waited for, so a player
        // can finish somewhat after the end.
        if (now >= end) break;
        // When both are due the report goes first; the look keeps its old due time and follows in
        // the next round without a sleep.
        if (now >= nextPosition) {
            // As in the game: the next report is due a beat after this one leaves;
            // one that comes due while another request holds the connection goes
            // out as soon as the connection is free.
            nextPosition = now + positionEvery;
            co_await ReportPosition();
        } else {
            co_await LookAtSomething();
            // Counted from the end of the look, so slow answers make a player act less often.
            nextLook = Clock::now() + Pause(world.options.thinkSeconds);
        }
    }
    running = false;
    connection.Close();
}

}  // namespace loadgen
