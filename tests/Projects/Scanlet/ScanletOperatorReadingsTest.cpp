// The program Scanlet driven by an operator with mouse and keyboard under a window manager,
// on the stand-in's default mode: no reading is dropped without a question (Transfer &
// Quit from the overview, another instrument chosen), every file names its chart and the
// condition of its readings, Save writes the measurement chosen in the overview, and a
// chart without the colours of its patches is said before the first reading. Every file
// written is read back by the colour library and by Little CMS.
#include <lcms2.h>
#include <sys/wait.h>

#include <algorithm>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "MvColor/Charts/MvColorCharts.h"
#include "MvColor/Science/MvColors.h"
#include "MvMath/MvMatrix.h"
#include "MvScanletOperatorSupport.h"
#include "MvTestSupport.h"
#include "Mvio/MvFileSpec.h"
#include "MvwxTestSupport.h"

namespace {

using namespace MvScanletSpots;
constexpr const char* kPrinter = "Simulon (printer)";

MvColorChart ReadChart(const std::string& path)
{
    MvFileSpec file;
    file.SetPath(path.c_str());
    return MvColorChart(file);
}

std::string Value(const MvColorChart& chart, const char* key)
{
    return chart.GetInfo().GetValue(key).c_str();
}

// A measurement file of the chart: its patches' names and device values, the printer's
// readings, and a header that names the chart, its description and printing conditions,
// the instrument and the condition of the readings; Little CMS reads the same.
void ExpectMeasurementOf(const std::string& path, const MvColorChart& reference,
    const std::vector<int>& patches, const std::string& condition)
{
    SCOPED_TRACE(path);
    const MvColorChart written = ReadChart(path);
    const MvMatrix device = reference.GetDataSetByType(MvColorType::DeviceClass);
    const MvMatrix writtenDevice = written.GetDataSetByType(MvColorType::DeviceClass);
    ASSERT_EQ(writtenDevice.GetCols(), int(patches.size()));
    const MvMatrix readings = MvSimulonPrinterReadings(device);
    const MvMatrix spectra = written.GetDataSetByType(readings.GetColorType());
    ASSERT_EQ(spectra.GetCols(), int(patches.size()));
    for (size_t j = 0; j < patches.size(); ++j) {
        const int i = patches[j];
        EXPECT_EQ(std::string(written.GetPatchField(MvPatchField::SampleId, int(j)).c_str()),
            reference.GetPatchField(MvPatchField::SampleId, i).c_str());
        for (int k = 0; k < device.GetRows(); ++k)
            EXPECT_EQ(writtenDevice(k, int(j)), device(k, i)) << j;
        for (int k = 0; k < readings.GetRows(); ++k)
            ASSERT_NEAR(spectra(k, int(j)), readings(k, i), 5e-5) << "patch " << i << " band " << k;
    }
    const std::map<std::string, std::string> header = {
        {"TARGET_TYPE", "Chart12.ti3"},
        {"DESCRIPTOR", "FOGRA39L"},
        {"PRINT_CONDITIONS", Value(reference, "PRINT_CONDITIONS")},
        {"INSTRUMENTATION", kPrinter},
        {"MEASUREMENT_CONDITION", condition},
    };
    for (const auto& [key, value] : header)
        EXPECT_EQ(Value(written, key.c_str()), value) << key;
    std::unique_ptr<void, void (*)(cmsHANDLE)> it8(cmsIT8LoadFromFile(nullptr, path.c_str()), cmsIT8Free);
    ASSERT_NE(it8.get(), nullptr);
    EXPECT_EQ(cmsIT8GetPropertyDbl(it8.get(), "NUMBER_OF_SETS"), double(patches.size()));
    for (const auto& [key, value] : header) {
        const char* read = cmsIT8GetProperty(it8.get(), key.c_str());
        EXPECT_STREQ(read ? read : "(none)", value.c_str()) << key;
    }
}

class ScanletOperatorReadings : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (const std::string missing = MvScanletOperatorMissing(mManager); !missing.empty())
            GTEST_SKIP() << missing;
        mFolder = mDir.Path().string();
        mTransfer = mFolder + "/documents/Quorvex/Transfer/";
    }
    // A program start with the settings and documents of the folder and the chart named
    // on the command line; its main window found.
    void Start(MvBlackBoxProgram& program, const std::string& chart, const std::string& shown)
    {
        {
            MvEnvScope env{"XDG_CONFIG_HOME", "XDG_DOCUMENTS_DIR"};
            setenv("XDG_CONFIG_HOME", (mFolder + "/config").c_str(), 1);
            setenv("XDG_DOCUMENTS_DIR", (mFolder + "/documents").c_str(), 1);
            ASSERT_TRUE(program.Start());
        }
        ASSERT_TRUE(program.WaitForLine("U 1 2311 0 0 0 \"\"", 60000));
        ASSERT_TRUE(program.WaitForLine("U * 3012 * -1 0 \"" + shown + "\"", 10000)) << chart;
        ASSERT_TRUE(mHands.FindWindow());
    }
    void ConnectThePrinter(MvBlackBoxProgram& program, const std::string& before = {})
    {
        ASSERT_NO_FATAL_FAILURE(MvScanletChooseDevice(mHands, program, kPrinter, before));
        Connect(program);
    }
    void Connect(MvBlackBoxProgram& program)
    {
        const size_t from = program.LogLines().size();
        mHands.Click(kConnect);
        ASSERT_TRUE(MvScanletWaitAfter(program, from, "U * 4602 * 204 0 \"\"", 20000));
    }
    // The condition choice moved steps down from the condition shown; its 7008 awaited.
    void ChooseCondition(MvBlackBoxProgram& program, int steps, int index, const std::string& name)
    {
        mHands.Choose(kConditionChoice, steps);
        ASSERT_TRUE(program.WaitForLine("A * 7008 * " + std::to_string(index) + " 0 \"" + name + "\"", 10000))
            << name;
    }
    // The overview opened with the Measurements button.
    void OpenOverview()
    {
        mHands.Click(kMeasurements);
        ASSERT_TRUE(mHands.WaitForWindow("Overview of measurements", 10000));
        MvScanletOperator::Pause(500);
    }

    MvwxWindowManager mManager;
    MvTempDir mDir;
    std::string mFolder;
    std::string mTransfer;
    MvScanletOperator mHands;
};

