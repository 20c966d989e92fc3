// Measuring with "eye-one pro 3": spot results per head and condition, emission and
// ambient light, strip scans with and without the ruler, and the read-back protocol.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "MvAllocations.h"
#include "MvColor/Science/MvColors.h"
#include "MvColor/Science/MvSpectra.h"
#include "MvHandrexFixture.h"
#include "MvMath/MvMatrix.h"

namespace {

using MvSimI1Pro3::GeneratedSpectrum;

// Adds nothing to its base; a fixture class of its own gives these tests their own suite name
// while MakeOpen and the shared helpers are inherited.
class MvHandrexMeasureTest : public MvHandrexTest {};

}  // namespace

TEST_F(MvHandrexMeasureTest, SpotResultsOfTheStandardHeadByCondition)
{
    MakeOpen()->SetMode(kMvModeReflectance);
    mDevice->Measure(Cmyk(20));  // calibrates when due; the reference is not the result
    // MakeOpen clears the recorded calls, so both calibrations were made after opening.
    EXPECT_EQ(MvSimKit::CountCalls("I1PRO3_Calibrate"), 2);
    ExpectSample(Read(), GeneratedSpectrum("M0", 0), MvColorType::Reflectance);
    // Another condition of the same measurement, without measuring again.
    EXPECT_EQ(Info("SetMeasurementCondition", "2"), "2");
    ExpectSample(Read(), GeneratedSpectrum("M2", 0), MvColorType::Reflectance);
    Info("SetMeasurementCondition", "1");
    ExpectSample(Read(), GeneratedSpectrum("M1", 0), MvColorType::Reflectance);
    Info("SetMeasurementCondition", "0");
    ExpectSample(Read(), GeneratedSpectrum("M0", 0), MvColorType::Reflectance);
    // Still one trigger after four reads in three conditions: changing the condition picks another
    // result of the stored measurement.
    EXPECT_EQ(MvSimKit::CountCalls("I1PRO3_TriggerMeasurement"), 1);
    // An empty patch measures as well.
    mDevice->Measure(MvVector());
    EXPECT_EQ(MvSimKit::CountCalls("I1PRO3_TriggerMeasurement"), 2);
}

TEST_F(MvHandrexMeasureTest, OtherHeadsDeliverM3WhateverTheCondition)
{
    MakeOpen(MvSimI1Pro3::kM3Head)->SetMode(kMvModeReflectance);
    Info("SetMeasurementCondition", "2");  // before a measurement: accepted
    mDevice->Measure(MvVector());
    ExpectSample(Read(), GeneratedSpectrum("M3", 0), MvColorType::Reflectance);
    // The M3 result is requested although condition 2 was chosen before, so the head decides here
    // and not the condition.
    EXPECT_EQ(MvSimKit::CountCalls("I1PRO3_SetOption", "device0, ResultIndexKey, M3"), 1);
    EXPECT_EQ(MvSimKit::CountCalls("I1PRO3_SetOption", "device0, ResultIndexKey, M0"), 0);
}

TEST_F(MvHandrexMeasureTest, ConditionsWithoutAResultAreRefused)
{
    MakeOpen()->SetMode(kMvModeReflectance);
    // The conditions are numbered 0 to 2 for M0, M1 and M2, so these two values lie just outside
    // either end.
    for (const char* index : {"3", "-1"})
        EXPECT_EQ(Catch([&] { Info("SetMeasurementCondition", index); }).code, MvErr::ArgErr) << index;
    EXPECT_EQ(Catch([&] { mDevice->GetInfo("SetMeasurementCondition", nullptr, nullptr, 0); }).code, MvErr::ArgErr);
    mDevice->SetMode(kMvModeEmission);
    mDevice->Measure(MvVector());
    // The emission's one result: condition 1 would hand out an older reading as M1.
    EXPECT_EQ(Catch([&] { Info("SetMeasurementCondition", "1"); }).code, MvErr::ArgErr);
    // The refused change left the old condition in place.
    EXPECT_EQ(Info("GetMeasurementCondition"), "0");
    char out[8] = "x";
    // Unlike a BufferTooSmall query, the command succeeds without room for its answer; the "x" put
    // in beforehand shows that the buffer was left alone.
    mDevice->GetInfo("SetMeasurementCondition", "0", out, 1);  // no room: nothing written
    EXPECT_STREQ(out, "x");
}

