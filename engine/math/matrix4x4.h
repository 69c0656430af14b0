// 4 × 4 matrices, column-major (m[column][row]) as OpenGL reads them; points are column vectors.
#pragma once

#include <cmath>

#include "engine/math/quaternion.h"
#include "engine/math/vector.h"

namespace engine {

// Builds, combines and inverts transforms, and applies them to points and directions. The builders
// start from the identity and fill in the entries they need; TRS chains three of them through the
// matrix product. In a product the right-hand matrix acts first, so the order of factors matters.
// Points go in with w = 1 and directions with w = 0, which decides whether translation affects
// them.
struct Matrix4x4 {
    // The default is the identity, and Translate, Scale, Rotate and Ortho rely on that for the
    // entries they leave alone.
    float m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};

    static Matrix4x4 Identity() { return {}; }
    // Takes row first although storage is column first, so At(0, 3) is m[3][0], the x translation.
    float& At(int row, int col) { return m[col][row]; }
    float At(int row, int col) const { return m[col][row]; }
    const float* Data() const { return &m[0][0]; }

    // Accumulates into a separate r, so a = a * b still reads the old a throughout.
    Matrix4x4 operator*(const Matrix4x4& o) const {
        Matrix4x4 r;
        for (int c = 0; c < 4; ++c)
            for (int rw = 0; rw < 4; ++rw) {
                float s = 0;
                for (int k = 0; k < 4; ++k) s += At(rw, k) * o.At(k, c);
                r.m[c][rw] = s;
            }
        return r;
    }
    Vector4 operator*(Vector4 v) const {
        Vector4 r;
        for (int rw = 0; rw < 4; ++rw) r[rw] = At(rw, 0) * v.x + At(rw, 1) * v.y + At(rw, 2) * v.z + At(rw, 3) * v.w;
        return r;
    }
    // Divides by w, as a projection needs. When w is 0 there is no finite point, and the undivided
    // xyz is returned; when w is 1 the division is skipped.
    Vector3 MultiplyPoint(Vector3 p) const {
        Vector4 r = *this * Vector4(p, 1.0f);
        return r.w != 0 && r.w != 1 ? r.XYZ() / r.w : r.XYZ();
    }
    // Skips the divide by w, so it matches MultiplyPoint only when the bottom row is 0, 0, 0, 1,
    // as TRS produces.
    Vector3 MultiplyPoint3x4(Vector3 p) const { return (*this * Vector4(p, 1.0f)).XYZ(); }
    // With w = 0 the translation column is multiplied away. Scale still applies, so the result may
    // change length.
    Vector3 MultiplyVector(Vector3 v) const { return (*this * Vector4(v, 0.0f)).XYZ(); }
    Vector3 GetPosition() const { return {m[3][0], m[3][1], m[3][2]}; }

    static Matrix4x4 Translate(Vector3 t) {
        Matrix4x4 r;
        r.m[3][0] = t.x; r.m[3][1] = t.y; r.m[3][2] = t.z;
        return r;
    }
    static Matrix4x4 Scale(Vector3 s) {
        Matrix4x4 r;
        r.m[0][0] = s.x; r.m[1][1] = s.y; r.m[2][2] = s.z;
        return r;
    }
    // Expects a unit quaternion; another length would add scale or skew. For 90 degrees about y, y
    // and w are about 0.7071, so At(0, 2) is 1 and At(2, 2) is 0: forward turns to right.
    static Matrix4x4 Rotate(Quaternion q) {
        Matrix4x4 r;
        float x = q.x, y = q.y, z = q.z, w = q.w;
        r.At(0, 0) = 1 - 2 * (y * y + z * z); r.At(0, 1) = 2 * (x * y - w * z); r.At(0, 2) = 2 * (x * z + w * y);
        r.At(1, 0) = 2 * (x * y + w * z); r.At(1, 1) = 1 - 2 * (x * x + z * z); r.At(1, 2) = 2 * (y * z - w * x);
        r.At(2, 0) = 2 * (x * z - w * y); r.At(2, 1) = 2 * (y * z + w * x); r.At(2, 2) = 1 - 2 * (x * x + y * y);
        return r;
    }
    // Scale acts first and translation last, so the offset is not scaled: with s = 2, no rotation
    // and t = (5, 0, 0), the point (1, 0, 0) goes to (7, 0, 0).
    static Matrix4x4 TRS(Vector3 t, Quaternion q, Vector3 s) { return Translate(t) * Rotate(q) * Scale(s); }

