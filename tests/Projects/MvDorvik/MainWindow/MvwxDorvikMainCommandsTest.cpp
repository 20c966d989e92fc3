// Command dispatch of the main window: the command table, recent and chart-append
// entries, errors, the tool launcher, patches from an image, the file dialogs and the
// history-log export; and one Save As through the stand-in's default mode.
#include <cstdio>
#include <filesystem>
#include <fstream>

#include <wx/checkbox.h>
#include <wx/filedlg.h>
#include <wx/hyperlink.h>
#include <wx/listbox.h>
#include <wx/listctrl.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/spinctrl.h>

#include "../MvwxDorvikMainTestSupport.h"
#include "MvColor/Charts/MvColorCharts.h"
#include "MvColor/Science/MvColors.h"
#include "MvCore/MvError.h"
#include "MvData/MvDataBase.h"
#include "MvMath/MvMatrix.h"
#include "MvTestSupport.h"
#include "Mvio/MvFileSpec.h"
#include "MvwxClasses/Foundation/MvwxBase.h"
#include "MvwxClasses/Layouts/MvwxDorvik_wdr.h"
#include "Projects/MvDorvik/Common/MvwxDorvikSplashDlg.h"
#include "Projects/MvDorvik/MainWindow/MvwxDiagnosticDlg.h"
#include "Projects/MvDorvik/MainWindow/MvwxDorvikToolRegistry.h"
#include "Projects/MvDorvik/MainWindow/MvwxQuillonPrefsDlg.h"
#include "Projects/MvDorvik/MainWindow/MvwxUpdateCheckDialog.h"

using namespace MvDorvikTest;

namespace {

// Calls the handler directly as the addressed window, so other listeners do not see the message. A
// parameter of -1 arrives as the highest unsigned value.
void Deliver(MvwxDorvikMainDlg* main, int32_t id, int64_t param, const char* text = "", int64_t param2 = 0)
{
    main->HandleMessage(MvAppMessage(
        id, kMainId, static_cast<uint64_t>(param), MvString(text), static_cast<uint64_t>(param2)));
}

void Command(MvwxDorvikMainDlg* main, int id)
{
    // The handler runs before ProcessEvent returns, including any modal dialog it opens. That is
    // why callers wrap this call in wxTEST_DIALOG when a dialog is expected.
    wxCommandEvent event(wxEVT_MENU, id);
    event.SetEventObject(main);
    main->GetEventHandler()->ProcessEvent(event);
}

void Button(MvwxDorvikMainDlg* main, int id)
{
    // The event names the button as its source but is processed by the main window directly, so it
    // arrives even if the button is disabled or hidden.
    wxCommandEvent event(wxEVT_BUTTON, id);
    event.SetEventObject(main->FindWindow(id));
    main->GetEventHandler()->ProcessEvent(event);
}

// Message 3 asks the library for the state of one command. Many of them follow some actions, and
// leaving them out lets a test compare the messages that matter.
std::vector<Sent> WithoutStateQueries(const std::vector<Sent>& sent)
{
    std::vector<Sent> out;
    for (const Sent& m : sent)
        if (m.id != 3)
            out.push_back(m);
    return out;
}

int StateQueryCount()
{
    return static_cast<int>(SentWithId(3).size());
}

// Fills the data list as the library does: -1 empties it, one record per row follows with its
// index as parameter, and a message with parameter 0 and no text ends the sequence.
void AddRows(MvwxDorvikMainDlg* main, std::vector<const char*> names)
{
    Deliver(main, 5487, -1);
    for (size_t i = 0; i < names.size(); ++i) {
        MvDataBase row;
        row.SetInt("Index", static_cast<int>(i));
        row.SetString("File", names[i]);
        row.SetString("Patches", "10");
        row.SetString("DCS", "CMYK");
        row.SetString("CIE", "Lab");
        Deliver(main, 5487, static_cast<int64_t>(i), row.ToString().c_str());
    }
    Deliver(main, 5487, 0);
}

// Held keys as the tests want them.
class Keys : public MvFrontEndServices {
public:
    int HasClipboardData(int, const MvString&) override { return -1; }
    int GetClipboardData(int, const MvString&, MvString&) override { return -1; }
    // Control is the one key that can be held here, and just while the flag is set.
    bool IsKeyDown(int key) override { return control && key == MvKey::Control; }
    void Beep(int) override { }
    bool control = false;
};

// A tool dialog of the tests: made by the registry, it records its construction.
struct ToolLog {
    std::vector<std::string> made;
    // When not 0, MakeTool throws an error with this code instead of returning a dialog.
    int throwOn = 0;
};
// Global because MakeTool is a free function that the registry calls, with no argument through
// which it could reach the running test.
ToolLog gTools;

class TestTool : public wxDialog {
public:
    TestTool(uint64_t owner, wxWindow* parent, const wxString& title) :
        wxDialog(parent, wxID_ANY, title), owner(owner)
    {
        // The control ids are those the main window fills in for the patches dialog. The range
        // starts at 0 and the value is 0, so any other number seen later was set from outside.
        new wxSpinCtrl(this, 10566, "", wxDefaultPosition, wxDefaultSize, wxSP_ARROW_KEYS, 0, 1000, 0);
        new wxCheckBox(this, 10568, "corners");
    }
    uint64_t owner;
};

wxDialog* MakeTool(uint64_t owner, wxWindow* parent, const wxString& title)
{
    // The title is noted before the possible throw, so a failing tool still counts as made.
    gTools.made.push_back(std::string(title.utf8_str()));
    if (gTools.throwOn)
        throw MvError(gTools.throwOn, "test tool fails");
    return new TestTool(owner, parent, title);
}

// Registers the test's tool rows and removes them again.
class ToolRows {
public:
    explicit ToolRows(std::vector<MvwxDorvikToolRow> rows) : mRows(std::move(rows))
    {
        // The record is cleared here, so a test that wants a failing tool must set throwOn after
        // it has created its ToolRows.
        gTools = ToolLog();
        for (const MvwxDorvikToolRow& row : mRows)
            MvwxRegisterDorvikTool(row);
    }
    ~ToolRows()
    {
        // Registering a row again with a null factory takes the tool away, so later tests find the
        // command without a tool. The loop works on copies because the rows are changed.
        for (MvwxDorvikToolRow row : mRows) {
            row.factory = nullptr;
            MvwxRegisterDorvikTool(row);
        }
    }

private:
    std::vector<MvwxDorvikToolRow> mRows;
};

// The main window with the file choosers answered by the test.
class ChooserMain : public MvwxDorvikMainDlg {
public:
    using MvwxDorvikMainDlg::MvwxDorvikMainDlg;
    // Stands in for showing the chooser: it notes how the dialog was set up, then gives the next
    // prepared answer. With no answer left, or an answer without paths, it reports Cancel and
    // leaves paths and filterIndex untouched.
    int RunFileDialog(wxFileDialog& dialog, wxArrayString& paths, int& filterIndex) override
    {
        // The chooser shows the system's own title, so its message is not kept.
        const bool multiple = dialog.HasFlag(wxFD_MULTIPLE);
        // wxWidgets offers the single file name just for choosers that take one file, so a
        // multiple chooser is recorded with an empty name.
        seen.push_back({std::string(dialog.GetDirectory().utf8_str()),
            multiple ? std::string() : std::string(dialog.GetFilename().utf8_str()),
            std::string(dialog.GetWildcard().utf8_str()), dialog.GetWindowStyle(), dialog.GetFilterIndex(),
            std::string(dialog.GetName().utf8_str())});
        if (answers.empty())
            return wxID_CANCEL;
        const Answer answer = answers.front();
        // The answer is removed before it is examined, so a Cancel entry also uses up its turn and
        // the next dialog gets the following one.
        answers.erase(answers.begin());
        if (answer.paths.empty())
            return wxID_CANCEL;
        paths.clear();
        for (const std::string& p : answer.paths)
            paths.Add(wxString::FromUTF8(p.c_str()));
        filterIndex = answer.filter;
        return wxID_OK;
    }
    struct Seen {
        std::string folder, file, wildcard;
        long style;
        int filter;
        std::string name;
    };
    struct Answer {
        std::vector<std::string> paths; // empty: Cancel
        int filter = 0;
    };
    std::vector<Seen> seen;
    std::vector<Answer> answers;
};

// Filter 0 is CGATS with "txt" as its first extension, and filter 1 is CxF with "cxf". The
// expected names in the save tests follow from this order.
const char* kTwoFilters = "CGATS (*.txt;*.cgats)|*.txt;*.cgats|CxF (*.cxf)|*.cxf";

void ReplyWildcard(const char* tag, const char* wildcard)
{
    // The reply is given just to a request 1112 whose text equals the tag. A dialog that asks with
    // the wrong tag gets no wildcard, and the test fails on it.
    const QuorvexTestMatch match{kQuorvexMatchText, 0, 0, 0, tag};
    Reply(1112, &match, {{1112, kQuorvexReplyTargetFromTarget, 0, 0, 0, wildcard}});
}

} // namespace

