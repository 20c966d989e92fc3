/*
 * Checks the shader-based helper through the GL calls and buffer contents a recorder keeps. Point
 * data becomes entries with position and colour; the visible ones are uploaded as instance buffers
 * and drawn as copies of one mesh, while box, grid and script scenes become batches of their own,
 * drawn with a second program. The tests follow this from construction over frame, mesh and
 * instance set-up to drawing in parts, picking with its outline, and scenes split over several
 * batches. Fixture empties the log after set-up, so a test sees what it causes itself.
 */
#include "MvwxClasses/GL/GLShaderHelper.h"

#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "MvwxGLRecorder.h"
#include "MvwxClasses/GL/GLSettings.h"
#include "MvwxClasses/GL/GLShaderData.h"
#include "MvwxClasses/GL/GLShaderProgram.h"

namespace {
// Makes its store the process-wide settings for the life of the object, then restores the pointer
// it replaced; nested scopes have to end in reverse order.
class SettingsScope {
public:
    SettingsScope() : mOld(SetGLSettings(&store)) {}
    ~SettingsScope() { SetGLSettings(mOld); }
    GLMemorySettings store;

private:
    GLSettings* mOld;
};

// Declared in the order settings, recorder, helper, so that the helper goes first on destruction
// and can still delete its GL objects through the recorder.
struct Fixture {
    SettingsScope settings;
    MvwxGLRecorder gl;
    MvObjectPtr<GLShaderHelper> helper;
    explicit Fixture(int points = 0, int slices = 8)
    {
        settings.store.SetInt(kGLSphereSlicesKey, slices);
        helper.Adopt(new GLShaderHelper(gl));
        if (points > 0) {
            // Colours run from 0 to 255 and positions from 0 to 1. Point 255 is the brightest red;
            // point 256 starts again at 0.
            std::vector<GLPointRecord> p;
            for (int i = 0; i < points; ++i)
                p.push_back({float(i % 256), 10, 20, float(i % 10) / 10, 0.5f, 0.25f});
            helper->SetPointData(MvwxPointHex(p).c_str());
        }
        helper->SetViewport(200, 100);
        gl.Clear();
    }
    // The floats the recorder kept for the buffer of a name.
    std::vector<float> Floats(uint32_t buffer) const
    {
        // An unknown buffer name ends the test with an exception instead of adding an empty entry.
        const std::vector<uint8_t>& bytes = gl.bufferBytes.at(buffer);
        // The copy below is sized by the whole floats that fit, so it cannot run past the vector.
        std::vector<float> f(bytes.size() / sizeof(float));
        std::memcpy(f.data(), bytes.data(), f.size() * sizeof(float));
        return f;
    }
};

int TotalIndices(const MvArray<MvObjectPtr<GLShaderData>>& batches)
{
    int n = 0;
    for (int i = 0; i < batches.GetSize(); ++i)
        n += batches[i]->GetIndexCount();
    return n;
}
}  // namespace

TEST(GLShaderHelper, ConstructionBuildsProgramsMeshesAndUniforms)
{
    // Set up by hand, because Fixture clears the log and with it the calls made during
    // construction that this test examines.
    SettingsScope settings;
    settings.store.SetInt(kGLSphereSlicesKey, 8);
    MvwxGLRecorder gl;
    MvObjectPtr<GLShaderHelper> h;
    h.Adopt(new GLShaderHelper(gl));
    EXPECT_TRUE(h->IsInitialised());
    EXPECT_EQ(gl.Count("glLinkProgram"), 2u);
    EXPECT_EQ(h->ObjectsProgram().GetKind(), GLShaderProgram::kObjects);
    EXPECT_EQ(h->SceneProgram().GetKind(), GLShaderProgram::kScene);
    EXPECT_FLOAT_EQ(h->GetPointSize(), 3.0f);
    // Sphere of 8 slices: 2n(2n + 1) indices; the outline is the same sphere as lines.
    EXPECT_EQ(h->PointMesh().GetIndexCount(), 2 * 8 * 17);
    EXPECT_EQ(h->PointMesh().GetMode(), MvGL::kTriangleStrip);
    EXPECT_EQ(h->HighlightMesh().GetIndexCount(), 2 * 8 * 17);
    EXPECT_EQ(h->HighlightMesh().GetMode(), MvGL::kLineStrip);
    bool pointSize = false;
    for (const auto& c : gl.Named("glEnable"))
        pointSize |= uint32_t(c.args[0]) == MvGL::kVertexProgramPointSize;
    EXPECT_TRUE(pointSize);
    // Scene light: two parameters; both programs get miscParams (1, 128, 50).
    size_t two = 0, misc = 0;
    // The recorder puts the location and the count before the values, so a vector of two makes
    // four arguments. The values passed through float, hence the tolerance.
    for (const auto& c : gl.Named("glUniform2fv"))
        two += c.args.size() == 4 && std::abs(c.args[2] - 0.75) < 1e-6 && std::abs(c.args[3] - 0.075) < 1e-6;
    // The location is copied from the call itself, so the comparison covers just the count and the
    // three values, whichever program is meant.
    for (const auto& c : gl.Named("glUniform3iv"))
        misc += c.args == std::vector<double>{c.args[0], 1, 1, 128, 50};
    EXPECT_EQ(two, 1u);
    EXPECT_EQ(misc, 2u);
}

