#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "MvwxClasses/GL/GLHelper.h"
#include "MvwxClasses/GL/MvwxGLApi.h"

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

    // Every entry point records its call. ReadPixels fills row r (bottom-up), column c with
    // bytes (r, c, 7), or with pixel when pixelSet; GenLists answers 1, 2, ...,
    // GenVertexArray 500, 501, ..., GenBuffer 900, 901, ...; BufferData records target, byte
    // count and usage, and the bytes go to bufferBytes of the buffer bound.
    MV_GL_ENTRY_POINTS(MV_GL_OVERRIDE)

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
