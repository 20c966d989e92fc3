/*
 * Checks the trackball arithmetic: lifting a 2D point onto a surface, turning a drag into a
 * quaternion, and multiplying quaternions. Expected values come from hand-worked cases and from a
 * second version of the drag formula in double precision. Quaternions are four floats with the
 * scalar part last. The product counter belongs to the whole process and decides when a product is
 * rescaled, so each test that multiplies saves it, sets its own starting value and puts the old
 * one back.
 */
#include "MvwxClasses/GL/MvwxTrackball.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace {
// Restores the process-wide product counter.
class ProductCountScope {
public:
    ProductCountScope() : mSaved(GetQuaternionProductCount()) {}
    ~ProductCountScope() { SetQuaternionProductCount(mSaved); }

private:
    int mSaved;
};

void ExpectQuat(const float* q, double x, double y, double z, double w, double tol)
{
    EXPECT_NEAR(q[0], x, tol);
    EXPECT_NEAR(q[1], y, tol);
    EXPECT_NEAR(q[2], z, tol);
    EXPECT_NEAR(q[3], w, tol);
}
}  // namespace

TEST(MvwxTrackball, ProjectsOntoSphereInsideAndSheetOutside)
{
    // d = 0.5 is below 0.8 / sqrt(2) = 0.5657: sphere. d = 0.6 is above: sheet z = 0.32 / d.
    EXPECT_NEAR(ProjectToTrackball(0.8f, 0.3f, 0.4f), std::sqrt(0.64 - 0.25), 1e-6);
    // The sphere would give sqrt(0.64 - 0.36) = 0.5292 here against 0.5333 on the sheet, so the
    // tolerance tells the branches apart.
    EXPECT_NEAR(ProjectToTrackball(0.8f, 0.6f, 0.0f), 0.32 / 0.6, 1e-6);
    EXPECT_NEAR(ProjectToTrackball(0.8f, 0.0f, 0.0f), 0.8, 1e-7);
}

TEST(MvwxTrackball, ZeroDragIsExactIdentity)
{
    float q[4] = {9, 9, 9, 9};
    TrackballRotation(q, 0.25f, -0.5f, 0.25f, -0.5f);
    EXPECT_EQ(q[0], 0.0f);
    EXPECT_EQ(q[1], 0.0f);
    EXPECT_EQ(q[2], 0.0f);
    EXPECT_EQ(q[3], 1.0f);
}

TEST(MvwxTrackball, SmallDragToTheRightTurnsAboutNegativeY)
{
    // p1 = (0, 0, 0.8), p2 = (0.1, 0, sqrt(0.63)); p2 x p1 = (0, -0.08, 0).
    float q[4];
    TrackballRotation(q, 0.0f, 0.0f, 0.1f, 0.0f);
    const double dz = 0.8 - std::sqrt(0.63);
    // The chord is 2r sin(phi / 2) with 2r = 1.6: here 0.1002 / 1.6 = 0.0626, so phi is about
    // 0.1253 radians.
    const double phi = 2.0 * std::asin(std::sqrt(0.01 + dz * dz) / 1.6);
    ExpectQuat(q, 0.0, -std::sin(phi / 2), 0.0, std::cos(phi / 2), 2e-7);
}

namespace {
// The same rotation worked entirely in double precision.
double ReferenceHeight(double x, double y)
{
    const double r = 0.8, d = std::sqrt(x * x + y * y);
    // Both branches give r / sqrt(2) = 0.5657 at the changeover, so the height has no jump there.
    return d < r / std::sqrt(2.0) ? std::sqrt(r * r - d * d) : r * r / 2.0 / d;
}

void ReferenceRotation(double q[4], double x1, double y1, double x2, double y2)
{
    const double z1 = ReferenceHeight(x1, y1), z2 = ReferenceHeight(x2, y2);
    double a[3] = {y2 * z1 - z2 * y1, z2 * x1 - x2 * z1, x2 * y1 - y2 * x1};  // p2 x p1
    // A zero drag makes this length 0 and the axis 0 / 0, so the reference serves just drags
    // between different points.
    const double length = std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
    const double dx = x1 - x2, dy = y1 - y2, dz = z1 - z2;
    // The cap keeps asin in its domain. The drag from (0.9, -0.9) to (-0.2, 0.5) already spans
    // 1.78 in the plane, over the diameter 1.6, and becomes a half turn.
    const double t = std::min(1.0, std::sqrt(dx * dx + dy * dy + dz * dz) / 1.6);
    const double half = std::asin(t);
    for (int i = 0; i < 3; ++i)
        q[i] = a[i] / length * std::sin(half);
    q[3] = std::cos(half);
}
}  // namespace

