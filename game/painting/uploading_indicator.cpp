/*
 * Slides a text banner in when an upload starts and, once its outcome is known, changes the text,
 * waits and slides it out again. Two routine handles carry the state: one for the running slide,
 * one for the wait that leads to the closing slide. Every show method activates the object first,
 * and the end of the closing slide deactivates it.
 */
#include "game/painting/uploading_indicator.h"

#include "engine/core/game_object.h"
#include "engine/ui/image.h"
#include "engine/ui/ui_factory.h"
#include "engine/ui/ui_style.h"
#include "game/frame/anim_routines.h"
#include "game/frame/easing.h"
#include "game/settings/localizer.h"

namespace game {

void UploadingIndicator::Awake() { instance = engine::Ref<UploadingIndicator>(this); }

void UploadingIndicator::OnDestroy() {
    // Another banner may have taken over `instance` since; only the one still registered may clear
    // it.
    if (instance.Get() == this) instance = {};
}

void UploadingIndicator::SetPosition(engine::Vector2 p) {
    if (auto* rt = gameObject()->GetComponent<engine::RectTransform>()) rt->SetAnchoredPosition(p);
}

void UploadingIndicator::ShowUploading() {
    gameObject()->SetActive(true);
    if (engine::TextLabel* t = uploadingIndicator.Get()) t->SetText(Localizer::GetText("uploading"));
    AnimRoutines::EnsureRoutineStopped(*this, runtime.animRoutine);
    // A wait left from the previous upload would otherwise end during this one and slide the
    // banner away.
    AnimRoutines::EnsureRoutineStopped(*this, runtime.completeRoutine);
    // Only y moves, from -565 to -485, and each call starts from the off-screen end.
    runtime.animRoutine = AnimRoutines::CreateUIAnimRoutine(*this, SHOW_TIME, [this](float t) {
        SetPosition({OFF_SCREEN_POS.x, Easing::easeOutSine(OFF_SCREEN_POS.y, ON_SCREEN_POS.y, t)});
    });
}

void UploadingIndicator::ShowUploadComplete() {
    gameObject()->SetActive(true);
    if (engine::TextLabel* t = uploadingIndicator.Get()) t->SetText(Localizer::GetText("upload_complete"));
    // Stopping the earlier wait makes it begin anew. The slide-in is left to finish, as its 0.8 s
    // fit into the 1.4 s wait.
    AnimRoutines::EnsureRoutineStopped(*this, runtime.completeRoutine);
    runtime.completeRoutine = StartRoutine(CompleteRoutine());
}

void UploadingIndicator::ShowUploadFailed() {
    gameObject()->SetActive(true);
    if (engine::TextLabel* t = uploadingIndicator.Get()) t->SetText(Localizer::GetText("upload_failed"));
    AnimRoutines::EnsureRoutineStopped(*this, runtime.completeRoutine);
    runtime.completeRoutine = StartRoutine(CompleteRoutine());
}

engine::Routine UploadingIndicator::CompleteRoutine() {
    co_await engine::WaitRealtime{COMPLETE_WAIT};
    // A slide still running would set the position in the same frames as the closing one, so it is
    // stopped before its handle is replaced.
    AnimRoutines::EnsureRoutineStopped(*this, runtime.animRoutine);
    runtime.animRoutine = AnimRoutines::CreateUIAnimRoutine(
        *this, HIDE_TIME,
        [this](float t) { SetPosition({ON_SCREEN_POS.x, Easing::easeInSine(ON_SCREEN_POS.y, OFF_SCREEN_POS.y, t)}); },
        [this] { gameObject()->SetActive(false); });
}

UploadingIndicator* UploadingIndicator::Build(engine::Transform* parent) {
    using engine::UIFactory;
    using engine::UIStyle;
    // Anchored at the middle of the left edge: the off-screen position is below the
    // bottom of the 1080-unit reference screen, the on-screen one just above it.
    engine::Image* body = UIFactory::CreatePanel(parent, "UploadingIndicator", {0, 0.5f}, OFF_SCREEN_POS, {440, 72},
                                                 UIStyle::INK);
    // The component goes on the panel's parent, so SetPosition and SetActive act on the holder
    // with the body and text beneath it.
    engine::Transform* holder = body->transform()->parent();
    engine::TextLabel* text = UIFactory::CreateText(body->transform(), "Text", "", {0.5f, 0.5f}, {0, 0}, {400, 72},
                                                    UIStyle::BODY_TEXT, engine::TextAlignment::MiddleCenter);
    text->color = UIStyle::PAPER;
    text->raycastTarget = false;
    auto* indicator = holder->gameObject()->AddComponent<UploadingIndicator>();
    indicator->uploadingIndicator = engine::Ref<engine::TextLabel>(text);
    holder->gameObject()->SetActive(false);
    return indicator;
}

}  // namespace game
