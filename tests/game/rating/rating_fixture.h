// Rating mode against the fake game server: a camera rig (rig -> rotater -> camera) away
// from a finished gallery painting hung from the real template, the zoom manager on that
// camera, and the rating system with its real panel. The painting's two textures are
// solid colours set directly (no download), keys go through the real input system, and
// opened web pages are recorded instead of opened.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/input/input.h"
#include "engine/input/input_system.h"
#include "game/frame/game_shaders.h"
#include "game/gallery/gallery_painting_canvas.h"
#include "game/gallery/painting_canvas_template.h"
#include "game/net/liked_painting_log.h"
#include "game/painting/drawing_util.h"
#include "game/player/input_util.h"
#include "game/rating/rating_system.h"
#include "game/rating/rating_ui.h"
#include "game/settings/audio_manager.h"
#include "game/settings/localizer.h"
#include "tests/game/net/net_fixture.h"

namespace ratingtest {

// The fixture builds a complete rating scene and gives tests short ways to hang a painting, enter
// the mode, press keys and read what is shown or sent. Control runs from Enter through the rating
// system, which moves the rig and shows the panel, to the exit callback counted in exits. SetUp
// first clears state that is shared between tests, then wires camera, zoom manager, rating system
// and panel together, and hangs a finished painting last. Time passes only through stepped frames,
// so a test must run enough of them for glides and requests to finish.
inline constexpr const char* PAINTING_ID = "4242_1700000000_2";

// Every call makes a new texture, so tests can tell the finished side from the original by
// comparing pointers. Apply follows Fill because pixel changes take effect only then.
inline engine::Texture2DPtr Solid(engine::Color32 c) {
    engine::Texture2DPtr tex = game::DrawingUtil::NewTex();
    tex->Fill(c);
    tex->Apply();
    return tex;
}

class RatingTest : public nettest::NetTest {
protected:
    void SetUp() override {
        NetTest::SetUp();
        engine->AddSystem<engine::InputSystem>();
        engine::Input::SetScreenSize(1280, 720);
        // The input helper, localizer, like log and login are reached statically and would
        // otherwise carry over from an earlier test.
        game::InputUtil::ResetAll();
        engine::GameObject::Create("InputUtil")->AddComponent<game::InputUtil>();
        game::RegisterGameShaders();
        game::AudioManager::RegisterTemplate();
        game::Localizer::Reset();
        game::LikedPaintingLog::ResetForNewRun();
        game::LoginManager::LogOut();
        // By default any request succeeds. A test that needs another answer can set its own route.
        server.SetRoute([](const nettest::Request&) { return nettest::Reply{200, "true"}; });
        opened.clear();
        // The callback is static but captures this fixture, so TearDown has to clear it before the
        // fixture is gone.
        game::RatingUI::openUrl = [this](const std::string& url) { opened.push_back(url); };

        rig = engine::GameObject::Create("Rig")->transform();
        rig->SetPosition(RIG_START);
        // Rating moves the rig, while the zoom manager is given the rotater and the camera below
        // it. The separate levels keep the two movements from overwriting each other.
        engine::Transform* rotater = engine::GameObject::Create("Rotater", rig)->transform();
        engine::GameObject* camGo = engine::GameObject::Create("Camera", rotater);
        camera = camGo->AddComponent<engine::Camera>();

        engine::GameObject* zoomGo = engine::GameObject::Create("Zoom");
        zoom = zoomGo->AddComponent<game::ZoomAndRotateManager>();
        zoom->mainCamera = engine::Ref<engine::Camera>(camera);
        zoom->cameraZoomMoverT = engine::Ref<engine::Transform>(camGo->transform());
        zoom->cameraRotaterT = engine::Ref<engine::Transform>(rotater);

        rating = engine::GameObject::Create("Rating System")->AddComponent<game::RatingSystem>();
        rating->zoomManager = engine::Ref<game::ZoomAndRotateManager>(zoom);
        // The panel needs the rating system and the zoom manager when it is built, so the link
        // back from the system to the panel can only be set afterwards.
        ui = game::RatingUI::Build(rating, zoom);
        rating->ratingUI = engine::Ref<game::RatingUI>(ui);

        engine::GameObject* mount = engine::GameObject::Create("Mount");
        mount->transform()->SetPosition({0, 1.8f, 4});
        canvas = game::PaintingCanvasTemplate::Build(*mount->transform(), "Canvas");
        Hang(game::PaintingStatus::Complete, "alice", "bob");
    }
    void TearDown() override {
        game::RatingUI::openUrl = nullptr;
        game::InputUtil::ResetAll();
        engine::Input::Reset();
        game::LoginManager::LogOut();
        game::Localizer::Reset();
        NetTest::TearDown();
    }

