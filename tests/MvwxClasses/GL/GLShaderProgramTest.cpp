/*
 * Checks the shader program wrapper without a GL context, and checks the GLSL text it compiles.
 * The first five tests hand a GLShaderProgram to a recorder, drive it through Build, Use or a
 * setter, and compare the calls logged there, clearing the log between steps so that a trace
 * covers one step only. The recorder also plays the driver: tests tell it to fail a compile or a
 * link, or to leave an error pending. The last test leaves the wrapper out and runs the sources
 * through the external glslangValidator.
 */
#include "MvwxClasses/GL/GLShaderProgram.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include <gtest/gtest.h>

#include "MvTestSupport.h"
#include "MvwxGLRecorder.h"
#include "MvMath/MvVector.h"

namespace {
// Flattens the log into one string of call names, so a whole sequence can be compared at once
// without tying it to object names. Attribute bindings also carry location and name, because a
// wrong pair there would otherwise go unnoticed: "glBindAttribLocation 0 vertexPos;".
std::string Names(const MvwxGLRecorder& gl)
{
    std::string out;
    for (const auto& c : gl.calls) {
        out += c.name;
        if (c.name == "glBindAttribLocation")
            out += " " + std::to_string(int(c.args[1])) + " " + c.text;
        out += ";";
    }
    return out;
}

// Output and exit status of a command.
int RunCommand(const std::string& command, std::string& output)
{
    // Cleared first, so a caller never sees old text, not even when the pipe can't be opened and
    // -1 is returned.
    output.clear();
    // Error output is merged into the pipe, so that the validator's messages show up in the
    // failure text of the test.
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe)
        return -1;
    char buffer[512];
    // A line longer than 511 characters arrives in several pieces, which the appending joins
    // again. Reading to the end before pclose lets the command finish writing.
    while (fgets(buffer, sizeof buffer, pipe))
        output += buffer;
    // This is the wait status, not the plain exit code: 0 still means success, but an exit code of
    // 1 comes back as 256 on Linux. Compare it with 0 only.
    return pclose(pipe);
}
}  // namespace

