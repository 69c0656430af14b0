// Cloning the walking player as the builder makes it: every reference among its parts
// points into the clone, the references to what lies outside it stay, and the touch view
// (built for itself on a canvas of its own) is never shared with the template.
#include <gtest/gtest.h>

#include "game/player/player.h"
#include "game/player/player_interaction.h"
#include "game/player/touch_controls_view.h"
#include "game/player/wall_hit_manager.h"
#include "player_fixture.h"
#include "tests/engine/clone_table.h"

using namespace engine;
using clonetable::Inside;
using playertest::PlayerFixture;

namespace {

class PlayerClone : public PlayerFixture {};

TEST_F(PlayerClone, EveryInnerReferencePointsIntoTheClone) {
    MakePlayer({0, 1, 0});
    Settle();
    GameObject* body = player->gameObject();

    GameObject* copy = Object::Instantiate(*body);
    ASSERT_NE(copy, nullptr);
    Frame();
    auto* p = copy->GetComponent<game::Player>();
    auto* f = copy->GetComponent<game::FirstPersonController>();
    auto* i = copy->GetComponent<game::PlayerInteraction>();
    auto* w = copy->GetComponent<game::WallHitManager>();
    ASSERT_TRUE(p && f && i && w);

    struct Row {
        const char* name;
        const Object* target;
    };
    const Row inner[] = {
        {"Player::t", p->t.Get()},
        {"Player::mainCamera", p->mainCamera.Get()},
        {"Player::mainCameraTransform", p->mainCameraTransform.Get()},
        {"Player::characterController", p->characterController.Get()},
        {"Player::firstPersonController", p->firstPersonController.Get()},
        {"Player::playerInteraction", p->playerInteraction.Get()},
        {"FirstPersonController::mainT", f->mainT.Get()},
        {"FirstPersonController::cameraT", f->cameraT.Get()},
        {"FirstPersonController::moveAndLook", f->moveAndLook.Get()},
        {"FirstPersonController::wallHitManager", f->wallHitManager.Get()},
        {"FirstPersonController::charController", f->charController.Get()},
        {"MouseLook::character", f->m_MouseLook.character.Get()},
        {"MouseLook::camera", f->m_MouseLook.camera.Get()},
        {"PlayerInteraction::mainCamera", i->mainCamera.Get()},
        {"PlayerInteraction::mainCameraTransform", i->mainCameraTransform.Get()},
        {"WallHitManager::mainT", w->mainT.Get()},
    };
    for (const Row& r : inner) {
        SCOPED_TRACE(r.name);
        ASSERT_NE(r.target, nullptr);
        EXPECT_TRUE(Inside(r.target, *copy));
        EXPECT_FALSE(Inside(r.target, *body));
    }
    // The sounds live on an object of their own, outside the player: both share them.
    EXPECT_EQ(f->fpsSounds.Get(), fpc->fpsSounds.Get());
    EXPECT_EQ(player->firstPersonController.Get(), fpc) << "the template keeps its own parts";
}

TEST_F(PlayerClone, TouchViewsBuildTheirOwnControls) {
    Input::SetTouchMode(true);
    ASSERT_TRUE(game::InputUtil::IsMobile());
    GameObject* go = GameObject::Create("Touch");
    go->AddComponent<game::TouchScreenMoveAndLook>();
    auto* view = go->AddComponent<game::TouchControlsView>();
    view->moveAndLook = go->GetComponent<game::TouchScreenMoveAndLook>();
    ASSERT_NE(view->canvas(), nullptr);

    GameObject* copy = Object::Instantiate(*go);
    auto* clone = copy->GetComponent<game::TouchControlsView>();
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->moveAndLook.Get(), copy->GetComponent<game::TouchScreenMoveAndLook>());
    ASSERT_NE(clone->canvas(), nullptr);
    EXPECT_NE(clone->canvas(), view->canvas());

    Canvas* templateCanvas = view->canvas();
    Object::Destroy(copy);
    Frame();
    EXPECT_EQ(view->canvas(), templateCanvas);

    // A clone made off touch builds nothing, and destroying it leaves the template's
    // controls alone.
    Input::SetTouchMode(false);
    GameObject* plain = Object::Instantiate(*go);
    EXPECT_EQ(plain->GetComponent<game::TouchControlsView>()->canvas(), nullptr);
    Object::Destroy(plain);
    Frame();
    ASSERT_EQ(view->canvas(), templateCanvas);
    EXPECT_TRUE(templateCanvas->gameObject()->activeInHierarchy());
}

}  // namespace
