// Canvases against a fake game server on loopback: the server serves PNG images by path
// under "/images/", records every upload, and answers a completion with a new id. A
// canvas is built from the real template under a mount, so its frame, signs and barrier
// are the ones the game hangs.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/image/png_codec.h"
#include "game/frame/game_shaders.h"
#include "game/gallery/gallery_painting_canvas.h"
#include "game/gallery/painting_canvas_template.h"
#include "tests/game/net/net_fixture.h"

namespace gallerytest {

// The id the fake server gives a completed painting.
inline constexpr const char* COMPLETED_ID = "777_1700000000_2";

// A 512 x 512 PNG of one colour.
inline std::string SolidPng(engine::Color32 c) {
    std::vector<uint8_t> rgba(512 * 512 * 4);
    for (size_t i = 0; i < rgba.size(); i += 4) {
        rgba[i] = c.r;
        rgba[i + 1] = c.g;
        rgba[i + 2] = c.b;
        rgba[i + 3] = c.a;
    }
    engine::PngEncodeResult png = engine::EncodePng(rgba, 512, 512);
    return std::string(png.bytes.begin(), png.bytes.end());
}

class CanvasTest : public nettest::NetTest {
protected:
    void SetUp() override {
        NetTest::SetUp();
        game::RegisterGameShaders();
        server.SetRoute([this](const nettest::Request& r) {
            std::lock_guard lock(mutex);
            if (r.path.rfind("/images/", 0) == 0) {
                auto it = images.find(r.path.substr(8));
                if (it == images.end()) return nettest::Reply{404, "no such image"};
                nettest::Reply reply{200, it->second};
                reply.contentType = "image/png";
                return reply;
            }
            if (r.path.rfind("/api/upload/", 0) == 0) {
                uploads.push_back(r);
                return nettest::Reply{200, r.path.rfind("/api/upload/2/", 0) == 0 ? COMPLETED_ID : "true"};
            }
            return nettest::Reply{404, "no route"};
        });
    }

    // Serves `png` at imageHost + name.
    void Serve(const std::string& name, std::string png) {
        std::lock_guard lock(mutex);
        images[name] = std::move(png);
    }
    std::string ImageUrl(const std::string& name) const { return server.BaseUrl() + "images/" + name; }
    std::vector<nettest::Request> Uploads() {
        std::lock_guard lock(mutex);
        return uploads;
    }
    int ImageRequests() {
        int n = 0;
        for (const auto& r : server.Requests()) n += r.path.rfind("/images/", 0) == 0;
        return n;
    }

    // A canvas from the template on a mount at the origin, its local position `offset`
    // (the art feed creates them below their mount).
    game::GalleryPaintingCanvas* MakeCanvas(engine::Vector3 offset = {}) {
        engine::GameObject* mount = engine::GameObject::Create("Mount");
        game::GalleryPaintingCanvas* canvas = game::PaintingCanvasTemplate::Build(*mount->transform(), "Canvas");
        canvas->transform()->SetLocalPosition(offset);
        return canvas;
    }
    static bool Shown(const engine::Ref<engine::GameObject>& go) { return go && go->activeSelf(); }

    std::mutex mutex;
    std::map<std::string, std::string> images;
    std::vector<nettest::Request> uploads;
};

}  // namespace gallerytest
