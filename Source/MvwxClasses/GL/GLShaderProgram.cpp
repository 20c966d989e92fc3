/*
 * Holds the GLSL text of two programs and turns it into a linked GL program, one per object. Build
 * compiles a vertex and two fragment shaders for the kind, fixes the attribute locations and
 * links; after that a caller makes the program current with Use, asks GetUniformLocation for a
 * location and hands it to a Set method. The setters write to whichever program is current in the
 * context, so Use has to come before them. Every step that reaches GL goes through mGL and needs
 * the program's own context to be current, the destructor included.
 */
#include "MvwxClasses/GL/GLShaderProgram.h"

#include <vector>

#include "MvCore/MvLog.h"
#include "MvMath/MvVector.h"
#include "MvwxClasses/GL/MvwxGLApi.h"

MV_IMPLEMENT_CLASS(GLShaderProgram, MvObject)

namespace {
// Per-point meshes: the mesh at vertexPos moved to objectPos and, drawn once per point,
// to the point's instancePos (0 for a single mesh: the attribute's default), coloured by
// objectColor or, with colorSource 1, by the point's instanceColor; normals into eye
// space for the light.
constexpr const char* kObjectsVertex = R"(#version 330
in vec3 vertexPos;
in vec3 inNormal;
in vec3 instancePos;
in vec4 instanceColor;
uniform mat4 mMVP;
uniform mat4 mModelView;
uniform vec4 objectColor;
uniform vec3 objectPos;
uniform int colorSource;
uniform ivec3 miscParams;
uniform float inPointSize;
out vec4 theColor;
out vec3 theNormal;
out vec3 observerPos;
void main()
{
    vec3 position = vertexPos + objectPos + instancePos;
    gl_Position = mMVP * vec4(position, 1.0);
    gl_PointSize = inPointSize;
    theColor = colorSource != 0 ? instanceColor : objectColor;
    observerPos = vec3(0.0, 0.0, 1.0);
    if (miscParams[0] != 0)
        theNormal = normalize((mModelView * vec4(inNormal, 0.0)).xyz);
    else
        theNormal = vec3(0.0, 0.0, 0.0);
}
)";

// Illuminate is only declared here; its body comes from kObjectsLighting at link time. Both stages
// declare miscParams, which linking makes one uniform, so a single write switches the vertex
// shader's normals and this light together. With miscParams[0] at 0 the zero normal is never used
// for lighting.
constexpr const char* kObjectsFragment = R"(#version 330
in vec4 theColor;
in vec3 theNormal;
in vec3 observerPos;
uniform ivec3 miscParams;
out vec4 fragColor;
vec3 Illuminate(vec3 opos, vec3 pcolor, vec3 pnormal);
void main()
{
    if (miscParams[0] != 0)
        fragColor = vec4(Illuminate(observerPos, theColor.rgb, theNormal), theColor.a);
    else
        fragColor = theColor;
}
)";

// miscParams: light mode (0 lights out, 2 Phong, else Blinn-Phong), shininess, power of
// the light; lightParams: ambient, diffuse and specular strength. The light falls off
// with the squared distance.
constexpr const char* kObjectsLighting = R"(#version 330
uniform vec3 lightPos;
uniform vec3 lightColor;
uniform vec3 lightParams;
uniform ivec3 miscParams;
vec3 Illuminate(vec3 opos, vec3 pcolor, vec3 pnormal)
{
    vec3 ldir = lightPos - opos;
    vec3 vdir = normalize(vec3(0.0, 0.0, -1.0));
    vec3 hdir = normalize(ldir + vdir);
    float ldist = length(ldir);
    float sfactor = 1.0;
    ldir = normalize(ldir);
    ldist = ldist * ldist;
    if (miscParams[0] == 2)
        sfactor = pow(max(dot(reflect(-ldir, pnormal), vdir), 0.0), float(miscParams[1]) / 4.0);
    else
        sfactor = pow(max(dot(hdir, pnormal), 0.0), float(miscParams[1]));
    vec3 ambient = lightParams[0] * pcolor;
    vec3 diffuse = lightParams[1] * pcolor * max(dot(ldir, pnormal), 0.0);
    vec3 specular = lightParams[2] * lightColor * sfactor;
    return (ambient + diffuse + specular) * lightColor * float(miscParams[2]) / ldist;
}
)";

