// The data editor's tools run from their dialogs against the stand-in's default mode: the
// data set each makes, saved as a user saves it, checked against the colour library called
// directly on the same charts.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <cstdio>
#include <functional>
#include <iomanip>
#include <initializer_list>
#include <iterator>
#include <locale>
#include <memory>
#include <numeric>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/choice.h>
#include <wx/radiobut.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "../MvDorvikDialogsTestSupport.h"
#include "../MvwxDorvikMainTestSupport.h"
#include "../MvwxToolDlgTestSupport.h"
#include "MvColor/Charts/MvColorCharts.h"
#include "MvColor/ICC/MvICCProfile.h"
#include "MvColor/MvCxF/MvCxF.h"
#include "MvColor/Science/MvCIETools.h"
#include "MvColor/Science/MvCIETrafo.h"
#include "MvColor/Science/MvColorTrafo.h"
#include "MvColor/Science/MvColors.h"
#include "MvColor/Science/MvSpectra.h"
#include "MvColor/Science/MvXYZTrafo.h"
#include "MvData/MvDataBase.h"
#include "MvImageFiles.h"
#include "MvLanguage/MvLanguage.h"
#include "MvMath/MvMathTools.h"
#include "MvMath/MvTrafo.h"
#include "MvTestSupport.h"
#include "Mvio/MvFileSpec.h"
#include "MvwxClasses/Foundation/MvCommObject.h"
#include "MvwxClasses/Foundation/Mvwx.h"
#include "MvwxClasses/Foundation/MvwxBase.h"
#include "MvwxClasses/Foundation/MvwxControls.h"
#include "MvwxClasses/Layouts/MvwxDorvikTools_wdr.h"
#include "MvwxClasses/Views/MvwxTVIGraphPane.h"
#include "MvwxTestSupport.h"
#include "Projects/MvDorvik/Charts/MvwxCustomChartDlg.h"
#include "Projects/MvDorvik/Charts/MvwxEditPrimariesDlg.h"
#include "Projects/MvDorvik/Charts/MvwxEditPrimariesPanel.h"
#include "Projects/MvDorvik/Charts/MvwxEditPrimaryPanel.h"
#include "Projects/MvDorvik/Charts/MvwxEmbedCxFX4Dlg.h"
#include "Projects/MvDorvik/Charts/MvwxExportChartDlg.h"
#include "Projects/MvDorvik/Charts/MvwxExportCxFX4Dlg.h"
#include "Projects/MvDorvik/ColorEditor/MvwxColorEditorDlg.h"
#include "Projects/MvDorvik/Proof/MvwxProofDlg.h"
#include "Projects/MvDorvik/Proof/MvwxReportDlg.h"
#include "Projects/MvDorvik/Tools/MvwxAutoDlg.h"
#include "Projects/MvDorvik/Tools/MvwxAverageDlg.h"
#include "Projects/MvDorvik/Tools/MvwxBlackWhiteDlg.h"
#include "Projects/MvDorvik/Tools/MvwxBrightenerDlg.h"
#include "Projects/MvDorvik/Tools/MvwxCIEConversionDlg.h"
#include "Projects/MvDorvik/Tools/MvwxCombineDlg.h"
#include "Projects/MvDorvik/Tools/MvwxCorrectDlg.h"
#include "Projects/MvDorvik/Tools/MvwxICCDlg.h"
#include "Projects/MvDorvik/Tools/MvwxLayoutDlg.h"
#include "Projects/MvDorvik/Tools/MvwxMergeDlg.h"
#include "Projects/MvDorvik/Tools/MvwxPatchesFromImageDlg.h"
#include "Projects/MvDorvik/Tools/MvwxRemoveDlg.h"
#include "Projects/MvDorvik/Tools/MvwxRescaleDlg.h"
#include "Projects/MvDorvik/Tools/MvwxSmoothDlg.h"
#include "Projects/MvDorvik/Tools/MvwxToneValueDlg.h"

namespace {

constexpr const char* kFogra39 = "/usr/share/color/icc/FOGRA39L.ti3";
constexpr const char* kFogra40 = "/usr/share/color/icc/FOGRA40L.ti3";

MvColorChart Chart(const std::string& path)
{
    MvFileSpec file;
    file.SetPath(path.c_str());
    return MvColorChart(file);
}

// The main window's side of the bus: it asks for its comm id, opens files and saves sets
// as the window's menus do, and keeps the data list, the history and the error boxes.
class MainSide : public MvCommObject {
public:
    MainSide() : MvCommObject(0, true) { SendToApp(MvAppMessage(5482, 0, 0, MvString(), 0)); }
    void HandleMessage(const MvAppMessage& m) override
    {
        if (m.Id == 5482 && mainId == 0)
            CommId = mainId = m.Param; // from now on the window's messages reach this side
        if (mainId == 0 || m.Target != mainId)
            return;
        if (m.Id == 5487 && static_cast<int64_t>(m.Param) == -1)
            rows.clear();
        else if (m.Id == 5487 && !m.Text.IsEmpty())
            rows.push_back(m.Text.c_str());
        else if (m.Id == 5489 && static_cast<int64_t>(m.Param) == -1)
            history.clear();
        else if (m.Id == 5489)
            history.push_back(m.Text.c_str());
        else if (m.Id == 1002)
            errors.push_back(m.Text.c_str());
        else if (m.Id == 1000)
            infos.push_back(m.Text.c_str());
        else if (m.Id == 5495)
            progress.push_back(static_cast<int>(m.Param));
    }
    // Open, then the list filled again, as the window's Open does.
    void Open(const std::string& path)
    {
        SendToApp(MvAppMessage(6, mainId, 0, path.c_str(), 0));
        SendToApp(MvAppMessage(5504, mainId, 0, MvString(), 0));
    }
    // The data list's selection changed to these rows, reported row by row as the window
    // reports it.
    void Select(const std::vector<int>& chosen)
    {
        for (size_t row = 0; row < rows.size(); ++row) {
            const bool on = std::find(chosen.begin(), chosen.end(), int(row)) != chosen.end();
            SendToApp(MvAppMessage(5492, mainId, row, MvString(), on ? 4 : 0));
        }
    }
    // Error and information boxes alike, errors first.
    std::vector<std::string> Boxes() const
    {
        std::vector<std::string> boxes = errors;
        boxes.insert(boxes.end(), infos.begin(), infos.end());
        return boxes;
    }
    // The data set of that row written to a file as the window's Save As writes it.
    void SaveAs(int row, const std::string& path)
    {
        MvDataBase record;
        record.SetString("Name", path.c_str());
        SendToApp(MvAppMessage(8, mainId, uint64_t(row), record.ToString(), 0));
    }
    // The same, read back with the library.
    MvColorChart Saved(int row, const std::string& path)
    {
        SaveAs(row, path);
        return Chart(path);
    }
    std::string Row(int row, const char* key) const
    {
        MvDataBase record;
        record.Parse(MvString(rows.at(size_t(row)).c_str()));
        return record.GetString(key, MvString()).c_str();
    }

    uint64_t mainId = 0;
    std::vector<std::string> rows, history, errors, infos;
    std::vector<int> progress;
};

class ToolsRun : public DialogTest {
protected:
    ToolsRun() { mFace = 0; }
    void SetUp() override
    {
        setenv("XDG_CONFIG_HOME", mDir.File("config").c_str(), 1);
        DialogTest::SetUp();
        main = std::make_unique<MainSide>();
        ASSERT_NE(main->mainId, 0u);
    }
    void TearDown() override
    {
        main.reset();
        DialogTest::TearDown();
    }

