// Placeholder bodies so the tree links while the themes are written.
#include "game/gallery/weekly_theme_manager.h"

namespace game {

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
std::string WeeklyThemeManager::ThemePostfix() { return ""; }
std::string WeeklyThemeManager::BuildThemePostfix(const std::string&) { return ""; }
void WeeklyThemeManager::SetThemeToCurrent() {}
void WeeklyThemeManager::ClearTheme() {}
void WeeklyThemeManager::SetTheme(const std::string&) {}
std::vector<std::string> WeeklyThemeManager::GetPastThemeIDs() { return {}; }
void WeeklyThemeManager::Reset() {}
std::optional<protocol::WeeklyThemeData> WeeklyThemeManager::GetThisWeeksTheme() { return std::nullopt; }
std::optional<std::string> WeeklyThemeManager::GetThisWeeksThemeName() { return std::nullopt; }
std::string WeeklyThemeManager::GetTimeRemainingText() { return ""; }
std::string WeeklyThemeManager::GetIsAre(int64_t, int64_t) { return ""; }
std::optional<protocol::WeeklyThemeData> WeeklyThemeManager::ThisWeeksThemeAt(int64_t) { return std::nullopt; }
std::string WeeklyThemeManager::TimeRemainingTextAt(int64_t) { return ""; }
void WeeklyThemeManager::Awake() {}
void WeeklyThemeManager::OnDestroy() {}
engine::Routine WeeklyThemeManager::FetchThemes() { co_return; }

}  // namespace game