// Scene and frame batches: colour per vertex, the normal pointing away from the cube's
// centre.
constexpr const char* kSceneVertex = R"(#version 330
in vec3 inPosition;
in vec4 inColor;
uniform mat4 mMVP;
uniform float inPointSize;
out vec4 theColor;
out vec3 theNormal;
void main()
{
    gl_Position = mMVP * vec4(inPosition, 1.0);
    gl_PointSize = inPointSize;
    theColor = inColor;
    theNormal = normalize(inPosition);
}
)";

// Works like the objects fragment shader, with Interpolate supplied by kSceneLighting. That source
// declares lightParams as a vec2 where the objects program has a vec3, so the float vector set for
// it needs n 2 here and n 3 there; GL rejects a size that does not match.
constexpr const char* kSceneFragment = R"(#version 330
in vec4 theColor;
in vec3 theNormal;
uniform ivec3 miscParams;
out vec4 fragColor;
vec3 Interpolate(vec3 pcolor, vec3 pnormal);
void main()
{
    if (miscParams[0] != 0)
        fragColor = vec4(Interpolate(theColor.rgb, theNormal), theColor.a);
    else
        fragColor = theColor;
}
)";

// lightParams: ambient and diffuse strength; miscParams[2] the power of the light.
constexpr const char* kSceneLighting = R"(#version 330
uniform vec3 lightPos;
uniform vec3 lightColor;
uniform vec2 lightParams;
uniform ivec3 miscParams;
vec3 Interpolate(vec3 pcolor, vec3 pnormal)
{
    vec3 ldir = normalize(lightPos);
    float ldist = length(lightPos);
    ldist = ldist * ldist;
    vec3 ambient = lightParams[0] * pcolor;
    vec3 diffuse = lightParams[1] * pcolor * max(dot(ldir, pnormal), 0.0);
    return (ambient + diffuse) * lightColor * float(miscParams[2]) / ldist;
}
)";

// The attribute names of locations 0 and 1 by kind. Location 1 carries the normals of the
// meshes and the colours of the batches, so it is bound by name too.
struct KindSources {
    // The library holds the lighting function that the fragment source declares but does not
    // define; without it the program cannot link.
    GLShaderSource vertex, fragment, library;
    const char* attribute0;
    const char* attribute1;
};
constexpr KindSources kObjectsKind = {GLShaderSource::ObjectsVertex, GLShaderSource::ObjectsFragment,
                                      GLShaderSource::ObjectsLighting, "vertexPos", "inNormal"};
constexpr KindSources kSceneKind = {GLShaderSource::SceneVertex, GLShaderSource::SceneFragment,
                                    GLShaderSource::SceneLighting, "inPosition", "inColor"};

// Reads a log of the given length (the text is only logged).
template <typename Reader>
void LogInfo(int length, const char* what, Reader read)
{
    // GL counts the terminating zero in the length, so 0 means there is no log at all.
    if (length <= 0)
        return;
    // The extra zeroed byte keeps the text terminated even if the reader writes nothing.
    std::vector<char> log(size_t(length) + 1, '\0');
    int got = 0;
    read(length, &got, log.data());
    LogPrintf(kMvLogGeneral, "3D view: %s: %s", what, log.data());
}
}  // namespace

const char* GetGLShaderSource(GLShaderSource which)
{
    // Without a default label a compiler can warn when a new enumerator has no case.
    switch (which) {
    case GLShaderSource::ObjectsVertex: return kObjectsVertex;
    case GLShaderSource::ObjectsFragment: return kObjectsFragment;
    case GLShaderSource::ObjectsLighting: return kObjectsLighting;
    case GLShaderSource::SceneVertex: return kSceneVertex;
    case GLShaderSource::SceneFragment: return kSceneFragment;
    case GLShaderSource::SceneLighting: return kSceneLighting;
    }
    return "";
}

