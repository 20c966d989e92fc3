/*
 * Lets the user set up a report: stored options fill the controls, the application's answers
 * enable, lock or fill them, and Save stores the result and starts the tool with it. Requests
 * leave through SendToApp and replies enter through HandleMessage, which hands them to
 * AnswerOption, AddStandard or ShowBestMatch. The list control and mStandards are kept index for
 * index, while mStandard holds the current pick, which may also be a best match from outside the
 * list. mOptions carries the whole record from the constructor to BuildRequest, so keys this
 * dialog does not set survive a save.
 */
#include "Projects/MvDorvik/Proof/MvwxReportDlg.h"

#include <exception>

#include <wx/checkbox.h>
#include <wx/sizer.h>

#include "MvCore/MvError.h"
#include "MvLanguage/MvLanguage.h"
#include "MvTools/MvDebug.h"
#include "MvwxClasses/Foundation/MvMessageIds.h"
#include "MvwxClasses/Foundation/Mvwx.h"
#include "MvwxClasses/Foundation/MvwxBase.h"
#include "MvwxClasses/Layouts/MvwxDorvikTools_wdr.h"

namespace {

// These two are used when the preferences hold no such entry; BuildRequest takes both values from
// there, not from a control of this dialog.
constexpr int kDefaultReportFormat = 14;
constexpr int kDefaultDeltaEMethod = 2;
// The library's default standard is its second entry.
constexpr int kDefaultStandard = 1;
// AnswerOption compares replies with these same strings, so a name changed here must be changed
// there too. The order matters as well: the reply to the third question is judged by the state
// that the first one leaves behind.
constexpr const char* kOptionQuestions[] = {"ReportCheckPrintStandard", "ReportG7", "ReportFindBestProfile"};

// "first line" and "the rest" of a list or best-match text.
void SplitLines(const MvString& text, MvString* first, MvString* rest)
{
    // For "a.icc\r\nCoated" the break is at index 6, so first becomes "a.icc\r", then "a.icc" once
    // the carriage return is cut, and rest is "Coated". Without a break the whole text is first
    // and rest is empty. Later line breaks stay in rest.
    const int lineEnd = text.Find("\n");
    *first = lineEnd < 0 ? text : text.Mid(0, lineEnd);
    *rest = lineEnd < 0 ? MvString() : text.Mid(lineEnd + 1);
    if (!first->IsEmpty() && (*first)[first->GetLength() - 1] == '\r')
        *first = first->Mid(0, first->GetLength() - 1);
}

MvFileSpec FileOf(const MvString& path)
{
    MvFileSpec file;
    file.SetPath(path);
    return file;
}

} // namespace

// clang-format off
wxBEGIN_EVENT_TABLE(MvwxReportDlg, MvwxToolDlg)
    EVT_BUTTON(MvHelpId, MvwxReportDlg::OnHelp)
    EVT_BUTTON(wxID_ANY, MvwxReportDlg::OnCommand)
    EVT_CHECKBOX(wxID_ANY, MvwxReportDlg::OnCommand)
    EVT_COMBOBOX(wxID_ANY, MvwxReportDlg::OnCommand)
    EVT_ACTIVATE(MvwxReportDlg::OnActivate)
wxEND_EVENT_TABLE()
// clang-format on

MvwxReportDlg::MvwxReportDlg(
        uint64_t commId, wxWindow* parent, const wxString& title, const wxString& reportFile, int selection) :
    MvwxToolDlg(commId, parent, title, kStyle),
    mSelection(selection), mReportFile(MvwxToMvString(reportFile))
{
    ReportDlgFunc(this, true, true);
    LocalizeWindow(this);
    MvwxControlAccessor(this, ID_TOOL_START).SetText(MvLanguage::Get()->GetString("Save", "Save", true));
    Gauge = FindGauge(ID_REPORT_GAUGE);

    MvwxPrefs prefs;
    mOptions.Parse(prefs.GetString(kOptionsKey, MvString()));
    // Set after the parse, so the file given to this dialog replaces the one in the stored record.
    mOptions.SetString("ReportFile", mReportFile);
    if (mOptions.GetBool("ReportCheckPrintStandard", false)) {
        // The stored path is looked up directly after this request, so just the entries that
        // HandleMessage has added by then can be found. The cast by way of int64_t gives a value
        // with all 64 bits set.
        AskForStandards(static_cast<uint64_t>(int64_t(-1)));
        const MvString stored = mOptions.GetString("ReportPrintStandard", MvString());
        int found = -1;
        for (int i = 0; i < mStandards.GetSize() && found < 0; ++i)
            if (mStandards[i].GetPath() == stored)
                found = i;
        // A stored standard no longer in the list falls back to the list's entry 1.
        if (found >= 0) {
            mStandard = mStandards[found];
            MvwxControlAccessor(this, ID_REPORT_STANDARD_LIST).SetInt(found);
        } else {
            ChooseFallbackStandard();
        }
        // One entry is not enough to tick the box here: a list of one is still filled and picked,
        // but the option starts switched off.
        MvwxControlAccessor(this, ID_REPORT_PRINT_STANDARD).SetBool(mStandards.GetSize() > 1);
    } else {
        MvwxControlAccessor(this, ID_REPORT_PRINT_STANDARD).SetBool(false);
        MvwxControlAccessor(this, ID_REPORT_STANDARD_LIST).Clear();
    }
    const std::pair<int, const char*> checks[]
        = {{ID_REPORT_QUALITY, "ReportQuality"}, {ID_REPORT_TVI, "ReportTVI"}, {ID_REPORT_LIN, "ReportLin"},
            {ID_REPORT_G7, "ReportG7"}, {ID_REPORT_MATCH_COLORS, "ReportMatchProcessColors"}};
    for (const auto& [id, key] : checks)
        MvwxControlAccessor(this, id).SetBool(mOptions.GetBool(key, true));
    // Asked after the boxes have their stored ticks, because AnswerOption combines each reply with
    // the present tick and can clear one but not set it.
    for (const char* question : kOptionQuestions)
        SendToApp(MvAppMessage(MvSupportsCommand, CommId, MvDkReport, question, 0));
    UpdateEnabling();
    Fit();
    Layout();
}

