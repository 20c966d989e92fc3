/*
 * Collects vertices in a process-wide staging area and turns them into a vertex array that can be
 * drawn many times. Open resets the staging, AddVertex, AddNormal and AddRestart fill it, and
 * Upload copies it into GL buffers and closes the batch; drawing then needs just the GL names and
 * the index count. As the staging is shared, opening one batch wipes whatever another open batch
 * has collected. When an add reports a full staging, the caller runs RememberContinuation and
 * Upload, then Open on a fresh object, which the kept vertices seed.
 */
#include "MvwxClasses/GL/GLShaderData.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "MvwxClasses/GL/MvwxGLApi.h"

MV_IMPLEMENT_CLASS(GLShaderData, MvObject)

namespace {
constexpr float kPi = 3.14159265358979f;

// The staging of the batch being built, shared by every batch of the process (the user-
// interface thread only).
struct Staging {
    // Sized once for a full batch, about 2.75 MB for the four arrays together, and not grown
    // later, so the capacity tests in the Add methods keep the writes in bounds.
    std::vector<float> positions = std::vector<float>(size_t(GLShaderData::kMaxVertices) * 3);
    std::vector<float> colours = std::vector<float>(size_t(GLShaderData::kMaxVertices) * 4);
    std::vector<float> normals = std::vector<float>(size_t(GLShaderData::kMaxVertices) * 3);
    std::vector<uint16_t> indices = std::vector<uint16_t>(65536);
    int vertices = 0, normalCount = 0, indexCount = 0;
    int quadCorner = 0;  // vertices of the current quad so far
    // The last one or two vertices of a batch that overflowed.
    int carried = 0;
    float carriedPositions[2][3] = {};
    float carriedColours[2][4] = {};
};

Staging& Stage()
{
    static Staging staging;
    return staging;
}

bool IsLineMode(uint32_t mode) { return mode == MvGL::kLines || mode == MvGL::kLineStrip; }
bool IsTriangleMode(uint32_t mode) { return mode == MvGL::kTriangles || mode == MvGL::kTriangleStrip; }
}  // namespace

GLShaderData::GLShaderData(MvwxGLApi& gl) : mGL(gl) {}

GLShaderData::~GLShaderData()
{
    DeleteObjects();
    mGL.Flush();
}

void GLShaderData::DeleteObjects()
{
    // The vertex array records the element buffer binding, so it is unbound first; otherwise the
    // next line would take the index buffer away from an array that is still bound.
    mGL.BindVertexArray(0);
    mGL.BindBuffer(MvGL::kElementArrayBuffer, 0);
    for (uint32_t* b : {&mPositions, &mNormals, &mColours, &mIndices})
        if (*b) {
            mGL.DeleteBuffer(*b);
            *b = 0;
        }
    if (mVertexArray) {
        mGL.DeleteVertexArray(mVertexArray);
        mVertexArray = 0;
    }
}

int GLShaderData::StagedVertices() { return Stage().vertices; }

void GLShaderData::Open(uint32_t mode, bool colours)
{
    Staging& s = Stage();
    mMode = mode;
    mClosed = false;
    mWithColours = colours;
    mIndexCount = 0;
    s.vertices = s.normalCount = s.indexCount = s.quadCorner = 0;
    // A line mode takes one carried vertex and a triangle mode two; with two carried and a seed of
    // one, the loop starts at 1 and takes just the last vertex.
    const int seed = IsLineMode(mode) ? 1 : IsTriangleMode(mode) ? 2 : 0;
    if (s.carried > 0 && seed > 0) {
        // A strip goes on where the previous batch stopped.
        for (int i = s.carried > seed ? s.carried - seed : 0; i < s.carried; ++i)
            Append(s.carriedPositions[i], s.carriedColours[i]);
    }
    // Cleared even when the mode took no seed, so vertices kept for one batch cannot turn up in a
    // later one.
    s.carried = 0;
}

void GLShaderData::SetColor(float red, float green, float blue, float alpha)
{
    // Open leaves this colour alone, so it can be set before a mesh builder runs; each vertex
    // copies the colour in force when it is added.
    mColour[0] = red, mColour[1] = green, mColour[2] = blue, mColour[3] = alpha;
}

void GLShaderData::Append(const float* position, const float* colour)
{
    Staging& s = Stage();
    std::memcpy(&s.positions[size_t(s.vertices) * 3], position, 3 * sizeof(float));
    std::memcpy(&s.colours[size_t(s.vertices) * 4], colour, 4 * sizeof(float));
    s.indices[size_t(s.indexCount++)] = uint16_t(s.vertices);
    ++s.vertices;
    // Until Upload stores the true index count, this holds the number of vertices, without the
    // restart marks.
    mIndexCount = uint16_t(s.vertices);
}

