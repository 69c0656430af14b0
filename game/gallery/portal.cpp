// The portal base (rings, verb, the player's step) and what each kind does on Enter.
#include "game/gallery/portal.h"

#include "engine/core/random.h"
#include "engine/render/material.h"
#include "engine/render/render_system.h"
#include "engine/ui/ui_style.h"
#include "game/gallery/weekly_theme_manager.h"
#include "game/player/player.h"
#include "game/settings/loading_screen.h"
#include "game/settings/localizer.h"
#include "game/settings/settings_manager.h"

namespace game {

namespace {

// Sets up the look of the portals and carries out what using one does. Start runs
// SetupPortalGraphics, which asks the virtual GetNextColor for one colour per live ring, so a kind
// of portal changes its palette by overriding that alone. The registered interaction leads from
// the player to the virtual Enter. Kinds that change the theme or the top-rated period write that
// shared state first and load the scene last, so the choice is already made when loading begins.
void LoadThroughLoadingScreen(Scenes scene) { LoadingScreen::LoadScene(ScenesExtensions::Name(scene)); }

void SetLabel(const engine::Ref<engine::TextLabel>& label, const std::string& text) {
    if (engine::TextLabel* l = label.Get()) l->SetText(text);
}

void SetShown(const engine::Ref<engine::GameObject>& object, bool shown) {
    if (engine::GameObject* go = object.Get()) go->SetActive(shown);
}

}  // namespace

// ---- Portal ----

std::string Portal::InteractVerb() const { return Localizer::GetText("enter"); }

engine::Color Portal::GetNextColor() {
    std::vector<engine::Color> colors;
    if (Player* player = Player::instance.Get()) colors = player->BrushColors();
    // Without a player (or a palette) the rings still read as usable: the accent.
    if (colors.empty()) return engine::UIStyle::ACCENT;
    // The upper bound is exclusive, so the index stays inside the palette; draws are independent
    // and two rings may share a colour.
    return colors[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(colors.size())))];
}

void Portal::SetupPortalGraphics() {
    const int rings = static_cast<int>(portalRenderers.size());
    for (int i = 0; i < rings; ++i) {
        if (engine::Renderer* ring = portalRenderers[static_cast<size_t>(i)].Get()) {
            const std::shared_ptr<engine::Material>& material = ring->material();
            material->SetColor(GetNextColor());
            // Queues fall as the index rises: with three rings they are 2999, 2998 and 2997, and
            // the backdrop below gets 2996.
            material->SetRenderQueue(TOP_RING_QUEUE - i);
        }
        // The rotator list may be shorter than the ring list; rings beyond its end still get their
        // colour and queue but no spin.
        if (static_cast<size_t>(i) >= portalRotators.size()) continue;
        if (Rotator* rotator = portalRotators[static_cast<size_t>(i)].Get()) {
            // The + 1 makes MAX_SPIN itself reachable, as the range leaves out its upper bound.
            // Odd rings take the negative value: a draw of 20 turns ring 0 by 20 and ring 1 by
            // -20.
            const float spin = static_cast<float>(engine::Random::Range(MIN_SPIN, MAX_SPIN + 1));
            rotator->rotation = {0, 0, i % 2 == 1 ? -spin : spin};
        }
    }
    // Under every ring, so the rings always draw over it.
    if (engine::Renderer* bg = bgRenderer.Get()) bg->material()->SetRenderQueue(TOP_RING_QUEUE - rings);
}

void Portal::RegisterInteraction() {
    Player::RegisterInteraction("portal", Player::ORDER_PORTAL, [](Player& player, InteractableObject& io) {
        auto* portal = dynamic_cast<Portal*>(&io);
        // False tells the caller that the object is no portal and nothing was done.
        if (!portal) return false;
        if (portal->DisableFPSControllerOnEnter()) player.RequestFPSControllerDisabled(*portal);
        portal->Enter();
        return true;
    });
}

void Portal::RemapRefs(const engine::RefRemap& remap) {
    // An override calls its base first and then passes on the handles it adds; a kind that adds
    // none, such as LinkPortal, inherits this one.
    InteractableObject::RemapRefs(remap);
    for (auto& r : portalRenderers) remap(r);
    for (auto& r : portalRotators) remap(r);
    remap(bgRenderer);
}

// ---- SceneChangePortal ----

void SceneChangePortal::Enter() { LoadThroughLoadingScreen(sceneToLoad); }

// ---- TopRatedPortal ----

void TopRatedPortal::Awake() {
    engine::Ref<TopRatedPortal> self(this);
    // The handler holds a handle rather than a bare pointer and checks it on each call, so a
    // language change after the portal is gone does nothing. The id is kept for OnDestroy to
    // remove the handler.
    runtime.languageHandler = Localizer::LanguageChangedEvent.Add(self, [self] {
        if (TopRatedPortal* portal = self.Get()) portal->RefreshText();
    });
    RefreshText();
    Portal::Awake();
}