TEST(GLShaderHelper, FrameBatchesAndGridToggle)
{
    Fixture f(3);
    GLShaderHelper& h = *f.helper;
    h.SetFlags(h.GetFlags() | kGLFlagBox);
    // Two toggles leave the flag as it was but rebuild the frame, which brings in the box flag set
    // just before.
    h.ToggleFlags(kGLFlagGrid);
    h.ToggleFlags(kGLFlagGrid);  // box and grid now
    ASSERT_EQ(h.GetFrameBatches().GetSize(), 2);
    // 12 edges with two ends each make the 24 indices of the box; the 54 of the grid are 27 lines.
    EXPECT_EQ(h.GetFrameBatches()[0]->GetIndexCount(), 24);
    EXPECT_EQ(h.GetFrameBatches()[0]->GetMode(), MvGL::kLines);
    EXPECT_EQ(h.GetFrameBatches()[1]->GetIndexCount(), 54);
    // Toggling the grid rebuilds the frame only.
    const GLShaderData* mesh = &h.PointMesh();
    h.ToggleFlags(kGLFlagGrid);
    ASSERT_EQ(h.GetFrameBatches().GetSize(), 1);
    EXPECT_EQ(h.GetFrameBatches()[0]->GetIndexCount(), 24);
    EXPECT_EQ(&h.PointMesh(), mesh);
    EXPECT_EQ(h.GetPointEntries().size(), 3u);
}

TEST(GLShaderHelper, PointEntriesAndMeshesByMode)
{
    Fixture f(2);
    GLShaderHelper& h = *f.helper;
    ASSERT_EQ(h.GetPointEntries().size(), 2u);
    const auto& e = h.GetPointEntries()[1];
    // Positions are centred by taking 0.5 away, so x = 0.1 becomes -0.4; colours are divided by
    // 255 and get an alpha of 1.
    EXPECT_FLOAT_EQ(e.position[0], 0.1f - 0.5f);
    EXPECT_FLOAT_EQ(e.position[2], 0.25f - 0.5f);
    EXPECT_FLOAT_EQ(e.colour[0], 1.0f / 255.0f);
    EXPECT_FLOAT_EQ(e.colour[3], 1.0f);

    h.SetPointMode(1);  // cubes
    EXPECT_EQ(h.GetFlags() & kGLFlagPointModes, kGLFlagCubes);
    EXPECT_EQ(h.PointMesh().GetIndexCount(), 14);
    // After SetFlags the two update steps are called by hand; SetPointMode above needed no further
    // call for the new mesh.
    for (uint32_t m : {kGLFlagPoints, kGLFlagCubes, kGLFlagSpheres}) {
        h.SetFlags((h.GetFlags() & ~kGLFlagPointModes) | m);
        h.RebuildPointMeshes();
        h.UpdateLightingUniform();
        // One index for a point, 14 for the cube strip, 272 for a sphere of 8 slices. The outline
        // of the solid shapes is a line strip, while points are outlined by a point.
        const int expected = m == kGLFlagPoints ? 1 : m == kGLFlagCubes ? 14 : 2 * 8 * 17;
        EXPECT_EQ(h.PointMesh().GetIndexCount(), expected) << m;
        EXPECT_EQ(h.HighlightMesh().GetMode(), m == kGLFlagPoints ? MvGL::kPoints : MvGL::kLineStrip);
        // Points are never lit.
        EXPECT_EQ(h.GetLightingSwitch(), m == kGLFlagPoints ? 0 : 1) << m;
    }
}

