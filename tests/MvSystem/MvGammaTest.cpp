/*
 * Tests the gamma ramp object: three channels of 256 16-bit entries, filled entry by entry, from a
 * vcgt tag body (table or formula), from formula vectors, or from a monitor's display. Most
 * failure tests first fill the ramp with a marker pattern and then check that the refused call
 * left it intact. Helpers build big-endian tag bodies byte by byte, so the expected layout is
 * stated independently of the code under test. The fixture tests send ramps through an in-memory
 * display that can be told to refuse writing or to have no ramp at all.
 */
#include "MvSystem/MvGamma.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "MvMath/MvVector.h"
#include "MvSystem/MvMemoryDisplay.h"
#include "MvSystem/MvMonitorMgr.h"
#include "MvTools/MvGlobalSettings.h"
#include "MvTestSupport.h"

namespace {

// Builds a table-form tag body with each entry byte set to fill. The big-endian header holds type
// 0 in bytes 0 to 3, 3 channels in 4 and 5, 256 entries in 6 and 7, and the entry size in 8 and 9.
// byteCount is independent of entrySize, so bodies that are too short can be made.
std::vector<uint8_t> TableBody(int entrySize, int byteCount, uint8_t fill)
{
    std::vector<uint8_t> body(size_t(byteCount), fill);
    const uint8_t header[10] = {0, 0, 0, 0, 0, 3, 1, 0, 0, uint8_t(entrySize)};
    std::memcpy(body.data(), header, std::min<size_t>(sizeof header, body.size()));
    return body;
}

// Writes a big-endian fixed-point number with 16 fraction bits: 2.2 * 65536 rounds to 144179,
// stored as 00 02 33 33. The step through int32_t gives negative values their two's complement
// form; converting a negative double straight to unsigned would be undefined.
void PutS15Fixed16(uint8_t* p, double v)
{
    const uint32_t u = uint32_t(int32_t(std::lround(v * 65536.0)));
    p[0] = uint8_t(u >> 24);
    p[1] = uint8_t(u >> 16);
    p[2] = uint8_t(u >> 8);
    p[3] = uint8_t(u);
}

// Builds a formula-form tag body: type 1 in the first four bytes, then exponent, minimum and
// maximum for each channel, 4 + 3 * 12 = 40 bytes. Channel 1, for example, has them at 16, 20 and
// 24. Minimum and maximum are fractions of full scale here, whereas SetFromFormula takes them on a
// scale of 0 to 255.
std::vector<uint8_t> FormulaBody(double exponent, double minimum, double maximum)
{
    std::vector<uint8_t> body(40, 0);
    body[3] = 1;
    for (int c = 0; c < 3; ++c) {
        PutS15Fixed16(&body[4 + 12 * c], exponent);
        PutS15Fixed16(&body[8 + 12 * c], minimum);
        PutS15Fixed16(&body[12 + 12 * c], maximum);
    }
    return body;
}

// The identity spreads 0 to 255 over the full 16-bit range: 257 is 65535 / 255, so entry 255 is
// exactly 65535.
bool IsIdentity(const MvGamma& gamma)
{
    for (int c = 0; c < 3; ++c)
        for (int k = 0; k < 256; ++k)
            if (gamma.GetValue(c, k) != k * 257)
                return false;
    return true;
}

// Any ramp that is not the identity, to see that failed calls leave it alone.
void FillMarker(MvGamma& gamma)
{
    // The values fall from 65535 to 40033, so nothing wraps, and subtracting c makes the channels
    // differ, which would expose a swap.
    for (int c = 0; c < 3; ++c)
        for (int k = 0; k < 256; ++k)
            gamma.SetValue(c, k, uint16_t(65535 - k * 100 - c));
}

bool HasMarker(const MvGamma& gamma)
{
    for (int c = 0; c < 3; ++c)
        for (int k = 0; k < 256; ++k)
            if (gamma.GetValue(c, k) != uint16_t(65535 - k * 100 - c))
                return false;
    return true;
}

// One in-memory display with one monitor, installed for the test.
class MvGammaDisplayTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A simulation setting left switched on would make the monitor manager ignore the display
        // installed below.
        ResetGlobalSettings();
        mDisplay = new MvMemoryDisplay();
        MvDisplayMonitor monitor;
        monitor.mMonitorRect = MvRect(0, 0, 1920, 1080);
        monitor.mWorkRect = monitor.mMonitorRect;
        monitor.mDeviceName = "DP-1";
        monitor.mPrimary = true;
        mDisplay->AddMonitor(monitor);
        SetDisplayBackEnd(mDisplay);
    }
    void TearDown() override
    {
        // This deletes the display, so mDisplay must not be used after it.
        SetDisplayBackEnd(nullptr);
        ResetGlobalSettings();
    }

    MvMemoryDisplay* mDisplay = nullptr;  // owned by the back-end slot
};

}  // namespace

