// The Techkon wizard on the stand-in library: the device messages that arrange the page,
// attribute records and single options from the library, the options sent at once and
// those that wait for OK or Apply, and the reporting modal run.
#include "MvwxClasses/Wizards/MvwxDeviceOptionsTechkonDlg.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/notebook.h>

#include "../MvwxWizardTestSupport.h"
#include "MvTestSupport.h"
#include "MvwxClasses/Layouts/MvwxDeviceSelection_wdr.h"

namespace {

using Wizard = MvwxDeviceOptionsTechkonDlg;

// Builds the text form in which Sent() lists an option message: Option(5, "0") gives "4613/5/0/0".
// The third part is fixed at 0, so messages that carry a value there, such as the end report of a
// run, are written out in full.
std::string Option(int option, const std::string& text) { return "4613/" + std::to_string(option) + "/0/" + text; }

class TechkonTest : public WizardFixture {
protected:
    // Leaves a new wizard with an empty message log, so a later Sent() lists just what the test
    // itself causes. Calling it again replaces the wizard and makes older pointers to it unusable.
    Wizard* MakeTechkon(const char* name = "TECHKON SpectroJet")
    {
        // The previous wizard is released before the next one is built, so two of them do not
        // stand side by side.
        holder.Reset();
        wizard = MakeWizard<Wizard>(name);
        StandIn().Reset();
        return wizard;
    }
    wxWindow* At(int id) const { return wizard->FindWindow(id); }
    // The id must belong to a wxTextCtrl of the page. For another kind of control the cast gives
    // null and the call on it crashes the test.
    std::string Value(int id) const { return dynamic_cast<wxTextCtrl*>(At(id))->GetValue().utf8_string(); }
    wxChoice* ChoiceAt(int id) const { return dynamic_cast<wxChoice*>(At(id)); }
    // Reads the caption of page 0, which the device messages rewrite with the device name.
    std::string Tab() const
    {
        return dynamic_cast<wxNotebook*>(At(ID_MD_TECHKON_NOTEBOOK))->GetPageText(0).utf8_string();
    }