    // Hangs a record on the canvas: two-step unless `singleImage`.
    void Hang(game::PaintingStatus status, std::string creator1, std::string creator2, bool singleImage = false,
              std::string id = PAINTING_ID) {
        auto data = std::make_shared<protocol::FileData>();
        data->id = std::move(id);
        data->path = ImagePath("main");
        // A single-image painting uses the same path for both sides, and below also the same
        // texture object, so there is no distinct original to flip to.
        data->originalPath = singleImage ? data->path : ImagePath("original");
        data->creator1Username = std::move(creator1);
        data->creator2Username = std::move(creator2);
        canvas->fileData = data;
        mainTex = Solid({200, 40, 40, 255});
        originalTex = singleImage ? mainTex : Solid({40, 40, 200, 255});
        canvas->SetCanvasTexture(mainTex);
        canvas->SetOriginalTexture(originalTex);
        canvas->SetPaintingStatus(status);
    }
    std::string ImagePath(const char* name) const { return server.BaseUrl() + "images/" + name + ".png"; }

    void Enter() {
        // Reset on each entry, so a test that enters twice counts the exits of its latest round
        // only.
        exits = 0;
        rating->EnterRatingMode(canvas, rig, [this] { ++exits; });
    }
    // Enters and runs until the glide and the slide are over.
    void EnterAndSettle() {
        // The assertions in this helper end only the helper when they fail; the calling test goes
        // on.
        Enter();
        // 70 frames at 1/60 s make about 1.17 s, against the 48 frames that 0.8 s takes.
        Frames(GLIDE_FRAMES);
        ASSERT_TRUE(rating->InRatingMode());
        ASSERT_FALSE(ui->IsMoving());
    }
    void Frames(int n) { Step(1.0 / 60, n); }
    // Leaves the key down. Pair it with Release, or use Tap, before the same key is to count as
    // newly pressed.
    void Press(engine::Key key) {
        engine::Input::Queue(engine::InputEvent::KeyDown(key));
        Frames(1);
    }
    void Release(engine::Key key) {
        engine::Input::Queue(engine::InputEvent::KeyUp(key));
        Frames(1);
    }
    void Tap(engine::Key key) {
        Press(key);
        Release(key);
    }
    // A button that was never set counts as not shown. Only the button's own active flag is read,
    // so a hidden parent goes unnoticed.
    static bool Shown(const engine::Ref<engine::Button>& b) { return b && b->gameObject()->activeSelf(); }
    bool PanelShown() const { return ui->mainContainer->gameObject()->activeSelf(); }
    engine::Texture2DPtr ShownTexture() const { return canvas->GetCanvasTexture(); }
    std::string Caption() const { return ui->paintedByText->text(); }
    // Requests that reached the server under `prefix` ("/api/likes/like/" ...).
    std::vector<std::string> Sent(const std::string& prefix) {
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test. The prefix "/api/likes/" therefore collects both likes and dislikes.
        std::vector<std::string> out;
        for (const auto& r : server.ApiRequests())
            if (r.path.rfind(prefix, 0) == 0) out.push_back(r.path);
        return out;
    }

    static constexpr engine::Vector3 RIG_START{0, 1.8f, -3};
    // Comfortably past the 0.8 s glide and slide at 60 frames a second.
    static constexpr int GLIDE_FRAMES = 70;

    engine::Transform* rig = nullptr;
    engine::Camera* camera = nullptr;
    game::ZoomAndRotateManager* zoom = nullptr;
    game::RatingSystem* rating = nullptr;
    game::RatingUI* ui = nullptr;
    game::GalleryPaintingCanvas* canvas = nullptr;
    engine::Texture2DPtr mainTex, originalTex;
    std::vector<std::string> opened;
    int exits = 0;
};

}  // namespace ratingtest
