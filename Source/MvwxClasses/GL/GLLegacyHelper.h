#pragma once

#include <cstdint>

#include "MvwxClasses/GL/GLHelper.h"

// The back end of the fixed-function pipeline: frame, points and scene compiled into one
// display list and replayed at every paint, fixed-function lights and material, and
// picking by index colours read back from one scissored pixel.
class MV_EXPORT GLLegacyHelper : public GLHelper {
    MV_DECLARE_CLASS(GLLegacyHelper)

public:
    static constexpr uint32_t kNoList = 1281;  // GL_INVALID_VALUE

    explicit GLLegacyHelper(MvwxGLApi& gl);

    void InitGL() override;
    void Rebuild() override;
    int PickByColour(int x, int yFromBottom) override;
    void Draw() override;
    void BuildPoints() override;
    void BuildFrame() override;
    void SetLightingMode(int mode) override;
    void SetPointMode(int mode) override;
    void ToggleFlags(uint32_t bits) override;
    void ApplyPointSize() override;
    void SphereSlicesChanged() override;
    void PointDataChanged() override;
    void AddSphere(float x, float y, float z, float radius, int slices) override;
    void AddCube(float x, float y, float z, float halfEdge) override;
    void Invalidate() override;
    void Begin(uint32_t mode) override;
    void Color(float red, float green, float blue, float alpha) override;
    void Normal(float x, float y, float z) override;
    void Vertex(float x, float y, float z) override;
    void RestartPrimitive() override;
    void End() override;

    virtual void DrawPoints();
    virtual void SetupLights();
    virtual void SetupMaterial();
    virtual void DrawSphereOutline(float x, float y, float z, float radius, int slices);
    virtual void DrawCubeOutline(float x, float y, float z, float halfEdge);
    virtual void DrawSphere(uint32_t mode, float x, float y, float z, float radius, int slices);
    virtual void DrawCube(uint32_t mode, float x, float y, float z, float halfEdge);

    uint32_t GetDisplayList() const { return mList; }
    // The sphere resolution for a cloud of count points: the setting up to 1000 points,
    // then 10, 5 and 3.
    int SlicesForCount(int count) const;
    // True when the highlight of a point of this colour (0 to 255) is black: L* above 50.
    static bool HighlightIsBlack(float red, float green, float blue);

private:
    void DrawBox();

    uint32_t mList = kNoList;
    uint32_t mStaleList = kNoList;  // forgotten by Invalidate, deleted at the next Draw
};