// The instance buffers' positions (three floats per point) as the recorder kept them.
std::vector<float> InstancePositions(const Fixture& f)
{
    uint32_t bound = 0; // the array buffer bound when the attribute is pointed at it
    // An attribute takes its data from the array buffer bound when glVertexAttribPointer is
    // called, so the bindings are followed through the log up to the first call for the instance
    // position.
    for (const auto& c : f.gl.calls) {
        if (c.name == "glBindBuffer" && uint32_t(c.args[0]) == MvGL::kArrayBuffer)
            bound = uint32_t(c.args[1]);
        if (c.name == "glVertexAttribPointer" && c.args[0] == GLShaderProgram::kInstancePositionAttribute)
            return f.Floats(bound);
    }
    // Without such a call the result is empty, and the size check in the calling test fails.
    return {};
}

TEST(GLShaderHelper, DrawsTheVisiblePointsAsInstancesOfOneMesh)
{
    Fixture f(5);
    GLShaderHelper& h = *f.helper;
    // Hiding 1 and 3 leaves gaps, so the buffers have to be packed: instance k is point 2k.
    h.SetHiddenPoints("1 3");
    f.gl.Clear();
    h.Draw();
    // One instanced draw of the sphere strip for the 3 visible points, none per point.
    const auto instanced = f.gl.Named("glDrawElementsInstanced");
    ASSERT_EQ(instanced.size(), 1u);
    EXPECT_EQ(uint32_t(instanced[0].args[0]), MvGL::kTriangleStrip);
    EXPECT_EQ(instanced[0].args[1], h.PointMesh().GetIndexCount());
    EXPECT_EQ(instanced[0].args[2], 3);
    for (const auto& c : f.gl.Named("glDrawElements"))
        EXPECT_NE(uint32_t(c.args[0]), MvGL::kTriangleStrip);
    // The buffers hold points 0, 2 and 4, advancing once per instance.
    const std::vector<float> positions = InstancePositions(f);
    ASSERT_EQ(positions.size(), 9u);
    for (int k = 0; k < 3; ++k)
        EXPECT_FLOAT_EQ(positions[size_t(3 * k)], h.GetPointEntries()[size_t(2 * k)].position[0]);
    // A divisor of 1 moves an attribute on once per instance instead of once per vertex; position
    // and colour both need it, or the copies would not get their own values.
    size_t divisors = 0;
    for (const auto& c : f.gl.Named("glVertexAttribDivisor"))
        divisors += (c.args[0] == GLShaderProgram::kInstancePositionAttribute
                        || c.args[0] == GLShaderProgram::kInstanceColourAttribute)
            && c.args[1] == 1;
    EXPECT_EQ(divisors, 2u);
    EXPECT_EQ(f.gl.Count("glPrimitiveRestartIndex"), 1u);
    // The value has to equal the index that ends the wedges in the mesh, or the strips would run
    // into one another.
    EXPECT_EQ(f.gl.Named("glPrimitiveRestartIndex")[0].args[0], 0xFFFF);
    EXPECT_EQ(f.gl.Named("glDepthFunc")[0].args[0], MvGL::kLequal);
    // The grid batch is drawn with the scene program.
    size_t lines = 0;
    // The 54 indices tell the grid from other line batches.
    for (const auto& c : f.gl.Named("glDrawElements"))
        lines += uint32_t(c.args[0]) == MvGL::kLines && c.args[1] == 54;
    EXPECT_EQ(lines, 1u);
    // Drawn again with nothing changed, the buffers are not uploaded again.
    f.gl.Clear();
    h.Draw();
    EXPECT_EQ(f.gl.Count("glBufferData"), 0u);
}

