// Completion of a chart measurement: the read-out of every condition, short counts,
// cancellation, read failures, and the results GetData hands out.
#include <algorithm>
#include <thread>

#include "MvLarchetFixture.h"

namespace {

constexpr int kConditionCodes[] = {0, 2, 15};

// An open device whose chart of patches (rows x 6) was recognised and is being measured;
// the test sends the end of the measurement itself.
class MvLarchetReadoutTest : public MvLarchetTest {
protected:
    void Measuring(int patches)
    {
        MakeOpen();
        const int rows = (patches + 5) / 6;
        SetupGrid(rows, 6, true);
        Announce(patches);
        MvSimFd9::ScriptRecognition({{0, MvSimFd9::MakeResult({{rows, 6, patches}})}});
        MvSimKit::SetInt("FD9/AutoEvents", 0);
        MvSimFd9::Post(3);
        MvSimFd9::Post(5);
        MvSimFd9::Post(7);
        MvSimFd9::Pump();
        ASSERT_EQ(MvSimKit::CountCalls("FD9_StartMeasurement2"), 1);
        MvSimKit::ClearCalls();
        mHost.ClearLog();
    }
    static void End(int event, uint32_t count)
    {
        MvSimFd9::Post(event, 0, 1, count);
        MvSimFd9::Pump();
    }
    // Spectra of one condition code as the simulation delivers them.
    static void ExpectPatch(const MvVector& reading, int patch, int code)
    {
        ASSERT_EQ(reading.GetDim(), 36);
        EXPECT_EQ(reading.GetColorType(), MvColorType::Reflectance);
        for (int k = 0; k < 36; k += 7)
            EXPECT_EQ(reading[k], double(MvSimFd9::Value(patch, code, 11, k))) << patch << " " << k;
    }
};

TEST_F(MvLarchetReadoutTest, CompletionReadsEveryConditionAndDeliversTheChosenOne)
{
    Measuring(24);
    Info("SetMeasurementCondition", "1");
    Setup({{"Illuminant", "5"}, {"Observer", "1"}});
    MvSimKit::ClearCalls();
    End(9, 24);
    EXPECT_EQ(Info("DeviceState"), "8");
    EXPECT_EQ(MvSimKit::CountCalls("FD9_GetData"), 24 * 2 * 3);
    // Options: three at the start, three per condition, two per patch and condition, and
    // the chosen condition put back at the end.
    EXPECT_EQ(MvSimKit::CountCalls("FD9_SetOption"), 3 + 3 * 3 + 24 * 2 * 3 + 1);
    EXPECT_EQ(CallsOf("FD9_SetOption").back(), "FD9_SetOption(0, 2)");
    EXPECT_EQ(CallsOf("FD9_ExitMeasurement"), std::vector<std::string>{"FD9_ExitMeasurement(0, 0)"});
    EXPECT_TRUE(mHost.HasLogLine("Measurement completion..."));
    EXPECT_TRUE(mHost.HasLogLine("\t- Set MeasCondition: 2"));
    EXPECT_TRUE(mHost.HasLogLine("\t- Set Illuminant:    5"));
    EXPECT_TRUE(mHost.HasLogLine("\t- Set Observer:      1"));
    // Illuminant and observer go with every condition read.
    EXPECT_EQ(MvSimKit::CountCalls("FD9_SetOption", "1, 5"), 4);
    EXPECT_EQ(MvSimKit::CountCalls("FD9_SetOption", "2, 1"), 4);

    // The host reads the condition it chose (M1), then an empty vector, then again.
    std::vector<MvVector> readings = ReadAll();
    ASSERT_EQ(readings.size(), 24u);
    for (int i = 0; i < 24; ++i)
        ExpectPatch(readings[size_t(i)], i, 2);
    EXPECT_EQ(Info("DeviceState"), "10");
    ExpectPatch(Read(), 0, 2);
    // Each condition index its own data set.
    for (int index = 0; index < 3; ++index) {
        SCOPED_TRACE(index);
        Info("SetMeasurementCondition", std::to_string(index).c_str());
        ReadAll();  // to the end of the current pass
        readings = ReadAll();
        ASSERT_EQ(readings.size(), 24u);
        ExpectPatch(readings[5], 5, kConditionCodes[index]);
    }
    // Index 3 (code 14) has no data set: the matrix that is current is delivered, right
    // after a read-out the M2 data; the empty vector at its end empties it.
    mHost.Destroy(mDevice);
    Measuring(24);
    End(9, 24);
    Info("SetMeasurementCondition", "3");
    EXPECT_EQ(Info("GetMeasurementCondition"), "14");
    readings = ReadAll();
    ASSERT_EQ(readings.size(), 24u);
    ExpectPatch(readings[0], 0, 15);
    EXPECT_TRUE(ReadAll().empty());
}

TEST_F(MvLarchetReadoutTest, AShortCountReadsNothing)
{
    Measuring(24);
    End(9, 23);
    EXPECT_EQ(MvSimKit::CountCalls("FD9_GetData"), 0);
    EXPECT_TRUE(mHost.HasLogLine("The count of measurement data does not match. (measured: 23, target: 24)"));
    EXPECT_EQ(Info("DeviceState"), "9");
    EXPECT_EQ(MvSimKit::CountCalls("FD9_ExitMeasurement"), 1);
}

TEST_F(MvLarchetReadoutTest, AChartWithoutReadingsGivesNoneNotTheAnnouncedValues)
{
    Measuring(24);
    End(9, 23);
    // The announced CMYK values of the chart are not readings.
    const MvVector reading = Read();
    EXPECT_EQ(reading.GetDim(), 0);
}

TEST_F(MvLarchetReadoutTest, GetDataWaitsForTheEndOfTheChart)
{
    Measuring(12);
    // The instrument ends the chart on the SDK's thread a little later.
    std::thread sdk([] {
        MvSimKit::Wait(300);
        End(9, 12);
    });
    const std::vector<MvVector> readings = ReadAll();
    sdk.join();
    ASSERT_EQ(readings.size(), 12u);
    for (int i = 0; i < 12; ++i)
        ExpectPatch(readings[size_t(i)], i, 0);
}

TEST_F(MvLarchetReadoutTest, CancellationReadsWhatWasMeasured)
{
    Measuring(12);
    End(10, 5);
    EXPECT_EQ(MvSimKit::CountCalls("FD9_GetData"), 5 * 2 * 3);
    EXPECT_TRUE(mHost.HasLogLine("Measurement canceled."));
    EXPECT_EQ(Info("DeviceState"), "9");
    EXPECT_EQ(ReadAll().size(), 5u);

    mHost.Destroy(mDevice);
    Measuring(12);
    End(10, 0);
    EXPECT_EQ(MvSimKit::CountCalls("FD9_GetData"), 0);
    EXPECT_EQ(Info("DeviceState"), "10");
    EXPECT_EQ(MvSimKit::CountCalls("FD9_ExitMeasurement"), 1);
}

TEST_F(MvLarchetReadoutTest, PatchesOfAnotherAreaAreSkipped)
{
    Measuring(6);
    MvSimKit::SetInt("FD9/DataArea/2", 1);
    MvSimKit::SetInt("FD9/DataArea/5", 1);
    End(9, 6);
    const std::vector<MvVector> readings = ReadAll();
    ASSERT_EQ(readings.size(), 5u);  // the last patch has no column, patch 2 a zero one
    ExpectPatch(readings[1], 1, 0);
    EXPECT_EQ(readings[2].AbsMax(), 0.0);
    ExpectPatch(readings[3], 3, 0);
}

TEST_F(MvLarchetReadoutTest, AFailedReadEndsOnlyThatCondition)
{
    Measuring(6);
    MvSimFd9::FailData(2, 3, 12, 1111);
    End(9, 6);
    EXPECT_TRUE(mHost.HasLogLine("- ERROR (1111): Couldn't get measurement result. - FD9_GetData()"));
    EXPECT_EQ(Info("DeviceState"), "8");  // the last read worked
    const std::pair<const char*, size_t> sets[] = {{"0", 6}, {"1", 3}, {"2", 6}};
    for (const auto& [index, columns] : sets) {
        SCOPED_TRACE(index);
        Info("SetMeasurementCondition", index);
        ReadAll();
        EXPECT_EQ(ReadAll().size(), columns);
    }

    // The very last read fails: the measurement ends with the error line.
    mHost.Destroy(mDevice);
    Measuring(6);
    MvSimFd9::FailData(15, 5, 11, 1007);
    End(9, 6);
    EXPECT_TRUE(mHost.HasLogLine("- ERROR (1007): Communication error. - ProcessMeasurement()"));
    EXPECT_TRUE(mHost.HasLogLine("ERROR: Measurement completion, JobID: 0, Page: 1, Counts: 6"));
    EXPECT_EQ(Info("DeviceState"), "11");
}

TEST_F(MvLarchetReadoutTest, SpotModeDeliversTheSpotVector)
{
    Make()->SetMode(kMvModeReflectance);
    MvVector reading = Read();
    EXPECT_EQ(reading.GetDim(), 36);
    EXPECT_EQ(reading.GetColorType(), MvColorType::Reflectance);
    EXPECT_EQ(reading.AbsMax(), 0.0);
    mDevice->Open();
    EXPECT_EQ(Read().GetDim(), 0);
    EXPECT_EQ(Info("DeviceState"), "10");
}

TEST_F(MvLarchetReadoutTest, PatchColorReadsOnePatchFromTheSdk)
{
    Measuring(12);
    MvSimKit::SetInt("FD9/DataCols", 6);
    MvSimKit::SetInt("FD9/Option/0", 2);
    const std::string answer = Info("PatchColor", "8", 4096);
    MvVector expected(36, MvColorType::Reflectance);
    for (int k = 0; k < 36; ++k)
        expected[k] = double(MvSimFd9::Value(8, 2, 11, k));
    EXPECT_EQ(answer, "1;2;" + std::string(expected.ToString().c_str()));
    EXPECT_EQ(CallsOf("FD9_SetOption"), std::vector<std::string>{"FD9_SetOption(3, 11)"});

    MvSimKit::ClearCalls();
    EXPECT_EQ(Info("PatchColor", "-1"), "-1;-1;");
    EXPECT_EQ(Info("PatchColor", "12"), "-1;-1;");
    EXPECT_TRUE(MvSimKit::Calls().empty());
    MvSimFd9::FailData(2, 4, 11, 1110);
    EXPECT_EQ(Info("PatchColor", "4"), "-1;-1;");
    EXPECT_TRUE(mHost.HasLogLine("- ERROR (1110): Setting error for measurement data. - - Reading data failed! index: 4"));
    // Without an index: the patch the instrument reported last.
    MvSimFd9::Post(8, 0, 1, 3);
    MvSimFd9::Pump();
    EXPECT_EQ(Info("PatchColor").substr(0, 4), "0;3;");
}

// A read-out of 8,000 patches allocates at most 6 times the bytes of one of 2,000: every
// condition's matrix is made once for all patches.
TEST_F(MvLarchetReadoutTest, ReadOutCostGrowsLinearly)
{
    if (!MvAllocationsCounted())
        GTEST_SKIP() << "allocations are counted in sanitizer builds";
    auto readOut = [&](int patches) {
        Measuring(patches);
        const MvAllocationCount cost = MvAllocationsOf([&] { End(9, uint32_t(patches)); });
        EXPECT_EQ(Info("DeviceState"), "8");
        mHost.Destroy(mDevice);
        return double(cost.bytes);
    };
    readOut(2000);
    const double small = readOut(2000);
    const double large = readOut(8000);
    EXPECT_LE(large, 6.0 * small) << "2000: " << small << " bytes, 8000: " << large << " bytes";
}

}  // namespace