// Two charts measured in M0 and M1 and a third begun in M1 before the condition changes to
// M2. Entry 1 chosen in the overview is what Save writes. Transfer & Quit of entry 1 then
// asks for the rest; Transfer writes the chart begun with the condition of its readings,
// and entry 2.
TEST_F(ScanletOperatorReadings, TransferAndQuitAsksAndEachFileSaysItsChartAndCondition)
{
    const std::string chart = MvScanletCutChart(mFolder);
    MvBlackBoxProgram program(MV_SCANLET_PROGRAM, {chart});
    ASSERT_NO_FATAL_FAILURE(Start(program, chart, "Chart12.ti3, 12 patches"));
    ASSERT_NO_FATAL_FAILURE(ConnectThePrinter(program));
    ASSERT_NO_FATAL_FAILURE(MvScanletMeasureEveryPatch(mHands, program));
    ASSERT_TRUE(program.WaitForLine("U * 2313 * 1 0 *", 10000));

    // The condition row stands beside the connect button now: M0, M1, M2, M0/M1/M2.
    ASSERT_NO_FATAL_FAILURE(ChooseCondition(program, 1, 1, "M1"));
    ASSERT_NO_FATAL_FAILURE(MvScanletMeasureEveryPatch(mHands, program));
    ASSERT_TRUE(program.WaitForLine("U * 2313 * 2 0 *", 10000));
    for (int patch : {0, 1, 2})
        ASSERT_NO_FATAL_FAILURE(MvScanletClickPatch(mHands, program, patch));
    ASSERT_NO_FATAL_FAILURE(ChooseCondition(program, 1, 2, "M2"));

    // The overview's first measurement chosen, then File > Save measurement...
    ASSERT_NO_FATAL_FAILURE(OpenOverview());
    ASSERT_TRUE(mHands.ClickIn("Overview of measurements", kOverviewRow1));
    ASSERT_TRUE(program.WaitForLine("A * 2313 * 1 0 \"\"", 10000));
    ASSERT_TRUE(mHands.ClickIn("Overview of measurements", kOverviewClose));
    MvScanletOperator::Pause(500);
    mHands.FileMenu(6);
    ASSERT_TRUE(mHands.WaitForDialog());
    mHands.Keys("ctrl+a");
    mHands.Type(mFolder + "/Saved.txt");
    mHands.Keys("Return");
    ASSERT_TRUE(program.WaitForLine("U * 4607 * 1 0 \"Saved to " + mFolder + "/Saved.txt\"", 10000));

    // Transfer & Quit of the first: the rest is asked for; Transfer.
    ASSERT_NO_FATAL_FAILURE(OpenOverview());
    const size_t shown = program.LogLines().size();
    ASSERT_TRUE(mHands.ClickIn("Overview of measurements", kOverviewRow1));
    ASSERT_TRUE(MvScanletWaitAfter(program, shown, "A * 2318 * 1 0 \"1\"", 10000));
    ASSERT_TRUE(mHands.ClickIn("Overview of measurements", kOverviewAction));
    MvScanletOperator::Pause(400);
    mHands.Keys("Down Return");
    MvScanletOperator::Pause(300);
    ASSERT_TRUE(mHands.ClickIn("Overview of measurements", kOverviewOk));
    ASSERT_TRUE(program.WaitForLine("A * 2316 * 0 1 \"1\"", 10000));
    ASSERT_TRUE(program.WaitForLine("U * 1025 * * 0 \"A chart is being measured and its readings are not "
                                    "transferred. Transfer them and the finished measurements before "
                                    "closing?\\tScanlet\\t&Transfer|&Discard|Cancel\"",
        10000));
    // The question stands over the overview.
    ASSERT_TRUE(mHands.WaitForActive("Scanlet"));
    mHands.Keys("alt+t");
    int status = -1;
    ASSERT_TRUE(program.WaitForExit(30000, &status)) << MvScanletLogTail(program.Folder());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;

    const MvColorChart reference = ReadChart(chart);
    std::vector<int> all(12);
    for (int i = 0; i < 12; ++i)
        all[size_t(i)] = i;
    ExpectMeasurementOf(mFolder + "/Saved.txt", reference, all, "M0");
    ExpectMeasurementOf(mTransfer + "Measurement-1.txt", reference, all, "M0");
    ExpectMeasurementOf(mTransfer + "Measurement-2.txt", reference, all, "M1");
    ExpectMeasurementOf(mTransfer + "Measurement-3.txt", reference, {0, 1, 2}, "M1");
}

