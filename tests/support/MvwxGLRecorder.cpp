/*
 * Stands in for OpenGL and for a drawing back end in tests, keeping what it is told as lists that
 * can be compared. MvwxGLRecorder appends its GL calls to one list in call order; its queries
 * answer from fields such as linkSucceeds and infoLog, and from small tables of shaders, programs
 * and buffers that earlier calls filled. MvwxRecordingHelper works one level up and logs
 * primitives, colours and vertices as events. Both have a Trace that turns the log into text, one
 * entry per line, with the same number format.
 */
#include "MvwxGLRecorder.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstdio>
#include <cstring>

#include "MvwxClasses/GL/GLCamera.h"

namespace {
// %g, but in the C conventions whatever the process locale.
std::string Number(double v)
{
    // Six significant digits need at most 13 characters, as in -1.23457e-308, so 32 are enough.
    // 0.1f, widened to double, prints as 0.1 rather than with its float rounding error, and
    // 1234567 prints as 1.23457e+06, so large values that differ only past the sixth digit look
    // alike in a trace.
    char buffer[32];
    const std::to_chars_result r = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::general, 6);
    return std::string(buffer, r.ptr);
}

// Follows the GL rule for info logs: size counts the terminating NUL, while the length given back
// does not. With size 4 the text "error" becomes "err" and length 3. With no room or no buffer,
// neither log nor length is touched.
void CopyLog(const std::string& text, int size, int* length, char* log)
{
    if (size <= 0 || !log)
        return;
    const int n = std::min(int(text.size()), size - 1);
    std::memcpy(log, text.data(), size_t(n));
    log[n] = '\0';
    if (length)
        *length = n;
}
}  // namespace

// Values are widened to double so that one list type holds integers, enums and floats; a uint32_t
// or a float fits a double exactly.
void MvwxGLRecorder::Record(const char* name, std::initializer_list<double> args, const std::string& text)
{
    calls.push_back({name, std::vector<double>(args), text});
}

// Returns copies in call order, so the result stays valid when further calls are recorded.
std::vector<MvwxGLRecorder::Call> MvwxGLRecorder::Named(const std::string& name) const
{
    std::vector<Call> out;
    for (const Call& c : calls)
        if (c.name == name)
            out.push_back(c);
    return out;
}

size_t MvwxGLRecorder::Count(const std::string& name) const
{
    return size_t(std::count_if(calls.begin(), calls.end(), [&](const Call& c) { return c.name == name; }));
}

// A line is the call name, its arguments and, when there is one, the text in quotes, such as:
// glBindAttribLocation 101 0 "position". There is no line end after the last call, and an empty
// log gives an empty string.
std::string MvwxGLRecorder::Trace() const
{
    std::string out;
    for (const Call& c : calls) {
        if (!out.empty())
            out += '\n';
        out += c.name;
        for (double a : c.args)
            out += ' ' + Number(a);
        if (!c.text.empty())
            out += " \"" + c.text + '"';
    }
    return out;
}

// Hands out queued errors oldest first, one per call, then 0 for no error. The query itself is
// recorded too, so error checks show up in traces and counts.
uint32_t MvwxGLRecorder::GetError()
{
    Record("glGetError", {});
    if (pendingErrors.empty())
        return 0;
    const uint32_t code = pendingErrors.front();
    pendingErrors.pop_front();
    return code;
}

void MvwxGLRecorder::Viewport(int x, int y, int width, int height) { Record("glViewport", {double(x), double(y), double(width), double(height)}); }
void MvwxGLRecorder::MatrixMode(uint32_t mode) { Record("glMatrixMode", {double(mode)}); }

void MvwxGLRecorder::LoadMatrixd(const double* m)
{
    // Appended directly because Record takes an initializer_list, which cannot be built from a
    // pointer range. m must point to 16 values.
    calls.push_back({"glLoadMatrixd", std::vector<double>(m, m + 16), {}});
}

