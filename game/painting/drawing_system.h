// DrawingSystem: the painting mode's engine, one scene object. While the player paints it
// turns pointer input (mouse, pen or touch) into brush dabs shown just in front of the
// canvas, and when a stroke ends bakes canvas and dabs into a new 512 x 512 texture that
// replaces the canvas texture (the old one goes onto the undo history). It owns the brush
// state (size, smoothing, colour, tip), the fill-pattern state of the bucket and the
// shape fill, straight lines, the eye dropper, the canvas flip and the show-previous-
// texture control, and the painting session (entering, leaving, the camera glide and the
// ways out). Canvas textures are never edited in place.
// Main thread only: the per-frame update, and routines that resume on later frames.
// Depends on the canvases (game/gallery), the player's input registry, the sound manager
// and the engine's render, physics and object model; never on the scenes that build it.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/reset_on_copy.h"
#include "engine/core/routine.h"
#include "engine/core/transform.h"
#include "engine/math/color.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector.h"
#include "engine/render/camera.h"
#include "engine/render/line_renderer.h"
#include "engine/render/renderer.h"
#include "engine/render/render_texture.h"
#include "engine/render/texture.h"
#include "game/frame/scene_object_pool.h"
#include "game/gallery/painting_canvas.h"
#include "game/painting/drawing_brush.h"
#include "game/painting/drawing_util.h"
#include "game/painting/stroke_recorder.h"
#include "game/painting/undo_system.h"

namespace game {

class DrawingUI;
class ZoomAndRotateManager;

// The kind of stroke in progress.
enum class MainBrushMode : int32_t {
    none = 0,    // no stroke
    normal = 1,  // freehand stroke
    line = 2,    // straight line being dragged
};

class DrawingSystem : public engine::Clonable<DrawingSystem> {
public:
    // ---- scene data ----
    engine::Ref<DrawingBrush> brush;              // the dab template the pool clones
    engine::Ref<engine::LineRenderer> lineBrush;  // straight-line mode; inactive when unused
    std::shared_ptr<engine::RenderTexture> RTexture;  // bake target, 512 x 512
    engine::Ref<engine::Camera> renderCamera;     // squarely in front of the canvas
    engine::Ref<DrawingUI> drawingUI;
    // The panel's slide as the session drives it: lay out for a new session and slide in
    // (true), or slide out (false). The panel sets it when it is created; unset, the
    // session runs without a panel.
    std::function<void(bool moveIn)> movePanel;
    uint32_t layerMask = 0;                       // layers pointer rays may hit
    engine::Ref<ZoomAndRotateManager> zoomManager;
    engine::Ref<PaintingCanvas> currentCanvas;
    engine::Ref<engine::MeshRenderer> fillMeshRenderer;
    engine::Ref<engine::MeshFilter> fillMeshFilter;
    std::vector<engine::Texture2DPtr> fillTextures;  // entry 0: no pattern (may be null)
    std::vector<std::vector<engine::Color32>> fillTexPixels;
    int32_t fillTexIndex = 0;
    std::vector<engine::Texture2DPtr> brushTextures;
    int32_t brushTexIndex = 0;
    std::vector<engine::Vector2> pathDots;         // shape-fill path, canvas-local
    std::function<void()> onExit;
    bool inDrawingMode = false;
    bool paintBucketMode = false;
    bool inStrokeFillMode = false;
    bool globalFill = false;
    bool invertPattern = false;

    static constexpr int32_t MIN_BRUSH = 0;
    static constexpr int32_t MAX_BRUSH = 16;
    int32_t brushSizeInt = 0;
    static constexpr std::array<float, 17> BRUSH_SIZES{0.005f, 0.01f, 0.02f, 0.03f, 0.04f, 0.07f, 0.1f, 0.15f, 0.2f,
                                                       0.25f,  0.3f,  0.35f, 0.4f,  0.45f, 0.5f,  0.55f, 0.6f};
    static constexpr int32_t MIN_SMOOTHING = 0;
    static constexpr int32_t MAX_SMOOTHING = 5;
    int32_t smoothingInt = 0;
    static constexpr std::array<float, 6> SMOOTHING_AMOUNTS{125, 25, 18, 12, 9, 5};
    engine::Color brushColor{1, 1, 1, 1};

    engine::Ref<engine::Camera> mainCamera;
    engine::Ref<engine::Transform> mainCameraT;  // the camera's grandparent: the one moved
    engine::Vector3 mainCameraOriginalPos;
    engine::Quaternion mainCameraOriginalRotation;

    engine::Texture2DPtr prevTex;     // the canvas texture when painting began
    engine::Texture2DPtr currentTex;  // the painting as it is now

