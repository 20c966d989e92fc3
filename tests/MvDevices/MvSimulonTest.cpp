/*
 * Checks the simulated measuring device against the colour library itself: a patch goes in through
 * Measure, the reading comes back through GetData, and the expected value is computed from the
 * same patch with ColorConvert or the ink model. Constructor flags choose the kind of instrument
 * and the mode chooses the kind of spectrum, so a typical case builds a device from flags, sets a
 * mode and compares. Scan mode splits the two halves: patches are queued first, an empty vector
 * runs the scan, and the readings are then fetched one by one. The text interface GetInfo is
 * checked for its answers, its refusals and the measurement condition it stores.
 */
#include "MvDevices/MvSimulon.h"

#include <cstring>
#include <memory>
#include <string>

#include "MvColor/Models/MvCMYKInkModelTrafo.h"
#include "MvColor/Science/MvColorTrafo.h"
#include "MvColor/Science/MvColors.h"
#include "MvCore/MvError.h"
#include "MvDevices/MvPluginHost.h"
#include "MvMath/MvVector.h"
#include "MvMonitorSimulationFixture.h"
#include "MvTestSupport.h"

namespace {

constexpr int kRefl = MvColorType::Reflectance;
constexpr int kEmis = MvColorType::Emission;
constexpr int kTran = MvColorType::Transmission;

struct DeviceDeleter {
    // Devices from the create functions go back through the library's own destroy function instead
    // of delete. A DevicePtr must therefore hold only pointers made that way, never the address of
    // one of the stack-built devices used further down.
    void operator()(MvMeasDevice* device) const { MvDestroyMeasDevice(device); }
};
using DevicePtr = std::unique_ptr<MvMeasDevice, DeviceDeleter>;

MvVector Read(MvMeasDevice& device)
{
    // A fresh vector for each call keeps an earlier reading from showing through when GetData
    // hands out an empty one at the end of a scan.
    MvVector out;
    device.GetData(out);
    return out;
}

MvVector MeasureOne(MvMeasDevice& device, const MvVector& patch)
{
    // Fits only the modes in which Measure produces a reading at once. In scan mode Measure merely
    // queues the patch, so the scan test calls Measure and Read separately.
    device.Measure(patch);
    return Read(device);
}

void ExpectVectorNear(const MvVector& actual, const MvVector& expected, double tolerance)
{
    // Type and size are asserted before the loop because it indexes both vectors by the size of
    // actual; a shorter expected would be read past its end. A failed ASSERT leaves this helper
    // but not the test that called it.
    ASSERT_EQ(actual.GetColorType(), expected.GetColorType());
    ASSERT_EQ(actual.GetDim(), expected.GetDim());
    for (int i = 0; i < actual.GetDim(); ++i)
        EXPECT_NEAR(actual[i], expected[i], tolerance) << "channel " << i;
}

std::string Info(MvMeasDevice& device, const char* key, const char* data = nullptr, int outLen = 64)
{
    // outLen must not exceed 64, the size of this buffer, since GetInfo is told outLen and cannot
    // see the real size. Smaller values probe the exact limits of a key.
    char out[64];
    // The buffer starts without any NUL, so the string returned is right only if the device wrote
    // its own terminator. The unknown key that answers "" shows this: an untouched buffer would
    // not read as empty.
    std::memset(out, 'x', sizeof out);
    device.GetInfo(key, data, out, outLen);
    return out;
}

MvVector Cmyk(double c, double m, double y, double k) { return MvVector(4, MvColorType::CMYK, c, m, y, k); }

}  // namespace