void MvwxGLRecorder::Enable(uint32_t capability) { Record("glEnable", {double(capability)}); }
void MvwxGLRecorder::Disable(uint32_t capability) { Record("glDisable", {double(capability)}); }
void MvwxGLRecorder::CullFace(uint32_t mode) { Record("glCullFace", {double(mode)}); }
void MvwxGLRecorder::FrontFace(uint32_t mode) { Record("glFrontFace", {double(mode)}); }
void MvwxGLRecorder::Clear(uint32_t mask) { Record("glClear", {double(mask)}); }
void MvwxGLRecorder::Flush() { Record("glFlush", {}); }
void MvwxGLRecorder::PixelStorei(uint32_t name, int value) { Record("glPixelStorei", {double(name), double(value)}); }

// Fills three bytes per pixel without row padding, whatever format and type say, so pixels must
// have room for 3 * width * height bytes. The picture is either one fixed colour or a pattern that
// shows where each pixel came from.
void MvwxGLRecorder::ReadPixels(int x, int y, int width, int height, uint32_t format, uint32_t type, void* pixels)
{
    Record("glReadPixels", {double(x), double(y), double(width), double(height), double(format), double(type)});
    uint8_t* p = static_cast<uint8_t*>(pixels);
    // The error is queued for a later GetError, and the pixels are still written. The field is not
    // reset here, so each further read queues the error again.
    if (readPixelsError)
        pendingErrors.push_back(readPixelsError);
    if (pixelSet) {
        for (int i = 0; i < width * height; ++i, p += 3)
            std::memcpy(p, pixel, 3);
        return;
    }
    // Each pixel holds its row, its column and 7: row 2, column 5 gives 2, 5, 7. A flipped or
    // shifted copy is therefore visible. Row and column wrap at 256.
    for (int r = 0; r < height; ++r)
        for (int c = 0; c < width; ++c) {
            *p++ = uint8_t(r);
            *p++ = uint8_t(c);
            *p++ = 7;
        }
}

uint32_t MvwxGLRecorder::CreateShader(uint32_t type)
{
    // The type is remembered under the new name, because GetShaderiv decides by type whether the
    // compilation failed.
    const uint32_t name = mNextName++;
    mShaderTypes[name] = type;
    Record("glCreateShader", {double(type)});
    return name;
}

void MvwxGLRecorder::ShaderSource(uint32_t shader, const char* source)
{
    // Kept by shader name rather than in the call log, so traces stay short while the full source
    // can still be looked up.
    sources[shader] = source;
    Record("glShaderSource", {double(shader)});
}

void MvwxGLRecorder::CompileShader(uint32_t shader) { Record("glCompileShader", {double(shader)}); }

void MvwxGLRecorder::GetShaderiv(uint32_t shader, uint32_t name, int* value)
{
    Record("glGetShaderiv", {double(shader), double(name)});
    // The status depends only on whether the shader's type is listed in failingShaderTypes, not on
    // a CompileShader call having come first. The log length includes the terminating NUL, so a
    // buffer of that size receives all of infoLog. For other names value is left unchanged.
    if (name == MvGL::kCompileStatus)
        *value = failingShaderTypes.count(mShaderTypes[shader]) ? 0 : 1;
    else if (name == MvGL::kInfoLogLength)
        *value = int(infoLog.size()) + 1;
}

void MvwxGLRecorder::GetShaderInfoLog(uint32_t shader, int size, int* length, char* log)
{
    Record("glGetShaderInfoLog", {double(shader), double(size)});
    CopyLog(infoLog, size, length, log);
}

void MvwxGLRecorder::DeleteShader(uint32_t shader) { Record("glDeleteShader", {double(shader)}); }

uint32_t MvwxGLRecorder::CreateProgram()
{
    // Shaders and programs draw on one counter, and the offset of 100 makes program names easy to
    // tell apart in a trace: a counter at 3 gives program 103.
    const uint32_t name = 100 + mNextName++;
    mLivePrograms.insert(name);
    Record("glCreateProgram", {});
    return name;
}

