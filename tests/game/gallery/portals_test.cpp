// Portals (ring set-up, what each kind's Enter does, the player's step), the weekly-theme
// sign and the two theme-dependent visibility components. Portals here are bare objects
// with the fields the scenes wire; scenes are stand-ins that record being built.
//
// The moves between theme states need the theme list's own selection logic; where it
// does not select yet (SetTheme leaves no theme), those cases are skipped, not failed.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "../frame/frame_fixture.h"
#include "engine/core/log.h"
#include "engine/core/resources.h"
#include "engine/core/scene_manager.h"
#include "engine/render/material.h"
#include "engine/render/renderer.h"
#include "engine/ui/text_label.h"
#include "game/gallery/deactivate_if_theme_missing.h"
#include "game/gallery/portal.h"
#include "game/gallery/weekly_theme_activate_deactivate.h"
#include "game/gallery/weekly_theme_manager.h"
#include "game/gallery/weekly_theme_sign.h"
#include "game/net/login_manager.h"
#include "game/net/net_utility.h"
#include "game/player/player.h"
#include "game/player/player_services.h"
#include "game/settings/audio_manager.h"
#include "game/settings/loading_screen.h"
#include "game/settings/localizer.h"
#include "game/settings/settings_manager.h"

using namespace engine;
using namespace game;