TEST(MvSimulon, CreateFunctionsAndDisplayNames)
{
    const struct {
        MvMeasDevice* (*create)(void*);
        const char* name;
        int flags;
    } registered[] = {
        {&CreateSimulonSpectral, "Simulon (spectral)", 0x01},
        {&CreateSimulonPrinter, "Simulon (printer)", 0x21},
        {&CreateSimulonManual, "Simulon (manual)", 0x10},
    };
    for (const auto& r : registered) {
        SCOPED_TRACE(r.name);
        DevicePtr device(r.create(nullptr));
        ASSERT_NE(device, nullptr);
        // The create function returns the general interface; the cast proves the concrete type
        // before the flags are compared.
        auto* simulon = dynamic_cast<MvSimulon*>(device.get());
        ASSERT_NE(simulon, nullptr);
        EXPECT_EQ(simulon->GetFlags(), r.flags);
        EXPECT_EQ(Info(*device, "Name"), r.name);
        EXPECT_EQ(device->GetMode(), kMvModeReflectance);
    }

    // The first rule that matches names the device.
    const struct {
        // The rows show the ranking by taking bits away. 0x3f and 0x1f differ only in 0x20, so
        // that bit wins over the rest; 0x1f and 0x1e differ in 0x01, which outranks 0x10. Without
        // those three bits the name is put together from what remains, and 0x02 alone adds nothing
        // to the bare name.
        int flags;
        const char* name;
    } names[] = {
        {0x3f, "Simulon (printer)"}, {0x1f, "Simulon (spectral)"}, {0x1e, "Simulon (manual)"},
        {0x0e, "Simulon (lumimeter+gamma+1Cdm2)"}, {0x06, "Simulon (gamma)"}, {0x02, "Simulon"}, {0, "Simulon"},
    };
    for (const auto& n : names) {
        SCOPED_TRACE(n.flags);
        // The temporary device lives until the comparison is done, so the returned name may point
        // into it.
        EXPECT_STREQ(MvSimulon(n.flags).GetDisplayName(), n.name);
    }
}

TEST(MvSimulon, StartsBlackAndKeepsTheLastReading)
{
    MvSimulon device(kMvSimulonSpectral);
    // No Measure has run yet, so this is the state the constructor leaves: three zeros typed XYZ,
    // although this device reports spectra as soon as it has measured.
    const MvVector first = Read(device);
    EXPECT_EQ(first.GetColorType(), MvColorType::XYZ);
    ASSERT_EQ(first.GetDim(), 3);
    EXPECT_EQ(first[0], 0.0);
    EXPECT_EQ(first[1], 0.0);
    EXPECT_EQ(first[2], 0.0);

    // Open, Close and the calibrations change nothing; every GetData repeats the reading.
    device.Open();
    device.WhiteCalibration();
    device.BlackCalibration();
    device.Measure(MvVector(3, MvColorType::Lab, 50.0, 20.0, -10.0));
    const MvVector reading = Read(device);
    EXPECT_EQ(reading.GetColorType(), kRefl);
    ExpectVectorNear(Read(device), reading, 0.0);
    device.Close();
    ExpectVectorNear(Read(device), reading, 0.0);
}

TEST(MvSimulon, SpectrumKindFollowsTheMode)
{
    const MvVector lab(3, MvColorType::Lab, 62.0, -18.0, 30.0);
    // SetMode does not hold callers to what SupportsMode reports. Modes 3 and 0 are answered "0"
    // there, yet 3 yields a transmission spectrum and 0 falls back to reflectance, as 7 does, and
    // GetMode returns each number as it was given.
    const struct {
        int mode;
        int kind;
    } cases[] = {{1, kRefl}, {2, kEmis}, {3, kTran}, {4, kEmis}, {7, kRefl}, {0, kRefl}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        MvSimulon device(kMvSimulonSpectral);
        device.SetMode(c.mode);
        EXPECT_EQ(device.GetMode(), c.mode);
        ExpectVectorNear(MeasureOne(device, lab), ColorConvert(c.kind, lab), 1e-12);
    }

    // Without the spectral flag every reading is "XYZ ", and the gamma flag doubles it.
    const MvVector xyz = ColorConvert(MvColorType::XYZ, lab);
    MvSimulon plain(0);
    ExpectVectorNear(MeasureOne(plain, lab), xyz, 1e-12);
    MvSimulon gamma(kMvSimulonGamma);
    ExpectVectorNear(MeasureOne(gamma, lab), 2.0 * xyz, 1e-12);
}

