#pragma once

#include <cstdint>

#include "MvCore/MvObject.h"
#include "MvMath/MvMatrix.h"

class MvwxGLApi;

// A rotation of the scene script's "glRotate": angle in radians about (x, y, z).
struct GLRotation {
    float angle = 0.0f;
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

// The view of the 3D colour pane: a perspective projection, a trackball rotation, a
// viewing distance kept as a zoom percentage, the viewport and the matrices. Matrices
// are indexed (row, column) and transform column vectors. The drawing back end owns the
// one camera and forwards drags, zoom and spin to it.
class MV_EXPORT GLCamera : public MvObject {
    MV_DECLARE_CLASS(GLCamera)

public:
    // Which matrix CopyMatrix writes.
    static constexpr int kModelViewMatrix = 1;
    static constexpr int kCombinedMatrix = 3;

    explicit GLCamera(MvwxGLApi& gl);

    virtual void GetProjection(MvMatrix& out) const;
    virtual void GetModelView(MvMatrix& out) const;
    virtual void GetModelViewProjection(MvMatrix& out) const;
    virtual const double* GetProjectionData() const;  // row-major, 16 values
    virtual const double* GetModelViewData() const;
    virtual const int* GetViewport() const;  // x, y, width, height
    // The 16 values of matrix `which` column-major, as floats (kFloat) or doubles
    // (kDouble); another type or matrix writes nothing.
    virtual void CopyMatrix(int which, void* dest, uint32_t glType) const;
    virtual void SetViewport(int width, int height);
    virtual void SetLastMouse(int x, int y);
    virtual void SetZoomLimited(bool limited);
    virtual void DragZoom(int y, int height);
    virtual void SetZoomPercent(float percent);
    virtual float GetZoomPercent() const;
    virtual void Translate(float tx, float ty, float tz);
    virtual bool IsSpinning() const;
    virtual void DragRotate(int x, int width, int y, int height);
    virtual void Rotate(const GLRotation& rotation);
    virtual void SpinStep();
    virtual void StopSpin();
    virtual void GetRotationMatrix(MvMatrix& out) const;
    virtual void SetFieldOfView(double degrees);
    virtual double GetFieldOfView() const;
    virtual void UpdateProjection();
    virtual void UpdateView();
    virtual void UpdateModelViewProjection();

    // For tests and the back ends' state dumps.
    float GetDistance() const { return mDistance; }
    const float* GetRotation() const { return mRotation; }
    const float* GetSpinIncrement() const { return mSpin; }

protected:
    MvwxGLApi& mGL;
    // Matrix loaded into the fixed-function stack: glLoadMatrixd with the column-major
    // values of m.
    void LoadMatrix(const MvMatrix& m);

private:
    // Aspect stays 1: a resize changes the viewport only, so the picture stretches.
    double mAspect = 1.0;
    double mNear = 1.0;
    double mFar = 100.0;
    float mFieldOfView = 45.0f;  // degrees
    float mDistance = -5.0f;     // z translation of the scene in front of the eye
    float mRotation[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    float mSpin[4] = {0.0f, 0.0f, 0.0f, 1.0f};  // rotation of the last drag step
    int mLastMouse[2] = {0, 0};
    bool mZoomLimited = false;
    int mViewport[4] = {0, 0, 300, 300};
    MvMatrix mProjection;
    MvMatrix mModelView;
    MvMatrix mCombined;
};

// Loads its matrices into the fixed-function matrix stacks at every update; does not
// maintain the combined matrix.
class MV_EXPORT GLLegacyCamera : public GLCamera {
    MV_DECLARE_CLASS(GLLegacyCamera)

public:
    explicit GLLegacyCamera(MvwxGLApi& gl);
    void UpdateProjection() override;
    void UpdateView() override;
};

// Keeps projection × model-view for the shaders after every update.
class MV_EXPORT GLShaderCamera : public GLCamera {
    MV_DECLARE_CLASS(GLShaderCamera)

public:
    explicit GLShaderCamera(MvwxGLApi& gl);
    void UpdateProjection() override;
    void UpdateView() override;
};
