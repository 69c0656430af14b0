// A fresh engine with a manual clock for each test; Step() runs one frame of `dt` seconds.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/time.h"

namespace coretest {

class CoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine = std::make_unique<engine::Engine>();
        clock = &engine::Time::UseClock<engine::ManualClock>();
    }
    void TearDown() override { engine.reset(); }
    void Step(double dt = 0.1, int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            clock->Advance(dt);
            engine->RunFrame();
        }
    }
    std::vector<std::string> trace;  // outlives the engine, so teardown calls can still write
    std::unique_ptr<engine::Engine> engine;
    engine::ManualClock* clock = nullptr;
};

// Appends "<name>.<Step>" to a shared trace for every lifecycle call.
struct Tracer : engine::Clonable<Tracer> {
    std::vector<std::string>* trace = nullptr;
    std::string id;
    int order = 0;
    Tracer() = default;
    Tracer(std::vector<std::string>* t, std::string n, int o = 0) : trace(t), id(std::move(n)), order(o) {}
    void Log(const char* step) {
        if (trace) trace->push_back(id + "." + step);
    }
    int ExecutionOrder() const override { return order; }
    void Awake() override { Log("Awake"); }
    void OnEnable() override { Log("OnEnable"); }
    void Start() override { Log("Start"); }
    void Update() override { Log("Update"); }
    void LateUpdate() override { Log("LateUpdate"); }
    void FixedUpdate() override { Log("FixedUpdate"); }
    void OnDisable() override { Log("OnDisable"); }
    void OnDestroy() override { Log("OnDestroy"); }
    void OnApplicationQuit() override { Log("OnApplicationQuit"); }
};

}  // namespace coretest