TEST(MvSimulon, ManualReportsLab)
{
    MvSimulon device(kMvSimulonManual);
    // Lab is relative to the white point, so the library's own white must come out as 100, 0, 0.
    // The tolerance of 1e-9 leaves room for rounding in the conversion.
    const MvVector white = MeasureOne(device, GetSharedColorTrafo().GetWhitePoint());
    ExpectVectorNear(white, MvVector(3, MvColorType::Lab, 100.0, 0.0, 0.0), 1e-9);

    const MvVector rgb(3, MvColorType::RGB, 200.0, 40.0, 90.0);
    ExpectVectorNear(MeasureOne(device, rgb), ColorConvert(MvColorType::Lab, rgb), 1e-9);
}

TEST(MvSimulon, PrinterRunsDeviceColoursThroughTheInkModel)
{
    MvCMYKInkModelTrafo model;
    // The printer flag sends device colours through the ink model and the spectral flag keeps the
    // result a spectrum. Without the second the reading would be XYZ and could not be compared
    // with the model's output directly.
    MvSimulon device(kMvSimulonPrinter | kMvSimulonSpectral);

    // Unprinted paper: the model's paper spectrum, as emission in mode 2.
    const MvVector paper = MeasureOne(device, Cmyk(0, 0, 0, 0));
    ExpectVectorNear(paper, model.GetPaper(), 1e-12);
    device.SetMode(kMvModeEmission);
    ExpectVectorNear(MeasureOne(device, Cmyk(0, 0, 0, 0)), ColorConvert(kEmis, model.GetPaper()), 1e-12);
    // Back to reflectance, because the comparisons below expect the model's spectrum without a
    // conversion to emission.
    device.SetMode(kMvModeReflectance);

    const MvVector cmyk = Cmyk(20, 70, 40, 10);
    ExpectVectorNear(MeasureOne(device, cmyk), model.Apply(cmyk), 1e-12);

    // A fifth channel prints the first further ink alone on the paper.
    MvCMYKInkModelTrafo withInk;
    // The reference model is given its fifth ink by hand, while the device has to reach the same
    // spectrum with the further ink it brings along itself.
    withInk.AddInk(MvVector(3, MvColorType::Lab, 54.0, 78.0, 92.0), MvVector());
    // Only index 4 is assigned, so the case relies on this constructor leaving the four process
    // channels at zero.
    MvVector fiveInks(5, MV_FOURCC('5', 'C', 'L', 'R'));
    fiveInks[4] = 100.0;
    const MvVector orange = MeasureOne(device, fiveInks);
    ExpectVectorNear(orange, withInk.Apply(fiveInks), 1e-12);
    // Index 1 of a Lab vector is a, which is 78 for this ink. Without this check the comparison
    // above would also pass if both models ignored the fifth channel and returned bare paper.
    EXPECT_GT(ColorConvert(MvColorType::Lab, orange)[1], 30.0);  // well off the paper

    // RGB is a device colour too: it is converted to the four process inks first.
    const MvVector rgb(3, MvColorType::RGB, 255.0, 0.0, 0.0);
    ExpectVectorNear(MeasureOne(device, rgb), model.Apply(ColorConvert(MvColorType::CMYK, rgb)), 1e-12);

    // "DLab" and CIE colours skip the model.
    const MvVector dlab(3, MvColorType::DLab, 50.0, 10.0, 10.0);
    ExpectVectorNear(MeasureOne(device, dlab), ColorConvert(kRefl, dlab), 1e-12);
    const MvVector lab(3, MvColorType::Lab, 50.0, 10.0, 10.0);
    ExpectVectorNear(MeasureOne(device, lab), ColorConvert(kRefl, lab), 1e-12);
}

// A display instrument measures through the simulated monitor, here one whose matrix
// swaps red and green.
using MvSimulonDisplayTest = MvMonitorSimulationTest;

TEST_F(MvSimulonDisplayTest, DisplayFlagSimulatesRgbOnly)
{
    WriteMonitor("Matrix = 0 1 0 1 0 0 0 0 1\n");
    MvSimulon device(kMvSimulonDisplay);
    // Unequal red and green make the swap visible: 128, 64, 220 must be measured as 64, 128, 220.
    // With equal values the test would pass even if the monitor were skipped.
    const MvVector rgb(3, MvColorType::RGB, 128.0, 64.0, 220.0);
    const MvVector shown(3, MvColorType::RGB, 64.0, 128.0, 220.0);
    ExpectVectorNear(MeasureOne(device, rgb), ColorConvert(MvColorType::XYZ, shown), 1e-9);
    // CMY is not sent through the monitor, so the expected value is the plain conversion with no
    // channels swapped.
    const MvVector cmy(3, MvColorType::CMY, 10.0, 20.0, 30.0);
    ExpectVectorNear(MeasureOne(device, cmy), ColorConvert(MvColorType::XYZ, cmy), 1e-12);
}