// Returns true for a batch that is not open and drops the vertex, so false has one meaning: the
// batch is full and must be continued.
bool GLShaderData::AddVertex(float x, float y, float z)
{
    if (!IsOpen())
        return true;
    Staging& s = Stage();
    const bool completesQuad = mMode == MvGL::kQuads && s.quadCorner == 3;
    // The fourth corner adds copies of A and C before itself. The first quad fills vertices 0 to
    // 2, then 3 (A), 4 (C) and 5 (D), so a whole quad costs six vertices. Room for the last three
    // is tested together, before the first of them is written.
    const int needed = completesQuad ? 3 : 1;
    // Vertex numbers stay below the restart index 0xFFFF.
    if (s.vertices + needed > kMaxVertices || s.indexCount + needed > kMaxVertices)
        return false;
    if (completesQuad) {
        // (A, B, C, D) becomes (A, B, C) and (A, C, D).
        const int a = s.vertices - 3, c = s.vertices - 1;
        float pa[3], ca[4], pc[3], cc[4];
        std::memcpy(pa, &s.positions[size_t(a) * 3], sizeof pa);
        std::memcpy(ca, &s.colours[size_t(a) * 4], sizeof ca);
        std::memcpy(pc, &s.positions[size_t(c) * 3], sizeof pc);
        std::memcpy(cc, &s.colours[size_t(c) * 4], sizeof cc);
        Append(pa, ca);
        Append(pc, cc);
    }
    const float p[3] = {x, y, z};
    Append(p, mColour);
    if (mMode == MvGL::kQuads)
        s.quadCorner = (s.quadCorner + 1) % 4;
    return true;
}

bool GLShaderData::AddNormal(float x, float y, float z)
{
    if (!IsOpen())
        return true;
    Staging& s = Stage();
    if (s.normalCount >= kMaxVertices)
        return false;
    float* n = &s.normals[size_t(s.normalCount++) * 3];
    n[0] = x, n[1] = y, n[2] = z;
    return true;
}

bool GLShaderData::AddRestart()
{
    if (!IsOpen())
        return true;
    Staging& s = Stage();
    if (s.indexCount >= kMaxVertices)
        return false;
    // The mark takes an index slot but no vertex number. After vertices 0 to 3 and a mark the
    // indices read 0, 1, 2, 3, 0xFFFF, and the next vertex is 4.
    s.indices[size_t(s.indexCount++)] = kRestartIndex;
    s.quadCorner = 0;
    return true;
}

void GLShaderData::RememberContinuation()
{
    Staging& s = Stage();
    // Must run before Upload, which changes a quad batch's mode to triangles and would make this
    // keep two vertices instead of none.
    const int keep = IsLineMode(mMode) ? 1 : IsTriangleMode(mMode) ? 2 : 0;
    const int n = keep < s.vertices ? keep : s.vertices;
    s.carried = n;
    for (int i = 0; i < n; ++i) {
        const int v = s.vertices - n + i;
        std::memcpy(s.carriedPositions[i], &s.positions[size_t(v) * 3], 3 * sizeof(float));
        std::memcpy(s.carriedColours[i], &s.colours[size_t(v) * 4], 4 * sizeof(float));
    }
}

