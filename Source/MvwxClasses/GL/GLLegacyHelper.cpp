/*
 * Draws a point cloud from one OpenGL display list: Draw creates and fills the list when there is
 * none, replays it and adds the highlight of the picked point on top. Changed settings go through
 * Invalidate, which only sets the list's name aside; the replacement is compiled, and the old list
 * deleted, at the next Draw. Rebuild refills an existing list under its own name. DrawPoints
 * serves both the list and PickByColour, which switches it to index colours through a flag.
 */
#include "MvwxClasses/GL/GLLegacyHelper.h"

#include <cmath>

#include "MvColor/Science/MvColorTrafo.h"
#include "MvColor/Science/MvColors.h"
#include "MvMath/MvVector.h"
#include "MvwxClasses/GL/GLCamera.h"
#include "MvwxClasses/GL/MvwxGLApi.h"

MV_IMPLEMENT_CLASS(GLLegacyHelper, GLHelper)

namespace {
// 2 pi plus pi / 100: a band closes at 2 pi although its steps are summed in floats.
constexpr float kFullTurn = 6.3146014f;
constexpr float kPi = 3.14159265358979f;
// A larger cloud without a chosen mode gets cubes: a cube takes 24 vertices, a sphere of even 3
// slices about 42.
constexpr int kSpheresUpTo = 10000;
}  // namespace

GLLegacyHelper::GLLegacyHelper(MvwxGLApi& gl) : GLHelper(gl)
{
    MvwxWatchGLError(gl);
    SetCamera(new GLLegacyCamera(gl));
}

void GLLegacyHelper::InitGL()
{
    GLHelper::InitGL();
    MvwxGLApi& gl = GL();
    gl.Enable(MvGL::kDither);
    gl.ShadeModel(MvGL::kSmooth);
    gl.Hint(MvGL::kPerspectiveCorrectionHint, MvGL::kFastest);
    gl.Hint(MvGL::kPolygonSmoothHint, MvGL::kFastest);
    // The grid and the highlight are drawn with alpha 0.5 and rely on this blending.
    gl.Enable(MvGL::kBlend);
    gl.BlendFunc(MvGL::kSrcAlpha, MvGL::kOneMinusSrcAlpha);
}

// Does nothing without a list name, so a call right after Invalidate leaves the compiling to the
// next Draw.
void GLLegacyHelper::Rebuild()
{
    if (mList == kNoList)
        return;
    MvwxGLApi& gl = GL();
    // Compile mode records without drawing, and the old content is replaced only at EndList.
    gl.NewList(mList, MvGL::kCompile);
    // With blending on, later drawing mixes over what is already there, so the order shows
    // wherever something is transparent.
    if (GetFlags() & kGLFlagSceneLast) {
        BuildFrame();
        BuildPoints();
        RunScene(GetScene());
    } else {
        RunScene(GetScene());
        BuildFrame();
        BuildPoints();
    }
    gl.EndList();
}

void GLLegacyHelper::Draw()
{
    MvwxGLApi& gl = GL();
    if (mList == kNoList) {
        // The name set aside by Invalidate is freed before a new one is taken, so replaced lists
        // do not pile up.
        if (mStaleList != kNoList) {
            gl.DeleteLists(mStaleList, 1);
            mStaleList = kNoList;
        }
        const uint32_t list = gl.GenLists(1);
        mList = list;
        InitGL();
        Rebuild();
        // A default point size chosen while compiling drops the list: compile again,
        // into the same name, now that the size is set.
        if (mList == kNoList) {
            mList = list;
            // Invalidate marked this very name as stale while it was being compiled; it stays in
            // use and must not be deleted.
            mStaleList = kNoList;
            Rebuild();
        }
    }
    gl.MatrixMode(MvGL::kModelView);
    // SetupLights loads the identity matrix, so the current model-view matrix is saved around it.
    gl.PushMatrix();
    SetupLights();
    SetupMaterial();
    gl.PopMatrix();
    const float grey = 192.0f / 255.0f;
    gl.ClearColor(grey, grey, grey, 1.0f);
    gl.Clear(MvGL::kColorBufferBit | MvGL::kDepthBufferBit);
    gl.CallList(mList);

    const int picked = GetPickedIndex();
    // The highlight is not part of the list, so picking another point needs no recompiling. A
    // negative index, or one past the end of the cloud, draws no highlight.
    if (picked >= 0 && picked < GetPointCount()) {
        const GLPointRecord p = GetPoint(picked);
        const float shade = HighlightIsBlack(p.red, p.green, p.blue) ? 0.0f : 1.0f;
        gl.Color4f(shade, shade, shade, 0.5f);
        const float size = GetPointSize();
        const uint32_t mode = GetFlags() & kGLFlagPointModes;
        // The factor is 0.011 against 0.01 for the body: size 5 gives an outline of 0.055 around
        // 0.05, which keeps the lines outside the surface. Plain points get the cube outline too.
        if (mode == kGLFlagSpheres)
            DrawSphereOutline(p.x - 0.5f, p.y - 0.5f, p.z - 0.5f, size * 0.011f, SlicesForCount(GetPointCount()));
        else
            DrawCubeOutline(p.x - 0.5f, p.y - 0.5f, p.z - 0.5f, size * 0.011f);
    }
    gl.Flush();
}

