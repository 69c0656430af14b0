// UndoStack and UndoSystem: painting is undone by whole canvas textures. Before every
// change the stroke engine pushes the texture that held the painting's state; undo and
// redo swap textures, nothing is replayed. The stack is bounded (UNDO_LIMIT states of one
// 512 x 512 texture each), counts net changes for the panel's submit rule, and the system
// collapses runs of mirror flips so that flipping back and forth cannot fill the history.
// Plain classes, main thread only. Depends on engine textures and events only: the
// restore callback is how a popped state reaches the canvas.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "engine/core/event.h"
#include "engine/render/texture.h"

namespace game {

class UndoStack {
public:
    static constexpr int UNDO_LIMIT = 45;

    UndoStack();

    bool HasUndo() const { return undoStack.size() > 1; }
    bool HasRedo() const { return !redoStack.empty(); }
    bool HasStrokes() const { return strokeCount > 1; }
    int StrokeCount() const { return strokeCount; }

    void AddUndo(engine::Texture2DPtr tex);
    engine::Texture2DPtr Pop(engine::Texture2DPtr currentTex);
    engine::Texture2DPtr PopRedo(engine::Texture2DPtr currentTex);
    void RemoveThirdToLast();
    void Clear();

    // Read-only views for the panel and for checks of the history's bounds.
    const std::vector<engine::Texture2DPtr>& UndoStates() const { return undoStack; }
    const std::vector<engine::Texture2DPtr>& RedoStates() const { return redoStack; }

private:
    int strokeCount = 0;
    std::vector<engine::Texture2DPtr> undoStack;  // oldest first
    std::vector<engine::Texture2DPtr> redoStack;  // most recently undone last
};

class UndoSystem {
public:
    using RestoreCallback = std::function<void(engine::Texture2DPtr)>;

    explicit UndoSystem(RestoreCallback writeTexToCurrentCanvas);

    bool HasUndo() const { return undoStack.HasUndo(); }
    bool HasRedo() const { return undoStack.HasRedo(); }
    bool HasStrokes() const { return undoStack.HasStrokes(); }
    int StrokeCount() const { return undoStack.StrokeCount(); }

    engine::Event<>& OnUndoStateChanged() { return onUndoStateChanged; }

    void AddUndoState(engine::Texture2DPtr tex, bool isFlip);
    void Undo(engine::Texture2DPtr currentTex);
    void Redo(engine::Texture2DPtr currentTex);
    void Clear();

    const UndoStack& Stack() const { return undoStack; }

private:
    UndoStack undoStack;
    engine::Event<> onUndoStateChanged;
    RestoreCallback writeTexToCurrentCanvas;
    bool prevWasFilp = false;
    bool prevPrevWasFilp = false;
    bool prevPrevPrevWasFilp = false;
};

}  // namespace game
