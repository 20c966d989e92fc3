// Measuring with "eye-one pro 2": spot, emission and strip scans in single and dual mode,
// the scan protocol as a host follows it, and the indicator LED.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "MvAllocations.h"
#include "MvColor/Science/MvColors.h"
#include "MvColor/Science/MvSpectra.h"
#include "MvHandrelFixture.h"
#include "MvMath/MvMatrix.h"

namespace {

using MvSimI1Pro::GeneratedSpectrum;

// It adds no state or behaviour to its base; it gives the measuring tests a suite name of their
// own, so they can be filtered apart from the MvHandrelTest cases.
class MvHandrelMeasureTest : public MvHandrelTest {};

}  // namespace

TEST_F(MvHandrelMeasureTest, SpotMeasurementCalibratesWhenDue)
{
    MakeOpen()->SetMode(kMvModeReflectance);
    mDevice->Measure(Cmyk(20));  // the reference values are not the measurement
    // One due calibration covers the four reflectance modes of the SDK, spot and scan, each in
    // single and dual form, hence four calls for a single Measure.
    EXPECT_EQ(MvSimKit::CountCalls("I1_Calibrate"), 4);
    ExpectSample(Read(), GeneratedSpectrum("M0", 0), MvColorType::Reflectance);
    // The count is taken after Read, so measuring and reading together may fetch the spectrum only
    // once.
    EXPECT_EQ(MvSimKit::CountCalls("I1_GetSpectrum", "device0, 0"), 1);

    mDevice->Measure(MvVector());  // still valid: no second calibration
    EXPECT_EQ(MvSimKit::CountCalls("I1_Calibrate"), 4);
    EXPECT_EQ(Read().GetDim(), 36);
    EXPECT_TRUE(mHost.HasLogLine("- Measured spot data"));
}

// An expiry of 30 lies below the limit of 60, so the calibration itself succeeds and the validity
// check after it still fails. The error has to come before the trigger, which is why no
// measurement call may be logged.
TEST_F(MvHandrelMeasureTest, CalibrationThatStaysInvalidIsError41)
{
    MakeOpen()->SetMode(kMvModeReflectance);
    MvSimI1Pro::SetCalibrationExpiry(30);
    const Caught error = Catch([&] { mDevice->Measure(MvVector()); });
    EXPECT_EQ(error.code, MvErr::CalibrationFailed);
    EXPECT_EQ(error.message, "Calibration not valid! Please recalibrate the device.");
    EXPECT_EQ(MvSimKit::CountCalls("I1_TriggerMeasurement"), 0);
}

TEST_F(MvHandrelMeasureTest, OnlyTheFourHostModesMeasure)
{
    MakeOpen();  // mode 0: no SetMode yet
    const Caught error = Catch([&] { mDevice->Measure(MvVector()); });
    EXPECT_EQ(error.code, MvErr::IllegalMeasureMode);
    EXPECT_EQ(error.message, "");
    // The mode is checked before the calibration, so a refused Measure does not make the
    // instrument calibrate first.
    EXPECT_EQ(MvSimKit::CountCalls("I1_Calibrate"), 0);
}

TEST_F(MvHandrelMeasureTest, DualSpotDeliversTheChosenCondition)
{
    // If two conditions had the same generated spectrum, the comparisons below would pass even
    // when the wrong one was delivered.
    ASSERT_NE(GeneratedSpectrum("M0", 0), GeneratedSpectrum("M1", 0));  // the conditions can be told apart
    ASSERT_NE(GeneratedSpectrum("M1", 0), GeneratedSpectrum("M2", 0));
    MakeOpen()->SetMode(kMvModeReflectance);
    Info("SetDualMode", "1");
    EXPECT_EQ(Info("SetMeasurementCondition", "1"), "1");
    mDevice->Measure(MvVector());
    EXPECT_EQ(MvSimI1Pro::GetOption("MeasurementMode"), "DualReflectanceSpot");
    // Each result index is selected once during the single Measure, so all three spectra are
    // fetched then. The condition can afterwards be changed and read back without measuring again.
    for (const char* index : {"M0", "M1", "M2"})
        EXPECT_EQ(MvSimKit::CountCalls("I1_SetOption", std::string("device0, ResultIndexKey, ") + index), 1);
    ExpectSample(Read(), GeneratedSpectrum("M1", 0), MvColorType::Reflectance);
    // Read back the other conditions of the same measurement.
    EXPECT_EQ(Info("SetMeasurementCondition", "2"), "2");
    ExpectSample(Read(), GeneratedSpectrum("M2", 0), MvColorType::Reflectance);
    EXPECT_EQ(Info("SetMeasurementCondition", "0"), "0");
    ExpectSample(Read(), GeneratedSpectrum("M0", 0), MvColorType::Reflectance);
    EXPECT_EQ(Info("DataSets"), "M0\tM1\tM2");
}