TEST(MvGamma, NewObjectHoldsTheIdentityRampForMonitor0)
{
    MvGamma* gamma = NewGamma();
    ASSERT_NE(gamma, nullptr);
    EXPECT_EQ(gamma->GetMonitor(), 0);
    EXPECT_EQ(gamma->GetSize(), 256);
    EXPECT_TRUE(IsIdentity(*gamma));
    EXPECT_EQ(gamma->GetValue(2, 255), 65535);
    MvVector channel;
    gamma->GetChannel(1, channel);
    ASSERT_EQ(channel.GetDim(), 256);
    EXPECT_DOUBLE_EQ(channel[0], 0.0);
    // GetChannel scales the 16-bit entries to the range 0 to 1 by dividing by 65535.
    EXPECT_DOUBLE_EQ(channel[1], 257.0 / 65535.0);
    EXPECT_DOUBLE_EQ(channel[255], 1.0);
    gamma->Delete();
}

TEST(MvGamma, EntriesOutsideTheRampAreIndexErrors)
{
    MvWinGamma gamma;
    // Channel and index have to be checked separately: in a ramp stored as one block, channel 0
    // with index 256 would land on the first green entry, and channel 2 with index 1000 past the
    // end.
    const struct {
        int channel;
        int index;
    } cases[] = {{3, 0}, {0, 256}, {-1, 0}, {0, -1}, {2, 1000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.channel << ", " << c.index);
        EXPECT_MV_ERROR(gamma.SetValue(c.channel, c.index, 0), MvErr::IndexError);
        EXPECT_MV_ERROR(gamma.GetValue(c.channel, c.index), MvErr::IndexError);
    }
    MvVector channel;
    EXPECT_MV_ERROR(gamma.GetChannel(3, channel), MvErr::IndexError);
    EXPECT_TRUE(IsIdentity(gamma));
}

TEST(MvGamma, VcgtDataIsTheTableFormWithTwoByteEntries)
{
    MvWinGamma gamma;
    // Two different bytes in the very last entry reveal both a wrong byte order and a wrong
    // offset.
    gamma.SetValue(2, 255, 0x1234);
    int size = 0;
    const uint8_t* data = static_cast<const uint8_t*>(gamma.GetVcgtData(&size));
    // 10 header bytes and 3 * 256 * 2 = 1536 entry bytes end at 1546; the remaining 21 bytes are
    // checked to be zero below.
    ASSERT_EQ(size, 1567);
    const uint8_t header[10] = {0x00, 0x00, 0x00, 0x00, 0x00, 0x03, 0x01, 0x00, 0x00, 0x02};
    EXPECT_EQ(std::memcmp(data, header, sizeof header), 0);
    EXPECT_EQ(data[12], 0x01);  // red entry 1: 257
    EXPECT_EQ(data[13], 0x01);
    // Entry 767 is 2 * 256 + 255, so its high byte is at offset 1544 and its low byte at 1545.
    EXPECT_EQ(data[10 + 2 * 767], 0x12);  // last blue entry
    EXPECT_EQ(data[11 + 2 * 767], 0x34);
    for (int i = 1546; i < 1567; ++i)
        EXPECT_EQ(data[i], 0) << i;

    // Read back into another object: the same ramp.
    MvWinGamma other;
    // A new object already holds the identity, which differs from the source in one entry only.
    // The marker makes the comparison prove that the import wrote the whole ramp.
    FillMarker(other);
    other.SetFromVcgtData(data, unsigned(size));
    EXPECT_EQ(std::memcmp(other.GetRamp(), gamma.GetRamp(), 3 * 256 * sizeof(uint16_t)), 0);
}

