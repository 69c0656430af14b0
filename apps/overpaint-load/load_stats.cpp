// Counting and printing a load run's answers.
#include "apps/overpaint-load/load_stats.h"

#include <cstdio>
#include <ostream>
#include <sstream>

namespace loadgen {

// Includes requests without any answer, filed under status 0, but not the expected refusals.
int64_t EndpointStats::Errors() const {
    int64_t sum = 0;
    for (const auto& [status, n] : errorsByStatus) sum += n;
    return sum;
}

// Counts add up, but emplace leaves an existing text alone. The text shown for a status is
// therefore the one from the part merged first, which need not be the earliest in time.
void EndpointStats::Merge(const EndpointStats& other) {
    requests += other.requests;
    refused += other.refused;
    for (const auto& [status, n] : other.errorsByStatus) errorsByStatus[status] += n;
    for (const auto& [status, text] : other.firstError) firstError.emplace(status, text);
    latency.Merge(other.latency);
}

// Every request counts and enters the latencies, whatever its outcome. A status outside 200 to 299
// is then either a refusal the caller expected or an error, so a 304 is an error unless flagged.
// Only the first error of each status keeps its detail, cut to 120 characters.
void LoadStats::Record(const std::string& endpoint, int status, int64_t micros, bool expectedRefusal,
                       const std::string& detail) {
    std::lock_guard lock(mutex);
    EndpointStats& stats = endpoints[endpoint];
    ++stats.requests;
    stats.latency.Record(micros);
    if (status >= 200 && status < 300) return;
    if (expectedRefusal)
        ++stats.refused;
    else if (++stats.errorsByStatus[status] == 1)
        stats.firstError[status] = detail.substr(0, 120);
}

// Returns a copy made under the lock, so the caller can read it at leisure while players go on
// recording.
StatsTable LoadStats::Snapshot() const {
    std::lock_guard lock(mutex);
    return endpoints;
}

void MergeInto(StatsTable& total, const StatsTable& part) {
    // Indexing creates an empty entry for an endpoint that the total has not seen yet.
    for (const auto& [name, stats] : part) total[name].Merge(stats);
}

int64_t TotalRequests(const StatsTable& table) {
    int64_t sum = 0;
    for (const auto& [name, stats] : table) sum += stats.requests;
    return sum;
}

int64_t TotalErrors(const StatsTable& table) {
    int64_t sum = 0;
    for (const auto& [name, stats] : table) sum += stats.Errors();
    return sum;
}

namespace {

// Microseconds as milliseconds with one decimal: 1250000 becomes "1250.0".
std::string Ms(int64_t micros) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", static_cast<double>(micros) / 1000.0);
    return text;
}

// Gives pairs of status and count parted by spaces, such as "500:2", or "none:3" for three
// requests without an answer.
std::string ErrorText(const EndpointStats& stats) {
    if (stats.errorsByStatus.empty()) return "-";
    std::string text;
    for (const auto& [status, n] : stats.errorsByStatus) {
        if (!text.empty()) text += " ";
        text += (status == 0 ? std::string("none") : std::to_string(status)) + ":" + std::to_string(n);
    }
    return text;
}

// The widths must match those of the header in PrintTable. They are minimums: a name over 24
// characters is not cut but pushes the other columns right. A run of 0 seconds shows a rate of 0
// instead of dividing by it.
void PrintRow(std::ostream& out, const std::string& name, const EndpointStats& stats, double seconds) {
    char line[512];
    std::snprintf(line, sizeof line, "%-24s %10lld %9.1f %8lld %8s %8s %8s %8s  %s\n", name.c_str(),
                  static_cast<long long>(stats.requests), seconds > 0 ? static_cast<double>(stats.requests) / seconds : 0,
                  static_cast<long long>(stats.refused), Ms(stats.latency.Percentile(0.5)).c_str(),
                  Ms(stats.latency.Percentile(0.99)).c_str(), Ms(stats.latency.Percentile(0.999)).c_str(),
                  Ms(stats.latency.Max()).c_str(), ErrorText(stats).c_str());
    out << line;
}

}  // namespace

void PrintTable(std::ostream& out, const StatsTable& table, double seconds) {
    char header[256];
    std::snprintf(header, sizeof header, "%-24s %10s %9s %8s %8s %8s %8s %8s  %s\n", "endpoint", "requests", "per s",
                  "refused", "p50 ms", "p99 ms", "p99.9 ms", "max ms", "errors by status");
    out << header;
    EndpointStats total;
    for (const auto& [name, stats] : table) {
        PrintRow(out, name, stats, seconds);
        // The "all" row needs the merged buckets, since percentiles of the single endpoints cannot
        // be added or averaged into one for the whole.
        total.Merge(stats);
    }
    PrintRow(out, "all", total, seconds);
    int64_t requests = total.requests;
    char summary[160];
    // With 3 errors in 2000 requests this prints 0.1500 %. A table without requests prints 0
    // rather than dividing by it.
    std::snprintf(summary, sizeof summary, "errors: %lld of %lld requests (%.4f %%)\n",
                  static_cast<long long>(total.Errors()), static_cast<long long>(requests),
                  requests > 0 ? 100.0 * static_cast<double>(total.Errors()) / static_cast<double>(requests) : 0.0);
    out << summary;
    for (const auto& [name, stats] : table) {
        for (const auto& [status, text] : stats.firstError) {
            std::string shown = text;
            // Line breaks in an answer's text become spaces, so each first failure stays on one
            // line.
            for (char& c : shown)
                if (c == '\n' || c == '\r') c = ' ';
            out << "first " << (status == 0 ? std::string("failure") : std::to_string(status)) << " of " << name
                << ": " << shown << "\n";
        }
    }
}

// Only the request rate covers the interval between the two tables; the totals, errors and
// percentiles cover the run so far. If the count grew from 4000 to 5500 in 5 s, the line shows 300
// requests per second.
std::string ProgressLine(double elapsedSeconds, int64_t unixMs, int playersRunning, const StatsTable& now,
                         const StatsTable& before, double intervalSeconds) {
    int64_t delta = TotalRequests(now) - TotalRequests(before);
    // An endpoint that nobody has called yet shows "-", and looking it up with find leaves the
    // table unchanged.
    auto p99 = [&](const char* name) {
        auto found = now.find(name);
        return found == now.end() ? std::string("-") : Ms(found->second.latency.Percentile(0.99));
    };
    std::ostringstream line;
    line << "t=" << static_cast<int>(elapsedSeconds) << "s unix_ms=" << unixMs << " players=" << playersRunning << " req/s="
         << static_cast<int64_t>(intervalSeconds > 0 ? static_cast<double>(delta) / intervalSeconds : 0)
         << " requests=" << TotalRequests(now) << " errors=" << TotalErrors(now)
         << " position p99=" << p99("playerposition/update") << "ms feed p99=" << p99("get/files") << "ms";
    return line.str();
}

}  // namespace loadgen
