/*
 * Tests the monitor manager, whose list comes either from the installed display or from simulation
 * files, depending on the MonitorSimulation setting. GetMonitorMgr builds the list on the first
 * call and again only after the setting or the back end has changed, so displays, files and
 * settings must be prepared before calling it. The fixture supplies a fresh in-memory display,
 * settings store and configuration folder for each test. The last test checks the EDID block
 * helpers on their own, without a display.
 */
#include "MvSystem/MvMonitorMgr.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "MvDevices/MvMonitorSimulation.h"
#include "MvSystem/MvMemoryDisplay.h"
#include "MvTools/MvDebug.h"
#include "MvTools/MvGlobalSettings.h"
#include "MvTestSupport.h"

namespace {

std::string S(const MvString& text) { return std::string(text.c_str(), size_t(text.GetLength())); }

MvArray<uint8_t> Bytes(int size, uint8_t fill)
{
    MvArray<uint8_t> bytes(size, fill);
    return bytes;
}

// An EDID block: the header, then a running byte pattern.
MvArray<uint8_t> Edid(int size)
{
    // After the header each byte equals its offset modulo 256, so edid[127] is 127 and edid[255]
    // is 255, and a shifted or shortened copy is easy to see.
    MvArray<uint8_t> edid(size);
    const uint8_t header[8] = {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};
    for (int i = 0; i < size; ++i)
        edid[i] = i < 8 ? header[i] : uint8_t(i);
    return edid;
}

// The work area is passed separately from the monitor rectangle, so tests can tell a work area
// taken from the system from one that was computed. The second device name is derived from the
// first.
MvDisplayMonitor Monitor(const char* name, MvRect rect, MvRect work, bool primary, MvArray<uint8_t> edid)
{
    MvDisplayMonitor monitor;
    monitor.mDeviceName = name;
    monitor.mMonitorDeviceName = MvString(name) + "/Monitor0";
    monitor.mMonitorRect = rect;
    monitor.mWorkRect = work;
    monitor.mPrimary = primary;
    monitor.mEdid = edid;
    return monitor;
}

// A fresh display, settings store and configuration folder (for the simulation files)
// per test; the log categories of the manager are on.
class MvMonitorMgrTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        setenv("XDG_CONFIG_HOME", mConfig.Path().c_str(), 1);
        ResetGlobalSettings();
        mDisplay = new MvMemoryDisplay();
        // The new back end also makes a monitor list left from an earlier test stale, so each test
        // starts with a list of its own.
        SetDisplayBackEnd(mDisplay);
        RegisterMonitorSimulation();  // the simulated monitors come from the device layer
        // The previous state is kept for TearDown, because the log categories are global and
        // outlast the fixture.
        mLogWasOn[0] = IsDebugCategoryOn(14);
        mLogWasOn[1] = IsDebugCategoryOn(15);
        SetDebugCategory(14, true);
        SetDebugCategory(15, true);
    }
    void TearDown() override
    {
        SetDebugCategory(14, mLogWasOn[0]);
        SetDebugCategory(15, mLogWasOn[1]);
        ResetGlobalSettings();
        SetDisplayBackEnd(nullptr);
    }

    // Has to run before the simulated list is built; files written later would not be seen until
    // the next rebuild.
    void WriteSimulation(const std::string& text)
    {
        const std::filesystem::path folder = mConfig.Path() / "Morvane";
        std::filesystem::create_directories(folder);
        std::ofstream(folder / "MonitorSimulation.txt") << text;
    }
    // GetGlobalBool returns a value that is already stored and ignores its default, so the store
    // is emptied first; the call then stores the default as the new value. All other settings are
    // lost as well.
    static void SetSimulation(bool on)
    {
        ResetGlobalSettings();
        GetGlobalBool("MonitorSimulation", on, true);
    }

    MvTempDir mConfig;
    // Members are destroyed in reverse order of declaration, so this one has to stay below
    // mConfig.
    MvEnvScope mConfigEnv{"XDG_CONFIG_HOME"};  // back before mConfig goes
    MvMemoryDisplay* mDisplay = nullptr;  // owned by the back-end slot
    bool mLogWasOn[2] = {false, false};
};

// Display0 and Display1 name the blocks that describe the monitors, and Rect1 names the entry with
// the second one's position. That entry gives left, top, width and height: 1920 0 1280 1024
// becomes the rectangle (1920, 0, 3200, 1024). The first monitor has no such entry and gets a
// default rectangle.
const char* const kTwoMonitors =
    "Display0 = Left\n"
    "Display1 = Right\n"
    "Rect1 = RightRect\n"
    "RightRect = 1920 0 1280 1024\n"
    "Left = \n{\n\tBrightness = 1.0\n}\n"
    "Right = \n{\n\tBrightness = 0.9\n}\n";

}  // namespace

