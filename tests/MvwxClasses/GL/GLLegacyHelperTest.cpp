/*
 * Checks the fixed-function helper by the GL calls it makes: the helper is built on a recorder
 * that logs calls by name and arguments, and the expectations are read from that log instead of
 * from pixels. Fixture puts an in-memory settings store in place, builds the helper, loads point
 * records, then empties the log, so a test sees just the calls it causes itself. From there the
 * tests follow a display list through making, replay and replacement, count what the point modes
 * compile into it, and check geometry, picking, the outline of a picked point, and lights.
 */
#include "MvwxClasses/GL/GLLegacyHelper.h"

#include <cmath>

#include <gtest/gtest.h>

#include "MvwxGLRecorder.h"
#include "MvwxClasses/GL/GLSettings.h"

namespace {
// Puts its own store in the place of the process-wide GL settings and hands the former one back at
// the end of the scope. Scopes that overlap must end in reverse order, or an older pointer is
// restored too early.
class SettingsScope {
public:
    // The store is declared before mOld, so it is already constructed when its address is passed
    // on here.
    SettingsScope() : mOld(SetGLSettings(&store)) {}
    ~SettingsScope() { SetGLSettings(mOld); }
    GLMemorySettings store;

private:
    GLSettings* mOld;
};

// The member order matters: the helper is released first on destruction, while the recorder and
// the settings it was built with still exist.
struct Fixture {
    SettingsScope settings;
    MvwxGLRecorder gl;
    MvObjectPtr<GLLegacyHelper> helper;
    explicit Fixture(int points = 0, uint32_t mode = kGLFlagSpheres)
    {
        // Stored before the helper is created; the expected vertex counts and slice numbers
        // further down are worked out for 8.
        settings.store.SetInt(kGLSphereSlicesKey, 8);
        helper.Adopt(new GLLegacyHelper(gl));
        helper->SetFlags((helper->GetFlags() & ~kGLFlagPointModes) | mode);
        if (points > 0) {
            // A record holds red, green and blue from 0 to 255, then x, y and z. Red repeats after
            // 256 points and x after 10, so point 258 has red 2 and x 0.8.
            std::vector<GLPointRecord> p;
            for (int i = 0; i < points; ++i)
                p.push_back({float(i % 256), 10, 20, float(i % 10) / 10, 0.5f, 0.25f});
            helper->SetPointData(MvwxPointHex(p).c_str());
        }
        helper->SetViewport(200, 100);
        gl.Clear();
    }
    // Counts in the half-open range from..to, which lets a test look only at what was compiled
    // between glNewList and glEndList.
    size_t CountIn(const std::string& name, size_t from, size_t to) const
    {
        size_t n = 0;
        for (size_t i = from; i < to; ++i)
            n += gl.calls[i].name == name;
        return n;
    }
    // Returns the number of calls when the name is not found, so a call that was not made compares
    // as later than the recorded ones.
    size_t IndexOf(const std::string& name, size_t from = 0) const
    {
        for (size_t i = from; i < gl.calls.size(); ++i)
            if (gl.calls[i].name == name)
                return i;
        return gl.calls.size();
    }
};
}  // namespace

