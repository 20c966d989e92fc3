/*
 * Gives drawing code an OpenGL back end behind the MvwxGLApi interface, covering both
 * fixed-function and shader-based drawing. It declares no data members, so whatever one call sets
 * up for a later one lives in the current GL context. The loader must have run with a context
 * current before the programmable entry points can be used.
 */
#pragma once

#include "MvwxClasses/MvwxGLApi.h"

// The GL entry points of the current context, loaded by GLEW. Every call goes to the
// context current on the calling thread; the pane makes its context current first.
class MV_EXPORT MvwxGlewApi : public MvwxGLApi {
public:
    // Initialises GLEW once per process with a context current (experimental entry points
    // on, the errors GLEW leaves behind drained). False when the loader fails.
    static bool InitLoader();
    // True when the loader found every programmable entry point the shader back end calls.
    static bool HasShaderEntryPoints();

    // Reading an error also clears it, and more than one can be pending, so draining means calling
    // until it returns 0.
    uint32_t GetError() override;
    void Viewport(int x, int y, int width, int height) override;
    void MatrixMode(uint32_t mode) override;
    // Replaces the top matrix of the stack last chosen with MatrixMode. In column-major order a
    // translation sits in elements 12, 13 and 14.
    void LoadMatrixd(const double* columnMajor16) override;
    void Enable(uint32_t capability) override;
    void Disable(uint32_t capability) override;
    void CullFace(uint32_t mode) override;
    void FrontFace(uint32_t mode) override;
    void Clear(uint32_t mask) override;
    void Flush() override;
    void PixelStorei(uint32_t name, int value) override;
    // Row 0 is the bottom of the image. Rows are padded to the pack alignment set by PixelStorei,
    // 4 by default: 5 RGB byte pixels take 15 bytes but fill 16, and the buffer must hold that.
    void ReadPixels(int x, int y, int width, int height, uint32_t format, uint32_t type, void* pixels) override;
    uint32_t CreateShader(uint32_t type) override;
    void ShaderSource(uint32_t shader, const char* source) override;
    void CompileShader(uint32_t shader) override;
    void GetShaderiv(uint32_t shader, uint32_t name, int* value) override;
    void GetShaderInfoLog(uint32_t shader, int size, int* length, char* log) override;
    // A shader still attached to a program is only marked, and goes away once it is detached.
    void DeleteShader(uint32_t shader) override;
    uint32_t CreateProgram() override;
    void AttachShader(uint32_t program, uint32_t shader) override;
    void DetachShader(uint32_t program, uint32_t shader) override;
    // Takes effect at the next LinkProgram; a program already linked keeps its old locations.
    void BindAttribLocation(uint32_t program, uint32_t index, const char* name) override;
    void LinkProgram(uint32_t program) override;
    void GetProgramiv(uint32_t program, uint32_t name, int* value) override;
    void GetProgramInfoLog(uint32_t program, int size, int* length, char* log) override;
    bool IsProgram(uint32_t program) override;
    void UseProgram(uint32_t program) override;
    void DeleteProgram(uint32_t program) override;
    // Gives -1 for a name the linked program does not use. Setting a uniform at -1 is silently
    // ignored, and locations must be queried again after relinking.
    int GetUniformLocation(uint32_t program, const char* name) override;
    // The uniform setters act on the program in use, so UseProgram comes first. A sampler takes
    // the texture unit number, not the texture name.
    void Uniform1i(int location, int value) override;
    void Uniform1f(int location, float value) override;
    void UniformFloats(int location, int n, float x, float y, float z, float w) override;
    void UniformIntVector(int location, int n, int count, const int* values) override;
    void UniformFloatVector(int location, int n, int count, const float* values) override;
    void UniformMatrix(int location, int n, int count, bool transpose, const float* values) override;
    void ShadeModel(uint32_t mode) override;
    void Hint(uint32_t target, uint32_t mode) override;
    void BlendFunc(uint32_t source, uint32_t dest) override;
    void ClearColor(float red, float green, float blue, float alpha) override;
    void Scissor(int x, int y, int width, int height) override;
    void PolygonMode(uint32_t face, uint32_t mode) override;
    void PointSize(float size) override;
    uint32_t GenLists(int range) override;
    // Calls up to EndList are recorded into the list, and a second NewList may not start before
    // that.
    void NewList(uint32_t list, uint32_t mode) override;
    void EndList() override;
    void CallList(uint32_t list) override;
    void DeleteLists(uint32_t list, int range) override;
    // Each push needs its pop on the same matrix stack, as stack depth is limited.
    void PushMatrix() override;
    void PopMatrix() override;
    void LoadIdentity() override;
    void Lightfv(uint32_t light, uint32_t name, const float* values) override;
    void LightModelfv(uint32_t name, const float* values) override;
    void Materialfv(uint32_t face, uint32_t name, const float* values) override;
    void Materialf(uint32_t face, uint32_t name, float value) override;
    // Only vertex data calls belong between Begin and End; even GetError is invalid there.
    void Begin(uint32_t mode) override;
    void End() override;
    void Color3f(float red, float green, float blue) override;
    void Color4f(float red, float green, float blue, float alpha) override;
    void Normal3f(float x, float y, float z) override;
    void TexCoord2f(float s, float t) override;
    // Emits a vertex with the colour, normal and texture coordinate current at that moment, so
    // those must be set before it.
    void Vertex3f(float x, float y, float z) override;
    uint32_t GenVertexArray() override;
    void BindVertexArray(uint32_t array) override;
    void DeleteVertexArray(uint32_t array) override;
    uint32_t GenBuffer() override;
    void BindBuffer(uint32_t target, uint32_t buffer) override;
    void BufferData(uint32_t target, size_t bytes, const void* data, uint32_t usage) override;
    void DeleteBuffer(uint32_t buffer) override;
    void VertexAttribPointer(uint32_t index, int size) override;
    void EnableVertexAttribArray(uint32_t index) override;
    // With divisor 0 the attribute advances per vertex; with 1 it advances once per instance.
    void VertexAttribDivisor(uint32_t index, uint32_t divisor) override;
    void DrawElements(uint32_t mode, int count) override;
    void DepthFunc(uint32_t func) override;
    // Has an effect only while primitive restart is enabled.
    void PrimitiveRestartIndex(uint32_t index) override;
    void ProvokingVertex(uint32_t mode) override;
};