TEST(MvGamma, TableImportChecksSizesForBothEntrySizes)
{
    // The smallest accepted sizes are 10 + 768 = 778 for 1-byte entries and 10 + 1536 = 1546 for
    // 2-byte ones. The last row is long enough for 1-byte entries only, so the check has to take
    // the entry size into account.
    const struct {
        int entrySize;
        int bytes;
        bool accepted;
    } cases[] = {{1, 778, true}, {1, 777, false}, {2, 1546, true}, {2, 1545, false}, {2, 778, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.entrySize << " byte entries, " << c.bytes << " bytes");
        MvWinGamma gamma;
        FillMarker(gamma);
        const std::vector<uint8_t> body = TableBody(c.entrySize, c.bytes, 0xFF);
        if (c.accepted) {
            gamma.SetFromVcgtData(body.data(), unsigned(body.size()));
            // Both entry sizes give the same value here: 255 * 257 and 0xFFFF are both 65535.
            EXPECT_EQ(gamma.GetValue(0, 0), 65535);
            EXPECT_EQ(gamma.GetValue(2, 255), 65535);
        } else {
            EXPECT_MV_ERROR(gamma.SetFromVcgtData(body.data(), unsigned(body.size())), MvErr::FormatErr);
            EXPECT_TRUE(HasMarker(gamma));
        }
    }

    // 1-byte entries scale by 257; 2-byte entries are big-endian and taken as they are.
    std::vector<uint8_t> bytes = TableBody(1, 778, 0);
    bytes[10 + 256 + 7] = 0x80;  // green entry 7
    MvWinGamma gamma;
    gamma.SetFromVcgtData(bytes.data(), unsigned(bytes.size()));
    EXPECT_EQ(gamma.GetValue(1, 7), 0x80 * 257);
    EXPECT_EQ(gamma.GetValue(1, 8), 0);
    std::vector<uint8_t> words = TableBody(2, 1546, 0);
    words[10 + 2 * 300] = 0xAB;  // green entry 44
    words[11 + 2 * 300] = 0xCD;
    gamma.SetFromVcgtData(words.data(), unsigned(words.size()));
    EXPECT_EQ(gamma.GetValue(1, 44), 0xABCD);
}

TEST(MvGamma, MalformedTagBodiesFailAndChangeNothing)
{
    // A well-formed body; each table case below alters a single property of it, so a refusal can
    // be traced to that property.
    const std::vector<uint8_t> good = TableBody(2, 1546, 0x11);
    struct Case {
        const char* what;
        std::vector<uint8_t> body;
        unsigned size;
    };
    std::vector<Case> cases;
    // The array itself is complete and only the size passed is short, so the importer has to go by
    // its size argument.
    cases.push_back({"shorter than 12 bytes", good, 11});
    std::vector<uint8_t> b = good;
    b[3] = 2;
    cases.push_back({"unknown type", b, 1546});
    b = good;
    b[5] = 4;
    cases.push_back({"4 channels", b, 1546});
    b = good;
    b[6] = 0;
    b[7] = 255;
    cases.push_back({"255 entries", b, 1546});
    b = good;
    b[9] = 3;
    cases.push_back({"3-byte entries", b, 1546});
    b = good;
    b[9] = 0;
    cases.push_back({"0-byte entries", b, 1546});
    cases.push_back({"formula shorter than 40 bytes", FormulaBody(1, 0, 1), 39});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MvWinGamma gamma;
        FillMarker(gamma);
        EXPECT_MV_ERROR(gamma.SetFromVcgtData(c.body.data(), c.size), MvErr::FormatErr);
        EXPECT_TRUE(HasMarker(gamma));
    }
    MvWinGamma gamma;
    // The size would be sufficient, so the null pointer alone causes the error, and it is an
    // argument error rather than a format error.
    EXPECT_MV_ERROR(gamma.SetFromVcgtData(nullptr, 2000), MvErr::ArgErr);
}

