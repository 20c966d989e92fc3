#pragma once

#include <cstdint>

#include "MvCore/MvObject.h"

class MvwxGLApi;

// One batch or mesh of the shader back end: positions, colours, normals and 16-bit
// indices collected in a staging area shared by the process (one batch is built at a
// time), then uploaded into a vertex array. Quads become triangle pairs, restart marks
// join strips; a batch never numbers a vertex 0xFFFF, the restart index.
class MV_EXPORT GLShaderData : public MvObject {
    MV_DECLARE_CLASS(GLShaderData)

public:
    static constexpr int kMaxVertices = 65534;
    static constexpr uint16_t kRestartIndex = 0xFFFF;
    static constexpr uint32_t kNoMode = 1280;

    explicit GLShaderData(MvwxGLApi& gl);
    // Unbinds, deletes the buffers and the vertex array that exist, flushes.
    ~GLShaderData() override;

    // Opens the batch in the staging: every cursor reset; a remembered continuation of a
    // line mode (one vertex) or a triangle mode (two) seeds it. colours false builds a
    // mesh without colour attribute.
    void Open(uint32_t mode, bool colours = true);
    void SetColor(float red, float green, float blue, float alpha);
    // False when the staging has no room for the item; the batch is left as it was.
    bool AddVertex(float x, float y, float z);
    bool AddNormal(float x, float y, float z);
    bool AddRestart();
    // Keeps the last one or two vertices (by mode) for the next Open; none for others.
    void RememberContinuation();
    // Uploads the staging and closes the batch.
    void Upload();
    // Draws the uploaded batch; a batch never closed draws nothing.
    void Draw();
    // For many draws of one mesh: Bind once (false when never uploaded), DrawBound per
    // copy, Unbind.
    bool Bind();
    void DrawBound();
    // One draw of the bound mesh per instance, placed by the per-instance attributes.
    void DrawBoundInstances(int instances);
    void Unbind();

    uint32_t GetMode() const { return mMode; }
    bool IsOpen() const { return mMode != kNoMode && !mClosed; }
    bool IsClosed() const { return mClosed; }
    uint16_t GetIndexCount() const { return mIndexCount; }
    uint32_t GetVertexArray() const { return mVertexArray; }
    // The staging's vertex count of the batch being built.
    static int StagedVertices();

    // The shared meshes: a cube strip of 14 vertices, a sphere of 2n wedge strips (4n^2
    // vertices, 2n(2n + 1) indices), a single point at the origin. Each opens, fills and
    // uploads data, which must be unused. With colours, every vertex gets the data's
    // colour as attribute 1 and the normals move to attribute 2.
    static void BuildCube(GLShaderData& data, uint32_t mode, float cx, float cy, float cz, float halfEdge,
                          bool colours = false);
    static void BuildSphere(GLShaderData& data, uint32_t mode, float cx, float cy, float cz, float radius, int slices,
                            bool colours = false);
    static void BuildPoint(GLShaderData& data);

private:
    void Append(const float* position, const float* colour);
    void DeleteObjects();

    MvwxGLApi& mGL;
    uint16_t mIndexCount = 0;
    uint32_t mPositions = 0, mNormals = 0, mColours = 0, mIndices = 0, mVertexArray = 0;
    float mColour[4] = {0, 0, 0, 1};
    uint32_t mMode = kNoMode;
    bool mClosed = false;
    bool mWithColours = true;
};
