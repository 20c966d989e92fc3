/*
 * Forwards the GL interface of the 3D view to the real OpenGL functions, whose addresses GLEW
 * looks up at run time. The class holds no state: a file-level flag records that the loader has
 * run, and the calls act on whichever context is current. InitLoader has to succeed before a
 * wrapper over a GLEW-loaded function is called, as those pointers are null until then.
 * HasShaderEntryPoints then tells whether the programmable part can be used. Most wrappers pass
 * their arguments straight on; the others pick a GL variant by component count or turn GL's
 * array-based calls into calls for one name.
 */
#include "MvwxClasses/GL/MvwxGlewApi.h"

#include <GL/glew.h>

namespace {
// Shared by all instances and set only after a successful glewInit, so a failed attempt is tried
// again at the next call.
bool gLoaderReady = false;
}  // namespace

bool MvwxGlewApi::InitLoader()
{
    if (gLoaderReady)
        return true;
    // Has to be set before glewInit: it makes GLEW look up entry points that the driver's
    // extension string does not announce, which is common in core contexts.
    glewExperimental = GL_TRUE;
    if (glewInit() != GLEW_OK)
        return false;
    // glewInit queries extensions in ways a core context rejects; those errors are not ours.
    for (int i = 0; i < 64 && glGetError() != GL_NO_ERROR; ++i) {
    }
    // The loop above stops at the first clean read or after 64 reads, so a driver that keeps
    // reporting an error cannot hang the start.
    gLoaderReady = true;
    return true;
}

// Tests GLEW's function pointers, which are null when not found, so one missing entry gives false,
// as does a call before InitLoader. OpenGL 1.1 functions such as glDrawElements are linked
// directly and need no test. A new wrapper over a later function that the shader back end uses
// belongs in this list too, or its call could go through a null pointer.
bool MvwxGlewApi::HasShaderEntryPoints()
{
    return glCreateShader && glShaderSource && glCompileShader && glGetShaderiv && glGetShaderInfoLog &&
           glDeleteShader && glCreateProgram && glAttachShader && glDetachShader && glBindAttribLocation &&
           glLinkProgram && glGetProgramiv && glGetProgramInfoLog && glIsProgram && glUseProgram &&
           glDeleteProgram && glGetUniformLocation && glUniform1i && glUniform1f && glUniform2f && glUniform3f &&
           glUniform4f && glUniform1iv && glUniform2iv && glUniform3iv && glUniform4iv && glUniform1fv &&
           glUniform2fv && glUniform3fv && glUniform4fv && glUniformMatrix2fv && glUniformMatrix3fv &&
           glUniformMatrix4fv && glGenVertexArrays && glBindVertexArray && glDeleteVertexArrays && glGenBuffers &&
           glBindBuffer && glBufferData && glDeleteBuffers && glVertexAttribPointer &&
           glEnableVertexAttribArray && glVertexAttribDivisor && glDrawElementsInstanced && glPrimitiveRestartIndex &&
           glProvokingVertex;
}

// Reading an error also clears it, so a second read does not return the same occurrence.
uint32_t MvwxGlewApi::GetError() { return glGetError(); }
void MvwxGlewApi::Viewport(int x, int y, int width, int height) { glViewport(x, y, width, height); }
// Matrix modes, display lists, lights and immediate mode exist only in a compatibility context; a
// core context answers them with an error.
void MvwxGlewApi::MatrixMode(uint32_t mode) { glMatrixMode(mode); }
void MvwxGlewApi::LoadMatrixd(const double* m) { glLoadMatrixd(m); }
void MvwxGlewApi::Enable(uint32_t capability) { glEnable(capability); }
void MvwxGlewApi::Disable(uint32_t capability) { glDisable(capability); }
void MvwxGlewApi::CullFace(uint32_t mode) { glCullFace(mode); }
void MvwxGlewApi::FrontFace(uint32_t mode) { glFrontFace(mode); }
void MvwxGlewApi::Clear(uint32_t mask) { glClear(mask); }
void MvwxGlewApi::Flush() { glFlush(); }
void MvwxGlewApi::PixelStorei(uint32_t name, int value) { glPixelStorei(name, value); }

// Rows arrive bottom first, each padded to the pack alignment. With GL's default of 4, a row of 5
// RGB byte pixels takes 16 bytes, not 15, so the buffer must allow for that unless PixelStorei
// sets 1.
void MvwxGlewApi::ReadPixels(int x, int y, int width, int height, uint32_t format, uint32_t type, void* pixels)
{
    glReadPixels(x, y, width, height, format, type, pixels);
}

uint32_t MvwxGlewApi::CreateShader(uint32_t type) { return glCreateShader(type); }

void MvwxGlewApi::ShaderSource(uint32_t shader, const char* source)
{
    // GL expects an array of strings, hence the address of a local pointer. The null length array
    // means the source must end in a zero byte; GL copies it before returning.
    const GLchar* text = source;
    glShaderSource(shader, 1, &text, nullptr);
}

void MvwxGlewApi::CompileShader(uint32_t shader) { glCompileShader(shader); }
void MvwxGlewApi::GetShaderiv(uint32_t shader, uint32_t name, int* value) { glGetShaderiv(shader, name, value); }

