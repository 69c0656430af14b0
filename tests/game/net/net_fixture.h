// A headless engine wired to a fake game server on loopback, for the client network
// tests: the frame clock is manual (1/60 s a frame unless a test says otherwise), the
// preferences store is in memory, and the server answers "token?id=" itself and hands
// every other request to the test's `route`.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/preferences.h"
#include "engine/core/time.h"
#include "engine/http/http_client.h"
#include "engine/http/http_system.h"
#include "game/net/art_networking.h"
#include "game/net/login_manager.h"
#include "game/net/net_settings.h"
#include "game/net/net_utility.h"
#include "game/net/png_loader.h"
#include "protocol/token_scheme.h"
#include "tests/engine/http/loopback_server.h"

namespace nettest {

using testing_http::Reply;
using testing_http::Request;

// A component that only hosts routines.
struct Host : engine::Component {};

class FakeGameServer {
public:
    FakeGameServer() : server([this](const Request& r) { return Handle(r); }) {}

    std::string BaseUrl() const { return server.BaseUrl(); }
    std::vector<Request> Requests() const { return server.Requests(); }
    size_t BytesStreamed() const { return server.BytesStreamed(); }
    // Requests other than the token exchange, in arrival order.
    std::vector<Request> ApiRequests() const {
        std::vector<Request> out;
        for (auto& r : server.Requests())
            if (r.path != "/api/token") out.push_back(r);
        return out;
    }
    int TokenRequests() const {
        int n = 0;
        for (auto& r : server.Requests()) n += r.path == "/api/token";
        return n;
    }

    // Token replies: expiry relative to now, and whether sTs is sent.
    void SetToken(std::string token, int64_t tsMod, int64_t validForMs, std::optional<int64_t> sTs = std::nullopt) {
        std::lock_guard lock(mutex);
        tokenReply = {std::move(token), tsMod, validForMs, sTs};
    }
    // Replaces the token answer entirely (malformed replies).
    void SetRawTokenBody(std::optional<std::string> body) {
        std::lock_guard lock(mutex);
        rawTokenBody = std::move(body);
    }
    void SetRoute(std::function<Reply(const Request&)> r) {
        std::lock_guard lock(mutex);
        route = std::move(r);
    }

private:
    Reply Handle(const Request& r) {
        std::lock_guard lock(mutex);
        if (r.path == "/api/token") {
            if (rawTokenBody) return Reply{200, *rawTokenBody};
            protocol::TokenReply reply;
            reply.token = tokenReply.token;
            reply.tsMod = tokenReply.tsMod;
            reply.validUntil = game::NetUtility::NowMilliseconds() + tokenReply.validForMs;
            reply.sTs = tokenReply.sTs;
            return Reply{200, "\"" + protocol::EncodeTokenReply(reply) + "\""};
        }
        if (route) return route(r);
        return Reply{404, "no route"};
    }

    struct TokenSpec {
        std::string token = "servertoken";
        int64_t tsMod = 7;
        int64_t validForMs = 3600 * 1000;
        std::optional<int64_t> sTs;
    };
    std::mutex mutex;
    TokenSpec tokenReply;
    std::optional<std::string> rawTokenBody;
    std::function<Reply(const Request&)> route;
    testing_http::LoopbackServer server;  // last: stops before the state it reads goes away
};

class NetTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::PlayerPrefs::UseInMemory();
        engine = std::make_unique<engine::Engine>();
        clock = &engine::Time::UseClock<engine::ManualClock>();
        engine->AddSystem<engine::HttpSystem>(client, 1);
        game::NetUtility::SetHttpClient(&client);
        game::NetUtility::ResetForNewRun();
        game::PNGLoader::ResetForNewRun();
        game::LoginManager::SetUserRecord(std::nullopt);
        game::NetSettings::UseServer(server.BaseUrl());
        host = engine::GameObject::Create("Host")->AddComponent<Host>();
        Step();  // frame 1: the limiter's clock starts past zero like a running game's
    }
    void TearDown() override {
        engine.reset();
        client.CancelAll();
        game::NetUtility::SetHttpClient(nullptr);
        game::NetSettings::Reset();
    }

    void Step(double dt = 1.0 / 60.0, int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            clock->Advance(dt);
            engine->RunFrame();
        }
    }
    // Runs frames until `done` (or a generous limit, which fails the test).
    void RunUntil(const std::function<bool()>& done, int maxFrames = 3000, double dt = 1.0 / 60.0) {
        for (int i = 0; i < maxFrames && !done(); ++i) Step(dt);
        ASSERT_TRUE(done()) << "condition not reached in " << maxFrames << " frames";
    }
    // Runs frames until nothing is in flight on the client and no routine waits.
    void Settle(int maxFrames = 3000) {
        int quiet = 0;
        for (int i = 0; i < maxFrames && quiet < 10; ++i) {
            Step();
            quiet = client.PendingCount() == 0 && engine::RoutineScheduler::RunningCount() == 0 ? quiet + 1 : 0;
        }
    }
    game::ArtNetworking& Net() { return *game::ArtNetworking::Instance(); }

    FakeGameServer server;
    engine::HttpClient client;
    std::unique_ptr<engine::Engine> engine;
    engine::ManualClock* clock = nullptr;
    Host* host = nullptr;
};

}  // namespace nettest
