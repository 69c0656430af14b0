// Cameras: projection, screen mapping, the camera list, and drawing one camera's view.
#include "engine/render/camera.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/render/gpu_device.h"
#include "engine/render/quad_batch.h"
#include "engine/render/render_hooks.h"
#include "engine/render/render_queue.h"
#include "engine/render/renderer.h"

namespace engine {

// Keeps the list of enabled cameras, converts points between world, viewport and screen, and draws
// a camera's view through the current GpuDevice. Enabling a camera registers it in one shared
// list, which main() and allCameras() read; Render() itself doesn't need the registration. The
// point conversions depend on pixelRect(), so they follow the target texture when there is one and
// the screen size otherwise. Render() binds target, viewport and view, clears, gathers renderers
// into a shared queue, draws that, and lets the hooks draw last.
std::shared_ptr<Material> RenderSettings::skybox;

namespace {
// Raw pointers that own nothing, so a camera has to leave the list before it dies. The order is
// that of registration, not of drawing.
std::vector<Camera*>& CameraList() {
    static std::vector<Camera*> list;
    return list;
}
// Starts at 1 because Register() takes a seq of 0 to mean that no number was drawn yet.
uint64_t NextCameraSequence() {
    static uint64_t next = 1;
    return next++;
}
// The screen's size: the render system's, else the device's.
Vector2Int FallbackScreenSize();
}  // namespace

// May follow OnDisable() or OnDestroy(); the registered flag turns a repeated Unregister() into a
// no-op.
Camera::~Camera() { Unregister(); }

void Camera::OnEnable() { Register(); }
void Camera::OnDisable() { Unregister(); }
void Camera::OnDestroy() { Unregister(); }

// The sequence number is drawn once and survives Unregister(), so a camera switched off and on
// again keeps its place among cameras of equal depth, although it moves to the end of the list.
void Camera::Register() {
    if (runtime.registered) return;
    if (!runtime.seq) runtime.seq = NextCameraSequence();
    CameraList().push_back(this);
    runtime.registered = true;
}

void Camera::Unregister() {
    if (!runtime.registered) return;
    auto& list = CameraList();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    runtime.registered = false;
}

std::vector<Camera*> Camera::allCameras() {
    std::vector<Camera*> list = CameraList();
    // Cameras with depths 1, 0, 0 and seq 1, 2, 3 come out as seq 2, 3, 1.
    std::stable_sort(list.begin(), list.end(), [](const Camera* a, const Camera* b) {
        if (a->depth != b->depth) return a->depth < b->depth;
        return a->runtime.seq < b->runtime.seq;
    });
    return list;
}

// Depth plays no part: of the tagged cameras the one with the lowest seq wins, and null comes back
// when none is tagged.
Camera* Camera::main() {
    Camera* best = nullptr;
    for (Camera* c : CameraList())
        if (c->gameObject() && c->gameObject()->CompareTag("MainCamera") && (!best || c->runtime.seq < best->runtime.seq)) best = c;
    return best;
}

// A rect of {0.5, 0, 0.5, 1} on a 1920 × 1080 target gives {960, 0, 960, 1080}.
Rect Camera::pixelRect() const {
    Vector2Int size;
    if (targetTexture) size = {targetTexture->width(), targetTexture->height()};
    else size = FallbackScreenSize();
    float w = static_cast<float>(size.x), h = static_cast<float>(size.y);
    return {rect.x * w, rect.y * h, rect.width * w, rect.height * h};
}

int Camera::pixelWidth() const { return static_cast<int>(std::lround(pixelRect().width)); }
int Camera::pixelHeight() const { return static_cast<int>(std::lround(pixelRect().height)); }

float Camera::aspect() const {
    Rect r = pixelRect();
    return r.height > 0 ? r.width / r.height : 1.0f;
}

// Shifts the world by the negated position first, then undoes the rotation. The object's own scale
// is left out, and ViewportToWorldPoint() must keep leaving it out too, or the two would stop
// being inverses.
Matrix4x4 Camera::worldToCameraMatrix() const {
    Transform* t = transform();
    return Matrix4x4::Rotate(Quaternion::Inverse(t->rotation())) * Matrix4x4::Translate(-t->position());
}

Matrix4x4 Camera::projectionMatrix() const {
    float a = aspect();
    if (orthographic)
        return Matrix4x4::Ortho(-orthographicSize * a, orthographicSize * a, -orthographicSize, orthographicSize,
                                nearClipPlane, farClipPlane);
    return Matrix4x4::Perspective(fieldOfView, a, nearClipPlane, farClipPlane);
}

Vector3 Camera::WorldToViewportPoint(Vector3 world) const {
    Vector4 clip = viewProjectionMatrix() * Vector4(world, 1.0f);
    // Keeps the division finite for points level with the camera, where w is near 0. A clearly
    // negative w passes through unchanged.
    float w = std::fabs(clip.w) > 1e-8f ? clip.w : 1e-8f;
    // Distance along the view direction, not projected depth, because ViewportToWorldPoint()
    // expects that in z. It is negative behind the camera.
    float viewZ = worldToCameraMatrix().MultiplyPoint3x4(world).z;
    return {(clip.x / w + 1) * 0.5f, (clip.y / w + 1) * 0.5f, viewZ};
}

Vector3 Camera::ViewportToScreenPoint(Vector3 v) const {
    Rect r = pixelRect();
    return {r.x + v.x * r.width, r.y + v.y * r.height, v.z};
}

Vector3 Camera::ScreenToViewportPoint(Vector3 s) const {
    Rect r = pixelRect();
    return {r.width > 0 ? (s.x - r.x) / r.width : 0, r.height > 0 ? (s.y - r.y) / r.height : 0, s.z};
}

Vector3 Camera::WorldToScreenPoint(Vector3 world) const { return ViewportToScreenPoint(WorldToViewportPoint(world)); }

Vector3 Camera::ViewportToWorldPoint(Vector3 v) const {
    float nx = v.x * 2 - 1, ny = v.y * 2 - 1;
    Vector3 local;
    if (orthographic) {
        local = {nx * orthographicSize * aspect(), ny * orthographicSize, v.z};
    } else {
        // Half the view's height at distance 1. For 60 degrees it is about 0.577, so at z = 10 the
        // top edge lies 5.77 units above the centre.
        float t = std::tan(fieldOfView * Mathf::Deg2Rad * 0.5f);
        local = Vector3{nx * t * aspect(), ny * t, 1.0f} * v.z;
    }
    Transform* tr = transform();
    return tr->position() + tr->rotation() * local;
}

Vector3 Camera::ScreenToWorldPoint(Vector3 s) const { return ViewportToWorldPoint(ScreenToViewportPoint(s)); }

Ray Camera::ViewportPointToRay(Vector3 v) const {
    // Two points one unit of depth apart give the direction in both projections: parallel rays
    // when orthographic, spreading ones in perspective. The ray starts on the near plane.
    Vector3 a = ViewportToWorldPoint({v.x, v.y, nearClipPlane});
    Vector3 b = ViewportToWorldPoint({v.x, v.y, nearClipPlane + 1.0f});
    return Ray(a, b - a);
}

Ray Camera::ScreenPointToRay(Vector3 s) const { return ViewportPointToRay(ScreenToViewportPoint(s)); }

// ---- drawing ----

namespace detail {
RenderQueueBuilder& SharedQueueBuilder() {
    static RenderQueueBuilder builder;
    return builder;
}
std::vector<RenderHook*> SortedHooks();
}  // namespace detail

// The queue builder and quad batch are shared by all cameras, so neither a renderer's Submit() nor
// a hook may call Render(): the nested pass would restart both in the middle of this one.
void Camera::Render() {
    GpuDevice* device = GpuDevice::Current();
    if (!device || !gameObject()) return;
    const double started = ThreadCpuMicros();
    RenderTexture* target = targetTexture.get();
    device->BindTarget(target);
    Rect pr = pixelRect();
    RectInt viewport{static_cast<int>(std::lround(pr.x)), static_cast<int>(std::lround(pr.y)),
                     static_cast<int>(std::lround(pr.width)), static_cast<int>(std::lround(pr.height))};
    device->SetViewport(viewport);

    const Matrix4x4 vp = viewProjectionMatrix();
    Transform* t = transform();
    const Vector3 position = t->position();
    device->SetView(vp, position);

    const Material* sky = skybox ? skybox.get() : RenderSettings::skybox.get();
    // A sky material whose shader is no skybox counts as none, which leaves the background colour
    // cleared below.
    bool drawSky = clearFlags == CameraClearFlags::Skybox && sky && sky->shader()->isSkybox();
    switch (clearFlags) {
        case CameraClearFlags::Skybox:
        case CameraClearFlags::SolidColor: device->Clear(true, backgroundColor, true); break;
        // Colour stays, so this camera draws over what is already in the target.
        case CameraClearFlags::Depth: device->Clear(false, {}, true); break;
        case CameraClearFlags::Nothing: break;
    }
    if (drawSky) device->DrawSky(*sky);

    RenderQueueBuilder& builder = detail::SharedQueueBuilder();
    if (visibilityTest) visibilityTest->BeginPass(*this);
    builder.Begin(*this, vp, position, t->forward(), orthographic);
    const double submitStarted = ThreadCpuMicros();
    // Submitting must not change the list; renderers only read their own state.
    // Renderers, their objects and transforms live all over the heap: fetch ahead, each
    // level once the one before it has had time to arrive.
    const std::vector<Renderer*>& renderers = Renderer::ActiveRenderers();
    const size_t count = renderers.size();
    // Renderer 20, for example, is fetched at i = 8, its object at i = 12 and its transform at i =
    // 16, before its turn at i = 20. Each step reads a pointer the previous one brought in.
    for (size_t i = 0; i < count; ++i) {
        if (i + 12 < count) {
            // A sprite renderer spans up to four cache lines (heap blocks are only 16-byte
            // aligned) and Submit reads from each of them.
            const char* r = reinterpret_cast<const char*>(renderers[i + 12]);
            for (int line = 0; line < 4; ++line) __builtin_prefetch(r + line * 64);
        }
        if (i + 8 < count) {
            const char* go = reinterpret_cast<const char*>(renderers[i + 8]->gameObject());
            for (int line = 0; line < 3; ++line) __builtin_prefetch(go + line * 64);
        }
        if (i + 4 < count) {
            // transform() needs a real object, and a renderer may have none.
            if (GameObject* ahead = renderers[i + 4]->gameObject()) {
                const char* t = reinterpret_cast<const char*>(ahead->transform());
                for (int line = 0; line < 5; ++line) __builtin_prefetch(t + line * 64);
            }
        }
        Renderer* r = renderers[i];
        GameObject* go = r->gameObject();
        if (!go || !LayerMask(cullingMask).Contains(go->layer)) continue;
        r->Submit(builder, *this);
    }
    device->stats.submitMicros += ThreadCpuMicros() - submitStarted;
    // Kept between passes so its buffers are not allocated again every frame.
    static QuadBatch batch(nullptr);
    // The batch outlives the pass, so it has to be given the current device, view and target size
    // each time.
    batch.Reset(device);
    batch.SetViewProjection(vp, position);
    batch.SetTargetSize({viewport.width, viewport.height});
    builder.Draw(*device, batch);

    // Set again here so that hooks start with the depth test on, whatever the queue used last.
    batch.SetDepthTest(true);
    for (RenderHook* hook : detail::SortedHooks()) hook->DrawWorld(*this, batch);
    // Draws the quads the hooks left in the batch; it must come before the pass time is taken.
    batch.Flush();
    device->stats.passMicros += ThreadCpuMicros() - started;
}

}  // namespace engine

// The screen size without a device comes from the render system.
#include "engine/render/render_system.h"
namespace engine {
namespace {
// Asks the render system first, then the device, and falls back to Screen when neither exists.
Vector2Int FallbackScreenSize() {
    if (RenderSystem::Current()) return RenderSystem::Current()->screenSize();
    if (GpuDevice* d = GpuDevice::Current()) return d->screenSize();
    return {Screen::width(), Screen::height()};
}
}  // namespace
}  // namespace engine
