// The main window, the colour comparison window and the data view against the stand-in's
// default mode, driven as a user does; the numbers they show checked against the colour
// library called directly on the same charts.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/filedlg.h>
#include <wx/listbox.h>
#include <wx/listctrl.h>
#include <wx/menu.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/notebook.h>
#include <wx/stattext.h>
#include <wx/testing.h>
#include <wx/textctrl.h>
#include <wx/textdlg.h>

#include "../MvwxDorvikMainTestSupport.h"
#include "MvColor/Charts/MvColorCharts.h"
#include "MvColor/ICC/MvICCProfile.h"
#include "MvColor/Science/MvCIETools.h"
#include "MvColor/Science/MvColorDifference.h"
#include "MvColor/Science/MvColorTools.h"
#include "MvColor/Science/MvColorTrafo.h"
#include "MvColor/Science/MvColors.h"
#include "MvMath/MvTrafo.h"
#include "MvTestSupport.h"
#include "MvTools/MvStatistics.h"
#include "Mvio/MvFileSpec.h"
#include "MvwxClasses/Foundation/Mvwx.h"
#include "MvwxClasses/Foundation/MvwxBase.h"
#include "MvwxClasses/Layouts/MvColorChartDlg_wdr.h"
#include "MvwxClasses/Layouts/MvwxDorvik_wdr.h"
#include "MvwxClasses/Panels/MvwxColorBasePanel.h"
#include "MvwxClasses/Views/MvwxColorPane.h"
#include "MvwxClasses/Views/MvwxColorPatchesExPane.h"
#include "MvwxClasses/Views/MvwxGraphPane.h"
#include "MvwxClasses/Views/MvwxTVIGraphPane.h"
#include "Projects/MvDorvik/MainWindow/MvwxDorvikCmpDlg.h"
#include "Projects/MvDorvik/MainWindow/MvwxDorvikViewDlg.h"

using namespace MvDorvikTest;

