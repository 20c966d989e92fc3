// Values replies into spectra and their delivery, on the device base without a socket.
#include "MvDevices/MvNetraline/MvNetraline.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "MvColor/Science/MvColors.h"
#include "MvAllocations.h"
#include "MvTestSupport.h"

namespace {

// The base with the instrument parts left empty.
class ValuesProbe : public MvNetraline {
public:
    ValuesProbe() : MvNetraline("probe") {}
    void GetProperties(uint32_t) override {}
    void SetProperties(uint32_t, const MvString&) override {}
    void ApplyMeasurementCondition() override {}
    void ReservedDeviceOperation() override {}
    void HandleEvent(MvTechkonMessage*) override {}
    void HandleProperty(MvTechkonMessage*) override {}

    void Values(const char* type, const char* name, const std::string& data)
    {
        MvTechkonMessage message(type, name, data.c_str());
        ProcessValues(&message);
    }
    MvVector Next()
    {
        MvVector out;
        GetData(out);
        return out;
    }
};

// 31 values from 400 to 700 nm: rising to 550 nm, then falling.
std::vector<double> Tent()
{
    std::vector<double> v;
    for (int i = 0; i <= 30; ++i)
        v.push_back(i <= 15 ? 0.2 + 0.02 * i : 0.5 - 0.02 * (i - 15));
    return v;
}

std::string Line(const std::vector<double>& values, const std::string& lead = "")
{
    std::string line = lead;
    for (size_t i = 0; i < values.size(); ++i) {
        if (!line.empty())
            line += '\t';
        line += std::string(MvString::Format("%.4f", values[i]).c_str());
    }
    return line;
}

// The 36 channels from 380 to 730 nm: the measured ones from channel 2, the two below and
// the three above continued linearly, never below 0 (worked out by hand for the tent).
void ExpectSpectrum(const MvVector& v, const std::vector<double>& measured, const double below[2],
    const double above[3])
{
    ASSERT_EQ(v.GetDim(), 36);
    EXPECT_EQ(v.GetColorType(), int(MvColorType::Reflectance));
    EXPECT_NEAR(v[0], below[0], 1e-9);
    EXPECT_NEAR(v[1], below[1], 1e-9);
    for (size_t i = 0; i < measured.size(); ++i)
        EXPECT_NEAR(v[int(i) + 2], measured[i], 1e-9) << "channel " << i + 2;
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(v[33 + i], above[i], 1e-9) << "channel " << 33 + i;
}

const double kTentBelow[2] = {0.16, 0.18};
const double kTentAbove[3] = {0.18, 0.16, 0.14};

TEST(MvNetralineValues, SpotLineBecomesAnExtrapolatedSpectrum)
{
    ValuesProbe probe;
    probe.Values("GetValues", "SampleRemission", Line(Tent()));
    ExpectSpectrum(probe.Next(), Tent(), kTentBelow, kTentAbove);
    // The colorimetric names carry a leading field that is not a value; names and type
    // are compared without regard to case; runs of TABs separate like one.
    probe.Values("GETVALUES", "spotremissioncolorimetric", "17\t\t" + Line(Tent()));
    ExpectSpectrum(probe.Next(), Tent(), kTentBelow, kTentAbove);
}

TEST(MvNetralineValues, ShortLinesLeaveChannelsAtZeroAndEndsStayAboveZero)
{
    ValuesProbe probe;
    // Ten values: 490 nm on is 0 before the ends are continued (from 0, so 0).
    const std::vector<double> ten = {0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5};
    probe.Values("GetValues", "SampleRemission", Line(ten));
    const MvVector v = probe.Next();
    for (int k = 0; k < 12; ++k)
        EXPECT_NEAR(v[k], 0.5, 1e-9) << k;
    for (int k = 12; k < 36; ++k)
        EXPECT_EQ(v[k], 0.0) << k;
    // A steep fall at 700 nm would continue below 0: limited to 0. Commas read as points.
    std::vector<double> falling = Tent();
    falling[28] = 0.08;
    falling[29] = 0.05;
    falling[30] = 0.02;
    std::string line = Line(falling);
    std::replace(line.begin(), line.end(), '.', ',');
    probe.Values("GetValues", "SampleRemission", line);
    const double zeros[3] = {0, 0, 0};
    ExpectSpectrum(probe.Next(), falling, kTentBelow, zeros);
}

TEST(MvNetralineValues, ScanNamesFillTheScanAndGetDataHandsOutEachColumnOnce)
{
    ValuesProbe probe;
    probe.SetMode(kMvModeReflectanceScan);
    std::vector<double> second = Tent();
    second[10] = 0.9;
    probe.Values("GetValues", "ScanSampleRemission", Line(Tent()) + "\r\n" + Line(second) + "\r\n" + Line(Tent()));
    const MvVector first = probe.Next();
    EXPECT_NEAR(first[12], Tent()[10], 1e-9);
    EXPECT_NEAR(probe.Next()[12], 0.9, 1e-9);
    EXPECT_EQ(probe.Next().GetDim(), 36);
    for (int i = 0; i < 3; ++i) {
        const MvVector after = probe.Next();  // the end, then nothing until new values
        EXPECT_EQ(after.GetDim(), 0);
        EXPECT_EQ(after.GetColorType(), 0);
    }
    // A one-patch scan is a scan: one column, not a spot and not the former scan.
    probe.Values("GetValues", "ScanRemissionColorimetric", "1\t" + Line(second));
    EXPECT_NEAR(probe.Next()[12], 0.9, 1e-9);
    EXPECT_EQ(probe.Next().GetDim(), 0);
    probe.SetMode(kMvModeReflectance);
    EXPECT_EQ(probe.Next().GetDim(), 3);  // the spot values are untouched: the initial XYZ zeros
}

TEST(MvNetralineValues, SpotWithoutLinesKeepsValuesAsA36ChannelSpectrum)
{
    ValuesProbe probe;
    probe.Values("GetValues", "SampleRemission", "");
    MvVector v = probe.Next();
    EXPECT_EQ(v.GetDim(), 36);
    EXPECT_EQ(v.GetColorType(), int(MvColorType::Reflectance));
    EXPECT_EQ(v[0], 0.0);
    probe.Values("GetValues", "SampleRemission", Line(Tent()));
    probe.Values("GetValues", "SampleRemission", "");
    ExpectSpectrum(probe.Next(), Tent(), kTentBelow, kTentAbove);
}

TEST(MvNetralineValues, OtherTypesAndNamesAreRefused)
{
    ValuesProbe probe;
    EXPECT_MV_ERROR(probe.Values("GetProperty", "SampleRemission", "0.1"), MvErr::ArgErr);
    EXPECT_MV_ERROR(probe.Values("GetValues", "ReferenceRemission", "0.1"), MvErr::WrongDataType);
    MvTechkonMessage* none = nullptr;
    probe.ProcessValues(none);  // ignored
}

// Parsing a scan reply and turning it into spectra is linear in its lines: four times the
// patches allocate at most six times as many bytes.
TEST(MvNetralineValues, ScanReplyCostGrowsLinearly)
{
    if (!MvAllocationsCounted())
        GTEST_SKIP() << "allocations are counted in sanitizer builds";
    const std::string line = Line(Tent(), "1");
    auto reply = [&](int patches) {
        std::string data;
        for (int i = 0; i < patches; ++i)
            data += (i ? "\r\n" : "") + line;
        return MvString(MvTechkonMessage("GetValues", "ScanRemissionColorimetric", data.c_str()).Write());
    };
    const MvString small = reply(1000);
    const MvString large = reply(4000);
    ValuesProbe probe;
    probe.SetMode(kMvModeReflectanceScan);
    auto cost = [&](const MvString& text, int patches) {
        const uint64_t start = MvAllocationsSoFar().bytes;
        MvTechkonMessage container;
        EXPECT_EQ(container.Parse(text, true), 1);
        probe.ProcessValues(container.At(0));
        const double bytes = double(MvAllocationsSoFar().bytes - start);
        EXPECT_EQ(probe.Next().GetDim(), 36);
        for (int i = 1; i < patches; ++i)
            probe.Next();
        EXPECT_EQ(probe.Next().GetDim(), 0);
        return bytes;
    };
    cost(large, 4000);  // warm-up
    const double smallCost = cost(small, 1000);
    const double largeCost = cost(large, 4000);
    EXPECT_LE(largeCost, 6 * smallCost) << "1000: " << smallCost << " bytes, 4000: " << largeCost << " bytes";
    RecordProperty("ratio", MvString::Format("%.2f", largeCost / smallCost).c_str());
}

}  // namespace