TEST(GLShaderProgram, BuildCompilesBindsLinksAndDeletesShaders)
{
    struct Case {
        int kind;
        const char* attribute0;
        const char* attribute1;
        // In the order Build creates the shaders: vertex, main fragment, lighting fragment.
        GLShaderSource sources[3];
    };
    const Case cases[] = {
        {GLShaderProgram::kObjects, "vertexPos", "inNormal",
         {GLShaderSource::ObjectsVertex, GLShaderSource::ObjectsFragment, GLShaderSource::ObjectsLighting}},
        {GLShaderProgram::kScene, "inPosition", "inColor",
         {GLShaderSource::SceneVertex, GLShaderSource::SceneFragment, GLShaderSource::SceneLighting}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        // A new recorder per case starts the object names over, which is why 104 is the program's
        // name in both cases below. It is declared before the program because the program's
        // destructor still makes GL calls through it.
        MvwxGLRecorder gl;
        MvObjectPtr<GLShaderProgram> program;
        program.Adopt(new GLShaderProgram(gl, c.kind));
        // The constructor makes no GL calls; they start with Build.
        EXPECT_TRUE(gl.calls.empty());
        EXPECT_TRUE(program->Build());
        const std::string a0 = c.attribute0, a1 = c.attribute1;
        // The objects program takes the points' positions and colours per instance.
        const std::string instances = c.kind == GLShaderProgram::kObjects
            ? "glBindAttribLocation 2 instancePos;glBindAttribLocation 3 instanceColor;"
            : "";
        // The order matters to GL: attribute locations take effect only at the next link, so they
        // are bound before glLinkProgram. Shaders are detached and deleted after it, when the
        // linked program no longer needs them. All three compile results are read before a program
        // is created.
        EXPECT_EQ(Names(gl), "glCreateShader;glShaderSource;glCreateShader;glShaderSource;glCreateShader;glShaderSource;"
                             "glCompileShader;glGetShaderiv;glCompileShader;glGetShaderiv;glCompileShader;glGetShaderiv;"
                             "glCreateProgram;glAttachShader;glAttachShader;glAttachShader;"
                             "glBindAttribLocation 0 " + a0 + ";glBindAttribLocation 1 " + a1 + ";" + instances +
                             "glLinkProgram;glGetProgramiv;"
                             "glDetachShader;glDeleteShader;glDetachShader;glDeleteShader;glDetachShader;glDeleteShader;");
        const auto created = gl.Named("glCreateShader");
        EXPECT_EQ(created[0].args[0], MvGL::kVertexShader);
        EXPECT_EQ(created[1].args[0], MvGL::kFragmentShader);
        EXPECT_EQ(created[2].args[0], MvGL::kFragmentShader);
        // The recorder names shaders from 1 in creation order, so source i belongs to shader i +
        // 1.
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(gl.sources[uint32_t(i + 1)], GetGLShaderSource(c.sources[i]));
        EXPECT_TRUE(program->IsValid());
        gl.Clear();
        program.Set(nullptr);  // destruction releases the program
        // The program is taken out of use first, since GL puts off deleting a program that is
        // still current.
        EXPECT_EQ(gl.Trace(), "glUseProgram 0\nglDeleteProgram 104\nglFlush");
    }
}

TEST(GLShaderProgram, CompileFailureDeletesEveryShaderAndKeepsGLError)
{
    // The last GL error is shared beyond this test, so it is kept and put back at the end. Zeroing
    // it ensures that the 0x501 found later came from this Build. The checks are EXPECT, not
    // ASSERT, so that a failing one can't skip the restore.
    const uint32_t saved = MvwxGetLastGLError();
    MvwxSetLastGLError(0);
    MvwxGLRecorder gl;
    gl.failingShaderTypes = {MvGL::kVertexShader};
    gl.pendingErrors = {0x501};
    MvObjectPtr<GLShaderProgram> program;
    program.Adopt(new GLShaderProgram(gl, GLShaderProgram::kScene));
    EXPECT_FALSE(program->Build());
    EXPECT_EQ(gl.Count("glCreateProgram"), 0u);
    EXPECT_EQ(gl.Count("glGetShaderInfoLog"), 1u);
    // One failed shader costs all three. None is detached, because no program was created to
    // attach them to.
    EXPECT_EQ(gl.Count("glDeleteShader"), 3u);
    EXPECT_EQ(gl.Count("glDetachShader"), 0u);
    EXPECT_EQ(program->GetProgram(), 0u);
    EXPECT_EQ(MvwxGetLastGLError(), 0x501u);
    MvwxSetLastGLError(saved);
}

TEST(GLShaderProgram, LinkFailureStillUsesProgram)
{
    MvwxGLRecorder gl;
    gl.linkSucceeds = false;
    MvObjectPtr<GLShaderProgram> program;
    program.Adopt(new GLShaderProgram(gl, GLShaderProgram::kObjects));
    // Build reports the compile result only; a failed link is logged but still returns true and
    // leaves a program name behind.
    EXPECT_TRUE(program->Build());  // the shaders compiled
    EXPECT_EQ(gl.Count("glGetProgramInfoLog"), 1u);
    gl.Clear();
    program->Use();
    const uint32_t name = program->GetProgram();
    // Use reads the log again and then activates the program regardless of the failed link.
    EXPECT_EQ(gl.Trace(), "glIsProgram " + std::to_string(name) + "\nglGetProgramiv " + std::to_string(name) +
                              " 35716\nglGetProgramInfoLog " + std::to_string(name) + " 11\nglUseProgram " +
                              std::to_string(name));
    gl.Clear();
    program->Unuse();
    EXPECT_EQ(gl.Trace(), "glUseProgram 0");
}

TEST(GLShaderProgram, UniformLocationsAreCached)
{
    MvwxGLRecorder gl;
    MvObjectPtr<GLShaderProgram> program;
    program.Adopt(new GLShaderProgram(gl, GLShaderProgram::kObjects));
    program->Build();
    gl.Clear();
    const int mvp = program->GetUniformLocation("mMVP");
    const int color = program->GetUniformLocation("objectColor");
    EXPECT_EQ(program->GetUniformLocation("mMVP"), mvp);
    EXPECT_EQ(program->GetUniformLocation("objectColor"), color);
    // Four lookups of two names reach GL twice, once per name.
    EXPECT_EQ(gl.Count("glGetUniformLocation"), 2u);
}

TEST(GLShaderProgram, SettersChooseTheCallBySize)
{
    MvwxGLRecorder gl;
    MvObjectPtr<GLShaderProgram> program;
    // Build is not called here: the setters take the location from the caller and need no linked
    // program.
    program.Adopt(new GLShaderProgram(gl, GLShaderProgram::kScene));
    const int ints[4] = {1, 2, 3, 4};
    const float floats[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    struct Case {
        const char* what;
        // A plain function pointer is enough, as the lambdas capture nothing and get the program
        // and data as arguments.
        void (*apply)(GLShaderProgram&, const int*, const float*);
        const char* trace;
    };
    // An empty trace means the size was refused without any GL call. In "glUniform2iv 3 1 1 2" the
    // numbers are location 3, one vector, then the values 1 and 2. SetFloatArray takes components
    // per element before the element count, so (6, f, 2, 2) sends two vec2, four floats. A size of
    // 1 is refused by SetFloatVector but accepted by SetFloatArray.
    const Case cases[] = {
        {"ivec2", [](GLShaderProgram& p, const int* i, const float*) { p.SetIntVector(3, i, 2); }, "glUniform2iv 3 1 1 2"},
        {"ivec4", [](GLShaderProgram& p, const int* i, const float*) { p.SetIntVector(3, i, 4); }, "glUniform4iv 3 1 1 2 3 4"},
        {"ivec5", [](GLShaderProgram& p, const int* i, const float*) { p.SetIntVector(3, i, 5); }, ""},
        {"vec3", [](GLShaderProgram& p, const int*, const float* f) { p.SetFloatVector(2, f, 3); }, "glUniform3fv 2 1 1 2 3"},
        {"vec1 refused", [](GLShaderProgram& p, const int*, const float* f) { p.SetFloatVector(2, f, 1); }, ""},
        {"MvVector 2", [](GLShaderProgram& p, const int*, const float*) { p.SetVector(1, MvVector(2, 0, 0.5, 1.5)); },
         "glUniform2f 1 0.5 1.5"},
        {"MvVector 4", [](GLShaderProgram& p, const int*, const float*) { p.SetVector(1, MvVector(4, 0, 1, 2, 3, 4)); },
         "glUniform4f 1 1 2 3 4"},
        {"MvVector 5", [](GLShaderProgram& p, const int*, const float*) { p.SetVector(1, MvVector(5, 0, 1, 2, 3, 4)); }, ""},
        {"MvVector 1", [](GLShaderProgram& p, const int*, const float*) { p.SetVector(1, MvVector(1, 0, 1.0)); }, ""},
        {"int", [](GLShaderProgram& p, const int*, const float*) { p.SetInt(4, -2); }, "glUniform1i 4 -2"},
        {"float", [](GLShaderProgram& p, const int*, const float*) { p.SetFloat(4, 0.25f); }, "glUniform1f 4 0.25"},
        {"mat2", [](GLShaderProgram& p, const int*, const float* f) { p.SetMatrix(5, f, 2); }, "glUniformMatrix2fv 5 1 0 1 2 3 4"},
        {"mat5 refused", [](GLShaderProgram& p, const int*, const float* f) { p.SetMatrix(5, f, 5); }, ""},
        {"float array", [](GLShaderProgram& p, const int*, const float* f) { p.SetFloatArray(6, f, 1, 3); }, "glUniform1fv 6 3 1 2 3"},
        {"vec2 array", [](GLShaderProgram& p, const int*, const float* f) { p.SetFloatArray(6, f, 2, 2); }, "glUniform2fv 6 2 1 2 3 4"},
        {"array of 0-vectors refused", [](GLShaderProgram& p, const int*, const float* f) { p.SetFloatArray(6, f, 0, 2); }, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gl.Clear();
        c.apply(*program, ints, floats);
        EXPECT_EQ(gl.Trace(), c.trace);
    }
    gl.Clear();
    program->SetMatrix(0, floats, 4);
    // Asserted, because the lines below index the first call.
    ASSERT_EQ(gl.calls.size(), 1u);
    EXPECT_EQ(gl.calls[0].name, "glUniformMatrix4fv");
    // Location, count and transpose flag, followed by the 16 matrix elements.
    EXPECT_EQ(gl.calls[0].args.size(), 3u + 16);
    EXPECT_EQ(gl.calls[0].args[2], 0.0);  // not transposed: the array is column-major
}

TEST(GLShaderProgram, SourcesAreValidGlsl330WithTheLookedUpNames)
{
    const std::string validator = MV_GLSLANG_VALIDATOR;
    // CMake leaves a value ending in NOTFOUND when it can't find a program. Stopping here avoids
    // running a meaningless command for both programs.
    ASSERT_FALSE(validator.empty() || validator.find("NOTFOUND") != std::string::npos)
        << "glslangValidator (glslang-tools) is needed";
    MvTempDir dir;
    struct Program {
        GLShaderSource vertex, fragment, library;
        const char* prefix;
        std::vector<std::string> names;  // inputs and uniforms the back end binds or looks up
    };
    const Program programs[] = {
        {GLShaderSource::ObjectsVertex, GLShaderSource::ObjectsFragment, GLShaderSource::ObjectsLighting, "objects",
         {"vertexPos", "inNormal", "mMVP", "mModelView", "objectColor", "objectPos", "miscParams", "inPointSize",
          "lightPos", "lightColor", "lightParams"}},
        {GLShaderSource::SceneVertex, GLShaderSource::SceneFragment, GLShaderSource::SceneLighting, "scene",
         {"inPosition", "inColor", "mMVP", "inPointSize", "miscParams", "lightPos", "lightColor", "lightParams"}},
    };
    for (const Program& p : programs) {
        SCOPED_TRACE(p.prefix);
        const GLShaderSource sources[3] = {p.vertex, p.fragment, p.library};
        // The validator takes the shader stage from the last extension; the part before it keeps
        // the two fragment files apart.
        const char* suffixes[3] = {".vert", "-main.frag", "-light.frag"};
        std::string files;
        for (int i = 0; i < 3; ++i) {
            const char* text = GetGLShaderSource(sources[i]);
            // The first 12 characters are exactly "#version 330"; GLSL allows only white space and
            // comments ahead of that directive.
            EXPECT_EQ(std::string(text).substr(0, 12), "#version 330");
            const std::string path = dir.File(std::string(p.prefix) + suffixes[i]);
            MvWriteWholeFile(path, text);
            files += " " + path;
        }
        // Compiled and linked as one program (two fragment units), with its reflection.
        std::string output;
        const int status = RunCommand(validator + " -l -q" + files, output);
        EXPECT_EQ(status, 0) << output;
        // Each name as an entry of the uniform or input reflection ("name: offset ...").
        for (const std::string& name : p.names)
            EXPECT_NE(output.find("\n" + name + ": "), std::string::npos) << name << " missing in\n" << output;
    }
}
