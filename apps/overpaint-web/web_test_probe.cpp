// What a page script may ask the running game, for the browser tests (tests/web): the
// player's pose, the touch controls' state, the easel by the entrance (its state and where
// its canvas is on the screen), the painting mode's stroke log so far, and where the
// painting panel's upload and confirm buttons are on the screen, and who is logged in.
// Three small commands stand the player somewhere (as the desktop program's --start
// does), switch pen pressure on or off (as the settings screen's check box does) and log
// in with an e-mail address and a password (the server call and the session the
// kiosk's login page makes). Everything else the tests do goes through the page's real
// input events.
// The page reaches it as window.overpaintProbe() (a parsed object), overpaintStandAt(x, z,
// yaw), overpaintSetPenPressure(on) and overpaintLogIn(email, password). Positions on the screen are the engine's: pixels
// of the drawing buffer from its bottom left, beside the buffer's size.
// Depends on the game and the engine; no platform code beyond emscripten's export macro.
#include "apps/overpaint-web/web_test_probe.h"

#include <emscripten/emscripten.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/game_object.h"
#include "engine/core/scene_manager.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/render/camera.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "game/gallery/easel_painting_canvas.h"
#include "game/net/art_networking.h"
#include "game/net/login_manager.h"
#include "game/painting/drawing_system.h"
#include "game/painting/drawing_ui.h"
#include "game/player/first_person_controller.h"
#include "game/player/input_util.h"
#include "game/player/player.h"
#include "game/player/touch_screen_move_and_look.h"
#include "game/settings/confirm_modal.h"
#include "game/settings/settings_manager.h"
#include "protocol/stroke_log.h"

namespace {

using nlohmann::json;

constexpr float DEGREES_PER_RADIAN = 57.2957795f;

json ScreenPoint(const engine::Camera& camera, engine::Vector3 world) {
    const engine::Vector3 at = camera.WorldToScreenPoint(world);
    return json::array({at.x, at.y});
}

// The middle of a button on the screen, or null while it is not shown.
json ButtonCentre(const engine::Button* button) {
    if (!button || !button->gameObject()->activeInHierarchy()) return nullptr;
    auto* rect = button->gameObject()->GetComponent<engine::RectTransform>();
    if (!rect) return nullptr;
    engine::Vector3 corners[4];
    rect->GetWorldCorners(corners);
    const engine::Vector3 middle = (corners[0] + corners[2]) * 0.5f;
    auto* canvas = button->gameObject()->GetComponentInParent<engine::Canvas>(true);
    if (!canvas || canvas->renderMode != engine::RenderMode::ScreenSpaceOverlay) return nullptr;
    const float scale = canvas->scaleFactor();
    return json::array({middle.x * scale, middle.y * scale});
}

json PlayerState() {
    game::Player* player = game::Player::instance.Get();
    if (!player || !player->t) return nullptr;
    const engine::Vector3 p = player->t->position();
    const engine::Vector3 f = player->t->forward();
    json out = {{"x", p.x}, {"y", p.y}, {"z", p.z}, {"yaw", std::atan2(f.x, f.z) * DEGREES_PER_RADIAN},
                {"control", player->HasControl()}};
    game::InteractableObject* target = player->CurrentObject();
    out["targetsEasel"] = target && target == engine::FindObjectOfType<game::EaselPaintingCanvas>();
    json touch = nullptr;
    if (game::FirstPersonController* fpc = player->firstPersonController.Get()) {
        if (game::TouchScreenMoveAndLook* moveAndLook = fpc->moveAndLook.Get())
            touch = {{"moving", moveAndLook->HasMoveInput()},
                     {"looking", moveAndLook->HasLookInput()},
                     {"middle", moveAndLook->halfScreenWidth}};
    }
    out["touch"] = touch;
    return out;
}

json EaselState(const engine::Camera* camera) {
    auto* easel = engine::FindObjectOfType<game::EaselPaintingCanvas>();
    if (!easel || !easel->canvasT) return nullptr;
    const engine::Transform& surface = *easel->canvasT;
    const engine::Vector3 centre = surface.position();
    const engine::Vector3 into = surface.forward();
    json out = {{"status", static_cast<int>(easel->GetPaintingStatus())},
                {"interactable", easel->Interactable()},
                {"uploading", easel->IsUploading()},
                {"centre", json::array({centre.x, centre.y, centre.z})},
                {"forward", json::array({into.x, into.y, into.z})}};
    if (camera) {
        // Bottom left, bottom right, top right, top left of the painted surface.
        json corners = json::array();
        for (auto [x, y] : {std::pair{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}})
            corners.push_back(ScreenPoint(*camera, surface.TransformPoint({x, y, 0})));
        out["screenCorners"] = corners;
    }
    return out;
}

// Each freehand stroke of the log: its dabs' count, pressures (0..255) and bounds in
// canvas units.
json DrawingState(game::DrawingSystem& drawing) {
    json strokes = json::array();
    for (const protocol::StrokeOp& op : drawing.Recorder().Log().ops) {
        if (op.kind != protocol::StrokeOpKind::Stroke || op.dabs.empty()) continue;
        int low = 255, high = 0;
        double sum = 0;
        int x0 = 65535, y0 = 65535, x1 = 0, y1 = 0;
        for (const protocol::StrokeDab& dab : op.dabs) {
            low = std::min<int>(low, dab.pressure);
            high = std::max<int>(high, dab.pressure);
            sum += dab.pressure;
            x0 = std::min<int>(x0, dab.at.x);
            y0 = std::min<int>(y0, dab.at.y);
            x1 = std::max<int>(x1, dab.at.x);
            y1 = std::max<int>(y1, dab.at.y);
        }
        strokes.push_back({{"dabs", op.dabs.size()},
                           {"size", op.size},
                           {"minPressure", low},
                           {"maxPressure", high},
                           {"meanPressure", sum / static_cast<double>(op.dabs.size())},
                           {"box", json::array({x0, y0, x1, y1})}});
    }
    json out = {{"mode", drawing.InDrawingMode()},
                {"strokeCount", drawing.StrokeCount()},
                {"writing", drawing.IsWriting()},
                {"strokes", strokes}};
    json buttons = {{"upload", nullptr}, {"confirm", nullptr}};
    if (auto* ui = engine::FindObjectOfType<game::DrawingUI>()) {
        buttons["upload"] = ButtonCentre(ui->uploadButton.Get());
        if (game::ConfirmModal* modal = ui->confirmModal.Get()) buttons["confirm"] = ButtonCentre(modal->confirmYesButton.Get());
    }
    out["buttons"] = buttons;
    return out;
}

}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE const char* OverpaintWebProbe() {
    static std::string answer;
    const engine::Camera* camera = engine::Camera::main();
    const engine::Vector2Int screen = engine::Input::ScreenSize();
    json state = {{"frame", engine::Time::frameCount()},
                  {"time", engine::Time::time()},
                  {"scene", engine::SceneManager::GetActiveScene().name()},
                  {"screen", json::array({screen.x, screen.y})},
                  {"mobile", game::InputUtil::IsMobile()},
                  {"penPressure", game::SettingsManager::PenPressureEnabled()},
                  {"loggedInAs", game::LoginManager::IsLoggedIn() ? json(game::LoginManager::Username()) : json(nullptr)},
                  {"player", PlayerState()},
                  {"easel", EaselState(camera)}};
    auto* drawing = engine::FindObjectOfType<game::DrawingSystem>();
    state["drawing"] = drawing ? DrawingState(*drawing) : json(nullptr);
    answer = state.dump();
    return answer.c_str();
}

