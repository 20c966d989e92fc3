// The program MvDorvik driven as a print specialist drives it, with mouse and keyboard under
// a window manager, on the stand-in's default mode: files opened through File > Open and the
// chooser, data sets picked in the data list by clicks, the tool panel's buttons pressed, the
// dialogs' controls set and Start pressed, the results saved through Save As and read back
// by the colour library and by Little CMS; the CxF/X-4 export and the support data from
// their menu items, their files read back.
#include <lcms2.h>
#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/settings.h>

#include "MvColor/Charts/MvColorCharts.h"
#include "MvColor/MvCxF/MvCxF.h"
#include "MvColor/Science/MvCIETrafo.h"
#include "MvColor/Science/MvColorDifference.h"
#include "MvColor/Science/MvColorTrafo.h"
#include "MvColor/Science/MvColors.h"
#include "MvColor/Science/MvSpectra.h"
#include "MvData/MvDataBase.h"
#include "MvDorvikTestSupport.h"
#include "MvImageFiles.h"
#include "MvLut16Reference.h"
#include "MvMath/MvMatrix.h"
#include "MvTestSupport.h"
#include "MvwxTestSupport.h"
#include "Mvio/MvFileSpec.h"

// The hands last: they bring Xlib, whose macros would break the headers above.
#include "MvDorvikHands.h"

