/*
 * Drives GLHelper through a recording subclass and a recording GL object, then compares counters,
 * flags and call traces with fixed expectations. Point data goes in as hex text built from records
 * and comes back out as counts, default sizes and pick results. The settings store, the last GL
 * error and the screenshot writer are shared by the whole process, so tests that replace them put
 * the old value back. A settings scope has to exist before a helper is built and outlive it,
 * because the helper reads the store when constructed and writes it when destroyed.
 */
#include "MvwxClasses/GL/GLHelper.h"

#include <cmath>
#include <cstring>
#include <regex>

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>
#include <zlib.h>

#include "MvTestSupport.h"
#include "MvwxGLRecorder.h"
#include "Mvio/MvFileSpec.h"
#include "MvwxClasses/GL/GLCamera.h"
#include "MvwxClasses/GL/GLSettings.h"

namespace {
// A fresh in-memory settings store for one test; the previous store comes back after.
class SettingsScope {
public:
    // SetGLSettings returns the store it replaces. `store` is declared before mOld, so it is fully
    // constructed by the time its address is installed.
    SettingsScope() : mOld(SetGLSettings(&store)) {}
    // The destructor body runs before the members go, so the shared pointer has left `store`
    // before `store` dies. Scopes must therefore nest.
    ~SettingsScope() { SetGLSettings(mOld); }
    GLMemorySettings store;

private:
    // The store that was active before this scope. It is only put back here, not deleted.
    GLSettings* mOld;
};

// A back end whose camera can be taken away.
class NoCameraHelper : public MvwxRecordingHelper {
public:
    // The base constructor finishes with its usual camera, so only calls made after construction
    // meet the null one.
    explicit NoCameraHelper(MvwxGLApi& gl) : MvwxRecordingHelper(gl) { SetCamera(nullptr); }
};

// Member order matters: the helper is declared last, so it is built after the store and recorder
// it uses and destroyed before them. Its destructor still writes settings into the store.
struct Fixture {
    SettingsScope settings;
    MvwxGLRecorder gl;
    MvObjectPtr<MvwxRecordingHelper> helper;
    Fixture() { helper.Adopt(new MvwxRecordingHelper(gl)); }
};

// Makes n records in the order red, green, blue, x, y, z. The position comes from the decimal
// digits of the index: record 345 has red 89 (345 % 256), x 0.5, y 0.4 and z 0.3. Positions repeat
// after 1000 records.
std::vector<GLPointRecord> Grid(int n)
{
    std::vector<GLPointRecord> points;
    for (int i = 0; i < n; ++i)
        points.push_back({float(i % 256), 0, 0, float(i % 10) / 10, float(i / 10 % 10) / 10, float(i / 100 % 10) / 10});
    return points;
}
}  // namespace

TEST(GLHelper, PointRecordsAreWholeTwentyFourBytes)
{
    Fixture f;
    // Six floats of four bytes give 24 bytes, or 48 hex digits. The values have exact binary
    // forms, so they can be compared for equality after the round trip.
    const std::string one = MvwxPointHex({{255, 128, 0, 0.25f, 0.5f, 1.0f}});
    ASSERT_EQ(one.size(), 48u);
    struct Case {
        std::string hex;
        int count;
    };
    // An incomplete last record is dropped and the whole ones before it are kept: 47 bytes still
    // give one point. An odd digit count rejects the entire text instead, so 49 digits give none
    // although a full record comes first.
    const Case cases[] = {
        {one, 1},
        {one + one.substr(0, 46), 1},  // 47 bytes
        {one.substr(0, 46), 0},        // 23 bytes
        {one + one, 2},
        {one + "0", 0},                // odd length
        {one.substr(0, 40) + "zz" + one.substr(42), 0},  // not a hex digit
        {"", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hex.size());
        // Three points match none of the expected counts, so data left over from this load would
        // show up as a failure.
        f.helper->SetPointData(MvwxPointHex(Grid(3)).c_str());  // something to replace
        // Read after the filler load, so the difference covers the tested call alone. Rejected and
        // empty text must also give exactly one notification.
        const int changed = f.helper->pointDataChanged;
        f.helper->SetPointData(c.hex.c_str());
        EXPECT_EQ(f.helper->GetPointCount(), c.count);
        EXPECT_EQ(f.helper->pointDataChanged, changed + 1);
    }
    f.helper->SetPointData(one.c_str());
    const GLPointRecord p = f.helper->GetPoint(0);
    EXPECT_EQ(p.red, 255.0f);
    EXPECT_EQ(p.green, 128.0f);
    EXPECT_EQ(p.x, 0.25f);
    EXPECT_EQ(p.z, 1.0f);
}

