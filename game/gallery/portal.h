// Portals: the doors between galleries. Using one changes the selected weekly theme, the
// top-rated period or the scene (always through the loading screen), or opens an outside
// link. Every portal shows swirling rings in front of a backdrop; on its first frame each
// ring gets a colour and a draw order (the innermost ring last, over the ones behind it)
// and a spin that alternates direction ring by ring.
// The player uses a portal through the "portal" interaction (RegisterInteraction), which
// takes the player's control away first unless the kind keeps it (the link portal).
// Main thread only. Depends on the player, the loading screen, the theme and top-rated
// state, the localiser, the settings store and the engine's renderers and UI text.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/game_object.h"
#include "engine/core/reset_on_copy.h"
#include "engine/core/routine.h"
#include "engine/math/color.h"
#include "engine/render/renderer.h"
#include "engine/ui/text_label.h"
#include "game/frame/external_link.h"
#include "game/frame/rotator.h"
#include "game/frame/scenes.h"
#include "game/gallery/top_rated_manager.h"
#include "game/player/interactable_object.h"

namespace game {

class Portal : public InteractableObject {
public:
    // The last ring draws at this queue; rings in front count down from it.
    static constexpr int TOP_RING_QUEUE = 2999;
    // Ring spin, whole degrees per second, drawn from [MIN, MAX].
    static constexpr int MIN_SPIN = 15, MAX_SPIN = 29;

    std::vector<engine::Ref<engine::Renderer>> portalRenderers;  // the rings
    std::vector<engine::Ref<Rotator>> portalRotators;            // one per ring, same order
    engine::Ref<engine::Renderer> bgRenderer;                    // the backdrop

    void Start() override { SetupPortalGraphics(); }

    std::string InteractVerb() const override;
    bool Interactable() const override { return true; }
    bool MustBeFacing() const override { return true; }
    // Whether the player gives up control before Enter.
    virtual bool DisableFPSControllerOnEnter() const { return true; }
    virtual void Enter() = 0;
    // The colour of the next ring: a random brush colour of the player.
    virtual engine::Color GetNextColor();

    // Colours, draw orders and spins of the rings, and the backdrop's draw order.
    void SetupPortalGraphics();

    // The player's portal step, under the name "portal" (replaces an earlier one).
    static void RegisterInteraction();

    void RemapRefs(const engine::RefRemap& remap) override;
};

class SceneChangePortal : public engine::Clonable<SceneChangePortal, Portal> {
public:
    Scenes sceneToLoad = Scenes::MAIN_SCENE;
    void Enter() override;
};

class TopRatedPortal : public engine::Clonable<TopRatedPortal, Portal> {
public:
    TopRatedTimePeriod timePeriod = TopRatedTimePeriod::AllTime;
    engine::Ref<engine::TextLabel> timePeriodText;

    void Awake() override;
    void OnDestroy() override;
    void Enter() override;
    // Writes the localised title of the period into timePeriodText.
    void RefreshText();
    void RemapRefs(const engine::RefRemap& remap) override;

private:
    struct Runtime {
        engine::Event<>::Id languageHandler = 0;
    };
    engine::ResetOnCopy<Runtime> runtime;
};

class TopRatedReturnPortal : public engine::Clonable<TopRatedReturnPortal, Portal> {
public:
    void Enter() override;
};

class WeeklyThemePortal : public engine::Clonable<WeeklyThemePortal, Portal> {
public:
    engine::Ref<engine::TextLabel> titleText;
    engine::Ref<engine::GameObject> themeDisplay;
    engine::Ref<engine::TextLabel> themeText;

    void Awake() override;
    void Start() override;
    void Enter() override;
    // "main_gallery" inside a theme (the portal leads back), else "gallery_of_the_week".
    static std::string TextForState();
    void RemapRefs(const engine::RefRemap& remap) override;

private:
    engine::Routine ShowThemeWhenKnown();
};

class PastThemePortal : public engine::Clonable<PastThemePortal, Portal> {
public:
    engine::Ref<engine::GameObject> themeDisplay;
    engine::Ref<engine::TextLabel> themeText;
    std::string theme;

    // Leads to the top-rated paintings of `pastTheme` and shows its name.
    void Setup(const std::string& pastTheme);
    void Enter() override;
    void RemapRefs(const engine::RefRemap& remap) override;
};

class LinkPortal : public engine::Clonable<LinkPortal, Portal> {
public:
    ExternalLink externalLink = ExternalLink::Discord;
    std::vector<engine::Color> portalColors;  // the link's colours, taken on creation
    int colorIndex = 0;

    // How an address is opened; the system browser unless replaced (tests record it).
    static inline std::function<bool(const std::string& url)> openLink;

    void Awake() override;
    bool DisableFPSControllerOnEnter() const override { return false; }
    void Enter() override;
    // The link's colours in order, wrapping around.
    engine::Color GetNextColor() override;
};

}  // namespace game