// Which conditions can be chosen depends on what the last measurement holds, not on the dual
// setting alone. After a single spot only M0 exists, so switching to dual makes M1 available only
// with the next Measure.
TEST_F(MvHandrelMeasureTest, ConditionWithoutAResultIsRefused)
{
    MakeOpen()->SetMode(kMvModeReflectance);
    mDevice->Measure(MvVector());  // single: M0 only
    Info("SetDualMode", "1");
    const Caught error = Catch([&] { Info("SetMeasurementCondition", "1"); });
    EXPECT_EQ(error.code, MvErr::ArgErr);
    // The refused change leaves both the condition and the old reading as they were.
    EXPECT_EQ(Info("GetMeasurementCondition"), "0");
    ExpectSample(Read(), GeneratedSpectrum("M0", 0), MvColorType::Reflectance);

    mDevice->Measure(MvVector());  // dual: now M1 exists
    EXPECT_EQ(Info("SetMeasurementCondition", "1"), "1");
    ExpectSample(Read(), GeneratedSpectrum("M1", 0), MvColorType::Reflectance);
}

TEST_F(MvHandrelMeasureTest, EmissionIsScaledToTheInstrumentsLuminance)
{
    // Multiplying the weights by the 36 channels gives X, Y and Z. Element 1 is Y, the luminance
    // that has to match the instrument's value.
    const MvMatrix weights = GetXYZWeightMatrix();
    for (int mode : {kMvModeEmission, kMvModeAmbient}) {
        SCOPED_TRACE(mode);
        // The second mode must not pass on options that the first one left in the SDK. The reset
        // comes before SetTriStimulus so that it cannot undo the values set there.
        MvSimKit::Reset();
        // The values are x, y and Y, so the expected luminance is the 250 in third place.
        MvSimI1Pro::SetTriStimulus(0.31f, 0.33f, 250.0f);
        MakeOpen()->SetMode(mode);
        mDevice->Measure(MvVector());
        EXPECT_EQ(MvSimI1Pro::GetOption("Colorimetric.Illumination"), "Emission");
        EXPECT_EQ(MvSimI1Pro::GetOption("ColorSpaceDescription.Type"), "CIExyY");
        EXPECT_EQ(MvSimI1Pro::GetOption("Colorimetric.Observer"), "TwoDegree");
        const MvVector reading = Read();
        ASSERT_EQ(reading.GetDim(), 36);
        EXPECT_EQ(reading.GetColorType(), MvColorType::Emission);
        EXPECT_NEAR((weights * reading)[1], 250.0, 1e-9);
        // Only scaled: every channel keeps its ratio to the SDK's spectrum.
        const std::vector<float> raw = GeneratedSpectrum("M0", 0);
        // The factor is taken from channel 0, so the generated spectrum must not be zero there.
        // The tolerance below grows with the factor and stays relative to the size of the
        // readings.
        const double factor = reading[0] / raw[0];
        for (int i = 0; i < 36; ++i)
            EXPECT_NEAR(reading[i], factor * raw[size_t(i)], 1e-9 * factor) << i;
        // Each round makes its own device, so this one has to be destroyed before the next round
        // replaces the pointer.
        mHost.Destroy(mDevice);
    }
    mDevice = nullptr;
}

TEST_F(MvHandrelMeasureTest, EmissionWithoutLuminanceIsNoMeasurementData)
{
    // A spectrum of zeros has a luminance of 0, and no factor can scale that to the instrument's
    // value. The measurement has to end in an error and not in a division by zero.
    MvSimI1Pro::SetSpectrum("M0", 0, std::vector<float>(36, 0.0f));
    MakeOpen()->SetMode(kMvModeEmission);
    EXPECT_MV_ERROR(mDevice->Measure(MvVector()), MvErr::NoMeasurementData);
}