TEST(MvwxTrackball, DragsMatchTheDoublePrecisionReference)
{
    const struct {
        const char* name;
        float x1, y1, x2, y2;
    } cases[] = {
        {"small drag right", 0.0f, 0.0f, 0.1f, 0.0f},
        {"sphere to sheet", 0.1f, 0.2f, 0.6f, -0.3f},
        {"sheet to sheet", 0.6f, 0.0f, 0.0f, 0.6f},
        {"sheet to sphere", -0.7f, 0.5f, -0.1f, 0.05f},
        {"tiny drag", 0.2f, 0.2f, 0.2001f, 0.2f},
        {"upwards", 0.0f, -0.5f, 0.0f, 0.5f},
        {"over the limit", 0.9f, -0.9f, -0.2f, 0.5f},
    };
    for (const auto& c : cases) {
        double expected[4];
        ReferenceRotation(expected, c.x1, c.y1, c.x2, c.y2);
        float q[4];
        TrackballRotation(q, c.x1, c.y1, c.x2, c.y2);
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(q[i], expected[i], 1e-6) << c.name << " " << i;
    }
}

TEST(MvwxTrackball, DegenerateDragsGiveIdentity)
{
    // A NaN is unequal to itself, so the drag from (0.3, NaN) to the same values can't be
    // recognised as zero by comparing coordinates.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        float x1, y1, x2, y2;
    } cases[] = {
        {0, 0, 0, 0}, {1, -1, 1, -1}, {0.6f, 0.6f, 0.6f, 0.6f}, {-0.0f, 0, 0, -0.0f},  // zero drags
        {nan, 0, 0.1f, 0}, {0, 0, inf, 0.2f}, {0.3f, nan, 0.3f, nan},                 // no axis
    };
    for (const auto& c : cases) {
        float q[4] = {9, 9, 9, 9};
        TrackballRotation(q, c.x1, c.y1, c.x2, c.y2);
        EXPECT_EQ(q[0], 0.0f) << c.x1 << " " << c.y1 << " " << c.x2 << " " << c.y2;
        EXPECT_EQ(q[1], 0.0f);
        EXPECT_EQ(q[2], 0.0f);
        EXPECT_EQ(q[3], 1.0f);
    }
}

TEST(MvwxTrackball, LongDragIsLimitedToHalfTurn)
{
    float q[4];
    // The ends are 2.83 apart, beyond 1.6, so the half angle stops at 90 degrees: w is 0 and the
    // vector part has length 1.
    TrackballRotation(q, -1.0f, -1.0f, 1.0f, 1.0f);
    EXPECT_NEAR(q[3], 0.0, 1e-6);  // phi = 180 degrees
    EXPECT_NEAR(q[0] * q[0] + q[1] * q[1] + q[2] * q[2], 1.0, 1e-6);

    // Past the limit the length of the drag no longer matters: a half turn about -y.
    for (float reach : {1.0f, 2.0f, 50.0f}) {
        // The heights are 0.32 / reach, so the y part of p2 x p1 is -2 * reach * 0.32 / reach =
        // -0.64 for each reach.
        TrackballRotation(q, -reach, 0.0f, reach, 0.0f);
        ExpectQuat(q, 0.0, -1.0, 0.0, 0.0, 1e-7);
    }
}