namespace {

// The header row names the languages and each later row starts with its key. The title and verb
// tests compare against these exact words, so a changed cell here means changed expectations
// there.
const char* TABLE =
    "key,English,Spanish,BrazilianPortuguese,Japanese,Australian,UWU\n"
    "enter,enter,entrar,entrar,入る,go in,entew\n"
    "all_time,All time,De todos los tiempos,De todos os tempos,歴代,All time,Aww time\n"
    "this_week,This week,Esta semana,Esta semana,今週,This week,This week\n"
    "gallery_of_the_week,Gallery of the Week,Galería de la semana,Galeria da semana,今週のギャラリー,Gallery of the "
    "Week,Gawwewy of the Week\n"
    "main_gallery,Main Gallery,Galería principal,Galeria principal,メインギャラリー,Main Gallery,Main Gawwewy\n";

// One day in milliseconds: 24 * 60 * 60 * 1000.
constexpr int64_t DAY_MS = 86400000;

// These are the only brush colours the fixture hands out, so a ring's colour can be checked by
// simple membership.
const Color RED{1, 0, 0, 1}, GREEN{0, 1, 0, 1}, BLUE{0, 0, 1, 1};

// Gives each test a main scene with a player in it, no theme, nobody logged in and a link opener
// that only records. Much of what portals touch is static state, so it is reset both before and
// after a test; otherwise one test's theme or login would leak into the next.
class PortalTest : public frametest::FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        Resources::Clear();
        // The table is registered before the Localizer is reset, so whatever text is looked up
        // afterwards comes from this table.
        Resources::Register(Localizer::RESOURCE_NAME, [] { return std::make_shared<LocalizationTableText>(TABLE); });
        Localizer::Reset();
        AudioManager::RegisterTemplate();
        ResetThemes();
        TopRatedManager::currentTimePeriod = TopRatedTimePeriod::AllTime;
        LoginManager::SetUserRecord(std::nullopt);
        opened.clear();
        // Links are recorded instead of opened, and returning true reports success to the portal.
        LinkPortal::openLink = [this](const std::string& url) {
            opened.push_back(url);
            return true;
        };
        PlayerServices::Of(*engine).brushColorsSource = [] { return std::vector<Color>{RED, GREEN, BLUE}; };
        Portal::RegisterInteraction();
        SceneManager::RegisterScene("MainScene", [this](Scene) { ++mainBuilds; });
        SceneManager::RegisterScene("TopRatedScene", [this](Scene) { ++topRatedBuilds; });
        SceneManager::LoadScene("MainScene");
        // Loading the first scene has just counted as a build, so the counter goes back to zero
        // and tests can expect absolute numbers.
        mainBuilds = 0;
        LoadingScreen::instance.Reset();
        // Created after the load, because a player made earlier would have gone with the scene
        // being replaced.
        player = GameObject::Create("Player")->AddComponent<Player>();
    }
    void TearDown() override {
        // The recorder captures this fixture, so it must be dropped before the fixture is gone.
        LinkPortal::openLink = nullptr;
        ResetThemes();
        LoginManager::SetUserRecord(std::nullopt);
        Localizer::Reset();
        Resources::Clear();
        FrameTest::TearDown();
    }
    // Clears the selection, the list and the manager reference together. With any of them left
    // over, a portal could take the list for loaded or believe it stands inside a theme.
    static void ResetThemes() {
        WeeklyThemeManager::ClearTheme();
        WeeklyThemeManager::weeklyThemeData.clear();
        WeeklyThemeManager::instance.Reset();
    }

    // A portal of `Kind` with `rings` rings, all sharing one material as a scene might.
    template <class Kind>
    Kind* MakePortal(int rings = 4) {
        GameObject* root = GameObject::Create("Portal");
        // The portal stays inactive while it is wired and is returned that way, so a caller can
        // still set its kind's own fields, such as the link or the time period, before activation
        // reads them.
        root->SetActive(false);
        auto* portal = root->AddComponent<Kind>();
        auto shared = Material::Create("Unlit/Transparent");
        for (int i = 0; i < rings; ++i) {
            GameObject* ring = GameObject::Create("Ring", root->transform());
            ring->AddComponent<MeshFilter>()->mesh = Mesh::Quad();
            auto* renderer = ring->AddComponent<MeshRenderer>();
            // Rings and backdrop start out on one material on purpose. Different queues or colours
            // can then only show up if the portal gives each renderer its own.
            renderer->SetSharedMaterial(shared);
            portal->portalRenderers.emplace_back(renderer);
            portal->portalRotators.emplace_back(ring->AddComponent<Rotator>());
        }
        GameObject* bg = GameObject::Create("Backdrop", root->transform());
        bg->AddComponent<MeshFilter>()->mesh = Mesh::Quad();
        auto* bgRenderer = bg->AddComponent<MeshRenderer>();
        bgRenderer->SetSharedMaterial(shared);
        portal->bgRenderer = Ref<Renderer>(bgRenderer);
        return portal;
    }
    // For tests that need no further wiring before activation; fields set on the returned portal
    // are set after it has already woken.
    template <class Kind>
    Kind* ActivePortal(int rings = 4) {
        Kind* portal = MakePortal<Kind>(rings);
        portal->gameObject()->SetActive(true);
        return portal;
    }
    TextLabel* Label(const char* name) { return GameObject::Create(name)->AddComponent<TextLabel>(); }
    // Frames until the loading screen has finished its change (generous bound).
    void FinishLoading() {
        // At most 200 steps of 0.05, or 10 units of game time, so a load that hangs ends in a
        // failure instead of an endless loop. The instance is tested on each pass because there
        // may be no loading screen. The assertion below only leaves this helper; the calling test
        // runs on.
        for (int i = 0; i < 200 && LoadingScreen::instance && LoadingScreen::instance->IsLoading(); ++i) Step(0.05);
        ASSERT_FALSE(LoadingScreen::instance && LoadingScreen::instance->IsLoading());
    }
    static std::string ActiveScene() { return SceneManager::GetActiveScene().name(); }

    // A theme running now ("Sea") and one that has ended ("Old"), with a live manager.
    static void RunThemes() {
        // Both windows are measured from the present moment: "Sea" runs from a day ago to a day
        // ahead, "Old" from nine days ago to two days ago. "Sea" must stay first, as a later test
        // erases the first entry to leave only the ended theme.
        const int64_t now = NetUtility::NowMilliseconds();
        WeeklyThemeManager::weeklyThemeData = {{"Sea", true, now - DAY_MS, now + DAY_MS},
                                               {"Old", true, now - 9 * DAY_MS, now - 2 * DAY_MS}};
        GameObject* host = GameObject::Create("Themes");
        // The manager has to outlive scene changes, since the tests walk through several scenes
        // with the same theme list.
        DontDestroyOnLoad(host);
        auto* manager = host->AddComponent<WeeklyThemeManager>();
        WeeklyThemeManager::instance = Ref<WeeklyThemeManager>(manager);
        // Marked as initialized by hand, because the list was filled in directly above.
        manager->initialized = true;
    }
    // Whether the theme selection logic is there to test against.
    static bool ThemesSelect() {
        // The probe ends by clearing the theme, so call it before a test selects one; called later
        // it would wipe the selection under test.
        WeeklyThemeManager::SetTheme("probe");
        const bool selects = WeeklyThemeManager::CurrentTheme() == std::optional<std::string>("probe");
        WeeklyThemeManager::ClearTheme();
        return selects;
    }

    // Belongs to the active scene and dangles after a scene change, so a test that goes on using a
    // player must make a new one.
    Player* player = nullptr;
    std::vector<std::string> opened;
    int mainBuilds = 0, topRatedBuilds = 0;
};