// A cloud whose meshes together pass what one frame may draw comes in parts that cover
// every visible point once, the frame and scene after the last; the coarse picture draws
// them all at once as cubes, or as points when cubes are still too many.
TEST(GLShaderHelper, LargeCloudsAreDrawnInPartsAfterACoarsePicture)
{
    const int perPart = int(GLShaderHelper::kVerticesPerPart);
    // The counts are taken from the limit. One point is hidden below, so adding 2 to the quotient
    // leaves one visible mesh more than fits: with a limit of 1,000,000 and 272 indices per
    // sphere, 3676 fit and 3677 are visible, together 1,000,144. The last row does the same with
    // 14 indices per cube, so that even the cubes are too many and the coarse picture falls back
    // to points.
    struct Case {
        int points;
        int slices;
        bool inParts;
        uint32_t coarseMode;
    };
    // A sphere of n slices has 2n(2n + 1) indices; a cube 14.
    const Case cases[] = {
        {10, 8, false, MvGL::kTriangleStrip},
        {perPart / (2 * 8 * 17) + 2, 8, true, MvGL::kTriangleStrip},
        {perPart / 14 + 2, 8, true, MvGL::kPoints},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.points);
        Fixture f(c.points, c.slices);
        GLShaderHelper& h = *f.helper;
        h.SetHiddenPoints("0");
        EXPECT_EQ(h.IsDrawnInParts(), c.inParts);
        f.gl.Clear();
        h.DrawCoarse();
        const auto coarse = f.gl.Named("glDrawElementsInstanced");
        ASSERT_EQ(coarse.size(), 1u);
        // The hidden point is missing from the coarse picture too.
        EXPECT_EQ(coarse[0].args[2], c.points - 1);
        EXPECT_EQ(coarse[0].args[1], c.inParts ? (c.coarseMode == MvGL::kPoints ? 1 : 14) : h.PointMesh().GetIndexCount());
        EXPECT_EQ(uint32_t(coarse[0].args[0]), c.coarseMode);
        if (!c.inParts)
            continue;
        f.gl.Clear();
        h.StartParts();
        int parts = 0;
        bool done = false;
        // Smaller than the part size the helper suggests, so that several parts are needed; the 1
        // keeps the step above zero even for a suggestion below 3.
        const int step = h.GetFirstPartPoints() / 3 + 1;
        // The bound of 100 ends the loop if the helper does not report the last part, and the
        // assertion below then fails.
        while (!done && parts < 100) {
            done = h.DrawNextPart(step);
            ++parts;
        }
        ASSERT_TRUE(done);
        int drawn = 0;
        for (const auto& d : f.gl.Named("glDrawElementsInstanced")) {
            EXPECT_EQ(d.args[1], h.PointMesh().GetIndexCount());
            drawn += int(d.args[2]);
        }
        EXPECT_EQ(drawn, c.points - 1);
        // The number of parts is rounded up: 10 visible points in steps of 4 would take (10 + 3) /
        // 4 = 3 parts. With the sum above, this shows that no part is empty or overlaps another.
        EXPECT_EQ(parts, (c.points - 1 + step - 1) / step);
        // Each part is finished on return; the screen is cleared once, by the first.
        EXPECT_EQ(f.gl.Count("glFinish"), size_t(parts));
        EXPECT_EQ(f.gl.Count("glClear"), 1u);
        size_t grid = 0;
        for (const auto& d : f.gl.Named("glDrawElements"))
            grid += uint32_t(d.args[0]) == MvGL::kLines;
        EXPECT_EQ(grid, 1u);
    }
}

TEST(GLShaderHelper, PickByColourAndHighlight)
{
    Fixture f(300);
    GLShaderHelper& h = *f.helper;
    // Tracking makes Pick remember the point it found, so that a later Draw can outline it.
    h.SetFlags(h.GetFlags() | kGLFlagTracking);
    f.gl.pixelSet = true;
    // The bytes are read with the highest first: 0 × 65536 + 1 × 256 + 2 = 258.
    f.gl.pixel[0] = 0, f.gl.pixel[1] = 1, f.gl.pixel[2] = 2;  // index 258
    EXPECT_EQ(h.Pick(10, 10), 258);
    f.gl.pixel[0] = f.gl.pixel[1] = f.gl.pixel[2] = 255;
    EXPECT_EQ(h.PickByColour(10, 10), -1);
    f.gl.pixel[0] = 0, f.gl.pixel[1] = 0, f.gl.pixel[2] = 7;
    f.gl.readPixelsError = 0x502;
    EXPECT_EQ(h.PickByColour(10, 10), -1);
    // Has to be reset, as the recorder would otherwise fail the reads of the picks that follow.
    f.gl.readPixelsError = 0;

    // Hidden points are not in the picking pass, which reads its colours per instance.
    h.SetHiddenPoints("0");
    f.gl.Clear();
    h.PickByColour(1, 1);
    const auto picking = f.gl.Named("glDrawElementsInstanced");
    ASSERT_EQ(picking.size(), 1u);
    EXPECT_EQ(picking[0].args[2], 299);

    // Highlight: black over light points, white over dark ones. Point 255 is red 255
    // (L* 53), point 0 is red 0 with green 10, blue 20 (dark).
    for (int index : {255, 2}) {
        // Splits the index into the bytes the picking pass would have drawn: 255 becomes 0, 0,
        // 255.
        f.gl.pixel[0] = 0, f.gl.pixel[1] = uint8_t(index >> 8), f.gl.pixel[2] = uint8_t(index & 255);
        ASSERT_EQ(h.Pick(5, 5), index);
        f.gl.Clear();
        h.Draw();
        const auto colours = f.gl.Named("glUniform4fv");
        bool found = false;
        for (const auto& c : colours)
            if (c.args.size() == 6 && std::abs(c.args[5] - 0.5) < 1e-6) {
                found = true;
                EXPECT_EQ(c.args[2], index == 255 ? 0.0 : 1.0) << index;
            }
        EXPECT_TRUE(found) << index;
        // The outline is drawn on its own and not as an instance, so it shows up among the plain
        // glDrawElements calls.
        size_t outline = 0;
        for (const auto& c : f.gl.Named("glDrawElements"))
            outline += uint32_t(c.args[0]) == MvGL::kLineStrip;
        EXPECT_EQ(outline, 1u);
    }
}