void MvwxGLRecorder::AttachShader(uint32_t program, uint32_t shader) { Record("glAttachShader", {double(program), double(shader)}); }
void MvwxGLRecorder::DetachShader(uint32_t program, uint32_t shader) { Record("glDetachShader", {double(program), double(shader)}); }

void MvwxGLRecorder::BindAttribLocation(uint32_t program, uint32_t index, const char* name)
{
    Record("glBindAttribLocation", {double(program), double(index)}, name);
}

void MvwxGLRecorder::LinkProgram(uint32_t program)
{
    Record("glLinkProgram", {double(program)});
    // Only this step makes GetProgramiv report success and lets IsProgram accept the program, so
    // clearing linkSucceeds beforehand plays a failed link.
    if (linkSucceeds)
        mLinkedPrograms.insert(program);
}

void MvwxGLRecorder::GetProgramiv(uint32_t program, uint32_t name, int* value)
{
    Record("glGetProgramiv", {double(program), double(name)});
    if (name == MvGL::kLinkStatus)
        *value = mLinkedPrograms.count(program) ? 1 : 0;
    else if (name == MvGL::kInfoLogLength)
        *value = int(infoLog.size()) + 1;
}

void MvwxGLRecorder::GetProgramInfoLog(uint32_t program, int size, int* length, char* log)
{
    Record("glGetProgramInfoLog", {double(program), double(size)});
    CopyLog(infoLog, size, length, log);
}

bool MvwxGLRecorder::IsProgram(uint32_t program)
{
    Record("glIsProgram", {double(program)});
    // Demands a program that is both linked and not yet deleted; one that was merely created gives
    // false.
    return mLivePrograms.count(program) && mLinkedPrograms.count(program);
}

void MvwxGLRecorder::UseProgram(uint32_t program) { Record("glUseProgram", {double(program)}); }

void MvwxGLRecorder::DeleteProgram(uint32_t program)
{
    // Only the live set shrinks. The link status stays readable through GetProgramiv, while
    // IsProgram turns false.
    mLivePrograms.erase(program);
    Record("glDeleteProgram", {double(program)});
}

int MvwxGLRecorder::GetUniformLocation(uint32_t program, const char* name)
{
    Record("glGetUniformLocation", {double(program)}, name);
    // Each call gives a new number, even for a name asked before, so a trace shows whether
    // locations are cached. The number is not in the record; the order of the lookups tells which
    // name it belongs to.
    return mNextLocation++;
}

void MvwxGLRecorder::Uniform1i(int location, int value) { Record("glUniform1i", {double(location), double(value)}); }
void MvwxGLRecorder::Uniform1f(int location, float value) { Record("glUniform1f", {double(location), double(value)}); }

// Covers the glUniform calls with n floats; n must be 1 to 4.
void MvwxGLRecorder::UniformFloats(int location, int n, float x, float y, float z, float w)
{
    const std::string name = "glUniform" + std::to_string(n) + "f";
    std::vector<double> args = {double(location), x, y, z, w};
    // Cuts off the components that n leaves unused: for n = 2 the location, x and y remain.
    args.resize(size_t(1 + n));
    calls.push_back({name, args, {}});
}

// values must hold n * count numbers. With n = 3 and count = 2 the record has eight arguments:
// location, count and six values. The values are copied, so the caller's array may change
// afterwards.
void MvwxGLRecorder::UniformIntVector(int location, int n, int count, const int* values)
{
    std::vector<double> args = {double(location), double(count)};
    for (int i = 0; i < n * count; ++i)
        args.push_back(values[i]);
    calls.push_back({"glUniform" + std::to_string(n) + "iv", args, {}});
}

void MvwxGLRecorder::UniformFloatVector(int location, int n, int count, const float* values)
{
    std::vector<double> args = {double(location), double(count)};
    for (int i = 0; i < n * count; ++i)
        args.push_back(values[i]);
    calls.push_back({"glUniform" + std::to_string(n) + "fv", args, {}});
}

