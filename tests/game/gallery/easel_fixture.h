// The player's easel against a fake game server: a lift carrying the easel canvas, the
// black overlay and a lever, wired as the scene wires them, and a server that keeps
// each user's drafts, answers completions with a new id and can be told to refuse
// uploads. A user can be logged in with drafts on chosen slots.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <mutex>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/preferences.h"
#include "engine/render/sprite_renderer.h"
#include "game/frame/player_body.h"
#include "game/gallery/easel_elevator.h"
#include "game/gallery/easel_lever.h"
#include "game/gallery/easel_painting_canvas.h"
#include "game/gallery/painting_canvas_template.h"
#include "game/net/login_manager.h"
#include "tests/game/gallery/canvas_fixture.h"

namespace gallerytest {

inline constexpr const char* USER_ID = "0123456789abcdef0123456789abcdef";
// A step-one painting a draft can continue.
inline constexpr const char* STEP_ONE_ID = "5551234_1700000000_2";

// Reuses the images, uploads and mutex of CanvasTest but answers requests through its own Route.
// The station is built in SetUp, so each test starts with the lift sunk and nobody logged in by
// the fixture.
class EaselTest : public CanvasTest {
protected:
    // The base SetUp comes first because it installs its own route, which the SetRoute below has
    // to replace. The stored slot is deleted before BuildEasel, since the easel and the lever
    // start up in there and a slot left by an earlier test would turn the handle away from slot
    // one.
    void SetUp() override {
        CanvasTest::SetUp();
        engine::PlayerPrefs::DeleteKey(game::EaselPaintingCanvas::CURRENT_EASEL_SLOT_KEY);
        server.SetRoute([this](const nettest::Request& r) { return Route(r); });
        BuildEasel();
    }
    // The tracked body and the login are reached through static calls, not through the fixture, so
    // they are reset here or the next test would begin with them.
    void TearDown() override {
        game::PlayerBody::Track(nullptr);
        if (game::LoginManager::IsLoggedIn()) game::LoginManager::LogOut();
        CanvasTest::TearDown();
    }

    // Holds `mutex` for the whole reply, as it reads images and refuseUploads and appends to
    // uploads. The mutex is not recursive, so nothing called from here may lock it again: Serve
    // and Uploads would deadlock, ImageUrl takes no lock.
    nettest::Reply Route(const nettest::Request& r) {
        std::lock_guard lock(mutex);
        if (r.path.rfind("/images/", 0) == 0) {
            auto it = images.find(r.path.substr(8));
            if (it == images.end()) return nettest::Reply{404, "no such image"};
            nettest::Reply reply{200, it->second};
            reply.contentType = "image/png";
            return reply;
        }
        if (r.path.rfind("/api/upload/", 0) != 0) return nettest::Reply{404, "no route"};
        // Recorded before the refusal below, so a refused upload still appears in Uploads and
        // UploadPaths.
        uploads.push_back(r);
        // 12 is the length of "/api/upload/"; "/api/upload/draft/x/2" leaves "draft/x/2".
        const std::string rest = r.path.substr(12);
        // Answered ahead of the refusal check, so clearing a draft succeeds even while
        // refuseUploads is set.
        if (rest.rfind("cleardraft/", 0) == 0) return nettest::Reply{200, "true"};
        if (refuseUploads) return nettest::Reply{500, "storage full"};
        // The reply is an image URL named after the last character of the path: one ending in "/2"
        // gives "images/draft-2". That URL answers 404 until a test serves an image under
        // "draft-2".
        if (rest.rfind("draft/", 0) == 0 || rest.rfind("sendtodraft/", 0) == 0) return nettest::Reply{200, ImageUrl("draft-" + rest.substr(rest.size() - 1))};
        return nettest::Reply{200, rest.rfind("2/", 0) == 0 ? COMPLETED_ID : "true"};
    }
    // The paths of the upload requests so far, without "/api/upload/".
    std::vector<std::string> UploadPaths() {
        std::vector<std::string> paths;
        for (const auto& r : Uploads()) paths.push_back(r.path.substr(12));
        return paths;
    }