namespace {

constexpr const char* kFogra39 = "/usr/share/color/icc/FOGRA39L.ti3";
constexpr const char* kFogra40 = "/usr/share/color/icc/FOGRA40L.ti3";
// The CIE test colour samples: reflectance spectra without device values (colord-data).
constexpr const char* kTestColourSamples = "/usr/share/colord/ref/CIE-TCS.sp";

// The CxF/X-4 export, opened from the File menu: the first spot-ink panel's fields and
// choices, and the K gradient's check box.
constexpr const char* kCxFExport = "Export CxF/X-4";
constexpr Spot kInkInventory{300, 106};
constexpr Spot kInkSubstrate{300, 180};
constexpr Spot kInkSubstrateType{300, 221};
constexpr Spot kInkProcess{300, 265};
constexpr Spot kInkFinish{300, 309};
constexpr Spot kKGradient{17, 409};

MvColorChart Chart(const std::string& path)
{
    MvFileSpec file;
    file.SetPath(path.c_str());
    return MvColorChart(file);
}

MvMatrix Spectra(const MvColorChart& chart)
{
    for (const MvMatrix& set : chart.GetDataSets())
        if (MvColors::IsSpectralColorType(set.GetColorType()) && set.GetRows() == 36)
            return set;
    return MvMatrix();
}

void ExpectNear(const MvMatrix& got, const MvMatrix& want, double tolerance, const char* what)
{
    SCOPED_TRACE(what);
    ASSERT_EQ(got.GetCols(), want.GetCols());
    ASSERT_EQ(got.GetRows(), want.GetRows());
    for (int p = 0; p < got.GetCols(); ++p)
        for (int k = 0; k < got.GetRows(); ++k)
            ASSERT_NEAR(got(k, p), want(k, p), tolerance) << "patch " << p << " channel " << k;
}

// A saved CGATS file as Little CMS reads it: its patch count and its Lab, the library's.
void ExpectLittleCmsReads(const std::string& path, const MvMatrix& lab)
{
    SCOPED_TRACE(path);
    std::unique_ptr<void, void (*)(cmsHANDLE)> it8(cmsIT8LoadFromFile(nullptr, path.c_str()), cmsIT8Free);
    ASSERT_NE(it8.get(), nullptr);
    EXPECT_EQ(cmsIT8GetPropertyDbl(it8.get(), "NUMBER_OF_SETS"), lab.GetCols());
    const char* fields[] = {"LAB_L", "LAB_A", "LAB_B"};
    for (int k = 0; k < 3; ++k) {
        const int column = cmsIT8FindDataFormat(it8.get(), fields[k]);
        ASSERT_GE(column, 0) << fields[k];
        for (int p = 0; p < lab.GetCols(); ++p)
            ASSERT_NEAR(cmsIT8GetDataRowColDbl(it8.get(), p, column), lab(k, p), 0.005) << fields[k] << " " << p;
    }
}

class MvDorvikOperator : public MvDorvikOperatorFixture {};

// Every tool button of the panel opens its dialog, drawn: its pixels are not one colour.
TEST_F(MvDorvikOperator, EveryToolButtonOpensItsDialogDrawn)
{
    MvBlackBoxProgram program(MV_DORVIK_PROGRAM, {kFogra39});
    ASSERT_NO_FATAL_FAILURE(Start(program));
    ASSERT_TRUE(program.WaitForLine("U * 5489 * 0 0 \"Open FOGRA39L.ti3\"", 20000));
    MvwxScreenUser screen;
    for (const ToolButton& tool : kToolButtons) {
        SCOPED_TRACE(tool.title);
        ASSERT_FALSE(OpenTool(tool).empty());
        const wxRect rect = ShownRect(tool.title);
        ASSERT_FALSE(rect.IsEmpty());
        const wxImage screenImage = MvwxCaptureScreen();
        const wxRect inside = rect.Intersect(wxRect(0, 0, screenImage.GetWidth(), screenImage.GetHeight()));
        const wxImage dialog = screenImage.GetSubImage(inside);
        EXPECT_FALSE(MvwxIsOneColour(dialog));
        if (HasFailure()) {
            std::string name = std::string("MvDorvik-tool-") + tool.title;
            for (char& ch : name)
                ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '-';
            MvwxSaveArtefact(dialog, name);
        }
        Hands::Keys("Escape");
        ASSERT_TRUE(screen.Gone(tool.title, 10000));
        Pause(300);
    }
    ASSERT_NO_FATAL_FAILURE(CloseAndExpectExit(program));
}

// Three files opened through the chooser; averaging of the first two sets picked by clicks,
// redundancies on the second alone, the CIE conversion of the spectra to D65, every set
// saved through Save As, the first exported as a chart page, the primaries' change on it;
// then a change left unsaved, and quitting asks first.
TEST_F(MvDorvikOperator, ToolsWorkOnTheSetsPickedInTheListAndTheSavesReadBack)
{
    MvTempDir dir;
    // The spectra of the stand-in's fixture without their Lab: what a spectral file of
    // reflectances alone holds.
    const MvMatrix spectra = Spectra(Chart(MV_SPECTRA_FIXTURE));
    ASSERT_EQ(spectra.GetCols(), 6);
    const std::string spectral = dir.File("Spectra.txt");
    {
        MvColorChart only;
        only.AddDataSet(spectra, 0);
        only.WriteFile(MvFileSpec(spectral.c_str()));
    }
    MvBlackBoxProgram program(MV_DORVIK_PROGRAM, {});
    ASSERT_NO_FATAL_FAILURE(Start(program));
    ASSERT_NO_FATAL_FAILURE(Open(program, kFogra39, 0));
    ASSERT_NO_FATAL_FAILURE(Open(program, kFogra40, 1));
    ASSERT_NO_FATAL_FAILURE(Open(program, spectral, 2));

    // Averaging of the first two sets: the arithmetic mean, redundancies kept.
    ASSERT_TRUE(SelectRows(program, 3, {0, 1}));
    ASSERT_FALSE(OpenTool(kAveraging).empty());
    Hands::Click(kAveraging.title, {22, 153}); // "Arithmetic mean"
    Hands::Click(kAveraging.title, {17, 254}); // "Remove redundant patches as well", on at first
    ASSERT_NO_FATAL_FAILURE(StartTool(program, kAveraging, kStart, 3));
    const std::string averaging = LastSent(program.LogLines(), 5533);
    EXPECT_NE(averaging.find("AveragingMode = 1\\r\\nAveragingRemoveRedundancies = false"), std::string::npos)
        << averaging;

    // Redundancies on the second set alone: the arithmetic mean, duplicates removed.
    ASSERT_TRUE(SelectRows(program, 4, {1}));
    ASSERT_FALSE(OpenTool(kRedundancies).empty());
    Hands::Click(kRedundancies.title, {18, 111}); // "Arithmetic mean"
    Hands::Click(kRedundancies.title, {17, 188}); // "Remove duplicates"
    ASSERT_NO_FATAL_FAILURE(StartTool(program, kRedundancies, kStart, 4));
    const std::string redundancies = LastSent(program.LogLines(), 5521);
    EXPECT_NE(redundancies.find("RedundancyMode = 1\\r\\nRedundancyRemove = true"), std::string::npos)
        << redundancies;

    // The spectra to D65: the illumination's choice opened and its next entry taken.
    ASSERT_TRUE(SelectRows(program, 4, {2}));
    ASSERT_FALSE(OpenTool(kCieConversion).empty());
    Hands::Click(kCieConversion.title, {153, 116});
    Pause(500);
    Hands::Keys("Down Return");
    ASSERT_TRUE(program.WaitForLine("A * 5594 * 1 0 \"Mode = 1\"", 10000));
    ASSERT_NO_FATAL_FAILURE(StartTool(program, kCieConversion, kStart, 5));

    for (int row = 0; row < 4; ++row)
        ASSERT_NO_FATAL_FAILURE(SaveAs(program, 4, row, dir.File("row" + std::to_string(row) + ".txt")));

    // The chart export of the first set: 3 mm patches without gaps inside 10 mm margins on
    // the A4 page, saved as a TIFF page through the chooser that Start opens.
    const std::string chartPage = dir.File("Chart.tif");
    ASSERT_TRUE(SelectRows(program, 4, {0}));
    ASSERT_FALSE(OpenTool(kExportChart).empty());
    const std::pair<Spot, const char*> lengths[] = {{{178, 226}, "3"}, {{503, 226}, "3"}, {{88, 435}, "10"},
        {{278, 417}, "10"}, {{454, 435}, "10"}, {{278, 454}, "10"}}; // patch width, height, the margins
    for (const auto& [at, value] : lengths) {
        Hands::Click(kExportChart.title, at);
        Hands::Keys("ctrl+a");
        Hands::Type(value);
        Hands::Keys("Tab");
    }
    Hands::Click(kExportChart.title, {178, 266}); // the gap's choice
    Pause(500);
    Hands::Keys("End Return"); // its last entry, "None"
    Pause(500);
    Hands::Click(kExportChart.title, kExportStart);
    ASSERT_TRUE(Hands::WaitForFocusAway(kExportChart.title));
    Hands::Keys("ctrl+a");
    Hands::Type(chartPage);
    Hands::Keys("Return");
    for (int waited = 0; waited < 30000 && LastSent(program.LogLines(), 5509).find(chartPage) == std::string::npos;
         waited += 100)
        Pause(100);
    const std::string exported = LastSent(program.LogLines(), 5509);
    for (const char* entry : {"PatchWidth = 3.0\\r\\nPatchHeight = 3.0\\r\\nChartWidth = 210.0\\r\\nChartHeight = 297.0",
             "LeftMargin = 10.0\\r\\nRightMargin = 10.0\\r\\nTopMargin = 10.0\\r\\nBottomMargin = 10.0",
             "Gap = 4\\r\\n"})
        EXPECT_NE(exported.find(entry), std::string::npos) << entry << " in " << exported;
    for (int waited = 0; waited < 30000 && !std::filesystem::exists(chartPage); waited += 100)
        Pause(100);
    Pause(1000); // the page written whole
    ASSERT_TRUE(Hands::Click(kExportChart.title, kExportClose));
    ASSERT_TRUE(MvwxScreenUser().Gone(kExportChart.title, 10000));
    Pause(300);

    // The primaries editor on the first set: cyan's solid typed in as another colour.
    ASSERT_TRUE(SelectRows(program, 4, {0}));
    ASSERT_FALSE(OpenTool(kEditPrimaries).empty());
    Hands::Click(kEditPrimaries.title, {393, 84}); // cyan's colour field
    Hands::Keys("ctrl+a");
    Hands::Type("50.00 -40.00 -50.00 Lab");
    Hands::Keys("Tab");
    ASSERT_NO_FATAL_FAILURE(StartTool(program, kEditPrimaries, kPrimariesStart, 6));
    ASSERT_NO_FATAL_FAILURE(SaveAs(program, 4, 0, dir.File("primaries.txt")));
    MvwxSaveArtefact(MvwxCaptureScreen(), "MvDorvik-operator-tools");

    // Redundancies once more on the saved second set leave a change unsaved: the close box
    // asks first, naming the set; the question's close box (No) keeps the program, Alt+Y
    // quits it.
    ASSERT_TRUE(SelectRows(program, 4, {1}));
    ASSERT_FALSE(OpenTool(kRedundancies).empty());
    ASSERT_NO_FATAL_FAILURE(StartTool(program, kRedundancies, kStart, 7));
    const std::string question
        = "U * 1022 0 $asker 0 \"The data set \\\"FOGRA40L.ti3\\\" is changed and not saved. Quit anyway and lose its "
          "changes?\"";
    ASSERT_TRUE(RequestClose(kMainTitle));
    ASSERT_TRUE(program.WaitForLine(question, 20000));
    ASSERT_FALSE(Hands::WaitForWindow("Question").empty()) << "no question box";
    MvwxSaveArtefact(MvwxCaptureScreen(), "MvDorvik-quit-question");
    ASSERT_TRUE(RequestClose("Question"));
    ASSERT_TRUE(program.WaitForLine("A * 1006 $asker 0 0 \"\"", 20000));
    EXPECT_FALSE(program.WaitForExit(1500, nullptr)) << "the program quit although the user said No";
    MvwxScreenUser screen;
    ASSERT_TRUE(screen.Gone("Question", 20000));
    ASSERT_FALSE(Hands::Window(kMainTitle).empty());
    ASSERT_TRUE(RequestClose(kMainTitle));
    ASSERT_FALSE(Hands::WaitForWindow("Question").empty()) << "not asked again";
    Pause(500); // the box takes the focus
    Hands::Keys("alt+y");
    int status = -1;
    ASSERT_TRUE(program.WaitForExit(60000, &status)) << "Yes did not quit";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(MvCompareExchange(program.LogLines(), {"A * 1006 * 1 0 \"\"", "U * 1101 $main 0 0 \"\""}), "");
    EXPECT_EQ(MvCompareExchange(program.LogLines(),
                  {"U * 5489 $main 0 0 \"Open FOGRA39L.ti3\"", "U * 5489 $main 1 0 \"Open FOGRA40L.ti3\"",
                      "U * 5489 $main 2 0 \"Open Spectra.txt\""}),
        "");
    for (const std::string& line : program.LogLines())
        EXPECT_EQ(line.find(" 1002 "), std::string::npos) << "no error box: " << line;

    // Averaging took the two picked sets only; redundancies changed the second alone.
    const MvColorChart first = Chart(kFogra39), second = Chart(kFogra40);
    // The mean colour: the mean of the patches' XYZ (CIE 15 from their Lab, the D50 white
    // of ISO 13655) as Lab.
    const MvMatrix labs[] = {first.GetDataSetByType(MvColorType::Lab), second.GetDataSetByType(MvColorType::Lab)};
    const double white[] = {96.42, 100.0, 82.49};
    const double epsilon = 216.0 / 24389, kappa = 24389.0 / 27;
    auto finv = [&](double f) { return f * f * f > epsilon ? f * f * f : (116 * f - 16) / kappa; };
    auto fwd = [&](double t) { return t > epsilon ? std::cbrt(t) : (kappa * t + 16) / 116; };
    MvMatrix mean(3, labs[0].GetCols(), MvColorType::Lab);
    for (int p = 0; p < mean.GetCols(); ++p) {
        double xyz[3] = {0, 0, 0};
        for (const MvMatrix& lab : labs) {
            const double fy = (lab(0, p) + 16) / 116, fx = fy + lab(1, p) / 500, fz = fy - lab(2, p) / 200;
            xyz[0] += white[0] * finv(fx) / 2;
            xyz[1] += white[1] * finv(fy) / 2;
            xyz[2] += white[2] * finv(fz) / 2;
        }
        const double fx = fwd(xyz[0] / white[0]), fy = fwd(xyz[1] / white[1]), fz = fwd(xyz[2] / white[2]);
        mean.GetValueRef(0, p) = 116 * fy - 16;
        mean.GetValueRef(1, p) = 500 * (fx - fy);
        mean.GetValueRef(2, p) = 200 * (fy - fz);
    }
    const MvMatrix averaged = Chart(dir.File("row3.txt")).GetDataSetByType(MvColorType::Lab);
    ExpectNear(averaged, mean, 0.005, "average");
    ExpectNear(Chart(dir.File("row0.txt")).GetDataSetByType(MvColorType::Lab),
        first.GetDataSetByType(MvColorType::Lab), 0.005, "the first set as opened");
    const MvMatrix reduced = Chart(dir.File("row1.txt")).GetDataSetByType(MvColorType::Lab);
    EXPECT_LT(reduced.GetCols(), 1617);
    EXPECT_GT(reduced.GetCols(), 0);

    // The spectra's Lab under D65, as the library's CIE transform computes it.
    MvCIETrafo trafo(spectra.GetColorType(), MvColorType::Lab);
    trafo.SetIlluminant(GetD65Spectrum(), 100);
    const MvMatrix converted = trafo.ConvertMatrix(MvColorType::Lab, spectra);
    ExpectNear(Chart(dir.File("row2.txt")).GetDataSetByType(MvColorType::Lab), converted, 0.005, "CIE conversion");

    // The chart page: A4 at 150 ppi, CMYK, each patch its device values.
    const MvMatrix cmyk = first.GetDataSetByType(MvColorType::CMYK);
    const MvDecodedImage page = MvReadTiff(chartPage);
    ASSERT_TRUE(page.ok) << page.error;
    EXPECT_EQ(page.cols, 1240);
    EXPECT_EQ(page.rows, 1754);
    ASSERT_EQ(page.channels, 4);
    for (int patch : {0, 62, 63, 1616}) {
        SCOPED_TRACE(patch);
        const double x = 10 + (patch % 63) * 3 + 1.5, y = 10 + (patch / 63) * 3 + 1.5;
        const uint8_t* got = page.Pixel(int(y * 150 / 25.4), int(x * 150 / 25.4));
        for (int k = 0; k < 4; ++k)
            EXPECT_NEAR(got[k], cmyk(k, patch) * 255 / 100, 0.51) << "channel " << k;
    }

    // The primaries' change reached the set: the cyan solid (C 100 alone) has the typed Lab.
    const MvMatrix edited = Chart(dir.File("primaries.txt")).GetDataSetByType(MvColorType::Lab);
    int cyan = -1;
    for (int p = 0; p < cmyk.GetCols() && cyan < 0; ++p)
        if (cmyk(0, p) == 100 && cmyk(1, p) == 0 && cmyk(2, p) == 0 && cmyk(3, p) == 0)
            cyan = p;
    ASSERT_GE(cyan, 0);
    ASSERT_GT(edited.GetCols(), cyan);
    EXPECT_NEAR(edited(0, cyan), 50, 0.005);
    EXPECT_NEAR(edited(1, cyan), -40, 0.005);
    EXPECT_NEAR(edited(2, cyan), -50, 0.005);

    // Little CMS reads the saved files alike.
    ExpectLittleCmsReads(dir.File("row0.txt"), first.GetDataSetByType(MvColorType::Lab));
    ExpectLittleCmsReads(dir.File("row1.txt"), reduced);
    ExpectLittleCmsReads(dir.File("row2.txt"), converted);
    ExpectLittleCmsReads(dir.File("row3.txt"), averaged);
    ExpectLittleCmsReads(dir.File("primaries.txt"), edited);
}

// FOGRA39's CMYK through ghostscript's version 4 ps_cmyk.icc, relative colorimetric, in the
// ICC transformation: the profile found by typing its name into the first step's box and
// picked from the list, the intent chosen, Start; the result, the set the list then shows
// chosen, saved through Save As. Its Lab, read back by the library and by Little CMS, is
// the profile's own table at each patch (evaluated from the file's bytes) within 0.1
// dE2000, and no L* is below 0.
TEST_F(MvDorvikOperator, IccTransformationThroughAVersion4ProfileGivesItsTable)
{
    const std::string profile = "/usr/share/color/icc/ghostscript/ps_cmyk.icc";
    const MvLut16Reference table(profile, "A2B0");
    ASSERT_TRUE(table.Ok()) << profile << " (libgs-common)";
    MvTempDir dir;
    const std::string saved = dir.File("ps_cmyk.txt");
    MvBlackBoxProgram program(MV_DORVIK_PROGRAM, {kFogra39});
    ASSERT_NO_FATAL_FAILURE(Start(program));
    ASSERT_TRUE(program.WaitForLine("U * 5489 * 0 0 \"Open FOGRA39L.ti3\"", 20000));
    ASSERT_FALSE(OpenTool(kIccTransformation).empty());
    Hands::Click(kIccTransformation.title, kIccStep0);
    Hands::Click(kIccTransformation.title, kIccProfile0);
    Hands::Type("ps_cmyk");
    Pause(2000); // the box lists what the text matches
    Hands::Click(kIccTransformation.title, kIccProfile0FirstEntry);
    Hands::Click(kIccTransformation.title, kIccIntent0);
    Pause(500);
    Hands::Keys("Home Down Return"); // "Relative Colorimetric"
    Pause(500);
    ASSERT_NO_FATAL_FAILURE(StartTool(program, kIccTransformation, kStart, 1));
    const std::string sent = LastSent(program.LogLines(), 5536);
    for (const std::string& entry : std::vector<std::string>{"Active0 = true", "Profile0 = " + profile, "RI0 = 1"})
        EXPECT_NE(sent.find(entry + "\\r\\n"), std::string::npos) << entry << " in " << sent;
    ASSERT_NO_FATAL_FAILURE(SaveChosen(program, 1, saved));
    ASSERT_NO_FATAL_FAILURE(CloseAndExpectExit(program));
    for (const std::string& line : program.LogLines())
        EXPECT_EQ(line.find(" 1002 "), std::string::npos) << "no error box: " << line;

    const MvMatrix cmyk = Chart(kFogra39).GetDataSetByType(MvColorType::CMYK);
    const MvMatrix lab = Chart(saved).GetDataSetByType(MvColorType::Lab);
    ASSERT_EQ(lab.GetCols(), cmyk.GetCols());
    const MvColorDifference dE00(MvColorDiffMethod::DeltaE2000);
    double worst = 0.0, darkest = 100.0;
    for (int p = 0; p < lab.GetCols(); ++p) {
        const std::array<double, 3> want
            = MvReferenceLab(table.ToXYZ({cmyk(0, p), cmyk(1, p), cmyk(2, p), cmyk(3, p)}));
        const MvVector got(3, MvColorType::Lab, lab(0, p), lab(1, p), lab(2, p));
        worst = std::max(worst, dE00.DeltaE(got, MvVector(3, MvColorType::Lab, want[0], want[1], want[2])));
        darkest = std::min(darkest, lab(0, p));
    }
    EXPECT_LT(worst, 0.1);
    EXPECT_GE(darkest, 0.0);
    ExpectLittleCmsReads(saved, lab);
}

// FOGRA39 opened through the chooser and exported as CxF/X-4 from the File menu, two
// spot-ink panels filled by typing and choosing, the K gradient ticked; the note on the
// left-out overprints answered; then Save Support Data from the Help menu. The files read
// back: the inks with their descriptions, every measurement with its set's Lab and tint,
// the support file with the versions, the export's settings and the session's messages.
TEST_F(MvDorvikOperator, CxFExportAndSupportDataFromTheirMenusWriteWhatTheUserChose)
{
    MvTempDir dir;
    const std::string cxfFile = dir.File("Inks.cxf");
    const std::string supportFile = dir.File("support.txt");
    MvBlackBoxProgram program(MV_DORVIK_PROGRAM, {});
    ASSERT_NO_FATAL_FAILURE(Start(program));
    ASSERT_NO_FATAL_FAILURE(Open(program, kFogra39, 0)); // the set opened is the one chosen

    // File > Export CxF/X-4..., the item above Quit (Clear History between them is off
    // while nothing can be cleared).
    ASSERT_NO_FATAL_FAILURE(Menu(kFileMenu, "Up Up Return"));
    ASSERT_FALSE(Hands::WaitForWindow(kCxFExport, 10000).empty()) << "no CxF/X-4 export";
    Pause(500);
    // The first panel, cyan's, by the mouse: the fields typed, each choice opened and an
    // entry taken; the name stays the library's.
    Hands::Click(kCxFExport, kInkInventory);
    Hands::Keys("ctrl+a");
    Hands::Type("C-17");
    Hands::Click(kCxFExport, kInkSubstrate);
    Hands::Keys("ctrl+a");
    Hands::Type("Gloss 115");
    const std::pair<Spot, const char*> choices[] = {{kInkSubstrateType, "Home Return"}, // "Coated Paper"
        {kInkProcess, "Home Down Down Down Down Down Return"}, // "OffsetLithography"
        {kInkFinish, "Home Down Down Down Return"}}; // "Gloss Varnished"
    for (const auto& [at, keys] : choices) {
        Hands::Click(kCxFExport, at);
        Pause(500);
        Hands::Keys(keys);
        Pause(500);
    }
    // The second panel, magenta's, by the keyboard: Tab leads on from the last choice, the
    // arrows step a closed choice.
    Hands::Keys("Tab");
    Hands::Type("M-22");
    Hands::Keys("Tab Tab");
    Hands::Type("Matt 90");
    Hands::Keys("Tab Home Down"); // "Uncoated Paper"
    Hands::Keys("Tab Home Down Down"); // "Flexography"
    Hands::Keys("Tab Home Down Down Down Down"); // "Matt Varnished"
    Hands::Click(kCxFExport, kKGradient);
    ASSERT_TRUE(Hands::Click(kCxFExport, kStart));
    ASSERT_NO_FATAL_FAILURE(AnswerChooser(kCxFExport, cxfFile));
    for (int waited = 0;
         waited < 20000 && LastSent(program.LogLines(), 5516).find(cxfFile) == std::string::npos;
         waited += 100)
        Pause(100);
    const std::string exported = LastSent(program.LogLines(), 5516);
    for (const char* entry : {"RemoveRedundantPatches = false", "IncludeKGradient = true"})
        EXPECT_NE(exported.find(entry), std::string::npos) << entry << " in " << exported;
    ASSERT_TRUE(WaitForFile(cxfFile));

    // The note on the patches left out: those that print several inks, black over solid
    // process black with one other ink excepted (the K gradient is in).
    const MvColorChart first = Chart(kFogra39);
    const MvMatrix cmyk = first.GetDataSetByType(MvColorType::CMYK);
    int overprints = 0;
    for (int p = 0; p < cmyk.GetCols(); ++p) {
        int colours = 0;
        for (int k = 0; k < 3; ++k)
            colours += cmyk(k, p) > 0;
        overprints += colours > 1 || (colours == 1 && cmyk(3, p) > 0 && cmyk(3, p) < 100);
    }
    ASSERT_GT(overprints, 0);
    const std::string note = std::to_string(overprints) + " patches characterise no single ink";
    for (int waited = 0; waited < 20000 && Received(program.LogLines(), 1000, note).empty(); waited += 100)
        Pause(100);
    EXPECT_FALSE(Received(program.LogLines(), 1000, note).empty()) << note;
    ASSERT_FALSE(Hands::WaitForWindow("Info!").empty()) << "no note on the left-out patches";
    ASSERT_TRUE(Hands::WaitForFocusAway());
    MvwxSaveArtefact(MvwxCaptureScreen(), "MvDorvik-operator-cxf-note");
    Hands::Keys("Return");
    MvwxScreenUser screen;
    ASSERT_TRUE(screen.Gone("Info!", 10000)) << "the note stayed";
    ASSERT_TRUE(screen.Gone(kCxFExport, 10000));
    Hands::WaitForMain();

    // Help > Save Support Data..., the menu's last item.
    ASSERT_NO_FATAL_FAILURE(Menu(kHelpMenu, "Up Return"));
    ASSERT_NO_FATAL_FAILURE(AnswerChooser(kMainTitle, supportFile));
    ASSERT_TRUE(program.WaitForLine("A * 34 0 0 0 \"" + supportFile + "\"", 20000));
    ASSERT_TRUE(WaitForFile(supportFile));
    ASSERT_NO_FATAL_FAILURE(CloseAndExpectExit(program));
    for (const std::string& line : program.LogLines())
        EXPECT_EQ(line.find(" 1002 "), std::string::npos) << "no error box: " << line;

    // The CxF/X-4 file as the library's reader takes it.
    const std::string document = MvReadWholeFile(cxfFile);
    for (const char* part : {"xmlns:cc=\"http://colorexchangeformat.com/CxF3-core\"",
             "xmlns:sic=\"http://colorexchangeformat.com/CxF3-SpotInkCharacterisation\"",
             "<cc:Illuminant>D50</cc:Illuminant>", "<cc:Observer>2_Degree</cc:Observer>"})
        EXPECT_NE(document.find(part), std::string::npos) << part;
    MvCxFReader reader;
    ASSERT_EQ(reader.ReadFile(MvFileSpec(cxfFile.c_str()), nullptr), MvCxFError::None);
    const MvArray<MvString> specs = reader.GetSpecificationNames();
    ASSERT_EQ(specs.GetSize(), 1);
    MvDataBase spec;
    spec.Parse(specs[0]);
    EXPECT_EQ(std::string(spec.GetString("Name", MvString()).c_str()), "M0") << specs[0].c_str();
    const char* const processInks[] = {"Cyan", "Magenta", "Yellow", "Black"};
    for (const char* ink : processInks)
        EXPECT_GE(reader.GetSpotInks().keys.Find(ink), 0) << ink;
    reader.SelectDataSet(0, nullptr);
    ASSERT_EQ(reader.GetColorData().GetSize(), 2);
    const MvColorChartInfo& inks = reader.GetChartInfo();
    // What each panel described; the panels left alone keep the chart's substrate.
    struct Described {
        const char* ink;
        const char* inventory;
        const char* substrate;
        const char* substrateType;
        const char* process;
        const char* finish;
    };
    const Described described[] = {
        {"Cyan", "C-17", "Gloss 115", "Coated Paper", "OffsetLithography", "Gloss Varnished"},
        {"Magenta", "M-22", "Matt 90", "Uncoated Paper", "Flexography", "Matt Varnished"},
        {"Yellow", "", "Generic", "Other", "Other", "None"},
    };
    const int channels = reader.GetColorData()[1].GetRows();
    for (const Described& d : described) {
        SCOPED_TRACE(d.ink);
        int channel = -1;
        for (int j = 0; j < channels; ++j)
            if (inks.GetIndexedKeyword(MvChartKey::SpotId, j) == d.ink)
                channel = j;
        ASSERT_GE(channel, 0);
        const std::pair<int, const char*> keys[]
            = {{MvChartKey::SpotInkInventoryId, d.inventory}, {MvChartKey::SpotInkSubstrateName, d.substrate},
                {MvChartKey::SpotInkSubstrateType, d.substrateType},
                {MvChartKey::SpotInkPrintProcess, d.process}, {MvChartKey::SpotInkSurfaceFinish, d.finish}};
        for (const auto& [key, value] : keys)
            EXPECT_EQ(std::string(inks.GetIndexedKeyword(key, channel).c_str()), value) << "keyword " << key;
    }
    // Each measurement: the Lab of its patch in the set, and its ink's tint the patch's
    // device value of that ink.
    // The patches are the set's, each once, under the set's sample ids.
    const MvMatrix inkLab = ColorConvert(MvColorType::Lab, reader.GetColorData()[0]);
    const MvMatrix fograLab = first.GetDataSetByType(MvColorType::Lab);
    ASSERT_EQ(inkLab.GetCols(), cmyk.GetCols() - overprints);
    int tinted = 0;
    for (int p = 0; p < inkLab.GetCols(); ++p) {
        SCOPED_TRACE(p);
        const int s = first.GetInfo().FindPatchByField(
            MvPatchField::SampleId, inks.GetPatchField(p, MvPatchField::SampleId));
        ASSERT_GE(s, 0);
        for (int k = 0; k < 3; ++k)
            ASSERT_NEAR(inkLab(k, p), fograLab(k, s), 0.001);
        const MvString ink = inks.GetPatchField(p, MvPatchField::SpotInkName);
        for (int k = 0; k < 4; ++k)
            if (ink == processInks[k]) {
                ASSERT_NEAR(std::stod(inks.GetPatchField(p, MvPatchField::SpotInkTintLevel).c_str()),
                    cmyk(k, s), 0.001)
                    << ink.c_str();
                ++tinted;
            }
    }
    EXPECT_GT(tinted, 0);

    // The support file: the versions, the settings the export stored, the session's
    // messages with the file opened and the export.
    const std::string support = MvReadWholeFile(supportFile);
    EXPECT_EQ(support.rfind("[Versions]\nProgram: Quillon 8.1.2 (Quillon8)\n", 0), 0u) << support.substr(0, 100);
    const size_t settings = support.find("\n[Settings]\n"), messages = support.find("\n[Messages]\n");
    ASSERT_NE(settings, std::string::npos);
    ASSERT_NE(messages, std::string::npos);
    EXPECT_LT(settings, messages);
    const std::string settingsPart = support.substr(settings, messages - settings);
    EXPECT_NE(settingsPart.find("IncludeKGradient = true"), std::string::npos) << settingsPart;
    std::istringstream messageLines(support.substr(messages));
    bool opened = false, asked = false, noted = false;
    for (std::string line; std::getline(messageLines, line);) {
        opened = opened
            || (line.rfind("A 1 6 ", 0) == 0
                && line.find("\"" + std::string(kFogra39) + "\"") != std::string::npos);
        asked = asked || (line.rfind("A 1 5516 ", 0) == 0 && line.find("Inks.cxf") != std::string::npos);
        noted = noted || (line.rfind("U ", 0) == 0 && line.find(note) != std::string::npos);
    }
    EXPECT_TRUE(opened) << "the file opened";
    EXPECT_TRUE(asked) << "the export";
    EXPECT_TRUE(noted) << "the note";
}

// The largest difference of two matrices' values.
double LargestDifference(const MvMatrix& a, const MvMatrix& b)
{
    double largest = 0;
    for (int p = 0; p < a.GetCols() && p < b.GetCols(); ++p)
        for (int k = 0; k < a.GetRows() && k < b.GetRows(); ++k)
            largest = std::max(largest, std::abs(a(k, p) - b(k, p)));
    return largest;
}

// Which rows of the data list the screen shows highlighted: a pixel of each row's
// second column, blue where the toolkit's selection colour is.
std::vector<bool> HighlightedRows(int rows)
{
    wxPoint window;
    std::istringstream geometry(MvCommandOutput("xdotool getwindowgeometry --shell " + Hands::Window(kMainTitle)));
    for (std::string line; std::getline(geometry, line);) {
        if (line.rfind("X=", 0) == 0)
            window.x = std::stoi(line.substr(2));
        if (line.rfind("Y=", 0) == 0)
            window.y = std::stoi(line.substr(2));
    }
    const wxImage screen = MvwxCaptureScreen();
    std::vector<bool> shown;
    for (int row = 0; row < rows; ++row) {
        const int y = window.y + kFirstRowY + row * kRowStep;
        int blue = 0, samples = 0;
        for (int x = window.x + kListX - 80; x < window.x + kListX + 200; x += 4, ++samples)
            blue += screen.GetBlue(x, y) > screen.GetRed(x, y) + 60;
        shown.push_back(2 * blue > samples);
    }
    return shown;
}

// Two sets opened and averaged; the result is chosen. A plain click on another row then
// chooses that row alone, Ctrl+click adds; what the list highlights is the set that the
// CxF/X-4 export proposes and that Save As writes. The average's Lab is the Lab of its XYZ
// and its header names what it is.
TEST_F(MvDorvikOperator, TheSetTheListHighlightsIsTheOneSavedAndTheAverageAgreesWithItself)
{
    MvTempDir dir;
    MvBlackBoxProgram program(MV_DORVIK_PROGRAM, {});
    ASSERT_NO_FATAL_FAILURE(Start(program));
    ASSERT_NO_FATAL_FAILURE(Open(program, kFogra39, 0));
    ASSERT_NO_FATAL_FAILURE(Open(program, kFogra40, 1));
    ASSERT_TRUE(SelectRows(program, 2, {0, 1}));
    ASSERT_FALSE(OpenTool(kAveraging).empty());
    Hands::Click(kAveraging.title, {22, 153}); // "Arithmetic mean"
    Hands::Click(kAveraging.title, {17, 254}); // "Remove redundant patches as well", on at first
    ASSERT_NO_FATAL_FAILURE(StartTool(program, kAveraging, kStart, 2));

    // One plain click on FOGRA40L's row: it alone is highlighted.
    Hands::Click(kMainTitle, {kListX, kFirstRowY + kRowStep});
    Pause(700);
    EXPECT_EQ(ReportedSelection(program.LogLines(), 3), (std::vector<bool>{false, true, false}));
    EXPECT_EQ(HighlightedRows(3), (std::vector<bool>{false, true, false}));
    MvwxSaveArtefact(MvwxCaptureScreen(), "MvDorvik-operator-plain-click");
    // Ctrl+click adds the average; the first highlighted stays the chosen one.
    Hands::Click(kMainTitle, {kListX, kFirstRowY + 2 * kRowStep}, "ctrl");
    Pause(700);
    EXPECT_EQ(ReportedSelection(program.LogLines(), 3), (std::vector<bool>{false, true, true}));
    EXPECT_EQ(HighlightedRows(3), (std::vector<bool>{false, true, true}));

    // The CxF/X-4 export proposes the chosen set's name.
    ASSERT_NO_FATAL_FAILURE(Menu(kFileMenu, "Up Up Return"));
    ASSERT_FALSE(Hands::WaitForWindow(kCxFExport, 10000).empty()) << "no CxF/X-4 export";
    const std::string proposal = Received(program.LogLines(), 5605, "");
    EXPECT_NE(proposal.find("FOGRA40L"), std::string::npos) << proposal;
    EXPECT_EQ(proposal.find("Average"), std::string::npos) << proposal;
    Hands::Keys("Escape");
    ASSERT_TRUE(MvwxScreenUser().Gone(kCxFExport, 10000));
    Hands::WaitForMain();

    // Save As with both highlighted writes the first, FOGRA40L.
    const std::string chosen = dir.File("chosen.txt");
    Hands::Keys("ctrl+s");
    ASSERT_NO_FATAL_FAILURE(AnswerChooser(kMainTitle, chosen));
    ASSERT_TRUE(WaitForFile(chosen));
    const MvColorChart fogra40 = Chart(kFogra40);
    EXPECT_LT(LargestDifference(Chart(chosen).GetDataSetByType(MvColorType::Lab),
                  fogra40.GetDataSetByType(MvColorType::Lab)),
        0.005);
    ASSERT_NO_FATAL_FAILURE(SaveAs(program, 3, 2, dir.File("average.txt")));
    ASSERT_NO_FATAL_FAILURE(CloseAndExpectExit(program));

    // The average: its Lab the CIELAB of its XYZ (CIE 15, the D50 white of ISO 13655), its
    // XYZ the mean of the two sets' XYZ; the header names the average, not FOGRA39L, and
    // keeps no printing condition of one set alone.
    const MvColorChart average = Chart(dir.File("average.txt"));
    const MvMatrix xyz = average.GetDataSetByType(MvColorType::XYZ);
    const MvMatrix lab = average.GetDataSetByType(MvColorType::Lab);
    ASSERT_EQ(xyz.GetCols(), 1617);
    ASSERT_EQ(lab.GetCols(), 1617);
    const double white[] = {96.42, 100.0, 82.49};
    auto f = [](double t) { return t > 216.0 / 24389 ? std::cbrt(t) : (24389.0 / 27 * t + 16) / 116; };
    auto labOf = [&](double x, double y, double z, int k) {
        const double fx = f(x / white[0]), fy = f(y / white[1]), fz = f(z / white[2]);
        return k == 0 ? 116 * fy - 16 : k == 1 ? 500 * (fx - fy) : 200 * (fy - fz);
    };
    // The file gives both to three decimals: the bound is half a unit of the Lab's last
    // digit and what half a unit of each XYZ's moves the Lab (much in the darks).
    constexpr double kHalfDigit = 0.0005;
    for (int p = 0; p < xyz.GetCols(); ++p)
        for (int k = 0; k < 3; ++k) {
            const double want = labOf(xyz(0, p), xyz(1, p), xyz(2, p), k);
            double bound = kHalfDigit + 1e-9;
            bound += std::abs(labOf(xyz(0, p) + kHalfDigit, xyz(1, p), xyz(2, p), k) - want);
            bound += std::abs(labOf(xyz(0, p), xyz(1, p) + kHalfDigit, xyz(2, p), k) - want);
            bound += std::abs(labOf(xyz(0, p), xyz(1, p), xyz(2, p) + kHalfDigit, k) - want);
            ASSERT_NEAR(lab(k, p), want, bound) << "patch " << p << " channel " << k;
        }
    MvMatrix mean = Chart(kFogra39).GetDataSetByType(MvColorType::XYZ);
    mean += fogra40.GetDataSetByType(MvColorType::XYZ);
    mean *= 0.5;
    EXPECT_LT(LargestDifference(xyz, mean), 0.02);
    const MvColorChartInfo& header = average.GetInfo();
    EXPECT_EQ(std::string(header.GetValue("DESCRIPTOR").c_str()),
        "Average (arithmetic mean) of FOGRA39L.ti3 and FOGRA40L.ti3");
    EXPECT_FALSE(header.HasValue("PRINT_CONDITIONS")) << header.GetValue("PRINT_CONDITIONS").c_str();
    ExpectLittleCmsReads(dir.File("average.txt"), lab);
}

// The CIE test colour samples converted to D65: Save As writes the D65 Lab with its
// illuminant and observer, and bands and scale that the file holds, as CGATS and as CxF3;
// File > Export Lab writes the same Lab, not D50's computed again from the spectra.
TEST_F(MvDorvikOperator, ConvertedLabIsSavedAndExportedWithItsIlluminant)
{
    const std::string samples = kTestColourSamples;
    if (!std::filesystem::exists(samples))
        GTEST_SKIP() << samples << " is needed (colord-data)";
    MvTempDir dir;
    MvBlackBoxProgram program(MV_DORVIK_PROGRAM, {});
    ASSERT_NO_FATAL_FAILURE(Start(program));
    ASSERT_NO_FATAL_FAILURE(Open(program, samples, 0));
    ASSERT_FALSE(OpenTool(kCieConversion).empty());
    Hands::Click(kCieConversion.title, {153, 116}); // the illumination's choice
    Pause(500);
    Hands::Keys("Down Return"); // D65
    ASSERT_TRUE(program.WaitForLine("A * 5594 * 1 0 \"Mode = 1\"", 10000));
    ASSERT_NO_FATAL_FAILURE(StartTool(program, kCieConversion, kStart, 1));
    // The one set is chosen: Save As by its shortcut.
    const std::string saved = dir.File("converted.txt");
    Hands::Keys("ctrl+s");
    ASSERT_NO_FATAL_FAILURE(AnswerChooser(kMainTitle, saved));
    ASSERT_TRUE(WaitForFile(saved));

    // File > Export Lab, the sixth item from the bottom: Quit, Export CxF/X-4 and the three
    // other exports below it (Clear History is off).
    const std::string exported = dir.File("exported.txt");
    ASSERT_NO_FATAL_FAILURE(Menu(kFileMenu, "Up Up Up Up Up Up Return"));
    ASSERT_NO_FATAL_FAILURE(AnswerChooser(kMainTitle, exported));
    ASSERT_TRUE(WaitForFile(exported));
    EXPECT_EQ(LastSent(program.LogLines(), 5512).rfind("A 1 5512 ", 0), 0u) << LastSent(program.LogLines(), 5512);

    // Save As once more, CxF3 chosen in the chooser's file types (below CGATS text), Save.
    const std::string cxf = dir.File("converted.cxf");
    Hands::Keys("ctrl+s");
    ASSERT_TRUE(Hands::WaitForFocusAway()) << "no chooser";
    Hands::Keys("ctrl+a");
    Hands::Type(cxf);
    Hands::ClickActive({-101, -70}); // the file types
    Pause(500);
    Hands::Keys("Down Return");
    Pause(500);
    Hands::ClickActive({-50, -24}); // Save
    ASSERT_TRUE(WaitForFile(cxf));
    ASSERT_NO_FATAL_FAILURE(CloseAndExpectExit(program));

    // The Lab under D65 as the library's CIE transform computes it from the spectra.
    const MvColorChart source = Chart(samples);
    const MvMatrix spectra = source.GetDataSetByType(MvColorType::Reflectance);
    ASSERT_EQ(spectra.GetCols(), 15);
    MvCIETrafo trafo(spectra.GetColorType(), MvColorType::Lab);
    trafo.SetIlluminant(GetD65Spectrum(), 100);
    const MvMatrix d65 = trafo.ConvertMatrix(MvColorType::Lab, spectra);
    for (const std::string& path : {saved, exported}) {
        SCOPED_TRACE(path);
        const MvColorChart chart = Chart(path);
        ExpectNear(chart.GetDataSetByType(MvColorType::Lab), d65, 0.005, "Lab");
        EXPECT_EQ(std::string(chart.GetInfo().GetKeyword(MvChartKey::WeightingFunction).c_str()),
            "ILLUMINANT, D65; OBSERVER, 2 degree");
        ExpectLittleCmsReads(path, d65);
        std::unique_ptr<void, void (*)(cmsHANDLE)> it8(cmsIT8LoadFromFile(nullptr, path.c_str()), cmsIT8Free);
        ASSERT_NE(it8.get(), nullptr);
        const char* weighting = cmsIT8GetProperty(it8.get(), "WEIGHTING_FUNCTION");
        EXPECT_NE(weighting ? std::string(weighting).find("D65") : std::string::npos, std::string::npos);
    }
    // The CxF3 file: the D65 Lab under a ColorSpecification that names D65 and the 2°
    // observer, and read back with them.
    {
        SCOPED_TRACE(cxf);
        const std::string document = MvReadWholeFile(cxf);
        for (const char* part : {"<cc:Illuminant>D65</cc:Illuminant>", "<cc:Observer>2_Degree</cc:Observer>"})
            EXPECT_NE(document.find(part), std::string::npos) << part;
        EXPECT_EQ(document.find("<cc:Illuminant>D50</cc:Illuminant>"), std::string::npos);
        const MvColorChart chart = Chart(cxf);
        ExpectNear(chart.GetDataSetByType(MvColorType::Lab), d65, 0.005, "Lab");
        EXPECT_EQ(std::string(chart.GetInfo().GetKeyword(MvChartKey::WeightingFunction).c_str()),
            "ILLUMINANT, D65; OBSERVER, 2 degree");
    }
    // The saved file's spectral keywords describe its spectral fields, in either spelling
    // (the bands off the 10 nm grid keep the source's).
    std::unique_ptr<void, void (*)(cmsHANDLE)> it8(cmsIT8LoadFromFile(nullptr, saved.c_str()), cmsIT8Free);
    ASSERT_NE(it8.get(), nullptr);
    char** names = nullptr;
    const int fields = cmsIT8EnumDataFormat(it8.get(), &names);
    int bands = 0, first = 10000, last = 0;
    for (int k = 0; k < fields; ++k) {
        const std::string name = names[k];
        size_t digits = 0;
        if (name.rfind("SPEC_", 0) == 0)
            digits = 5;
        else if (name.rfind("SPECTRAL_NM_", 0) == 0)
            digits = 12;
        else
            continue;
        ++bands;
        first = std::min(first, std::stoi(name.substr(digits)));
        last = std::max(last, std::stoi(name.substr(digits)));
    }
    ASSERT_GT(bands, 0);
    if (cmsIT8GetProperty(it8.get(), "SPECTRAL_BANDS")) {
        EXPECT_EQ(cmsIT8GetPropertyDbl(it8.get(), "SPECTRAL_BANDS"), bands);
        EXPECT_EQ(cmsIT8GetPropertyDbl(it8.get(), "SPECTRAL_START_NM"), first);
        EXPECT_EQ(cmsIT8GetPropertyDbl(it8.get(), "SPECTRAL_END_NM"), last);
    }
}

} // namespace