void TopRatedPortal::OnDestroy() {
    Localizer::LanguageChangedEvent.Remove(runtime.languageHandler);
    runtime.languageHandler = 0;
}

void TopRatedPortal::Enter() {
    TopRatedManager::currentTimePeriod = timePeriod;
    LoadThroughLoadingScreen(Scenes::TOP_RATED_SCENE);
}

void TopRatedPortal::RefreshText() { SetLabel(timePeriodText, TopRatedTimePeriodExtensions::Title(timePeriod)); }

void TopRatedPortal::RemapRefs(const engine::RefRemap& remap) {
    Portal::RemapRefs(remap);
    remap(timePeriodText);
}

// ---- TopRatedReturnPortal ----

void TopRatedReturnPortal::Enter() {
    // This week's theme stays selected: its top-rated hall is part of its gallery.
    if (WeeklyThemeManager::IsPreviousTheme()) WeeklyThemeManager::ClearTheme();
    TopRatedManager::currentTimePeriod = TopRatedTimePeriod::AllTime;
    LoadThroughLoadingScreen(Scenes::MAIN_SCENE);
}

// ---- WeeklyThemePortal ----

std::string WeeklyThemePortal::TextForState() {
    return Localizer::GetText(WeeklyThemeManager::HasTheme() ? "main_gallery" : "gallery_of_the_week");
}

void WeeklyThemePortal::Awake() {
    Portal::Awake();
    SetLabel(titleText, TextForState());
    // Stays hidden until ShowThemeWhenKnown has a name to put in it.
    SetShown(themeDisplay, false);
}

void WeeklyThemePortal::Start() {
    // The base call is what sets up the rings; without it this portal would keep its unprepared
    // materials and rotators.
    Portal::Start();
    StartRoutine(ShowThemeWhenKnown());
}

engine::Routine WeeklyThemePortal::ShowThemeWhenKnown() {
    while (!WeeklyThemeManager::Initialized()) co_await engine::NextFrame{};
    // A missing theme name becomes an empty label, and the display is still switched by the line
    // below.
    SetLabel(themeText, WeeklyThemeManager::GetThisWeeksThemeName().value_or(""));
    // From the main gallery the portal advertises the theme; inside it, it leads back.
    SetShown(themeDisplay, !WeeklyThemeManager::HasTheme());
}

void WeeklyThemePortal::Enter() {
    // A toggle: both branches load the same scene, so the theme chosen here is what makes the two
    // directions differ.
    if (WeeklyThemeManager::HasTheme()) WeeklyThemeManager::ClearTheme();
    else WeeklyThemeManager::SetThemeToCurrent();
    LoadThroughLoadingScreen(Scenes::MAIN_SCENE);
}

void WeeklyThemePortal::RemapRefs(const engine::RefRemap& remap) {
    Portal::RemapRefs(remap);
    remap(titleText);
    remap(themeDisplay);
    remap(themeText);
}

// ---- PastThemePortal ----

void PastThemePortal::Setup(const std::string& pastTheme) {
    // Enter hands this stored name to the theme manager, so Setup has to run before the portal is
    // used.
    theme = pastTheme;
    SetLabel(themeText, theme);
}

void PastThemePortal::Enter() {
    WeeklyThemeManager::SetTheme(theme);
    LoadThroughLoadingScreen(Scenes::TOP_RATED_SCENE);
}

void PastThemePortal::RemapRefs(const engine::RefRemap& remap) {
    Portal::RemapRefs(remap);
    remap(themeDisplay);
    remap(themeText);
}

// ---- LinkPortal ----

void LinkPortal::Awake() {
    Portal::Awake();
    // Filled before Start colours the rings; with an empty list GetNextColor would turn them all
    // white.
    portalColors = ExternalLinkExtensions::LinkColors(externalLink);
}

void LinkPortal::Enter() {
    // The click is recorded before the link is opened and whatever comes of opening it.
    if (externalLink == ExternalLink::Duskhold) SettingsManager::SetClickedDhLink(true);
    const std::string url = ExternalLinkExtensions::LinkText(externalLink);
    if (openLink) openLink(url);
    else engine::SystemBrowser::Open(url);
}

engine::Color LinkPortal::GetNextColor() {
    if (portalColors.empty()) return engine::Color::White();
    // The remainder keeps the index inside the list even if portalColors was replaced by a shorter
    // one. With three colours, five rings take 0, 1, 2, 0, 1 and colorIndex is left at 2.
    const engine::Color color = portalColors[static_cast<size_t>(colorIndex) % portalColors.size()];
    colorIndex = (colorIndex + 1) % static_cast<int>(portalColors.size());
    return color;
}

}  // namespace game
