// The portal doorway, laid out in the portal's local space: the threshold's centre at the
// origin, +y up, +z through the opening. The rings stand just in front of the backdrop
// (towards -z, the side the player comes from) and the title plate on the lintel's face.
#include "game/scenes/portal_builder.h"

#include <cmath>
#include <numbers>
#include <vector>

#include "engine/physics/colliders.h"
#include "engine/render/material.h"
#include "engine/render/renderer.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/text_label.h"
#include "engine/ui/ui_factory.h"
#include "engine/ui/ui_style.h"
#include "game/frame/rotator.h"
#include "game/scenes/architecture.h"
#include "game/settings/dark_mode_theme.h"
#include "game/settings/localizer.h"

namespace game {

namespace {

using namespace engine;

// Builds the portal doorways: posts, lintel and threshold around a dark backdrop, with swirling
// rings before it and text plates on or below the lintel. Every public portal builder takes the
// same path: it registers the interaction, BuildShell makes an inactive root with the shared
// parts, AddPortal attaches the portal kind and hands it those parts, Plate adds the text, and the
// root is activated last. That order matters, because the portal's creation step should find its
// fields filled. The meshes are generated here and carry their shading in vertex colours, so no
// asset files are needed for them.
constexpr int ARC_COUNT = 3;
// Share of its sector that an arc fills. With three arcs a sector is 120 degrees, so an arc covers
// 93.6 degrees and leaves a gap of 26.4.
constexpr float ARC_FRACTION = 0.78f;
constexpr int ARC_STEPS = 24;  // segments along one arc
constexpr float POST_WIDTH = 0.35f;
constexpr float DEPTH = 0.6f;
constexpr float LINTEL_HEIGHT = 0.5f;
constexpr float RING_Z = -0.04f;  // the first ring's distance in front of the backdrop
// Negative, so each smaller ring stands a little nearer the player than the one around it and no
// two lie in the same plane.
constexpr float RING_STEP_Z = -0.01f;
// At PLATE_SCALE the height comes to about 0.41, which fits the lintel's 0.5. A taller plate or a
// larger scale has to stay below LINTEL_HEIGHT.
constexpr Vector2 PLATE_SIZE{560, 92};
constexpr float PLATE_SCALE = 0.0045f;  // world units per canvas unit: 2.5 m by 0.41 m
constexpr Color BACKDROP_EDGE{0.07f, 0.07f, 0.09f, 1};
constexpr Color BACKDROP_GLOW{0.22f, 0.20f, 0.30f, 1};

// The threshold covers the lowest 0.08 of the opening, which moves the middle of the visible part
// up by 0.04. The small lift keeps the rings close to that middle.
float RingsCenterY() { return PortalLook::OPENING_HEIGHT / 2 + 0.05f; }

// Replaces the colour's own alpha instead of multiplying it, so the alpha of the constants above
// has no effect here.
Color32 Shade(Color c, float alpha) { return Color32::FromColor(Color(c.r, c.g, c.b, alpha)); }

// The opening as a fan about its centre, glowing faintly there and dark at the edges.
std::shared_ptr<Mesh> BackdropMesh() {
    const float w = PortalLook::OPENING_WIDTH / 2, h = PortalLook::OPENING_HEIGHT / 2;
    // Corners and edge midpoints in order around the rectangle. The triangle loop joins neighbours
    // in this list, so the order must stay a closed walk.
    const std::vector<Vector2> rim{{-w, -h}, {0, -h}, {w, -h}, {w, 0}, {w, h}, {0, h}, {-w, h}, {-w, 0}};
    std::vector<Vector3> positions{{0, 0, 0}};
    std::vector<Color32> colors{Shade(BACKDROP_GLOW, 1)};
    std::vector<Vector2> uvs{{0.5f, 0.5f}};
    // Positions, colours and UVs must grow together, one entry per vertex. The UV maps the
    // rectangle to 0..1: the corner {-w, -h} gives {0, 0} and {w, h} gives {1, 1}.
    for (Vector2 p : rim) {
        positions.push_back({p.x, p.y, 0});
        colors.push_back(Shade(BACKDROP_EDGE, 1));
        uvs.push_back({p.x / (2 * w) + 0.5f, p.y / (2 * h) + 0.5f});
    }
    std::vector<uint32_t> triangles;
    const uint32_t n = static_cast<uint32_t>(rim.size());
    // Vertex 0 is the centre, so rim point i is vertex 1 + i. The modulo closes the fan: with
    // eight points, i = 7 gives the triangle 0, 1, 8.
    for (uint32_t i = 0; i < n; ++i) {
        // Wound to face -z, the side the player looks from.
        triangles.insert(triangles.end(), {0, 1 + (i + 1) % n, 1 + i});
    }
    auto mesh = Mesh::Create();
    mesh->name = "Portal Backdrop";
    mesh->SetVertices(std::move(positions));
    mesh->SetUVs(std::move(uvs));
    mesh->SetColors(std::move(colors));
    mesh->SetTriangles(std::move(triangles));
    mesh->RecalculateNormals();
    mesh->RecalculateBounds();
    return mesh;
}

GameObject* Part(Transform& parent, const char* name, Vector3 localPosition) {
    GameObject* go = GameObject::Create(name, &parent);
    go->transform()->SetLocalPosition(localPosition);
    return go;
}

// Returns the renderer so that BuildShell can keep a reference to it for the portal.
MeshRenderer* AddMesh(GameObject& go, std::shared_ptr<Mesh> mesh, std::shared_ptr<Material> material) {
    go.AddComponent<MeshFilter>()->mesh = std::move(mesh);
    auto* renderer = go.AddComponent<MeshRenderer>();
    renderer->SetSharedMaterial(std::move(material));
    return renderer;
}

// A plate of world text on the lintel's face (or below it); returns the label.
TextLabel* Plate(Transform& parent, const char* name, const std::string& text, Vector3 localPosition, Color textColor) {
    Canvas* canvas = UIFactory::CreateWorldCanvas(name, PLATE_SIZE, PLATE_SCALE);
    canvas->worldRasterScale = 2;
    Transform* t = canvas->transform();
    // Parented before the placement below, so that position, rotation and scale are all relative
    // to the portal's root and the plate follows the doorway.
    t->SetParent(&parent, false);
    t->SetLocalPosition(localPosition);
    t->SetLocalRotation(Quaternion{});
    t->SetLocalScale({PLATE_SCALE, PLATE_SCALE, PLATE_SCALE});
    // The theme portals climb from the returned label to this canvas by a fixed number of parents.
    // Adding or removing a layer between them means changing those climbs too.
    Image* panel = UIFactory::CreatePanel(t, "Plate", {0.5f, 0.5f}, {0, 0}, PLATE_SIZE, UIStyle::PAPER);
    TextLabel* label = UIFactory::CreateText(panel->transform(), "Text", text, {0.5f, 0.5f}, {0, 0},
                                             PLATE_SIZE - Vector2{24, 8}, 50, TextAlignment::MiddleCenter);
    // The text box is 536 by 84 canvas units, meant for a single line, so a long title must not
    // wrap onto a second one.
    label->enableWordWrapping = false;
    // Theme names come from the server: shown as they are, never as markup.
    label->richText = false;
    label->color = textColor;
    DarkModeTheme::Follow(t);
    return label;
}

// The doorway, backdrop and rings under a new inactive root; the caller adds the kind,
// wires its fields and activates the root.
struct Shell {
    GameObject* root = nullptr;
    // Filled in the same loop as `rotators`: index i means the same ring in both lists, with the
    // largest ring first.
    std::vector<Ref<Renderer>> rings;
    std::vector<Ref<Rotator>> rotators;
    Ref<Renderer> backdrop;
};

// With a parent, the pose is local to it; without one, it is a world pose in `scene`. The root is
// returned inactive, and a caller that forgets to activate it leaves the portal unseen.
Shell BuildShell(Scene scene, const PortalPose& pose, const char* name) {
    Shell shell;
    shell.root = pose.parent ? GameObject::Create(name, pose.parent) : GameObject::Create(name, scene);
    Transform* rt = shell.root->transform();
    if (pose.parent) {
        rt->SetLocalPosition(pose.position);
        rt->SetLocalRotation(pose.rotation);
    } else {
        rt->SetPositionAndRotation(pose.position, pose.rotation);
    }
    // Wired while inactive, so the portal's creation step sees its parts.
    shell.root->SetActive(false);

    const float halfOpening = PortalLook::OPENING_WIDTH / 2;
    // Half a post's width beyond the opening's edge, so the post's inner face is flush with the
    // opening and does not narrow it.
    const float postX = halfOpening + POST_WIDTH / 2;
    const float postHeight = PortalLook::OPENING_HEIGHT + LINTEL_HEIGHT;
    ArchBlock(*rt, "Left Post", {-postX, postHeight / 2, 0}, {POST_WIDTH, postHeight, DEPTH});
    ArchBlock(*rt, "Right Post", {postX, postHeight / 2, 0}, {POST_WIDTH, postHeight, DEPTH});
    const float outerWidth = PortalLook::OPENING_WIDTH + 2 * POST_WIDTH;
    // Wider than the posts by 0.1 on each side and deeper by 0.05 at front and back, so its faces
    // there do not coincide with the posts' and flicker. TitlePosition relies on this extra depth.
    ArchBlock(*rt, "Lintel", {0, PortalLook::OPENING_HEIGHT + LINTEL_HEIGHT / 2, 0},
              {outerWidth + 0.2f, LINTEL_HEIGHT, DEPTH + 0.1f});
    // Its underside lies at y = 0, the portal's floor level, and it reaches 0.1 further out than
    // the posts at front and back.
    ArchBlock(*rt, "Threshold", {0, 0.04f, 0}, {outerWidth, 0.08f, DEPTH + 0.2f});

    // The backdrop closes the doorway: the player walks up to it, and aims at it to enter.
    GameObject* backdrop = Part(*rt, "Backdrop", {0, PortalLook::OPENING_HEIGHT / 2, 0.05f});
    auto backdropMaterial = Material::Create("Unlit/Transparent");
    backdropMaterial->name = "Portal Backdrop";
    shell.backdrop = Ref<Renderer>(AddMesh(*backdrop, BackdropMesh(), backdropMaterial));
    auto* collider = backdrop->AddComponent<BoxCollider>();
    // Gives the flat mesh some thickness to hit: the box runs from z = 0 to 0.1. The rings get no
    // collider here, so aiming through them still reaches the backdrop.
    collider->SetSize({PortalLook::OPENING_WIDTH, PortalLook::OPENING_HEIGHT, 0.1f});

    const float centerY = RingsCenterY();
    // The arc pattern repeats every 120 degrees, so the starting turns of 0, 47 and 94 degrees for
    // the first three rings are all different within one repeat.
    for (int i = 0; i < PortalLook::RING_COUNT; ++i) {
        const float outer = PortalLook::RING_OUTER_RADIUS - static_cast<float>(i) * PortalLook::RING_SPACING;
        GameObject* ring = Part(*rt, "Ring", {0, centerY, RING_Z + static_cast<float>(i) * RING_STEP_Z});
        // Each ring starts turned on its own, so the gaps never line up.
        ring->transform()->SetLocalRotation(Quaternion::Euler({0, 0, static_cast<float>(i) * 47.0f}));
        // Created inside the loop so that a ring does not share its material: changing one ring's
        // colour leaves the others as they are.
        auto material = Material::Create("Unlit/Transparent");
        material->name = "Portal Ring";
        shell.rings.emplace_back(
            AddMesh(*ring, SwirlRingMesh(outer - PortalLook::RING_WIDTH, outer, ARC_COUNT, ARC_FRACTION), material));
        auto* rotator = ring->AddComponent<Rotator>();
        rotator->mainTransform = Ref<Transform>(ring->transform());
        shell.rotators.emplace_back(rotator);
    }
    return shell;
}

// A template because it fills the fields on the concrete kind, which must offer all three under
// these names. The lists are copied, so the shell stays usable afterwards. Call it while the root
// is still inactive.
template <class Kind>
Kind* AddPortal(Shell& shell) {
    auto* portal = shell.root->AddComponent<Kind>();
    portal->portalRenderers = shell.rings;
    portal->portalRotators = shell.rotators;
    portal->bgRenderer = shell.backdrop;
    return portal;
}

// The lintel is 0.7 deep, so its front face is at z = -0.35. The plate goes to -0.36, just clear
// of it, because text in the same plane would flicker.
Vector3 TitlePosition() { return {0, PortalLook::OPENING_HEIGHT + LINTEL_HEIGHT / 2, -(DEPTH + 0.1f) / 2 - 0.01f}; }

// Below the title, hanging in front of the top of the backdrop.
Vector3 ThemePosition() { return {0, PortalLook::OPENING_HEIGHT - 0.32f, -0.12f}; }

}  // namespace

// Makes a flat ring of separate arcs around the origin in the xy plane, each a strip of quads
// between the two radii. With 3 arcs of 24 segments, that is 25 vertex pairs per arc, 150 vertices
// and 144 triangles in total. The radii are used as given, so the caller keeps the inner one
// smaller.
std::shared_ptr<Mesh> SwirlRingMesh(float innerRadius, float outerRadius, int arcs, float arcFraction) {
    std::vector<Vector3> positions;
    std::vector<Color32> colors;
    std::vector<Vector2> uvs;
    std::vector<uint32_t> triangles;
    // The angle given to one arc and its gap, in radians. The lower bound of 1 only avoids
    // dividing by zero: with no arcs the loop below does not run and the mesh stays empty.
    const float share = 2 * std::numbers::pi_v<float> / static_cast<float>(std::max(arcs, 1));
    for (int a = 0; a < arcs; ++a) {
        // Index of this arc's first vertex. Starting afresh for each arc keeps the strips apart;
        // otherwise a quad would bridge the gap between them.
        const uint32_t base = static_cast<uint32_t>(positions.size());
        // Runs to ARC_STEPS inclusive, since 24 segments need 25 cross-sections. `along` goes from
        // 0 at the tail to 1 at the head, and the alpha with it from 0.15 through 0.575 halfway to
        // 1.
        for (int s = 0; s <= ARC_STEPS; ++s) {
            const float along = static_cast<float>(s) / ARC_STEPS;
            const float angle = share * (static_cast<float>(a) + arcFraction * along);
            const Vector3 dir{std::cos(angle), std::sin(angle), 0};
            // The tail fades out; the head is full colour.
            const Color32 shade = Shade(Color::White(), 0.15f + 0.85f * along);
            positions.push_back(dir * innerRadius);
            positions.push_back(dir * outerRadius);
            colors.insert(colors.end(), {shade, shade});
            uvs.insert(uvs.end(), {Vector2{along, 0}, Vector2{along, 1}});
            // The first cross-section has no earlier one to join, so triangles begin with the
            // second.
            if (s == 0) continue;
            // Each cross-section adds an inner and then an outer vertex, so the previous pair
            // starts at 2 * (s - 1). In the second arc base is 50, and s = 1 joins vertices 50 to
            // 53.
            const uint32_t i0 = base + static_cast<uint32_t>(2 * (s - 1));
            triangles.insert(triangles.end(), {i0, i0 + 1, i0 + 2, i0 + 1, i0 + 3, i0 + 2});
        }
    }
    auto mesh = Mesh::Create();
    mesh->name = "Swirl Ring";
    mesh->SetVertices(std::move(positions));
    mesh->SetUVs(std::move(uvs));
    mesh->SetColors(std::move(colors));
    mesh->SetTriangles(std::move(triangles));
    mesh->RecalculateNormals();
    mesh->RecalculateBounds();
    return mesh;
}

SceneChangePortal* BuildSceneChangePortal(Scene scene, const PortalPose& pose, Scenes sceneToLoad) {
    // Runs again for every portal built, in each of these builders, so registering has to tolerate
    // repeats.
    Portal::RegisterInteraction();
    Shell shell = BuildShell(scene, pose, "Scene Change Portal");
    auto* portal = AddPortal<SceneChangePortal>(shell);
    portal->sceneToLoad = sceneToLoad;
    // Any scene other than the top-rated one is titled as the main gallery, so a new destination
    // needs its own case here.
    const char* key = sceneToLoad == Scenes::TOP_RATED_SCENE ? "top_rated" : "main_gallery";
    Plate(*shell.root->transform(), "Title", Localizer::GetText(key), TitlePosition(), UIStyle::INK);
    shell.root->SetActive(true);
    return portal;
}

TopRatedPortal* BuildTopRatedPortal(Scene scene, const PortalPose& pose, TopRatedTimePeriod timePeriod) {
    Portal::RegisterInteraction();
    Shell shell = BuildShell(scene, pose, "Top Rated Portal");
    auto* portal = AddPortal<TopRatedPortal>(shell);
    portal->timePeriod = timePeriod;
    // The plate starts empty and the portal receives its label together with the time period, both
    // before activation.
    portal->timePeriodText =
        Ref<TextLabel>(Plate(*shell.root->transform(), "Title", "", TitlePosition(), UIStyle::INK));
    shell.root->SetActive(true);
    return portal;
}

TopRatedReturnPortal* BuildTopRatedReturnPortal(Scene scene, const PortalPose& pose) {
    Portal::RegisterInteraction();
    Shell shell = BuildShell(scene, pose, "Top Rated Return Portal");
    auto* portal = AddPortal<TopRatedReturnPortal>(shell);
    Plate(*shell.root->transform(), "Title", Localizer::GetText("main_gallery"), TitlePosition(), UIStyle::INK);
    shell.root->SetActive(true);
    return portal;
}

// Has two plates, a title on the lintel and the theme hanging below it. Both start empty, and the
// portal gets their labels to fill.
WeeklyThemePortal* BuildWeeklyThemePortal(Scene scene, const PortalPose& pose) {
    Portal::RegisterInteraction();
    Shell shell = BuildShell(scene, pose, "Weekly Theme Portal");
    auto* portal = AddPortal<WeeklyThemePortal>(shell);
    Transform& rt = *shell.root->transform();
    portal->titleText = Ref<TextLabel>(Plate(rt, "Title", "", TitlePosition(), UIStyle::INK));
    TextLabel* theme = Plate(rt, "Theme", "", ThemePosition(), UIStyle::ACCENT_DARK);
    portal->themeText = Ref<TextLabel>(theme);
    // The plate's canvas: label -> panel body -> panel -> canvas.
    portal->themeDisplay = Ref<GameObject>(theme->transform()->parent()->parent()->parent()->gameObject());
    shell.root->SetActive(true);
    return portal;
}

PastThemePortal* BuildPastThemePortal(Scene scene, const PortalPose& pose, const std::string& theme) {
    Portal::RegisterInteraction();
    Shell shell = BuildShell(scene, pose, "Past Theme Portal");
    auto* portal = AddPortal<PastThemePortal>(shell);
    TextLabel* label = Plate(*shell.root->transform(), "Theme", "", TitlePosition(), UIStyle::INK);
    portal->themeText = Ref<TextLabel>(label);
    // Three parents up from the label is the plate's canvas, as in the weekly portal, so the
    // portal holds the whole plate and not just its text.
    portal->themeDisplay = Ref<GameObject>(label->transform()->parent()->parent()->parent()->gameObject());
    shell.root->SetActive(true);
    // Called after activation, unlike the field wiring above, so the theme is applied to a portal
    // whose parts are already in place and whose root is active.
    portal->Setup(theme);
    return portal;
}

LinkPortal* BuildLinkPortal(Scene scene, const PortalPose& pose, ExternalLink externalLink) {
    Portal::RegisterInteraction();
    Shell shell = BuildShell(scene, pose, "Link Portal");
    auto* portal = AddPortal<LinkPortal>(shell);
    portal->externalLink = externalLink;
    // One link is tested by name and any other value falls through to the second title, so a new
    // link needs its own case.
    const char* key = externalLink == ExternalLink::Duskhold ? "play_partner_game" : "join_discord";
    Plate(*shell.root->transform(), "Title", Localizer::GetText(key), TitlePosition(), UIStyle::INK);
    shell.root->SetActive(true);
    return portal;
}

}  // namespace game