TEST(MvSimulon, FailedMeasureKeepsTheLastReading)
{
    MvSimulon device(kMvSimulonSpectral);
    const MvVector reading = MeasureOne(device, MvVector(3, MvColorType::Lab, 40.0, 0.0, 0.0));
    // The made-up type has no conversion, so Measure throws. The stored reading may therefore be
    // replaced only once the new one has been computed completely.
    EXPECT_THROW(device.Measure(MvVector(3, MV_FOURCC('Q', 'Q', 'Q', 'Q'), 1.0, 2.0, 3.0)), MvError);
    ExpectVectorNear(Read(device), reading, 0.0);
}

TEST(MvSimulon, ScanQueuesRowAndHandsItOutInOrder)
{
    MvSimulon device(kMvSimulonSpectral);
    EXPECT_EQ(Info(device, "SupportsMode", "5"), "1");
    device.SetMode(kMvModeReflectanceScan);
    const MvVector patches[] = {
        MvVector(3, MvColorType::Lab, 90.0, 0.0, 5.0),
        MvVector(3, MvColorType::Lab, 50.0, 60.0, 20.0),
        MvVector(3, MvColorType::Lab, 30.0, -20.0, -40.0),
    };
    // The second round on the same device shows that a finished scan leaves nothing behind; a
    // stale patch or read position would shift the readings of the second row.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        for (const MvVector& p : patches)
            device.Measure(p);
        device.Measure(MvVector());  // runs the scan
        for (const MvVector& p : patches)
            ExpectVectorNear(Read(device), ColorConvert(kRefl, p), 1e-12);
        // An empty vector of type 0 marks the end of the row. Callers that read until the
        // dimension is 0 depend on it to stop.
        const MvVector end = Read(device);
        EXPECT_EQ(end.GetDim(), 0);
        EXPECT_EQ(end.GetColorType(), 0);
        EXPECT_EQ(Read(device).GetDim(), 0);  // the scan is cleared
    }

    // A row collected in scan mode is dropped when the mode changes.
    device.Measure(patches[0]);
    device.SetMode(kMvModeReflectance);
    device.SetMode(kMvModeReflectanceScan);
    // With the queued patch gone this scan has nothing to measure, so the first read already gives
    // the end marker.
    device.Measure(MvVector());
    EXPECT_EQ(Read(device).GetDim(), 0);
}