TEST_F(MvHandrelMeasureTest, StripScanFollowsTheProtocol)
{
    MakeOpen()->SetMode(kMvModeReflectanceScan);
    Scan(3);
    EXPECT_EQ(MvSimI1Pro::GetOption("RecognitionKey"), "RecognitionPosition");
    // With the ruler in use the SDK is told how many patches to expect, and that number is the
    // count of patches the host announced.
    EXPECT_EQ(MvSimI1Pro::GetOption("PatchesPerLine"), "3");
    EXPECT_TRUE(mHost.HasLogLine("- Set recognition mode: I1_PATCH_RECOGNITION_POSITION"));
    for (int round = 0; round < 2; ++round) {  // a further GetData starts again
        SCOPED_TRACE(round);
        const std::vector<MvVector> readings = ReadAll();
        ASSERT_EQ(readings.size(), 3u);
        for (int k = 0; k < 3; ++k)
            ExpectSample(readings[size_t(k)], GeneratedSpectrum("M0", k), MvColorType::Reflectance);
    }
    EXPECT_TRUE(mHost.HasLogLine("- Delete measured scan data. (3 patches)"));

    // Without the ruler the SDK recognises the patches on its own.
    Info("SetUseRuler", "0");
    // Five samples against three announced patches show where the number of readings comes from:
    // without the ruler it is what the SDK recognised.
    MvSimI1Pro::SetScanSampleCount(5);
    // The first scan already sent a count of 3, which would spoil the check that this one sends
    // none.
    MvSimKit::ClearCalls();
    Scan(3);
    EXPECT_EQ(MvSimI1Pro::GetOption("RecognitionKey"), "RecognitionBasic");
    EXPECT_EQ(MvSimKit::CountCalls("I1_SetOption", "device0, PatchesPerLine, 3"), 0);
    EXPECT_EQ(ReadAll().size(), 5u);
}

TEST_F(MvHandrelMeasureTest, ScanFailuresResetTheCollection)
{
    MakeOpen()->SetMode(kMvModeReflectanceScan);
    // The SDK's generic error after a scan: the samples it holds are delivered.
    MvSimKit::FailNext("I1_TriggerMeasurement", 1, 1);
    Scan(4);
    EXPECT_EQ(ReadAll().size(), 4u);

    // The failure is armed before the patches are announced. Announcing them does not trigger the
    // instrument, so it strikes in the final Measure.
    MvSimKit::FailNext("I1_TriggerMeasurement", 1, 60);
    // This spells out the scan protocol: a Measure with values announces one reference patch, and
    // a Measure with an empty vector runs the scan.
    for (int i = 0; i < 4; ++i)
        mDevice->Measure(Cmyk(i));
    const Caught error = Catch([&] { mDevice->Measure(MvVector()); });
    EXPECT_EQ(error.code, MvErr::DeviceError);
    EXPECT_EQ(error.message, "60: i1Pro:eStripRecognitionFailed");
    Scan(2);  // the collection starts at the first patch again
    // Had the four patches of the failed scan been kept, the count would be 6 instead of 2.
    EXPECT_EQ(MvSimI1Pro::GetOption("PatchesPerLine"), "2");

    // A failed read fails the scan instead of repeating an older patch.
    MvSimKit::FailNext("I1_GetSpectrum", 1, 14);
    for (int i = 0; i < 3; ++i)
        mDevice->Measure(Cmyk(i));
    EXPECT_MV_ERROR(mDevice->Measure(MvVector()), MvErr::DeviceError);
}

