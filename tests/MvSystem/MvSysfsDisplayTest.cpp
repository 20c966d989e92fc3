/*
 * Builds small trees of connector folders below a temporary folder, points an MvSysfsDisplay at
 * them and compares the monitors it lists with the attribute files that were written. MvSysfsTree
 * owns the temporary folder, so it has to live as long as the display reads from it. One test
 * takes a regular tree, one takes malformed attributes, and the last takes a root that does not
 * exist.
 */
#include "MvSystem/MvSysfsDisplay.h"

#include <filesystem>
#include <fstream>
#include <string>

#include "MvTestSupport.h"

namespace fs = std::filesystem;

namespace {

// Copies by length and not up to the first zero byte, so a stray zero inside a name would show in
// the comparison.
std::string S(const MvString& text) { return std::string(text.c_str(), size_t(text.GetLength())); }

// A fake /sys/class/drm: connector folders with the attribute files the kernel has.
class MvSysfsTree {
public:
    // A null enabled writes no file, which is a different case from an empty file.
    void Connector(const std::string& entry, const char* status, const char* enabled, const std::string& modes,
                   const std::string& edid)
    {
        const fs::path dir = mRoot.Path() / entry;
        fs::create_directories(dir);
        std::ofstream(dir / "status") << status;
        if (enabled)
            std::ofstream(dir / "enabled") << enabled;
        std::ofstream(dir / "modes") << modes;
        std::ofstream(dir / "edid", std::ios::binary) << edid;
    }
    void File(const std::string& name, const std::string& text) { std::ofstream(mRoot.Path() / name) << text; }
    MvString Root() const { return mRoot.Path().string().c_str(); }

private:
    MvTempDir mRoot;
};

// After the eight header bytes each byte is its own index modulo 256: byte 100 is 100, byte 300 is
// 44. This lets a test check one position and know the data was not shifted.
std::string Edid(size_t size)
{
    std::string edid(size, '\0');
    const char header[8] = {0, char(0xFF), char(0xFF), char(0xFF), char(0xFF), char(0xFF), char(0xFF), 0};
    edid.replace(0, 8, header, 8);
    for (size_t i = 8; i < size; ++i)
        edid[i] = char(i);
    return edid;
}

}  // namespace

TEST(MvSysfsDisplay, ConnectedConnectorsInNameOrderSideBySide)
{
    MvSysfsTree tree;
    // HDMI-A-1 is created before DP-1 but expected after it, so the order of creation cannot give
    // the right result.
    tree.Connector("card0-HDMI-A-1", "connected\n", "enabled\n", "1280x1024\n1024x768\n", Edid(256));
    tree.Connector("card0-DP-1", "connected\n", "enabled\n", "2560x1440\n1920x1080\n", Edid(128));
    tree.Connector("card0-DP-2", "disconnected\n", "disabled\n", "", "");
    tree.Connector("card0-eDP-1", "connected\n", "disabled\n", "1920x1200\n", Edid(128));  // lid closed
    tree.Connector("card1-Virtual-1", "connected\n", nullptr, "1024x768i\n", "");  // no "enabled" file
    // A plain file and two folders that are no connectors; none of them may appear as a monitor.
    tree.File("version", "drm 1.1.0 20060810\n");
    fs::create_directories(fs::path(S(tree.Root())) / "card0");
    fs::create_directories(fs::path(S(tree.Root())) / "renderD128");

    MvSysfsDisplay display(tree.Root());
    EXPECT_STREQ(display.GetName(), "Sysfs");
    EXPECT_TRUE(display.HasConnectedMonitor());
    MvArray<MvDisplayMonitor> monitors;
    display.EnumMonitors(monitors);
    ASSERT_EQ(monitors.GetSize(), 3);

    // The first line of modes gives the size, and the left edge is the sum of the widths before
    // it: 0, then 2560, then 2560 + 1280 = 3840, then 3840 + 1024 = 4864 as the last right edge.
    // The "i" after 1024x768 does not spoil the size.
    const struct {
        const char* device;
        const char* entry;
        MvRect rect;
        int edidSize;
    } expected[] = {
        {"DP-1", "card0-DP-1", MvRect(0, 0, 2560, 1440), 128},
        {"HDMI-A-1", "card0-HDMI-A-1", MvRect(2560, 0, 3840, 1024), 256},
        {"Virtual-1", "card1-Virtual-1", MvRect(3840, 0, 4864, 768), 0},
    };
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(expected[i].device);
        const MvDisplayMonitor& m = monitors[i];
        EXPECT_EQ(S(m.mDeviceName), expected[i].device);
        EXPECT_EQ(S(m.mMonitorDeviceName), expected[i].entry);
        EXPECT_EQ(m.mMonitorRect, expected[i].rect);
        EXPECT_EQ(m.mWorkRect, expected[i].rect);
        EXPECT_EQ(m.mPrimary, i == 0);
        ASSERT_EQ(m.mEdid.GetSize(), expected[i].edidSize);
        if (expected[i].edidSize > 0) {
            EXPECT_EQ(m.mEdid[1], 0xFF);
            EXPECT_EQ(m.mEdid[100], 100);
        }
    }
}

TEST(MvSysfsDisplay, OddAttributesGiveEmptyValuesNotErrors)
{
    MvSysfsTree tree;
    // No line end after the status, no usable mode, and more EDID bytes than the reader accepts:
    // 40000 against 16512.
    tree.Connector("card0-DP-1", "connected", nullptr, "garbage\n", std::string(40000, 'x'));
    tree.Connector("card0-DP-2", "connected  \n", nullptr, "", Edid(384));
    // "unknown" does not count as connected, so two monitors are expected from three connectors.
    tree.Connector("card0-DP-3", "unknown\n", nullptr, "800x600\n", "");

    MvSysfsDisplay display(tree.Root());
    MvArray<MvDisplayMonitor> monitors;
    display.EnumMonitors(monitors);
    ASSERT_EQ(monitors.GetSize(), 2);
    // No mode: an empty rectangle at the running position.
    EXPECT_EQ(monitors[0].mMonitorRect, MvRect(0, 0, 0, 0));
    EXPECT_EQ(monitors[1].mMonitorRect, MvRect(0, 0, 0, 0));
    // The EDID read is bounded (the largest EDID is 129 blocks of 128 bytes).
    EXPECT_EQ(monitors[0].mEdid.GetSize(), 129 * 128);
    EXPECT_EQ(monitors[1].mEdid.GetSize(), 384);
}

TEST(MvSysfsDisplay, MissingTreeHasNoMonitorsAndGammaIsOutOfReach)
{
    MvSysfsDisplay display("/nonexistent/drm");
    EXPECT_FALSE(display.HasConnectedMonitor());
    MvArray<MvDisplayMonitor> monitors;
    // Filled beforehand to show that EnumMonitors empties the array even when it finds nothing.
    monitors.SetSize(2);
    display.EnumMonitors(monitors);
    EXPECT_EQ(monitors.GetSize(), 0);

    uint16_t ramp[3 * kMvGammaRampSize] = {};
    EXPECT_MV_ERROR(display.ReadGammaRamp("DP-1", ramp), MvErr::VideocardHasNoGammaTable);
    EXPECT_MV_ERROR(display.WriteGammaRamp("DP-1", ramp), MvErr::VideocardHasNoGammaTable);
}
