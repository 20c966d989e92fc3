// The launcher's rows of the tool dialogs: each command and tool-panel button opens its
// dialog with the main window's id and the localised title, runs it and destroys it; the
// dialogs show no key with the program's string file; a screen capture of each.
#include "Projects/MvDorvik/MainWindow/MvwxDorvikToolRows.h"

#include <functional>
#include <iterator>
#include <set>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/radiobut.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

#include "MvLanguage/MvLanguage.h"
#include "Projects/MvDorvik/Tools/MvwxAutoDlg.h"
#include "Projects/MvDorvik/Tools/MvwxAverageDlg.h"
#include "Projects/MvDorvik/Tools/MvwxBlackWhiteDlg.h"
#include "Projects/MvDorvik/Tools/MvwxBrightenerDlg.h"
#include "Projects/MvDorvik/Tools/MvwxCIEConversionDlg.h"
#include "Projects/MvDorvik/ColorEditor/MvwxColorEditorDlg.h"
#include "../MvwxDorvikMainTestSupport.h"
#include "Projects/MvDorvik/Tools/MvwxCustomToneValueDlg.h"
#include "Projects/MvDorvik/Tools/MvwxICCDlg.h"
#include "Projects/MvDorvik/Charts/MvwxExportChartDlg.h"
#include "Projects/MvDorvik/Tools/MvwxMergeDlg.h"
#include "Projects/MvDorvik/Tools/MvwxToneValueDlg.h"
#include "Projects/MvDorvik/Proof/MvwxProofDlg.h"
#include "Projects/MvDorvik/Charts/MvwxCustomChartDlg.h"
#include "Projects/MvDorvik/Charts/MvwxEditPrimariesDlg.h"
#include "Projects/MvDorvik/Proof/MvwxReportDlg.h"
#include "Projects/MvDorvik/Tools/MvwxCombineDlg.h"
#include "Projects/MvDorvik/Tools/MvwxCorrectDlg.h"
#include "Projects/MvDorvik/Tools/MvwxLayoutDlg.h"
#include "Projects/MvDorvik/Tools/MvwxPatchesFromImageDlg.h"
#include "Projects/MvDorvik/Tools/MvwxRemoveDlg.h"
#include "Projects/MvDorvik/Tools/MvwxRescaleDlg.h"
#include "Projects/MvDorvik/Tools/MvwxSmoothDlg.h"
#include "MvwxClasses/Layouts/MvwxDorvikTools_wdr.h"
#include "Projects/MvDorvik/Charts/MvwxEmbedCxFX4Dlg.h"
#include "Projects/MvDorvik/Charts/MvwxExportCxFX4Dlg.h"

