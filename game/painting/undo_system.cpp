// UndoStack and UndoSystem: the bounded texture history and its flip collapsing.
#include "game/painting/undo_system.h"

#include <utility>

namespace game {

UndoStack::UndoStack() {
    undoStack.reserve(UNDO_LIMIT + 1);
    redoStack.reserve(UNDO_LIMIT);
}

void UndoStack::AddUndo(engine::Texture2DPtr tex) {
    redoStack.clear();
    undoStack.push_back(std::move(tex));
    ++strokeCount;
    // Dropping the oldest state releases its texture at once: the stacks hold the only
    // references to past canvas textures.
    if (static_cast<int>(undoStack.size()) > UNDO_LIMIT) undoStack.erase(undoStack.begin());
}

engine::Texture2DPtr UndoStack::Pop(engine::Texture2DPtr currentTex) {
    redoStack.push_back(std::move(currentTex));
    engine::Texture2DPtr top = std::move(undoStack.back());
    undoStack.pop_back();
    --strokeCount;
    return top;
}

engine::Texture2DPtr UndoStack::PopRedo(engine::Texture2DPtr currentTex) {
    undoStack.push_back(std::move(currentTex));
    engine::Texture2DPtr top = std::move(redoStack.back());
    redoStack.pop_back();
    ++strokeCount;
    return top;
}

void UndoStack::RemoveThirdToLast() {
    if (undoStack.size() < 3) return;
    undoStack.erase(undoStack.end() - 3);
    --strokeCount;
}

void UndoStack::Clear() {
    undoStack.clear();
    redoStack.clear();
    strokeCount = 0;
}

UndoSystem::UndoSystem(RestoreCallback restore) : writeTexToCurrentCanvas(std::move(restore)) {}

void UndoSystem::AddUndoState(engine::Texture2DPtr tex, bool isFlip) {
    undoStack.AddUndo(std::move(tex));
    // The fourth flip in a row: a flip undone by a flip shows the same image, so the two
    // oldest states of the run go, keeping a run of flips from filling the history.
    if (isFlip && prevWasFilp && prevPrevWasFilp && prevPrevPrevWasFilp) {
        undoStack.RemoveThirdToLast();
        undoStack.RemoveThirdToLast();
        prevPrevWasFilp = false;
        prevPrevPrevWasFilp = false;
    }
    onUndoStateChanged.Invoke();
    prevPrevPrevWasFilp = prevPrevWasFilp;
    prevPrevWasFilp = prevWasFilp;
    prevWasFilp = isFlip;
}

void UndoSystem::Undo(engine::Texture2DPtr currentTex) {
    if (!HasUndo()) return;
    engine::Texture2DPtr restored = undoStack.Pop(std::move(currentTex));
    if (writeTexToCurrentCanvas) writeTexToCurrentCanvas(std::move(restored));
    onUndoStateChanged.Invoke();
}

void UndoSystem::Redo(engine::Texture2DPtr currentTex) {
    if (!HasRedo()) return;
    engine::Texture2DPtr restored = undoStack.PopRedo(std::move(currentTex));
    if (writeTexToCurrentCanvas) writeTexToCurrentCanvas(std::move(restored));
    onUndoStateChanged.Invoke();
    prevWasFilp = false;
    prevPrevWasFilp = false;
    prevPrevPrevWasFilp = false;
}

void UndoSystem::Clear() { undoStack.Clear(); }

}  // namespace game
