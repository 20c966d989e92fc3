// The CIE conversion dialog: the illuminant entries and their modes, what each choice
// enables and sends, the emission file chosen or cancelled, the measurement and its
// cancel, the stored settings at opening, the Start records and the ways out.
#include "Projects/MvDorvik/Tools/MvwxCIEConversionDlg.h"

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/filedlg.h>
#include <wx/menu.h>
#include <wx/modalhook.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

#include "../MvwxToolDlgTestSupport.h"
#include "MvwxClasses/Foundation/Mvwx.h"
#include "MvwxClasses/Foundation/MvwxBase.h"
#include "MvwxClasses/Layouts/MvwxDorvikTools_wdr.h"
#include "Projects/MvDorvik/Common/MvwxDorvikPopup.h"

namespace {

using namespace MvToolTest;

// What opening sends when nothing is stored: mode 0, which is D50, an empty value and observer 0.
// A sent message is compared as one text, its number first and its content last, and the match is
// exact down to the line ends.
const std::string kOpened = "5594 4711 0 0 Mode = 0\r\nValue = \r\nObserver = 0\r\n";

class CIEConversionDlg : public ToolDialogTest {
protected:
    void TearDown() override
    {
        // The pop-up function outlives a test, and a failing ASSERT_ leaves the test body at once.
        // Clearing it here keeps CountPopup from being called in a later test, however this one
        // ended.
        MvwxSetDorvikPopup(nullptr);
        ToolDialogTest::TearDown();
    }
    MvwxCIEConversionDlg* Open() { return new MvwxCIEConversionDlg(kOwner, mParent, "CIE Conversion"); }
    // Must come before Open(), since the dialog takes its settings over while it is built, and
    // after any Reset(), which empties the store.
    void Seed(const char* key, const char* value) { DialogStandIn().SeedStore(1013, key, value); }
};

void ChooseIlluminant(wxWindow* dialog, int index)
{
    Choose(dialog, ID_CIE_ILLUMINANT, index);
}

// Plays typing a text and pressing Enter. The ASSERT_ returns from this helper only, so the
// calling test runs on even when the field is missing.
void Enter(wxWindow* dialog, const char* text)
{
    auto* field = dynamic_cast<wxTextCtrl*>(dialog->FindWindow(ID_CIE_VALUE));
    ASSERT_NE(field, nullptr);
    // ChangeValue() raises no text event, so whatever the dialog sends comes from the Enter event
    // below, which is handled before this function returns.
    field->ChangeValue(text);
    wxCommandEvent event(wxEVT_TEXT_ENTER, ID_CIE_VALUE);
    event.SetEventObject(field);
    event.SetString(text);
    field->ProcessWindowEvent(event);
}

// What the user sees of the choice, the value field and the observer.
struct State {
    // The index of the chosen entry, or -1 when none is chosen.
    int selection;
    bool valueEnabled;
    bool observerLabel;
    // One flag for both radio buttons; StateOf() checks that the two agree.
    bool observerButtons;
    bool operator==(const State& o) const
    {
        return selection == o.selection && valueEnabled == o.valueEnabled && observerLabel == o.observerLabel
            && observerButtons == o.observerButtons;
    }
};

// GoogleTest prints a State through this when a comparison fails; without it the message would
// show only raw bytes.
std::ostream& operator<<(std::ostream& out, const State& s)
{
    return out << "{selection " << s.selection << (s.valueEnabled ? ", value on" : ", value off")
               << (s.observerLabel ? ", label on" : ", label off")
               << (s.observerButtons ? ", observer on}" : ", observer off}");
}

State StateOf(wxWindow* dialog)
{
    // IsThisEnabled() gives the window's own flag. IsEnabled() would also be false under a
    // disabled parent and so hide what the dialog set on the control itself.
    const bool two = dialog->FindWindow(ID_CIE_TWO_DEGREES)->IsThisEnabled();
    EXPECT_EQ(two, dialog->FindWindow(ID_CIE_TEN_DEGREES)->IsThisEnabled());
    return {MvwxControlAccessor(dialog, ID_CIE_ILLUMINANT).GetInt(),
        dialog->FindWindow(ID_CIE_VALUE)->IsThisEnabled(),
        dialog->FindWindow(ID_CIE_OBSERVER_LABEL)->IsThisEnabled(), two};
}

// Answers the emission file chooser with the path, or cancels it when the path is empty.
class ChooserAnswer : public wxModalDialogHook {
public:
    // Both halves are needed: the hook ends the chooser's ShowModal() without showing it, and the
    // reader supplies the path that a chooser never shown cannot have. gPath is shared, so a
    // second object alive at the same time would replace the first one's path.
    explicit ChooserAnswer(std::string path) : mPath(std::move(path))
    {
        gPath = mPath;
        mOld = MvwxSetChooserReader(Read);
        Register();
    }
    ~ChooserAnswer() override
    {
        Unregister();
        // Puts back the reader found at construction, so the next chooser is not answered with
        // this object's path.
        MvwxSetChooserReader(mOld);
    }
    ChooserAnswer(const ChooserAnswer&) = delete;
    ChooserAnswer& operator=(const ChooserAnswer&) = delete;