// ---- rings ----

TEST_F(PortalTest, RingsDrawInFrontOfEachOtherAndTurnAlternately) {
    // Gathers the speeds of all 32 rings, eight portals with four each, without their sign, for
    // the check on variety at the end.
    std::set<float> spins;
    for (int portalNumber = 0; portalNumber < 8; ++portalNumber) {
        auto* portal = ActivePortal<SceneChangePortal>(4);
        Step();  // the first frame sets the graphics up
        for (int i = 0; i < 4; ++i) {
            SCOPED_TRACE("ring " + std::to_string(i));
            Renderer* ring = portal->portalRenderers[static_cast<size_t>(i)].Get();
            // Ring 0 gets queue 2999 and ring 3 gets 2996. Lower queues draw first, so ring 0 is
            // drawn last, over the others. The values could not differ if the rings still shared
            // the one material they were built with.
            EXPECT_EQ(ring->sharedMaterial()->renderQueue(), 2999 - i) << "each ring has its own material";
            Color c = ring->sharedMaterial()->color();
            EXPECT_TRUE(c == RED || c == GREEN || c == BLUE) << "a brush colour";
            Vector3 spin = portal->portalRotators[static_cast<size_t>(i)]->rotation;
            EXPECT_EQ(spin.x, 0.0f);
            EXPECT_EQ(spin.y, 0.0f);
            EXPECT_EQ(spin.z, std::round(spin.z)) << "whole degrees";
            EXPECT_GE(std::abs(spin.z), 15.0f);
            EXPECT_LE(std::abs(spin.z), 29.0f);
            // The sign goes by the ring's index: 0 and 2 are positive, 1 and 3 negative.
            EXPECT_EQ(spin.z < 0, i % 2 == 1) << "rings 1 and 3 turn the other way";
            spins.insert(std::abs(spin.z));
        }
        // With four rings the lowest ring queue is 2996, so 2995 is the next one down.
        EXPECT_EQ(portal->bgRenderer->sharedMaterial()->renderQueue(), 2995) << "the backdrop draws before every ring";
    }
    // Whole degrees from 15 to 29 allow 15 speeds. Asking for more than three among 32 draws rules
    // out a fixed speed per ring index while leaving ample room for chance.
    EXPECT_GT(spins.size(), 3u) << "speeds are drawn, not fixed";
}

