// Painting ids.
#include "protocol/file_id.h"

#include <charconv>
#include <chrono>
#include <cstdio>

namespace protocol {

// For example, 0.25 at 1766430000 gives "25_1766430000_2".
std::string MakeFileId(float random01, int64_t unixSeconds) {
    char buffer[48];
    std::string digits;
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, random01);
    std::string_view printed(buffer, ec == std::errc() ? static_cast<size_t>(end - buffer) : 0);
    if (printed.size() > 2 && printed.substr(0, 2) == "0.") {
        digits = std::string(printed.substr(2));
    } else {
        // Clamping below 1 keeps the printed text starting with "0.", which the next step cuts
        // off. A draw of 1e-05 prints in exponent form, so it lands here and gives "000010000".
        double clamped = random01 < 0 ? 0.0 : (random01 >= 1 ? 0.999999999 : static_cast<double>(random01));
        std::snprintf(buffer, sizeof buffer, "%.9f", clamped);
        digits = std::string(buffer + 2);
    }
    return digits + "_" + std::to_string(unixSeconds) + "_2";
}

std::string MakeFileId(std::mt19937& rng) {
    std::uniform_real_distribution<float> draw(0.0f, 1.0f);
    auto seconds = std::chrono::duration_cast<std::chrono::seconds>(
                       std::chrono::system_clock::now().time_since_epoch())
                       .count();
    return MakeFileId(draw(rng), static_cast<int64_t>(seconds));
}

bool IsValidFileId(std::string_view id) {
    if (id.empty() || id.size() > MAX_FILE_ID_LENGTH) return false;
    // Five characters is the shortest possible id, such as "1_2_2".
    if (id.size() < 5 || id.substr(id.size() - 2) != "_2") return false;
    std::string_view head = id.substr(0, id.size() - 2);
    size_t underscore = head.find('_');
    // Both digit groups must be non-empty, so "_5_2" and "5__2" are refused.
    if (underscore == std::string_view::npos || underscore == 0 || underscore + 1 == head.size()) return false;
    for (size_t i = 0; i < head.size(); ++i) {
        // Only the first underscore is excused; a second one in the head fails the digit test.
        if (i == underscore) continue;
        if (head[i] < '0' || head[i] > '9') return false;
    }
    return true;
}

}  // namespace protocol