TEST(GLLegacyHelper, DisplayListLifecycle)
{
    Fixture f(3, kGLFlagPoints);
    GLLegacyHelper& h = *f.helper;
    EXPECT_EQ(h.GetDisplayList(), GLLegacyHelper::kNoList);
    h.Draw();
    // The first draw makes the list, sets the base state and compiles before calling it.
    EXPECT_EQ(f.gl.Count("glGenLists"), 1u);
    ASSERT_EQ(f.gl.Count("glNewList"), 1u);
    EXPECT_EQ(f.gl.Named("glNewList")[0].args, (std::vector<double>{1, MvGL::kCompile}));
    EXPECT_LT(f.IndexOf("glShadeModel"), f.IndexOf("glNewList"));
    EXPECT_LT(f.IndexOf("glEndList"), f.IndexOf("glCallList"));
    EXPECT_EQ(f.gl.Named("glCallList")[0].args[0], 1);
    // Both sides are divided as floats and then widened to double, which is why exact equality
    // holds for 192/255.
    EXPECT_EQ(f.gl.Named("glClearColor")[0].args, (std::vector<double>{192.0f / 255, 192.0f / 255, 192.0f / 255, 1}));
    EXPECT_EQ(f.gl.calls.back().name, "glFlush");

    // Replayed without recompiling; new data recompiles into the same list.
    f.gl.Clear();
    h.Draw();
    EXPECT_EQ(f.gl.Count("glNewList"), 0u);
    // The scene change compiles at once, without a Draw in between, because a list already exists
    // at this point.
    h.SetScene("m");
    EXPECT_EQ(f.gl.Named("glNewList").at(0).args[0], 1);

    // A flag change drops the list: nothing is compiled until the next draw, which makes a
    // new list and deletes the old one.
    f.gl.Clear();
    h.ToggleFlags(kGLFlagBox);
    EXPECT_EQ(f.gl.Count("glNewList"), 0u);
    EXPECT_EQ(h.GetDisplayList(), GLLegacyHelper::kNoList);
    h.Draw();
    EXPECT_EQ(f.gl.Named("glDeleteLists").at(0).args[0], 1);
    EXPECT_EQ(f.gl.Named("glNewList").at(0).args[0], 2);
    EXPECT_EQ(f.gl.Named("glCallList").at(0).args[0], 2);
}

TEST(GLLegacyHelper, CompileOrderFollowsSceneLastFlag)
{
    for (bool sceneLast : {false, true}) {
        SCOPED_TRACE(sceneLast);
        Fixture f(1, kGLFlagPoints);
        GLLegacyHelper& h = *f.helper;
        // With the grid off, the glBegin calls come from the box, the one point and the scene, so
        // the first and the last of them tell the order.
        h.SetFlags((h.GetFlags() & ~(kGLFlagGrid | kGLFlagSceneLast)) | kGLFlagBox | (sceneLast ? kGLFlagSceneLast : 0));
        h.SetScene("l 0 0 0 1 1 1");
        f.gl.Clear();
        h.Draw();
        // The box begins with a line loop, the points with GL_POINTS, the scene with a strip.
        const size_t box = f.IndexOf("glBegin");
        const std::vector<MvwxGLRecorder::Call> begins = f.gl.Named("glBegin");
        ASSERT_GE(begins.size(), 3u);
        if (sceneLast) {
            EXPECT_EQ(begins.front().args[0], MvGL::kLineLoop);
            EXPECT_EQ(begins.back().args[0], MvGL::kLineStrip);
        } else {
            EXPECT_EQ(begins.front().args[0], MvGL::kLineStrip);
            EXPECT_EQ(begins.back().args[0], MvGL::kPoints);
        }
        // The first glBegin lies before glEndList, which shows that the geometry goes into the
        // list and is not drawn beside it.
        EXPECT_LT(box, f.IndexOf("glEndList"));
    }
}

