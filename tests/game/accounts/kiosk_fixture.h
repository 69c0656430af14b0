// The kiosk and the player's screen against the fake game server: a headless engine with
// the input system, the localisation table in English, a pinned clock, and a fake server
// whose answers the tests set by path prefix. Opened web pages are recorded instead.
// A route may be held back (the server does not answer) until the test lets it go.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/input/input.h"
#include "engine/input/input_system.h"
#include "engine/ui/event_system.h"
#include "engine/ui/ui_factory.h"
#include "game/accounts/login_kiosk.h"
#include "game/frame/date_utility.h"
#include "game/player/input_util.h"
#include "game/rating/rating_ui.h"
#include "game/settings/localizer.h"
#include "protocol/json_mapping.h"
#include "tests/game/net/net_fixture.h"

namespace kiosktest {

inline constexpr int64_t NOW = 1'700'000'000'000;  // the pinned clock, ms since 1970
inline constexpr const char* USER_ID = "u1234567890";
inline constexpr const char* PAINTING_ID = "4242_1700000000_2";

inline protocol::UserRecord User(const std::string& name, const std::string& id = USER_ID) {
    protocol::UserRecord r;
    r.username = name;
    r.email = name + "@example.com";
    r.id = id;
    return r;
}

inline nettest::Reply Json(const protocol::UserRecord& record) {
    nettest::Reply r{200, protocol::ToJsonText(record)};
    r.contentType = "application/json";
    return r;
}

class KioskTest : public nettest::NetTest {
protected:
    void SetUp() override {
        NetTest::SetUp();
        engine->AddSystem<engine::InputSystem>();
        engine::Input::SetScreenSize(1280, 720);
        engine::Input::SetTouchMode(false);
        game::InputUtil::ResetAll();
        engine::GameObject::Create("InputUtil")->AddComponent<game::InputUtil>();
        engine::GameObject::Create("EventSystem")->AddComponent<engine::EventSystem>();
        game::Localizer::Reset();
        game::Localizer::LoadLanguage(game::SupportedLanguage::English);
        game::LoginManager::LogOut();
        game::DateUtility::SetNowOverride([] { return NOW; });
        game::RatingUI::openUrl = [this](const std::string& url) { opened.push_back(url); };
        server.SetRoute([this](const nettest::Request& r) { return Answer(r); });
    }
    void TearDown() override {
        held = false;
        game::RatingUI::openUrl = nullptr;
        game::DateUtility::SetNowOverride(nullptr);
        game::LoginManager::LogOut();
        NetTest::TearDown();
    }

    // What the server answers for paths starting with "/api/" + `prefix` (the longest
    // prefix wins; anything unrouted gets 404).
    void Route(const std::string& prefix, nettest::Reply reply) {
        std::lock_guard lock(mutex);
        routes[prefix] = std::move(reply);
    }
    // Requests to paths under "/api/" + `prefix` hang unanswered until Release().
    void Hold(const std::string& prefix) {
        std::lock_guard lock(mutex);
        heldPrefix = prefix;
        held = true;
    }
    void Release() { held = false; }
    // The API paths asked for (without "/api/"), in order.
    std::vector<std::string> Asked() const {
        std::vector<std::string> out;
        for (const auto& r : server.ApiRequests()) out.push_back(r.path.substr(5));
        return out;
    }
    size_t CountAsked(const std::string& prefix) const {
        size_t n = 0;
        for (const std::string& p : Asked()) n += p.rfind(prefix, 0) == 0;
        return n;
    }

    // A kiosk built as the scenes build it, started once whole; with `atScreen` the
    // camera has glided to its screen, which then takes input.
    game::LoginKiosk* MakeKiosk(bool atScreen = true) {
        engine::GameObject* go = engine::GameObject::Create("Kiosk");
        go->SetActive(false);
        game::LoginKiosk* k = game::LoginKiosk::Build(*go, {0, 1.45f, 0});
        go->SetActive(true);
        if (atScreen) {
            if (!camera) camera = engine::GameObject::Create("Camera")->transform();
            k->Enter(*camera, [] {});
            for (int i = 0; i < 120 && !k->AtScreen(); ++i) Step();
            EXPECT_TRUE(k->AtScreen());
        }
        return k;
    }
    engine::Transform* camera = nullptr;
    // Which page shows: "login", "signup", "platform", "account", "feed" or "" (several or none).
    static std::string PageShown(const game::LoginKiosk& k) {
        std::vector<std::string> shown;
        auto on = [](const engine::Component* c) { return c && c->gameObject()->activeSelf(); };
        if (on(k.loginScreen.Get())) shown.push_back("login");
        if (on(k.signUpScreen.Get())) shown.push_back("signup");
        if (on(k.steamSignUpScreen.Get())) shown.push_back("platform");
        if (on(k.loggedInScreen.Get())) shown.push_back("account");
        if (on(k.feedScreen.Get())) shown.push_back("feed");
        return shown.size() == 1 ? shown[0] : std::string();
    }
    static void Click(const engine::Ref<engine::Button>& button) {
        ASSERT_TRUE(button);
        button->Press();
    }
    void Press(engine::Key key) {
        engine::Input::Queue(engine::InputEvent::KeyDown(key));
        Step();
        engine::Input::Queue(engine::InputEvent::KeyUp(key));
        Step();
    }

    std::vector<std::string> opened;

private:
    nettest::Reply Answer(const nettest::Request& r) {
        std::string path = r.path.substr(std::min<size_t>(5, r.path.size()));
        {
            std::lock_guard lock(mutex);
            if (!held || path.rfind(heldPrefix, 0) != 0) return Lookup(path);
        }
        // Held: no answer until released (or a few seconds of real time, so a forgotten
        // hold cannot hang the server thread).
        for (int i = 0; i < 400 && held; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::lock_guard lock(mutex);
        return Lookup(path);
    }
    nettest::Reply Lookup(const std::string& path) {
        const std::string* best = nullptr;
        for (const auto& [prefix, reply] : routes)
            if (path.rfind(prefix, 0) == 0 && (!best || prefix.size() > best->size())) best = &prefix;
        return best ? routes[*best] : nettest::Reply{404, "no route"};
    }

    std::mutex mutex;
    std::map<std::string, nettest::Reply> routes;
    std::string heldPrefix;
    std::atomic<bool> held{false};
};

}  // namespace kiosktest