TEST(GLHelper, DefaultPointSizeAndModeFollowCount)
{
    struct Case {
        int count;
        float size;
        uint32_t mode;
    };
    // Size and mode change at different counts. The size drops above 500 and again above 4000,
    // while spheres give way to cubes only above 10000.
    const Case cases[] = {{500, 3.0f, kGLFlagSpheres}, {501, 2.0f, kGLFlagSpheres}, {4000, 2.0f, kGLFlagSpheres},
                          {4001, 2.0f / 1.5f, kGLFlagSpheres}, {10000, 2.0f / 1.5f, kGLFlagSpheres},
                          {10001, 2.0f / 1.5f, kGLFlagCubes}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        // A fresh helper for each count keeps a size or mode set by an earlier load from
        // influencing the next.
        Fixture f;
        // The initial flags already contain spheres, which would stand as a chosen mode, so the
        // mode bits are cleared to let the count decide.
        f.helper->SetFlags(f.helper->GetFlags() & ~kGLFlagPointModes);
        f.helper->SetPointData(MvwxPointHex(Grid(c.count)).c_str());
        EXPECT_EQ(f.helper->GetPointSize(), c.size);
        EXPECT_EQ(f.helper->GetFlags() & kGLFlagPointModes, c.mode);
    }
    // A chosen size and mode stay when new data arrives.
    Fixture f;
    f.helper->SetFlags((f.helper->GetFlags() & ~kGLFlagPointModes) | kGLFlagPoints);
    // The maximum has to come first, since sizes are refused without one. By count alone, the 20
    // points below would get size 3 and spheres.
    f.helper->SetMaxPointSize(10);
    f.helper->SetPointSize(7);
    f.helper->SetPointData(MvwxPointHex(Grid(20)).c_str());
    EXPECT_EQ(f.helper->GetPointSize(), 7.0f);
    EXPECT_EQ(f.helper->GetFlags() & kGLFlagPointModes, kGLFlagPoints);
}

TEST(GLHelper, SettingsAtConstructionReloadAndDestruction)
{
    SettingsScope s;
    MvwxGLRecorder gl;
    {
        // Nothing stored: filled, slices 0, no tracking; the initial flags 0x9842.
        MvObjectPtr<MvwxRecordingHelper> h;
        h.Adopt(new MvwxRecordingHelper(gl));
        EXPECT_EQ(h->GetFlags(), 0x9842u);
        EXPECT_EQ(h->GetSphereSlices(), 0);
        // Reload with nothing stored: slices 20.
        EXPECT_TRUE(h->LoadSphereSlicesSetting());
        EXPECT_EQ(h->GetSphereSlices(), 20);
        h->SetPolygonMode(MvGL::kLine);
        h->ToggleFlags(kGLFlagTracking);
    }
    // The helper died at the end of the block above, and its destructor stored these values. The
    // default of -1 tells a missing key from a stored 0, which here means line mode.
    EXPECT_EQ(s.store.GetInt(kGLPolygonModeKey, -1), 0);
    EXPECT_EQ(s.store.GetInt(kGLSphereSlicesKey, -1), 20);
    EXPECT_EQ(s.store.GetInt(kGLObjectTrackingKey, -1), 1);

    struct Case {
        int polygon, slices, tracking;
        uint32_t flags;
        uint16_t storedSlices;
    };
    // Polygon 0 is the only value here that removes 0x8000 from the flags; 5 counts as filled just
    // like 1. Slices 0 stays 0 and is not raised to the minimum, whereas -3 becomes 2.
    const Case cases[] = {
        {1, 12, 1, 0x9842 | kGLFlagTracking, 12},
        {0, 0, 0, 0x1842, 0},
        {5, 64, 2, 0x9842, 64},      // tracking only exactly 1
        {1, 500, 0, 0x9842, 64},     // out of the mesh range: clamped
        {1, -3, 0, 0x9842, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.polygon << " " << c.slices << " " << c.tracking);
        // All three keys are written again on every pass, because the helper of the previous pass
        // stored its own values when it was destroyed.
        s.store.SetInt(kGLPolygonModeKey, c.polygon);
        s.store.SetInt(kGLSphereSlicesKey, c.slices);
        s.store.SetInt(kGLObjectTrackingKey, c.tracking);
        MvObjectPtr<MvwxRecordingHelper> h;
        h.Adopt(new MvwxRecordingHelper(gl));
        EXPECT_EQ(h->GetFlags(), c.flags);
        EXPECT_EQ(h->GetSphereSlices(), c.storedSlices);
    }
}