void MvwxReportDlg::AskForStandards(uint64_t param2)
{
    SendToApp(MvAppMessage(MvDkReportStandards, CommId, MvDkReport, MvString(), param2));
}

// Three entries give index 1, a single entry gives index 0. The list control and mStandard are set
// together so that the display matches what BuildRequest will write.
void MvwxReportDlg::ChooseFallbackStandard()
{
    // A list of one entry has no second one: its only entry is taken.
    const int count = mStandards.GetSize();
    // Resetting the pick keeps a standard from an earlier list out of the next request.
    if (count == 0) {
        mStandard = MvFileSpec();
        return;
    }
    const int index = count > kDefaultStandard ? kDefaultStandard : 0;
    mStandard = mStandards[index];
    MvwxControlAccessor(this, ID_REPORT_STANDARD_LIST).SetInt(index);
}

// A box that is ticked but disabled counts as off, so a refused print standard also locks the
// controls that depend on it.
void MvwxReportDlg::UpdateEnabling()
{
    MvwxControlAccessor check(this, ID_REPORT_PRINT_STANDARD);
    const bool on = check.IsEnabled() && check.GetBool();
    for (int id :
        {ID_REPORT_STANDARD_LIST, ID_REPORT_MATCH_COLORS, ID_REPORT_FIND_PROFILE, ID_REPORT_BEST_MATCH})
        MvwxControlAccessor(this, id).Enable(on);
    // The tick is removed as well as locked, since BuildRequest reads ticks without looking at the
    // enabled state.
    if (!on)
        MvwxControlAccessor(this, ID_REPORT_MATCH_COLORS).SetBool(false);
}

void MvwxReportDlg::AnswerOption(const MvString& option, int64_t answer)
{
    MvwxControlAccessor standard(this, ID_REPORT_PRINT_STANDARD);
    if (option == "ReportCheckPrintStandard") {
        standard.Enable(answer != 0);
        // A refusal clears the tick, while a positive reply leaves the user's choice as it was.
        const bool ticked = standard.GetBool() && answer != 0;
        standard.SetBool(ticked);
        MvwxControlAccessor(this, ID_REPORT_STANDARD_LIST).Enable(ticked);
        MvwxControlAccessor(this, ID_REPORT_MATCH_COLORS).Enable(ticked);
    } else if (option == "ReportFindBestProfile") {
        // Depends on the enabled state set by the "ReportCheckPrintStandard" reply, so that reply
        // has to be handled first. With the standard box disabled, both controls are hidden
        // whatever the answer.
        const bool shown = standard.IsEnabled() && answer != 0;
        for (int id : {ID_REPORT_FIND_PROFILE, ID_REPORT_BEST_MATCH}) {
            MvwxControlAccessor(this, id).Show(shown);
            if (shown)
                MvwxControlAccessor(this, id).Enable(standard.GetBool());
        }
        Layout();
    } else if (option == "ReportG7") {
        MvwxControlAccessor g7(this, ID_REPORT_G7);
        // Just the answer 1 unlocks the box. Another non-zero answer, such as 2, locks it but
        // keeps its tick, and 0 locks and clears it.
        g7.Enable(answer == 1);
        g7.SetBool(g7.GetBool() && answer != 0);
    }
}

