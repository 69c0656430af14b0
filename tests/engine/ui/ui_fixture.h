// A fresh engine and one event system fed by hand-made input frames, on a 1920 × 1080
// screen (so canvas units equal pixels). Press/Release/Click/Drag drive the mouse pointer.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/ui/event_system.h"
#include "engine/ui/ui_clipboard.h"
#include "engine/ui/layout_group.h"
#include "engine/ui/ui_factory.h"
#include "engine/ui/ui_style.h"

namespace uitest {

// Gives each test its own engine, one event system and a screen canvas, and turns calls such as
// Click or Keys into input frames. The active canvases are laid out before each frame goes to
// events->Process, so hits are judged against current positions. Press, MoveTo and Release record
// their point in mouse, and Keys repeats that point so that typing does not move the pointer.
class UITest : public ::testing::Test {
protected:
    void SetUp() override {
        engine = std::make_unique<engine::Engine>();
        clock = &engine::Time::UseClock<engine::ManualClock>();
        engine::Canvas::SetScreenSize({1920, 1080});
        engine::UIClipboard::UseMemory();
        auto* go = engine::GameObject::Create("EventSystem");
        events = go->AddComponent<engine::EventSystem>();
        // Controls then react only to frames handed to Process, and the machine's real mouse and
        // keyboard cannot disturb a test.
        events->readPlatformInput = false;
        canvas = engine::UIFactory::CreateScreenCanvas("Canvas");
    }
    void TearDown() override { engine.reset(); }

    void Layout() {
        for (engine::Canvas* c : engine::Canvas::ActiveCanvases()) c->UpdateLayout();
    }
    // Screen position of a point in canvas root space (the screen's centre is 0, 0).
    static engine::Vector2 Screen(engine::Vector2 rootLocal) { return rootLocal + engine::Vector2{960, 540}; }

    void Frame(engine::UIPointerInput pointer, std::vector<engine::UIKeyEvent> keys = {}) {
        Layout();
        engine::UIInputFrame f;
        f.pointers.push_back(pointer);
        f.keys = std::move(keys);
        events->Process(f);
    }
    void Keys(std::vector<engine::UIKeyEvent> keys) {
        Layout();
        engine::UIInputFrame f;
        engine::UIPointerInput idle{-1, mouse, false, false, false};
        f.pointers.push_back(idle);
        f.keys = std::move(keys);
        events->Process(f);
    }
    void Press(engine::Vector2 screen) {
        mouse = screen;
        // The three flags act as held, went down in this frame and came up in this frame: a press
        // sets the first two, a move keeps the first, a release sets only the last.
        Frame({-1, screen, true, true, false});
    }
    void MoveTo(engine::Vector2 screen) {
        mouse = screen;
        Frame({-1, screen, true, false, false});
    }
    void Release(engine::Vector2 screen) {
        mouse = screen;
        Frame({-1, screen, false, false, true});
    }
    void Click(engine::Vector2 screen) {
        Press(screen);
        Release(screen);
    }
    void Drag(engine::Vector2 from, engine::Vector2 to, int steps = 5) {
        Press(from);
        // The cast keeps the fraction from being an integer division. With 5 steps from x = 0 to x
        // = 100 the moves land on 20, 40, 60, 80 and 100.
        for (int i = 1; i <= steps; ++i) MoveTo(from + (to - from) * (static_cast<float>(i) / steps));
        Release(to);
    }
    void Scroll(engine::Vector2 screen, float notches) {
        Layout();
        engine::UIInputFrame f;
        // The mouse member is left alone here, so a later Keys call puts the pointer back where
        // the last press, move or release left it.
        f.pointers.push_back({-1, screen, false, false, false});
        f.scroll = {0, notches};
        events->Process(f);
    }

    std::unique_ptr<engine::Engine> engine;
    engine::ManualClock* clock = nullptr;
    engine::EventSystem* events = nullptr;
    engine::Canvas* canvas = nullptr;
    engine::Vector2 mouse{0, 0};
};

inline engine::UIKeyEvent KeyDown(engine::Key k, bool shift = false, bool ctrl = false) {
    return engine::UIKeyEvent::KeyDown(k, shift, ctrl);
}
inline engine::UIKeyEvent Text(std::string s) { return engine::UIKeyEvent::TextInput(std::move(s)); }

}  // namespace uitest
