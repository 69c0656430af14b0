// LineRenderer: a strip through a list of points, turned to face the camera, with a
// width and colour that run from start to end along its length. Points are in world
// space unless useWorldSpace is off (then in the object's local space). Draws with its
// material (default "Sprites/Default", untextured) in the transparent queue, batched
// with sprites. Main thread only.
#pragma once

#include <span>
#include <vector>

#include "engine/math/color.h"
#include "engine/math/vector.h"
#include "engine/render/renderer.h"

namespace engine {

class LineRenderer : public Clonable<LineRenderer, Renderer> {
public:
    LineRenderer();

    float startWidth = 0.1f;
    float endWidth = 0.1f;
    Color startColor = Color::White();
    Color endColor = Color::White();
    bool useWorldSpace = true;

    int positionCount() const { return static_cast<int>(points.size()); }
    // Grows with copies of the last point (or the origin), or drops points from the end.
    void SetPositionCount(int count);
    void SetPosition(int index, Vector3 position);
    Vector3 GetPosition(int index) const;
    void SetPositions(std::span<const Vector3> positions);
    const std::vector<Vector3>& positions() const { return points; }

    Bounds bounds() const override;
    void Submit(RenderQueueBuilder& builder, const Camera& camera) override;

private:
    std::vector<Vector3> points;
};

}  // namespace engine