// The first line of the text is the path and the rest a description: a file with the description
// "Coated" is listed as "Coated | " and its file name, and without a description by file name
// alone. Duplicates are not filtered.
void MvwxReportDlg::AddStandard(const MvString& text)
{
    MvString path;
    MvString description;
    SplitLines(text, &path, &description);
    const MvFileSpec file = FileOf(path);
    const MvString name = file.GetFileName();
    // The array size before the append is the new entry's index, which keeps list positions and
    // mStandards in step. Appending first would shift the insert position by one.
    MvwxControlAccessor(this, ID_REPORT_STANDARD_LIST)
        .InsertItem(mStandards.GetSize(), description.IsEmpty() ? name : description + " | " + name);
    mStandards.Append(file);
}

// With false just the visible list is emptied and mStandards keeps its entries. An empty standards
// text is what empties both, and it must come ahead of fresh entries, or the two indexes drift
// apart.
void MvwxReportDlg::ClearStandards(bool list)
{
    MvwxControlAccessor(this, ID_REPORT_STANDARD_LIST).Clear();
    if (list)
        mStandards.RemoveAll();
}

void MvwxReportDlg::PrintStandardChanged(bool ticked)
{
    if (ticked) {
        AskForStandards(static_cast<uint64_t>(int64_t(-1)));
        const bool any = mStandards.GetSize() > 0;
        if (any) {
            const int index = MvwxControlAccessor(this, ID_REPORT_STANDARD_LIST).GetInt();
            // Index 0 counts as no choice here, just like a negative one: of three entries, 2 is
            // kept, while 0 leads to the fallback entry 1. Picking entry 0 in the list itself is
            // handled by OnCommand, which accepts it.
            if (index > 0 && index < mStandards.GetSize())
                mStandard = mStandards[index];
            else
                ChooseFallbackStandard();
        } else {
            MvwxControlAccessor(this, ID_REPORT_MATCH_COLORS).SetBool(false);
        }
        for (int id : {ID_REPORT_FIND_PROFILE, ID_REPORT_BEST_MATCH, ID_REPORT_MATCH_COLORS})
            MvwxControlAccessor(this, id).Enable(any);
    } else {
        ClearStandards(false);
    }
    UpdateEnabling();
}

// The first line is a path and the rest a percentage, so a file with base name "Coated" and the
// value "87.4" is shown as "Coated (87%)". Without a file name the pick stays unchanged and the
// rest of the text is shown as it came, which lets a plain notice through.
void MvwxReportDlg::ShowBestMatch(const MvString& text)
{
    MvString path;
    MvString value;
    SplitLines(text, &path, &value);
    const MvFileSpec file = FileOf(path);
    MvString shown = value;
    if (!file.GetFileName().IsEmpty()) {
        // Taken over even when the list lacks this file, so the request names the match and not
        // the entry still shown in the list.
        mStandard = file;
        int found = -1;
        for (int i = 0; i < mStandards.GetSize() && found < 0; ++i)
            if (mStandards[i].GetPath() == file.GetPath())
                found = i;
        // A standard outside the list leaves the list as it is: the filtered combo box
        // keeps its last chosen entry.
        if (found >= 0)
            MvwxControlAccessor(this, ID_REPORT_STANDARD_LIST).SetInt(found);
        shown = value.IsEmpty()
            ? text
            : MvString::Format("%s (%.0f%%)", file.GetBaseName().c_str(), value.ToDouble());
    }
    MvwxControlAccessor(this, ID_REPORT_BEST_MATCH).SetText(shown);
    // Only the height follows the new text.
    const wxSize fitting = ClientToWindowSize(GetSizer()->GetMinSize());
    // Keeping the present width leaves a size chosen by the user alone in that direction.
    SetSize(GetSize().GetWidth(), fitting.GetHeight());
    Layout();
}

// Changes mOptions itself and returns it, so GetOptions shows the request's values afterwards.
// Path, format, launch and delta E settings are read from the preferences at this moment, so
// changes made there while the dialog was open are picked up.
MvDataBase MvwxReportDlg::BuildRequest()
{
    MvwxPrefs prefs;
    auto checked = [this](int id) { return MvwxControlAccessor(this, id).GetBool(); };
    mOptions.SetString("ReportPath", prefs.GetString("ReportPath", MvString()));
    mOptions.SetInt("ReportFormat", prefs.GetInt("ReportFormat", kDefaultReportFormat));
    mOptions.SetString("ReportType", "Std");
    mOptions.SetBool("ReportAutoLaunch", prefs.GetBool("ReportAutoLaunch", true));
    mOptions.SetBool("ReportCheckPrintStandard", checked(ID_REPORT_PRINT_STANDARD));
    // Written whether or not the print standard box is ticked; the box has its own key.
    mOptions.SetString("ReportPrintStandard", mStandard.GetPath());
    mOptions.SetBool("ReportFindPrintStandard", checked(ID_REPORT_FIND_PROFILE));
    mOptions.SetBool("ReportQuality", checked(ID_REPORT_QUALITY));
    mOptions.SetInt("ReportSelection", mSelection);
    mOptions.SetInt("ReportDeltaEMethod", prefs.GetInt("ReportDeltaEMethod", kDefaultDeltaEMethod));
    mOptions.SetBool("ReportTVI", checked(ID_REPORT_TVI));
    mOptions.SetBool("ReportLin", checked(ID_REPORT_LIN));
    mOptions.SetBool("ReportG7", checked(ID_REPORT_G7));
    mOptions.SetBool("ReportMatchProcessColors", checked(ID_REPORT_MATCH_COLORS));
    return mOptions;
}

