#include "MvwxClasses/GL/GLShaderHelper.h"

#include "MvwxClasses/GL/GLCamera.h"
#include "MvwxClasses/GL/GLLegacyHelper.h"
#include "MvwxClasses/GL/GLShaderData.h"
#include "MvwxClasses/GL/GLShaderProgram.h"
#include "MvwxClasses/GL/MvwxGLApi.h"

MV_IMPLEMENT_CLASS(GLShaderHelper, GLHelper)

namespace {
constexpr int kSpheresUpTo = 10000;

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
    const float radius = GetPointSize() * 0.01f;
    GLShaderData::BuildSphere(*mPointMesh, MvGL::kTriangleStrip, 0, 0, 0, radius, GetSphereSlices());
    GLShaderData::BuildSphere(*mHighlightMesh, MvGL::kLineStrip, 0, 0, 0, radius, GetSphereSlices());

    GLShaderProgram& o = *mObjects;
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
    if (mObjects)
        mObjects->ReleaseProgram();
    if (mSceneProgram)
        mSceneProgram->ReleaseProgram();
    mEntries.clear();
    mFrame.RemoveAll();
    mScene.RemoveAll();
    mHighlightMesh = nullptr;
    mPointMesh = nullptr;
}

GLShaderData& GLShaderHelper::PointMesh() const { return *mPointMesh; }
GLShaderData& GLShaderHelper::HighlightMesh() const { return *mHighlightMesh; }
GLShaderProgram& GLShaderHelper::ObjectsProgram() const { return *mObjects; }
GLShaderProgram& GLShaderHelper::SceneProgram() const { return *mSceneProgram; }

void GLShaderHelper::Rebuild()
{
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
        mEntries[size_t(i)] = {{p.x - 0.5f, p.y - 0.5f, p.z - 0.5f}, {p.red / 255.0f, p.green / 255.0f, p.blue / 255.0f, 1.0f}};
    }
}

