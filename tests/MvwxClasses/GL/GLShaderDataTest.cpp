/*
 * Checks how vertices are gathered, indexed and uploaded for shader drawing, by decoding the bytes
 * the recorder kept for the buffers. Vertices go into a staging area shared by the GLShaderData
 * objects: Open starts a batch, AddVertex fills it, Upload turns it into buffers. A full batch can
 * pass its last vertex on to the next one opened, so the order of these calls matters and two
 * batches cannot be filled side by side.
 */
#include "MvwxClasses/GL/GLShaderData.h"

#include <cstring>

#include <gtest/gtest.h>

#include "MvwxGLRecorder.h"

namespace {
// Needs at least one recorded buffer and an even number of bytes, two per index. Copying avoids
// reading the bytes through a pointer of another type.
std::vector<uint16_t> Indices(const MvwxGLRecorder& gl)
{
    // The index buffer is the last one made.
    const std::vector<uint8_t>& bytes = gl.bufferBytes.rbegin()->second;
    std::vector<uint16_t> out(bytes.size() / 2);
    std::memcpy(out.data(), bytes.data(), bytes.size());
    return out;
}

std::vector<float> Floats(const std::vector<uint8_t>& bytes)
{
    std::vector<float> out(bytes.size() / 4);
    std::memcpy(out.data(), bytes.data(), bytes.size());
    return out;
}
}  // namespace

TEST(GLShaderData, MeshCounts)
{
    MvwxGLRecorder gl;
    MvObjectPtr<GLShaderData> cube;
    cube.Adopt(new GLShaderData(gl));
    GLShaderData::BuildCube(*cube, MvGL::kTriangleStrip, 0, 0, 0, 0.5f);
    // One strip covers the 12 triangles of a cube with 12 + 2 = 14 indices.
    EXPECT_EQ(cube->GetIndexCount(), 14);
    EXPECT_TRUE(cube->IsClosed());
    // Positions at 0, normals next at 1: meshes carry no colours.
    EXPECT_EQ(gl.Trace().find("glVertexAttribPointer 1 4"), std::string::npos);
    EXPECT_NE(gl.Trace().find("glVertexAttribPointer 1 3"), std::string::npos);

    // With n slices there are 2n wedges of 2n vertices, plus a restart index for each wedge: n = 3
    // gives 36 vertices and 6 × 7 = 42 indices, n = 1 gives 4 and 6.
    for (int n : {1, 3, 8}) {
        SCOPED_TRACE(n);
        gl.Clear();
        gl.bufferBytes.clear();
        MvObjectPtr<GLShaderData> sphere;
        sphere.Adopt(new GLShaderData(gl));
        GLShaderData::BuildSphere(*sphere, MvGL::kTriangleStrip, 0, 0, 0, 1, n);
        EXPECT_EQ(GLShaderData::StagedVertices(), 4 * n * n);
        EXPECT_EQ(sphere->GetIndexCount(), 2 * n * (2 * n + 1));
        const std::vector<uint16_t> idx = Indices(gl);
        ASSERT_EQ(int(idx.size()), 2 * n * (2 * n + 1));
        // Each wedge strip ends with the restart index.
        for (int k = 0; k < 2 * n; ++k)
            EXPECT_EQ(idx[size_t((k + 1) * (2 * n + 1) - 1)], GLShaderData::kRestartIndex);
    }
    // Zero slices are accepted and give a mesh without indices.
    MvObjectPtr<GLShaderData> empty;
    empty.Adopt(new GLShaderData(gl));
    GLShaderData::BuildSphere(*empty, MvGL::kTriangleStrip, 0, 0, 0, 1, 0);
    EXPECT_EQ(empty->GetIndexCount(), 0);

    MvObjectPtr<GLShaderData> point;
    point.Adopt(new GLShaderData(gl));
    GLShaderData::BuildPoint(*point);
    EXPECT_EQ(point->GetIndexCount(), 1);
    EXPECT_EQ(point->GetMode(), MvGL::kPoints);
}

