// The Barbieri wizard on the stand-in library: the family table, construction, step lists
// and transitions, Start and Stop, the settings text both ways, the measure option lists,
// corner teaching, the keys, auto positioning and the measuring state.
#include "MvwxClasses/Wizards/MvwxDeviceOptionsBarbieriSpectroDlg.h"

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/radiobut.h>
#include <wx/spinctrl.h>
#include <wx/statbmp.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

#include "../MvwxWizardTestSupport.h"
#include "MvCore/MvError.h"
#include "MvwxClasses/Foundation/MvwxBook.h"
#include "MvwxClasses/Foundation/MvwxValidators.h"
#include "MvwxClasses/Layouts/MvwxDeviceSelection_wdr.h"

namespace {

using Wizard = MvwxDeviceOptionsBarbieriSpectroDlg;

// These four names choose the device family. The first two are both LFP models and differ in their
// pictures, and kOther matches no family although its text contains both product names.
const char kLfp[] = "barbieri Spectro LFP";
const char kQb[] = "barbieri Spectro LFP qb";
const char kPad[] = "barbieri Spectropad";
const char kOther[] = "barbieri Spectro LFP/Spectropad";

// Renders an expected message in the form that Sent() returns, id/param/param2/text. Msg(4610, 1)
// gives "4610/1/0/"; the last slash stays when the text is empty, so it must not be trimmed.
std::string Msg(int32_t id, int64_t param, int64_t param2 = 0, const std::string& text = "")
{
    return std::to_string(id) + "/" + std::to_string(param) + "/" + std::to_string(param2) + "/" + text;
}
// The second parameter comes last because few reports carry one. Report(12, "1") gives
// "4613/12/0/1" and Report(119, "", 1) gives "4613/119/1/".
std::string Report(int64_t param, const std::string& text = "", int64_t param2 = 0)
{
    return Msg(4613, param, param2, text);
}
// Head commands carry everything in the text, so both numbers stay 0: Head("HOME") gives
// "4614/0/0/HOME".
std::string Head(const std::string& command) { return Msg(4614, 0, 0, command); }

// Drives one wizard from both sides. FromLibrary plays the library's messages into it, Click, Key
// and the other helpers play the user, and Sent() or Reports() then show what the wizard sent
// back. The helpers below use the wizard member, so MakeBarbieri or MakeWithSteps has to come
// first.
class BarbieriTest : public WizardFixture {
protected:
    // May be called repeatedly within a test, as the case loops do; each call starts from a fresh
    // wizard. The reset after construction empties the list of sent messages, so what a test
    // compares begins with its own actions.
    Wizard* MakeBarbieri(const char* name)
    {
        holder.Reset();
        wizard = MakeWizard<Wizard>(name);
        StandIn().Reset();
        return wizard;
    }
    // The steps as the library's first page prompt builds them.
    Wizard* MakeWithSteps(const char* name)
    {
        MakeBarbieri(name);
        // The step list is empty after construction, and 4613 {Param 13} builds it, here with page
        // 1. Tests that turn pages start from this state, and the reset afterwards keeps the setup
        // out of their expected messages.
        FromLibrary(4613, 13, "", 1);
        StandIn().Reset();
        return wizard;
    }
    wxWindow* At(int id) const { return wizard->FindWindow(id); }
    std::string Label(int id) const { return At(id)->GetLabel().utf8_string(); }
    // Meant for ids of text controls: the result of the cast is used at once.
    std::string Value(int id) const { return dynamic_cast<wxTextCtrl*>(At(id))->GetValue().utf8_string(); }
    wxChoice* ChoiceAt(int id) const { return dynamic_cast<wxChoice*>(At(id)); }
    int Page() const { return dynamic_cast<MvwxBook*>(At(20007))->GetSelection(); }
    // ChangeValue sets the text without a wxEVT_TEXT event, so filling the fields runs no text
    // handler and sends nothing by itself.
    void SetFields(const char* x, const char* y)
    {
        dynamic_cast<wxTextCtrl*>(At(20049))->ChangeValue(x);
        dynamic_cast<wxTextCtrl*>(At(20051))->ChangeValue(y);
    }
    // The event is processed before Key returns, so a test can compare the sent messages right
    // away. It goes to the window with the given id, whichever window has the focus.
    void Key(int id, int code)
    {
        wxWindow* window = At(id);
        wxKeyEvent event = KeyDown(window, code, 0);
        window->ProcessWindowEvent(event);
    }

