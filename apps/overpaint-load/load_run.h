// A whole load run: players spread over threads (one event loop each), started
// evenly over the ramp, a progress line while they play, and the merged counts at
// the end. No game paths here beyond the players'.
#pragma once

#include <functional>
#include <ostream>
#include <string>

#include "apps/overpaint-load/load_options.h"
#include "apps/overpaint-load/load_stats.h"

namespace loadgen {

struct LoadResult {
    StatsTable table;
    double seconds = 0;  // from the first player's start to the last one's end
    int64_t connects = 0;
};

// Throws std::runtime_error for a URL it cannot use.
LoadResult RunLoad(const LoadOptions& options, std::ostream& progress);

// "http://HOST:PORT/PATH/": host, port and the path with "api/" appended.
struct BaseUrl {
    std::string host;
    std::string port;
    std::string apiPrefix;
};
BaseUrl ParseBaseUrl(const std::string& url);

}  // namespace loadgen
