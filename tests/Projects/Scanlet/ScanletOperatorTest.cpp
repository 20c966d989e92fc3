// The program Scanlet driven as an operator drives it, with mouse and keyboard under a
// window manager, on the stand-in's default mode: a 12-patch chart cut from FOGRA39L
// loaded through File > Load with the chooser answered here, "Simulon (printer)" chosen
// and connected, every patch clicked (the bottom row first, scrolled to the end of the
// chart), the measurement saved in both formats and transferred, the close question
// cancelled; then a second start with the chart on the command line transfers again. Every
// written file is read back by the colour library and by Little CMS.
#include <lcms2.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "MvColor/Charts/MvColorCharts.h"
#include "MvColor/Science/MvColorTrafo.h"
#include "MvColor/Science/MvColors.h"
#include "MvColor/Science/MvEmission.h"
#include "MvDevices/MvMeasDevice.h"
#include "MvDevices/MvPluginHost.h"
#include "MvDevices/MvSimulon.h"
#include "MvMath/MvMatrix.h"
#include "MvMath/MvVector.h"
#include "MvScanletOperatorSupport.h"
#include "MvTestSupport.h"
#include "Mvio/MvFileSpec.h"
#include "MvwxTestSupport.h"

namespace {

using namespace MvScanletSpots;
constexpr int kPatches = 12;

// Chooses "Simulon (printer)" and connects it.
void ChooseAndConnectThePrinter(MvScanletOperator& hands, MvBlackBoxProgram& program)
{
    ASSERT_NO_FATAL_FAILURE(MvScanletChooseDevice(hands, program, "Simulon (printer)"));
    hands.Click(kConnect);
    ASSERT_TRUE(program.WaitForLine("U * 4602 * 204 0 \"\"", 10000));
}

// A measurement file as the library and Little CMS read it: the printer's spectra, Lab
// computed from them, the header naming the instrument and its condition.
void ExpectMeasurementFile(const std::string& path, const MvMatrix& device, bool cgatsText)
{
    SCOPED_TRACE(path);
    MvFileSpec file;
    file.SetPath(path.c_str());
    const MvColorChart chart(file);
    const MvMatrix readings = MvSimulonPrinterReadings(device);
    const MvMatrix spectra = chart.GetDataSetByType(readings.GetColorType());
    ASSERT_EQ(spectra.GetCols(), kPatches);
    ASSERT_EQ(spectra.GetRows(), readings.GetRows());
    const MvMatrix lab = chart.GetDataSetByType(MvColorType::Lab);
    ASSERT_EQ(lab.GetCols(), kPatches);
    const MvMatrix expectedLab = ColorConvert(MvColorType::Lab, readings);
    for (int i = 0; i < kPatches; ++i) {
        for (int k = 0; k < readings.GetRows(); ++k)
            ASSERT_NEAR(spectra(k, i), readings(k, i), 5e-5) << "patch " << i << " band " << k;
        for (int k = 0; k < 3; ++k)
            ASSERT_NEAR(lab(k, i), expectedLab(k, i), 5e-3) << "patch " << i;
    }
    EXPECT_EQ(
        std::string(chart.GetInfo().GetKeyword(MvChartKey::Instrumentation).c_str()), "Simulon (printer)");
    // The chart measured, its description and printing conditions, the condition.
    MvFileSpec fogra;
    fogra.SetPath(kMvFogra39);
    const MvColorChart reference(fogra);
    for (const auto& [key, value] : std::map<std::string, std::string>{{"MEASUREMENT_CONDITION", "M0"},
             {"TARGET_TYPE", "Chart12.ti3"}, {"DESCRIPTOR", "FOGRA39L"},
             {"PRINT_CONDITIONS", reference.GetInfo().GetValue("PRINT_CONDITIONS").c_str()}})
        EXPECT_EQ(std::string(chart.GetInfo().GetValue(key.c_str()).c_str()), value) << key;
    if (!cgatsText)
        return;
    std::unique_ptr<void, void (*)(cmsHANDLE)> it8(cmsIT8LoadFromFile(nullptr, path.c_str()), cmsIT8Free);
    ASSERT_NE(it8.get(), nullptr);
    EXPECT_EQ(cmsIT8GetPropertyDbl(it8.get(), "NUMBER_OF_SETS"), kPatches);
    for (const auto& [key, value] :
        std::map<std::string, std::string>{{"INSTRUMENTATION", "Simulon (printer)"},
            {"MEASUREMENT_CONDITION", "M0"}, {"COLOR_REP", "CMYK_LAB"}}) {
        const char* read = cmsIT8GetProperty(it8.get(), key.c_str());
        EXPECT_STREQ(read ? read : "(none)", value.c_str()) << key;
    }
    EXPECT_NE(cmsIT8GetProperty(it8.get(), "INSTRUMENT_SERIAL_NUMBER"), nullptr);
    const int column = cmsIT8FindDataFormat(it8.get(), "LAB_L");
    ASSERT_GE(column, 0);
    for (int i = 0; i < kPatches; ++i)
        EXPECT_NEAR(cmsIT8GetDataRowColDbl(it8.get(), i, column), expectedLab(0, i), 5e-3) << i;
}

class ScanletOperator : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (const std::string missing = MvScanletOperatorMissing(mManager); !missing.empty())
            GTEST_SKIP() << missing;
    }
    // A program start with the settings and documents of the folder.
    void Start(MvBlackBoxProgram& program, const std::string& folder)
    {
        MvEnvScope env{"XDG_CONFIG_HOME", "XDG_DOCUMENTS_DIR"};
        setenv("XDG_CONFIG_HOME", (folder + "/config").c_str(), 1);
        setenv("XDG_DOCUMENTS_DIR", (folder + "/documents").c_str(), 1);
        ASSERT_TRUE(program.Start());
        ASSERT_TRUE(program.WaitForLine("U 1 2311 0 0 0 \"\"", 60000));
    }
    MvwxWindowManager mManager;
};

