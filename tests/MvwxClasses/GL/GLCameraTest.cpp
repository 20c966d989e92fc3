/*
 * Drives the GL cameras on a recorder that logs GL calls, and compares their matrices with GLM or
 * with values worked out by hand. Two helpers bridge the differing element orders of MvMatrix and
 * GLM. A drag is measured from the point given to SetLastMouse, so that call has to come first.
 * Tests with accumulating rotations also hold a ProductCountScope, because the quaternion product
 * count is shared by all cameras.
 */
#include "MvwxClasses/GL/GLCamera.h"

#include <cmath>
#include <numbers>

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>

#include "MvwxGLRecorder.h"
#include "MvwxClasses/GL/MvwxTrackball.h"

namespace {
// MvMatrix is (row, column); glm is [column][row].
void ExpectMatrix(const MvMatrix& m, const glm::dmat4& g, double tol)
{
    // A failed ASSERT leaves this helper at once, so no element is read from a matrix of the wrong
    // size.
    ASSERT_EQ(m.GetRows(), 4);
    ASSERT_EQ(m.GetCols(), 4);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(m(r, c), g[c][r], tol) << "element (" << r << ", " << c << ")";
}

// Rotation matrix of a unit quaternion in the camera's element order, written out.
glm::dmat4 PartRotation(double x, double y, double z, double w)
{
    // Starting from the identity leaves the fourth row and column as a pure rotation needs them;
    // the loop fills only the upper 3 x 3 block.
    glm::dmat4 g(1.0);
    const double e[3][3] = {{1 - 2 * (y * y + z * z), 2 * (x * y + z * w), 2 * (x * z - y * w)},
                            {2 * (x * y - z * w), 1 - 2 * (x * x + z * z), 2 * (y * z + x * w)},
                            {2 * (x * z + y * w), 2 * (y * z - x * w), 1 - 2 * (x * x + y * y)}};
    // e is written by row and column, so the indices are swapped on the way into GLM. ExpectMatrix
    // swaps them back when it compares.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            g[c][r] = e[r][c];
    return g;
}

// Aspect 1, near plane 1 and far plane 100, the values the camera is expected to use whatever its
// viewport.
glm::dmat4 Perspective(double degrees) { return glm::perspective(glm::radians(degrees), 1.0, 1.0, 100.0); }

// Sets the global product count to 0 for one test and restores it on leaving, even after a failed
// ASSERT. The rotations therefore do not depend on which tests ran before.
class ProductCountScope {
public:
    ProductCountScope() : mSaved(GetQuaternionProductCount()) { SetQuaternionProductCount(0); }
    ~ProductCountScope() { SetQuaternionProductCount(mSaved); }

private:
    int mSaved;
};
}  // namespace

TEST(GLCamera, StartsWithDistanceFiveFieldOfView45AndViewport300)
{
    MvwxGLRecorder gl;
    MvObjectPtr<GLShaderCamera> camera;
    // The pointer takes over the new camera. The recorder is declared before it and so outlives
    // the camera that was built on it.
    camera.Adopt(new GLShaderCamera(gl));
    EXPECT_EQ(gl.Trace(), "glViewport 0 0 300 300");
    EXPECT_EQ(camera->GetFieldOfView(), 45.0);
    // The distance is kept as the signed z translation, so five units away reads -5, which is also
    // what zoom 0 percent stands for.
    EXPECT_EQ(camera->GetDistance(), -5.0f);
    EXPECT_EQ(camera->GetZoomPercent(), 0.0f);
    EXPECT_FALSE(camera->IsSpinning());
    const int* vp = camera->GetViewport();
    EXPECT_EQ(vp[2], 300);
    EXPECT_EQ(vp[3], 300);
    MvMatrix m;
    camera->GetProjection(m);
    ExpectMatrix(m, Perspective(45.0), 1e-12);
    camera->GetModelView(m);
    // Tolerance 0 is intended: with no rotation yet, the view must be exactly the translation.
    ExpectMatrix(m, glm::translate(glm::dmat4(1.0), glm::dvec3(0, 0, -5)), 0.0);
    camera->GetModelViewProjection(m);
    ExpectMatrix(m, Perspective(45.0) * glm::translate(glm::dmat4(1.0), glm::dvec3(0, 0, -5)), 1e-12);
}