TEST(GLLegacyHelper, PointModes)
{
    struct Case {
        uint32_t mode;
        size_t begins;   // per point, except GL points: one for all
        size_t vertices; // per point
    };
    // Spheres of 8 slices: bands of 2 × 17 vertices (λ 0 to 16 steps of π/8); the latitudes
    // are summed in floats, which for 8 slices stays below π after 8 steps: 9 bands.
    int bands = 0;
    // Repeats the float summing step by step instead of dividing, so that rounding gives the same
    // number of bands. With 9 bands a sphere has 9 × 34 = 306 vertices, and the four points 1224.
    for (float phi = 0, step = 3.14159265358979f / 8; phi < 3.14159265358979f; phi += step)
        ++bands;
    // A cube is 6 faces of 4 vertices, one glBegin per face. The last row is a mode value for
    // which neither a glBegin nor a vertex is expected.
    const Case cases[] = {{kGLFlagPoints, 1, 1}, {kGLFlagCubes, 6, 24}, {kGLFlagSpheres, size_t(bands), 34 * size_t(bands)}, {0x30, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        Fixture f(4, c.mode);
        GLLegacyHelper& h = *f.helper;
        // Box and grid would add their own vertices to the list and upset the counts per point.
        h.SetFlags(h.GetFlags() & ~(kGLFlagBox | kGLFlagGrid));
        h.Draw();
        const size_t from = f.IndexOf("glNewList"), to = f.IndexOf("glEndList");
        const size_t points = c.mode == kGLFlagPoints ? 1 : 4;
        EXPECT_EQ(f.CountIn("glBegin", from, to), c.mode == kGLFlagPoints ? 1 : c.begins * points);
        EXPECT_EQ(f.CountIn("glVertex3f", from, to), c.vertices * 4);
        if (c.mode == kGLFlagPoints) {
            EXPECT_EQ(f.gl.Named("glPointSize").at(0).args[0], h.GetPointSize() * 10);
        }
        // Colours from the records with flag 0x800 after the black preset.
        if (c.mode != 0x30) {
            EXPECT_EQ(f.CountIn("glColor3f", from, to), 1 + 4u);
        }
    }
}

TEST(GLLegacyHelper, SphereSlicesByPointCount)
{
    // No points are loaded: the count is passed as an argument, and the Fixture's setting of 8 is
    // the base. Both sides of each limit are tested, so 1000 still gives 8 and 1001 gives 10.
    Fixture f;
    ASSERT_EQ(f.helper->GetSphereSlices(), 8);
    const std::pair<int, int> cases[] = {{1, 8}, {1000, 8}, {1001, 10}, {2500, 10}, {2501, 5}, {5000, 5}, {5001, 3}};
    for (const auto& [count, slices] : cases)
        EXPECT_EQ(f.helper->SlicesForCount(count), slices) << count;
}

TEST(GLLegacyHelper, SphereAndCubeGeometry)
{
    Fixture f;
    f.helper->DrawSphere(MvGL::kTriangleStrip, 1, 2, 3, 0.5f, 3);
    const auto vertices = f.gl.Named("glVertex3f");
    const auto normals = f.gl.Named("glNormal3f");
    ASSERT_EQ(vertices.size(), normals.size());
    ASSERT_GT(vertices.size(), 0u);
    // A vertex is the centre plus the radius times its normal: a normal with x = 1 belongs to a
    // vertex at x = 1 + 0.5 = 1.5. The equal sizes asserted above allow one index for both lists.
    for (size_t i = 0; i < vertices.size(); ++i) {
        const auto& n = normals[i].args;
        EXPECT_NEAR(n[0] * n[0] + n[1] * n[1] + n[2] * n[2], 1.0, 1e-5);
        EXPECT_NEAR(vertices[i].args[0], 1 + 0.5 * n[0], 1e-6);
        EXPECT_NEAR(vertices[i].args[2], 3 + 0.5 * n[2], 1e-6);
    }
    // Every band closes at 2 pi: its last pair lies where its first does.
    const size_t perBand = vertices.size() / f.gl.Count("glBegin");
    EXPECT_EQ(perBand, 2u * 7);  // λ = 0 to 6 steps of π/3
    // Index 1 is the second vertex of the first pair and perBand - 1 = 13 the second vertex of the
    // seventh pair, one full turn later.
    EXPECT_NEAR(vertices[perBand - 1].args[1], vertices[1].args[1], 1e-5);
    // Last band ends at the south pole.
    EXPECT_NEAR(vertices.back().args[2], 3 - 0.5, 1e-5);

    f.gl.Clear();
    // The size argument is half the edge: 0.5 around the origin puts the corners at ±0.5. The
    // begin mode changes neither the 6 faces nor their 24 vertices.
    f.helper->DrawCube(MvGL::kLines, 0, 0, 0, 0.5f);
    EXPECT_EQ(f.gl.Count("glBegin"), 6u);
    const auto v = f.gl.Named("glVertex3f");
    ASSERT_EQ(v.size(), 24u);
    EXPECT_EQ(v[0].args, (std::vector<double>{-0.5, 0.5, 0.5}));
    EXPECT_EQ(v[3].args, (std::vector<double>{0.5, -0.5, 0.5}));
    EXPECT_EQ(v[23].args, (std::vector<double>{-0.5, -0.5, 0.5}));
    EXPECT_EQ(f.gl.Named("glNormal3f")[5].args, (std::vector<double>{0, -1, 0}));
}

TEST(GLLegacyHelper, PickByColourReadsTheIndexOfThePixel)
{
    // More than 256 points are needed for an index that fills two bytes of the colour.
    Fixture f(300, kGLFlagPoints);
    GLLegacyHelper& h = *f.helper;
    h.SetHiddenPoints("5");
    f.gl.Clear();
    f.gl.pixelSet = true;
    f.gl.pixel[0] = 0, f.gl.pixel[1] = 1, f.gl.pixel[2] = 2;  // 258
    EXPECT_EQ(h.PickByColour(10, 20), 258);
    EXPECT_EQ(f.gl.Named("glScissor")[0].args, (std::vector<double>{10, 20, 1, 1}));
    EXPECT_EQ(f.gl.Named("glReadPixels")[0].args,
              (std::vector<double>{10, 20, 1, 1, MvGL::kRGB, MvGL::kUnsignedByte}));
    EXPECT_EQ(f.gl.calls.back().name, "glDisable");
    EXPECT_EQ(f.gl.calls.back().args[0], MvGL::kScissorTest);
    // Index colours: 299 points drawn (5 hidden), point 258 as bytes 0, 1, 2.
    const auto colours = f.gl.Named("glColor3f");
    ASSERT_EQ(colours.size(), 299u);
    // Point 5 is hidden, so point 258 is the 258th one drawn, at position 257. Its colour still
    // encodes its own index, not its place in the drawing order.
    EXPECT_EQ(colours[257].args, (std::vector<double>{0, 1.0f / 255, 2.0f / 255}));
    EXPECT_EQ(h.GetFlags() & kGLFlagPicking, 0u);

    // The white background, an index beyond the points, and a read error give -1.
    f.gl.pixel[0] = f.gl.pixel[1] = f.gl.pixel[2] = 255;
    EXPECT_EQ(h.PickByColour(0, 0), -1);
    // 1 × 256 + 44 = 300 is one past the last index, 299, and so the smallest value that has to be
    // refused.
    f.gl.pixel[0] = 0, f.gl.pixel[1] = 1, f.gl.pixel[2] = 44;  // 300
    EXPECT_EQ(h.PickByColour(0, 0), -1);
    // An error left by earlier drawing does not spoil the pick; one of the read does.
    f.gl.pixel[2] = 2;
    // For the pick to succeed, the helper has to empty the error queue before it reads the pixel.
    f.gl.pendingErrors.push_back(0x502);
    EXPECT_EQ(h.PickByColour(0, 0), 258);
    f.gl.readPixelsError = 0x502;
    f.gl.Clear();
    EXPECT_EQ(h.PickByColour(0, 0), -1);
    // The scissor test is switched off on the failing path too; left on, it would confine later
    // drawing to the one pixel set for the pick.
    EXPECT_EQ(f.gl.calls.back().args[0], MvGL::kScissorTest);
}

TEST(GLLegacyHelper, HighlightOfThePickedPoint)
{
    struct Case {
        float grey;
        double shade;
    };
    // A light point gets a black outline and a dark one a white outline, so that it stands out
    // from the shape.
    for (const Case& c : {Case{250, 0.0}, Case{20, 1.0}}) {
        for (uint32_t mode : {kGLFlagCubes, kGLFlagSpheres}) {
            SCOPED_TRACE(mode);
            // Fixture is not used here, since it builds its helper before a test could store the
            // tracking setting.
            SettingsScope s;
            s.store.SetInt(kGLObjectTrackingKey, 1);
            // An even number of slices puts a row of vertices on the equator (3 × π/6 = π/2), so
            // the sphere reaches its full radius in x and the extent below can be compared
            // exactly.
            s.store.SetInt(kGLSphereSlicesKey, 6);
            MvwxGLRecorder gl;
            MvObjectPtr<GLLegacyHelper> h;
            h.Adopt(new GLLegacyHelper(gl));
            h->SetFlags((h->GetFlags() & ~(kGLFlagPointModes | kGLFlagBox | kGLFlagGrid)) | mode);
            // Position 0.5 is moved to 0 in view coordinates, so the largest absolute x is the
            // half-width of the shape itself.
            h->SetPointData(MvwxPointHex({{c.grey, c.grey, c.grey, 0.5f, 0.5f, 0.5f}}).c_str());
            h->SetViewport(100, 100);
            h->Draw();
            gl.pixelSet = true;  // bytes 0, 0, 0: point 0
            ASSERT_EQ(h->Pick(50, 50), 0);
            gl.Clear();
            h->Draw();
            const auto c4 = gl.Named("glColor4f");
            // The one glColor4f marks the start of the outline, and the search below relies on
            // that.
            ASSERT_EQ(c4.size(), 1u);
            EXPECT_EQ(c4[0].args, (std::vector<double>{c.shade, c.shade, c.shade, 0.5}));
            // The outline is drawn with lines, 10 percent larger than the shape.
            const size_t at = size_t(std::find_if(gl.calls.begin(), gl.calls.end(),
                                                  [](const auto& x) { return x.name == "glColor4f"; }) -
                                     gl.calls.begin());
            ASSERT_LT(at + 1, gl.calls.size());
            EXPECT_EQ(gl.calls[at + 1].name, "glBegin");
            EXPECT_EQ(gl.calls[at + 1].args[0], MvGL::kLines);
            double extent = 0;
            for (size_t i = at; i < gl.calls.size(); ++i)
                if (gl.calls[i].name == "glVertex3f")
                    extent = std::max(extent, std::abs(gl.calls[i].args[0]));
            // The shape has a half-width of 0.01 times the point size and the outline 1.1 times
            // that: for a size of 3, 0.03 becomes 0.033.
            EXPECT_NEAR(extent, h->GetPointSize() * 0.011, 1e-6);
        }
    }
}

TEST(GLLegacyHelper, LightsAndMaterial)
{
    Fixture f(1);
    GLLegacyHelper& h = *f.helper;
    h.SetupLights();
    // OpenGL transforms a light position by the modelview matrix of the moment, hence the identity
    // comes before it. The fourth position value, 0, makes the light directional, shining from (1,
    // 1, 6).
    EXPECT_EQ(f.gl.calls.front().name, "glLoadIdentity");
    EXPECT_EQ(f.gl.Named("glLightfv")[0].args, (std::vector<double>{MvGL::kLight0, MvGL::kPosition, 1, 1, 6, 0}));
    EXPECT_EQ(f.gl.calls.back().args, (std::vector<double>{MvGL::kLight0}));
    f.gl.Clear();
    h.SetLightingMode(1);
    h.SetupLights();
    EXPECT_EQ(f.gl.Trace(), "glDisable 16384\nglDisable 2896");
    f.gl.Clear();
    h.SetupMaterial();
    EXPECT_EQ(f.gl.Named("glMaterialf")[0].args, (std::vector<double>{MvGL::kFrontAndBack, MvGL::kShininess, 50}));
    EXPECT_EQ(f.gl.calls.back().args, (std::vector<double>{MvGL::kFrontAndBack, MvGL::kFill}));
}
