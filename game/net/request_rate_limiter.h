// The client's own brake on requests to the game server: at least 50 ms between two
// requests and at most 50 in any trailing 60 seconds. A refused request is not dropped;
// its routine asks again next frame. Times are the engine's frame clock (game seconds
// since start, as of the current frame) unless a test supplies another clock.
// Main thread only. Depends on the engine's Time.
#pragma once

#include <functional>
#include <vector>

namespace game {

class RequestRateLimiter {
public:
    static constexpr float MIN_SPACING_SECONDS = 0.05f;
    static constexpr float WINDOW_SECONDS = 60.0f;
    static constexpr size_t MAX_REQUESTS_PER_WINDOW = 50;

    // `clock` returns seconds; empty means engine::Time::time().
    explicit RequestRateLimiter(std::function<float()> clock = {});

    // False within 50 ms of the last request; otherwise drops entries older than the
    // window and answers whether fewer than 50 remain.
    bool CanMakeRequest();
    void RequestMade();
    void RemoveOldRequestTimes();

    std::vector<float> recentRequestTimes;
    float lastRequestTime = 0.0f;

private:
    float Now() const;
    std::function<float()> clock;
};

}  // namespace game
