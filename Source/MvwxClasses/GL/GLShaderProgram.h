#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "MvCore/MvObject.h"

class MvVector;
class MvwxGLApi;

// The six GLSL 330 sources of the shader back end.
enum class GLShaderSource {
    ObjectsVertex,
    ObjectsFragment,
    ObjectsLighting,  // Illuminate, linked as a second fragment shader
    SceneVertex,
    SceneFragment,
    SceneLighting,    // Interpolate, linked as a second fragment shader
};
MV_EXPORT const char* GetGLShaderSource(GLShaderSource which);

// One linked program of the shader back end: kind 1 draws the per-point meshes with a
// Phong or Blinn-Phong light, kind 2 the scene and frame batches with an ambient and
// diffuse light. Uniform locations are cached by name for the program's life.
class MV_EXPORT GLShaderProgram : public MvObject {
    MV_DECLARE_CLASS(GLShaderProgram)

public:
    static constexpr int kObjects = 1;
    static constexpr int kScene = 2;
    // The objects program's per-point attributes, after the mesh's positions and normals.
    static constexpr uint32_t kInstancePositionAttribute = 2;
    static constexpr uint32_t kInstanceColourAttribute = 3;

    // No GL work until Build.
    GLShaderProgram(MvwxGLApi& gl, int kind);
    ~GLShaderProgram() override;

    // Compiles the kind's three shaders and, when all compiled, links them; true when
    // they compiled. Compile and link failures go to the last GL error only.
    virtual bool Build();
    virtual bool IsValid();
    virtual void ReleaseProgram();
    virtual void FetchInfoLog();
    virtual void Use();
    virtual void Unuse();
    virtual void SetIntVector(int location, const int* values, int n);
    virtual void SetFloatVector(int location, const float* values, int n);
    virtual void SetVector(int location, const MvVector& v);
    virtual void SetInt(int location, int value);
    virtual void SetFloat(int location, float value);
    // A column-major n x n matrix, n 2 to 4.
    virtual void SetMatrix(int location, const float* values, int n);
    virtual void SetFloatArray(int location, const float* values, int n, int count);
    virtual int GetUniformLocation(const char* name);
    virtual bool CompileShader(uint32_t shader);
    virtual bool Link();

    uint32_t GetProgram() const { return mProgram; }
    int GetKind() const { return mKind; }

private:
    MvwxGLApi& mGL;
    uint32_t mProgram = 0;
    int mKind;
    std::map<std::string, int, std::less<>> mUniforms;
};