TEST(MvSimulon, InfoAnswersAndRefusals)
{
    MvSimulon spectral(kMvSimulonSpectral);
    MvSimulon printer(kMvSimulonPrinter | kMvSimulonSpectral);
    MvSimulon manual(kMvSimulonManual);
    // This device has neither the spectral nor the manual flag, and in the table below it is the
    // one that denies measurement conditions.
    MvSimulon lumimeter(kMvSimulonLumimeter | kMvSimulonGamma);

    const struct {
        // The position in the tab-separated list of condition names is the number that
        // SetMeasurementCondition takes, so 3 means "M0/M1/M2". The manual device lists three
        // names and lacks that combined entry.
        MvSimulon* device;
        const char* key;
        const char* data;
        const char* answer;
    } answers[] = {
        {&spectral, "SupportsMode", "1", "1"}, {&spectral, "SupportsMode", "2", "1"},
        {&spectral, "SupportsMode", "3", "0"}, {&spectral, "SupportsMode", "4", "1"},
        {&spectral, "SupportsMode", "5", "1"}, {&spectral, "SupportsMode", "0", "0"},
        {&spectral, "SupportsMode", "-1", "0"}, {&spectral, "SupportsMode", "6", "0"},
        {&spectral, "Lumimeter", nullptr, "0"}, {&lumimeter, "Lumimeter", nullptr, "1"},
        {&spectral, "SerialNumber", nullptr, "3.14159"},
        {&spectral, "SupportsMeasurementConditions", nullptr, "1"},
        {&manual, "SupportsMeasurementConditions", nullptr, "1"},
        {&lumimeter, "SupportsMeasurementConditions", nullptr, "0"},
        {&spectral, "GetMeasurementCondition", nullptr, "0"},
        {&spectral, "GetMeasurementConditionNames", nullptr, "M0\tM1\tM2\tM0/M1/M2"},
        {&printer, "GetMeasurementConditionNames", nullptr, "M0\tM1\tM2\tM0/M1/M2"},
        {&manual, "GetMeasurementConditionNames", nullptr, "M0\tM1\tM2"},
        {&spectral, "Instrumentation", nullptr, "Simulon (spectral); Measurement Condition: 0"},
        {&spectral, "DataSets", nullptr, "M0"},
        {&spectral, "NeedsWhiteCalibration", nullptr, "0"},
        {&spectral, "SupportsDeviceCalibrations", nullptr, "0"},
        {&spectral, "SomethingElse", nullptr, ""},
    };
    for (const auto& a : answers) {
        // A null data pointer must not reach the string addition, which would be undefined
        // behaviour, so the trace shows a dash instead.
        SCOPED_TRACE(std::string(a.key) + " " + (a.data ? a.data : "-"));
        EXPECT_EQ(Info(*a.device, a.key, a.data), a.answer);
    }

    // The answer depends on the mode as well as on the flags: the same device denies conditions in
    // emission mode and offers them again in reflectance scan.
    spectral.SetMode(kMvModeEmission);
    EXPECT_EQ(Info(spectral, "SupportsMeasurementConditions"), "0");
    spectral.SetMode(kMvModeReflectanceScan);
    EXPECT_EQ(Info(spectral, "SupportsMeasurementConditions"), "1");

    // Each key's refusals in its own order: length before buffer for "Name",
    // "SupportsMode", "Lumimeter" and "GetMeasurementCondition", buffer first elsewhere.
    char out[64];
    // Null buffers and short lengths are combined to show which check comes first: "Name" with a
    // null buffer gives BufferTooSmall for length 3 but ArgErr for 64. Some limits follow from the
    // answer: "M0" needs 3 bytes with its NUL, so 2 is refused. Others are fixed and larger than
    // the answer needs: "SupportsMode" asks for 5 bytes to return one digit.
    const struct {
        const char* key;
        const char* data;
        bool nullOut;
        int outLen;
        MvErr::Code code;
    } refusals[] = {
        {"Name", nullptr, false, 17, MvErr::BufferTooSmall},
        {"Name", nullptr, true, 64, MvErr::ArgErr},
        {"Name", nullptr, true, 3, MvErr::BufferTooSmall},
        {"SupportsMode", "3", false, 4, MvErr::BufferTooSmall},
        {"SupportsMode", "3", true, 4, MvErr::BufferTooSmall},
        {"SupportsMode", "3", true, 5, MvErr::ArgErr},
        {"SupportsMode", nullptr, false, 5, MvErr::ArgErr},
        {"Lumimeter", nullptr, false, 1, MvErr::BufferTooSmall},
        {"Lumimeter", nullptr, true, 2, MvErr::ArgErr},
        {"SerialNumber", nullptr, false, 9, MvErr::ArgErr},
        {"SerialNumber", nullptr, true, 10, MvErr::ArgErr},
        {"SupportsMeasurementConditions", nullptr, false, 1, MvErr::ArgErr},
        {"SupportsMeasurementConditions", nullptr, true, 2, MvErr::ArgErr},
        {"SetMeasurementCondition", nullptr, false, 64, MvErr::ArgErr},
        {"GetMeasurementCondition", nullptr, false, 1, MvErr::BufferTooSmall},
        {"GetMeasurementCondition", nullptr, true, 1, MvErr::BufferTooSmall},
        {"GetMeasurementCondition", nullptr, true, 2, MvErr::ArgErr},
        {"GetMeasurementConditionNames", nullptr, true, 1, MvErr::ArgErr},
        {"GetMeasurementConditionNames", nullptr, false, 9, MvErr::BufferTooSmall},
        {"Instrumentation", nullptr, true, 1, MvErr::ArgErr},
        {"Instrumentation", nullptr, false, 10, MvErr::BufferTooSmall},
        {"SetInstrumentation", nullptr, false, 64, MvErr::ArgErr},
        {"DataSets", nullptr, true, 1, MvErr::ArgErr},
        {"DataSets", nullptr, false, 2, MvErr::BufferTooSmall},
    };
    for (const auto& r : refusals) {
        SCOPED_TRACE(std::string(r.key) + " outLen " + std::to_string(r.outLen) + (r.nullOut ? " null" : ""));
        EXPECT_MV_ERROR(spectral.GetInfo(r.key, r.data, r.nullOut ? nullptr : out, r.outLen), r.code);
    }
    EXPECT_MV_ERROR(spectral.GetInfo(nullptr, nullptr, out, 64), MvErr::ArgErr);
    // The accepting side of two limits: 10 and 5 bytes are just enough where 9 and 4 were refused
    // above.
    EXPECT_EQ(Info(spectral, "SerialNumber", nullptr, 10), "3.14159");
    EXPECT_EQ(Info(spectral, "SupportsMode", "3", 5), "0");

    // A refusal carries the key as its message, so a host can tell which question failed. FAIL
    // ends the test if GetInfo returns without throwing.
    try {
        spectral.GetInfo("DataSets", nullptr, out, 2);
        FAIL() << "no error";
    } catch (const MvError& e) {
        ASSERT_NE(e.GetMessage(), nullptr);
        EXPECT_STREQ(e.GetMessage(), "DataSets");
    }
}