bool GLLegacyHelper::HighlightIsBlack(float red, float green, float blue)
{
    const MvVector lab = ColorConvert(MvColorType::Lab, MvVector(3, MvColorType::RGB, red, green, blue));
    return lab[0] > 50.0;
}

// The vertices of a sphere grow with the square of its slices: about 420 for 10, 110 for 5 and 42
// for 3.
int GLLegacyHelper::SlicesForCount(int count) const
{
    if (count <= 1000)
        return GetSphereSlices();
    if (count <= 2500)
        return 10;
    if (count <= 5000)
        return 5;
    return 3;
}

void GLLegacyHelper::BuildPoints()
{
    const int count = GetPointCount();
    // The chosen flag stays set, so this choice is not repeated when the count changes. An empty
    // cloud chooses nothing and leaves it to the first build with points.
    if (!(GetFlags() & kGLFlagPointModes) && count > 0)
        SetFlags(GetFlags() | (count <= kSpheresUpTo ? kGLFlagSpheres : kGLFlagCubes));
    // A negative size stands for none set yet. Setting it here can drop the list being compiled,
    // which Draw answers by compiling again.
    if (GetPointSize() < 0.0f && count > 0)
        SetDefaultPointSize();
    MvwxGLApi& gl = GL();
    // Under lighting the vertex colour counts only with colour material on; without it the black
    // of SetupMaterial holds.
    if (GetFlags() & kGLFlagColours)
        gl.Enable(MvGL::kColorMaterial);
    else
        gl.Disable(MvGL::kColorMaterial);
    if (GetFlags() & kGLFlagLighting)
        gl.Enable(MvGL::kLighting);
    else
        gl.Disable(MvGL::kLighting);
    gl.Color3f(0, 0, 0);
    DrawPoints();
    // Both are switched off inside the list, so a scene that follows the points is not lit by
    // their settings.
    gl.Disable(MvGL::kColorMaterial);
    gl.Disable(MvGL::kLighting);
}

