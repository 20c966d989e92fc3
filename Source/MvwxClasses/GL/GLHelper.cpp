/*
 * Holds what a 3D point view keeps between frames (points, hidden points, scene text, flags, point
 * size, sphere resolution) and leaves the drawing to derived classes through pure virtual calls.
 * Settings, keys and direct calls end up in the same few setters, which change a field and then
 * notify the derived class with Rebuild, ApplyPointSize, PointDataChanged or SphereSlicesChanged.
 * Mouse and zoom calls go to the camera, which a derived class has to set before any of them is
 * used. Picking combines both: it unprojects the mouse through the camera's matrices and tests the
 * stored points. Screenshots are read from the viewport, flipped and handed to a replaceable
 * writer, by default a small PNG encoder built on zlib.
 */
#include "MvwxClasses/GL/GLHelper.h"

#include <bit>
#include <cmath>
#include <cstring>

#include <zlib.h>

#include "MvCore/MvError.h"
#include "MvCore/MvLog.h"
#include "MvMath/MvMatrix.h"
#include "MvSystem/MvFileSystem.h"
#include "MvSystem/MvSystem.h"
#include "MvTools/MvDate.h"
#include "Mvio/MvFileSpec.h"
#include "MvwxClasses/GL/GLCamera.h"
#include "MvwxClasses/GL/GLSceneInterpreter.h"
#include "MvwxClasses/GL/GLSettings.h"
#include "MvwxClasses/GL/MvwxGLApi.h"

MV_IMPLEMENT_CLASS(GLHelper, MvObject)

namespace {
// Point data with more points than this gets cubes when no point mode is chosen: spheres
// cost many more triangles each.
constexpr int kMaxSpherePoints = 10000;
// Point size steps never go below this.
constexpr float kMinStepPointSize = 0.1f;
// The pick radius and the cube half edge are the point size in hundredths of the cube.
constexpr double kPickRadiusPerSize = 0.01;
// Hits farther than this from the near point are not picked; the data cube lies well inside.
constexpr double kPickFarthest = 10000.0;
// Used when no resolution is stored, or when 0 is stored and the view has none of its own yet.
constexpr int kDefaultSphereSlices = 20;
constexpr int kPolygonModeShift = 15;  // setting 1 <-> bit 0x8000

// Key codes of the toolkit (wx/defs.h) that the key table names.
constexpr int kKeyNumpad0 = 324;
constexpr int kKeyAdd = 335;
constexpr int kKeySubtract = 337;
constexpr int kKeyDivide = 339;
constexpr int kKeyNumpadEqual = 386;
constexpr int kKeyNumpadAdd = 388;
constexpr int kKeyNumpadSubtract = 390;
constexpr int kKeyNumpadDivide = 392;

// Builds the value from single bytes, so p needs no alignment and the host's byte order does not
// matter. The bytes 00 00 80 3F become 0x3F800000, which is 1.0.
float ReadFloatLE(const uint8_t* p)
{
    const uint32_t bits = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    return std::bit_cast<float>(bits);
}

// The range test comes before the narrowing cast: -1 gives 2 and 70000 gives 64, where a bare cast
// to 16 bits would wrap both to unrelated values.
uint16_t ClampSlices(int value)
{
    if (value < kGLMinSphereSlices)
        return kGLMinSphereSlices;
    if (value > kGLMaxSphereSlices)
        return kGLMaxSphereSlices;
    return uint16_t(value);
}

// --- PNG writer: 8-bit RGB, one zlib stream, no filtering. ---

void PutBE32(std::vector<uint8_t>& out, uint32_t v)
{
    out.push_back(uint8_t(v >> 24));
    out.push_back(uint8_t(v >> 16));
    out.push_back(uint8_t(v >> 8));
    out.push_back(uint8_t(v));
}

// The length field counts the data alone, while the checksum covers type and data. That is why
// start is taken after the length has been written.
void PutChunk(std::vector<uint8_t>& out, const char* type, const uint8_t* data, size_t size)
{
    PutBE32(out, uint32_t(size));
    const size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data, data + size);
    const uLong crc = crc32(0L, out.data() + start, uInt(out.size() - start));
    PutBE32(out, uint32_t(crc));
}

}  // namespace