// Checks which message a menu id turns into. Some ids are translated, such as 11 to 5511 and 5014
// to 9000, others go out unchanged, and ids without a table entry send nothing.
TEST_F(MainWindowTest, CommandTable)
{
    MvwxDorvikMainDlg* main = OpenMain();
    struct Case {
        int id;
        std::vector<Sent> sent; // besides the command-state queries
        bool states; // the launcher asks for every command's state afterwards
    };
    const Case cases[] = {
        {11, {{5511, kMainId, 0, 0, ""}}, false},
        {5511, {{5511, kMainId, 0, 0, ""}}, false},
        {4650, {{4650, 0, 0, 0, ""}}, false},
        {5014, {{9000, kMainId, 0, 0, ""}}, false},
        {5508, {{5508, kMainId, 0, 0, ""}}, false},
        {2008, {{2008, kMainId, 0, 0, ""}}, false},
        {5528, {{5528, kMainId, 0, 0, ""}}, true},
        {5529, {{5529, kMainId, 0, 0, ""}}, true},
        {5532, {{5532, kMainId, 0, 0, ""}}, true},
        {5535, {{5535, kMainId, 0, 0, ""}}, true},
        {5502, {}, true},
        {5503, {}, true}, // only a log line
        {5538, {}, false}, // no row of the table while no tool is registered for it
        {7777, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        StandIn().Reset();
        Command(main, c.id);
        EXPECT_EQ(WithoutStateQueries(SentToApp()), c.sent);
        // A refresh asks once for each of 42 commands. Any count between 0 and 42 would mean a
        // refresh that was cut short or a stray query.
        EXPECT_EQ(StateQueryCount(), c.states ? 42 : 0);
    }
    // Clear history: the info text goes, the log window too.
    Deliver(main, 1000, -1, "Something");
    // Creates the log window if there is none, so that clearing the history has something to
    // destroy.
    MvwxDorvikLogDlg::GetInstance();
    StandIn().Reset();
    Command(main, 5540);
    EXPECT_EQ(SentToApp(), (std::vector<Sent>{{5540, kMainId, 0, 0, ""}}));
    EXPECT_EQ(main->GetInfoText(), "");
    EXPECT_EQ(MvwxDorvikLogDlg::FindInstance(), nullptr);
}

// The preferences can be reached from the menu and from a link, and just a dialog ended with 5100
// may make the view read them again. The diagnostic dialog does not block, so it is looked for
// after the command has returned.
TEST_F(MainWindowTest, PreferencesAndDiagnosticDialogs)
{
    MvwxDorvikMainDlg* main = OpenMain();
    TestView* view = Track(new TestView(980));
    main->SetViewWindow(view);
    for (int answer : {static_cast<int>(wxID_CANCEL), 5100}) {
        SCOPED_TRACE(answer);
        view->calls.clear();
        wxWindow* parent = nullptr;
        // The function runs while the dialog is modal, and its return value becomes the dialog's
        // result. What it sees is copied out, because the dialog is gone afterwards.
        wxTEST_DIALOG(Command(main, 5022), Inspect<MvwxQuillonPrefsDlg>([&](MvwxQuillonPrefsDlg* dialog) {
            parent = dialog->GetParent();
            return answer;
        }));
        EXPECT_EQ(parent, main);
        // After OK the view reads the preferences again.
        EXPECT_EQ(view->calls,
            answer == 5100 ? std::vector<std::string>{"ApplyPreferences"} : std::vector<std::string>{});
    }
    // The tool panel's link opens the same dialog.
    bool opened = false;
    wxHyperlinkEvent link(main, 10204, "");
    wxTEST_DIALOG(
        main->GetEventHandler()->ProcessEvent(link), Inspect<MvwxQuillonPrefsDlg>([&](MvwxQuillonPrefsDlg*) {
            opened = true;
            return static_cast<int>(wxID_CANCEL);
        }));
    EXPECT_TRUE(opened);
    // The diagnostic dialog is shown modeless.
    StandIn().Reset();
    Command(main, 33);
    MvwxDiagnosticDlg* diagnostic = nullptr;
    // wxTEST_DIALOG catches modal dialogs. This one is modeless and has to be found among the
    // top-level windows.
    for (wxWindow* w : wxTopLevelWindows)
        if (auto* d = dynamic_cast<MvwxDiagnosticDlg*>(w))
            diagnostic = d;
    ASSERT_NE(diagnostic, nullptr) << testing::PrintToString(SentToApp());
    EXPECT_EQ(diagnostic->GetParent(), main);
    EXPECT_TRUE(diagnostic->IsShown());
    diagnostic->Destroy();
    // Destroy is delayed until the event loop runs, so the pump removes the dialog before the next
    // test starts.
    MvwxPump(20);
}

TEST_F(MainWindowTest, DataOperationsSendOneMessageEach)
{
    MvwxDorvikMainDlg* main = OpenMain();
    // The menu ids fall into two groups: up to 5560 they send 5502 with a text setting, and from
    // 5561 they send 5503 with a numeric mode.
    const std::pair<int, Sent> cases[] = {
        {5550, {5502, kMainId, 0, 0, "SwapRowsCols = true"}},
        {5551, {5502, kMainId, 0, 0, "Rotate = 90"}},
        {5552, {5502, kMainId, 0, 0, "Rotate = 180"}},
        {5553, {5502, kMainId, 0, 0, "Rotate = 270"}},
        {5554, {5502, kMainId, 0, 0, "Mirror = Horizontal"}},
        {5555, {5502, kMainId, 0, 0, "Mirror = Vertical"}},
        {5556, {5502, kMainId, 0, 0, "Mode = SortChannelCount"}},
        {5557, {5502, kMainId, 0, 0, "Mode = SortChannelWise"}},
        {5558, {5502, kMainId, 0, 0, "Mode = SortChannelWiseReverse"}},
        {5559, {5502, kMainId, 0, 0, "Mode = SortSampleID"}},
        {5560, {5502, kMainId, 0, 0, "Mode = SortSampleName"}},
        {5561, {5503, kMainId, 0, 0, "Mode = 257"}},
        {5562, {5503, kMainId, 0, 0, "Mode = 2304"}},
        {5563, {5503, kMainId, 0, 0, "Mode = 32"}},
        {5564, {5503, kMainId, 0, 0, "Mode = 4194304"}},
        {5565, {5503, kMainId, 0, 0, "Mode = 4194432"}},
    };
    for (const auto& [id, message] : cases) {
        SCOPED_TRACE(id);
        StandIn().Reset();
        Command(main, id);
        const std::vector<Sent> sent = SentToApp();
        // One operation plus 42 state queries makes 43. The operation must come first, so that the
        // states are asked for after the data has changed.
        ASSERT_EQ(sent.size(), 43u);
        EXPECT_EQ(sent[0], message);
        EXPECT_EQ(StateQueryCount(), 42);
    }
}

// A recent entry normally opens its file, and with Control held it sends message 39 with its
// position in the list instead.
TEST_F(MainWindowTest, RecentEntriesWithAndWithoutControl)
{
    MvFrontEndServices* previous = GetFrontEndServices();
    // The services object lives on this function's stack, so the previous one has to be put back
    // before the function returns.
    Keys keys;
    SetFrontEndServices(&keys);
    MvwxDorvikMainDlg* main = OpenMain();
    StandIn().Reset();
    Command(main, 10102);
    // The first recent entry, 10102, gives parameter 0 in message 4370, followed by the 5504 that
    // ends a batch of files.
    EXPECT_EQ(SentToApp(), (std::vector<Sent>{{4370, kMainId, 0, 0, ""}, {5504, kMainId, 0, 0, ""}}));
    keys.control = true;
    StandIn().Reset();
    Command(main, 10104);
    // The position is the distance from the first recent id: 10104 less 10102 is 2.
    EXPECT_EQ(SentToApp(), (std::vector<Sent>{{39, kMainId, 2, 0, ""}}));
    SetFrontEndServices(previous);
}

TEST_F(MainWindowTest, ChartAppendEntriesSendTheirChartName)
{
    // The names are kept as one text with a line for each chart. The second contains quotes, so
    // that the escaping in the message is covered too.
    StandIn().SeedStore(1016, "DorvikAppend/ChartList", "FOGRA39\nGRACoL \"2013\"");
    MvwxDorvikMainDlg* main = OpenMain();
    // Three menu entries are made for two names. The third has no name to send, which checks the
    // upper bound of the lookup.
    for (int i = 0; i < 3; ++i)
        Deliver(main, 5574, i, MvString::Format("Chart %d", i).c_str(), 5505);
    const MvArray<int32_t>& ids = main->GetChartAppendIds();
    ASSERT_EQ(ids.GetSize(), 3);
    StandIn().Reset(); // also empties the stores
    StandIn().SeedStore(1016, "DorvikAppend/ChartList", "FOGRA39\nGRACoL \"2013\"");
    Command(main, ids[0]);
    Command(main, ids[1]);
    Command(main, ids[2]); // beyond the names: nothing
    // The parameter is the position of the entry and the text holds the name in quotes. Quotes
    // inside the name get a backslash, so that the library can read the value back whole.
    EXPECT_EQ(SentWithId(5505),
        (std::vector<Sent>{{5505, kMainId, 0, 0, "ChartName = \"FOGRA39\""},
            {5505, kMainId, 1, 0, "ChartName = \"GRACoL \\\"2013\\\"\""}}));
}

TEST_F(MainWindowTest, CommandErrorsReachTheLibrary)
{
    // The launcher reports its outcome as a number, as the Windows shell does: small values are
    // errors, and 3 means that the path was not found.
    SetShellLauncher([](const MvString&) { return 3; }); // "path not found"
    MvwxDorvikMainDlg* main = OpenMain();
    StandIn().Reset();
    Command(main, 20000);
    const std::vector<Sent> sent = SentToApp();
    // The error goes out as a single message 38 to target 0, and no state queries follow it.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].id, 38);
    EXPECT_EQ(sent[0].target, 0u);
    // Searching backwards from position 0 can match just at the start, so this compares the
    // beginning and leaves the rest of the text open.
    EXPECT_EQ(sent[0].text.rfind("Error=12 (The specified path was not found.", 0), 0u) << sent[0].text;
    // The sample-data link is opened only when it is a web or file address.
    ShellRecorder shell;
    std::vector<std::string>& opened = ShellRecorder::Opened();
    // Without a translation the lookup gives back the key itself, which is not an address. The
    // list must therefore hold one entry at the end, from the second command.
    Command(main, 10206); // "SampleDataLink" itself: no address
    MvLanguage::Get()->LoadText(StringFile("SampleDataLink|https://example.org/samples").c_str(), true);
    Command(main, 10206);
    EXPECT_EQ(opened, std::vector<std::string>{"https://example.org/samples"});
}

// The launcher keeps the running tool in GetToolDialog and refuses another while it is set. When
// the tool ends, the pointer is cleared and the command states are asked for once.
TEST_F(MainWindowTest, LauncherRunsOneToolAtATime)
{
    ToolRows rows(
        {{5521, 10348, "RedundanciesDlgTitle", MakeTool}, {5522, 10350, "CorrectionDlgTitle", MakeTool}});
    MvwxDorvikMainDlg* main = OpenMain();
    StandIn().Reset();
    bool refused = false;
    // The checks inside the function run while the tool is open, the one moment at which
    // GetToolDialog is set and a second launch can be tried.
    wxTEST_DIALOG(Button(main, 10348), Inspect<TestTool>([&](TestTool* tool) {
        EXPECT_EQ(tool->GetTitle(), "RedundanciesDlgTitle");
        EXPECT_EQ(tool->GetParent(), main);
        EXPECT_EQ(tool->owner, kMainId);
        EXPECT_EQ(main->GetToolDialog(), tool);
        main->LaunchTool(5522); // a second launch while one runs does nothing
        // MakeTool notes each dialog it makes, so a size of 1 shows that the second launch did not
        // reach the factory.
        refused = gTools.made.size() == 1;
        return wxID_CANCEL;
    }));
    EXPECT_TRUE(refused);
    EXPECT_EQ(main->GetToolDialog(), nullptr);
    EXPECT_EQ(StateQueryCount(), 42);
    // Without a row: a log line, the info line, and the states all the same.
    StandIn().Reset();
    // No tool is registered for 5523. The user is told so in the info line, and the states are
    // refreshed as after a real tool.
    Command(main, 5523);
    EXPECT_EQ(main->GetInfoText(), "SmoothingDlgTitle is not available yet");
    EXPECT_EQ(StateQueryCount(), 42);
}

TEST_F(MainWindowTest, LauncherShowsTheErrorOfAFailingTool)
{
    ToolRows rows({{5536, 10370, "ICCTransDlgTitle", MakeTool}});
    // Set after the rows are registered, because creating ToolRows clears the whole record.
    gTools.throwOn = MvErr::IndexError;
    MvwxDorvikMainDlg* main = OpenMain();
    StandIn().Reset();
    wxString message, caption;
    long style = 0;
    wxTEST_DIALOG(Command(main, 5536), Inspect<wxMessageDialog>([&](wxMessageDialog* box) {
        message = box->GetMessage();
        caption = box->GetCaption();
        style = box->GetMessageDialogStyle();
        return wxID_OK;
    }));
    // The box shows the name of the error code, not the text that was thrown with it.
    EXPECT_EQ(message, "IndexError");
    EXPECT_EQ(caption, "Error!");
    EXPECT_TRUE(style & wxICON_ERROR);
    EXPECT_EQ(main->GetToolDialog(), nullptr);
    // The refresh must also happen after an exception, or the menu and buttons would keep the
    // states from before the launch.
    EXPECT_EQ(StateQueryCount(), 42);
}

// Message 3 serves both as the launcher's request and as a plain state query, with the same answer
// "1". The dialog must open for the first and never for the second, or it would appear with any
// refresh of the states.
TEST_F(MainWindowTest, PrimariesEditorOpensOnlyForTheLaunchersRequest)
{
    ToolRows rows({{5530, 10361, "EditPrimariesDlgTitle", MakeTool}});
    // The launcher asks with param2 set to 1 and a state query with 0. Both are answered alike, so
    // the reply alone does not tell the window which of the two it belongs to.
    const QuorvexTestMatch launch{kQuorvexMatchParam | kQuorvexMatchParam2, 0, 5530, 1, nullptr};
    Reply(3, &launch, {{3, kQuorvexReplyTargetFromTarget | kQuorvexReplyParamFromParam, 0, 0, 0, "1"}});
    const QuorvexTestMatch query{kQuorvexMatchParam | kQuorvexMatchParam2, 0, 5530, 0, nullptr};
    Reply(3, &query, {{3, kQuorvexReplyTargetFromTarget | kQuorvexReplyParamFromParam, 0, 0, 0, "1"}});
    MvwxDorvikMainDlg* main = OpenMain(); // its state queries get "1" for 5530
    // The answers to the queries made while opening have arrived by now, and none of them has
    // started the tool.
    EXPECT_EQ(main->GetToolDialog(), nullptr);
    EXPECT_TRUE(gTools.made.empty());
    wxString title;
    wxTEST_DIALOG(Button(main, 10361), Inspect<TestTool>([&](TestTool* tool) {
        title = tool->GetTitle();
        return wxID_CANCEL;
    }));
    EXPECT_EQ(title, "EditPrimariesDlgTitle");
    EXPECT_EQ(main->GetToolDialog(), nullptr);
    // The request mark is used up by the launch. If it stayed set, the next ordinary "1" for 5530
    // would open the editor again.
    EXPECT_FALSE(main->IsEditPrimariesRequested());
}

// The library is asked about the image with message 6, and its reply decides what happens: "1" or
// "TRUE" opens the dialog, another text shows a box, and no reply, or one with another id, does
// nothing.
TEST_F(MainWindowTest, PatchesFromImage)
{
    ToolRows rows({{5507, 0, "PatchesFromImageTitle", MakeTool}});
    StandIn().SeedStore(1013, "DorvikPatchesFromImage/PatchCount", "35");
    struct Case {
        const char* name;
        int replyId; // 0: no reply
        const char* replyText;
        bool dialog;
        bool box;
    };
    const Case cases[] = {
        {"1", 3, "1", true, false},
        {"TRUE", 3, "TRUE", true, false},
        {"yes", 3, "yes", false, true},
        {"0", 3, "0", false, true},
        {"none", 0, "", false, false},
        {"other id", 5484, "1", false, false},
    };
    MvwxDorvikMainDlg* main = OpenMain();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StandIn().Reset();
        // The reset has emptied the stores and the replies, so the patch count is written again
        // for each case.
        StandIn().SeedStore(1013, "DorvikPatchesFromImage/PatchCount", "35");
        if (c.replyId)
            Reply(6, nullptr, {{c.replyId, kQuorvexReplyTargetFromTarget, 0, 0, 0, c.replyText}});
        int result = 0;
        // The starting values differ from the expected 35 and false, so the checks cannot pass
        // unless the dialog was really opened and read.
        int count = -1;
        bool corners = true;
        wxString boxText, boxCaption;
        long boxStyle = 0;
        auto tool = Inspect<TestTool>([&](TestTool* dialog) {
            // The controls have to be read here, while the dialog still exists. The 35 comes from
            // the store, since the spin control itself starts at 0.
            count = MvwxControlAccessor(dialog, 10566).GetInt();
            corners = MvwxControlAccessor(dialog, 10568).GetBool();
            return 5100;
        });
        auto box = Inspect<wxMessageDialog>([&](wxMessageDialog* dialog) {
            boxText = dialog->GetMessage();
            boxCaption = dialog->GetCaption();
            boxStyle = dialog->GetMessageDialogStyle();
            return wxID_OK;
        });
        // wxTEST_DIALOG expects its dialog to appear and reports a failure when it does not, so
        // the three outcomes need separate calls.
        if (c.dialog) {
            wxTEST_DIALOG(result = main->RunPatchesFromImage("/img/a \"1\".tif"), tool);
        } else if (c.box) {
            wxTEST_DIALOG(result = main->RunPatchesFromImage("/img/a \"1\".tif"), box);
        } else {
            result = main->RunPatchesFromImage("/img/a \"1\".tif");
        }
        // The path travels as it is, quotes included. The box below shows it quoted, with the
        // inner quotes escaped.
        EXPECT_EQ(SentWithId(6), (std::vector<Sent>{{6, kMainId, 0, 0, "/img/a \"1\".tif"}}));
        // The dialog's own result is passed on, and -1 means that no dialog was run.
        EXPECT_EQ(result, c.dialog ? 5100 : -1);
        if (c.dialog) {
            EXPECT_EQ(count, 35);
            EXPECT_FALSE(corners);
        }
        if (c.box) {
            EXPECT_EQ(boxText, "PIFileNotSupported: \"/img/a \\\"1\\\".tif\"");
            EXPECT_EQ(boxCaption, "Message box");
            EXPECT_TRUE((boxStyle & wxOK) && (boxStyle & wxCANCEL));
        }
        EXPECT_EQ(main->GetToolDialog(), nullptr);
    }
    // A dropped TIFF runs the dialog; the drop is accepted when it ends with Start.
    StandIn().Reset();
    Reply(6, nullptr, {{3, kQuorvexReplyTargetFromTarget, 0, 0, 0, "1"}});
    wxArrayString files;
    files.Add("/img/b.tiff");
    // The drop target is taken from the list and called directly, which follows the same path as a
    // file dropped by the user.
    auto* target = dynamic_cast<MvwxDorvikMainDlg::FileDropTarget*>(main->GetDataList()->GetDropTarget());
    bool accepted = false;
    wxTEST_DIALOG(
        accepted = target->OnDropFiles(0, 0, files), Inspect<TestTool>([](TestTool*) { return 5100; }));
    EXPECT_TRUE(accepted);
    // An image handled by the dialog is not a measurement file, so no end of a batch of files may
    // be sent for it.
    EXPECT_TRUE(SentWithId(5504).empty());
}

