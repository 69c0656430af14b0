// The game's connections between systems, made on live instances.
#include "game/scenes/game_wiring.h"

#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_factory.h"
#include "game/attractions/game_over_ui.h"
#include "game/attractions/intro_elevator.h"
#include "game/attractions/super_cube_manager.h"
#include "game/frame/platform_hooks.h"
#include "game/gallery/art_manager.h"
#include "game/gallery/top_rated_manager.h"
#include "game/gallery/weekly_theme_manager.h"
#include "game/net/art_networking.h"
#include "game/net/login_manager.h"
#include "game/painting/brush_color_selector.h"
#include "game/painting/drawing_ui.h"
#include "game/player/controls_ui.h"
#include "game/scenes/fit_to_canvas_width.h"
#include "game/player/input_util.h"
#include "game/player/player.h"
#include "game/player/player_services.h"
#include "game/settings/dark_mode_settings.h"
#include "game/settings/settings_ui.h"
#include "game/settings/settings_ui_services.h"

namespace game {

namespace {

// The settings screen's controls page is a panel of the screen's own width; the rows of
// the controls list need more. Widen the page, leave its close button at the bottom
// (centred again), drop its title for the list's own header, and build the list above it.
void FillSettingsControlsPage(engine::RectTransform& page) {
    constexpr float WIDTH = 1168;      // the list's rows (1040 plus its scroll bar) and the page's margins
    constexpr float CLOSE_ROOM = 144;  // the close button and its margin
    page.SetSizeDelta({WIDTH, page.sizeDelta.y});
    engine::Transform* body = page.transform()->Find("Body");
    if (!body) {
        ControlsUI::Build(page.transform());
        return;
    }
    if (engine::Transform* title = body->Find("Title")) title->gameObject()->SetActive(false);
    if (engine::Transform* close = body->Find("Close"))
        if (auto* rt = close->gameObject()->GetComponent<engine::RectTransform>())
            rt->SetAnchoredPosition({(WIDTH - rt->sizeDelta.x) / 2, rt->anchoredPosition.y});
    engine::RectTransform* area = engine::UIFactory::CreateRect(body, "ControlsArea", {0.5f, 0.5f}, {0, 0}, {0, 0});
    area->Stretch();
    area->anchoredPosition = {0, CLOSE_ROOM / 2};
    area->sizeDelta = {0, -CLOSE_ROOM};
    page.ApplyLayoutRecursive();
    ControlsUI::Build(area->transform());
    // Upright phones are narrower than the page: it shrinks to fit them.
    page.gameObject()->AddComponent<FitToCanvasWidth>()->designWidth = WIDTH;
}

void ResetFeedForNewPlayer(Player&) {
    if (ArtManager* feed = ArtManager::Instance()) feed->Reset();
}

void CacheCommonCubeScales(Player&) { SuperCubeManager::CacheCommonScales(); }

}  // namespace

void WireGameSystems(engine::Engine& eng) {
    // Every server path carries the gallery's selection: the weekly theme inside one,
    // the top-rated period's days unless it is all time.
    if (ArtNetworking* net = ArtNetworking::Instance()) {
        net->currentThemeSource = [] { return WeeklyThemeManager::CurrentTheme(); };
        net->topRatedDaysSource = []() -> std::optional<int> {
            TopRatedTimePeriod period = TopRatedManager::currentTimePeriod;
            if (period == TopRatedTimePeriod::AllTime) return std::nullopt;
            return TopRatedTimePeriodExtensions::Days(period);
        };
    }

    // The player's game over shows the scene's game-over screen; a new player has the
    // common block materials made ahead.
    GameOverUI::WirePlayerServices(eng);

    // The presence line names the weekly gallery while a theme is selected.
    if (DiscordController* presence = DiscordController::Instance())
        presence->weeklyThemeShown = [] { return ArtNetworking::HasTheme(); };

    // The player reports what it is doing; the presence controller shows it. Looked up
    // on each report: the controller may have been replaced, or be gone while quitting.
    PlayerServices& services = PlayerServices::Of(eng);
    // A new player starts a new feed, for the scene's theme and period (once, however
    // often the systems are wired).
    bool feedHooked = false;
    for (const auto& hook : services.creationHooks) {
        auto* function = hook.target<void (*)(Player&)>();
        feedHooked = feedHooked || (function && *function == &ResetFeedForNewPlayer);
    }
    if (!feedHooked) services.creationHooks.emplace_back(&ResetFeedForNewPlayer);
    bool cubesHooked = false;
    for (const auto& hook : services.creationHooks) {
        auto* function = hook.target<void (*)(Player&)>();
        cubesHooked = cubesHooked || (function && *function == &CacheCommonCubeScales);
    }
    if (!cubesHooked) services.creationHooks.emplace_back(&CacheCommonCubeScales);
    services.presence = [](const std::string& activity) {
        DiscordController* presence = DiscordController::Instance();
        if (!presence) return;
        if (activity == "painting") presence->SetIsPainting();
        else presence->SetExploringTheGallery();
    };

    // The brush colours (portal rings and the other users of the palette): the drawing
    // panel's when one is built, else the palette it is built from.
    services.brushColorsSource = [] {
        std::vector<engine::Color> colors;
        if (DrawingUI* ui = engine::FindObjectOfType<DrawingUI>(true)) {
            for (const DrawingUI::BrushColor& b : ui->brushColors) colors.push_back(b.color);
        }
        if (colors.empty()) {
            for (const BrushColorSelector::Family& family : BrushColorSelector::DefaultPalette())
                colors.insert(colors.end(), family.shades.begin(), family.shades.end());
        }
        return colors;
    };

    // The walking player opens the settings screen in its in-world form.
    services.openSettingsScreen = [](engine::Component& screen, std::function<void()> exit) {
        if (auto* settings = dynamic_cast<SettingsUI*>(&screen)) settings->Open(false, std::move(exit));
        else if (exit) exit();
    };
    SettingsUIServices& settings = SettingsUIServices::Of(eng);
    // Escape during a rebind belongs to the rebind, not to the screen behind it.
    settings.cancelPressed = [] { return InputUtil::Cancel.WasPressed() && !ControlsUI::ConsumesCancel(); };
    settings.returnToEntrance = [] {
        if (Player* player = Player::instance.Get()) player->ReturnToEntrance();
    };
    // The login stays; the cached record of the user and the weekly themes go.
    settings.resetForRestart = [] {
        LoginManager::ClearUserRecord();
        WeeklyThemeManager::Reset();
        IntroElevator::alreadyPlayedAnimation = false;  // the next main scene lifts the player again
    };
    // The dark-mode box stores the choice and switches the scene at once.
    settings.setDarkMode = [](bool dark) { DarkModeSettings::Apply(dark); };
    // The controls page fills the settings screen's page the first time it is shown.
    settings.buildControlsPage = FillSettingsControlsPage;
}

}  // namespace game
