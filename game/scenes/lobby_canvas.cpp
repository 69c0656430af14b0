// The lobby's framed canvas: a black frame block, the painting sprite just in front of
// it and a paper plaque with the painting's names beneath.
#include "game/scenes/lobby_canvas.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/texture.h"
#include "engine/ui/ui_factory.h"
#include "engine/ui/ui_style.h"
#include "game/settings/dark_mode_theme.h"

namespace game {

namespace {

using namespace engine;

// Pixels of the blank canvas: a 512 canvas is one world unit across, as every painting.
constexpr float BLANK_PIXELS = 512;
// The plaque, in canvas units, and its world size per canvas unit.
constexpr Vector2 PLAQUE_SIZE{480, 56};
constexpr float PLAQUE_SCALE = 0.005f;

std::shared_ptr<Sprite> BlankSprite() {
    static std::shared_ptr<Sprite> blank =
        Sprite::Create(nullptr, Rect{0, 0, BLANK_PIXELS, BLANK_PIXELS}, {0.5f, 0.5f}, BLANK_PIXELS);
    return blank;
}

std::shared_ptr<Material> FrameMaterial(Vector3 scale) {
    auto m = Material::Create("Custom/SimpleOutline");
    m->SetFloat("_Outline_Width", 0.03f);
    m->SetColor("_Color", Color(0.08f, 0.08f, 0.08f, 1));
    m->SetColor("_Outline_Color", Color::Black());
    m->SetVector("_WorldScale", Vector4(scale, 1));
    return m;
}

}  // namespace

LobbyCanvas* LobbyCanvas::Build(Scene scene, const std::string& name, Vector3 position, Quaternion rotation) {
    GameObject* root = GameObject::Create(name, scene);
    root->transform()->SetPositionAndRotation(position, rotation);
    auto* canvas = root->AddComponent<LobbyCanvas>();

    // Local +z points into the wall: the frame sits behind the painting, the plaque
    // a hair in front of the wall.
    GameObject* frame = GameObject::Create("Frame", root->transform());
    Vector3 frameSize{SIZE + 2 * FRAME_BORDER, SIZE + 2 * FRAME_BORDER, FRAME_DEPTH};
    frame->transform()->SetLocalPosition({0, 0, FRAME_DEPTH / 2});
    frame->transform()->SetLocalScale(frameSize);
    frame->AddComponent<MeshFilter>()->mesh = Mesh::Cube();
    frame->AddComponent<MeshRenderer>()->SetSharedMaterial(FrameMaterial(frameSize));

    GameObject* painting = GameObject::Create("Painting", root->transform());
    painting->transform()->SetLocalPosition({0, 0, -0.01f});
    painting->transform()->SetLocalScale({SIZE, SIZE, 1});
    auto* sr = painting->AddComponent<SpriteRenderer>();
    sr->sprite = BlankSprite();
    canvas->canvasSpriteRenderer = Ref<SpriteRenderer>(sr);

    Canvas* plaque = UIFactory::CreateWorldCanvas(name + " Plaque", PLAQUE_SIZE, PLAQUE_SCALE);
    plaque->worldRasterScale = 2;
    plaque->transform()->SetParent(root->transform(), false);
    plaque->transform()->SetLocalPosition({0, -(SIZE / 2 + FRAME_BORDER + 0.22f), FRAME_DEPTH - 0.02f});
    plaque->transform()->SetLocalRotation(Quaternion{});
    plaque->transform()->SetLocalScale({PLAQUE_SCALE, PLAQUE_SCALE, PLAQUE_SCALE});
    Image* body = UIFactory::CreatePanel(plaque->transform(), "Plate", {0.5f, 0.5f}, {0, 0}, PLAQUE_SIZE, UIStyle::SURFACE);
    TextLabel* text = UIFactory::CreateText(body->transform(), "Names", "", {0.5f, 0.5f}, {0, 0},
                                            PLAQUE_SIZE - Vector2{16, 4}, 26, TextAlignment::MiddleCenter);
    text->enableWordWrapping = false;
    canvas->label = Ref<TextLabel>(text);
    canvas->plaque = Ref<GameObject>(plaque->gameObject());
    DarkModeTheme::Swap(body, UIStyle::INK);
    DarkModeTheme::Swap(text, UIStyle::PAPER);
    plaque->gameObject()->SetActive(false);  // no plaque on a blank canvas
    return canvas;
}

void LobbyCanvas::RemapRefs(const RefRemap& remap) {
    engine::Component::RemapRefs(remap);
    remap(canvasSpriteRenderer);
    remap(label);
    remap(plaque);
}

std::string LobbyCanvas::LabelText(const protocol::FileData& data) {
    std::string painters = data.creator1Username;
    if (!data.creator2Username.empty()) painters += (painters.empty() ? "" : " & ") + data.creator2Username;
    if (painters.empty()) return data.id;
    return data.id + " \u2014 " + painters;
}

std::string LobbyCanvas::LabelShown() const {
    TextLabel* text = label.Get();
    return text ? text->text() : std::string();
}

void LobbyCanvas::SetupForData(protocol::FileData record) {
    StopRoutine(loadRoutine);
    SetCanvasTexture(nullptr);
    loadFailed = false;
    if (TextLabel* text = label.Get()) text->SetText(LabelText(record));
    if (GameObject* plate = plaque.Get()) plate->SetActive(true);
    std::string url = record.path;
    data = std::move(record);
    if (url.empty()) {
        loadFailed = true;
        Log::Warning("Lobby canvas: painting has no image: " + data->id);
        return;
    }
    loadRoutine = StartRoutine(LoadImage(std::move(url)));
}

Routine LobbyCanvas::LoadImage(std::string url) {
    // Shared, not on this routine's frame: an image served from the byte cache arrives
    // through the decoder's own routine, which may outlive this one.
    struct Outcome {
        NetTexture texture;
        bool failed = false;
    };
    auto outcome = std::make_shared<Outcome>();
    // Made outside the co_await: g++ 12 destroys temporaries of a co_await expression
    // twice, which would drop the callbacks' hold on `outcome` twice.
    Routine download = NetUtility::GetTexture(
        url, [outcome](NetTexture t, const Bytes&) { outcome->texture = std::move(t); },
        [outcome] { outcome->failed = true; }, true);
    co_await download;
    WaitUntil delivered{[outcome] { return outcome->texture != nullptr || outcome->failed; }};
    co_await delivered;
    if (outcome->failed) {
        loadFailed = true;
        Log::Warning("Lobby canvas: could not download " + url);
        co_return;
    }
    SetCanvasTexture(std::move(outcome->texture));
}

void LobbyCanvas::SetCanvasTexture(NetTexture tex) {
    texture = std::move(tex);
    SpriteRenderer* sr = canvasSpriteRenderer.Get();
    if (!sr) return;
    sr->sprite = texture ? Sprite::Create(texture, static_cast<float>(texture->width())) : BlankSprite();
}

}  // namespace game
