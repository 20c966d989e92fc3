// The tone value dialog on the stand-in's test face: its construction messages, the aims
// by channel count, the mode against the record and the settings, the profile box with
// the measurement-data entry and activation, and the curve rows: their numbering, their
// events delivered to the dialog, and the row commands with what they send.
#include "Projects/MvDorvik/Tools/MvwxToneValueDlg.h"

#include <cstdio>
#include <unistd.h>

#include <wx/choice.h>
#include <wx/dnd.h>
#include <wx/gauge.h>
#include <wx/modalhook.h>
#include <wx/radiobut.h>

#include "../MvwxToolDlgTestSupport.h"
#include "MvData/MvDataBase.h"
#include "MvwxClasses/Foundation/MvwxBase.h"
#include "MvwxClasses/Foundation/MvwxControls.h"
#include "MvwxClasses/Layouts/MvwxDorvikTools_wdr.h"
#include "MvwxClasses/Views/MvwxTVIGraphPane.h"
#include "MvwxTestSupport.h"
#include "Projects/MvDorvik/Tools/MvwxCustomToneValueDlg.h"
#include "Projects/MvDorvik/Tools/MvwxToneValuePanel.h"

namespace {

using namespace MvToolTest;

const char* const kNames[] = {"Cyan", "Magenta", "Yellow", "Black", "Orange", "Green"};

// A channel record of n channels.
std::string ChannelRecord(int n)
{
    MvDataBase record;
    // The second bound keeps the index inside kNames. Channels from 6 on get a generated name and
    // no colour: a record of seven ends with "6/Name" as "Spot 6".
    for (int i = 0; i < n && i < 6; ++i) {
        record.SetString(MvString::Format("%d/Name", i), kNames[i]);
        record.SetString(MvString::Format("%d/Color", i), "0 128 255");
    }
    for (int i = 6; i < n; ++i)
        record.SetString(MvString::Format("%d/Name", i), MvString::Format("Spot %d", i));
    return record.ToString().c_str();
}

// The curve list of one row: three standard curves, separator, Customize, separator,
// two custom curves; optionally without the second separator.
MvDataBase CurveList(bool withCustom = true)
{
    // Three numberings meet here. The keys 5 and 6 are neither positions nor curve numbers: "My
    // curve" stands at position 6 of the list and is curve 3, because the two separators and
    // Customize are not counted. "Another" is at position 7 and is curve 4.
    MvDataBase list;
    list.SetString("0", "Standard A");
    list.SetString("1", "Standard B");
    list.SetString("2", "Standard C");
    list.SetString("Separator0", "---------------------");
    list.SetString("Customize", "Customize");
    if (withCustom) {
        list.SetString("Separator1", "---------------------");
        list.SetString("5", "My curve");
        list.SetString("6", "Another");
    }
    return list;
}

// The rows get equal lists under the keys "0", "1" and so on, so a curve number means the same
// curve in whichever row it is selected.
std::string CurveLists(int rows)
{
    MvDataBase record;
    for (int i = 0; i < rows; ++i) {
        MvDataBase* list = new MvDataBase(CurveList());
        record.SetSubDataBase(MvString::Format("%d", i), list, true);
    }
    return record.ToString().c_str();
}

// The parameter defaults to 0. The answer to message 3 sets it, since there it tells which
// question the text answers.
QuorvexTestReply Reply(int32_t id, const char* text, uint64_t param = 0)
{
    return {id, kQuorvexReplyTargetFromTarget, 0, param, 0, text};
}

// Library and Seed have to run before Open: the constructor already asks for the channels and
// profiles and reads the stored settings. A Reset belongs before them, not between them and Open.
class ToneValueDlg : public ToolDialogTest {
protected:
    // The library of a data set with n channels and the profiles listed.
    void Library(int channels, const std::vector<std::string>& profiles, bool canSave = true)
    {
        // The channel text and the paths are kept as members, so the character pointers handed to
        // the replies stay valid as long as the fixture, not just during this call.
        mChannels = ChannelRecord(channels);
        mProfiles = profiles;
        Respond(3, {Reply(3, canSave ? "true" : "false", MvwxToneValueDlg::kCanSaveCurves)});
        Respond(5568, {Reply(5568, mChannels.c_str())});
        std::vector<QuorvexTestReply> list = {Reply(2004, "")};
        // A profile list is a run of messages: an empty 2004, one 2004 for each path, and an empty
        // 2006 at the end. With no profiles, just the two empty ones remain.
        for (const std::string& path : mProfiles)
            list.push_back(Reply(2004, path.c_str()));
        list.push_back(Reply(2006, ""));
        Respond(2004, list);
    }
    void Seed(const char* key, const char* value) { DialogStandIn().SeedStore(1013, key, value); }
    MvwxToneValueDlg* Open() { return new MvwxToneValueDlg(kOwner, mParent, "Tone Value"); }

