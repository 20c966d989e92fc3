/*
 * Draws a point cloud as instances of one small mesh, together with a scene of recorded batches
 * and a frame of box and grid lines. Point records become mEntries, from which UpdateInstances
 * fills parallel position, colour and pick buffers when mInstancesDirty is set; a frame then runs
 * BeginFrame, DrawPoints and EndFrame, in one go or in parts spread over several calls. Begin,
 * Vertex and End build the scene through the last batch of mScene, moving on to a new batch when
 * the staging is full. PickByColour draws the same instances with their point index as colour and
 * reads one pixel back.
 */
#include "MvwxClasses/GL/GLShaderHelper.h"

#include <algorithm>
#include <utility>

#include "MvwxClasses/GL/GLCamera.h"
#include "MvwxClasses/GL/GLLegacyHelper.h"
#include "MvwxClasses/GL/GLShaderData.h"
#include "MvwxClasses/GL/GLShaderProgram.h"
#include "MvwxClasses/GL/MvwxGLApi.h"

MV_IMPLEMENT_CLASS(GLShaderHelper, GLHelper)

namespace {
// With no point mode chosen, 10000 points still become spheres and 10001 become cubes.
constexpr int kSpheresUpTo = 10000;
constexpr int64_t kCubeVertices = 14;  // the cube mesh's strip

MvObjectPtr<GLShaderData> NewData(MvwxGLApi& gl)
{
    MvObjectPtr<GLShaderData> data;
    data.Adopt(new GLShaderData(gl));
    return data;
}

MvObjectPtr<GLShaderProgram> NewProgram(MvwxGLApi& gl, int kind)
{
    MvObjectPtr<GLShaderProgram> program;
    program.Adopt(new GLShaderProgram(gl, kind));
    return program;
}
}  // namespace

GLShaderHelper::GLShaderHelper(MvwxGLApi& gl) : GLHelper(gl)
{
    mPointMesh = NewData(gl);
    mHighlightMesh = NewData(gl);
    mObjects = NewProgram(gl, GLShaderProgram::kObjects);
    mSceneProgram = NewProgram(gl, GLShaderProgram::kScene);
    MvwxWatchGLError(gl);
    SetCamera(new GLShaderCamera(gl));
    InitGL();
    gl.Enable(MvGL::kVertexProgramPointSize);
    mObjects->Build();
    mSceneProgram->Build();
    if (GetPointSize() < 0.0f)
        SetDefaultPointSize();
    // The size is scaled down to the units of the frame's box, so a point size of 2 gives a radius
    // of 0.02.
    const float radius = GetPointSize() * 0.01f;
    GLShaderData::BuildSphere(*mPointMesh, MvGL::kTriangleStrip, 0, 0, 0, radius, GetSphereSlices());
    GLShaderData::BuildSphere(*mHighlightMesh, MvGL::kLineStrip, 0, 0, 0, radius, GetSphereSlices());

    GLShaderProgram& o = *mObjects;
    // Uniforms are set on the program in use, so each group stands between Use and Unuse; the
    // values stay with the program afterwards.
    o.Use();
    o.SetFloatVector(o.GetUniformLocation("lightPos"), mLightPos, 3);
    o.SetFloatVector(o.GetUniformLocation("lightColor"), mLightColour, 3);
    o.SetFloatVector(o.GetUniformLocation("lightParams"), mObjectLight, 3);
    o.SetIntVector(o.GetUniformLocation("miscParams"), mLighting, 3);
    o.Unuse();
    GLShaderProgram& s = *mSceneProgram;
    s.Use();
    s.SetFloatVector(s.GetUniformLocation("lightPos"), mLightPos, 3);
    s.SetFloatVector(s.GetUniformLocation("lightColor"), mLightColour, 3);
    s.SetFloatVector(s.GetUniformLocation("lightParams"), mSceneLight, 2);
    s.SetIntVector(s.GetUniformLocation("miscParams"), mLighting, 3);
    s.Unuse();
}

GLShaderHelper::~GLShaderHelper()
{
    // What holds GL objects is let go here, while the base class that GL() belongs to still
    // exists.
    if (mObjects)
        mObjects->ReleaseProgram();
    if (mSceneProgram)
        mSceneProgram->ReleaseProgram();
    mEntries.clear();
    mFrame.RemoveAll();
    mScene.RemoveAll();
    DeleteInstanceBuffers();
    mCoarseMesh = nullptr;
    mHighlightMesh = nullptr;
    mPointMesh = nullptr;
}