    // The root stays inactive until every reference is wired, so the components go live with a
    // complete station.
    void BuildEasel() {
        engine::GameObject* root = engine::GameObject::Create("Easel Station");
        root->SetActive(false);
        engine::GameObject* elevatorGo = engine::GameObject::Create("Elevator", root->transform());
        elevator = elevatorGo->AddComponent<game::EaselElevator>();
        engine::GameObject* lift = engine::GameObject::Create("Lift", elevatorGo->transform());
        elevator->mainTransform = engine::Ref<engine::Transform>(lift->transform());
        elevator->downLocalPos = {0, -8.6f, 0};
        elevator->moveTime = MOVE_TIME;
        // Puts the lift where a finished sink would leave it, matching an elevator whose isUp is
        // still false.
        lift->transform()->SetLocalPosition(elevator->downLocalPos);
        engine::GameObject* black = engine::GameObject::Create("Black", root->transform());
        elevator->blackRenderer = engine::Ref<engine::SpriteRenderer>(black->AddComponent<engine::SpriteRenderer>());

        engine::GameObject* canvasGo = engine::GameObject::Create("Easel Canvas", lift->transform());
        canvasGo->transform()->SetLocalPosition({0, 1.75f, 0});
        easel = canvasGo->AddComponent<game::EaselPaintingCanvas>();
        engine::GameObject* holder = engine::GameObject::Create("Holder", canvasGo->transform());
        game::PaintingCanvasTemplate::BuildSurface(*holder->transform(), *easel);
        easel->canvasTransform = engine::Ref<engine::Transform>(holder->transform());

        engine::GameObject* leverGo = engine::GameObject::Create("Lever", root->transform());
        lever = leverGo->AddComponent<game::EaselLever>();
        engine::GameObject* handle = engine::GameObject::Create("Handle", leverGo->transform());
        lever->handleT = engine::Ref<engine::Transform>(handle->transform());

        // The easel and the lever refer to each other and both to the elevator, so this waits
        // until all three exist.
        easel->easelElevator = engine::Ref<game::EaselElevator>(elevator);
        easel->easelLever = engine::Ref<game::EaselLever>(lever);
        lever->easelPaintingCanvas = engine::Ref<game::EaselPaintingCanvas>(easel);
        lever->easelElevator = engine::Ref<game::EaselElevator>(elevator);
        root->SetActive(true);
        Step();  // first frames: Start of the easel and the lever
    }

    // Logs `USER_ID` in with draft URLs (by slot, 1 to 3) and the draft painting ids.
    void LogIn(std::map<int, std::string> draftUrls, std::map<int, std::string> draftIds = {}) {
        protocol::UserRecord record;
        record.id = USER_ID;
        record.username = "painter";
        // Slot 1 fills draft, 2 fills draft2 and any other number falls through to draft3. Slots
        // not in the map keep the record's default.
        for (auto& [slot, url] : draftUrls) (slot == 1 ? record.draft : slot == 2 ? record.draft2 : record.draft3) = url;
        for (auto& [slot, id] : draftIds)
            (slot == 1 ? record.draftPaintingId : slot == 2 ? record.draft2PaintingId : record.draft3PaintingId) = id;
        game::LoginManager::LogIn(record);
    }

    // Reads the centre pixel of a 512 x 512 canvas, enough to tell solid images apart; without a
    // texture it gives transparent black. It hides the Shown of CanvasTest that takes a game
    // object, which needs its class name in front here.
    engine::Color32 Shown() {
        engine::Texture2DPtr tex = easel->GetCanvasTexture();
        return tex ? tex->GetPixel32(256, 256) : engine::Color32(0, 0, 0, 0);
    }
    // Turns the up vector by the handle's rotation and measures it in the y-z plane, giving
    // degrees about x from -180 to 180. At -45 degrees up becomes about (0, 0.707, -0.707), and
    // atan2(-0.707, 0.707) gives -45 back.
    float HandleAngle() {
        engine::Quaternion q = lever->handleT->localRotation();
        engine::Vector3 up = q * engine::Vector3::Up();
        return std::atan2(up.z, up.y) * 180.0f / 3.14159265f;
    }

    // One second is 60 steps of 1/60 s, so tests that step 70 frames see a single move through to
    // its end.
    static constexpr float MOVE_TIME = 1.0f;
    static constexpr engine::Color32 WHITE{255, 255, 255, 255};
    game::EaselElevator* elevator = nullptr;
    game::EaselPaintingCanvas* easel = nullptr;
    game::EaselLever* lever = nullptr;
    bool refuseUploads = false;  // read under `mutex`
};

}  // namespace gallerytest