namespace {

constexpr const char* kFogra39 = "/usr/share/color/icc/FOGRA39L.ti3";
constexpr const char* kFogra40 = "/usr/share/color/icc/FOGRA40L.ti3";
constexpr const char* kCmykProfile = "/usr/share/color/icc/ghostscript/default_cmyk.icc";

MvColorChart Chart(const char* path)
{
    MvFileSpec file;
    file.SetPath(path);
    return MvColorChart(file);
}

MvMatrix Lab(const MvColorChart& chart)
{
    return ColorConvert(MvColorType::Lab, chart.GetDataSetByType(MvColorType::CIEClass));
}

MvStatistics DeltaEStatistics(const MvMatrix& a, const MvMatrix& b, int method, int classes = 0,
    const MvMatrix& device = MvMatrix())
{
    MvVector deltaE;
    MvColorDifference(method).DeltaEVector(deltaE, a, b);
    MvStatistics statistics;
    for (int p = 0; p < deltaE.GetDim(); ++p)
        if (classes == 0 || (Classify(device.GetColumn(p), 0.5, -1) & classes))
            statistics.Add(deltaE[p]);
    return statistics;
}

// The library's tone value in percent of the 50 % tint of channel k between the paper
// and the solid of its ramp; -1 without such a tint.
double HalfTintToneValue(const MvMatrix& device, const MvMatrix& lab, int k)
{
    const MvArray<int> ramp = FindChannelRamp(device, k, kRampUniqueValues);
    for (int i = 0; i < ramp.GetSize(); ++i)
        if (device(k, ramp[i]) == 50.0)
            return ToneValue(lab.GetColumn(ramp[0]), lab.GetColumn(ramp[ramp.GetSize() - 1]), lab.GetColumn(ramp[i]),
                       -1) * 100;
    return -1;
}

// The patches of the "White" and "Limits" groups.
bool InWhiteOrLimits(const MvMatrix& device, int patch)
{
    return (Classify(device.GetColumn(patch), 0.5, -1) & (kPatchWhite | kPatchAllExtreme)) != 0;
}

std::string Fixed(double value)
{
    return MvString::Format("%.2f", value).c_str();
}

std::string TextOf(wxWindow* window)
{
    if (auto* text = dynamic_cast<wxTextCtrl*>(window))
        return text->GetValue().utf8_str().data();
    return window ? window->GetLabel().utf8_str().data() : "";
}

template <class T> T* TopLevel()
{
    for (wxWindow* window : wxTopLevelWindows)
        if (auto* found = dynamic_cast<T*>(window); found && !window->IsBeingDeleted())
            return found;
    return nullptr;
}

// The command event a control raises after the user changed it.
void Fire(wxWindow* control, wxEventType type, int value)
{
    wxCommandEvent event(type, control->GetId());
    event.SetEventObject(control);
    event.SetInt(value);
    control->GetEventHandler()->ProcessEvent(event);
}

// A choice changed by the user: the toolkit's event carries the item's index and text.
void Choose(wxChoice* choice, const wxString& item)
{
    choice->SetStringSelection(item);
    wxCommandEvent event(wxEVT_CHOICE, choice->GetId());
    event.SetEventObject(choice);
    event.SetInt(choice->GetSelection());
    event.SetString(choice->GetStringSelection());
    choice->GetEventHandler()->ProcessEvent(event);
}

void Tick(wxWindow* window, int id, bool on)
{
    auto* box = dynamic_cast<wxCheckBox*>(window->FindWindow(id));
    ASSERT_NE(box, nullptr) << id;
    box->SetValue(on);
    Fire(box, wxEVT_CHECKBOX, on ? 1 : 0);
}

// The pointer moved over the patch, as the pane's hit test sees it; false when the pane
// shows no place of it.
bool PointAt(MvwxColorPatchesPane* pane, int patch)
{
    wxPoint at(-1, -1);
    const wxSize client = pane->GetClientSize();
    for (int y = 1; y < client.y && at.x < 0; y += 2)
        for (int x = 1; x < client.x && at.x < 0; x += 2)
            if (pane->HitTest(pane->CalcUnscrolledPosition(wxPoint(x, y)), pane->GetPaneVirtualSize())
                == patch)
                at = wxPoint(x, y);
    return at.x >= 0
        && MvwxWaitFor(
            [&] {
                pane->WarpPointer(at.x, at.y);
                return pane->HitTestAtPointer() == patch;
            },
            5000);
}

void DoubleClick(wxWindow* pane)
{
    wxMouseEvent click(wxEVT_LEFT_DCLICK);
    click.SetEventObject(pane);
    pane->GetEventHandler()->ProcessEvent(click);
}

void Toggle(MvwxDorvikMainDlg* main, int id)
{
    MvwxControlAccessor(main, id).SetBool(true);
    wxCommandEvent event(wxEVT_BUTTON, id);
    event.SetEventObject(main->FindWindow(id));
    main->GetEventHandler()->ProcessEvent(event);
}

// The main window whose save dialog answers with the test's path.
class FileMain : public MvwxDorvikMainDlg {
public:
    using MvwxDorvikMainDlg::MvwxDorvikMainDlg;
    int RunFileDialog(wxFileDialog&, wxArrayString& paths, int& filterIndex) override
    {
        if (answer.empty())
            return wxID_CANCEL;
        paths.clear();
        paths.Add(wxString::FromUTF8(answer.c_str()));
        filterIndex = 0;
        return wxID_OK;
    }
    std::string answer;
};

std::vector<std::string> Captions(wxMenu* menu)
{
    std::vector<std::string> captions;
    for (wxMenuItem* item : menu->GetMenuItems())
        if (!item->IsSeparator())
            captions.push_back(item->GetItemLabelText().utf8_str().data());
    return captions;
}

void Command(wxWindow* window, int id)
{
    wxCommandEvent event(wxEVT_MENU, id);
    event.SetEventObject(window);
    window->GetEventHandler()->ProcessEvent(event);
}

// Answers a text entry dialog (colour values, find) with a text.
class EnterColour : public wxExpectModalBase<wxTextEntryDialog, EnterColour> {
public:
    explicit EnterColour(std::string text) : mText(std::move(text)) { }

protected:
    int OnInvoked(wxTextEntryDialog* dialog) const override
    {
        dialog->SetValue(wxString::FromUTF8(mText.c_str()));
        return wxID_OK;
    }

private:
    std::string mText;
};

// Each modal dialog shown while it lives stays up for a moment, then is cancelled.
class ShowEachModalBriefly : public wxModalDialogHook {
public:
    ShowEachModalBriefly() { Register(); }
    ~ShowEachModalBriefly() override { Unregister(); }
    ShowEachModalBriefly(const ShowEachModalBriefly&) = delete;
    ShowEachModalBriefly& operator=(const ShowEachModalBriefly&) = delete;
    std::vector<std::string> shown;

protected:
    int Enter(wxDialog* dialog) override
    {
        shown.push_back(dialog->GetTitle().utf8_str().data());
        dialog->CallAfter([dialog] {
            MvwxPump(300);
            if (dialog->IsModal())
                dialog->EndModal(wxID_CANCEL);
        });
        return wxID_NONE;
    }
    void Exit(wxDialog*) override { }
};

// Answers the colour-values dialog: keeps the values it offers, then OK with the entered
// text.
class ColourValues : public wxExpectModalBase<wxTextEntryDialog, ColourValues> {
public:
    ColourValues(std::string* offered, std::string entered) : mOffered(offered), mEntered(std::move(entered))
    {
    }

protected:
    int OnInvoked(wxTextEntryDialog* dialog) const override
    {
        *mOffered = dialog->GetValue().utf8_string();
        dialog->SetValue(wxString::FromUTF8(mEntered.c_str()));
        return wxID_OK;
    }

private:
    std::string* mOffered;
    std::string mEntered;
};

// Keeps a message box's text and closes it.
class ReadBox : public wxExpectModalBase<wxMessageDialog, ReadBox> {
public:
    explicit ReadBox(std::string* message) : mMessage(message) { }

protected:
    int OnInvoked(wxMessageDialog* dialog) const override
    {
        *mMessage = dialog->GetMessage().utf8_string();
        return wxID_OK;
    }

private:
    std::string* mMessage;
};

// The main window on the stand-in's own program, with settings of the test's own.
class DefaultModeViews : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        setenv("XDG_CONFIG_HOME", mDir.File("config").c_str(), 1);
        setenv("XDG_CACHE_HOME", mDir.File("cache").c_str(), 1);
        const uint64_t mainId = StartDefaultMode();
        ASSERT_NE(mainId, 0u);
        main = Track(new FileMain(nullptr, mainId));
        main->Show();
    }

    void Open(std::vector<std::string> paths)
    {
        wxArrayString files;
        for (const std::string& path : paths)
            files.Add(path);
        auto* target = dynamic_cast<MvwxDorvikMainDlg::FileDropTarget*>(main->GetDataList()->GetDropTarget());
        ASSERT_TRUE(target->OnDropFiles(0, 0, files));
    }

    // The comparison window on the first two sets of the list.
    MvwxDorvikCmpDlg* OpenCompare()
    {
        main->GetDataList()->Select(0, true);
        main->GetDataList()->Select(1, true);
        Toggle(main, ID_DORVIK_COMPARE);
        auto* compare = TopLevel<MvwxDorvikCmpDlg>();
        if (compare)
            Track(compare);
        return compare;
    }

    MvwxDorvikViewDlg* OpenView()
    {
        Toggle(main, ID_DORVIK_VIEW);
        auto* view = TopLevel<MvwxDorvikViewDlg>();
        if (view)
            Track(view);
        return view;
    }

    MvTempDir mDir;
    MvEnvScope mEnv{"XDG_CONFIG_HOME", "XDG_CACHE_HOME"};
    FileMain* main = nullptr;
};