void MvwxGLRecorder::UniformMatrix(int location, int n, int count, bool transpose, const float* values)
{
    std::vector<double> args = {double(location), double(count), transpose ? 1.0 : 0.0};
    // A matrix is n by n, so two 3 by 3 matrices add 18 values. They are recorded in memory order;
    // transpose is only noted as 1 or 0 and never applied.
    for (int i = 0; i < n * n * count; ++i)
        args.push_back(values[i]);
    calls.push_back({"glUniformMatrix" + std::to_string(n) + "fv", args, {}});
}

MvwxRecordingHelper::MvwxRecordingHelper(MvwxGLApi& gl, bool legacyCamera) : GLHelper(gl)
{
    // Either camera is built on the same gl as the helper, so a recorder passed in also sees the
    // GL calls the camera makes through it.
    if (legacyCamera)
        SetCamera(new GLLegacyCamera(gl));
    else
        SetCamera(new GLShaderCamera(gl));
}

int MvwxRecordingHelper::PickByColour(int x, int yFromBottom)
{
    // Nothing is drawn or read back: the position is kept for the test to check, and the answer is
    // the one set beforehand.
    pickByColourX = x;
    pickByColourY = yFromBottom;
    return pickByColourAnswer;
}

void MvwxRecordingHelper::AddSphere(float x, float y, float z, float radius, int slices)
{
    events.push_back({Op::Sphere, 0, {x, y, z, radius}, slices});
}

void MvwxRecordingHelper::AddCube(float x, float y, float z, float halfEdge)
{
    events.push_back({Op::Cube, 0, {x, y, z, halfEdge}, 0});
}

void MvwxRecordingHelper::Begin(uint32_t mode)
{
    events.push_back({Op::Begin, mode, {}, 0});
    // Kept up to date as well as logged, because RestartPrimitive takes its mode from the current
    // primitive.
    SetCurrentPrimitive(mode);
}

void MvwxRecordingHelper::Color(float red, float green, float blue, float alpha)
{
    events.push_back({Op::Color, 0, {red, green, blue, alpha}, 0});
}

void MvwxRecordingHelper::Normal(float x, float y, float z) { events.push_back({Op::Normal, 0, {x, y, z, 0}, 0}); }

void MvwxRecordingHelper::Vertex(float x, float y, float z) { events.push_back({Op::Vertex, 0, {x, y, z, 0}, 0}); }

// A real back end ends the strip or list and begins one of the same mode: the current
// primitive stays.
void MvwxRecordingHelper::RestartPrimitive() { events.push_back({Op::Restart, GetCurrentPrimitive(), {}, 0}); }

void MvwxRecordingHelper::End()
{
    events.push_back({Op::End, 0, {}, 0});
    SetCurrentPrimitive(kNoPrimitive);
}

// Writes an event per line, such as "Vertex 1 0 0.5". Begin and Restart are followed by their
// mode, a sphere by its slice count after centre and radius.
std::string MvwxRecordingHelper::Trace() const
{
    // Both tables are indexed by the value of Op, so their order must follow that enum. The counts
    // say how many of the four stored numbers have a meaning; for Normal and Vertex the fourth is
    // only padding.
    static const char* const kNames[] = {"Begin", "End", "Color", "Normal", "Vertex", "Restart", "Sphere", "Cube"};
    static const int kCounts[] = {0, 0, 4, 3, 3, 0, 4, 4};
    std::string out;
    for (const Event& e : events) {
        if (!out.empty())
            out += '\n';
        out += kNames[int(e.op)];
        if (e.op == Op::Begin || e.op == Op::Restart)
            out += ' ' + Number(e.mode);
        for (int i = 0; i < kCounts[int(e.op)]; ++i)
            out += ' ' + Number(e.v[i]);
        if (e.op == Op::Sphere)
            out += ' ' + Number(e.slices);
    }
    return out;
}