TEST_F(MvMonitorMgrTest, SystemMonitorsComeFromTheDisplayWithTheirEdid)
{
    mDisplay->AddMonitor(Monitor("DP-1", MvRect(0, 0, 1920, 1080), MvRect(0, 32, 1920, 1080), true, Edid(256)));
    mDisplay->AddMonitor(Monitor("HDMI-1", MvRect(1920, 0, 3200, 1024), MvRect(1920, 0, 3200, 1024), false, Edid(128)));

    // The list is built, and failures logged, inside the first GetMonitorMgr call, so the capture
    // has to start before it.
    MvLogCapture log;
    MvMonitorMgr* mgr = GetMonitorMgr();
    ASSERT_NE(mgr, nullptr);
    EXPECT_FALSE(mgr->IsSimulated());
    ASSERT_EQ(mgr->GetCount(), 2);
    EXPECT_EQ(S(mgr->GetDeviceName(0)), "DP-1");
    EXPECT_EQ(S(mgr->GetDeviceName(1)), "HDMI-1");
    EXPECT_EQ(mgr->GetMonitorRect(1), MvRect(1920, 0, 3200, 1024));

    const MvMonitorInfo& first = mgr->GetMonitorInfo(0);
    EXPECT_EQ(first.mIndex, 0);
    EXPECT_TRUE(first.mPrimary);
    // This work area starts 32 below the top and reaches the bottom edge. A computed one would
    // start at 0 and end at 1050.
    EXPECT_EQ(first.mWorkRect, MvRect(0, 32, 1920, 1080));  // the system's, not rect - 30
    EXPECT_EQ(S(first.mMonitorDeviceName), "DP-1/Monitor0");
    EXPECT_TRUE(first.mEdidValid);
    EXPECT_EQ(first.mEdid[255], 255);
    EXPECT_FALSE(first.mFlag2);
    EXPECT_EQ(first.mValues[3], -1);
    EXPECT_FALSE(first.mObject1);
    EXPECT_TRUE(first.mFileSpec.GetPath().IsEmpty());

    // A 128-byte base block is valid; the rest of the 256 bytes stays zero.
    const MvMonitorInfo& second = mgr->GetMonitorInfo(1);
    EXPECT_EQ(second.mIndex, 1);
    EXPECT_FALSE(second.mPrimary);
    EXPECT_TRUE(second.mEdidValid);
    EXPECT_EQ(second.mEdid[127], 127);
    // Byte 128 of the pattern would be 128, so the zero shows that nothing beyond the 128 bytes
    // supplied was made up.
    EXPECT_EQ(second.mEdid[128], 0);
    EXPECT_EQ(log.Text().find("SetEDID"), std::string::npos) << log.Text();
}

TEST_F(MvMonitorMgrTest, MonitorsWithoutAUsableEdidKeepZerosAndLogTwoLines)
{
    MvArray<uint8_t> badHeader = Edid(256);
    badHeader[7] = 0x01;
    // The cases cover a missing block, a header wrong in its last byte only, a size that is
    // neither 128 nor 256 bytes behind a correct header, and a correct size without a header.
    const struct {
        const char* what;
        MvArray<uint8_t> edid;
    } cases[] = {
        {"no EDID", MvArray<uint8_t>()},
        {"header ends in 01", badHeader},
        {"384 bytes: two extension blocks", Edid(384)},
        {"zeros", Bytes(256, 0)},
    };
    // The monitors share one name; their order in the list ties monitor i to cases[i].
    for (const auto& c : cases)
        mDisplay->AddMonitor(Monitor("X", MvRect(0, 0, 10, 10), MvRect(0, 0, 10, 10), false, c.edid));

    MvLogCapture log;
    MvMonitorMgr* mgr = GetMonitorMgr();
    ASSERT_EQ(mgr->GetCount(), 4);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(cases[i].what);
        const MvMonitorInfo& info = mgr->GetMonitorInfo(i);
        EXPECT_FALSE(info.mEdidValid);
        // Nothing of a refused block is kept, not even the seven correct header bytes of the
        // second case.
        for (uint8_t b : info.mEdid)
            ASSERT_EQ(b, 0);
        const std::string line = "MonitorMgr::SetEDID for monitor index '" + std::to_string(i) +
            "' failed due to invalid EDID";
        EXPECT_NE(log.Text().find(line), std::string::npos) << log.Text();
    }
    // Each failure line is followed by the dump of the block that was checked.
    int dumps = 0;
    for (const std::string& line : log.Lines())
        if (line.rfind("-> ", 0) == 0)
            ++dumps;
    EXPECT_EQ(dumps, 4);
    // The dumps show the block as it was checked, not the cleared copy in the list: the bad header
    // appears with its final 01, while the missing EDID is dumped as zeros.
    EXPECT_NE(log.Text().find("-> 0x00: 00000000 00000000"), std::string::npos) << log.Text();
    EXPECT_NE(log.Text().find("-> 0x00: 00FFFFFF FFFFFF01"), std::string::npos) << log.Text();
}

