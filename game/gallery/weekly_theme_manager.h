// WeeklyThemeManager: the server's list of weekly painting themes and the theme the player
// is inside. The selection and the list are static, so they survive scene changes; the
// component of the loaded scene fetches the list once per run and says when it is there.
// While a theme is selected every feed, top-rated list, hall of fame and upload carries it
// in its path (ThemePostfix). Time is milliseconds since 1970 UTC from DateUtility.
// A list that cannot be fetched is asked for again, waiting longer after each failure
// (up to RETRY_MAX_SECONDS), so a server that comes up late still gives the themes.
// Main thread only. Depends on the server client, the frame and the engine.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/reset_on_copy.h"
#include "engine/core/routine.h"
#include "protocol/records.h"

namespace game {

class WeeklyThemeManager : public engine::Clonable<WeeklyThemeManager> {
public:
    inline static std::vector<protocol::WeeklyThemeData> weeklyThemeData;
    inline static engine::Ref<WeeklyThemeManager> instance;
    bool initialized = false;

    static constexpr float RETRY_FIRST_SECONDS = 1.0f;
    static constexpr float RETRY_MAX_SECONDS = 30.0f;

    // ---- the selection (static) ----
    static bool HasTheme();
    static const std::optional<std::string>& CurrentTheme();
    static bool IsPreviousTheme();
    // True when a live manager has its list.
    static bool Initialized();
    // "" without a theme, else "/" + the id escaped as one path segment.
    static std::string ThemePostfix();
    static std::string BuildThemePostfix(const std::string& name);
    static void SetThemeToCurrent();
    static void ClearTheme();
    static void SetTheme(const std::string& theme);
    // Ids of the themes that have ended, newest last in the server's order reversed.
    static std::vector<std::string> GetPastThemeIDs();
    // Forgets the selection and the list (the settings screen's restart).
    static void Reset();

    // ---- this week's theme, from the list ----
    // The first theme with start < now < end (both strict).
    static std::optional<protocol::WeeklyThemeData> GetThisWeeksTheme();
    static std::optional<std::string> GetThisWeeksThemeName();
    // "are 2 days and 5 hours", "is 1 hour" ...; empty when no theme runs.
    static std::string GetTimeRemainingText();
    static std::string GetIsAre(int64_t days, int64_t hours);
    // The same texts computed for a given "now" (milliseconds), for the callers above and tests.
    static std::optional<protocol::WeeklyThemeData> ThisWeeksThemeAt(int64_t nowMs);
    static std::string TimeRemainingTextAt(int64_t nowMs);

    void Awake() override;
    void OnDestroy() override;

private:
    static std::optional<std::string>& currentTheme();
    static bool& isPreviousTheme();
    engine::Routine FetchThemes();
    engine::ResetOnCopy<engine::RoutineHandle> fetchRoutine;
};

}  // namespace game