void GLShaderHelper::DeleteInstanceBuffers()
{
    for (uint32_t* buffer : {&mInstancePositions, &mInstanceColours, &mInstancePicks})
        if (*buffer) {
            GL().DeleteBuffer(*buffer);
            *buffer = 0;
        }
    mInstanceCount = 0;
    mInstancesDirty = true;
}

GLShaderData& GLShaderHelper::PointMesh() const { return *mPointMesh; }
GLShaderData& GLShaderHelper::HighlightMesh() const { return *mHighlightMesh; }
GLShaderProgram& GLShaderHelper::ObjectsProgram() const { return *mObjects; }
GLShaderProgram& GLShaderHelper::SceneProgram() const { return *mSceneProgram; }

void GLShaderHelper::Rebuild()
{
    // Each part is built just when it is empty, so a caller that wants new content has to empty it
    // first, as SetScene and Invalidate do.
    if (mFrame.GetSize() == 0)
        BuildFrame();
    if (mEntries.empty())
        BuildPoints();
    if (mScene.GetSize() == 0)
        RunScene(GetScene());
}

void GLShaderHelper::SetScene(const MvString& script)
{
    mScene.RemoveAll();
    GLHelper::SetScene(script);  // stores and rebuilds
}

void GLShaderHelper::BuildPoints()
{
    const int count = GetPointCount();
    if (count <= 0)
        return;
    if (!(GetFlags() & kGLFlagPointModes))
        SetFlags(GetFlags() | (count <= kSpheresUpTo ? kGLFlagSpheres : kGLFlagCubes));
    mEntries.resize(size_t(count));
    for (int i = 0; i < count; ++i) {
        const GLPointRecord p = GetPoint(i);
        // Shifts coordinates by half a unit, so that 0 to 1 fills the frame's box from -0.5 to
        // 0.5, and turns colour bytes into fractions, 51 becoming 0.2.
        mEntries[size_t(i)] = {{p.x - 0.5f, p.y - 0.5f, p.z - 0.5f}, {p.red / 255.0f, p.green / 255.0f, p.blue / 255.0f, 1.0f}};
    }
    mInstancesDirty = true;
}

void GLShaderHelper::SetHiddenPoints(const MvString& text)
{
    GLHelper::SetHiddenPoints(text);
    // Hidden points are left out of the buffers, so hiding or showing one means filling them
    // again.
    mInstancesDirty = true;
}

int GLShaderHelper::GetInstanceCount()
{
    UpdateInstances();
    return mInstanceCount;
}

void GLShaderHelper::UpdateInstances()
{
    if (!mInstancesDirty)
        return;
    mInstancesDirty = false;
    std::vector<float> positions, colours, picks;
    positions.reserve(mEntries.size() * 3);
    colours.reserve(mEntries.size() * 4);
    picks.reserve(mEntries.size() * 4);
    // Hidden points are skipped, so an instance number is not a point index: with point 0 hidden,
    // instance 0 is point 1. The three arrays are filled in step, so an instance has the same
    // number in each.
    for (size_t i = 0; i < mEntries.size(); ++i) {
        if (IsHidden(int(i)))
            continue;
        const PointEntry& e = mEntries[i];
        positions.insert(positions.end(), e.position, e.position + 3);
        colours.insert(colours.end(), e.colour, e.colour + 4);
        // The picking pass reads the index back from the pixel's colour.
        const float pick[4] = {float((i >> 16) & 255) / 255.0f, float((i >> 8) & 255) / 255.0f,
                               float(i & 255) / 255.0f, 1.0f};
        // The index is that of the point, not the instance, so the value read back needs no
        // translation when points are hidden. Index 70000 becomes the bytes 1, 17 and 112.
        picks.insert(picks.end(), pick, pick + 4);
    }
    mInstanceCount = int(positions.size() / 3);
    MvwxGLApi& gl = GL();
    const std::pair<uint32_t*, const std::vector<float>*> buffers[] = {
        {&mInstancePositions, &positions}, {&mInstanceColours, &colours}, {&mInstancePicks, &picks}};
    for (const auto& [name, values] : buffers) {
        if (*name == 0)
            *name = gl.GenBuffer();
        gl.BindBuffer(MvGL::kArrayBuffer, *name);
        gl.BufferData(MvGL::kArrayBuffer, values->size() * sizeof(float), values->data(), MvGL::kStaticDraw);
    }
    gl.BindBuffer(MvGL::kArrayBuffer, 0);
}