TEST(MvGamma, FormulaImportGivesTheRampOfTheFormula)
{
    MvWinGamma gamma;
    // Without the marker this check would prove nothing, because a new object already is the
    // identity.
    FillMarker(gamma);
    const std::vector<uint8_t> identity = FormulaBody(1.0, 0.0, 1.0);
    gamma.SetFromVcgtData(identity.data(), unsigned(identity.size()));
    EXPECT_TRUE(IsIdentity(gamma));

    // Exponent 2 from 0.25 to 0.75: midpoint t = 128/255.
    const std::vector<uint8_t> squared = FormulaBody(2.0, 0.25, 0.75);
    gamma.SetFromVcgtData(squared.data(), unsigned(squared.size()));
    const double t = 128.0 / 255.0;
    // The formula is max * t^e + min * (1 - t^e), with the tag's fractions brought to the 0 to 255
    // scale. Here t * t is about 0.252, v about 95.875, and the rounded entry 24640.
    const double v = 0.75 * 255 * t * t + 0.25 * 255 * (1 - t * t);
    EXPECT_EQ(gamma.GetValue(0, 128), uint16_t(v * 65535 / 255 + 0.5));
    // The curve meets its limits at the ends: entry 0 is the minimum, 16383.75 rounded to 16384,
    // and entry 255 the maximum, 49151.25 rounded to 49151.
    EXPECT_EQ(gamma.GetValue(2, 0), uint16_t(0.25 * 65535 + 0.5));
    EXPECT_EQ(gamma.GetValue(1, 255), uint16_t(0.75 * 65535 + 0.5));
}

TEST(MvGamma, FormulaThatFailsItsCheckLeavesTheRampUnchanged)
{
    // The rise is summed over the three channels: too little of it in all of them.
    const struct {
        const char* what;
        double minimum;
        double maximum;
    } weak[] = {{"flat: minimum equals maximum", 128, 128}, {"rises by 3 x 257", 100, 101}};
    // A step from 100 to 101 is 1/255 of the scale, or 257 in ramp units. Even the sum of 771 over
    // three channels is too small a rise.
    for (const auto& c : weak) {
        SCOPED_TRACE(c.what);
        MvWinGamma gamma;
        FillMarker(gamma);
        const MvVector minimum(3, 0, c.minimum, c.minimum, c.minimum);
        const MvVector maximum(3, 0, c.maximum, c.maximum, c.maximum);
        const MvVector exponent(3, 0, 1.0, 1.0, 1.0);
        EXPECT_MV_ERROR(gamma.SetFromFormula(minimum, maximum, exponent), MvErr::InvalidGammaTable);
        EXPECT_TRUE(HasMarker(gamma));
    }

    // One unusable value is refused although the other channels would rise enough.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        const char* what;
        double minimum;
        double maximum;
        double exponent;
    } bad[] = {
        {"exponent 0", 0, 255, 0.0},
        {"negative exponent", 0, 255, -1.0},
        {"NaN exponent", 0, 255, nan},
        {"infinite exponent", 0, 255, inf},
        {"NaN maximum", 0, nan, 1.0},
        {"infinite minimum", -inf, 255, 1.0},
    };
    for (const auto& c : bad) {
        SCOPED_TRACE(c.what);
        MvWinGamma gamma;
        FillMarker(gamma);
        // Only channel 1 gets the bad value. Channels 0 and 2 rise over the full range, so the
        // summed rise alone would not refuse the formula; each value needs its own test. NaN also
        // compares false with everything, so a plain "exponent <= 0" would not catch it.
        const MvVector minimum(3, 0, 0.0, c.minimum, 0.0);
        const MvVector maximum(3, 0, 255.0, c.maximum, 255.0);
        const MvVector exponent(3, 0, 1.0, c.exponent, 1.0);
        EXPECT_MV_ERROR(gamma.SetFromFormula(minimum, maximum, exponent), MvErr::InvalidGammaTable);
        EXPECT_TRUE(HasMarker(gamma));
    }

    // From the gamma tag: a flat formula and a zero exponent are refused the same way.
    MvWinGamma gamma;
    // One marker serves all three refused imports; if any of them wrote to the ramp, the check at
    // the end would fail. The bodies have the full 40 bytes, so the errors concern the values, not
    // the format.
    FillMarker(gamma);
    const std::vector<uint8_t> flat = FormulaBody(1.0, 0.5, 0.5);
    EXPECT_MV_ERROR(gamma.SetFromVcgtData(flat.data(), unsigned(flat.size())), MvErr::InvalidGammaTable);
    const std::vector<uint8_t> zero = FormulaBody(0.0, 0.0, 1.0);
    EXPECT_MV_ERROR(gamma.SetFromVcgtData(zero.data(), unsigned(zero.size())), MvErr::InvalidGammaTable);
    const std::vector<uint8_t> negative = FormulaBody(-2.2, 0.0, 1.0);
    EXPECT_MV_ERROR(gamma.SetFromVcgtData(negative.data(), unsigned(negative.size())), MvErr::InvalidGammaTable);
    EXPECT_TRUE(HasMarker(gamma));
}

