// The colour editor's commands: the buttons, check boxes, choice, profile box, search
// control and text fields; the optimisation runs and the spot-colour report.
#include <algorithm>

#include <wx/checkbox.h>
#include <wx/gauge.h>
#include <wx/listctrl.h>

#include "MvCore/MvError.h"
#include "MvData/MvDataBase.h"
#include "MvwxClasses/Foundation/Mvwx.h"
#include "MvwxClasses/Foundation/MvwxBase.h"
#include "MvwxClasses/Foundation/MvwxControls.h"
#include "MvwxClasses/Layouts/MvwxDorvikTools_wdr.h"
#include "Projects/MvDorvik/ColorEditor/MvwxColorEditorDlg.h"

namespace {

// Bit k stands for channel k, as the check box branch of OnCommand toggles it.
constexpr uint32_t kAllChannels = 0xFFFF;
constexpr const char* kAddedName = "Added Color";
// The CIE value of an added colour: mid grey in Lab.
constexpr const char* kAddedLab = "50.0 0.0 0.0";
constexpr int kReportFormat = 14;

// Gives k when id is first plus k whole steps, otherwise -1. An id of first + 2 * kCeChannelStep
// gives 2, while one more than that belongs to another control of the same channel and gives -1.
int ChannelIndex(int id, int first)
{
    const int offset = id - first;
    return offset >= 0 && offset < kCeChannelStep * kCeChannels && offset % kCeChannelStep == 0
        ? offset / kCeChannelStep
        : -1;
}

} // namespace

// One handler takes the events of buttons, choices, boxes and text fields, so the same id can
// arrive with different event types and some cases test the type. A return inside the lambda
// leaves only the lambda; the mask comparison at the end still has to run.
void MvwxColorEditorDlg::OnCommand(wxCommandEvent& event)
{
    const uint32_t activeBefore = ActiveChannelMask;
    const int id = event.GetId();
    const wxEventType type = event.GetEventType();
    const bool textChange = type == wxEVT_TEXT;
    Guarded([&] {
        switch (id) {
        case ID_TOOL_START:
            SaveColumnWidths();
            MvwxControlAccessor(this, ID_TOOL_START).Enable(false);
            // The message goes out before Cancel, while the window and its entries are still in
            // use.
            SendEditorMessage(MvDkColorEditor);
            Cancel();
            return;
        case ID_TOOL_CANCEL:
            SaveColumnWidths();
            SendEditorMessage(MvDkToolClosed);
            Cancel();
            return;
        // Unlike ID_TOOL_CANCEL this sends the message without calling Cancel, so the window stays
        // open. RunReport enables this button for the duration of a report.
        case ID_CE_CANCEL_REPORT:
            SaveColumnWidths();
            SendEditorMessage(MvDkToolClosed);
            return;
        case ID_CE_SPOT_REPORT:
            RunReport();
            return;
        case ID_CE_ADD:
            AddColour();
            return;
        case ID_CE_DELETE:
            DeleteSelected();
            return;
        case ID_CE_NAME:
            // Typing only marks the field as changed; the Enter event of the same field arrives
            // here too and is ignored.
            if (textChange)
                NameChanged = true;
            return;
        case ID_CE_CIE:
            if (textChange)
                CieChanged = true;
            return;
        case ID_CE_PROFILE:
            // Only a pick from the box applies a profile. The text events sent while the user
            // types a filter are dropped.
            if (type == wxEVT_COMBOBOX && !event.GetString().empty()) {
                ApplyProfileChoice();
                Layout();
                MvwxControlAccessor(this, ID_TOOL_START).Enable(true);
            }
            return;
        // No event type is tested, so the limit is read again and the rows are updated on each
        // keystroke as well as on Enter.
        case ID_CE_DE_LIMIT:
            DeLimit = MvwxControlAccessor(this, ID_CE_DE_LIMIT).GetValue().ToDouble();
            UpdateAllRows();
            return;
        case ID_CE_REVERT:
            Revert();
            return;
        case ID_CE_AUTOMATIC:
            MvwxControlAccessor(this, ID_TOOL_START).Enable(true);
            ActiveChannelMask = kAllChannels;
            // Setting a check box by code sends no event, so the toggling branch below does not
            // run and undo the mask that was just set.
            for (int k = 0; k < kCeChannels; ++k)
                if (auto* check
                    = dynamic_cast<wxCheckBox*>(FindWindow(ID_CE_CHANNEL_CHECK + kCeChannelStep * k)))
                    check->SetValue(true);
            Optimize(0);
            return;
        case ID_CE_DE76:
            Optimize(1);
            return;
        case ID_CE_DE00:
            Optimize(2);
            return;
        case ID_CE_PAPER_WHITE:
            PaperWhite();
            return;
        case ID_CE_SEARCH:
            RebuildListKeepSelection();
            return;
        case ID_CE_INVERT:
            if (List)
                for (int r = 0; r < List->GetItemCount(); ++r)
                    List->Select(r, !List->IsSelected(r));
            return;
        default:
            break;
        }
        if (id == ID_CE_DCS || ChannelIndex(id, ID_CE_CHANNEL_VALUE) >= 0) {
            if (textChange)
                DcsChanged = true;
        } else if (const int k = ChannelIndex(id, ID_CE_CHANNEL_CHECK); k >= 0) {
            // The bit is flipped rather than read from the box, so mask and boxes must agree
            // beforehand. Clearing channel 2 turns 0xFFFF into 0xFFFB.
            ActiveChannelMask ^= 1u << k;
        } else {
            MvwxToolDlg::OnCommand(event); // the bus's close command, or nothing
        }
    });
    // Both optimisation buttons need at least one channel that is active and also present. With
    // channels 0 to 3 present, clearing those four boxes disables them even though higher bits are
    // still set.
    if (ActiveChannelMask != activeBefore) {
        const bool some = (ActiveChannelMask & PresentChannelMask) != 0;
        MvwxControlAccessor(this, ID_CE_DE76).Enable(some);
        MvwxControlAccessor(this, ID_CE_DE00).Enable(some);
    }
}