void GLShaderHelper::DrawInstances(GLShaderData& mesh, int first, int count, uint32_t colours)
{
    // Bind comes before the attribute calls, since these are recorded in the bound vertex array,
    // here the mesh's own.
    if (count <= 0 || !mesh.Bind())
        return;
    MvwxGLApi& gl = GL();
    const std::pair<uint32_t, uint32_t> attributes[] = {
        {GLShaderProgram::kInstancePositionAttribute, mInstancePositions},
        {GLShaderProgram::kInstanceColourAttribute, colours}};
    for (const auto& [index, buffer] : attributes) {
        const int size = index == GLShaderProgram::kInstancePositionAttribute ? 3 : 4;
        gl.BindBuffer(MvGL::kArrayBuffer, buffer);
        // A later part starts further into the same buffer: with first = 1000, positions begin at
        // byte 12000 and colours at byte 16000.
        gl.VertexAttribPointerAt(index, size, size_t(first) * size_t(size) * sizeof(float));
        gl.EnableVertexAttribArray(index);
        gl.VertexAttribDivisor(index, 1);
    }
    gl.BindBuffer(MvGL::kArrayBuffer, 0);
    mesh.DrawBoundInstances(count);
    mesh.Unbind();
}

bool GLShaderHelper::IsDrawnInParts()
{
    // Widened to 64 bits because the product can pass the int range: ten million points at 420
    // indices make 4.2 billion.
    return int64_t(GetInstanceCount()) * mPointMesh->GetIndexCount() > kVerticesPerPart;
}

int GLShaderHelper::GetFirstPartPoints()
{
    // At least one point is returned even if a single mesh exceeds a part; the inner max avoids a
    // division by zero for a mesh without indices.
    return int(std::max<int64_t>(kVerticesPerPart / std::max<int64_t>(mPointMesh->GetIndexCount(), 1), 1));
}

GLShaderData& GLShaderHelper::CoarseMesh()
{
    if (!mCoarseMesh) {
        mCoarseMesh = NewData(GL());
        const uint32_t mode = GetFlags() & kGLFlagPointModes;
        const float size = GetPointSize() * 0.01f;
        // A cube costs 14 vertices where a sphere of 10 slices has 420 indices; if even cubes
        // would exceed one part, single points are used. The choice is kept until
        // RebuildPointMeshes or Invalidate drops the mesh.
        if (mode == kGLFlagPoints || int64_t(GetInstanceCount()) * kCubeVertices > kVerticesPerPart)
            GLShaderData::BuildPoint(*mCoarseMesh);
        else
            GLShaderData::BuildCube(*mCoarseMesh, MvGL::kTriangleStrip, 0, 0, 0, size);
    }
    return *mCoarseMesh;
}

// Appends to mFrame without emptying it, so callers make sure it is empty, or the lines would be
// drawn twice.
void GLShaderHelper::BuildFrame()
{
    MvwxGLApi& gl = GL();
    if (GetFlags() & kGLFlagBox) {
        MvObjectPtr<GLShaderData> box = NewData(gl);
        box->Open(MvGL::kLines);
        box->SetColor(0, 0, 0, 1);
        // Each of the four (a, b) pairs adds one edge along x, one along y and one along z, twelve
        // edges in all.
        for (float a : {-0.5f, 0.5f})
            for (float b : {-0.5f, 0.5f}) {
                box->AddVertex(-0.5f, a, b);
                box->AddVertex(0.5f, a, b);
                box->AddVertex(a, -0.5f, b);
                box->AddVertex(a, 0.5f, b);
                box->AddVertex(a, b, -0.5f);
                box->AddVertex(a, b, 0.5f);
            }
        box->Upload();
        mFrame.Append(box);
    }
    if (GetFlags() & kGLFlagGrid) {
        MvObjectPtr<GLShaderData> grid = NewData(gl);
        grid->Open(MvGL::kLines);
        grid->SetColor(1, 1, 1, 0.5f);
        const float steps[3] = {-0.5f, 0.0f, 0.5f};
        for (float a : steps)
            for (float b : steps) {
                grid->AddVertex(a, b, -0.5f);
                grid->AddVertex(a, b, 0.5f);
                grid->AddVertex(a, -0.5f, b);
                grid->AddVertex(a, 0.5f, b);
                grid->AddVertex(-0.5f, a, b);
                grid->AddVertex(0.5f, a, b);
            }
        grid->Upload();
        mFrame.Append(grid);
    }
}