    bool isShowingPrevTex = false;
    std::vector<engine::Ref<DrawingBrush>> brushInstances;  // dabs placed since the last write
    MainBrushMode mainBrushMode = MainBrushMode::none;
    bool holdingShiftFromLineStart = false;
    bool lastDrawWasHit = false;
    engine::Vector3 lastDrawPosition;  // zero: no previous dab
    engine::Vector3 brushTip;
    bool uiAnimating = false;

    static constexpr float DISTANCE_FROM_CANVAS = 2.0f;
    // Dab spacing in world units, freehand and shape-fill.
    static constexpr float MIN_DOT_DISTANCE_STROKE = 0.002f, MAX_DOT_DISTANCE_STROKE = 0.004f;
    static constexpr float MIN_DOT_DISTANCE_FILL = 0.004f, MAX_DOT_DISTANCE_FILL = 0.008f;
    static constexpr float LINE_SNAP_DEGREES = 22.5f;

    // ---- lifecycle ----
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

    // ---- brush state ----
    int32_t BrushSizeInt() const { return brushSizeInt; }
    void SetBrushSizeInt(int32_t value);
    float BrushSize() const { return BRUSH_SIZES[static_cast<size_t>(brushSizeInt)]; }
    int32_t SmoothingInt() const { return smoothingInt; }
    void SetSmoothingInt(int32_t value);
    float Smoothing() const { return SMOOTHING_AMOUNTS[static_cast<size_t>(smoothingInt)]; }
    // The brush diameter in screen pixels at the current zoom.
    float BrushScreenDimension() const;
    engine::Color BrushColor() const { return brushColor; }
    void SetBrushColor(engine::Color value);
    int32_t BrushTexIndex() const { return brushTexIndex; }
    void SetBrushTexIndex(int32_t value);
    engine::Texture2DPtr CurrentBrushTexture() const;
    int32_t FillTexIndex() const { return fillTexIndex; }
    void SetFillTexIndex(int32_t value);
    bool PaintBucketMode() const { return paintBucketMode; }
    void SetPaintBucketMode(bool value);
    bool InLineMode() const { return mainBrushMode == MainBrushMode::line; }
    bool InDrawingMode() const { return inDrawingMode; }
    void SetInDrawingMode(bool value) { inDrawingMode = value; }
    bool CanDraw() const;
    float MinDotDistance() const { return inStrokeFillMode ? MIN_DOT_DISTANCE_FILL : MIN_DOT_DISTANCE_STROKE; }
    float MaxDotDistance() const { return inStrokeFillMode ? MAX_DOT_DISTANCE_FILL : MAX_DOT_DISTANCE_STROKE; }

    // ---- canvas texture ----
    engine::Texture2DPtr VisibleCanvasTexture() const;
    void SetVisibleCanvasTexture(engine::Texture2DPtr tex);
    // Makes `tex` the painting's state and shows it (the undo system's restore).
    void WriteTexToCurrentCanvas(engine::Texture2DPtr tex);
    void FinishLineMode();

    // ---- undo, passed through ----
    int StrokeCount() const;
    bool HasStrokes() const;
    bool HasUndo() const;
    bool HasRedo() const;
    void Undo();
    void Redo();
    engine::Event<>& OnUndoStateChanged();
    UndoSystem& GetUndoSystem() { return EnsureUndoSystem(); }

    // ---- strokes ----
    void UpdateMainDrawing();
    void BrushModeUpdate();
    void PaintBucketModeUpdate();
    void HandleBrushDown();
    void HandleBrushUp();
    void TryStartLineMode();
    // Starts a straight line with both points at `point` (world, in front of the canvas).
    void StartLineAt(engine::Vector3 point);
    void Draw(bool resetBrushTip);
    // Places the dabs for one frame at `spawnPoint` as the pointer's mapping gave it; the
    // pointer-free core of Draw, which tests and recorded input drive directly.
    void DrawAt(engine::Vector3 spawnPoint, engine::Quaternion spawnRotation, bool resetBrushTip, float deltaTime);
    void FillInBetween(engine::Vector3 startPos, engine::Vector3 endPos, engine::Quaternion spawnRotation,
                       float diffMagnitude);
    void DrawDot(engine::Vector3 spawnPoint, engine::Quaternion spawnRotation);
    // The line's new last point for a pointer at `hitPoint`: `hitPoint` itself, or snapped
    // to 22.5-degree steps from the start point when `snap`.
    engine::Vector3 LineEndPoint(engine::Vector3 start, engine::Vector3 hitPoint, bool snap) const;
    void WriteBrushesToTexture();
    void ClearBrushes();
    // Bakes what the dabs, line and fill mesh show now onto currentTex into a new texture
    // (readable, canvas format). Null without a canvas surface to map them onto.
    engine::Texture2DPtr BakeMarks();
    void EyeDropper(engine::Vector3 canvasLocation);
    static engine::Color32 GetColorAtCanvasLocation(engine::Vector3 canvasLocation,
                                                    std::span<const engine::Color32> pixels,
                                                    DrawingUtil::XY& coordinate) {
        return DrawingUtil::GetColorAtCanvasLocation(canvasLocation, pixels, coordinate);
    }
    void FlipCanvas();
    // Whether a stroke's write routine is still between its steps.
    bool IsWriting() const;
    // Places one dab of diameter `size` (world units) with the brush's colour and tip.
    void PlaceDab(engine::Vector3 spawnPoint, engine::Quaternion spawnRotation, float size);
    // Fills `outline` (canvas-local points) with the brush colour and fill pattern and
    // bakes it, as a drawn shape does when the pointer lifts.
    void BakeShapeFill(std::vector<engine::Vector2> outline);