TEST(GLHelper, ReloadOperationsReportChanges)
{
    Fixture f;
    GLMemorySettings& store = f.settings.store;
    // Polygon mode: only a change toggles; any non-zero value is filled.
    store.SetInt(kGLPolygonModeKey, 1);
    // A new helper is already filled, so a stored 1 changes nothing and the reload reports false.
    EXPECT_FALSE(f.helper->LoadPolygonModeSetting());
    store.SetInt(kGLPolygonModeKey, 0);
    EXPECT_TRUE(f.helper->LoadPolygonModeSetting());
    EXPECT_EQ(f.helper->GetPolygonMode(), MvGL::kLine);
    EXPECT_FALSE(f.helper->LoadPolygonModeSetting());
    store.SetInt(kGLPolygonModeKey, 2);
    EXPECT_TRUE(f.helper->LoadPolygonModeSetting());
    // The second load of 2 reports no change, so the comparison is between filled and not filled,
    // not between raw stored numbers.
    EXPECT_FALSE(f.helper->LoadPolygonModeSetting());
    EXPECT_EQ(f.helper->GetPolygonMode(), MvGL::kFill);
    // Slices: 0 keeps the current value.
    store.SetInt(kGLSphereSlicesKey, 16);
    EXPECT_TRUE(f.helper->LoadSphereSlicesSetting());
    // A stored 0 differs from a missing key: it keeps the current 16, while a missing key makes a
    // reload use 20.
    store.SetInt(kGLSphereSlicesKey, 0);
    EXPECT_FALSE(f.helper->LoadSphereSlicesSetting());
    EXPECT_EQ(f.helper->GetSphereSlices(), 16);
    // Only the load of 16 notifies; the ignored 0 does not.
    EXPECT_EQ(f.helper->sphereSlicesChanged, 1);
    // Tracking: 0 clears, 1 sets, others leave it.
    const int values[] = {1, 7, 0, 7};
    // The value 7 is tried once with tracking on and once with it off, which shows that it keeps
    // either state.
    const bool expected[] = {true, true, false, false};
    for (int i = 0; i < 4; ++i) {
        store.SetInt(kGLObjectTrackingKey, values[i]);
        f.helper->LoadTrackingSetting();
        EXPECT_EQ((f.helper->GetFlags() & kGLFlagTracking) != 0, expected[i]) << values[i];
    }
}

TEST(GLHelper, PointSizeRules)
{
    Fixture f;
    GLHelper& h = *f.helper;
    // Without a maximum every size and every step is refused.
    h.SetPointSize(2);
    h.GrowPointSize(1);
    h.ShrinkPointSize(1);
    h.MultiplyPointSize(2);
    h.DividePointSize(2);
    // A helper that has never been given a size reports -1. The refused calls must leave that
    // alone and not reach the apply hook, which the next check counts.
    EXPECT_EQ(h.GetPointSize(), -1.0f);
    EXPECT_EQ(f.helper->pointSizeApplied, 0);
    h.SetMaxPointSize(10);
    struct Step {
        const char* what;
        // The lambdas below capture nothing, so they convert to this plain function pointer.
        void (*apply)(GLHelper&);
        float size;
    };
    // The steps run in order on one helper, each starting from the size the last one left.
    // Shrinking 2.5 by 2.45 leaves 0.05, which is accepted although it is below 0.1; shrinking
    // that by 0.1 gives 0.1 and not -0.05. Growing by 0.4 then gives 0.5, which the new maximum
    // cuts to 0.3.
    const Step steps[] = {
        {"set 4", [](GLHelper& g) { g.SetPointSize(4); }, 4.0f},
        {"set above maximum refused", [](GLHelper& g) { g.SetPointSize(10.5f); }, 4.0f},
        {"set at maximum", [](GLHelper& g) { g.SetPointSize(10); }, 10.0f},
        {"grow clamps", [](GLHelper& g) { g.GrowPointSize(0.1f); }, 10.0f},
        {"multiply clamps", [](GLHelper& g) { g.MultiplyPointSize(3); }, 10.0f},
        {"divide", [](GLHelper& g) { g.DividePointSize(4); }, 2.5f},
        {"shrink", [](GLHelper& g) { g.ShrinkPointSize(2.45f); }, 2.5f - 2.45f},
        {"shrink at or below 0.1 gives 0.1", [](GLHelper& g) { g.ShrinkPointSize(0.1f); }, 0.1f},
        {"again exactly 0.1", [](GLHelper& g) { g.ShrinkPointSize(0.1f); }, 0.1f},
        {"divide at 0.1", [](GLHelper& g) { g.DividePointSize(2); }, 0.1f},
        {"grow", [](GLHelper& g) { g.GrowPointSize(0.4f); }, 0.1f + 0.4f},
        {"lower maximum pulls the size down", [](GLHelper& g) { g.SetMaxPointSize(0.3f); }, 0.3f},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.apply(h);
        EXPECT_FLOAT_EQ(h.GetPointSize(), s.size);
    }
}