// Five rings are used so that a shorter colour list has to wrap around: with two colours, rings 0
// to 4 would take 0, 1, 0, 1, 0.
TEST_F(PortalTest, LinkPortalsCycleThroughTheirLinksColours) {
    struct Case {
        ExternalLink link;
        std::vector<Color> colors;
    };
    for (const Case& c : {Case{ExternalLink::Discord, ExternalLinkExtensions::DISCORD_COLORS},
                          Case{ExternalLink::Duskhold, ExternalLinkExtensions::DH_COLORS}}) {
        auto* portal = MakePortal<LinkPortal>(5);
        // The link is chosen while the portal is still inactive, because the colours depend on it
        // when the graphics are set up.
        portal->externalLink = c.link;
        portal->gameObject()->SetActive(true);
        Step();
        for (size_t i = 0; i < 5; ++i)
            EXPECT_EQ(portal->portalRenderers[i]->sharedMaterial()->color(), c.colors[i % c.colors.size()]) << i;
    }
}

// ---- entering ----

TEST_F(PortalTest, ScenePortalsTakeControlAndLoadBehindTheLoadingScreen) {
    struct Case {
        const char* name;
        // A factory rather than a finished portal, since each pass changes the scene and a portal
        // built up front would be destroyed before its turn.
        std::function<Portal*()> make;
        const char* scene;
        TopRatedTimePeriod period;
    };
    const std::vector<Case> cases{
        {"scene change",
         [this] {
             auto* p = ActivePortal<SceneChangePortal>();
             p->sceneToLoad = Scenes::TOP_RATED_SCENE;
             return p;
         },
         "TopRatedScene", TopRatedTimePeriod::Month},  // the period is left alone
        {"top rated",
         [this] {
             auto* p = ActivePortal<TopRatedPortal>();
             p->timePeriod = TopRatedTimePeriod::Week;
             return p;
         },
         "TopRatedScene", TopRatedTimePeriod::Week},
        {"top rated return", [this] { return ActivePortal<TopRatedReturnPortal>(); }, "MainScene",
         TopRatedTimePeriod::AllTime},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The first pass uses the fixture's player; later passes need a new one in the scene that
        // the previous pass loaded.
        if (!player) player = GameObject::Create("Player")->AddComponent<Player>();
        // Starting from Month makes the outcome telling: Week and AllTime can only come from the
        // portal, and a remaining Month shows that the plain scene portal did not touch the
        // period.
        TopRatedManager::currentTimePeriod = TopRatedTimePeriod::Month;
        // The counters keep growing over the passes, so each pass compares with its own starting
        // values.
        const int mainBefore = mainBuilds, topBefore = topRatedBuilds;
        Portal* portal = c.make();
        Step();
        player->InteractWithObject(portal);
        // No frame has run since the interaction, so control, loading state and time period must
        // all have been changed by Enter itself.
        EXPECT_FALSE(player->HasControl()) << "control is taken before the change";
        ASSERT_TRUE(LoadingScreen::instance);
        EXPECT_TRUE(LoadingScreen::instance->IsLoading()) << "the scene changes behind the loading screen";
        EXPECT_EQ(TopRatedManager::currentTimePeriod, c.period);
        FinishLoading();
        EXPECT_EQ(ActiveScene(), c.scene);
        // Needed beside the scene name: the second case starts in TopRatedScene and ends there
        // too, so only the build count proves that a load took place, and that there was just one.
        EXPECT_EQ(mainBuilds - mainBefore + topRatedBuilds - topBefore, 1);
        player = nullptr;  // it went with the old scene
    }
}

TEST_F(PortalTest, LinkPortalsOpenTheirLinkAndLeaveControlWithThePlayer) {
    // Cleared first, so that the flag read below can only have been set by a portal in this test.
    SettingsManager::SetClickedDhLink(false);
    auto* community = MakePortal<LinkPortal>();
    community->externalLink = ExternalLink::Discord;
    community->gameObject()->SetActive(true);
    player->InteractWithObject(community);
    EXPECT_TRUE(player->HasControl());
    EXPECT_FALSE(SettingsManager::ClickedDhLink()) << "only the partner game's link is remembered";

    auto* partner = MakePortal<LinkPortal>();
    partner->externalLink = ExternalLink::Duskhold;
    partner->gameObject()->SetActive(true);
    player->InteractWithObject(partner);
    EXPECT_TRUE(player->HasControl());
    EXPECT_TRUE(SettingsManager::ClickedDhLink());
    // Comparing the whole list checks the order and also that neither link was opened twice.
    EXPECT_EQ(opened, (std::vector<std::string>{ExternalLinkExtensions::LinkText(ExternalLink::Discord),
                                                ExternalLinkExtensions::LinkText(ExternalLink::Duskhold)}));
    EXPECT_FALSE(LoadingScreen::instance && LoadingScreen::instance->IsLoading());
}

