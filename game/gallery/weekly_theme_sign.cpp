// The sign's choice between theme, moderator message and nothing.
#include "game/gallery/weekly_theme_sign.h"

#include "engine/core/game_object.h"
#include "game/gallery/weekly_theme_manager.h"
#include "game/net/login_manager.h"

namespace game {

namespace {

// Empty text counts as blank too, since the search finds nothing in it.
bool IsBlank(const std::string& text) { return text.find_first_not_of(" \t\r\n") == std::string::npos; }

}  // namespace

void WeeklyThemeSign::Awake() {
    // The handler resolves this reference at each call, so it does nothing once the sign is gone.
    // The direct refresh below is still needed: the event reports later logins, not the present
    // state.
    engine::Ref<WeeklyThemeSign> self(this);
    runtime.loginHandler = LoginManager::OnLoginChanged().Add(self, [self] {
        if (WeeklyThemeSign* sign = self.Get()) sign->RefreshThemeSign();
    });
    RefreshThemeSign();
}

void WeeklyThemeSign::OnDestroy() {
    LoginManager::OnLoginChanged().Remove(runtime.loginHandler);
    runtime.loginHandler = 0;
}

std::optional<std::string> WeeklyThemeSign::SignText() {
    if (WeeklyThemeManager::HasTheme()) return WeeklyThemeManager::CurrentTheme();
    if (!LoginManager::IsLoggedIn()) return std::nullopt;
    const protocol::UserRecord* record = LoginManager::UserRecord();
    if (!record || IsBlank(record->moderatorMessage)) return std::nullopt;
    return record->moderatorMessage;
}

void WeeklyThemeSign::RefreshThemeSign() {
    std::optional<std::string> text = SignText();
    // Without text the label keeps its old words, as the object is hidden anyway. With text, the
    // label is filled before the object is activated.
    if (text) {
        if (engine::TextLabel* label = themeText.Get()) {
            // Both texts come from outside the game (the server, a moderator): literal.
            label->richText = false;
            label->SetText(*text);
        }
    }
    gameObject()->SetActive(text.has_value());
}

}  // namespace game