void MvwxReportDlg::Save()
{
    // The text is built once, so the stored options and the request sent to the tool are
    // identical.
    const MvString request = BuildRequest().ToString();
    MvwxPrefs().SetString(kOptionsKey, request);
    MvwxControlAccessor(this, ID_TOOL_START).Enable(false);
    // Relies on the ids from ID_REPORT_QUALITY to ID_REPORT_MATCH_COLORS being consecutive. A new
    // option needs an id inside this range to be locked with the others.
    for (int id = ID_REPORT_QUALITY; id <= ID_REPORT_MATCH_COLORS; ++id)
        MvwxControlAccessor(this, id).Enable(false);
    RunTool(MvDkReport, request);
}

// Buttons, check boxes and the combo box all arrive here and are told apart by id alone.
void MvwxReportDlg::OnCommand(wxCommandEvent& event)
{
    Guarded([&] {
        switch (event.GetId()) {
        case ID_TOOL_START:
            Save();
            break;
        case ID_TOOL_CANCEL:
        case MvCloseId:
            CancelTool();
            break;
        case ID_REPORT_QUALITY:
            UpdateEnabling();
            break;
        case ID_REPORT_PRINT_STANDARD:
            PrintStandardChanged(MvwxControlAccessor(this, ID_REPORT_PRINT_STANDARD).GetBool());
            break;
        case ID_REPORT_STANDARD_LIST: {
            const int index = MvwxControlAccessor(this, ID_REPORT_STANDARD_LIST).GetInt();
            // The range check covers a combo box without a selection, in which case the previous
            // pick stays.
            if (index >= 0 && index < mStandards.GetSize())
                mStandard = mStandards[index];
            break;
        }
        case ID_REPORT_FIND_PROFILE:
            // The result arrives as a separate message that ShowBestMatch handles. Unticking
            // clears the shown text but leaves mStandard at the last match.
            if (MvwxControlAccessor(this, ID_REPORT_FIND_PROFILE).GetBool())
                SendToApp(MvAppMessage(MvDkReportBestMatch, CommId, 0, MvString(), 0));
            else
                MvwxControlAccessor(this, ID_REPORT_BEST_MATCH).SetText(MvString());
            break;
        default:
            break;
        }
    });
}

void MvwxReportDlg::OnActivate(wxActivateEvent& event)
{
    // Coming back to the window asks for the standards again, so the list can follow changes made
    // elsewhere. Without the tick the list stays empty and no request is needed.
    if (event.GetActive() && MvwxControlAccessor(this, ID_REPORT_PRINT_STANDARD).GetBool())
        AskForStandards(0);
    // Without Skip, wxWidgets would not go on with its own handling of the activation.
    event.Skip();
}

void MvwxReportDlg::HandleMessage(const MvAppMessage& message)
{
    try {
        switch (message.Id) {
        case MvSupportsCommand:
            // The first parameter names the command that was asked about, the text the option and
            // the second parameter the answer. Replies about other commands are dropped here and
            // do not reach the base class.
            if (message.GetParamInt() == MvDkReport)
                AnswerOption(message.Text, message.GetParam2Int());
            return;
        case MvDkReportStandards:
            // An empty text means "start over" and any other text adds one entry, so a list of
            // three takes three messages after the empty one.
            if (message.Text.IsEmpty())
                ClearStandards(true);
            else
                AddStandard(message.Text);
            return;
        case MvDkReportBestMatch:
            ShowBestMatch(message.Text);
            return;
        default:
            MvwxToolDlg::HandleMessage(message);
        }
    } catch (const MvError& error) {
        // An error in one message is logged and ends there, so it does not travel back into the
        // code that delivered the message.
        DebugWriteString(
            0, MvString::Format("MvwxReportDlg: message %d: %s\n", message.Id, error.GetText().c_str()));
    } catch (const std::exception& error) {
        DebugWriteString(0, MvString::Format("MvwxReportDlg: message %d: %s\n", message.Id, error.what()));
    }
}

void MvwxReportDlg::ShowHelp(const MvString& /*topic*/)
{
    MvwxToolDlg::ShowHelp(kHelpTopic);
}
