/*
 * Runs scene scripts through the interpreter and compares the drawing events they cause. SceneRun
 * builds a recording helper on a GL recorder and runs its script in the constructor, so a test
 * finds the drawing in the helper's event trace, state calls in the GL trace and view changes in
 * the camera. A table covers the drawing words; separate tests cover state words, the text
 * position after a command, included files with their depth limit, and a very long script.
 */
#include "MvwxClasses/GL/GLSceneInterpreter.h"

#include <gtest/gtest.h>

#include "MvTestSupport.h"
#include "MvwxGLRecorder.h"
#include "MvwxClasses/GL/GLCamera.h"
#include "MvwxClasses/GL/GLSettings.h"

namespace {
// Keeps the tests on the defaults of an in-memory store, whatever settings are installed outside,
// and puts the former ones back afterwards.
class SettingsScope {
public:
    SettingsScope() : mOld(SetGLSettings(&mStore)) {}
    ~SettingsScope() { SetGLSettings(mOld); }

private:
    GLMemorySettings mStore;
    GLSettings* mOld;
};

struct SceneRun {
    SettingsScope settings;
    MvwxGLRecorder gl;
    MvObjectPtr<MvwxRecordingHelper> helper;
    explicit SceneRun(const std::string& script)
    {
        helper.Adopt(new MvwxRecordingHelper(gl));
        // Drops the GL calls made while the helper was constructed, so that the GL trace starts
        // with the script.
        gl.Clear();
        helper->RunScene(script.c_str());
    }
};

// Begin modes: 0 points, 3 line strip, 4 triangles, 7 quads; "Restart 1280" is a restart
// with no primitive current.
struct Case {
    const char* what;
    const char* script;
    const char* trace;
};
// Traces are compared whole, so the opening black colour and the closing End appear in each row.
// Positions are scaled by the range and centred: with r from 0 to 2, the coordinate 2 becomes 2/2
// - 0.5 = 0.5, while the radius 0.1 stays as written. Without r, coordinates pass unchanged.
// Opacity is divided by 255, so o 51 gives 0.2. In the row on the missing number, p is used up as
// the third z and the three zeros after it are skipped.
const Case kCases[] = {
    {"empty script: opaque black, nothing drawn", "", "Color 0 0 0 1\nEnd"},
    {"range maps the caller's units", "r 0 0 0 100 100 100 p 50 50 50",
     "Color 0 0 0 1\nBegin 0\nVertex 0 0 0\nEnd"},
    {"moves split line strips", "m 0 0 0 l 1 0 0 l 1 1 0 m 0 0 1 l 1 0 1",
     "Color 0 0 0 1\nRestart 1280\nBegin 3\nVertex 0 0 0\nVertex 1 0 0\nVertex 1 1 0\nRestart 3\n"
     "Vertex 0 0 1\nVertex 1 0 1\nEnd"},
    {"opacity applies at the next colour", "o 128 c 255 0 0", "Color 0 0 0 1\nColor 1 0 0 0.501961\nEnd"},
    {"opacity alone draws nothing new", "o 128 p 0 0 0", "Color 0 0 0 1\nBegin 0\nVertex 0 0 0\nEnd"},
    {"a missing number takes the next word as 0",
     "t 255 0 0 0 0 0  0 255 0 0.25 0 0  0 0 255 0 0.25 p 0 0 0",
     "Color 0 0 0 1\nColor 1 0 0 1\nBegin 4\nVertex 0 0 0\nColor 0 1 0 1\nVertex 0.25 0 0\nColor 0 0 1 1\n"
     "Vertex 0 0.25 0\nEnd"},
    {"quad of four corners", "o 51 q 255 255 255 0 0 0 0 0 0 0.5 0 0 0 0 0 0.5 0.5 0 0 0 0 0 0.5 0",
     "Color 0 0 0 1\nColor 1 1 1 0.2\nBegin 7\nVertex 0 0 0\nColor 0 0 0 0.2\nVertex 0.5 0 0\nColor 0 0 0 0.2\n"
     "Vertex 0.5 0.5 0\nColor 0 0 0 0.2\nVertex 0 0.5 0\nEnd"},
    {"comment runs to the line end", "# c 255 0 0\np 0 0 0", "Color 0 0 0 1\nBegin 0\nVertex 0 0 0\nEnd"},
    {"comment token at the line end skips nothing more", "#\nc 255 0 0\r\n#x\rc 0 255 0",
     "Color 0 0 0 1\nColor 1 0 0 1\nColor 0 1 0 1\nEnd"},
    {"hash inside a word is a word outside the tables", "a#b c 255 0 0", "Color 0 0 0 1\nColor 1 0 0 1\nEnd"},
    {"glColor is 0 to 1, c is 0 to 255", "glColor 1 0 0 c 1 0 0",
     "Color 0 0 0 1\nColor 1 0 0 1\nColor 0.00392157 0 0 1\nEnd"},
    {"move mark refers to the current point", "m 0 0 0 p 0.1 0.1 0.1 l 0.2 0.2 0.2",
     "Color 0 0 0 1\nRestart 1280\nBegin 0\nVertex 0.1 0.1 0.1\nEnd\nBegin 3\nVertex 0.1 0.1 0.1\n"
     "Vertex 0.2 0.2 0.2\nEnd"},
    {"spheres and cubes in view units", "r 0 0 0 2 2 2 sp 1 1 2 0.1 cb 0 1 1 0.05",
     "Color 0 0 0 1\nSphere 0 0 0.5 0.1 10\nCube -0.5 0 0 0.05\nEnd"},
    {"GL-style words", "glBeginQuads glVertex 1 2 3 glEnd glNormal 0 0 1 glBeginLines p 0 0 0",
     "Color 0 0 0 1\nBegin 7\nVertex 1 2 3\nEnd\nNormal 0 0 1\nBegin 1\nEnd\nBegin 0\nVertex 0 0 0\nEnd"},
    {"other strips", "glBeginTriangles glBeginTriangleStrip glBeginLineStrip glBeginPoints",
     "Color 0 0 0 1\nBegin 4\nBegin 5\nBegin 3\nBegin 0\nEnd"},
    {"end stops the run", "p 0 0 0 end p 1 1 1", "Color 0 0 0 1\nBegin 0\nVertex 0 0 0\nEnd"},
    {"comma decimal and C conventions", "p 0,25 -1e-1 .5", "Color 0 0 0 1\nBegin 0\nVertex 0.25 -0.1 0.5\nEnd"},
    {"unknown words are skipped", "frobnicate 1 2 3 glFoo c 0 0 255", "Color 0 0 0 1\nColor 0 0 1 1\nEnd"},
    {"a command cut short by the end of the text", "p 0.5", "Color 0 0 0 1\nBegin 0\nVertex 0.5 0 0\nEnd"},
};
}  // namespace