namespace {

// The part of the screen that the shown window of that title covers.
wxImage WindowImage(const std::string& title)
{
    const wxRect rect = ShownRect(title);
    const wxImage screen = MvwxCaptureScreen();
    const wxRect inside = rect.Intersect(wxRect(0, 0, screen.GetWidth(), screen.GetHeight()));
    return inside.IsEmpty() ? wxImage() : screen.GetSubImage(inside);
}

// What the tone value plot shows: inside its black frame (the first and the last row of
// the dialog with a long black run, that run's columns), pixels of strong cyan, magenta
// and yellow (a channel's curve or dot) and of the red message text, and how far below the
// frame's top the highest strong ink pixel lies.
struct TonePlot {
    int cyan = 0, magenta = 0, yellow = 0, red = 0;
    int frameTop = -1, inkTop = -1;
};

TonePlot ReadTonePlot(const wxImage& image)
{
    TonePlot plot;
    auto dark = [&](int x, int y) { return image.GetRed(x, y) < 60 && image.GetGreen(x, y) < 60 && image.GetBlue(x, y) < 60; };
    int left = 0, right = -1, bottom = -1;
    for (int y = 0; y < image.GetHeight(); ++y) {
        for (int x = 0, run = 0; x < image.GetWidth(); ++x) {
            run = dark(x, y) ? run + 1 : 0;
            if (run > 300) {
                if (plot.frameTop < 0) {
                    plot.frameTop = y;
                    left = x - run + 1;
                }
                right = std::max(right, x);
                bottom = y;
            }
        }
    }
    for (int y = std::max(plot.frameTop, 0); y <= bottom; ++y)
        for (int x = left; x <= right; ++x) {
            const int r = image.GetRed(x, y), g = image.GetGreen(x, y), b = image.GetBlue(x, y);
            // A strong colour: its channels spread by more than 150 (grey laid over an ink
            // colour spreads them less).
            if (std::max({r, g, b}) - std::min({r, g, b}) <= 150)
                continue;
            const bool cyan = b > r + 150 && g > r + 60, magenta = r > g + 150 && b > g + 60;
            const bool yellow = r > b + 150 && g > b + 150, red = r > 200 && g < 60 && b < 60;
            plot.cyan += cyan;
            plot.magenta += magenta;
            plot.yellow += yellow;
            plot.red += red;
            if ((cyan || magenta || yellow) && plot.inkTop < 0)
                plot.inkTop = y;
        }
    return plot;
}

} // namespace