TEST_F(MvMonitorMgrTest, SimulatedMonitorsReplaceTheSystemListWhileTheSettingIsOn)
{
    mDisplay->AddMonitor(Monitor("DP-1", MvRect(0, 0, 1920, 1080), MvRect(0, 0, 1920, 1050), true, Edid(256)));
    WriteSimulation(kTwoMonitors);

    EXPECT_EQ(GetMonitorMgr()->GetCount(), 1);
    // The default true would come back if nothing were stored, so false proves that the first
    // GetMonitorMgr call stored it. The last argument keeps this query from storing anything
    // itself.
    EXPECT_FALSE(GetGlobalBool("MonitorSimulation", true, false));  // stored as false on first use
    SetSimulation(true);

    MvMonitorMgr* mgr = GetMonitorMgr();
    EXPECT_TRUE(mgr->IsSimulated());
    ASSERT_EQ(mgr->GetCount(), 2);
    const MvRect rects[2] = {MvRect(0, 0, 960, 1024), MvRect(1920, 0, 3200, 1024)};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const MvMonitorInfo& info = mgr->GetMonitorInfo(i);
        EXPECT_EQ(S(info.mDeviceName), "Simulated Monitor " + std::to_string(i));
        EXPECT_EQ(info.mIndex, i);
        EXPECT_EQ(info.mPrimary, i == 0);
        EXPECT_EQ(info.mMonitorRect, rects[i]);
        MvRect work = rects[i];
        // Simulated monitors have no system work area, so it is computed as the rectangle less 30
        // at the bottom: 1024 becomes 994.
        work.bottom -= 30;
        EXPECT_EQ(info.mWorkRect, work);
        EXPECT_FALSE(info.mEdidValid);
        EXPECT_EQ(info.mEdid[0], 0);
        EXPECT_TRUE(info.mMonitorDeviceName.IsEmpty());
    }

    // Off again: the system's monitors on the next call.
    SetSimulation(false);
    // Changing the setting does not touch the list; the switch back happens in this call.
    mgr = GetMonitorMgr();
    EXPECT_FALSE(mgr->IsSimulated());
    ASSERT_EQ(mgr->GetCount(), 1);
    EXPECT_EQ(S(mgr->GetDeviceName(0)), "DP-1");
}

TEST_F(MvMonitorMgrTest, TheListIsBuiltOnceUntilTheSettingOrTheDisplayChanges)
{
    mDisplay->AddMonitor(Monitor("DP-1", MvRect(0, 0, 800, 600), MvRect(0, 0, 800, 600), true, Edid(256)));
    GetMonitorMgr();
    GetMonitorMgr();
    EXPECT_EQ(mDisplay->GetEnumCount(), 1);

    // Monitors attached later are not seen.
    mDisplay->AddMonitor(Monitor("DP-2", MvRect(800, 0, 1600, 600), MvRect(800, 0, 1600, 600), false, Edid(256)));
    EXPECT_EQ(GetMonitorMgr()->GetCount(), 1);

    // The simulation in between (no files: no monitors), then the system list afresh.
    SetSimulation(true);
    EXPECT_EQ(GetMonitorMgr()->GetCount(), 0);
    // Building the simulated list does not ask the display, so the count stays at 1.
    EXPECT_EQ(mDisplay->GetEnumCount(), 1);
    SetSimulation(false);
    // DP-2 was attached long before but appears only now, because returning from the simulation
    // builds the list again.
    EXPECT_EQ(GetMonitorMgr()->GetCount(), 2);
    EXPECT_EQ(mDisplay->GetEnumCount(), 2);

    // A new display back end makes the list stale too.
    MvMemoryDisplay* other = new MvMemoryDisplay();
    // Installing the new display deletes the old one, so the fixture's pointer has to follow.
    SetDisplayBackEnd(other);
    mDisplay = other;
    // The setting is the same as at the last call, so only the change of back end can have caused
    // this rebuild.
    EXPECT_EQ(GetMonitorMgr()->GetCount(), 0);
    EXPECT_EQ(other->GetEnumCount(), 1);
}