void GLShaderHelper::BuildFrame()
{
    MvwxGLApi& gl = GL();
    if (GetFlags() & kGLFlagBox) {
        MvObjectPtr<GLShaderData> box = NewData(gl);
        box->Open(MvGL::kLines);
        box->SetColor(0, 0, 0, 1);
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
    const int params[3] = {lightingSwitch, mLighting[1], mLighting[2]};
    program.SetIntVector(program.GetUniformLocation("miscParams"), params, 3);
}

void GLShaderHelper::UpdateLightingUniform()
{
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
    mScene.RemoveAll();
    mFrame.RemoveAll();
    ClearSceneScript();
}

void GLShaderHelper::Begin(uint32_t mode)
{
    MvObjectPtr<GLShaderData> batch = NewData(GL());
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
    if (LastSceneBatch().IsClosed())
        Begin(LastSceneBatch().GetMode());
    GLShaderData* batch = &LastSceneBatch();
    batch->SetColor(mColour[0], mColour[1], mColour[2], mColour[3]);
    if (!batch->AddVertex(x, y, z)) {
        batch = &Continue(true);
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

void GLShaderHelper::Draw()
{
    MvwxGLApi& gl = GL();
    float modelView[16], combined[16];
    Camera().CopyMatrix(GLCamera::kModelViewMatrix, modelView, MvGL::kFloat);
    Camera().CopyMatrix(GLCamera::kCombinedMatrix, combined, MvGL::kFloat);

    gl.Enable(MvGL::kDepthTest);
    gl.DepthFunc(MvGL::kLequal);
    gl.Enable(MvGL::kBlend);
    gl.BlendFunc(MvGL::kSrcAlpha, MvGL::kOneMinusSrcAlpha);
    const float grey = 192.0f / 255.0f;
    gl.ClearColor(grey, grey, grey, 1.0f);
    gl.Clear(MvGL::kColorBufferBit | MvGL::kDepthBufferBit);
    gl.PolygonMode(MvGL::kFrontAndBack, GetPolygonMode());
    gl.Enable(MvGL::kPrimitiveRestart);
    gl.PrimitiveRestartIndex(GLShaderData::kRestartIndex);
    gl.ProvokingVertex(MvGL::kFirstVertexConvention);

    if (!mEntries.empty()) {
        GLShaderProgram& o = *mObjects;
        o.Use();
        o.SetMatrix(o.GetUniformLocation("mMVP"), combined, 4);
        o.SetMatrix(o.GetUniformLocation("mModelView"), modelView, 4);
        const int colourAt = o.GetUniformLocation("objectColor");
        const int positionAt = o.GetUniformLocation("objectPos");
        const bool colours = (GetFlags() & kGLFlagColours) != 0;
        static const float kBlack[4] = {0, 0, 0, 1};
        GLShaderData& mesh = *mPointMesh;
        const int count = int(mEntries.size());
        if (mesh.Bind()) {
            for (int i = 0; i < count; ++i) {
                if (IsHidden(i))
                    continue;
                const PointEntry& e = mEntries[size_t(i)];
                o.SetFloatVector(colourAt, colours ? e.colour : kBlack, 4);
                o.SetFloatVector(positionAt, e.position, 3);
                mesh.DrawBound();
            }
            mesh.Unbind();
        }
        const int picked = GetPickedIndex();
        if (picked >= 0 && picked < count) {
            const PointEntry& e = mEntries[size_t(picked)];
            const float shade = GLLegacyHelper::HighlightIsBlack(e.colour[0] * 255.0f, e.colour[1] * 255.0f,
                                                                 e.colour[2] * 255.0f)
                                    ? 0.0f
                                    : 1.0f;
            const float highlight[4] = {shade, shade, shade, 0.5f};
            o.SetFloatVector(colourAt, highlight, 4);
            o.SetFloatVector(positionAt, e.position, 3);
            mHighlightMesh->Draw();
        }
        o.Unuse();
    }
    if (mScene.GetSize() == 0 && mFrame.GetSize() == 0) {
        gl.Disable(MvGL::kDepthTest);
        return;
    }
    GLShaderProgram& s = *mSceneProgram;
    s.Use();
    s.SetMatrix(s.GetUniformLocation("mMVP"), combined, 4);
    DrawBatches(mScene);
    SetMiscParams(s, 0);  // the frame is never lit
    DrawBatches(mFrame);
    SetMiscParams(s, mLighting[0]);
    s.Unuse();
    gl.Disable(MvGL::kDepthTest);
}

int GLShaderHelper::PickByColour(int x, int yFromBottom)
{
    if (mEntries.empty())
        return -1;
    MvwxGLApi& gl = GL();
    gl.Scissor(x, yFromBottom, 1, 1);
    gl.Enable(MvGL::kScissorTest);
    gl.ClearColor(1, 1, 1, 1);
    gl.Clear(MvGL::kColorBufferBit | MvGL::kDepthBufferBit);
    gl.PolygonMode(MvGL::kFrontAndBack, MvGL::kFill);

    GLShaderProgram& o = *mObjects;
    o.Use();
    SetMiscParams(o, 0);
    const int colourAt = o.GetUniformLocation("objectColor");
    const int positionAt = o.GetUniformLocation("objectPos");
    GLShaderData& mesh = *mPointMesh;
    const int count = int(mEntries.size());
    if (mesh.Bind()) {
        for (int i = 0; i < count; ++i) {
            if (IsHidden(i))
                continue;
            const float colour[4] = {float((i >> 16) & 255) / 255.0f, float((i >> 8) & 255) / 255.0f,
                                     float(i & 255) / 255.0f, 1.0f};
            o.SetFloatVector(colourAt, colour, 4);
            o.SetFloatVector(positionAt, mEntries[size_t(i)].position, 3);
            mesh.DrawBound();
        }
        mesh.Unbind();
    }
    SetMiscParams(o, mLighting[0]);
    o.Unuse();

    gl.Flush();
    // Errors left by earlier drawing are not the read's own.
    for (int i = 0; i < 10 && gl.GetError() != 0; ++i) {
    }
    uint8_t pixel[3] = {255, 255, 255};
    gl.ReadPixels(x, yFromBottom, 1, 1, MvGL::kRGB, MvGL::kUnsignedByte, pixel);
    const bool failed = gl.GetError() != 0;
    gl.Disable(MvGL::kScissorTest);
    gl.PolygonMode(MvGL::kFrontAndBack, GetPolygonMode());
    if (failed)
        return -1;
    const int index = pixel[0] * 65536 + pixel[1] * 256 + pixel[2];
    return index < GetPointCount() ? index : -1;
}