TEST_F(DefaultModeViews, CompareShowsTheColourDifferencesOfTheTwoSelectedSets)
{
    Open({kFogra39, kFogra40});
    ASSERT_EQ(main->GetDataList()->GetItemCount(), 2);
    main->GetDataList()->Select(0, true);
    main->GetDataList()->Select(1, true);
    Toggle(main, ID_DORVIK_COMPARE);
    auto* compare = TopLevel<MvwxDorvikCmpDlg>();
    ASSERT_NE(compare, nullptr);
    Track(compare);
    auto* reference = dynamic_cast<wxChoice*>(compare->FindWindow(ID_CMP_REF_CHOICE));
    auto* sample = dynamic_cast<wxChoice*>(compare->FindWindow(ID_CMP_SAMPLE_CHOICE));
    ASSERT_EQ(reference->GetCount(), 2u);
    EXPECT_EQ(reference->GetStringSelection(), "FOGRA39L.ti3");
    EXPECT_EQ(sample->GetStringSelection(), "FOGRA40L.ti3");

    const MvColorChart fogra39 = Chart(kFogra39);
    const MvColorChart fogra40 = Chart(kFogra40);
    const MvMatrix lab39 = Lab(fogra39);
    const MvMatrix lab40 = Lab(fogra40);
    const MvMatrix device = fogra39.GetDataSetByType(MvColorType::DeviceClass);
    auto statisticsText = [&] { return TextOf(compare->FindWindow(ID_CMP_STATISTIC)); };

    // The preferences' default method, then each one the user picks.
    const MvStatistics de76 = DeltaEStatistics(lab39, lab40, MvColorDiffMethod::DeltaE76);
    std::string shown = statisticsText();
    EXPECT_NE(shown.find("Method:    DeltaE-76"), std::string::npos) << shown;
    EXPECT_NE(shown.find("Patches:   1617 of 1617"), std::string::npos) << shown;
    EXPECT_NE(shown.find("Mean:      " + Fixed(de76.GetMean())), std::string::npos) << shown;
    EXPECT_NE(shown.find("Maximum:   " + Fixed(de76.GetMax())), std::string::npos) << shown;
    auto* mode = dynamic_cast<wxChoice*>(compare->FindWindow(ID_CMP_MODE));
    ASSERT_NE(mode, nullptr);
    EXPECT_EQ(mode->GetStringSelection(), "DeltaE-76");
    struct Case {
        const char* name;
        int method;
    };
    for (const Case& c : {Case{"DeltaE-2000", MvColorDiffMethod::DeltaE2000}, Case{"Delta-CMC 2:1", MvColorDiffMethod::CMC21},
             Case{"DeltaE-94", MvColorDiffMethod::DeltaE94}}) {
        SCOPED_TRACE(c.name);
        Choose(mode, c.name);
        const MvStatistics expected = DeltaEStatistics(lab39, lab40, c.method);
        shown = statisticsText();
        EXPECT_NE(shown.find("Mean:      " + Fixed(expected.GetMean())), std::string::npos) << shown;
        EXPECT_NE(shown.find("RMS:       " + Fixed(expected.GetRMS())), std::string::npos) << shown;
        EXPECT_NE(shown.find("Minimum:   " + Fixed(expected.GetMin())), std::string::npos) << shown;
    }

    // "White" and "Limits": only the paper and the cube corners count.
    for (int id : {ID_CMP_GROUP_FIRST, ID_CMP_GROUP_FIRST + 12}) {
        auto* box = compare->FindWindow(id);
        dynamic_cast<wxCheckBox*>(box)->SetValue(true);
        Fire(box, wxEVT_CHECKBOX, 1);
    }
    const MvStatistics groups
        = DeltaEStatistics(lab39, lab40, MvColorDiffMethod::DeltaE94, kPatchWhite | kPatchAllExtreme, device);
    ASSERT_GT(groups.GetCount(), 1);
    ASSERT_LT(groups.GetCount(), 1617);
    shown = statisticsText();
    EXPECT_NE(shown.find("Patches:   " + std::to_string(groups.GetCount()) + " of 1617"), std::string::npos) << shown;
    EXPECT_NE(shown.find("Mean:      " + Fixed(groups.GetMean())), std::string::npos) << shown;

    // The thresholds mark the patches whose difference lies between them, beside the groups.
    auto* pane = dynamic_cast<MvwxColorPatchesExPane*>(compare->FindWindow(ID_CMP_PANE));
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(pane->GetMarkCount(), groups.GetCount());
    MvCommObject user(compare->CommId, false);
    user.SendToApp(MvAppMessage(3037, compare->CommId, 0, "2", 0));
    user.SendToApp(MvAppMessage(3037, compare->CommId, 1, "3", 0));
    MvVector de94;
    MvColorDifference(MvColorDiffMethod::DeltaE94).DeltaEVector(de94, lab39, lab40);
    // Red for the differences from 2 to 3 among the compared patches, blue for the others.
    int between = 0;
    for (int p = 0; p < de94.GetDim(); ++p) {
        if (!InWhiteOrLimits(device, p))
            continue;
        const bool inRange = de94[p] >= 2 && de94[p] <= 3;
        between += inRange;
        wxColour mark(*wxBLACK);
        pane->GetMarkColour(p, &mark); // lightened or darkened against the patch
        EXPECT_EQ(mark.Red() > mark.Blue(), inRange) << p;
    }
    ASSERT_GT(between, 0);
    EXPECT_EQ(pane->GetMarkCount(), groups.GetCount());

    // A file dropped on the sample side becomes the sample.
    user.SendToApp(MvAppMessage(3033, compare->CommId, 0, "/usr/share/color/icc/FOGRA39L.ti3", 0));
    EXPECT_EQ(main->GetDataList()->GetItemCount(), 3);
    EXPECT_EQ(sample->GetSelection(), 2);
    EXPECT_NE(statisticsText().find("Mean:      0.00"), std::string::npos) << statisticsText();

    // The sample choice's pick reaches the window's statistics.
    sample->SetSelection(1);
    Fire(sample, wxEVT_CHOICE, 1);
    EXPECT_NE(statisticsText().find("Sample:    FOGRA40L.ti3"), std::string::npos);
    EXPECT_NE(statisticsText().find("Mean:      " + Fixed(groups.GetMean())), std::string::npos) << statisticsText();
    MvwxPump(300);
    MvwxSaveArtefact(MvwxCaptureScreen(), "MvDorvik-default-compare");
}