// With an empty path the chooser is opened first. No answer is prepared, so it reports Cancel, and
// the question to the library still goes out with an empty text.
TEST_F(MainWindowTest, PatchesFromImageChooserCancelledStillAsks)
{
    auto* main = Track(new ChooserMain(nullptr, kMainId));
    StandIn().Reset();
    EXPECT_EQ(main->RunPatchesFromImage(MvString()), -1);
    ASSERT_EQ(main->seen.size(), 1u);
    EXPECT_EQ(main->seen[0].wildcard, "PatchesFromImageWildcard");
    EXPECT_EQ(main->seen[0].name, "filedlg");
    EXPECT_TRUE(main->seen[0].style & wxFD_OPEN);
    EXPECT_EQ(SentToApp(), (std::vector<Sent>{{6, kMainId, 0, 0, ""}}));
}

// The chosen filter decides the extension. For "/d/chart.cxf" and filter 0 the patterns are
// "*.txt;*.cgats", the first one counts, and the result is "/d/chart.txt".
TEST_F(MainWindowTest, FilterExtensions)
{
    struct Case {
        const char* name;
        const char* wildcard;
        int index;
        const char* result;
    };
    // Indexes outside the list must leave the name as it is. 0x40000000 is there because doubling
    // it, to step over pairs of description and pattern, no longer fits a signed 32-bit number.
    const Case cases[] = {
        {"/d/chart.cxf", kTwoFilters, 0, "/d/chart.txt"},
        {"/d/chart.txt", kTwoFilters, 1, "/d/chart.cxf"},
        {"/d/chart", kTwoFilters, 0, "/d/chart.txt"},
        {"/d/chart.cxf", kTwoFilters, 5, "/d/chart.cxf"}, // no such filter
        {"/d/chart.cxf", kTwoFilters, 0x40000000, "/d/chart.cxf"},
        {"/d/chart.cxf", kTwoFilters, -1, "/d/chart.cxf"},
        {"/d/chart.cxf", "All files (*.*)|*.*", 0, "/d/chart.cxf"}, // no extension to give
        {"/d/chart.cxf", "All files (*)|*", 0, "/d/chart.cxf"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.index));
        EXPECT_EQ(MvwxDorvikMainDlg::ApplyFilterExtension(c.name, c.wildcard, c.index), c.result);
    }
}