// FOGRA39L and the CIE test colour samples (spectra without device values) opened, FOGRA39L
// then chosen by a click: the Tone Value dialog plots FOGRA39L's curves in their inks'
// colours, below the top of an axis that holds their 13 to 17 % increases, without a
// message; chosen by a click the samples get the message. With the length unit switched to
// inch in Preferences the chart export lays the A4 page and 5 mm patches out in inches: the
// TIFF page is A4 at 150 ppi.
TEST_F(MvDorvikOperator, ToneValuePlotsTheChosenSetsCurvesAndChartExportKeepsItsSizesInInch)
{
    const std::string samples = kTestColourSamples;
    if (!std::filesystem::exists(samples))
        GTEST_SKIP() << samples << " is needed (colord-data)";
    MvTempDir dir;
    MvBlackBoxProgram program(MV_DORVIK_PROGRAM, {});
    ASSERT_NO_FATAL_FAILURE(Start(program));
    ASSERT_NO_FATAL_FAILURE(Open(program, kFogra39, 0));
    ASSERT_NO_FATAL_FAILURE(Open(program, samples, 1));
    MvwxScreenUser screen;
    const ToolButton& toneValue = kToolButtons[10];
    ASSERT_STREQ(toneValue.title, "Tone Value");

    struct Step {
        int row;
        bool curves;
    };
    for (const Step& step : {Step{0, true}, Step{1, false}}) {
        SCOPED_TRACE(step.row);
        ASSERT_TRUE(SelectRows(program, 2, {step.row}));
        const size_t before = program.LogLines().size();
        ASSERT_FALSE(OpenTool(toneValue).empty());
        // The answer to the dialog's curve request, then the pane drawn.
        bool answered = false;
        for (int waited = 0; waited < 10000 && !answered; waited += 100) {
            const std::vector<std::string> log = program.LogLines();
            for (size_t i = before; i < log.size() && !answered; ++i)
                answered = log[i].rfind("U ", 0) == 0 && log[i].find(" 5575 ") == log[i].find(' ', 2);
            if (!answered)
                Pause(100);
        }
        ASSERT_TRUE(answered);
        Pause(1000);
        const wxImage dialog = WindowImage(toneValue.title);
        ASSERT_TRUE(dialog.IsOk());
        MvwxSaveArtefact(dialog, step.curves ? "MvDorvik-operator-tone-value" : "MvDorvik-operator-tone-value-none");
        const TonePlot plot = ReadTonePlot(dialog);
        if (step.curves) {
            for (const auto& [ink, count] : {std::pair{"cyan", plot.cyan}, {"magenta", plot.magenta}, {"yellow", plot.yellow}})
                EXPECT_GT(count, 150) << ink << " curve in its colour";
            ASSERT_GE(plot.frameTop, 0) << "no plot frame";
            EXPECT_GT(plot.inkTop, plot.frameTop + 8) << "the curves reach the top of the axis";
            EXPECT_LT(plot.red, 20) << "a message over FOGRA39L's curves";
        } else {
            EXPECT_EQ(plot.cyan + plot.magenta + plot.yellow, 0);
            EXPECT_GT(plot.red, 100) << "no message for a set without device values";
        }
        Hands::Keys("Escape");
        ASSERT_TRUE(screen.Gone(toneValue.title, 10000));
        Hands::WaitForMain();
    }

    // Preferences by the tool panel's link: the length unit's choice, its next entry (Inch), OK.
    ASSERT_TRUE(Hands::Click(kMainTitle, {490, 633}));
    ASSERT_FALSE(Hands::WaitForWindow("Preferences", 10000).empty());
    Pause(800);
    Hands::Click("Preferences", {245, 327});
    Pause(500);
    Hands::Keys("Down Return");
    Pause(500);
    Hands::Click("Preferences", {627, 429}); // OK
    ASSERT_TRUE(program.WaitForLine("A * 1013 * 1 0 \"GeneralSettings/LengthUnitStr = Inch\"", 10000));
    ASSERT_TRUE(screen.Gone("Preferences", 10000));
    Hands::WaitForMain();

    // FOGRA39L's export: Start as the dialog opened, a TIFF page through the chooser.
    ASSERT_TRUE(SelectRows(program, 2, {0}));
    ASSERT_FALSE(OpenTool(kExportChart).empty());
    MvwxSaveArtefact(WindowImage(kExportChart.title), "MvDorvik-operator-export-chart-inch");
    const std::string chartPage = dir.File("Inch.tif");
    Hands::Click(kExportChart.title, kExportStart);
    ASSERT_NO_FATAL_FAILURE(AnswerChooser(kExportChart.title, chartPage));
    std::string exported;
    for (int waited = 0; waited < 30000 && exported.find(chartPage) == std::string::npos; waited += 100) {
        exported = LastSent(program.LogLines(), 5509);
        if (exported.find(chartPage) == std::string::npos)
            Pause(100);
    }
    ASSERT_NE(exported.find(chartPage), std::string::npos) << exported;
    // 210 mm and 297 mm, 5 mm (25.4 mm to the inch) to three decimals.
    for (const char* entry : {"Unit = Inch", "PatchWidth = 0.197\\r\\nPatchHeight = 0.197\\r\\n",
             "ChartWidth = 8.268\\r\\nChartHeight = 11.693\\r\\n"})
        ASSERT_NE(exported.find(entry), std::string::npos) << entry << " in " << exported;
    ASSERT_TRUE(WaitForFile(chartPage));
    Pause(1000); // the page written whole
    ASSERT_TRUE(Hands::Click(kExportChart.title, kExportClose));
    ASSERT_TRUE(screen.Gone(kExportChart.title, 10000));
    ASSERT_NO_FATAL_FAILURE(CloseAndExpectExit(program));
    for (const std::string& line : program.LogLines())
        EXPECT_EQ(line.find(" 1002 "), std::string::npos) << "no error box: " << line;

    // An A4 page at 150 ppi (8.268 x 11.693 in), CMYK; its first patch FOGRA39L's first
    // device values, 10 mm margins and 5 mm patches from the top left corner.
    const MvDecodedImage page = MvReadTiff(chartPage);
    ASSERT_TRUE(page.ok) << page.error;
    EXPECT_NEAR(page.cols, 1240, 1);
    EXPECT_NEAR(page.rows, 1754, 1);
    ASSERT_EQ(page.channels, 4);
    const MvMatrix cmyk = Chart(kFogra39).GetDataSetByType(MvColorType::CMYK);
    const uint8_t* first = page.Pixel(int(12.5 * 150 / 25.4), int(12.5 * 150 / 25.4));
    for (int k = 0; k < 4; ++k)
        EXPECT_NEAR(first[k], cmyk(k, 0) * 255 / 100, 0.51) << "channel " << k;
}

