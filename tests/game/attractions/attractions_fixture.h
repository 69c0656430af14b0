// The player fixture (a headless engine with input, physics, a floor and a manual clock of
// 0.02 s frames) with the attractions as a scene has them: an empty splat ring at the start
// of each test, the attractions connected to the player, the horses' interaction
// registered; helpers build a paint gun, walls to shoot at, and small horses the way the
// scenes build them, minus the looks: a normal horse on a rigid body and a spider horse on
// four three-joint legs, both on the "Interactable" layer and casting against everything else.
#pragma once

#include <cmath>

#include "engine/core/layer_mask.h"
#include "engine/core/resources.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "engine/ui/rect_transform.h"
#include "game/attractions/attractions_wiring.h"
#include "game/attractions/light_diamond.h"
#include "game/attractions/mini_diamond.h"
#include "game/attractions/normal_horse.h"
#include "game/attractions/paint_gun.h"
#include "game/attractions/spider_horse.h"
#include "game/attractions/splat_manager.h"
#include "game/player/player_services.h"
#include "game/settings/audio_manager.h"
#include "tests/game/player/player_fixture.h"

namespace attractionstest {

class AttractionsFixture : public playertest::PlayerFixture {
protected:
    void SetUp() override {
        game::SplatManager::ForgetAll();
        game::LightDiamond::firstAttack = true;
        game::MiniDiamond::ClearShimmerSources();
        PlayerFixture::SetUp();
        if (!engine::Resources::Has(game::AudioManager::AUDIO_MANAGER_PATH)) game::AudioManager::RegisterTemplate();
        game::PlayerServices& services = game::PlayerServices::Of(*eng);
        game::ConnectAttractionsToPlayer(services);
        services.brushColorsSource = [] { return BRUSHES; };
        game::Horse::RegisterInteraction();
    }
    inline static const std::vector<engine::Color> BRUSHES{
        {0, 0, 0, 1}, {1, 1, 1, 1}, {0.9f, 0.1f, 0.1f, 1}, {0.1f, 0.3f, 0.9f, 1}, {0.95f, 0.8f, 0.1f, 1}};
    void TearDown() override {
        game::Player::UnregisterInteraction("horse");
        game::SpiderHorseLeg::leaveHoofPrint = nullptr;
        game::SplatManager::ForgetAll();
        game::MiniDiamond::ClearShimmerSources();
        PlayerFixture::TearDown();
    }

    // A new world for the next case of a table.
    void Fresh() {
        TearDown();
        SetUp();
    }

    // ---- the paint gun ----
    // A put-away gun aiming along the player's view, reaching everything but the player.
    game::PaintGun* MakeGun() {
        auto* go = engine::GameObject::Create("Paint Gun");
        go->SetActive(false);
        auto* rect = go->AddComponent<engine::RectTransform>();
        rect->SetAnchoredPosition(game::PaintGun::UNEQUIPPED_POS);
        auto* gun = go->AddComponent<game::PaintGun>();
        gun->rectT = engine::Ref<engine::RectTransform>(rect);
        gun->raycastT = player->mainCameraTransform;
        gun->layerMask = engine::Physics::ALL_LAYERS & ~engine::LayerMask::GetMask("Player");
        game::PaintGun::instance = engine::Ref<game::PaintGun>(gun);
        return gun;
    }
    // A wall across the view at `z`.
    static engine::GameObject* WallAt(float z) { return Box({0, 2, z}, {30, 6, 0.2f}, "Wall"); }
    static int Splats() { return game::SplatManager::splatPoolIndex(); }

    // ---- horses ----
    static int HorseLayer() { return engine::LayerMask::NameToLayer("Interactable"); }
    static uint32_t Mask() {
        return engine::Physics::DEFAULT_RAYCAST_LAYERS & ~(1u << HorseLayer()) &
               ~(1u << engine::LayerMask::NameToLayer("Player"));
    }
    static engine::GameObject* HorseRoot(const char* name, engine::Vector3 pos, float yaw) {
        auto* go = engine::GameObject::Create(name);
        go->SetActive(false);
        go->layer = HorseLayer();
        go->transform()->SetPositionAndRotation(pos, engine::Quaternion::AngleAxis(yaw, engine::Vector3::Up()));
        return go;
    }
    static engine::Transform* Child(engine::Transform& parent, const char* name, engine::Vector3 local) {
        auto* go = engine::GameObject::Create(name, &parent);
        go->transform()->SetLocalPosition(local);
        return go->transform();
    }