TEST(GLSceneInterpreter, ScriptsDrawThroughPrimitives)
{
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        SceneRun run(c.script);
        EXPECT_EQ(run.helper->Trace(), c.trace);
    }
}

TEST(GLSceneInterpreter, StateWordsReachBackEndCameraAndGL)
{
    {
        // The comma is read as a decimal sign and the size is multiplied by five: 2.5 becomes
        // 12.5.
        SceneRun run("ps 2,5 z 30 glTranslate 1 2 3");
        EXPECT_EQ(run.helper->GetScenePointSize(), 12.5f);
        EXPECT_EQ(run.helper->Camera().GetFieldOfView(), 30.0);
        MvMatrix m;
        run.helper->Camera().GetModelView(m);
        EXPECT_EQ(m(0, 3), 1.0);
        EXPECT_EQ(m(1, 3), 2.0);
        EXPECT_EQ(m(2, 3), -2.0);  // -5 + 3
    }
    {
        // The angle is in radians: cos π gives -1 at (0, 0), while 3.14 taken as degrees would
        // leave it close to 1.
        SceneRun run("glRotate 3.14159265 0 0 0");
        MvMatrix m;
        run.helper->Camera().GetModelView(m);
        EXPECT_NEAR(m(0, 0), -1.0, 1e-7);
    }
    {
        // Argument words must match exactly: SIDEWAYS, SIDE, DEPTH_TEST and the lower-case back
        // leave no call in the GL trace.
        SceneRun run("glClear glFrontFace CW glFrontFace CCW glFrontFace SIDEWAYS glCullFace FRONT "
                "glCullFace FRONT_AND_BACK glCullFace SIDE c 255 255 255 glEnable CULL_FACE glDisable CULL_FACE "
                "glEnable DEPTH_TEST glCullFace back");
        EXPECT_EQ(run.gl.Trace(), "glClear 16640\nglFrontFace 2304\nglFrontFace 2305\nglCullFace 1028\n"
                                  "glCullFace 1032\nglEnable 2884\nglDisable 2884");
        // The argument words are consumed: "SIDE" is not a command, "c" still runs.
        EXPECT_EQ(run.helper->Trace(), "Color 0 0 0 1\nColor 1 1 1 1\nEnd");
    }
}