TEST(GLHelper, PointModeLightingModeAndSlices)
{
    Fixture f;
    GLHelper& h = *f.helper;
    // Every expected value below includes these bits, so a mode change that touched any other flag
    // would fail.
    const uint32_t others = h.GetFlags() & ~kGLFlagPointModes;
    struct Case {
        int mode;
        uint32_t bit;
    };
    // The order matters, because mode 0 steps on from the current mode: points, cubes, spheres,
    // points. Modes 4, -1 and 40 are each tried while points are on, and points stay on.
    const Case modes[] = {{1, kGLFlagCubes}, {2, kGLFlagSpheres}, {3, kGLFlagPoints}, {4, kGLFlagPoints},
                          {0, kGLFlagCubes}, {0, kGLFlagSpheres}, {0, kGLFlagPoints}, {-1, kGLFlagPoints},
                          {40, kGLFlagPoints}};
    for (const Case& c : modes) {
        SCOPED_TRACE(c.mode);
        h.SetPointMode(c.mode);
        EXPECT_EQ(h.GetFlags(), others | c.bit);
    }
    const uint32_t lightBits = kGLFlagColours | kGLFlagLighting;
    h.SetLightingMode(1);
    // Starting with both bits off, mode 0 steps through colours, lighting, both and none, and then
    // starts again.
    const uint32_t cycle[] = {kGLFlagColours, kGLFlagLighting, lightBits, 0, kGLFlagColours};
    for (uint32_t bits : cycle) {
        h.SetLightingMode(0);
        EXPECT_EQ(h.GetFlags() & lightBits, bits);
    }
    h.SetLightingMode(3);
    EXPECT_EQ(h.GetFlags() & lightBits, lightBits);
    h.SetLightingMode(2);
    EXPECT_EQ(h.GetFlags() & lightBits, kGLFlagColours);
    // An unknown mode must leave the light bits alone and must not cause a rebuild either, hence
    // the count taken beforehand.
    const int rebuilds = f.helper->rebuilds;
    h.SetLightingMode(9);
    EXPECT_EQ(h.GetFlags() & lightBits, kGLFlagColours);
    EXPECT_EQ(f.helper->rebuilds, rebuilds);

    // The second decrease from 3 and the second increase from 63 run into the limits 2 and 64.
    // Setting the value already held returns false.
    h.SetSphereSlices(3);
    h.DecreaseSphereSlices();
    h.DecreaseSphereSlices();
    EXPECT_EQ(h.GetSphereSlices(), 2);
    h.SetSphereSlices(63);
    h.IncreaseSphereSlices();
    h.IncreaseSphereSlices();
    EXPECT_EQ(h.GetSphereSlices(), 64);
    EXPECT_FALSE(h.SetSphereSlices(64));
}

TEST(GLHelper, KeyTable)
{
    constexpr int kNumpad2 = 326, kAdd = 335, kNumpadSubtract = 390, kNumpadDivide = 392, kNumpadEqual = 386;
    struct Case {
        int key;
        bool ctrl, alt;
        bool consumed;
        uint32_t flagsAfter;  // from 0x9842 with maximum point size 10 and size 2
        float zoom;
        float pointSize;
    };
    const uint32_t start = 0x9842;
    // Being consumed is separate from having an effect: Ctrl+L is consumed and changes nothing,
    // while a plain '+' is passed on. The start value has filled, spheres, colours and lighting on
    // and tracking off, so an XOR with lighting switches it off and one with tracking switches it
    // on.
    const Case cases[] = {
        {'T', true, true, true, start ^ kGLFlagTracking, 0, 2},
        {'L', false, false, true, start & ~kGLFlagFilled, 0, 2},
        {'L', true, true, true, start ^ kGLFlagLighting, 0, 2},
        {'L', true, false, true, start, 0, 2},  // no row: consumed, nothing
        {'F', false, false, true, start, 0, 2},
        {'P', false, true, true, (start & ~kGLFlagPointModes) | kGLFlagCubes, 0, 2},
        {'P', false, false, true, start, 0, 2},
        {'B', true, false, true, start & ~(kGLFlagColours | kGLFlagLighting), 0, 2},
        {'C', true, true, true, start, 0, 2},  // Alt wins: spheres, already on
        {'C', true, false, true, start | kGLFlagColours | kGLFlagLighting, 0, 2},
        {'S', false, true, true, (start & ~kGLFlagPointModes) | kGLFlagPoints, 0, 2},
        {'1', false, false, true, (start & ~kGLFlagPointModes) | kGLFlagCubes, 0, 2},
        {kNumpad2, true, false, true, (start & ~(kGLFlagColours | kGLFlagLighting)) | kGLFlagColours, 0, 2},
        {'2', false, true, true, start, 0, 2},  // Alt+2: no row
        {'+', true, false, true, start, 1, 2},
        {'=', true, true, true, start, 1, 2},
        {kAdd, false, true, true, start, 0, 2.1f},
        {'+', false, false, false, start, 0, 2},  // passed on
        {'-', true, false, true, start, -1, 2},
        {kNumpadSubtract, false, true, true, start, 0, 1.9f},
        {'-', false, false, true, start, 0, 2},
        {kNumpadDivide, false, true, true, start & ~(kGLFlagColours | kGLFlagLighting), 0, 2},  // cycle: both -> none
        {kNumpadEqual, false, true, true, (start & ~kGLFlagPointModes) | kGLFlagPoints, 0, 2},
        {'Q', false, false, false, start, 0, 2},
        {'4', false, false, false, start, 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.key << " ctrl " << c.ctrl << " alt " << c.alt);
        Fixture f;
        // Without a maximum the size of 2 would be refused, and the size keys would have nothing
        // to change.
        f.helper->SetMaxPointSize(10);
        f.helper->SetPointSize(2);
        EXPECT_EQ(f.helper->OnKey({c.key, c.ctrl, c.alt}), c.consumed);
        EXPECT_EQ(f.helper->GetFlags(), c.flagsAfter);
        EXPECT_NEAR(f.helper->GetZoomPercent(), c.zoom, 1e-4);
        EXPECT_FLOAT_EQ(f.helper->GetPointSize(), c.pointSize);
    }
}