// The API object is held by reference and used again in the destructor, so it must outlive the
// program.
GLShaderProgram::GLShaderProgram(MvwxGLApi& gl, int kind) : mGL(gl), mKind(kind) {}

// In a destructor the virtual call runs this class's ReleaseProgram, not an override in a derived
// class.
GLShaderProgram::~GLShaderProgram() { ReleaseProgram(); }

bool GLShaderProgram::Build()
{
    // The old program goes first, so a failed compile leaves mProgram at 0 instead of the previous
    // program.
    ReleaseProgram();
    // Any kind other than kObjects is built as the scene program.
    const KindSources& k = mKind == kObjects ? kObjectsKind : kSceneKind;
    // GL accepts several shaders for one stage as long as just one of them defines main; here the
    // second fragment shader is the lighting library.
    const uint32_t types[3] = {MvGL::kVertexShader, MvGL::kFragmentShader, MvGL::kFragmentShader};
    const GLShaderSource sources[3] = {k.vertex, k.fragment, k.library};
    uint32_t shaders[3];
    bool compiled[3];
    for (int i = 0; i < 3; ++i) {
        shaders[i] = mGL.CreateShader(types[i]);
        mGL.ShaderSource(shaders[i], GetGLShaderSource(sources[i]));
    }
    // All three are compiled even when the first fails, so one Build logs the errors of each.
    for (int i = 0; i < 3; ++i)
        compiled[i] = CompileShader(shaders[i]);
    const bool all = compiled[0] && compiled[1] && compiled[2];
    if (all) {
        mProgram = mGL.CreateProgram();
        for (uint32_t shader : shaders)
            mGL.AttachShader(mProgram, shader);
        // Bound locations take effect at the next link, so these calls must stay ahead of Link.
        // The vertex buffers rely on the fixed numbers.
        mGL.BindAttribLocation(mProgram, 0, k.attribute0);
        mGL.BindAttribLocation(mProgram, 1, k.attribute1);
        // The scene vertex shader has no per-instance inputs; its locations end at 1.
        if (mKind == kObjects) {
            mGL.BindAttribLocation(mProgram, kInstancePositionAttribute, "instancePos");
            mGL.BindAttribLocation(mProgram, kInstanceColourAttribute, "instanceColor");
        }
        Link();
    }
    // Shaders that failed are deleted too: nothing else refers to them.
    for (int i = 0; i < 3; ++i) {
        // A shader still attached would only be marked for deletion. Detached, it is freed at
        // once, and the linked program keeps its own executable. When a compile failed there is no
        // program to detach from.
        if (all)
            mGL.DetachShader(mProgram, shaders[i]);
        if (shaders[i] != 0)
            mGL.DeleteShader(shaders[i]);
    }
    return all;
}

// Asks GL whether the name is a program object, which 0 is not; it says nothing about whether
// linking succeeded.
bool GLShaderProgram::IsValid() { return mGL.IsProgram(mProgram); }

void GLShaderProgram::ReleaseProgram()
{
    // Makes a second release harmless, which Build and the destructor rely on.
    if (mProgram == 0)
        return;
    // A program that is current would only be flagged for deletion and live on until replaced, so
    // the context is left with no program first.
    mGL.UseProgram(0);
    mGL.DeleteProgram(mProgram);
    mProgram = 0;
    mGL.Flush();
}

void GLShaderProgram::FetchInfoLog()
{
    if (mProgram == 0)
        return;
    int length = 0;
    mGL.GetProgramiv(mProgram, MvGL::kInfoLogLength, &length);
    LogInfo(length, "program", [this](int size, int* got, char* log) {
        mGL.GetProgramInfoLog(mProgram, size, got, log);
    });
}

