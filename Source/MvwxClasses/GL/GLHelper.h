#pragma once

#include <cstdint>
#include <vector>

#include "MvCore/MvObject.h"
#include "MvCore/MvString.h"
#include "MvData/MvArray.h"

class GLCamera;
class MvwxGLApi;

// Display flags of the 3D view's back end.
constexpr uint32_t kGLFlagBox = 0x1;         // the 12 edges of the data cube
constexpr uint32_t kGLFlagGrid = 0x2;        // nine lines along each axis
constexpr uint32_t kGLFlagPoints = 0x10;     // point mode: GL points
constexpr uint32_t kGLFlagCubes = 0x20;      // point mode: small cubes
constexpr uint32_t kGLFlagSpheres = 0x40;    // point mode: small spheres
constexpr uint32_t kGLFlagPointModes = 0x70;
constexpr uint32_t kGLFlagSceneLast = 0x200;  // fixed-function: scene after frame and points
constexpr uint32_t kGLFlagColours = 0x800;   // points in their colour, else black
constexpr uint32_t kGLFlagLighting = 0x1000;
constexpr uint32_t kGLFlagPicking = 0x4000;  // a picking pass is being drawn
constexpr uint32_t kGLFlagFilled = 0x8000;   // polygons filled, else outlined
constexpr uint32_t kGLFlagTracking = 0x10000;  // hover pick by index colours
// Filled, lighting, colours, spheres, grid.
constexpr uint32_t kGLInitialFlags = 0x9842;

// The persistent settings of the back end.
constexpr const char* kGLPolygonModeKey = "GLPolygonMode";
constexpr const char* kGLSphereSlicesKey = "GLSphereSlices";
constexpr const char* kGLObjectTrackingKey = "GLObjectTracking";

constexpr int kGLPointRecordSize = 24;
constexpr uint16_t kGLMinSphereSlices = 2;
constexpr uint16_t kGLMaxSphereSlices = 64;

// One point of the point data: six little-endian floats, colour 0 to 255 and position 0
// to 1; drawn at position - 0.5 so the data cube is centred on the origin.
struct GLPointRecord {
    float red, green, blue;
    float x, y, z;
};

// A key press as the pane hands it on: a toolkit key code (letters upper case) and the
// modifier states.
struct GLKeyEvent {
    int keyCode = 0;
    bool ctrl = false;
    bool alt = false;
};

// The drawing back end's shared part: point data, hidden points, scene script, flags,
// point size, sphere resolution, current primitive, camera and the persistent settings.
// The concrete back ends implement the drawing and the primitives; their Begin must make
// the mode the current primitive (SetCurrentPrimitive) and their End reset it to none.
class MV_EXPORT GLHelper : public MvObject {
    MV_DECLARE_CLASS(GLHelper)

public:
    static constexpr uint32_t kNoPrimitive = 1280;  // GL_INVALID_ENUM

    // Reads the three settings; the back end makes its camera right after.
    explicit GLHelper(MvwxGLApi& gl);
    // Writes the three settings back.
    ~GLHelper() override;