    std::string mChannels;
    std::vector<std::string> mProfiles;
};

// Reads the entries through the accessor, so the same helper serves the aim choice and the profile
// box, although these are different kinds of control.
std::vector<std::string> Items(wxWindow* dialog, int id)
{
    std::vector<std::string> out;
    MvwxControlAccessor items(dialog, id);
    for (int i = 0; i < items.GetCount(); ++i)
        out.push_back(items.GetItemString(i).c_str());
    return out;
}

bool IsOn(wxWindow* dialog, int id)
{
    return dynamic_cast<wxRadioButton*>(dialog->FindWindow(id))->GetValue();
}

TEST_F(ToneValueDlg, ConstructionAsksInItsOrder)
{
    DialogStandIn().Reset();
    Library(4, {"/p/Header", "/p/Press.icc"});
    Seed("PxToneValueMode", "0");
    auto* dialog = Open();
    // The order matters as much as the content. The profile list and the channels are both asked
    // for twice, and the request for the curves of rows "0|1|2|3|" comes after the channel record
    // has told how many rows there are.
    const std::vector<std::string> expected = {
        "3 4711 1818848888 0 ",
        "2004 4711 5526 -1 ", // mode 0: the list first, for the stored profile
        "5576 4711 1 0 ",
        "5568 4711 19 0 ",
        "5575 4711 17 0 ",
        "5583 4711 16 0 ",
        "5577 4711 16 0 ",
        "5575 4711 19 1 0|1|2|3|",
        "2004 4711 5526 -1 ",
        "5568 4711 19 0 ",
    };
    EXPECT_EQ(SentLessSettings(), expected);
    EXPECT_EQ(dialog->Channels.GetCount(), 4);
    EXPECT_EQ(dialog->Rows->GetChannelCount(), 4);
    EXPECT_EQ(dialog->Graph->GetMinSize(), wxSize(600, 300));
    // The cast brings the gauge to the type FindWindow returns, so the comparison is one of plain
    // window pointers: the member must be the laid-out control itself.
    EXPECT_EQ(static_cast<wxWindow*>(dialog->Gauge), dialog->FindWindow(ID_TV_GAUGE));
    dialog->Destroy();
}

TEST_F(ToneValueDlg, TheAimsFollowTheChannelCount)
{
    struct Case {
        int channels;
        std::vector<std::string> aims;
    };
    // The offer grows at two points: the G7 aim needs four channels, and the combined and Px aims
    // need five. Below four just one aim is left. The entries are compared by their caption keys.
    const Case cases[] = {
        {1, {"ToneValueISO20654Cap"}},
        {3, {"ToneValueISO20654Cap"}},
        {4, {"ToneValueG7Cap", "ToneValueISO20654Cap"}},
        {5, {"ToneValueG7Cap", "ToneValueISO20654Cap", "ToneValueG7&ISO20654Cap", "ToneValueISO20654PxCap"}},
        {7, {"ToneValueG7Cap", "ToneValueISO20654Cap", "ToneValueG7&ISO20654Cap", "ToneValueISO20654PxCap"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.channels);
        DialogStandIn().Reset();
        Library(c.channels, {});
        auto* dialog = Open();
        EXPECT_EQ(Items(dialog, ID_TV_AIM_CHOICE), c.aims);
        // No profiles: the aim option with its first aim.
        EXPECT_TRUE(IsOn(dialog, ID_TV_AIM));
        EXPECT_FALSE(MvwxControlAccessor(dialog, ID_TV_REFERENCE).IsEnabled());
        EXPECT_EQ(MvwxControlAccessor(dialog, ID_TV_AIM_CHOICE).GetInt(), 0);
        dialog->Destroy();
    }
}

// Each case seeds a stored mode, opens the dialog and presses Start at once, so the record shows
// what the dialog made of the settings without any input from the user.
TEST_F(ToneValueDlg, TheModeGivesTheRecordAndTheSettings)
{
    struct Case {
        const char* how;
        const char* mode;
        int channels;
        const char* measData; // stored
        std::string record; // after the common keys; empty: nothing sent
        const char* storedMode;
    };
    // The first two values come from the seeds below, 12 and true. The XML option is not seeded
    // and therefore goes out as false.
    const std::string common = "ProtectLights = 12\r\nSaveACV = true\r\nSaveXML = false\r\n";
    // The mode is a fixed number, not a position in the aim list: with three channels ISO 20654 is
    // the first entry but still mode 4. Mode 7 needs five channels, so with four it finds no
    // entry.
    const Case cases[] = {
        {"profile", "0", 4, "", "ToneValueMode = Profile\r\nToneValueProfile = /p/Press.icc\r\n", "0"},
        {"G7", "1", 4, "", "ToneValueMode = G7\r\n", "1"},
        {"manual", "2", 4, "", "ToneValueMode = Manual\r\nToneValueParams = \r\n", "2"},
        {"ISO 20654", "4", 3, "", "ToneValueMode = ISO20654\r\n", "4"},
        {"both", "5", 5, "", "ToneValueMode = G7&ISO20654\r\n", "5"},
        {"primaries only", "7", 5, "", "ToneValueMode = ISO20654Pxonly\r\n", "7"},
        {"measurement data", "8", 4, "/m/Ref.txt", "ToneValueMode = MeasData\r\nToneValueMeasData = /m/Ref.txt\r\n",
            "8"},
        {"an aim no longer offered", "7", 4, "", "", "7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        DialogStandIn().Reset();
        Library(c.channels, {"/p/Header", "/p/Press.icc", "/p/Other.icc"});
        Seed("PxToneValueMode", c.mode);
        Seed("PxToneValueRefProfile", "/p/Press.icc");
        Seed("PxToneValueRefMeasData", c.measData);
        Seed("ProtectLights", "12");
        Seed("TVSaveACV", "true");
        auto* dialog = Open();
        // A stored mode without an entry reads back as -1 rather than falling back to the first
        // aim, so the user has to choose before a record can be sent.
        EXPECT_EQ(dialog->GetMode(), c.record.empty() ? -1 : std::stoi(c.storedMode));
        if (c.record.empty()) {
            EXPECT_EQ(MvwxControlAccessor(dialog, ID_TV_AIM_CHOICE).GetInt(), -1) << "the aim stays unselected";
        }
        EXPECT_EQ(MvwxControlAccessor(dialog, ID_TV_PROTECT).GetInt(), 12);
        EXPECT_TRUE(MvwxControlAccessor(dialog, ID_TV_SAVE_ACV).GetBool());
        // The curve rows can be used in manual mode, 2, and are disabled in the other modes of
        // this table.
        EXPECT_EQ(dialog->Rows->IsEnabled(), std::string(c.mode) == "2");
        // This drops the messages of the construction and empties the settings as well. Whatever
        // StoredSetting finds further down was therefore written by Start and is not a leftover of
        // the seeds.
        DialogStandIn().Reset();
        // The return code is 5001 in the case without a record too; the missing record shows up
        // just in what was sent.
        EXPECT_EQ(RunModal(dialog, [&] { Click(dialog, wxID_OK); }), 5001);
        std::vector<std::string> sent;
        if (!c.record.empty())
            sent.push_back("5526 4711 0 0 " + common + c.record);
        sent.push_back("5496 4711 0 0 ");
        std::vector<std::string> got; // less the lists the showing's activation asks for
        for (const std::string& line : SentLessSettings())
            if (line.rfind("2004 ", 0) != 0)
                got.push_back(line);
        EXPECT_EQ(got, sent);
        // The common settings are stored whether or not an aim is selected. The mode is checked
        // just for the cases that send a record.
        EXPECT_EQ(StoredSetting("ProtectLights"), "12");
        EXPECT_EQ(StoredSetting("TVSaveACV"), "true");
        EXPECT_EQ(StoredSetting("TVSaveXML"), "false");
        if (!c.record.empty()) {
            EXPECT_EQ(StoredSetting("PxToneValueMode"), c.storedMode);
        }
        EXPECT_TRUE(dialog->Started);
        dialog->Destroy();
    }
}

TEST_F(ToneValueDlg, SavingCurvesNeedsTheLibrarysConsent)
{
    DialogStandIn().Reset();
    // With consent refused, the two stored "true" values must not show: the boxes are both cleared
    // and disabled, so Start could not pass on a wish the library rejects.
    Library(4, {}, false);
    Seed("TVSaveACV", "true");
    Seed("TVSaveXML", "true");
    auto* dialog = Open();
    for (int id : {ID_TV_SAVE_ACV, ID_TV_SAVE_XML}) {
        EXPECT_FALSE(MvwxControlAccessor(dialog, id).GetBool()) << id;
        EXPECT_FALSE(MvwxControlAccessor(dialog, id).IsEnabled()) << id;
    }
    // Consent may also arrive after opening. The text "1" counts as yes just as "true" does in the
    // fixture's answer.
    FromLibrary(3, MvwxToneValueDlg::kCanSaveCurves, "1");
    EXPECT_TRUE(MvwxControlAccessor(dialog, ID_TV_SAVE_XML).IsEnabled());
    dialog->Destroy();
}

TEST_F(ToneValueDlg, TheProfileBoxWithTheMeasurementDataEntry)
{
    DialogStandIn().Reset();
    // The third path shows as the harmless name "line"; what makes it a separator is the row of
    // dashes in its folder. The check therefore has to look at the path and not at the text in the
    // box.
    Library(4, {"/p/Header", "/p/Press.icc", "/p/--------/line", "/p/Other.icc"});
    Seed("PxToneValueMode", "0");
    Seed("PxToneValueRefProfile", "/p/Header");
    auto* dialog = Open();
    EXPECT_EQ(Items(dialog, ID_TV_PROFILE), (std::vector<std::string>{"Header", "Press.icc", "line", "Other.icc"}));
    EXPECT_EQ(MvwxControlAccessor(dialog, ID_TV_PROFILE).GetInt(), 1) << "entry 0 gives entry 1";
    // Setting the entry by code raises no event, so the handler is run by an event made by hand.
    // The return value is the selection the handler left, which differs from the argument when the
    // choice is refused.
    auto choose = [&](int item) {
        MvwxControlAccessor(dialog, ID_TV_PROFILE).SetInt(item);
        wxCommandEvent event(wxEVT_COMBOBOX, ID_TV_PROFILE);
        event.SetEventObject(dialog->FindWindow(ID_TV_PROFILE));
        dialog->FindWindow(ID_TV_PROFILE)->ProcessWindowEvent(event);
        return MvwxControlAccessor(dialog, ID_TV_PROFILE).GetInt();
    };
    EXPECT_EQ(choose(3), 3);
    EXPECT_EQ(dialog->RefProfile.GetPath(), MvString("/p/Other.icc"));
    // Entry 3 was the last valid choice, and the reference still names its file, so the box goes
    // back there.
    EXPECT_EQ(choose(2), 3) << "a separator puts the reference back";
    EXPECT_EQ(choose(0), 1) << "entry 0 is not chosen";

    DialogStandIn().Reset();
    // The reset took the prepared answers with it, and the activation further down asks for the
    // list again. Passing mProfiles assigns the vector to itself, which leaves it as it was.
    Library(4, mProfiles);
    // The measurement file goes in front of the profiles, is selected, and clears the profile
    // reference; the two references exclude each other, and the mode turns from 0 to 8.
    FromLibrary(5621, 0, "/m/Meas.txt");
    EXPECT_EQ(Items(dialog, ID_TV_PROFILE).front(), "Meas.txt");
    EXPECT_EQ(MvwxControlAccessor(dialog, ID_TV_PROFILE).GetInt(), 0);
    EXPECT_EQ(dialog->RefProfile.GetPath(), MvString());
    EXPECT_EQ(dialog->GetMode(), 8);
    FromLibrary(5621, 0, "/m/Newer.txt");
    // Four profiles and one measurement entry make five; a second entry beside the first would
    // make six.
    EXPECT_EQ(Items(dialog, ID_TV_PROFILE).size(), 5u) << "the older entry is replaced";
    EXPECT_EQ(Items(dialog, ID_TV_PROFILE).front(), "Newer.txt");

    // Activation asks for the list again, which empties the box; the entry comes back.
    wxActivateEvent active(wxEVT_ACTIVATE, true);
    dialog->ProcessWindowEvent(active);
    EXPECT_EQ(SentToLibrary(2004).size(), 1u);
    // The second parameter is 0 here, while the two requests made at opening carry -1.
    EXPECT_EQ(SentToLibrary(2004)[0].param2, 0u);
    EXPECT_EQ(Items(dialog, ID_TV_PROFILE),
        (std::vector<std::string>{"Newer.txt", "Header", "Press.icc", "line", "Other.icc"}));

    // An empty reference takes the entry away.
    FromLibrary(5621, 0, "");
    EXPECT_EQ(Items(dialog, ID_TV_PROFILE).front(), "Header");
    // With the measurement file gone, the dialog is back in profile mode instead of keeping mode 8
    // with nothing to refer to.
    EXPECT_EQ(dialog->GetMode(), 0);
    dialog->Destroy();
}

TEST_F(ToneValueDlg, CurveRepliesGoToTheGraphUntilStart)
{
    DialogStandIn().Reset();
    Library(4, {});
    auto* dialog = Open();
    // The text holds the lower and upper bound around a slash, and both may be signed: "-20/40"
    // gives -20 and 40.
    FromLibrary(5577, 0, "-20/40");
    EXPECT_EQ(dialog->Graph->GetYMin(), -20);
    EXPECT_EQ(dialog->Graph->GetYMax(), 40);
    FromLibrary(5577, 0, "garbage");
    EXPECT_EQ(dialog->Graph->GetYMax(), 40) << "no range without a slash";
    // An empty curve set is an answer too: the graph then shows the message that there are no
    // curves.
    FromLibrary(5575, 0, "");
    EXPECT_EQ(dialog->Graph->GetMessage(), MvString(MvwxToneValueDlg::kNoCurves));
    // The second set, the reference curves, reaches the graph too.
    const std::string reference = "1 \"Cyan Reference\" 0 0 1 50/8 2 0 0 100 20";
    FromLibrary(5579, 0, reference);
    EXPECT_EQ(dialog->Graph->GetSecondCurveData(), MvString(reference.c_str()));
    // The last point of the reference text, 100 20, must turn up as a line command with six
    // decimals. This proves that the second set is drawn and not just stored.
    EXPECT_NE(std::string(dialog->Graph->GetCommands().c_str()).find("l 100.000000 20.000000"), std::string::npos);
    // Once Started is set, the range stays at 40 instead of 10, and the empty reference set does
    // not wipe the curves already shown.
    dialog->Started = true;
    FromLibrary(5577, 0, "0/10");
    FromLibrary(5579, 0, "");
    EXPECT_EQ(dialog->Graph->GetYMax(), 40);
    EXPECT_EQ(dialog->Graph->GetSecondCurveData(), MvString(reference.c_str()));
    dialog->Destroy();
}

TEST_F(ToneValueDlg, AnOpenCustomDialogTakesTheCurveReplies)
{
    DialogStandIn().Reset();
    Library(3, {});
    auto* dialog = Open();
    auto* custom = new MvwxCustomToneValueDlg(kOwner, dialog, "Customize");
    // Setting the member is all it takes to redirect the replies; the custom dialog is not shown
    // modally here.
    dialog->CustomDlg = custom;
    FromLibrary(5568, 0, ChannelRecord(5));
    FromLibrary(5577, 0, "-5/5");
    FromLibrary(5575, 0, "");
    FromLibrary(5579, 0, "1 Cyan 0 0 1 50/8 2 0 0 100 20");
    // Five channels would offer four aims, so the single entry shows that the channel record did
    // not reach the outer dialog's list either.
    EXPECT_EQ(Items(dialog, ID_TV_AIM_CHOICE).size(), 1u) << "the aims stay those of three channels";
    // No range was answered at opening, so 50 is the value the graph had before; the "-5/5" went
    // past it.
    EXPECT_EQ(dialog->Graph->GetYMax(), 50);
    EXPECT_EQ(dialog->Graph->GetMessage(), MvString());
    EXPECT_EQ(dialog->Graph->GetSecondCurveData(), MvString());
    EXPECT_EQ(custom->Graph->GetYMax(), 5) << "the custom dialog's graph has them";
    EXPECT_EQ(custom->Graph->GetSecondCurveData(), MvString("1 Cyan 0 0 1 50/8 2 0 0 100 20"));
    // The pointer is cleared before the custom dialog is destroyed, so that the next reply cannot
    // be forwarded to a window that is going away. The same channel record then takes effect in
    // the outer dialog.
    dialog->CustomDlg = nullptr;
    custom->Destroy();
    FromLibrary(5568, 0, ChannelRecord(5));
    EXPECT_EQ(Items(dialog, ID_TV_AIM_CHOICE).size(), 4u);
    dialog->Destroy();
}

TEST_F(ToneValueDlg, RecentFilesAndDropsOnTheProfileBox)
{
    DialogStandIn().Reset();
    Library(4, {"/p/Header", "/p/Press.icc"});
    auto* dialog = Open();
    // mkdtemp writes the final name into its argument, so this has to be a writable array and not
    // a pointer to a literal.
    char folder[] = "/tmp/mv-tv-recent-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string listed = std::string(folder) + "/PRESS.icc", unlisted = std::string(folder) + "/Other.icc";
    for (const std::string& path : {listed, unlisted})
        std::fclose(std::fopen(path.c_str(), "w"));
    dialog->RecentMenu->SetList("OutputProfiles", MvString());
    // The recent list is filled through its own message, one path at a time. Item 0 becomes the
    // file whose name matches a listed profile, item 1 the one that matches none.
    for (const std::string& path : {listed, unlisted})
        dialog->RecentMenu->HandleMessage(MvAppMessage(4391, 0, 0, path.c_str(), 0));
    auto menu = [&](int item) {
        wxCommandEvent event(wxEVT_MENU, MvwxRecentFilesMenu::kFirstId + item);
        dialog->GetEventHandler()->ProcessEvent(event);
    };
    // The tag tells which control the shared menu was opened for. With a foreign id the pick
    // changes no reference, and the tag is cleared.
    dialog->RecentMenu->Tag = 10471;
    menu(0);
    EXPECT_EQ(dialog->RecentMenu->Tag, 0) << "not opened for the box";
    EXPECT_EQ(dialog->RefProfile.GetPath(), MvString());
    dialog->RecentMenu->Tag = ID_TV_PROFILE;
    // The tag is not set again before the next pick, so a pick that finds nothing has to leave it
    // in place.
    menu(1); // not listed: a beep
    EXPECT_EQ(dialog->RefProfile.GetPath(), MvString());
    menu(0); // found by its name, regardless of case and folder: the library's entry
    EXPECT_EQ(MvwxControlAccessor(dialog, ID_TV_PROFILE).GetInt(), 1);
    EXPECT_EQ(dialog->RefProfile.GetPath(), MvString("/p/Press.icc"));
    for (const std::string& path : {listed, unlisted})
        std::remove(path.c_str());
    rmdir(folder);

    auto* target = dynamic_cast<wxFileDropTarget*>(dialog->FindWindow(ID_TV_PROFILE)->GetDropTarget());
    ASSERT_NE(target, nullptr) << "installed with the channel record";
    wxArrayString files;
    files.Add("/m/Dropped.txt");
    // The drop itself sends nothing yet that the test could check: the message waits in the
    // application's queue. The ticks below are made by hand, at most four, so that a queue that
    // does not empty cannot hang the test.
    EXPECT_TRUE(target->OnDropFiles(0, 0, files));
    wxTimerEvent tick(MvwxApp::Get()->GetTimer());
    for (int i = 0; i < 4 && MvwxApp::Get()->GetQueueSize() > 0; ++i)
        MvwxApp::Get()->OnTick(tick);
    ASSERT_EQ(SentToLibrary(5620).size(), 1u);
    EXPECT_EQ(SentToLibrary(5620)[0].param, 0u);
    EXPECT_STREQ(SentToLibrary(5620)[0].text, "/m/Dropped.txt");
    dialog->Destroy();
}

// ---- The curve rows ---------------------------------------------------------------

class CurveRows : public ToolDialogTest {
protected:
    void SetUp() override
    {
        // The base class has to run first, since it provides mParent. As a child window the panel
        // is deleted with that parent and needs no clean-up of its own.
        ToolDialogTest::SetUp();
        mPanel = new MvwxCustomToneValuePanel(mParent, ID_TV_ROWS);
    }
    MvwxCustomToneValuePanel* mPanel = nullptr;
};

TEST_F(CurveRows, SixteenRowsSizedForSeven)
{
    ASSERT_EQ(mPanel->GetRowCount(), 16);
    // The height of row 0 serves as the unit, so the test does not depend on the font. With rows
    // of 30 pixels the minimum is 7 * 30 + 10 = 220, and the maximum and the scrolled height are
    // 480.
    const int d = mPanel->GetRowSize(0).GetHeight();
    ASSERT_GT(d, 0);
    EXPECT_EQ(mPanel->GetMinSize().GetHeight(), 7 * d + 10);
    EXPECT_EQ(mPanel->GetMaxSize().GetHeight(), 16 * d);
    EXPECT_EQ(mPanel->GetVirtualSize().GetHeight(), 16 * d);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(mPanel->GetRow(i)->GetId(), 15001 + i);
        EXPECT_FALSE(mPanel->IsRowShown(i));
    }
    // The row ids run from 15001 to 15016, so these are the two nearest ids outside the range.
    EXPECT_EQ(MvToneValueRowIndex(15000), -1);
    EXPECT_EQ(MvToneValueRowIndex(15017), -1);
    // The text names row 0 even while no row is shown. Row indexes out of range are answered with
    // false, -1 or an empty text.
    EXPECT_EQ(mPanel->GetVisibleRowsText(), MvString("0|"));
    EXPECT_FALSE(mPanel->IsRowEnabled(16));
    EXPECT_EQ(mPanel->GetCurveNumber(-1), -1);
    EXPECT_EQ(mPanel->GetRowCurveText(99), MvString());

    MvDataBase channels;
    // Twenty channels are more than the panel has rows; the count is cut to 16 and not kept at 20.
    channels.Parse(ChannelRecord(20).c_str());
    mPanel->SetChannels(channels);
    EXPECT_EQ(mPanel->GetChannelCount(), 16);
    EXPECT_TRUE(mPanel->IsRowShown(15));
    for (int i = 0; i < 3; ++i)
        mPanel->FillRow(i, CurveList());
    channels.Parse(ChannelRecord(3).c_str());
    // Going from sixteen to three hides the other rows and writes the channel names into the row
    // texts, which replaces the curve picked by FillRow.
    mPanel->SetChannels(channels);
    EXPECT_EQ(mPanel->GetVisibleRowsText(), MvString("0|1|2|"));
    EXPECT_EQ(mPanel->GetRowCurveText(1), MvString("Magenta"));
    // The same count again leaves the texts alone.
    mPanel->SetRowText(1, "Edited");
    mPanel->SetChannels(channels);
    EXPECT_EQ(mPanel->GetRowCurveText(1), MvString("Edited"));
}

TEST_F(CurveRows, CurveNumbersSkipTheSeparatorsAndCustomize)
{
    // FillRow preselects the curve with the row's own index, so row 1 starts on curve 1.
    mPanel->FillRow(1, CurveList());
    MvwxToneValuePanel* row = mPanel->GetRow(1);
    EXPECT_EQ(row->Curve->GetSelection(), 1) << "the channel's own curve";
    struct Case {
        int item;
        int curve;
        bool pencil;
        bool trash;
        bool editable;
    };
    // Items 3 and 5 are the separators and are left out. A standard curve can be edited just in
    // the row it belongs to, which is why item 1 has the pencil in row 1 and items 0 and 2 do not.
    // The trash needs an entry behind the second separator.
    const Case cases[] = {
        {0, 0, false, false, false},
        {1, 1, true, false, true},
        {2, 2, false, false, false},
        {4, -1, true, false, true}, // Customize
        {6, 3, true, true, true},
        {7, 4, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        // SetSelection raises no event, so the buttons have to be updated by hand, as the row
        // would do after a real choice.
        row->Curve->SetSelection(c.item);
        row->UpdateButtons();
        EXPECT_EQ(mPanel->GetCurveNumber(1), c.curve);
        EXPECT_EQ(row->FindWindow(ID_TV_ROW_PENCIL)->IsThisEnabled(), c.pencil);
        EXPECT_EQ(row->FindWindow(ID_TV_ROW_TRASH)->IsThisEnabled(), c.trash);
        EXPECT_EQ(mPanel->IsRowEditable(1), c.editable);
        // The way back is checked too: curve 3 has to select item 6 again. Customize has no curve
        // number and is skipped.
        if (c.curve >= 0) {
            mPanel->SelectCurve(1, c.curve);
            EXPECT_EQ(row->Curve->GetSelection(), c.item);
        }
    }
    // The name is found regardless of case. One that is not in the list selects Customize instead
    // of leaving the old entry.
    mPanel->SelectCurveByName(1, "another");
    EXPECT_EQ(row->Curve->GetSelection(), 7);
    mPanel->SelectCurveByName(1, "Missing");
    EXPECT_TRUE(mPanel->IsCustomizeSelected(1));

    // No second separator: the trash never enables.
    mPanel->FillRow(2, CurveList(false));
    for (int item = 0; item < int(mPanel->GetRow(2)->Curve->GetCount()); ++item) {
        mPanel->GetRow(2)->Curve->SetSelection(item);
        mPanel->GetRow(2)->UpdateButtons();
        EXPECT_FALSE(mPanel->GetRow(2)->FindWindow(ID_TV_ROW_TRASH)->IsThisEnabled()) << item;
    }
}

TEST_F(CurveRows, RestoringASelection)
{
    mPanel->FillRow(0, CurveList());
    mPanel->SelectCurve(0, 3); // a custom curve, after the own one
    mPanel->SelectCurveByName(0, "Nothing"); // Customize
    // Row 0 was on curve 3 before Customize, but that counts just for a row marked as customised.
    // Without the mark it returns to curve 0, its own.
    mPanel->RestoreRowSelection(0);
    EXPECT_EQ(mPanel->GetCurveNumber(0), 0) << "never customised: the own curve";
    mPanel->SelectCurve(0, 3);
    mPanel->SelectCurveByName(0, "Nothing");
    mPanel->SetRowCustomised(0, true);
    mPanel->RestoreRowSelection(0);
    EXPECT_EQ(mPanel->GetCurveNumber(0), 3) << "the last valid selection";
    // The list has eight entries, so 40 stands for a position remembered from a longer list. It
    // must not be selected blindly, even though the row is still marked as customised.
    mPanel->GetRow(0)->LastValid = 40;
    mPanel->RestoreRowSelection(0);
    EXPECT_EQ(mPanel->GetCurveNumber(0), 0) << "a list now shorter gives the own curve";
}

// A dialog's rows and what reaches its command handler.
class RowsDialog : public wxDialog {
public:
    RowsDialog() : wxDialog(nullptr, wxID_ANY, "rows")
    {
        panel = new MvwxCustomToneValuePanel(this, ID_TV_ROWS);
        // The handler records the flag at the moment the event arrives. That is how the test tells
        // a posted event from one handled inside the row's own event.
        Bind(wxEVT_CHOICE, [this](wxCommandEvent& e) { seen.push_back({e.GetId(), e.GetInt(), duringFilter}); });
    }
    struct Seen {
        int id;
        int control;
        bool duringEvent;
    };
    MvwxCustomToneValuePanel* panel;
    std::vector<Seen> seen;
    bool duringFilter = false;
};

TEST_F(CurveRows, ARowsEventReachesTheDialogOnceAfterTheCurrentEvent)
{
    auto* dialog = new RowsDialog;
    dialog->panel->FillRow(2, CurveList());
    wxChoice* curve = dialog->panel->GetRow(2)->Curve;
    curve->SetSelection(3); // a separator
    wxCommandEvent chosen(wxEVT_CHOICE, ID_TV_ROW_CURVE);
    chosen.SetEventObject(curve);
    chosen.SetInt(3);
    dialog->duringFilter = true;
    // ProcessWindowEvent returns after the handlers have run, so the flag covers exactly the time
    // of the original event.
    curve->ProcessWindowEvent(chosen);
    dialog->duringFilter = false;
    EXPECT_EQ(curve->GetSelection(), 2) << "the separator is put back";
    EXPECT_TRUE(dialog->seen.empty()) << "posted, not handled inside the event";
    // Posted events are delivered by the event loop, so it has to turn before anything can be
    // seen.
    MvwxPump(50);
    ASSERT_EQ(dialog->seen.size(), 1u);
    // The forwarded event names the row in its id, 15001 + 2, and the control within the row in
    // its integer, so one dialog handler can serve the controls of sixteen rows.
    EXPECT_EQ(dialog->seen[0].id, 15003);
    EXPECT_EQ(dialog->seen[0].control, ID_TV_ROW_CURVE);
    MvwxDestroyAndWait(dialog);
}

// The custom dialog answered without showing it: its code and, for 5100, a name.
class CustomAnswer : public wxModalDialogHook {
public:
    // The hook is active for as long as the object lives. wxWidgets keeps its address, which is
    // why copies are ruled out.
    CustomAnswer(int code, const char* name) : mCode(code), mName(name) { Register(); }
    ~CustomAnswer() override { Unregister(); }
    CustomAnswer(const CustomAnswer&) = delete;
    CustomAnswer& operator=(const CustomAnswer&) = delete;
    int opened = 0;

protected:
    // A return value other than wxID_NONE becomes the result of ShowModal, and the dialog does not
    // appear. Dialogs of another class get wxID_NONE and open normally.
    int Enter(wxDialog* dialog) override
    {
        auto* custom = dynamic_cast<MvwxCustomToneValueDlg*>(dialog);
        if (!custom)
            return wxID_NONE;
        ++opened;
        // The row is read here because the custom dialog may be gone by the time the test can
        // look.
        row = custom->RowIndex;
        if (mCode == 5100)
            custom->CurveName = mName;
        return mCode;
    }
    void Exit(wxDialog*) override { }

public:
    int row = -1;

private:
    int mCode;
    const char* mName;
};

class RowCommands : public ToneValueDlg {
protected:
    // The curve lists are delivered after opening, because Library prepares no answer for 5583.
    // The last reset removes the opening's messages, so a test sees just what its own action
    // sends. It drops the prepared answers too.
    MvwxToneValueDlg* OpenManual()
    {
        DialogStandIn().Reset();
        Library(3, {});
        Seed("PxToneValueMode", "2");
        mLists = CurveLists(3);
        auto* dialog = Open();
        FromLibrary(5583, 0, mLists);
        DialogStandIn().Reset();
        return dialog;
    }
    // Builds the event a row would post to the dialog, with the row in the id and the control in
    // the integer, and handles it at once without the event loop.
    void Fire(MvwxToneValueDlg* dialog, int row, int control)
    {
        wxCommandEvent event(control == ID_TV_ROW_CURVE ? wxEVT_CHOICE : wxEVT_BUTTON, 15001 + row);
        event.SetInt(control);
        event.SetEventObject(dialog->Rows->GetRow(row));
        dialog->ProcessWindowEvent(event);
    }
    std::string mLists;
};

TEST_F(RowCommands, ChoosingACurve)
{
    auto* dialog = OpenManual();
    EXPECT_TRUE(dialog->Rows->IsRowEnabled(1));
    dialog->Rows->SelectCurve(1, 3);
    Fire(dialog, 1, ID_TV_ROW_CURVE);
    // The choice is reported with row 1, curve 3 and its name. The channels, the range and the
    // curves of the visible rows are then asked for afresh, since the graph depends on the choice.
    EXPECT_EQ(SentLessSettings(), (std::vector<std::string>{"5584 4711 1 3 My curve", "5568 4711 19 0 ", "5577 4711 48 0 ",
                              "5575 4711 19 1 0|1|2|"}));
    dialog->Destroy();
}

TEST_F(RowCommands, PencilCancelledAndSaved)
{
    struct Case {
        const char* how;
        int code;
        int curve; // selected before
        std::vector<std::string> sent; // around the custom dialog's own
        int curveAfter;
        bool customised;
    };
    // On the own standard curve, message 5584 has an empty name; on a custom curve it carries the
    // name. After saving, the row moves from curve 3 to 4, because the answered name "Another" is
    // looked up in the list.
    const Case cases[] = {
        {"cancelled on the own curve", 5101, 1,
            {"5568 4711 19 0 ", "5584 4711 1 1 ", "5568 4711 19 0 ", "5584 4711 1 1 ", "5575 4711 19 1 0|1|2|"}, 1,
            false},
        {"saved from a custom curve", 5100, 3,
            {"5568 4711 19 0 ", "5584 4711 1 3 My curve", "5568 4711 19 0 ", "5577 4711 48 0 ",
                "5575 4711 19 1 0|1|2|"},
            4, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        auto* dialog = OpenManual();
        dialog->Rows->SelectCurve(1, c.curve);
        // The hook is made anew in each round, so its counter starts at 0 and its answer ends with
        // the round.
        CustomAnswer answer(c.code, "Another");
        Fire(dialog, 1, ID_TV_ROW_PENCIL);
        EXPECT_EQ(answer.opened, 1);
        EXPECT_EQ(answer.row, 1);
        // The member has to be null again, or later curve replies would still go to the custom
        // dialog.
        EXPECT_EQ(dialog->CustomDlg, nullptr);
        EXPECT_EQ(SentLessSettings(), c.sent);
        EXPECT_EQ(dialog->Rows->GetCurveNumber(1), c.curveAfter);
        EXPECT_EQ(dialog->Rows->IsRowCustomised(1), c.customised);
        dialog->Destroy();
    }
}

TEST_F(RowCommands, CustomizeCancelledInAFreshRowReturnsToTheOwnCurve)
{
    auto* dialog = OpenManual();
    // This selects the Customize entry itself. The choice event, and not the pencil, then opens
    // the custom dialog.
    dialog->Rows->SelectCurveByName(2, "Customize");
    ASSERT_TRUE(dialog->Rows->IsCustomizeSelected(2));
    CustomAnswer answer(5101, "");
    Fire(dialog, 2, ID_TV_ROW_CURVE);
    EXPECT_EQ(answer.opened, 1);
    EXPECT_EQ(dialog->Rows->GetCurveNumber(2), 2);
    const std::vector<std::string> sent = SentLessSettings();
    // The checks below index up to 3 and step back three from the end, so a shorter list has to
    // stop the test here.
    ASSERT_GE(sent.size(), 4u);
    EXPECT_EQ(sent[1], "5584 4711 2 -1 Customize");
    EXPECT_EQ(sent[3], "5584 4711 2 -1 ") << "the library hears the Customize entry dropped";
    // The closing refresh is the same as after an ordinary choice.
    EXPECT_EQ(std::vector<std::string>(sent.end() - 3, sent.end()),
        (std::vector<std::string>{"5568 4711 19 0 ", "5577 4711 48 0 ", "5575 4711 19 1 0|1|2|"}));
    dialog->Destroy();
}

TEST_F(RowCommands, TrashDeletesAndMovesTheOtherRows)
{
    auto* dialog = OpenManual();
    Respond(5583, {Reply(5583, mLists.c_str())});
    dialog->Rows->SelectCurve(0, 4); // "Another", above the deleted one
    dialog->Rows->SelectCurve(1, 3); // "My curve", deleted
    dialog->Rows->SelectCurve(2, 1); // a standard curve of another channel
    Fire(dialog, 1, ID_TV_ROW_TRASH);
    // The deletion names curve 3, then the lists are fetched again before row 1 reports its return
    // to its own curve. Rows 0 and 2 change as well but send no 5584.
    const std::vector<std::string> expected = {"5590 4711 3 0 My curve", "5583 4711 16 0 ",
        "5584 4711 1 1 Standard B", "5568 4711 19 0 ", "5577 4711 48 0 ", "5575 4711 19 1 0|1|2|"};
    EXPECT_EQ(SentLessSettings(), expected);
    EXPECT_EQ(dialog->Rows->GetCurveNumber(0), 3) << "moved down with the list";
    EXPECT_EQ(dialog->Rows->GetCurveNumber(1), 1);
    EXPECT_EQ(dialog->Rows->GetCurveNumber(2), 2) << "not editable: back to its own curve";
    dialog->Destroy();
}

TEST_F(ToneValueDlg, WaysOut)
{
    ExpectActions(
        [this] {
            DialogStandIn().Reset();
            Library(4, {});
            return Open();
        },
        WaysOut());
}

} // namespace
