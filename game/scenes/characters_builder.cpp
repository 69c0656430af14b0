// The cast's places are worked out from the hall's anchors, a step into the room from
// what each stands beside, turned to face the middle of the hall where players come from.
#include "game/scenes/characters_builder.h"

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/resources.h"
#include "engine/physics/colliders.h"
#include "engine/render/sprite_renderer.h"
#include "game/dialogue/ghost_spawner.h"
#include "game/dialogue/guard_spawner.h"
#include "game/dialogue/speech_bubble.h"
#include "game/dialogue/weekly_theme_npc.h"
#include "game/settings/localizer.h"

namespace game {

namespace {

using namespace engine;

// Rebuilds a character's bubble lines from their keys whenever the language changes.
class BubbleLinesLocalizer : public Clonable<BubbleLinesLocalizer> {
public:
    // Checked through Get() on each refresh, so a language change after the character has gone
    // does nothing.
    Ref<NPC> npc;
    std::vector<std::string> keys;

    // Puts a blank line between entries and none at the ends: two keys give "first\n\nsecond", and
    // no keys give an empty string. Refresh passes the result to NPC::SplitBubbleLines, so this
    // separator and that split have to agree.
    static std::string Joined(const std::vector<std::string>& keys) {
        std::string out;
        for (size_t i = 0; i < keys.size(); ++i) out += (i ? "\n\n" : "") + Localizer::GetText(keys[i]);
        return out;
    }
    // Subscribes under the object's id. The first text does not come from here; BuildCharacter
    // fills it in.
    void Awake() override {
        Localizer::LanguageChangedEvent.Add(GetObjectId(), [this] { Refresh(); });
    }
    // Both fields need replacing: the lines are split from the joined text, so changing that text
    // alone would leave the old language in the list.
    void Refresh() {
        if (NPC* n = npc.Get()) {
            n->speechBubbleText = Joined(keys);
            n->speechBubbleTexts = NPC::SplitBubbleLines(n->speechBubbleText);
        }
    }
    // In a copied character the reference must lead to the copy's own NPC. Without this, a copy's
    // language change would rewrite the lines of the character it was made from.
    void RemapRefs(const RefRemap& remap) override {
        Component::RemapRefs(remap);
        remap(npc);
    }
};

// How tall a figure stands in its picture (the top of its head), for the bubble and the
// collider; pictures are CharacterSketches::PICTURE_SIZE square.
float FigureTop(CharacterLook look) {
    // Values are fractions of the picture and have to follow the drawings. Multiplied by the
    // picture size of 2.1, the default 0.9 becomes 1.89 units and the pigeon's 0.3 becomes 0.63.
    switch (look) {
        case CharacterLook::Pigeon: return 0.3f;
        case CharacterLook::SleepyVisitor: return 0.62f;
        case CharacterLook::SheetGhost:
        case CharacterLook::WispGhost: return 0.72f;
        case CharacterLook::TopHatGhost: return 0.82f;
        case CharacterLook::Collector: return 0.96f;
        default: return 0.9f;
    }
}

float FigureWidth(CharacterLook look) { return look == CharacterLook::Pigeon ? 0.3f : 0.38f; }

Vector3 Flat(Vector3 v) { return Vector3{v.x, 0, v.z}; }

// Degrees around the vertical axis, with 0 along +Z and 90 along +X. Height differences are
// dropped, and two points on the same spot give 0.
float YawTowards(Vector3 from, Vector3 to) {
    const Vector3 d = Flat(to - from);
    return std::atan2(d.x, d.z) * 57.29578f;
}

CastMember Member(CharacterLook look, const char* name, const char* node, std::vector<std::string> bubbles,
                  float pitch, bool weekly = false) {
    CastMember m;
    m.look = look;
    m.nameKey = name;
    m.startNode = node;
    m.bubbleKeys = std::move(bubbles);
    m.pitchCenter = pitch;
    m.weeklyTheme = weekly;
    return m;
}

// These are indices into EntranceCast(), so the order here must match the order of the list there.
enum Cast { GUIDE, HERALD, RESTORER, COLLECTOR, CRITIC, DOORKEEPER, PIGEON, SLEEPY };

// A point on the floor `out` metres into the room from `anchor` and `side` metres to its
// right (as seen from the room).
Vector3 Beside(const Transform& anchor, float out, float side) {
    // The anchor's tilt is removed before normalizing, so `out` stays a true distance along the
    // floor. An anchor facing +Z has its `right` at -X, the right hand of someone in the room
    // looking back at it.
    const Vector3 f = Flat(anchor.forward()).Normalized();
    const Vector3 right{-f.z, 0, f.x};
    Vector3 p = anchor.position() + f * out + right * side;
    p.y = 0;
    return p;
}

}  // namespace

const std::vector<CastMember>& EntranceCast() {
    // Built on the first call and shared afterwards. It holds text keys rather than texts, so it
    // stays valid when the language changes.
    static const std::vector<CastMember> cast{
        Member(CharacterLook::Guide, "npc_guide", "Guide", {"npc_guide_bubble_1", "npc_guide_bubble_2"}, 1.1f),
        Member(CharacterLook::ThemeHerald, "npc_theme_herald", "ThemeHerald",
               {"npc_theme_herald_bubble_1", "npc_theme_herald_bubble_2"}, 1.25f, true),
        Member(CharacterLook::Restorer, "npc_restorer", "Restorer", {"npc_restorer_bubble_1", "npc_restorer_bubble_2"},
               1.15f),
        Member(CharacterLook::Collector, "npc_collector", "Collector",
               {"npc_collector_bubble_1", "npc_collector_bubble_2"}, 0.75f),
        Member(CharacterLook::Critic, "npc_critic", "Critic", {"npc_critic_bubble_1", "npc_critic_bubble_2"}, 0.85f),
        Member(CharacterLook::Doorkeeper, "npc_doorkeeper", "Doorkeeper",
               {"npc_doorkeeper_bubble_1", "npc_doorkeeper_bubble_2"}, 0.95f),
        Member(CharacterLook::Pigeon, "npc_pigeon", "", {"npc_pigeon_bubble_1", "npc_pigeon_bubble_2"}, 1.6f),
        Member(CharacterLook::SleepyVisitor, "npc_sleepy", "", {"npc_sleepy_bubble_1", "npc_sleepy_bubble_2"}, 0.8f),
    };
    return cast;
}

// Position and yaw are relative to `parent`; callers holding world values convert them first. The
// character is assembled while inactive and switched on at the end, with its sprites, texts and
// collider in place.
NPC* BuildCharacter(Transform* parent, const CastMember& member, Vector3 position, float yawDegrees) {
    if (!Resources::Has(NPC::SPEECH_BUBBLE_TEMPLATE)) SpeechBubble::RegisterTemplate();
    GameObject* go = GameObject::Create("Character " + member.nameKey, parent);
    go->SetActive(false);  // the character splits its lines and starts its loop once whole
    go->transform()->SetLocalPosition(position);
    go->transform()->SetLocalRotation(Quaternion::Euler(0, yawDegrees, 0));
    // The weekly character differs just in its component type. Everything after this works through
    // the NPC base.
    NPC* npc = member.weeklyTheme ? go->AddComponent<WeeklyThemeNPC>() : go->AddComponent<NPC>();

    GameObject* figure = GameObject::Create("Figure", go->transform());
    auto* renderer = figure->AddComponent<SpriteRenderer>();
    npc->mainRenderer = Ref<SpriteRenderer>(renderer);
    npc->sprites = CharacterSketches::Frames(member.look);
    npc->halloweenSprites = CharacterSketches::HalloweenFrames(member.look);
    // Shows a picture at once, before the animation has taken its first step.
    if (!npc->sprites.empty()) renderer->sprite = npc->sprites[0];
    npc->frameRate = CharacterSketches::FRAME_RATE;
    // Flat figures can be met from either side; the bubble turns to read correctly.
    npc->biDirectional = true;
    npc->dialogueStartNode = member.startNode;
    npc->pitchCenter = member.pitchCenter;
    npc->displayNameKey = member.nameKey;
    npc->speechBubbleText = BubbleLinesLocalizer::Joined(member.bubbleKeys);

    const float top = FigureTop(member.look) * CharacterSketches::PICTURE_SIZE;
    // The figure's height is converted to canvas units and taken relative to the bubble's standard
    // position, with 12 units to spare above the head.
    npc->speechBubblePosAdjust = {0, top / SpeechBubble::WORLD_UNITS_PER_CANVAS_UNIT - NPC::BG_STANDARD_POS.y + 12, 0};
    auto* collider = go->AddComponent<BoxCollider>();
    collider->SetSize({FigureWidth(member.look) * CharacterSketches::PICTURE_SIZE, top, 0.3f});
    // The box is centred at half its height so that its bottom rests at the feet: a height of 1.89
    // puts the centre at 0.945.
    collider->SetCenter({0, top / 2, 0});

    auto* lines = go->AddComponent<BubbleLinesLocalizer>();
    lines->npc = Ref<NPC>(npc);
    lines->keys = member.bubbleKeys;
    go->SetActive(true);
    return npc;
}

// A character whose anchor is missing is left out, so `cast` may be shorter than EntranceCast()
// and its positions don't have to match the Cast values.
PlacedCharacters BuildCharacters(Scene scene, const EntranceArea& hall) {
    PlacedCharacters placed;
    if (!hall.root) return placed;
    Transform* root = hall.root;
    const std::vector<CastMember>& cast = EntranceCast();
    const Vector3 middle = hall.root->position();
    auto place = [&](Cast who, Vector3 at, std::optional<float> yaw = std::nullopt) {
        // Facing the middle of the hall: its front is seen by someone coming from there.
        const float y = yaw ? *yaw : YawTowards(middle, at);
        // The spots are worked out in world space, but the characters are children of the hall, so
        // place converts them and then sets them on the hall's own floor.
        Vector3 local = root->InverseTransformPoint(at);
        local.y = 0;
        // The hall's turn is subtracted because the yaw is local: a world yaw of 120 in a hall
        // turned by 90 becomes 30. The default yaw points away from the middle, since a figure's
        // front is seen by someone looking along its forward direction.
        placed.cast.push_back(BuildCharacter(root, cast[who], local, y - root->eulerAngles().y));
    };
    // Far enough from the wall that talking to the guide from its far side still leaves the
    // camera room in front of the wall.
    if (hall.easelStation) place(GUIDE, Beside(*hall.easelStation, 1.0f, -1.6f));
    if (hall.weeklyThemePortal) place(HERALD, Beside(*hall.weeklyThemePortal, 1.4f, 2.4f));
    if (!hall.fixedCanvasMounts.empty()) place(RESTORER, Beside(*hall.fixedCanvasMounts.front(), 1.4f, 1.3f));
    // Picks the mount at half the count, rounding down: index 2 of five, index 0 of one. The check
    // for an empty list keeps that index valid.
    if (!hall.hallOfFamePreviewMounts.empty())
        place(COLLECTOR, Beside(*hall.hallOfFamePreviewMounts[hall.hallOfFamePreviewMounts.size() / 2], 1.8f, 0.9f));
    // From here on the spots are fixed in the hall's space, so they move and turn with it and need
    // no anchor.
    place(CRITIC, root->TransformPoint({4.7f, 0, -3.7f}));
    place(DOORKEEPER, root->TransformPoint({2.7f, 0, -8.6f}));
    place(PIGEON, root->TransformPoint({-4.2f, 0, 2.6f}), 120.0f);
    // Adding the hall's yaw cancels the subtraction in place, leaving 180 degrees in the hall's
    // own space, so the sleeper stays lined up with the furniture however the hall is turned.
    place(SLEEPY, root->TransformPoint({-5.6f, 0, -4.62f}), 180.0f + root->eulerAngles().y);

    // The looks the gallery rooms' spots are filled with.
    GameObject* templates = GameObject::Create("Character Templates", scene);
    // Switched off before the looks are built beneath it, as they are patterns for the two
    // spawners and not characters standing in the scene.
    templates->SetActive(false);
    placed.templates = templates;
    auto look = [&](CharacterLook l, const char* node, const char* bubble, float pitch, float lift) {
        CastMember m = Member(l, l == CharacterLook::Guard || l == CharacterLook::GuardCaptain ? "npc_guard" : "npc_ghost",
                              node, {bubble}, pitch);
        return Ref<NPC>(BuildCharacter(templates->transform(), m, {0, lift, 0}, 0));
    };
    // Ghost spots hang a metre up; the ghosts' own hems already float.
    auto* ghosts = GameObject::Create("Ghost Spawner", scene)->AddComponent<GhostSpawner>();
    // With a spot one metre up, a lift of -0.9 puts the picture's lower edge 0.1 above the floor.
    // The sheet's hem is drawn about a quarter of the way up the 2.1 unit picture, so it hovers
    // around 0.6.
    ghosts->ghostTemplates = {look(CharacterLook::SheetGhost, "Ghost", "npc_ghost_bubble_1", 0.65f, -0.9f),
                              look(CharacterLook::WispGhost, "Ghost", "npc_ghost_bubble_2", 0.7f, -0.8f),
                              look(CharacterLook::TopHatGhost, "Ghost", "npc_ghost_bubble_1", 0.6f, -0.9f)};
    auto* guards = GameObject::Create("Guard Spawner", scene)->AddComponent<GuardSpawner>();
    guards->guardTemplates = {look(CharacterLook::Guard, "Guard", "npc_guard_bubble_1", 0.85f, 0),
                              look(CharacterLook::GuardCaptain, "Guard", "npc_guard_bubble_2", 0.7f, 0)};
    return placed;
}

// Places two characters relative to where the player starts, so they are in view on arrival
// wherever the hall puts that point. Without a root or a start, the list is empty.
std::vector<NPC*> BuildTopRatedCharacters(Scene scene, const TopRatedArchitecture& hall) {
    (void)scene;
    std::vector<NPC*> out;
    if (!hall.root || !hall.playerStart) return out;
    Transform* root = hall.root;
    const Vector3 start = hall.playerStart->position();
    const Vector3 ahead = Flat(hall.playerStart->forward()).Normalized();
    // For a start facing +Z this is -X, so the collector stands 4.5 ahead and at -2.2 in X, and
    // the guard 6.5 ahead and at +2.6.
    const Vector3 right{-ahead.z, 0, ahead.x};
    auto place = [&](const CastMember& m, Vector3 at) {
        Vector3 local = root->InverseTransformPoint(at);
        local.y = 0;
        // The yaw points away from the start, which shows the figure's front to a player standing
        // there.
        out.push_back(BuildCharacter(root, m, local, YawTowards(start, at) - root->eulerAngles().y));
    };
    place(EntranceCast()[COLLECTOR], start + ahead * 4.5f + right * 2.2f);
    // This captain has both bubble lines, unlike the guard templates, which carry one each.
    CastMember guard = Member(CharacterLook::GuardCaptain, "npc_guard", "Guard", {"npc_guard_bubble_1", "npc_guard_bubble_2"},
                              0.7f);
    place(guard, start + ahead * 6.5f - right * 2.6f);
    return out;
}

}  // namespace game