TEST_F(DefaultModeViews, TviPageShowsTheToneValuesOfTheLibrary)
{
    Open({kFogra39});
    MvwxDorvikViewDlg* view = OpenView();
    ASSERT_NE(view, nullptr);
    view->GetNotebook()->SetSelection(2);
    MvwxPump(100);
    MvwxTVIGraphPane* pane = view->GetTviGraph();
    ASSERT_NE(pane, nullptr);
    std::vector<std::string> names;
    for (const auto& entry : pane->GetChannelColours())
        names.push_back(entry.name.c_str());
    EXPECT_EQ(names, (std::vector<std::string>{"Cyan", "Magenta", "Yellow", "Black"}));
    EXPECT_EQ(pane->GetMissingCount(), 0);

    // The dot of every 50 % tint: the increase of the library's tone value.
    const MvColorChart chart = Chart(kFogra39);
    const MvMatrix device = chart.GetDataSetByType(MvColorType::DeviceClass);
    const MvMatrix lab = Lab(chart);
    const std::string commands = pane->GetCommands().c_str();
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        const double tone = HalfTintToneValue(device, lab, k);
        ASSERT_GE(tone, 0);
        // The increase, to the two decimals of the curve text.
        const std::string dot = MvString::Format("p 50.000000 %.6f", std::round((tone - 50) * 100) / 100).c_str();
        EXPECT_NE(commands.find(dot), std::string::npos) << dot;
    }
    MvwxPump(300);
    MvwxSaveArtefact(MvwxCaptureScreen(), "MvDorvik-default-tvi");
}

TEST_F(DefaultModeViews, OptionBoxesMarkThePatchesOfTheirClasses)
{
    Open({kFogra39});
    MvwxDorvikViewDlg* view = OpenView();
    ASSERT_NE(view, nullptr);
    auto* pane = dynamic_cast<MvwxColorPatchesExPane*>(view->Get2DPanel()->GetPane());
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(pane->GetMarkCount(), 0);
    const MvMatrix device = Chart(kFogra39).GetDataSetByType(MvColorType::DeviceClass);
    struct Case {
        int box;
        int classes; // of every box ticked so far
    };
    int shown = 0;
    for (const Case& c : {Case{10062, kPatchWhite}, Case{10074, kPatchWhite | kPatchAllExtreme}}) {
        SCOPED_TRACE(c.box);
        auto* box = dynamic_cast<wxCheckBox*>(view->FindWindow(c.box));
        box->SetValue(true);
        Fire(box, wxEVT_CHECKBOX, 1);
        EXPECT_EQ(pane->GetMarkCount(), CountByClass(device, c.classes, 0.5));
        EXPECT_GT(pane->GetMarkCount(), shown);
        shown = pane->GetMarkCount();
    }
    for (int id : {10062, 10074}) {
        auto* box = dynamic_cast<wxCheckBox*>(view->FindWindow(id));
        box->SetValue(false);
        Fire(box, wxEVT_CHECKBOX, 0);
    }
    EXPECT_EQ(pane->GetMarkCount(), 0);

    // Find: the patch of that id is highlighted and named in the info line.
    {
        wxTEST_DIALOG(Command(view, 5035), EnterColour("9"));
    }
    EXPECT_EQ(pane->GetHoverPatch(), 8);
    EXPECT_EQ(TextOf(view->FindWindow(10026)).rfind("9 Cyan 0.0 Magenta 100.0 ", 0), 0u) << TextOf(view->FindWindow(10026));
}

TEST_F(DefaultModeViews, SpiderWebAndCurvesDrawTheSolidsAndToneValues)
{
    Open({kFogra39});
    MvwxDorvikViewDlg* view = OpenView();
    ASSERT_NE(view, nullptr);
    const MvColorChart chart = Chart(kFogra39);
    const MvMatrix lab = Lab(chart);
    const MvMatrix device = chart.GetDataSetByType(MvColorType::DeviceClass);

    // The web's corners: the solids and the overprints of two of them, at their a* b*
    // (FOGRA39L's first three channels are cyan, magenta and yellow).
    view->GetNotebook()->SetSelection(3);
    MvwxPump(100);
    auto* spider = dynamic_cast<MvwxGraphPane*>(view->FindWindow(ID_SPIDER_GRAPH));
    ASSERT_NE(spider, nullptr);
    const std::string web = spider->GetCommands().c_str();
    const std::vector<std::vector<double>> solids = {{100, 0, 0, 0}, {100, 100, 0, 0}, {0, 100, 0, 0},
        {0, 100, 100, 0}, {0, 0, 100, 0}, {100, 0, 100, 0}};
    for (const std::vector<double>& solid : solids) {
        SCOPED_TRACE(solid[0] + solid[1] / 10 + solid[2] / 100);
        int patch = -1;
        for (int p = 0; p < device.GetCols() && patch < 0; ++p)
            if (device(0, p) == solid[0] && device(1, p) == solid[1] && device(2, p) == solid[2] && device(3, p) == 0)
                patch = p;
        ASSERT_GE(patch, 0);
        const std::string dot = MvString::Format("p %f %f", lab(1, patch), lab(2, patch)).c_str();
        EXPECT_NE(web.find(dot), std::string::npos) << dot;
    }
    MvwxPump(200);
    MvwxSaveArtefact(MvwxCaptureScreen(), "MvDorvik-default-spider");

    // The curves page names its boxes after the channels and draws the ticked ones.
    view->GetNotebook()->SetSelection(4);
    MvwxPump(100);
    for (int k = 0; k < 4; ++k)
        EXPECT_TRUE(view->FindWindow(10160 + k)->IsShown()) << k;
    EXPECT_EQ(view->FindWindow(10160)->GetLabel(), "Cyan");
    EXPECT_FALSE(view->FindWindow(10164)->IsShown());
    auto* box = dynamic_cast<wxCheckBox*>(view->FindWindow(10161));
    box->SetValue(true);
    Fire(box, wxEVT_CHECKBOX, 1);
    auto* curves = dynamic_cast<MvwxGraphPane*>(view->FindWindow(ID_CURVE_GRAPH));
    ASSERT_NE(curves, nullptr);
    const std::string drawn = curves->GetCommands().c_str();
    const double tone = HalfTintToneValue(device, lab, 1);
    ASSERT_GE(tone, 0);
    const std::string dot = MvString::Format("p 50.000000 %f", tone).c_str();
    EXPECT_NE(drawn.find(dot), std::string::npos) << dot;
    MvwxPump(200);
    MvwxSaveArtefact(MvwxCaptureScreen(), "MvDorvik-default-curves");
}