// The size counts the terminating zero while the returned length does not: a 20-character log
// needs a size of 21 and reports 20.
void MvwxGlewApi::GetShaderInfoLog(uint32_t shader, int size, int* length, char* log)
{
    glGetShaderInfoLog(shader, size, length, log);
}

void MvwxGlewApi::DeleteShader(uint32_t shader) { glDeleteShader(shader); }
uint32_t MvwxGlewApi::CreateProgram() { return glCreateProgram(); }
void MvwxGlewApi::AttachShader(uint32_t program, uint32_t shader) { glAttachShader(program, shader); }
void MvwxGlewApi::DetachShader(uint32_t program, uint32_t shader) { glDetachShader(program, shader); }

// Takes effect at the next LinkProgram; a program already linked keeps its locations.
void MvwxGlewApi::BindAttribLocation(uint32_t program, uint32_t index, const char* name)
{
    glBindAttribLocation(program, index, name);
}

void MvwxGlewApi::LinkProgram(uint32_t program) { glLinkProgram(program); }
void MvwxGlewApi::GetProgramiv(uint32_t program, uint32_t name, int* value) { glGetProgramiv(program, name, value); }

void MvwxGlewApi::GetProgramInfoLog(uint32_t program, int size, int* length, char* log)
{
    glGetProgramInfoLog(program, size, length, log);
}

bool MvwxGlewApi::IsProgram(uint32_t program) { return glIsProgram(program) == GL_TRUE; }
void MvwxGlewApi::UseProgram(uint32_t program) { glUseProgram(program); }
void MvwxGlewApi::DeleteProgram(uint32_t program) { glDeleteProgram(program); }
// Gives -1 for a name that is not an active uniform; the glUniform calls silently ignore that
// location.
int MvwxGlewApi::GetUniformLocation(uint32_t program, const char* name) { return glGetUniformLocation(program, name); }
void MvwxGlewApi::Uniform1i(int location, int value) { glUniform1i(location, value); }
void MvwxGlewApi::Uniform1f(int location, float value) { glUniform1f(location, value); }

// Components beyond n are dropped: n = 2 sends x and y only. An n outside 1 to 4 sends nothing and
// raises no GL error.
void MvwxGlewApi::UniformFloats(int location, int n, float x, float y, float z, float w)
{
    switch (n) {
    case 1: glUniform1f(location, x); break;
    case 2: glUniform2f(location, x, y); break;
    case 3: glUniform3f(location, x, y, z); break;
    case 4: glUniform4f(location, x, y, z, w); break;
    default: break;
    }
}

// The count is in vectors, not integers: n = 3 with count = 2 reads six values.
void MvwxGlewApi::UniformIntVector(int location, int n, int count, const int* values)
{
    switch (n) {
    case 1: glUniform1iv(location, count, values); break;
    case 2: glUniform2iv(location, count, values); break;
    case 3: glUniform3iv(location, count, values); break;
    case 4: glUniform4iv(location, count, values); break;
    default: break;
    }
}

void MvwxGlewApi::UniformFloatVector(int location, int n, int count, const float* values)
{
    switch (n) {
    case 1: glUniform1fv(location, count, values); break;
    case 2: glUniform2fv(location, count, values); break;
    case 3: glUniform3fv(location, count, values); break;
    case 4: glUniform4fv(location, count, values); break;
    default: break;
    }
}

// Reads n * n * count floats, so two 3x3 matrices take 18. Without transpose they are read column
// by column. There is no 1x1 form, so n = 1 does nothing.
void MvwxGlewApi::UniformMatrix(int location, int n, int count, bool transpose, const float* values)
{
    const GLboolean t = transpose ? GL_TRUE : GL_FALSE;
    switch (n) {
    case 2: glUniformMatrix2fv(location, count, t, values); break;
    case 3: glUniformMatrix3fv(location, count, t, values); break;
    case 4: glUniformMatrix4fv(location, count, t, values); break;
    default: break;
    }
}