TEST_F(MvHandrexMeasureTest, EmissionAndAmbientAreScaledToTheInstrumentsLuminance)
{
    const MvMatrix& weights = GetXYZWeightMatrix();
    for (const int mode : {kMvModeEmission, kMvModeAmbient}) {
        SCOPED_TRACE(mode);
        MvSimKit::Reset();
        // Chromaticity x and y, then the luminance Y of 120 that the reading has to reproduce.
        MvSimI1Pro3::SetTriStimulus(0.31f, 0.33f, 120.0f);
        MakeOpen()->SetMode(mode);
        mDevice->Measure(MvVector());
        const MvVector reading = Read();
        // ASSERT, since bands 10 and 20 are read by index below.
        ASSERT_EQ(reading.GetDim(), 36);
        EXPECT_EQ(reading.GetColorType(), MvColorType::Emission);
        // Y under the shared weights is the instrument's Y; the shape is the SDK's spectrum.
        EXPECT_NEAR((weights * reading)[1], 120.0, 1e-9);
        const std::vector<float> sample = GeneratedSpectrum("M0", 0);
        // The ratio of two bands cancels the common scale factor, so it compares the shape of the
        // spectrum independently of the luminance.
        EXPECT_NEAR(reading[10] / reading[20], double(sample[10]) / double(sample[20]), 1e-12);
        EXPECT_EQ(MvSimKit::CountCalls("I1PRO3_SetOption", "device0, ColorSpaceDescription.Type, CIExyY"), 1);
        EXPECT_EQ(MvSimI1Pro3::GetOption("MeasurementMode"), mode == kMvModeAmbient ? "AmbientLightSpot"
                                                                                     : "EmissionSpot");
        // MakeOpen creates a new device in each pass, so this one has to go first.
        mHost.Destroy(mDevice);
    }
}

TEST_F(MvHandrexMeasureTest, EmissionWithoutLuminanceIsNoMeasurementData)
{
    // With all 36 bands at zero the spectrum has no luminance, and no factor could bring it up to
    // the instrument's Y. The error comes from Measure itself, before anything is read.
    MvSimI1Pro3::SetSpectrum("M0", 0, std::vector<float>(36, 0.0f));
    MakeOpen()->SetMode(kMvModeEmission);
    EXPECT_EQ(Catch([&] { mDevice->Measure(MvVector()); }).code, MvErr::NoMeasurementData);
}

TEST_F(MvHandrexMeasureTest, StripScanFollowsTheProtocol)
{
    MakeOpen()->SetMode(kMvModeReflectanceScan);
    Scan(12);
    EXPECT_EQ(MvSimKit::CountCalls("I1PRO3_SetOption", "device0, PatchesPerLine, 12"), 2);
    EXPECT_EQ(MvSimI1Pro3::GetOption("RecognitionKey"), "RecognitionPositionDark");
    EXPECT_TRUE(mHost.HasLogLine("- Set recognition mode: I1PRO3_PATCH_RECOGNITION_POSITION_DARK"));
    const std::vector<MvVector> first = ReadAll();
    ASSERT_EQ(first.size(), 12u);
    // Sample k must belong to patch k, so a shifted or repeated read-back would show here.
    for (int k = 0; k < 12; ++k)
        ExpectSample(first[size_t(k)], GeneratedSpectrum("M0", k), MvColorType::Reflectance);
    EXPECT_TRUE(mHost.HasLogLine("- Delete measured scan data. (12 patches)"));
    // The results stay: a further read-back starts again at the first patch.
    ExpectSample(Read(), GeneratedSpectrum("M0", 0), MvColorType::Reflectance);

    // Another condition of the scan, and fewer recognised patches than references.
    ReadAll();
    Info("SetMeasurementCondition", "2");
    ExpectSample(Read(), GeneratedSpectrum("M2", 0), MvColorType::Reflectance);
    ReadAll();
    // The SDK now recognises 8 patches where 12 references were given; the read-back follows the
    // recognised number and doesn't fill up to 12.
    MvSimI1Pro3::SetScanSampleCount(8);
    Scan(12);
    EXPECT_EQ(ReadAll().size(), 8u);
}

