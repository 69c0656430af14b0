// The undo history: bounded states, the stroke counter, redo clearing and the collapse
// of flip runs. Textures stand for states by identity; no pixels are needed.
#include <gtest/gtest.h>

#include <vector>

#include "game/painting/undo_system.h"

using engine::Texture2D;
using engine::Texture2DPtr;
using game::UndoStack;
using game::UndoSystem;

namespace {

// A session: the canvas texture the restore callback puts back, and how often the
// change event was raised.
struct Session {
    Texture2DPtr current = Texture2D::Create(1, 1);
    int events = 0;
    UndoSystem undo{[this](Texture2DPtr tex) { current = std::move(tex); }};
    Session() {
        undo.OnUndoStateChanged().Add([this] { ++events; });
        undo.AddUndoState(current, false);  // the entry push
    }
    // A baked change: the pre-change texture is pushed and a new one shown.
    Texture2DPtr Paint(bool isFlip = false) {
        undo.AddUndoState(current, isFlip);
        current = Texture2D::Create(1, 1);
        return current;
    }
    void Undo() { undo.Undo(current); }
    void Redo() { undo.Redo(current); }
};

TEST(UndoSystem, OneStrokeUndoneShowsTheEntryTextureAndCanBeRedone) {
    Session s;
    Texture2DPtr entry = s.current;
    Texture2DPtr stroke = s.Paint();
    s.Undo();
    EXPECT_EQ(s.current, entry);
    EXPECT_FALSE(s.undo.HasUndo());
    EXPECT_TRUE(s.undo.HasRedo());
    EXPECT_EQ(s.undo.StrokeCount(), 1);
    EXPECT_FALSE(s.undo.HasStrokes());
    s.Redo();
    EXPECT_EQ(s.current, stroke);
    EXPECT_EQ(s.undo.StrokeCount(), 2);
    EXPECT_TRUE(s.undo.HasStrokes());
    // The texture on the canvas is never in either stack.
    for (const auto* list : {&s.undo.Stack().UndoStates(), &s.undo.Stack().RedoStates()})
        for (const Texture2DPtr& t : *list) EXPECT_NE(t, s.current);
}

TEST(UndoSystem, ANewStrokeAfterUndoEmptiesTheRedoHistory) {
    Session s;
    s.Paint();
    s.Undo();
    ASSERT_TRUE(s.undo.HasRedo());
    s.Paint();
    EXPECT_FALSE(s.undo.HasRedo());
    int events = s.events;
    s.Redo();  // nothing to redo: no change, no event
    EXPECT_EQ(s.events, events);
}

TEST(UndoSystem, NothingToUndoOrRedoRaisesNoEvent) {
    Session s;
    Texture2DPtr entry = s.current;
    const int events = s.events;
    s.Undo();
    s.Redo();
    EXPECT_EQ(s.events, events);
    EXPECT_EQ(s.current, entry);
    EXPECT_EQ(s.undo.StrokeCount(), 1);
}

TEST(UndoSystem, FiftyStrokesKeepFortyFiveStatesAndCountEveryStroke) {
    Session s;
    Texture2DPtr entry = s.current;
    for (int i = 0; i < 50; ++i) s.Paint();
    EXPECT_EQ(s.undo.Stack().UndoStates().size(), static_cast<size_t>(UndoStack::UNDO_LIMIT));
    EXPECT_EQ(s.undo.StrokeCount(), 51);
    // Memory: at most 45 canvas textures (1 MiB each at 512 x 512) are kept; the dropped
    // ones are released at once, since the history held their only reference.
    std::weak_ptr<Texture2D> entryWeak = entry;
    entry.reset();
    EXPECT_TRUE(entryWeak.expired());
    int undos = 0;
    while (s.undo.HasUndo()) {
        s.Undo();
        ++undos;
    }
    EXPECT_EQ(undos, 44);
    EXPECT_EQ(s.undo.Stack().UndoStates().size(), 1u);
    EXPECT_EQ(s.undo.StrokeCount(), 51 - 44);
}

TEST(UndoSystem, FourFlipsInARowCollapseToTwoStates) {
    Session s;
    s.Paint();
    Texture2DPtr beforeFlips = s.current;
    const int count = s.undo.StrokeCount();
    const size_t states = s.undo.Stack().UndoStates().size();
    // A flip pushes the shown texture and shows its mirror: A, A', A, A'.
    Texture2DPtr a = beforeFlips, mirrored = Texture2D::Create(1, 1);
    for (int i = 0; i < 4; ++i) {
        s.undo.AddUndoState(s.current, true);
        s.current = (i % 2 == 0) ? mirrored : a;
    }
    EXPECT_EQ(s.current, a);
    EXPECT_EQ(s.undo.StrokeCount(), count + 2);
    ASSERT_EQ(s.undo.Stack().UndoStates().size(), states + 2);
    EXPECT_EQ(s.undo.Stack().UndoStates().back(), mirrored);
    // Two undos return to the state before the flips (the last non-flip push).
    s.Undo();
    s.Undo();
    EXPECT_EQ(s.undo.Stack().UndoStates().size(), states);
}

TEST(UndoSystem, AfterACollapseEverySecondFlipCollapsesAgain) {
    // Net states added by each consecutive flip of a long run.
    Session s;
    std::vector<int> added;
    for (int i = 0; i < 8; ++i) {
        const int before = s.undo.StrokeCount();
        s.Paint(true);
        added.push_back(s.undo.StrokeCount() - before);
    }
    EXPECT_EQ(added, (std::vector<int>{1, 1, 1, -1, 1, -1, 1, -1}));
}

TEST(UndoSystem, RedoEndsAFlipRun) {
    Session s;
    for (int i = 0; i < 3; ++i) s.Paint(true);
    s.Undo();
    s.Redo();
    // Without the redo this flip would be the fourth of a run and collapse.
    const int before = s.undo.StrokeCount();
    s.Paint(true);
    EXPECT_EQ(s.undo.StrokeCount(), before + 1);
    // An undo leaves the flags alone: three flips, undo, flip still collapses.
    Session t;
    for (int i = 0; i < 3; ++i) t.Paint(true);
    t.Undo();
    const int beforeT = t.undo.StrokeCount();
    t.Paint(true);
    EXPECT_EQ(t.undo.StrokeCount(), beforeT - 1);
}

TEST(UndoSystem, ClearEmptiesTheHistoryButKeepsSubscribers) {
    Session s;
    s.Paint();
    s.undo.Clear();
    EXPECT_EQ(s.undo.StrokeCount(), 0);
    EXPECT_FALSE(s.undo.HasUndo());
    EXPECT_FALSE(s.undo.HasRedo());
    const int events = s.events;
    s.undo.AddUndoState(s.current, false);
    EXPECT_EQ(s.events, events + 1);
}

}  // namespace