// Its calls are recorded while a list is being compiled and drawn at once when picking.
void GLLegacyHelper::DrawPoints()
{
    MvwxGLApi& gl = GL();
    const uint32_t flags = GetFlags();
    const uint32_t mode = flags & kGLFlagPointModes;
    // Exactly one mode bit must be set; none, or two together, draw nothing.
    if (mode != kGLFlagPoints && mode != kGLFlagCubes && mode != kGLFlagSpheres)
        return;
    const bool picking = (flags & kGLFlagPicking) != 0;
    const bool colours = (flags & kGLFlagColours) != 0;
    const int count = GetPointCount();
    const float size = GetPointSize();
    const int slices = SlicesForCount(count);
    // All points share one Begin and End, and the point size must be set before Begin. Cubes and
    // spheres open their own primitives.
    if (mode == kGLFlagPoints) {
        gl.PointSize(size * 10.0f);
        gl.Begin(MvGL::kPoints);
    }
    for (int i = 0; i < count; ++i) {
        // Hidden points are skipped without renumbering, so a picked colour still gives the index
        // in the full cloud.
        if (IsHidden(i))
            continue;
        const GLPointRecord p = GetPoint(i);
        // The index is split into three bytes: point 70000 becomes 1, 17 and 112, which
        // PickByColour joins again as 65536 + 4352 + 112.
        if (picking)
            gl.Color3f(float((i >> 16) & 255) / 255.0f, float((i >> 8) & 255) / 255.0f, float(i & 255) / 255.0f);
        else if (colours)
            gl.Color3f(p.red / 255.0f, p.green / 255.0f, p.blue / 255.0f);
        // Moves coordinates of 0 to 1 into the view cube around the origin: 0.25 becomes -0.25.
        const float x = p.x - 0.5f, y = p.y - 0.5f, z = p.z - 0.5f;
        if (mode == kGLFlagPoints)
            gl.Vertex3f(x, y, z);
        else if (mode == kGLFlagCubes)
            AddCube(x, y, z, size * 0.01f);
        else
            AddSphere(x, y, z, size * 0.01f, slices);
    }
    if (mode == kGLFlagPoints)
        gl.End();
}

// Two square loops at the ends of x and four lines between them make the twelve edges, in the
// colour the caller has set.
void GLLegacyHelper::DrawBox()
{
    MvwxGLApi& gl = GL();
    for (float x : {-0.5f, 0.5f}) {
        gl.Begin(MvGL::kLineLoop);
        gl.Vertex3f(x, -0.5f, -0.5f);
        gl.Vertex3f(x, 0.5f, -0.5f);
        gl.Vertex3f(x, 0.5f, 0.5f);
        gl.Vertex3f(x, -0.5f, 0.5f);
        gl.End();
    }
    static const float kCorners[4][2] = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};
    gl.Begin(MvGL::kLines);
    for (const auto& c : kCorners) {
        gl.Vertex3f(-0.5f, c[0], c[1]);
        gl.Vertex3f(0.5f, c[0], c[1]);
    }
    gl.End();
}

void GLLegacyHelper::BuildFrame()
{
    MvwxGLApi& gl = GL();
    if (GetFlags() & kGLFlagBox) {
        gl.Color3f(0, 0, 0);
        DrawBox();
    }
    if (GetFlags() & kGLFlagGrid) {
        gl.Color4f(1, 1, 1, 0.5f);
        const float steps[3] = {-0.5f, 0.0f, 0.5f};
        // Nine pairs of a and b with one line along each axis give 27 lines, those on the faces
        // and edges of the cube included.
        for (float a : steps)
            for (float b : steps) {
                gl.Begin(MvGL::kLines);
                gl.Vertex3f(a, b, -0.5f);
                gl.Vertex3f(a, b, 0.5f);
                gl.End();
                gl.Begin(MvGL::kLines);
                gl.Vertex3f(a, -0.5f, b);
                gl.Vertex3f(a, 0.5f, b);
                gl.End();
                gl.Begin(MvGL::kLines);
                gl.Vertex3f(-0.5f, a, b);
                gl.Vertex3f(0.5f, a, b);
                gl.End();
            }
        DrawBox();
    }
}

void GLLegacyHelper::SetupLights()
{
    MvwxGLApi& gl = GL();
    if (GetFlags() & kGLFlagLighting) {
        // A light position is transformed by the model-view matrix in force when it is set. The
        // identity ties the light to the viewer, so it does not turn with the cloud.
        gl.LoadIdentity();
        const float ambientModel[4] = {0.2f, 0.2f, 0.2f, 1.0f};
        // The last component, 0, makes this a direction instead of a place.
        const float position[4] = {1.0f, 1.0f, 6.0f, 0.0f};
        const float half[4] = {0.5f, 0.5f, 0.5f, 1.0f};
        gl.LightModelfv(MvGL::kLightModelAmbient, ambientModel);
        gl.Lightfv(MvGL::kLight0, MvGL::kPosition, position);
        gl.Lightfv(MvGL::kLight0, MvGL::kDiffuse, half);
        gl.Lightfv(MvGL::kLight0, MvGL::kAmbient, half);
        gl.Enable(MvGL::kLight0);
    } else {
        gl.Disable(MvGL::kLight0);
        gl.Disable(MvGL::kLighting);
    }
}