TEST_F(DefaultModeViews, ReferenceProfileIsComparedWithTheSet)
{
    if (!std::filesystem::exists(kCmykProfile))
        GTEST_SKIP() << "no CMYK profile installed";
    Open({kFogra39, kFogra40});
    MvwxDorvikViewDlg* view = OpenView();
    ASSERT_NE(view, nullptr);
    // The compare list holds the other set.
    auto* others = dynamic_cast<wxChoice*>(view->FindWindow(ID_VIEW_COMPARE));
    ASSERT_NE(others, nullptr);
    ASSERT_EQ(others->GetCount(), 1u);
    view->GetNotebook()->SetSelection(2);
    MvwxPump(50);
    auto* check = view->FindWindow(ID_VIEW_PROFILE_CHECK);
    dynamic_cast<wxCheckBox*>(check)->SetValue(true);
    Fire(check, wxEVT_CHECKBOX, 1);
    // A heading, then the installed CMYK profiles only.
    MvwxControlAccessor profiles(view, ID_VIEW_PROFILE);
    const MvArray<MvFileSpec>& files = view->GetProfileFiles();
    ASSERT_EQ(profiles.GetCount(), files.GetSize());
    EXPECT_EQ(std::string(profiles.GetItemString(0).c_str()).rfind("---------------", 0), 0u);
    int item = -1;
    for (int i = 1; i < files.GetSize(); ++i) {
        MvICCProfile profile;
        profile.ReadFile(files[i], 0);
        EXPECT_EQ(ICCSignatureToColorType(int(profile.GetHeader().colorSpace)), MvColorType::CMYK)
            << files[i].GetPath().c_str();
        if (files[i].GetPath() == kCmykProfile)
            item = i;
    }
    ASSERT_GT(item, 0) << files.GetSize() << " profiles";
    profiles.SetInt(item);
    Fire(view->FindWindow(ID_VIEW_PROFILE), wxEVT_COMBOBOX, item);

    // The difference of the set's colours from the profile's for its device values.
    const MvColorChart chart = Chart(others->GetString(0) == "FOGRA39L.ti3" ? kFogra40 : kFogra39);
    MvICCProfile profile;
    MvFileSpec file;
    file.SetPath(kCmykProfile);
    profile.ReadFile(file, 2);
    MvObjectPtr<MvTrafo> trafo;
    trafo.Adopt(profile.CreateTrafo(1, kICCNoLink));
    ASSERT_TRUE(trafo);
    const MvMatrix profileLab
        = ColorConvert(MvColorType::Lab, trafo->ApplyMatrix(chart.GetDataSetByType(MvColorType::DeviceClass)));
    const MvStatistics expected = DeltaEStatistics(Lab(chart), profileLab, MvColorDiffMethod::DeltaE2000);
    const std::string info = TextOf(view->FindWindow(10026));
    EXPECT_NE(info.find("default_cmyk.icc: DeltaE-2000 mean " + Fixed(expected.GetMean()) + ", maximum " +
                  Fixed(expected.GetMax()) + " over 1617 patches"),
        std::string::npos)
        << info;
    // The TVI page offers the profile's curves beside the set's.
    std::vector<std::string> names;
    for (const auto& entry : view->GetTviGraph()->GetChannelColours())
        names.push_back(entry.name.c_str());
    EXPECT_EQ(names.size(), 8u);
    EXPECT_EQ(names[1], "Cyan Reference");
    MvwxPump(300);
    MvwxSaveArtefact(MvwxCaptureScreen(), "MvDorvik-default-profile");
}

TEST_F(DefaultModeViews, RecentAndPredefinedChartsOpen)
{
    Open({kFogra39});
    // Opening the File menu lists the files opened so far; picking one opens it again.
    wxMenu* recent = main->GetBarRecentMenu();
    ASSERT_NE(recent, nullptr);
    wxMenuEvent opened(wxEVT_MENU_OPEN, 0, main->GetMenuBar()->GetMenu(0));
    main->GetEventHandler()->ProcessEvent(opened);
    EXPECT_EQ(Captions(recent), (std::vector<std::string>{kFogra39}));
    Command(main, 10102);
    ASSERT_EQ(main->GetDataList()->GetItemCount(), 2);

    // Activation lists the installed charts; the reference chart opens with its 24 patches.
    wxActivateEvent active(wxEVT_ACTIVATE, true, main->GetId());
    main->GetEventHandler()->ProcessEvent(active);
    wxMenuItem* predefined = main->GetMenuBar()->FindItem(5574);
    ASSERT_NE(predefined, nullptr);
    ASSERT_NE(predefined->GetSubMenu(), nullptr);
    const std::vector<std::string> charts = Captions(predefined->GetSubMenu());
    EXPECT_NE(std::find(charts.begin(), charts.end(), "FOGRA28L.ti3"), charts.end());
    int checker = wxNOT_FOUND;
    for (wxMenuItem* item : predefined->GetSubMenu()->GetMenuItems())
        if (item->GetItemLabelText() == "ColorChecker.cie")
            checker = item->GetId();
    if (checker == wxNOT_FOUND)
        GTEST_SKIP() << "no reference charts installed";
    Command(main, checker);
    ASSERT_EQ(main->GetDataList()->GetItemCount(), 3);
    EXPECT_EQ(main->GetDataList()->GetItemText(2, 0), "ColorChecker.cie");
    EXPECT_EQ(main->GetDataList()->GetItemText(2, 1), "24");
    // The newest file heads the recent list.
    main->GetEventHandler()->ProcessEvent(opened);
    EXPECT_EQ(Captions(recent).size(), 2u);
    EXPECT_NE(Captions(recent)[0].find("ColorChecker.cie"), std::string::npos);
}