// Expects width * height * 3 bytes without padding between rows. Each row gets one filter byte in
// front, so a 2 by 2 picture has a stride of 6 and fills 2 * 7 = 14 raw bytes. The whole file is
// put together in memory first, so a failed compression leaves no file behind.
void GLHelper::WritePng(const MvString& path, int width, int height, const uint8_t* rgb)
{
    const size_t stride = size_t(width) * 3;
    std::vector<uint8_t> raw((stride + 1) * size_t(height));
    for (int row = 0; row < height; ++row) {
        raw[row * (stride + 1)] = 0;  // filter type None
        std::memcpy(&raw[row * (stride + 1) + 1], rgb + row * stride, stride);
    }
    // compressBound gives the worst case for this input, so the buffer cannot turn out too small.
    // compress2 then overwrites packedSize with the real length, which is why the IDAT chunk below
    // takes packedSize and not packed.size().
    uLongf packedSize = compressBound(uLong(raw.size()));
    std::vector<uint8_t> packed(packedSize);
    if (compress2(packed.data(), &packedSize, raw.data(), uLong(raw.size()), Z_DEFAULT_COMPRESSION) != Z_OK)
        MV_RAISE(MemFullErr, "screenshot compression failed");
    std::vector<uint8_t> file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> header;
    PutBE32(header, uint32_t(width));
    PutBE32(header, uint32_t(height));
    header.insert(header.end(), {8, 2, 0, 0, 0});  // 8 bits, RGB, deflate, no filter, no interlace
    PutChunk(file, "IHDR", header.data(), header.size());
    PutChunk(file, "IDAT", packed.data(), packedSize);
    PutChunk(file, "IEND", nullptr, 0);
    int error = 0;
    MvSysFile* f = SysFileOpen(path, "wb", &error);
    if (!f)
        MV_RAISE(FileNotOpen, MvString::Format("cannot create %s (errno %d)", path.c_str(), error).c_str());
    const int64_t written = SysFileWrite(f, file.data(), int64_t(file.size()), &error);
    // Closed before the result is judged, so a short write does not leak the handle. A failing
    // close counts as a failed write too, because buffered bytes may reach the disk only then.
    const bool closed = SysFileClose(f, &error);
    if (written != int64_t(file.size()) || !closed)
        MV_RAISE(FileWriteFailed, MvString::Format("cannot write %s (errno %d)", path.c_str(), error).c_str());
}

namespace {
GLHelper::ScreenshotWriter gScreenshotWriter = GLHelper::WritePng;

// The key table. Each row: the key group, the modifier states it needs, the action.
enum class KeyGroup { T, L, F, P, B, C, S, Digit, Plus, Minus, Slash, NumpadEqual };
enum class Mod { Any, No, Yes };
enum class KeyAction {
    ToggleTracking, LineMode, ToggleLighting, FillMode, Cubes, LightingOff, Spheres,
    ColoursAndLighting, Points, Screenshot, PointModeDigit, LightingModeDigit, ZoomIn,
    GrowPoints, Skip, ZoomOut, ShrinkPoints, CycleLighting, CyclePointMode
};
struct KeyRow {
    KeyGroup group;
    Mod ctrl, alt;
    KeyAction action;
};
// OnKey runs the first row that fits. No two rows of a group fit the same modifiers, so their
// order does not matter now, but a new row that overlaps another would make it matter. Ctrl+Alt+C,
// for example, fits only the Spheres row, since the other C row demands that Alt is up.
constexpr KeyRow kKeyTable[] = {
    {KeyGroup::T, Mod::Any, Mod::Any, KeyAction::ToggleTracking},
    {KeyGroup::L, Mod::No, Mod::No, KeyAction::LineMode},
    {KeyGroup::L, Mod::Any, Mod::Yes, KeyAction::ToggleLighting},
    {KeyGroup::F, Mod::Any, Mod::Any, KeyAction::FillMode},
    {KeyGroup::P, Mod::Any, Mod::Yes, KeyAction::Cubes},
    {KeyGroup::B, Mod::Yes, Mod::Any, KeyAction::LightingOff},
    {KeyGroup::C, Mod::Any, Mod::Yes, KeyAction::Spheres},
    {KeyGroup::C, Mod::Yes, Mod::No, KeyAction::ColoursAndLighting},
    {KeyGroup::S, Mod::Any, Mod::Yes, KeyAction::Points},
    {KeyGroup::S, Mod::Yes, Mod::No, KeyAction::Screenshot},
    {KeyGroup::Digit, Mod::No, Mod::No, KeyAction::PointModeDigit},
    {KeyGroup::Digit, Mod::Yes, Mod::Any, KeyAction::LightingModeDigit},
    {KeyGroup::Plus, Mod::Yes, Mod::Any, KeyAction::ZoomIn},
    {KeyGroup::Plus, Mod::No, Mod::Yes, KeyAction::GrowPoints},
    {KeyGroup::Plus, Mod::No, Mod::No, KeyAction::Skip},
    {KeyGroup::Minus, Mod::Yes, Mod::Any, KeyAction::ZoomOut},
    {KeyGroup::Minus, Mod::No, Mod::Yes, KeyAction::ShrinkPoints},
    {KeyGroup::Slash, Mod::Any, Mod::Yes, KeyAction::CycleLighting},
    {KeyGroup::NumpadEqual, Mod::Any, Mod::Yes, KeyAction::CyclePointMode},
};
// Step of the point size keys.
constexpr float kPointSizeKeyStep = 0.1f;

// The key's group and, for digits, its value; false for keys outside the table.
bool FindKeyGroup(int code, KeyGroup& group, int& digit)
{
    // Set up front so that the caller never reads an unset digit, whichever group is found.
    digit = 0;
    switch (code) {
    case 'T': group = KeyGroup::T; return true;
    case 'L': group = KeyGroup::L; return true;
    case 'F': group = KeyGroup::F; return true;
    case 'P': group = KeyGroup::P; return true;
    case 'B': group = KeyGroup::B; return true;
    case 'C': group = KeyGroup::C; return true;
    case 'S': group = KeyGroup::S; return true;
    case '+': case '=': case kKeyAdd: case kKeyNumpadAdd: group = KeyGroup::Plus; return true;
    case '-': case kKeySubtract: case kKeyNumpadSubtract: group = KeyGroup::Minus; return true;
    case '/': case kKeyDivide: case kKeyNumpadDivide: group = KeyGroup::Slash; return true;
    case kKeyNumpadEqual: group = KeyGroup::NumpadEqual; return true;
    default: break;
    }
    // Only 0 to 3 belong to the table, the values the digit actions pass on as modes. 4 to 9 fall
    // through to false, so OnKey passes them on.
    if (code >= '0' && code <= '3') {
        group = KeyGroup::Digit;
        digit = code - '0';
        return true;
    }
    if (code >= kKeyNumpad0 && code <= kKeyNumpad0 + 3) {
        group = KeyGroup::Digit;
        digit = code - kKeyNumpad0;
        return true;
    }
    return false;
}

// Any accepts both states. Otherwise the wanted state and the real one must agree: No with a
// released key compares false with false and matches.
bool ModMatches(Mod mod, bool state) { return mod == Mod::Any || (mod == Mod::Yes) == state; }
}  // namespace