TEST(GLSceneInterpreter, RunGLCommandAdvancesPosition)
{
    SceneRun run("");
    // The empty script has already left its colour and End events; they go, so that the trace
    // holds the one command.
    run.helper->ClearEvents();
    // Position 8 is just behind the word glVertex. Three numbers of two characters each, blank
    // included, move it to 14, in front of the blank before p.
    int pos = 8;
    run.helper->RunGLCommand("glVertex", "glVertex 1 2 3 p 4 5 6", pos);
    EXPECT_EQ(pos, 14);
    EXPECT_EQ(run.helper->Trace(), "Vertex 1 2 3");
}

TEST(GLSceneInterpreter, IncludesRunWithFreshStateAndSkipWhatCannotRun)
{
    MvTempDir dir;
    const std::string self = dir.File("self.txt");
    // With the range 0 to 2 the two points land at 0 and 0.5.
    MvWriteWholeFile(self, "r 0 0 0 2 2 2 p 1 1 1 x " + self + " p 2 2 2\n");
    const std::string inner = dir.File("inner.txt");
    // Under the includer's range of 0 to 10 this x would be 0.5/10 - 0.5 = -0.45; it stays 0.5
    // because the file starts with a range of its own.
    MvWriteWholeFile(inner, "c 255 0 0 p 0.5 0 0 # the range of the includer does not apply\n");
    {
        // The file runs once: including itself again is skipped.
        SceneRun run("x " + self + " p 0 0 0");
        // The second colour line comes from the included file starting afresh. The point after the
        // include stays at 0, so the file's range has not leaked out either, which would have made
        // it -0.5.
        EXPECT_EQ(run.helper->Trace(), "Color 0 0 0 1\nColor 0 0 0 1\nBegin 0\nVertex 0 0 0\nVertex 0.5 0.5 0.5\n"
                                       "End\nBegin 0\nVertex 0 0 0\nEnd");
    }
    {
        // A missing file and a directory are passed over without ending the primitive: both points
        // of the outer script share one Begin.
        SceneRun run("r 0 0 0 10 10 10 x " + inner + " p 5 5 5 x " + dir.File("missing.txt") + " x " +
                dir.Path().string() + " p 10 10 10");
        EXPECT_EQ(run.helper->Trace(), "Color 0 0 0 1\nColor 0 0 0 1\nColor 1 0 0 1\nBegin 0\nVertex 0.5 0 0\nEnd\n"
                                       "Begin 0\nVertex 0 0 0\nVertex 0.5 0.5 0.5\nEnd");
    }
}

TEST(GLSceneInterpreter, IncludesNestAtMostEightDeep)
{
    MvTempDir dir;
    // Two files more than may nest, so the chain is cut by the limit and not by running out of
    // files.
    const int kFiles = GLSceneInterpreter::kMaxIncludeDepth + 2;
    for (int i = 1; i <= kFiles; ++i) {
        std::string text = "glVertex " + std::to_string(i) + " 0 0";
        if (i < kFiles)
            text += " x " + dir.File("f" + std::to_string(i + 1));
        MvWriteWholeFile(dir.File("f" + std::to_string(i)), text);
    }
    SceneRun run("x " + dir.File("f1"));
    int vertices = 0;
    float last = 0;
    // File i draws x = i. The number of vertices and the last x together show that the files up to
    // the limit ran and no deeper one did.
    for (const auto& e : run.helper->events)
        if (e.op == MvwxRecordingHelper::Op::Vertex) {
            ++vertices;
            last = e.v[0];
        }
    EXPECT_EQ(vertices, GLSceneInterpreter::kMaxIncludeDepth);
    EXPECT_EQ(last, float(GLSceneInterpreter::kMaxIncludeDepth));
}

TEST(GLSceneInterpreter, SeventyThousandPoints)
{
    std::string script;
    for (int i = 0; i < 70000; ++i)
        script += "p " + std::to_string(i % 100) + ",5 0.25 -0.125\n";
    SceneRun run("r 0 0 0 100 1 1 " + script);
    // The three extra events are the colour, the Begin and the End, so the vertices take the
    // positions 2 to 70001.
    ASSERT_EQ(run.helper->events.size(), 70000u + 3);
    EXPECT_EQ(run.helper->events[1].op, MvwxRecordingHelper::Op::Begin);
    const auto& lastVertex = run.helper->events[70001];
    EXPECT_EQ(lastVertex.op, MvwxRecordingHelper::Op::Vertex);
    EXPECT_FLOAT_EQ(lastVertex.v[0], 99.5f / 100 - 0.5f);
    // A coordinate outside the range is not clamped: -0.125 - 0.5 = -0.625.
    EXPECT_FLOAT_EQ(lastVertex.v[2], -0.625f);
}
