#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "MvwxClasses/GLHelper.h"
#include "MvwxClasses/MvwxGLApi.h"

// A GL without a context: every call is recorded by name with its arguments, and the
// answers (errors, compile and link status, uniform locations, pixels) are set by the test.
class MvwxGLRecorder : public MvwxGLApi {
public:
    struct Call {
        std::string name;          // the GL function, "glViewport"
        std::vector<double> args;  // numbers in call order
        std::string text;          // a string argument (source, attribute or uniform name)
    };

    std::vector<Call> calls;
    std::deque<uint32_t> pendingErrors;   // GetError answers these first, then 0
    std::set<uint32_t> failingShaderTypes;  // these types fail to compile
    bool linkSucceeds = true;
    std::string infoLog = "0:1: error";   // what the info-log queries return
    std::map<uint32_t, std::string> sources;  // per shader

    // The calls of one name, in order.
    std::vector<Call> Named(const std::string& name) const;
    size_t Count(const std::string& name) const;
    // "name a b c" per call, joined with "\n".
    std::string Trace() const;
    void Clear() { calls.clear(); }

    uint32_t GetError() override;
    void Viewport(int x, int y, int width, int height) override;
    void MatrixMode(uint32_t mode) override;
    void LoadMatrixd(const double* columnMajor16) override;
    void Enable(uint32_t capability) override;
    void Disable(uint32_t capability) override;
    void CullFace(uint32_t mode) override;
    void FrontFace(uint32_t mode) override;
    void Clear(uint32_t mask) override;
    void Flush() override;
    void PixelStorei(uint32_t name, int value) override;
    // Fills row r (bottom-up), column c with bytes (r, c, 7), or with pixel when pixelSet.
    void ReadPixels(int x, int y, int width, int height, uint32_t format, uint32_t type, void* pixels) override;
    uint32_t CreateShader(uint32_t type) override;
    void ShaderSource(uint32_t shader, const char* source) override;
    void CompileShader(uint32_t shader) override;
    void GetShaderiv(uint32_t shader, uint32_t name, int* value) override;
    void GetShaderInfoLog(uint32_t shader, int size, int* length, char* log) override;
    void DeleteShader(uint32_t shader) override;
    uint32_t CreateProgram() override;
    void AttachShader(uint32_t program, uint32_t shader) override;
    void DetachShader(uint32_t program, uint32_t shader) override;
    void BindAttribLocation(uint32_t program, uint32_t index, const char* name) override;
    void LinkProgram(uint32_t program) override;
    void GetProgramiv(uint32_t program, uint32_t name, int* value) override;
    void GetProgramInfoLog(uint32_t program, int size, int* length, char* log) override;
    bool IsProgram(uint32_t program) override;
    void UseProgram(uint32_t program) override;
    void DeleteProgram(uint32_t program) override;
    int GetUniformLocation(uint32_t program, const char* name) override;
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
    uint32_t GenLists(int range) override;  // 1, 2, ...
    void NewList(uint32_t list, uint32_t mode) override;
    void EndList() override;
    void CallList(uint32_t list) override;
    void DeleteLists(uint32_t list, int range) override;
    void PushMatrix() override;
    void PopMatrix() override;
    void LoadIdentity() override;
    void Lightfv(uint32_t light, uint32_t name, const float* values) override;
    void LightModelfv(uint32_t name, const float* values) override;
    void Materialfv(uint32_t face, uint32_t name, const float* values) override;
    void Materialf(uint32_t face, uint32_t name, float value) override;
    void Begin(uint32_t mode) override;
    void End() override;
    void Color3f(float red, float green, float blue) override;
    void Color4f(float red, float green, float blue, float alpha) override;
    void Normal3f(float x, float y, float z) override;
    void TexCoord2f(float s, float t) override;
    void Vertex3f(float x, float y, float z) override;
    uint32_t GenVertexArray() override;  // 500, 501, ...
    void BindVertexArray(uint32_t array) override;
    void DeleteVertexArray(uint32_t array) override;
    uint32_t GenBuffer() override;  // 900, 901, ...
    void BindBuffer(uint32_t target, uint32_t buffer) override;
    // Records target, byte count and usage; the bytes go to bufferBytes of the buffer bound.
    void BufferData(uint32_t target, size_t bytes, const void* data, uint32_t usage) override;
    void DeleteBuffer(uint32_t buffer) override;
    void VertexAttribPointer(uint32_t index, int size) override;
    void EnableVertexAttribArray(uint32_t index) override;
    void VertexAttribDivisor(uint32_t index, uint32_t divisor) override;
    void DrawElements(uint32_t mode, int count) override;
    void DepthFunc(uint32_t func) override;
    void PrimitiveRestartIndex(uint32_t index) override;
    void ProvokingVertex(uint32_t mode) override;
    std::map<uint32_t, std::vector<uint8_t>> bufferBytes;

    // When set, ReadPixels fills every pixel with these bytes instead of the pattern.
    bool pixelSet = false;
    uint32_t readPixelsError = 0;  // when set, ReadPixels leaves this error pending
    uint8_t pixel[3] = {0, 0, 0};

private:
    uint32_t mNextList = 1;
    uint32_t mNextArray = 500;
    uint32_t mNextBuffer = 900;
    std::map<uint32_t, uint32_t> mBound;  // target -> buffer
    void Record(const char* name, std::initializer_list<double> args, const std::string& text = {});
    std::map<uint32_t, uint32_t> mShaderTypes;
    std::set<uint32_t> mLinkedPrograms;
    std::set<uint32_t> mLivePrograms;
    uint32_t mNextName = 1;
    int mNextLocation = 0;
};

// A drawing back end that records its primitives; its camera is a GLShaderCamera (or a
// GLLegacyCamera).
class MvwxRecordingHelper : public GLHelper {
public:
    enum class Op { Begin, End, Color, Normal, Vertex, Restart, Sphere, Cube };
    struct Event {
        Op op;
        uint32_t mode;  // Begin
        float v[4];     // Color: rgba; Normal, Vertex: xyz; Sphere, Cube: xyz and radius or half edge
        int slices;     // Sphere
    };

    explicit MvwxRecordingHelper(MvwxGLApi& gl, bool legacyCamera = false);

    std::vector<Event> events;
    int rebuilds = 0;
    int pointSizeApplied = 0;
    int pointDataChanged = 0;
    int sphereSlicesChanged = 0;
    int pickByColourAnswer = -1;
    int pickByColourX = 0, pickByColourY = 0;

    // One line per event ("Begin 3", "Vertex 0 0 0", "Color 1 0 0 1", ...), numbers %g.
    std::string Trace() const;
    void ClearEvents() { events.clear(); }

    void Rebuild() override { ++rebuilds; }
    int PickByColour(int x, int yFromBottom) override;
    void Draw() override {}
    void BuildPoints() override {}
    void BuildFrame() override {}
    void ApplyPointSize() override { ++pointSizeApplied; }
    void PointDataChanged() override { ++pointDataChanged; }
    void SphereSlicesChanged() override { ++sphereSlicesChanged; }
    void AddSphere(float x, float y, float z, float radius, int slices) override;
    void AddCube(float x, float y, float z, float halfEdge) override;
    void Invalidate() override {}
    void Begin(uint32_t mode) override;
    void Color(float red, float green, float blue, float alpha) override;
    void Normal(float x, float y, float z) override;
    void Vertex(float x, float y, float z) override;
    void RestartPrimitive() override;
    void End() override;
};

// Hex text of point records (red, green, blue 0 to 255; x, y, z 0 to 1).
std::string MvwxPointHex(const std::vector<GLPointRecord>& points);