    // Perspective projection for a left-handed view space (camera looks along +z) into
    // OpenGL clip space (z in −1..1). fovY in degrees.
    static Matrix4x4 Perspective(float fovY, float aspect, float zNear, float zFar) {
        Matrix4x4 r;
        // Cotangent of half the vertical angle: 90 degrees gives 1, and a narrower view gives a
        // larger value and so a larger image.
        float f = 1.0f / std::tan(fovY * Mathf::Deg2Rad * 0.5f);
        // The identity's diagonal has to go, above all At(3, 3), which would otherwise add 1 to w.
        for (auto& col : r.m) for (float& v : col) v = 0;
        r.At(0, 0) = f / aspect;
        r.At(1, 1) = f;
        // These two entries map zNear to -1 and zFar to 1 after the divide. With planes 1 and 3
        // they are 2 and -3: z = 1 gives -1 / 1, and z = 3 gives 3 / 3.
        r.At(2, 2) = (zFar + zNear) / (zFar - zNear);
        r.At(2, 3) = -2.0f * zFar * zNear / (zFar - zNear);
        // Copies view z into w, so the later divide shrinks distant things; the positive sign fits
        // a camera looking along +z.
        r.At(3, 2) = 1.0f;
        return r;
    }
    // Orthographic projection, left-handed view space into OpenGL clip space.
    static Matrix4x4 Ortho(float left, float right, float bottom, float top, float zNear, float zFar) {
        Matrix4x4 r;
        r.At(0, 0) = 2 / (right - left);
        r.At(1, 1) = 2 / (top - bottom);
        // Positive because view z grows away from the camera. With planes 1 and 3 the scale is 1
        // and the offset -2, so z = 1 maps to -1 and z = 3 to 1.
        r.At(2, 2) = 2 / (zFar - zNear);
        r.At(0, 3) = -(right + left) / (right - left);
        r.At(1, 3) = -(top + bottom) / (top - bottom);
        r.At(2, 3) = -(zFar + zNear) / (zFar - zNear);
        return r;
    }

    // Returns the identity for a matrix that counts as singular, so a caller cannot tell that case
    // from a true identity result.
    Matrix4x4 Inverse() const;
};

inline Matrix4x4 Matrix4x4::Inverse() const {
    const float* a = Data();
    float inv[16];
    // The entries of inv are signed 3 × 3 cofactors, already transposed. Reading and writing use
    // the same column-major order, so no further transpose is needed.
    inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] + a[9] * a[7] * a[14] + a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
    inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] - a[8] * a[7] * a[14] - a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
    inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] + a[8] * a[7] * a[13] + a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
    inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] - a[8] * a[6] * a[13] - a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
    inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] - a[9] * a[3] * a[14] - a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
    inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] + a[8] * a[3] * a[14] + a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
    inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] - a[8] * a[3] * a[13] - a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
    inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] + a[8] * a[2] * a[13] + a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
    inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] + a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
    inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] - a[4] * a[3] * a[14] - a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
    inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] + a[4] * a[3] * a[13] + a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
    inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] - a[4] * a[2] * a[13] - a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
    inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] - a[5] * a[3] * a[10] - a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
    inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] + a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
    inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] - a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
    inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] + a[8] * a[1] * a[6] - a[8] * a[2] * a[5];
    // Expands the determinant along the first stored column, reusing cofactors computed above.
    float det = a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
    Matrix4x4 r;
    // The limit is absolute, not relative to the entries: a uniform scale of 1e-7 has determinant
    // 1e-21 and yields the identity.
    if (std::fabs(det) < 1e-20f) return r;
    det = 1.0f / det;
    float* out = &r.m[0][0];
    for (int i = 0; i < 16; ++i) out[i] = inv[i] * det;
    return r;
}

}  // namespace engine
