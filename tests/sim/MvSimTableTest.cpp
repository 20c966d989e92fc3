// The table simulation both scanning-table SDKs share, seen through the simulated SDKs of
// both generations as a plug-in calls them.
#include "MvSimTable.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "MvI1iO3Sdk.h"
#include "MvI1iOSdk.h"
#include "MvSimI1Pro.h"
#include "MvSimI1Pro3.h"
#include "MvSimKit.h"

namespace {

// One generation's head and table functions on its first instrument, and its kit prefix.
struct Generation {
    const char* head;
    int (*registerTable)();
    int (*status)();
    int (*samples)();
    int (*firstSpectrum)(float* values);  // sample 0 of the last measurement
    int (*trigger)();
    void (*scanRow)(int count, int firstSample);  // what a table's row leaves in the head
    std::vector<float> (*generated)(const std::string& resultIndex, int sample);
};

I1_DeviceHandle I1Handle()
{
    I1_DeviceHandle* list = nullptr;
    uint32_t count = 0;
    return I1_GetDevices(&list, &count) == 0 && count ? list[0] : nullptr;
}

I1PRO3_DeviceHandle I1Pro3Handle()
{
    I1PRO3_DeviceHandle* list = nullptr;
    uint32_t count = 0;
    return I1PRO3_GetDevices(&list, &count) == 0 && count ? list[0] : nullptr;
}

const Generation kGenerations[] = {
    {"i1Pro", &I1_RegisterTableExtensions, [] { return I1_GetConnectionStatus(I1Handle()); },
        [] { return I1_GetNumberOfAvailableSamples(I1Handle()); },
        [](float* values) { return I1_GetSpectrum(I1Handle(), values, 0); },
        [] { return I1_TriggerMeasurement(I1Handle()); }, &MvSimI1Pro::SetMeasuredSamples,
        &MvSimI1Pro::GeneratedSpectrum},
    {"i1Pro3", &I1PRO3_RegisterTableExtensions, [] { return I1PRO3_GetConnectionStatus(I1Pro3Handle()); },
        [] { return I1PRO3_GetNumberOfAvailableSamples(I1Pro3Handle()); },
        [](float* values) { return I1PRO3_GetSpectrum(I1Pro3Handle(), values, 0); },
        [] { return I1PRO3_TriggerMeasurement(I1Pro3Handle()); }, &MvSimI1Pro3::SetMeasuredSamples,
        &MvSimI1Pro3::GeneratedSpectrum},
};

// The head opened and its spot mode calibrated, as the kit keeps them (opening and
// calibrating would wait the instrument's seconds: this binary runs on the unscaled time).
void OpenCalibrated(const Generation& g)
{
    MvSimKit::SetInt(std::string(g.head) + "/open/0", 1);
    MvSimKit::SetInt(std::string(g.head) + "/calibrated/ReflectanceSpot", 1);
}

class MvSimTableTest : public ::testing::Test {
protected:
    void SetUp() override { MvSimKit::Reset(); }
    void TearDown() override { MvSimKit::Reset(); }
};

// The operator takes the head off the table for a hand-held session: the head then
// reports its own statuses (attached 1, open 3) until a table registers again.
TEST_F(MvSimTableTest, ASwappedInstrumentLeavesTheHeadItsOwnConnectionStatus)
{
    for (const Generation& g : kGenerations) {
        SCOPED_TRACE(g.head);
        MvSimKit::Reset();
        ASSERT_EQ(g.registerTable(), 0);
        EXPECT_EQ(g.status(), 5);
        MvSimKit::InstrumentSwapped();
        EXPECT_EQ(g.status(), 1);
        OpenCalibrated(g);
        EXPECT_EQ(g.status(), 3);
        MvSimKit::SetInt(std::string(g.head) + "/open/0", 0);
        ASSERT_EQ(g.registerTable(), 0);
        EXPECT_EQ(g.status(), 5);
        OpenCalibrated(g);
        EXPECT_EQ(g.status(), 15);
    }
}

// A head's own measurement after a table's scan reads its samples from the first: the
// scan's numbering of the chart's rows does not stay with it.
TEST_F(MvSimTableTest, AHeadsOwnMeasurementAfterATableScanNumbersItsSamplesFromTheFirst)
{
    for (const Generation& g : kGenerations) {
        SCOPED_TRACE(g.head);
        MvSimKit::Reset();
        OpenCalibrated(g);
        g.scanRow(4, 40);  // the last row of a chart of 44 patches
        ASSERT_EQ(g.samples(), 4);
        ASSERT_EQ(g.trigger(), 0);
        ASSERT_EQ(g.samples(), 1);
        float values[36] = {};
        ASSERT_EQ(g.firstSpectrum(values), 0);
        EXPECT_EQ(std::vector<float>(values, values + 36), g.generated("M0", 0));
    }
}

}  // namespace