TEST(GLCamera, FieldOfViewRebuildsProjection)
{
    MvwxGLRecorder gl;
    MvObjectPtr<GLShaderCamera> camera;
    camera.Adopt(new GLShaderCamera(gl));
    camera->SetFieldOfView(20.0);
    MvMatrix m;
    camera->GetProjection(m);
    ExpectMatrix(m, Perspective(20.0), 1e-12);
    // A wide viewport keeps aspect 1: the picture stretches.
    camera->SetViewport(900, 300);
    camera->GetProjection(m);
    ExpectMatrix(m, Perspective(20.0), 1e-12);
    EXPECT_EQ(gl.Named("glViewport").back().args, (std::vector<double>{0, 0, 900, 300}));
}

TEST(GLCamera, ViewportIgnoredOnlyWithoutWidthAndNegativeHeight)
{
    MvwxGLRecorder gl;
    MvObjectPtr<GLCamera> camera;
    camera.Adopt(new GLCamera(gl));
    // Drops the glViewport sent by the constructor, so that the count below covers SetViewport
    // alone.
    gl.Clear();
    camera->SetViewport(0, -1);
    EXPECT_EQ(gl.Count("glViewport"), 0u);
    // Both conditions must hold for a call to be ignored. Width 0 with height 200 still reaches
    // GL.
    camera->SetViewport(0, 200);
    EXPECT_EQ(gl.Trace(), "glViewport 0 0 0 200");
}

TEST(GLCamera, RotateAndTranslateMultiplyModelViewLikeGlm)
{
    MvwxGLRecorder gl;
    MvObjectPtr<GLShaderCamera> camera;
    camera.Adopt(new GLShaderCamera(gl));
    // The axis has length 3, and glm::rotate normalises its axis, so the camera has to do so too.
    // The angle is in radians.
    camera->Rotate(GLRotation{0.7f, 1.0f, 2.0f, -2.0f});
    camera->Translate(0.25f, -0.5f, 1.0f);
    glm::dmat4 expected = glm::translate(glm::dmat4(1.0), glm::dvec3(0, 0, -5));
    // Widening 0.7f keeps its float rounding. A plain 0.7 differs by about 1e-8, far more than the
    // tolerance of 1e-12.
    expected = glm::rotate(expected, double(0.7f), glm::dvec3(1, 2, -2));
    expected = glm::translate(expected, glm::dvec3(0.25, -0.5, 1.0));
    MvMatrix m;
    camera->GetModelView(m);
    ExpectMatrix(m, expected, 1e-12);
    // Neither touches the combined matrix nor GL; the next view update rebuilds it all.
    camera->GetModelViewProjection(m);
    ExpectMatrix(m, Perspective(45.0) * glm::translate(glm::dmat4(1.0), glm::dvec3(0, 0, -5)), 1e-12);
    // The view is built anew from distance and trackball rotation, so what Rotate and Translate
    // multiplied in is lost.
    camera->UpdateView();
    camera->GetModelView(m);
    ExpectMatrix(m, glm::translate(glm::dmat4(1.0), glm::dvec3(0, 0, -5)), 0.0);
}

TEST(GLCamera, RotateAboutZeroAxisScalesBlockByCosine)
{
    MvwxGLRecorder gl;
    MvObjectPtr<GLCamera> camera;
    camera.Adopt(new GLCamera(gl));
    // With a zero axis the terms containing the axis vanish and only the cosine remains on the
    // diagonal, about 0.5403 for 1 radian. It must not end in a division by zero.
    camera->Rotate(GLRotation{1.0f, 0.0f, 0.0f, 0.0f});
    MvMatrix m;
    camera->GetModelView(m);
    const double c = std::cos(1.0);
    for (int r = 0; r < 3; ++r)
        for (int col = 0; col < 3; ++col)
            EXPECT_NEAR(m(r, col), r == col ? c : 0.0, 1e-15);
    // Rotate multiplies from the right, so the translation column stays as it was.
    EXPECT_EQ(m(2, 3), -5.0);
}