TEST_F(ScanletOperator, LoadsMeasuresSavesTransfersAndKeepsUntransferredWork)
{
    MvTempDir dir;
    const std::string folder = dir.Path().string();
    const std::string chartPath = MvScanletCutChart(folder);
    MvFileSpec chartFile;
    chartFile.SetPath(chartPath.c_str());
    const MvMatrix device = MvColorChart(chartFile).GetDataSetByType(MvColorType::DeviceClass);
    ASSERT_EQ(device.GetCols(), kPatches);
    const std::string transfer = folder + "/documents/Quorvex/Transfer/";
    std::string firstTransfer;

    {
        SCOPED_TRACE("first start");
        MvBlackBoxProgram program(MV_SCANLET_PROGRAM, {});
        Start(program, folder);
        MvScanletOperator hands;
        ASSERT_TRUE(hands.FindWindow());

        // File > Load reference chart...: the chooser opens on the window and takes a path.
        hands.Menu(kFileMenu, 1);
        ASSERT_TRUE(program.WaitForLine("U * 1008 * * 0 *", 10000));
        ASSERT_TRUE(hands.WaitForDialog());
        hands.Type(chartPath);
        hands.Keys("Return");
        ASSERT_TRUE(program.WaitForLine("U * 3012 * -1 0 \"Chart12.ti3, 12 patches\"", 10000));
        // Save stays disabled until something is measured.
        ASSERT_TRUE(program.WaitForLine("U * 8112 * 0 0 \"\"", 1000));

        ASSERT_NO_FATAL_FAILURE(ChooseAndConnectThePrinter(hands, program));
        ASSERT_NO_FATAL_FAILURE(MvScanletMeasureEveryPatch(hands, program));
        ASSERT_TRUE(program.WaitForLine("U * 2313 * 1 0 *", 10000));
        EXPECT_EQ(MvScanletClickedPatches(program), (std::vector<int>{8, 9, 10, 11, 0, 1, 2, 3, 4, 5, 6, 7}));
        ASSERT_TRUE(program.WaitForLine("U * 8112 * 0 1 \"\"", 1000));

        // File > Save measurement... in CGATS text, then in CGATS XML by the name's extension.
        for (const char* name : {"Saved.txt", "Saved.xml"}) {
            hands.Menu(kFileMenu, 6);
            ASSERT_TRUE(hands.WaitForDialog()) << name;
            hands.Keys("ctrl+a");
            hands.Type(folder + "/" + name);
            hands.Keys("Return");
            ASSERT_TRUE(
                program.WaitForLine("U * 4607 * 1 0 \"Saved to " + folder + "/" + name + "\"", 10000));
        }

        // Closing with the measurement untransferred asks; Cancel keeps the program running.
        hands.CloseWindow();
        ASSERT_TRUE(program.WaitForLine("U * 1025 * * 0 *", 10000));
        ASSERT_TRUE(hands.WaitForDialog());
        hands.Keys("Escape");
        ASSERT_TRUE(program.WaitForLine("A * 1006 * -1 0 \"\"", 10000));
        int status = -1;
        EXPECT_FALSE(program.WaitForExit(500, &status));
        EXPECT_FALSE(program.WaitForLine("U * 1101 * * * *", 0));

        // Transfer writes the first file and says where; with nothing left to transfer the
        // window closes without asking.
        hands.Click(kTransferAfterOne);
        ASSERT_TRUE(program.WaitForLine(
            "U * 4607 * 1 0 \"Transferred to " + transfer + "Measurement-1.txt\"", 10000));
        ASSERT_NO_FATAL_FAILURE(MvScanletCloseAndExpectExit(hands, program));
        EXPECT_EQ(MvCompareExchange(program.LogLines(), {"A * 12 * 0 0 \"\"", "U * 1101 * 0 0 \"\""}), "");
        firstTransfer = MvReadWholeFile(transfer + "Measurement-1.txt");
        ASSERT_FALSE(firstTransfer.empty());
    }
    {
        SCOPED_TRACE("second start, the chart on the command line");
        MvBlackBoxProgram program(MV_SCANLET_PROGRAM, {chartPath});
        Start(program, folder);
        ASSERT_TRUE(program.WaitForLine("U * 3012 * -1 0 \"Chart12.ti3, 12 patches\"", 10000));
        MvScanletOperator hands;
        ASSERT_TRUE(hands.FindWindow());
        ASSERT_NO_FATAL_FAILURE(ChooseAndConnectThePrinter(hands, program));
        ASSERT_NO_FATAL_FAILURE(MvScanletMeasureEveryPatch(hands, program));
        ASSERT_TRUE(program.WaitForLine("U * 2313 * 1 0 *", 10000));
        // Entry 1 of this session: the earlier file stays, a new one is written.
        hands.Click(kTransferAfterOne);
        ASSERT_TRUE(program.WaitForLine(
            "U * 4607 * 1 0 \"Transferred to " + transfer + "Measurement-2.txt\"", 10000));
        ASSERT_NO_FATAL_FAILURE(MvScanletCloseAndExpectExit(hands, program));
    }
    EXPECT_EQ(MvReadWholeFile(transfer + "Measurement-1.txt"), firstTransfer);
    ExpectMeasurementFile(folder + "/Saved.txt", device, true);
    ExpectMeasurementFile(folder + "/Saved.xml", device, false);
    ExpectMeasurementFile(transfer + "Measurement-1.txt", device, true);
    ExpectMeasurementFile(transfer + "Measurement-2.txt", device, true);
}

} // namespace