void GLLegacyHelper::SetupMaterial()
{
    MvwxGLApi& gl = GL();
    const float specular[4] = {0.4f, 0.4f, 0.4f, 1.0f};
    const float black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    gl.Materialfv(MvGL::kFrontAndBack, MvGL::kSpecular, specular);
    gl.Materialf(MvGL::kFrontAndBack, MvGL::kShininess, 50.0f);
    gl.Materialfv(MvGL::kFrontAndBack, MvGL::kAmbientAndDiffuse, black);
    // Set at each Draw and outside the list, so a new polygon mode needs no recompiling and the
    // fill mode left by PickByColour is undone.
    gl.PolygonMode(MvGL::kFrontAndBack, GetPolygonMode());
}

void GLLegacyHelper::DrawSphere(uint32_t mode, float cx, float cy, float cz, float r, int slices)
{
    // Zero slices would divide by zero, and a negative step would keep the loops from reaching
    // their end.
    if (slices <= 0)
        return;
    MvwxGLApi& gl = GL();
    const float s = kPi / float(slices);
    for (float phi = 0.0f; phi < kPi; phi += s) {
        const float bands[2] = {phi, phi + s};
        gl.Begin(mode);
        for (float lambda = 0.0f;; lambda += s) {
            const float cl = std::cos(lambda), sl = std::sin(lambda);
            // Each step sends a vertex on the upper and one on the lower rim. As a triangle strip
            // they zigzag round the band; as lines each pair is a piece of meridian.
            for (float f : bands) {
                const float sf = std::sin(f);
                const float nx = sf * cl, ny = sf * sl, nz = std::cos(f);
                gl.Normal3f(nx, ny, nz);
                gl.TexCoord2f(lambda / kFullTurn, 2.0f * f / kFullTurn);
                gl.Vertex3f(cx + r * nx, cy + r * ny, cz + r * nz);
            }
            // With 10 slices the step is 0.314: at 5.969 the sum 6.283 is still below the limit,
            // so the column at 2 pi is drawn and closes the band; the next, 6.597, stops it.
            if (lambda + s >= kFullTurn)
                break;
        }
        gl.End();
    }
}

void GLLegacyHelper::DrawCube(uint32_t mode, float cx, float cy, float cz, float e)
{
    struct Face {
        float n[3];
        float v[4][3];  // signs of the corner offsets
    };
    // The corners zigzag so that four of them make two triangles, wound counter-clockwise seen
    // from outside. Keep that order: scene scripts can switch on face culling.
    static const Face kFaces[6] = {
        {{0, 0, 1}, {{-1, 1, 1}, {-1, -1, 1}, {1, 1, 1}, {1, -1, 1}}},
        {{0, 0, -1}, {{-1, -1, -1}, {-1, 1, -1}, {1, -1, -1}, {1, 1, -1}}},
        {{-1, 0, 0}, {{-1, 1, 1}, {-1, 1, -1}, {-1, -1, 1}, {-1, -1, -1}}},
        {{1, 0, 0}, {{1, 1, -1}, {1, 1, 1}, {1, -1, -1}, {1, -1, 1}}},
        {{0, 1, 0}, {{1, 1, 1}, {1, 1, -1}, {-1, 1, 1}, {-1, 1, -1}}},
        {{0, -1, 0}, {{1, -1, -1}, {1, -1, 1}, {-1, -1, -1}, {-1, -1, 1}}},
    };
    MvwxGLApi& gl = GL();
    for (const Face& f : kFaces) {
        gl.Begin(mode);
        gl.Normal3f(f.n[0], f.n[1], f.n[2]);
        for (const auto& v : f.v)
            gl.Vertex3f(cx + v[0] * e, cy + v[1] * e, cz + v[2] * e);
        gl.End();
    }
}

void GLLegacyHelper::DrawSphereOutline(float x, float y, float z, float radius, int slices)
{
    DrawSphere(MvGL::kLines, x, y, z, radius, slices);
}