// FOGRA39L through three installed CMYK profiles, each picked in the ICC Transformation
// dialog by typing in its profile box and clicking the match, its intent chosen in the
// intent's choice: every result keeps FOGRA39L's CMYK beside its new Lab (a CMYK + Lab
// file, the Lab of default_cmyk.icc as Little CMS computes it), its name, history entry
// and header say profile and intent, and the data list shows the three apart.
TEST_F(MvDorvikOperator, IccResultsKeepTheirDeviceValuesAndNameProfileAndIntent)
{
    struct Run {
        const char* profile;
        const char* intentKeys; // in the intent's open choice
        const char* intent;
    };
    const Run runs[] = {
        {"default_cmyk.icc", "Home Down Return", "relative colorimetric"},
        {"ps_cmyk.icc", "Home Return", "perceptual"},
        {"gray_to_k.icc", "Home Down Down Return", "saturation"},
    };
    const ToolButton& icc = kToolButtons[16];
    ASSERT_STREQ(icc.title, "ICC Transformation");
    MvTempDir dir;
    MvBlackBoxProgram program(MV_DORVIK_PROGRAM, {});
    ASSERT_NO_FATAL_FAILURE(Start(program));
    ASSERT_NO_FATAL_FAILURE(Open(program, kFogra39, 0));
    for (int r = 0; r < 3; ++r) {
        const Run& run = runs[r];
        SCOPED_TRACE(run.profile);
        if (r > 0) { // the set opened is the one chosen; then each result is
            ASSERT_TRUE(SelectRows(program, r + 1, {0}));
        }
        const size_t before = program.LogLines().size();
        ASSERT_FALSE(OpenTool(icc).empty());
        // The first step ticked, unless the dialog opened with it ticked (the last run's).
        const std::vector<std::string> opened = program.LogLines();
        bool ticked = false;
        for (size_t i = before; i < opened.size(); ++i)
            if (opened[i].rfind("U ", 0) == 0 && opened[i].find(" 5541 ") == opened[i].find(' ', 2))
                ticked = opened[i].find("Active0 = true") != std::string::npos;
        if (!ticked)
            Hands::Click(icc.title, {13, 121});
        Hands::Click(icc.title, {240, 121}); // its profile box: the typed text filters the list
        Hands::Keys("ctrl+a");
        Hands::Type(std::string(run.profile).substr(0, std::string(run.profile).find('.')));
        Pause(1500); // the filtered list opens below the box
        Hands::Click(icc.title, {100, 150});
        const std::string chosen = std::string("Profile0 = /usr/share/color/icc/ghostscript/") + run.profile;
        for (int waited = 0; waited < 10000 && LastSent(program.LogLines(), 2005).find(chosen) == std::string::npos;
             waited += 100)
            Pause(100);
        if (LastSent(program.LogLines(), 2005).find(chosen) == std::string::npos)
            MvwxSaveArtefact(MvwxCaptureScreen(), "MvDorvik-operator-icc-profile");
        ASSERT_NE(LastSent(program.LogLines(), 2005).find(chosen), std::string::npos) << "the profile not chosen";
        Hands::Click(icc.title, {595, 121}); // the intent's choice
        Pause(500);
        Hands::Keys(run.intentKeys);
        Pause(500);
        ASSERT_NO_FATAL_FAILURE(StartTool(program, icc, kStart, r + 1));
        const std::string entry
            = std::string("ICC transformation of FOGRA39L.ti3: ") + run.profile + " (" + run.intent + ")";
        EXPECT_FALSE(Received(program.LogLines(), 5489, "\"" + entry + "\"").empty()) << entry;
    }
    // FOGRA39L chosen, the three results plain rows: their name cells (the column's width
    // at the start, 170 pixels) differ from each other on the screen.
    ASSERT_TRUE(SelectRows(program, 4, {0}));
    Pause(500);
    const wxImage main = WindowImage(kMainTitle);
    MvwxSaveArtefact(main, "MvDorvik-operator-icc-results");
    auto cell = [&](int row) {
        return main.GetSubImage(wxRect(kListX - 75, kFirstRowY + row * kRowStep - 8, 160, 16));
    };
    for (int a = 1; a <= 3; ++a)
        for (int b = a + 1; b <= 3; ++b) {
            const wxImage first = cell(a), second = cell(b);
            int differing = 0;
            for (int y = 0; y < first.GetHeight(); ++y)
                for (int x = 0; x < first.GetWidth(); ++x)
                    differing += first.GetRed(x, y) != second.GetRed(x, y);
            EXPECT_GT(differing, 30) << "rows " << a << " and " << b << " look alike";
        }
    for (int r = 0; r < 3; ++r)
        ASSERT_NO_FATAL_FAILURE(SaveAs(program, 4, r + 1, dir.File("icc" + std::to_string(r) + ".txt")));
    ASSERT_NO_FATAL_FAILURE(CloseAndExpectExit(program));
    for (const std::string& line : program.LogLines())
        EXPECT_EQ(line.find(" 1002 "), std::string::npos) << "no error box: " << line;

    const MvMatrix cmyk = Chart(kFogra39).GetDataSetByType(MvColorType::CMYK);
    for (int r = 0; r < 3; ++r) {
        SCOPED_TRACE(runs[r].profile);
        const std::string path = dir.File("icc" + std::to_string(r) + ".txt");
        const MvColorChart saved = Chart(path);
        ExpectNear(saved.GetDataSetByType(MvColorType::CMYK), cmyk, 0.0005, "the device values kept");
        const MvMatrix lab = saved.GetDataSetByType(MvColorType::Lab);
        ASSERT_EQ(lab.GetCols(), 1617);
        EXPECT_EQ(std::string(saved.GetInfo().GetValue("DESCRIPTOR").c_str()),
            std::string("ICC transformation of FOGRA39L.ti3 by ") + runs[r].profile + " (" + runs[r].intent + ")");
        ExpectLittleCmsReads(path, lab);
        std::unique_ptr<void, void (*)(cmsHANDLE)> it8(cmsIT8LoadFromFile(nullptr, path.c_str()), cmsIT8Free);
        ASSERT_NE(it8.get(), nullptr);
        const char* channels[] = {"CMYK_C", "CMYK_M", "CMYK_Y", "CMYK_K"};
        for (int k = 0; k < 4; ++k) {
            const int column = cmsIT8FindDataFormat(it8.get(), channels[k]);
            ASSERT_GE(column, 0) << channels[k];
            for (int p = 0; p < 1617; p += 101)
                EXPECT_NEAR(cmsIT8GetDataRowColDbl(it8.get(), p, column), cmyk(k, p), 0.0005) << channels[k];
        }
        if (r != 0)
            continue;
        // default_cmyk.icc (version 2), relative colorimetric, as Little CMS takes FOGRA39L's
        // CMYK to D50 Lab.
        cmsHPROFILE source = cmsOpenProfileFromFile("/usr/share/color/icc/ghostscript/default_cmyk.icc", "r");
        cmsHPROFILE pcs = cmsCreateLab4Profile(cmsD50_xyY());
        ASSERT_TRUE(source && pcs);
        cmsHTRANSFORM transform
            = cmsCreateTransform(source, TYPE_CMYK_DBL, pcs, TYPE_Lab_DBL, INTENT_RELATIVE_COLORIMETRIC, 0);
        ASSERT_NE(transform, nullptr);
        double sum = 0, worst = 0;
        for (int p = 0; p < 1617; ++p) {
            const double in[4] = {cmyk(0, p), cmyk(1, p), cmyk(2, p), cmyk(3, p)};
            cmsCIELab out{};
            cmsDoTransform(transform, in, &out, 1);
            const double dE = std::sqrt(std::pow(lab(0, p) - out.L, 2) + std::pow(lab(1, p) - out.a, 2)
                + std::pow(lab(2, p) - out.b, 2));
            sum += dE;
            worst = std::max(worst, dE);
        }
        cmsDeleteTransform(transform);
        cmsCloseProfile(pcs);
        cmsCloseProfile(source);
        EXPECT_LT(sum / 1617, 0.3) << "mean ΔE76 from Little CMS";
        EXPECT_LT(worst, 1.5) << "largest ΔE76 from Little CMS";
    }
}

