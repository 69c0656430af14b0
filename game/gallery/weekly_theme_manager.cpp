// The weekly themes: the list, the selection and the texts made from them.
#include "game/gallery/weekly_theme_manager.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "engine/core/log.h"
#include "game/frame/date_utility.h"
#include "game/net/art_networking.h"
#include "protocol/uri_escape.h"

namespace game {

namespace {
// Both constants are 64-bit because the times they divide are milliseconds since 1970, far past
// the 32-bit range.
constexpr int64_t MS_PER_HOUR = 3600000;
constexpr int64_t MS_PER_DAY = 24 * MS_PER_HOUR;

// Only 1 takes the singular: 1 gives "1 day", 0 gives "0 hours".
std::string Count(int64_t n, const char* unit) {
    return std::to_string(n) + " " + unit + (n == 1 ? "" : "s");
}
}  // namespace

// A function-local static is built on the first call, so it is ready even for code that runs
// during static initialisation. The setters below write through the returned reference.
std::optional<std::string>& WeeklyThemeManager::currentTheme() {
    static std::optional<std::string> theme;
    return theme;
}
bool& WeeklyThemeManager::isPreviousTheme() {
    static bool previous = false;
    return previous;
}
bool WeeklyThemeManager::HasTheme() { return currentTheme().has_value(); }
const std::optional<std::string>& WeeklyThemeManager::CurrentTheme() { return currentTheme(); }
bool WeeklyThemeManager::IsPreviousTheme() { return isPreviousTheme(); }
bool WeeklyThemeManager::Initialized() { return instance && instance->initialized; }

std::string WeeklyThemeManager::ThemePostfix() {
    return HasTheme() ? BuildThemePostfix(*currentTheme()) : std::string();
}

std::string WeeklyThemeManager::BuildThemePostfix(const std::string& name) { return protocol::BuildThemePostfix(name); }

void WeeklyThemeManager::SetThemeToCurrent() {
    currentTheme() = GetThisWeeksThemeName();
    isPreviousTheme() = false;
}

void WeeklyThemeManager::ClearTheme() {
    currentTheme().reset();
    isPreviousTheme() = false;
}

// The flag is worked out here once and does not follow the clock. When no theme runs now, the
// current name is empty and differs from the given id, so the selection counts as previous.
void WeeklyThemeManager::SetTheme(const std::string& theme) {
    currentTheme() = theme;
    isPreviousTheme() = GetThisWeeksThemeName() != std::optional<std::string>(theme);
}

// Walks the list from its back: for A, B, C with A and B ended it returns B, A. A theme whose end
// equals now is not past yet.
std::vector<std::string> WeeklyThemeManager::GetPastThemeIDs() {
    const int64_t now = DateUtility::CurrentEpocTime();
    std::vector<std::string> ids;
    for (auto it = weeklyThemeData.rbegin(); it != weeklyThemeData.rend(); ++it)
        if (it->end < now) ids.push_back(it->id);
    return ids;
}

void WeeklyThemeManager::Reset() {
    ClearTheme();
    weeklyThemeData.clear();
    if (WeeklyThemeManager* live = instance.Get()) live->initialized = false;
}

// Where themes overlap, the first in list order wins. The result is a copy, so it stays valid when
// the list is replaced or cleared.
std::optional<protocol::WeeklyThemeData> WeeklyThemeManager::ThisWeeksThemeAt(int64_t nowMs) {
    for (const auto& theme : weeklyThemeData)
        if (theme.start < nowMs && nowMs < theme.end) return theme;
    return std::nullopt;
}

std::optional<protocol::WeeklyThemeData> WeeklyThemeManager::GetThisWeeksTheme() {
    return ThisWeeksThemeAt(DateUtility::CurrentEpocTime());
}

std::optional<std::string> WeeklyThemeManager::GetThisWeeksThemeName() {
    std::optional<protocol::WeeklyThemeData> theme = GetThisWeeksTheme();
    if (!theme) return std::nullopt;
    return theme->id;
}

std::string WeeklyThemeManager::GetIsAre(int64_t days, int64_t hours) {
    if (days <= 0) return hours == 1 ? "is " : "are ";
    return days == 1 ? "is " : "are ";
}

std::string WeeklyThemeManager::TimeRemainingTextAt(int64_t nowMs) {
    std::optional<protocol::WeeklyThemeData> theme = ThisWeeksThemeAt(nowMs);
    if (!theme) return "";
    // The lookup demands nowMs < end, so this is above zero. With 93,600,000 ms left, days is 1
    // and hours is 26 % 24 = 2, giving "is 1 day and 2 hours"; exactly 48 hours gives "are 2
    // days", half an hour "are 0 hours".
    const int64_t remaining = theme->end - nowMs;
    const int64_t days = remaining / MS_PER_DAY;
    const int64_t hours = (remaining / MS_PER_HOUR) % 24;
    std::string text = GetIsAre(days, hours);
    if (remaining >= MS_PER_DAY) text += Count(days, "day");
    if (days >= 1) {
        if (hours >= 1) text += " and " + Count(hours, "hour");
        return text;
    }
    return text + Count(hours, "hour");
}

std::string WeeklyThemeManager::GetTimeRemainingText() { return TimeRemainingTextAt(DateUtility::CurrentEpocTime()); }

void WeeklyThemeManager::Awake() {
    instance = engine::Ref<WeeklyThemeManager>(this);
    if (!weeklyThemeData.empty()) {
        initialized = true;
        return;
    }
    fetchRoutine = StartRoutine(FetchThemes());
}

void WeeklyThemeManager::OnDestroy() {
    // Another manager may already have put itself here in its Awake; the test keeps this one from
    // wiping that entry.
    if (instance.Get() == this) instance = {};
}

engine::Routine WeeklyThemeManager::FetchThemes() {
    float delay = RETRY_FIRST_SECONDS;
    for (;;) {
        ArtNetworking* net = ArtNetworking::Instance();
        if (!net) co_return;
        // The completion, the wait condition and this routine share the slot, so an answer still
        // has somewhere to go if the routine ends first.
        auto reply = std::make_shared<std::optional<engine::Result<ArtNetworking::ThemeList>>>();
        auto store = [reply](engine::Result<ArtNetworking::ThemeList> result) { *reply = std::move(result); };
        net->GetWeeklyThemes(Completion<ArtNetworking::ThemeList>(store));
        engine::WaitUntil answered{[reply] { return reply->has_value(); }};
        co_await answered;
        engine::Result<ArtNetworking::ThemeList>& result = **reply;
        if (result.ok()) {
            // An empty list is the server's answer, not a failure: no theme runs, and the
            // next manager of a later scene asks again.
            weeklyThemeData = std::move(result.value());
            if (!weeklyThemeData.empty()) initialized = true;
            co_return;
        }
        // A cancelled request is not a server failure, so it is not retried.
        if (result.error().kind == engine::ErrorKind::Cancelled) co_return;
        engine::Log::Warning("weekly themes not loaded, asking again in " + std::to_string(static_cast<int>(delay)) +
                             " s");
        engine::WaitRealtime wait{delay};
        co_await wait;
        // The waits run 1, 2, 4, 8, 16 and then 30 seconds, where they stay.
        delay = std::min(delay * 2, RETRY_MAX_SECONDS);
    }
}

}  // namespace game
