// Calibration and measuring of "MYIRO-1": reflectance on the instrument's button (spot
// and scan), emission and ambient light started by the device, and the failures that
// reach the host as error 59, or 39 for an instrument that is gone.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "MvAllocations.h"
#include "MvAmbrelFixture.h"
#include "MvColor/Science/MvColors.h"

namespace {

// Checks one reflectance reading against the values the simulator generates for that patch,
// condition and data kind. The size is asserted first, since the loop would index past a shorter
// vector. The comparison is made in float and so allows for rounding. A failed assertion leaves
// this helper but not the calling test.
void ExpectValues(const MvVector& reading, int patch, int condition, int dataKind)
{
    ASSERT_EQ(reading.GetDim(), 36);
    EXPECT_EQ(reading.GetColorType(), int(MvColorType::Reflectance));
    for (int i = 0; i < 36; ++i)
        EXPECT_FLOAT_EQ(float(reading[i]), MvSimFdx::Value(patch, condition, dataKind, i)) << i;
}

}  // namespace

TEST_F(MvAmbrelTest, WhiteCalibrationUsesTheModesTypeAndSetsItsBit)
{
    struct Case {
        int mode;
        const char* type;
        std::vector<std::pair<int, const char*>> calibrated;  // mode, "Calibrated" answer
    };
    // Modes 1 and 5 share calibration type 0, so calibrating one serves the other. Mode 2 uses
    // type 2 and mode 4 type 1, and neither serves another mode listed in its row.
    const Case cases[] = {
        {1, "0", {{1, "1"}, {5, "1"}, {2, "0"}, {4, "0"}}},
        {5, "0", {{1, "1"}, {5, "1"}, {2, "0"}}},
        {2, "2", {{2, "1"}, {5, "0"}, {4, "0"}}},
        {4, "1", {{4, "1"}, {1, "0"}, {2, "0"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        MvSimKit::Reset();
        MakeOpen(c.mode);
        mDevice->WhiteCalibration();
        EXPECT_EQ(MvSimKit::CallTexts(), std::vector<std::string>{std::string("FDX_Calibration(") + c.type + ")"});
        // Calibrating does not apply the measurement condition, so the initialised bit is still
        // missing here.
        EXPECT_EQ(States(), kMvAmbrelCalibrationCompleted);
        for (const auto& [mode, answer] : c.calibrated) {
            // "Calibrated" answers for the current mode, so the mode has to be set before each
            // query. Each row contains its own mode with the answer "1", which is what writes the
            // log line checked below.
            mDevice->SetMode(mode);
            EXPECT_EQ(Info("Calibrated"), answer) << mode;
        }
        EXPECT_TRUE(mHost.HasLogLine(std::string("- Calibration for mode '") + std::to_string(c.mode) + "' is valid."));
        mHost.Destroy(mDevice);
    }
}

TEST_F(MvAmbrelTest, CalibrationFailuresAre41)
{
    MakeOpen(4);
    // A failing SDK call leaves WhiteCalibration as 41, with the original error 39 kept at the
    // start of the message.
    MvSimKit::FailNext("FDX_Calibration", 1, -9997);
    const Caught caught = Catch([&] { mDevice->WhiteCalibration(); });
    EXPECT_EQ(caught.code, 41);
    EXPECT_EQ(caught.message.rfind("Error=39 (FDX_ERROR_DISCONNECT", 0), 0u) << caught.message;
    EXPECT_EQ(Info("Calibrated"), "0");

    // The instrument's own refusal arrives as event 9: the device cannot measure.
    MvSimKit::SetInt("FDX/CalibrationFails", 1);
    // This call returns normally, because the refusal comes as an event and not as a result. It
    // shows up in the state word, and the next Measure turns it into 59.
    mDevice->WhiteCalibration();
    EXPECT_EQ(States(), kMvAmbrelCalibrationFailed);
    EXPECT_EQ(Catch([&] { mDevice->Measure(MvVector()); }).code, 59);

    // Closed: "Calibrated" answers 0 and logs nothing.
    mDevice->Close();
    mHost.ClearLog();
    EXPECT_EQ(Info("Calibrated"), "0");
    EXPECT_FALSE(mHost.HasLogLine("Calibration for mode"));
}

TEST_F(MvAmbrelTest, MeasureRefusesWithoutAUsableInstrument)
{
    Make();
    MvSimKit::ClearCalls();
    mDevice->Measure(MvVector());  // closed: nothing happens
    EXPECT_TRUE(MvSimKit::Calls().empty());

    struct Case {
        const char* what;
        std::vector<int> events;
        const char* first;  // the error logged first
        int code;           // the error that leaves Measure
    };
    // Measure logs the specific reason first and then leaves with 59; a disconnected instrument
    // alone keeps its 39. The last three rows begin with event 8, so that the missing calibration
    // is not what stops them.
    const Case cases[] = {
        {"not calibrated", {}, "Error: 41 ", 59},
        {"disconnected", {8, 6}, "Error: 39 ", 39},
        {"not responding", {8, 5}, "Error: 74 ", 59},
        {"measure failed", {8, 4}, "Error: 59 ", 59},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MvSimKit::Reset();
        MakeOpen();
        for (int event : c.events)
            MvSimFdx::Fire(event);
        const Caught caught = Catch([&] { mDevice->Measure(MvVector()); });
        EXPECT_EQ(caught.code, c.code);
        // A refused measurement also stops the instrument, once.
        EXPECT_EQ(MvSimKit::CountCalls("FDX_StopMeasurement"), 1);
        EXPECT_TRUE(mHost.HasLogLine(c.first));
        mHost.Destroy(mDevice);
    }
}

TEST_F(MvAmbrelTest, SpotMeasurementOnTheButtonReadsThreeConditions)
{
    MakeOpen();
    mDevice->WhiteCalibration();
    EXPECT_EQ(Info("Button"), "0");  // calibrated: applies the condition
    EXPECT_EQ(MvSimKit::CountCalls("FDX_SetMeasureCondition", "0, 0"), 1);
    EXPECT_EQ(States() & kMvAmbrelDeviceInited, kMvAmbrelDeviceInited);

    PressButton();
    EXPECT_EQ(Info("Button"), "1");
    EXPECT_EQ(Info("Button"), "0");  // the completion is taken
    // The poll above has already taken the completion. Measure must not depend on that bit and
    // still reads the data.
    MvSimKit::ClearCalls();
    mDevice->Measure(MvVector());
    // The call with null asks for the number of patches. One read for each condition follows, with
    // the condition as fourth argument, so a single Measure supplies M0, M1 and M2.
    EXPECT_EQ(MvSimKit::CallTexts(), (std::vector<std::string>{
                                         "FDX_GetMeasureData(null, 0, 0, 0, 2, 10)",
                                         "FDX_GetMeasureData(records, 1, 1, 0, 2, 10)",
                                         "FDX_GetMeasureData(records, 1, 1, 1, 2, 10)",
                                         "FDX_GetMeasureData(records, 1, 1, 2, 2, 10)",
                                     }));
    for (int condition : {0, 1, 2}) {
        SCOPED_TRACE(condition);
        Info("SetMeasurementCondition", std::to_string(condition).c_str());
        ExpectValues(Read(), 0, condition, 10);
        ExpectValues(Read(), 0, condition, 10);  // as often as asked
    }
    // No data was read for condition 3, so GetData must leave the vector as it is. Its three
    // components tell it apart from a reading with 36.
    Info("SetMeasurementCondition", "3");
    MvVector untouched(3, 0, 1.0, 2.0, 3.0);
    mDevice->GetData(untouched);
    EXPECT_EQ(untouched.GetDim(), 3);
}

TEST_F(MvAmbrelTest, SpotReadFailuresAndEmptyReads)
{
    MakeReady(kMvModeReflectance);
    // No patch: nothing new, and Measure returns.
    MvSimKit::SetInt("FDX/Patches", 0);
    // A completed measurement without patches is no error: Measure returns and GetData has nothing
    // to deliver.
    PressButton();
    mDevice->Measure(MvVector());
    MvVector untouched(3, 0, 1.0, 2.0, 3.0);
    mDevice->GetData(untouched);
    EXPECT_EQ(untouched.GetDim(), 3);

    struct Case {
        const char* what;
        int valueCount;
        int readFailure;
        const char* logged;
    };
    // 35 values are one short of a full record, and -1 restores the right count so that the second
    // row fails by its read result alone.
    const Case cases[] = {
        {"wrong value count", 35, 0, "\t- ERROR: "},
        {"read fails", -1, -9985, "\t- ERROR: FDX_ERROR_NO_DATA"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MvSimKit::SetInt("FDX/Patches", 1);
        MvSimKit::SetInt("FDX/ValueCount", c.valueCount);
        MvSimKit::SetInt("FDX/RecordsFail", c.readFailure);
        mHost.ClearLog();
        EXPECT_EQ(Catch([&] { mDevice->Measure(MvVector()); }).code, 59);
        EXPECT_TRUE(mHost.HasLogLine(c.logged));
    }
    // A failing count query is logged, reads nothing and is no empty measurement: the
    // instrument unplugged (-9997) leaves as gone, any other failure as 59.
    MvSimKit::SetInt("FDX/RecordsFail", 0);
    for (const auto& [result, code, logged] : {std::tuple{-9985, 59, "FDX_ERROR_NO_DATA (-9985)"},
             std::tuple{-9997, 39, "FDX_ERROR_DISCONNECT (-9997)"}}) {
        SCOPED_TRACE(result);
        // The scripted failure hits the next FDX_GetMeasureData call, which is the count query.
        // Taking its failure for a count of 0 would pass as the empty measurement above, so the
        // test asks for an error, no record read and one stop.
        MvSimKit::FailNext("FDX_GetMeasureData", 1, result);
        MvSimKit::ClearCalls();
        mHost.ClearLog();
        EXPECT_EQ(Catch([&] { mDevice->Measure(MvVector()); }).code, code);
        EXPECT_TRUE(mHost.HasLogLine(logged));
        EXPECT_EQ(MvSimKit::CountCalls("FDX_GetMeasureData", "records, 1, 1, 0, 2, 10"), 0);
        EXPECT_EQ(MvSimKit::CountCalls("FDX_StopMeasurement"), 1);
    }
}

TEST_F(MvAmbrelTest, ScanDeliversOneColumnPerCallThenAnEmptyVector)
{
    MakeReady(kMvModeReflectanceScan);
    EXPECT_EQ(Info("GetMeasurementConditionNames"), "M0/M1/M2");
    MvSimKit::SetInt("FDX/Patches", 4);
    MvSimKit::SetInt("FDX/Direction", 1);
    PressButton();
    ASSERT_EQ(Info("Button"), "1");
    mDevice->Measure(MvVector());
    EXPECT_TRUE(mHost.HasLogLine("\t- Measure complete. Patches: 4, Direction: 1"));
    // The condition is chosen after Measure, which has read the patches for the three conditions
    // already. It selects the set that the following reads deliver, one patch per vector.
    Info("SetMeasurementCondition", "2");
    const std::vector<MvVector> columns = ReadAll();
    ASSERT_EQ(columns.size(), 4u);
    for (int p = 0; p < 4; ++p)
        ExpectValues(columns[size_t(p)], p, 2, 10);
    ExpectValues(Read(), 0, 2, 10);  // after the empty vector: from the start
}

TEST_F(MvAmbrelTest, EmissionAndAmbientLightStartTheMeasurementThemselves)
{
    struct Case {
        int mode;
        const char* condition;
        int dataKind;
    };
    // Emission (mode 2) sends condition 3 and reads data kind 13; ambient light (mode 4) sends 2
    // and reads kind 12. Neither needs a "Button" poll, since Measure applies the condition
    // itself.
    for (const Case& c : {Case{2, "3, 0", 13}, Case{4, "2, 0", 12}}) {
        SCOPED_TRACE(c.mode);
        MvSimKit::Reset();
        MakeOpen(c.mode);
        mDevice->WhiteCalibration();
        MvSimKit::ClearCalls();
        mDevice->Measure(MvVector());
        const std::string read = "FDX_GetMeasureData(records, 0, 1, 0, 2, " + std::to_string(c.dataKind) + ")";
        // There is no count query here, unlike on the button: a measurement started by the device
        // yields one record, read directly.
        EXPECT_EQ(MvSimKit::CallTexts(), (std::vector<std::string>{std::string("FDX_SetMeasureCondition(") +
                                                                       c.condition + ")",
                                                                   "FDX_StartMeasurement()", read}));
        EXPECT_EQ(Info("GetAutoMeasure"), "1");
        EXPECT_EQ(Info("GetMeasurementConditionNames"), "");
        const MvVector reading = Read();
        ASSERT_EQ(reading.GetDim(), 36);
        EXPECT_EQ(reading.GetColorType(), int(MvColorType::Emission));
        // The reading takes every second value of the SDK's record, beginning at index 5:
        // component 0 comes from 5, component 1 from 7 and component 34 from 73. Component 35 has
        // no source value and stays 0.
        for (int k = 0; k < 35; ++k)
            EXPECT_FLOAT_EQ(float(reading[k]), MvSimFdx::Value(0, 0, c.dataKind, 5 + 2 * k)) << k;
        EXPECT_EQ(reading[35], 0.0);

        // The condition stays applied: the next measurement only starts and reads.
        MvSimKit::ClearCalls();
        mDevice->Measure(MvVector());
        EXPECT_EQ(MvSimKit::CountCalls("FDX_SetMeasureCondition"), 0);
        mHost.Destroy(mDevice);
    }
}

TEST_F(MvAmbrelTest, EmissionFailuresAre59)
{
    MakeOpen(kMvModeEmission);
    mDevice->WhiteCalibration();
    struct Case {
        const char* what;
        int outcome;      // the event StartMeasurement fires; 0 none
        int valueCount;   // scripted values per record; -1 the right count
        const char* failing;
    };
    const Case cases[] = {
        {"measurement failed", 4, -1, nullptr},
        {"74 values", 3, 74, nullptr},
        {"condition refused", 3, -1, "FDX_SetMeasureCondition"},
        {"no outcome within the limit", 0, -1, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Event 2 drops the failed and completed bits, 0 also drops the initialised bit, and 8
        // restores the calibration. Without the initialised bit Measure sends the condition again,
        // which the "condition refused" case needs to meet its scripted failure.
        MvSimFdx::Fire(2);  // clears the failure of the case before
        MvSimFdx::Fire(0);
        MvSimFdx::Fire(8);
        MvSimKit::SetInt("FDX/StartOutcome", c.outcome);
        MvSimKit::SetInt("FDX/ValueCount", c.valueCount);
        if (c.failing)
            MvSimKit::FailNext(c.failing, 1, -9990);
        mHost.ClearLog();
        EXPECT_EQ(Catch([&] { mDevice->Measure(MvVector()); }).code, 59);
    }
    // The log was cleared before each case, so this line belongs to the last one: running out of
    // time is logged too.
    EXPECT_TRUE(mHost.HasLogLine("\t- ERROR: "));
}

TEST_F(MvAmbrelTest, TheEmissionWaitEndsWithTheInstrumentsLateOutcome)
{
    MakeOpen(kMvModeEmission);
    mDevice->WhiteCalibration();
    // This first measurement applies the condition and leaves the completed bit set. Event 2 below
    // has to remove that bit, or the second wait could end at once on the old completion.
    mDevice->Measure(MvVector());
    MvSimKit::SetInt("FDX/StartOutcome", 0);
    MvSimFdx::Fire(2);  // measuring: the completion of the first one is gone
    // 2 s of instrument time at the test time scale, then the outcome.
    const auto wait = std::chrono::milliseconds(int(2000 * MvPluginHarness::kTestTimeScale));
    // The flag is set before the event is fired. In the other order Measure could return between
    // the two steps and the check would fail although the wait was right. It is atomic because two
    // threads use it.
    std::atomic<bool> outcomeSent{false};
    std::thread instrument([wait, &outcomeSent] {
        std::this_thread::sleep_for(wait);
        outcomeSent = true;
        MvSimFdx::Fire(3, 1, 0);
    });
    mDevice->Measure(MvVector());
    EXPECT_TRUE(outcomeSent) << "the measurement ended before the instrument's outcome";
    // The thread holds a reference to the flag and must end before the test does; destroying a
    // thread that was not joined would terminate the program. The check above is an EXPECT, so a
    // failure still gets here.
    instrument.join();
    EXPECT_EQ(Read().GetDim(), 36);
}

TEST_F(MvAmbrelTest, ScanCostGrowsLinearlyWithThePatches)
{
    MakeReady(kMvModeReflectanceScan);
    if (!MvAllocationsCounted())
        GTEST_SKIP() << "allocations are counted in sanitizer builds";
    // Returns the bytes allocated by one measurement and by reading its columns. The log is
    // cleared before the starting count is taken, so that clearing is not part of the result.
    auto scan = [&](int patches) {
        MvSimKit::SetInt("FDX/Patches", patches);
        mHost.ClearLog();
        const uint64_t start = MvAllocationsSoFar().bytes;
        mDevice->Measure(MvVector());
        EXPECT_EQ(int(ReadAll().size()), patches);
        return double(MvAllocationsSoFar().bytes - start);
    };
    // Run at the larger size, so that storage which grows once and is then reused is not charged
    // to either measured scan.
    scan(2000);  // warm-up
    const double small = scan(500);
    const double large = scan(2000);
    // Four times the patches: linear work allocates four times the bytes, quadratic 16.
    EXPECT_LE(large, 6.0 * small) << small << " bytes for 500, " << large << " bytes for 2000";
}