void MvwxColorEditorDlg::AddColour()
{
    MvDataBase record;
    record.SetString("Add", kAddedLab);
    SendEditorMessage(MvDkColorEditorEdit, MvDkColorEditor, record.ToString());
    MvwxControlAccessor(this, ID_TOOL_START).Enable(true);
    if (!List)
        return;
    // The old selection is dropped before the new row goes in.
    for (long r = List->GetFirstSelected(); r >= 0; r = List->GetNextSelected(r))
        List->Select(r, false);
    // The library numbers its colours 0, 1, 2, ... and appends the new one, so its id is
    // the count; after deletions that id may still name a colour of the list, and two
    // entries of one id would make the rows stand for each other: then one above the
    // largest id held.
    int32_t id = Entries.GetCount();
    // With ids 0 and 2 left, the count 2 is already held, so the loop raises the id to 3.
    if (Entries.IndexOfId(id) >= 0)
        for (int i = 0; i < Entries.GetCount(); ++i)
            id = std::max(id, Entries[i].Id + 1);
    Entries.Append(ColorListEntry(id, kAddedName));
    if (Entries.SortColumn >= 0)
        Entries.Sort(0, -1);
    Images->Add(WarningIcon.IsOk() ? WarningIcon : wxBitmap(wxImage(SwatchSize, SwatchSize)));
    // Sorting may have moved the new entry away from the end, so its position is looked up again
    // by id.
    const int p = Entries.IndexOfId(id);
    if (PassesFilter(Entries[p], SearchText())) {
        // A filtered list has fewer rows than there are entries: position 7 with 3 rows shown
        // inserts at row 3, the end. The item data carries the id, through which rows are matched
        // to entries.
        const long row = List->InsertItem(std::min(p, List->GetItemCount()), kAddedName);
        List->SetItemData(row, id);
    }
    RequestColorData(id, false);
    FillList();
}

void MvwxColorEditorDlg::DeleteSelected()
{
    if (!List)
        return;
    const int s = FirstSelectedRow();
    MvArray<int32_t> ids;
    // The ids are gathered before the first message goes out, so the walk over the selection does
    // not depend on what the deletions do to the list.
    for (long r = List->GetFirstSelected(); r >= 0; r = List->GetNextSelected(r))
        ids.Append(int32_t(List->GetItemData(r)));
    std::sort(ids.GetData(), ids.GetData() + ids.GetSize());
    // The sorted ids are sent from the largest down: a selection of 3, 7 and 5 goes out as 7, 5,
    // 3.
    for (int i = ids.GetSize() - 1; i >= 0; --i)
        SendEditorMessage(
            MvDkColorEditorEdit, MvDkColorEditor, MvString::Format("Delete = \"0 = %ld\"", long(ids[i])));
    SendEditorMessage(MvDkColorEditorDeleteDone);
    const int rows = List->GetItemCount();
    // The row count is read after the deletions. If the last of five rows was deleted, s is 4 and
    // four rows remain, so row 3 becomes selected.
    if (s >= 0 && rows > 0)
        MvwxSelectListItem(List, std::min(s, rows - 1));
    MvwxControlAccessor(this, ID_TOOL_START).Enable(true);
}

void MvwxColorEditorDlg::Revert()
{
    MvwxControlAccessor(this, ID_CE_REVERT).Enable(false);
    if (!List)
        return;
    auto revert = [this](int row) {
        MvDataBase record;
        record.SetInt("Revert", int(List->GetItemData(row)));
        SendEditorMessage(MvDkColorEditorEdit, MvDkColorEditor, record.ToString());
        RefreshRow(row, false);
    };
    // No selection means that all rows are reverted.
    if (List->GetSelectedItemCount() == 0) {
        for (int i = 0; i < List->GetItemCount(); ++i)
            revert(i);
        return;
    }
    for (long r = List->GetFirstSelected(); r >= 0; r = List->GetNextSelected(r))
        revert(int(r));
}