TEST_F(MvHandrexMeasureTest, ScanWithTheM3Head)
{
    MakeOpen(MvSimI1Pro3::kM3Head)->SetMode(kMvModeReflectanceScan);
    Scan(5);
    const std::vector<MvVector> readings = ReadAll();
    ASSERT_EQ(readings.size(), 5u);
    ExpectSample(readings[4], GeneratedSpectrum("M3", 4), MvColorType::Reflectance);
    // The host mode is the ordinary reflectance scan; the mounted head makes the device choose the
    // SDK's M3 variant.
    EXPECT_EQ(MvSimI1Pro3::GetOption("MeasurementMode"), "ReflectanceM3Scan");
}

TEST_F(MvHandrexMeasureTest, NothingScannedDeliversNoReferenceAsData)
{
    MakeOpen()->SetMode(kMvModeReflectanceScan);
    mDevice->Measure(Cmyk(1));
    EXPECT_EQ(Read().GetDim(), 0);  // the collected reference is no reading
}

TEST_F(MvHandrexMeasureTest, ScanWithoutTheRuler)
{
    MvSimI1Pro3::SetOption("HasZebraRulerSensor", "0");
    MakeOpen()->SetMode(kMvModeReflectanceScan);
    EXPECT_EQ(Info("GetUseRuler"), "");
    EXPECT_EQ(Info("SupportsRuler"), "0");
    // Measuring a patch in scan mode only collects it as a reference; the empty patch after the
    // loop ends the collection and starts the scan.
    for (int i = 0; i < 3; ++i)
        mDevice->Measure(Cmyk(i));
    const Caught error = Catch([&] { mDevice->Measure(MvVector()); });
    EXPECT_EQ(error.code, MvErr::DeviceError);
    EXPECT_EQ(error.message, "Device has no Zebra-Ruler support!");
    EXPECT_EQ(MvSimKit::CountCalls("I1PRO3_SetOption", "device0, PatchesPerLine, 3"), 1);  // before the check

    Info("SetUseRuler", "1");  // stays off without the sensor
    EXPECT_TRUE(mHost.HasLogLine("No Zebra-Ruler support."));
    // Now the scan succeeds without a sensor: the request above ended with the ruler off, so basic
    // recognition is used instead of the position-based one.
    Scan(4);  // the references are handed in again
    EXPECT_EQ(MvSimI1Pro3::GetOption("RecognitionKey"), "RecognitionBasic");
    EXPECT_TRUE(mHost.HasLogLine("- Set recognition mode: I1PRO3_PATCH_RECOGNITION_BASIC"));
    EXPECT_EQ(ReadAll().size(), 4u);
}

TEST_F(MvHandrexMeasureTest, RulerFlagByText)
{
    MakeOpen();
    // A number other than 0 switches the ruler on, as "2" shows, and so does "TRUE", while "yes"
    // counts as off. The first entry spells out std::pair because the type can't be deduced from
    // bare braces.
    for (const auto& [text, answer] : {std::pair{"0", "0"}, {"TRUE", "1"}, {"yes", "0"}, {"2", "1"}}) {
        SCOPED_TRACE(text);
        Info("SetUseRuler", text);
        EXPECT_EQ(Info("GetUseRuler"), answer);
    }
    EXPECT_EQ(Catch([&] { Info("SetUseRuler"); }).code, MvErr::ArgErr);
}