namespace {

using namespace MvDorvikTest;

// One row of expectations for a tool dialog, written as an aggregate so trailing fields can keep
// their defaults. To set the last field a row must spell out the two before it, as Patches from
// Image does with wxID_CANCEL, 2, false. A button id of 0 stands for a tool without a button in
// the tool panel.
struct ToolCase {
    int command;
    int button;
    const char* title; // with the program's string file
    // Tests the dynamic type, because every factory hands back a plain wxDialog pointer and a row
    // wired to the wrong dialog class would otherwise show only in its title.
    std::function<bool(wxDialog*)> isKind;
    int closeId = wxID_CANCEL; // the button the user leaves by
    size_t closedCount = 2; // the cancel button tells the library twice
    // false: the main window opens it itself (its own command, or the library's answer to
    // its question).
    bool byLauncher = true;
};

// The table is built at the first call and then shared by the tests. It must hold one row for each
// launcher row, the two that are not opened by the launcher included, since ToolDialogsShowNoKey
// compares its size with the launcher's count.
const std::vector<ToolCase>& Tools()
{
    static const std::vector<ToolCase> tools = {
        {5500, 10336, "Automatic Processing",
            [](wxDialog* d) { return dynamic_cast<MvwxAutoDlg*>(d) != nullptr; }},
        {5533, 10366, "Averaging", [](wxDialog* d) { return dynamic_cast<MvwxAverageDlg*>(d) != nullptr; }},
        {5538, 0, "Black Correction", [](wxDialog* d) { return dynamic_cast<MvwxMergeDlg*>(d) != nullptr; }},
        {5524, 10354, "White and Black Correction",
            [](wxDialog* d) { return dynamic_cast<MvwxBlackWhiteDlg*>(d) != nullptr; }},
        {5525, 10356, "Optical Brightener Correction",
            [](wxDialog* d) { return dynamic_cast<MvwxBrightenerDlg*>(d) != nullptr; }},
        {5537, 10372, "CIE Conversion",
            [](wxDialog* d) { return dynamic_cast<MvwxCIEConversionDlg*>(d) != nullptr; }},
        {5536, 10370, "ICC Transformation", [](wxDialog* d) { return dynamic_cast<MvwxICCDlg*>(d) != nullptr; }},
        {5526, 10357, "Tone Value", [](wxDialog* d) { return dynamic_cast<MvwxToneValueDlg*>(d) != nullptr; }},
        {5509, 10339, "Export Chart",
            [](wxDialog* d) { return dynamic_cast<MvwxExportChartDlg*>(d) != nullptr; }, wxID_CLOSE, 1},
        // Its cancel is the close step alone.
        {5519, 10329, "Proof Evaluation", [](wxDialog* d) { return dynamic_cast<MvwxProofDlg*>(d) != nullptr; },
            wxID_CANCEL, 1},
        {5534, 10368, "Combine", [](wxDialog* d) { return dynamic_cast<MvwxCombineDlg*>(d) != nullptr; }},
        {5501, 0, "Patch Layout", [](wxDialog* d) { return dynamic_cast<MvwxLayoutDlg*>(d) != nullptr; }},
        // Opened after the library has taken the image (the main window's tests).
        {5507, 0, "Patches from Image",
            [](wxDialog* d) { return dynamic_cast<MvwxPatchesFromImageDlg*>(d) != nullptr; }, wxID_CANCEL, 2,
            false},
        {5521, 10348, "Remove Redundancies",
            [](wxDialog* d) { return dynamic_cast<MvwxRemoveDlg*>(d) != nullptr; }},
        {5522, 10350, "Correction", [](wxDialog* d) { return dynamic_cast<MvwxCorrectDlg*>(d) != nullptr; }},
        {5523, 10352, "Smoothing", [](wxDialog* d) { return dynamic_cast<MvwxSmoothDlg*>(d) != nullptr; }},
        {5527, 10359, "Rescale", [](wxDialog* d) { return dynamic_cast<MvwxRescaleDlg*>(d) != nullptr; }},
        {5531, 10363, "Colour Editor",
            [](wxDialog* d) { return dynamic_cast<MvwxColorEditorDlg*>(d) != nullptr; }},
        {5506, 10201, "Custom Chart",
            [](wxDialog* d) { return dynamic_cast<MvwxCustomChartDlg*>(d) != nullptr; }},
        {5516, 0, "Export CxF/X-4", [](wxDialog* d) { return dynamic_cast<MvwxExportCxFX4Dlg*>(d) != nullptr; }},
        {5517, 10345, "Embed CxF/X-4 in PDF",
            [](wxDialog* d) { return dynamic_cast<MvwxEmbedCxFX4Dlg*>(d) != nullptr; }},
        {5530, 10361, "Edit Primaries",
            [](wxDialog* d) { return dynamic_cast<MvwxEditPrimariesDlg*>(d) != nullptr; }, wxID_CANCEL, 2, false},
    };
    return tools;
}

// Builds the event the toolkit would send, a button click from the button itself or a menu command
// from the main window, and processes it at once. When the command runs a modal dialog, this call
// returns only after that dialog's loop has ended.
void Launch(MvwxDorvikMainDlg* main, int id, bool button)
{
    wxCommandEvent event(button ? wxEVT_BUTTON : wxEVT_MENU, id);
    event.SetEventObject(button ? main->FindWindow(id) : main);
    main->GetEventHandler()->ProcessEvent(event);
}

// Each launch runs a real modal loop. The checks on the open dialog are therefore queued before
// the launch, and those on what it leaves behind follow it.
TEST_F(MainWindowTest, LauncherOpensAndDestroysEachToolByCommand)
{
    MvLanguage::Get()->LoadFile((TestFolder() + "/MvStrings-UTF8.txt").c_str(), true);
    RegisteredTools tools;
    MvwxDorvikMainDlg* main = OpenMain();
    for (const ToolCase& tool : Tools()) {
        // Automatic Processing runs twice, by command 5500 and by button 10336. Black Correction
        // has 0 for its button and runs once.
        for (const int id : {tool.command, tool.button}) {
            // The rows for 5507 and 5530 are skipped here, because sending their command to the
            // main window does not take the plain launcher path this test follows.
            if (id == 0 || !tool.byLauncher)
                continue;
            SCOPED_TRACE(id);
            // Set inside the queued callback below. It stays null when no tool dialog came up,
            // which the assertion after the launch turns into a failure.
            MvwxToolDlg* shown = nullptr;
            // Clears the recorder, so the closing messages counted at the end belong to this
            // launch alone.
            StandIn().Reset();
            // The real modal loop: the user presses Cancel.
            main->CallAfter([&] {
                // CallAfter only queues this block. It runs once the dialog's modal loop handles
                // pending events, so it has to be queued before Launch, which blocks until the
                // dialog is closed.
                shown = dynamic_cast<MvwxToolDlg*>(main->GetToolDialog());
                if (!shown)
                    return;
                EXPECT_TRUE(tool.isKind(shown));
                EXPECT_TRUE(shown->IsModal());
                EXPECT_EQ(shown->GetParent(), main);
                EXPECT_EQ(shown->CommId, kMainId);
                EXPECT_EQ(shown->GetTitle(), tool.title);
                // The close button's event ends the modal loop and lets Launch return. Export
                // Chart is left by wxID_CLOSE, the other rows by wxID_CANCEL.
                wxCommandEvent cancel(wxEVT_BUTTON, tool.closeId);
                cancel.SetEventObject(shown->FindWindow(tool.closeId));
                shown->GetEventHandler()->ProcessEvent(cancel);
            });
            // The comparison picks the kind of event: 10336 goes out as a button click, 5500 as a
            // menu command.
            Launch(main, id, id == tool.button);
            ASSERT_NE(shown, nullptr) << "no tool dialog ran";
            // The main window must forget the dialog when its loop ends, or it would go on
            // reporting an open tool.
            EXPECT_EQ(main->GetToolDialog(), nullptr);
            // wxWidgets deletes a destroyed top-level window later, in idle time, so the end of
            // the dialog is waited for instead of being checked at once.
            EXPECT_TRUE(WaitUntilGone(shown)) << "destroyed after its loop";
            // The whole list is compared, so the number of closing messages, their target and
            // their empty arguments are all checked. Proof Evaluation expects one such message,
            // Combine two.
            EXPECT_EQ(SentWithId(5496), (std::vector<Sent>(tool.closedCount, Sent{5496, kMainId, 0, 0, ""})));
        }
    }
}

// The help button and F1 open each tool's own page, and neither reaches the start.
TEST_F(MainWindowTest, EachToolOpensItsOwnHelpPage)
{
    // The argument alternates key and text. A page address is the prefix, the tool's own text and
    // the postfix in a row, so AutoHelp gives the prefix followed by auto.html.
    MvLanguage::Get()->LoadText(StringFile("HelpPrefix|https://help.example/|HelpPostfix|.html|"
                                           "AutoHelp|auto|AverageHelp|average|MergeHelp|black|"
                                           "WhiteHelp|white|BrightenerHelp|brightener|CIEConvHelp|cie|"
                                           "ICCHelp|icc|ToneValueHelp|tv|ExportChartHelp|export|ProofHelp|proof|"
                                           "CombineHelp|combine|LayoutHelp|layout|PatchesFromImageHelp|image|"
                                           "RemoveHelp|remove|CorrectHelp|correct|SmoothHelp|smooth|"
                                           "RescaleHelp|rescale|"

                                           "ColorEditorHelp|coloreditor|"
                                           "CustomChartHelp|custom|ExportCxF_X-4Help|cxf|EmbedCxFX4Help|embed|"
                                           "EditPrimariesHelp|primaries")
                                    .c_str(),
        true);
    // Takes the place of the real shell launch for the length of the test. The addresses end up in
    // its static list, which each round empties first.
    ShellRecorder shell;
    int count = 0;
    const MvwxDorvikToolRow* rows = MvwxDorvikToolRows(&count);
    // The addresses stand in the order of the launcher's rows, since pages[i] is compared with
    // rows[i]. A row inserted in the middle needs its page at the same index here.
    const char* pages[] = {"https://help.example/auto.html", "https://help.example/average.html",
        "https://help.example/black.html", "https://help.example/white.html",
        "https://help.example/brightener.html", "https://help.example/cie.html", "https://help.example/icc.html",
        "https://help.example/tv.html", "https://help.example/export.html", "https://help.example/proof.html",
        "https://help.example/combine.html", "https://help.example/layout.html", "https://help.example/image.html",
        "https://help.example/remove.html", "https://help.example/correct.html", "https://help.example/smooth.html",
        "https://help.example/rescale.html",

        "https://help.example/coloreditor.html",
        "https://help.example/custom.html", "https://help.example/cxf.html",
        "https://help.example/embed.html", "https://help.example/primaries.html"};
    // Guards the index into pages in the loop below, and fails when a tool is added without a
    // page.
    ASSERT_EQ(count, int(std::size(pages)));
    for (int i = 0; i < count; ++i) {
        SCOPED_TRACE(rows[i].titleKey);
        ShellRecorder::Opened().clear();
        // The factory only constructs the dialog. It is never shown, and the title key itself
        // serves as its title.
        wxDialog* dialog = rows[i].factory(kMainId, nullptr, rows[i].titleKey);
        // Reset comes after the construction, so whatever a dialog sends while it is built does
        // not count as a message caused by the help request.
        StandIn().Reset();
        // The same id 5009 arrives as a click on the help button and as a menu command, and the
        // dialog has to handle both.
        for (const wxEventType type : {wxEVT_BUTTON, wxEVT_MENU}) {
            wxCommandEvent help(type, 5009);
            help.SetEventObject(type == wxEVT_BUTTON ? dialog->FindWindow(5009) : dialog);
            dialog->GetEventHandler()->ProcessEvent(help);
        }
        // Two equal entries are expected, one for each kind of event. A missing handler would give
        // one, a doubled one three or more.
        EXPECT_EQ(ShellRecorder::Opened(), (std::vector<std::string>(2, pages[i])));
        EXPECT_EQ(SentToApp(), std::vector<Sent>{});
        dialog->Destroy();
    }
}

// Without a help address in the string files no help control looks as if it did
// something: the main window's help button and its four help items, and every tool
// dialog's help button, are disabled and say why; with one they are enabled.
TEST_F(MainWindowTest, HelpControlsAreDisabledWithoutAHelpAddress)
{
    for (const char* strings : {"", "HelpPrefix|https://help.example/|SampleDataLink|https://help.example/data"}) {
        SCOPED_TRACE(*strings ? "with an address" : "without");
        // The expected enabled state of every control below, so both rounds run through the same
        // checks.
        const bool on = *strings != 0;
        // Drops the texts of the previous round. The new ones are loaded before the main window is
        // opened, because the controls are checked straight after construction.
        MvLanguage::DestroyInstance();
        if (on)
            MvLanguage::Get()->LoadText(StringFile(strings).c_str(), true);
        const wxString why = "Help is not available: no help address is set.";
        MvwxDorvikMainDlg* main = OpenMain();
        wxWindow* button = main->FindWindow(5009);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->IsEnabled(), on);
        EXPECT_EQ(button->GetToolTipText(), on ? wxString() : why);
        for (int item : {5020, 10205, 10206, 5015}) {
            SCOPED_TRACE(item);
            ASSERT_NE(main->GetMenuBar()->FindItem(item), nullptr);
            EXPECT_EQ(main->GetMenuBar()->IsEnabled(item), on);
        }
        EXPECT_EQ(main->GetMenuBar()->GetHelpString(5020), on ? wxString() : why);
        int count = 0;
        const MvwxDorvikToolRow* rows = MvwxDorvikToolRows(&count);
        for (int i = 0; i < count; ++i) {
            SCOPED_TRACE(rows[i].titleKey);
            // The dialogs get the main window as parent here, and their help button has to follow
            // the same rule as that of the main window.
            wxDialog* dialog = rows[i].factory(kMainId, main, rows[i].titleKey);
            wxWindow* help = dialog->FindWindow(5009);
            ASSERT_NE(help, nullptr);
            EXPECT_EQ(help->IsEnabled(), on);
            EXPECT_EQ(help->GetToolTipText(), on ? wxString() : why);
            // Destruction is deferred, so a few events are pumped before the next dialog is built
            // and the dialogs do not pile up.
            dialog->Destroy();
            MvwxPump(5);
        }
    }
}

