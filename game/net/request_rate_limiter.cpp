// Spacing first, then the sliding window, exactly in that order.
#include "game/net/request_rate_limiter.h"

#include <algorithm>

#include "engine/core/time.h"

namespace game {

RequestRateLimiter::RequestRateLimiter(std::function<float()> clock) : clock(std::move(clock)) {
    recentRequestTimes.reserve(MAX_REQUESTS_PER_WINDOW);
}

float RequestRateLimiter::Now() const { return clock ? clock() : engine::Time::time(); }

bool RequestRateLimiter::CanMakeRequest() {
    // lastRequestTime starts at 0, so requests are also refused while the clock itself is below 50
    // ms.
    if (Now() - lastRequestTime < MIN_SPACING_SECONDS) return false;
    RemoveOldRequestTimes();
    return recentRequestTimes.size() < MAX_REQUESTS_PER_WINDOW;
}

// CanMakeRequest records nothing, so a request counts towards both limits only once this is called
// for it.
void RequestRateLimiter::RequestMade() {
    lastRequestTime = Now();
    recentRequestTimes.push_back(lastRequestTime);
}

void RequestRateLimiter::RemoveOldRequestTimes() {
    float now = Now();
    // An entry exactly 60 seconds old still counts.
    std::erase_if(recentRequestTimes, [now](float t) { return now - t > WINDOW_SECONDS; });
}

}  // namespace game