    // Null until MakeTechkon has run, so a test calls that before At, Value, ChoiceAt or Tab.
    Wizard* wizard = nullptr;
};

// One "key = value" pair per line, with tabs between the names of a list. The selections are given
// in two ways: MeasurementCondition is an index, so 2 means "M2", while Observer and Illumination
// are item texts, so "10" and "D65" both end up at index 1.
const char kRecord[] = "MeasurementConditionNames = M0\tM1\tM2\nIlluminantNames = D50\tD65\nObserverNames = 2\t10\n"
                       "PatchWidth = 6.5\nGapWidth = 1\nMeasurementCondition = 2\nPolFilter = true\nObserver = 10\n"
                       "Illumination = D65";

TEST_F(TechkonTest, BeforeTheFirstDeviceMessageEverythingShows)
{
    MakeTechkon();
    // Relies on the layout ids from REFRESH to OBSERVER being consecutive and all present on the
    // page. A gap in the numbering would make At return null here.
    for (int id = ID_MD_TECHKON_REFRESH; id <= ID_MD_TECHKON_OBSERVER; ++id)
        EXPECT_TRUE(At(id)->IsShown()) << id;
    EXPECT_TRUE(At(ID_MD_TECHKON_APPLY)->IsShown());
    EXPECT_TRUE(At(ID_MD_TECHKON_OK)->IsShown());
    // The tab starts with the short caption. The full device name appears there once a device
    // message has arrived.
    EXPECT_EQ(Tab(), "SpectroJet");
    // Without a string file the keys show.
    EXPECT_EQ(At(ID_MD_TECHKON_PATCH_WIDTH_LABEL)->GetLabel(), "TSJPatchWidthLabel");
    EXPECT_EQ(ChoiceAt(ID_MD_TECHKON_POLFILTER)->GetString(1), "TSJPolfilterOn");
    EXPECT_EQ(At(ID_MD_TECHKON_REFRESH)->GetLabel(), "Refresh");
    EXPECT_EQ(At(ID_MD_TECHKON_OK)->GetLabel(), "OK");
    EXPECT_EQ(wizard->GetPendingMask(), 0);
    EXPECT_TRUE(Sent().empty());
}

// The text of a device message is split at semicolons into name and mode. The name decides whether
// the width rows show, the mode whether the condition row does, and the two work independently.
TEST_F(TechkonTest, DeviceMessagesArrangeThePage)
{
    struct Case {
        const char* text;
        const char* name;
        const char* mode;
        bool jet, condition;
    };
    // All cases run on one wizard, so rows hidden by one case must come back in a later one: the
    // widths return in the second, the condition in the fourth. The lower-case name shows that the
    // name is compared with case, a missing semicolon gives an empty mode, and a third part is
    // dropped.
    const Case cases[] = {
        {"TECHKON SpectroDens;2", "TECHKON SpectroDens", "2", false, true},
        {"TECHKON SpectroJet;1", "TECHKON SpectroJet", "1", true, false},
        {"TECHKON SpectroJet", "TECHKON SpectroJet", "", true, false},
        {"techkon spectrojet;2", "techkon spectrojet", "2", false, true},
        {"TECHKON SpectroJet;2;x", "TECHKON SpectroJet", "2", true, true},
    };
    MakeTechkon("TECHKON SpectroDens");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        FromLibrary(MvWizardControl, 0, c.text);
        EXPECT_EQ(wizard->GetDeviceName(), c.name);
        EXPECT_EQ(wizard->GetModeText(), c.mode);
        EXPECT_EQ(Tab(), c.name);
        for (int id : {ID_MD_TECHKON_PATCH_WIDTH_LABEL, ID_MD_TECHKON_PATCH_WIDTH, ID_MD_TECHKON_PATCH_WIDTH_UNIT,
                 ID_MD_TECHKON_GAP_WIDTH_LABEL, ID_MD_TECHKON_GAP_WIDTH, ID_MD_TECHKON_GAP_WIDTH_UNIT})
            EXPECT_EQ(At(id)->IsShown(), c.jet) << id;
        // This item is reached through the layout's global sizer pointer because it has no id to
        // look up. It has to follow the width rows, or an empty gap would stay behind.
        EXPECT_EQ(gTechkonSpacerRowSizer1->GetItem(size_t(0))->IsShown(), c.jet);
        for (int id : {ID_MD_TECHKON_CONDITION_LABEL, ID_MD_TECHKON_CONDITION}) {
            EXPECT_EQ(At(id)->IsShown(), c.condition) << id;
            // IsThisEnabled reads the control's own flag. IsEnabled would also depend on the
            // parents and could hide a wrong state.
            EXPECT_EQ(At(id)->IsThisEnabled(), c.condition) << id;
        }
        // Hidden for good.
        for (int id : {ID_MD_TECHKON_APPLY, ID_MD_TECHKON_REFRESH, ID_MD_TECHKON_SCAN_LENGTH, ID_MD_TECHKON_BOUNDARIES})
            EXPECT_FALSE(At(id)->IsShown()) << id;
        for (int id : {ID_MD_TECHKON_POLFILTER, ID_MD_TECHKON_ILLUMINANT, ID_MD_TECHKON_OBSERVER})
            EXPECT_TRUE(At(id)->IsShown() && At(id)->IsThisEnabled()) << id;
    }
    EXPECT_TRUE(Sent().empty());
}