TEST(MvwxTrackball, ComposingWithIdentityKeepsQuaternion)
{
    ProductCountScope scope;
    // From 0 the two products below stay far from the 98th, which would be rescaled.
    SetQuaternionProductCount(0);
    const float identity[4] = {0, 0, 0, 1};
    float q[4] = {0.1f, -0.2f, 0.3f, 0.92736185f};
    float out[4];
    AddQuaternions(identity, q, out);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(out[i], q[i]);
    AddQuaternions(q, identity, q);  // destination aliasing an operand
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(q[i], out[i]);
}

TEST(MvwxTrackball, ProductIsHamiltonProductOfSecondTimesFirst)
{
    ProductCountScope scope;
    SetQuaternionProductCount(0);
    // 90 degrees about x, then 90 degrees about y.
    const float h = float(std::sqrt(0.5));
    const float qx[4] = {h, 0, 0, h};
    const float qy[4] = {0, h, 0, h};
    float out[4];
    // The sign of z shows the order: the factors swapped would give +0.5.
    AddQuaternions(qx, qy, out);
    // v = qx.v * qy.w + qy.v * qx.w + qy.v x qx.v = (0.5, 0.5, 0) + (0, 0, -0.5).
    ExpectQuat(out, 0.5, 0.5, -0.5, 0.5, 1e-7);
}

TEST(MvwxTrackball, NinetyEighthProductIsRescaledBySquaredLength)
{
    ProductCountScope scope;
    const float twice[4] = {0, 0, 0, 2};  // length 2: the product is 2q
    const float q[4] = {0.6f, 0.0f, 0.0f, 0.8f};
    float out[4];
    SetQuaternionProductCount(96);
    AddQuaternions(twice, q, out);  // the 97th product: kept as it is
    ExpectQuat(out, 1.2, 0, 0, 1.6, 1e-6);
    EXPECT_EQ(GetQuaternionProductCount(), 97);
    AddQuaternions(twice, q, out);  // the 98th: 2q / |2q|^2 = q / 2
    ExpectQuat(out, 0.3, 0, 0, 0.4, 1e-6);
    EXPECT_EQ(GetQuaternionProductCount(), 0);

    // 98 compositions in a row from a fresh count: only the 98th is rescaled, and the
    // count starts over.
    const float identity[4] = {0, 0, 0, 1};
    // Length 2.5 becomes 1 / 2.5 = 0.4, because dividing by the squared length inverts the length.
    const float big[4] = {0.0f, 1.5f, 0.0f, 2.0f};  // squared length 6.25
    // The second round starts from the count the first one left, so it passes just if the 98th
    // product set it back to 0.
    for (int round = 0; round < 2; ++round) {
        for (int i = 1; i <= 98; ++i) {
            AddQuaternions(identity, big, out);
            if (i < 98) {
                ASSERT_EQ(out[3], 2.0f) << round << " " << i;
            }
        }
        ExpectQuat(out, 0.0, 1.5 / 6.25, 0.0, 2.0 / 6.25, 1e-7);
        EXPECT_EQ(GetQuaternionProductCount(), 0);
    }

    // A zero product has no length to divide by.
    const float zero[4] = {0, 0, 0, 0};
    // 97 makes the next product the 98th, the one that would divide by the squared length 0.
    SetQuaternionProductCount(97);
    AddQuaternions(zero, q, out);
    ExpectQuat(out, 0, 0, 0, 0, 0);
}

TEST(MvwxTrackball, LongChainOfDragsStaysUnitLength)
{
    ProductCountScope scope;
    // 500 products from 0 reach the 98th five times, the last at product 490.
    SetQuaternionProductCount(0);
    float rotation[4] = {0, 0, 0, 1};
    float step[4];
    for (int i = 0; i < 500; ++i) {
        // a runs from -0.15 to 0.15 in steps of 0.05, which keeps the drags on the sphere part.
        const float a = 0.05f * float(i % 7) - 0.15f;
        TrackballRotation(step, a, 0.1f, a + 0.03f, 0.12f);
        AddQuaternions(step, rotation, rotation);
    }
    const double length = std::sqrt(double(rotation[0]) * rotation[0] + double(rotation[1]) * rotation[1] +
                                    double(rotation[2]) * rotation[2] + double(rotation[3]) * rotation[3]);
    EXPECT_NEAR(length, 1.0, 1e-5);
}
