// The character: bubble lines split once on creation, the bubble made on first need,
// and an endless frame loop that starts at a random phase each time it is enabled.
#include "game/dialogue/npc.h"

#include <algorithm>
#include <cctype>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/resources.h"
#include "engine/core/time.h"
#include "game/dialogue/speech_bubble.h"
#include "game/frame/halloween_activate_deactivate.h"
#include "game/settings/localizer.h"

namespace game {

using namespace engine;

namespace {

// An empty string counts as blank, because all_of holds for an empty range. The cast to unsigned
// char is needed since isspace is undefined for negative values, which bytes of non-English text
// can have.
bool IsBlank(std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; });
}

}  // namespace

// Scans once, cutting at the first separator found at each position. "a\n\nb" gives "a" and "b"; a
// third newline stays at the head of the next piece, so "a\n\n\nb" gives "a" and "\nb". The result
// is never empty: text without a separator, even empty text, comes back as one piece.
std::vector<std::string> NPC::SplitBubbleLines(std::string_view text) {
    std::vector<std::string> pieces;
    size_t start = 0, i = 0;
    while (i < text.size()) {
        size_t matched = 0;
        for (std::string_view sep : DOUBLE_NEW_LINE)
            if (text.substr(i, sep.size()) == sep) {
                matched = sep.size();
                break;
            }
        if (matched == 0) {
            ++i;
            continue;
        }
        pieces.emplace_back(text.substr(start, i - start));
        i += matched;
        start = i;
    }
    pieces.emplace_back(text.substr(start));
    return pieces;
}

// The front shows when the figure's forward and the player's gaze point the same way: (0,0,1) with
// (0,0,1) gives 1. A gaze at exactly a right angle gives 0 and counts as the back.
bool NPC::IsFacingFront(Vector3 forward, Vector3 playerFaceDirection) {
    return Vector3::Dot(forward, playerFaceDirection) > 0;
}

void NPC::RemapRefs(const RefRemap& remap) {
    InteractableObject::RemapRefs(remap);
    remap(mainRenderer);
    remap.Owned(speechBubble);
}

void NPC::Awake() {
    InteractableObject::Awake();
    speechBubbleTexts = SplitBubbleLines(speechBubbleText);
}

// The earlier loop is stopped first, so two loops never write sprites to the same renderer.
void NPC::OnEnable() {
    StopRoutine(runtime.animateRoutine);
    runtime.animateRoutine = StartRoutine(Co_Animate());
}

void NPC::OnDisable() { StopRoutine(runtime.animateRoutine); }

std::string NPC::InteractVerb() const { return Localizer::GetText("talk"); }

bool NPC::Interactable() const { return !IsBlank(dialogueStartNode); }

// Each call draws afresh, so even coming near can hide the bubble when no line is drawn.
void NPC::OnNearChanged(bool near, Vector3 playerFaceDirection) {
    isNear = near;
    bool facingFront = true;
    if (biDirectional && t) facingFront = IsFacingFront(t->forward(), playerFaceDirection);
    std::optional<std::string> line = GetSpeechBubbleText(near);
    if (!line) {
        SetSpeechBubbleActive(false, facingFront);
        return;
    }
    // The bubble must be activated before its text is set, because the first activation is what
    // creates it. That can fail, hence the check on the next line.
    SetSpeechBubbleActive(true, facingFront);
    if (SpeechBubble* bubble = speechBubble.Get()) bubble->SetText(*line);
}

std::optional<std::string> NPC::GetSpeechBubbleText(bool near) const {
    if (!near || speechBubbleTexts.empty()) return std::nullopt;
    if (!(Random::value() < chanceOfSpeechBubbleText)) return std::nullopt;
    // Blank entries take part in the draw and so lower the chance of a line: with one blank among
    // three, a third of the successful draws still show nothing.
    const int pick = Random::Range(0, static_cast<int>(speechBubbleTexts.size()));
    const std::string& entry = speechBubbleTexts[static_cast<size_t>(pick)];
    if (IsBlank(entry)) return std::nullopt;
    return entry;
}

void NPC::SetSpeechBubbleActive(bool active, bool facingFront) {
    if (!active) {
        if (SpeechBubble* bubble = speechBubble.Get()) bubble->Fade(false, facingFront);
        return;
    }
    // Hiding returned above, so a character that never speaks never gets a bubble. If creation
    // fails, the reference stays unset and the next showing tries, and logs, again.
    if (!speechBubble) {
        GameObject* original = Resources::LoadTemplate(SPEECH_BUBBLE_TEMPLATE);
        SpeechBubble* made = nullptr;
        if (original) {
            GameObject* go = Object::Instantiate(*original, transform(), false);
            go->transform()->SetLocalPosition({0, 0, 0});
            go->SetActive(true);
            made = go->GetComponent<SpeechBubble>();
        }
        if (!made) {
            Log::Error(std::string("NPC: no speech bubble template \"") + SPEECH_BUBBLE_TEMPLATE + "\"");
            return;
        }
        speechBubble = Ref<SpeechBubble>(made);
        // Through the layout's own position, so that resizing the bubble keeps it there.
        if (RectTransform* bg = made->backgroundT.Get()) {
            // An adjustment of (5, -3, 0) gives (25, 12, 0). The anchored position carries only x
            // and y, so z is written afterwards, keeping the x and y the layout has just set.
            const Vector3 p = BG_STANDARD_POS + speechBubblePosAdjust;
            bg->SetAnchoredPosition({p.x, p.y});
            bg->transform()->SetLocalPosition({bg->transform()->localPosition().x, bg->transform()->localPosition().y, p.z});
        }
    }
    speechBubble->Fade(true, facingFront);
}

bool NPC::HasHalloweenSprites() const {
    return HalloweenActivateDeactivate::IsSpoopyTime() && !halloweenSprites.empty();
}

Routine NPC::Co_Animate() {
    for (int i = 0; i < 3; ++i) co_await NextFrame{};
    if (frameRate <= 0) co_return;  // a still figure keeps the frame it was given
    const float secondsPerFrame = 1.0f / frameRate;
    co_await WaitSeconds{Random::Range(0.0f, secondsPerFrame)};
    // Chosen once per enabling, as a copy: a change of season or of the sprite lists shows only
    // after the character is enabled again.
    const std::vector<std::shared_ptr<Sprite>> frames = HasHalloweenSprites() ? halloweenSprites : sprites;
    if (frames.empty()) co_return;
    size_t i = 0;
    while (true) {
        if (SpriteRenderer* r = mainRenderer.Get()) r->sprite = frames[i];
        // Time beyond the frame's length is dropped and no sprite is skipped. At 8 sprites a
        // second on a 60 Hz display, 0.125 s takes 8 display frames, about 0.133 s.
        float shown = 0;
        while (shown < secondsPerFrame) {
            co_await NextFrame{};
            shown += Time::unscaledDeltaTime();
        }
        i = (i + 1) % frames.size();
    }
}

}  // namespace game