namespace {

// The script's part: the commands of the device panel, the ambient page, the Add button
// (manual colour entry), the evaluation-profile menu and Delete, each as the front end
// sends it, the replies checked in the log; the question answered from the keyboard.
TEST_F(ScanletOperator, OtherCommandsAnswerWithTheLibrarysResults)
{
    MvTempDir dir;
    const std::string folder = dir.Path().string();
    const std::string chartPath = MvScanletCutChart(folder);
    std::string script = "30000\n30000\n";
    script += "> 7002 @main @device 0 \"Simulon (printer)\"\n";
    script += "> 8105 @main 1\n";
    script += "> 10450 @main\n"; // Measure Mode > Ambient light
    script += "> 10452 @main\n"; // the ambient page's Measure
    script += "> 2314 @main 0 0 \"SetMode\"\n";
    script += "> 8105 @main 0\n";
    script += "> 2312 @main 3 0 \"FOGRA39L.ti3\"\n"; // File > Open Predefined
    script += "> 6 @main 0 0 \"" + chartPath + "\"\n";
    script += "> 4370 @main 0\n"; // File > Open Recent, the newest
    script += "> 2314 @main 0 0 \"AddDataEntry\"\n";
    for (int i = 0; i < kPatches; ++i)
        script += "> 3013 @main " + std::to_string(i) + " 3 \"" + std::to_string(40 + i) + " 1.5 -2\"\n";
    script += "> 8113 @main 0 0 \"/usr/share/color/icc/colord/sRGB.icc\"\n";
    script += "30000\n> 2314 @main 0 0 \"ClearData\"\n";
    script += "> 2314 @main 0 0 \"OpenCharts\"\n"; // File > Open 'Charts' directory...
    MvBlackBoxProgram program(MV_SCANLET_PROGRAM, {}, script);
    Start(program, folder);
    MvScanletOperator hands;
    ASSERT_TRUE(hands.FindWindow());
    // Delete asks first; Return gives the default answer, Yes.
    ASSERT_TRUE(program.WaitForLine("U * 1003 * * 0 \"Delete measurement 1?\"", 30000));
    ASSERT_TRUE(hands.WaitForDialog());
    hands.Keys("Return");
    ASSERT_TRUE(program.WaitForLine("A * 1006 * 1 0 \"\"", 10000));
    // The chooser opens in the charts folder; the operator cancels it.
    ASSERT_TRUE(program.WaitForLine("U * 1008 * * 0 \"Open reference chart\\t*.txt\\tCGATS "
                                    "(*.txt;*.ti1;*.ti2;*.ti3;*.cie)|*.txt;*.ti1;*.ti2;*.ti3;*.cie|CxF (*.cxf)|*.cxf|All files (*)|*\\t"
            + folder + "/documents/Quorvex/Charts\"",
        10000));
    ASSERT_TRUE(hands.WaitForDialog());
    hands.Keys("Escape");
    ASSERT_TRUE(program.WaitForLine("A * 1006 * 0 0 \"\"", 10000));
    // Nothing left untransferred: closing does not ask.
    ASSERT_NO_FATAL_FAILURE(MvScanletCloseAndExpectExit(hands, program));

    // The room's light as the simulated instrument sees D50: its colour temperature and
    // illuminance from the colour library.
    MvMeasDevice* meter = CreateSimulonPrinter(nullptr);
    meter->Open();
    meter->SetMode(kMvModeAmbient);
    meter->Measure(MvColors::XYZWhiteD50());
    MvVector light;
    meter->GetData(light);
    MvDestroyMeasDevice(meter);
    const MvVector xyz = ColorConvert(MvColorType::XYZ, light);
    const std::vector<std::string> expected = {
        // Start: the profiles for the evaluation-profile button, the lamp hidden.
        "U * 8114 $main -1 0 \"\"",
        "U * 3 $main 8114 0 \"1\"",
        "U * 3 $main 10450 0 \"\"",
        "U * 8112 $main 1 0 \"\"",
        // Connected: the instrument measures ambient light, so the lamp and the menu item
        // are on, Transmit shown but disabled (the light's readings are not kept); the
        // mode switches the page and enables the measure button.
        "U * 3 $main 10450 7 \"\"",
        "U * 8112 $main 1 1 \"\"",
        "U * 10450 $main $ambient 0 \"\"",
        "U * 10451 $ambient 0 0 \"\"",
        "U * 10453 $ambient " + std::to_string(std::lround(CorrelatedColorTemperature(xyz))) + " 0 \"\"",
        "U * 10454 $ambient " + std::to_string(std::lround(xyz[1])) + " 0 \"\"",
        "U * 10455 $ambient 0 0 \"96.42 100.00 82.49\"",
        "U * 2310 $main 0 0 \"\"",
        // Open Predefined loads the package's chart and marks its entry; Open Recent the
        // newest file, the chart opened just before.
        "U * 3012 $main -1 0 \"FOGRA39L.ti3, 1617 patches\"",
        "U * 4391 $main 0 0 \"/usr/share/color/icc/FOGRA39L.ti3\"",
        "U * 2312 $main 3 0 \"\"",
        "U * 3012 $main -1 0 \"Chart12.ti3, 12 patches\"",
        "U * 4391 $main 1 0 \"/usr/share/color/icc/FOGRA39L.ti3\"",
        "U * 4391 $main 0 0 \"" + chartPath + "\"",
        "U * 3012 $main -1 0 \"Chart12.ti3, 12 patches\"",
        // Add: the colour entry opens on the first patch, names it and shows its values.
        "U * 3013 $main 0 -2 \"\"",
        "U * 3012 $main 2 0 \"Lab\"",
        "U * 3013 $main 0 1 \"\"",
        "U * 3012 $main 0 0 \"1\"",
        "U * 3012 $main 4 0 \"0.0 0.0 0.0 0.0 (CMYK)\"",
        "U * 3013 $main 1 1 \"\"",
        "U * 3012 $main 0 0 \"2\"",
        "U * 3012 $main 4 0 \"0.0 10.0 0.0 0.0 (CMYK)\"",
        "U * 3013 $main 11 1 \"\"",
        "U * 3013 $main 1 -2 \"\"",
        "U * 2313 $main 1 0 *",
        "U * 8113 $main 0 0 \"/usr/share/color/icc/colord/sRGB.icc\"",
        // Delete: asked, answered Yes, the list emptied.
        "U * 1003 $main * 0 \"Delete measurement 1?\"",
        "A * 1006 * 1 0 \"\"",
        "U * 2313 $main -1 0 \"\"",
        "U * 2313 $main 0 0 \"\"",
        "U * 1101 $main 0 0 \"\"",
    };
    EXPECT_EQ(MvCompareExchange(program.LogLines(), expected), "");
    EXPECT_NE(
        MvReadWholeFile(program.Folder() + "/log.txt").find("\\n12 patches\\nChart12.ti3\\nManual entry\\n"),
        std::string::npos);
}

} // namespace