// Every caption and title key of the tool layouts has an English text in the program's
// string file, so no key reaches the screen.
TEST_F(MainWindowTest, ToolDialogsShowNoKey)
{
    // The string file goes into a language object of this test's own. The labels read from the
    // dialogs are looked up in it as keys, so this test does not load the file into the shared
    // instance the dialogs use.
    MvLanguage strings;
    strings.LoadFile((TestFolder() + "/MvStrings-UTF8.txt").c_str(), true);
    // A default that no real text equals. A key whose English text is the same as the key still
    // counts as present, while a missing key returns this mark.
    const MvString none = "\x01";
    auto hasText = [&](const std::string& key) { return strings.GetString(key.c_str(), none) != none; };
    // A set, so a caption used by many dialogs is looked up and reported once.
    std::set<std::string> keys = {"Start", "Warning!", "Error!", MvwxAutoDlg::kReadyText};
    // The point panels' channel names come from the colour types, not from the strings.
    const std::set<int> channelNames = {10120, 10123, 10126, 10132, 10134, 10136};
    // The smoothing methods are the library's names, shown as they are.
    const std::set<int> literalItems = {ID_SMOOTH_METHOD};
    // Held in a std::function because the lambda calls itself for the children of each window.
    std::function<void(wxWindow*)> collect = [&](wxWindow* window) {
        for (wxWindow* child : window->GetChildren()) {
            const int id = child->GetId();
            // Only windows that show a caption are read. The OK, Cancel and Close buttons carry
            // toolkit ids and are left out, as are empty labels.
            if ((dynamic_cast<wxStaticText*>(child) || dynamic_cast<wxCheckBox*>(child)
                    || dynamic_cast<wxRadioButton*>(child) || dynamic_cast<wxStaticBox*>(child)
                    || (dynamic_cast<wxButton*>(child) && id != wxID_OK && id != wxID_CANCEL
                        && id != wxID_CLOSE))
                && !child->GetLabel().empty() && !channelNames.count(id))
                keys.insert(std::string(child->GetLabel().utf8_str()));
            // In the GTK port wxComboBox derives from wxChoice, so combo boxes are ruled out
            // explicitly. Only the items of pure choices are taken as keys.
            if (auto* choice = dynamic_cast<wxChoice*>(child);
                choice && !dynamic_cast<wxComboBox*>(child) && !literalItems.count(id))
                for (unsigned int k = 0; k < choice->GetCount(); ++k)
                    keys.insert(std::string(choice->GetString(k).utf8_str()));
            // The primaries editor's count line is composed from one of two texts.
            if (id != wxID_OK && id != wxID_CANCEL && id != ID_EP_COUNT_INFO)
                collect(child);
        }
    };
    int count = 0;
    const MvwxDorvikToolRow* rows = MvwxDorvikToolRows(&count);
    // Ties the launcher's rows to the table above: a tool added to one but not to the other fails
    // here.
    ASSERT_EQ(count, static_cast<int>(Tools().size()));
    for (int i = 0; i < count; ++i) {
        keys.insert(rows[i].titleKey);
        wxDialog* dialog = rows[i].factory(kMainId, nullptr, rows[i].titleKey);
        collect(dialog);
        dialog->Destroy();
    }
    // The custom curve dialog, which a curve row opens, with what it and the graphs look up.
    auto* custom = new MvwxCustomToneValueDlg(kMainId, nullptr, "Customize");
    collect(custom);
    custom->Destroy();
    // These keys are looked up at run time and need not appear as a label when the dialog is
    // built, so the walk over the windows cannot be relied on to find them.
    for (const char* key : {"Customize", "CustomToneValueDlgTitle", "InkValueColHdr", "IncreaseColHdr",
             "CustomTVINameTitle", "EnterCustomTVINameLbl", "CustomTVINameInvalid", MvwxToneValueDlg::kNoCurves,
             "ColorSpaceChange", "Info!", "ProfileSearchHint"})
        keys.insert(key);
    // The report dialog, which the main window opens by its own factory.
    keys.insert(MvwxReportDlg::kTitleKey);
    keys.insert("Save");
    // The walk leaves out the count line because its label already contains the number, so its
    // singular and plural texts are added by hand.
    keys.insert("Resulting chart has %PRIMARYCOUNT% primary");
    keys.insert("Resulting chart has %PRIMARYCOUNT% primaries");
    auto* report = new MvwxReportDlg(kMainId, nullptr, "Report", "Data_REPORT", 0);
    collect(report);
    report->Destroy();
    MvwxPump(20);
    // The lookup waits until every dialog has been walked, so one run names all missing keys and
    // does not stop at the first.
    for (const std::string& key : keys) {
        SCOPED_TRACE(key);
        EXPECT_TRUE(hasText(key)) << "no English text for the key";
    }
}