TEST_F(MvMonitorMgrTest, MonitorFromPointTakesTheFirstMonitorWithThePointOnItsEdges)
{
    MvMonitorMgr* mgr = GetMonitorMgr();
    // The fixture's display has no monitors, so the list starts empty and the monitors added below
    // by hand get the indexes 0, 1 and 2.
    ASSERT_EQ(mgr->GetCount(), 0);
    EXPECT_EQ(mgr->MonitorFromPoint(10, 10), 0);  // none at all

    mgr->AddMonitor("A", MvRect(0, 0, 1920, 1080), 0, true);
    mgr->AddMonitor("B", MvRect(1920, 0, 3200, 1024), 1, false);
    // The corners span x from -500 to 0 and y from 1500 to 2000. A test that took left as the
    // smaller value would never find a point in it.
    mgr->AddMonitor("C", MvRect(0, 2000, -500, 1500), 2, false);  // corners in the other order
    // All four edges belong to a monitor, so x = 1920 lies on both A and B, and the lower index
    // wins. Points outside every monitor give 0, the same answer as a hit on A, and so does an
    // empty list. The result therefore cannot tell a caller that the point was on no monitor.
    const struct {
        int32_t x;
        int32_t y;
        int monitor;
    } cases[] = {
        {1920, 500, 0},   // the shared edge: the first in the list
        {3200, 1024, 1},  // the far corner of B
        {2500, 10, 1},
        {0, 0, 0},
        {-250, 1750, 2},
        {-500, 2000, 2},
        {5000, 5000, 0},  // outside every monitor
        {3201, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
        EXPECT_EQ(mgr->MonitorFromPoint(c.x, c.y), c.monitor);
    }
    const MvMonitorInfo& b = mgr->GetMonitorInfo(1);
    // AddMonitor takes no work area and computes it like the simulation does: 1024 - 30 = 994.
    EXPECT_EQ(b.mWorkRect, MvRect(1920, 0, 3200, 994));
    EXPECT_EQ(b.mIndex, 1);
}

TEST_F(MvMonitorMgrTest, IndexesOutsideTheListAreIndexErrors)
{
    mDisplay->AddMonitor(Monitor("DP-1", MvRect(0, 0, 800, 600), MvRect(0, 0, 800, 600), true, Edid(256)));
    MvMonitorMgr* mgr = GetMonitorMgr();
    ASSERT_EQ(mgr->GetCount(), 1);
    EXPECT_MV_ERROR(mgr->GetDeviceName(-1), MvErr::IndexError);
    // The count itself is the first index past the end, the usual off-by-one case.
    EXPECT_MV_ERROR(mgr->GetMonitorRect(mgr->GetCount()), MvErr::IndexError);
    EXPECT_MV_ERROR(mgr->GetMonitorInfo(7), MvErr::IndexError);
}

TEST(MvEDID, HeaderCheckCopyClearAndDump)
{
    uint8_t block[kMvEdidSize];
    // The sum wraps in 8 bits: byte 8 is 0xA8, and byte 0xF0 is 0x190 cut to 0x90. The dump checks
    // below rely on both values.
    for (int i = 0; i < kMvEdidSize; ++i)
        block[i] = uint8_t(0xA0 + i);
    const uint8_t header[8] = {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};
    std::memcpy(block, header, 8);
    EXPECT_TRUE(IsValidEDID(block));  // whatever follows
    // The last and then the first header byte are broken in turn, each with the rest intact, so a
    // check that skips either end would fail here.
    block[7] = 0x01;
    EXPECT_FALSE(IsValidEDID(block));
    block[7] = 0x00;
    block[0] = 0xFF;
    EXPECT_FALSE(IsValidEDID(block));
    EXPECT_FALSE(IsValidEDID(nullptr));
    // The header is made valid again because the dump below is compared with it.
    block[0] = 0x00;

    uint8_t copy[kMvEdidSize];
    CopyEDID(copy, block);
    EXPECT_EQ(std::memcmp(copy, block, kMvEdidSize), 0);
    ClearEDID(copy);
    for (uint8_t b : copy)
        ASSERT_EQ(b, 0);
    EXPECT_MV_ERROR(CopyEDID(nullptr, block), MvErr::ArgErr);
    EXPECT_MV_ERROR(ClearEDID(nullptr), MvErr::ArgErr);

    const std::string dump = S(DumpEDID(block));
    // A dump line starts with the offset and shows the bytes in groups of four. With 16 bytes to a
    // line, the last of the 256 bytes fall in the line at 0xf0.
    EXPECT_EQ(dump.rfind("0x00: 00FFFFFF FFFFFF00 A8A9AAAB", 0), 0u) << dump;
    EXPECT_NE(dump.find("\n0xf0: 90919293"), std::string::npos) << dump;  // the last of 16 lines
    // Unlike copying and clearing, dumping accepts null and returns an empty text.
    EXPECT_TRUE(DumpEDID(nullptr).IsEmpty());
}
