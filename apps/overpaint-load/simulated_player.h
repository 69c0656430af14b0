// One simulated player: a game id and token of its own, then as in the game a
// position report every 0.75 s (reading everyone else in its place from the
// answer) between the things it looks at with a player's pauses: feed pages in
// the game's shuffled order, top lists, the hall of fame, a like now and then, a
// rare report, and from time to time a painting of its own (step one) or the
// completion of someone else's (step two). Speaks the game's wire format through
// protocol/ only.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <utility>  // Boost 1.74's awaitable.hpp uses std::exchange without it
#include <vector>

#include <boost/asio/awaitable.hpp>

#include "apps/overpaint-load/canvas_images.h"
#include "apps/overpaint-load/keep_alive_connection.h"
#include "apps/overpaint-load/load_options.h"
#include "apps/overpaint-load/load_stats.h"
#include "apps/overpaint-load/write_log.h"

namespace loadgen {

using Clock = std::chrono::steady_clock;

// What the players of one run share.
struct PlayerWorld {
    const LoadOptions& options;
    const CanvasImages& images;
    WriteLog& writeLog;
    std::string runTag;  // keeps user names and e-mails of separate runs apart
    std::string apiPrefix;  // path of the API base, e.g. "/api/"
};

class SimulatedPlayer {
public:
    SimulatedPlayer(PlayerWorld& world, LoadStats& stats, int index, KeepAliveConnection connection);
    // Plays from `start` until `end`, then returns after its request in flight.
    boost::asio::awaitable<void> Run(Clock::time_point start, Clock::time_point end);
    bool Running() const { return running.load(std::memory_order_relaxed); }
    int64_t Connects() const { return connection.Connects(); }

private:
    // One request of the game's. Callers build it in a statement of its own and
    // pass it by name: g++ 12 destroys temporaries made inside a co_await
    // expression twice.
    struct Ask {
        std::string endpoint;  // the row it is counted under
        boost::beast::http::verb method = boost::beast::http::verb::get;
        std::string path;  // after "api/", before the query
        std::string body;
        std::string contentType;
        int expectedRefusal = 0;  // a status the game takes in its stride here
    };
    boost::asio::awaitable<HttpResult> Call(const Ask& ask);
    boost::asio::awaitable<HttpResult> Get(const char* endpoint, const std::string& path);
    boost::asio::awaitable<bool> FetchToken();
    boost::asio::awaitable<void> SignUp();
    boost::asio::awaitable<void> ReportPosition();
    boost::asio::awaitable<void> LookAtSomething();
    boost::asio::awaitable<void> PageFeed();
    boost::asio::awaitable<void> UploadStepOne();
    boost::asio::awaitable<void> UploadStepTwo();
    std::string Params() const;
    double Uniform(double low, double high);
    Clock::duration Pause(double meanSeconds);

    PlayerWorld& world;
    LoadStats& stats;
    int index;
    KeepAliveConnection connection;
    std::mt19937 rng;
    std::atomic<bool> running{false};  // read by the progress line's thread

    std::string gameId;
    std::string serverToken;
    int64_t tokenNumber = 0;
    std::string userId;
    std::string positionName;
    std::string place;
    float x = 0, z = 0, yaw = 0;

    int pagesAsked = 0;  // feed pages since the last start-over
    std::vector<int> shuffledPages;
    std::vector<std::string> seenFinished;  // painting ids from the last page
    std::vector<std::string> seenUnfinished;
    uint64_t uploads = 0;
};

}  // namespace loadgen
