/*
 * Keeps an orbiting view as a rotation quaternion and a distance along z, and turns them into
 * matrices. Drags, spin steps and SetZoomPercent change that state and then call the virtual
 * UpdateView, which rebuilds the model-view matrix; SetFieldOfView works the same way through
 * UpdateProjection. The derived cameras extend both updates, one by loading the matrix into
 * OpenGL, the other by renewing the combined matrix. Translate and Rotate multiply onto the
 * model-view matrix directly, so they hold only until the next UpdateView. Drags measure from the
 * position given to SetLastMouse, which callers must keep current.
 */
#include "MvwxClasses/GL/GLCamera.h"

#include <cmath>
#include <numbers>

#include "MvwxClasses/GL/MvwxGLApi.h"
#include "MvwxClasses/GL/MvwxTrackball.h"

MV_IMPLEMENT_CLASS(GLCamera, MvObject)
MV_IMPLEMENT_CLASS(GLLegacyCamera, GLCamera)
MV_IMPLEMENT_CLASS(GLShaderCamera, GLCamera)

namespace {
// Zoom 0 % is distance -5 (the start), 100 % is -0.1 (just before the eye): 4.9 units.
constexpr float kFarDistance = -5.0f;
constexpr float kNearDistance = -0.1f;
constexpr float kZoomSpan = 4.9f;
// Axes shorter than this count as zero in Rotate.
constexpr double kMinAxisLength = 1e-20;

MvMatrix Identity4()
{
    MvMatrix m(4, 4);
    m.SetIdentity();
    return m;
}
}  // namespace

GLCamera::GLCamera(MvwxGLApi& gl) :
    mGL(gl), mProjection(Identity4()), mModelView(Identity4()), mCombined(Identity4())
{
    TrackballRotation(mRotation, 0.0f, 0.0f, 0.0f, 0.0f);
    TrackballRotation(mSpin, 0.0f, 0.0f, 0.0f, 0.0f);
    mGL.Viewport(mViewport[0], mViewport[1], mViewport[2], mViewport[3]);
    GLCamera::UpdateView();
    GLCamera::UpdateProjection();
}

void GLCamera::GetProjection(MvMatrix& out) const { out = mProjection; }

void GLCamera::GetModelView(MvMatrix& out) const { out = mModelView; }

void GLCamera::GetModelViewProjection(MvMatrix& out) const { out = mCombined; }

const double* GLCamera::GetProjectionData() const { return mProjection.GetData(); }

const double* GLCamera::GetModelViewData() const { return mModelView.GetData(); }

const int* GLCamera::GetViewport() const { return mViewport; }

void GLCamera::CopyMatrix(int which, void* dest, uint32_t glType) const
{
    const MvMatrix* m = which == kModelViewMatrix ? &mModelView : which == kCombinedMatrix ? &mCombined : nullptr;
    if (!m || !dest)
        return;
    if (glType == MvGL::kFloat) {
        float* out = static_cast<float*>(dest);
        // The column loop is the outer one, so the x, y, z translation lands in elements 12 to 14.
        for (int col = 0; col < 4; ++col)
            for (int row = 0; row < 4; ++row)
                *out++ = float((*m)(row, col));
    } else if (glType == MvGL::kDouble) {
        double* out = static_cast<double*>(dest);
        for (int col = 0; col < 4; ++col)
            for (int row = 0; row < 4; ++row)
                *out++ = (*m)(row, col);
    }
}

void GLCamera::SetViewport(int width, int height)
{
    if (width <= 0 && height < 0)
        return;
    mViewport[2] = width;
    mViewport[3] = height;
    mGL.Viewport(mViewport[0], mViewport[1], mViewport[2], mViewport[3]);
}

void GLCamera::SetLastMouse(int x, int y)
{
    mLastMouse[0] = x;
    mLastMouse[1] = y;
}

void GLCamera::SetZoomLimited(bool limited) { mZoomLimited = limited; }

