// The tool dialog base on the stand-in's test face: construction, the message table, the
// close step by every way out, help addresses, localisation by control kind and the
// enabling of input controls.
#include "Projects/MvDorvik/Tools/MvwxToolDlg.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/gauge.h>
#include <wx/notebook.h>
#include <wx/radiobox.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/spinbutt.h>
#include <wx/spinctrl.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "../MvwxDorvikMainTestSupport.h"
#include "../MvwxToolDlgTestSupport.h"
#include "MvCore/MvError.h"
#include "MvLanguage/MvLanguage.h"
#include "MvSystem/MvSystem.h"
#include "MvwxClasses/Foundation/MvMessageIds.h"
#include "MvwxClasses/Foundation/MvwxControls.h"
#include "MvwxClasses/Layouts/MvwxDorvikTools_wdr.h"
#include "MvwxTestSupport.h"
#include "Projects/MvDorvik/Common/MvwxDorvikInfoPanel.h"

namespace {

using namespace MvToolTest;
using ToolDlg = ToolDialogTest;

// Named so that its address can serve as the one-entry array wxRadioBox wants beside a count of 1.
const wxString kOneItem = "item";

// A bare tool dialog with a gauge when asked, and its help topic.
class TestToolDlg : public MvwxToolDlg {
public:
    // The gauge goes into the button row only when withGauge is set. The row is built before the
    // sizer is fitted, because the fit takes the dialog's size from what the sizer holds then.
    TestToolDlg(wxWindow* parent, bool withGauge, long style = kStyle) :
        MvwxToolDlg(kOwner, parent, "Test tool", style)
    {
        auto* top = new wxBoxSizer(wxVERTICAL);
        top->Add(MvwxToolButtonRow(this, withGauge ? MvwxToolGauge(this, 10103) : nullptr), 0, wxEXPAND);
        SetSizerAndFit(top);
        // Looked up by id once the row exists. Without a gauge there is no window 10103, and
        // ConstructionByStyle expects a null Gauge.
        Gauge = FindGauge(10103);
    }
    // Drops the topic the base passes and puts a fixed key in its place, so HelpAddresses can load
    // or leave out the text for TestHelp.
    void ShowHelp(const MvString& /*topic*/) override { MvwxToolDlg::ShowHelp("TestHelp"); }
    // An event handler's work that fails.
    void FailInHandler()
    {
        // Guarded runs the lambda and turns what it throws into an error box;
        // ErrorsStopAtTheHandler looks for this text in it.
        Guarded([] { throw MvError(MvErr::IndexError, "row 7 is not in the data set"); });
    }
};

// A dialog whose message handler fails on 5567.
class FailingToolDlg : public TestToolDlg {
public:
    using TestToolDlg::TestToolDlg;
    // Throws before the base sees 5567, and hands on every other id, so the same dialog can still
    // show the warning of a later 5493.
    void HandleMessage(const MvAppMessage& message) override
    {
        if (message.Id == 5567)
            throw MvError(MvErr::FormatErr, "status text does not parse");
        TestToolDlg::HandleMessage(message);
    }
};

TEST_F(ToolDlg, ConstructionByStyle)
{
    // Pairs of the style asked for and the flags the window reports. The second row asks for
    // 0x20001840 and gets 0x20001E40, since 0x600 is added to it.
    const std::pair<long, long> cases[] = {
        {MvwxToolDlg::kStyle, 0x20001800},
        {MvwxToolDlg::kResizableStyle, 0x20001840 | 0x600}, // a resize border brings the boxes
        {MvwxToolDlg::kParentlessStyle, 0x20001860 | 0x600},
    };
    for (const auto& [style, expected] : cases) {
        SCOPED_TRACE(style);
        auto* dialog = new TestToolDlg(mParent, false, style);
        EXPECT_EQ(dialog->GetWindowStyleFlag() & ~wxTAB_TRAVERSAL, expected); // the toolkit adds it
        EXPECT_EQ(dialog->GetName(), "dialog");
        EXPECT_EQ(dialog->GetTitle(), "Test tool");
        EXPECT_EQ(dialog->CommId, kOwner);
        EXPECT_TRUE(IsCommObjectRegistered(dialog));
        EXPECT_EQ(dialog->Gauge, nullptr);
        EXPECT_TRUE(dialog->CloseAfterRun);
        // Destroy only queues a dialog for deletion at idle time, so the pointer may still be
        // compared with the registered objects on the next line.
        dialog->Destroy();
        EXPECT_FALSE(IsCommObjectRegistered(dialog)) << "off the bus before the idle time deletes it";
    }
    // The constants are pinned on their own as well: had kResizableStyle taken in the 0x600
    // itself, the window would report the same flags and the loop above would still pass.
    EXPECT_EQ(MvwxToolDlg::kStyle, 0x20001800);
    EXPECT_EQ(MvwxToolDlg::kResizableStyle, 0x20001840);
    EXPECT_EQ(MvwxToolDlg::kParentlessStyle, 0x20001860);
}

// Every way out ends in one close step: 5496 to the library, the loop ended with 5001;
// the cancel button of a tool sends 5496 once more before it.
TEST_F(ToolDlg, EveryWayOutSendsTheCloseMessage)
{
    struct Case {
        const char* how;
        std::function<void(TestToolDlg*)> act;
        // How many 5496 messages the way out must send. It is a count, so a close step that runs
        // twice fails just as one that never runs.
        size_t closes;
    };
    const Case cases[] = {
        {"close box", [](TestToolDlg* d) { d->Close(); }, 1},
        {"12 from the library", [](TestToolDlg*) { FromLibrary(12); }, 1},
        {"1101 from the library", [](TestToolDlg*) { FromLibrary(1101); }, 1},
        {"1101 to all", [](TestToolDlg*) { FromLibrary(1101, 0, "", 0); }, 1},
        {"Cancel", [](TestToolDlg* d) { d->Cancel(); }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        auto* dialog = new TestToolDlg(mParent, false);
        // Forgets what construction sent, so that Sent() below holds the messages of the way out
        // alone.
        DialogStandIn().Reset();
        // The action runs inside the modal loop. With no return code stored, the close step ends
        // that loop with wxID_CLOSE, which is 5001.
        EXPECT_EQ(RunModal(dialog, [&] { c.act(dialog); }), wxID_CLOSE);
        // The count constructor repeats the line c.closes times, so 1 gives a list with that
        // single line.
        EXPECT_EQ(Sent(), std::vector<std::string>(c.closes, "5496 4711 0 0 "));
        // The key ends in the window name, which ConstructionByStyle finds to be "dialog".
        EXPECT_TRUE(StoredSetting("GUI/dialog") == "<missing>") << "no geometry is saved";
        dialog->Destroy();
    }
    // A stored return code ends the loop with that code instead.
    auto* dialog = new TestToolDlg(mParent, false);
    // The code has to be stored before Cancel, as the close step reads it when it ends the loop:
    // 77 goes in and RunModal returns 77.
    EXPECT_EQ(RunModal(dialog,
                  [&] {
                      dialog->SetReturnCode(77);
                      dialog->Cancel();
                  }),
        77);
    // Outside a modal loop the close step hides the dialog.
    dialog->Show();
    // Clears the 77 of the run before. Zero counts as no stored code, so the close step falls back
    // to wxID_CLOSE, as the last check expects.
    dialog->SetReturnCode(0);
    dialog->Cancel();
    EXPECT_FALSE(dialog->IsShown());
    EXPECT_EQ(dialog->GetReturnCode(), wxID_CLOSE);
    dialog->Destroy();
}

TEST_F(ToolDlg, MessageTable)
{
    struct Case {
        const char* what;
        int32_t id;
        uint64_t param;
        bool withGauge;
        int gauge; // the gauge's value afterwards (-1: no gauge)
        size_t boxes; // warning boxes shown
        bool stillOpen;
    };
    // The progress rows show how the parameter is read: as a signed number from its low 32 bits,
    // then held to 0 to 1000. 0x1000001F4 keeps 0x1F4, which is 500; 0xFFFFFFFF is -1 and ends at
    // 0; 5000 ends at 1000. The three request rows must leave gauge, boxes and loop alone.
    const Case cases[] = {
        {"info request", 1000, 0, true, 0, 0, true},
        {"warning request", 1001, 0, true, 0, 0, true},
        {"error request", 1002, 0, true, 0, 0, true},
        {"progress", 5495, 500, true, 500, 0, true},
        {"progress past the range", 5495, 5000, true, 1000, 0, true},
        {"negative progress", 5495, 0xFFFFFFFFu, true, 0, 0, true},
        {"progress in the low 32 bits", 5495, 0x1000001F4u, true, 500, 0, true},
        {"progress without a gauge", 5495, 500, false, -1, 0, true},
        {"warning", 5493, 0, true, 0, 1, true},
        {"quit", 12, 0, true, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* dialog = new TestToolDlg(mParent, c.withGauge);
        // A new recorder for each row, so the box counts start from zero.
        BoxRecorder boxes;
        bool open = false;
        RunModal(dialog, [&] {
            // The same text goes with every id, so a message that should stay silent but shows its
            // text is caught by the box count.
            FromLibrary(c.id, c.param, "Watch the black");
            // Read while the loop is still running: once RunModal has returned, IsModal would be
            // false for every row.
            open = dialog->IsModal();
        });
        EXPECT_EQ(open, c.stillOpen);
        if (c.gauge >= 0) {
            ASSERT_NE(dialog->Gauge, nullptr);
            EXPECT_EQ(dialog->Gauge->GetValue(), c.gauge);
        }
        // An assertion and not an expectation, because boxes[0] is read below when a box is due.
        ASSERT_EQ(boxes.boxes.size(), c.boxes);
        // A warning clears CloseAfterRun, which keeps the dialog open for the user to read it; the
        // other messages leave it set.
        EXPECT_EQ(dialog->CloseAfterRun, c.boxes == 0);
        if (c.boxes) {
            EXPECT_EQ(boxes.boxes[0].caption, "Warning!");
            EXPECT_EQ(boxes.boxes[0].message, "Watch the black");
            // Masked to the two flags that matter, so further style bits on the box do not fail
            // the test.
            EXPECT_EQ(boxes.boxes[0].style & (wxOK | wxICON_EXCLAMATION), wxOK | wxICON_EXCLAMATION);
            EXPECT_EQ(boxes.boxes[0].parent, dialog);
            // The caption went through the language table. No text is loaded for it, so the key
            // itself is shown and noted as missing.
            EXPECT_TRUE(IsRecordedMissing("Warning!"));
        }
        dialog->Destroy();
    }
}

TEST_F(ToolDlg, ErrorsStopAtTheHandler)
{
    auto* dialog = new FailingToolDlg(mParent, false);
    BoxRecorder boxes;
    // The exception must not leave Guarded: if it did, it would pass through the modal loop and
    // end the test.
    RunModal(dialog, [&] { dialog->FailInHandler(); });
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].caption, "Error!");
    // Only searched for, since the box may put more around the error's own text.
    EXPECT_NE(boxes.boxes[0].message.find("row 7 is not in the data set"), std::string::npos)
        << boxes.boxes[0].message;
    EXPECT_EQ(boxes.boxes[0].style & (wxOK | wxICON_ERROR), wxOK | wxICON_ERROR);
    EXPECT_EQ(boxes.boxes[0].parent, dialog);
    // A message handler's error is left to the bus, which drops it; the dialog goes on.
    FromLibrary(5567, 0, "broken");
    FromLibrary(5493, 0, "still listening");
    // One box from FailInHandler, none from 5567 and one from the 5493 warning make two. A third
    // would mean that the message handler's error was shown too.
    EXPECT_EQ(boxes.boxes.size(), 2u);
    dialog->Destroy();
}

TEST_F(ToolDlg, HelpAddresses)
{
    struct Case {
        const char* what;
        std::string strings;
        std::vector<std::string> opened;
    };
    // Each string lists keys and texts in turn, parted by bars. The address is prefix, topic and
    // postfix joined, but a '#' in prefix or topic drops the postfix, so manual.html#tool gets no
    // ?v=8. What is neither a web nor a file address, such as "xterm -e tool", is never opened.
    const Case cases[] = {
        {"prefix, topic, postfix", "HelpPrefix|https://help.example/|TestHelp|tool.html|HelpPostfix|?v=8",
            {"https://help.example/tool.html?v=8"}},
        {"topic with an anchor",
            "HelpPrefix|https://help.example/|TestHelp|manual.html#tool|HelpPostfix|?v=8",
            {"https://help.example/manual.html#tool"}},
        {"prefix with an anchor", "HelpPrefix|https://help.example/#|TestHelp|tool|HelpPostfix|?v=8",
            {"https://help.example/#tool"}},
        {"no topic text", "HelpPrefix|https://help.example/|HelpPostfix|index.html",
            {"https://help.example/index.html"}},
        {"file address in capitals", "TestHelp|FILE:///usr/share/doc/tool.html",
            {"FILE:///usr/share/doc/tool.html"}},
        {"nothing at all", "", {}},
        {"no web or file address", "TestHelp|tool.html", {}},
        {"a command", "HelpPrefix|xterm -e |TestHelp|tool", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts each row with a new language table, or the texts and missing keys of the row
        // before would answer for this one.
        MvLanguage::DestroyInstance();
        if (!c.strings.empty())
            LoadStrings(c.strings);
        MvDorvikTest::ShellRecorder shell;
        auto* dialog = new TestToolDlg(mParent, false);
        DialogStandIn().Reset();
        Click(dialog, MvHelpId);
        wxCommandEvent f1(wxEVT_MENU, MvHelpId); // the F1 accelerator's command
        f1.SetEventObject(dialog);
        dialog->GetEventHandler()->ProcessEvent(f1);
        // Help is asked for twice, by the button and by the F1 command, so each expected address
        // must turn up twice and an empty list stays empty.
        std::vector<std::string> twice = c.opened;
        twice.insert(twice.end(), c.opened.begin(), c.opened.end());
        EXPECT_EQ(MvDorvikTest::ShellRecorder::Opened(), twice);
        EXPECT_EQ(Sent(), std::vector<std::string>{}) << "help never closes the dialog";
        // With nothing loaded, all three parts are looked up and noted as missing, though no
        // address comes of it.
        if (c.strings.empty()) {
            EXPECT_TRUE(IsRecordedMissing("HelpPrefix"));
            EXPECT_TRUE(IsRecordedMissing("TestHelp"));
            EXPECT_TRUE(IsRecordedMissing("HelpPostfix"));
        }
        dialog->Destroy();
    }
    // A failing shell is swallowed.
    LoadStrings("TestHelp|https://help.example/tool.html");
    // There is nothing to compare here: the test passes if the launcher's exception does not come
    // out of Click.
    SetShellLauncher([](const MvString&) -> int { throw MvError(MvErr::SystemError, "no browser"); });
    auto* dialog = new TestToolDlg(mParent, false);
    Click(dialog, MvHelpId);
    dialog->Destroy();
}

TEST_F(ToolDlg, LocalizeWindowByControlKind)
{
    LoadStrings(
        "TextKey|Text shown|LabelKey|Label shown|CheckKey|Check shown|RadioKey|Radio shown|"
        "ButtonKey|Button shown|ItemKey|Item shown|InfoKey|Info shown|BoxKey|Box shown|PageKey|Page shown|"
        "PageLabelKey|Page label shown|PanelKey|Panel shown|SpinKey|Spin shown");
    // The plain base class without a button row, so the children are just the ones made below.
    auto* dialog = new MvwxToolDlg(kOwner, mParent, "Test tool");
    auto* text = new wxTextCtrl(dialog, 10200, "TextKey");
    int textEvents = 0;
    // Bound after the control got its first text, so the counter sees only what Localize does.
    // SetValue would raise this event; the new text has to go in without it.
    text->Bind(wxEVT_TEXT, [&](wxCommandEvent&) { ++textEvents; });
    // Given a key that has a text, "Label shown", to prove that the id decides for this button and
    // not its label.
    auto* start = new wxButton(dialog, ID_TOOL_START, "LabelKey");
    auto* label = new wxStaticText(dialog, 10201, "LabelKey");
    auto* untranslated = new wxStaticText(dialog, 10202, "Untranslated label");
    auto* check = new wxCheckBox(dialog, 10203, "CheckKey");
    auto* radio = new wxRadioButton(dialog, 10204, "RadioKey");
    auto* button = new wxButton(dialog, 10205, "ButtonKey");
    // One item with a text and one without: the first must change, the second must stay and must
    // not be noted as missing.
    const wxString items[] = {"ItemKey", "Plain item"};
    auto* choice = new wxChoice(dialog, 10206, wxDefaultPosition, wxDefaultSize, 2, items);
    auto* radioBox = new wxRadioBox(dialog, 10207, "BoxKey", wxDefaultPosition, wxDefaultSize, 2, items);
    auto* info = new MvwxDorvikInfoPanel(dialog, 10208);
    info->SetInfoText("InfoKey");
    auto* box = new wxStaticBox(dialog, 10209, "BoxKey");
    auto* missingBox = new wxStaticBox(dialog, 10210, "MissingBoxKey");
    auto* book = new wxNotebook(dialog, 10211);
    auto* page = new wxPanel(book, 10212);
    auto* pageLabel = new wxStaticText(page, 10213, "PageLabelKey");
    book->AddPage(page, "PageKey");
    book->AddPage(new wxPanel(book), "MissingPageKey");
    // Not a notebook page, so Localize must not go into it, although PanelKey has a text.
    auto* panel = new wxPanel(dialog, 10214);
    auto* panelLabel = new wxStaticText(panel, 10215, "PanelKey");
    // SpinKey has a text too. The control must keep its number and not be handled like the text
    // field above.
    auto* spin = new wxSpinCtrl(dialog, 10216, "SpinKey");

    dialog->Localize();
    EXPECT_EQ(text->GetValue(), "Text shown");
    EXPECT_EQ(textEvents, 0) << "set without a change event";
    EXPECT_EQ(start->GetLabel(), "Start") << "5100 is Start whatever it showed";
    EXPECT_TRUE(IsRecordedMissing("Start"));
    EXPECT_EQ(label->GetLabel(), "Label shown");
    EXPECT_EQ(untranslated->GetLabel(), "Untranslated label");
    EXPECT_FALSE(IsRecordedMissing("Untranslated label"));
    EXPECT_EQ(check->GetLabel(), "Check shown");
    EXPECT_EQ(radio->GetLabel(), "Radio shown");
    EXPECT_EQ(button->GetLabel(), "Button shown");
    EXPECT_EQ(choice->GetString(0), "Item shown");
    EXPECT_EQ(choice->GetString(1), "Plain item");
    EXPECT_EQ(radioBox->GetString(0), "Item shown");
    EXPECT_EQ(radioBox->GetString(1), "Plain item");
    EXPECT_EQ(info->GetLabel(), "Info shown");
    EXPECT_EQ(box->GetLabel(), "Box shown");
    EXPECT_EQ(missingBox->GetLabel(), "MissingBoxKey");
    EXPECT_TRUE(IsRecordedMissing("MissingBoxKey")) << "group titles are recorded";
    EXPECT_EQ(book->GetPageText(0), "Page shown");
    EXPECT_TRUE(IsRecordedMissing("MissingPageKey")) << "tab texts are recorded";
    EXPECT_EQ(pageLabel->GetLabel(), "Page label shown") << "notebook pages are entered";
    EXPECT_EQ(panelLabel->GetLabel(), "PanelKey") << "other panels localise themselves";
    EXPECT_EQ(spin->GetValue(), 0);
    EXPECT_FALSE(IsRecordedMissing("Plain item"));
    dialog->Destroy();
}

TEST_F(ToolDlg, EnableControlsTouchesDirectInputControlsOnly)
{
    LoadStrings("HelpPrefix|https://help.example/"); // help to be had: its button is no input
    auto* dialog = new TestToolDlg(mParent, true);
    // Direct children of each input kind, along with the start and cancel buttons that the button
    // row made.
    std::vector<wxWindow*> inputs = {
        new wxCheckBox(dialog, 10300, "check"),
        new wxRadioButton(dialog, 10301, "radio"),
        new wxTextCtrl(dialog, 10302, "text"),
        new wxSpinCtrl(dialog, 10303),
        new wxChoice(dialog, 10304),
        new wxRadioBox(dialog, 10305, "radios", wxDefaultPosition, wxDefaultSize, 1, &kOneItem),
        new wxSpinButton(dialog, 10306),
        dialog->FindWindow(ID_TOOL_START),
        dialog->FindWindow(ID_TOOL_CANCEL),
    };
    auto* panel = new wxPanel(dialog, 10307);
    std::vector<wxWindow*> untouched = {
        dialog->FindWindow(MvHelpId),
        dialog->Gauge,
        panel,
        new wxButton(panel, 10308, "inside"),
        new wxStaticText(dialog, 10309, "label"),
    };
    dialog->DisableControls();
    for (wxWindow* w : inputs) {
        SCOPED_TRACE(w->GetId());
        // IsThisEnabled reads the window's own flag. IsEnabled also asks the parents, so it could
        // not tell a disabled button from one in a disabled parent.
        EXPECT_FALSE(w->IsThisEnabled());
    }
    for (wxWindow* w : untouched) {
        SCOPED_TRACE(w->GetId());
        EXPECT_TRUE(w->IsThisEnabled());
    }
    dialog->EnableControls(true);
    for (wxWindow* w : inputs) {
        SCOPED_TRACE(w->GetId());
        EXPECT_TRUE(w->IsThisEnabled());
    }
    dialog->Destroy();
}

} // namespace