// FOGRA28L's yellow solid typed in as 89 -5 93 and its ink renamed with the pencil: every
// patch that prints 0/0/100/0 (patches 649 and 1327) holds the new colour in the saved
// file, as the library and Little CMS read it, the other patches keep theirs, and the new
// name stands where the file keeps channel names.
TEST_F(MvDorvikOperator, EditPrimariesEditsEveryPatchOfTheSolidAndNamesTheInk)
{
    constexpr const char* kFogra28 = "/usr/share/color/icc/FOGRA28L.ti3";
    MvTempDir dir;
    const std::string saved = dir.File("yellow.txt");
    MvBlackBoxProgram program(MV_DORVIK_PROGRAM, {});
    ASSERT_NO_FATAL_FAILURE(Start(program));
    ASSERT_NO_FATAL_FAILURE(Open(program, kFogra28, 0));
    ASSERT_FALSE(OpenTool(kEditPrimaries).empty());
    Hands::Click(kEditPrimaries.title, {393, 163}); // yellow's colour field
    Hands::Keys("ctrl+a");
    Hands::Type("89.00 -5.00 93.00 Lab");
    Hands::Keys("Tab");
    Hands::Click(kEditPrimaries.title, {546, 163}); // yellow's pencil
    ASSERT_FALSE(Hands::WaitForWindow("Edit Primary Name", 10000).empty());
    Pause(500);
    Hands::Keys("ctrl+a");
    Hands::Type("Process Yellow 2");
    Hands::Keys("Return");
    ASSERT_TRUE(MvwxScreenUser().Gone("Edit Primary Name", 10000));
    Pause(300);
    ASSERT_NO_FATAL_FAILURE(StartTool(program, kEditPrimaries, kPrimariesStart, 1));
    // One plain click chooses the set again: Save As by its shortcut.
    Hands::Keys("ctrl+s");
    ASSERT_NO_FATAL_FAILURE(AnswerChooser(kMainTitle, saved));
    ASSERT_TRUE(WaitForFile(saved));
    ASSERT_NO_FATAL_FAILURE(CloseAndExpectExit(program));

    const MvColorChart source = Chart(kFogra28), edited = Chart(saved);
    const MvMatrix device = source.GetDataSetByType(MvColorType::DeviceClass);
    const MvMatrix before = source.GetDataSetByType(MvColorType::Lab), after = edited.GetDataSetByType(MvColorType::Lab);
    ASSERT_EQ(device.GetCols(), 1485);
    ASSERT_EQ(after.GetCols(), 1485);
    ExpectNear(edited.GetDataSetByType(MvColorType::DeviceClass), device, 0.0005, "device values");
    std::vector<int> solids;
    for (int p = 0; p < device.GetCols(); ++p) {
        SCOPED_TRACE(p);
        const bool yellow = device(0, p) == 0 && device(1, p) == 0 && device(2, p) == 100 && device(3, p) == 0;
        if (yellow)
            solids.push_back(p);
        const double want[] = {89, -5, 93};
        for (int k = 0; k < 3; ++k)
            ASSERT_NEAR(after(k, p), yellow ? want[k] : before(k, p), 0.005) << "channel " << k;
    }
    EXPECT_EQ(solids, (std::vector<int>{648, 1326})) << "FOGRA28L prints its yellow solid twice";
    // The file's XYZ describes the new colour too (CIE 15 from 89 -5 93, the D50 white).
    const MvMatrix xyz = edited.GetDataSetByType(MvColorType::XYZ);
    ASSERT_EQ(xyz.GetCols(), 1485);
    const double fy = (89 + 16) / 116.0, fx = fy - 5 / 500.0, fz = fy - 93 / 200.0;
    auto finv = [](double f) { return f * f * f > 216.0 / 24389 ? f * f * f : (116 * f - 16) / (24389.0 / 27); };
    for (int p : solids) {
        EXPECT_NEAR(xyz(0, p), 96.42 * finv(fx), 0.01);
        EXPECT_NEAR(xyz(1, p), 100.0 * finv(fy), 0.01);
        EXPECT_NEAR(xyz(2, p), 82.49 * finv(fz), 0.01);
    }
    const MvArray<MvString> names = MvColorChart::GetChannelNames(edited, 0);
    ASSERT_EQ(names.GetSize(), 4);
    EXPECT_EQ(std::string(names[2].c_str()), "Process Yellow 2");
    EXPECT_EQ(std::string(names[0].c_str()), "Cyan");

    // Little CMS reads the same Lab and the four channels. The name stands in the
    // channel-name keyword of its channel (count, number, name), not in a line of its own.
    ExpectLittleCmsReads(saved, after);
    std::unique_ptr<void, void (*)(cmsHANDLE)> it8(cmsIT8LoadFromFile(nullptr, saved.c_str()), cmsIT8Free);
    ASSERT_NE(it8.get(), nullptr);
    for (const char* field : {"PC4_1", "PC4_2", "PC4_3", "PC4_4"})
        EXPECT_GE(cmsIT8FindDataFormat(it8.get(), field), 0) << field;
    std::istringstream text(MvReadWholeFile(saved));
    std::vector<std::string> naming;
    for (std::string line; std::getline(text, line) && line != "BEGIN_DATA";)
        if (line.find("Process Yellow") != std::string::npos || line.find("Yellow") != std::string::npos)
            naming.push_back(line);
    EXPECT_EQ(naming, (std::vector<std::string>{"PROCESSCOLOR_ID\t\"4 3 Process Yellow 2\""}));
}

