// TimeAgo: how long ago something happened, as the feed shows it ("3 minutes ago",
// "yesterday"), in the player's language. The clock itself is DateUtility's; this only
// turns a span into words. Depends on the Localizer only: no clock, no feed.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace game {

class TimeAgo {
public:
    // The text for a span of `milliseconds`. The choice of text follows the span's size
    // (a date in the future reads like one as far in the past); the numbers are the
    // span's whole days, hours, minutes and seconds, each rounded toward zero.
    static std::string AgoStringForMilliseconds(int64_t milliseconds);
    // The localised format `key` with "{0}" replaced by `number`.
    static std::string FormLoc(std::string_view key, int64_t number);
};

}  // namespace game