// An unknown program is still passed on: with mProgram 0 the log step returns at once and
// UseProgram(0) leaves no program current.
void GLShaderProgram::Use()
{
    if (!IsValid())
        FetchInfoLog();
    mGL.UseProgram(mProgram);
}

void GLShaderProgram::Unuse() { mGL.UseProgram(0); }

// Sets one vector of n components, not n separate values. Any other n is ignored without an error;
// single values go through SetInt.
void GLShaderProgram::SetIntVector(int location, const int* values, int n)
{
    if (n >= 2 && n <= 4)
        mGL.UniformIntVector(location, n, 1, values);
}

void GLShaderProgram::SetFloatVector(int location, const float* values, int n)
{
    if (n >= 2 && n <= 4)
        mGL.UniformFloatVector(location, n, 1, values);
}

void GLShaderProgram::SetVector(int location, const MvVector& v)
{
    const int n = v.GetDim();
    if (n < 2 || n > 4)
        return;
    // Components the vector lacks are passed as 0 and not read from it: dimension 3 with 1, 2, 3
    // gives 1, 2, 3, 0, and n tells the call how many count.
    mGL.UniformFloats(location, n, float(v[0]), float(v[1]), n > 2 ? float(v[2]) : 0.0f,
                      n > 3 ? float(v[3]) : 0.0f);
}

void GLShaderProgram::SetInt(int location, int value) { mGL.Uniform1i(location, value); }

void GLShaderProgram::SetFloat(int location, float value) { mGL.Uniform1f(location, value); }

void GLShaderProgram::SetMatrix(int location, const float* values, int n)
{
    // The false means no transpose, so the values are taken column by column.
    if (n >= 2 && n <= 4)
        mGL.UniformMatrix(location, n, 1, false, values);
}

void GLShaderProgram::SetFloatArray(int location, const float* values, int n, int count)
{
    // Here n may be 1, for arrays of plain floats. The values must hold n * count floats: n 3 and
    // count 4 read 12.
    if (n >= 1 && n <= 4)
        mGL.UniformFloatVector(location, n, count, values);
}

int GLShaderProgram::GetUniformLocation(const char* name)
{
    // The map's transparent comparison finds the name without building a std::string; one is made
    // on the first lookup.
    const auto it = mUniforms.find(std::string_view(name));
    if (it != mUniforms.end())
        return it->second;
    // A name the linked program does not have gives -1. That is cached too, and GL ignores uniform
    // calls at location -1.
    const int location = mGL.GetUniformLocation(mProgram, name);
    mUniforms.emplace(name, location);
    return location;
}

// Returns GL's compile status. A failure is logged with the compiler's text before the GL error is
// looked at, and the shader stays the caller's to delete.
bool GLShaderProgram::CompileShader(uint32_t shader)
{
    mGL.CompileShader(shader);
    int status = 0;
    mGL.GetShaderiv(shader, MvGL::kCompileStatus, &status);
    if (status)
        return true;
    int length = 0;
    mGL.GetShaderiv(shader, MvGL::kInfoLogLength, &length);
    LogInfo(length, "shader", [this, shader](int size, int* got, char* log) {
        mGL.GetShaderInfoLog(shader, size, got, log);
    });
    MvwxWatchGLError(mGL);
    return false;
}

bool GLShaderProgram::Link()
{
    // Expects the shaders attached and the attribute locations bound already; locations bound
    // later would wait for another link.
    mGL.LinkProgram(mProgram);
    int status = 0;
    mGL.GetProgramiv(mProgram, MvGL::kLinkStatus, &status);
    if (status)
        return true;
    int length = 0;
    mGL.GetProgramiv(mProgram, MvGL::kInfoLogLength, &length);
    LogInfo(length, "link", [this](int size, int* got, char* log) { mGL.GetProgramInfoLog(mProgram, size, got, log); });
    MvwxWatchGLError(mGL);
    return false;
}