void MvwxGlewApi::ShadeModel(uint32_t mode) { glShadeModel(mode); }
void MvwxGlewApi::Hint(uint32_t target, uint32_t mode) { glHint(target, mode); }
void MvwxGlewApi::BlendFunc(uint32_t source, uint32_t dest) { glBlendFunc(source, dest); }
void MvwxGlewApi::ClearColor(float r, float g, float b, float a) { glClearColor(r, g, b, a); }
void MvwxGlewApi::Scissor(int x, int y, int width, int height) { glScissor(x, y, width, height); }
void MvwxGlewApi::PolygonMode(uint32_t face, uint32_t mode) { glPolygonMode(face, mode); }
void MvwxGlewApi::PointSize(float size) { glPointSize(size); }
// Returns the first of a run of consecutive list names, or 0 when none could be made.
uint32_t MvwxGlewApi::GenLists(int range) { return glGenLists(range); }
void MvwxGlewApi::NewList(uint32_t list, uint32_t mode) { glNewList(list, mode); }
void MvwxGlewApi::EndList() { glEndList(); }
void MvwxGlewApi::CallList(uint32_t list) { glCallList(list); }
void MvwxGlewApi::DeleteLists(uint32_t list, int range) { glDeleteLists(list, range); }
void MvwxGlewApi::PushMatrix() { glPushMatrix(); }
void MvwxGlewApi::PopMatrix() { glPopMatrix(); }
void MvwxGlewApi::LoadIdentity() { glLoadIdentity(); }
void MvwxGlewApi::Lightfv(uint32_t light, uint32_t name, const float* values) { glLightfv(light, name, values); }
void MvwxGlewApi::LightModelfv(uint32_t name, const float* values) { glLightModelfv(name, values); }
void MvwxGlewApi::Materialfv(uint32_t face, uint32_t name, const float* values) { glMaterialfv(face, name, values); }
void MvwxGlewApi::Materialf(uint32_t face, uint32_t name, float value) { glMaterialf(face, name, value); }
void MvwxGlewApi::Begin(uint32_t mode) { glBegin(mode); }
void MvwxGlewApi::End() { glEnd(); }
void MvwxGlewApi::Color3f(float r, float g, float b) { glColor3f(r, g, b); }
void MvwxGlewApi::Color4f(float r, float g, float b, float a) { glColor4f(r, g, b, a); }
void MvwxGlewApi::Normal3f(float x, float y, float z) { glNormal3f(x, y, z); }
void MvwxGlewApi::TexCoord2f(float s, float t) { glTexCoord2f(s, t); }
void MvwxGlewApi::Vertex3f(float x, float y, float z) { glVertex3f(x, y, z); }

uint32_t MvwxGlewApi::GenVertexArray()
{
    // Starts at 0, which is never a generated name, so a call that fails to write one returns 0.
    GLuint name = 0;
    glGenVertexArrays(1, &name);
    return name;
}

void MvwxGlewApi::BindVertexArray(uint32_t array) { glBindVertexArray(array); }

// GL ignores the name 0 here, so deleting an array that was never made does nothing.
void MvwxGlewApi::DeleteVertexArray(uint32_t array)
{
    const GLuint name = array;
    glDeleteVertexArrays(1, &name);
}

uint32_t MvwxGlewApi::GenBuffer()
{
    GLuint name = 0;
    glGenBuffers(1, &name);
    return name;
}

void MvwxGlewApi::BindBuffer(uint32_t target, uint32_t buffer) { glBindBuffer(target, buffer); }

// Replaces the whole storage of the buffer bound to the target. GL copies the data, so the caller
// may free it afterwards; null data reserves the bytes with undefined content.
void MvwxGlewApi::BufferData(uint32_t target, size_t bytes, const void* data, uint32_t usage)
{
    glBufferData(target, GLsizeiptr(bytes), data, usage);
}

void MvwxGlewApi::DeleteBuffer(uint32_t buffer)
{
    const GLuint name = buffer;
    glDeleteBuffers(1, &name);
}

// The attribute remembers the array buffer bound at this moment; binding another one later does
// not redirect it.
void MvwxGlewApi::VertexAttribPointer(uint32_t index, int size)
{
    glVertexAttribPointer(index, size, GL_FLOAT, GL_FALSE, 0, nullptr);
}

void MvwxGlewApi::VertexAttribPointerAt(uint32_t index, int size, size_t offsetBytes)
{
    // GL takes the byte offset in its pointer parameter, hence the cast. Stride 0 means attributes
    // lie in separate blocks, not interleaved: after 100 three-float positions the next block
    // starts at byte 1200.
    glVertexAttribPointer(index, size, GL_FLOAT, GL_FALSE, 0, reinterpret_cast<const void*>(offsetBytes));
}

void MvwxGlewApi::EnableVertexAttribArray(uint32_t index) { glEnableVertexAttribArray(index); }
// Divisor 0 advances the attribute per vertex, 1 once per instance.
void MvwxGlewApi::VertexAttribDivisor(uint32_t index, uint32_t divisor) { glVertexAttribDivisor(index, divisor); }

// The null pointer is offset 0 in the element buffer of the bound vertex array. Indices are
// 16-bit, so one draw reaches vertices 0 to 65535; count is in indices, not primitives.
void MvwxGlewApi::DrawElements(uint32_t mode, int count) { glDrawElements(mode, count, GL_UNSIGNED_SHORT, nullptr); }

void MvwxGlewApi::DrawElementsInstanced(uint32_t mode, int count, int instances)
{
    glDrawElementsInstanced(mode, count, GL_UNSIGNED_SHORT, nullptr, instances);
}

void MvwxGlewApi::Finish() { glFinish(); }
void MvwxGlewApi::DepthFunc(uint32_t func) { glDepthFunc(func); }
// Works only while kPrimitiveRestart is enabled, and the index must fit 16 bits to match anything
// the draw calls above read.
void MvwxGlewApi::PrimitiveRestartIndex(uint32_t index) { glPrimitiveRestartIndex(index); }
void MvwxGlewApi::ProvokingVertex(uint32_t mode) { glProvokingVertex(mode); }
