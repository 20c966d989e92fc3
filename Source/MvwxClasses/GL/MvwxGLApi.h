#pragma once

#include <cstddef>
#include <cstdint>

#include "MvCore/MvDefs.h"

// The OpenGL entry points of the 3D view's logic, behind one narrow interface so that the
// camera, the back-end base, the scene script and the shader programs run without a
// context. The GLEW-backed implementation lives with the OpenGL pane; tests use a
// recording fake.

// The GL enumerants in use, with the values of the OpenGL headers.
namespace MvGL {
constexpr uint32_t kPoints = 0x0000;
constexpr uint32_t kLines = 0x0001;
constexpr uint32_t kLineStrip = 0x0003;
constexpr uint32_t kTriangles = 0x0004;
constexpr uint32_t kTriangleStrip = 0x0005;
constexpr uint32_t kQuads = 0x0007;
constexpr uint32_t kInvalidEnum = 0x0500;  // 1280: the back end's "no primitive"
constexpr uint32_t kFront = 0x0404;
constexpr uint32_t kBack = 0x0405;
constexpr uint32_t kFrontAndBack = 0x0408;
constexpr uint32_t kCW = 0x0900;
constexpr uint32_t kCCW = 0x0901;
constexpr uint32_t kCullFace = 0x0B44;
constexpr uint32_t kDepthTest = 0x0B71;
constexpr uint32_t kPackAlignment = 0x0D05;
constexpr uint32_t kUnsignedByte = 0x1401;
constexpr uint32_t kFloat = 0x1406;
constexpr uint32_t kDouble = 0x140A;
constexpr uint32_t kModelView = 0x1700;
constexpr uint32_t kProjection = 0x1701;
constexpr uint32_t kRGB = 0x1907;
constexpr uint32_t kLine = 0x1B01;
constexpr uint32_t kFill = 0x1B02;
constexpr uint32_t kFragmentShader = 0x8B30;
constexpr uint32_t kVertexShader = 0x8B31;
constexpr uint32_t kCompileStatus = 0x8B81;
constexpr uint32_t kLinkStatus = 0x8B82;
constexpr uint32_t kInfoLogLength = 0x8B84;
constexpr uint32_t kLineLoop = 0x0002;
constexpr uint32_t kInvalidValue = 0x0501;  // 1281: the fixed-function back end's "no list"
constexpr uint32_t kCompile = 0x1300;
constexpr uint32_t kPolygonSmoothHint = 0x0C53;
constexpr uint32_t kPerspectiveCorrectionHint = 0x0C50;
constexpr uint32_t kFastest = 0x1101;
constexpr uint32_t kSmooth = 0x1D01;
constexpr uint32_t kDither = 0x0BD0;
constexpr uint32_t kBlend = 0x0BE2;
constexpr uint32_t kScissorTest = 0x0C11;
constexpr uint32_t kLighting = 0x0B50;
constexpr uint32_t kColorMaterial = 0x0B57;
constexpr uint32_t kLight0 = 0x4000;
constexpr uint32_t kLightModelAmbient = 0x0B53;
constexpr uint32_t kAmbient = 0x1200;
constexpr uint32_t kDiffuse = 0x1201;
constexpr uint32_t kSpecular = 0x1202;
constexpr uint32_t kPosition = 0x1203;
constexpr uint32_t kShininess = 0x1601;
constexpr uint32_t kAmbientAndDiffuse = 0x1602;
constexpr uint32_t kSrcAlpha = 0x0302;
constexpr uint32_t kOneMinusSrcAlpha = 0x0303;
constexpr uint32_t kVersion = 0x1F02;
constexpr uint32_t kUnsignedShort = 0x1403;
constexpr uint32_t kArrayBuffer = 0x8892;
constexpr uint32_t kElementArrayBuffer = 0x8893;
constexpr uint32_t kStaticDraw = 0x88E4;
constexpr uint32_t kDynamicDraw = 0x88E8;
constexpr uint32_t kDepthBufferBit = 0x00000100;
constexpr uint32_t kColorBufferBit = 0x00004000;
constexpr uint32_t kLequal = 0x0203;
constexpr uint32_t kPrimitiveRestart = 0x8F9D;
constexpr uint32_t kFirstVertexConvention = 0x8E4D;
constexpr uint32_t kVertexProgramPointSize = 0x8642;
}  // namespace MvGL