TEST(GLShaderHelper, QuadBecomesTwoTriangles)
{
    Fixture f(1);
    GLShaderHelper& h = *f.helper;
    // Forgets the buffers of meshes and points, so that the search below runs over those of the
    // scene.
    f.gl.bufferBytes.clear();
    h.SetScene("q 255 0 0 0 0 0 0 255 0 1 0 0 0 0 255 1 1 0 255 255 0 0 1 0");
    ASSERT_EQ(h.GetSceneBatches().GetSize(), 1);
    const GLShaderData& b = *h.GetSceneBatches()[0];
    EXPECT_EQ(b.GetMode(), MvGL::kTriangles);
    EXPECT_EQ(b.GetIndexCount(), 6);
    // The positions (A, B, C, A, C, D): the first float buffer of 18 values.
    bool found = false;
    for (const auto& [name, bytes] : f.gl.bufferBytes) {
        // Six vertices have 18 position floats but 24 colour floats, so the size is enough to pass
        // over the colours.
        if (bytes.size() != 18 * sizeof(float))
            continue;
        const std::vector<float> p = f.Floats(name);
        const std::vector<float> expected = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 0, 0, 1, 1, 0, 0, 1, 0};
        if (p == expected)
            found = true;
    }
    EXPECT_TRUE(found);
}

TEST(GLShaderHelper, LongRunsContinueInFurtherBatches)
{
    struct Case {
        const char* word;
        uint32_t mode;
        int carried;  // vertices repeated at the start of the next batch
    };
    // Separate points need nothing from the batch before. A line strip repeats the last vertex, or
    // a gap would open where the batches meet.
    for (const Case& c : {Case{"p", MvGL::kPoints, 0}, Case{"l", MvGL::kLineStrip, 1}}) {
        Fixture f(1);
        GLShaderHelper& h = *f.helper;
        std::string script;
        script.reserve(70000 * 16);
        // 70000 is above the 65534 vertices of one batch and below two, hence exactly two batches:
        // the second holds 4466 points, or 4467 strip vertices.
        for (int i = 0; i < 70000; ++i)
            script += std::string(c.word) + " 0.5 " + std::to_string(i % 97) + " 0.25\n";
        h.SetScene(script.c_str());
        const auto& batches = h.GetSceneBatches();
        ASSERT_EQ(batches.GetSize(), 2) << c.word;
        EXPECT_EQ(batches[0]->GetMode(), c.mode);
        EXPECT_EQ(batches[1]->GetMode(), c.mode);
        EXPECT_EQ(batches[0]->GetIndexCount(), GLShaderData::kMaxVertices);
        EXPECT_EQ(TotalIndices(batches), 70000 + c.carried) << c.word;
        EXPECT_TRUE(batches[1]->IsClosed());
        f.gl.Clear();
        h.Draw();
        size_t drawn = 0;
        // Filtering by mode leaves out the grid, which is drawn as separate lines; the data points
        // are drawn as instances and do not appear here.
        for (const auto& call : f.gl.Named("glDrawElements"))
            if (uint32_t(call.args[0]) == c.mode)
                drawn += size_t(call.args[1]);
        EXPECT_EQ(drawn, size_t(70000 + c.carried));
    }
}