// The flags start as kGLInitialFlags, which already has the filled bit, so a stored 0 must clear
// it explicitly. Tracking is stricter than the polygon mode: only a stored 1 turns it on, whereas
// any non-zero polygon mode means filled. No camera exists yet, so nothing here may call Camera().
GLHelper::GLHelper(MvwxGLApi& gl) : mGL(gl)
{
    GLSettings& settings = GetGLSettings();
    if (settings.GetInt(kGLPolygonModeKey, 1) != 0)
        mFlags |= kGLFlagFilled;
    else
        mFlags &= ~kGLFlagFilled;
    // 0 means "not chosen yet"; a stored value outside the mesh range is brought into it.
    const int slices = settings.GetInt(kGLSphereSlicesKey, 0);
    // 0 has to bypass the clamp, which would turn "not chosen yet" into 2 slices.
    mSphereSlices = slices == 0 ? 0 : ClampSlices(slices);
    if (settings.GetInt(kGLObjectTrackingKey, 0) == 1)
        mFlags |= kGLFlagTracking;
    else
        mFlags &= ~kGLFlagTracking;
}

// A resolution that was never chosen goes back as 0, so the next view again reads it as not
// chosen. Values stored by others during this object's life are replaced by its own.
GLHelper::~GLHelper()
{
    GLSettings& settings = GetGLSettings();
    settings.SetInt(kGLPolygonModeKey, (mFlags & kGLFlagFilled) ? 1 : 0);
    settings.SetInt(kGLSphereSlicesKey, mSphereSlices);
    settings.SetInt(kGLObjectTrackingKey, (mFlags & kGLFlagTracking) ? 1 : 0);
}

// Needs a current GL context. With back faces culled, solid shapes must be wound so that their
// outer sides are front faces, or they vanish from outside.
void GLHelper::InitGL()
{
    mGL.Enable(MvGL::kCullFace);
    mGL.CullFace(MvGL::kBack);
    mGL.Enable(MvGL::kDepthTest);
    mInitialised = true;
}

bool GLHelper::IsInitialised() const { return mInitialised; }

// Replaces all points. Bytes after the last whole record are dropped: 50 bytes give 50 / 24 = 2
// records, and 48 bytes are kept. A point size or point mode that is already set survives new
// data; defaults are filled in only where none is. The two calls at the end run for empty and
// undecodable text as well, so the derived class also learns that the points are gone.
void GLHelper::SetPointData(const MvString& hex)
{
    try {
        const int n = hex.GetHexLength();
        ClearPointData();
        if (n > 0) {
            std::vector<uint8_t> bytes(static_cast<size_t>(n));
            hex.GetHex(bytes.data());
            const int count = n / kGLPointRecordSize;
            bytes.resize(size_t(count) * kGLPointRecordSize);
            mPoints = std::move(bytes);
            mPointCount = count;
            if (mPointSize <= 0.0f && mPointCount > 0)
                SetDefaultPointSize();
            if ((mFlags & kGLFlagPointModes) == 0 && mPointCount > 0)
                mFlags |= mPointCount <= kMaxSpherePoints ? kGLFlagSpheres : kGLFlagCubes;
        }
    } catch (const MvError&) {
        ClearPointData();
    }
    RebuildHiddenMask();
    PointDataChanged();
}