// Gives the exact bits of each point as 48 hex digits, colour before position, so that even a
// difference in the last bit of a float shows, which rounded decimals would hide.
std::string MvwxPointHex(const std::vector<GLPointRecord>& points)
{
    static const char kDigits[] = "0123456789ABCDEF";
    std::string out;
    for (const GLPointRecord& p : points) {
        const float values[6] = {p.red, p.green, p.blue, p.x, p.y, p.z};
        for (float v : values) {
            const uint32_t bits = std::bit_cast<uint32_t>(v);
            // The lowest byte comes first by shifting, so the text is the same on any host byte
            // order: 1.0f has the bits 3F800000 and gives 0000803F.
            for (int b = 0; b < 4; ++b) {
                const uint8_t byte = uint8_t(bits >> (8 * b));
                out += kDigits[byte >> 4];
                out += kDigits[byte & 15];
            }
        }
    }
    return out;
}

void MvwxGLRecorder::ShadeModel(uint32_t mode) { Record("glShadeModel", {double(mode)}); }
void MvwxGLRecorder::Hint(uint32_t target, uint32_t mode) { Record("glHint", {double(target), double(mode)}); }
void MvwxGLRecorder::BlendFunc(uint32_t source, uint32_t dest) { Record("glBlendFunc", {double(source), double(dest)}); }
void MvwxGLRecorder::ClearColor(float r, float g, float b, float a) { Record("glClearColor", {r, g, b, a}); }
void MvwxGLRecorder::Scissor(int x, int y, int w, int h) { Record("glScissor", {double(x), double(y), double(w), double(h)}); }
void MvwxGLRecorder::PolygonMode(uint32_t face, uint32_t mode) { Record("glPolygonMode", {double(face), double(mode)}); }
void MvwxGLRecorder::PointSize(float size) { Record("glPointSize", {size}); }

uint32_t MvwxGLRecorder::GenLists(int range)
{
    Record("glGenLists", {double(range)});
    const uint32_t list = mNextList;
    // Reserves range consecutive names, as glGenLists does: if the next one is 5 and range is 3,
    // the caller gets 5 to 7 and the following call starts at 8.
    mNextList += uint32_t(range);
    return list;
}

void MvwxGLRecorder::NewList(uint32_t list, uint32_t mode) { Record("glNewList", {double(list), double(mode)}); }
void MvwxGLRecorder::EndList() { Record("glEndList", {}); }
void MvwxGLRecorder::CallList(uint32_t list) { Record("glCallList", {double(list)}); }
void MvwxGLRecorder::DeleteLists(uint32_t list, int range) { Record("glDeleteLists", {double(list), double(range)}); }
void MvwxGLRecorder::PushMatrix() { Record("glPushMatrix", {}); }
void MvwxGLRecorder::PopMatrix() { Record("glPopMatrix", {}); }
void MvwxGLRecorder::LoadIdentity() { Record("glLoadIdentity", {}); }

void MvwxGLRecorder::Lightfv(uint32_t light, uint32_t name, const float* v)
{
    // Four floats are read whatever name is, so v must point to at least four; LightModelfv and
    // Materialfv do the same.
    Record("glLightfv", {double(light), double(name), v[0], v[1], v[2], v[3]});
}

void MvwxGLRecorder::LightModelfv(uint32_t name, const float* v) { Record("glLightModelfv", {double(name), v[0], v[1], v[2], v[3]}); }

void MvwxGLRecorder::Materialfv(uint32_t face, uint32_t name, const float* v)
{
    Record("glMaterialfv", {double(face), double(name), v[0], v[1], v[2], v[3]});
}

