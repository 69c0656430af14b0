// The player fixture (a headless engine with input, physics, a floor and a manual clock of
// 0.02 s frames) with an empty splat ring at the start of each test, the attractions
// connected to the player, and helpers to build a paint gun and walls to shoot at.
#pragma once

#include "../player/player_fixture.h"
#include "engine/core/resources.h"
#include "engine/physics/physics.h"
#include "engine/ui/rect_transform.h"
#include "game/attractions/attractions_wiring.h"
#include "game/attractions/light_diamond.h"
#include "game/attractions/mini_diamond.h"
#include "game/attractions/paint_gun.h"
#include "game/attractions/splat_manager.h"
#include "game/player/player_services.h"
#include "game/settings/audio_manager.h"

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
    }
    inline static const std::vector<engine::Color> BRUSHES{
        {0, 0, 0, 1}, {1, 1, 1, 1}, {0.9f, 0.1f, 0.1f, 1}, {0.1f, 0.3f, 0.9f, 1}, {0.95f, 0.8f, 0.1f, 1}};
    void TearDown() override {
        game::SplatManager::ForgetAll();
        game::MiniDiamond::ClearShimmerSources();
        PlayerFixture::TearDown();
    }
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
};

}  // namespace attractionstest