TEST(GLShaderData, QuadBecomesTwoTrianglesWithItsColours)
{
    MvwxGLRecorder gl;
    MvObjectPtr<GLShaderData> q;
    q.Adopt(new GLShaderData(gl));
    q->Open(MvGL::kQuads);
    const float corners[4][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    for (int i = 0; i < 4; ++i) {
        // Red carries the number of the corner, so the colour buffer later tells which corner a
        // vertex was copied from.
        q->SetColor(float(i), 0, 0, 1);
        ASSERT_TRUE(q->AddVertex(corners[i][0], corners[i][1], corners[i][2]));
    }
    q->Upload();
    EXPECT_EQ(q->GetMode(), MvGL::kTriangles);
    EXPECT_EQ(q->GetIndexCount(), 6);
    // Buffers: positions (900), colours (901), indices (902).
    const std::vector<float> p = Floats(gl.bufferBytes.at(900));
    const std::vector<float> c = Floats(gl.bufferBytes.at(901));
    ASSERT_EQ(p.size(), 18u);
    const int order[6] = {0, 1, 2, 0, 2, 3};
    for (int v = 0; v < 6; ++v) {
        EXPECT_EQ(p[size_t(v) * 3], corners[order[v]][0]) << v;
        EXPECT_EQ(p[size_t(v) * 3 + 1], corners[order[v]][1]) << v;
        EXPECT_EQ(c[size_t(v) * 4], float(order[v])) << v;
    }
    // The repeated corners are staged as vertices of their own, hence the plain count from 0 to 5
    // and no shared index.
    EXPECT_EQ(Indices(gl), (std::vector<uint16_t>{0, 1, 2, 3, 4, 5}));
    // Drawn with its vertex array; destruction deletes what was made.
    gl.Clear();
    q->Draw();
    EXPECT_EQ(gl.Named("glDrawElements").at(0).args, (std::vector<double>{MvGL::kTriangles, 6}));
    gl.Clear();
    // Dropping the last reference destroys the batch, which deletes its position, colour and index
    // buffers.
    q.Set(nullptr);
    EXPECT_EQ(gl.Count("glDeleteBuffers"), 3u);
    EXPECT_EQ(gl.Count("glDeleteVertexArrays"), 1u);
    EXPECT_EQ(gl.calls.back().name, "glFlush");
}

TEST(GLShaderData, FullStagingContinuesInTheNextBatch)
{
    MvwxGLRecorder gl;
    MvObjectPtr<GLShaderData> first, second;
    first.Adopt(new GLShaderData(gl));
    first->Open(MvGL::kLineStrip);
    int added = 0;
    // When the loop breaks, added is both the count of accepted vertices and the number of the
    // refused one, which is offered again to the second batch.
    for (; added < 70000; ++added)
        if (!first->AddVertex(float(added), 0, 0))
            break;
    // Never a vertex numbered 0xFFFF: the batch ends at 65534 vertices.
    EXPECT_EQ(added, GLShaderData::kMaxVertices);
    // Has to come before the second Open, which puts the remembered vertex at the start of its
    // strip.
    first->RememberContinuation();
    first->Upload();
    EXPECT_EQ(first->GetIndexCount(), GLShaderData::kMaxVertices);
    second.Adopt(new GLShaderData(gl));
    second->Open(MvGL::kLineStrip);
    // The strip goes on from the last vertex of the first batch.
    EXPECT_EQ(GLShaderData::StagedVertices(), 1);
    for (; added < 70000; ++added)
        ASSERT_TRUE(second->AddVertex(float(added), 0, 0));
    second->Upload();
    const std::vector<float> p = Floats(gl.bufferBytes.at(903));  // the second batch's positions
    // 70000 - 65534 = 4466 new vertices and the carried one make 4467, with three floats each.
    ASSERT_EQ(p.size(), size_t(70000 - GLShaderData::kMaxVertices + 1) * 3);
    EXPECT_EQ(p[0], float(GLShaderData::kMaxVertices - 1));
    EXPECT_EQ(p[3], float(GLShaderData::kMaxVertices));

    // Quads up to the full staging: every accepted vertex is staged, the duplicated
    // corners included; the refused one leaves the staging as it was.
    MvObjectPtr<GLShaderData> quads;
    quads.Adopt(new GLShaderData(gl));
    quads->Open(MvGL::kQuads);
    int n = 0;
    while (quads->AddVertex(0, 0, 0))
        ++n;
    // The fourth corner of a quad stages three vertices, itself and two repeated ones: 6 accepted
    // corners make 6 + 2 = 8 staged vertices. So a quad can be refused at its last corner with up
    // to two places still free.
    EXPECT_EQ(GLShaderData::StagedVertices(), n / 4 * 6 + n % 4);
    EXPECT_GT(GLShaderData::StagedVertices(), GLShaderData::kMaxVertices - 3);
    EXPECT_LE(GLShaderData::StagedVertices(), GLShaderData::kMaxVertices);
}