TEST_F(DefaultModeViews, ExportsWriteWhatTheSetHolds)
{
    Open({kFogra39});
    EXPECT_TRUE(main->GetMenuBar()->IsEnabled(5512));
    EXPECT_TRUE(main->GetMenuBar()->IsEnabled(5513));
    EXPECT_FALSE(main->GetMenuBar()->IsEnabled(5514)) << "no spectra: no densities";
    const MvMatrix measured = Chart(kFogra39).GetDataSetByType(MvColorType::CIEClass);
    struct Case {
        int command;
        int type;
    };
    for (const Case& c : {Case{5512, MvColorType::Lab}, Case{5513, MvColorType::XYZ}}) {
        SCOPED_TRACE(c.command);
        main->answer = mDir.File("export" + std::to_string(c.command) + ".txt");
        Command(main, c.command);
        const MvColorChart written = Chart(main->answer.c_str());
        const MvMatrix values = written.GetDataSetByType(c.type);
        ASSERT_EQ(values.GetCols(), 1617);
        EXPECT_EQ(written.GetDataSetByType(MvColorType::DeviceClass).GetCols(), 1617);
        // As the library converts them, to the digits of the text.
        const MvMatrix expected = ColorConvert(c.type, measured);
        double worst = 0;
        for (int p = 0; p < values.GetCols(); ++p)
            for (int k = 0; k < 3; ++k)
                worst = std::max(worst, std::abs(values(k, p) - expected(k, p)));
        EXPECT_LT(worst, 1e-3);
    }
}

TEST_F(DefaultModeViews, PatchEditsReachTheListTheHistoryAndTheComparison)
{
    Open({kFogra39, kFogra40});
    main->GetDataList()->Select(0, true);
    main->GetDataList()->Select(1, true);
    Toggle(main, ID_DORVIK_COMPARE);
    auto* compare = TopLevel<MvwxDorvikCmpDlg>();
    ASSERT_NE(compare, nullptr);
    Track(compare);
    MvwxDorvikViewDlg* view = OpenView();
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->GetCurrentPatch(), 0);

    // Hovering a patch of the 2D page names it in the info line.
    MvCommObject pane(view->GetPanelCommId(), false);
    pane.SendToApp(MvAppMessage(3013, view->GetPanelCommId(), 5, MvString(), 0));
    const std::string info = TextOf(view->FindWindow(10026));
    EXPECT_EQ(info.rfind("6 Cyan ", 0), 0u) << info;
    EXPECT_NE(info.find("L* "), std::string::npos) << info;

    // "Edit..." on the first patch of the set the view shows.
    auto* shownSet = dynamic_cast<wxChoice*>(view->FindWindow(ID_VIEW_DATASET));
    ASSERT_NE(shownSet, nullptr);
    const std::string name = shownSet->GetStringSelection().utf8_str().data();
    const int edited = name == "FOGRA39L.ti3" ? 0 : 1;
    {
        wxTEST_DIALOG(Command(view, 20000), EnterColour("50 0 0"));
    }
    auto* history = dynamic_cast<wxListBox*>(main->FindWindow(ID_DORVIK_HISTORY_LIST));
    ASSERT_NE(history, nullptr);
    // Each file's opening keeps its entry, the edit follows.
    ASSERT_EQ(history->GetCount(), 3u);
    EXPECT_EQ(history->GetString(0), "Open FOGRA39L.ti3");
    EXPECT_EQ(history->GetString(1), "Open FOGRA40L.ti3");
    EXPECT_EQ(history->GetString(2), "Edit patch 1 of " + name + ": L*a*b* 50 0 0");
    MvMatrix labs[2] = {Lab(Chart(kFogra39)), Lab(Chart(kFogra40))};
    labs[edited].SetColumn(0, MvVector(3, MvColorType::Lab, 50.0, 0.0, 0.0));
    const MvStatistics expected = DeltaEStatistics(labs[0], labs[1], MvColorDiffMethod::DeltaE76);
    const std::string shown = TextOf(compare->FindWindow(ID_CMP_STATISTIC));
    EXPECT_NE(shown.find("Mean:      " + Fixed(expected.GetMean())), std::string::npos) << shown;

    // "Delete" on the set shown now (the main window's refreshed list may choose another):
    // one patch fewer in the list, and no patch-by-patch comparison.
    const std::string deletedName = shownSet->GetStringSelection().utf8_str().data();
    const int deleted = deletedName == "FOGRA39L.ti3" ? 0 : 1;
    Command(view, 20002);
    EXPECT_EQ(main->GetDataList()->GetItemText(deleted, 1), "1616");
    ASSERT_EQ(history->GetCount(), 4u);
    EXPECT_EQ(history->GetString(3), "Delete patch 1 of " + deletedName);
    EXPECT_NE(TextOf(compare->FindWindow(ID_CMP_STATISTIC)).find(deleted ? "1617 and 1616" : "1616 and 1617"),
        std::string::npos);
    // "Paste" with nothing copied: a box says so, the set keeps its patches.
    {
        wxTEST_DIALOG(Command(view, 20005), wxExpectModal<wxMessageDialog>(wxID_OK).Optional());
    }
    EXPECT_EQ(main->GetDataList()->GetItemText(deleted, 1), "1616");
    // "Copy" and "Paste": the copy goes in after the patch.
    ASSERT_EQ(shownSet->GetStringSelection(), deletedName);
    Command(view, 20003);
    Command(view, 20005);
    EXPECT_EQ(main->GetDataList()->GetItemText(deleted, 1), "1617");
    EXPECT_EQ(history->GetString(history->GetCount() - 1), "Paste a patch into " + deletedName);
    MvwxPump(300);
    MvwxSaveArtefact(MvwxCaptureScreen(), "MvDorvik-default-edits");
}

// The shown choices and check boxes under window that are narrower or lower than they
// need, each with its size and the size it needs.
std::vector<std::string> Squeezed(wxWindow* window)
{
    std::vector<std::string> squeezed;
    for (wxWindow* child : window->GetChildren()) {
        if (child->IsShownOnScreen() && (dynamic_cast<wxChoice*>(child) || dynamic_cast<wxCheckBox*>(child))) {
            const wxSize size = child->GetSize();
            const wxSize best = child->GetBestSize();
            if (size.x < best.x || size.y < best.y)
                squeezed.push_back(std::to_string(child->GetId()) + " \"" + child->GetLabel().utf8_string() + "\" "
                    + std::to_string(size.x) + " x " + std::to_string(size.y) + ", needs " + std::to_string(best.x)
                    + " x " + std::to_string(best.y));
        }
        for (std::string& inner : Squeezed(child))
            squeezed.push_back(std::move(inner));
    }
    return squeezed;
}