TEST(GLHelper, PrimitiveSwitchesOnlyWhenModeChanges)
{
    Fixture f;
    const float v[3] = {1, 2, 3};
    // The second call adds its vertex to the open primitive, so no second Begin appears. The
    // two-value call still closes the points and opens a line strip, though it emits no vertex.
    // The last call closes the strip and opens nothing.
    f.helper->Primitive(MvGL::kPoints, v, 3);
    f.helper->Primitive(MvGL::kPoints, v, 3);
    f.helper->Primitive(MvGL::kLineStrip, v, 2);  // no vertex with 2 values
    f.helper->Primitive(GLHelper::kNoPrimitive, nullptr, 0);
    EXPECT_EQ(f.helper->Trace(), "Begin 0\nVertex 1 2 3\nVertex 1 2 3\nEnd\nBegin 3\nEnd");
    EXPECT_EQ(f.helper->GetCurrentPrimitive(), GLHelper::kNoPrimitive);
}

TEST(GLHelper, HiddenPointsSplitAtBlanks)
{
    Fixture f;
    f.helper->SetPointData(MvwxPointHex(Grid(10)).c_str());
    // The double blank adds no empty entry. 12 is kept in the list although only ten points are
    // loaded.
    f.helper->SetHiddenPoints("3 x 7  12");
    const MvArray<int32_t>& hidden = f.helper->GetHiddenPoints();
    ASSERT_EQ(hidden.GetSize(), 4);
    EXPECT_EQ(hidden[0], 3);
    EXPECT_EQ(hidden[1], 0);  // not a number
    EXPECT_EQ(hidden[2], 7);
    EXPECT_EQ(hidden[3], 12);
    // Point 0 is hidden only because "x" was read as 0.
    EXPECT_TRUE(f.helper->IsHidden(0));
    f.helper->SetHiddenPoints("");
    EXPECT_EQ(f.helper->GetHiddenPoints().GetSize(), 0);
    EXPECT_FALSE(f.helper->IsHidden(0));
}

TEST(GLHelper, PickByRayTakesNearestVisibleSphere)
{
    Fixture f;
    GLHelper& h = *f.helper;
    h.SetMaxPointSize(10);
    // The centre ray runs along z; the viewer is at +z.
    const std::vector<GLPointRecord> points = {
        {0, 0, 0, 0.5f, 0.5f, 0.5f},   // 0: on the ray
        {0, 0, 0, 0.5f, 0.5f, 0.9f},   // 1: on the ray, nearer the viewer
        {0, 0, 0, 0.54f, 0.5f, 0.95f}, // 2: 0.04 beside the ray, beyond radius 0.03
        {0, 0, 0, 0.5f, 0.5f, 0.9f},   // 3: same place as 1
    };
    h.SetPointData(MvwxPointHex(points).c_str());
    h.SetPointSize(3);
    // The viewport is 300 by 300 here, so (150, 150) is its centre. The pick radius is the point
    // size divided by 100, so size 3 gives 0.03 and point 2, at 0.04 from the ray, is missed.
    EXPECT_EQ(h.PickByRay(150, 150), 1);  // ties: the first
    // With tracking off, Pick gives the same answer as the ray test and also remembers it as the
    // picked index.
    EXPECT_EQ(h.Pick(150, 150), 1);
    EXPECT_EQ(h.GetPickedIndex(), 1);
    h.SetHiddenPoints("1");
    EXPECT_EQ(h.PickByRay(150, 150), 3);
    h.SetHiddenPoints("1 3");
    EXPECT_EQ(h.PickByRay(150, 150), 0);
    h.SetPointSize(5);  // radius 0.05 now reaches point 2, the nearest visible
    EXPECT_EQ(h.PickByRay(150, 150), 2);
    EXPECT_EQ(h.PickByRay(10, 10), -1);
}

