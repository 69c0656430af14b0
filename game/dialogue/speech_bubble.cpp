// The bubble grows from its lower-left corner, where its tail points down at the speaker.
#include "game/dialogue/speech_bubble.h"

#include <cmath>
#include <numbers>

#include "engine/core/game_object.h"
#include "engine/core/resources.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/ui_factory.h"
#include "engine/ui/ui_style.h"
#include "game/frame/anim_routines.h"

namespace game {

using namespace engine;

// The full scale must be saved before it is zeroed, as it is the size that fading in grows
// towards.
void SpeechBubble::Awake() {
    if (RectTransform* bg = backgroundT.Get()) {
        initialScale = bg->transform()->localScale();
        bg->transform()->SetLocalScale({0, 0, 0});
    }
}

// The label has to hold the new text before it is measured. The padding added here equals the
// inset the template gives the text, which leaves the label exactly its preferred size.
void SpeechBubble::SetText(const std::string& text) {
    TextLabel* label = speechText.Get();
    if (!label) return;
    label->SetText(text);
    if (RectTransform* bg = backgroundT.Get())
        bg->SetSizeDelta({label->preferredWidth() + TEXT_PADDING, label->preferredHeight() + TEXT_PADDING});
}

// Scales the background between nothing and its saved size. Fading in wakes the object first;
// fading out puts it to sleep only when the shrinking is done.
void SpeechBubble::Fade(bool fadeIn, bool facingFront) {
    RectTransform* bg = backgroundT.Get();
    if (!bg) return;
    // Nothing to shrink when the bubble is already hidden.
    if (!fadeIn && !gameObject()->activeInHierarchy()) return;
    // Turned only when fading in, so a shrinking bubble does not flip. The half turn about the
    // vertical axis keeps the text readable from behind the figure.
    if (fadeIn && containerT)
        containerT->transform()->SetLocalEulerAngles({0, facingFront ? 0.0f : 180.0f, 0});
    gameObject()->SetActive(true);
    // Activating this object is not enough when a parent is inactive, and a routine needs an
    // active host.
    if (!isActiveAndEnabled()) return;  // a hidden speaker shows nothing
    // A fade-out still running would compete for the scale and, at its end, hide a bubble that has
    // just been shown again.
    AnimRoutines::EnsureRoutineStopped(*this, runtime.fadeRoutine);
    // Starting from the current scale lets an interrupted fade turn round without a jump.
    const Vector3 from = bg->transform()->localScale();
    const Vector3 to = fadeIn ? initialScale : Vector3{0, 0, 0};
    Ref<RectTransform> target(bg);
    runtime.fadeRoutine = AnimRoutines::CreateWorldAnimRoutine(
        *this, FADE_TIME,
        [target, from, to](float p) {
            RectTransform* r = target.Get();
            if (!r) return;
            const float c = std::clamp(p, 0.0f, 1.0f);
            // Cosine easing, slow at both ends: a quarter of the time gives about 0.15 of the way,
            // half gives 0.5.
            const float e = (1 - std::cos(std::numbers::pi_v<float> * c)) / 2;
            r->transform()->SetLocalScale(from + (to - from) * e);
        },
        [this, fadeIn] {
            if (!fadeIn) gameObject()->SetActive(false);
        });
}

void SpeechBubble::RegisterTemplate() {
    Resources::RegisterTemplate("SpeechBubble", [] {
        GameObject* root = GameObject::Create("SpeechBubble");
        auto* bubble = root->AddComponent<SpeechBubble>();
        Canvas* canvas = UIFactory::CreateWorldCanvas("Bubble Canvas", {600, 400}, WORLD_UNITS_PER_CANVAS_UNIT);
        canvas->worldRasterScale = 2;
        Transform* ct = canvas->transform();
        ct->SetParent(root->transform(), false);
        ct->SetLocalPosition({});
        ct->SetLocalRotation(Quaternion{});
        ct->SetLocalScale({WORLD_UNITS_PER_CANVAS_UNIT, WORLD_UNITS_PER_CANVAS_UNIT, WORLD_UNITS_PER_CANVAS_UNIT});

        // The background: an ink rim around a paper body, a tail beneath its corner.
        RectTransform* bg = UIFactory::CreateRect(ct, "Background", {0.5f, 0.5f}, {0, 0}, {200, 60});
        // With the pivot in the lower-left corner, both scaling and resizing extend the bubble up
        // and to the right, and the tail's corner stays put. The layout is applied again because
        // the pivot changed after creation.
        bg->pivot = {0, 0};
        bg->ApplyLayout();
        auto rounded = [](RectTransform* rt, Color color) {
            auto* img = rt->gameObject()->AddComponent<Image>();
            img->sprite = UIStyle::RoundedRect(16);
            img->type = ImageType::Sliced;
            img->border = Vector4(17, 17, 17, 17);
            img->color = color;
            img->raycastTarget = false;
            return img;
        };
        // Both dots are anchored to the background's lower-left corner and scale with it. Size 14
        // lands at (4.4, -18.4) and size 8 at (0.8, -8.8).
        for (float s : {14.0f, 8.0f}) {
            RectTransform* dot = UIFactory::CreateRect(bg->transform(), "Tail", {0, 0}, {s * 0.6f - 4, -s * 1.6f + 4},
                                                       {s, s});
            auto* img = dot->gameObject()->AddComponent<Image>();
            img->sprite = UIStyle::Circle(32);
            img->color = UIStyle::INK;
            img->raycastTarget = false;
        }
        // The rim is created before the body so that the body draws over it. Stretched with 8
        // extra units each way, it measures 208 by 68 around a 200 by 60 background and shows as
        // an outline.
        RectTransform* rim = UIFactory::CreateRect(bg->transform(), "Rim", {0.5f, 0.5f}, {0, 0}, {0, 0});
        rim->Stretch();
        rim->sizeDelta = {8, 8};
        rounded(rim, UIStyle::INK);
        RectTransform* body = UIFactory::CreateRect(bg->transform(), "Body", {0.5f, 0.5f}, {0, 0}, {0, 0});
        body->Stretch();
        rounded(body, UIStyle::PAPER);
        TextLabel* text = UIFactory::CreateText(bg->transform(), "Text", "", {0.5f, 0.5f}, {0, 0}, {0, 0}, FONT_SIZE,
                                                TextAlignment::MiddleCenter);
        text->rectTransform()->Stretch();
        text->rectTransform()->sizeDelta = {-TEXT_PADDING, -TEXT_PADDING};
        // Without wrapping, the preferred width is that of the longest line, so the bubble widens
        // to fit and breaks only where the text does.
        text->enableWordWrapping = false;

        // SetText and Fade return early without the label and background, so the references are
        // filled in before the template is handed out.
        bubble->speechText = Ref<TextLabel>(text);
        bubble->containerT = Ref<RectTransform>(canvas->GetComponent<RectTransform>());
        bubble->backgroundT = Ref<RectTransform>(bg);
        return root;
    });
}

}  // namespace game
