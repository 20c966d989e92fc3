// The program Scanlet run as a black box on the stand-in's default mode with the
// simulated instruments: the script plays the user, who chooses "Simulon (printer)",
// connects, opens a CMYK chart, measures every patch, transfers the measurement and
// quits; the log, a screenshot and the transferred file are checked.
#include <sys/wait.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "MvColor/Charts/MvColorCharts.h"
#include "MvColor/Science/MvColors.h"
#include "MvDevices/MvMeasDevice.h"
#include "MvDevices/MvPluginHost.h"
#include "MvDevices/MvSimulon.h"
#include "MvMath/MvMatrix.h"
#include "MvMath/MvVector.h"
#include "MvTestSupport.h"
#include "MvwxTestSupport.h"
#include "Mvio/MvFileSpec.h"

namespace {

// FOGRA39L (icc-profiles-free): 1617 CMYK patches with their Lab values.
constexpr const char* kChart = "/usr/share/color/icc/FOGRA39L.ti3";
constexpr int kPatches = 1617;

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The user's part: every line with '>' is handled by the stand-in as if the program had
// sent it; the lines without are idle pauses (message 30000, which nothing handles).
std::string UserScript()
{
    std::string script = "30000\n30000\n";
    script += "> 7002 @main -1\n";
    script += "> 7002 @main @device 0 \"Simulon (printer)\"\n";
    script += "> 7002 @main -3\n";
    script += "> 7002 @main -1 1\n";
    script += "> 8105 @main 1\n";
    script += std::string("> 6 @main 0 0 \"") + kChart + "\"\n";
    for (int i = 0; i < kPatches; ++i)
        script += "> 4605 @main " + std::to_string(i) + "\n";
    script += "> 2316 @main 0 0 \"1\"\n";
    for (int i = 0; i < 16; ++i)
        script += "30000\n"; // the screenshot is taken meanwhile
    script += "> 12 @main\n";
    return script;
}

// The digits after the decimal point of the first spectral value of the file's first
// data line.
int WrittenDecimals(const std::string& text, int column)
{
    const size_t begin = text.find("BEGIN_DATA\n");
    if (begin == std::string::npos)
        return -1;
    std::istringstream line(text.substr(begin + 11, text.find('\n', begin + 11) - begin - 11));
    std::string field;
    for (int i = 0; i <= column && line >> field; ++i) {
    }
    const size_t dot = field.find('.');
    return dot == std::string::npos ? 0 : static_cast<int>(field.size() - dot - 1);
}

TEST(ScanletProgram, MeasuresAChartWithTheSimulatedPrinterAndTransfersIt)
{
    MvBlackBoxProgram program(MV_SCANLET_PROGRAM, {kChart}, UserScript());
    const std::string documents = program.Folder() + "/documents";
    {
        MvEnvScope env{"XDG_CONFIG_HOME", "XDG_DOCUMENTS_DIR"};
        setenv("XDG_CONFIG_HOME", (program.Folder() + "/config").c_str(), 1);
        setenv("XDG_DOCUMENTS_DIR", documents.c_str(), 1);
        ASSERT_TRUE(program.Start());
    }
    // The first measurement is listed once every patch is measured.
    ASSERT_TRUE(program.WaitForLine("U 1 2313 * 1 0 *", 120000));
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    const wxImage screen = MvwxCaptureScreen();
    EXPECT_FALSE(MvwxIsOneColour(screen));
    EXPECT_FALSE(MvwxSaveArtefact(screen, "Scanlet-measured").empty());

    int status = -1;
    ASSERT_TRUE(program.WaitForExit(60000, &status));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;

    const std::vector<std::string> expected = {
        "A 1 2310 0 0 0 \"\"",
        "U 1 2310 0 $main 0 \"\"",
        "A 2 1113 $main 0 0 \"" + std::string(MV_SCANLET_PROGRAM) + "\\n" + kChart + "\"",
        "U 1 7001 $main * 0 \"Simulon (printer)\"",
        "U 1 7009 $main 0 0 \"\"",
        "U 1 2311 0 0 0 \"\"",
        // The chart named on the command line, loaded once the window has its starting state.
        "U 1 3031 $main -41 0 *",
        "U 1 3011 $main -41 0 *",
        "U 1 3012 $main -1 0 \"FOGRA39L.ti3, 1617 patches\"",
        "U 1 7002 $main * 0 \"Simulon (printer)\"",
        "U 1 4602 $main 34 0 \"\"",
        // The printer's measurement conditions for the condition choice, its first selected.
        "U 1 7007 $main 3 0 \"M0/M1/M2\"",
        "U 1 7008 $main 0 0 \"M0\"",
        // The one the script opens: the grid's layout in both halves, 41 patches a row.
        "U 1 3031 $main -41 0 *",
        "U 1 3011 $main -41 0 *",
        "U 1 2313 $main 1 0 *",
        "U 1 1101 $main 0 0 \"\"",
    };
    EXPECT_EQ(MvCompareExchange(program.LogLines(), expected), "");
    const std::string log = ReadAll(program.Folder() + "/log.txt");
    EXPECT_EQ(log.rfind("# AppInit \"Scanlet\"\n", 0), 0u) << log.substr(0, 80);
    // Every device the plug-ins in bin/ offer is listed, the simulated spectral one among them.
    EXPECT_TRUE(std::regex_search(log, std::regex("\nU 1 7001 1000000 [0-9]+ 0 \"Simulon \\(spectral\\)\"\n")));
    EXPECT_NE(log.find("\\nSimulon (printer)\\nReflectance\\nMeasured\""), std::string::npos);
    const size_t deinit = log.find("# AppDeInit");
    EXPECT_NE(deinit, std::string::npos);
    EXPECT_GT(deinit, log.find("U 1 1101"));

    // The transferred file: every patch, the readings of the simulated printer taken
    // directly, to the precision written.
    const std::string path = documents + "/Quorvex/Transfer/Measurement-1.txt";
    const std::string text = ReadAll(path);
    ASSERT_FALSE(text.empty()) << path;
    MvFileSpec file;
    file.SetPath(path.c_str());
    MvColorChart transferred(file);
    MvFileSpec chartFile;
    chartFile.SetPath(kChart);
    MvColorChart reference(chartFile);
    const MvMatrix device = reference.GetDataSetByType(MvColorType::DeviceClass);
    ASSERT_EQ(device.GetCols(), kPatches);

    MvMeasDevice* printer = CreateSimulonPrinter(nullptr);
    ASSERT_NE(printer, nullptr);
    printer->Open();
    printer->SetMode(kMvModeReflectance);
    MvVector reading;
    printer->Measure(device.GetColumn(0));
    printer->GetData(reading);
    const MvMatrix measured = transferred.GetDataSetByType(reading.GetColorType());
    ASSERT_EQ(measured.GetCols(), kPatches);
    ASSERT_EQ(measured.GetRows(), reading.GetDim());
    const int decimals = WrittenDecimals(text, 5); // SAMPLE_ID, four CMYK, then the spectrum
    ASSERT_GT(decimals, 0);
    const double tolerance = 0.5 * std::pow(10.0, -decimals) + 1e-12;
    int off = 0;
    for (int i = 0; i < kPatches; ++i) {
        printer->Measure(device.GetColumn(i));
        printer->GetData(reading);
        for (int k = 0; k < reading.GetDim(); ++k)
            if (std::fabs(measured(k, i) - reading[k]) > tolerance && off++ < 5)
                ADD_FAILURE() << "patch " << i << " band " << k << ": " << measured(k, i) << " != " << reading[k];
    }
    EXPECT_EQ(off, 0);
    printer->Close();
    MvDestroyMeasDevice(printer);
}

// A reference chart with a cell that is not a number (XYZ_Y of patch 5 of FOGRA39L, line
// 23) is refused with its path and the place, not opened with the other colour types.
TEST(ScanletProgram, AReferenceWithABadCellIsRefusedWithItsLine)
{
    std::string text = ReadAll(kChart);
    const size_t row5 = text.find("\n5 ");
    ASSERT_NE(row5, std::string::npos);
    text.replace(text.find("50.57", row5), 5, "n/a");
    MvTempDir dir;
    const std::string path = dir.File("broken.ti3");
    MvWriteWholeFile(path, text);
    std::string script = "30000\n30000\n> 6 @main 0 0 \"" + path + "\"\n";
    for (int i = 0; i < 8; ++i)
        script += "30000\n";
    MvBlackBoxProgram run(MV_SCANLET_PROGRAM, {}, script);
    {
        MvEnvScope env{"XDG_CONFIG_HOME"};
        setenv("XDG_CONFIG_HOME", (run.Folder() + "/config").c_str(), 1);
        ASSERT_TRUE(run.Start());
    }
    ASSERT_TRUE(run.WaitForLine("U * 1002 0 0 0 *", 60000));
    std::string shown;
    for (const std::string& line : run.LogLines())
        if (line[0] == 'U' && line.find(" 1002 0 0 0 ") != std::string::npos)
            shown = line;
    EXPECT_NE(shown.find(path + ": "), std::string::npos) << shown;
    EXPECT_NE(shown.find("line 23: field XYZ_Y of data row 5"), std::string::npos) << shown;
    run.Stop();
}

} // namespace