void GLShaderHelper::RebuildPointMeshes()
{
    MvwxGLApi& gl = GL();
    // Fresh meshes: a rebuilt mesh gets new GL objects.
    mPointMesh = NewData(gl);
    mHighlightMesh = NewData(gl);
    mCoarseMesh = nullptr;
    const uint32_t mode = GetFlags() & kGLFlagPointModes;
    const float size = GetPointSize() * 0.01f;
    if (mode == kGLFlagPoints) {
        GLShaderData::BuildPoint(*mPointMesh);
        GLShaderData::BuildPoint(*mHighlightMesh);
    } else if (mode == kGLFlagCubes) {
        GLShaderData::BuildCube(*mPointMesh, MvGL::kTriangleStrip, 0, 0, 0, size);
        GLShaderData::BuildCube(*mHighlightMesh, MvGL::kLineStrip, 0, 0, 0, size);
    } else {
        GLShaderData::BuildSphere(*mPointMesh, MvGL::kTriangleStrip, 0, 0, 0, size, GetSphereSlices());
        GLShaderData::BuildSphere(*mHighlightMesh, MvGL::kLineStrip, 0, 0, 0, size, GetSphereSlices());
    }
}

void GLShaderHelper::SetMiscParams(GLShaderProgram& program, int lightingSwitch)
{
    // Replaces just the first of the three values; the program must already be in use.
    const int params[3] = {lightingSwitch, mLighting[1], mLighting[2]};
    program.SetIntVector(program.GetUniformLocation("miscParams"), params, 3);
}

void GLShaderHelper::UpdateLightingUniform()
{
    // Read from the mesh itself, so after a mode change the meshes have to be rebuilt before this
    // runs. Point meshes have no normals and are not lit.
    mLighting[0] = (mPointMesh->GetMode() != MvGL::kPoints && (GetFlags() & kGLFlagLighting)) ? 1 : 0;
    mObjects->Use();
    SetMiscParams(*mObjects, mLighting[0]);
    mObjects->Unuse();
    // The scene follows at once, not one frame late.
    mSceneProgram->Use();
    SetMiscParams(*mSceneProgram, mLighting[0]);
    mSceneProgram->Unuse();
}

void GLShaderHelper::SetLightingMode(int mode)
{
    GLHelper::SetLightingMode(mode);
    UpdateLightingUniform();
}

void GLShaderHelper::SetPointMode(int mode)
{
    // Taken before the base class changes the flags. The lighting switch needs an update just on
    // the step into or out of plain points, as cubes and spheres are treated alike.
    const bool wasPoints = (GetFlags() & kGLFlagPointModes) == kGLFlagPoints;
    GLHelper::SetPointMode(mode);
    RebuildPointMeshes();
    const bool isPoints = (GetFlags() & kGLFlagPointModes) == kGLFlagPoints;
    if (wasPoints != isPoints)
        UpdateLightingUniform();
}

void GLShaderHelper::ToggleFlags(uint32_t bits)
{
    GLHelper::ToggleFlags(bits);
    if (bits & 0x1870)
        UpdateLightingUniform();
    if (bits & (kGLFlagBox | kGLFlagGrid)) {
        mFrame.RemoveAll();
        BuildFrame();
    }
}

void GLShaderHelper::ApplyPointSize()
{
    mObjects->Use();
    mObjects->SetFloat(mObjects->GetUniformLocation("inPointSize"), GetPointSize() * 10.0f);
    mObjects->Unuse();
    // Meshes carry the size in their vertices and must be rebuilt, while plain points take it from
    // the uniform: a size of 2 sends 20 there and gives meshes 0.02.
    if ((GetFlags() & kGLFlagPointModes) != kGLFlagPoints)
        RebuildPointMeshes();
    mSceneProgram->Use();
    mSceneProgram->SetFloat(mSceneProgram->GetUniformLocation("inPointSize"), GetScenePointSize());
    mSceneProgram->Unuse();
}

