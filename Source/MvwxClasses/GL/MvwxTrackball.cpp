#include "MvwxClasses/GL/MvwxTrackball.h"

#include <cmath>

namespace {
constexpr float kTrackballRadius = 0.8f;
// Inside r / sqrt(2) the point lies on the sphere, outside on the hyperbolic sheet; the
// two surfaces meet there with the same height.
constexpr float kSheetSwitch = 0.70710678118654752f;
constexpr float kSqrt2 = 1.4142135f;
// Rescale after this many products: rounding drifts the length by about 1e-7 a product.
constexpr int kRenormaliseCount = 97;

// User-interface thread only.
int gProductCount = 0;

float Sqrt(float v) { return float(std::sqrt(double(v))); }
}  // namespace

float ProjectToTrackball(float r, float x, float y)
{
    const float d = Sqrt(x * x + y * y);
    if (d < r * kSheetSwitch)
        return Sqrt(r * r - d * d);
    const float t = r / kSqrt2;
    return t * t / d;
}

void TrackballRotation(float q[4], float x1, float y1, float x2, float y2)
{
    if (x1 == x2 && y1 == y2) {
        q[0] = q[1] = q[2] = 0.0f;
        q[3] = 1.0f;
        return;
    }
    const float p1[3] = {x1, y1, ProjectToTrackball(kTrackballRadius, x1, y1)};
    const float p2[3] = {x2, y2, ProjectToTrackball(kTrackballRadius, x2, y2)};
    float a[3] = {p2[1] * p1[2] - p2[2] * p1[1], p2[2] * p1[0] - p2[0] * p1[2],
                  p2[0] * p1[1] - p2[1] * p1[0]};
    const float dx = p1[0] - p2[0], dy = p1[1] - p2[1], dz = p1[2] - p2[2];
    float t = Sqrt(dx * dx + dy * dy + dz * dz) / (2.0f * kTrackballRadius);
    if (t > 1.0f)
        t = 1.0f;
    if (t < -1.0f)
        t = -1.0f;
    const float phi = 2.0f * float(std::asin(double(t)));
    const float length = Sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
    // Parallel points (or non-finite input) have no axis; a division by it would leave
    // NaN in the camera's rotation for good.
    if (!(length > 0.0f) || !std::isfinite(length)) {
        q[0] = q[1] = q[2] = 0.0f;
        q[3] = 1.0f;
        return;
    }
    const float s = float(std::sin(double(phi / 2.0f)));
    for (float& v : a)
        v = v / length * s;
    q[0] = a[0];
    q[1] = a[1];
    q[2] = a[2];
    q[3] = float(std::cos(double(phi / 2.0f)));
}

void AddQuaternions(const float q1[4], const float q2[4], float dest[4])
{
    const float t1[3] = {q1[0] * q2[3], q1[1] * q2[3], q1[2] * q2[3]};
    const float t2[3] = {q2[0] * q1[3], q2[1] * q1[3], q2[2] * q1[3]};
    const float t3[3] = {q2[1] * q1[2] - q2[2] * q1[1], q2[2] * q1[0] - q2[0] * q1[2],
                         q2[0] * q1[1] - q2[1] * q1[0]};
    const float w = q1[3] * q2[3] - (q1[0] * q2[0] + q1[1] * q2[1] + q1[2] * q2[2]);
    dest[0] = t1[0] + t2[0] + t3[0];
    dest[1] = t1[1] + t2[1] + t3[1];
    dest[2] = t1[2] + t2[2] + t3[2];
    dest[3] = w;
    if (++gProductCount > kRenormaliseCount) {
        gProductCount = 0;
        const float mag = dest[0] * dest[0] + dest[1] * dest[1] + dest[2] * dest[2] + dest[3] * dest[3];
        // A zero product stays zero rather than turning into NaN.
        if (mag > 0.0f) {
            for (int i = 0; i < 4; ++i)
                dest[i] /= mag;
        }
    }
}

int GetQuaternionProductCount() { return gProductCount; }

void SetQuaternionProductCount(int count) { gProductCount = count; }