// Every GL entry point of the interface, once: X(result, Name, (parameters)). The interface
// declares each pure virtual; the GLEW implementation and the tests' recorder override them
// all by expanding this list with MV_GL_OVERRIDE.
#define MV_GL_ENTRY_POINTS(X) \
    X(uint32_t, GetError, ()) \
    X(void, Viewport, (int x, int y, int width, int height)) \
    X(void, MatrixMode, (uint32_t mode)) \
    X(void, LoadMatrixd, (const double* columnMajor16)) \
    X(void, Enable, (uint32_t capability)) \
    X(void, Disable, (uint32_t capability)) \
    X(void, CullFace, (uint32_t mode)) \
    X(void, FrontFace, (uint32_t mode)) \
    X(void, Clear, (uint32_t mask)) \
    X(void, Flush, ()) \
    X(void, PixelStorei, (uint32_t name, int value)) \
    X(void, ReadPixels, (int x, int y, int width, int height, uint32_t format, uint32_t type, void* pixels)) \
    X(uint32_t, CreateShader, (uint32_t type)) \
    X(void, ShaderSource, (uint32_t shader, const char* source))  /* one string */ \
    X(void, CompileShader, (uint32_t shader)) \
    X(void, GetShaderiv, (uint32_t shader, uint32_t name, int* value)) \
    X(void, GetShaderInfoLog, (uint32_t shader, int size, int* length, char* log)) \
    X(void, DeleteShader, (uint32_t shader)) \
    X(uint32_t, CreateProgram, ()) \
    X(void, AttachShader, (uint32_t program, uint32_t shader)) \
    X(void, DetachShader, (uint32_t program, uint32_t shader)) \
    X(void, BindAttribLocation, (uint32_t program, uint32_t index, const char* name)) \
    X(void, LinkProgram, (uint32_t program)) \
    X(void, GetProgramiv, (uint32_t program, uint32_t name, int* value)) \
    X(void, GetProgramInfoLog, (uint32_t program, int size, int* length, char* log)) \
    X(bool, IsProgram, (uint32_t program)) \
    X(void, UseProgram, (uint32_t program)) \
    X(void, DeleteProgram, (uint32_t program)) \
    X(int, GetUniformLocation, (uint32_t program, const char* name)) \
    /* glUniform1i, glUniform1f and glUniform2f to glUniform4f (n values of xyzw). */ \
    X(void, Uniform1i, (int location, int value)) \
    X(void, Uniform1f, (int location, float value)) \
    X(void, UniformFloats, (int location, int n, float x, float y, float z, float w)) \
    /* glUniform{n}iv and glUniform{n}fv, n 1 to 4, and glUniformMatrix{n}fv, n 2 to 4. */ \
    X(void, UniformIntVector, (int location, int n, int count, const int* values)) \
    X(void, UniformFloatVector, (int location, int n, int count, const float* values)) \
    X(void, UniformMatrix, (int location, int n, int count, bool transpose, const float* values)) \
    /* The fixed-function pipeline: state, display lists, matrices, lights and immediate mode. */ \
    X(void, ShadeModel, (uint32_t mode)) \
    X(void, Hint, (uint32_t target, uint32_t mode)) \
    X(void, BlendFunc, (uint32_t source, uint32_t dest)) \
    X(void, ClearColor, (float red, float green, float blue, float alpha)) \
    X(void, Scissor, (int x, int y, int width, int height)) \
    X(void, PolygonMode, (uint32_t face, uint32_t mode)) \
    X(void, PointSize, (float size)) \
    X(uint32_t, GenLists, (int range)) \
    X(void, NewList, (uint32_t list, uint32_t mode)) \
    X(void, EndList, ()) \
    X(void, CallList, (uint32_t list)) \
    X(void, DeleteLists, (uint32_t list, int range)) \
    X(void, PushMatrix, ()) \
    X(void, PopMatrix, ()) \
    X(void, LoadIdentity, ()) \
    X(void, Lightfv, (uint32_t light, uint32_t name, const float* values))  /* four values */ \
    X(void, LightModelfv, (uint32_t name, const float* values))  /* four values */ \
    X(void, Materialfv, (uint32_t face, uint32_t name, const float* values))  /* four values */ \
    X(void, Materialf, (uint32_t face, uint32_t name, float value)) \
    X(void, Begin, (uint32_t mode)) \
    X(void, End, ()) \
    X(void, Color3f, (float red, float green, float blue)) \
    X(void, Color4f, (float red, float green, float blue, float alpha)) \
    X(void, Normal3f, (float x, float y, float z)) \
    X(void, TexCoord2f, (float s, float t)) \
    X(void, Vertex3f, (float x, float y, float z)) \
    /* Vertex arrays and buffers of the core profile (one name at a time). */ \
    X(uint32_t, GenVertexArray, ()) \
    X(void, BindVertexArray, (uint32_t array)) \
    X(void, DeleteVertexArray, (uint32_t array)) \
    X(uint32_t, GenBuffer, ()) \
    X(void, BindBuffer, (uint32_t target, uint32_t buffer)) \
    X(void, BufferData, (uint32_t target, size_t bytes, const void* data, uint32_t usage)) \
    X(void, DeleteBuffer, (uint32_t buffer)) \
    /* Tightly packed floats from offset 0 of the bound array buffer. */ \
    X(void, VertexAttribPointer, (uint32_t index, int size)) \
    /* The same from a byte offset of the bound array buffer. */ \
    X(void, VertexAttribPointerAt, (uint32_t index, int size, size_t offsetBytes)) \
    X(void, EnableVertexAttribArray, (uint32_t index)) \
    X(void, VertexAttribDivisor, (uint32_t index, uint32_t divisor)) \
    X(void, DrawElements, (uint32_t mode, int count))  /* 16-bit indices from offset 0 */ \
    X(void, DrawElementsInstanced, (uint32_t mode, int count, int instances))  /* the same, instances times */ \
    X(void, Finish, ()) \
    X(void, DepthFunc, (uint32_t func)) \
    X(void, PrimitiveRestartIndex, (uint32_t index)) \
    X(void, ProvokingVertex, (uint32_t mode))

#define MV_GL_PURE(result, name, parameters) virtual result name parameters = 0;
#define MV_GL_OVERRIDE(result, name, parameters) result name parameters override;

class MV_EXPORT MvwxGLApi {
public:
    virtual ~MvwxGLApi() = default;
    MV_GL_ENTRY_POINTS(MV_GL_PURE)
};

// The last GL error of the process: shared by every pane and back end, set only by
// MvwxWatchGLError, cleared by the pane when it starts constructing.
MV_EXPORT uint32_t MvwxGetLastGLError();
MV_EXPORT void MvwxSetLastGLError(uint32_t code);
// Reads glGetError and keeps a non-zero result as the last GL error; returns the code.
MV_EXPORT uint32_t MvwxWatchGLError(MvwxGLApi& gl);