    MvTempDir mDir;
    MvEnvScope mEnv{"XDG_CONFIG_HOME"};
    std::unique_ptr<MainSide> main;
};

// The averaging dialog run as a user runs it: a method picked, the redundancy box set,
// Start.
void RunAverage(uint64_t mainId, wxWindow* parent, int methodButton, bool redundancies)
{
    auto* dialog = new MvwxAverageDlg(mainId, parent, "Average");
    RunModal(dialog, [&] {
        auto* button = dynamic_cast<wxRadioButton*>(dialog->FindWindow(methodButton));
        ASSERT_NE(button, nullptr);
        button->SetValue(true);
        wxCommandEvent picked(wxEVT_RADIOBUTTON, methodButton);
        picked.SetEventObject(button);
        button->ProcessWindowEvent(picked);
        Check(dialog, ID_AVERAGE_REDUNDANCIES, redundancies);
        Click(dialog, ID_TOOL_START);
    });
    dialog->Destroy();
    MvwxPump(20);
}

// Every measured data set of the average is the library's reduction of the sets, patch
// by patch; the device values stay.
TEST_F(ToolsRun, AveragingGivesTheMeanOrMedianOfTheOpenSetsPatchByPatch)
{
    struct Case {
        const char* name;
        int button;
        std::vector<const char*> files;
        double (*reduce)(const MvVector&);
    };
    const Case cases[] = {
        {"arithmetic mean", ID_AVERAGE_ARITHMETIC, {kFogra39, kFogra40},
            [](const MvVector& v) { return v.Mean(); }},
        {"median", ID_AVERAGE_MEDIAN, {kFogra39, kFogra40, kFogra40},
            [](const MvVector& v) { return Median(v); }},
        {"automatic", ID_AVERAGE_AUTOMATIC, {kFogra40, kFogra39, kFogra39, kFogra40, kFogra39},
            [](const MvVector& v) { return TrimmedMean(v); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        std::vector<MvColorChart> charts;
        for (const char* file : c.files) {
            main->Open(file);
            charts.push_back(Chart(file));
        }
        ASSERT_EQ(main->rows.size(), c.files.size());
        std::vector<int> all(c.files.size());
        std::iota(all.begin(), all.end(), 0);
        main->Select(all);
        RunAverage(main->mainId, mParent, c.button, false);
        ASSERT_EQ(main->errors, std::vector<std::string>());
        ASSERT_EQ(main->rows.size(), c.files.size() + 1);
        EXPECT_EQ(main->Row(int(c.files.size()), "File"),
            "Average of " + std::string(c.files[0]).substr(std::string(c.files[0]).rfind('/') + 1));
        EXPECT_EQ(main->Row(int(c.files.size()), "Patches"), "1617");
        EXPECT_EQ(main->history.back(),
            "Average of " + std::to_string(c.files.size()) + " data sets (" + c.name + ")");
        ASSERT_FALSE(main->progress.empty());
        EXPECT_EQ(main->progress.back(), kToolGaugeRange);

        // XYZ reduced channel by channel (within the rounding of the files' XYZ, which
        // the library takes from the more precise Lab), the Lab that of the result's XYZ.
        const MvColorChart average = main->Saved(int(c.files.size()), mDir.File("average.txt"));
        for (int type : {MvColorType::XYZ, MvColorType::CMYK}) {
            SCOPED_TRACE(type);
            const MvMatrix got = average.GetDataSetByType(type);
            ASSERT_EQ(got.GetCols(), 1617);
            MvVector values(int(charts.size()));
            for (int row = 0; row < got.GetRows(); ++row)
                for (int p = 0; p < got.GetCols(); ++p) {
                    for (size_t s = 0; s < charts.size(); ++s)
                        values[int(s)] = charts[s].GetDataSetByType(type)(row, p);
                    ASSERT_NEAR(got(row, p), c.reduce(values), 0.02) << "patch " << p << " row " << row;
                }
        }
        const MvMatrix xyz = average.GetDataSetByType(MvColorType::XYZ);
        const MvMatrix lab = average.GetDataSetByType(MvColorType::Lab);
        ASSERT_EQ(lab.GetCols(), 1617);
        // CIE 15 with the D50 white of ISO 13655; the darks' bound from the XYZ's three
        // decimals.
        const double white[] = {96.42, 100.0, 82.49};
        auto f = [](double t) { return t > 216.0 / 24389 ? std::cbrt(t) : (24389.0 / 27 * t + 16) / 116; };
        for (int p = 0; p < lab.GetCols(); ++p) {
            const double fx = f(xyz(0, p) / white[0]), fy = f(xyz(1, p) / white[1]), fz = f(xyz(2, p) / white[2]);
            const double want[] = {116 * fy - 16, 500 * (fx - fy), 200 * (fy - fz)};
            const double bound = xyz(1, p) < 2 ? 0.06 : 0.02;
            for (int k = 0; k < 3; ++k)
                ASSERT_NEAR(lab(k, p), want[k], bound) << "patch " << p << " channel " << k;
        }
    }
}

// With redundancies removed, the patches of equal device values are one, their
// measurements the library's combination of the averaged ones.
TEST_F(ToolsRun, AveragingRemovesRedundantPatches)
{
    main->Open(kFogra39);
    main->Open(kFogra40);
    main->Select({0, 1});
    RunAverage(main->mainId, mParent, ID_AVERAGE_ARITHMETIC, true);
    ASSERT_EQ(main->errors, std::vector<std::string>());
    ASSERT_EQ(main->rows.size(), 3u);
    EXPECT_EQ(main->history.back(), "Average of 2 data sets (arithmetic mean, redundancies removed)");

    // The XYZ of the result is the combination of the averaged XYZ (within the files'
    // rounding); its Lab follows from it.
    MvMatrix device = Chart(kFogra39).GetDataSetByType(MvColorType::CMYK);
    MvMatrix xyz = Chart(kFogra39).GetDataSetByType(MvColorType::XYZ);
    xyz += Chart(kFogra40).GetDataSetByType(MvColorType::XYZ);
    xyz *= 0.5;
    const int mean = kMvCombineMean;
    MvMathTools::CombineRedundantColumns(device, xyz, 0.0, &mean);
    device.RemoveDuplicateColumns(xyz, 0.0);
    ASSERT_LT(xyz.GetCols(), 1617) << "the chart has repeated patches";
    EXPECT_EQ(main->Row(2, "Patches"), std::to_string(xyz.GetCols()));
    const MvColorChart saved = main->Saved(2, mDir.File("average.txt"));
    const MvMatrix got = saved.GetDataSetByType(MvColorType::XYZ);
    ASSERT_EQ(got.GetCols(), xyz.GetCols());
    for (int p = 0; p < got.GetCols(); ++p)
        for (int k = 0; k < 3; ++k)
            ASSERT_NEAR(got(k, p), xyz(k, p), 0.02) << p;
    EXPECT_EQ(saved.GetDataSetByType(MvColorType::Lab).GetCols(), xyz.GetCols());
}

// What cannot be averaged is said and lists nothing new.
TEST_F(ToolsRun, AveragingRefusalsChangeNothing)
{
    const std::string small = mDir.File("Two.txt");
    std::ofstream(small)
        << "CGATS.17\nBEGIN_DATA_FORMAT\nSAMPLE_ID CMYK_C CMYK_M CMYK_Y CMYK_K LAB_L LAB_A LAB_B\n"
           "END_DATA_FORMAT\nBEGIN_DATA\n1 0 0 0 0 95 0 -2\n2 100 0 0 0 55 -37 -50\nEND_DATA\n";
    struct Case {
        const char* name;
        std::vector<std::string> files;
        std::vector<int> selected;
        int button;
        const char* error;
    };
    const Case cases[] = {
        {"one set", {kFogra39}, {0}, ID_AVERAGE_ARITHMETIC, "Averaging needs at least two open data sets."},
        {"one selected", {kFogra39, kFogra40}, {1}, ID_AVERAGE_ARITHMETIC,
            "Select at least two data sets in the data list to average them."},
        {"weighted", {kFogra39, kFogra40}, {0, 1}, ID_AVERAGE_WEIGHTED,
            "Averaging by weighted mean is not available in this version."},
        {"other patches", {kFogra39, small}, {0, 1}, ID_AVERAGE_ARITHMETIC,
            "The data sets cannot be averaged: Two.txt does not hold the patches and colour data of "
            "FOGRA39L.ti3."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        for (const std::string& file : c.files)
            main->Open(file);
        ASSERT_EQ(main->rows.size(), c.files.size());
        main->Select(c.selected);
        RunAverage(main->mainId, mParent, c.button, true);
        EXPECT_EQ(main->Boxes(), std::vector<std::string>{c.error});
        EXPECT_EQ(main->rows.size(), c.files.size());
    }
}

// The tools take the sets selected in the main window's data list, not the view's set and
// not every open one: redundancies the one selected, averaging the two selected while a
// set of other patches is open beside them.
TEST_F(ToolsRun, ToolsWorkOnTheSetsSelectedInTheDataList)
{
    main->Open(kFogra39);
    main->Open(kFogra40);
    main->Open(MV_SPECTRA_FIXTURE);
    main->Select({0, 1});
    RunAverage(main->mainId, mParent, ID_AVERAGE_ARITHMETIC, false);
    ASSERT_EQ(main->Boxes(), std::vector<std::string>());
    ASSERT_EQ(main->rows.size(), 4u);
    EXPECT_EQ(main->history.back(), "Average of 2 data sets (arithmetic mean)");
    EXPECT_EQ(main->Row(3, "File"), "Average of FOGRA39L.ti3");
    EXPECT_EQ(main->Row(3, "Patches"), "1617");

    main->Select({1});
    auto* dialog = new MvwxRemoveDlg(main->mainId, mParent, "Redundancies");
    RunModal(dialog, [&] {
        MvwxControlAccessor(dialog, ID_REMOVE_MODE).SetInt(1);
        Check(dialog, ID_REMOVE_DUPLICATES, true);
        Click(dialog, ID_TOOL_START);
    });
    dialog->Destroy();
    MvwxPump(20);
    ASSERT_EQ(main->Boxes(), std::vector<std::string>());
    EXPECT_EQ(main->history.back(),
        "Redundant patches of FOGRA40L.ti3 combined (arithmetic mean, duplicates removed)");
    ASSERT_EQ(main->rows.size(), 4u);
    EXPECT_LT(std::stoi(main->Row(1, "Patches")), 1617);
    for (int row : {0, 3})
        EXPECT_EQ(main->Row(row, "Patches"), "1617") << row;
    EXPECT_EQ(main->Row(2, "Patches"), "6");
}

// The CIE conversion dialog run as a user runs it: an illuminant chosen, an observer, Start.
void RunCieConversion(
    uint64_t mainId, wxWindow* parent, int illuminant, int observerButton, const char* value = "")
{
    auto* dialog = new MvwxCIEConversionDlg(mainId, parent, "CIE");
    RunModal(dialog, [&] {
        Choose(dialog, ID_CIE_ILLUMINANT, illuminant);
        if (*value)
            dynamic_cast<wxTextCtrl*>(dialog->FindWindow(ID_CIE_VALUE))->ChangeValue(value);
        auto* button = dynamic_cast<wxRadioButton*>(dialog->FindWindow(observerButton));
        ASSERT_NE(button, nullptr);
        button->SetValue(true);
        Click(dialog, ID_TOOL_START);
    });
    dialog->Destroy();
    MvwxPump(20);
}

// The set's Lab and XYZ become those of its spectra under the chosen light, as the
// library's CIE transform computes them.
TEST_F(ToolsRun, CieConversionRecomputesTheColoursFromTheSpectra)
{
    struct Case {
        const char* name;
        int illuminant;
        const char* value;
        MvVector light;
        const char* entry;
    };
    const Case cases[] = {
        {"D65", 1, "", GetD65Spectrum(), "CIE conversion of Spectra36.txt: D65, 2°"},
        {"A", 2, "", GetIlluminantASpectrum(), "CIE conversion of Spectra36.txt: A, 2°"},
        {"kelvin", 5, "7500", GetIlluminantSpectrum(7500, GetXYZWeightMatrix()),
            "CIE conversion of Spectra36.txt: 7500 Kelvin, 2°"},
    };
    const MvColorChart original = Chart(MV_SPECTRA_FIXTURE);
    MvMatrix spectra;
    for (const MvMatrix& set : original.GetDataSets())
        if (set.GetRows() == 36)
            spectra = set;
    ASSERT_GT(spectra.GetCols(), 0);
    const MvMatrix before = original.GetDataSetByType(MvColorType::Lab);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        main->Open(MV_SPECTRA_FIXTURE);
        ASSERT_EQ(main->rows.size(), 1u);
        RunCieConversion(main->mainId, mParent, c.illuminant, ID_CIE_TWO_DEGREES, c.value);
        ASSERT_EQ(main->errors, std::vector<std::string>());
        ASSERT_EQ(main->rows.size(), 1u);
        EXPECT_EQ(main->history.back(), c.entry);
        EXPECT_EQ(main->progress.back(), kToolGaugeRange);

        MvCIETrafo trafo(spectra.GetColorType(), MvColorType::Lab);
        trafo.SetIlluminant(c.light, 100);
        const MvMatrix expected = trafo.ConvertMatrix(MvColorType::Lab, spectra);
        const MvMatrix got = main->Saved(0, mDir.File("converted.txt")).GetDataSetByType(MvColorType::Lab);
        ASSERT_EQ(got.GetCols(), expected.GetCols());
        double moved = 0;
        for (int p = 0; p < got.GetCols(); ++p)
            for (int k = 0; k < 3; ++k) {
                EXPECT_NEAR(got(k, p), expected(k, p), 0.005) << p;
                moved = std::max(moved, std::abs(got(k, p) - before(k, p)));
            }
        EXPECT_GT(moved, 0.5) << "the light differs from the fixture's D50";
    }
}

// The set of row 0, saved, holds the Lab of the spectra under D65 as the library's CIE
// transform computes it.
void ExpectSavedD65Lab(MainSide& main, const MvMatrix& spectra, const std::string& path)
{
    MvCIETrafo trafo(spectra.GetColorType(), MvColorType::Lab);
    trafo.SetIlluminant(GetD65Spectrum(), 100);
    const MvMatrix expected = trafo.ConvertMatrix(MvColorType::Lab, spectra);
    const MvMatrix got = main.Saved(0, path).GetDataSetByType(MvColorType::Lab);
    ASSERT_EQ(got.GetCols(), expected.GetCols());
    for (int p = 0; p < got.GetCols(); ++p)
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(got(k, p), expected(k, p), 0.005) << p;
}

// A set of spectra alone gets the Lab of its spectra under the light chosen, not the D50
// colours the view computes for it.
TEST_F(ToolsRun, CieConversionOfSpectraAloneGivesTheirColoursUnderTheLight)
{
    MvMatrix spectra;
    const MvColorChart fixture = Chart(MV_SPECTRA_FIXTURE);
    for (const MvMatrix& set : fixture.GetDataSets())
        if (set.GetRows() == 36)
            spectra = set;
    ASSERT_GT(spectra.GetCols(), 0);
    const std::string path = mDir.File("Spectra.txt");
    {
        MvColorChart only;
        only.AddDataSet(spectra, 0);
        MvFileSpec file;
        file.SetPath(path.c_str());
        only.WriteFile(file);
    }
    main->Open(path);
    ASSERT_EQ(main->rows.size(), 1u);
    RunCieConversion(main->mainId, mParent, 1, ID_CIE_TWO_DEGREES);
    ASSERT_EQ(main->Boxes(), std::vector<std::string>());
    EXPECT_EQ(main->history.back(), "CIE conversion of Spectra.txt: D65, 2°");
    ExpectSavedD65Lab(*main, spectra, mDir.File("converted.txt"));
}

// A CGATS file of one 36-band spectrum, written with the C locale's decimal point.
void WriteSpectrumFile(const std::string& path, const MvVector& spectrum)
{
    std::ofstream out(path);
    out.imbue(std::locale::classic());
    out << "CGATS.17\nBEGIN_DATA_FORMAT\nSAMPLE_ID";
    for (int i = 0; i < 36; ++i)
        out << " SPECTRAL_NM_" << 380 + 10 * i;
    out << "\nEND_DATA_FORMAT\nBEGIN_DATA\n1";
    out.precision(9);
    for (int i = 0; i < 36; ++i)
        out << " " << spectrum[i];
    out << "\nEND_DATA\n";
}

// An emission file chosen in the dialog is the light of the conversion: the D65 spectrum
// written to a file gives the Lab of the library's own D65.
TEST_F(ToolsRun, CieConversionUnderAnEmissionFile)
{
    const std::string lamp = mDir.File("Lamp.txt");
    WriteSpectrumFile(lamp, GetD65Spectrum());
    main->Open(MV_SPECTRA_FIXTURE);
    {
        MvToolTest::ChooserAnswers answers({{lamp, 0}});
        RunCieConversion(main->mainId, mParent, 7, ID_CIE_TWO_DEGREES);
    }
    ASSERT_EQ(main->errors, std::vector<std::string>());
    EXPECT_EQ(main->history.back(), "CIE conversion of Spectra36.txt: emission of Lamp.txt, 2°");

    MvMatrix spectra;
    const MvColorChart original = Chart(MV_SPECTRA_FIXTURE);
    for (const MvMatrix& set : original.GetDataSets())
        if (set.GetRows() == 36)
            spectra = set;
    ExpectSavedD65Lab(*main, spectra, mDir.File("converted.txt"));
}

// An emission file without a spectrum is said with the file's name and changes nothing.
TEST_F(ToolsRun, CieConversionUnderAFileWithoutSpectrum)
{
    main->Open(MV_SPECTRA_FIXTURE);
    const size_t entries = main->history.size();
    {
        MvToolTest::ChooserAnswers answers({{kFogra39, 0}});
        RunCieConversion(main->mainId, mParent, 7, ID_CIE_TWO_DEGREES);
    }
    EXPECT_EQ(main->errors,
        std::vector<std::string>{
            "The file FOGRA39L.ti3 holds no emission spectrum of 380 to 730 nm in 10 nm steps."});
    EXPECT_EQ(main->history.size(), entries);
}

// The 10° observer (the library has the 2° one only), a set without spectra and a light
// value that does not read are said and change nothing.
TEST_F(ToolsRun, CieConversionRefusals)
{
    struct Case {
        const char* name;
        std::string file;
        int illuminant;
        const char* value;
        int observer;
        const char* error;
    };
    const Case cases[] = {
        {"ten degrees", MV_SPECTRA_FIXTURE, 1, "", ID_CIE_TEN_DEGREES,
            "The CIE conversion for the 10° observer is not available in this version."},
        {"no spectra", kFogra39, 1, "", ID_CIE_TWO_DEGREES,
            "The CIE conversion is not available for FOGRA39L.ti3: it has no spectral data."},
        {"no temperature", MV_SPECTRA_FIXTURE, 5, "warm", ID_CIE_TWO_DEGREES,
            "The colour temperature must be a number of kelvin above 0."},
        {"two numbers for a white", MV_SPECTRA_FIXTURE, 6, "96 100", ID_CIE_TWO_DEGREES,
            "The white point needs three numbers: X, Y and Z."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        main->Open(c.file);
        const size_t entries = main->history.size();
        RunCieConversion(main->mainId, mParent, c.illuminant, c.observer, c.value);
        EXPECT_EQ(main->Boxes(), std::vector<std::string>{c.error});
        EXPECT_EQ(main->history.size(), entries);
    }
}

constexpr const char* kCmykProfile = "/usr/share/color/icc/ghostscript/default_cmyk.icc";
constexpr const char* kRgbProfile = "/usr/share/color/icc/ghostscript/srgb.icc";

// A profile box's entry picked by the profile's file name, as a user picks it.
void PickProfile(wxWindow* dialog, int id, const std::string& path)
{
    auto* box = dynamic_cast<MvwxComboBox*>(dialog->FindWindow(id));
    ASSERT_NE(box, nullptr);
    const std::string name = path.substr(path.rfind('/') + 1);
    int item = -1;
    for (unsigned i = 0; i < box->GetCount() && item < 0; ++i)
        if (box->GetString(i).utf8_str().data() == name)
            item = int(i);
    ASSERT_GE(item, 0) << name << " is not listed";
    MvwxControlAccessor(box).SetInt(item);
    wxCommandEvent event(wxEVT_COMBOBOX, id);
    event.SetEventObject(box);
    event.SetInt(item);
    event.SetString(box->GetString(unsigned(item)));
    box->ProcessWindowEvent(event);
}

MvMatrix Through(const char* path, int intent, const MvMatrix& colours, bool inverse)
{
    MvObjectPtr<MvICCProfile> profile;
    profile.Adopt(new MvICCProfile);
    MvFileSpec file;
    file.SetPath(path);
    profile->ReadFile(file, 2);
    MvObjectPtr<MvTrafo> trafo;
    trafo.Adopt(
        inverse ? profile->CreateInverseTrafo(intent, kICCNoLink) : profile->CreateTrafo(intent, kICCNoLink));
    if (!inverse)
        return ColorConvert(MvColorType::Lab, trafo->ApplyMatrix(colours));
    const int pcs = trafo->GetSrcColorType();
    return trafo->ApplyMatrix(pcs != 0 ? ColorConvert(pcs, colours) : colours);
}

// The ICC transformation dialog run as a user runs it: the lists filled on activation,
// the profiles picked from them with their intents, Start.
void RunIcc(
    uint64_t mainId, wxWindow* parent, const char* profile0, int intent0, const char* profile1, int intent1)
{
    auto* dialog = new MvwxICCDlg(mainId, parent, "ICC");
    RunModal(dialog, [&] {
        wxActivateEvent activate(wxEVT_ACTIVATE, true);
        activate.SetEventObject(dialog);
        dialog->ProcessWindowEvent(activate);
        Check(dialog, ID_ICC_FROM_LAB, false);
        Check(dialog, ID_ICC_TO_LAB, false);
        Check(dialog, ID_ICC_ACTIVE0, profile0 != nullptr);
        if (profile0) {
            PickProfile(dialog, ID_ICC_PROFILE0, profile0);
            Choose(dialog, ID_ICC_INTENT0, intent0);
        }
        Check(dialog, ID_ICC_ACTIVE1, profile1 != nullptr);
        if (profile1) {
            PickProfile(dialog, ID_ICC_PROFILE1, profile1);
            Choose(dialog, ID_ICC_INTENT1, intent1);
        }
        Click(dialog, ID_TOOL_START);
    });
    dialog->Destroy();
    MvwxPump(20);
}

// CMYK through the CMYK profile to Lab, then through the sRGB profile to its device
// values: the new set holds what the library's profile transforms give.
TEST_F(ToolsRun, IccTransformationTakesTheDeviceValuesThroughTheProfiles)
{
    main->Open(kFogra39);
    RunIcc(main->mainId, mParent, kCmykProfile, 1, kRgbProfile, 0);
    ASSERT_EQ(main->errors, std::vector<std::string>());
    ASSERT_EQ(main->rows.size(), 2u);
    EXPECT_EQ(main->Row(1, "DCS"), "RGB");
    EXPECT_EQ(main->history.back(),
        "ICC transformation of FOGRA39L.ti3: default_cmyk.icc (relative colorimetric), srgb.icc (perceptual)");

    const MvMatrix lab = Through(kCmykProfile, 1, Chart(kFogra39).GetDataSetByType(MvColorType::CMYK), false);
    const MvMatrix rgb = Through(kRgbProfile, 0, lab, true);
    const MvColorChart got = main->Saved(1, mDir.File("rgb.txt"));
    const MvMatrix gotRgb = got.GetDataSetByType(MvColorType::DeviceClass);
    const MvMatrix gotLab = got.GetDataSetByType(MvColorType::Lab);
    ASSERT_EQ(gotRgb.GetCols(), 1617);
    ASSERT_EQ(gotRgb.GetRows(), 3);
    ASSERT_EQ(gotLab.GetCols(), 1617);
    for (int p = 0; p < 1617; ++p)
        for (int k = 0; k < 3; ++k) {
            ASSERT_NEAR(gotRgb(k, p), rgb(k, p), 0.005) << p;
            ASSERT_NEAR(gotLab(k, p), lab(k, p), 0.005) << p;
        }
}

// The profile's black point of blackpoint compensation, as the library finds it for the
// relative colorimetric intent.
MvVector CompensationBlack(const char* path)
{
    MvObjectPtr<MvICCProfile> profile;
    profile.Adopt(new MvICCProfile);
    MvFileSpec file;
    file.SetPath(path);
    profile->ReadFile(file, 2);
    return profile->GetBPCBlackPoint(1, nullptr, false);
}

// With blackpoint compensation (the intents' fifth entry) each step is relative
// colorimetric with the CMYK profile's black scaled onto the zero black of Lab and the
// zero black onto the sRGB profile's black, as the library's XYZ scaling does it.
TEST_F(ToolsRun, IccTransformationWithBlackpointCompensation)
{
    main->Open(kFogra39);
    RunIcc(main->mainId, mParent, kCmykProfile, 4, kRgbProfile, 4);
    ASSERT_EQ(main->errors, std::vector<std::string>());
    ASSERT_EQ(main->rows.size(), 2u);

    const MvMatrix plain
        = Through(kCmykProfile, 1, Chart(kFogra39).GetDataSetByType(MvColorType::CMYK), false);
    MvXYZTrafo fromCmyk, toRgb;
    fromCmyk.SetSrcBlack(CompensationBlack(kCmykProfile));
    toRgb.SetDstBlack(CompensationBlack(kRgbProfile));
    // Colours darker than the CMYK profile's black point are held at black.
    MvMatrix xyz = ColorConvert(MvColorType::XYZ, fromCmyk.ApplyMatrix(plain));
    for (int p = 0; p < xyz.GetCols(); ++p)
        for (int k = 0; k < 3; ++k)
            xyz.GetValueRef(k, p) = std::max(xyz(k, p), 0.0);
    const MvMatrix lab = ColorConvert(MvColorType::Lab, xyz);
    const MvMatrix rgb
        = Through(kRgbProfile, 1, ColorConvert(MvColorType::Lab, toRgb.ApplyMatrix(lab)), true);
    const MvColorChart got = main->Saved(1, mDir.File("rgb.txt"));
    const MvMatrix gotRgb = got.GetDataSetByType(MvColorType::DeviceClass);
    const MvMatrix gotLab = got.GetDataSetByType(MvColorType::Lab);
    ASSERT_EQ(gotRgb.GetCols(), 1617);
    ASSERT_EQ(gotLab.GetCols(), 1617);
    double darkest = 100, darkestPlain = 100;
    for (int p = 0; p < 1617; ++p) {
        for (int k = 0; k < 3; ++k) {
            ASSERT_NEAR(gotRgb(k, p), rgb(k, p), 0.005) << p;
            ASSERT_NEAR(gotLab(k, p), lab(k, p), 0.005) << p;
        }
        darkest = std::min(darkest, gotLab(0, p));
        darkestPlain = std::min(darkestPlain, plain(0, p));
    }
    // Independently of the scaling: the compensated black is the deepest of Lab.
    EXPECT_LT(darkest, darkestPlain - 1.0);
    EXPECT_LT(darkest, 1.0);
    EXPECT_GE(darkest, 0.0);
}

// A profile for other device colours is said and lists nothing new.
TEST_F(ToolsRun, IccTransformationRefusals)
{
    main->Open(kFogra39);
    RunIcc(main->mainId, mParent, kRgbProfile, 0, nullptr, 0);
    // A record whose intent the dialog does not offer.
    MvDataBase record;
    record.SetBool("Active0", true);
    record.SetString("Profile0", kCmykProfile);
    record.SetInt("RI0", 7);
    main->SendToApp(MvAppMessage(5536, main->mainId, 0, record.ToString(), 0));
    EXPECT_EQ(main->errors,
        (std::vector<std::string>{"The profile srgb.icc does not fit the colour space of the data set.",
            "Choose a rendering intent for default_cmyk.icc."}));
    EXPECT_EQ(main->rows.size(), 1u);
}

// The dialog's state follows its record: as it opens no step is ticked and only Convert
// from Lab (the set has Lab) can be; a ticked step offers its intent, relative
// colorimetric at first, and the second step; a chosen profile names the colour spaces
// the set goes through.
TEST_F(ToolsRun, IccDialogStateFollowsTheTickedStepsAndProfiles)
{
    main->Open(kFogra39);
    auto* dialog = new MvwxICCDlg(main->mainId, mParent, "ICC");
    auto enabled = [&](int id) { return dialog->FindWindow(id)->IsThisEnabled(); };
    // The line's text after its caption.
    auto line = [&] {
        const std::string text = MvwxControlAccessor(dialog, ID_ICC_SPACE_CHANGE).GetValue().c_str();
        return text.substr(text.find(' ') + 1);
    };
    RunModal(dialog, [&] {
        wxActivateEvent activate(wxEVT_ACTIVATE, true);
        activate.SetEventObject(dialog);
        dialog->ProcessWindowEvent(activate);
        EXPECT_TRUE(enabled(ID_ICC_FROM_LAB));
        EXPECT_FALSE(enabled(ID_ICC_INTENT0));
        EXPECT_FALSE(enabled(ID_ICC_ACTIVE1));
        EXPECT_FALSE(enabled(ID_TOOL_START));
        EXPECT_EQ(line(), "CMYK");
        Check(dialog, ID_ICC_ACTIVE0, true);
        EXPECT_TRUE(enabled(ID_ICC_INTENT0));
        EXPECT_EQ(MvwxControlAccessor(dialog, ID_ICC_INTENT0).GetInt(), 1) << "relative colorimetric";
        EXPECT_TRUE(enabled(ID_ICC_ACTIVE1));
        EXPECT_TRUE(enabled(ID_TOOL_START));
        PickProfile(dialog, ID_ICC_PROFILE0, kCmykProfile);
        EXPECT_EQ(line(), "CMYK to Lab");
        Check(dialog, ID_ICC_ACTIVE1, true);
        PickProfile(dialog, ID_ICC_PROFILE1, kRgbProfile);
        EXPECT_EQ(line(), "CMYK to Lab to RGB");
        Click(dialog, ID_TOOL_CANCEL);
    });
    dialog->Destroy();
    MvwxPump(20);
}

// The redundancies dialog's settings, Start: the chosen set's patches of equal device
// values take the library's combination of their measurements, and go with removal.
TEST_F(ToolsRun, RedundanciesCombineThePatchesOfEqualDeviceValues)
{
    struct Case {
        const char* name;
        int mode;
        bool remove;
        int combine;
        const char* entry;
    };
    const Case cases[] = {
        {"median, removed", 2, true, kMvCombineMedian,
            "Redundant patches of FOGRA39L.ti3 combined (median, duplicates removed)"},
        {"mean, kept", 1, false, kMvCombineMean,
            "Redundant patches of FOGRA39L.ti3 combined (arithmetic mean)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        main->Open(kFogra39);
        auto* dialog = new MvwxRemoveDlg(main->mainId, mParent, "Redundancies");
        RunModal(dialog, [&] {
            MvwxControlAccessor(dialog, ID_REMOVE_MODE).SetInt(c.mode);
            Check(dialog, ID_REMOVE_DUPLICATES, c.remove);
            Click(dialog, ID_TOOL_START);
        });
        dialog->Destroy();
        MvwxPump(20);
        ASSERT_EQ(main->errors, std::vector<std::string>());
        ASSERT_EQ(main->rows.size(), 1u);
        EXPECT_EQ(main->history.back(), c.entry);

        MvMatrix device = Chart(kFogra39).GetDataSetByType(MvColorType::CMYK);
        MvMatrix lab = Chart(kFogra39).GetDataSetByType(MvColorType::Lab);
        int groups = 0;
        MvMathTools::CombineRedundantColumns(device, lab, 0.0, &c.combine, nullptr, &groups);
        ASSERT_GT(groups, 0);
        if (c.remove)
            device.RemoveDuplicateColumns(lab, 0.0);
        EXPECT_EQ(main->Row(0, "Patches"), std::to_string(lab.GetCols()));
        const MvMatrix got = main->Saved(0, mDir.File("combined.txt")).GetDataSetByType(MvColorType::Lab);
        ASSERT_EQ(got.GetCols(), lab.GetCols());
        for (int p = 0; p < got.GetCols(); ++p)
            for (int k = 0; k < 3; ++k)
                ASSERT_NEAR(got(k, p), lab(k, p), 0.005) << p;
    }
}

// The combine dialog's modes: the sets linked patch after patch as the chart model merges
// them, or one set's device values with the other's measurements.
TEST_F(ToolsRun, CombineLinksOrPairsTheOpenSets)
{
    struct Case {
        const char* name;
        int button;
        const char* entry;
    };
    const Case cases[] = {
        {"link", ID_COMBINE_LINK, "Link of 2 data sets"},
        {"device with measurements", ID_COMBINE_MERGE_CIE_DCS,
            "Device values of FOGRA39L.ti3 with the measurements of FOGRA40L.ti3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        main->Open(kFogra39);
        main->Open(kFogra40);
        main->Select({0, 1});
        auto* dialog = new MvwxCombineDlg(main->mainId, mParent, "Combine");
        RunModal(dialog, [&] {
            auto* button = dynamic_cast<wxRadioButton*>(dialog->FindWindow(c.button));
            ASSERT_NE(button, nullptr);
            button->SetValue(true);
            wxCommandEvent picked(wxEVT_RADIOBUTTON, c.button);
            picked.SetEventObject(button);
            button->ProcessWindowEvent(picked);
            Click(dialog, ID_TOOL_START);
        });
        dialog->Destroy();
        MvwxPump(20);
        ASSERT_EQ(main->errors, std::vector<std::string>());
        ASSERT_EQ(main->rows.size(), 3u);
        EXPECT_EQ(main->history.back(), c.entry);

        MvColorChart expected = Chart(kFogra39);
        if (c.button == ID_COMBINE_LINK)
            MvColorChart::MergeChart(expected, Chart(kFogra40), 0);
        const MvColorChart got = main->Saved(2, mDir.File("combined.txt"));
        const MvMatrix gotDevice = got.GetDataSetByType(MvColorType::CMYK);
        const MvMatrix gotLab = ColorConvert(MvColorType::Lab, got.GetDataSetByType(MvColorType::CIEClass));
        const MvMatrix device = expected.GetDataSetByType(MvColorType::CMYK);
        const MvMatrix lab = c.button == ID_COMBINE_LINK
            ? ColorConvert(MvColorType::Lab, expected.GetDataSetByType(MvColorType::CIEClass))
            : ColorConvert(MvColorType::Lab, Chart(kFogra40).GetDataSetByType(MvColorType::CIEClass));
        ASSERT_EQ(gotDevice.GetCols(), device.GetCols());
        ASSERT_EQ(gotLab.GetCols(), lab.GetCols());
        EXPECT_EQ(main->Row(2, "Patches"), std::to_string(device.GetCols()));
        for (int p = 0; p < device.GetCols(); ++p)
            for (int k = 0; k < 3; ++k) {
                ASSERT_NEAR(gotDevice(k, p), device(k, p), 0.005) << p;
                ASSERT_NEAR(gotLab(k, p), lab(k, p), 0.01) << p;
            }
    }
}

// The first patch that prints only that channel of the chart's device values at 100 %
// (found without the library's ramp search).
int SolidPatch(const MvMatrix& device, int channel)
{
    for (int p = 0; p < device.GetCols(); ++p) {
        bool solid = true;
        for (int k = 0; k < device.GetRows() && solid; ++k)
            solid = std::abs(device(k, p) - (k == channel ? 100.0 : 0.0)) < 0.001;
        if (solid)
            return p;
    }
    return -1;
}

// The editor's colour text of the patch, in the C form whatever the locale.
std::string LabText(const MvMatrix& lab, int patch)
{
    std::string text;
    for (int k = 0; k < 3; ++k) {
        char number[32];
        const auto end = std::to_chars(number, number + sizeof number, lab(k, patch), std::chars_format::fixed, 2).ptr;
        text.append(number, end).append(" ");
    }
    return text + "Lab";
}

// The primaries editor opens on the set's ink channels with the measured colours of their
// solids and of the substrate; a colour typed for a primary becomes its solid's colour.
TEST_F(ToolsRun, EditPrimariesShowsTheInkChannelsAndTakesAChangedColour)
{
    main->Open(kFogra39);
    {
        MvMessageCollector collector;
        collector.CommId = main->mainId;
        collector.SendToApp(MvAppMessage(3, main->mainId, 5530, MvString(), 1));
        ASSERT_GT(collector.GetCount(), 0);
        EXPECT_EQ(std::string(collector.GetAt(collector.GetCount() - 1).Text.c_str()), "1");
    }
    const MvColorChart chart = Chart(kFogra39);
    const MvMatrix device = chart.GetDataSetByType(MvColorType::CMYK);
    const MvMatrix lab = chart.GetDataSetByType(MvColorType::Lab);
    const int cyan = SolidPatch(device, 0);
    ASSERT_GE(cyan, 0);
    auto* dialog = new MvwxEditPrimariesDlg(main->mainId, mParent, "Edit primaries");
    RunModal(dialog, [&] {
        const char* names[] = {"Cyan", "Magenta", "Yellow", "Black"};
        for (int channel = 0; channel < 4; ++channel) {
            SCOPED_TRACE(channel);
            MvwxEditPrimaryPanel* row = dialog->GetRows()->GetRow(channel);
            ASSERT_NE(row, nullptr);
            EXPECT_TRUE(row->IsShown());
            EXPECT_EQ(std::string(row->GetPrimaryName().c_str()), names[channel]);
            EXPECT_EQ(std::string(row->GetColourText().c_str()), LabText(lab, SolidPatch(device, channel)));
        }
        EXPECT_FALSE(dialog->GetRows()->GetRow(4)->IsShown());
        auto* field = dynamic_cast<wxTextCtrl*>(dialog->GetRows()->GetRow(0)->FindWindow(MvEditPrimaryId::Colour));
        ASSERT_NE(field, nullptr);
        field->SetValue("50.00 -40.00 -50.00 Lab");
        MvwxPump(20);
        ASSERT_TRUE(dialog->FindWindow(ID_TOOL_START)->IsThisEnabled());
        Click(dialog, ID_TOOL_START);
    });
    dialog->Destroy();
    MvwxPump(20);
    ASSERT_EQ(main->Boxes(), std::vector<std::string>());
    ASSERT_EQ(main->rows.size(), 1u);
    EXPECT_EQ(main->history.back(), "Edit primaries of FOGRA39L.ti3: Cyan 50.00 -40.00 -50.00 Lab");
    const MvMatrix got = main->Saved(0, mDir.File("primaries.txt")).GetDataSetByType(MvColorType::Lab);
    ASSERT_EQ(got.GetCols(), lab.GetCols());
    EXPECT_NEAR(got(0, cyan), 50.0, 0.005);
    EXPECT_NEAR(got(1, cyan), -40.0, 0.005);
    EXPECT_NEAR(got(2, cyan), -50.0, 0.005);
    EXPECT_NEAR(got(0, SolidPatch(device, 1)), lab(0, SolidPatch(device, 1)), 0.005) << "magenta stays";
}

// The text of the point panel's control: the white panel's or the black panel's own.
std::string PanelText(wxWindow* dialog, int panel, int id)
{
    wxWindow* window = dialog->FindWindow(panel)->FindWindow(id);
    if (auto* field = dynamic_cast<wxTextCtrl*>(window))
        return field->GetValue().utf8_str().data();
    return window ? window->GetLabel().utf8_str().data() : "<none>";
}

// The white and black correction dialog run as a user runs it: Lab chosen as the colour
// model, a method, the target white and black typed into their value fields, Start.
void RunWhiteCorrection(uint64_t mainId, wxWindow* parent, int method, const char* white, const char* black)
{
    auto* dialog = new MvwxBlackWhiteDlg(mainId, parent, "White");
    RunModal(dialog, [&] {
        Choose(dialog, ID_WHITE_MODEL, 1);
        Choose(dialog, ID_WHITE_METHOD, method);
        dynamic_cast<wxTextCtrl*>(dialog->FindWindow(ID_WHITE_PANEL)->FindWindow(ID_BW_VALUE))
            ->ChangeValue(white);
        dynamic_cast<wxTextCtrl*>(dialog->FindWindow(ID_BLACK_PANEL)->FindWindow(ID_BW_VALUE))
            ->ChangeValue(black);
        Click(dialog, ID_TOOL_START);
    });
    dialog->Destroy();
    MvwxPump(20);
}

// The panels show the set's white and black as the library finds them, in the colour
// model chosen, as the measured values and as the start of the edited ones.
TEST_F(ToolsRun, WhiteCorrectionShowsTheMeasuredPointsInTheChosenModel)
{
    main->Open(kFogra39);
    MvVector black, white;
    FindBlackAndWhite(ColorConvert(MvColorType::XYZ, Chart(kFogra39).GetDataSetByType(MvColorType::Lab)),
        black, white, 0, nullptr, nullptr);
    auto* dialog = new MvwxBlackWhiteDlg(main->mainId, mParent, "White");
    for (int model : {0, 1}) {
        SCOPED_TRACE(model == 0 ? "LCh" : "Lab");
        Choose(dialog, ID_WHITE_MODEL, model);
        const int space = model == 0 ? MvColorType::LCh : MvColorType::Lab;
        for (const auto& [panel, point] :
            {std::pair{ID_WHITE_PANEL, white}, std::pair{ID_BLACK_PANEL, black}}) {
            const std::string text = ColorConvert(space, point).ToString("%.2f ").c_str();
            std::string shown;
            for (int id : ID_BW_ORIGINAL_VALUES)
                shown += (shown.empty() ? "" : " ") + PanelText(dialog, panel, id);
            EXPECT_EQ(shown, text) << panel;
            EXPECT_EQ(PanelText(dialog, panel, ID_BW_VALUE), text) << panel;
        }
    }
    dialog->Destroy();
    EXPECT_GT(ColorConvert(MvColorType::Lab, white)[0], 90.0) << "the paper white";
    EXPECT_LT(ColorConvert(MvColorType::Lab, black)[0], 25.0) << "the four-colour black";
}

// Each method moves the set's measured white (and black) onto the typed ones as the
// library's transform of that method does.
TEST_F(ToolsRun, WhiteCorrectionMovesThePointsByTheMethod)
{
    struct Case {
        const char* name;
        int method;
        bool movesBlack;
        const char* entry;
    };
    const Case cases[] = {
        {"default", 0, true, "White and black correction of FOGRA39L.ti3: default method"},
        {"ISO 13655", 1, true, "White and black correction of FOGRA39L.ti3: ISO 13655"},
        {"relative colorimetric", 2, false,
            "White and black correction of FOGRA39L.ti3: relative colorimetric"},
    };
    const MvMatrix lab = Chart(kFogra39).GetDataSetByType(MvColorType::Lab);
    MvVector black, white;
    int blackIndex = -1, whiteIndex = -1;
    FindBlackAndWhite(ColorConvert(MvColorType::XYZ, lab), black, white, 0, &blackIndex, &whiteIndex);
    ASSERT_GE(blackIndex, 0);
    ASSERT_GE(whiteIndex, 0);
    const MvVector dstWhite(3, MvColorType::Lab, 96.0, 0.0, -2.0);
    const MvVector dstBlack(3, MvColorType::Lab, 12.0, 0.0, 0.0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        main->Open(kFogra39);
        RunWhiteCorrection(main->mainId, mParent, c.method, "96 0 -2", "12 0 0");
        ASSERT_EQ(main->errors, std::vector<std::string>());
        ASSERT_EQ(main->rows.size(), 1u);
        EXPECT_EQ(main->history.back(), c.entry);
        EXPECT_EQ(main->progress.back(), kToolGaugeRange);

        MvObjectPtr<MvTrafo> trafo;
        if (c.method == 2) {
            trafo.Adopt(new MvWhiteXYZTrafo(white, ColorConvert(MvColorType::XYZ, dstWhite), 0));
        } else {
            MvXYZTrafo* points = c.method == 1 ? new MvXYZTrafo : new MvBlackCompensationTrafo;
            trafo.Adopt(points);
            points->SetBlackWhitePoints(black, white, dstBlack, dstWhite);
        }
        const MvMatrix expected = ColorConvert(MvColorType::Lab, trafo->ApplyMatrix(lab));
        const MvMatrix got = main->Saved(0, mDir.File("white.txt")).GetDataSetByType(MvColorType::Lab);
        ASSERT_EQ(got.GetCols(), lab.GetCols());
        for (int p = 0; p < got.GetCols(); ++p)
            for (int k = 0; k < 3; ++k)
                ASSERT_NEAR(got(k, p), expected(k, p), 0.005) << p;
        // Independently of the transforms: the measured points land on the typed ones.
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(got(k, whiteIndex), dstWhite[k], 0.01) << "white";
            if (c.movesBlack) {
                EXPECT_NEAR(got(k, blackIndex), dstBlack[k], 0.01) << "black";
            }
        }
    }
}

// Targets that do not read or turn white and black round, and a set without measurements,
// are said and change nothing.
TEST_F(ToolsRun, WhiteCorrectionRefusals)
{
    const std::string device = mDir.File("Device.txt");
    std::ofstream(device) << "CGATS.17\nBEGIN_DATA_FORMAT\nSAMPLE_ID CMYK_C CMYK_M CMYK_Y CMYK_K\n"
                             "END_DATA_FORMAT\nBEGIN_DATA\n1 0 0 0 0\n2 0 0 0 100\nEND_DATA\n";
    struct Case {
        const char* name;
        std::string file;
        const char* white;
        const char* black;
        const char* error;
    };
    const Case cases[] = {
        {"two numbers", kFogra39, "96 0", "12 0 0",
            "The target white and black need three numbers each in the colour model."},
        {"not finite", kFogra39, "inf 0 0", "12 0 0",
            "The target white and black need three numbers each in the colour model."},
        {"white below black", kFogra39, "10 0 0", "50 0 0",
            "The target white must be lighter than the target black."},
        {"no measurements", device, "96 0 -2", "12 0 0",
            "The white and black correction needs the colorimetric data of Device.txt."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        main->Open(c.file);
        ASSERT_EQ(main->rows.size(), 1u);
        const size_t entries = main->history.size();
        RunWhiteCorrection(main->mainId, mParent, 1, c.white, c.black);
        EXPECT_EQ(main->Boxes(), std::vector<std::string>{c.error});
        EXPECT_EQ(main->history.size(), entries);
    }
}

// The rescale dialog run as a user runs it: a reference chart picked by its name from the
// list the dialog got, the reference profile box set, Start.
void RunRescale(uint64_t mainId, wxWindow* parent, const char* chart, bool useProfile,
    std::vector<std::string>* listed = nullptr)
{
    auto* dialog = new MvwxRescaleDlg(mainId, parent, "Rescale");
    RunModal(dialog, [&] {
        auto* choice = dynamic_cast<wxChoice*>(dialog->FindWindow(ID_RESCALE_DATA_SET));
        ASSERT_NE(choice, nullptr);
        if (listed)
            for (unsigned i = 0; i < choice->GetCount(); ++i)
                listed->push_back(choice->GetString(i).utf8_str().data());
        const int item = choice->FindString(chart);
        ASSERT_GE(item, 0) << chart << " is not listed";
        Choose(dialog, ID_RESCALE_DATA_SET, item);
        Check(dialog, ID_RESCALE_USE_PROFILE, useProfile);
        Click(dialog, ID_TOOL_START);
    });
    dialog->Destroy();
    MvwxPump(20);
}

// The list holds the charts of Open Predefined; the chosen set's white and black land on
// those of the reference, every colour scaled between them as the library's transform
// scales it.
TEST_F(ToolsRun, RescaleMovesTheSetOntoTheReferenceChart)
{
    main->Open(kFogra40);
    std::vector<std::string> listed;
    RunRescale(main->mainId, mParent, "FOGRA39L.ti3", false, &listed);
    EXPECT_NE(std::find(listed.begin(), listed.end(), "FOGRA40L.ti3"), listed.end());
    ASSERT_EQ(main->errors, std::vector<std::string>());
    ASSERT_EQ(main->rows.size(), 1u);
    EXPECT_EQ(main->history.back(), "Rescale of FOGRA40L.ti3 onto FOGRA39L.ti3");
    EXPECT_EQ(main->progress.back(), kToolGaugeRange);

    const MvMatrix lab = Chart(kFogra40).GetDataSetByType(MvColorType::Lab);
    MvVector black, white, refBlack, refWhite;
    int blackIndex = -1, whiteIndex = -1;
    FindBlackAndWhite(ColorConvert(MvColorType::XYZ, lab), black, white, 0, &blackIndex, &whiteIndex);
    FindBlackAndWhite(ColorConvert(MvColorType::XYZ, Chart(kFogra39).GetDataSetByType(MvColorType::Lab)),
        refBlack, refWhite, 0, nullptr, nullptr);
    MvXYZTrafo trafo;
    trafo.SetBlackWhitePoints(black, white, refBlack, refWhite);
    const MvMatrix expected = ColorConvert(MvColorType::Lab, trafo.ApplyMatrix(lab));
    const MvMatrix got = main->Saved(0, mDir.File("rescaled.txt")).GetDataSetByType(MvColorType::Lab);
    ASSERT_EQ(got.GetCols(), lab.GetCols());
    for (int p = 0; p < got.GetCols(); ++p)
        for (int k = 0; k < 3; ++k)
            ASSERT_NEAR(got(k, p), expected(k, p), 0.005) << p;
    const MvVector labWhite = ColorConvert(MvColorType::Lab, refWhite);
    const MvVector labBlack = ColorConvert(MvColorType::Lab, refBlack);
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(got(k, whiteIndex), labWhite[k], 0.01) << "white";
        EXPECT_NEAR(got(k, blackIndex), labBlack[k], 0.01) << "black";
    }
}

// A reference profile is said and changes nothing.
TEST_F(ToolsRun, RescaleToAProfileIsNotAvailable)
{
    main->Open(kFogra40);
    const size_t entries = main->history.size();
    RunRescale(main->mainId, mParent, "FOGRA39L.ti3", true);
    EXPECT_EQ(main->infos,
        std::vector<std::string>{"Rescaling to a reference profile is not available in this version."});
    EXPECT_EQ(main->history.size(), entries);
}

// The black correction dialog with a box ticked, Start.
void RunBlackCorrection(uint64_t mainId, wxWindow* parent, int box)
{
    auto* dialog = new MvwxMergeDlg(mainId, parent, "Black");
    RunModal(dialog, [&] {
        if (box != 0)
            Check(dialog, box, true);
        Click(dialog, ID_TOOL_START);
    });
    dialog->Destroy();
    MvwxPump(20);
}

// The set's black moves onto the neutral black or a black without reflection, as the
// library's black-tone transform moves it; the paper white and the light colours stay.
TEST_F(ToolsRun, BlackCorrectionMovesTheBlackOfTheSet)
{
    struct Case {
        const char* name;
        int box;
        const char* entry;
    };
    const Case cases[] = {
        {"neutral", ID_MERGE_NEUTRAL, "Black correction of FOGRA39L.ti3: neutral black"},
        {"perfect", ID_MERGE_PERFECT, "Black correction of FOGRA39L.ti3: perfect black"},
    };
    const MvMatrix lab = Chart(kFogra39).GetDataSetByType(MvColorType::Lab);
    const MvMatrix xyz = ColorConvert(MvColorType::XYZ, lab);
    MvVector black, white;
    int blackIndex = -1, whiteIndex = -1;
    FindBlackAndWhite(xyz, black, white, 0, &blackIndex, &whiteIndex);
    ASSERT_GE(blackIndex, 0);
    ASSERT_GE(whiteIndex, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        main->Open(kFogra39);
        RunBlackCorrection(main->mainId, mParent, c.box);
        ASSERT_EQ(main->errors, std::vector<std::string>());
        ASSERT_EQ(main->rows.size(), 1u);
        EXPECT_EQ(main->history.back(), c.entry);
        EXPECT_EQ(main->progress.back(), kToolGaugeRange);

        MvBlackToneTrafo trafo;
        if (c.box == ID_MERGE_NEUTRAL)
            trafo.SetNeutralBlack(black, white);
        else
            trafo.SetBlackWhitePoints(black, white, MvVector(3, MvColorType::XYZ, 0.0, 0.0, 0.0), white);
        const MvMatrix expected = ColorConvert(MvColorType::Lab, trafo.ApplyMatrix(lab));
        const MvColorChart saved = main->Saved(0, mDir.File("black.txt"));
        const MvMatrix got = saved.GetDataSetByType(MvColorType::Lab);
        ASSERT_EQ(got.GetCols(), lab.GetCols());
        for (int p = 0; p < got.GetCols(); ++p)
            for (int k = 0; k < 3; ++k)
                ASSERT_NEAR(got(k, p), expected(k, p), 0.005) << p;
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(got(k, whiteIndex), lab(k, whiteIndex), 0.005) << "the paper white stays";
        // Independently of the transform: the new black has the white's chromaticity, or
        // reflects nothing.
        const MvVector gotBlack = ColorConvert(MvColorType::XYZ, got.GetColumn(blackIndex));
        if (c.box == ID_MERGE_NEUTRAL) {
            const double sum = gotBlack[0] + gotBlack[1] + gotBlack[2];
            const double whiteSum = white[0] + white[1] + white[2];
            EXPECT_NEAR(gotBlack[0] / sum, white[0] / whiteSum, 1e-4);
            EXPECT_NEAR(gotBlack[1] / sum, white[1] / whiteSum, 1e-4);
        } else {
            EXPECT_NEAR(gotBlack[1], 0.0, 0.01);
        }
        EXPECT_EQ(saved.GetDataSetByType(MvColorType::CMYK).GetCols(), 1617) << "device values stay";
    }
}

// The gray balance has no library function, and a set without colorimetric data cannot
// be corrected: each is said and changes nothing.
TEST_F(ToolsRun, BlackCorrectionRefusals)
{
    const std::string device = mDir.File("Device.txt");
    std::ofstream(device) << "CGATS.17\nBEGIN_DATA_FORMAT\nSAMPLE_ID CMYK_C CMYK_M CMYK_Y CMYK_K\n"
                             "END_DATA_FORMAT\nBEGIN_DATA\n1 0 0 0 0\n2 0 0 0 100\nEND_DATA\n";
    struct Case {
        const char* name;
        std::string file;
        int box;
        const char* error;
    };
    const Case cases[] = {
        {"gray", kFogra39, ID_MERGE_GRAY,
            "The gray balance correction by the 100 % black is not available in this version."},
        {"no measurements", device, ID_MERGE_NEUTRAL,
            "The black correction needs the colorimetric data of Device.txt."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        main->Open(c.file);
        ASSERT_EQ(main->rows.size(), 1u);
        const size_t entries = main->history.size();
        RunBlackCorrection(main->mainId, mParent, c.box);
        EXPECT_EQ(main->Boxes(), std::vector<std::string>{c.error});
        EXPECT_EQ(main->history.size(), entries);
    }
}

// The CxF/X-4 export dialog run as a user runs it: the redundancy box set, the spot ink
// fields filled, Start, the file chosen.
void RunCxFX4Export(uint64_t mainId, wxWindow* parent, bool redundancies, const std::string& path,
    const std::function<void(wxWindow*)>& fill = {})
{
    auto* dialog = new MvwxExportCxFX4Dlg(mainId, parent, "Export CxF/X-4");
    MvToolTest::ChooserAnswers answers({{path, 1}}); // "All files": the path as chosen
    RunModal(dialog, [&] {
        if (fill)
            fill(dialog);
        Check(dialog, ID_CXF_REDUNDANT, redundancies);
        Click(dialog, ID_TOOL_START);
    });
    dialog->Destroy();
    MvwxPump(20);
}

// A CMYK set: the dialog lists its process inks with the K gradient on offer, and the file
// is their spot-ink characterisation as the library's reader reads it back, each
// measurement the set's own patch; the overprints left out are said, and the set stays.
TEST_F(ToolsRun, CxFX4ExportWritesTheProcessInksOfACMYKSet)
{
    const MvColorChart source = Chart(kFogra39);
    const MvMatrix sourceLab = source.GetDataSetByType(MvColorType::Lab);
    int measured[2] = {0, 0};
    for (bool redundancies : {false, true}) {
        SCOPED_TRACE(redundancies ? "redundancies removed" : "every patch");
        TearDown();
        SetUp();
        main->Open(kFogra39);
        const std::string path = mDir.File("FOGRA39L.cxf");
        RunCxFX4Export(main->mainId, mParent, redundancies, path, [](wxWindow* dialog) {
            const char* inks[] = {"Cyan", "Magenta", "Yellow", "Black"};
            for (int i = 0; i < 4; ++i) {
                wxWindow* panel = dialog->FindWindow(15000 + i);
                ASSERT_NE(panel, nullptr) << inks[i];
                EXPECT_EQ(dynamic_cast<wxTextCtrl*>(panel->FindWindow(ID_SPOT_NAME))->GetValue(), inks[i]);
            }
            EXPECT_TRUE(dialog->FindWindow(ID_CXF_K_GRADIENT)->IsEnabled());
            Check(dialog, ID_CXF_K_GRADIENT, true);
        });
        ASSERT_EQ(main->errors, std::vector<std::string>());
        ASSERT_EQ(main->infos.size(), 1u);
        EXPECT_NE(main->infos[0].find("are not in the CxF/X-4 file"), std::string::npos) << main->infos[0];
        EXPECT_EQ(main->rows.size(), 1u);
        EXPECT_EQ(main->Row(0, "Patches"), "1617");
        EXPECT_EQ(main->progress.back(), kToolGaugeRange);

        MvCxFReader reader;
        ASSERT_EQ(reader.ReadFile(MvFileSpec(path.c_str()), nullptr), MvCxFError::None);
        reader.SelectDataSet(0, nullptr);
        ASSERT_EQ(reader.GetColorData().GetSize(), 2);
        const MvColorChartInfo& got = reader.GetChartInfo();
        const MvMatrix lab = ColorConvert(MvColorType::Lab, reader.GetColorData()[0]);
        // (ink, background, tint) of each measurement; once each when the repeats are combined.
        std::set<std::string> steps;
        bool repeated = false;
        for (int p = 0; p < lab.GetCols(); ++p) {
            const std::string step = std::string(got.GetPatchField(p, MvPatchField::SpotInkName).c_str()) + "/"
                + got.GetPatchField(p, MvPatchField::SpotInkBackground).c_str() + "/"
                + got.GetPatchField(p, MvPatchField::SpotInkTintLevel).c_str();
            repeated = repeated || !steps.insert(step).second;
            if (redundancies)
                continue;
            const int s = source.GetInfo().FindPatchByField(
                MvPatchField::SampleId, got.GetPatchField(p, MvPatchField::SampleId));
            ASSERT_GE(s, 0) << p;
            for (int k = 0; k < 3; ++k)
                ASSERT_NEAR(lab(k, p), sourceLab(k, s), 0.001) << p;
        }
        EXPECT_EQ(repeated, !redundancies);
        measured[redundancies] = lab.GetCols();
    }
    EXPECT_LT(measured[1], measured[0]) << "the chart repeats patches of single inks";
}

// The dialog lists the set's spot inks; the typed fields reach the file as the
// descriptions of the ink of the panel's name, and a field left empty keeps what the
// chart says of the ink.
TEST_F(ToolsRun, CxFX4ExportDescribesTheSpotInks)
{
    MvColorChart chart;
    MvMatrix device(2, 3, MvColors::NColorType(2));
    MvMatrix lab(3, 3, MvColorType::Lab);
    const double deviceValues[2][3] = {{0, 100, 0}, {0, 0, 100}};
    const double labValues[3][3] = {{95, 62, 18}, {0, 45, 1}, {-2, 60, 1}};
    for (int p = 0; p < 3; ++p) {
        for (int k = 0; k < 2; ++k)
            device.GetValueRef(k, p) = deviceValues[k][p];
        for (int k = 0; k < 3; ++k)
            lab.GetValueRef(k, p) = labValues[k][p];
    }
    chart.AddDataSet(device, 0);
    chart.AddDataSet(lab, 0);
    MvColorChartInfo& info = chart.GetInfo();
    info.SetIndexedKeyword(MvChartKey::SpotId, 0, "Orange");
    info.SetIndexedKeyword(MvChartKey::SpotId, 1, "Black");
    info.SetKeywordInt(MvChartKey::SpotInkCount, 2);
    info.SetIndexedKeyword(MvChartKey::SpotInkInventoryId, 0, "INV-1");
    info.SetIndexedKeyword(MvChartKey::SpotInkInventoryId, 1, "INV-2");
    const char* inks[] = {"", "Orange", "Black"};
    for (int p = 0; p < 3; ++p) {
        info.SetPatchField(p, MvPatchField::SampleId, std::to_string(p + 1).c_str());
        info.SetPatchField(p, MvPatchField::SpotInkName, inks[p]);
        info.SetPatchField(p, MvPatchField::SpotInkTintLevel, p == 0 ? "0" : "100");
        info.SetPatchField(p, MvPatchField::SpotInkBackground, "Substrate");
    }
    MvFileSpec source;
    source.SetPath(mDir.File("Inks.cxf").c_str());
    MvCxFWriter(chart).WriteFile(source);
    main->Open(mDir.File("Inks.cxf"));
    ASSERT_EQ(main->errors, std::vector<std::string>());

    const std::string path = mDir.File("Described.cxf");
    RunCxFX4Export(main->mainId, mParent, false, path, [](wxWindow* dialog) {
        // One panel per ink of the chart, filled from it.
        wxWindow* orange = dialog->FindWindow(15000);
        ASSERT_NE(orange, nullptr);
        ASSERT_NE(dialog->FindWindow(15001), nullptr);
        EXPECT_EQ(dynamic_cast<wxTextCtrl*>(orange->FindWindow(ID_SPOT_NAME))->GetValue(), "Orange");
        EXPECT_EQ(dynamic_cast<wxTextCtrl*>(orange->FindWindow(ID_SPOT_INVENTORY))->GetValue(), "INV-1");
        dynamic_cast<wxTextCtrl*>(orange->FindWindow(ID_SPOT_SUBSTRATE))->ChangeValue("Folding Board");
        dynamic_cast<wxTextCtrl*>(orange->FindWindow(ID_SPOT_INVENTORY))->ChangeValue("");
    });
    ASSERT_EQ(main->errors, std::vector<std::string>());
    const MvColorChart written = Chart(path);
    // The reader lists the inks by their names (the bare substrate among them).
    const MvColorChartInfo& got = written.GetInfo();
    auto keyword = [&got](const char* ink, int code) {
        for (int k = 0; k < got.GetKeywordInt(MvChartKey::SpotInkCount, 0); ++k)
            if (got.GetIndexedKeyword(MvChartKey::SpotId, k) == MvString(ink))
                return std::string(got.GetIndexedKeyword(code, k).c_str());
        return std::string("<no ink ") + ink + ">";
    };
    EXPECT_EQ(keyword("Orange", MvChartKey::SpotInkSubstrateName), "Folding Board");
    EXPECT_EQ(keyword("Orange", MvChartKey::SpotInkInventoryId), "INV-1") << "left empty";
    EXPECT_EQ(keyword("Black", MvChartKey::SpotInkInventoryId), "INV-2") << "no panel";
    EXPECT_EQ(keyword("Black", MvChartKey::SpotInkSubstrateName), "Generic");
    // The measurements as the library reads the source, the bare substrate completing
    // each ink.
    const MvMatrix sourceLab = ColorConvert(
        MvColorType::Lab, Chart(mDir.File("Inks.cxf")).GetDataSetByType(MvColorType::CIEClass));
    const MvMatrix gotLab = ColorConvert(MvColorType::Lab, written.GetDataSetByType(MvColorType::CIEClass));
    ASSERT_EQ(gotLab.GetCols(), sourceLab.GetCols());
    for (int p = 0; p < gotLab.GetCols(); ++p)
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(gotLab(k, p), sourceLab(k, p), 0.01) << p;
}

// A file that cannot be written is said with the library's text, and the set stays.
TEST_F(ToolsRun, CxFX4ExportIntoAMissingFolderIsSaid)
{
    main->Open(kFogra39);
    RunCxFX4Export(main->mainId, mParent, false, mDir.File("missing/FOGRA39L.cxf"));
    ASSERT_EQ(main->errors.size(), 1u);
    EXPECT_FALSE(main->errors[0].empty());
    EXPECT_EQ(main->rows.size(), 1u);
    EXPECT_FALSE(std::ifstream(mDir.File("missing/FOGRA39L.cxf")).good());
}

// The patch layout dialog: the width typed, the height following it, Start. The chosen
// set's chart model takes the row length; a layout that cannot hold the patches is said.
TEST_F(ToolsRun, PatchLayoutSetsTheRowLengthOfTheSet)
{
    main->Open(kFogra39);
    auto* dialog = new MvwxLayoutDlg(main->mainId, mParent, "Layout");
    RunModal(dialog, [&] {
        MvwxControlAccessor(dialog, ID_LAYOUT_WIDTH).SetInt(49);
        wxSpinEvent changed(wxEVT_SPINCTRL, ID_LAYOUT_WIDTH);
        changed.SetEventObject(dialog->FindWindow(ID_LAYOUT_WIDTH));
        dialog->FindWindow(ID_LAYOUT_WIDTH)->ProcessWindowEvent(changed);
        EXPECT_EQ(MvwxControlAccessor(dialog, ID_LAYOUT_HEIGHT).GetInt(), 33) << "1617 patches in rows of 49";
        Click(dialog, ID_TOOL_START);
    });
    dialog->Destroy();
    MvwxPump(20);
    ASSERT_EQ(main->errors, std::vector<std::string>());
    EXPECT_EQ(main->history.back(), "Patch layout of FOGRA39L.ti3: 49 x 33");
    MvColorChart saved = main->Saved(0, mDir.File("layout.txt"));
    EXPECT_EQ(saved.GetRowLength(false), 49);
    EXPECT_EQ(saved.GetDataSetByType(MvColorType::Lab).GetCols(), 1617) << "the patches stay";

    const size_t entries = main->history.size();
    MvDataBase small;
    small.SetInt("Width", 40);
    small.SetInt("Height", 40);
    main->SendToApp(MvAppMessage(5501, main->mainId, 0, small.ToString(), 0));
    EXPECT_EQ(main->errors,
        std::vector<std::string>{"The layout of 40 x 40 does not hold the 1617 patches of FOGRA39L.ti3."});
    EXPECT_EQ(main->history.size(), entries);
}

// The export chart dialog's Start with the file chosen, under the program's string file
// that gives the dialog's own file types.
void RunExportChart(uint64_t mainId, wxWindow* parent, const std::string& path, int filter)
{
    MvLanguage::Get()->LoadFile((MvDorvikTest::TestFolder() + "/MvStrings-UTF8.txt").c_str(), true);
    const std::unique_ptr<void, void (*)(void*)> strings(
        &mainId, [](void*) { MvLanguage::DestroyInstance(); });
    auto* dialog = new MvwxExportChartDlg(mainId, parent, "Export Chart");
    {
        MvToolTest::ChooserAnswers answers({{path, filter}});
        RunModal(dialog, [&] { Click(dialog, ID_TOOL_START); });
    }
    dialog->Destroy();
    MvwxPump(20);
}

// The chart laid out on pages as the dialog's settings give (A4, 5 mm patches, the
// automatic 1 mm gap, 10 mm margins: 31 patches a row, 46 rows, 1426 a page), each page a
// CMYK TIFF at 150 ppi holding every patch's device values, beside the reference file of
// the set; CGATS text is the set itself.
TEST_F(ToolsRun, ExportChartWritesThePagesInTheSetsDeviceColours)
{
    main->Open(kFogra39);
    const std::string tiff = mDir.File("Chart.tif");
    RunExportChart(main->mainId, mParent, tiff, 0);
    const std::string text = mDir.File("Table.txt"); // its own name: no reference file to overwrite
    RunExportChart(main->mainId, mParent, text, 2);
    ASSERT_EQ(main->Boxes(), std::vector<std::string>());
    EXPECT_EQ(main->rows.size(), 1u);

    const MvColorChart original = Chart(kFogra39);
    const MvMatrix cmyk = original.GetDataSetByType(MvColorType::CMYK);
    const MvDecodedImage pages[] = {MvReadTiff(tiff), MvReadTiff(mDir.File("Chart-2.tif"))};
    EXPECT_FALSE(std::ifstream(mDir.File("Chart-3.tif")).good());
    for (const MvDecodedImage& page : pages) {
        ASSERT_TRUE(page.ok) << page.error;
        EXPECT_EQ(page.cols, 1240); // 210 mm at 150 ppi
        EXPECT_EQ(page.rows, 1754); // 297 mm
        EXPECT_EQ(page.channels, 4);
        EXPECT_EQ(page.photometric, 5) << "separated (CMYK)";
    }
    const double pixelsPerMm = 150 / 25.4;
    for (int patch : {0, 1, 30, 31, 700, 1425, 1426, 1616}) {
        SCOPED_TRACE(patch);
        const int onPage = patch % 1426;
        const double x = 10 + (onPage % 31) * 6 + 2.5; // the patch's middle, mm
        const double y = 10 + (onPage / 31) * 6 + 2.5;
        const uint8_t* got = pages[patch / 1426].Pixel(int(y * pixelsPerMm), int(x * pixelsPerMm));
        for (int k = 0; k < 4; ++k)
            EXPECT_NEAR(got[k], cmyk(k, patch) * 255 / 100, 0.51) << "channel " << k;
    }
    const uint8_t* gap = pages[0].Pixel(int(12.5 * pixelsPerMm), int(15.5 * pixelsPerMm));
    EXPECT_EQ(gap[0] + gap[1] + gap[2] + gap[3], 0) << "paper between patches 0 and 1";

    const MvColorChart reference = Chart(mDir.File("Chart-Reference.txt"));
    const MvColorChart written = Chart(text);
    for (const MvColorChart* file : {&reference, &written})
        for (int type : {MvColorType::CMYK, MvColorType::Lab}) {
            SCOPED_TRACE(type);
            const MvMatrix want = original.GetDataSetByType(type);
            const MvMatrix got = file->GetDataSetByType(type);
            ASSERT_EQ(got.GetCols(), want.GetCols());
            for (int p = 0; p < got.GetCols(); ++p)
                for (int k = 0; k < got.GetRows(); ++k)
                    ASSERT_NEAR(got(k, p), want(k, p), 0.005) << p;
        }
}

// PDF pages have no writer: the export says so and writes nothing.
TEST_F(ToolsRun, ExportChartAsPdfIsNotAvailable)
{
    main->Open(kFogra39);
    RunExportChart(main->mainId, mParent, mDir.File("Chart.pdf"), 1);
    EXPECT_EQ(main->infos,
        std::vector<std::string>{"Exporting a chart as a PDF document is not available in this version: the library "
                                 "writes no PDF pages; choose TIFF pages instead."});
    EXPECT_FALSE(std::ifstream(mDir.File("Chart.pdf")).good());
}

// The PDF writer cannot update a file: choosing the PDF to embed into is answered with the
// box, and nothing changes.
TEST_F(ToolsRun, EmbeddingCxFX4InAPdfSaysSo)
{
    main->Open(kFogra39);
    auto* dialog = new MvwxEmbedCxFX4Dlg(main->mainId, mParent, "Embed");
    {
        MvToolTest::ChooserAnswers answers({{mDir.File("Press.pdf"), 0}});
        RunModal(dialog, [&] {
            Click(dialog, ID_EMBED_SELECT);
            EXPECT_FALSE(dialog->FindWindow(ID_TOOL_START)->IsThisEnabled());
            Click(dialog, ID_TOOL_CANCEL);
        });
    }
    dialog->Destroy();
    MvwxPump(20);
    EXPECT_EQ(main->infos,
        std::vector<std::string>{"Embedding CxF/X-4 in a PDF is not available in this version."});
    EXPECT_EQ(main->rows.size(), 1u);
}

// The program's English string file for a test's time, loaded as the program loads it,
// with the front end answering the library's text lookups from it; extra string-file text
// on top. Keys looked up in vain are recorded by the database.
class ProgramStrings {
public:
    explicit ProgramStrings(const std::string& extra = std::string())
    {
        MvwxApp::Get();
        MvLanguage::DestroyInstance();
        MvLanguage* strings = MvLanguage::Get();
        strings->LoadFile((MvDorvikTest::TestFolder() + "/MvStrings-UTF8.txt").c_str(), true);
        if (!extra.empty())
            strings->LoadText(extra.c_str(), true);
        strings->ChooseLanguage();
        strings->SetTextMode(1);
    }
    ~ProgramStrings() { MvLanguage::DestroyInstance(); }
    ProgramStrings(const ProgramStrings&) = delete;
    ProgramStrings& operator=(const ProgramStrings&) = delete;

    // The keys that no string file had, one a line.
    static std::string Missing()
    {
        MvLanguage* strings = MvLanguage::Get();
        std::string keys;
        if (strings->GetMissingStringsIndex() < 0)
            return keys;
        const MvDataBase& entries = strings->GetFile(strings->GetMissingStringsIndex()).GetEntries();
        for (int i = 0; i < entries.GetCount(); ++i)
            keys += "\n  " + std::string(entries.GetKeyAt(i).c_str());
        return keys;
    }
};

// The tools the colour library cannot do answer Start with their message box, its text
// from the program's string file, and change nothing.
TEST_F(ToolsRun, ToolsWithoutLibraryFunctionSaySo)
{
    ProgramStrings strings;
    struct Case {
        const char* error;
        std::function<MvwxToolDlg*(uint64_t, wxWindow*)> make;
    };
    const Case cases[] = {
        {"Automatic Processing is not available in this version.",
            [](uint64_t id, wxWindow* p) { return new MvwxAutoDlg(id, p, "Auto"); }},
        {"Correction is not available in this version.",
            [](uint64_t id, wxWindow* p) { return new MvwxCorrectDlg(id, p, "Correction"); }},
        {"Smoothing is not available in this version.",
            [](uint64_t id, wxWindow* p) { return new MvwxSmoothDlg(id, p, "Smoothing"); }},
        {"Optical Brightener Correction is not available in this version.",
            [](uint64_t id, wxWindow* p) { return new MvwxBrightenerDlg(id, p, "Brightener"); }},
        {"Tone Value is not available in this version.",
            [](uint64_t id, wxWindow* p) { return new MvwxToneValueDlg(id, p, "Tone value"); }},
        {"Custom Chart is not available in this version.",
            [](uint64_t id, wxWindow* p) { return new MvwxCustomChartDlg(id, p, "Custom chart"); }},
        {"Black Correction is not available in this version.",
            [](uint64_t id, wxWindow* p) { return new MvwxMergeDlg(id, p, "Black"); }},
        {"Patches from Image is not available in this version.",
            [](uint64_t id, wxWindow* p) { return new MvwxPatchesFromImageDlg(id, p, "Image"); }},
        {"Colour Editor is not available in this version.",
            [](uint64_t id, wxWindow* p) { return new MvwxColorEditorDlg(id, p, "Colour editor"); }},
        {"Report is not available in this version.",
            [](uint64_t id, wxWindow* p) {
                return new MvwxReportDlg(id, p, "Report", "FOGRA39L_REPORT", 0);
            }},
    };
    main->Open(kFogra39);
    main->Open(kFogra40);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        main->infos.clear();
        const size_t entries = main->history.size();
        MvwxToolDlg* dialog = c.make(main->mainId, mParent);
        RunModal(dialog, [&] { Click(dialog, ID_TOOL_START); });
        dialog->Destroy();
        MvwxPump(20);
        EXPECT_EQ(main->infos, std::vector<std::string>{c.error}) << "an information box";
        EXPECT_EQ(main->errors, std::vector<std::string>());
        EXPECT_EQ(main->rows.size(), 2u);
        EXPECT_EQ(main->history.size(), entries);
    }
    EXPECT_EQ(ProgramStrings::Missing(), "") << "texts the English string file lacks";
}

// Patches from image as the main window's launcher runs it: the image handed over with 6
// through a collector, the dialog built on the answer 3 "true", Start. The library reads
// no images, so Start gets the box; a plain Open of the image (6, then the list's refresh)
// gets the chart reader's error instead, and the image handed to the dialog leaves none.
TEST_F(ToolsRun, PatchesFromImageTakesTheImageAndSaysSoOnStart)
{
    main->Open(kFogra39);
    const std::string image = mDir.File("Chart.tif");
    main->SaveAs(0, image);
    ASSERT_TRUE(std::ifstream(image).good());
    {
        MvMessageCollector collector;
        collector.CommId = main->mainId;
        collector.SendToApp(MvAppMessage(6, main->mainId, 0, image.c_str(), 0));
        ASSERT_GT(collector.GetCount(), 0);
        EXPECT_EQ(collector.GetAt(0).Id, 3);
        EXPECT_EQ(std::string(collector.GetAt(0).Text.c_str()), "true");
    }
    auto* dialog = new MvwxPatchesFromImageDlg(main->mainId, mParent, "Image");
    RunModal(dialog, [&] { Click(dialog, ID_TOOL_START); });
    dialog->Destroy();
    MvwxPump(20);
    main->Open(kFogra40);
    EXPECT_EQ(main->infos, std::vector<std::string>{"Patches from Image is not available in this version."});
    EXPECT_EQ(main->rows.size(), 2u);

    main->errors.clear();
    main->Open(image);
    ASSERT_EQ(main->errors.size(), 1u) << "the chart reader's error";
    EXPECT_FALSE(main->errors[0].empty());
    EXPECT_EQ(main->rows.size(), 2u);
}

// The direct children of the window that are static texts, by their labels.
std::vector<std::string> StaticTexts(wxWindow* window)
{
    std::vector<std::string> labels;
    for (wxWindow* child : window->GetChildren())
        if (dynamic_cast<wxStaticText*>(child))
            labels.push_back(child->GetLabel().utf8_string());
    return labels;
}

// Each evaluation request of the proof dialog (at its opening, on every change) is
// answered by the line above its pages; saving the report gets the box. The table stays
// as its layout made it.
TEST_F(ToolsRun, ProofEvaluationSaysSoInTheDialogAndOnSavingTheReport)
{
    ProgramStrings strings;
    main->Open(kFogra39);
    const char* text = "Proof Evaluation is not available in this version.";
    auto* proof = new MvwxProofDlg(main->mainId, mParent, "Proof");
    const std::vector<std::string> shown = StaticTexts(proof);
    EXPECT_NE(std::find(shown.begin(), shown.end(), text), shown.end()) << "the dialog's own line";
    EXPECT_TRUE(main->errors.empty()) << "no box while the dialog opens";
    RunModal(proof, [&] {
        Click(proof, ID_PROOF_SAVE_REPORT);
        proof->Close();
    });
    EXPECT_EQ(
        std::string(proof->FindWindow(ProofResultRow(0)->firstId + kProofResult)->GetLabel().utf8_str()),
        "-");
    proof->Destroy();
    MvwxPump(20);
    EXPECT_EQ(main->infos, std::vector<std::string>{text});
    EXPECT_EQ(main->rows.size(), 1u);
    EXPECT_EQ(ProgramStrings::Missing(), "") << "texts the English string file lacks";
}

// A tool's box is looked up in the string files with its arguments: a translated text
// comes in its language, the data set's name in it; a text the files lack in English.
TEST_F(ToolsRun, ToolBoxTextsFollowTheLanguageOfTheStringFiles)
{
    ProgramStrings strings("_DBInfo =\n{\n\tLanguage = ger\n}\n"
                           "\"The CIE conversion is not available for %1: it has no spectral data.\" =\n{\n"
                           "\tger = \"Die CIE-Umrechnung ist für %1 nicht verfügbar: keine Spektren.\"\n}\n"
                           "\"Smoothing is not available in this version.\" =\n{\n"
                           "\tger = \"Glätten ist in dieser Version nicht verfügbar.\"\n}\n");
    MvLanguage::Get()->SetLanguage(MvLanguageIndex::German);
    main->Open(kFogra39);
    RunCieConversion(main->mainId, mParent, 1, ID_CIE_TWO_DEGREES);
    auto* smooth = new MvwxSmoothDlg(main->mainId, mParent, "Smoothing");
    RunModal(smooth, [&] { Click(smooth, ID_TOOL_START); });
    smooth->Destroy();
    MvwxPump(20);
    main->SendToApp(MvAppMessage(5501, main->mainId, 0, "Width = 40\r\nHeight = 40\r\n", 0));
    EXPECT_EQ(main->errors,
        (std::vector<std::string>{"Die CIE-Umrechnung ist für FOGRA39L.ti3 nicht verfügbar: keine Spektren.",
            "The layout of 40 x 40 does not hold the 1617 patches of FOGRA39L.ti3."}));
    EXPECT_EQ(main->infos, std::vector<std::string>{"Glätten ist in dieser Version nicht verfügbar."});
}

} // namespace

namespace {

// The CMYK patch of those device values in the chart, -1 when none.
int PatchOf(const MvMatrix& device, std::initializer_list<double> values)
{
    for (int p = 0; p < device.GetCols(); ++p) {
        int k = 0;
        bool same = true;
        for (double v : values)
            same = same && std::abs(device(k++, p) - v) < 1e-9;
        if (same)
            return p;
    }
    return -1;
}

// The tone value dialog on FOGRA39L: the library sends the measured curves (5575) and the
// reference curves (5579) of the visible rows, and the graph draws both sets, the
// reference in its own colour. The reference's point at 50 % cyan is the colorimetric
// tone value increase of the chart's 50 % cyan patch between paper and solid, computed
// with the library directly.
TEST_F(ToolsRun, ToneValueDrawsTheMeasuredAndTheReferenceCurves)
{
    main->Open(kFogra39);
    auto* dialog = new MvwxToneValueDlg(main->mainId, mParent, "Tone value");
    MvwxPump(20);
    const std::string second = dialog->Graph->GetSecondCurveData().c_str();
    ASSERT_FALSE(second.empty()) << "no reference curves";
    ASSERT_NE(second.find("\"Cyan Reference\""), std::string::npos) << second.substr(0, 200);
    const std::string commands = dialog->Graph->GetCommands().c_str();
    EXPECT_NE(commands.find("c 128 128 128"), std::string::npos) << "the reference set is not drawn";

    const MvColorChart chart = Chart(kFogra39);
    const MvMatrix device = chart.GetDataSetByType(MvColorType::DeviceClass);
    const MvMatrix lab = ColorConvert(MvColorType::Lab, chart.GetDataSetByType(MvColorType::CIEClass));
    const int paper = PatchOf(device, {0, 0, 0, 0});
    const int solid = PatchOf(device, {100, 0, 0, 0});
    const int half = PatchOf(device, {50, 0, 0, 0});
    ASSERT_TRUE(paper >= 0 && solid >= 0 && half >= 0);
    const double increase
        = 100.0 * ColorimetricToneValue(lab.GetColumn(paper), lab.GetColumn(solid), lab.GetColumn(half), -1) - 50.0;
    // The drawing language writes numbers in the C locale, whatever the process's locale.
    std::ostringstream text;
    text.imbue(std::locale::classic());
    text << " 50.00/" << std::fixed << std::setprecision(2) << increase << ' ';
    const std::string point = text.str();
    const size_t section = second.find("\"Cyan Reference\"");
    const size_t next = second.find('"', section + 17);
    EXPECT_NE(second.substr(section, next - section).find(point), std::string::npos)
        << point << " in " << second.substr(section, 400);
    dialog->Destroy();
    MvwxPump(20);
}

// The dialog works on the set the data list highlights, not on the one opened last (a
// set without device values); its axis holds the curves from the first answer, and only
// a set that lacks what the message names gets it: one without device values the
// incomplete data, an RGB set its own message.
TEST_F(ToolsRun, ToneValueFitsTheAxisToTheHighlightedSetsCurves)
{
    const std::string samples = "/usr/share/colord/ref/CIE-TCS.sp";
    if (!std::filesystem::exists(samples))
        GTEST_SKIP() << samples << " is needed (colord-data)";
    main->Open(kFogra39);
    main->Open(samples);
    MvTempDir dir;
    const std::string rgb = dir.File("rgb.txt");
    {
        MvMatrix device(3, 3, MvColorType::RGB), lab(3, 3, MvColorType::Lab);
        for (int p = 0; p < 3; ++p) {
            device.GetValueRef(0, p) = 127.5 * p;
            lab.GetValueRef(0, p) = 95 - 30 * p;
        }
        MvColorChart chart;
        chart.AddDataSet(device, 0);
        chart.AddDataSet(lab, 0);
        chart.WriteFile(MvFileSpec(rgb.c_str()));
    }
    main->Open(rgb);
    const char* const incomplete = MvwxToneValueDlg::kNoCurves;
    const char* const rgbText = MvwxToneValueDlg::kNoRgbCurves;
    struct Case {
        int row;
        const char* message; // null: curves
    };
    for (const Case& c : {Case{0, nullptr}, Case{1, incomplete}, Case{2, rgbText}}) {
        SCOPED_TRACE(c.row);
        main->Select({c.row});
        auto* dialog = new MvwxToneValueDlg(main->mainId, mParent, "Tone value");
        MvwxPump(20);
        EXPECT_EQ(std::string(dialog->Graph->GetMessage().c_str()), c.message ? c.message : "");
        if (!c.message) {
            // FOGRA39L's increases, at most about 16 at 50 to 60 %: the axis holds them.
            double highest = 0;
            std::istringstream words(dialog->Graph->GetSecondCurveData().c_str());
            // Numbers in the C form whatever the process's locale.
            for (std::string word; words >> word;)
                if (const size_t slash = word.find('/'); slash != std::string::npos) {
                    double increase = 0;
                    std::from_chars(word.data() + slash + 1, word.data() + word.size(), increase);
                    highest = std::max(highest, increase);
                }
            EXPECT_GT(highest, 10);
            EXPECT_GE(dialog->Graph->GetYMax(), highest);
            EXPECT_LE(dialog->Graph->GetYMax(), highest + 10);
            EXPECT_EQ(dialog->Graph->GetYMin(), 0);
        }
        dialog->Destroy();
        MvwxPump(20);
    }
}

} // namespace

namespace {

// Every tool dialog as the launcher runs it, modally over the window that opened it, on
// a screen of 1280 x 800 under a window manager: it fits the screen, its texts are whole,
// and once the manager has mapped it its pixels are not all one colour.
TEST_F(ToolsRun, EveryToolDialogFitsTheScreenAndPaints)
{
    MvwxWindowManager manager;
    if (!manager.Running())
        GTEST_SKIP() << manager.Missing();
    ProgramStrings strings;
    main->Open(kFogra39);
    MvDorvikTest::RegisteredTools registered;
    int count = 0;
    const MvwxDorvikToolRow* rows = MvwxDorvikToolRows(&count);
    const wxSize screen(1280, 800);
    for (int i = 0; i < count; ++i) {
        SCOPED_TRACE(rows[i].titleKey);
        wxDialog* dialog = rows[i].factory(main->mainId, mParent, rows[i].titleKey);
        ASSERT_NE(dialog, nullptr);
        dialog->CentreOnParent();
        wxImage shot;
        wxRect rect;
        RunModal(dialog, [&] {
            // Mapped by the manager, then painted: the screen shows the dialog's area.
            MvwxWaitFor([&] { return dialog->IsShownOnScreen(); }, 5000);
            MvwxPump(300);
            rect = dialog->GetScreenRect();
            shot = MvwxCaptureScreen();
        });
        const wxSize size = dialog->GetSize();
        EXPECT_LE(size.x, screen.x) << size.x << " x " << size.y;
        EXPECT_LE(size.y, screen.y) << size.x << " x " << size.y;
        // A text lower or narrower than its lines is cut.
        std::function<void(wxWindow*)> whole = [&](wxWindow* window) {
            for (wxWindow* child : window->GetChildren()) {
                auto* text = dynamic_cast<wxStaticText*>(child);
                if (text && text->IsShown() && !text->GetLabel().empty()) {
                    const wxSize shown = text->GetSize(), needed = text->GetBestSize();
                    EXPECT_TRUE(shown.y >= needed.y && shown.x >= needed.x)
                        << "cut: \"" << text->GetLabel().Left(40).utf8_string() << "\" " << shown.x << " x "
                        << shown.y << " of " << needed.x << " x " << needed.y;
                }
                whole(child);
            }
        };
        whole(dialog);
        const wxRect visible = rect.Intersect(wxRect(wxPoint(0, 0), shot.GetSize()));
        ASSERT_FALSE(visible.IsEmpty()) << "not on the screen";
        const wxImage area = shot.GetSubImage(visible);
        EXPECT_FALSE(MvwxIsOneColour(area)) << "one colour: " << int(area.GetRed(0, 0)) << " "
                                            << int(area.GetGreen(0, 0)) << " " << int(area.GetBlue(0, 0));
        if (HasFailure())
            MvwxSaveArtefact(area, std::string("MvDorvik-tool-") + rows[i].titleKey);
        dialog->Destroy();
        MvwxPump(20);
    }
}

} // namespace
