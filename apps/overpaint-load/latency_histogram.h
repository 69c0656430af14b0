// Latencies of many requests in fixed memory: buckets one percent wide on a log
// scale from a microsecond to a few minutes, so p99.9 of a million requests costs
// the same as p50 of ten. Plain data; no sockets or threads here.
#pragma once

#include <array>
#include <cstdint>

namespace loadgen {

class LatencyHistogram {
public:
    void Record(int64_t micros);
    void Merge(const LatencyHistogram& other);
    int64_t Count() const { return count; }
    // The latency under which `fraction` (0..1) of the recorded requests fall, in
    // microseconds, read from the bucket's upper edge (so never below the truth by
    // more than a percent); 0 when nothing was recorded.
    int64_t Percentile(double fraction) const;
    int64_t Max() const { return maxMicros; }

private:
    static constexpr int BUCKETS = 2000;  // e^(2000 / 100) us is some 135 hours
    static int BucketOf(int64_t micros);
    static int64_t UpperEdge(int bucket);
    std::array<int64_t, BUCKETS> buckets{};
    int64_t count = 0;
    int64_t maxMicros = 0;
};

}  // namespace loadgen