void GLCamera::DragZoom(int y, int height)
{
    // A window without height has no scale for the drag; dividing by it would put an
    // infinite distance into the camera.
    if (height <= 0)
        return;
    // Moving the mouse up moves the scene away: 10 units over the window's height.
    mDistance -= float(mLastMouse[1] - y) * 10.0f / float(height);
    // Starting at -5, a drag 30 pixels up in a 300-pixel window gives -6, about -20 %, which the
    // limit turns back into -5.
    const float percent = GetZoomPercent();
    if (mZoomLimited) {
        if (percent > 100.0f)
            mDistance = kNearDistance;
        else if (percent < 0.0f)
            mDistance = kFarDistance;
    }
    UpdateView();
}

void GLCamera::SetZoomPercent(float percent)
{
    // 50 % gives -2.55. Without the limit other percentages are kept: 200 % gives 4.8, behind the
    // eye.
    mDistance = percent / 100.0f * kZoomSpan + kFarDistance;
    if (mZoomLimited) {
        if (percent > 100.0f)
            mDistance = kNearDistance;
        else if (percent < 0.0f)
            mDistance = kFarDistance;
    }
    UpdateView();
}

float GLCamera::GetZoomPercent() const { return (mDistance - kFarDistance) / kZoomSpan * 100.0f; }

void GLCamera::Translate(float tx, float ty, float tz)
{
    MvMatrix t = Identity4();
    t.GetValueRef(0, 3) = tx;
    t.GetValueRef(1, 3) = ty;
    t.GetValueRef(2, 3) = tz;
    // Multiplied on the right, the translation acts on vertices before the existing view.
    // mCombined and the OpenGL stacks keep their old values.
    mModelView = mModelView * t;
}

bool GLCamera::IsSpinning() const { return mSpin[0] != 0.0f || mSpin[1] != 0.0f || mSpin[2] != 0.0f; }

void GLCamera::DragRotate(int x, int width, int y, int height)
{
    // Without a window size the positions have no place in the unit square.
    if (width <= 0 || height <= 0)
        return;
    const float w = float(width), h = float(height);
    // Pixels become -1 to 1 with y pointing up: in a 400 by 400 window, (300, 100) becomes (0.5,
    // 0.5).
    const float p1x = (2.0f * float(mLastMouse[0]) - w) / w;
    const float p1y = (h - 2.0f * float(mLastMouse[1])) / h;
    const float p2x = (2.0f * float(x) - w) / w;
    const float p2y = (h - 2.0f * float(y)) / h;
    // The step stays in mSpin, so further SpinStep calls continue the turn after the drag.
    TrackballRotation(mSpin, p1x, p1y, p2x, p2y);
    SpinStep();
}

void GLCamera::Rotate(const GLRotation& rotation)
{
    double x = rotation.x, y = rotation.y, z = rotation.z;
    const double length = std::sqrt(x * x + y * y + z * z);
    if (length > kMinAxisLength) {
        x /= length;
        y /= length;
        z /= length;
    } else {
        x = y = z = 0.0;
    }
    const double c = std::cos(double(rotation.angle)), s = std::sin(double(rotation.angle));
    const double k = 1.0 - c;
    MvMatrix r = Identity4();
    // Axis-angle matrix for a unit axis: a quarter turn about z has c = 0 and s = 1 and takes (1,
    // 0, 0) to (0, 1, 0).
    r.GetValueRef(0, 0) = x * x * k + c;
    r.GetValueRef(0, 1) = x * y * k - z * s;
    r.GetValueRef(0, 2) = x * z * k + y * s;
    r.GetValueRef(1, 0) = x * y * k + z * s;
    r.GetValueRef(1, 1) = y * y * k + c;
    r.GetValueRef(1, 2) = y * z * k - x * s;
    r.GetValueRef(2, 0) = x * z * k - y * s;
    r.GetValueRef(2, 1) = y * z * k + x * s;
    r.GetValueRef(2, 2) = z * z * k + c;
    mModelView = mModelView * r;
}

void GLCamera::SpinStep()
{
    AddQuaternions(mSpin, mRotation, mRotation);
    UpdateView();
}

void GLCamera::StopSpin() { mSpin[0] = mSpin[1] = mSpin[2] = 0.0f; }