    virtual void InitGL();
    virtual bool IsInitialised() const;
    virtual void Rebuild() = 0;
    // Hexadecimal text of point records; bad text leaves no point data and is not passed on.
    virtual void SetPointData(const MvString& hex);
    virtual void ClearPointData();
    virtual bool IsSpinning();
    virtual void DragRotate(int x, int width, int y, int height);
    virtual void SpinStep();
    virtual void StopSpin();
    virtual void DragZoom(int y, int height);
    virtual void SetZoomPercent(float percent);
    virtual float GetZoomPercent();
    virtual int Pick(int x, int y);
    virtual int PickByRay(int x, int y);
    virtual int PickByColour(int x, int yFromBottom) = 0;
    virtual void Draw() = 0;
    // A frame too large to draw in one go is drawn in parts, each finished when its call
    // returns: StartParts clears and begins it, every DrawNextPart draws at most that many
    // more points and is true once the picture is complete. Where a frame is drawn whole,
    // DrawNextPart is Draw.
    virtual bool IsDrawnInParts();
    virtual void StartParts();
    virtual bool DrawNextPart(int points);
    // How many points a first part of the frame should draw.
    virtual int GetFirstPartPoints();
    // The same picture with every point as its cheapest shape, fast enough for a view that
    // moves; Draw where the frame is drawn whole.
    virtual void DrawCoarse();
    virtual void Resize(int width, int height);
    virtual void SetZoomLimited(bool limited);
    virtual void SetHiddenPoints(const MvString& text);
    virtual void SetScene(const MvString& script);
    virtual void RunScene(const MvString& script);
    // One GL-style word of the scene script, its arguments read from script at position,
    // which it advances.
    virtual void RunGLCommand(const MvString& word, const MvString& script, int& position);
    virtual void BuildPoints() = 0;
    virtual void BuildFrame() = 0;
    virtual void SetMaxPointSize(float maximum);
    virtual void SetPointSize(float size);
    virtual float GetPointSize() const;
    virtual void GrowPointSize(float delta);
    virtual void ShrinkPointSize(float delta);
    virtual void MultiplyPointSize(float factor);
    virtual void DividePointSize(float factor);
    virtual void SetDefaultPointSize();
    virtual bool LoadSphereSlicesSetting();
    virtual bool LoadPolygonModeSetting();
    virtual void LoadTrackingSetting();
    virtual void AddFlags(uint32_t bits, double fieldOfView);
    virtual void SetLightingMode(int mode);
    virtual void SetPointMode(int mode);
    virtual void ToggleFlags(uint32_t bits);
    virtual bool SetSphereSlices(uint16_t slices);
    virtual void IncreaseSphereSlices();
    virtual void DecreaseSphereSlices();
    virtual void SetLastMouse(int x, int y);
    // True when the key was consumed, false to pass it on.
    virtual bool OnKey(const GLKeyEvent& key);
    virtual void SetPolygonMode(uint32_t mode);
    virtual uint32_t GetPolygonMode() const;
    virtual void SetViewport(int width, int height);
    virtual void ApplyPointSize() = 0;
    virtual void PointDataChanged() = 0;
    virtual void SphereSlicesChanged() = 0;
    virtual void AddSphere(float x, float y, float z, float radius, int slices) = 0;
    virtual void AddCube(float x, float y, float z, float halfEdge) = 0;
    virtual void Invalidate() = 0;
    virtual void Enable(uint32_t capability);
    virtual void Disable(uint32_t capability);
    // Switches primitives as needed and adds the vertex when count is 3.
    virtual void Primitive(uint32_t mode, const float* vertex, int count);
    virtual void Begin(uint32_t mode) = 0;
    virtual void Color(float red, float green, float blue, float alpha) = 0;
    virtual void Normal(float x, float y, float z) = 0;
    virtual void Vertex(float x, float y, float z) = 0;
    virtual void RestartPrimitive() = 0;
    virtual void End() = 0;
    // Reads the viewport and writes "View3D-Screenshot-<date>T<time>.png" into the
    // documents folder; a failure is logged, never reported.
    virtual void SaveScreenshot();

    uint32_t GetFlags() const { return mFlags; }
    void SetFlags(uint32_t flags) { mFlags = flags; }
    int GetPointCount() const { return mPointCount; }
    GLPointRecord GetPoint(int index) const;  // index in range
    const uint8_t* GetPointBytes() const { return mPoints.data(); }
    const MvArray<int32_t>& GetHiddenPoints() const { return mHidden; }
    bool IsHidden(int index) const;
    const MvString& GetScene() const { return mScene; }
    int GetPickedIndex() const { return mPicked; }
    float GetMaxPointSize() const { return mMaxPointSize; }
    float GetScenePointSize() const { return mScenePointSize; }
    void SetScenePointSize(float size) { mScenePointSize = size; }
    uint16_t GetSphereSlices() const { return mSphereSlices; }
    uint32_t GetCurrentPrimitive() const { return mPrimitive; }
    // The camera; MvErr::PtrInvalid when the back end has none.
    GLCamera& Camera() const;
    bool HasCamera() const { return bool(mCamera); }
    MvwxGLApi& GL() const { return mGL; }

    // The file name SaveScreenshot writes for a local date and time (without folder).
    static MvString ScreenshotName(int year, int month, int day, int hour, int minute, int second);
    // Writes rows of RGB bytes, top row first, to a file; the default writes PNG. Tests
    // install a catcher. Returns the writer installed before.
    using ScreenshotWriter = void (*)(const MvString& path, int width, int height, const uint8_t* rgb);
    static ScreenshotWriter SetScreenshotWriter(ScreenshotWriter writer);
    // The default writer: 8-bit RGB PNG; raises MvError when the file cannot be written.
    static void WritePng(const MvString& path, int width, int height, const uint8_t* rgb);

protected:
    void SetCurrentPrimitive(uint32_t mode) { mPrimitive = mode; }
    void ClearSceneScript() { mScene = MvString(); }
    void SetCamera(GLCamera* camera);  // adopts the caller's reference

private:
    void ClampPointSize();
    bool HasMaximum() const { return mMaxPointSize > 0.0f; }
    void RebuildHiddenMask();

    MvwxGLApi& mGL;
    std::vector<uint8_t> mPoints;  // whole records only
    int32_t mPointCount = 0;
    int mPicked = -1;
    float mPointSize = -1.0f;  // unset
    float mScenePointSize = 5.0f;
    float mMaxPointSize = -1.0f;  // unset
    MvString mScene;
    MvArray<int32_t> mHidden;
    std::vector<uint8_t> mHiddenMask;  // per point: 1 when hidden; mirrors mHidden
    uint16_t mSphereSlices = 0;
    uint32_t mPrimitive = kNoPrimitive;
    bool mInitialised = false;
    uint32_t mFlags = kGLInitialFlags;
    MvObjectPtr<GLCamera> mCamera;
};