void GLShaderHelper::PointDataChanged()
{
    Invalidate();
    Rebuild();
    BuildPoints();
}

void GLShaderHelper::SphereSlicesChanged() { RebuildPointMeshes(); }

void GLShaderHelper::AddSphere(float x, float y, float z, float radius, int slices)
{
    // Building the mesh opens the shared staging, so a batch begun and not yet ended would lose
    // its vertices; solids belong outside Begin and End.
    MvObjectPtr<GLShaderData> sphere = NewData(GL());
    sphere->SetColor(mColour[0], mColour[1], mColour[2], mColour[3]);
    GLShaderData::BuildSphere(*sphere, MvGL::kTriangleStrip, x, y, z, radius, slices, true);
    mScene.Append(sphere);
}

void GLShaderHelper::AddCube(float x, float y, float z, float halfEdge)
{
    MvObjectPtr<GLShaderData> cube = NewData(GL());
    cube->SetColor(mColour[0], mColour[1], mColour[2], mColour[3]);
    GLShaderData::BuildCube(*cube, MvGL::kTriangleStrip, x, y, z, halfEdge, true);
    mScene.Append(cube);
}

void GLShaderHelper::Invalidate()
{
    mEntries.clear();
    mInstancesDirty = true;
    mCoarseMesh = nullptr;
    mScene.RemoveAll();
    mFrame.RemoveAll();
    ClearSceneScript();
}

void GLShaderHelper::Begin(uint32_t mode)
{
    MvObjectPtr<GLShaderData> batch = NewData(GL());
    // The batch joins mScene while still open, because Vertex and Normal reach it as the last one.
    // End has to come before the next Begin, since a batch that is not uploaded draws nothing.
    batch->Open(mode);
    mScene.Append(batch);
    SetCurrentPrimitive(mode);
}

void GLShaderHelper::Color(float red, float green, float blue, float alpha)
{
    mColour[0] = red, mColour[1] = green, mColour[2] = blue, mColour[3] = alpha;
}

GLShaderData& GLShaderHelper::LastSceneBatch() const { return *mScene.Last(); }

GLShaderData& GLShaderHelper::Continue(bool carry)
{
    GLShaderData& full = LastSceneBatch();
    // Read before Upload, which turns quads into triangles; the next batch must go on as quads.
    const uint32_t mode = full.GetMode();
    if (carry)
        full.RememberContinuation();
    full.Upload();
    MvObjectPtr<GLShaderData> next = NewData(GL());
    next->Open(mode);
    mScene.Append(next);
    return *next;
}

void GLShaderHelper::Normal(float x, float y, float z)
{
    if (mScene.GetSize() == 0)
        return;
    GLShaderData* batch = &LastSceneBatch();
    if (batch->IsOpen() && !batch->AddNormal(x, y, z))
        Continue(true).AddNormal(x, y, z);
}

void GLShaderHelper::Vertex(float x, float y, float z)
{
    if (mScene.GetSize() == 0)
        return;
    // After End, or after a solid was added, a vertex opens a new batch in the last one's mode.
    if (LastSceneBatch().IsClosed())
        Begin(LastSceneBatch().GetMode());
    GLShaderData* batch = &LastSceneBatch();
    batch->SetColor(mColour[0], mColour[1], mColour[2], mColour[3]);
    if (!batch->AddVertex(x, y, z)) {
        batch = &Continue(true);
        // The new batch starts with its default black, so the colour is set again. It holds at
        // most two carried vertices, so the second add has room.
        batch->SetColor(mColour[0], mColour[1], mColour[2], mColour[3]);
        batch->AddVertex(x, y, z);
    }
}

void GLShaderHelper::RestartPrimitive()
{
    if (mScene.GetSize() == 0)
        return;
    GLShaderData& batch = LastSceneBatch();
    // A full batch ends the strip by itself: the next one starts afresh.
    if (batch.IsOpen() && !batch.AddRestart())
        Continue(false);
}

void GLShaderHelper::End()
{
    if (mScene.GetSize() == 0)
        return;
    LastSceneBatch().Upload();
    mSceneProgram->Use();
    mSceneProgram->SetFloat(mSceneProgram->GetUniformLocation("inPointSize"), GetScenePointSize());
    mSceneProgram->Unuse();
    SetCurrentPrimitive(kNoPrimitive);
}