    int shown = 0;
    wxString wildcard, name;

protected:
    int Enter(wxDialog* dialog) override
    {
        auto* chooser = dynamic_cast<wxFileDialog*>(dialog);
        // wxID_NONE lets a dialog that is no file chooser open as usual; another value becomes the
        // result of its ShowModal() at once.
        if (!chooser)
            return wxID_NONE;
        ++shown;
        wildcard = chooser->GetWildcard();
        name = chooser->GetName();
        return mPath.empty() ? wxID_CANCEL : wxID_OK;
    }
    void Exit(wxDialog*) override { }

private:
    // Static, with no object to ask, so it takes the path from gPath rather than from mPath.
    static MvwxChooserChoice Read(wxDialog*)
    {
        MvwxChooserChoice choice;
        choice.paths.Add(wxString::FromUTF8(gPath));
        return choice;
    }
    static inline std::string gPath;
    std::string mPath;
    MvwxChooserReader mOld = nullptr;
};

TEST_F(CIEConversionDlg, ModesOfTheEntriesAndBack)
{
    // Equal energy stands at index 3 with mode 8, so from index 4 on the mode is one less than the
    // index: the separator at 4 has mode 3, Kelvin at 5 has mode 4 and the measurement at 8 has
    // mode 7.
    const int modes[] = {0, 1, 2, 8, 3, 4, 5, 6, 7};
    for (int index = 0; index < 9; ++index) {
        SCOPED_TRACE(index);
        EXPECT_EQ(MvwxCIEConversionDlg::ModeForIndex(index), modes[index]);
        EXPECT_EQ(MvwxCIEConversionDlg::IndexForMode(modes[index]), index);
    }
    // Index 9 is the first past the end. Unknown values give -1 in both directions, never a
    // neighbouring entry.
    for (int index : {-1, 9, 100})
        EXPECT_EQ(MvwxCIEConversionDlg::ModeForIndex(index), -1);
    for (int mode : {-1, 9, 42})
        EXPECT_EQ(MvwxCIEConversionDlg::IndexForMode(mode), -1);
}

TEST_F(CIEConversionDlg, EachChoiceEnablesAndSends)
{
    // How the dialog opens on an empty store, and so also what remains when the first choice is
    // not accepted.
    const State d50{0, false, true, true};
    struct Case {
        const char* how;
        std::vector<int> chosen;
        const char* file; // the chooser's answer for "Emission (Open File...)"; "" cancels
        std::vector<std::string> sent;
        State after;
        // What GetCurrentIndex() gives at the end, which can differ from the visible selection:
        // after Kelvin and then a chosen file the selection is 7 while this is still 5. A
        // cancelled chooser puts the selection back on this entry.
        int current;
    };
    // Most entries send their mode from ModeForIndex() at once, so index 5 sends "Mode = 4". The
    // separator sends nothing and the selection goes back, and the measurement sends nothing until
    // its timer fires. A chosen emission file goes out with mode 7 and its path, although index 7
    // maps to mode 6. A path with a space is put in quotes.
    const Case cases[] = {
        {"D65", {1}, "", {"5594 4711 1 0 Mode = 1"}, {1, false, true, true}, 1},
        {"A", {2}, "", {"5594 4711 1 0 Mode = 2"}, {2, false, true, true}, 2},
        {"equal energy", {3}, "", {"5594 4711 1 0 Mode = 8"}, {3, false, true, true}, 3},
        {"Kelvin", {5}, "", {"5594 4711 1 0 Mode = 4"}, {5, true, true, true}, 5},
        {"XYZ", {6}, "", {"5594 4711 1 0 Mode = 5"}, {6, true, false, false}, 6},
        {"XYZ, then D65", {6, 1}, "", {"5594 4711 1 0 Mode = 5", "5594 4711 1 0 Mode = 1"},
            {1, false, true, true}, 1},
        {"the separator", {4}, "", {}, d50, 0},
        {"Kelvin, then the separator", {5, 4}, "", {"5594 4711 1 0 Mode = 4"}, {5, true, true, true}, 5},
        {"XYZ, then the separator", {6, 4}, "", {"5594 4711 1 0 Mode = 5"}, {6, true, true, true}, 6},
        {"an emission file", {7}, "/data/lamp.cie", {"5594 4711 1 0 Mode = 7\r\nValue = /data/lamp.cie\r\n"},
            {7, false, true, true}, 0},
        {"an emission file after Kelvin", {5, 7}, "/data/my lamp.cxf",
            {"5594 4711 1 0 Mode = 4", "5594 4711 1 0 Mode = 7\r\nValue = \"/data/my lamp.cxf\"\r\n"},
            {7, false, true, true}, 5},
        {"the chooser cancelled", {7}, "", {}, d50, 0},
        {"the chooser cancelled after Kelvin", {5, 7}, "", {"5594 4711 1 0 Mode = 4"}, {5, true, true, true},
            5},
        {"XYZ, then measure", {6, 8}, "", {"5594 4711 1 0 Mode = 5"}, {8, true, false, false}, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        // Empties the store and the list of sent messages, so each case opens on the defaults
        // whatever the case before did.
        DialogStandIn().Reset();
        MvwxCIEConversionDlg* dialog = Open();
        EXPECT_EQ(Sent(), std::vector<std::string>{kOpened});
        EXPECT_EQ(StateOf(dialog), d50);
        // Drops the opening record, so that c.sent lists the effect of the choices alone.
        DialogStandIn().Reset();
        ChooserAnswer chooser(c.file);
        for (int index : c.chosen)
            ChooseIlluminant(dialog, index);
        EXPECT_EQ(Sent(), c.sent);
        EXPECT_EQ(StateOf(dialog), c.after);
        EXPECT_EQ(dialog->GetCurrentIndex(), c.current);
        // In these cases index 7 is only ever the last choice, so looking at back() is enough; a
        // case that goes on after the file would need its own count.
        EXPECT_EQ(chooser.shown, c.chosen.back() == 7 ? 1 : 0);
        if (chooser.shown) {
            EXPECT_EQ(chooser.wildcard, MvwxCIEConversionDlg::kEmissionWildcard);
            EXPECT_EQ(chooser.name, "filedlg");
        }
        EXPECT_EQ(dialog->GetMeasureTimer().IsRunning(), c.chosen.back() == 8);
        // A dialog is deleted some time after Destroy(), not inside it, so a timer left running
        // could still fire and add its request to a following case.
        dialog->GetMeasureTimer().Stop();
        dialog->Destroy();
    }
}

TEST_F(CIEConversionDlg, TheMeasurementIsAskedForAndItsCancelReturnsToD50)
{
    for (bool cancelled : {false, true}) {
        SCOPED_TRACE(cancelled ? "cancelled" : "measured");
        DialogStandIn().Reset();
        MvwxCIEConversionDlg* dialog = Open();
        // XYZ comes first so that the accepted entry, 6, differs from both the measurement entry,
        // 8, and the default, 0; the checks below can then tell the three apart.
        ChooseIlluminant(dialog, 6);
        DialogStandIn().Reset();
        ChooseIlluminant(dialog, 8);
        wxTimer& timer = dialog->GetMeasureTimer();
        EXPECT_TRUE(timer.IsRunning());
        EXPECT_TRUE(timer.IsOneShot());
        EXPECT_EQ(timer.GetInterval(), 50);
        EXPECT_EQ(Sent(), std::vector<std::string>{}) << "nothing before the timer";
        // Notify() sends the timer event straight away, so the test needs neither an event loop
        // nor a wait of 50 ms. Stopping the timer first keeps it from firing again by itself.
        timer.Stop();
        timer.Notify();
        EXPECT_FALSE(timer.IsRunning());
        // The two possible answers: 1000 with 56 is the cancel and moves the selection to index 0,
        // while 5594 brings a text for the value field. The same 1000 with 55, at the end of this
        // test, leaves the selection alone.
        if (cancelled)
            FromLibrary(1000, 56);
        else
            FromLibrary(5594, 0, "Measured emission");
        EXPECT_EQ(Sent(), std::vector<std::string>{"2008 4711 5537 0 "});
        if (cancelled) {
            // Back at the default, the radio buttons usable; the label keeps its state.
            EXPECT_EQ(StateOf(dialog), (State{0, true, false, true}));
        } else {
            EXPECT_EQ(StateOf(dialog), (State{8, true, false, false}));
            EXPECT_EQ(MvwxControlAccessor(dialog, ID_CIE_VALUE).GetValue(), "Measured emission");
        }
        EXPECT_EQ(dialog->GetCurrentIndex(), 6) << "the last accepted entry stays";
        dialog->Destroy();
    }
    // Another 1000 changes nothing.
    MvwxCIEConversionDlg* dialog = Open();
    ChooseIlluminant(dialog, 2);
    FromLibrary(1000, 55);
    EXPECT_EQ(StateOf(dialog).selection, 2);
    dialog->Destroy();
}

TEST_F(CIEConversionDlg, TheValueFieldTalksToTheLibrary)
{
    MvwxCIEConversionDlg* dialog = Open();
    ChooseIlluminant(dialog, 5);
    DialogStandIn().Reset();
    Enter(dialog, "6500");
    // The library's answer replaces what was typed: 6500 goes out, and the field ends as "6504
    // Kelvin".
    FromLibrary(5594, 0, "6504 Kelvin");
    EXPECT_EQ(Sent(), std::vector<std::string>{"5594 4711 1 0 Value = 6500"});
    EXPECT_EQ(MvwxControlAccessor(dialog, ID_CIE_VALUE).GetValue(), "6504 Kelvin");
    dialog->Destroy();
}

TEST_F(CIEConversionDlg, TheStoredSettingsAtOpening)
{
    struct Case {
        const char* mode;
        const char* value;
        const char* observer;
        State state;
        bool ten;
        // The text of the opening record, without the numbers in front of it.
        const char* sent;
    };
    // Opening turns the stored mode into an entry as IndexForMode() does: 4 gives Kelvin at 5, 8
    // gives equal energy at 3, and 42 has no entry, so the selection is -1. The record still
    // repeats the stored settings: 42 is sent as 42, and observer 2 as 2 although the ten degree
    // button stays off. A value with spaces gains quotes.
    const Case cases[] = {
        {"3", "", "0", {4, true, true, true}, false,
            "Mode = 3\r\nValue = \r\nObserver = 0\r\n"}, // the separator
        {"4", "5000", "1", {5, true, true, true}, true, "Mode = 4\r\nValue = 5000\r\nObserver = 1\r\n"},
        {"5", "96.4 100 82.5", "1", {6, true, false, false}, true,
            "Mode = 5\r\nValue = \"96.4 100 82.5\"\r\nObserver = 1\r\n"},
        {"8", "", "2", {3, false, true, true}, false, "Mode = 8\r\nValue = \r\nObserver = 2\r\n"},
        {"42", "x", "0", {-1, false, true, true}, false, "Mode = 42\r\nValue = x\r\nObserver = 0\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        // Reset() empties the store, so it has to come before the three seeds.
        DialogStandIn().Reset();
        Seed("DorvikCIEConversion/Mode", c.mode);
        Seed("DorvikCIEConversion/Value", c.value);
        Seed("DorvikCIEConversion/Observer", c.observer);
        MvwxCIEConversionDlg* dialog = Open();
        EXPECT_EQ(StateOf(dialog), c.state);
        EXPECT_EQ(MvwxControlAccessor(dialog, ID_CIE_TEN_DEGREES).GetBool(), c.ten);
        EXPECT_EQ(MvwxControlAccessor(dialog, ID_CIE_VALUE).GetValue(), c.value);
        EXPECT_EQ(Sent(), std::vector<std::string>{std::string("5594 4711 0 0 ") + c.sent});
        dialog->Destroy();
    }
}

TEST_F(CIEConversionDlg, StartRecordsAndWaysOut)
{
    const std::string closed = "5496 4711 0 0 ";
    // Builds a Start action; an index below 0 keeps the choice the dialog opened with. The inner
    // lambda captures copies, since it runs long after start() has returned.
    auto start = [](int index, const char* value, bool ten) {
        return [=](wxDialog* d) {
            if (index >= 0)
                ChooseIlluminant(d, index);
            // No Enter event follows, so this text reaches the library only through the record
            // that Start sends.
            MvwxControlAccessor(d, ID_CIE_VALUE).ChangeValue(value);
            if (ten)
                MvwxControlAccessor(d, ID_CIE_TEN_DEGREES).SetBool(true);
            // Drops the mode sent when the entry was chosen, leaving only what Start sends.
            DialogStandIn().Reset();
            Click(d, wxID_OK);
            EXPECT_FALSE(d->FindWindow(wxID_OK)->IsEnabled());
        };
    };
    // Start adds the entry's word to the value unless it is there already, and case counts: "5000"
    // becomes "5000 Kelvin", "5000 Kelvin" stays as it is, and "1 2 3 xyz" becomes "1 2 3 xyz
    // XYZ". D65 takes no value, so a text left in the field is sent as empty. Cancel and the
    // buttons 5001 and 5006 send the closing record twice, Start and the close box once.
    const std::vector<ToolAction> actions = {
        {"Kelvin", start(5, "5000", false),
            {"5537 4711 0 0 Mode = 4\r\nValue = \"5000 Kelvin\"\r\nObserver = 0\r\n", closed}},
        {"Kelvin named", start(5, "5000 Kelvin", true),
            {"5537 4711 0 0 Mode = 4\r\nValue = \"5000 Kelvin\"\r\nObserver = 1\r\n", closed}},
        {"XYZ", start(6, "96.4 100 82.5", true),
            {"5537 4711 0 0 Mode = 5\r\nValue = \"96.4 100 82.5 XYZ\"\r\nObserver = 1\r\n", closed}},
        {"xyz in lower case is no word", start(6, "1 2 3 xyz", false),
            {"5537 4711 0 0 Mode = 5\r\nValue = \"1 2 3 xyz XYZ\"\r\nObserver = 0\r\n", closed}},
        {"D65 drops the value", start(1, "5000", false),
            {"5537 4711 0 0 Mode = 1\r\nValue = \r\nObserver = 0\r\n", closed}},
        {"the stored default", start(-1, "", false),
            {"5537 4711 0 0 Mode = 0\r\nValue = \r\nObserver = 0\r\n", closed}},
        {"Cancel button", [](wxDialog* d) { Click(d, wxID_CANCEL); }, {closed, closed}},
        {"button 5001",
            [](wxDialog* d) {
                new wxButton(d, 5001, "Close");
                Click(d, 5001);
            },
            {closed, closed}},
        {"button 5006",
            [](wxDialog* d) {
                new wxButton(d, 5006, "No");
                Click(d, 5006);
            },
            {closed, closed}},
        {"close box", [](wxDialog* d) { d->Close(); }, {closed}},
        // The library's close, warning and progress messages do not reach this dialog.
        {"12, 1101, 5493 and 5495",
            [](wxDialog*) {
                FromLibrary(12);
                FromLibrary(1101);
                FromLibrary(5495, 500);
                FromLibrary(5493, 0, "warned");
            },
            {}, kStillOpen},
        {"another button does nothing",
            [](wxDialog* d) {
                new wxButton(d, 10999, "other");
                Click(d, 10999);
            },
            {}, kStillOpen},
    };
    ExpectActions([this] { return Open(); }, actions);

    // An emission file reaches the library at once; Start then sends the mode alone.
    MvwxCIEConversionDlg* dialog = Open();
    {
        // The inner block ends the hook and restores the reader before the dialog runs modally.
        ChooserAnswer chooser("/data/lamp.cie");
        ChooseIlluminant(dialog, 7);
    }
    DialogStandIn().Reset();
    // Start takes the mode from ModeForIndex(7), which is 6, while the file choice itself went out
    // with mode 7.
    RunModal(dialog, [&] { Click(dialog, wxID_OK); });
    EXPECT_EQ(
        Sent(), (std::vector<std::string>{"5537 4711 0 0 Mode = 6\r\nValue = \r\nObserver = 0\r\n", closed}));
    dialog->Destroy();
    // A stored mode of no entry: Start sends mode -1.
    Seed("DorvikCIEConversion/Mode", "42");
    // Opens on mode 42, which gives index -1; Start maps that index back to mode -1 and does not
    // send the stored 42 again.
    dialog = Open();
    DialogStandIn().Reset();
    RunModal(dialog, [&] { Click(dialog, wxID_OK); });
    EXPECT_EQ(Sent(),
        (std::vector<std::string>{"5537 4711 0 0 Mode = -1\r\nValue = \r\nObserver = 0\r\n", closed}));
    dialog->Destroy();
}

// The test's pop-up: keeps what it showed; the list's files arrive afterwards.
int gPopups = 0;
wxWindow* gPoppedOn = nullptr;
// Counts and returns at once, since a real pop-up menu would wait for the user and hold up the
// test.
void CountPopup(wxWindow* window, wxMenu*, const wxPoint&)
{
    ++gPopups;
    gPoppedOn = window;
}

TEST_F(CIEConversionDlg, RecentMeasurementFilesOnTheIlluminantChoice)
{
    const std::string file = testing::TempDir() + "cie_recent_lamp.cie";
    // The temporary stream closes at the end of this statement, so the content is on disk before
    // the dialog opens. The file is removed at the end of the test.
    std::ofstream(file) << "emission";
    MvwxSetDorvikPopup(CountPopup);
    gPopups = 0;
    MvwxCIEConversionDlg* dialog = Open();
    wxWindow* choice = dialog->FindWindow(ID_CIE_ILLUMINANT);
    DialogStandIn().Reset();
    wxMouseEvent right(wxEVT_RIGHT_DOWN);
    right.SetEventObject(choice);
    right.SetId(ID_CIE_ILLUMINANT);
    choice->GetEventHandler()->ProcessEvent(right);
    EXPECT_EQ(gPopups, 1);
    EXPECT_EQ(gPoppedOn, dialog) << "over the dialog, which takes the menu's commands";
    const std::vector<QuorvexTestMessage> asked = SentToLibrary(4391);
    // Ends the test on a wrong count, because asked[0] is read next.
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_STREQ(asked[0].text, "MeasurementData");
    // The file name arrives only after the pop-up was asked for. It has to be known before the
    // command below, as 10000 stands for the first file of the list.
    FromLibrary(4391, 0, file, 0);
    DialogStandIn().Reset();
    wxCommandEvent pick(wxEVT_MENU, 10000);
    choice->GetEventHandler()->ProcessEvent(pick);
    EXPECT_EQ(Sent(), std::vector<std::string>{"5594 4711 1 0 Mode = 7\r\nValue = " + file + "\r\n"});
    EXPECT_FALSE(dialog->FindWindow(ID_CIE_VALUE)->IsThisEnabled());

    // Ids the menu does not have pass on: F1's help command reaches the help page.
    DialogStandIn().Reset();
    // With a single file listed, 10005 belongs to no entry, so it must not be taken for a file and
    // nothing may be sent.
    wxCommandEvent other(wxEVT_MENU, 10005);
    dialog->GetEventHandler()->ProcessEvent(other);
    EXPECT_EQ(Sent(), std::vector<std::string>{});
    dialog->Destroy();
    std::remove(file.c_str());
}

} // namespace