void GLShaderData::Upload()
{
    if (mClosed || mMode == kNoMode)
        return;
    Staging& s = Stage();
    DeleteObjects();
    if (mMode == MvGL::kQuads)
        mMode = MvGL::kTriangles;
    mVertexArray = mGL.GenVertexArray();
    mGL.BindVertexArray(mVertexArray);
    mPositions = mGL.GenBuffer();
    mGL.BindBuffer(MvGL::kArrayBuffer, mPositions);
    mGL.BufferData(MvGL::kArrayBuffer, size_t(s.vertices) * 3 * sizeof(float), s.positions.data(), MvGL::kStaticDraw);
    mGL.VertexAttribPointer(0, 3);
    mGL.EnableVertexAttribArray(0);
    uint32_t next = 1;
    const int colours = mWithColours ? s.vertices : 0;
    if (colours > 0) {
        mColours = mGL.GenBuffer();
        mGL.BindBuffer(MvGL::kArrayBuffer, mColours);
        mGL.BufferData(MvGL::kArrayBuffer, size_t(colours) * 4 * sizeof(float), s.colours.data(), MvGL::kDynamicDraw);
        mGL.VertexAttribPointer(1, 4);
        mGL.EnableVertexAttribArray(1);
        if (colours == 1)
            mGL.VertexAttribDivisor(1, 1);  // one colour for every vertex
        next = 2;
    }
    if (s.normalCount > 0) {
        // Vertices carried over from a full batch have no normals of their own: zeros,
        // so the attribute never reads past its buffer.
        for (; s.normalCount < s.vertices; ++s.normalCount)
            std::memset(&s.normals[size_t(s.normalCount) * 3], 0, 3 * sizeof(float));
        mNormals = mGL.GenBuffer();
        mGL.BindBuffer(MvGL::kArrayBuffer, mNormals);
        mGL.BufferData(MvGL::kArrayBuffer, size_t(s.normalCount) * 3 * sizeof(float), s.normals.data(), MvGL::kStaticDraw);
        mGL.VertexAttribPointer(next, 3);
        mGL.EnableVertexAttribArray(next);
    }
    mIndices = mGL.GenBuffer();
    mGL.BindBuffer(MvGL::kElementArrayBuffer, mIndices);
    mGL.BufferData(MvGL::kElementArrayBuffer, size_t(s.indexCount) * sizeof(uint16_t), s.indices.data(), MvGL::kStaticDraw);
    // The array is unbound before the element buffer, since unbinding that buffer first would
    // strip the indices from the array just built.
    mGL.BindVertexArray(0);
    mGL.BindBuffer(MvGL::kArrayBuffer, 0);
    mGL.BindBuffer(MvGL::kElementArrayBuffer, 0);
    mIndexCount = uint16_t(s.indexCount);
    mClosed = true;
}

void GLShaderData::Draw()
{
    if (!mVertexArray)
        return;
    mGL.BindVertexArray(mVertexArray);
    mGL.DrawElements(mMode, mIndexCount);
    mGL.BindVertexArray(0);
}

bool GLShaderData::Bind()
{
    if (!mVertexArray)
        return false;
    mGL.BindVertexArray(mVertexArray);
    return true;
}

void GLShaderData::DrawBound() { mGL.DrawElements(mMode, mIndexCount); }

void GLShaderData::DrawBoundInstances(int instances) { mGL.DrawElementsInstanced(mMode, mIndexCount, instances); }

void GLShaderData::Unbind() { mGL.BindVertexArray(0); }

void GLShaderData::BuildCube(GLShaderData& data, uint32_t mode, float cx, float cy, float cz, float e, bool colours)
{
    // Fourteen strip vertices give twelve triangles, two for each of the six faces; the first four
    // rows cover the z = 1 face.
    static const float kRows[14][3] = {{1, 1, 1},   {-1, 1, 1},  {1, -1, 1},  {-1, -1, 1}, {-1, -1, -1},
                                       {-1, 1, 1},  {-1, 1, -1}, {1, 1, 1},   {1, 1, -1},  {1, -1, 1},
                                       {1, -1, -1}, {-1, -1, -1}, {1, 1, -1}, {-1, 1, -1}};
    data.Open(mode, colours);
    for (const auto& r : kRows) {
        data.AddVertex(cx + e * r[0], cy + e * r[1], cz + e * r[2]);
        data.AddNormal(e * r[0], e * r[1], e * r[2]);
    }
    data.Upload();
}

void GLShaderData::BuildSphere(GLShaderData& data, uint32_t mode, float cx, float cy, float cz, float r, int n,
                               bool colours)
{
    data.Open(mode, colours);
    // A wedge has 2n vertices and one restart mark, so n = 10 gives 20 wedges, 400 vertices and
    // 420 indices. The results of the adds are not checked, so the mesh must fit one batch: n =
    // 127 needs 64770 indices and fits, n = 128 would need 65792. With n of zero or less an empty
    // batch is uploaded.
    if (n > 0) {
        const float h = kPi / float(n);
        for (int k = 0; k < 2 * n; ++k) {
            data.AddVertex(cx, cy, cz + r);
            data.AddNormal(0, 0, r);
            for (int e = 1; e < n; ++e) {
                const float se = std::sin(float(e) * h), ce = std::cos(float(e) * h);
                for (int side = 0; side < 2; ++side) {
                    const float l = float(k + side) * h;
                    const float nx = r * se * std::cos(l), ny = r * se * std::sin(l), nz = r * ce;
                    data.AddVertex(cx + nx, cy + ny, cz + nz);
                    data.AddNormal(nx, ny, nz);
                }
            }
            data.AddVertex(cx, cy, cz - r);
            data.AddNormal(0, 0, -1);
            data.AddRestart();
        }
    }
    data.Upload();
}

void GLShaderData::BuildPoint(GLShaderData& data)
{
    data.Open(MvGL::kPoints, false);
    data.AddVertex(0, 0, 0);
    data.Upload();
}