// Swapping with an empty vector gives the memory back, which clear() would not do. The hidden mask
// is left as it is, so a caller that needs it to match has to rebuild it, as SetPointData does.
void GLHelper::ClearPointData()
{
    std::vector<uint8_t>().swap(mPoints);
    mPointCount = 0;
}

// Colour comes first in a record, at bytes 0, 4 and 8, then position at 12, 16 and 20. Index 2
// starts at byte 48. The index is not checked.
GLPointRecord GLHelper::GetPoint(int index) const
{
    const uint8_t* p = mPoints.data() + size_t(index) * kGLPointRecordSize;
    return {ReadFloatLE(p), ReadFloatLE(p + 4), ReadFloatLE(p + 8),
            ReadFloatLE(p + 12), ReadFloatLE(p + 16), ReadFloatLE(p + 20)};
}

// SetPointData can reach ApplyPointSize while the mask still has the length of the previous data.
// Indices beyond the mask are therefore searched in mHidden, from which the mask is made, so both
// ways give the same answer; the mask merely avoids the search.
bool GLHelper::IsHidden(int index) const
{
    if (index >= 0 && size_t(index) < mHiddenMask.size())
        return mHiddenMask[size_t(index)] != 0;
    for (int i = 0; i < mHidden.GetSize(); ++i)
        if (mHidden[i] == index)
            return true;
    return false;
}

// Must run after each change of mHidden or of the point count. Numbers outside the data are
// skipped here but stay in mHidden: with 5 points a hidden 7 has no effect, and it takes effect
// once data with 8 or more points arrives.
void GLHelper::RebuildHiddenMask()
{
    mHiddenMask.assign(size_t(mPointCount), 0);
    for (int i = 0; i < mHidden.GetSize(); ++i) {
        const int32_t index = mHidden[i];
        if (index >= 0 && index < mPointCount)
            mHiddenMask[size_t(index)] = 1;
    }
}

// Raises instead of returning null, so the forwarding methods below need no check of their own,
// but each of them can raise until a camera is set.
GLCamera& GLHelper::Camera() const
{
    if (!mCamera)
        MV_RAISE(PtrInvalid, "the 3D view has no camera");
    return *mCamera;
}

void GLHelper::SetCamera(GLCamera* camera) { mCamera.Adopt(camera); }

bool GLHelper::IsSpinning() { return Camera().IsSpinning(); }

void GLHelper::DragRotate(int x, int width, int y, int height) { Camera().DragRotate(x, width, y, height); }

void GLHelper::SpinStep() { Camera().SpinStep(); }

void GLHelper::StopSpin() { Camera().StopSpin(); }

void GLHelper::DragZoom(int y, int height) { Camera().DragZoom(y, height); }

void GLHelper::SetZoomPercent(float percent) { Camera().SetZoomPercent(percent); }

float GLHelper::GetZoomPercent() { return Camera().GetZoomPercent(); }

void GLHelper::SetZoomLimited(bool limited) { Camera().SetZoomLimited(limited); }

void GLHelper::SetLastMouse(int x, int y) { Camera().SetLastMouse(x, y); }

void GLHelper::SetViewport(int width, int height) { Camera().SetViewport(width, height); }

void GLHelper::Resize(int width, int height) { SetViewport(width, height); }

bool GLHelper::IsDrawnInParts() { return false; }

void GLHelper::StartParts() {}

bool GLHelper::DrawNextPart(int /*points*/)
{
    Draw();
    return true;
}

// All points count as the first part, which agrees with DrawNextPart finishing the picture in one
// call.
int GLHelper::GetFirstPartPoints() { return GetPointCount(); }

void GLHelper::DrawCoarse() { Draw(); }

// The mouse y runs down from the top while the colour pick wants it from the bottom: in a viewport
// 600 high, y = 10 becomes 590. The result is kept for GetPickedIndex.
int GLHelper::Pick(int x, int y)
{
    if (mFlags & kGLFlagTracking)
        mPicked = PickByColour(x, Camera().GetViewport()[3] - y);
    else
        mPicked = PickByRay(x, y);
    return mPicked;
}

