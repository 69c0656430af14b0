// DrawingSystem's stroke engine: brush state, freehand strokes with smoothing and dab
// spacing, straight lines with angle snapping, the bake of the marks into a new canvas
// texture, undo pass-through, the eye dropper, the flip and show-previous-texture.
//
// The player sees pooled DrawingBrush quads while a stroke is in progress; the bake paints
// the current texture and those marks into the 512 x 512 RTexture with a DrawList (no
// render camera, no scene pass), then reads the target back without stalling: the read
// starts in the write routine's first step and is collected one frame later, when the
// routine shows the new texture anyway.
#include "game/painting/drawing_system.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/render/async_readback.h"
#include "engine/render/draw_list.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "game/frame/angle_util.h"
#include "game/painting/brush_loader.h"
#include "game/player/input_util.h"
#include "game/settings/audio_manager.h"

namespace game {

namespace {
// A wrapped list index: below 0 selects the last entry, at or past the count the first.
int32_t WrapIndex(int32_t value, size_t count) {
    // With 5 entries, -1 gives 4, and both 5 and 7 give 0. An empty list also gives 0, which is
    // not a valid index there, so users of the result must check for an empty list.
    if (count == 0) return 0;
    if (value < 0) return static_cast<int32_t>(count) - 1;
    if (value >= static_cast<int32_t>(count)) return 0;
    return value;
}

// The zero vector serves as the mark for "no last dab"; the limit on the squared length treats
// anything shorter than 0.00001 as zero.
bool IsZero(engine::Vector3 v) { return (v - engine::Vector3{}).SqrMagnitude() < 1e-10f; }
}  // namespace

// ---- lifecycle ----

void DrawingSystem::Awake() {
    // User patterns go behind the built-in ones, so built-in indices do not shift, and they are
    // added before the pixel loop so that it covers them too.
    for (engine::Texture2DPtr& tex : PatternLoader::GetUserPatternTextures()) fillTextures.push_back(std::move(tex));
    // Pattern pixels are read once here, never at fill time; an empty entry stays empty.
    fillTexPixels.clear();
    // Each texture adds exactly one entry, readable or not, so that fillTexPixels[i] belongs to
    // fillTextures[i].
    for (const engine::Texture2DPtr& tex : fillTextures) {
        if (tex && tex->isReadable()) {
            std::span<const engine::Color32> px = tex->GetPixels32();
            fillTexPixels.emplace_back(px.begin(), px.end());
        } else {
            fillTexPixels.emplace_back();
        }
    }
    for (engine::Texture2DPtr& tex : BrushLoader::GetUserBrushTextures()) brushTextures.push_back(std::move(tex));
    // Without a brush template there is no pool, and then DrawDot and PlaceDab do nothing.
    if (brush) runtime.brushPool = std::make_unique<SceneObjectPool<DrawingBrush>>(*brush, *transform());
    pathDots.reserve(128);
    // WriteBrushesRoutine and FlipCanvas use the undo system without a null check, so it has to
    // exist before the first stroke.
    EnsureUndoSystem();
    ConnectZoomManager();
}

// Made on first demand, because a listener may ask for OnUndoStateChanged before Awake has run.
// The undo system puts textures back through WriteTexToCurrentCanvas, so currentTex follows an
// undo as well as the display does.
UndoSystem& DrawingSystem::EnsureUndoSystem() {
    if (!runtime.undoSystem)
        runtime.undoSystem =
            std::make_unique<UndoSystem>([this](engine::Texture2DPtr tex) { WriteTexToCurrentCanvas(std::move(tex)); });
    return *runtime.undoSystem;
}

void DrawingSystem::Update() {
    if (!inDrawingMode) return;
    const bool showPrev = InputUtil::ShowPreviousTexture.IsPressed();
    // Acts only when the key changes state. Just the shown texture is swapped; currentTex keeps
    // the painting, so letting go brings it back.
    if (showPrev != isShowingPrevTex) {
        isShowingPrevTex = showPrev;
        SetVisibleCanvasTexture(showPrev ? prevTex : currentTex);
    }
    // A flip puts its result on the canvas, which would replace the previous texture while the key
    // still asks for it.
    if (!isShowingPrevTex && InputUtil::FlipCanvas.WasPressed()) FlipCanvas();
    UpdateMainDrawing();
}

void DrawingSystem::OnDestroy() {
    // A write in flight ends here, while the state it counts in still exists.
    StopAllRoutines();
    // Dabs handed out stay under this object and go with it; only the list is dropped.
    brushInstances.clear();
}

void DrawingSystem::RemapRefs(const engine::RefRemap& remap) {
    engine::Component::RemapRefs(remap);
    remap(brush);
    remap(lineBrush);
    remap(renderCamera);
    remap(currentCanvas);
    remap(fillMeshRenderer);
    remap(fillMeshFilter);
    remap(mainCamera);
    remap(mainCameraT);
    remap(brushInstances);
    // zoomManager and drawingUI name the scene's single zoom manager and panel, objects
    // of their own outside this one's hierarchy, so a clone keeps naming the same ones.
}

// ---- brush state ----

void DrawingSystem::SetBrushSizeInt(int32_t value) {
    brushSizeInt = std::clamp(value, MIN_BRUSH, MAX_BRUSH);
    // The line brush is updated as well, so a line still being dragged takes the new width at
    // once.
    if (engine::LineRenderer* line = lineBrush.Get()) {
        line->startWidth = BrushSize();
        line->endWidth = BrushSize();
    }
}

void DrawingSystem::SetSmoothingInt(int32_t value) { smoothingInt = std::clamp(value, MIN_SMOOTHING, MAX_SMOOTHING); }

void DrawingSystem::SetBrushColor(engine::Color value) {
    brushColor = value;
    // A pending line changes colour too, whereas dabs already placed keep the colour they were
    // given.
    if (engine::LineRenderer* line = lineBrush.Get()) {
        line->startColor = value;
        line->endColor = value;
    }
}

void DrawingSystem::SetBrushTexIndex(int32_t value) { brushTexIndex = WrapIndex(value, brushTextures.size()); }

engine::Texture2DPtr DrawingSystem::CurrentBrushTexture() const {
    // This also covers an empty list, where the index is 0 but there is no entry; callers get a
    // null tip.
    if (brushTexIndex < 0 || static_cast<size_t>(brushTexIndex) >= brushTextures.size()) return nullptr;
    return brushTextures[static_cast<size_t>(brushTexIndex)];
}

void DrawingSystem::SetFillTexIndex(int32_t value) {
    fillTexIndex = WrapIndex(value, fillTextures.size());
    engine::MeshRenderer* fill = fillMeshRenderer.Get();
    // The pattern is stored in the shared material because SubmitMarks reads `_MainTex` from there
    // when it bakes the fill mesh. With no patterns loaded it is set to null.
    if (fill && fill->sharedMaterial()) {
        engine::Texture2DPtr pattern =
            fillTextures.empty() ? nullptr : fillTextures[static_cast<size_t>(fillTexIndex)];
        fill->sharedMaterial()->SetTexture("_MainTex", pattern);
    }
}

// Changing tools finishes what is in progress. A pending line is written and its mode cleared
// first, so the HandleBrushUp that follows cannot write it a second time; for a freehand or
// shape-fill stroke, HandleBrushUp does the writing.
void DrawingSystem::SetPaintBucketMode(bool value) {
    if (value == paintBucketMode) return;
    paintBucketMode = value;
    if (mainBrushMode == MainBrushMode::line) {
        WriteBrushesToTexture();
        mainBrushMode = MainBrushMode::none;
    }
    HandleBrushUp();
}

// Needs a canvas, and refuses one whose painting already belongs to the current user.
bool DrawingSystem::CanDraw() const {
    const PaintingCanvas* canvas = currentCanvas.Get();
    return canvas && !canvas->CurrentPaintingOwnedByCurrentUser();
}

// ---- canvas texture ----

engine::Texture2DPtr DrawingSystem::VisibleCanvasTexture() const {
    const PaintingCanvas* canvas = currentCanvas.Get();
    return canvas ? canvas->GetCanvasTexture() : nullptr;
}

// Changes only what is displayed. Anything that should become the painting goes through
// WriteTexToCurrentCanvas instead.
void DrawingSystem::SetVisibleCanvasTexture(engine::Texture2DPtr tex) {
    if (PaintingCanvas* canvas = currentCanvas.Get()) canvas->SetCanvasTexture(std::move(tex));
    RefreshFilterMode();
}

// currentTex is the background of the next bake and the state saved for undo, so it must change
// together with the display.
void DrawingSystem::WriteTexToCurrentCanvas(engine::Texture2DPtr tex) {
    currentTex = tex;
    SetVisibleCanvasTexture(std::move(tex));
}

// Writes a line still being dragged into the texture; in the other modes nothing happens.
void DrawingSystem::FinishLineMode() {
    if (mainBrushMode != MainBrushMode::line) return;
    WriteBrushesToTexture();
    mainBrushMode = MainBrushMode::none;
}

// ---- undo ----

int DrawingSystem::StrokeCount() const { return runtime.undoSystem ? runtime.undoSystem->StrokeCount() : 0; }
bool DrawingSystem::HasStrokes() const { return runtime.undoSystem && runtime.undoSystem->HasStrokes(); }
bool DrawingSystem::HasUndo() const { return runtime.undoSystem && runtime.undoSystem->HasUndo(); }
bool DrawingSystem::HasRedo() const { return runtime.undoSystem && runtime.undoSystem->HasRedo(); }
void DrawingSystem::Undo() {
    if (!runtime.undoSystem) return;
    // The stroke log steps back only if the undo system has a step to take, which keeps the two in
    // line. The question must come before the undo, which can change the answer. Redo follows the
    // same order.
    if (runtime.undoSystem->HasUndo()) Recorder().Undo();
    runtime.undoSystem->Undo(currentTex);
}
void DrawingSystem::Redo() {
    if (!runtime.undoSystem) return;
    if (runtime.undoSystem->HasRedo()) Recorder().Redo();
    runtime.undoSystem->Redo(currentTex);
}
engine::Event<>& DrawingSystem::OnUndoStateChanged() { return EnsureUndoSystem().OnUndoStateChanged(); }

// ---- strokes ----

void DrawingSystem::UpdateMainDrawing() {
    if (CanDraw()) {
        // While Alt is held, the left button picks a colour, so neither tool may react to it.
        if (!InputUtil::AltPressed()) {
            if (paintBucketMode) PaintBucketModeUpdate();
            else BrushModeUpdate();
        }
        const bool pick = InputUtil::RightMouseButtonDown() || (InputUtil::LeftMouseButtonDown() && InputUtil::AltPressed());
        engine::Vector3 canvasLocation;
        if (pick && mainCamera && DrawingUtil::TryGetMouseToCanvasSpace(*mainCamera, layerMask, canvasLocation))
            EyeDropper(canvasLocation);
        // The key that starts a line is also the key that snaps its angle. This flag keeps
        // snapping off until the key has been released once, so the line starts free and snaps
        // only when the key is pressed again.
        if (holdingShiftFromLineStart && !InputUtil::DrawStraightLine.IsPressed()) holdingShiftFromLineStart = false;
    }
    if (mainBrushMode == MainBrushMode::normal) {
        if (paintBucketMode && !inStrokeFillMode) {
            mainBrushMode = MainBrushMode::none;
            return;
        }
        Draw(false);
    } else if (inStrokeFillMode) {
        Draw(false);
    } else if (mainBrushMode == MainBrushMode::line) {
        engine::Vector3 point;
        engine::Quaternion rotation;
        engine::LineRenderer* line = lineBrush.Get();
        // The last point follows the pointer and is measured from the point before it. While the
        // pointer is off the canvas, the end stays where it was.
        if (line && line->positionCount() >= 2 && mainCamera &&
            DrawingUtil::TryGetMouseToCanvasWorldspace(*mainCamera, layerMask, point, rotation)) {
            const bool snap = InputUtil::DrawStraightLine.IsPressed() && !holdingShiftFromLineStart && currentCanvas;
            const int last = line->positionCount() - 1;
            line->SetPosition(last, LineEndPoint(line->GetPosition(last - 1), point, snap));
        }
    }
}

void DrawingSystem::BrushModeUpdate() {
    if (InputUtil::LeftMouseButtonDown()) HandleBrushDown();
    else if (InputUtil::LeftMouseButtonUp()) HandleBrushUp();
}

void DrawingSystem::PaintBucketModeUpdate() {
    if (InputUtil::LeftMouseButtonDown()) {
        // With the shape key held, the press starts an outline that is filled on release;
        // otherwise the fill happens at once at the clicked place.
        if (InputUtil::ShapeFill.IsPressed()) {
            inStrokeFillMode = true;
            Draw(true);
        } else {
            TryPaintBucketFill();
        }
    } else if (InputUtil::LeftMouseButtonUp() && inStrokeFillMode) {
        HandleBrushUp();
    }
}

void DrawingSystem::HandleBrushDown() {
    // The sound belongs to the start of a stroke, so it is left out when a mode is already active.
    if (mainBrushMode == MainBrushMode::none) {
        if (AudioManager* audio = AudioManager::ExistingInstance()) audio->PlayBrushSound(engine::Random::Range(0.1f, 0.4f));
    }
    // If the pointer misses the canvas or there is no line brush, the mode stays at none and no
    // line begins.
    if (InputUtil::DrawStraightLine.IsPressed() && mainBrushMode == MainBrushMode::none) {
        holdingShiftFromLineStart = true;
        TryStartLineMode();
        return;
    }
    mainBrushMode = MainBrushMode::normal;
    Draw(true);
}

// The write must come before the flags are cleared, because WriteBrushesToTexture reads
// inStrokeFillMode to choose between a shape fill and a normal stroke. Clearing lastDrawPosition
// keeps the next stroke from being joined to this one by FillInBetween.
void DrawingSystem::HandleBrushUp() {
    if (mainBrushMode == MainBrushMode::normal || inStrokeFillMode) {
        WriteBrushesToTexture();
        mainBrushMode = MainBrushMode::none;
        inStrokeFillMode = false;
        lastDrawPosition = {};
    } else {
        inStrokeFillMode = false;
        // A straight line runs from press to release, so letting go of the button writes it.
        if (mainBrushMode == MainBrushMode::line) {
            WriteBrushesToTexture();
            mainBrushMode = MainBrushMode::none;
        }
    }
}

void DrawingSystem::TryStartLineMode() {
    engine::Vector3 point;
    engine::Quaternion rotation;
    if (!mainCamera || !DrawingUtil::TryGetMouseToCanvasWorldspace(*mainCamera, layerMask, point, rotation)) return;
    StartLineAt(point);
}

void DrawingSystem::StartLineAt(engine::Vector3 point) {
    engine::LineRenderer* line = lineBrush.Get();
    if (!line) return;
    mainBrushMode = MainBrushMode::line;
    // Both ends start at the same place; UpdateMainDrawing then moves the second. A click without
    // a drag therefore leaves a line of no length, which SubmitMarks bakes as a square dot.
    line->SetPositionCount(2);
    line->SetPosition(0, point);
    line->SetPosition(1, point);
    line->startWidth = line->endWidth = BrushSize();
    line->startColor = line->endColor = brushColor;
    line->gameObject()->SetActive(true);
}

engine::Vector3 DrawingSystem::LineEndPoint(engine::Vector3 start, engine::Vector3 hitPoint, bool snap) const {
    const PaintingCanvas* canvas = currentCanvas.Get();
    if (!snap || !canvas || !canvas->canvasT) return hitPoint;
    const engine::Transform& surface = *canvas->canvasT;
    const engine::Vector3 s = surface.TransformPoint(start);
    const engine::Vector3 p = surface.TransformPoint(hitPoint);
    // Subtracting the two mapped points cancels the surface's position, so only its turn and scale
    // affect the difference that is snapped.
    const engine::Vector2 snapped = AngleUtil::ClampToDegrees({p.x - s.x, p.y - s.y}, LINE_SNAP_DEGREES);
    // The factor 0.5 undoes the canvas surfaces' scale of 2 that the mapping above applied.
    return start + surface.InverseTransformDirection({snapped.x, snapped.y, 0}) * 0.5f;
}

void DrawingSystem::Draw(bool resetBrushTip) {
    engine::Vector3 spawnPoint;
    engine::Quaternion spawnRotation;
    if (!mainCamera || !DrawingUtil::TryGetMouseToCanvasWorldspace(*mainCamera, layerMask, spawnPoint, spawnRotation)) {
        // After a miss, the next hit puts the brush tip right under the pointer instead of gliding
        // there. lastDrawPosition is kept, so a large enough gap within the stroke is still filled
        // with dabs.
        lastDrawWasHit = false;
        return;
    }
    DrawAt(spawnPoint, spawnRotation, resetBrushTip, engine::Time::deltaTime());
}

void DrawingSystem::DrawAt(engine::Vector3 spawnPoint, engine::Quaternion spawnRotation, bool resetBrushTip,
                           float deltaTime) {
    if (resetBrushTip || !lastDrawWasHit) {
        brushTip = spawnPoint;
    } else {
        // The tip covers a share of the remaining way each frame: a smoothing of 10 with a frame
        // of 0.02 s moves it 20 percent. The clamp stops it at the target, as a frame of 0.5 s
        // would otherwise give 5 and overshoot.
        const float t = std::clamp(Smoothing() * deltaTime, 0.0f, 1.0f);
        brushTip = brushTip + (spawnPoint - brushTip) * t;
    }
    const float d = (brushTip - lastDrawPosition).Magnitude();
    if (d > MinDotDistance()) {
        // A step longer than the largest spacing is filled up first, unless the last position is
        // zero, since then there is no earlier dab to join to.
        if (d > MaxDotDistance() && !IsZero(lastDrawPosition)) FillInBetween(lastDrawPosition, brushTip, spawnRotation, d);
        DrawDot(brushTip, spawnRotation);
        // Moves only when a dab is placed, so several small movements add up until they exceed the
        // smallest spacing.
        lastDrawPosition = brushTip;
    }
    lastDrawWasHit = true;
}

void DrawingSystem::FillInBetween(engine::Vector3 startPos, engine::Vector3 endPos, engine::Quaternion spawnRotation,
                                  float diffMagnitude) {
    // For a distance of 0.25 and a largest spacing of 0.1, n is 3, so dabs go at one third and two
    // thirds of the way, about 0.083 apart. Both ends are left out: the start already has its dab
    // and DrawAt places the last one.
    const int n = static_cast<int>(std::ceil(diffMagnitude / MaxDotDistance()));
    for (int i = 1; i < n; ++i) {
        const float t = std::clamp(static_cast<float>(i) / static_cast<float>(n), 0.0f, 1.0f);
        DrawDot(startPos + (endPos - startPos) * t, spawnRotation);
    }
}

void DrawingSystem::DrawDot(engine::Vector3 spawnPoint, engine::Quaternion spawnRotation) {
    if (!runtime.brushPool) return;
    const float pressure = InputUtil::PenPressure();
    // Outline dabs of a shape fill have one fixed size, independent of brush size and pen
    // pressure, because they are not baked.
    PlaceDab(spawnPoint, spawnRotation, inStrokeFillMode ? BRUSH_SIZES[0] : BrushSize() * pressure);
    if (!inStrokeFillMode) {
        // The log keeps the brush's full size and the pressure apart, as the pen gave them.
        const engine::Color32 c = DrawingUtil::ToColor32(brushColor);
        // The pressure is stored as a byte: 0.5 gives 127.5, rounded to 128. Outline dabs are left
        // out of the log, as WriteBrushesToTexture records the whole shape as one entry.
        Recorder().AddDab(CanvasUnitsAt(spawnPoint), static_cast<uint8_t>(std::lround(std::clamp(pressure, 0.0f, 1.0f) * 255.0f)),
                          {c.r, c.g, c.b, c.a}, CanvasUnitsOfWidth(BrushSize()),
                          static_cast<uint8_t>(std::max(brushTexIndex, 0)));
    }
    if (inStrokeFillMode) {
        const PaintingCanvas* canvas = currentCanvas.Get();
        if (canvas && canvas->canvasT) {
            // The outline is kept in the surface's own coordinates, with the centre at (0, 0) and
            // the edges at -0.5 and 0.5, so it does not depend on where the canvas stands.
            const engine::Vector3 local = canvas->canvasT->InverseTransformPoint(spawnPoint);
            pathDots.push_back({local.x, local.y});
        }
    }
}

// Stays true from the first step of a write until its marks are cleared, and covers writes that
// overlap.
bool DrawingSystem::IsWriting() const { return runtime.writesInFlight > 0; }

void DrawingSystem::PlaceDab(engine::Vector3 spawnPoint, engine::Quaternion spawnRotation, float size) {
    if (!runtime.brushPool) return;
    DrawingBrush* dab = runtime.brushPool->GetItem(transform());
    if (!dab) return;
    dab->transform()->SetPositionAndRotation(spawnPoint, spawnRotation);
    dab->transform()->SetLocalScale({size, size, size});
    // The dab keeps this colour and tip for the bake, so later brush changes do not affect it.
    dab->SetColorAndTexture(brushColor, CurrentBrushTexture());
    // The order of this list is the painting order in SubmitMarks, and ClearBrushes uses it to
    // return the dabs to the pool.
    brushInstances.emplace_back(*dab);
}

// Takes points in the same centred coordinates as pathDots. It goes straight to the write routine,
// so it needs no outline dabs and adds nothing to the stroke log.
void DrawingSystem::BakeShapeFill(std::vector<engine::Vector2> outline) {
    pathDots = std::move(outline);
    ConvertPathDotsToMesh();
    StartRoutine(WriteBrushesRoutine());
}

StrokeRecorder& DrawingSystem::Recorder() {
    if (!runtime.recorder)
        runtime.recorder = std::make_unique<StrokeRecorder>([] { return double(engine::Time::realtimeSinceStartup()); });
    return *runtime.recorder;
}

protocol::CanvasPoint DrawingSystem::CanvasUnitsAt(engine::Vector3 worldPoint) const {
    const PaintingCanvas* canvas = currentCanvas.Get();
    if (!canvas || !canvas->canvasT) return {};
    const engine::Vector3 local = canvas->canvasT->InverseTransformPoint(worldPoint);
    // Adding 0.5 moves the surface's range of -0.5 to 0.5 to 0 to 1 before the conversion; the
    // centre of the canvas becomes 0.5 on both axes.
    return {protocol::ToCanvasUnits(local.x + 0.5f), protocol::ToCanvasUnits(local.y + 0.5f)};
}

engine::Vector3 DrawingSystem::WorldAtCanvasUnits(protocol::CanvasPoint at) const {
    const PaintingCanvas* canvas = currentCanvas.Get();
    if (!canvas || !canvas->canvasT) return {};
    // Just in front of the surface, where the pointer's mapping puts dabs.
    const engine::Transform& surface = *canvas->canvasT;
    return surface.TransformPoint({protocol::FromCanvasUnits(at.x) - 0.5f, protocol::FromCanvasUnits(at.y) - 0.5f, 0}) -
           surface.forward() * DrawingUtil::SURFACE_OFFSET;
}

uint16_t DrawingSystem::CanvasUnitsOfWidth(float worldWidth) const {
    const PaintingCanvas* canvas = currentCanvas.Get();
    if (!canvas || !canvas->canvasT) return 0;
    // Turns a world width into a share of the canvas width: 0.1 on a surface of scale 2 is 0.05.
    // The absolute value handles a mirrored surface, and the lower limit prevents a division by
    // zero.
    return protocol::ToCanvasUnits(worldWidth / std::max(std::abs(canvas->canvasT->lossyScale().x), 1e-6f));
}

float DrawingSystem::WorldWidthOfCanvasUnits(uint16_t units) const {
    const PaintingCanvas* canvas = currentCanvas.Get();
    if (!canvas || !canvas->canvasT) return 0;
    // The reverse of CanvasUnitsOfWidth: a share of 0.05 on a surface of scale 2 is 0.1 in the
    // world.
    return protocol::FromCanvasUnits(units) * std::abs(canvas->canvasT->lossyScale().x);
}

void DrawingSystem::WriteBrushesToTexture() {
    engine::LineRenderer* line = lineBrush.Get();
    const bool lineActive = line && line->gameObject()->activeSelf();
    // With nothing to bake, no routine starts, so an empty stroke adds no undo step.
    if (brushInstances.empty() && !lineActive) return;
    if (inStrokeFillMode) {
        // The dabs of a shape-fill stroke only guide the player; the fill mesh is baked.
        std::vector<protocol::CanvasPoint> outline;
        // The outline is copied and logged while pathDots still holds it in drawing order, ahead
        // of the mesh building.
        outline.reserve(pathDots.size());
        for (engine::Vector2 p : pathDots)
            outline.push_back({protocol::ToCanvasUnits(p.x + 0.5f), protocol::ToCanvasUnits(p.y + 0.5f)});
        const engine::Color32 c = DrawingUtil::ToColor32(brushColor);
        Recorder().ShapeFill(std::move(outline), {c.r, c.g, c.b, c.a}, static_cast<uint8_t>(std::max(fillTexIndex, 0)),
                             fillTexIndex != 0 && invertPattern);
        // This has to come before the mesh is built, because ClearBrushes also resets the fill
        // mesh. It removes the guide dabs too, so the bake finds only the mesh.
        ClearBrushes();
        ConvertPathDotsToMesh();
    } else if (ZoomWasPinching()) {
        Recorder().DropStroke();  // the write below drops it too
    } else {
        // The freehand stroke is closed before a line is added, so the line becomes an entry of
        // its own.
        Recorder().EndStroke();
        if (lineActive && line->positionCount() >= 2) {
            engine::Vector3 a = line->GetPosition(0), b = line->GetPosition(line->positionCount() - 1);
            // Points of a line that is not in world space are relative to its object. SubmitMarks
            // converts them in the same way, so the log and the baked picture agree.
            if (!line->useWorldSpace) {
                a = line->transform()->TransformPoint(a);
                b = line->transform()->TransformPoint(b);
            }
            const engine::Color32 c = engine::Color32::FromColor(line->startColor);
            Recorder().Line(CanvasUnitsAt(a), CanvasUnitsAt(b), {c.r, c.g, c.b, c.a}, CanvasUnitsOfWidth(line->startWidth),
                            static_cast<uint8_t>(std::max(brushTexIndex, 0)));
        }
    }
    StartRoutine(WriteBrushesRoutine());
}

engine::Routine DrawingSystem::WriteBrushesRoutine() {
    ++runtime.writesInFlight;
    // The count is lowered by a destructor so that it also drops when the routine is stopped
    // halfway; otherwise IsWriting would stay true. The reference requires `runtime` to outlive
    // the routine.
    struct InFlight {
        int& count;
        ~InFlight() { --count; }
    } inFlight{runtime.writesInFlight};
    if (ZoomWasPinching()) {
        // A pinch that began as a one-finger stroke: the stroke is dropped, not baked.
        co_await engine::NextFrame{};
    } else {
        // Saved before the new texture replaces currentTex, so that undo returns to the picture
        // without this stroke. The second argument is true only where FlipCanvas saves a state.
        runtime.undoSystem->AddUndoState(currentTex, false);
        engine::AsyncReadback read;
        const bool submitted = SubmitMarks();
        // RTexture is shared by all bakes. Starting the read in the same step as the submit leaves
        // no chance for another routine to draw into it in between.
        if (submitted) read = engine::AsyncReadback::Start(*RTexture);
        co_await engine::NextFrame{};
        if (submitted) {
            WriteTexToCurrentCanvas(read.ToTexture2D());
            // The write has just put the new texture on display, so if the player is still holding
            // the show-previous key, the previous one is put back.
            if (isShowingPrevTex) SetVisibleCanvasTexture(prevTex);
        }
        // The dabs stay for one more frame after the texture changes, so the stroke stays visible
        // during the handover.
        co_await engine::NextFrame{};
    }
    // Both paths end here, so a dropped stroke loses its marks just as a baked one does.
    ClearBrushes();
}

// Bakes and reads back in one call, without the frame that WriteBrushesRoutine leaves between the
// two. The canvas, the undo history and the marks are left as they are; without a canvas surface
// the result is null.
engine::Texture2DPtr DrawingSystem::BakeMarks() {
    if (!SubmitMarks()) return nullptr;
    return engine::AsyncReadback::Start(*RTexture).ToTexture2D();
}

bool DrawingSystem::SubmitMarks() {
    const PaintingCanvas* canvas = currentCanvas.Get();
    if (!canvas || !canvas->canvasT) {
        engine::Log::Warning("DrawingSystem: no canvas surface to bake the stroke onto");
        return false;
    }
    // Created at the first bake and then reused.
    if (!RTexture) RTexture = engine::RenderTexture::Create(DrawingUtil::CANVAS_SIZE, DrawingUtil::CANVAS_SIZE, 0);
    const engine::Transform& surface = *canvas->canvasT;
    const float w = static_cast<float>(RTexture->width()), h = static_cast<float>(RTexture->height());
    // World units to target pixels along the surface: the unit square spans the target.
    const float pixelsPerUnit = w / std::max(std::abs(surface.lossyScale().x), 1e-6f);
    // Maps a world point to target pixels: with a width of 512, local x of -0.5, 0 and 0.5 become
    // 0, 256 and 512.
    auto toPixels = [&](engine::Vector3 world) {
        const engine::Vector3 local = surface.InverseTransformPoint(world);
        return engine::Vector2{(local.x + 0.5f) * w, (local.y + 0.5f) * h};
    };

    engine::DrawList list;
    // The current picture is copied over the whole target, alpha included, so nothing of the
    // previous bake remains. After that, blending switches to alpha so that the marks lie over the
    // picture.
    list.SetBlend(engine::DrawBlend::Replace);
    list.AddRect(engine::Rect(0, 0, w, h), {255, 255, 255, 255}, currentTex.get());
    list.SetBlend(engine::DrawBlend::Alpha);

    // The fill mesh lies under the dabs, as it sits behind them in front of the canvas.
    engine::MeshFilter* fillFilter = fillMeshFilter.Get();
    engine::MeshRenderer* fillRenderer = fillMeshRenderer.Get();
    if (fillFilter && fillFilter->mesh && fillRenderer) {
        const engine::Mesh& mesh = *fillFilter->mesh;
        std::vector<engine::DrawListVertex> verts;
        verts.reserve(mesh.vertices().size());
        for (size_t i = 0; i < mesh.vertices().size(); ++i) {
            const engine::Vector3 v = mesh.vertices()[i];
            // Mesh vertices are already in surface coordinates, so they skip toPixels. A vertex
            // without a texture coordinate takes one from its position: (-0.5, 0.25) gives (0,
            // 0.75) and lands on pixel (0, 384).
            const engine::Vector2 uv = i < mesh.uv().size() ? mesh.uv()[i] : engine::Vector2{v.x + 0.5f, v.y + 0.5f};
            verts.push_back({{(v.x + 0.5f) * w, (v.y + 0.5f) * h}, uv, {255, 255, 255, 255}});
        }
        const std::shared_ptr<engine::Material>& mat = fillRenderer->sharedMaterial();
        list.SetMaterial(mat.get());
        list.AddTriangles(verts, mesh.triangles(), mat ? mat->GetTextureRaw("_MainTex") : nullptr);
        // The material applies to the mesh alone; without this reset the dabs and the line would
        // be drawn with it too.
        list.SetMaterial(nullptr);
    }

    // Dabs are painted in the order they were placed, so later ones cover earlier ones; those that
    // no longer exist are skipped.
    for (const engine::Ref<DrawingBrush>& ref : brushInstances) {
        const DrawingBrush* dab = ref.Get();
        if (!dab) continue;
        const engine::Transform* t = dab->transform();
        // On a 512 pixel target and a surface of scale 2, one world unit is 256 pixels, so a dab
        // 0.1 wide becomes 25.6 pixels.
        const float size = std::abs(t->lossyScale().x) * pixelsPerUnit;
        // The dab's turn about the canvas normal (its quad's right axis seen on the surface).
        const engine::Vector3 right = surface.InverseTransformDirection(t->right());
        const float degrees = std::atan2(right.y, right.x) * 57.29578f;
        list.AddDab(toPixels(t->position()), size, degrees, engine::Color32::FromColor(dab->color), dab->texture.get());
    }

    engine::LineRenderer* line = lineBrush.Get();
    // A hidden line still has its old points, so its active state decides whether it belongs to
    // this bake.
    if (line && line->gameObject()->activeSelf() && line->positionCount() >= 2) {
        const engine::Color32 color = engine::Color32::FromColor(line->startColor);
        const float half = 0.5f * line->startWidth * pixelsPerUnit;
        for (int i = 0; i + 1 < line->positionCount(); ++i) {
            engine::Vector3 a = line->GetPosition(i), b = line->GetPosition(i + 1);
            if (!line->useWorldSpace) {
                a = line->transform()->TransformPoint(a);
                b = line->transform()->TransformPoint(b);
            }
            const engine::Vector2 pa = toPixels(a), pb = toPixels(b);
            engine::Vector2 dir = pb - pa;
            const float len = dir.Magnitude();
            // A line not yet dragged is a square dot of the line's width.
            dir = len > 1e-4f ? dir * (1.0f / len) : engine::Vector2{1, 0};
            const engine::Vector2 n{-dir.y * half, dir.x * half};
            const engine::Vector2 pa0 = len > 1e-4f ? pa : pa - dir * half, pb0 = len > 1e-4f ? pb : pb + dir * half;
            const engine::DrawListVertex corners[4] = {
                {pa0 - n, {0, 0}, color}, {pa0 + n, {0, 1}, color}, {pb0 + n, {1, 1}, color}, {pb0 - n, {1, 0}, color}};
            // Every segment is a quad of its own, with the tip coordinates running from 0 to 1
            // along it.
            list.AddQuad(corners);
        }
    }
    list.Submit(*RTexture);
    return true;
}

// Dabs return to the pool before the list is dropped, as the list is how they are found. pathDots
// is left alone because WriteBrushesToTexture calls this just before it builds the mesh from those
// points.
void DrawingSystem::ClearBrushes() {
    for (engine::Ref<DrawingBrush>& ref : brushInstances)
        if (DrawingBrush* dab = ref.Get(); dab && runtime.brushPool) runtime.brushPool->DisposeItem(*dab);
    brushInstances.clear();
    // Hiding the line also keeps later writes from baking it again, since they check whether it is
    // active; resetting the mesh does the same for a fill.
    if (engine::LineRenderer* line = lineBrush.Get()) line->gameObject()->SetActive(false);
    if (engine::MeshFilter* fill = fillMeshFilter.Get()) fill->mesh.reset();
}

void DrawingSystem::EyeDropper(engine::Vector3 canvasLocation) {
    // The colour comes from the baked painting, so marks not yet written, or a previous texture on
    // display, do not affect it. The result then goes through SelectPaletteColor.
    if (!currentTex || !currentTex->isReadable()) return;
    DrawingUtil::XY coordinate;
    const engine::Color32 picked = GetColorAtCanvasLocation(canvasLocation, currentTex->GetPixels32(), coordinate);
    SelectPaletteColor(picked.ToColor());
}

void DrawingSystem::FlipCanvas() {
    // This check comes before the log and the history are touched, so a texture that cannot be
    // read leaves both unchanged.
    if (!currentTex || !currentTex->isReadable()) return;
    Recorder().Flip();
    // Saves the unflipped texture before it is replaced, marked as a flip.
    runtime.undoSystem->AddUndoState(currentTex, true);
    WriteTexToCurrentCanvas(DrawingUtil::FlipTexture(currentTex.get()));
}

}  // namespace game