void GLLegacyHelper::DrawCubeOutline(float x, float y, float z, float halfEdge)
{
    DrawCube(MvGL::kLines, x, y, z, halfEdge);
}

// Redraws the points in index colours for a single pixel and reads it back; returns -1 for
// background or a failed read.
int GLLegacyHelper::PickByColour(int x, int yFromBottom)
{
    MvwxGLApi& gl = GL();
    gl.Scissor(x, yFromBottom, 1, 1);
    gl.Enable(MvGL::kScissorTest);
    // White reads back as 16777215, which is past the end of a smaller cloud and so counts as no
    // point.
    gl.ClearColor(1, 1, 1, 1);
    gl.Clear(MvGL::kColorBufferBit | MvGL::kDepthBufferBit);
    // Light or material would alter the index colours, and unfilled polygons would leave gaps. The
    // next Draw sets its own lights and polygon mode again.
    gl.Disable(MvGL::kLight0);
    gl.Disable(MvGL::kLighting);
    gl.Disable(MvGL::kColorMaterial);
    gl.PolygonMode(MvGL::kFrontAndBack, MvGL::kFill);
    SetFlags(GetFlags() | kGLFlagPicking);
    DrawPoints();
    SetFlags(GetFlags() & ~kGLFlagPicking);
    gl.Flush();
    // Errors left by earlier drawing are not the read's own.
    for (int i = 0; i < 10 && gl.GetError() != 0; ++i) {
    }
    uint8_t pixel[3] = {255, 255, 255};
    gl.ReadPixels(x, yFromBottom, 1, 1, MvGL::kRGB, MvGL::kUnsignedByte, pixel);
    const bool failed = gl.GetError() != 0;
    gl.Disable(MvGL::kScissorTest);
    if (failed)
        return -1;
    const int index = pixel[0] * 65536 + pixel[1] * 256 + pixel[2];
    return index < GetPointCount() ? index : -1;
}

void GLLegacyHelper::SetLightingMode(int mode)
{
    Invalidate();
    GLHelper::SetLightingMode(mode);
    Rebuild();
}

void GLLegacyHelper::SetPointMode(int mode)
{
    Invalidate();
    GLHelper::SetPointMode(mode);
    Rebuild();
}

void GLLegacyHelper::ToggleFlags(uint32_t bits)
{
    GLHelper::ToggleFlags(bits);
    Invalidate();
    Rebuild();
}

void GLLegacyHelper::ApplyPointSize()
{
    Invalidate();
    Rebuild();
}

void GLLegacyHelper::SphereSlicesChanged()
{
    Invalidate();
    Rebuild();
}

// Keeps the list's name and refills it in place; without a list, the next Draw compiles the new
// data anyway.
void GLLegacyHelper::PointDataChanged() { Rebuild(); }

void GLLegacyHelper::AddSphere(float x, float y, float z, float radius, int slices)
{
    DrawSphere(MvGL::kTriangleStrip, x, y, z, radius, slices);
}

void GLLegacyHelper::AddCube(float x, float y, float z, float halfEdge) { DrawCube(MvGL::kTriangleStrip, x, y, z, halfEdge); }

void GLLegacyHelper::Invalidate()
{
    // A second call before the next Draw must not overwrite the stale name with kNoList, or that
    // list would never be deleted.
    if (mList != kNoList)
        mStaleList = mList;
    mList = kNoList;
}

void GLLegacyHelper::Begin(uint32_t mode)
{
    SetCurrentPrimitive(mode);
    GL().Begin(mode);
}

void GLLegacyHelper::Color(float red, float green, float blue, float alpha) { GL().Color4f(red, green, blue, alpha); }
void GLLegacyHelper::Normal(float x, float y, float z) { GL().Normal3f(x, y, z); }
void GLLegacyHelper::Vertex(float x, float y, float z) { GL().Vertex3f(x, y, z); }

void GLLegacyHelper::RestartPrimitive()
{
    // End clears the current primitive, so the mode is read first.
    const uint32_t mode = GetCurrentPrimitive();
    if (mode == kNoPrimitive)
        return;
    End();
    Begin(mode);
}

void GLLegacyHelper::End()
{
    GL().End();
    SetCurrentPrimitive(kNoPrimitive);
}