TEST_F(TechkonTest, AttributeRecordsAndSingleOptionsFillThePage)
{
    MakeTechkon();
    // A fresh record: observer "10" and a checked box by default, filter from the message.
    FromLibrary(MvWizardReport, 5, "true");
    EXPECT_EQ(ChoiceAt(ID_MD_TECHKON_POLFILTER)->GetSelection(), 1);
    EXPECT_TRUE(dynamic_cast<wxCheckBox*>(At(ID_MD_TECHKON_BOUNDARIES))->GetValue());

    // A record replaces the options and refills the lists, so the three tab-separated names give
    // three conditions, and selections are made on the new items.
    FromLibrary(MvWizardData, kWizardAttributes, kRecord);
    EXPECT_EQ(Value(ID_MD_TECHKON_PATCH_WIDTH), "6.5");
    EXPECT_EQ(Value(ID_MD_TECHKON_GAP_WIDTH), "1");
    EXPECT_EQ(ChoiceAt(ID_MD_TECHKON_CONDITION)->GetCount(), 3u);
    EXPECT_EQ(ChoiceAt(ID_MD_TECHKON_CONDITION)->GetSelection(), 2);
    EXPECT_TRUE(ChoiceAt(ID_MD_TECHKON_CONDITION)->IsThisEnabled());
    EXPECT_EQ(ChoiceAt(ID_MD_TECHKON_POLFILTER)->GetSelection(), 1);
    EXPECT_EQ(ChoiceAt(ID_MD_TECHKON_OBSERVER)->GetSelection(), 1);
    EXPECT_EQ(ChoiceAt(ID_MD_TECHKON_ILLUMINANT)->GetSelection(), 1);
    // No "RemoveScanBoundaries": false.
    EXPECT_FALSE(dynamic_cast<wxCheckBox*>(At(ID_MD_TECHKON_BOUNDARIES))->GetValue());

    // One option as the library reports it: its number, the text that arrives and the text the
    // wizard then keeps.
    struct Step {
        int option;
        const char* text;
        std::string stored;
    };
    // Stored texts are normalised by type. A width may come with a decimal comma and is kept with
    // a point, the scan length loses its fraction (250.9 becomes 250), and the boundaries flag
    // turns into a word. The filter text is kept as it came, even when it does not read as true.
    const Step steps[] = {
        {1, "12", "12"},
        {2, "0,75", "0.75"},
        {3, "250.9", "250"},
        {4, "1", "1"},
        {5, "yes", "yes"},
        {6, "2", "2"},
        {7, "A", "A"},
        {8, "0", "false"},
    };
    // Indexed by option number. Options start at 1, so slot 0 just fills the place.
    const char* const keys[] = {"", "DA_UpdatePatchWidth", "DA_UpdateGapWidth", "DA_UpdateScanLength",
        "DA_UpdateMeasCondition", "DA_UpdatePolfilter", "DA_UpdateObserver", "DA_UpdateIlluminant",
        "DA_UpdateRemoveScanBoundaries"};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.option);
        FromLibrary(MvWizardReport, s.option, s.text);
        // The default "?" tells a key that was not stored from one stored with an unexpected text.
        EXPECT_EQ(wizard->GetOptions().GetString(keys[s.option], "?"), s.stored);
    }
    EXPECT_EQ(Value(ID_MD_TECHKON_PATCH_WIDTH), "12");
    EXPECT_EQ(ChoiceAt(ID_MD_TECHKON_CONDITION)->GetSelection(), 1);
    EXPECT_EQ(ChoiceAt(ID_MD_TECHKON_POLFILTER)->GetSelection(), 0);  // "yes" is not true here
    // The observer arrives as an item text: "2" is found at index 0. Taken as an index it would
    // lie outside the two-item list.
    EXPECT_EQ(ChoiceAt(ID_MD_TECHKON_OBSERVER)->GetSelection(), 0);
    EXPECT_EQ(ChoiceAt(ID_MD_TECHKON_ILLUMINANT)->GetSelection(), -1);  // no item "A"
    // Options that come from the library do not mark anything as pending, so a later OK or Apply
    // does not echo them back.
    EXPECT_EQ(wizard->GetPendingMask(), 0);
    EXPECT_TRUE(Sent().empty());

    // An empty record keeps the options.
    FromLibrary(MvWizardData, kWizardAttributes, "");
    EXPECT_EQ(Value(ID_MD_TECHKON_PATCH_WIDTH), "12");
    // Refresh asks for the record again.
    Click(wizard, ID_MD_TECHKON_REFRESH);
    EXPECT_EQ(Sent(), std::vector<std::string>({"4612/0/0/"}));
}

TEST_F(TechkonTest, ConditionAndFilterGoAtOnceTheRestWithOk)
{
    MakeTechkon();
    FromLibrary(MvWizardData, kWizardAttributes, kRecord);
    // Both choices go out, the second included, although it restores the state the record had set.
    Choose(wizard, ID_MD_TECHKON_POLFILTER, 0);
    Choose(wizard, ID_MD_TECHKON_POLFILTER, 1);
    // The record already selected index 2. The choice is sent all the same, because there is no
    // comparison with the old value.
    Choose(wizard, ID_MD_TECHKON_CONDITION, 2);
    EXPECT_EQ(Sent(), std::vector<std::string>({Option(5, "0"), Option(5, "1"), Option(4, "2")}));
    EXPECT_EQ(wizard->GetPendingMask(), 0);

    // Typed widths are decimals; the gap and the observer wait for OK.
    StandIn().Reset();
    // The edits are made in the order 2, 6, 1 to show that the sending order below does not depend
    // on it.
    Type(wizard, ID_MD_TECHKON_GAP_WIDTH, "2.25");
    Choose(wizard, ID_MD_TECHKON_OBSERVER, 0);
    // Typing the value already in the field still marks the width as pending, so it is part of
    // what OK sends.
    Type(wizard, ID_MD_TECHKON_PATCH_WIDTH, "6.5");
    EXPECT_TRUE(Sent().empty());
    EXPECT_EQ(wizard->GetOptions().GetString("DA_UpdatePatchWidth", ""), "6.5");
    // ShowModal blocks until the dialog ends, so the click is queued first and runs inside the
    // modal loop.
    wizard->CallAfter([this] { Click(wizard, ID_MD_TECHKON_OK); });
    EXPECT_EQ(wizard->ShowModal(), wxID_OK);
    // The options go between the start report (111) and the end report (119), which carries the
    // value of wxID_OK, 5100. Widths leave with six decimals though they are stored as typed, and
    // the observer goes as the text of item 0, "2", not as its index.
    EXPECT_EQ(Sent(), std::vector<std::string>({"4613/111/0/", Option(1, "6.500000"), Option(2, "2.250000"),
                          Option(6, "2"), "4613/119/5100/"}));
    EXPECT_EQ(wizard->GetPendingMask(), 0);

    // Closing sends no option and keeps the mask; Apply then sends it.
    Type(wizard, ID_MD_TECHKON_GAP_WIDTH, "3");
    StandIn().Reset();
    // Close returns false, yet the modal run ends with 0.
    wizard->CallAfter([this] { EXPECT_FALSE(wizard->Close(false)); });
    EXPECT_EQ(wizard->ShowModal(), 0);
    EXPECT_EQ(Sent(), std::vector<std::string>({"4613/111/0/", "4613/119/0/"}));
    EXPECT_NE(wizard->GetPendingMask(), 0);
    StandIn().Reset();
    Click(wizard, ID_MD_TECHKON_APPLY);
    // The earlier OK cleared its bits, so Apply finds just the gap width pending.
    EXPECT_EQ(Sent(), std::vector<std::string>({Option(2, "3.000000")}));
    EXPECT_EQ(wizard->GetPendingMask(), 0);
}

