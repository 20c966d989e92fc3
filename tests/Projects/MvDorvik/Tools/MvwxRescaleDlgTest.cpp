// The rescale dialog: the data-set list (5574) and the profile list (2004 to 2006) at
// opening and on activation, the remembered data set and reference profile, separators,
// what Start stores and sends, the width, and the ways out.
#include "Projects/MvDorvik/Tools/MvwxRescaleDlg.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>

#include "../MvwxToolDlgTestSupport.h"
#include "MvwxClasses/Foundation/MvwxBase.h"
#include "MvwxClasses/Foundation/MvwxControls.h"
#include "MvwxClasses/Layouts/MvwxDorvikTools_wdr.h"

namespace {

using namespace MvToolTest;
using RescaleDlg = ToolDialogTest;

// Plays the library's part for the rescale dialog and checks its two lists, the reference profile
// and what Start sends. Data sets come as 5574 messages: one that clears the list, one for each
// entry with its index, and an empty one at the end. Profiles come as 2004 messages with a path
// each, closed by 2006. Open seeds the settings and prepares both answers before it makes the
// dialog, because the constructor already asks for the lists. The remaining helpers act as the
// user or read the controls, and the tests compare selections with fixed positions in kProfiles.
constexpr uint64_t kClear = uint64_t(-int64_t(MvDkRescale)); // Param -5527
// The same number as in kClear, but positive and in Param2; Param then holds the entry's index,
// counted from 0.
constexpr uint64_t kEntry = MvDkRescale; // Param2 of an entry

// The library's data sets A and B, and its profiles: a head entry, A, a separator, B.
std::vector<QuorvexTestReply> DataSets()
{
    // The order matters: clear first, then the entries, then the message with empty text and both
    // parameters 0 that ends the list.
    return {LibraryReply(5574, "", kClear), LibraryReply(5574, "A", 0, kEntry),
        LibraryReply(5574, "B", 1, kEntry), LibraryReply(5574, "")};
}

std::vector<QuorvexTestReply> Profiles(const std::vector<const char*>& paths)
{
    // An empty 2004 starts the list, each path follows in a 2004 of its own, and 2006 ends it.
    // With no paths the list is just these two messages.
    std::vector<QuorvexTestReply> replies = {LibraryReply(2004, "")};
    for (const char* path : paths)
        replies.push_back(LibraryReply(2004, path));
    replies.push_back(LibraryReply(2006, ""));
    return replies;
}

// The tests rely on these positions: Head 0, A 1, the separator 2, B 3. The third is a separator
// by the dashes in its folder; the box shows only its file name, Sep.icc, so the name alone
// doesn't tell.
const std::vector<const char*> kProfiles = {"/p/Head.icc", "/p/A.icc", "/p/--------/Sep.icc", "/p/B.icc"};

struct Stored {
    const char* mode = nullptr; // null: none stored
    const char* name = nullptr;
};

// Reset has to come first, as it would wipe the seeded settings. The answer for the profiles is
// prepared even when the reference is off; the dialog then simply doesn't ask for it.
MvwxRescaleDlg* Open(wxWindow* parent, Stored stored, const std::vector<const char*>& profiles = kProfiles)
{
    DialogStandIn().Reset();
    if (stored.mode)
        DialogStandIn().SeedStore(1013, MvwxRescaleDlg::kProfileModeKey, stored.mode);
    if (stored.name)
        DialogStandIn().SeedStore(1013, MvwxRescaleDlg::kProfileNameKey, stored.name);
    Respond(5574, DataSets(), -1, MvDkRescale);
    Respond(2004, Profiles(profiles), -1, MvDkRescale);
    return new MvwxRescaleDlg(kOwner, parent, "Rescale");
}

// Hands the dialog an activation event directly, so the tests don't depend on the window system
// giving it the focus. With active false it is the loss of activation.
void Activate(wxWindow* dialog, bool active = true)
{
    wxActivateEvent event(wxEVT_ACTIVATE, active, dialog->GetId());
    event.SetEventObject(dialog);
    dialog->GetEventHandler()->ProcessEvent(event);
}

std::vector<std::string> Items(wxWindow* dialog, int id)
{
    std::vector<std::string> out;
    // The accessor needs only the dialog and an id, so the same loop reads the data sets and the
    // profiles.
    MvwxControlAccessor box(dialog, id);
    for (int i = 0; i < box.GetCount(); ++i)
        out.push_back(box.GetItemString(i).c_str());
    return out;
}

int Selection(wxWindow* dialog, int id)
{
    return MvwxControlAccessor(dialog, id).GetInt();
}

// Sets the selection first and then sends the event by hand, since setting it from code sends
// none. The handler may put another entry in its place, so the tests read the selection again
// afterwards. An index of -1 stands for no selection.
void ChooseProfile(wxWindow* dialog, int index)
{
    MvwxControlAccessor(dialog, ID_RESCALE_PROFILE).SetInt(index);
    wxCommandEvent event(wxEVT_COMBOBOX, ID_RESCALE_PROFILE);
    event.SetEventObject(dialog->FindWindow(ID_RESCALE_PROFILE));
    event.SetInt(index);
    dialog->FindWindow(ID_RESCALE_PROFILE)->ProcessWindowEvent(event);
}

// Only what Start and the close step send, without the list requests that a modal run's
// activation may add.
std::vector<std::string> StartLines()
{
    std::vector<std::string> out;
    // Searching backwards from position 0 can match only at the start of the line, so each test
    // below is for a prefix.
    for (const std::string& line : Sent())
        if (line.rfind("1013 ", 0) == 0 || line.rfind("5527 ", 0) == 0 || line.rfind("5496 ", 0) == 0)
            out.push_back(line);
    return out;
}

TEST_F(RescaleDlg, WithoutTheReferenceOnlyTheDataSetsAreAsked)
{
    // The second case has a profile name but the mode 0: the mode alone decides, and a stored name
    // doesn't switch the reference on.
    for (const Stored stored : {Stored{}, Stored{"0", "/p/B.icc"}}) {
        SCOPED_TRACE(stored.mode ? stored.mode : "none");
        MvwxRescaleDlg* dialog = Open(mParent, stored);
        EXPECT_EQ(Sent(), std::vector<std::string>{"5574 4711 5527 0 "});
        EXPECT_EQ(Items(dialog, ID_RESCALE_DATA_SET), (std::vector<std::string>{"A", "B"}));
        EXPECT_EQ(Selection(dialog, ID_RESCALE_DATA_SET), 0);
        EXPECT_FALSE(MvwxControlAccessor(dialog, ID_RESCALE_USE_PROFILE).GetBool());
        EXPECT_FALSE(dialog->FindWindow(ID_RESCALE_PROFILE)->IsThisEnabled());
        // Drops the messages of the opening, so that the empty list below speaks for the
        // activation alone.
        DialogStandIn().Reset();
        Activate(dialog);
        EXPECT_EQ(Sent(), std::vector<std::string>{}) << "activation asks nothing";
        dialog->Destroy();
    }
}

TEST_F(RescaleDlg, WithTheReferenceActivationRefreshesBothLists)
{
    struct Case {
        const char* stored;
        int afterActivation;
    };
    // A stored profile that is no longer listed, or none stored, leads to entry 1, here A.icc, and
    // not to the head entry 0. The head entry is selected only when it is itself the stored
    // profile.
    const Case cases[] = {
        {"/p/B.icc", 3},
        {"/p/Head.icc", 0}, // listed first: still the stored profile
        {"/p/Gone.icc", 1},
        {nullptr, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "none");
        MvwxRescaleDlg* dialog = Open(mParent, {"1", c.stored});
        // At opening the data sets are asked for first and the profile request ends in -1. On
        // activation, below, the profiles come first and the number is 0.
        EXPECT_EQ(Sent(), (std::vector<std::string>{"5574 4711 5527 0 ", "2004 4711 5527 -1 "}));
        EXPECT_TRUE(MvwxControlAccessor(dialog, ID_RESCALE_USE_PROFILE).GetBool());
        EXPECT_TRUE(dialog->FindWindow(ID_RESCALE_PROFILE)->IsThisEnabled());
        EXPECT_EQ(Items(dialog, ID_RESCALE_PROFILE),
            (std::vector<std::string>{"Head.icc", "A.icc", "Sep.icc", "B.icc"}));
        EXPECT_EQ(Selection(dialog, ID_RESCALE_PROFILE), 1) << "entry 1 until the list comes again";
        DialogStandIn().Reset();
        // The answers are prepared again after the Reset, so that the activation receives both
        // lists.
        Respond(5574, DataSets(), -1, MvDkRescale);
        Respond(2004, Profiles(kProfiles), -1, MvDkRescale);
        Activate(dialog);
        EXPECT_EQ(Sent(), (std::vector<std::string>{"2004 4711 5527 0 ", "5574 4711 5527 0 "}));
        EXPECT_EQ(Selection(dialog, ID_RESCALE_PROFILE), c.afterActivation);
        DialogStandIn().Reset();
        Activate(dialog, false);
        EXPECT_EQ(Sent(), std::vector<std::string>{}) << "losing activation asks nothing";
        dialog->Destroy();
    }
}

// Entry 1 of a list of one entry does not exist: the only entry, and nothing of none.
TEST_F(RescaleDlg, ShortProfileListsFallBackToWhatTheyHold)
{
    struct Case {
        std::vector<const char*> profiles;
        int selected;
    };
    // Entry 1 is the fallback where it exists, as in the list of two. One profile gives entry 0,
    // and an empty list gives -1, no selection.
    const Case cases[] = {
        {{"/p/Only.icc"}, 0},
        {{}, -1},
        {{"/p/One.icc", "/p/Two.icc"}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.profiles.size());
        MvwxRescaleDlg* dialog = Open(mParent, {"1", "/p/Gone.icc"}, c.profiles);
        EXPECT_EQ(Selection(dialog, ID_RESCALE_PROFILE), c.selected);
        ChooseProfile(dialog, -1);
        EXPECT_EQ(Selection(dialog, ID_RESCALE_PROFILE), c.selected) << "no selection falls back likewise";
        // The end message alone, without a new list before it, must leave the selection where it
        // is.
        FromLibrary(2006);
        EXPECT_EQ(Selection(dialog, ID_RESCALE_PROFILE), c.selected);
        dialog->Destroy();
    }
}

TEST_F(RescaleDlg, DataSetListSequences)
{
    // Both parameters are raw 64-bit values, so that a case can set bits above the low 32 or pass
    // a negative number.
    struct Message {
        uint64_t param, param2;
        const char* text;
    };
    struct Case {
        const char* how;
        const char* chosenFirst; // chosen by the user from the opening's list A, B; null: none
        std::vector<Message> messages;
        std::vector<std::string> entries;
        int selected;
    };
    // As a 64-bit value kClear is 2 to the power of 64 less 5527; its low half, 0xFFFFEA69, is
    // -5527 again when read as a 32-bit integer. The end message has 0 in both parameters and must
    // have no text.
    const Message clear{kClear, 0, ""}, end{0, 0, ""};
    // A shift by 32 leaves the low half 0, so F arrives as entry 0 with the entry mark intact.
    // Index 1 exists at opening, so E replaces B. Among the ignored forms, index 5 lies beyond the
    // two entries, -5526 is not the clear number, and an end message with text is no end; A and B
    // therefore stay.
    const Case cases[] = {
        {"the list again", nullptr, {clear, {0, kEntry, "A"}, {1, kEntry, "B"}, end}, {"A", "B"}, 0},
        {"the chosen data set is kept", "B", {clear, {0, kEntry, "A"}, {1, kEntry, "B"}, end}, {"A", "B"}, 1},
        {"found regardless of case", "B", {clear, {0, kEntry, "b"}, {1, kEntry, "a"}, end}, {"b", "a"}, 0},
        {"the chosen one gone", "B", {clear, {0, kEntry, "C"}, {1, kEntry, "D"}, end}, {"C", "D"}, 0},
        {"an entry replaced", nullptr, {{1, kEntry, "E"}, end}, {"A", "E"}, 0},
        {"only the low 32 bits count", nullptr,
            {{kClear & 0xFFFFFFFFu, 0, ""}, {uint64_t(1) << 32, kEntry | (uint64_t(7) << 32), "F"}, end},
            {"F"}, 0},
        {"other forms are ignored", nullptr,
            {{0, 1, "X"}, {0, 0, "not the end"}, {5, kEntry, "beyond"}, {uint64_t(-1), kEntry, "negative"},
                {uint64_t(-5526), 0, ""}},
            {"A", "B"}, 0},
        {"the end of an empty list", nullptr, {clear, end}, {}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        // The dialog already holds A and B before the first message of a case, which the cases
        // without a clear message build on.
        MvwxRescaleDlg* dialog = Open(mParent, {});
        // The choice is made before the messages arrive, because its name has to outlast the
        // clearing of the list to be found in the new one.
        if (c.chosenFirst)
            Choose(dialog, ID_RESCALE_DATA_SET,
                MvwxControlAccessor(dialog, ID_RESCALE_DATA_SET).FindString(c.chosenFirst));
        for (const Message& m : c.messages)
            FromLibraryWith(5574, m.param, m.param2, m.text);
        EXPECT_EQ(Items(dialog, ID_RESCALE_DATA_SET), c.entries);
        EXPECT_EQ(Selection(dialog, ID_RESCALE_DATA_SET), c.selected);
        dialog->Destroy();
    }
}

TEST_F(RescaleDlg, ASeparatorCannotBecomeTheReference)
{
    MvwxRescaleDlg* dialog = Open(mParent, {"1", "/p/B.icc"});
    // Opening selects entry 1; only the list that comes with the activation selects the stored B
    // at position 3, where the steps start.
    Activate(dialog);
    ASSERT_EQ(Selection(dialog, ID_RESCALE_PROFILE), 3);
    struct Step {
        int chosen;
        int shown;
        const char* reference;
    };
    // The steps build on each other. With B as reference a click on the separator goes back to 3;
    // after A is chosen it goes back to 1. With Head as reference the box moves to entry 1, while
    // RefProfile keeps /p/Head.icc.
    const Step steps[] = {
        {2, 3, "/p/B.icc"}, // back to the reference
        {1, 1, "/p/A.icc"}, {2, 1, "/p/A.icc"}, {0, 0, "/p/Head.icc"},
        {2, 1, "/p/Head.icc"}, // the reference listed first: entry 1
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.chosen);
        ChooseProfile(dialog, step.chosen);
        EXPECT_EQ(Selection(dialog, ID_RESCALE_PROFILE), step.shown);
        // The box shows file names only, so the full path is compared in the dialog's RefProfile.
        EXPECT_EQ(dialog->RefProfile.GetPath(), MvString(step.reference));
    }
    dialog->Destroy();
}

TEST_F(RescaleDlg, StartWithTheReferenceStoresIt)
{
    MvwxRescaleDlg* dialog = Open(mParent, {"1", "/p/B.icc"});
    Activate(dialog);
    Choose(dialog, ID_RESCALE_DATA_SET, 1);
    ChooseProfile(dialog, 1);
    // Empties the settings too, so the two values expected below are written by this run and not
    // left from the opening.
    DialogStandIn().Reset();
    RunModal(dialog, [&] { Click(dialog, wxID_OK); });
    // The full path is stored and sent, although the box shows just A.icc. Name and mode are
    // stored before the tool message, and the closing message comes last.
    EXPECT_EQ(StartLines(),
        (std::vector<std::string>{"1013 -1 1 0 RescaleRefProfileName = /p/A.icc",
            "1013 -1 1 0 RescaleRefProfileMode = 1",
            "5527 4711 0 0 RescaleFile = B\r\nRescaleProfile = /p/A.icc\r\n", "5496 4711 0 0 "}));
    EXPECT_FALSE(dialog->FindWindow(ID_RESCALE_DATA_SET)->IsEnabled());
    EXPECT_FALSE(dialog->FindWindow(wxID_OK)->IsEnabled());
    dialog->Destroy();
}

TEST_F(RescaleDlg, UncheckingTheReferenceKeepsTheStoredProfile)
{
    MvwxRescaleDlg* dialog = Open(mParent, {"1", "/p/B.icc"});
    DialogStandIn().SeedStore(1013, MvwxRescaleDlg::kProfileModeKey, "1");
    DialogStandIn().SeedStore(1013, MvwxRescaleDlg::kProfileNameKey, "/p/B.icc");
    Check(dialog, ID_RESCALE_USE_PROFILE, false);
    // Unchecking empties the box but not ProfileList, so after this the box and the list behind it
    // differ in length.
    EXPECT_EQ(Items(dialog, ID_RESCALE_PROFILE), std::vector<std::string>{});
    EXPECT_FALSE(dialog->FindWindow(ID_RESCALE_PROFILE)->IsThisEnabled());
    EXPECT_EQ(dialog->ProfileList.GetSize(), 4) << "the list stays until the next 2004";
    RunModal(dialog, [&] { Click(dialog, wxID_OK); });
    // With the reference off only the mode is stored. No line for the name is expected, so the
    // stored path survives for the next time the reference is switched on, while the record
    // carries an empty profile.
    EXPECT_EQ(StartLines(),
        (std::vector<std::string>{"1013 -1 1 0 RescaleRefProfileMode = 0",
            "5527 4711 0 0 RescaleFile = A\r\nRescaleProfile = \r\n", "5496 4711 0 0 "}));
    EXPECT_EQ(StoredSetting(MvwxRescaleDlg::kProfileNameKey), "/p/B.icc");
    EXPECT_EQ(StoredSetting(MvwxRescaleDlg::kProfileModeKey), "0");
    dialog->Destroy();
}

TEST_F(RescaleDlg, CheckingTheReferenceAsksForTheProfiles)
{
    MvwxRescaleDlg* dialog = Open(mParent, {});
    DialogStandIn().Reset();
    Respond(2004, Profiles(kProfiles), -1, MvDkRescale);
    // The request is the same as at an opening with the reference on, with -1 at its end.
    Check(dialog, ID_RESCALE_USE_PROFILE, true);
    EXPECT_EQ(Sent(), std::vector<std::string>{"2004 4711 5527 -1 "});
    EXPECT_TRUE(dialog->FindWindow(ID_RESCALE_PROFILE)->IsThisEnabled());
    EXPECT_EQ(Selection(dialog, ID_RESCALE_PROFILE), 1) << "the stored profile is not listed";
    // Beyond the list (the box holds more than the library listed): an empty profile.
    MvwxControlAccessor(dialog, ID_RESCALE_PROFILE).SetItemString(4, "Extra.icc");
    // Index 4 is one past the four listed profiles, 0 to 3. No event is sent here, so the fallback
    // of a user's choice doesn't step in and Start meets the index as it is.
    MvwxControlAccessor(dialog, ID_RESCALE_PROFILE).SetInt(4);
    DialogStandIn().Reset();
    RunModal(dialog, [&] { Click(dialog, wxID_OK); });
    // The reference counts as on, so its mode is stored as 1 and the name is written as well, here
    // empty.
    EXPECT_EQ(StartLines(),
        (std::vector<std::string>{
            "1013 -1 1 0 RescaleRefProfileName = ", "1013 -1 1 0 RescaleRefProfileMode = 1",
            "5527 4711 0 0 RescaleFile = A\r\nRescaleProfile = \r\n", "5496 4711 0 0 "}));
    dialog->Destroy();
}

TEST_F(RescaleDlg, OpensFiveHundredPixelsWide)
{
    // Run with the reference off and on, since the filled profile list must not change the width.
    for (const Stored stored : {Stored{}, Stored{"1", "/p/B.icc"}}) {
        SCOPED_TRACE(stored.mode ? stored.mode : "none");
        MvwxRescaleDlg* dialog = Open(mParent, stored);
        EXPECT_EQ(dialog->GetSize().GetWidth(), MvwxRescaleDlg::kWidth);
        // The minimum width is the same number, so the dialog can't be made narrower than it
        // opens.
        EXPECT_EQ(dialog->GetMinSize().GetWidth(), MvwxRescaleDlg::kWidth);
        // The children's rectangles are in client coordinates. GetRight and GetBottom name the
        // last pixel inside, so a child that ends exactly at the edge of a client area 500 wide
        // has a right side of 499.
        const wxSize client = dialog->GetClientSize();
        for (wxWindow* child : dialog->GetChildren()) {
            EXPECT_LE(child->GetRect().GetRight(), client.GetWidth()) << child->GetId();
            EXPECT_LE(child->GetRect().GetBottom(), client.GetHeight()) << child->GetId();
        }
        dialog->Destroy();
    }
}

TEST_F(RescaleDlg, UserActionsAndWhatTheySend)
{
    const std::string closed = "5496 4711 0 0 ";
    std::vector<ToolAction> actions = WaysOut();
    // Data set A is sent without any choice, because the first entry is selected at opening. The
    // profile name is not stored, as the reference is off.
    actions.push_back({"Start without the reference", [](wxDialog* d) { Click(d, wxID_OK); },
        {"1013 -1 1 0 RescaleRefProfileMode = 0", "5527 4711 0 0 RescaleFile = A\r\nRescaleProfile = \r\n",
            closed}});
    actions.push_back({"another button does nothing",
        [](wxDialog* d) {
            new wxButton(d, 10999, "other");
            Click(d, 10999);
        },
        {}, kStillOpen});
    // Open empties the settings and prepares the lists anew, so each action starts with A and B
    // and no reference.
    ExpectActions([this] { return Open(mParent, {}); }, actions);
}

} // namespace
