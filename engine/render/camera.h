// Camera: a view into the world. Enabled cameras draw every frame, lowest `depth` first:
// into their targetTexture when they have one, otherwise onto the screen. Render() draws
// one frame on demand (also for a disabled camera), which is how a camera renders into a
// render texture only when asked. A camera sees the renderers whose object's layer is in
// its culling mask. Screen coordinates are pixels with (0, 0) at the lower left; viewport
// coordinates run 0..1. Camera::main() is the enabled camera tagged "MainCamera".
// Main thread only. Depends on the core object model.
#pragma once

#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/layer_mask.h"
#include "engine/core/reset_on_copy.h"
#include "engine/math/color.h"
#include "engine/math/matrix4x4.h"
#include "engine/math/ray.h"
#include "engine/render/material.h"
#include "engine/render/rect.h"
#include "engine/render/render_texture.h"
#include "engine/render/visibility_test.h"

namespace engine {

enum class CameraClearFlags { Skybox, SolidColor, Depth, Nothing };

class Camera : public Clonable<Camera> {
public:
    ~Camera() override;

    float fieldOfView = 60.0f;  // vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.0f;
    bool orthographic = false;
    float orthographicSize = 5.0f;  // half the view's height, world units
    // Skybox draws RenderSettings::skybox (or this camera's `skybox`); without one it
    // clears to backgroundColor like SolidColor.
    CameraClearFlags clearFlags = CameraClearFlags::Skybox;
    Color backgroundColor{0.19f, 0.3f, 0.47f, 0.0f};
    uint32_t cullingMask = LayerMask::EVERYTHING;
    float depth = 0.0f;
    std::shared_ptr<RenderTexture> targetTexture;
    // Normalised viewport within the target.
    Rect rect{0, 0, 1, 1};
    std::shared_ptr<Material> skybox;
    // Skips what the frustum keeps but something else hides; none draws all the frustum keeps.
    std::shared_ptr<VisibilityTest> visibilityTest;

    // Draws the camera's view now, into its target.
    void Render();

    static Camera* main();
    // Enabled cameras, in the order they draw.
    static std::vector<Camera*> allCameras();

    // Size of the area this camera draws into, in pixels.
    int pixelWidth() const;
    int pixelHeight() const;
    Rect pixelRect() const;
    float aspect() const;

    Matrix4x4 worldToCameraMatrix() const;
    Matrix4x4 projectionMatrix() const;
    Matrix4x4 viewProjectionMatrix() const { return projectionMatrix() * worldToCameraMatrix(); }

    // Screen point (x, y in pixels, z = distance in front of the camera) and back.
    Vector3 WorldToScreenPoint(Vector3 world) const;
    Vector3 ScreenToWorldPoint(Vector3 screen) const;
    Vector3 WorldToViewportPoint(Vector3 world) const;
    Vector3 ViewportToWorldPoint(Vector3 viewport) const;
    Vector3 ScreenToViewportPoint(Vector3 screen) const;
    Vector3 ViewportToScreenPoint(Vector3 viewport) const;
    Ray ScreenPointToRay(Vector3 screen) const;
    Ray ViewportPointToRay(Vector3 viewport) const;

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void Register();
    void Unregister();
    struct Runtime {
        bool registered = false;
        uint64_t seq = 0;  // drawn when first registered
    };
    ResetOnCopy<Runtime> runtime;
};

// Scene-wide render settings.
struct RenderSettings {
    // The sky material cameras with CameraClearFlags::Skybox draw ("Skybox/Panoramic").
    static std::shared_ptr<Material> skybox;
};

}  // namespace engine