    // ---- the stroke log of the session ----
    StrokeRecorder& Recorder();
    // A new log for a session on `canvas`: from its step-one painting, its easel draft or blank.
    void StartStrokeLog(const PaintingCanvas* canvas);
    // The session's log closed on the picture as it is now, encoded; empty without one.
    std::string FinishedStrokeLog();
    // Canvas units (0..65535 across and up) of a world point on the current canvas, and back.
    protocol::CanvasPoint CanvasUnitsAt(engine::Vector3 worldPoint) const;
    engine::Vector3 WorldAtCanvasUnits(protocol::CanvasPoint at) const;
    // A world width as a fraction of the canvas width in canvas units, and back.
    uint16_t CanvasUnitsOfWidth(float worldWidth) const;
    float WorldWidthOfCanvasUnits(uint16_t units) const;

    // ---- bucket and shape fill ----
    void TryPaintBucketFill();
    engine::Routine WaitAndFill(engine::Vector3 canvasLocation);
    void PaintBucketFill(engine::Vector3 canvasLocation);
    void ConvertPathDotsToMesh();

    // ---- the painting session ----
    void EnterDrawingMode(PaintingCanvas* paintingCanvas, engine::Camera* camera, std::function<void()> exitAction);
    void MoveCameraInFrontOfCanvas();
    void ReturnCameraToPlayer();
    void CenterRenderCamera();
    engine::Vector3 PosInFrontOfCanvas() const;
    engine::Quaternion CanvasRotation() const;
    void SubmitCurrentDrawing();
    void SaveDraft();
    // The game is about to go without a goodbye (a browser page whose graphics cannot come
    // back reloads): the painting in progress becomes the draft of its easel slot, with its
    // stroke log, and painting mode stays as it is. `done(true)` once the server holds it;
    // `done(false)` at once when there is nothing to keep or nowhere to keep it (no
    // session, not an easel, nobody logged in, pixels the CPU never had). A draft whose
    // upload fails never calls back: the caller bounds the wait.
    void KeepDraftBeforeLeaving(std::function<void(bool kept)> done);
    void ClearEasel();
    void SendToEasel(int easelSlot);
    void Cancel();
    bool CurrentDrawingDifferentThanOriginal() const;
    void RefreshFilterMode();
    // A pinch-zoom within the last half second (a stroke then is discarded).
    bool ZoomWasPinching() const;
    // The eye dropper's pick: the panel's nearest palette colour becomes the brush colour.
    void SelectPaletteColor(engine::Color picked);
    // At creation: follow the zoom manager's ZoomChanged with RefreshFilterMode.
    void ConnectZoomManager();

    void RemapRefs(const engine::RefRemap& remap) override;

private:
    // The history, made on first need: a scene's builder may wire the panel to it before
    // the engine has run this object's creation step.
    UndoSystem& EnsureUndoSystem();
    // The three-frame write: push and bake, show the new texture, return the dabs.
    engine::Routine WriteBrushesRoutine();
    // Paints currentTex and every mark into RTexture; false without a canvas surface.
    bool SubmitMarks();

    // What this instance built for itself.
    struct Runtime {
        std::unique_ptr<SceneObjectPool<DrawingBrush>> brushPool;
        std::unique_ptr<UndoSystem> undoSystem;
        std::unique_ptr<StrokeRecorder> recorder;
        engine::RoutineHandle writeRoutine;
        int writesInFlight = 0;
        uint64_t zoomChangedHandle = 0;
    };
    engine::ResetOnCopy<Runtime> runtime;
};

}  // namespace game