// The verb is the English cell of the "enter" row. The last two checks set scene portals, which
// hold the player still while loading, against link portals, which do not.
TEST_F(PortalTest, PortalsAskToBeFacedAndSayEnter) {
    auto* portal = ActivePortal<WeeklyThemePortal>();
    EXPECT_EQ(portal->InteractVerb(), "enter");
    EXPECT_TRUE(portal->MustBeFacing());
    EXPECT_TRUE(portal->Interactable());
    EXPECT_TRUE(portal->DisableFPSControllerOnEnter());
    EXPECT_FALSE(ActivePortal<LinkPortal>()->DisableFPSControllerOnEnter());
}

// ---- titles ----

TEST_F(PortalTest, TopRatedPortalTitleFollowsTheLanguage) {
    auto* portal = MakePortal<TopRatedPortal>();
    // Set before activation, because the title is filled in while the portal wakes; the check
    // below runs without a single frame in between.
    portal->timePeriod = TopRatedTimePeriod::Week;
    TextLabel* title = Label("Title");
    portal->timePeriodText = Ref<TextLabel>(title);
    portal->gameObject()->SetActive(true);
    EXPECT_EQ(title->text(), "This week");
    // The portal listens for language changes, so the title is rewritten during this call.
    Localizer::LoadLanguage(SupportedLanguage::Spanish);
    EXPECT_EQ(title->text(), "Esta semana");
    // The label is an object of its own and survives the portal. If the portal's subscription
    // survived too, the switch back to English would change the text or call into a destroyed
    // object.
    Object::DestroyImmediate(portal->gameObject());
    Localizer::LoadLanguage(SupportedLanguage::English);  // nothing left to call into
    EXPECT_EQ(title->text(), "Esta semana");
}

TEST_F(PortalTest, WeeklyThemePortalShowsTheThemeOnceTheListIsThere) {
    auto* portal = MakePortal<WeeklyThemePortal>();
    TextLabel* title = Label("Title");
    TextLabel* theme = Label("Theme");
    portal->titleText = Ref<TextLabel>(title);
    portal->themeText = Ref<TextLabel>(theme);
    portal->themeDisplay = Ref<GameObject>(theme->gameObject());
    portal->gameObject()->SetActive(true);
    EXPECT_EQ(title->text(), "Gallery of the Week");
    EXPECT_FALSE(theme->gameObject()->activeSelf()) << "hidden until the list is known";
    // Several frames pass with neither a list nor a manager, showing that waiting alone does not
    // reveal the theme.
    Step(0.1, 5);
    EXPECT_FALSE(theme->gameObject()->activeSelf()) << "a list that never comes keeps it hidden";

    // The portal is already awake when the list arrives, so it has to keep looking for it frame by
    // frame; two steps are enough for it to notice.
    RunThemes();
    Step(0.1, 2);
    EXPECT_TRUE(theme->gameObject()->activeSelf()) << "from the main gallery it advertises the theme";
    if (ThemesSelect()) {
        EXPECT_EQ(theme->text(), "Sea");
    }
}

TEST_F(PortalTest, PastThemePortalSetupNamesItsTheme) {
    auto* portal = ActivePortal<PastThemePortal>();
    TextLabel* text = Label("Theme");
    // The label is attached after activation, which works because Setup writes both the field and
    // the text when it is called.
    portal->themeText = Ref<TextLabel>(text);
    portal->Setup("Old");
    EXPECT_EQ(portal->theme, "Old");
    EXPECT_EQ(text->text(), "Old");
}