TEST(GLHelper, PickByRayUnprojectsLikeGlm)
{
    Fixture f;
    GLHelper& h = *f.helper;
    h.SetMaxPointSize(10);
    // Unequal sides, a rotation and a shift make swapped axes or a transposed matrix change the
    // result, which a centred, square view could conceal.
    h.SetViewport(400, 300);
    h.SetLastMouse(100, 100);
    h.DragRotate(160, 400, 130, 300);
    h.Camera().Translate(0.1f, -0.05f, 0.0f);
    MvMatrix p, mv;
    h.Camera().GetProjection(p);
    h.Camera().GetModelView(mv);
    glm::dmat4 gp, gmv;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            // GLM indexes by column first and MvMatrix by row first, so swapping the indices
            // copies the matrix without transposing it.
            gp[c][r] = p(r, c);
            gmv[c][r] = mv(r, c);
        }
    const int mx = 230, my = 110;
    const glm::dvec4 viewport(0, 0, 400, 300);
    // Mouse y counts from the top and GLM's window y from the bottom, so 110 becomes 190. Depth 0
    // gives the point on the near plane and depth 1 the one on the far plane.
    const glm::dvec3 nearPt = glm::unProject(glm::dvec3(mx, 300 - my, 0.0), gmv, gp, viewport);
    const glm::dvec3 farPt = glm::unProject(glm::dvec3(mx, 300 - my, 1.0), gmv, gp, viewport);
    const glm::dvec3 onRay = nearPt + 0.05 * (farPt - nearPt);
    // A point on GLM's ray is hit; one placed 1.5 radii aside is not.
    const glm::dvec3 dir = glm::normalize(farPt - nearPt);
    // The cross product is perpendicular to the ray, so moving 0.045 along it gives a distance of
    // exactly that much, 1.5 times the radius 0.03 of size 3.
    const glm::dvec3 side = glm::normalize(glm::cross(dir, glm::dvec3(0, 1, 0)));
    const glm::dvec3 aside = onRay + side * 0.045;
    // The helper centres the unit cube on the origin, so 0.5 is added to turn a scene position
    // back into a stored one.
    const auto record = [](const glm::dvec3& v) {
        return GLPointRecord{0, 0, 0, float(v.x + 0.5), float(v.y + 0.5), float(v.z + 0.5)};
    };
    // The point that must be missed comes first, so the answer 1 cannot come from simply taking
    // the first record.
    h.SetPointData(MvwxPointHex({record(aside), record(onRay)}).c_str());
    h.SetPointSize(3);
    EXPECT_EQ(h.PickByRay(mx, my), 1);
    h.SetPointData(MvwxPointHex({record(aside)}).c_str());
    EXPECT_EQ(h.PickByRay(mx, my), -1);
}

TEST(GLHelper, PickByRayWithSingularMatrixPicksNothing)
{
    // A camera whose model-view matrix collapses the scene: no inverse.
    class FlatCamera : public GLShaderCamera {
    public:
        using GLShaderCamera::GLShaderCamera;
        // A row of zeros makes the determinant 0, whatever the base camera put in the other rows.
        void GetModelView(MvMatrix& out) const override
        {
            GLShaderCamera::GetModelView(out);
            for (int c = 0; c < 4; ++c)
                out.GetValueRef(2, c) = 0.0;
        }
    };
    class SwapHelper : public MvwxRecordingHelper {
    public:
        using MvwxRecordingHelper::MvwxRecordingHelper;
        // Gives the test a public way to replace the camera after construction.
        void Install(GLCamera* camera) { SetCamera(camera); }
    };
    SettingsScope s;
    MvwxGLRecorder gl;
    MvObjectPtr<SwapHelper> h;
    h.Adopt(new SwapHelper(gl));
    h->SetMaxPointSize(10);
    h->SetPointData(MvwxPointHex({{0, 0, 0, 0.5f, 0.5f, 0.5f}}).c_str());
    h->SetPointSize(3);
    // Shows first that this point can be hit with the ordinary camera and viewport.
    ASSERT_EQ(h->PickByRay(150, 150), 0);
    // A viewport without size gives no ray.
    h->SetViewport(0, 0);
    EXPECT_EQ(h->PickByRay(0, 0), -1);
    h->Install(new FlatCamera(gl));
    EXPECT_EQ(h->PickByRay(150, 150), -1);
}