// Every control gets at least the size the toolkit needs for it: no GTK critical or
// warning while the main window, each page of the data view, the comparison window, the
// preferences and each tool dialog are on the screen.
class DefaultModeViewsInEnglish : public DefaultModeViews {
protected:
    void SetUp() override
    {
        // The program's string files, loaded as the program does before its first window.
        MvLanguage* strings = MvLanguage::Get();
        for (const char* file : {"/MvStrings-UTF8.txt", "/ApplicationStrings-UTF8.txt"})
            strings->LoadFile((TestFolder() + file).c_str(), true);
        strings->ChooseLanguage();
        strings->SetTextMode(1);
        DefaultModeViews::SetUp();
    }
};

TEST_F(DefaultModeViewsInEnglish, WindowsAreShownWithoutToolkitComplaints)
{
    MvwxToolkitMessages toolkit;
    ASSERT_TRUE(toolkit.Recording());
    std::vector<std::string> complaints;
    auto collect = [&](const std::string& step) {
        for (const std::string& message : toolkit.Take())
            complaints.push_back(step + ": " + message);
    };
    // As at a start with the view shown: the view opens before the chart.
    MvwxPump(300);
    collect("main window");
    MvwxDorvikViewDlg* view = OpenView();
    ASSERT_NE(view, nullptr);
    MvwxPump(300);
    collect("data view");
    Open({kFogra39});
    MvwxPump(300);
    collect("data view with a chart");
    wxNotebook* pages = view->GetNotebook();
    for (size_t page = 0; page < pages->GetPageCount(); ++page) {
        pages->SetSelection(page);
        MvwxPump(300);
        collect("data view page " + std::string(pages->GetPageText(page).utf8_str().data()));
    }

    // The comparison window on a second chart.
    Open({kFogra40});
    ASSERT_NE(OpenCompare(), nullptr);
    MvwxPump(300);
    collect("comparison window");
    // Its choices and boxes at their full width at the window's minimum width.
    auto* compare = TopLevel<MvwxDorvikCmpDlg>();
    EXPECT_EQ(compare->GetTitle(), "Color Comparison"); // the English text, not its key
    compare->SetSize(compare->GetMinSize());
    MvwxPump(300);
    collect("comparison window at its minimum size");
    for (const std::string& control : Squeezed(compare))
        ADD_FAILURE() << "comparison window: " << control;
    MvwxSaveArtefact(MvwxCaptureScreen(), "MvDorvik-default-compare");

    ShowEachModalBriefly modals;
    main->OpenPreferences();
    collect("preferences");
    EXPECT_EQ(modals.shown.size(), 1u);
    // Every tool dialog of the launcher, each on the open chart.
    RegisteredTools tools;
    int count = 0;
    const MvwxDorvikToolRow* rows = MvwxDorvikToolRows(&count);
    for (int i = 0; i < count; ++i) {
        main->LaunchTool(rows[i].commandId);
        collect(std::string("tool ") + rows[i].titleKey);
    }
    // Among them the averaging and the export chart dialogs (not every row opens a dialog
    // at once: some wait for a file or for the library's answer).
    for (const char* key : {"AveragingDlgTitle", "ExportChartDlgTitle"}) {
        const std::string title = MvLanguage::Get()->GetString(key, key, false).c_str();
        EXPECT_NE(std::find(modals.shown.begin(), modals.shown.end(), title), modals.shown.end()) << title;
    }
    std::string listed;
    for (const std::string& complaint : complaints)
        listed += "\n  " + complaint;
    EXPECT_TRUE(complaints.empty()) << complaints.size() << " toolkit messages:" << listed;
}

TEST_F(DefaultModeViews, DisplayDifferencesPaintsEveryPatchByItsDifference)
{
    Open({kFogra39, kFogra40});
    MvwxDorvikCmpDlg* compare = OpenCompare();
    ASSERT_NE(compare, nullptr);
    auto* pane = dynamic_cast<MvwxCmpColorPatchesPane*>(compare->FindWindow(ID_CMP_PANE));
    ASSERT_NE(pane, nullptr);
    auto colour = [pane](int p) {
        wxColour c;
        pane->GetOverrideColour(p, &c);
        return c;
    };
    EXPECT_EQ(colour(0), *wxBLACK) << "both sets shown, no third";

    const MvMatrix lab39 = Lab(Chart(kFogra39));
    const MvMatrix lab40 = Lab(Chart(kFogra40));
    Tick(compare, ID_CMP_DIFFERENCES, true);
    auto* mode = dynamic_cast<wxChoice*>(compare->FindWindow(ID_CMP_MODE));
    ASSERT_NE(mode, nullptr);
    struct Case {
        const char* name;
        int method;
    };
    // The preferences' method first, then one the user picks: from green to red as the
    // library's difference grows.
    for (const Case& c : {Case{"DeltaE-76", MvColorDiffMethod::DeltaE76},
             Case{"DeltaE-2000", MvColorDiffMethod::DeltaE2000}}) {
        SCOPED_TRACE(c.name);
        if (mode->GetStringSelection() != c.name)
            Choose(mode, c.name);
        MvVector deltaE;
        MvColorDifference(c.method).DeltaEVector(deltaE, lab39, lab40);
        std::vector<int> order(size_t(deltaE.GetDim()));
        for (size_t i = 0; i < order.size(); ++i)
            order[i] = int(i);
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return deltaE[a] < deltaE[b]; });
        const wxColour least = colour(order.front());
        const wxColour most = colour(order.back());
        EXPECT_GT(least.Green(), least.Red() + 50);
        EXPECT_GT(most.Red(), most.Green() + 50);
        int redness = -256;
        for (int p : order) {
            const int r = colour(p).Red() - colour(p).Green();
            ASSERT_GE(r, redness) << "patch " << p << ", difference " << deltaE[p];
            redness = r;
        }
    }
    MvwxPump(300);
    MvwxSaveArtefact(MvwxCaptureScreen(), "MvDorvik-default-differences");

    // "White" alone: the other patches are grey.
    Tick(compare, ID_CMP_GROUP_FIRST, true);
    const MvMatrix device = Chart(kFogra39).GetDataSetByType(MvColorType::DeviceClass);
    int white = 0;
    for (int p = 0; p < device.GetCols(); ++p) {
        const wxColour c = colour(p);
        const bool grey = c.Red() == c.Green() && c.Green() == c.Blue();
        const bool compared = (Classify(device.GetColumn(p), 0.5, -1) & kPatchWhite) != 0;
        white += compared;
        ASSERT_EQ(grey, !compared) << p;
    }
    EXPECT_GT(white, 0);

    // Cleared: both sets again.
    Tick(compare, ID_CMP_DIFFERENCES, false);
    for (int p : {0, 100, 1616})
        EXPECT_EQ(colour(p), *wxBLACK) << p;
}