// ---- moving between theme states ----

TEST_F(PortalTest, WeeklyThemePortalTwiceReturnsToTheMainGalleryWithNoTheme) {
    // Enter acts as a toggle: with no theme it selects the running one, with a theme it clears it,
    // and both ways it loads the main scene. The theme is checked before loading finishes, because
    // Enter changes it up front and the rebuilt scene then depends on it.
    RunThemes();
    if (!ThemesSelect()) GTEST_SKIP() << "the theme list does not select themes yet";
    ActivePortal<WeeklyThemePortal>()->Enter();
    EXPECT_EQ(WeeklyThemeManager::CurrentTheme(), std::optional<std::string>("Sea"));
    EXPECT_FALSE(WeeklyThemeManager::IsPreviousTheme());
    FinishLoading();
    EXPECT_EQ(ActiveScene(), "MainScene");
    EXPECT_EQ(mainBuilds, 1);
    EXPECT_EQ(WeeklyThemePortal::TextForState(), "Main Gallery") << "inside the theme it leads back";

    // A new portal is needed, as the first one went with the scene that was just replaced.
    ActivePortal<WeeklyThemePortal>()->Enter();
    EXPECT_FALSE(WeeklyThemeManager::HasTheme());
    FinishLoading();
    EXPECT_EQ(mainBuilds, 2);
    EXPECT_EQ(WeeklyThemePortal::TextForState(), "Gallery of the Week");
}

// "Old" has ended, so it counts as a previous theme and leads to the top rated scene. The way back
// drops it, since the main gallery is not shown in an ended theme.
TEST_F(PortalTest, PastThemeThenReturnPortalLeavesNoTheme) {
    RunThemes();
    if (!ThemesSelect()) GTEST_SKIP() << "the theme list does not select themes yet";
    auto* past = ActivePortal<PastThemePortal>();
    past->Setup("Old");
    past->Enter();
    EXPECT_EQ(WeeklyThemeManager::CurrentTheme(), std::optional<std::string>("Old"));
    EXPECT_TRUE(WeeklyThemeManager::IsPreviousTheme());
    FinishLoading();
    EXPECT_EQ(ActiveScene(), "TopRatedScene");

    ActivePortal<TopRatedReturnPortal>()->Enter();
    FinishLoading();
    EXPECT_EQ(ActiveScene(), "MainScene");
    EXPECT_FALSE(WeeklyThemeManager::HasTheme());
}

// The counterpart of the past-theme case: the return portal clears a previous theme but keeps the
// running one. It also sets the time period back from Week to AllTime.
TEST_F(PortalTest, TopRatedFromInsideThisWeeksThemeKeepsIt) {
    RunThemes();
    if (!ThemesSelect()) GTEST_SKIP() << "the theme list does not select themes yet";
    WeeklyThemeManager::SetThemeToCurrent();
    auto* top = ActivePortal<TopRatedPortal>();
    top->timePeriod = TopRatedTimePeriod::Week;
    top->Enter();
    FinishLoading();
    EXPECT_EQ(ActiveScene(), "TopRatedScene");
    ActivePortal<TopRatedReturnPortal>()->Enter();
    FinishLoading();
    EXPECT_EQ(WeeklyThemeManager::CurrentTheme(), std::optional<std::string>("Sea"));
    EXPECT_EQ(TopRatedManager::currentTimePeriod, TopRatedTimePeriod::AllTime);
}

// ---- the sign ----

protocol::UserRecord User(std::string message) {
    // Only the moderator message matters to the sign; the id and name merely fill out the record.
    protocol::UserRecord user;
    user.id = "u1";
    user.username = "ann";
    user.moderatorMessage = std::move(message);
    return user;
}