TEST(GLHelper, PickWithTrackingAsksForColourPickFromBottom)
{
    Fixture f;
    f.helper->pickByColourAnswer = 42;
    f.helper->ToggleFlags(kGLFlagTracking);
    // The y passed on is 300 - 100 = 200, counted from the bottom. No points are loaded, so the
    // answer 42 is returned and remembered without being checked against the point count.
    EXPECT_EQ(f.helper->Pick(20, 100), 42);
    EXPECT_EQ(f.helper->pickByColourX, 20);
    EXPECT_EQ(f.helper->pickByColourY, 200);
    EXPECT_EQ(f.helper->GetPickedIndex(), 42);
}

TEST(GLHelper, MissingCameraRaisesPtrInvalid)
{
    SettingsScope s;
    MvwxGLRecorder gl;
    MvObjectPtr<NoCameraHelper> h;
    h.Adopt(new NoCameraHelper(gl));
    // Caught by hand because EXPECT_THROW checks only the type, and the error code matters here
    // too.
    try {
        h->SetZoomPercent(10);
        FAIL() << "no error";
    } catch (const MvError& e) {
        EXPECT_EQ(e.GetCode(), MvErr::PtrInvalid);
    }
    EXPECT_THROW(h->IsSpinning(), MvError);
}

TEST(GLHelper, InitGLAndLastGLError)
{
    Fixture f;
    // Drops the calls recorded during construction, so the trace holds only what InitGL does.
    f.gl.Clear();
    f.helper->InitGL();
    EXPECT_TRUE(f.helper->IsInitialised());
    EXPECT_EQ(f.gl.Trace(), "glEnable 2884\nglCullFace 1029\nglEnable 2929");
    // The last error is shared by the process, so it is saved here and restored at the end to keep
    // this test from affecting others.
    const uint32_t saved = MvwxGetLastGLError();
    MvwxSetLastGLError(0);
    // One queued error: the first watch takes and stores it, the second finds none and returns 0,
    // yet the stored value remains.
    f.gl.pendingErrors = {0x502};
    EXPECT_EQ(MvwxWatchGLError(f.gl), 0x502u);
    EXPECT_EQ(MvwxWatchGLError(f.gl), 0u);  // no error keeps the last one
    EXPECT_EQ(MvwxGetLastGLError(), 0x502u);
    MvwxSetLastGLError(saved);
}

namespace {
struct Shot {
    std::string path;
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
    int calls = 0;
};
// CatchShot is a free function with no object to write to, so its result has to be kept at file
// level.
Shot gShot;
void CatchShot(const MvString& path, int width, int height, const uint8_t* rgb)
{
    gShot.path = path.c_str();
    gShot.width = width;
    gShot.height = height;
    // Copies the pixels, so the checks do not depend on the caller's buffer after the call. The
    // cast makes the product size_t from the first multiplication on.
    gShot.rgb.assign(rgb, rgb + size_t(width) * height * 3);
    ++gShot.calls;
}
void FailShot(const MvString&, int, int, const uint8_t*) { MV_RAISE(FileWriteFailed, "disk full"); }
}  // namespace

TEST(GLHelper, ScreenshotReadsViewportFlipsRowsAndNamesByDate)
{
    Fixture f;
    gShot = Shot();
    const GLHelper::ScreenshotWriter old = GLHelper::SetScreenshotWriter(CatchShot);
    f.helper->SetViewport(4, 3);
    f.gl.Clear();
    EXPECT_TRUE(f.helper->OnKey({'S', true, false}));
    // Restored before the first ASSERT, because a failing ASSERT leaves the test at once and would
    // leave CatchShot installed.
    GLHelper::SetScreenshotWriter(old);
    ASSERT_EQ(gShot.calls, 1);
    // The pixel store setting is 1 during the read and is put back to 4 afterwards, with the error
    // check between the two.
    EXPECT_EQ(f.gl.Trace(), "glPixelStorei 3333 1\nglReadPixels 0 0 4 3 6407 5121\nglGetError\nglPixelStorei 3333 4");
    ASSERT_EQ(gShot.width, 4);
    ASSERT_EQ(gShot.height, 3);
    // The recorder's bottom row is 0: the picture's first row is its row 2.
    EXPECT_EQ(gShot.rgb[0], 2);
    // The recorder puts the row in a pixel's first byte and the column in its second, so byte 4 =
    // 3 * 1 + 1 holds the column of pixel 1. A row is 12 bytes, so byte 24 below starts the third
    // row.
    EXPECT_EQ(gShot.rgb[4], 1);  // second pixel: column 1
    EXPECT_EQ(gShot.rgb[12 * 2], 0);
    // Resolves a one-letter file name in the folder and cuts that letter off again, which leaves
    // the folder with its separator.
    const std::string folder = MvFileSpec(MvString("x"), MvFolder::Documents).GetPath().c_str();
    const std::string prefix = folder.substr(0, folder.size() - 1);
    EXPECT_EQ(gShot.path.substr(0, prefix.size()), prefix);
    const std::string name = gShot.path.substr(prefix.size());
    // The name comes from the clock, so only its shape can be checked. The fixed date below checks
    // the zero padding.
    EXPECT_TRUE(std::regex_match(name, std::regex(R"(View3D-Screenshot-\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.png)"))) << name;
    EXPECT_EQ(std::string(GLHelper::ScreenshotName(2026, 3, 7, 9, 5, 1).c_str()), "View3D-Screenshot-2026-03-07T09:05:01.png");
}