namespace {

// The x of the data list's first column divider: in the header row, the first light grey
// vertical line right of the list's left edge (the header's text is darker).
int FirstDivider(const wxImage& main)
{
    const int y = kFirstRowY - kRowStep;
    auto light = [&](int x, int row) {
        const int r = main.GetRed(x, row), g = main.GetGreen(x, row), b = main.GetBlue(x, row);
        return r > 180 && r < 240 && std::abs(r - g) < 15 && std::abs(r - b) < 15;
    };
    for (int x = kListX - 70; x < main.GetWidth() - 1; ++x)
        if (light(x, y) && light(x, y - 5) && light(x, y + 5) && !light(x + 1, y))
            return x;
    return -1;
}

// The leftmost and rightmost dark (text) pixels of a data list row between two x.
std::pair<int, int> TextSpan(const wxImage& main, int row, int from, int to)
{
    int left = -1, right = -1;
    const int centre = kFirstRowY + row * kRowStep;
    for (int y = centre - 8; y <= centre + 8; ++y)
        for (int x = from; x < to; ++x)
            if (main.GetRed(x, y) + main.GetGreen(x, y) + main.GetBlue(x, y) < 3 * 110) {
                left = left < 0 ? x : std::min(left, x);
                right = std::max(right, x);
            }
    return {left, right};
}

} // namespace