// Turns the mouse position into a line through the scene and returns the visible point nearest to
// the line's start whose centre lies within the pick radius of it, or -1. Points are treated as
// spheres whatever shape they are drawn in.
int GLHelper::PickByRay(int x, int y)
{
    GLCamera& camera = Camera();
    const int* vp = camera.GetViewport();
    MvMatrix projection, modelView, inverse;
    camera.GetProjection(projection);
    camera.GetModelView(modelView);
    (projection * modelView).Invert(inverse, 1);
    // A result without rows means the matrix could not be inverted, so there is no ray to test.
    if (inverse.GetRows() == 0)
        return -1;
    // Maps the window to -1..1 in both directions and turns y upwards. With a viewport of 0, 0,
    // 800, 600, x = 400 gives 0, y = 0 gives 1 and y = 600 gives -1.
    const double nx = double(x - vp[0]) * 2.0 / vp[2] - 1.0;
    const double ny = double(vp[3] - vp[1] - y) * 2.0 / vp[3] - 1.0;
    const double* m = inverse.GetData();  // row-major
    double nearPt[3], farPt[3];
    // Multiplies the inverse by the column (nx, ny, z, 1) and divides by the fourth component to
    // undo the perspective. A z of -1 lies on the near plane, 1 on the far plane.
    const auto unproject = [m, nx, ny](double z, double* out) {
        double v[4];
        for (int r = 0; r < 4; ++r)
            v[r] = m[r * 4] * nx + m[r * 4 + 1] * ny + m[r * 4 + 2] * z + m[r * 4 + 3];
        for (int i = 0; i < 3; ++i)
            out[i] = v[i] / v[3];
    };
    unproject(-1.0, nearPt);
    unproject(1.0, farPt);
    const double dir[3] = {farPt[0] - nearPt[0], farPt[1] - nearPt[1], farPt[2] - nearPt[2]};
    const double dd = dir[0] * dir[0] + dir[1] * dir[1] + dir[2] * dir[2];
    if (!(dd > 0.0))  // also a ray of NaN from a viewport without size
        return -1;
    // Size 3 gives a radius of 0.03 in a data cube of edge 1. The unset size of -1 gives a
    // negative radius, and then nothing can be picked; without the test below, squaring would make
    // it look valid.
    const double radius = double(mPointSize) * kPickRadiusPerSize;
    if (!(radius > 0.0))
        return -1;
    const double radius2 = radius * radius;
    int picked = -1;
    double best = kPickFarthest;
    // The loop reads both arrays by raw pointer, so the mask must have an entry for each of the
    // mPointCount points. rec advances in the loop header, which keeps it in step with i when a
    // point is skipped.
    const uint8_t* rec = mPoints.data();
    const uint8_t* hidden = mHiddenMask.data();
    for (int i = 0; i < mPointCount; ++i, rec += kGLPointRecordSize) {
        if (hidden[i])
            continue;
        // The same shift by half a cube as in drawing; without it the ray would miss the points
        // seen on screen.
        const double c[3] = {ReadFloatLE(rec + 12) - 0.5, ReadFloatLE(rec + 16) - 0.5, ReadFloatLE(rec + 20) - 0.5};
        const double cn[3] = {c[0] - nearPt[0], c[1] - nearPt[1], c[2] - nearPt[2]};
        // dir is not of unit length, so dividing by dd makes t a fraction of the way from near to
        // far point. Subtracting t * dir leaves the part of cn at right angles to the ray, whose
        // length is the distance from the line.
        const double t = (cn[0] * dir[0] + cn[1] * dir[1] + cn[2] * dir[2]) / dd;
        const double off[3] = {cn[0] - t * dir[0], cn[1] - t * dir[1], cn[2] - t * dir[2]};
        if (off[0] * off[0] + off[1] * off[1] + off[2] * off[2] >= radius2)
            continue;
        const double distance = std::sqrt(cn[0] * cn[0] + cn[1] * cn[1] + cn[2] * cn[2]);
        // Strictly less, so of two points at the same distance the one with the lower index wins.
        if (distance < best) {
            best = distance;
            picked = i;
        }
    }
    return picked;
}

// Replaces the whole list. The loop goes one step past the last character so that the end of the
// text closes a piece just as a blank does: "3 17" yields 3 at i = 1 and 17 at i = 4.
void GLHelper::SetHiddenPoints(const MvString& text)
{
    mHidden.RemoveAll();
    const char* s = text.c_str();
    const int length = text.GetLength();
    int start = 0;
    for (int i = 0; i <= length; ++i) {
        if (i < length && s[i] != ' ')
            continue;
        // Empty pieces (doubled, leading or trailing blanks, empty text) name no point;
        // reading them as 0 would hide the first point.
        if (i > start)
            mHidden.Append(MvString(s + start, i - start).ToInt());
        start = i + 1;
    }
    // The mask comes first because a rebuild may ask IsHidden and would otherwise see the old
    // list.
    RebuildHiddenMask();
    Rebuild();
}

// Only stores the text and asks for a rebuild; RunScene is what executes a script, and it does not
// store it.
void GLHelper::SetScene(const MvString& script)
{
    mScene = script;
    Rebuild();
}