TEST(GLCamera, DragRotatesByTrackballAndRebuildsView)
{
    ProductCountScope scope;
    MvwxGLRecorder gl;
    MvObjectPtr<GLShaderCamera> camera;
    camera.Adopt(new GLShaderCamera(gl));
    // From the centre 15 pixels right in 300: (0, 0) -> (0.1, 0), a turn about -y.
    camera->SetLastMouse(150, 150);
    camera->DragRotate(165, 300, 150, 300);
    EXPECT_TRUE(camera->IsSpinning());
    // The trackball has radius 0.8. At x = 0.1 the sphere's height is sqrt(0.64 - 0.01) = 0.7937,
    // which is 0.0063 below the centre point.
    const double dz = 0.8 - std::sqrt(0.63);
    // The chord between the two points is about 0.1002. Divided by twice the radius it gives
    // 0.0626, the sine of half the angle, so phi is about 0.125.
    const double phi = 2.0 * std::asin(std::sqrt(0.01 + dz * dz) / 1.6);
    const double s = std::sin(phi / 2), c = std::cos(phi / 2);
    const float* q = camera->GetRotation();
    EXPECT_NEAR(q[1], -s, 2e-7);
    EXPECT_NEAR(q[3], c, 2e-7);
    MvMatrix rotation;
    camera->GetRotationMatrix(rotation);
    ExpectMatrix(rotation, PartRotation(0, -s, 0, c), 1e-6);
    // In the element order used here (2,0) = 2(xz + yw) = -2sc and (0,2) = +2sc.
    EXPECT_NEAR(rotation(0, 2), 2 * s * c, 1e-6);
    EXPECT_NEAR(rotation(2, 0), -2 * s * c, 1e-6);
    MvMatrix view;
    camera->GetModelView(view);
    // The view is translation times rotation: the turn happens about the viewed point, and the
    // distance stays -5 along z.
    glm::dmat4 expected = PartRotation(0, -s, 0, c);
    expected[3][2] = -5.0;  // T x R: the translation column
    ExpectMatrix(view, expected, 1e-6);
    MvMatrix combined;
    camera->GetModelViewProjection(combined);
    ExpectMatrix(combined, Perspective(45.0) * expected, 1e-6);
}

TEST(GLCamera, RotationMatrixOfGeneralQuaternionIsTransposedStandardForm)
{
    ProductCountScope scope;
    MvwxGLRecorder gl;
    MvObjectPtr<GLShaderCamera> camera;
    camera.Adopt(new GLShaderCamera(gl));
    // Two drags in different directions give the quaternion noticeable x, y and z parts. The check
    // below insists on that, since a matrix with zero parts could hide a swapped sign or index.
    camera->SetLastMouse(120, 170);
    camera->DragRotate(190, 300, 95, 300);
    camera->SetLastMouse(60, 60);
    camera->DragRotate(80, 300, 110, 300);
    const float* q = camera->GetRotation();
    for (int i = 0; i < 3; ++i)
        ASSERT_GT(std::fabs(q[i]), 0.01f) << i;
    MvMatrix rotation;
    camera->GetRotationMatrix(rotation);
    ExpectMatrix(rotation, PartRotation(q[0], q[1], q[2], q[3]), 1e-7);
    // The element order is the transpose of the usual quaternion matrix (GLM's).
    const glm::dmat4 standard = glm::mat4_cast(glm::dquat(q[3], q[0], q[1], q[2]));
    // The GLM constructor used above takes w first, whereas the camera stores it last, hence q[3]
    // in front.
    ExpectMatrix(rotation, glm::transpose(standard), 1e-6);
    MvMatrix view;
    camera->GetModelView(view);
    ExpectMatrix(view, glm::translate(glm::dmat4(1.0), glm::dvec3(0, 0, -5)) * glm::transpose(standard), 1e-6);
}

TEST(GLCamera, DragChainRepeatsIncrementAndSpinStepAddsIt)
{
    ProductCountScope scope;
    MvwxGLRecorder gl;
    MvObjectPtr<GLCamera> camera;
    camera.Adopt(new GLCamera(gl));
    camera->SetLastMouse(150, 150);
    camera->DragRotate(165, 300, 150, 300);
    // This is the y part after one increment, -sin(phi / 2), from which the full angle phi is
    // recovered below.
    const float half = camera->GetRotation()[1];
    // The same increment once more (a spin step): the angle doubles about the same axis.
    camera->SpinStep();
    const double phi = 2.0 * std::asin(-double(half));
    // Two increments turn by 2 phi, and a quaternion holds half the angle, so the parts are
    // -sin(phi) and cos(phi).
    EXPECT_NEAR(camera->GetRotation()[1], -std::sin(phi), 1e-6);
    EXPECT_NEAR(camera->GetRotation()[3], std::cos(phi), 1e-6);
    // A drag event at the position of the last one: identity increment, no spin.
    camera->SetLastMouse(165, 150);
    camera->DragRotate(165, 300, 150, 300);
    // A drag without movement ends the spin but leaves the accumulated rotation alone.
    EXPECT_FALSE(camera->IsSpinning());
    EXPECT_NEAR(camera->GetRotation()[1], -std::sin(phi), 1e-6);
}