// Another instrument chosen while a chart is begun asks first: Cancel keeps the instrument
// chosen and its readings, Transfer writes them before the other is chosen, Discard drops
// them. Nothing is left untransferred: closing does not ask.
TEST_F(ScanletOperatorReadings, ChoosingAnotherInstrumentAsksFirst)
{
    const std::string chart = MvScanletCutChart(mFolder);
    MvBlackBoxProgram program(MV_SCANLET_PROGRAM, {chart});
    ASSERT_NO_FATAL_FAILURE(Start(program, chart, "Chart12.ti3, 12 patches"));
    ASSERT_NO_FATAL_FAILURE(ConnectThePrinter(program));
    for (int patch : {0, 1, 2})
        ASSERT_NO_FATAL_FAILURE(MvScanletClickPatch(mHands, program, patch));

    const std::string other = "Simulon (spectral)";
    const auto question = [](const std::string& from, const std::string& to) {
        return "U * 1025 * * 0 \"The chart being measured has readings of " + from
            + " that are not transferred. Transfer them before choosing " + to
            + "?\\tScanlet\\t&Transfer|&Discard|Cancel\"";
    };
    // The other instrument chosen: asked first, answered with the keys.
    size_t from = 0;
    const auto chooseAndAnswer = [&](const std::string& to, const std::string& before, const char* keys) {
        const std::vector<std::string> devices = MvScanletDeviceChoice(program);
        const auto at = [&](const std::string& device) {
            return int(std::find(devices.begin(), devices.end(), device) - devices.begin());
        };
        from = program.LogLines().size();
        mHands.Choose(kDeviceChoice, at(to) - at(before));
        ASSERT_TRUE(MvScanletWaitAfter(program, from, question(before, to), 10000));
        ASSERT_TRUE(mHands.WaitForDialog());
        mHands.Keys(keys);
    };
    // Cancel: the printer stays chosen with its readings; connected again, it goes on.
    ASSERT_NO_FATAL_FAILURE(chooseAndAnswer(other, kPrinter, "Escape"));
    ASSERT_TRUE(MvScanletWaitAfter(program, from, "A * 1006 * -1 0 \"\"", 10000));
    ASSERT_TRUE(MvScanletWaitAfter(program, from, "U * 7002 * * 0 \"Simulon (printer)\"", 10000));
    ASSERT_NO_FATAL_FAILURE(Connect(program));
    ASSERT_NO_FATAL_FAILURE(MvScanletClickPatch(mHands, program, 3));

    // Transfer: the four readings written, then the other instrument chosen.
    ASSERT_NO_FATAL_FAILURE(chooseAndAnswer(other, kPrinter, "alt+t"));
    ASSERT_TRUE(MvScanletWaitAfter(
        program, from, "U * 4607 * 1 0 \"Transferred to " + mTransfer + "Measurement-1.txt\"", 10000));
    ASSERT_TRUE(MvScanletWaitAfter(program, from, "U * 7002 * * 0 \"" + other + "\"", 10000));

    // Discard: the other's readings dropped, the printer chosen.
    ASSERT_NO_FATAL_FAILURE(Connect(program));
    for (int patch : {4, 5})
        ASSERT_NO_FATAL_FAILURE(MvScanletClickPatch(mHands, program, patch));
    ASSERT_NO_FATAL_FAILURE(chooseAndAnswer(kPrinter, other, "alt+d"));
    ASSERT_TRUE(MvScanletWaitAfter(program, from, "A * 1006 * 0 0 \"\"", 10000));
    ASSERT_TRUE(MvScanletWaitAfter(program, from, "U * 7002 * * 0 \"Simulon (printer)\"", 10000));
    ASSERT_NO_FATAL_FAILURE(MvScanletCloseAndExpectExit(mHands, program));

    const std::string log = MvReadWholeFile(program.Folder() + "/log.txt");
    EXPECT_EQ(log.find("Measurement-2.txt"), std::string::npos);
    EXPECT_EQ(log.find("were discarded"), std::string::npos);
    ExpectMeasurementOf(mTransfer + "Measurement-1.txt", ReadChart(chart), {0, 1, 2, 3}, "M0");
}