TEST(MvSimulon, MeasurementCondition)
{
    MvSimulon printer(kMvSimulonPrinter | kMvSimulonSpectral);
    const MvVector before = MeasureOne(printer, Cmyk(10, 10, 10, 10));

    // The number is stored before the answer, which is written only where it fits.
    char out[8] = "unset";
    // One byte cannot hold "3" and its NUL, so the text stays untouched. Unlike the keys that only
    // answer, this one does not refuse a short buffer.
    printer.GetInfo("SetMeasurementCondition", "3", out, 1);
    EXPECT_STREQ(out, "unset");
    EXPECT_EQ(Info(printer, "GetMeasurementCondition"), "3");
    printer.GetInfo("SetMeasurementCondition", "3", nullptr, 0);
    EXPECT_EQ(Info(printer, "SetMeasurementCondition", "3"), "3");
    EXPECT_EQ(Info(printer, "DataSets"), "M0\tM1\tM2");
    const std::string instrumentation = Info(printer, "Instrumentation");
    EXPECT_EQ(instrumentation, "Simulon (printer); Measurement Condition: 3");
    // Searching from position 1 skips the name at the start, so npos proves that the name appears
    // only once in the text.
    EXPECT_EQ(instrumentation.find("Simulon", 1), std::string::npos);

    // The rows run on one device and each replaces the condition before it. Numbers 0 to 2 select
    // the single set of that number, and 7 falls back to M0. The last row leaves "0" stored, which
    // shows that a text without a number counts as 0.
    const struct {
        const char* data;
        const char* sets;
    } sets[] = {{"1", "M1"}, {"2", "M2"}, {"0", "M0"}, {"7", "M0"}, {"no number", "M0"}};
    for (const auto& s : sets) {
        SCOPED_TRACE(s.data);
        printer.GetInfo("SetMeasurementCondition", s.data, nullptr, 0);
        EXPECT_EQ(Info(printer, "DataSets"), s.sets);
    }
    EXPECT_EQ(Info(printer, "GetMeasurementCondition"), "0");

    // "SetInstrumentation" accepts anything and writes nothing; readings ignore the condition.
    std::strcpy(out, "unset");
    printer.GetInfo("SetInstrumentation", "whatever", out, int(sizeof out));
    EXPECT_STREQ(out, "unset");
    ExpectVectorNear(MeasureOne(printer, Cmyk(10, 10, 10, 10)), before, 0.0);
}