TEST(GLShaderHelper, SceneSpheresCarryTheScriptColour)
{
    Fixture f(1);
    GLShaderHelper& h = *f.helper;
    f.gl.Clear();
    h.SetScene("c 255 0 0 sp 0.5 0.5 0.5 0.1 cb 0.5 0.5 0.5 0.1");
    ASSERT_EQ(h.GetSceneBatches().GetSize(), 2);
    // Colours at attribute 1, normals at attribute 2.
    size_t colourAttribs = 0, normalAttribs = 0;
    // The first two arguments are the attribute number and the number of components, so 1 with 4
    // is a colour and 2 with 3 a normal. Both batches are expected to set up both.
    for (const auto& c : f.gl.Named("glVertexAttribPointer")) {
        colourAttribs += c.args[0] == 1 && c.args[1] == 4;
        normalAttribs += c.args[0] == 2 && c.args[1] == 3;
    }
    EXPECT_EQ(colourAttribs, 2u);
    EXPECT_EQ(normalAttribs, 2u);
    // Cube: 14 vertices of red.
    const GLShaderData& cube = *h.GetSceneBatches()[1];
    EXPECT_EQ(cube.GetIndexCount(), 14);
    bool red = false;
    // 14 vertices of four floats pick out the colours of the cube: its positions and normals have
    // three floats, and the sphere has more vertices. Element 55 = 13 × 4 + 3 is the alpha of the
    // last vertex.
    for (const auto& [name, bytes] : f.gl.bufferBytes)
        if (bytes.size() == 14 * 4 * sizeof(float)) {
            const std::vector<float> c = f.Floats(name);
            red = c[0] == 1.0f && c[1] == 0.0f && c[55] == 1.0f;
        }
    EXPECT_TRUE(red);
}

TEST(GLShaderHelper, NewPointDataDropsTheScene)
{
    Fixture f(2);
    GLShaderHelper& h = *f.helper;
    h.SetScene("p 0 0 0");
    EXPECT_EQ(h.GetSceneBatches().GetSize(), 1);
    // A scene belongs to the points it was set for: new data clears both its batches and its
    // script text, while the grid is kept.
    h.SetPointData(MvwxPointHex({{1, 2, 3, 0.5f, 0.5f, 0.5f}}).c_str());
    EXPECT_EQ(h.GetSceneBatches().GetSize(), 0);
    EXPECT_TRUE(h.GetScene().IsEmpty());
    EXPECT_EQ(h.GetPointEntries().size(), 1u);
    EXPECT_EQ(h.GetFrameBatches().GetSize(), 1);  // the grid
}

TEST(GLShaderHelper, PointsModeUnlightsSceneAndPointsAtOnce)
{
    Fixture f(2);
    GLShaderHelper& h = *f.helper;
    h.SetScene("t 255 0 0 0 0 0 255 0 0 0.1 0 0 255 0 0 0 0.1 0");
    f.gl.Clear();
    // Set after the scene was built, so the test shows that the change reaches batches that
    // already exist, without a new SetScene.
    h.SetPointMode(3);  // points
    h.Draw();
    // The scene program's last miscParams before its triangles carries the switch 0.
    const double sceneMisc = h.SceneProgram().GetUniformLocation("miscParams");
    // The calls are told apart by location alone, which works only if the two programs have
    // different ones.
    ASSERT_NE(sceneMisc, h.ObjectsProgram().GetUniformLocation("miscParams"));
    int lastSwitch = -1;
    bool sceneDrawn = false;
    // Goes through the log in order and remembers the latest switch, so the check sees the value
    // in force when the triangles are drawn. The start value -1 fails it if none was sent before.
    for (const auto& c : f.gl.calls) {
        if (c.name == "glUniform3iv" && c.args[0] == sceneMisc)
            lastSwitch = int(c.args[2]);
        if (c.name == "glDrawElements" && uint32_t(c.args[0]) == MvGL::kTriangles) {
            sceneDrawn = true;
            EXPECT_EQ(lastSwitch, 0);
        }
    }
    EXPECT_TRUE(sceneDrawn);
    EXPECT_EQ(h.GetLightingSwitch(), 0);
}