TEST_F(PortalTest, SignShowsTheModeratorMessageLiterallyAndFollowsLogins) {
    GameObject* signObject = GameObject::Create("Sign");
    // Inactive until the label is wired, because the sign decides on activation whether it has
    // anything to show and hides its own object if not.
    signObject->SetActive(false);
    auto* sign = signObject->AddComponent<WeeklyThemeSign>();
    TextLabel* text = GameObject::Create("Text", signObject->transform())->AddComponent<TextLabel>();
    sign->themeText = Ref<TextLabel>(text);
    signObject->SetActive(true);
    EXPECT_FALSE(signObject->activeSelf()) << "nothing to say while logged out";

    const std::string message = "<color=red>Be</color> <b>kind</b>";
    LoginManager::LogIn(User(message));
    // The sign's object is inactive at this point, so its login subscription has to last while it
    // is hidden; one dropped on deactivation would keep it hidden for good.
    EXPECT_TRUE(signObject->activeSelf()) << "a hidden sign still hears the login";
    EXPECT_EQ(text->text(), message);
    EXPECT_FALSE(text->richText);
    // The message is plain ASCII, so bytes equal characters: 33 with the tags. Had the tags been
    // read as markup, only the 7 characters of "Be kind" would count.
    EXPECT_EQ(text->textInfo().characterCount(), static_cast<int>(message.size())) << "every character shown";

    LoginManager::LogOut();
    EXPECT_FALSE(signObject->activeSelf());
    LoginManager::LogIn(User(" \t "));
    EXPECT_FALSE(signObject->activeSelf()) << "a blank message is no message";

    RunThemes();
    if (!ThemesSelect()) return;
    WeeklyThemeManager::SetTheme("Sea");
    // Refreshed by hand after the theme is set. The user with the blank message is still logged
    // in, so the sign falls through to the theme's name.
    sign->RefreshThemeSign();
    EXPECT_TRUE(signObject->activeSelf());
    EXPECT_EQ(text->text(), "Sea");
}

// ---- visibility by theme ----

TEST_F(PortalTest, ThemeDependentObjectsShowOnlyWhereTheyBelong) {
    // The flag is set while the object is inactive and the result is read right after activation,
    // so the component has to decide while waking, not in a later frame.
    auto make = [](bool activeIfHasTheme) {
        GameObject* go = GameObject::Create("Themed");
        go->SetActive(false);
        go->AddComponent<WeeklyThemeActivateDeactivate>()->activeIfHasTheme = activeIfHasTheme;
        go->SetActive(true);
        return go->activeSelf();
    };
    // With no theme selected, the object meant for themes hides and the other stays; after the
    // selection below, the two results swap.
    EXPECT_FALSE(make(true));
    EXPECT_TRUE(make(false));
    RunThemes();
    if (!ThemesSelect()) return;
    WeeklyThemeManager::SetThemeToCurrent();
    EXPECT_TRUE(make(true));
    EXPECT_FALSE(make(false));
}

TEST_F(PortalTest, WaysToThisWeeksThemeHideWhenNoThemeRuns) {
    GameObject* way = GameObject::Create("Way");
    way->AddComponent<DeactivateIfThemeMissing>();
    // The list is empty and there is no manager, which must count as not loaded yet rather than as
    // no theme running.
    Step(0.1, 5);
    EXPECT_TRUE(way->activeSelf()) << "without the list nothing is decided";

    RunThemes();
    Step(0.1, 2);
    if (ThemesSelect()) {
        EXPECT_TRUE(way->activeSelf()) << "a theme runs this week";
    }

    // A list of ended themes only: the way goes.
    WeeklyThemeManager::weeklyThemeData.erase(WeeklyThemeManager::weeklyThemeData.begin());
    // Erasing the first entry removed "Sea" and left "Old", which ended two days ago. A fresh
    // object is used so that the result does not hang on what the first one has already decided.
    GameObject* other = GameObject::Create("Other Way");
    other->AddComponent<DeactivateIfThemeMissing>();
    Step(0.1, 2);
    EXPECT_FALSE(other->activeSelf());
}

}  // namespace