// Each run gets a new interpreter, so no interpreter state carries over from one script to the
// next.
void GLHelper::RunScene(const MvString& script)
{
    GLSceneInterpreter interpreter(*this);
    interpreter.Run(script.c_str(), size_t(script.GetLength()));
}

// A negative position counts as 0. The caller's position is written only after the word has run,
// so it keeps its old value if the interpreter raises.
void GLHelper::RunGLCommand(const MvString& word, const MvString& script, int& position)
{
    GLSceneInterpreter interpreter(*this);
    size_t pos = position < 0 ? 0 : size_t(position);
    interpreter.RunGLWord(std::string_view(word.c_str(), size_t(word.GetLength())), script.c_str(),
                          size_t(script.GetLength()), pos);
    position = int(pos);
}

// Brings a larger current size down at once, but raising the maximum later does not restore it.
// The unset size of -1 lies below any positive maximum and stays unset.
void GLHelper::SetMaxPointSize(float maximum)
{
    mMaxPointSize = maximum;
    if (mPointSize > maximum) {
        mPointSize = maximum;
        ApplyPointSize();
    }
}

// Refuses a size above the maximum instead of clamping it, unlike the steps below. The negated
// comparison also turns away NaN, which a plain size > maximum test would let through.
void GLHelper::SetPointSize(float size)
{
    if (!HasMaximum() || !(size <= mMaxPointSize))
        return;
    mPointSize = size;
    ApplyPointSize();
}

float GLHelper::GetPointSize() const { return mPointSize; }

// Ends each of the four steps. It applies the size even if nothing was clamped, because the step
// has already changed it: with a maximum of 5, growing 4.95 by 0.1 ends at 5.
void GLHelper::ClampPointSize()
{
    if (mPointSize > mMaxPointSize)
        mPointSize = mMaxPointSize;
    ApplyPointSize();
}

// The steps need a maximum to clamp to; without one SetPointSize refuses every size, and
// so do they.
void GLHelper::GrowPointSize(float delta)
{
    if (!HasMaximum())
        return;
    mPointSize += delta;
    ClampPointSize();
}

void GLHelper::ShrinkPointSize(float delta)
{
    if (!HasMaximum())
        return;
    mPointSize = mPointSize <= kMinStepPointSize ? kMinStepPointSize : mPointSize - delta;
    ClampPointSize();
}

void GLHelper::MultiplyPointSize(float factor)
{
    if (!HasMaximum())
        return;
    mPointSize *= factor;
    ClampPointSize();
}

void GLHelper::DividePointSize(float factor)
{
    if (!HasMaximum())
        return;
    mPointSize = mPointSize <= kMinStepPointSize ? kMinStepPointSize : mPointSize / factor;
    ClampPointSize();
}

// Writes the field directly, since SetPointSize refuses sizes while no maximum is set and data may
// arrive before one. 500 points get 3, 501 get 2 and 4001 get about 1.33.
void GLHelper::SetDefaultPointSize()
{
    // Larger points for sparse data, smaller where they would cover each other.
    if (mPointCount <= 500)
        mPointSize = 3.0f;
    else if (mPointCount <= 4000)
        mPointSize = 2.0f;
    else
        mPointSize = 2.0f / 1.5f;
    ApplyPointSize();
}

// Unlike the constructor this always ends with a usable resolution: a stored 0 keeps the current
// one, or gives 20 if there is none. True means that it changed and SphereSlicesChanged has run.
bool GLHelper::LoadSphereSlicesSetting()
{
    int value = GetGLSettings().GetInt(kGLSphereSlicesKey, kDefaultSphereSlices);
    if (value == 0)
        value = mSphereSlices != 0 ? mSphereSlices : kDefaultSphereSlices;
    return SetSphereSlices(ClampSlices(value));
}

// The setting is shifted to the place of the filled bit (1 << 15 is 0x8000), so both can be
// compared directly. Past that test they are known to differ, and flipping the bit is the same as
// setting it to the wanted state. Nothing is rebuilt here; the caller learns of the change from
// the result.
bool GLHelper::LoadPolygonModeSetting()
{
    // Any non-zero value means filled, as at construction.
    const uint32_t wanted = GetGLSettings().GetInt(kGLPolygonModeKey, 1) != 0 ? 1u << kPolygonModeShift : 0u;
    if (wanted == (mFlags & kGLFlagFilled))
        return false;
    mFlags ^= kGLFlagFilled;
    return true;
}

// A stored value other than 0 or 1 leaves the flag as it is, whereas the constructor turns
// tracking off for it.
void GLHelper::LoadTrackingSetting()
{
    const int value = GetGLSettings().GetInt(kGLObjectTrackingKey, 0);
    if (value == 0)
        mFlags &= ~kGLFlagTracking;
    else if (value == 1)
        mFlags |= kGLFlagTracking;
}

