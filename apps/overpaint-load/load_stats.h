// What a load run counts, per endpoint: requests, answers by status, refusals the
// game expects (a step-one painting someone else completed first), transport
// failures, and the latency of every answer. One LoadStats per thread, merged for
// the progress line and the final table. No sockets here.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <map>
#include <mutex>
#include <string>

#include "apps/overpaint-load/latency_histogram.h"

namespace loadgen {

struct EndpointStats {
    int64_t requests = 0;
    int64_t refused = 0;                   // answers the game takes in its stride
    std::map<int, int64_t> errorsByStatus;  // 0: no answer (connect, reset, timeout)
    std::map<int, std::string> firstError;  // what the first error of each status said
    LatencyHistogram latency;              // every request, answered or not

    int64_t Errors() const;
    void Merge(const EndpointStats& other);
};

class LoadStats {
public:
    // Thread-safe: the progress line reads while players record.
    // `detail` is the answer's body, or why there was none; kept for the first
    // error of each status only.
    void Record(const std::string& endpoint, int status, int64_t micros, bool expectedRefusal,
                const std::string& detail = {});
    // A copy taken under the lock.
    std::map<std::string, EndpointStats> Snapshot() const;

private:
    mutable std::mutex mutex;
    std::map<std::string, EndpointStats> endpoints;
};

using StatsTable = std::map<std::string, EndpointStats>;

void MergeInto(StatsTable& total, const StatsTable& part);
int64_t TotalRequests(const StatsTable& table);
int64_t TotalErrors(const StatsTable& table);

// The final table: one row per endpoint and a total, latencies in milliseconds,
// then the first error of each endpoint and status.
void PrintTable(std::ostream& out, const StatsTable& table, double seconds);
// One line: elapsed time, the wall clock (ms since 1970, to line it up with
// logs and a drill's kill), players running, request rate since the last line,
// errors so far, and p99 of positions and feed pages so far.
std::string ProgressLine(double elapsedSeconds, int64_t unixMs, int playersRunning, const StatsTable& now,
                         const StatsTable& before, double intervalSeconds);

}  // namespace loadgen
