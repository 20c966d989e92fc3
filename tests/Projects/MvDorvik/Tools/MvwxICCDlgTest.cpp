// The ICC transformation dialog on the stand-in's test face: the opening record and the
// lists asked for on activation, the library's state against the controls, the profile
// lists with their separators, Enter and Escape in the profile boxes, the recent-profiles
// menu, the service messages, drops and Start.
#include "Projects/MvDorvik/Tools/MvwxICCDlg.h"

#include <cstdio>
#include <unistd.h>

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/dnd.h>
#include <wx/gauge.h>
#include <wx/stattext.h>

#include "../MvwxToolDlgTestSupport.h"
#include "MvLanguage/MvLanguage.h"
#include "MvwxClasses/Foundation/MvwxBase.h"
#include "MvwxClasses/Foundation/MvwxControls.h"
#include "MvwxClasses/Layouts/MvwxDorvikTools_wdr.h"
#include "MvwxTestSupport.h"
#include "Projects/MvDorvik/Common/MvwxDorvikInfoPanel.h"

namespace {

using namespace MvToolTest;

// Fixture for the tests of the ICC dialog. Open() hands out a bare pointer, so each test that
// opens a dialog ends by calling Destroy() on it.
class ICCDlg : public ToolDialogTest {
protected:
    MvwxICCDlg* Open()
    {
        auto* dialog = new MvwxICCDlg(kOwner, mParent, "ICC Transformation");
        // The constructor has already sent its opening record by now. Dropping it here lets the
        // tests compare the whole log of sent messages with just what their own steps cause.
        DialogStandIn().Reset();
        return dialog;
    }
};

// Hands the activation straight to the dialog's handlers, so a test doesn't depend on which window
// really has the focus. By the time this returns, whatever the dialog sends in answer is in the
// log.
void Activate(wxWindow* dialog, bool active = true)
{
    wxActivateEvent event(wxEVT_ACTIVATE, active);
    event.SetEventObject(dialog);
    dialog->ProcessWindowEvent(event);
}

// Null when the dialog has no such control or the control is of another class.
MvwxFilteredComboBox* Box(wxWindow* dialog, int id)
{
    return dynamic_cast<MvwxFilteredComboBox*>(dialog->FindWindow(id));
}

// A list message of the library for box 1 or 2.
void ListMessage(int32_t id, const std::string& text, uint64_t which)
{
    // 5536 is the tool number that the dialog also puts into its own messages, and the number of
    // the box travels as a plain parameter, counted from 1.
    HandleUiCall(id, which, text.c_str(), 5536, kOwner);
}

// A whole list for box 1 or 2: emptied, the entries, the end.
void DeliverList(int which, const std::vector<std::string>& paths)
{
    auto send = [&](int32_t id, const std::string& text) { ListMessage(id, text, uint64_t(which)); };
    // An empty 2004 clears the box, while one with a path adds an entry. Without this first call
    // the entries of an earlier list would stay in front of the new ones.
    send(2004, "");
    for (const std::string& path : paths)
        send(2004, path);
    send(2006, "");
}

// Plays a pick by the user. The selection is set first and the event is built by hand afterwards,
// so the handler finds the box already showing the item it is told about.
void ChooseProfile(wxWindow* dialog, int id, int item)
{
    MvwxFilteredComboBox* box = Box(dialog, id);
    MvwxControlAccessor(box).SetInt(item);
    wxCommandEvent event(wxEVT_COMBOBOX, id);
    event.SetEventObject(box);
    event.SetInt(item);
    event.SetString(box->GetItemString(item).c_str());
    box->ProcessWindowEvent(event);
}

bool KeyConsumed(wxWindow* from, int code)
{
    wxKeyEvent key(wxEVT_CHAR_HOOK);
    key.m_keyCode = code;
    key.SetEventObject(from);
    // A key counts as consumed unless some handler calls Skip() on it, so the flag has to start
    // out cleared. wxWidgets passes a char hook event up through the parent windows, which is how
    // a key sent to a text field can reach the dialog.
    key.Skip(false);
    from->ProcessWindowEvent(key);
    return !key.GetSkipped();
}

// Builds the record the dialog is expected to send. The Profile and RI lines of an inactive
// profile are left out, so its name and intent arguments have no effect: with active1 false,
// "Active1 = false" is followed directly by the ConvertToLab line. The opening record is
// different, as it lists all keys whatever the flags say, with the name ahead of the flag.
std::string Record(bool fromLab, int fromLabRI, bool active0, const char* profile0, int ri0, bool active1,
    const char* profile1, int ri1, bool toLab)
{
    auto b = [](bool on) { return on ? "true" : "false"; };
    std::string text = std::string("ConvertFromLab = ") + b(fromLab) + "\r\nConvertFromLabRI = "
        + std::to_string(fromLabRI) + "\r\nActive0 = " + b(active0) + "\r\n";
    if (active0)
        text += std::string("Profile0 = ") + profile0 + "\r\nRI0 = " + std::to_string(ri0) + "\r\n";
    text += std::string("Active1 = ") + b(active1) + "\r\n";
    if (active1)
        text += std::string("Profile1 = ") + profile1 + "\r\nRI1 = " + std::to_string(ri1) + "\r\n";
    return text + "ConvertToLab = " + b(toLab) + "\r\n";
}

TEST_F(ICCDlg, OpeningRecordFromTheSettingsThenBothListsOnEachActivation)
{
    DialogStandIn().Reset();
    // PxICCProfile1Name is left out and PxICCProfile1RI is not a number. The record expected below
    // thus shows that the constructor passes stored texts on without checking them or putting in
    // defaults.
    const std::pair<const char*, const char*> stored[] = {
        {"PxICCConvertFromLab", "true"},
        {"PxICCConvertFromLabRI", "10"},
        {"PxICCProfile0Name", "/profiles/Press.icc"},
        {"PxICCProfile0Mode", "true"},
        {"PxICCProfile0RI", "1"},
        {"PxICCProfile1Mode", "false"},
        {"PxICCProfile1RI", "x"},
        {"PxICCConvertToLab", "false"},
    };
    // The store must be filled before the dialog is built, because the constructor reads it and
    // sends the record at once. Open() can't be used here, since it throws that record away.
    for (const auto& [key, value] : stored)
        DialogStandIn().SeedStore(1013, key, value);
    auto* dialog = new MvwxICCDlg(kOwner, mParent, "ICC Transformation");
    // The stored texts unchanged, an absent one empty, in the record's order.
    EXPECT_EQ(SentLessSettings(), std::vector<std::string>{"2005 4711 5536 -2 ConvertFromLab = true\r\n"
                                                   "ConvertFromLabRI = 10\r\nProfile0 = /profiles/Press.icc\r\n"
                                                   "Active0 = true\r\nRI0 = 1\r\nProfile1 = \r\nActive1 = false\r\n"
                                                   "RI1 = x\r\nConvertToLab = false\r\n"});
    EXPECT_EQ(dialog->Profile0.GetPath(), MvString("/profiles/Press.icc"));
    // There is one code for each entry of the choice, but code and position may differ: code 10
    // belongs to the entry at position 4, as the later tests show.
    EXPECT_EQ(dialog->IntentCodes.GetSize(), 5);
    auto* intents = dynamic_cast<wxChoice*>(dialog->FindWindow(ID_ICC_INTENT0));
    ASSERT_EQ(intents->GetCount(), 5u);
    EXPECT_EQ(intents->GetString(4), "Blackpoint Compensation");
    EXPECT_EQ(static_cast<wxWindow*>(dialog->Gauge), dialog->FindWindow(ID_ICC_GAUGE));

    // A 2004 with no text, sent by the dialog, asks for the list of box 1 or 2. The second round
    // proves that the lists are asked for again on each activation and not just on the first.
    const std::vector<std::string> lists = {"2004 4711 5536 1 ", "2004 4711 5536 2 "};
    for (int round = 0; round < 2; ++round) {
        DialogStandIn().Reset();
        Activate(dialog);
        EXPECT_EQ(SentLessSettings(), lists) << "activation " << round;
    }
    DialogStandIn().Reset();
    Activate(dialog, false);
    // Set by hand to imitate a message box being up. The single check below covers both this
    // activation and the deactivation before it, so neither may send anything.
    dialog->ShowingMessage = true;
    Activate(dialog);
    EXPECT_EQ(SentLessSettings(), std::vector<std::string>{}) << "deactivation, or while a message is shown";
    dialog->Destroy();
}

// What one control should look like after a state. A value of -1 means that nothing is selected.
// For the Start button the value is a filler that the test doesn't compare.
struct Control {
    int id;
    bool enabled;
    int value; // check mark, or the choice's or box's selection
};

// Check boxes are read directly as 1 or 0, while choices and profile boxes report the position of
// the selected entry, not the intent code behind it.
int ValueOf(wxWindow* dialog, int id)
{
    if (auto* check = dynamic_cast<wxCheckBox*>(dialog->FindWindow(id)))
        return check->GetValue() ? 1 : 0;
    return MvwxControlAccessor(dialog, id).GetInt();
}

TEST_F(ICCDlg, TheLibrarysStateSetsTheControls)
{
    struct Case {
        const char* how;
        const char* state;
        std::vector<Control> expected;
    };
    // Each case gets a fresh dialog, so keys missing from its state show their defaults: an absent
    // flag reads as false, and an absent Enable key leaves its control disabled. "TRUE" and "1"
    // count as true. Without Active0 the second profile goes off too, which is why "Active1 =
    // true" ends as an unchecked, disabled box. Code 10 selects position 4.
    const Case cases[] = {
        {"both profiles active", "Active0 = true\r\nActive1 = true\r\n",
            {{ID_ICC_ACTIVE0, true, 1}, {ID_ICC_PROFILE0, true, -1}, {ID_ICC_ACTIVE1, true, 1},
                {ID_ICC_PROFILE1, true, -1}, {ID_TOOL_START, true, 0}}},
        {"Active0 missing", "Active1 = true\r\nConvertToLab = true\r\n",
            {{ID_ICC_ACTIVE0, true, 0}, {ID_ICC_PROFILE0, false, -1}, {ID_ICC_ACTIVE1, false, 0},
                {ID_ICC_PROFILE1, false, -1}, {ID_ICC_TO_LAB, false, 1}, {ID_TOOL_START, false, 0}}},
        {"profile 1 inactive", "Active0 = TRUE\r\nActive1 = false\r\n",
            {{ID_ICC_ACTIVE1, true, 0}, {ID_ICC_PROFILE1, false, -1}, {ID_TOOL_START, true, 0}}},
        {"from Lab", "ConvertFromLabEnable = 1\r\nConvertFromLab = true\r\nConvertFromLabRIEnable = true\r\n"
                     "ConvertFromLabRI = 10\r\n",
            {{ID_ICC_FROM_LAB, true, 1}, {ID_ICC_FROM_LAB_INTENT, true, 4}}},
        {"an unknown code on an empty choice", "ConvertFromLabRI = 7\r\n", {{ID_ICC_FROM_LAB_INTENT, false, 0}}},
        {"the intents of the profiles", "RI0Enable = true\r\nRI0 = 3\r\nRI1Enable = false\r\nRI1 = 2\r\n",
            {{ID_ICC_INTENT0, true, 3}, {ID_ICC_INTENT1, false, 2}}},
        {"to Lab", "ConvertToLabEnable = true\r\nConvertToLab = 1\r\n", {{ID_ICC_TO_LAB, true, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        auto* dialog = Open();
        FromLibrary(5541, 0, c.state);
        for (const Control& control : c.expected) {
            SCOPED_TRACE(control.id);
            EXPECT_EQ(MvwxControlAccessor(dialog, control.id).IsEnabled(), control.enabled);
            if (control.id != ID_TOOL_START) {
                EXPECT_EQ(ValueOf(dialog, control.id), control.value);
            }
        }
        EXPECT_EQ(SentLessSettings(), std::vector<std::string>{}) << "a state raises no event";
        dialog->Destroy();
    }
}

TEST_F(ICCDlg, AnUnknownIntentKeepsTheSelectionAndTheLineTellsTheChange)
{
    // The text holds keys and their translations in turn, separated by bars.
    LoadStrings("ColorSpaceChange|Colour space change:");
    auto* dialog = Open();
    FromLibrary(5541, 0, "ConvertFromLabRI = 2\r\nColorSpaceChange = Lab -> CMYK\r\n");
    // Code 7 belongs to no entry. As position 2 is already selected, it stays, whereas the same
    // code on a choice without a selection picks entry 0, as the test above expects.
    FromLibrary(5541, 0, "ConvertFromLabRI = 7\r\n");
    EXPECT_EQ(ValueOf(dialog, ID_ICC_FROM_LAB_INTENT), 2);
    EXPECT_EQ(dialog->GetIntent(ID_ICC_FROM_LAB_INTENT), 2);
    FromLibrary(5541, 0, "ConvertFromLabRI = 10\r\nColorSpaceChange = Lab -> CMYK\r\n");
    // GetIntent() returns the code and not the position: position 4 is selected here and the
    // answer is 10.
    EXPECT_EQ(dialog->GetIntent(ID_ICC_FROM_LAB_INTENT), 10);
    EXPECT_EQ(dialog->FindWindow(ID_ICC_SPACE_CHANGE)->GetLabel(), "Colour space change: Lab -> CMYK");
    EXPECT_EQ(dialog->GetIntent(4711), -1) << "no such choice";
    dialog->Destroy();
}

TEST_F(ICCDlg, ChecksSendTheRecordAndTheAnsweredStateIsApplied)
{
    auto* dialog = Open();
    // The answer must be in place before the click, because the dialog sends its record from the
    // click and applies the state that comes back.
    Respond(5541, {{5541, kQuorvexReplyTargetFromTarget, 0, 0, 0, "Active0 = true\r\nProfile0 = /p/Press.icc\r\n"
                                                                  "RI0Enable = true\r\nRI0 = 1\r\n"}});
    Check(dialog, ID_ICC_ACTIVE0, true);
    // The record goes out before the answer is applied. No intent has been selected yet, hence -1,
    // and the profile name is still empty.
    EXPECT_EQ(SentLessSettings(), std::vector<std::string>{"5541 4711 5536 -1 " + Record(false, -1, true, "", -1, false, "", 0, false)});
    EXPECT_EQ(dialog->Profile0.GetPath(), MvString("/p/Press.icc"));
    // The state's missing intent selects the first entry.
    EXPECT_EQ(dialog->GetRecordText(), MvString(Record(false, 0, true, "/p/Press.icc", 1, false, "", 0, false).c_str()));
    for (int id : {ID_ICC_FROM_LAB, ID_ICC_ACTIVE1, ID_ICC_TO_LAB}) {
        DialogStandIn().Reset();
        Check(dialog, id, true);
        ASSERT_EQ(SentLessSettings().size(), 1u) << id;
        // Searching backwards from position 0 can only match at the very start, so this tests the
        // prefix and leaves the rest of the record open.
        EXPECT_EQ(SentLessSettings()[0].rfind("5541 4711 5536 -1 ", 0), 0u) << id;
    }
    dialog->Destroy();
}

TEST_F(ICCDlg, ListsFillTheBoxesByFileNameAndSelectTheCurrentProfile)
{
    auto* dialog = Open();
    // The current profile is set before the list arrives, so that filling the box has something to
    // select: B.icc at position 1.
    dialog->Profile1.SetPath("/out/B.icc");
    DeliverList(2, {"/out/A.icc", "/out/B.icc", "/out/C.icc"});
    MvwxFilteredComboBox* box = Box(dialog, ID_ICC_PROFILE1);
    ASSERT_EQ(box->GetCount(), 3u);
    EXPECT_EQ(box->GetItemString(0), MvString("A.icc"));
    EXPECT_EQ(MvwxControlAccessor(box).GetInt(), 1);
    EXPECT_EQ(Box(dialog, ID_ICC_PROFILE0)->GetCount(), 0u) << "the other box is untouched";
    // Coming from the library, 2005 moves the selection and leaves the stored path alone. Sent by
    // the dialog, the same number reports a profile the user has chosen.
    ListMessage(2005, "/out/C.icc", 2);
    EXPECT_EQ(MvwxControlAccessor(box).GetInt(), 2);
    EXPECT_EQ(dialog->Profile1.GetPath(), MvString("/out/B.icc")) << "2005 only selects";
    ListMessage(2005, "/out/Z.icc", 2);
    EXPECT_EQ(MvwxControlAccessor(box).GetInt(), 2) << "an unlisted file changes nothing";
    // A list for no box, and a second end, neither adds nor breaks anything.
    ListMessage(2004, "/out/D.icc", 3);
    ListMessage(2006, "", 2);
    EXPECT_EQ(box->GetCount(), 3u);
    // The box still shows position 2 of the old list. The new list has one entry and lacks the
    // current profile, so the selection has to be cleared and not carried over.
    dialog->Profile1.SetPath("/elsewhere/X.icc");
    DeliverList(2, {"/out/A.icc"});
    EXPECT_EQ(MvwxControlAccessor(box).GetInt(), -1) << "the current profile is not listed";
    EXPECT_EQ(SentLessSettings(), std::vector<std::string>{});
    dialog->Destroy();
}

// Picking a separator must leave no trace: the selection is put back, the profile path stays and
// nothing is sent.
TEST_F(ICCDlg, ASeparatorIsNeverChosen)
{
    // The dashes stand in the folder part and the file name is just "x", yet the dialog has to
    // recognise the entry as a separator.
    const std::string separator = "/p/----------------/x";
    struct Case {
        const char* how;
        std::vector<std::string> list;
        const char* current;
        int back; // the selection put back
    };
    // In the first case the separator is item 1 and the current profile item 2, so 2 comes back.
    // In the second the current profile isn't listed and entry 1 is taken. In the third there is
    // no entry 1, so the selection falls to 0, which is the separator itself, but the path still
    // doesn't change.
    const Case cases[] = {
        {"back to the listed profile", {"/p/A.icc", separator, "/p/B.icc"}, "/p/B.icc", 2},
        {"an unlisted profile gives entry 1", {"/p/A.icc", "/p/B.icc", separator}, "/q/Z.icc", 1},
        {"a one-entry list gives entry 0", {separator}, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        auto* dialog = Open();
        dialog->Profile0.SetPath(c.current);
        DeliverList(1, c.list);
        const int separatorItem = int(std::find(c.list.begin(), c.list.end(), separator) - c.list.begin());
        DialogStandIn().Reset();
        ChooseProfile(dialog, ID_ICC_PROFILE0, separatorItem);
        EXPECT_EQ(MvwxControlAccessor(dialog, ID_ICC_PROFILE0).GetInt(), c.back);
        EXPECT_EQ(dialog->Profile0.GetPath(), MvString(c.current));
        EXPECT_EQ(SentLessSettings(), std::vector<std::string>{});
        dialog->Destroy();
    }
}

TEST_F(ICCDlg, ChoosingAProfileHidesTheInfoAndSendsTheRecord)
{
    auto* dialog = Open();
    FromLibrary(5541, 0, "Active0 = true\r\n");
    DeliverList(1, {"/p/A.icc", "/p/B.icc"});
    {
        // The recorder takes the message box in place of the user. It is needed only for this
        // message, whose other effect, the visible info panel, is what the test goes on with.
        BoxRecorder boxes;
        FromLibrary(1001, 5536, "Profile does not fit");
    }
    ASSERT_TRUE(dialog->InfoPanel->IsShown());
    DialogStandIn().Reset();
    ChooseProfile(dialog, ID_ICC_PROFILE0, 1);
    EXPECT_EQ(dialog->Profile0.GetPath(), MvString("/p/B.icc"));
    EXPECT_FALSE(dialog->InfoPanel->IsShown());
    EXPECT_TRUE(MvwxControlAccessor(dialog, ID_TOOL_START).IsEnabled());
    // Choosing a profile sends the record as 2005, while the check boxes send theirs as 5541. Both
    // intents are 0 because the state named none, which selects the first entry.
    EXPECT_EQ(SentLessSettings(), std::vector<std::string>{"2005 4711 5536 -1 " + Record(false, 0, true, "/p/B.icc", 0, false, "", 0, false)});
    dialog->Destroy();
}

TEST_F(ICCDlg, EnterAndEscapeInTheProfileBoxes)
{
    auto* dialog = Open();
    FromLibrary(5541, 0, "Active0 = true\r\n");
    DeliverList(1, {"/p/Alpha.icc", "/p/Beta.icc"});
    MvwxFilteredComboBox* box = Box(dialog, ID_ICC_PROFILE0);
    wxWindow* text = box->GetTextCtrl();
    ASSERT_NE(text, nullptr);

    // Enter with a filter typed: the entry is applied, the filter reset, the key kept from
    // the default button.
    wxCommandEvent typed(wxEVT_TEXT, ID_ICC_PROFILE0);
    typed.SetString("Bet");
    // The handler is called directly, which puts the box into filtering without real typing.
    box->OnText(typed);
    ASSERT_EQ(box->GetFilterText(), MvString("Bet"));
    // Item 1 is Beta.icc, counted in the list as it was delivered.
    MvwxControlAccessor(box).SetInt(1);
    DialogStandIn().Reset();
    // The first key clears the filter, so the second one finds none. It still applies the entry
    // and sends the record again, which makes two messages in all.
    for (int code : {WXK_RETURN, WXK_NUMPAD_ENTER}) {
        SCOPED_TRACE(code);
        EXPECT_TRUE(KeyConsumed(text, code));
        EXPECT_EQ(box->GetFilterText(), MvString());
        EXPECT_FALSE(box->IsFiltering());
    }
    EXPECT_EQ(dialog->Profile0.GetPath(), MvString("/p/Beta.icc"));
    EXPECT_EQ(SentLessSettings().size(), 2u);
    EXPECT_TRUE(dialog->IsShown() || !dialog->IsModal()) << "no start";

    // Escape: from the box's list it resets the filter; elsewhere it goes on.
    box->OnText(typed);
    box->GetPopupControl();
    wxWindow* list = box->GetPopupControl() ? box->GetPopupControl()->GetControl() : nullptr;
    // The check runs only if the list is a separate window inside the drop-down; otherwise there
    // is no list to send the key to.
    if (list && list != box->GetPopupWindow()) {
        // The list lies in the drop-down window, which closes.
        EXPECT_TRUE(KeyConsumed(list, WXK_ESCAPE));
    }
    // Other keys, and Enter outside the boxes, go on without choosing.
    DialogStandIn().Reset();
    EXPECT_FALSE(KeyConsumed(text, 'a'));
    KeyConsumed(dialog->FindWindow(ID_ICC_FROM_LAB), WXK_RETURN);
    EXPECT_EQ(SentLessSettings(), std::vector<std::string>{});
    // Escape in the text field goes on to the dialog, whose cancel closes it.
    const std::string closed = "5496 4711 0 0 ";
    // Start ends the dialog with 5001 as well, so the result alone can't tell the two apart. The
    // messages can: cancelling sends 5496 twice, while Start sends its 5536 record and then one
    // 5496.
    EXPECT_EQ(RunModal(dialog, [&] { KeyConsumed(text, WXK_ESCAPE); }), 5001);
    EXPECT_EQ(SentLessSettings(), (std::vector<std::string>{closed, closed}));
    dialog->Destroy();
}

// Files that exist, as the recent-files menu offers only those.
class TempProfiles {
public:
    TempProfiles()
    {
        // mkdtemp writes the final name over the X characters, so the pattern must be a writable
        // array and not a pointer to a literal.
        char pattern[] = "/tmp/mv-icc-XXXXXX";
        mFolder = mkdtemp(pattern);
        for (const char* name : {"Beta.icc", "Other.icc"}) {
            const std::string path = mFolder + "/" + name;
            // Opening for writing and closing again leaves an empty file, which is enough, as only
            // its existence counts.
            std::FILE* file = std::fopen(path.c_str(), "w");
            std::fclose(file);
            mPaths.push_back(path);
        }
    }
    ~TempProfiles()
    {
        // The files have to go first, since rmdir removes only an empty folder.
        for (const std::string& path : mPaths)
            std::remove(path.c_str());
        rmdir(mFolder.c_str());
    }
    // A copy would delete the files and the folder in its own destructor while the first object
    // still relies on them.
    TempProfiles(const TempProfiles&) = delete;
    TempProfiles& operator=(const TempProfiles&) = delete;
    // The order matters to the menu test: item 0 is Beta.icc and item 1 is Other.icc.
    const std::vector<std::string>& Paths() const { return mPaths; }

private:
    std::string mFolder;
    std::vector<std::string> mPaths;
};

void Menu(wxWindow* dialog, int id)
{
    wxCommandEvent event(wxEVT_MENU, id);
    event.SetEventObject(dialog);
    dialog->GetEventHandler()->ProcessEvent(event);
}

TEST_F(ICCDlg, RecentProfilesPickOnlyWhatTheBoxLists)
{
    EXPECT_STREQ(MvwxICCDlg::RecentListName(ID_ICC_PROFILE0), "Profiles");
    // One box can draw on several recent lists, whose names are then joined by spaces in a single
    // string. A control without recent profiles gives null.
    EXPECT_STREQ(MvwxICCDlg::RecentListName(ID_ICC_PROFILE1), "OutputProfiles DisplayProfiles AbstractProfiles");
    EXPECT_EQ(MvwxICCDlg::RecentListName(ID_ICC_INTENT0), nullptr);

    TempProfiles files;
    struct Case {
        const char* how;
        int tag;
        int item; // menu item
        int selected; // afterwards in box 10684
        int sent;
        int tagAfter;
    };
    // The box lists /p/BETA.ICC, while the menu offers Beta.icc from a temporary folder. They
    // still match, so the comparison uses the file name without regard to folder or case.
    // Other.icc has no partner in the box, and item 7 lies beyond the two entries of the menu.
    // When the tag names no profile box, nothing is chosen and the tag drops to 0.
    const Case cases[] = {
        {"a listed file, found regardless of case", ID_ICC_PROFILE0, 0, 1, 1, ID_ICC_PROFILE0},
        {"a file the box does not list beeps", ID_ICC_PROFILE0, 1, -1, 0, ID_ICC_PROFILE0},
        {"opened for no box", ID_ICC_INTENT0, 0, -1, 0, 0},
        {"an id beyond the menu", ID_ICC_PROFILE0, 7, -1, 0, ID_ICC_PROFILE0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        auto* dialog = Open();
        FromLibrary(5541, 0, "Active0 = true\r\n");
        DeliverList(1, {"/p/Alpha.icc", "/p/BETA.ICC"});
        dialog->RecentMenu->SetList("Profiles", MvString());
        // Each 4391 message adds one path to the menu, so the list has to be named first.
        for (const std::string& path : files.Paths())
            dialog->RecentMenu->HandleMessage(MvAppMessage(4391, 0, 0, path.c_str(), 0));
        // The tag tells the menu handler which box the menu was opened for. Setting it here
        // replaces opening the menu with the mouse.
        dialog->RecentMenu->Tag = c.tag;
        DialogStandIn().Reset();
        Menu(dialog, MvwxRecentFilesMenu::kFirstId + c.item);
        EXPECT_EQ(MvwxControlAccessor(dialog, ID_ICC_PROFILE0).GetInt(), c.selected);
        EXPECT_EQ(int(SentLessSettings().size()), c.sent);
        EXPECT_EQ(dialog->RecentMenu->Tag, c.tagAfter);
        dialog->Destroy();
    }
}

TEST_F(ICCDlg, ServiceMessagesShowABoxOnceThenOnlyThePanel)
{
    LoadStrings("Error!|Fehler!|Info!|Hinweis!");
    auto* dialog = Open();
    FromLibrary(5541, 0, "Active0 = true\r\n");
    BoxRecorder boxes;
    bool showing = false;
    std::vector<std::string> sentMeanwhile;
    // Runs while the box is up, the only time at which ShowingMessage can be seen set. The
    // findings are kept in locals and checked after the message has been handled.
    boxes.look = [&] {
        showing = dialog->ShowingMessage;
        Activate(dialog); // the box returns the activation
        sentMeanwhile = SentLessSettings();
    };
    FromLibrary(1002, 5536, "The profile cannot be read.");
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].caption, "Fehler!");
    EXPECT_EQ(boxes.boxes[0].message, "The profile cannot be read.");
    EXPECT_EQ(boxes.boxes[0].style & (wxICON_MASK | wxOK), wxOK | wxICON_ERROR);
    EXPECT_TRUE(showing);
    EXPECT_EQ(sentMeanwhile, std::vector<std::string>{}) << "no lists while the box is up";
    EXPECT_FALSE(dialog->ShowingMessage);
    EXPECT_TRUE(dialog->InfoPanel->IsShown());
    EXPECT_EQ(dialog->InfoPanel->GetLabel().Contains("cannot be read"), true);
    EXPECT_FALSE(MvwxControlAccessor(dialog, ID_TOOL_START).IsEnabled());

    // The visible panel decides whether a box appears: it is up since the error, so this message
    // only replaces the panel's text.
    FromLibrary(1000, 5536, "Second note");
    EXPECT_EQ(boxes.boxes.size(), 1u) << "the panel is up: no second box";
    EXPECT_TRUE(dialog->InfoPanel->GetLabel().Contains("Second"));

    // Other tools' messages and those to everyone (the application shows those) are not
    // this dialog's.
    FromLibrary(1002, 5522, "Another tool");
    EXPECT_EQ(boxes.boxes.size(), 1u);
    // The last argument addresses the message to 0 and not to this dialog's owner, so the panel
    // must keep its earlier text.
    FromLibrary(1001, 5536, "To everyone", 0);
    EXPECT_TRUE(dialog->InfoPanel->GetLabel().Contains("Second"));
    dialog->Destroy();
}

TEST_F(ICCDlg, InfoAndWarningBoxes)
{
    struct Case {
        int id;
        const char* caption;
        long icon;
    };
    // Each case needs a new dialog, because a panel left up by the first message would suppress
    // the second box. No translations are loaded here, so the captions are the keys themselves.
    for (const Case& c : {Case{1000, "Info!", wxICON_INFORMATION}, Case{1001, "Warning!", wxICON_EXCLAMATION}}) {
        SCOPED_TRACE(c.id);
        auto* dialog = Open();
        BoxRecorder boxes;
        FromLibrary(c.id, 5536, "text");
        ASSERT_EQ(boxes.boxes.size(), 1u);
        EXPECT_EQ(boxes.boxes[0].caption, c.caption);
        EXPECT_EQ(boxes.boxes[0].style & wxICON_MASK, c.icon);
        dialog->Destroy();
    }
}

TEST_F(ICCDlg, DroppedFilesAreQueuedOnePerFile)
{
    auto* dialog = Open();
    auto* target = dynamic_cast<wxFileDropTarget*>(dialog->FindWindow(ID_ICC_PROFILE1)->GetDropTarget());
    ASSERT_NE(target, nullptr);
    // The queue belongs to the application and not to the dialog, so the test measures growth from
    // its present size.
    const int before = MvwxApp::Get()->GetQueueSize();
    wxArrayString files;
    files.Add("/drop/One.icc");
    files.Add("/drop/Two.icc");
    EXPECT_TRUE(target->OnDropFiles(0, 0, files));
    EXPECT_EQ(MvwxApp::Get()->GetQueueSize(), before + 2);
    EXPECT_EQ(SentLessSettings(), std::vector<std::string>{}) << "sent on the next tick";
    wxTimerEvent tick(MvwxApp::Get()->GetTimer());
    // The timer handler is called by hand. The limit of four rounds makes a queue that never
    // empties fail the check below and not hang the test.
    for (int i = 0; i < 4 && MvwxApp::Get()->GetQueueSize() > 0; ++i)
        MvwxApp::Get()->OnTick(tick);
    EXPECT_EQ(MvwxApp::Get()->GetQueueSize(), 0);
    EXPECT_EQ(SentToLibrary(5620).size(), 2u);
    for (const QuorvexTestMessage& m : SentToLibrary(5620)) {
        EXPECT_EQ(m.target, kOwner);
        // The files were dropped on the second box. The list messages call that box 2, but here
        // the parameter is 1.
        EXPECT_EQ(m.param, 1u);
        EXPECT_EQ(m.param2, 0u);
    }
    EXPECT_NE(dialog->FindWindow(ID_ICC_PROFILE0)->GetDropTarget(), nullptr);
    dialog->Destroy();
}

TEST_F(ICCDlg, StartSavesTheSettingsAndClosesUnlessWarned)
{
    const std::string closed = "5496 4711 0 0 ";
    const std::string state = "Active0 = true\r\nProfile0 = /p/Press.icc\r\nRI0 = 3\r\nConvertToLab = true\r\n";
    // The state names no Lab intent, so the first entry is selected and the record carries 0 for
    // it.
    const std::string record = Record(false, 0, true, "/p/Press.icc", 3, false, "", 0, true);
    {
        SCOPED_TRACE("no warning");
        auto* dialog = Open();
        FromLibrary(5541, 0, state);
        // Profile 1 has a path but is inactive. Its name must therefore be missing from the record
        // and be stored as an empty text, as the settings below expect.
        dialog->Profile1.SetPath("/p/Unused.icc");
        EXPECT_EQ(RunModal(dialog, [&] { Click(dialog, wxID_OK); }), 5001);
        EXPECT_EQ(SentLessSettings(), (std::vector<std::string>{"5536 4711 0 0 " + record, closed}));
        const std::pair<const char*, const char*> settings[] = {
            {"PxICCConvertFromLab", "false"}, {"PxICCConvertFromLabRI", "0"},
            {"PxICCProfile0Name", "/p/Press.icc"}, {"PxICCProfile0Mode", "true"}, {"PxICCProfile0RI", "3"},
            {"PxICCProfile1Name", ""}, {"PxICCProfile1Mode", "false"}, {"PxICCProfile1RI", "0"},
            {"PxICCConvertToLab", "true"}};
        for (const auto& [key, value] : settings)
            EXPECT_EQ(StoredSetting(key), value) << key;
        dialog->Destroy();
    }
    {
        SCOPED_TRACE("a warning keeps it open, the next start closes it");
        auto* dialog = Open();
        FromLibrary(5541, 0, state);
        BoxRecorder boxes;
        // Makes the library answer the start with a warning, which has to keep the dialog open so
        // that the user can read it.
        Respond(5536, {Warning("Out of gamut")});
        int result = RunModal(dialog, [&] { Click(dialog, wxID_OK); });
        EXPECT_EQ(result, kStillOpen);
        EXPECT_EQ(boxes.boxes.size(), 1u);
        EXPECT_TRUE(dialog->CloseAfterRun);
        EXPECT_FALSE(MvwxControlAccessor(dialog, ID_TOOL_START).IsEnabled());
        DialogStandIn().Reset();
        // The warning left Start disabled. A new state from the library enables it again, and
        // without that the second click would have no effect.
        FromLibrary(5541, 0, state);
        // Read right after the click, while the callback still runs, because once RunModal has
        // returned the dialog is no longer modal in either case. The name hides the string
        // declared at the top of the test, so the closing message is written out below.
        bool closed = false;
        RunModal(dialog, [&] {
            Click(dialog, wxID_OK);
            closed = !dialog->IsModal();
        });
        EXPECT_TRUE(closed);
        EXPECT_EQ(SentLessSettings(), (std::vector<std::string>{"5536 4711 0 0 " + record, "5496 4711 0 0 "}));
        dialog->Destroy();
    }
}

TEST_F(ICCDlg, WaysOut)
{
    // The lambda is a factory, so the helper can build the dialog itself for the ways out that the
    // tool dialogs share.
    ExpectActions([this] { return new MvwxICCDlg(kOwner, mParent, "ICC Transformation"); }, WaysOut());
}

} // namespace