    game::NormalHorse* MakeNormalHorse(engine::Vector3 pos, float yaw = 0) {
        auto* go = HorseRoot("Horse", pos, yaw);
        auto* box = go->AddComponent<engine::BoxCollider>();
        box->SetCenter({0, 0.9f, 0});
        box->SetSize({0.8f, 2.0f, 2.3f});
        auto* body = go->AddComponent<engine::Rigidbody>();
        body->SetMass(1000);
        body->angularDrag = 6;
        auto* horse = go->AddComponent<game::NormalHorse>();
        horse->mainT = engine::Ref<engine::Transform>(go->transform());
        horse->ridingPosT = engine::Ref<engine::Transform>(Child(*go->transform(), "Saddle", {0, 0.95f, 0}));
        horse->mainRigidbody = engine::Ref<engine::Rigidbody>(body);
        horse->raycastMask = Mask();
        auto* animator = go->AddComponent<game::HorseAnimator>();
        horse->mainAnimator = engine::Ref<game::HorseAnimator>(animator);
        go->SetActive(true);
        return horse;
    }

    game::SpiderHorse* MakeSpiderHorse(engine::Vector3 pos, float yaw = 0) {
        auto* go = HorseRoot("Spider Horse", pos, yaw);
        engine::Transform* t = go->transform();
        auto* box = go->AddComponent<engine::BoxCollider>();
        box->SetCenter({0, 1.45f, 0});
        box->SetSize({0.9f, 0.9f, 2.2f});
        auto* horse = go->AddComponent<game::SpiderHorse>();
        horse->mainT = engine::Ref<engine::Transform>(t);
        horse->ridingPosT = engine::Ref<engine::Transform>(Child(*t, "Saddle", {0, 1.1f, 0}));
        horse->raycastMask = Mask();
        engine::Ref<game::SpiderHorseLeg>* slots[] = {&horse->frontLeftLeg, &horse->frontRightLeg, &horse->backLeftLeg,
                                                      &horse->backRightLeg};
        const float corners[4][2] = {{-1, 1}, {1, 1}, {-1, -1}, {1, -1}};
        for (int i = 0; i < 4; ++i) {
            const float sx = corners[i][0], sz = corners[i][1];
            auto* legGo = engine::GameObject::Create("Leg", t);
            auto* leg = legGo->AddComponent<game::SpiderHorseLeg>();
            leg->spiderHorse = engine::Ref<game::SpiderHorse>(horse);
            for (engine::Vector3 j :
                 {engine::Vector3{sx * 0.3f, 1.35f, sz * 0.7f}, engine::Vector3{sx * 0.9f, 1.7f, sz * 0.9f},
                  engine::Vector3{sx * 1.3f, 0, sz * 1.1f}})
                leg->leg.emplace_back(Child(*t, "Joint", j));
            leg->kneeT = leg->leg[1];
            leg->properKneeRotation = {0, 0, 1};
            leg->mainT = engine::Ref<engine::Transform>(Child(*t, "Target", {sx * 1.3f, 0, sz * 1.1f}));
            engine::Transform* foot = Child(*t, "Foot", {sx * 1.3f, 0, sz * 1.1f});
            leg->legEndPosT = engine::Ref<engine::Transform>(foot);
            leg->legEndPosAdjustT = engine::Ref<engine::Transform>(Child(*foot, "Hoof Pose", {}));
            *slots[i] = engine::Ref<game::SpiderHorseLeg>(leg);
        }
        go->SetActive(true);
        return horse;
    }

    static bool Finite(engine::Vector3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
    // Frames for `seconds` of game time (plus one, so a routine of that length completes).
    void Seconds(float seconds) { Frames(static_cast<int>(std::ceil(seconds / DT - 1e-6)) + 1); }
    static float Yaw(const engine::Transform& t) {
        const engine::Vector3 f = t.forward();
        return std::atan2(f.x, f.z) * 180.0f / 3.14159265f;
    }
};

}  // namespace attractionstest