// Can set flags but not clear them. A field of view of 0 or less leaves the camera alone, so such
// a call works without one.
void GLHelper::AddFlags(uint32_t bits, double fieldOfView)
{
    mFlags |= bits;
    if (fieldOfView > 0.0)
        Camera().SetFieldOfView(fieldOfView);
}

void GLHelper::SetLightingMode(int mode)
{
    constexpr uint32_t bits = kGLFlagColours | kGLFlagLighting;
    uint32_t value = mFlags & bits;
    switch (mode) {
    // The two flags are neighbouring bits, so adding the lower one counts through them: 0, 0x800,
    // 0x1000, 0x1800. The next sum is 0x2000, which the mask cuts back to 0.
    case 0: value = (value + kGLFlagColours) & bits; break;  // none, colours, lighting, both
    case 1: value = 0; break;
    case 2: value = kGLFlagColours; break;
    case 3: value = bits; break;
    default: return;
    }
    mFlags = (mFlags & ~bits) | value;
    Rebuild();
}

// Leaves exactly one mode bit set. Mode 0 steps from points to cubes to spheres and back to
// points; if no bit or several are set, it starts at points.
void GLHelper::SetPointMode(int mode)
{
    uint32_t bit;
    if (mode == 0) {
        const uint32_t current = mFlags & kGLFlagPointModes;
        bit = current == kGLFlagPoints ? kGLFlagCubes : current == kGLFlagCubes ? kGLFlagSpheres : kGLFlagPoints;
    } else if (mode == 1 || mode == 2) {
        // 0x10 shifted by 1 is 0x20, cubes; shifted by 2 it is 0x40, spheres.
        bit = kGLFlagPoints << mode;
    } else {
        // 3 and above shift out of the mode bits; negative modes, which would shift by a
        // negative count, take the same way.
        bit = kGLFlagPoints;
    }
    mFlags = (mFlags & ~kGLFlagPointModes) | bit;
    Rebuild();
}

// Does not rebuild, unlike the mode setters above, so a caller that needs new geometry must ask
// for it.
void GLHelper::ToggleFlags(uint32_t bits) { mFlags ^= bits; }

// An unchanged value returns early and so spares the derived class the work of
// SphereSlicesChanged. The value is stored as given; LoadSphereSlicesSetting clamps before it
// calls.
bool GLHelper::SetSphereSlices(uint16_t slices)
{
    if (slices == mSphereSlices)
        return false;
    mSphereSlices = slices;
    SphereSlicesChanged();
    return true;
}

void GLHelper::IncreaseSphereSlices()
{
    if (mSphereSlices < kGLMaxSphereSlices) {
        ++mSphereSlices;
        SphereSlicesChanged();
    }
}

void GLHelper::DecreaseSphereSlices()
{
    if (mSphereSlices > kGLMinSphereSlices) {
        --mSphereSlices;
        SphereSlicesChanged();
    }
}

// Looks up the key's group, then runs the first row whose modifiers fit. A table key without a
// fitting row is still consumed, so a plain S or minus does nothing and goes no further. A plain
// plus is passed on, because its Skip row returns false.
bool GLHelper::OnKey(const GLKeyEvent& key)
{
    KeyGroup group;
    int digit;
    if (!FindKeyGroup(key.keyCode, group, digit))
        return false;
    for (const KeyRow& row : kKeyTable) {
        if (row.group != group || !ModMatches(row.ctrl, key.ctrl) || !ModMatches(row.alt, key.alt))
            continue;
        switch (row.action) {
        case KeyAction::ToggleTracking: ToggleFlags(kGLFlagTracking); break;
        case KeyAction::LineMode: SetPolygonMode(MvGL::kLine); break;
        case KeyAction::ToggleLighting: ToggleFlags(kGLFlagLighting); break;
        case KeyAction::FillMode: SetPolygonMode(MvGL::kFill); break;
        case KeyAction::Cubes: SetPointMode(1); break;
        case KeyAction::LightingOff: SetLightingMode(1); break;
        case KeyAction::Spheres: SetPointMode(2); break;
        case KeyAction::ColoursAndLighting: SetLightingMode(3); break;
        case KeyAction::Points: SetPointMode(3); break;
        case KeyAction::Screenshot: SaveScreenshot(); break;
        case KeyAction::PointModeDigit: SetPointMode(digit); break;
        case KeyAction::LightingModeDigit: SetLightingMode(digit); break;
        case KeyAction::ZoomIn: SetZoomPercent(GetZoomPercent() + 1.0f); break;
        case KeyAction::GrowPoints: GrowPointSize(kPointSizeKeyStep); break;
        case KeyAction::Skip: return false;
        case KeyAction::ZoomOut: SetZoomPercent(GetZoomPercent() - 1.0f); break;
        case KeyAction::ShrinkPoints: ShrinkPointSize(kPointSizeKeyStep); break;
        case KeyAction::CycleLighting: SetLightingMode(0); break;
        case KeyAction::CyclePointMode: SetPointMode(0); break;
        }
        return true;
    }
    return true;  // a key of the table with a combination that has no row
}

