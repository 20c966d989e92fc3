// The program MvDorvik driven as a print specialist drives it, with mouse and keyboard under
// a window manager, on the stand-in's default mode: files opened through File > Open and the
// chooser, data sets picked in the data list by clicks, the tool panel's buttons pressed, the
// dialogs' controls set and Start pressed, the results saved through Save As and read back
// by the colour library and by Little CMS; the CxF/X-4 export and the support data from
// their menu items, their files read back.
#include <lcms2.h>
#include <sys/wait.h>

#include <cctype>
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

#include "MvColor/Charts/MvColorCharts.h"
#include "MvColor/MvCxF/MvCxF.h"
#include "MvColor/Science/MvCIETrafo.h"
#include "MvColor/Science/MvColorTrafo.h"
#include "MvColor/Science/MvColors.h"
#include "MvColor/Science/MvSpectra.h"
#include "MvData/MvDataBase.h"
#include "MvDorvikTestSupport.h"
#include "MvImageFiles.h"
#include "MvMath/MvMatrix.h"
#include "MvTestSupport.h"
#include "MvwxTestSupport.h"
#include "Mvio/MvFileSpec.h"

// The hands last: they bring Xlib, whose macros would break the headers above.
#include "MvDorvikHands.h"

namespace {

constexpr const char* kFogra39 = "/usr/share/color/icc/FOGRA39L.ti3";
constexpr const char* kFogra40 = "/usr/share/color/icc/FOGRA40L.ti3";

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
    MvMatrix mean = first.GetDataSetByType(MvColorType::Lab);
    mean += second.GetDataSetByType(MvColorType::Lab);
    mean *= 0.5;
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
    for (int waited = 0; waited < 20000 && Hands::ActiveTitle() != kMainTitle; waited += 100)
        Pause(100);
    Pause(300);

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
    EXPECT_EQ(support.rfind("[Versions]\nProgram: Quillon8\n", 0), 0u) << support.substr(0, 100);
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

} // namespace