// A capture of each dialog as the user sees it, with the program's texts.
TEST_F(MainWindowTest, ToolDialogsOnScreen)
{
    // Here the texts go into the shared instance, so the captures show the English words in place
    // of the keys.
    MvLanguage::Get()->LoadFile((TestFolder() + "/MvStrings-UTF8.txt").c_str(), true);
    int count = 0;
    const MvwxDorvikToolRow* rows = MvwxDorvikToolRows(&count);
    for (int i = 0; i < count; ++i) {
        SCOPED_TRACE(rows[i].titleKey);
        auto* dialog = dynamic_cast<MvwxToolDlg*>(rows[i].factory(kMainId, nullptr, rows[i].titleKey));
        ASSERT_NE(dialog, nullptr);
        wxImage screen;
        // Runs inside the modal loop started by ShowModal below. The pump gives the dialog time to
        // be painted, the capture has to come before EndModal hides it, and EndModal lets
        // ShowModal return.
        dialog->CallAfter([&] {
            MvwxPump(300);
            screen = MvwxCaptureScreen();
            dialog->EndModal(wxID_CANCEL);
        });
        dialog->CentreOnScreen();
        dialog->ShowModal();
        // A picture of a single colour would mean that nothing had been drawn when the capture was
        // taken.
        EXPECT_FALSE(MvwxIsOneColour(screen));
        EXPECT_FALSE(MvwxSaveArtefact(screen, rows[i].titleKey).empty());
        // Nothing of the layout is cut off: every child lies inside the client area.
        const wxSize client = dialog->GetClientSize();
        // Only direct children are measured. GetRight is x + width - 1, so a child at x 10 with
        // width 90 ends at 99 and fits a client width of 100.
        for (wxWindow* child : dialog->GetChildren()) {
            const wxRect r = child->GetRect();
            EXPECT_LE(r.GetRight(), client.GetWidth()) << child->GetId();
            EXPECT_LE(r.GetBottom(), client.GetHeight()) << child->GetId();
        }
        // EndModal only hides the dialog, so it has to be destroyed explicitly.
        dialog->Destroy();
        MvwxPump(20);
    }
}

} // namespace