TEST(MvGamma, FormulaValuesOutsideTheRangeAreLimited)
{
    MvWinGamma gamma;
    // Channel 0 leaves the range at both ends while the other two are plain identities. Without
    // limiting, 400 * 257 = 102800 would wrap to 37264 in 16 bits.
    const MvVector minimum(3, 0, -100.0, 0.0, 0.0);
    const MvVector maximum(3, 0, 400.0, 255.0, 255.0);
    const MvVector exponent(3, 0, 1.0, 1.0, 1.0);
    gamma.SetFromFormula(minimum, maximum, exponent);
    EXPECT_EQ(gamma.GetValue(0, 0), 0);
    EXPECT_EQ(gamma.GetValue(0, 255), 65535);
    EXPECT_EQ(gamma.GetValue(1, 1), 257);

    FillMarker(gamma);
    EXPECT_MV_ERROR(gamma.SetFromFormula(MvVector(2), maximum, exponent), MvErr::DimMismatch);
    EXPECT_TRUE(HasMarker(gamma));
}

TEST_F(MvGammaDisplayTest, LoadAndSaveGoThroughTheMonitorsDisplay)
{
    MvWinGamma gamma;
    // Each channel gets its own curve, so channels mixed up on the way to the display or back
    // would show.
    const MvVector minimum(3, 0, 0.0, 10.0, 20.0);
    const MvVector maximum(3, 0, 255.0, 200.0, 100.0);
    const MvVector exponent(3, 0, 2.2, 1.8, 1.0);
    gamma.SetFromFormula(minimum, maximum, exponent);
    gamma.Save();

    MvWinGamma loaded;
    EXPECT_TRUE(IsIdentity(loaded));
    loaded.Load();
    EXPECT_EQ(std::memcmp(loaded.GetRamp(), gamma.GetRamp(), 3 * 256 * sizeof(uint16_t)), 0);
    uint16_t stored[3 * 256];
    // Asks the display directly, by device name: monitor index 0 has to lead to "DP-1". A ramp
    // merely kept inside the gamma objects would not pass.
    mDisplay->ReadGammaRamp("DP-1", stored);
    EXPECT_EQ(std::memcmp(stored, gamma.GetRamp(), sizeof stored), 0);
    EXPECT_TRUE(loaded.IsSupported());
}

TEST_F(MvGammaDisplayTest, DisplayFailuresGiveTheirErrors)
{
    MvWinGamma gamma;
    FillMarker(gamma);
    // SetMonitor accepts an index beyond the list; the error comes only when the display is
    // needed.
    gamma.SetMonitor(1);  // the list holds one monitor
    EXPECT_EQ(gamma.GetMonitor(), 1);
    EXPECT_MV_ERROR(gamma.Load(), MvErr::IndexError);
    EXPECT_MV_ERROR(gamma.Save(), MvErr::IndexError);
    EXPECT_FALSE(gamma.IsSupported());
    gamma.SetMonitor(0);

    mDisplay->SetGammaWritable(false);
    EXPECT_MV_ERROR(gamma.Save(), MvErr::InvalidGammaTable);
    EXPECT_FALSE(gamma.IsSupported());
    // No Save has succeeded in this test, so the display still holds its initial identity ramp,
    // which replaces the marker.
    gamma.Load();  // reading still works
    EXPECT_TRUE(IsIdentity(gamma));

    FillMarker(gamma);
    mDisplay->SetGammaAvailable(false);
    EXPECT_MV_ERROR(gamma.Load(), MvErr::VideocardHasNoGammaTable);
    // Writing is still switched off as well, but the missing ramp is the error that gets reported.
    EXPECT_MV_ERROR(gamma.Save(), MvErr::VideocardHasNoGammaTable);
    EXPECT_FALSE(gamma.IsSupported());
    EXPECT_TRUE(HasMarker(gamma));
}