    // Null until MakeBarbieri has run, and replaced by each further call.
    Wizard* wizard = nullptr;
};

// The rows rule out matching by part of a name. The spectral unit's name begins like an LFP qb but
// is no LFP model, and the combined name contains "LFP" and "Spectropad" yet belongs to neither
// family. The "(SIM)" names are classed like the names without it.
TEST_F(BarbieriTest, FamilyTableByExactName)
{
    struct Case {
        const char* name;
        bool lfp, qb, pad;
    };
    const Case cases[] = {
        {"barbieri Spectro LFP", true, false, false},
        {"barbieri Spectro LFP (SIM)", true, false, false},
        {"barbieri Spectro LFP qb", true, true, false},
        {"barbieri Spectro LFP qb (SIM)", true, true, false},
        {"barbieri Spectro LFP qb spectral unit", false, true, false},
        {"barbieri Spectropad", false, false, true},
        {"barbieri Spectropad (SIM)", false, false, true},
        {"barbieri Spectro LFP/Spectropad", false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MakeBarbieri(c.name);
        ASSERT_NE(wizard, nullptr);
        EXPECT_EQ(wizard->IsLFPModel(), c.lfp);
        EXPECT_EQ(wizard->UsesQbPictures(), c.qb);
        EXPECT_EQ(wizard->IsSpectropad(), c.pad);
        // Only the LFP family has the auto-positioning box and Back.
        EXPECT_EQ(At(20009)->IsShown(), c.lfp);
        EXPECT_EQ(At(20009)->IsThisEnabled(), c.lfp);
        EXPECT_EQ(At(20011)->IsShown(), c.lfp);
        // Target rows by family.
        EXPECT_EQ(At(20053)->IsShown(), c.lfp);
        // Rows per page go with the LFP family and the chart width with the Spectropad, while the
        // horizontal gap shows for all. A name in neither family, such as the spectral unit,
        // therefore keeps the horizontal gap as its one target row of these four.
        EXPECT_EQ(At(20056)->IsShown(), c.pad);
        EXPECT_TRUE(At(20059)->IsShown());
        EXPECT_EQ(At(20062)->IsShown(), c.lfp);
        // Construction does not build the steps, whatever the family; they wait for a message from
        // the library.
        EXPECT_TRUE(wizard->GetSteps().empty());
    }
}

TEST_F(BarbieriTest, ConstructionStateAndLabels)
{
    MakeBarbieri(kLfp);
    EXPECT_EQ(wizard->GetTitle(), "Barbieri Setup Wizard");
    for (int id : {20008, 20030, 20032,
             20035, 20037, 20010,
             20041, 20042})
        EXPECT_FALSE(At(id)->IsShown()) << id;
    // The marker box is disabled as well as hidden, so showing it alone would not make it usable.
    EXPECT_FALSE(At(20041)->IsThisEnabled());
    EXPECT_TRUE(At(20043)->IsShown());
    EXPECT_FALSE(dynamic_cast<wxCheckBox*>(At(20009))->GetValue());
    EXPECT_EQ(ChoiceAt(20059)->GetSelection(), 0);
    EXPECT_EQ(ChoiceAt(20062)->GetSelection(), 0);
    struct Text {
        int id;
        const char* text;
    };
    for (const Text& t : {Text{20009, "Use auto positioning"}, Text{20011, "Back"},
             Text{20012, "Next"}, Text{20044, "Step:"},
             Text{20055, "Chart width (mm)"}, Text{20052, "Rows per page"},
             Text{20058, "Horizontal gap (mm)"}, Text{20068, "Measurement condition"},
             Text{20071, "Aperture size"}, Text{20010, "Recalibrate"},
             Text{20008, "Start auto positioning"}})
        EXPECT_EQ(Label(t.id), t.text) << t.id;
    EXPECT_EQ(At(20056)->GetToolTipText(), "Chart width in mm");
    EXPECT_EQ(At(20053)->GetToolTipText(), "Number of patches per column");
    for (const auto& [sizer, caption] : {std::pair{gBarbieriPositioningBoxSizer, "Positioning"},
             std::pair{gBarbieriTargetOptionsBoxSizer, "Chart options"},
             std::pair{gBarbieriMeasureOptionsBoxSizer, "Measure options"}})
        EXPECT_EQ(dynamic_cast<wxStaticBoxSizer*>(sizer)->GetStaticBox()->GetLabel(), caption);
    // The marker label wraps at 150 pixels: more than one line.
    EXPECT_NE(Label(20042).find('\n'), std::string::npos);
    // Digits only in both position fields.
    for (int id : {20049, 20051}) {
        // Comparing with the expression of a new MvwxIntegerValidator(false) ties both fields to
        // the shared definition, so the check still holds when that expression changes.
        auto* validator = dynamic_cast<MvwxRegExValidator*>(At(id)->GetValidator());
        ASSERT_NE(validator, nullptr) << id;
        EXPECT_EQ(validator->GetExpression(), MvwxIntegerValidator(false).GetExpression());
    }
    // 8 is the flag of the top left corner, so the wizard starts out pointing at the corner that
    // is taught first.
    EXPECT_EQ(wizard->GetCornerFlags(), 8);
    EXPECT_TRUE(wizard->IsHeadUp());
    EXPECT_FALSE(wizard->IsMeasuring());
    EXPECT_EQ(wizard->GetWizardValue(), 1);
    // Looking up a page throws while the step list is empty. Once a list exists, a page that is
    // not in it gives index 0 instead, as the next test shows.
    EXPECT_THROW(wizard->IndexOfPage(0), MvError);
    EXPECT_TRUE(Sent().empty());
}

// A step is an index into the list and the entry there is the page to show: 0 the options, 1 a
// corner, 2 the measurement. Manual positioning visits page 1 three times, so step 3 still shows
// page 1 and step 4 shows page 2. Auto positioning drops the corners, and devices outside the LFP
// family have the options alone.
TEST_F(BarbieriTest, StepListsAndTransitions)
{
    struct Case {
        const char* name;
        bool autoPositioning;
        std::vector<int32_t> steps;
        std::vector<int> pages;  // the page after each Next from step 0
    };
    const Case cases[] = {
        {kLfp, false, {0, 1, 1, 1, 2}, {1, 1, 1, 2}},
        {kLfp, true, {0, 2}, {2}},
        {kPad, false, {0}, {}},
        {kOther, false, {0}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.autoPositioning ? " auto" : ""));
        MakeBarbieri(c.name);
        if (c.autoPositioning)
            FromLibrary(4613, 2, "1");
        // The box state has to arrive before this message, because the list is built here from the
        // state of that moment; the box message by itself leaves the list as it is.
        FromLibrary(4613, 13, "", 0);
        EXPECT_EQ(wizard->GetSteps(), c.steps);
        EXPECT_EQ(wizard->GetCurrentStep(), 0);
        for (size_t i = 0; i < c.pages.size(); ++i) {
            SCOPED_TRACE(i);
            Click(wizard, 20012);
            EXPECT_EQ(wizard->GetCurrentStep(), int(i) + 1);
            EXPECT_EQ(Page(), c.pages[i]);
        }
        const int last = int(c.steps.size()) - 1;
        EXPECT_EQ(Label(20012), c.steps.back() == 2 ? "Start" : "Next");
        if (c.steps.back() == 2) {
            EXPECT_EQ(Label(11), "Please press <Start> to begin the measurement.");
        }
        // Back reads "Recalibrate" on the measure step of manual positioning only.
        EXPECT_EQ(Label(20011), c.steps.back() == 2 && !c.autoPositioning ? "Recalibrate" : "Back");
        // With a one-entry list last is 0, so the loop starts at -1 and does not run. This is why
        // last is a signed int.
        for (int step = last - 1; step >= 0; --step) {
            Click(wizard, 20011);
            EXPECT_EQ(wizard->GetCurrentStep(), step);
        }
        // Back on step 0 does nothing.
        Click(wizard, 20011);
        EXPECT_EQ(wizard->GetCurrentStep(), 0);
        EXPECT_EQ(Page(), 0);
        EXPECT_EQ(Label(11), "Please use <Back> and <Next> to turn the setup pages.");
        // The measure page is at index 4 in the manual list and at 1 in the automatic one. A list
        // without it gives 0, the same as for a page number that cannot exist.
        EXPECT_EQ(wizard->IndexOfPage(2), c.steps.back() == 2 ? last : 0);
        EXPECT_EQ(wizard->IndexOfPage(-1), 0);
    }
}

// Param 13 and 14 use the wizard's own wording and take only the page number, which is raised to
// at least 1: both 0 and -5 read "page 1". Param 14 ignores a text sent along, while Param 15
// shows the sent text unchanged and does not even replace %PAGE%.
TEST_F(BarbieriTest, PagePromptsByMode)
{
    MakeBarbieri(kLfp);
    struct Case {
        int64_t param, param2;
        const char* text;
        const char* prompt;
    };
    const Case cases[] = {
        {13, 0, "", "Please measure page 1 ..."},
        {13, 3, "", "Please measure page 3 ..."},
        {14, 2, "ignored", "Please put page 2 on the measuring table..."},
        {14, -5, "", "Please put page 1 on the measuring table..."},
        {15, 4, "Page %PAGE% as sent", "Page %PAGE% as sent"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.prompt);
        FromLibrary(4613, c.param, c.text, c.param2);
        EXPECT_EQ(Label(20219), c.prompt);
        EXPECT_EQ(wizard->PagePrompt(), c.prompt);
    }
    // 4613 {Param 16}: rebuilt, then the step; a bad step does nothing.
    FromLibrary(4613, 16, "", 4);
    // Step 4 is the last of the five manual steps and shows page 2; index 9 is past the end of
    // that list.
    EXPECT_EQ(wizard->GetCurrentStep(), 4);
    EXPECT_EQ(Page(), 2);
    FromLibrary(4613, 16, "", 9);
    EXPECT_EQ(wizard->GetCurrentStep(), 4);
}

// With a single step, or with no list at all, Next has no page to turn to and starts the
// measurement directly. Both cases must send the same messages.
TEST_F(BarbieriTest, StartOutsideTheLfpFamilyAndBeforeAnyRebuild)
{
    for (bool rebuilt : {true, false}) {
        SCOPED_TRACE(rebuilt);
        MakeBarbieri(kOther);
        if (rebuilt)
            FromLibrary(4613, 13);
        StandIn().Reset();
        // Queued before ShowModal because that call blocks; the click runs once the modal loop
        // handles pending events.
        wizard->CallAfter([this] { Click(wizard, 20012); });
        EXPECT_EQ(wizard->ShowModal(), 1);
        // The order is part of the contract: the run is announced with 111, then the settings and
        // the corner text, still empty here, go out before 4610 switches measuring on. After that
        // come the result with 12 and the end with 119, whose second parameter repeats the value
        // that ShowModal returns.
        EXPECT_EQ(Sent(), std::vector<std::string>({Report(111),
                              Msg(4612, 0, 0, "1 -1 1 -1 -1 1 -1 -1 0.0 0.0"), Report(0),
                              Msg(4610, 1), Report(12, "1"),
                              Report(119, "", 1)}));
    }
    // Closing ends with 0: 4613 {Param 12} "0".
    StandIn().Reset();
    // Close returns false because the dialog is not destroyed: closing just ends the modal run,
    // and the same wizard is shown again below.
    wizard->CallAfter([this] { EXPECT_FALSE(wizard->Close(false)); });
    EXPECT_EQ(wizard->ShowModal(), 0);
    EXPECT_EQ(Reports(12), std::vector<std::string>({"0"}));
    // Shown already: 0 at once, still reported.
    wizard->Show(true);
    StandIn().Reset();
    // No run begins, so nothing has to be queued to end it and no 111 goes out. The 119 carries 0,
    // the value returned.
    EXPECT_EQ(wizard->ShowModal(), 0);
    EXPECT_EQ(Sent(), std::vector<std::string>({Report(119)}));
}

TEST_F(BarbieriTest, MeasuringStateStopAndTheLibrarysRun)
{
    MakeBarbieri(kLfp);
    FromLibrary(4613, 2, "1");
    // 4613 {Param 111, Param2 1}: the run opens at the measure step.
    bool modal = false;
    int stepInRun = -1;
    // Queued first because the 111 message further down runs the dialog modally and does not
    // return before the wizard ends. The captured locals stay valid, as this function is still
    // waiting inside that call.
    wizard->CallAfter([this, &modal, &stepInRun] {
        modal = wizard->IsModal();
        stepInRun = wizard->GetCurrentStep();
        FromLibrary(4610, 1);
        EXPECT_TRUE(wizard->IsMeasuring());
        EXPECT_EQ(Label(20012), "Stop");
        EXPECT_EQ(Label(11), "Please press <Stop> to cancel the measurement.");
        EXPECT_FALSE(At(20007)->IsThisEnabled());
        EXPECT_FALSE(At(20011)->IsThisEnabled());
        EXPECT_FALSE(At(20009)->IsThisEnabled());
        StandIn().Reset();
        Click(wizard, 20012);  // Stop
        // Stop is a request: it sends 4613 {Param 11} and 4610 with 0 but leaves the controls
        // alone. They change when the library's own 4610 arrives with 0.
        EXPECT_EQ(Sent(), std::vector<std::string>({Report(11), Msg(4610, 0)}));
        EXPECT_EQ(Label(20012), "Stop");  // until the library's 4610
        FromLibrary(4610, 1);               // the same state again: nothing
        EXPECT_EQ(Label(20012), "Stop");
        FromLibrary(4610, 0);
        EXPECT_FALSE(wizard->IsMeasuring());
        EXPECT_EQ(Label(20012), "Start");
        EXPECT_TRUE(At(20007)->IsThisEnabled());
        // Ends the modal run; without it the FromLibrary call below would not return.
        wizard->EndWizard(0);
    });
    // No page prompt was sent in this test, so this message has to build the step list itself
    // before it can open the measure step. With auto positioning that list is {0, 2}, hence step
    // 1.
    FromLibrary(4613, 111, "", 1);
    EXPECT_TRUE(modal);
    EXPECT_EQ(stepInRun, 1);
    // With manual positioning the measure step is step 4.
    FromLibrary(4613, 2, "0");
    wizard->CallAfter([this, &stepInRun] {
        stepInRun = wizard->GetCurrentStep();
        wizard->EndWizard(0);
    });
    // The box message before this does not touch the steps, so reaching step 4 shows that the run
    // builds its list anew as {0, 1, 1, 1, 2}.
    FromLibrary(4613, 111, "", 1);
    EXPECT_EQ(stepInRun, 4);
}

// The text has ten fields split at white space, tabs and line ends included. Field 1 is the wizard
// value, 3 the chart width, 6 the rows, 9 and 10 the horizontal and vertical gap. The other five
// are ignored on receipt and sent as -1.
TEST_F(BarbieriTest, SettingsTextBothWays)
{
    MakeWithSteps(kLfp);
    struct Case {
        const char* received;
        int value, width, rows, hgap, vgap;
        const char* sent;
    };
    // A gap selects its entry by number, in steps of 0.5: 0 is index 0, 0.5 is 1, 1.5 is 3 and 2.0
    // is 4. So "1.50" and "1,5" both find index 3 and go out as "1.5". A gap of 2.5 has no entry:
    // the choice shows none and its field is sent empty, which leaves the trailing space.
    const Case cases[] = {
        {"7 0 210 0 0 12 0 0 1 2.5", 7, 210, 12, 2, -1, "7 -1 210 -1 -1 12 -1 -1 1.0 "},
        {"3 9 500 9 9 40 9 9 0.5 1.50", 3, 500, 40, 1, 3, "3 -1 500 -1 -1 40 -1 -1 0.5 1.5"},
        // Short: missing fields read 0 ("0.0"); spins keep their ranges.
        {"2", 2, 1, 1, 0, 0, "2 -1 1 -1 -1 1 -1 -1 0.0 0.0"},
        {"5\t0\t2000\n0 0 5000 0 0 1,5 2.0", 5, 1000, 999, 3, 4, "5 -1 1000 -1 -1 999 -1 -1 1.5 2.0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.received);
        // The cases share one wizard, so the short text "2" must also overwrite what the case
        // before it set: the width falls from 500 to 1, the lowest value of its spin, and does not
        // stay.
        FromLibrary(4612, 0, c.received);
        EXPECT_EQ(wizard->GetWizardValue(), c.value);
        EXPECT_EQ(dynamic_cast<wxSpinCtrl*>(At(20056))->GetValue(), c.width);
        EXPECT_EQ(dynamic_cast<wxSpinCtrl*>(At(20053))->GetValue(), c.rows);
        EXPECT_EQ(ChoiceAt(20059)->GetSelection(), c.hgap);
        EXPECT_EQ(ChoiceAt(20062)->GetSelection(), c.vgap);
        // The connection line follows every 4612.
        EXPECT_EQ(Label(11), "Connected to device: barbieri Spectro LFP");
        StandIn().Reset();
        wizard->SendSettings();
        EXPECT_EQ(Sent(), std::vector<std::string>({Msg(4612, 0, 0, c.sent)}));
    }
    // An empty text changes nothing.
    FromLibrary(4612, 0, "");
    // 5 is the value from the last case, so the empty text did not count as a text with ten
    // missing fields.
    EXPECT_EQ(wizard->GetWizardValue(), 5);
    // Rows per page both ways.
    StandIn().Reset();
    // A change of the rows is reported at once as 4613 {Param 101}, with -1 in front of the count.
    // The width change after it sends nothing and goes out with the settings text.
    Spin(wizard, 20053, 30);
    Spin(wizard, 20056, 30);
    EXPECT_EQ(Sent(), std::vector<std::string>({Report(101, "-1;30")}));
    auto* rows = dynamic_cast<wxSpinCtrl*>(At(20053));
    // The second field is the row count and the fourth the new maximum, so 12 is shown and the
    // range ends at 40.
    FromLibrary(4613, 101, "5;12;10;40");
    EXPECT_EQ(rows->GetValue(), 12);
    EXPECT_EQ(rows->GetMax(), 40);
    // A maximum below the minimum leaves the range.
    FromLibrary(4613, 101, "5;20");
    // The two range fields are missing here, so the count alone changes and the 40 from the
    // message before stays the maximum.
    EXPECT_EQ(rows->GetValue(), 20);
    EXPECT_EQ(rows->GetMax(), 40);
}

// Each list arrives as one text with an item per line and the selection in the second parameter.
// Filling the choice and enabling it happen at once, while the row is shown or hidden at the next
// rebuild of the steps.
TEST_F(BarbieriTest, MeasureOptionListsReplacementsAndRows)
{
    MakeWithSteps(kLfp);
    struct Case {
        int64_t param;
        const char* text;
        int64_t selection;
        int choice, label;
        // The address of the global handle, so the check further down reads the handle as it is at
        // that moment.
        wxSizer** row;
        std::vector<std::string> items;
        int selected;
        bool choiceEnabled, labelEnabled, rowShown;  // the row after the next rebuild
    };
    // Blank lines are skipped, and some numbers are replaced by words: -1 and 0 become "Manual"
    // and "Default" for the aperture, and 0 to 2 become the three measure modes. The observer and
    // illuminant rows stay hidden even with several items. Calibration shows its row with two
    // items but not with one, whereas the aperture row shows with a single item.
    const Case cases[] = {
        {3, "2\n10", 1, 20065, 20064, &gBarbieriObserverSizer, {"2", "10"}, 1,
            true, true, false},
        {4, "D50\nD65\nA", 2, 20067, 20066, &gBarbieriIlluminantSizer,
            {"D50", "D65", "A"}, 2, true, true, false},
        {5, "M0\nM1\n\nM2", 0, 20070, 20068, &gBarbieriMeasConditionSizer,
            {"M0", "M1", "M2"}, 0, true, true, true},
        {6, "-1\n0\n2", 2, 20072, 20071, &gBarbieriApertureSizer,
            {"Manual", "Default", "2"}, 2, true, true, true},
        // Whole items are replaced: 10 stays 10.
        {6, "10", -1, 20072, 20071, &gBarbieriApertureSizer, {"10"}, -1, true,
            false, true},
        {7, "White tile", 0, 20074, 20073, &gBarbieriCalibrationModeSizer,
            {"White tile"}, 0, false, true, false},
        {7, "White tile\nBlack trap", 1, 20074, 20073,
            &gBarbieriCalibrationModeSizer, {"White tile", "Black trap"}, 1, true, true, true},
        {8, "0\n1\n2", 1, 20076, 20075, &gBarbieriMeasureModeSizer,
            {"Up/Down on each patch", "Fast (default)", "Contactless"}, 1, true, true, true},
        // An empty text only selects.
        {8, "", 2, 20076, 20075, &gBarbieriMeasureModeSizer,
            {"Up/Down on each patch", "Fast (default)", "Contactless"}, 2, true, true, true},
    };
    // The order of the cases matters: the last one sends no items and relies on the list that the
    // case before it left in the choice.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.param) + " " + c.text);
        FromLibrary(4613, c.param, c.text, c.selection);
        std::vector<std::string> items;
        for (unsigned i = 0; i < ChoiceAt(c.choice)->GetCount(); ++i)
            items.push_back(ChoiceAt(c.choice)->GetString(i).utf8_string());
        EXPECT_EQ(items, c.items);
        EXPECT_EQ(ChoiceAt(c.choice)->GetSelection(), c.selected);
        EXPECT_EQ(ChoiceAt(c.choice)->IsThisEnabled(), c.choiceEnabled);
        EXPECT_EQ(At(c.label)->IsThisEnabled(), c.labelEnabled);
        FromLibrary(4613, 13);
        EXPECT_EQ(At(c.choice)->IsShown(), c.rowShown);
        EXPECT_EQ(*c.row != nullptr, true);
    }
    // Filling and selecting on behalf of the library is not reported back as if the user had
    // chosen.
    EXPECT_TRUE(Sent().empty());
    // Choices report their index.
    for (const auto& [id, param] : {std::pair{20072, 6}, std::pair{20070, 5},
             std::pair{20076, 8}}) {
        SCOPED_TRACE(id);
        StandIn().Reset();
        // The report holds the index and not the item's text, so the first condition goes out as
        // "0" and not as "M0".
        Choose(wizard, id, 0);
        EXPECT_EQ(Sent(), std::vector<std::string>({Report(param, "0")}));
    }
}

// The warning depends on the selected condition and on the family: M3 warns for the LFP and for a
// name in no family, but not for the Spectropad, and M0 does not warn.
TEST_F(BarbieriTest, TheM3WarningIcon)
{
    struct Case {
        const char* name;
        int index;
        bool warn;
    };
    for (const Case& c : {Case{kLfp, 1, true}, Case{kLfp, 0, false}, Case{kPad, 1, false}, Case{kOther, 1, true}}) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.index));
        MakeWithSteps(c.name);
        // The list arrives with M3 already selected, so choosing index 0 has to take the warning
        // away again and not merely leave it off.
        FromLibrary(4613, 5, "M0\nM3\nM30", 1);
        Choose(wizard, 20070, c.index);
        auto* icon = dynamic_cast<wxStaticBitmap*>(At(20069));
        const wxBitmap shown = icon->GetBitmap();
        // The height tells the two bitmaps apart: 16 pixels with the warning, 15 without it.
        EXPECT_EQ(shown.GetHeight(), c.warn ? 16 : 15);
        EXPECT_EQ(icon->GetToolTipText(), c.warn ? "Please make sure to use the M3 head!" : "");
    }
    // The list message updates it too.
    MakeWithSteps(kLfp);
    // Nothing is chosen by hand here, so the list message with its selection must set the icon
    // itself.
    FromLibrary(4613, 5, "M3", 0);
    EXPECT_EQ(dynamic_cast<wxStaticBitmap*>(At(20069))->GetBitmap().GetHeight(), 16);
}