void GLCamera::GetRotationMatrix(MvMatrix& out) const
{
    const double x = mRotation[0], y = mRotation[1], z = mRotation[2], w = mRotation[3];
    out = Identity4();
    // The w terms have the opposite signs to the usual column-vector form, so a quaternion about
    // +z turns the other way from Rotate with the same axis. Swapping them would reverse every
    // drag. The formula needs a unit quaternion.
    out.GetValueRef(0, 0) = 1.0 - 2.0 * (y * y + z * z);
    out.GetValueRef(0, 1) = 2.0 * (x * y + z * w);
    out.GetValueRef(0, 2) = 2.0 * (x * z - y * w);
    out.GetValueRef(1, 0) = 2.0 * (x * y - z * w);
    out.GetValueRef(1, 1) = 1.0 - 2.0 * (x * x + z * z);
    out.GetValueRef(1, 2) = 2.0 * (y * z + x * w);
    out.GetValueRef(2, 0) = 2.0 * (x * z + y * w);
    out.GetValueRef(2, 1) = 2.0 * (y * z - x * w);
    out.GetValueRef(2, 2) = 1.0 - 2.0 * (x * x + y * y);
}

void GLCamera::SetFieldOfView(double degrees)
{
    mFieldOfView = float(degrees);
    UpdateProjection();
}

double GLCamera::GetFieldOfView() const { return mFieldOfView; }

void GLCamera::UpdateProjection()
{
    MvMatrix p = Identity4();
    // f is the cotangent of half the angle, about 2.414 for 45 degrees. The z terms map the near
    // plane at z = -1 to depth -1 and the far plane at z = -100 to 1.
    const double f = 1.0 / std::tan(double(mFieldOfView) * std::numbers::pi / 180.0 / 2.0);
    p.GetValueRef(0, 0) = f / mAspect;
    p.GetValueRef(1, 1) = f;
    p.GetValueRef(2, 2) = (mNear + mFar) / (mNear - mFar);
    p.GetValueRef(3, 2) = -1.0;
    p.GetValueRef(2, 3) = 2.0 * mNear * mFar / (mNear - mFar);
    p.GetValueRef(3, 3) = 0.0;
    mProjection = std::move(p);
}

void GLCamera::UpdateView()
{
    MvMatrix r;
    GetRotationMatrix(r);
    MvMatrix t = Identity4();
    t.GetValueRef(2, 3) = mDistance;
    // The rotation acts first and the shift second, so the scene turns about its own origin, not
    // about the eye.
    mModelView = Identity4() * t * r;
}

void GLCamera::UpdateModelViewProjection() { mCombined = mProjection * mModelView; }

// Loads into whichever stack MatrixMode selected last, so callers choose the mode first.
void GLCamera::LoadMatrix(const MvMatrix& m)
{
    double columnMajor[16];
    for (int col = 0; col < 4; ++col)
        for (int row = 0; row < 4; ++row)
            columnMajor[col * 4 + row] = m(row, col);
    mGL.LoadMatrixd(columnMajor);
}

// The base constructor cannot reach these overrides, so both matrices are loaded here; the
// projection stack stays selected afterwards.
GLLegacyCamera::GLLegacyCamera(MvwxGLApi& gl) : GLCamera(gl)
{
    mGL.MatrixMode(MvGL::kModelView);
    GLCamera::UpdateView();
    MvMatrix m;
    GetModelView(m);
    LoadMatrix(m);
    mGL.MatrixMode(MvGL::kProjection);
    GLCamera::UpdateProjection();
    GetProjection(m);
    LoadMatrix(m);
}

void GLLegacyCamera::UpdateProjection()
{
    mGL.MatrixMode(MvGL::kProjection);
    GLCamera::UpdateProjection();
    MvMatrix m;
    GetProjection(m);
    LoadMatrix(m);
}

void GLLegacyCamera::UpdateView()
{
    mGL.MatrixMode(MvGL::kModelView);
    GLCamera::UpdateView();
    MvMatrix m;
    GetModelView(m);
    LoadMatrix(m);
}

// The base constructor leaves mCombined at identity, so the first product is formed here.
GLShaderCamera::GLShaderCamera(MvwxGLApi& gl) : GLCamera(gl) { UpdateModelViewProjection(); }

void GLShaderCamera::UpdateProjection()
{
    GLCamera::UpdateProjection();
    UpdateModelViewProjection();
}

void GLShaderCamera::UpdateView()
{
    GLCamera::UpdateView();
    UpdateModelViewProjection();
}