TEST(GLHelper, ScreenshotFailureIsSwallowed)
{
    Fixture f;
    const GLHelper::ScreenshotWriter old = GLHelper::SetScreenshotWriter(FailShot);
    EXPECT_NO_THROW(f.helper->SaveScreenshot());
    GLHelper::SetScreenshotWriter(old);
    MvTempDir dir;
    // The PNG writer itself: into a missing folder it raises (and SaveScreenshot logs).
    const uint8_t rgb[6] = {1, 2, 3, 4, 5, 6};
    // Called directly, the writer lets its error out; SaveScreenshot is what keeps such errors
    // from the caller.
    EXPECT_THROW(GLHelper::WritePng((dir.File("missing") + "/a.png").c_str(), 2, 1, rgb), MvError);
}

TEST(GLHelper, PngWriterWritesDecodableRgb)
{
    MvTempDir dir;
    const std::string path = dir.File("shot.png");
    // Rows of 5 pixels take 15 bytes, not a multiple of four, so any row padding would show. The
    // largest value is 29 * 7 = 203, so no byte wraps and all 30 differ.
    std::vector<uint8_t> rgb(5 * 2 * 3);
    for (size_t i = 0; i < rgb.size(); ++i)
        rgb[i] = uint8_t(i * 7);
    GLHelper::WritePng(path.c_str(), 5, 2, rgb.data());
    const std::string bytes = MvReadWholeFile(path);
    // The least possible size: 8 for the signature, 25 for IHDR, and 12 each for the framing of
    // IDAT and IEND. It also guards the fixed offsets read below.
    ASSERT_GT(bytes.size(), 8u + 25 + 12 + 12);
    EXPECT_EQ(bytes.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    EXPECT_EQ(bytes.substr(12, 4), "IHDR");
    // Width and height are stored with the high byte first. The explicit length is needed because
    // the literal contains zero bytes.
    EXPECT_EQ(bytes.substr(16, 8), std::string("\0\0\0\x05\0\0\0\x02", 8));
    EXPECT_EQ(uint8_t(bytes[24]), 8);  // bit depth
    EXPECT_EQ(uint8_t(bytes[25]), 2);  // RGB
    // IDAT follows IHDR (8 + 4 + 4 + 13 + 4 = 33).
    const uint32_t idatLength = uint32_t(uint8_t(bytes[33])) << 24 | uint32_t(uint8_t(bytes[34])) << 16 |
                                uint32_t(uint8_t(bytes[35])) << 8 | uint8_t(bytes[36]);
    EXPECT_EQ(bytes.substr(37, 4), "IDAT");
    // Each of the two rows is preceded by one filter byte, which makes 32 bytes in all.
    std::vector<uint8_t> raw(2 * (1 + 15));
    uLongf rawSize = raw.size();
    // The compressed data starts at 33 + 4 + 4 = 41, after the chunk's length and type.
    ASSERT_EQ(uncompress(raw.data(), &rawSize, reinterpret_cast<const Bytef*>(bytes.data() + 41), idatLength), Z_OK);
    ASSERT_EQ(rawSize, raw.size());
    // Filter 0 leaves a row's bytes unchanged, so they can be compared directly. The rows start at
    // 1 and 17, with the second filter byte at 16.
    EXPECT_EQ(raw[0], 0);
    EXPECT_EQ(0, std::memcmp(&raw[1], rgb.data(), 15));
    EXPECT_EQ(0, std::memcmp(&raw[17], rgb.data() + 15, 15));
    // IEND has no data, so after its type only the four checksum bytes follow, which puts the type
    // 8 bytes before the end.
    EXPECT_EQ(bytes.substr(bytes.size() - 8, 4), "IEND");
}