// The data list shows FOGRA28L.ti3 whole at its first width, and its first column widens by
// a drag of its header divider. FOGRA28L chosen by a click while FOGRA39L was opened last:
// the Patch Layout dialog from the list's pop-up menu proposes rows and columns that just
// hold its 1,485 patches, which Start gives FOGRA28L, and the data view opened then says
// FOGRA28L's summary on its info line.
TEST_F(MvDorvikOperator, TheDataListShowsWholeNamesWidensAndItsChoiceIsTheViewsAndTheLayouts)
{
    constexpr const char* kFogra28 = "/usr/share/color/icc/FOGRA28L.ti3";
    MvBlackBoxProgram program(MV_DORVIK_PROGRAM, {});
    ASSERT_NO_FATAL_FAILURE(Start(program));
    ASSERT_NO_FATAL_FAILURE(Open(program, kFogra28, 0));
    ASSERT_NO_FATAL_FAILURE(Open(program, kFogra39, 1));

    // The whole name in the first column: its text as wide as the name in the list's font.
    wxImage main = WindowImage(kMainTitle);
    ASSERT_TRUE(main.IsOk());
    const int divider = FirstDivider(main);
    ASSERT_GT(divider, kListX - 70) << "no column divider";
    const auto [left, right] = TextSpan(main, 0, kListX - 76, divider);
    wxMemoryDC dc;
    dc.SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
    const int nameWidth = dc.GetTextExtent("FOGRA28L.ti3").GetWidth();
    EXPECT_GE(right - left + 1, nameWidth * 9 / 10) << "the name is cut: " << right - left + 1 << " of " << nameWidth;
    const auto countBefore = TextSpan(main, 0, divider + 1, divider + 60);

    // The divider dragged 100 pixels to the right: the column and what follows move along.
    const std::string id = Hands::Window(kMainTitle);
    const int headerY = kFirstRowY - kRowStep;
    std::system(("xdotool mousemove --window " + id + " " + std::to_string(divider) + " " + std::to_string(headerY)
        + " sleep 0.3 mousedown 1 sleep 0.2 mousemove_relative 20 0 sleep 0.1 mousemove_relative 40 0 sleep 0.1"
          " mousemove_relative 40 0 sleep 0.3 mouseup 1")
                    .c_str());
    Pause(800);
    main = WindowImage(kMainTitle);
    MvwxSaveArtefact(main, "MvDorvik-operator-widened-column");
    const int widened = FirstDivider(main);
    EXPECT_NEAR(widened, divider + 100, 4) << "the column did not widen";
    if (widened > 0) {
        const auto countAfter = TextSpan(main, 0, widened + 1, widened + 60);
        EXPECT_NEAR(countAfter.first - countBefore.first, 100, 4) << "the patch count did not move along";
    }

    // FOGRA28L chosen by a plain click, then the list's pop-up menu: its layout submenu's
    // first item, Patch Layout.
    ASSERT_TRUE(SelectRows(program, 2, {0}));
    std::system(("xdotool mousemove --window " + id + " " + std::to_string(kListX) + " "
        + std::to_string(kFirstRowY) + " sleep 0.2 click 3").c_str());
    Pause(1000);
    Hands::Keys("Down Down Down Down Down Down Right");
    Pause(300);
    Hands::Keys("Return");
    ASSERT_FALSE(Hands::WaitForWindow("Patch Layout", 10000).empty()) << "no Patch Layout dialog";
    Pause(500);
    ASSERT_TRUE(Hands::Click("Patch Layout", kStart));
    ASSERT_TRUE(MvwxScreenUser().Gone("Patch Layout", 10000));
    ASSERT_TRUE(program.WaitForLine("U * 5489 * 2 0 *", 20000)) << "no history entry of the layout";
    const std::string sent = LastSent(program.LogLines(), 5501);
    const size_t w = sent.find("Width = "), h = sent.find("Height = ");
    ASSERT_TRUE(w != std::string::npos && h != std::string::npos) << sent;
    const int width = std::stoi(sent.substr(w + 8)), height = std::stoi(sent.substr(h + 9));
    // Rows of that width hold the 1,485 patches, and one row less or one column less would not.
    EXPECT_GE(width * height, 1485) << width << " x " << height;
    EXPECT_LT((width - 1) * height, 1485) << width << " x " << height;
    EXPECT_FALSE(Received(program.LogLines(), 5489,
        "\"Patch layout of FOGRA28L.ti3: " + std::to_string(width) + " x " + std::to_string(height) + "\"")
                     .empty());
    // FOGRA28L chosen again (the layout's result was listed chosen), then the data view by
    // its toggle.
    ASSERT_TRUE(SelectRows(program, 2, {0}));
    const size_t before = program.LogLines().size();
    ASSERT_TRUE(Hands::Click(kMainTitle, {692, 580}));
    ASSERT_FALSE(Hands::WaitForWindow("View", 20000).empty());
    Pause(1500);
    std::string summary;
    for (int waited = 0; waited < 10000 && summary.empty(); waited += 100) {
        const std::vector<std::string> log = program.LogLines();
        for (size_t i = before; i < log.size(); ++i)
            if (log[i].rfind("U ", 0) == 0 && log[i].find(" 3012 ") == log[i].find(' ', 2)
                && log[i].find(" patches, ") != std::string::npos)
                summary = log[i];
        if (summary.empty())
            Pause(100);
    }
    EXPECT_NE(summary.find("\"FOGRA28L.ti3: 1485 patches, CMYK, Lab\""), std::string::npos)
        << "the view's info line: " << summary;
    MvwxSaveArtefact(WindowImage("View"), "MvDorvik-operator-view-info");

    // The layout changed FOGRA28L: quitting asks first, Yes quits.
    ASSERT_TRUE(RequestClose(kMainTitle));
    ASSERT_FALSE(Hands::WaitForWindow("Question").empty()) << "no question box";
    Pause(500);
    Hands::Keys("alt+y");
    int status = -1;
    ASSERT_TRUE(program.WaitForExit(60000, &status));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}