// Only the flag changes; modes other than line and fill are ignored.
void GLHelper::SetPolygonMode(uint32_t mode)
{
    if (mode == MvGL::kLine)
        mFlags &= ~kGLFlagFilled;
    else if (mode == MvGL::kFill)
        mFlags |= kGLFlagFilled;
}

uint32_t GLHelper::GetPolygonMode() const { return (mFlags & kGLFlagFilled) ? MvGL::kFill : MvGL::kLine; }

void GLHelper::Enable(uint32_t capability) { mGL.Enable(capability); }

void GLHelper::Disable(uint32_t capability) { mGL.Disable(capability); }

void GLHelper::Primitive(uint32_t mode, const float* vertex, int count)
{
    // A different primitive has to be closed before the next one begins. Passing kNoPrimitive
    // closes the current one and opens nothing.
    if ((mPrimitive != kNoPrimitive && mPrimitive != mode) || mode == kNoPrimitive)
        End();
    // For kNoPrimitive this is false only because End has reset mPrimitive to none. An End that
    // did not would make Begin run with an invalid mode.
    if (mode != mPrimitive)
        Begin(mode);
    mPrimitive = mode;
    if (count == 3 && vertex)
        Vertex(vertex[0], vertex[1], vertex[2]);
}

// Fixed widths with leading zeros, month 3 as "03", make names sort in order of time.
MvString GLHelper::ScreenshotName(int year, int month, int day, int hour, int minute, int second)
{
    return MvString::Format("View3D-Screenshot-%04d%s%02d%s%02dT%02d%s%02d%s%02d.png", year, "-", month, "-", day,
                            hour, ":", minute, ":", second);
}

// Null brings back WritePng, so SaveScreenshot can call the writer without a check.
GLHelper::ScreenshotWriter GLHelper::SetScreenshotWriter(ScreenshotWriter writer)
{
    ScreenshotWriter old = gScreenshotWriter;
    gScreenshotWriter = writer ? writer : GLHelper::WritePng;
    return old;
}

// Needs a current GL context, since it reads what has been drawn into the viewport. Errors raised
// on the way, by a missing camera or by the writer, end in the log.
void GLHelper::SaveScreenshot()
{
    try {
        const int* vp = Camera().GetViewport();
        const int x = vp[0], y = vp[1], w = vp[2], h = vp[3];
        // The buffer holds rows of exactly w * 3 bytes. With an alignment of 4, a width of 5 would
        // make GL pad each 15-byte row to 16 and write past the end.
        mGL.PixelStorei(MvGL::kPackAlignment, 1);
        std::vector<uint8_t> pixels;
        if (w > 0 && h > 0) {
            pixels.resize(size_t(w) * size_t(h) * 3);
            mGL.ReadPixels(x, y, w, h, MvGL::kRGB, MvGL::kUnsignedByte, pixels.data());
        }
        MvwxWatchGLError(mGL);
        // Puts back GL's default of 4. It stands before the return for an empty viewport so that
        // this path restores it too.
        mGL.PixelStorei(MvGL::kPackAlignment, 4);
        if (pixels.empty())
            return;
        // OpenGL rows run bottom-up; the picture's first row is the window's top.
        const size_t stride = size_t(w) * 3;
        std::vector<uint8_t> row(stride);
        // Swaps rows from both ends towards the middle. With 5 rows, 0 and 4 change places, then 1
        // and 3, and row 2 stays where it is.
        for (int top = 0, bottom = h - 1; top < bottom; ++top, --bottom) {
            uint8_t* a = &pixels[size_t(top) * stride];
            uint8_t* b = &pixels[size_t(bottom) * stride];
            std::memcpy(row.data(), a, stride);
            std::memcpy(a, b, stride);
            std::memcpy(b, row.data(), stride);
        }
        const MvDate now = GetLocalDate();
        const MvFileSpec file(ScreenshotName(now.Year(), now.Month(), now.Day(), now.Hour(), now.Minute(),
                                             now.Second()),
                              MvFolder::Documents);
        gScreenshotWriter(file.GetPath(), w, h, pixels.data());
    } catch (const MvError& e) {
        // The user sees nothing; the log keeps why no file appeared.
        LogPrintf(kMvLogError, "3D view screenshot not saved: %s", e.GetText().c_str());
    } catch (const std::exception& e) {
        // Covers failures of the standard library, such as no memory for the pixel buffer.
        LogPrintf(kMvLogError, "3D view screenshot not saved: %s", e.what());
    }
}
