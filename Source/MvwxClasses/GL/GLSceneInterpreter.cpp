/*
 * Runs a text script as drawing calls on a GLHelper. RunScript takes one token at a time and hands
 * it to RunCommand, which reads the arguments it needs from the same position and passes words it
 * does not know to RunGLWord. An included file goes back through RunScript with its own Script, so
 * its range, colour and position do not reach the including text. The back end and the list of
 * running files are shared by all levels.
 */
#include "MvwxClasses/GL/GLSceneInterpreter.h"

#include <algorithm>
#include <cstring>
#include <exception>

#include "MvCore/MvError.h"
#include "MvSystem/MvFileSystem.h"
#include "MvwxClasses/GL/GLCamera.h"
#include "MvwxClasses/GL/GLHelper.h"
#include "MvwxClasses/GL/MvwxGLApi.h"

namespace {
// Shapes of "sp" get this many slices whatever the sphere setting of the point cloud.
constexpr int kSceneSphereSlices = 10;
// Colour components of the short commands are 0 to 255.
constexpr float kByteScale = 255.0f;
// "ps" is in units of the scene's default point size, 5.
constexpr float kScenePointSizeUnit = 5.0f;
// Tokens up to this length parse from a copy on the stack, without an allocation.
constexpr size_t kMaxStackToken = 63;

bool IsSeparator(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The next token from pos; ender is the byte that ended it (0 at the end of the text).
bool NextToken(const char* text, size_t length, size_t& pos, std::string_view& token, char& ender)
{
    while (pos < length && IsSeparator(text[pos]))
        ++pos;
    if (pos >= length)
        return false;
    const size_t start = pos;
    while (pos < length && !IsSeparator(text[pos]))
        ++pos;
    token = std::string_view(text + start, pos - start);
    ender = pos < length ? text[pos] : '\0';
    return true;
}

// MvString::ToDouble on a token: C conventions, the first comma as the decimal point.
double TokenToDouble(std::string_view token)
{
    // The token is copied because parsing needs a terminator and the comma is replaced; the 64
    // bytes hold 63 characters and the final zero. "2,5" becomes "2.5".
    if (token.size() > kMaxStackToken)
        return MvString(token.data(), int(token.size())).ToDouble();
    char buffer[kMaxStackToken + 1];
    std::memcpy(buffer, token.data(), token.size());
    buffer[token.size()] = '\0';
    if (char* comma = static_cast<char*>(std::memchr(buffer, ',', token.size())))
        *comma = '.';
    return ParseDouble(buffer);
}

// Takes the next token whatever it is: in "c 255 0 p" the "p" is used up as the blue value 0 and
// no longer acts as a command.
float ReadNumber(const char* text, size_t length, size_t& pos)
{
    std::string_view token;
    char ender;
    if (!NextToken(text, length, pos, token, ender))
        return 0.0f;
    return float(TokenToDouble(token));
}

void ReadNumbers(const char* text, size_t length, size_t& pos, float* out, int n)
{
    for (int i = 0; i < n; ++i)
        out[i] = ReadNumber(text, length, pos);
}

// Gives an empty view at the end of the text, which matches no table entry and no path.
std::string_view ReadWord(const char* text, size_t length, size_t& pos)
{
    std::string_view token;
    char ender;
    if (!NextToken(text, length, pos, token, ender))
        return {};
    return token;
}

struct GLWord {
    std::string_view word;
    uint32_t value;
};
constexpr GLWord kBeginWords[] = {
    {"glBeginLines", MvGL::kLines},         {"glBeginLineStrip", MvGL::kLineStrip},
    {"glBeginPoints", MvGL::kPoints},       {"glBeginTriangles", MvGL::kTriangles},
    {"glBeginTriangleStrip", MvGL::kTriangleStrip}, {"glBeginQuads", MvGL::kQuads},
};
constexpr GLWord kFrontFaceWords[] = {{"CCW", MvGL::kCCW}, {"CW", MvGL::kCW}};
constexpr GLWord kCullFaceWords[] = {
    {"FRONT", MvGL::kFront}, {"BACK", MvGL::kBack}, {"FRONT_AND_BACK", MvGL::kFrontAndBack}};
constexpr GLWord kCapabilityWords[] = {{"CULL_FACE", MvGL::kCullFace}};

// Matches the whole word, case included, and leaves value untouched when nothing is found, so
// callers must test the result first.
template <size_t N>
bool FindWord(const GLWord (&table)[N], std::string_view word, uint32_t& value)
{
    for (const GLWord& w : table)
        if (w.word == word) {
            value = w.value;
            return true;
        }
    return false;
}
}  // namespace

// The state of one run.
struct GLSceneInterpreter::Script {
    const char* text;
    size_t length;
    size_t pos = 0;
    // This first range equals the view cube, so until an "r" command coordinates pass through
    // unchanged.
    float min[3] = {-0.5f, -0.5f, -0.5f};
    float max[3] = {0.5f, 0.5f, 0.5f};
    float colour[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    float point[3] = {0.0f, 0.0f, 0.0f};
    bool moveMark = false;

    float Number() { return ReadNumber(text, length, pos); }
    // Reads x y z in range units into the current point, mapped into the view cube.
    void MapPoint()
    {
        float v[3];
        ReadNumbers(text, length, pos, v, 3);
        // After "r 0 0 0 10 10 10" a coordinate of 2.5 becomes 0.25 - 0.5 = -0.25. Values outside
        // the range are not clipped and land outside the cube.
        for (int i = 0; i < 3; ++i)
            point[i] = (v[i] - min[i]) / (max[i] - min[i]) - 0.5f;
    }
    // Leaves the fourth component alone, so an opacity set by "o" lasts through later colours.
    void ReadRgb()
    {
        for (int i = 0; i < 3; ++i)
            colour[i] = Number() / kByteScale;
    }
};

void GLSceneInterpreter::Run(const char* text, size_t length)
{
    // The outermost text has no path and is not entered here; only included files are tracked.
    mRunning.clear();
    RunScript(text, length, 0);
}

void GLSceneInterpreter::RunScript(const char* text, size_t length, int depth)
{
    Script s{text, length};
    // Sends the starting black, so a script does not begin with the colour left by earlier
    // drawing.
    mHelper.Color(s.colour[0], s.colour[1], s.colour[2], s.colour[3]);
    for (;;) {
        std::string_view token;
        char ender;
        // "end" stops only the text it stands in: in an included file, the including script goes
        // on after its "x" command. Either way the back end is left with no current primitive.
        if (!NextToken(text, length, s.pos, token, ender) || token == "end") {
            mHelper.Primitive(GLHelper::kNoPrimitive, nullptr, 0);
            return;
        }
        // A comment is recognised only where a command may stand. In "p 1 2 # note" the mark is
        // read as the third coordinate, 0.
        if (token[0] == '#') {
            // A comment runs to the line end; a "#" token that ends the line ends it.
            if (ender != '\r' && ender != '\n' && ender != '\0')
                while (s.pos < length && text[s.pos] != '\r' && text[s.pos] != '\n')
                    ++s.pos;
            continue;
        }
        RunCommand(s, token, depth);
    }
}

void GLSceneInterpreter::RunCommand(Script& s, std::string_view word, int depth)
{
    GLHelper& h = mHelper;
    if (word == "p") {
        s.MapPoint();
        h.Primitive(MvGL::kPoints, s.point, 3);
    } else if (word == "l") {
        // The point stored by "m" is sent only now, as the start of the new strip: "m 0 0 0 l 1 0
        // 0 l 1 1 0" gives one strip of three vertices. A move without a line after it sends no
        // vertex.
        if (s.moveMark) {
            h.Primitive(MvGL::kLineStrip, s.point, 3);
            s.moveMark = false;
        }
        s.MapPoint();
        h.Primitive(MvGL::kLineStrip, s.point, 3);
    } else if (word == "m") {
        s.MapPoint();
        s.moveMark = true;
        // Ends the running strip, so the next line is not joined to the previous one.
        h.RestartPrimitive();
    } else if (word == "t" || word == "q") {
        const int corners = word == "t" ? 3 : 4;
        const uint32_t mode = word == "t" ? MvGL::kTriangles : MvGL::kQuads;
        // Each corner brings its own colour before its position, so "t" reads 18 numbers and "q"
        // 24. The last corner's colour stays current for what follows.
        for (int k = 0; k < corners; ++k) {
            s.ReadRgb();
            h.Color(s.colour[0], s.colour[1], s.colour[2], s.colour[3]);
            s.MapPoint();
            h.Primitive(mode, s.point, 3);
        }
    } else if (word == "c") {
        s.ReadRgb();
        h.Color(s.colour[0], s.colour[1], s.colour[2], s.colour[3]);
    } else if (word == "o") {
        s.colour[3] = s.Number() / kByteScale;  // applies at the next colour
    } else if (word == "ps") {
        h.SetScenePointSize(s.Number() * kScenePointSizeUnit);
    } else if (word == "sp") {
        s.MapPoint();
        // The centre is mapped from the range but the radius is not: with a range of 0 to 10, "sp
        // 5 5 5 0.1" is a sphere at the origin with a tenth of the cube's edge as radius. The half
        // edge of "cb" works the same way.
        const float radius = s.Number();
        h.AddSphere(s.point[0], s.point[1], s.point[2], radius, kSceneSphereSlices);
    } else if (word == "cb") {
        s.MapPoint();
        const float halfEdge = s.Number();
        h.AddCube(s.point[0], s.point[1], s.point[2], halfEdge);
    } else if (word == "z") {
        h.Camera().SetFieldOfView(s.Number());
    } else if (word == "r") {
        // All three minimums come first, then the three maximums. Points already mapped keep their
        // place.
        ReadNumbers(s.text, s.length, s.pos, s.min, 3);
        ReadNumbers(s.text, s.length, s.pos, s.max, 3);
    } else if (word == "x") {
        const std::string_view path = ReadWord(s.text, s.length, s.pos);
        if (!path.empty())
            Include(MvString(path.data(), int(path.size())), depth);
    } else {
        RunGLWord(word, s.text, s.length, s.pos);
    }
}

// Coordinates go to the back end as written, without the range of the short commands, and the
// Script's colour is neither read nor changed.
void GLSceneInterpreter::RunGLWord(std::string_view word, const char* text, size_t length, size_t& pos)
{
    GLHelper& h = mHelper;
    float v[4];
    uint32_t value;
    if (FindWord(kBeginWords, word, value)) {
        h.Begin(value);
    } else if (word == "glEnd") {
        h.End();
    } else if (word == "glVertex") {
        ReadNumbers(text, length, pos, v, 3);
        h.Vertex(v[0], v[1], v[2]);
    } else if (word == "glColor") {
        ReadNumbers(text, length, pos, v, 3);
        // Components run from 0 to 1 here, not to 255, and the colour is opaque whatever "o" has
        // set.
        h.Color(v[0], v[1], v[2], 1.0f);
    } else if (word == "glNormal") {
        ReadNumbers(text, length, pos, v, 3);
        h.Normal(v[0], v[1], v[2]);
    } else if (word == "glTranslate") {
        ReadNumbers(text, length, pos, v, 3);
        h.Camera().Translate(v[0], v[1], v[2]);
    } else if (word == "glRotate") {
        ReadNumbers(text, length, pos, v, 4);
        h.Camera().Rotate(GLRotation{v[0], v[1], v[2], v[3]});
    } else if (word == "glClear") {
        h.GL().Clear(MvGL::kColorBufferBit | MvGL::kDepthBufferBit);
    } else if (word == "glFrontFace") {
        // The argument is consumed even if it is not in the table; the call is then skipped.
        if (FindWord(kFrontFaceWords, ReadWord(text, length, pos), value))
            h.GL().FrontFace(value);
    } else if (word == "glCullFace") {
        if (FindWord(kCullFaceWords, ReadWord(text, length, pos), value))
            h.GL().CullFace(value);
    } else if (word == "glEnable") {
        // The table holds face culling alone, so a script cannot switch lighting, blending or
        // other states with these two words.
        if (FindWord(kCapabilityWords, ReadWord(text, length, pos), value))
            h.Enable(value);
    } else if (word == "glDisable") {
        if (FindWord(kCapabilityWords, ReadWord(text, length, pos), value))
            h.Disable(value);
    }
    // Any other word does nothing; the tokens after it are the next commands.
}

void GLSceneInterpreter::Include(const MvString& path, int depth)
{
    // Unreadable, nested too deep, already running (a file that includes itself or a
    // cycle), not a regular file or too large: skipped, and the run goes on.
    if (depth + 1 > kMaxIncludeDepth)
        return;
    MvString canonical;
    uint64_t size = 0;
    // The size is checked before the buffer is allocated. The canonical path makes different
    // spellings of one file compare equal in the search below.
    if (!SysRegularFileInfo(path, canonical, size) || size > kMaxIncludeBytes)
        return;
    if (std::find(mRunning.begin(), mRunning.end(), canonical) != mRunning.end())
        return;
    std::vector<char> text;
    int error = 0;
    MvSysFile* file = SysFileOpen(canonical, "rb", &error);
    if (!file)
        return;
    text.resize(size_t(size));
    const int64_t got = size ? SysFileRead(file, text.data(), int64_t(size), &error) : 0;
    // Closed before the text runs, so nested includes do not hold files open.
    SysFileClose(file, &error);
    if (got < 0)
        return;
    // A read can return less than the size asked for; only the bytes received are run.
    text.resize(size_t(got));
    mRunning.push_back(canonical);
    try {
        // An exception ends only this file. Catching it here lets the including script go on and
        // makes sure the path is removed below, so the same file can be included again later.
        RunScript(text.data(), text.size(), depth + 1);
    } catch (const MvError&) {
    } catch (const std::exception&) {
    }
    mRunning.pop_back();
}
