// The program MvDorvik under a window manager with the CxF/X-4 export and the support data
// played on the stand-in's default mode as the windows send them, the files read back with
// the colour library. The tools a user drives by mouse and keyboard are in
// MvDorvikOperatorTest.cpp.
#include <sys/wait.h>

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "MvColor/Charts/MvColorCharts.h"
#include "MvColor/Science/MvColorTrafo.h"
#include "MvColor/Science/MvColors.h"
#include "MvColor/MvCxF/MvCxF.h"
#include "MvData/MvDataBase.h"
#include "../MvDorvikTestSupport.h"
#include "MvMath/MvMatrix.h"
#include "MvTestSupport.h"
#include "MvwxTestSupport.h"
#include "Mvio/MvFileSpec.h"

// Xlib last: its macros (None, Bool, Status) would break the headers above.
#include "../MvDorvikXWindows.h"

namespace {

constexpr const char* kFogra39 = "/usr/share/color/icc/FOGRA39L.ti3";

MvColorChart Chart(const std::string& path)
{
    MvFileSpec file;
    file.SetPath(path.c_str());
    return MvColorChart(file);
}

// A script line that the stand-in handles as the windows' message: "> Id Target Param
// Param2 "Text"", the text in the log's escapes.
std::string Played(int id, const char* target, int64_t param, int64_t param2, const std::string& text = {})
{
    std::string escaped;
    for (char ch : text) {
        if (ch == '\\' || ch == '"')
            escaped += '\\';
        if (ch == '\n')
            escaped += "\\n";
        else if (ch == '\r')
            escaped += "\\r";
        else
            escaped += ch;
    }
    return "> " + std::to_string(id) + " " + target + " " + std::to_string(param) + " " + std::to_string(param2)
        + " \"" + escaped + "\"\n";
}

// The data list's report of its selection: every row, the chosen ones with the bit 4.
std::string Select(int rows, const std::vector<int>& chosen)
{
    std::string lines;
    for (int row = 0; row < rows; ++row) {
        bool on = false;
        for (int c : chosen)
            on = on || c == row;
        lines += Played(5492, "@main", row, on ? 4 : 0);
    }
    return lines;
}

// One program start serves the CxF/X-4 export and the support file.
TEST(MvDorvikToolsProgram, CxFExportAndSupportDataWriteWhatTheyShould)
{
    MvwxWindowManager manager;
    if (!manager.Running())
        GTEST_SKIP() << manager.Missing();
    MvTempDir dir;
    std::string script = "30000\n";
    // The CxF/X-4 export's Start with the first panel describing cyan, the K gradient in.
    MvDataBase cyanInk;
    for (const auto& [key, value] : {std::pair{"Name", "Cyan"}, {"InventoryID", "C-17"}, {"SubstrateName", "Gloss 115"},
             {"SubstrateType", "Coated Paper"}, {"PrintProcess", "OffsetLithography"}, {"SurfaceFinish", "None"}})
        cyanInk.SetString(key, value);
    MvDataBase cxf;
    cxf.SetString("Name", MvString(dir.File("Inks.cxf").c_str()).Quote());
    cxf.SetString("SpotInkInfo[0]", cyanInk.ToString());
    cxf.SetString("RemoveRedundantPatches", "false");
    cxf.SetString("IncludeKGradient", "true");
    script += Select(1, {0}) + Played(5516, "@main", 0, 0, cxf.ToString().c_str());
    script += Played(34, "0", 0, 0, dir.File("support.txt"));
    script += "30000\n1101 @main\n";

    MvBlackBoxProgram program(MV_DORVIK_PROGRAM, {kFogra39}, script);
    {
        MvEnvScope env{"XDG_CONFIG_HOME"};
        setenv("XDG_CONFIG_HOME", (program.Folder() + "/config").c_str(), 1);
        ASSERT_TRUE(program.Start());
    }
    // The CxF/X-4 export's note on the patches it left out is closed as a user closes it.
    int status = -1;
    bool exited = false, noted = false;
    for (int waited = 0; waited < 120000 && !exited; waited += 200) {
        exited = program.WaitForExit(200, &status);
        noted = noted || (!exited && RequestClose("Info!"));
    }
    ASSERT_TRUE(exited);
    EXPECT_TRUE(noted);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    for (const std::string& line : program.LogLines())
        EXPECT_EQ(line.find(" 1002 "), std::string::npos) << "no error box: " << line;
    const MvColorChart first = Chart(kFogra39);

    // The CxF/X-4 file as the library's reader takes it: the process inks' spot-ink
    // characterisation with cyan's description, and each measurement the set's own.
    MvCxFReader reader;
    ASSERT_EQ(reader.ReadFile(MvFileSpec(dir.File("Inks.cxf").c_str()), nullptr), MvCxFError::None);
    for (const char* ink : {"Cyan", "Magenta", "Yellow", "Black"})
        EXPECT_GE(reader.GetSpotInks().keys.Find(ink), 0) << ink;
    reader.SelectDataSet(0, nullptr);
    ASSERT_EQ(reader.GetColorData().GetSize(), 2);
    const MvColorChartInfo& inks = reader.GetChartInfo();
    int cyanChannel = -1;
    for (int j = 0; j < reader.GetColorData()[1].GetRows(); ++j)
        if (inks.GetIndexedKeyword(MvChartKey::SpotId, j) == "Cyan")
            cyanChannel = j;
    ASSERT_GE(cyanChannel, 0);
    EXPECT_EQ(std::string(inks.GetIndexedKeyword(MvChartKey::SpotInkInventoryId, cyanChannel).c_str()), "C-17");
    EXPECT_EQ(std::string(inks.GetIndexedKeyword(MvChartKey::SpotInkSubstrateName, cyanChannel).c_str()), "Gloss 115");
    const MvMatrix inkLab = ColorConvert(MvColorType::Lab, reader.GetColorData()[0]);
    const MvMatrix fograLab = first.GetDataSetByType(MvColorType::Lab);
    ASSERT_GT(inkLab.GetCols(), 100);
    for (int p = 0; p < inkLab.GetCols(); ++p) {
        const int s = first.GetInfo().FindPatchByField(MvPatchField::SampleId, inks.GetPatchField(p, MvPatchField::SampleName));
        ASSERT_GE(s, 0) << p;
        for (int k = 0; k < 3; ++k)
            ASSERT_NEAR(inkLab(k, p), fograLab(k, s), 0.001) << p;
    }
    const std::string document = MvReadWholeFile(dir.File("Inks.cxf"));
    EXPECT_NE(document.find("<cc:Illuminant>D50</cc:Illuminant>"), std::string::npos);
    EXPECT_NE(document.find("<cc:Observer>2_Degree</cc:Observer>"), std::string::npos);

    const std::string support = MvReadWholeFile(dir.File("support.txt"));
    EXPECT_EQ(support.rfind("[Versions]\nProgram: Quillon8\n", 0), 0u) << support.substr(0, 100);
    EXPECT_NE(support.find("A 1 6 0 0 0 \"" + std::string(kFogra39) + "\""), std::string::npos)
        << "the session's messages";
}

} // namespace