// The corner text has one "x tab y" line for each corner in the order they are taught, then a
// fourth line that stays -1 -1. Leaving a corner step with Next writes the fields into its line,
// sends the whole text and then drives the head to the next corner. The first Next leaves the
// options, so it only drives, and the last one only sends the text because no corner follows.
TEST_F(BarbieriTest, CornerTeachingSendsAndStoresTheCorners)
{
    struct Case {
        const char* what;
        const char* received;  // the library's corner text first; null: none
        std::vector<std::pair<std::string, std::string>> fields;  // typed on corner 1, 2, 3
        std::vector<std::string> sent;
        std::string corners;
    };
    const Case cases[] = {
        {"empty text", nullptr, {{"120", "210"}},
            {Head("ABS\t0\t0"), Report(0, "120\t210\n0\t0\n0\t0\n-1\t-1"), Head("ABS\t0\t0")},
            "120\t210\n0\t0\n0\t0\n-1\t-1"},
        {"four lines", "100\t200\n900\t200\n900\t700\n-1\t-1", {{"", ""}, {"880", "205"}},
            {Head("ABS\t100\t200"), Report(0, "0\t0\n900\t200\n900\t700\n-1\t-1"),
                Head("ABS\t900\t200"), Report(0, "0\t0\n880\t205\n900\t700\n-1\t-1"),
                Head("ABS\t900\t700")},
            "0\t0\n880\t205\n900\t700\n-1\t-1"},
        // A short text still takes the corner taught on step 3.
        {"two lines", "10\t20\n30\t40", {{"10", "20"}, {"30", "40"}, {"50", "60"}},
            {Head("ABS\t10\t20"), Report(0, "10\t20\n30\t40\n0\t0\n-1\t-1"), Head("ABS\t30\t40"),
                Report(0, "10\t20\n30\t40\n0\t0\n-1\t-1"), Head("ABS\t0\t0"),
                Report(0, "10\t20\n30\t40\n50\t60\n-1\t-1")},
            "10\t20\n30\t40\n50\t60\n-1\t-1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MakeWithSteps(kLfp);
        if (c.received) {
            FromLibrary(4613, 0, c.received);
            // The first line fills the fields.
            const std::string text = c.received;
            // The x field must hold the number before the first tab, for example 100 from
            // "100\t200".
            EXPECT_EQ(Value(20049), text.substr(0, text.find('\t')));
        }
        StandIn().Reset();
        // Next comes before the typing, so that each pair lands on the corner it belongs to. The
        // extra Next after the loop leaves the last corner and stores it.
        for (const auto& [x, y] : c.fields) {
            Click(wizard, 20012);
            SetFields(x.c_str(), y.c_str());
        }
        Click(wizard, 20012);
        EXPECT_EQ(Sent(), c.sent);
        EXPECT_EQ(wizard->GetCornerText(), c.corners);
    }
}

// Both models go through the same corners with the same texts and differ only in the pictures. The
// flag names the corner being taught with one bit each: 8, 16, then 32.
TEST_F(BarbieriTest, CornerStepsPicturesFlagsAndRecalibrate)
{
    for (const char* name : {kLfp, kQb}) {
        SCOPED_TRACE(name);
        MakeWithSteps(name);
        const bool qb = std::string(name) == kQb;
        const struct {
            uint32_t flag;
            int picture;
            const char* info;
        } corners[] = {
            {8, qb ? 20273 : 20270, "Please move the measurement head to the top left corner of the chart area."},
            {16, qb ? 20274 : 20271, "Please move the measurement head to the top right corner of the chart area."},
            {32, qb ? 20275 : 20272, "Please move the measurement head to the bottom right corner of the chart area."},
        };
        for (const auto& corner : corners) {
            Click(wizard, 20012);
            EXPECT_EQ(wizard->GetCornerFlags(), corner.flag);
            EXPECT_EQ(Label(11), corner.info);
            const wxImage shown =
                dynamic_cast<wxStaticBitmap*>(At(20040))->GetBitmap().ConvertToImage();
            const wxImage expected = MDBarbieriSpectroBitmapsFunc(uint64_t(corner.picture)).ConvertToImage();
            // The width is asserted before the comparison because memcmp reads 180 * 120 * 3 =
            // 64800 bytes of RGB data from both images.
            ASSERT_EQ(shown.GetWidth(), 180);
            EXPECT_EQ(std::memcmp(shown.GetData(), expected.GetData(), 180 * 120 * 3), 0);
        }
        // Measure step and back with "Recalibrate": sent when leaving corner 3, not when
        // leaving the measure step.
        SetFields("7", "8");
        StandIn().Reset();
        Click(wizard, 20012);
        EXPECT_EQ(Reports(0).size(), 1u);
        StandIn().Reset();
        Click(wizard, 20011);
        EXPECT_EQ(wizard->GetCurrentStep(), 3);
        EXPECT_TRUE(Reports(0).empty());
        // Going back drives the head to the third corner as just stored, 7 and 8, and sends no
        // corner text.
        EXPECT_EQ(Sent(), std::vector<std::string>({Head("ABS\t7\t8")}));
    }
}

// The actions run in order on one wizard and build on each other: the chosen step size holds until
// the next one is chosen, and the head stays down until the second toggle.
TEST_F(BarbieriTest, HeadCommandsFromButtonsKeysAndFields)
{
    MakeWithSteps(kLfp);
    wizard->Show(true);  // focus goes to shown windows only
    StandIn().Reset();
    // Keys do nothing off the positioning page.
    Key(20049, WXK_UP);
    EXPECT_TRUE(Sent().empty());
    Click(wizard, 20012);
    SetFields("300", "400");
    struct Action {
        const char* what;
        std::function<void()> act;
        std::vector<std::string> sent;
        int focus;  // the window with the focus afterwards, 0: not checked
    };
    // Sets the radio button before its event goes out, so the handler finds the new step size in
    // place. The actions hold this lambda by reference, so it has to outlive the table.
    auto step = [this](int id) {
        Act<wxRadioButton>(wizard, id, wxEVT_RADIOBUTTON, 1, [](wxRadioButton* r, int) { r->SetValue(true); });
    };
    // The chosen step is the distance and the direction gives the sign: up is -y and left is +x.
    // At step 20 the up key sends "REL 0 -20", and at step 100 the right button sends "REL -100
    // 0". Choosing a step sends nothing and puts the focus in the x field. Tab in a position field
    // drives to the typed position and moves to the other field.
    const Action actions[] = {
        {"up button", [this] { Click(wizard, 20031); }, {Head("REL\t0\t-1")}, 0},
        {"left button", [this] { Click(wizard, 20033); }, {Head("REL\t1\t0")}, 0},
        {"step 20", [&step] { step(20047); }, {}, 20049},
        {"up key in x", [this] { Key(20049, WXK_UP); }, {Head("REL\t0\t-20")}, 20049},
        {"keypad right in y", [this] { Key(20051, WXK_NUMPAD_RIGHT); }, {Head("REL\t-20\t0")},
            20051},
        {"step 100", [&step] { step(20048); }, {}, 20049},
        {"down key on the dialog", [this] { Key(20007, WXK_DOWN); }, {Head("REL\t0\t100")}, 0},
        {"left key", [this] { Key(20012, WXK_LEFT); }, {Head("REL\t100\t0")}, 0},
        {"right button", [this] { Click(wizard, 20034); }, {Head("REL\t-100\t0")}, 0},
        {"down button", [this] { Click(wizard, 20036); }, {Head("REL\t0\t100")}, 0},
        {"home", [this] { Key(20049, WXK_HOME); }, {Head("HOME")}, 20049},
        {"end", [this] { Key(20051, WXK_END); }, {Head("END")}, 20051},
        {"tab in x", [this] { Key(20049, WXK_TAB); }, {Head("ABS\t300\t400")}, 20051},
        {"tab in y", [this] { Key(20051, WXK_TAB); }, {Head("ABS\t300\t400")}, 20049},
        {"tab elsewhere", [this] { Key(20012, WXK_TAB); }, {}, 0},
        {"another key", [this] { Key(20049, 'A'); }, {}, 0},
        {"enter in y", [this] {
             // Enter in a text control arrives as a command event and not as a key, so Key cannot
             // produce it. It sends the same ABS command as Tab but leaves the focus in y.
             wxCommandEvent enter(wxEVT_TEXT_ENTER, 20051);
             At(20051)->ProcessWindowEvent(enter);
         }, {Head("ABS\t300\t400")}, 20051},
        {"toggle", [this] { Click(wizard, 20043); }, {Head("HEADDOWN")}, 0},
        {"toggle again", [this] { Click(wizard, 20043); }, {Head("HEADUP")}, 0},
    };
    for (const Action& a : actions) {
        SCOPED_TRACE(a.what);
        StandIn().Reset();
        a.act();
        EXPECT_EQ(Sent(), a.sent);
        if (a.focus) {
            EXPECT_EQ(wxWindow::FindFocus(), At(a.focus));
        }
        // The busy flag lasts only for the send.
        EXPECT_FALSE(wizard->IsBusy());
        EXPECT_TRUE(At(20012)->IsThisEnabled());
    }
    // Two toggles bring the head back up, the state it had after construction.
    EXPECT_TRUE(wizard->IsHeadUp());
}

TEST_F(BarbieriTest, NextIsDisabledWhileAHeadCommandGoesOut)
{
    MakeWithSteps(kLfp);
    Click(wizard, 20012);
    StandIn().Reset();
    // The library answers the command inside the send with a head position.
    const QuorvexTestMatch match{kQuorvexMatchText, 0, 0, 0, "REL\t0\t-1"};
    const QuorvexTestReply reply{4613, 0, kWizardId, 1, 0, "55\t66"};
    StandIn().AddResponder(4614, &match, &reply, 1);
    // The up button at the initial step of 1 sends exactly the text the responder waits for; with
    // another step no reply would come. The reply reaches the wizard before its own send has
    // returned, and it still has to fill both fields and leave Next enabled afterwards.
    Click(wizard, 20031);
    EXPECT_EQ(Value(20049), "55");
    EXPECT_EQ(Value(20051), "66");
    EXPECT_EQ(wizard->GetHeadPositionText(), "55\t66");
    EXPECT_TRUE(At(20012)->IsThisEnabled());
}

TEST_F(BarbieriTest, AutoPositioningOnEachStep)
{
    MakeWithSteps(kLfp);
    // Sets the box before sending its event, as a user's click would, so the handler reads the new
    // state.
    auto toggle = [this](bool on) {
        Act<wxCheckBox>(wizard, 20009, wxEVT_CHECKBOX, on, [](wxCheckBox* b, int v) { b->SetValue(v); });
    };
    // On the options step: steps rebuilt, the wizard stays.
    toggle(true);
    EXPECT_EQ(Sent(), std::vector<std::string>({Report(2, "1")}));
    EXPECT_EQ(wizard->GetSteps(), std::vector<int32_t>({0, 2}));
    EXPECT_EQ(wizard->GetCurrentStep(), 0);
    toggle(false);
    EXPECT_EQ(wizard->GetSteps(), std::vector<int32_t>({0, 1, 1, 1, 2}));
    // On corner step 2: corner 2 stored and sent, then the measure step.
    Click(wizard, 20012);
    // The second Next leaves corner 1 with nothing typed, which stores it as 0 0 and explains the
    // first line of the text expected below.
    Click(wizard, 20012);
    SetFields("880", "205");
    StandIn().Reset();
    toggle(true);
    // The new state of the box is reported first. The corner in progress is then saved as if by
    // Next, so what was typed is not lost when the corner steps disappear.
    EXPECT_EQ(Sent(), std::vector<std::string>({Report(2, "1"),
                          Report(0, "0\t0\n880\t205\n0\t0\n-1\t-1")}));
    EXPECT_EQ(wizard->GetCurrentStep(), 1);
    EXPECT_EQ(Page(), 2);
    // Off on the measure step: corner step 1, driven to the stored top-left corner.
    StandIn().Reset();
    toggle(false);
    EXPECT_EQ(Sent(), std::vector<std::string>({Report(2, "0"), Head("ABS\t0\t0")}));
    // The index is 1 before and after, but the list has changed from {0, 2} to {0, 1, 1, 1, 2}, so
    // the same step now shows the first corner instead of the measurement.
    EXPECT_EQ(wizard->GetCurrentStep(), 1);
    EXPECT_EQ(Page(), 1);
    // The library's state: the box and the positioning controls, the steps unchanged.
    FromLibrary(4613, 2, "true");
    EXPECT_TRUE(dynamic_cast<wxCheckBox*>(At(20009))->GetValue());
    // The buttons and fields are disabled under auto positioning, as the user does not place the
    // head by hand then.
    EXPECT_FALSE(At(20031)->IsThisEnabled());
    EXPECT_FALSE(At(20049)->IsThisEnabled());
    // The box is on while the list still has its five manual entries: unlike the user's own click,
    // the library's message does not rebuild the steps.
    EXPECT_EQ(wizard->GetSteps().size(), 5u);
    FromLibrary(4613, 2, "0");
    EXPECT_TRUE(At(20031)->IsThisEnabled());
}

TEST_F(BarbieriTest, ServiceBoxesOnlyOverAShownWizard)
{
    MakeWithSteps(kLfp);
    FromLibrary(MvShowInfo, 0, "hidden", -2);
    wizard->Show(true);
    FromLibrary(MvShowInfo, 0, "no -2", 0);
    FromLibrary(MvShowAlert, 0, "not for the wizard", 5);
    // Each of the three messages misses one condition: the first came while the wizard was hidden,
    // the other two carry a last value other than -2. The box below meets both and is forwarded.
    EXPECT_TRUE(gForwarded.empty());
    FromLibrary(MvShowError, 0, "over the wizard", -2);
    ASSERT_EQ(gForwarded.size(), 1u);
    EXPECT_EQ(gForwarded[0].Text, "over the wizard");
    // The marker box follows 4613 {Param 10} and stays hidden.
    FromLibrary(4613, 10, "1");
    EXPECT_TRUE(dynamic_cast<wxCheckBox*>(At(20041))->GetValue());
    EXPECT_FALSE(At(20041)->IsShown());
    // The exit id ends with 0.
    StandIn().Reset();
    // Built by hand and sent to the dialog itself, so no button with this id is needed.
    wxCommandEvent exit(wxEVT_BUTTON, wxID_EXIT);
    wizard->ProcessWindowEvent(exit);
    EXPECT_EQ(Reports(12), std::vector<std::string>({"0"}));
    EXPECT_FALSE(wizard->IsShown());
}

}  // namespace