namespace {

// A new chart while one is being measured asks first, whichever way it comes: Cancel
// keeps the chart and its readings, Transfer writes the readings so far before the new
// chart opens, Discard opens it at once. The script plays the front end's messages; the
// operator answers each question from the keyboard.
TEST_F(ScanletOperator, NewChartAsksBeforeDroppingReadings)
{
    MvTempDir dir;
    const std::string folder = dir.Path().string();
    const std::string chart12 = MvScanletCutChart(folder);
    const std::string chart6 = MvScanletCutChart(folder, 6);
    const std::string measure3 = "> 4605 @main 0\n> 4605 @main 1\n> 4605 @main 2\n";
    std::string script = "30000\n30000\n";
    script += "> 7002 @main @device 0 \"Simulon (printer)\"\n> 8105 @main 1\n";
    script += "> 6 @main 0 0 \"" + chart12 + "\"\n" + measure3;
    script += "> 6 @main 0 0 \"" + chart6 + "\"\n30000\n"; // dropped on the pane: Cancel
    script += "> 4370 @main 0\n30000\n"; // Open Recent, the same chart again: Transfer
    script += measure3 + "> 2312 @main 3 0 \"FOGRA39L.ti3\"\n30000\n"; // Open Predefined: Discard
    MvBlackBoxProgram program(MV_SCANLET_PROGRAM, {}, script);
    Start(program, folder);
    MvScanletOperator hands;
    ASSERT_TRUE(hands.FindWindow());
    const auto question = [](const std::string& name) {
        return "U * 1025 $main * 0 \"The chart being measured has readings that are not transferred. "
               "Transfer them before opening "
            + name + "?\\tScanlet\\t&Transfer|&Discard|Cancel\"";
    };
    for (const auto& [name, keys] : std::vector<std::pair<std::string, std::string>>{
             {"Chart6.ti3", "Escape"}, {"Chart12.ti3", "alt+t"}, {"FOGRA39L.ti3", "alt+d"}}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(program.WaitForLine(question(name), 30000));
        ASSERT_TRUE(hands.WaitForDialog());
        hands.Keys(keys);
        ASSERT_TRUE(program.WaitForLine("A * 1006 * * 0 \"\"", 10000));
    }
    ASSERT_TRUE(program.WaitForLine("U * 3012 * -1 0 \"FOGRA39L.ti3, 1617 patches\"", 30000));
    // Entry 1, transferred, is all that was measured: closing does not ask.
    ASSERT_NO_FATAL_FAILURE(MvScanletCloseAndExpectExit(hands, program));

    const std::string transfer = folder + "/documents/Quorvex/Transfer/";
    const std::vector<std::string> expected = {
        "U * 3012 $main -1 0 \"Chart12.ti3, 12 patches\"",
        question("Chart6.ti3"),
        "A * 1006 * -1 0 \"\"",
        question("Chart12.ti3"),
        "A * 1006 * 1 0 \"\"",
        "U * 2313 $main 1 0 *",
        "U * 4607 $main 1 0 \"Transferred to " + transfer + "Measurement-1.txt\"",
        "U * 3012 $main -1 0 \"Chart12.ti3, 12 patches\"",
        question("FOGRA39L.ti3"),
        "A * 1006 * 0 0 \"\"",
        "U * 3012 $main -1 0 \"FOGRA39L.ti3, 1617 patches\"",
        "U * 2312 $main 3 0 \"\"",
        "U * 1101 $main 0 0 \"\"",
    };
    EXPECT_EQ(MvCompareExchange(program.LogLines(), expected), "");
    const std::string log = MvReadWholeFile(program.Folder() + "/log.txt");
    EXPECT_EQ(log.find("Chart6.ti3, 6 patches"), std::string::npos);
    EXPECT_NE(log.find("\\n3 patches\\nChart12.ti3\\nSimulon (printer)\\n"), std::string::npos);
    EXPECT_EQ(log.find("Transferred to " + transfer + "Measurement-2.txt"), std::string::npos);

    // The file holds the three patches measured, with their names and device values.
    MvFileSpec chartFile;
    chartFile.SetPath(chart12.c_str());
    const MvColorChart reference(chartFile);
    const MvMatrix device = reference.GetDataSetByType(MvColorType::DeviceClass);
    MvFileSpec file;
    file.SetPath((transfer + "Measurement-1.txt").c_str());
    const MvColorChart written(file);
    const MvMatrix writtenDevice = written.GetDataSetByType(MvColorType::DeviceClass);
    ASSERT_EQ(writtenDevice.GetCols(), 3);
    const MvMatrix readings = MvSimulonPrinterReadings(device);
    const MvMatrix spectra = written.GetDataSetByType(readings.GetColorType());
    ASSERT_EQ(spectra.GetCols(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(std::string(written.GetPatchField(MvPatchField::SampleId, i).c_str()),
            reference.GetPatchField(MvPatchField::SampleId, i).c_str());
        for (int k = 0; k < device.GetRows(); ++k)
            EXPECT_EQ(writtenDevice(k, i), device(k, i)) << i;
        for (int k = 0; k < readings.GetRows(); ++k)
            ASSERT_NEAR(spectra(k, i), readings(k, i), 5e-5) << "patch " << i << " band " << k;
    }
    std::unique_ptr<void, void (*)(cmsHANDLE)> it8(
        cmsIT8LoadFromFile(nullptr, (transfer + "Measurement-1.txt").c_str()), cmsIT8Free);
    ASSERT_NE(it8.get(), nullptr);
    EXPECT_EQ(cmsIT8GetPropertyDbl(it8.get(), "NUMBER_OF_SETS"), 3);
}

} // namespace
