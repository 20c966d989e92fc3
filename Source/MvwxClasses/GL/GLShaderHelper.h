#pragma once

#include <cstdint>
#include <vector>

#include "MvCore/MvObject.h"
#include "MvwxClasses/GL/GLHelper.h"

class GLShaderData;
class GLShaderProgram;

// The back end of core-profile contexts: the points are drawn as instances of a shared
// mesh, placed and coloured by per-point buffers; the scene script and the frame become
// uploaded batches drawn with indexed primitives and primitive restart.
class MV_EXPORT GLShaderHelper : public GLHelper {
    MV_DECLARE_CLASS(GLShaderHelper)

public:
    // Needs a current core-profile context; program build failures show only through
    // the last GL error.
    explicit GLShaderHelper(MvwxGLApi& gl);
    ~GLShaderHelper() override;

    void Rebuild() override;
    void SetScene(const MvString& script) override;
    int PickByColour(int x, int yFromBottom) override;
    void Draw() override;
    bool IsDrawnInParts() override;
    void StartParts() override;
    bool DrawNextPart(int points) override;
    int GetFirstPartPoints() override;
    void DrawCoarse() override;
    void SetHiddenPoints(const MvString& text) override;
    void BuildPoints() override;
    void BuildFrame() override;
    void SetLightingMode(int mode) override;
    void SetPointMode(int mode) override;
    void ToggleFlags(uint32_t bits) override;
    void ApplyPointSize() override;
    void PointDataChanged() override;
    void SphereSlicesChanged() override;
    void AddSphere(float x, float y, float z, float radius, int slices) override;
    void AddCube(float x, float y, float z, float halfEdge) override;
    void Invalidate() override;
    void Begin(uint32_t mode) override;
    void Color(float red, float green, float blue, float alpha) override;
    void Normal(float x, float y, float z) override;
    void Vertex(float x, float y, float z) override;
    void RestartPrimitive() override;
    void End() override;

    virtual void UpdateLightingUniform();
    virtual void RebuildPointMeshes();

    struct PointEntry {
        float position[3];
        float colour[4];
    };
    const std::vector<PointEntry>& GetPointEntries() const { return mEntries; }
    const MvArray<MvObjectPtr<GLShaderData>>& GetSceneBatches() const { return mScene; }
    const MvArray<MvObjectPtr<GLShaderData>>& GetFrameBatches() const { return mFrame; }
    GLShaderData& PointMesh() const;
    GLShaderData& HighlightMesh() const;
    GLShaderProgram& ObjectsProgram() const;
    GLShaderProgram& SceneProgram() const;
    int GetLightingSwitch() const { return mLighting[0]; }
    // Mesh vertices a frame drawn in one go may have: about a tenth of a second on a
    // software renderer. Larger frames are drawn in parts, a coarse picture first.
    static constexpr int64_t kVerticesPerPart = 250000;
    // The points drawn, hidden ones left out, as their instance buffers hold them.
    int GetInstanceCount();

private:
    struct Matrices {
        float modelView[16];
        float combined[16];
    };
    // The per-point buffers of the points that are not hidden: positions, colours and the
    // picking pass's index colours.
    void UpdateInstances();
    // Instances first to first + count of the bound objects program, drawn with the mesh;
    // colours from the buffer given.
    void DrawInstances(GLShaderData& mesh, int first, int count, uint32_t colours);
    Matrices BeginFrame();
    void DrawPoints(const Matrices& m, GLShaderData& mesh, int first, int count, bool lit);
    void EndFrame(const Matrices& m);
    // The coarse frame's shape: cubes for spheres, points for cubes still too many to draw
    // in one part.
    GLShaderData& CoarseMesh();
    void DeleteInstanceBuffers();

    GLShaderData& LastSceneBatch() const;
    // Closes the full last batch and opens the next one of the same mode, seeded with
    // the batch's last vertices when carry is set.
    GLShaderData& Continue(bool carry);
    void SetMiscParams(GLShaderProgram& program, int lightingSwitch);
    static void DrawBatches(const MvArray<MvObjectPtr<GLShaderData>>& batches);

    MvObjectPtr<GLShaderData> mPointMesh;
    MvObjectPtr<GLShaderData> mHighlightMesh;
    MvArray<MvObjectPtr<GLShaderData>> mScene;
    MvArray<MvObjectPtr<GLShaderData>> mFrame;
    std::vector<PointEntry> mEntries;
    MvObjectPtr<GLShaderData> mCoarseMesh;  // made at the first coarse frame after a mesh change
    uint32_t mInstancePositions = 0, mInstanceColours = 0, mInstancePicks = 0;
    int mInstanceCount = 0;
    bool mInstancesDirty = true;
    Matrices mPartMatrices = {};  // of the frame being drawn in parts
    int mPartNext = -1;           // its next instance; -1 when none is being drawn
    MvObjectPtr<GLShaderProgram> mObjects;
    MvObjectPtr<GLShaderProgram> mSceneProgram;
    float mColour[4] = {0, 0, 0, 0};
    float mLightPos[3] = {1, 1, 6};
    float mLightColour[3] = {1, 1, 1};
    float mObjectLight[3] = {0.3f, 0.3f, 0.4f};
    float mSceneLight[2] = {0.75f, 0.075f};
    int mLighting[3] = {1, 128, 50};
};