// Each save command asks the library for its wildcard with its own tag, opens the chooser and
// sends one message with the final path. The default file name comes from the current data set and
// the extension of the preselected filter.
TEST_F(MainWindowTest, SaveDialogsAndTheirMessages)
{
    // Seeded before the window is created, as the remembered filter has to be known by then. The
    // resets in the loop empty the store but not the window's own copy.
    StandIn().SeedStore(1013, "GUI/SaveFilterIndex", "1");
    auto* main = Track(new ChooserMain(nullptr, kMainId));
    AddRows(main, {"first.txt", "second.txt"});
    main->GetDataList()->Select(0, true);
    main->GetDataList()->Select(1, true); // two selected: data set 0 is the current one
    struct Case {
        int command;
        const char* tag;
        int dialogFilter; // preselected
        const char* defaultFile;
        Sent sent;
    };
    // Just the first command uses the remembered filter 1 and so proposes "first.cxf". The others
    // start at filter 0 and propose "first.txt".
    const Case cases[] = {
        {5510, "sdwc", 1, "first.cxf", {8, kMainId, 0, 0, "Name = \"/out/x.cxf\""}},
        {5512, "celd", 0, "first.txt", {5512, kMainId, 0, 0, "Name = \"/out/x.txt\""}},
        {5513, "cexd", 0, "first.txt", {5513, kMainId, 0, 0, "Name = \"/out/x.txt\""}},
        {5514, "cedd", 0, "first.txt",
            {5514, kMainId, 0, 0, "Name = \"\\\"/out/x.txt\\\"\"\nAddLab = false\n"}},
        {5566, "cedd", 0, "first.txt",
            {5514, kMainId, 0, 0, "Name = \"\\\"/out/x.txt\\\"\"\nAddLab = true\n"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        StandIn().Reset();
        ReplyWildcard(c.tag, kTwoFilters);
        main->seen.clear();
        // The answer has no extension. The one in the message must therefore have been added from
        // the filter that the chooser returned.
        main->answers = {{{"/out/x"}, c.dialogFilter}};
        Command(main, c.command);
        ASSERT_EQ(main->seen.size(), 1u);
        EXPECT_EQ(main->seen[0].file, c.defaultFile);
        EXPECT_EQ(main->seen[0].wildcard, kTwoFilters);
        EXPECT_EQ(main->seen[0].filter, c.dialogFilter);
        EXPECT_EQ(main->seen[0].name, "filedlg");
        EXPECT_TRUE((main->seen[0].style & wxFD_SAVE) && (main->seen[0].style & wxFD_OVERWRITE_PROMPT));
        std::vector<Sent> sent = SentToApp();
        // The request for the wildcard and the save itself, in this order, and no state queries.
        ASSERT_EQ(sent.size(), 2u);
        EXPECT_EQ(sent[0], (Sent{1112, kMainId, 0, 0, c.tag}));
        if (c.sent.id == 5514) {
            // The record's text form: read it back rather than fix its spelling.
            MvDataBase record;
            record.Parse(sent[1].text.c_str());
            EXPECT_EQ(sent[1].id, 5514);
            EXPECT_EQ(record.GetString("Name", MvString()), "\"/out/x.txt\"");
            // 5514 and 5566 end in the same message 5514, and this flag is the one difference
            // between them.
            EXPECT_EQ(record.GetBool("AddLab", false), c.command == 5566);
        } else {
            EXPECT_EQ(sent[1], c.sent);
        }
    }
    // Save As remembers the filter chosen; Cancel sends nothing.
    StandIn().Reset();
    ReplyWildcard("sdwc", kTwoFilters);
    main->answers = {{{"/out/y.txt"}, 0}};
    Command(main, 5510);
    // The index was 1 until now. It follows the filter that came back from the chooser, not the
    // one that was preselected.
    EXPECT_EQ(main->GetSaveFilterIndex(), 0);
    EXPECT_EQ(SentWithId(8), (std::vector<Sent>{{8, kMainId, 0, 0, "Name = \"/out/y.txt\""}}));
    // The reset also removes the prepared wildcard reply, which leads to the fallback checked at
    // the end.
    StandIn().Reset();
    main->answers = {};
    Command(main, 5512);
    EXPECT_EQ(WithoutStateQueries(SentToApp()), (std::vector<Sent>{{1112, kMainId, 0, 0, "celd"}}));
    // No wildcard from the library: every file.
    EXPECT_EQ(main->seen.back().wildcard, "All files (*)|*");
}

// Support data is always written as text, so an extension of another known file type is replaced:
// "/out/support.cxf" becomes "/out/support.txt".
TEST_F(MainWindowTest, SupportDataIsSavedAsATextFile)
{
    auto* main = Track(new ChooserMain(nullptr, kMainId));
    struct Case {
        const char* chosen; // null: Cancel
        const char* sent;
    };
    const Case cases[] = {
        {"/out/support", "/out/support.txt"},
        {"/out/support.txt", "/out/support.txt"},
        {"/out/support.cxf", "/out/support.txt"},
        {"/out/my.data.cgats", "/out/my.data.cgats.txt"}, // no file type's extension: part of the name
        {nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chosen ? c.chosen : "Cancel");
        StandIn().Reset();
        main->seen.clear();
        main->answers.clear();
        // A null choice adds no answer, and a chooser without an answer reports Cancel.
        if (c.chosen)
            main->answers.push_back({{c.chosen}, 0});
        Command(main, 34);
        ASSERT_EQ(main->seen.size(), 1u);
        EXPECT_EQ(main->seen[0].file, "SaveSupportData.txt");
        EXPECT_EQ(main->seen[0].wildcard, "Text Files (*.txt)|*.txt");
        EXPECT_TRUE((main->seen[0].style & wxFD_SAVE) && (main->seen[0].style & wxFD_OVERWRITE_PROMPT));
        // The message goes to target 0 and not to the main window's id. After Cancel nothing at
        // all may be sent.
        const std::vector<Sent> expected
            = c.sent ? std::vector<Sent>{{34, 0, 0, 0, c.sent}} : std::vector<Sent>{};
        EXPECT_EQ(SentToApp(), expected);
    }
}

// Nothing answers the request 2016 here, so the check has to end in the dialog for a failed
// connection. The splash window must be out of the way by the time that dialog appears.
TEST_F(MainWindowTest, UpdateCheckOnDemandReportsTheConnectionError)
{
    StandIn().SeedStore(1013, kUpdEnabledKey, "1"); // asked before: no question first
    MvLanguage::Get()->LoadText(
        StringFile("VersionInfoURL|https://updates.example/|AppNameInternal|Quillon8").c_str(), true);
    MvwxDorvikMainDlg* main = OpenMain();
    MvwxDorvikSplashDlg* splash = MvwxDorvikSplashDlg::GetInstance();
    // The splash window may not exist in this setup. When it does, it is shown first, so that its
    // disappearance can be seen.
    if (splash)
        splash->Show();
    StandIn().Reset();
    // Written again because the reset has emptied the store. Without it, the question whether to
    // check at all would come first.
    StandIn().SeedStore(1013, kUpdEnabledKey, "1");
    int shown = 0, flags = 0;
    wxWindow* parent = nullptr;
    std::string title;
    bool splashOpen = true;
    wxTEST_DIALOG(Command(main, 37), Inspect<MvwxUpdateCheckDialog>([&](MvwxUpdateCheckDialog* dialog) {
        ++shown;
        flags = dialog->GetFlags();
        parent = dialog->GetParent();
        title = dialog->GetTitle().utf8_string();
        // Noted while the dialog is open. A splash window that no longer exists counts as closed.
        splashOpen = MvwxDorvikSplashDlg::GetExisting() && MvwxDorvikSplashDlg::GetExisting()->IsShown();
        return static_cast<int>(wxID_OK);
    }));
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(parent, main);
    EXPECT_EQ(flags & kUpdOnDemand, kUpdOnDemand);
    // 0x1E keeps bits 1 to 4 of the flags. Comparing the whole group shows that no other bit in it
    // is set beside the connection error.
    EXPECT_EQ(flags & 0x1E, kUpdConnectionError);
    EXPECT_EQ(title, "Connection error");
    EXPECT_EQ(SentWithId(2016), (std::vector<Sent>{{2016, 0, 0, 0, "https://updates.example/Quillon8.vdb"}}));
    // The user has seen the failure in the dialog, so it is not reported to the library as a
    // command error as well.
    EXPECT_TRUE(SentWithId(38).empty());
    if (splash) {
        EXPECT_FALSE(splashOpen);
    }
    MvwxDorvikSplashDlg::DestroyInstance();
    MvwxPump(20);
}

// Find belongs to the view window and is passed on just when that window exists and is visible. In
// the other situations it is dropped without a message to the library.
TEST_F(MainWindowTest, FindGoesOnlyToAShownLiveView)
{
    MvwxDorvikMainDlg* main = OpenMain();
    StandIn().Reset();
    Command(main, 5035); // no view at all
    TestView* view = Track(new TestView(970));
    main->SetViewWindow(view);
    struct Case {
        bool shown;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {false, {}},
        {true, {"OnMenuCommand 5035"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        view->calls.clear();
        view->Show(c.shown);
        Command(main, 5035);
        EXPECT_EQ(view->calls, c.calls);
    }
    // A view that has gone is forgotten, not called.
    DestroyAndWait(view);
    Command(main, 5035);
    // Nothing was reset since the start, so this covers all the Find commands of the test, from
    // the one without a view to the last.
    EXPECT_TRUE(SentToApp().empty());
}

// The results 2 and 3 count as failures, yet unlike those of command 20000 they are not reported,
// so a missing read-me file stays silent.
TEST_F(MainWindowTest, ReadMeOpensFromTheProgramFolderAndFailuresAreIgnored)
{
    MvwxDorvikMainDlg* main = OpenMain();
    // Static because the launcher captures nothing and can still read a static variable.
    static int sResult;
    std::vector<std::string>& opened = ShellRecorder::Opened();
    for (int result : {42, 2, 3}) { // success, file not found, path not found
        SCOPED_TRACE(result);
        sResult = result;
        opened.clear();
        SetShellLauncher([](const MvString& target) {
            ShellRecorder::Opened().push_back(target.c_str());
            return sResult;
        });
        StandIn().Reset();
        Command(main, 10101);
        EXPECT_EQ(opened, std::vector<std::string>{TestFolder() + "/readme.txt"});
        EXPECT_TRUE(SentToApp().empty());
    }
}

// One message 6 goes out for each chosen path, in the chooser's order, and a single 5504 closes
// the batch.
TEST_F(MainWindowTest, OpenFilesSendsEveryPathThenTheBatchEnd)
{
    auto* main = Track(new ChooserMain(nullptr, kMainId));
    AddRows(main, {"/d/a.txt", "/d/b.txt"});
    // A row is selected beforehand, so that opening files has something to deselect.
    main->GetDataList()->Select(1, true);
    StandIn().Reset();
    main->answers = {{{"/d/one.txt", "/d/two.it8", "/d/three.cxf"}, 0}};
    Command(main, 5504);
    EXPECT_EQ(main->seen.back().wildcard.rfind("Measurement files (*.txt;", 0), 0u)
        << main->seen.back().wildcard;
    EXPECT_TRUE((main->seen.back().style & wxFD_OPEN) && (main->seen.back().style & wxFD_MULTIPLE));
    // The deselection is reported as any selection change; then the files and the end.
    std::vector<Sent> files = SentWithId(6);
    files.push_back(SentWithId(5504).at(0));
    EXPECT_EQ(files,
        (std::vector<Sent>{{6, kMainId, 0, 0, "/d/one.txt"}, {6, kMainId, 0, 0, "/d/two.it8"},
            {6, kMainId, 0, 0, "/d/three.cxf"}, {5504, kMainId, 0, 0, ""}}));
    EXPECT_EQ(SentWithId(5492).size(), 2u);
    EXPECT_EQ(main->GetDataList()->GetSelectedItemCount(), 0);
    StandIn().Reset();
    main->answers = {};
    Command(main, 5504);
    // Cancel sends no file, but the end of the batch is still announced.
    EXPECT_EQ(SentToApp(), (std::vector<Sent>{{5504, kMainId, 0, 0, ""}}));
}

// The dialog's filters as (description, files of the folder that the filter shows).
std::vector<std::pair<std::string, std::vector<std::string>>> FilterListing(
    const wxString& wildcard, const std::vector<std::string>& files)
{
    std::vector<std::pair<std::string, std::vector<std::string>>> out;
    // The fields alternate between description and patterns. The escape character is set to 0, so
    // that wxSplit does not treat a backslash in a pattern as special.
    const wxArrayString fields = wxSplit(wildcard, '|', 0);
    // The loop needs a pair of fields, so a description left over without patterns is skipped.
    for (size_t i = 0; i + 1 < fields.size(); i += 2) {
        std::vector<std::string> shown;
        for (const std::string& file : files)
            for (const wxString& pattern : wxSplit(fields[i + 1], ';', 0))
                if (wxMatchWild(pattern, file, false)) {
                    shown.push_back(file);
                    // One matching pattern is enough. Without the break, a file that matches two
                    // patterns of a filter would be listed twice.
                    break;
                }
        out.push_back({fields[i].ToStdString(), shown});
    }
    return out;
}

// Uses the real string file and the real wxFileDialog, to show that the filters are complete and
// that the dialog starts in the user's documents folder.
TEST_F(MainWindowTest, OpenDialogListsTheChartFilesOfTheDocumentsFolder)
{
    MvTempDir documents;
    const std::vector<std::string> files = {"FOGRA39L.ti3", "chart.cxf", "notes.pdf", "README"};
    for (const std::string& file : files)
        MvWriteWholeFile(documents.File(file), "x");
    MvEnvScope env{"XDG_DOCUMENTS_DIR"};
    // Has to be set before the dialog is opened, as the documents folder is looked up through this
    // variable.
    setenv("XDG_DOCUMENTS_DIR", documents.Path().c_str(), 1);
    MvLanguage::Get()->LoadFile((TestFolder() + "/MvStrings-UTF8.txt").c_str(), true);
    MvwxDorvikMainDlg* main = OpenMain();
    main->Show();
    wxString wildcard, folder;
    wxTEST_DIALOG(Command(main, 5504), Inspect<wxFileDialog>([&](wxFileDialog* dialog) {
        wildcard = dialog->GetWildcard();
        folder = dialog->GetDirectory();
        // The dialog is shown for a moment so that its picture can be captured, and hidden again
        // before the modal call ends with Cancel.
        dialog->Show();
        MvwxPump(500);
        MvwxSaveArtefact(MvwxCaptureScreen(), "MvDorvik-open-dialog");
        dialog->Hide();
        return wxID_CANCEL;
    }));
    EXPECT_EQ(folder.ToStdString(), documents.Path().string() + "/");
    const auto listing = FilterListing(wildcard, files);
    ASSERT_GE(listing.size(), 3u) << wildcard;
    // The first filter gathers the chart formats: the .ti3 and .cxf files appear, the PDF and the
    // file without an extension do not.
    EXPECT_EQ(listing.front().second, (std::vector<std::string>{"FOGRA39L.ti3", "chart.cxf"}))
        << listing.front().first;
    EXPECT_EQ(listing.back().first, "All files (*)");
    EXPECT_EQ(listing.back().second, files);
    // A description that still contains "Wildcard" would be a text key for which no translation
    // was found.
    for (const auto& [description, shown] : listing)
        EXPECT_EQ(description.find("Wildcard"), std::string::npos) << description;

    // The history log offers PDF files and every file, in the documents folder as long as
    // the reports folder does not exist.
    wxTEST_DIALOG(Button(main, ID_DORVIK_SAVE_LOG), Inspect<wxFileDialog>([&](wxFileDialog* dialog) {
        wildcard = dialog->GetWildcard();
        folder = dialog->GetDirectory();
        return wxID_CANCEL;
    }));
    EXPECT_EQ(folder.ToStdString(), documents.Path().string() + "/");
    const auto log = FilterListing(wildcard, files);
    ASSERT_EQ(log.size(), 2u) << wildcard;
    EXPECT_EQ(log[0].second, std::vector<std::string>{"notes.pdf"});
    EXPECT_EQ(log[1].second, files);
    // The reports folder appears while the window is open. The next dialog starts in it, so the
    // folder is looked for each time and not once at the start.
    std::filesystem::create_directories(documents.Path() / "Quillon/Reports");
    wxTEST_DIALOG(Button(main, ID_DORVIK_SAVE_LOG), Inspect<wxFileDialog>([&](wxFileDialog* dialog) {
        folder = dialog->GetDirectory();
        return wxID_CANCEL;
    }));
    EXPECT_EQ(folder.ToStdString(), documents.Path().string() + "/Quillon/Reports/");
}

TEST_F(MainWindowTest, OpenDialogStartsInTheFolderLastUsed)
{
    MvTempDir documents;
    MvEnvScope env{"XDG_DOCUMENTS_DIR"};
    setenv("XDG_DOCUMENTS_DIR", documents.Path().c_str(), 1);
    auto* main = Track(new ChooserMain(nullptr, kMainId));
    std::filesystem::create_directories(documents.Path() / "charts");
    const std::string charts = documents.File("charts");
    // The first dialog picks two files in the charts folder, and the two empty answers are
    // Cancels.
    main->answers = {{{charts + "/a.ti3", charts + "/b.ti3"}, 0}, {}, {}};
    for (int i = 0; i < 3; ++i)
        Command(main, 5504);
    ASSERT_EQ(main->seen.size(), 3u);
    EXPECT_EQ(main->seen[0].folder, documents.Path().string() + "/");
    // The second dialog starts where the files of the first were found, not in the documents
    // folder again.
    EXPECT_EQ(main->seen[1].folder, charts + "/");
    EXPECT_EQ(main->seen[2].folder, charts + "/") << "Cancel keeps it";
}

// The menu command and the two delete keys lead to the same message 5520, which names the selected
// rows in one text.
TEST_F(MainWindowTest, DeleteSelectedDataSetsByCommandAndKey)
{
    MvwxDorvikMainDlg* main = OpenMain();
    AddRows(main, {"a", "b", "c", "d", "e", "f"});
    main->GetDataList()->Select(2, true);
    main->GetDataList()->Select(5, true);
    StandIn().Reset();
    Command(main, 5520);
    ASSERT_EQ(StateQueryCount(), 42);
    std::vector<Sent> sent = WithoutStateQueries(SentToApp());
    ASSERT_EQ(sent.size(), 1u);
    MvDataBase record;
    record.Parse(sent[0].text.c_str());
    EXPECT_EQ(sent[0].id, 5520);
    // The entry holds row numbers and not file names, each with a space in front: rows 2 and 5
    // give " 2 5".
    EXPECT_EQ(record.GetString("DeleteFileNames", MvString()), " 2 5");
    EXPECT_EQ(StateQueryCount(), 42);
    // Backspace and Delete delete; other keys go on to the list.
    for (int key : {static_cast<int>(WXK_BACK), static_cast<int>(WXK_DELETE), static_cast<int>('A')}) {
        SCOPED_TRACE(key);
        StandIn().Reset();
        // The key event is made by hand and given to the list itself, because the keys are caught
        // there before the list's own handling.
        wxKeyEvent down(wxEVT_KEY_DOWN);
        down.m_keyCode = key;
        down.SetEventObject(main->GetDataList());
        main->GetDataList()->GetEventHandler()->ProcessEvent(down);
        EXPECT_EQ(SentWithId(5520).size(), key == 'A' ? 0u : 1u);
    }
    // An empty list: nothing.
    Deliver(main, 5487, -1);
    StandIn().Reset();
    Command(main, 5520);
    EXPECT_TRUE(SentToApp().empty());
}

TEST_F(MainWindowTest, SaveJobProposesTheClockInItsName)
{
    auto* main = Track(new ChooserMain(nullptr, kMainId));
    // A fixed clock makes the proposed name predictable. Single digits are padded, so 9, 5 and 1
    // become 09:05:01.
    main->SetClock([] { return MvDate(2024, 5, 3, 9, 5, 1); });
    main->answers = {{{"/jobs/mine"}, 0}};
    StandIn().Reset();
    // Gives the wildcard a real pattern, from which "/jobs/mine" gets its extension ".job".
    MvLanguage::Get()->LoadText(
        "_DBInfo =\n{\n\tLanguage = eng\n}\nSaveJobWildcard =\n{\n\teng = \"Jobs (*.job)|*.job\"\n}\n", true);
    Command(main, 12124);
    ASSERT_EQ(main->seen.size(), 1u);
    EXPECT_EQ(main->seen[0].file, "QuillonSettings_2024-05-03T09:05:01");
    EXPECT_EQ(SentToApp(), (std::vector<Sent>{{12124, kMainId, 0, 0, "/jobs/mine.job"}}));
}

// The target of an export depends on whether the main window has received a log page: 0 before
// that, its own id afterwards. The start folder comes from the stored "LogPath" or, without one,
// from the Reports folder.
TEST_F(MainWindowTest, HistoryLogExportPathsAndTargets)
{
    MvTempDir home;
    MvEnvScope env{"XDG_DOCUMENTS_DIR"};
    setenv("XDG_DOCUMENTS_DIR", home.Path().c_str(), 1);
    std::filesystem::create_directories(home.Path() / "Quillon/Reports");
    const std::string all = home.File("all.pdf"), entry = home.File("entry2.pdf");
    auto* main = Track(new ChooserMain(nullptr, kMainId));
    // Resolved after the variable and the folder have been set up, so that it names the temporary
    // folder.
    const std::string documents = MvFileSpec("Quillon/Reports/", MvFolder::Documents).GetPath().c_str();
    // The whole log before the log window was filled: Target 0, the Reports folder, and
    // the chosen path remembered.
    StandIn().Reset();
    main->answers = {{{all}, 0}};
    Button(main, ID_DORVIK_SAVE_LOG);
    ASSERT_EQ(main->seen.size(), 1u);
    EXPECT_EQ(main->seen[0].folder, documents);
    EXPECT_EQ(main->seen[0].file, "Quillon_History_Log.pdf");
    EXPECT_EQ(main->seen[0].wildcard, "PDF files (*.pdf)|*.pdf|All files (*)|*");
    // The parameter -1 asks for the whole log and travels as the highest unsigned value.
    EXPECT_EQ(SentWithId(5612), (std::vector<Sent>{{5612, 0, static_cast<uint64_t>(-1), 0, all}}));
    // The library is asked for a file name just for a single entry. The whole log uses the fixed
    // default name.
    EXPECT_TRUE(SentWithId(5613).empty());
    EXPECT_EQ(Stored(1013, "LogPath"), all);

    // One entry after the log window was filled: the name comes from the library, the
    // folder from "LogPath", which stays.
    Deliver(main, 5611, 2, "<html></html>");
    // Message 5611 has filled the log window, which is closed again here. The main window must
    // still remember that a page had arrived.
    MvwxDorvikLogDlg::DestroyInstance();
    // The reply is tied to parameter 2, so the proposed name proves that the right entry was asked
    // for.
    const QuorvexTestMatch name{kQuorvexMatchParam, 0, 2, 0, nullptr};
    Reply(5613, &name, {{5613, kQuorvexReplyTargetFromTarget, 0, 0, 0, "entry2.pdf"}});
    StandIn().SeedStore(1013, "LogPath", all.c_str());
    main->seen.clear();
    main->answers = {{{entry}, 0}};
    main->ExportHistoryLog(main, "Quillon_History_Log.pdf", 2);
    ASSERT_EQ(main->seen.size(), 1u);
    EXPECT_EQ(main->seen[0].folder, home.Path().string() + "/");
    EXPECT_EQ(main->seen[0].file, "entry2.pdf");
    EXPECT_EQ(SentWithId(5613), (std::vector<Sent>{{5613, kMainId, 2, 0, ""}}));
    EXPECT_EQ(SentWithId(5612),
        (std::vector<Sent>{{5612, 0, static_cast<uint64_t>(-1), 0, all}, {5612, kMainId, 2, 0, entry}}));
    // Exporting one entry must not replace the remembered path of the whole log.
    EXPECT_EQ(Stored(1013, "LogPath"), all);

    // An empty name from the library: the default name; Cancel sends and stores nothing.
    StandIn().Reset();
    Reply(5613, nullptr, {{5613, kQuorvexReplyTargetFromTarget, 0, 0, 0, ""}});
    main->seen.clear();
    main->answers = {};
    main->ExportHistoryLog(main, "Default.pdf", 0);
    ASSERT_EQ(main->seen.size(), 1u);
    EXPECT_EQ(main->seen[0].file, "Default.pdf");
    EXPECT_TRUE(SentWithId(5612).empty());
    EXPECT_EQ(Stored(1013, "LogPath"), "<missing>");
}

// The comparison window gets one message for each side: 3035 with the first selected row and 3036
// with the second, both together with the selected history entry.
TEST_F(MainWindowTest, CompareToggleNamesTheTwoSelectedDataSets)
{
    MvwxDorvikMainDlg* main = OpenMain();
    TestCompare* compare = Track(new TestCompare(960));
    main->SetCompareWindow(compare);
    MvwxControlAccessor(main, ID_DORVIK_COMPARE).SetBool(true); // off would close it
    AddRows(main, {"a", "b", "c"});
    Deliver(main, 5489, 0, "open");
    Deliver(main, 5489, 1, "averaged");
    // The second history entry is chosen, so that HistoryIdx = 1 cannot be confused with a default
    // of 0.
    dynamic_cast<wxListBox*>(main->FindWindow(ID_DORVIK_HISTORY_LIST))->SetSelection(1);
    main->GetDataList()->Select(0, true);
    // Row 1 between the two stays unselected, so the indexes 0 and 2 must come from the selection
    // and not from counting.
    main->GetDataList()->Select(2, true);
    StandIn().Reset();
    Button(main, ID_DORVIK_COMPARE);
    EXPECT_TRUE(compare->IsShown());
    EXPECT_EQ(SentToApp(),
        (std::vector<Sent>{{3035, 960, 0, 0, "HistoryIdx = 1\nDataIdx = 0"},
            {3036, 960, 0, 0, "HistoryIdx = 1\nDataIdx = 2"}}));
}

TEST_F(MainWindowTest, HelpFollowsTheFocus)
{
    MvLanguage::Get()->LoadText(
        StringFile("HelpPrefix|https://help.example/|MainHelp|main|WhatsNewHelp|news|QuickStartGuide|start")
            .c_str(),
        true);
    ShellRecorder shell;
    std::vector<std::string>& opened = ShellRecorder::Opened();
    MvwxDorvikMainDlg* main = OpenMain();
    Command(main, 5015);
    Command(main, 10205);
    EXPECT_EQ(opened, (std::vector<std::string>{"https://help.example/news", "https://help.example/start"}));
    // With the focus in no window of the three, help does nothing.
    opened.clear();
    TestView* view = Track(new TestView(970));
    main->SetViewWindow(view);
    Command(main, 5009);
    // Whether a window has the focus depends on the desktop the test runs on, so the last
    // expectation is checked just when nothing has it.
    if (!wxWindow::FindFocus()) {
        EXPECT_TRUE(opened.empty());
    }
}

// Runs a whole round trip: a real chart is dropped on the list, saved through the chooser, read
// back and compared. The default mode answers the messages here, so no replies are prepared.
TEST_F(MainWindowTest, SaveAsWritesTheDataSetThroughTheDefaultMode)
{
    // The main window has to be created with the id that the default mode returns, or the replies
    // would not reach it.
    const uint64_t mainId = StartDefaultMode();
    ASSERT_NE(mainId, 0u);
    auto* main = Track(new ChooserMain(nullptr, mainId));
    const std::string chart = "/usr/share/color/icc/FOGRA39L.ti3";
    wxArrayString files;
    files.Add(chart);
    auto* target = dynamic_cast<MvwxDorvikMainDlg::FileDropTarget*>(main->GetDataList()->GetDropTarget());
    ASSERT_TRUE(target->OnDropFiles(0, 0, files));
    ASSERT_EQ(main->GetDataList()->GetItemCount(), 1);
    // The row shows the patch count, and the written file must later have the same 1617 columns.
    EXPECT_EQ(main->GetDataList()->GetItemText(0, 1), "1617");
    EXPECT_TRUE(main->GetMenuBar()->IsEnabled(5510));

    const std::filesystem::path folder
        = std::filesystem::temp_directory_path() / ("mainwin-save-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const std::string out = (folder / "saved").string();
    main->answers = {{{out}, 0}};
    Command(main, 5510);
    ASSERT_EQ(main->seen.size(), 1u);
    // The proposed name keeps the chart's base name and takes ".txt" from the preselected filter
    // instead of ".ti3".
    EXPECT_EQ(main->seen[0].file, "FOGRA39L.txt");
    MvFileSpec saved;
    saved.SetPath((out + ".txt").c_str());
    MvFileSpec original;
    original.SetPath(chart.c_str());
    MvColorChart written(saved), read(original);
    const MvMatrix a = read.GetDataSetByType(MvColorType::Lab);
    const MvMatrix b = written.GetDataSetByType(MvColorType::Lab);
    ASSERT_EQ(b.GetCols(), 1617);
    ASSERT_EQ(b.GetRows(), a.GetRows());
    // Collects the largest difference over all Lab values. The file holds decimal text, so a small
    // rounding error is allowed instead of asking for equality.
    double worst = 0;
    for (int c = 0; c < a.GetCols(); ++c)
        for (int r = 0; r < a.GetRows(); ++r)
            worst = std::max(worst, std::abs(a(r, c) - b(r, c)));
    EXPECT_LT(worst, 1e-3);

    // The image types of the filter list: one pixel per patch, in the file's own format.
    const struct {
        int filter;
        const char* extension;
        // The first bytes by which the format is recognised. The TIFF mark contains a zero byte,
        // so its length is given explicitly, as the string would otherwise stop after three.
        std::string magic;
    } images[] = {{2, ".tif", std::string("II*\0", 4)}, {3, ".jpg", "\xFF\xD8\xFF"}, {4, ".ppm", "P6"}};
    for (const auto& image : images) {
        SCOPED_TRACE(image.extension);
        main->seen.clear();
        main->answers = {{{out}, image.filter}};
        Command(main, 5510);
        std::ifstream in(out + image.extension, std::ios::binary);
        // The buffer starts out filled with zeros, so a missing or too short file leaves it
        // different from the mark and the comparison fails.
        std::string head(image.magic.size(), '\0');
        in.read(head.data(), std::streamsize(head.size()));
        EXPECT_EQ(head, image.magic);
    }
    std::filesystem::remove_all(folder);
}

// When the window becomes active it asks for the chart entries of the menu with 5574. Losing the
// focus asks for nothing, so the two events give one message together.
TEST_F(MainWindowTest, ActivationAsksForTheChartAppendList)
{
    MvwxDorvikMainDlg* main = OpenMain();
    StandIn().Reset();
    wxActivateEvent on(wxEVT_ACTIVATE, true, main->GetId());
    main->GetEventHandler()->ProcessEvent(on);
    wxActivateEvent off(wxEVT_ACTIVATE, false, main->GetId());
    main->GetEventHandler()->ProcessEvent(off);
    EXPECT_EQ(SentToApp(), (std::vector<Sent>{{5574, kMainId, 5505, 0, ""}}));
    // During a broadcast of the library's messages: nothing.
    struct Activator : MvCommObject {
        explicit Activator(MvwxDorvikMainDlg* main) : MvCommObject(0, true), main(main) { }
        void HandleMessage(const MvAppMessage& m) override
        {
            // Reacts to the test's own message and ignores the rest, so the activation happens
            // exactly once, in the middle of a broadcast.
            if (m.Id != 30000)
                return;
            // The window is activated while the library is still handing out a message, which can
            // happen when a handler opens or closes a window. Asking for the list at that point
            // must be left out.
            wxActivateEvent again(wxEVT_ACTIVATE, true, main->GetId());
            main->GetEventHandler()->ProcessEvent(again);
        }
        MvwxDorvikMainDlg* main;
    } activator(main);
    StandIn().Reset();
    BroadcastMessage(MvAppMessage(30000, 0, 0, MvString(), 0));
    EXPECT_TRUE(SentWithId(5574).empty());
}