extern "C" EMSCRIPTEN_KEEPALIVE int OverpaintWebStandAt(float x, float z, float yawDegrees) {
    game::Player* player = game::Player::instance.Get();
    if (!player || !player->t) return 0;
    player->t->SetPosition({x, player->t->position().y, z});
    player->t->SetRotation(engine::Quaternion::AngleAxis(yawDegrees, engine::Vector3::Up()));
    if (player->firstPersonController) player->firstPersonController->ResetCameraRotation();
    return 1;
}

extern "C" EMSCRIPTEN_KEEPALIVE void OverpaintWebSetPenPressure(int on) { game::SettingsManager::SetPenPressureEnabled(on != 0); }

// Starts the login; the page sees its end in the state's "loggedInAs".
extern "C" EMSCRIPTEN_KEEPALIVE int OverpaintWebLogIn(const char* email, const char* password) {
    game::ArtNetworking* net = game::ArtNetworking::Instance();
    if (!net) return 0;
    net->Login(email, password, game::Completion<protocol::UserRecord>([](const engine::Result<protocol::UserRecord>& r) {
        if (r.ok()) game::LoginManager::LogIn(r.value());
    }));
    return 1;
}

namespace overpaint_web {

void InstallTestProbe() {
    EM_ASM({
        window.overpaintProbe = function() { return JSON.parse(UTF8ToString(_OverpaintWebProbe())); };
        window.overpaintStandAt = function(x, z, yaw) { return _OverpaintWebStandAt(x, z, yaw) === 1; };
        window.overpaintSetPenPressure = function(on) { _OverpaintWebSetPenPressure(on ? 1 : 0); };
        window.overpaintLogIn = function(email, password) {
            var e = allocateUTF8(email);
            var p = allocateUTF8(password);
            var started = _OverpaintWebLogIn(e, p) === 1;
            _free(e);
            _free(p);
            return started;
        };
    });
}

}  // namespace overpaint_web