void GLShaderHelper::DrawBatches(const MvArray<MvObjectPtr<GLShaderData>>& batches)
{
    for (int i = 0; i < batches.GetSize(); ++i)
        batches[i]->Draw();
}

GLShaderHelper::Matrices GLShaderHelper::BeginFrame()
{
    MvwxGLApi& gl = GL();
    Matrices m;
    Camera().CopyMatrix(GLCamera::kModelViewMatrix, m.modelView, MvGL::kFloat);
    Camera().CopyMatrix(GLCamera::kCombinedMatrix, m.combined, MvGL::kFloat);

    gl.Enable(MvGL::kDepthTest);
    gl.DepthFunc(MvGL::kLequal);
    gl.Enable(MvGL::kBlend);
    gl.BlendFunc(MvGL::kSrcAlpha, MvGL::kOneMinusSrcAlpha);
    const float grey = 192.0f / 255.0f;
    gl.ClearColor(grey, grey, grey, 1.0f);
    gl.Clear(MvGL::kColorBufferBit | MvGL::kDepthBufferBit);
    gl.PolygonMode(MvGL::kFrontAndBack, GetPolygonMode());
    gl.Enable(MvGL::kPrimitiveRestart);
    // Must match the mark AddRestart writes, or the strips would be joined and the mark read as a
    // vertex number.
    gl.PrimitiveRestartIndex(GLShaderData::kRestartIndex);
    gl.ProvokingVertex(MvGL::kFirstVertexConvention);
    return m;
}

void GLShaderHelper::DrawPoints(const Matrices& m, GLShaderData& mesh, int first, int count, bool lit)
{
    if (mEntries.empty())
        return;
    UpdateInstances();
    GLShaderProgram& o = *mObjects;
    o.Use();
    o.SetMatrix(o.GetUniformLocation("mMVP"), m.combined, 4);
    o.SetMatrix(o.GetUniformLocation("mModelView"), m.modelView, 4);
    static const float kBlack[4] = {0, 0, 0, 1};
    static const float kOrigin[3] = {0, 0, 0};
    const bool colours = (GetFlags() & kGLFlagColours) != 0;
    o.SetInt(o.GetUniformLocation("colorSource"), colours ? 1 : 0);
    o.SetFloatVector(o.GetUniformLocation("objectColor"), kBlack, 4);
    // EndFrame leaves objectPos at the picked point and uniforms persist, so it is set back to the
    // origin for the instances.
    o.SetFloatVector(o.GetUniformLocation("objectPos"), kOrigin, 3);
    if (!lit)
        SetMiscParams(o, 0);
    // The count is clipped to what is left: with 100 entries of which 10 are hidden, 90 are drawn.
    // A first beyond the end gives a negative count, which DrawInstances ignores.
    DrawInstances(mesh, first, std::min(count, mInstanceCount - first), mInstanceColours);
    if (!lit)
        SetMiscParams(o, mLighting[0]);
    o.Unuse();
}

void GLShaderHelper::EndFrame(const Matrices& m)
{
    MvwxGLApi& gl = GL();
    const int picked = GetPickedIndex();
    if (picked >= 0 && picked < int(mEntries.size())) {
        GLShaderProgram& o = *mObjects;
        o.Use();
        o.SetMatrix(o.GetUniformLocation("mMVP"), m.combined, 4);
        o.SetMatrix(o.GetUniformLocation("mModelView"), m.modelView, 4);
        const PointEntry& e = mEntries[size_t(picked)];
        const float shade = GLLegacyHelper::HighlightIsBlack(e.colour[0] * 255.0f, e.colour[1] * 255.0f,
                                                             e.colour[2] * 255.0f)
                                ? 0.0f
                                : 1.0f;
        const float highlight[4] = {shade, shade, shade, 0.5f};
        o.SetInt(o.GetUniformLocation("colorSource"), 0);
        o.SetFloatVector(o.GetUniformLocation("objectColor"), highlight, 4);
        o.SetFloatVector(o.GetUniformLocation("objectPos"), e.position, 3);
        // Drawn singly, not as an instance, so objectPos places the mesh. It comes after the
        // points because its alpha of 0.5 blends with what is already there.
        mHighlightMesh->Draw();
        o.Unuse();
    }
    if (mScene.GetSize() == 0 && mFrame.GetSize() == 0) {
        gl.Disable(MvGL::kDepthTest);
        return;
    }
    GLShaderProgram& s = *mSceneProgram;
    s.Use();
    s.SetMatrix(s.GetUniformLocation("mMVP"), m.combined, 4);
    DrawBatches(mScene);
    SetMiscParams(s, 0);  // the frame is never lit
    DrawBatches(mFrame);
    SetMiscParams(s, mLighting[0]);
    s.Unuse();
    gl.Disable(MvGL::kDepthTest);
}