TEST_F(DefaultModeViews, DoubleClickOnAPatchOpensItsColourValues)
{
    Open({kFogra39});
    MvwxDorvikViewDlg* view = OpenView();
    ASSERT_NE(view, nullptr);
    auto* pane = dynamic_cast<MvwxColorPatchesPane*>(view->Get2DPanel()->GetPane());
    ASSERT_NE(pane, nullptr);
    ASSERT_TRUE(MvwxWaitFor([pane] { return pane->IsShownOnScreen(); }, 5000));
    MvwxPump(10);
    const int patch = 8;
    ASSERT_TRUE(PointAt(pane, patch));
    std::string offered;
    {
        wxTEST_DIALOG(DoubleClick(pane), ColourValues(&offered, "40 10 -10"));
    }
    const MvMatrix lab = Lab(Chart(kFogra39));
    EXPECT_EQ(offered, Fixed(lab(0, patch)) + " " + Fixed(lab(1, patch)) + " " + Fixed(lab(2, patch)));
    auto* history = dynamic_cast<wxListBox*>(main->FindWindow(ID_DORVIK_HISTORY_LIST));
    ASSERT_NE(history, nullptr);
    ASSERT_EQ(history->GetCount(), 2u);
    EXPECT_EQ(history->GetString(1), "Edit patch 9 of FOGRA39L.ti3: L*a*b* 40 10 -10");

    // The 3D panel's own copy of a double click, addressed to the panels, opens nothing
    // (the view's copy did); a double click beside every patch neither.
    MvCommObject panels(view->GetPanelCommId(), false);
    panels.SendToApp(MvAppMessage(3013, view->GetPanelCommId(), patch, MvString(), 2));
    MvCommObject window(view->CommId, false);
    window.SendToApp(MvAppMessage(3013, view->CommId, uint64_t(-1), MvString(), 2));
    EXPECT_EQ(history->GetCount(), 2u);
}

// An image dropped on the data list: the library takes it, the patches-from-image dialog
// opens, and its Start is answered with the box that the tool is not available; no data
// set is listed. An image opened as a chart gets the chart reader's error instead.
TEST_F(DefaultModeViews, PatchesFromImageOpensOnADroppedImageAndSaysSoOnStart)
{
    RegisteredTools tools;
    Open({kFogra39});
    const std::string image = mDir.File("Photo.jpg");
    std::ofstream(image) << "not read: the library reads no images";
    std::string message;
    bool opened = false;
    auto start = Inspect<wxDialog>([&](wxDialog* dialog) {
        opened = dialog->FindWindow(10566) != nullptr; // the patch count
        wxWindow* button = dialog->FindWindow(5100);
        wxCommandEvent click(wxEVT_BUTTON, 5100);
        click.SetEventObject(button);
        button->ProcessWindowEvent(click);
        return 5100;
    });
    bool accepted = false;
    wxArrayString files;
    files.Add(image);
    auto* target = dynamic_cast<MvwxDorvikMainDlg::FileDropTarget*>(main->GetDataList()->GetDropTarget());
    {
        wxTEST_DIALOG(accepted = target->OnDropFiles(0, 0, files), start, ReadBox(&message));
    }
    EXPECT_TRUE(opened) << "the patches-from-image dialog";
    EXPECT_TRUE(accepted);
    EXPECT_EQ(message, "Patches from Image is not available in this version.");
    EXPECT_EQ(main->GetDataList()->GetItemCount(), 1);

    // Opened with another file, the image is no chart.
    files.Add(kFogra40);
    message.clear();
    {
        wxTEST_DIALOG(target->OnDropFiles(0, 0, files), ReadBox(&message));
    }
    EXPECT_FALSE(message.empty()) << "the chart reader's error";
    EXPECT_EQ(main->GetDataList()->GetItemCount(), 2);
}

TEST_F(DefaultModeViews, BoxTextsFollowTheLanguageOfTheStringFiles)
{
    MvwxApp::Get(); // the front end's answer to the library's text lookups
    MvLanguage::Get()->LoadText(
        "_DBInfo =\n{\n\tLanguage = ger\n}\n"
        "\"Sorting the patches by their difference is not available.\" =\n{\n"
        "\teng = \"Sorting the patches by their difference is not available.\"\n"
        "\tger = \"Das Sortieren der Felder nach ihrer Differenz ist nicht verfügbar.\"\n}\n"
        "\"No patch named %1 was found.\" =\n{\n\tger = \"Kein Feld namens %1 gefunden.\"\n}\n",
        true);
    MvLanguage::Get()->SetLanguage(MvLanguageIndex::German);
    Open({kFogra39, kFogra40});
    MvwxDorvikCmpDlg* compare = OpenCompare();
    ASSERT_NE(compare, nullptr);
    std::string message;
    {
        wxTEST_DIALOG(Tick(compare, ID_CMP_SORT, true), ReadBox(&message));
    }
    EXPECT_EQ(message, "Das Sortieren der Felder nach ihrer Differenz ist nicht verfügbar.");

    MvwxDorvikViewDlg* view = OpenView();
    ASSERT_NE(view, nullptr);
    {
        wxTEST_DIALOG(Command(view, 5035), EnterColour("ZZ9"), ReadBox(&message));
    }
    EXPECT_EQ(message, "Kein Feld namens ZZ9 gefunden.");
    // A text the files do not translate comes in English.
    {
        wxTEST_DIALOG(Command(view, 20005), ReadBox(&message));
    }
    EXPECT_EQ(message, "Nothing was copied: paste is not available.");
}

} // namespace