void MvwxGLRecorder::Materialf(uint32_t face, uint32_t name, float value) { Record("glMaterialf", {double(face), double(name), value}); }
void MvwxGLRecorder::Begin(uint32_t mode) { Record("glBegin", {double(mode)}); }
void MvwxGLRecorder::End() { Record("glEnd", {}); }
void MvwxGLRecorder::Color3f(float r, float g, float b) { Record("glColor3f", {r, g, b}); }
void MvwxGLRecorder::Color4f(float r, float g, float b, float a) { Record("glColor4f", {r, g, b, a}); }
void MvwxGLRecorder::Normal3f(float x, float y, float z) { Record("glNormal3f", {x, y, z}); }
void MvwxGLRecorder::TexCoord2f(float s, float t) { Record("glTexCoord2f", {s, t}); }
void MvwxGLRecorder::Vertex3f(float x, float y, float z) { Record("glVertex3f", {x, y, z}); }

uint32_t MvwxGLRecorder::GenVertexArray()
{
    Record("glGenVertexArrays", {1});
    return mNextArray++;
}

void MvwxGLRecorder::BindVertexArray(uint32_t array) { Record("glBindVertexArray", {double(array)}); }
void MvwxGLRecorder::DeleteVertexArray(uint32_t array) { Record("glDeleteVertexArrays", {double(array)}); }

uint32_t MvwxGLRecorder::GenBuffer()
{
    Record("glGenBuffers", {1});
    return mNextBuffer++;
}

void MvwxGLRecorder::BindBuffer(uint32_t target, uint32_t buffer)
{
    // Remembered per target, since BufferData names only the target and needs this to find the
    // buffer it fills.
    mBound[target] = buffer;
    Record("glBindBuffer", {double(target), double(buffer)});
}

void MvwxGLRecorder::BufferData(uint32_t target, size_t bytes, const void* data, uint32_t usage)
{
    Record("glBufferData", {double(target), double(bytes), double(usage)});
    const uint8_t* p = static_cast<const uint8_t*>(data);
    // Replaces the whole contents of the buffer bound to target with a copy, so the caller may
    // free data. Null data, which in GL only reserves space, gives that many zero bytes.
    // DeleteBuffer leaves the entry in place, so the bytes can be examined afterwards.
    bufferBytes[mBound[target]] = p ? std::vector<uint8_t>(p, p + bytes) : std::vector<uint8_t>(bytes);
}

void MvwxGLRecorder::DeleteBuffer(uint32_t buffer) { Record("glDeleteBuffers", {double(buffer)}); }
void MvwxGLRecorder::VertexAttribPointer(uint32_t index, int size) { Record("glVertexAttribPointer", {double(index), double(size)}); }
void MvwxGLRecorder::VertexAttribPointerAt(uint32_t index, int size, size_t offsetBytes)
{
    // Recorded under the same name as VertexAttribPointer; the third argument, the byte offset,
    // tells the two apart.
    Record("glVertexAttribPointer", {double(index), double(size), double(offsetBytes)});
}
void MvwxGLRecorder::EnableVertexAttribArray(uint32_t index) { Record("glEnableVertexAttribArray", {double(index)}); }
void MvwxGLRecorder::VertexAttribDivisor(uint32_t index, uint32_t divisor) { Record("glVertexAttribDivisor", {double(index), double(divisor)}); }

void MvwxGLRecorder::DrawElements(uint32_t mode, int count) { Record("glDrawElements", {double(mode), double(count)}); }
void MvwxGLRecorder::DrawElementsInstanced(uint32_t mode, int count, int instances)
{
    Record("glDrawElementsInstanced", {double(mode), double(count), double(instances)});
}
void MvwxGLRecorder::Finish() { Record("glFinish", {}); }
void MvwxGLRecorder::DepthFunc(uint32_t func) { Record("glDepthFunc", {double(func)}); }
void MvwxGLRecorder::PrimitiveRestartIndex(uint32_t index) { Record("glPrimitiveRestartIndex", {double(index)}); }
void MvwxGLRecorder::ProvokingVertex(uint32_t mode) { Record("glProvokingVertex", {double(mode)}); }
