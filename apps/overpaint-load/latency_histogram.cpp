// Log-scale latency buckets.
#include "apps/overpaint-load/latency_histogram.h"

#include <algorithm>
#include <cmath>

namespace loadgen {

// Bucket i holds times from e^(i/100) up to e^((i+1)/100) microseconds. For 1000 the logarithm is
// 6.9078, so it lands in bucket 690, whose upper edge is 1003. Times below 1 count as 1, since the
// logarithm of 0 has no finite value.
int LatencyHistogram::BucketOf(int64_t micros) {
    if (micros < 1) micros = 1;
    int bucket = static_cast<int>(std::log(static_cast<double>(micros)) * 100.0);
    return std::clamp(bucket, 0, BUCKETS - 1);
}

int64_t LatencyHistogram::UpperEdge(int bucket) {
    return static_cast<int64_t>(std::ceil(std::exp((bucket + 1) / 100.0)));
}

void LatencyHistogram::Record(int64_t micros) {
    ++buckets[static_cast<size_t>(BucketOf(micros))];
    ++count;
    maxMicros = std::max(maxMicros, micros);
}

void LatencyHistogram::Merge(const LatencyHistogram& other) {
    for (size_t i = 0; i < buckets.size(); ++i) buckets[i] += other.buckets[i];
    count += other.count;
    maxMicros = std::max(maxMicros, other.maxMicros);
}

int64_t LatencyHistogram::Percentile(double fraction) const {
    if (count == 0) return 0;
    // The rank of the request that the percentile names, counted from 1.
    auto rank = static_cast<int64_t>(std::ceil(std::clamp(fraction, 0.0, 1.0) * static_cast<double>(count)));
    // A fraction of 0 gives rank 0, which the first bucket would satisfy even when empty.
    rank = std::max<int64_t>(rank, 1);
    int64_t seen = 0;
    for (int i = 0; i < BUCKETS; ++i) {
        seen += buckets[static_cast<size_t>(i)];
        // The cap keeps a percentile from exceeding the largest time recorded.
        if (seen >= rank) return std::min(UpperEdge(i), maxMicros);
    }
    return maxMicros;
}

}  // namespace loadgen