void GLShaderHelper::Draw()
{
    mPartNext = -1;
    const Matrices m = BeginFrame();
    DrawPoints(m, *mPointMesh, 0, int(mEntries.size()), true);
    EndFrame(m);
}

void GLShaderHelper::StartParts()
{
    // The matrices are kept for the whole sequence, so the parts agree even if the camera moves in
    // between.
    mPartMatrices = BeginFrame();
    mPartNext = 0;
}

bool GLShaderHelper::DrawNextPart(int points)
{
    if (mPartNext < 0) {
        Draw();
        return true;
    }
    // With 2500 instances and 1000 points a call, parts start at 0, 1000 and 2000; the last is
    // clipped to 500, and the position of 3000 then ends the frame. At least one point is taken,
    // so the sequence advances even for a count of zero.
    const int count = std::max(points, 1);
    // The buffers were cleared once, in StartParts, so each part adds to the picture of the
    // earlier ones, which is whole when true is returned.
    DrawPoints(mPartMatrices, *mPointMesh, mPartNext, count, true);
    mPartNext += count;
    const bool done = mPartNext >= GetInstanceCount();
    if (done) {
        EndFrame(mPartMatrices);
        mPartNext = -1;
    }
    // The part's work is done before the call returns, not left for the buffer swap.
    GL().Finish();
    return done;
}

void GLShaderHelper::DrawCoarse()
{
    if (!IsDrawnInParts()) {
        Draw();
        return;
    }
    mPartNext = -1;
    const Matrices m = BeginFrame();
    GLShaderData& mesh = CoarseMesh();
    // Lighting is switched off for plain points even if the full mesh is lit, as they have no
    // normals.
    DrawPoints(m, mesh, 0, int(mEntries.size()), mesh.GetMode() != MvGL::kPoints);
    EndFrame(m);
}

int GLShaderHelper::PickByColour(int x, int yFromBottom)
{
    if (mEntries.empty())
        return -1;
    UpdateInstances();
    MvwxGLApi& gl = GL();
    gl.Scissor(x, yFromBottom, 1, 1);
    gl.Enable(MvGL::kScissorTest);
    // White reads back as 16777215, beyond the index of a smaller cloud, so a pixel that no point
    // covers gives -1.
    gl.ClearColor(1, 1, 1, 1);
    gl.Clear(MvGL::kColorBufferBit | MvGL::kDepthBufferBit);
    gl.PolygonMode(MvGL::kFrontAndBack, MvGL::kFill);

    GLShaderProgram& o = *mObjects;
    o.Use();
    // Lighting would change the colours and with them the indices.
    SetMiscParams(o, 0);
    static const float kOrigin[3] = {0, 0, 0};
    o.SetInt(o.GetUniformLocation("colorSource"), 1);
    o.SetFloatVector(o.GetUniformLocation("objectPos"), kOrigin, 3);
    DrawInstances(*mPointMesh, 0, mInstanceCount, mInstancePicks);
    SetMiscParams(o, mLighting[0]);
    o.Unuse();

    gl.Flush();
    // Errors left by earlier drawing are not the read's own.
    for (int i = 0; i < 10 && gl.GetError() != 0; ++i) {
    }
    uint8_t pixel[3] = {255, 255, 255};
    gl.ReadPixels(x, yFromBottom, 1, 1, MvGL::kRGB, MvGL::kUnsignedByte, pixel);
    const bool failed = gl.GetError() != 0;
    // Restored before the failure test, so that the early return does not leave the scissor test
    // or the fill mode set.
    gl.Disable(MvGL::kScissorTest);
    gl.PolygonMode(MvGL::kFrontAndBack, GetPolygonMode());
    if (failed)
        return -1;
    // Undoes the packing of UpdateInstances: bytes 1, 17 and 112 give 65536 + 4352 + 112 = 70000.
    const int index = pixel[0] * 65536 + pixel[1] * 256 + pixel[2];
    return index < GetPointCount() ? index : -1;
}