// ECI2002R (argyll-ref) with its device values alone: loading it says that the simulated
// instruments have nothing to measure on it, its patches show their device values' colours,
// an instrument that reads the sheet measures nothing there, and the printer, which
// measures device values, reads it.
TEST_F(ScanletOperatorReadings, AChartWithoutColoursIsSaidBeforeTheFirstReading)
{
    std::istringstream in(MvReadWholeFile("/usr/share/color/argyll/ref/ECI2002R.ti2"));
    ASSERT_TRUE(in.good());
    std::string text;
    bool data = false;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("NUMBER_OF_FIELDS", 0) == 0)
            line = "NUMBER_OF_FIELDS 6";
        else if (line.rfind("SAMPLE_ID SAMPLE_LOC", 0) == 0)
            line = "SAMPLE_ID SAMPLE_LOC CMYK_C CMYK_M CMYK_Y CMYK_K";
        else if (line.find("APPROX_WHITE_POINT") != std::string::npos)
            continue;
        data = data && line != "END_DATA";
        if (data && !line.empty()) {
            std::istringstream fields(line);
            std::string field;
            line.clear();
            for (int i = 0; i < 6 && fields >> field; ++i)
                line += (i ? "\t" : "") + field;
        }
        data = data || line == "BEGIN_DATA";
        text += line + "\n";
    }
    const std::string chart = mFolder + "/ECI2002R-CMYK.ti2";
    MvWriteWholeFile(chart, text);
    ASSERT_EQ(ReadChart(chart).GetDataSetByType(MvColorType::CIEClass).GetCols(), 0);

    MvBlackBoxProgram program(MV_SCANLET_PROGRAM, {chart});
    {
        MvEnvScope env{"MV_TIME_SCALE"};
        setenv("MV_TIME_SCALE", "0.01", 1);
        ASSERT_NO_FATAL_FAILURE(Start(program, chart, "ECI2002R-CMYK.ti2, 1485 patches"));
    }
    const std::string said
        = "ECI2002R-CMYK.ti2 holds no colours of its patches (no Lab, XYZ or spectra): the "
          "simulated instruments have nothing to measure on it; the Simulon devices measure its "
          "device values.";
    ASSERT_TRUE(program.WaitForLine("U * 4602 * 1001 0 \"" + said + "\"", 10000));
    // The first patch, A1 (C 10, M 20, Y 20, K 20), in a light colour, not black, once the
    // window has drawn it.
    const MvScreenSpot origin = mHands.Origin();
    const int x = origin.x + 60;
    const int y = origin.y + 338;
    wxImage screen;
    int light = 0;
    for (int waited = 0; light <= 100 && waited < 15000; waited += 250) {
        MvScanletOperator::Pause(250);
        screen = MvwxCaptureScreen();
        ASSERT_TRUE(x < screen.GetWidth() && y < screen.GetHeight());
        light = std::max({screen.GetRed(x, y), screen.GetGreen(x, y), screen.GetBlue(x, y)});
    }
    EXPECT_GT(light, 100) << MvwxSaveArtefact(screen, "Scanlet-chart-without-colours");

    // The eye-one pro 2 reads the sheet: no reading, the operator is told.
    ASSERT_NO_FATAL_FAILURE(MvScanletChooseDevice(mHands, program, "eye-one pro 2"));
    ASSERT_NO_FATAL_FAILURE(Connect(program));
    const size_t before = program.LogLines().size();
    mHands.Click({60, 338});
    ASSERT_TRUE(program.WaitForLine("U * 4602 * -1001 0 \"" + said + "\"", 10000));
    ASSERT_TRUE(mHands.WaitForDialog());
    mHands.Keys("Return");
    const std::vector<std::string> after = program.LogLines();
    for (size_t i = before; i < after.size(); ++i)
        EXPECT_EQ(after[i].find(" 3011 "), std::string::npos) << after[i];

    // The printer measures the patch's device values.
    ASSERT_NO_FATAL_FAILURE(ConnectThePrinter(program, "eye-one pro 2"));
    mHands.Click({60, 338});
    ASSERT_TRUE(program.WaitForLine("U * 3011 * * 0 *", 10000));
    // The chart begun: closing asks; Discard.
    mHands.CloseWindow();
    ASSERT_TRUE(program.WaitForLine("U * 1025 * * 0 *", 10000));
    ASSERT_TRUE(mHands.WaitForDialog());
    mHands.Keys("alt+d");
    int status = -1;
    ASSERT_TRUE(program.WaitForExit(30000, &status));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

} // namespace