TEST(GLCamera, StopSpinKeepsW)
{
    ProductCountScope scope;
    MvwxGLRecorder gl;
    MvObjectPtr<GLCamera> camera;
    camera.Adopt(new GLCamera(gl));
    camera->SetLastMouse(100, 100);
    camera->DragRotate(140, 300, 80, 300);
    const float w = camera->GetSpinIncrement()[3];
    ASSERT_TRUE(camera->IsSpinning());
    // Makes sure the drag really turned something: an identity increment has w = 1, and the last
    // check would then prove little.
    ASSERT_LT(w, 1.0f);
    camera->StopSpin();
    EXPECT_FALSE(camera->IsSpinning());
    // Only the spinning state is cleared, so code must ask IsSpinning() and not judge by the w of
    // the increment.
    EXPECT_EQ(camera->GetSpinIncrement()[3], w);
}

TEST(GLCamera, DragWithoutWindowSizeChangesNothing)
{
    MvwxGLRecorder gl;
    MvObjectPtr<GLCamera> camera;
    camera.Adopt(new GLCamera(gl));
    camera->SetLastMouse(10, 10);
    // The window size is a divisor, so a zero width makes the whole drag a no-op even though the
    // height is valid. DragZoom does the same for a zero height.
    camera->DragRotate(50, 0, 50, 300);
    camera->DragZoom(50, 0);
    EXPECT_FALSE(camera->IsSpinning());
    EXPECT_EQ(camera->GetRotation()[3], 1.0f);
    EXPECT_EQ(camera->GetDistance(), -5.0f);
}

TEST(GLCamera, ZoomPercentAndClamp)
{
    struct Case {
        bool limited;
        float percent;
        float distance;
    };
    // The distance runs linearly from -5 at 0 percent to -0.1 at 100: 50 percent gives -5 + 4.9 /
    // 2 = -2.55. Unlimited, 150 percent passes the origin to 2.35; limited, it stops at -0.1, and
    // negative percentages stop at -5.
    const Case cases[] = {
        {false, 0.0f, -5.0f}, {false, 100.0f, -0.1f}, {false, 50.0f, -2.55f},
        {false, 150.0f, 2.35f}, {false, -20.0f, -5.98f},
        {true, 100.0f, -0.1f}, {true, 150.0f, -0.1f}, {true, -20.0f, -5.0f}, {true, 50.0f, -2.55f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "limited " << c.limited << " percent " << c.percent);
        MvwxGLRecorder gl;
        MvObjectPtr<GLCamera> camera;
        camera.Adopt(new GLCamera(gl));
        camera->SetZoomLimited(c.limited);
        camera->SetZoomPercent(c.percent);
        EXPECT_NEAR(camera->GetDistance(), c.distance, 1e-5);
        MvMatrix m;
        camera->GetModelView(m);
        // The view matrix has to follow at once, without a separate UpdateView().
        EXPECT_NEAR(m(2, 3), c.distance, 1e-5);
    }
}

TEST(GLCamera, DragZoomFollowsMouseAndClampsWhenLimited)
{
    struct Case {
        bool limited;
        int y;
        float distance;
    };
    // Last mouse y 100, window height 100: ten units per window height; up moves away.
    const Case cases[] = {
        {false, 50, -10.0f}, {false, 150, 0.0f}, {false, 90, -6.0f},
        {true, 50, -5.0f}, {true, 150, -0.1f}, {true, 110, -4.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "limited " << c.limited << " y " << c.y);
        MvwxGLRecorder gl;
        MvObjectPtr<GLCamera> camera;
        camera.Adopt(new GLCamera(gl));
        camera->SetZoomLimited(c.limited);
        camera->SetLastMouse(0, 100);
        // The new distance is -5 + 10 * (y - 100) / 100, so y = 90 gives -6. With the limit on, y
        // = 50 would give -10 and is held at -5, and y = 150 stops at -0.1 instead of 0.
        camera->DragZoom(c.y, 100);
        EXPECT_NEAR(camera->GetDistance(), c.distance, 1e-5);
    }
}