TEST_F(TechkonTest, WidthsUnderACommaLocale)
{
    // Must outlive the wizard calls below, so it is held for the whole test.
    const MvCommaLocale comma;
    // Without the comma locale the checks below would pass without testing anything, so the test
    // stops here.
    ASSERT_TRUE(comma.Active()) << "the test command makes de_DE.UTF-8";
    MakeTechkon();
    // Stored, shown and sent with the C locale's point whatever the process locale.
    FromLibrary(MvWizardData, kWizardAttributes, "PatchWidth = 6.5\nGapWidth = 1.25");
    EXPECT_EQ(Value(ID_MD_TECHKON_PATCH_WIDTH), "6.5");
    EXPECT_EQ(Value(ID_MD_TECHKON_GAP_WIDTH), "1.25");
    FromLibrary(MvWizardReport, 2, "0,75");
    EXPECT_EQ(Value(ID_MD_TECHKON_GAP_WIDTH), "0.75");
    struct Typed {
        int id;
        const char* text;
        const char* key;
        const char* stored;
    };
    // One width is typed with a comma and one with a point. Both are accepted under the comma
    // locale and stored with a point.
    for (const Typed& t : {Typed{ID_MD_TECHKON_PATCH_WIDTH, "7,5", "DA_UpdatePatchWidth", "7.5"},
             Typed{ID_MD_TECHKON_GAP_WIDTH, "2.25", "DA_UpdateGapWidth", "2.25"}}) {
        SCOPED_TRACE(t.text);
        Type(wizard, t.id, t.text);
        EXPECT_EQ(wizard->GetOptions().GetString(t.key, ""), t.stored);
    }
    EXPECT_TRUE(Sent().empty());
    Click(wizard, ID_MD_TECHKON_APPLY);
    // The six-decimal text is a second conversion, separate from storing, and must keep to the
    // point as well.
    EXPECT_EQ(Sent(), std::vector<std::string>({Option(1, "7.500000"), Option(2, "2.250000")}));
}

TEST_F(TechkonTest, PendingOptionsGoInTheirOrderWithTheirDefaults)
{
    MakeTechkon();
    // An empty record: every option with its default text.
    wizard->SendOptionChanges(0x1fe);
    EXPECT_EQ(Sent(), std::vector<std::string>({Option(1, "0.000000"), Option(2, "0.000000"), Option(3, "0"),
                          Option(8, "1"), Option(4, "0"), Option(5, "0"), Option(7, ""), Option(6, "")}));
    StandIn().Reset();
    wizard->SendOptionChanges(0);
    wizard->SendOptionChanges(1);  // bit 0 is no option
    EXPECT_TRUE(Sent().empty());
    // The library starts the run with 4613 {Param 111}.
    wizard->CallAfter([this] { wizard->EndWizard(0); });
    FromLibrary(MvWizardReport, kWizardReportRun);
    EXPECT_EQ(RunResults(), std::vector<int64_t>({0}));
    // Other selectors are ignored.
    StandIn().Reset();
    // 9 and 0 lie just outside the option numbers 1 to 8.
    FromLibrary(MvWizardReport, 9, "1");
    FromLibrary(MvWizardReport, 0, "1");
    EXPECT_TRUE(Sent().empty());
}

}  // namespace