TEST_F(MvHandrelMeasureTest, DualScanTakesTwoPasses)
{
    MakeOpen()->SetMode(kMvModeReflectanceScan);
    Info("SetDualMode", "1");
    EXPECT_EQ(Info("GetDualScanState"), "");  // no pass prepared yet: empty until the first scan
    Scan(4);  // first pass: prepares, delivers nothing
    EXPECT_EQ(MvSimKit::CountCalls("I1_SetOption", "device0, PatchesPerLine, 4"), 1);
    // The direction is set to 1 for the pass and to 2 at its end. The option holds only the later
    // value, so the 1 has to be looked up in the call log.
    EXPECT_EQ(MvSimKit::CountCalls("I1_SetOption", "device0, ScanDirectionKey, 1"), 1);
    EXPECT_EQ(MvSimI1Pro::GetOption("OnMeasurementSuccessNoLedIndication"), "1");
    EXPECT_EQ(MvSimI1Pro::GetOption("ScanDirectionKey"), "2");
    EXPECT_EQ(Info("GetDualScanState"), "2");
    EXPECT_EQ(Read().GetDim(), 0);  // never the reference values

    // The condition is chosen between the passes, while there is no reading yet, and the second
    // pass has to deliver M1 from the start.
    Info("SetMeasurementCondition", "1");
    Scan(4);  // second pass: M0, M1 and M2
    // After a complete pair the direction is back at 1, ready for the next preparing pass.
    EXPECT_EQ(MvSimI1Pro::GetOption("ScanDirectionKey"), "1");
    std::vector<MvVector> readings = ReadAll();
    ASSERT_EQ(readings.size(), 4u);
    for (int k = 0; k < 4; ++k)
        ExpectSample(readings[size_t(k)], GeneratedSpectrum("M1", k), MvColorType::Reflectance);
    EXPECT_TRUE(mHost.HasLogLine("- Delete measured dual scan data. (4 patches)"));
    // No scan lies between the two reads: the other condition comes from the data of the same
    // pair.
    Info("SetMeasurementCondition", "2");
    readings = ReadAll();
    ASSERT_EQ(readings.size(), 4u);
    ExpectSample(readings[3], GeneratedSpectrum("M2", 3), MvColorType::Reflectance);

    // The next pair begins with a preparing pass again; a failure restarts the pair.
    Scan(4);
    EXPECT_EQ(Read().GetDim(), 0);
    EXPECT_EQ(MvSimI1Pro::GetOption("ScanDirectionKey"), "2");
    MvSimKit::FailNext("I1_TriggerMeasurement", 1, 66);
    EXPECT_MV_ERROR(Scan(4), MvErr::DeviceError);
    // The failed second pass leaves the direction at 0, neither waiting for another second pass at
    // 2 nor showing a finished pair at 1.
    EXPECT_EQ(MvSimI1Pro::GetOption("ScanDirectionKey"), "0");
    EXPECT_EQ(Info("GetDualScanState"), "0");
    EXPECT_TRUE(mHost.HasLogLine("- Reset scan direction: 0"));
}

TEST_F(MvHandrelMeasureTest, IndicatorLed)
{
    MakeOpen();
    const struct {
        const char* code;
        // The direction matters for code 1 only, where -1 asks for a scan to the right, 1 for one
        // to the left and 0 for either. Code 1 is therefore sent again when the direction has
        // changed.
        const char* lastScanDirection;
        const char* led;  // null: nothing sent
    } steps[] = {
        {"2", "1", "IndicatorLedSucceeded"},
        {"2", "1", nullptr},  // already shown
        {"1", "-1", "IndicatorLedWait4RightScan"},
        {"1", "1", "IndicatorLedWait4LeftScan"},
        {"1", "0", "IndicatorLedWait4Scan"},
        {"8", "0", "IndicatorLedWrongRow"},
        {"5", "0", nullptr},  // unknown: only remembered
        {"5", "0", nullptr},
        {"128", "0", "IndicatorLedOff"},
    };
    // The steps build on each other: whether something is sent depends on what the step before
    // left behind, so the rows cannot be reordered freely.
    for (const auto& step : steps) {
        SCOPED_TRACE(std::string(step.code) + " " + step.lastScanDirection);
        MvSimI1Pro::SetOption("LastScanDirectionKey", step.lastScanDirection);
        MvSimKit::ClearCalls();
        Info("SetLEDIndicator", step.code);
        int ledCalls = 0;
        // Only calls that name IndicatorLedKey count, because other options may be set along with
        // the LED.
        for (const MvSimKit::Call& call : MvSimKit::Calls())
            ledCalls += call.function == "I1_SetOption" && call.args.find("IndicatorLedKey") != std::string::npos;
        EXPECT_EQ(ledCalls, step.led ? 1 : 0);
        if (step.led) {
            EXPECT_EQ(MvSimI1Pro::GetOption("IndicatorLedKey"), step.led);
        }
    }
    EXPECT_EQ(MvSimI1Pro::GetOption("OnMeasurementSuccessNoLedIndication"), "1");

    MvSimI1Pro::SetOption("HasIndicatorLed", "0");
    MvSimKit::ClearCalls();
    // Code 4 differs from the last one sent, 128, so the silence comes from the missing LED and
    // not from a repeated code.
    Info("SetLEDIndicator", "4");
    EXPECT_EQ(MvSimKit::CountCalls("I1_SetOption"), 0);
}