TEST(GLCamera, CopyMatrixWritesColumnMajorFloatsOrDoubles)
{
    MvwxGLRecorder gl;
    MvObjectPtr<GLShaderCamera> camera;
    camera.Adopt(new GLShaderCamera(gl));
    // Rotate and Translate change the model-view matrix but not the combined one, so the two
    // copies below cannot be mistaken for each other.
    camera->Rotate(GLRotation{0.3f, 0.0f, 1.0f, 0.0f});
    camera->Translate(1.0f, 2.0f, 3.0f);
    MvMatrix mv, mvp;
    camera->GetModelView(mv);
    camera->GetModelViewProjection(mvp);
    double d[16];
    float f[16];
    camera->CopyMatrix(GLCamera::kModelViewMatrix, d, MvGL::kDouble);
    camera->CopyMatrix(GLCamera::kCombinedMatrix, f, MvGL::kFloat);
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) {
            // Element (r, c) lands at index c * 4 + r, the order GL expects. The comparison is
            // exact because values are only copied, or cast to float.
            EXPECT_EQ(d[c * 4 + r], mv(r, c));
            EXPECT_EQ(f[c * 4 + r], float(mvp(r, c)));
        }
    EXPECT_EQ(d[14], mv(2, 3));  // the translation sits in the last column
    double untouched[16] = {};
    camera->CopyMatrix(GLCamera::kModelViewMatrix, untouched, 0x1404);  // GL_INT
    // Neither an unsupported element type nor the unknown matrix number 2 may write to the buffer.
    // It starts out as zeros so that a stray write would show.
    camera->CopyMatrix(2, untouched, MvGL::kDouble);
    for (double v : untouched)
        EXPECT_EQ(v, 0.0);
}

TEST(GLCamera, LegacyCameraLoadsMatricesIntoStacks)
{
    ProductCountScope scope;
    MvwxGLRecorder gl;
    MvObjectPtr<GLLegacyCamera> camera;
    camera.Adopt(new GLLegacyCamera(gl));
    // Joins the recorded call names into one string and adds the mode number to glMatrixMode, so
    // that order and selected stack are checked together.
    const auto names = [&gl] {
        std::string out;
        for (const auto& c : gl.calls)
            out += c.name + (c.name == "glMatrixMode" ? " " + std::to_string(int(c.args[0])) : "") + ";";
        return out;
    };
    // 5888 is GL_MODELVIEW and 5889 is GL_PROJECTION. The mode must be chosen before each load, or
    // the matrix would land in the wrong stack.
    EXPECT_EQ(names(), "glViewport;glMatrixMode 5888;glLoadMatrixd;glMatrixMode 5889;glLoadMatrixd;");
    const auto loads = gl.Named("glLoadMatrixd");
    const glm::dmat4 view = glm::translate(glm::dmat4(1.0), glm::dvec3(0, 0, -5));
    const glm::dmat4 projection = Perspective(45.0);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(loads[0].args[i], (&view[0][0])[i]);  // glm is column-major too
        EXPECT_NEAR(loads[1].args[i], (&projection[0][0])[i], 1e-12);
    }
    gl.Clear();
    camera->SetLastMouse(150, 150);
    camera->DragRotate(165, 300, 150, 300);
    // A drag reloads only the model-view stack, and a new field of view only the projection stack.
    EXPECT_EQ(names(), "glMatrixMode 5888;glLoadMatrixd;");
    gl.Clear();
    camera->SetFieldOfView(30.0);
    EXPECT_EQ(names(), "glMatrixMode 5889;glLoadMatrixd;");
    // The combined matrix is not kept by this camera.
    MvMatrix m;
    camera->GetModelViewProjection(m);
    // Asking for it is still allowed, but the result is an exact identity and not the product of
    // the two stacks.
    EXPECT_TRUE(m.IsIdentity(0.0));
}