TEST_F(MvHandrexMeasureTest, ScanFailures)
{
    MakeOpen()->SetMode(kMvModeReflectanceScan);
    // The SDK's generic error after the trigger keeps what it recognised.
    MvSimKit::FailNext("I1PRO3_TriggerMeasurement", 1, 1);
    Scan(3);
    EXPECT_EQ(ReadAll().size(), 3u);

    // Any other failure resets the collection: the host hands in every reference again.
    ReadAll();
    MvSimKit::FailNext("I1PRO3_TriggerMeasurement", 1, 60);
    for (int i = 0; i < 3; ++i)
        mDevice->Measure(Cmyk(i));
    const Caught error = Catch([&] { mDevice->Measure(MvVector()); });
    EXPECT_EQ(error.code, MvErr::DeviceError);
    EXPECT_EQ(error.message, "i1Pro:eStripRecognitionFailed");
    Scan(2);
    // Had the 3 references of the failed scan been kept, the count sent would be 5 and not 2.
    EXPECT_EQ(MvSimKit::CountCalls("I1PRO3_SetOption", "device0, PatchesPerLine, 2"), 2);

    // A failed spectrum read fails the scan instead of repeating an earlier patch.
    ReadAll();
    MvSimKit::FailNext("I1PRO3_GetSpectrum", 1, 14);
    for (int i = 0; i < 3; ++i)
        mDevice->Measure(Cmyk(i));
    EXPECT_EQ(Catch([&] { mDevice->Measure(MvVector()); }).message, "i1Pro:eNoDataAvailable");
}

TEST_F(MvHandrexMeasureTest, FailedSpotReadFailsTheMeasurement)
{
    MakeOpen()->SetMode(kMvModeReflectance);
    // Leaves a good reading behind, so the failing second measurement has an older result that it
    // must not pass off as new.
    mDevice->Measure(MvVector());
    MvSimKit::FailNext("I1PRO3_GetSpectrum", 1, 14);
    EXPECT_EQ(Catch([&] { mDevice->Measure(MvVector()); }).code, MvErr::DeviceError);
}

TEST_F(MvHandrexMeasureTest, WrongSdkModeForAHostModeIsError74)
{
    const struct {
        int mode;
        const char* message;
    } cases[] = {
        {kMvModeReflectance, "Wrong measurement mode set for mode 'MeasureRemission'!"},
        {kMvModeReflectanceScan, "Wrong measurement mode set for mode 'ScanRemission'!"},
        {kMvModeEmission, "Wrong measurement mode set for mode 'MeasureEmission'!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        MvSimKit::Reset();
        MakeOpen()->SetMode(c.mode);
        // Calibrates while the SDK still accepts mode changes, so that the error caught below
        // comes from the measurement and not from a calibration that was due.
        mDevice->WhiteCalibration();
        // The SDK sits in the ambient mode and takes no other.
        MvSimI1Pro3::SetOption("MeasurementMode", "AmbientLightSpot");
        MvSimI1Pro3::SetIgnoreModeChanges(true);
        const Caught error = Catch([&] { mDevice->Measure(MvVector()); });
        EXPECT_EQ(error.code, MvErr::DeviceError);
        EXPECT_EQ(error.message, c.message);
        mHost.Destroy(mDevice);
    }
}

TEST_F(MvHandrexMeasureTest, OnlyTheFourHostModesMeasure)
{
    MakeOpen();  // mode 0
    EXPECT_EQ(Catch([&] { mDevice->Measure(MvVector()); }).code, MvErr::IllegalMeasureMode);
    // The mode is checked before calibration, so an illegal mode costs no calibration run.
    EXPECT_EQ(MvSimKit::CountCalls("I1PRO3_Calibrate"), 0);
}