// Mode 0 comes from the automatic button, 1 from dE76 and 2 from dE00. The selected rows are
// optimised, or the whole list when none is selected. The child windows are disabled throughout
// because the yields between rows let pending events run, and a click could otherwise start a
// second run inside this one.
void MvwxColorEditorDlg::Optimize(int mode)
{
    if (!List)
        return;
    EnableChildWindows(this, false);
    MvwxSafeYield();
    auto setGauge = [this](int value) {
        if (Gauge)
            Gauge->SetValue(std::clamp(value, 0, Gauge->GetRange()));
    };
    try {
        const int f = FirstSelectedRow();
        const int n = List->GetSelectedItemCount();
        // This row is refreshed after the run: the last of the list, or the last selected one once
        // the loop below has set it.
        int last = List->GetItemCount() - 1;
        if (f < 0) {
            const int c = List->GetItemCount();
            for (int i = 0; i < List->GetItemCount(); ++i) {
                OptimizeRow(i, mode);
                setGauge(int(double(i) / c * 100));
                MvwxSafeYield();
            }
        } else {
            long r = f;
            int k = 0;
            do {
                OptimizeRow(int(r), mode);
                last = int(r);
                r = List->GetNextSelected(r);
                setGauge(int(double(k) / n * 100 + 0.5));
                MvwxSafeYield();
                ++k;
            } while (r >= 0);
        }
        setGauge(100);
        EnableChildWindows(this, true);
        MvwxSafeYield();
        RefreshRow(last, false);
        MvwxControlAccessor(this, ID_TOOL_START).Enable(true);
        MvwxControlAccessor(this, ID_CE_REVERT).Enable(true);
        setGauge(0);
    } catch (const MvError&) {
        // An MvError ends the run here and is not passed on. The controls come back, but the final
        // refresh and the enabling of the start and revert buttons are skipped.
        EnableChildWindows(this, true);
        MvwxSafeYield();
    }
}

MvString MvwxColorEditorDlg::ReportRecord()
{
    MvDataBase record;
    {
        MvwxPrefs prefs;
        record.SetString("ReportPath", prefs.GetString("ReportPath", MvString()));
        record.SetInt("ReportFormat", prefs.GetInt("ReportFormat", kReportFormat));
        record.SetBool("ReportAutoLaunch", prefs.GetBool("ReportAutoLaunch", true));
    }
    record.SetBool("ReportCheckPrintStandard", false);
    record.SetString("ReportPrintStandard", SelectedProfileFile().GetPath());
    record.SetBool("ReportQuality", false);
    record.SetString("ReportType", "Spot");
    record.SetInt("SpotConversionMethod", GetOptionNumber());
    int sort = 0;
    const int column = Entries.SortColumn;
    // Only columns 0 and 4 can be sorted in the report, as 1 and 2, negative when descending.
    // Column 4 with bit 4 set in DescendingMask gives -2; an unsorted list or another column gives
    // 0.
    if (column == 0 || column == 4) {
        const bool descending = (Entries.DescendingMask & (1u << column)) != 0;
        sort = (column == 0 ? 1 : 2) * (descending ? -1 : 1);
    }
    record.SetInt("ReportSort", sort);
    record.SetDouble("ReportDeltaLimit", DeLimit);
    return record.ToString();
}

void MvwxColorEditorDlg::RunReport()
{
    EnableChildWindows(this, false);
    MvwxSafeYield();
    // The cancel button has to be enabled after all children were disabled, as the one control
    // left usable during the report.
    MvwxControlAccessor(this, ID_CE_CANCEL_REPORT).Enable(true);
    MvwxSafeYield();
    try {
        SendEditorMessage(MvDkReport, MvDkColorEditor, ReportRecord());
    } catch (...) {
        EnableChildWindows(this, true);
        MvwxControlAccessor(this, ID_CE_CANCEL_REPORT).Enable(false);
        // The controls are restored first and the error then travels on to the caller.
        throw;
    }
    EnableChildWindows(this, true);
    MvwxSafeYield();
    // Enabling all children also enabled the cancel button, so it is disabled again last.
    MvwxControlAccessor(this, ID_CE_CANCEL_REPORT).Enable(false);
}

void MvwxColorEditorDlg::PaperWhite()
{
    int r = FirstSelectedRow();
    SendEditorMessage(
        MvDkColorEditorPaperWhite, MvwxControlAccessor(this, ID_CE_PAPER_WHITE).GetBool() ? 1 : 0);
    // Without a selection the row is searched by the caption that stands in the name field; the
    // search starts at the top and gives -1 when no row matches.
    if (r < 0 && List)
        r = int(List->FindItem(-1, MvwxToWxString(MvwxControlAccessor(this, ID_CE_NAME).GetValue())));
    RefreshRow(r, false);
}
