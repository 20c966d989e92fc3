// The colour editor's messages from the library, the channel fields from the channel
// names, and the choice of the output profile.
#include <algorithm>

#include <wx/checkbox.h>
#include <wx/gauge.h>
#include <wx/listctrl.h>
#include <wx/statbox.h>
#include <wx/utils.h>

#include "MvCore/MvError.h"
#include "MvData/MvDataBase.h"
#include "MvLanguage/MvLanguage.h"
#include "MvwxClasses/Foundation/Mvwx.h"
#include "MvwxClasses/Foundation/MvwxBase.h"
#include "MvwxClasses/Foundation/MvwxControls.h"
#include "MvwxClasses/Foundation/MvwxValidators.h"
#include "MvwxClasses/Layouts/MvwxDorvikTools_wdr.h"
#include "Projects/MvDorvik/ColorEditor/MvwxColorEditorDlg.h"
#include "Projects/MvDorvik/ColorEditor/MvwxRecalcDCSDlg.h"
#include "Projects/MvDorvik/Common/MvwxDorvikPopup.h"
#include "Projects/MvDorvik/Common/MvwxProfileList.h"

namespace {

// Sixteen set bits make every channel active, whether or not the colour space has it;
// PresentChannelMask tells which ones exist.
constexpr uint32_t kAllChannels = 0xFFFF;
constexpr int kChannelDecimals = 2;
constexpr const char* kRecentList = "OutputProfiles";
// The group headings of the profile list.
constexpr const char* kHeadingOpen = "--[";
constexpr const char* kHeadingClose = "]--";
// The six text windows repainted when a profile is applied.
constexpr int kRepaintedFields[]
    = {ID_CE_NAME_LABEL, ID_CE_NAME, ID_CE_CIE_LABEL, ID_CE_CIE, ID_CE_DCS_LABEL, ID_CE_DCS};

// Range of a channel's value field: device values 0 to 100, RGB 0 to 255, XYZ 0 to 200,
// Lab 0 to 100 for L and -128 to 128 for a and b.
struct Range {
    double low;
    double high;
};
// k must be below the number of names. Red, Green and Blue are recognised by name and position
// whatever the count, while XYZ and Lab need exactly three names. For "L", "a", "b", channel 0
// falls through to 0 to 100 and channels 1 and 2 get -128 to 128.
Range ChannelRange(int k, const MvArray<MvString>& names)
{
    const MvString& name = names[k];
    if ((k == 0 && name == "Red") || (k == 1 && name == "Green") || (k == 2 && name == "Blue"))
        return {0, 255};
    if (names.GetSize() == 3 && names[0] == "X" && names[1] == "Y" && names[2] == "Z")
        return {0, 200};
    if (names.GetSize() == 3 && names[0] == "L" && names[1] == "a" && names[2] == "b" && k >= 1)
        return {-128, 128};
    return {0, 100};
}

bool IsRealProfile(const MvString& text)
{
    // The entry for no profile is recognised by its text in the current language, so the box must
    // have been filled with the same string. A heading is recognised by either of its marks,
    // anywhere in the text.
    const MvString undefined = MvLanguage::Get()->GetString(
        MvwxColorEditorDlg::kProfileUndefined, MvwxColorEditorDlg::kProfileUndefined, true);
    return text != undefined && text.Find(kHeadingOpen) < 0 && text.Find(kHeadingClose) < 0;
}

} // namespace

void MvwxColorEditorDlg::HandleMessage(const MvAppMessage& message)
{
    // A message with a case here ends here, even when the case does nothing; the base class sees
    // only the others.
    switch (message.Id) {
    case MvSupportsCommand:
        if (message.Param == MvDkColorEditorCanRevert) {
            // This answers the question OnItemSelected asks per selected row. A nonzero Param2
            // ends that loop, and the text decides about the button.
            StopAsking = message.Param2 != 0;
            MvwxControlAccessor(this, ID_CE_REVERT).Enable(message.Text.ToBool());
        }
        return;
    case MvDkProfileListEntry:
        // An empty text starts a new list. Files and box items are cleared together, because an
        // item's number is also the position of its file.
        if (message.Text.IsEmpty()) {
            ProfileFiles.RemoveAll();
            MvwxControlAccessor(this, ID_CE_PROFILE).Clear();
        } else {
            MvFileSpec file;
            file.SetPath(message.Text);
            // The item number is taken before the file is appended: with three files stored, the
            // new name becomes item 3 and its file ProfileFiles[3].
            MvwxControlAccessor(this, ID_CE_PROFILE)
                .SetItemString(ProfileFiles.GetSize(), file.GetFileName());
            ProfileFiles.Append(file);
        }
        return;
    case MvDkProfileListSelect:
        OnChosenProfile(message.Text);
        return;
    case MvDkColorEditorListDone:
        // The rows follow the order of the entries, so the sort has to come before the refresh.
        // Without a sort column the order of arrival stays.
        if (Entries.SortColumn >= 0)
            Entries.Sort(0, -1);
        RefreshAllRows();
        return;
    case MvDkColorEditorColours:
    case MvDkColorEditorRefreshed:
        return;
    case MvDkColorEditorColour:
        OnColour(message);
        return;
    case MvDkColorEditorName:
        OnName(message);
        return;
    case MvDkColorEditorProfileDcs:
    case MvDkColorEditorCurrentDcs:
    case MvDkColorEditorMeasured:
        OnDeviceOrMeasuredText(message);
        return;
    case MvDkColorEditorDcsSpace:
        MvwxControlAccessor(this, ID_CE_DCS_SPACE).SetText(message.Text);
        return;
    case MvDkColorEditorCieSpace:
        MvwxControlAccessor(this, ID_CE_CIE_SPACE).SetText(message.Text);
        return;
    case MvDkColorEditorInfo:
        SetEntryInfo(int32_t(message.GetParamInt()), message.GetParam2Int(), message.Text);
        return;
    case MvDkColorEditorChannels:
        SetUpChannels(message.Text);
        return;
    case MvDkColorEditorRecalculate:
        AskRecalculate();
        return;
    default:
        MvwxToolDlg::HandleMessage(message);
    }
}

void MvwxColorEditorDlg::AskRecalculate()
{
    MvwxRecalcDCSDlg question(this);
    question.CentreOnParent(wxBOTH);
    const bool confirmed = question.ShowModal() == ID_TOOL_START;
    // An answer goes out in either case: any way of closing the dialog other than the start button
    // sends 0. The check box is read while the dialog object still exists, and its state is sent
    // even with a refusal.
    SendEditorMessage(
        MvDkColorEditorRecalculate, confirmed ? 1 : 0, question.CheckBox->GetValue() ? "YES" : "NO");
}

void MvwxColorEditorDlg::OnColour(const MvAppMessage& message)
{
    if (!List)
        return;
    const int32_t id = message.GetParamInt();
    // The identifier -1 stands for no colour but empties the editor. Rows and entries go together,
    // since a row finds its colour only through its identifier.
    if (id == -1) {
        List->DeleteAllItems();
        Entries.RemoveAll();
        return;
    }
    MvDataBase record;
    record.Parse(message.Text);
    ColorListEntry entry(id, record.GetString("Name", MvString()));
    entry.SetMeasuredText(record.GetString("PCS/Value", MvString()));
    entry.SetCurrentDeviceText(record.GetString("Dst/Value", MvString()));
    entry.SetProfileDeviceText(record.GetString("Src/Value", MvString()));
    // The entry has to be stored before the loop, because SetEntryInfo gets only the identifier
    // and could not reach the local copy. No row is added here; the rows come with the message
    // that ends the list.
    Entries.Append(entry);
    for (int k = 1; k <= 9; ++k) {
        const MvString key = MvString::Format("Info/%d", k);
        // Only a key that is there: a missing "Info/1" keeps the measured text.
        if (record.Exists(key))
            SetEntryInfo(id, k, record.GetString(key, MvString()));
    }
}

void MvwxColorEditorDlg::OnName(const MvAppMessage& message)
{
    MvwxControlAccessor field(this, ID_CE_NAME);
    if (!List || !field.IsEnabled())
        return;
    const int32_t id = message.GetParamInt();
    const int s = FirstSelectedRow();
    // A negative identifier means the first selected row.
    const int r = id >= 0 ? RowOfId(id) : s;
    // The field changes when the message's row is the first selected one, or when both are -1. A
    // name for another row leaves the field as it is.
    if (r == s)
        field.ChangeValue(message.Text);
    if (r >= 0) {
        List->SetItemText(r, MvwxToWxString(message.Text));
        const int p = Entries.IndexOfId(id);
        Entries[p].SetName(message.Text); // an unknown id: MvErr::IndexError
    }
}

void MvwxColorEditorDlg::OnDeviceOrMeasuredText(const MvAppMessage& message)
{
    // A parameter of -1 names no colour and is dropped before the look-up, which would otherwise
    // fail.
    if (!List || message.Param == uint64_t(-1))
        return;
    const int32_t id = message.GetParamInt();
    // The reference makes the changes below act on the stored entry, so the text is kept even when
    // the search hides the row.
    ColorListEntry& e = Entries[Entries.IndexOfId(id)]; // an unknown id: MvErr::IndexError
    const MvString filter = SearchText();
    const int r = RowOfId(id);
    int column = 1;
    switch (message.Id) {
    case MvDkColorEditorProfileDcs:
        e.SetProfileDeviceText(message.Text);
        column = 3;
        break;
    case MvDkColorEditorCurrentDcs:
        e.SetCurrentDeviceText(message.Text);
        // Column 2 is the one GetDcsText reads, so this text becomes the starting value when the
        // row is optimised.
        column = 2;
        break;
    default:
        e.SetMeasuredText(message.Text);
        break;
    }
    // Only a row that exists and passes the search text is written; RowOfId gives -1 for a hidden
    // colour.
    if (r >= 0 && r < List->GetItemCount() && PassesFilter(e, filter))
        List->SetItem(r, column, MvwxToWxString(message.Text));
    if (message.Id == MvDkColorEditorMeasured)
        MvwxControlAccessor(this, ID_CE_CIE).ChangeValue(message.Text);
}

void MvwxColorEditorDlg::OnChosenProfile(const MvString& path)
{
    // A library that answers the editor's own 2005 with 2005 would start the choice
    // again inside itself, without end: a choice nested in a running one is ignored.
    if (mChoosingProfile)
        return;
    // The answer arrives within the send and lets SetUpChannels arrange the fields, so
    // ShowEditFields already finds those of the new colour space.
    SendEditorMessage(MvDkColorEditorChannels, 0, MvString(), 1);
    ShowEditFields();
    ShowInfoBox();
    MvFileSpec file;
    file.SetPath(path);
    if (auto* box = dynamic_cast<MvwxComboBox*>(FindWindow(ID_CE_PROFILE))) {
        // The box is searched by file name. If the name is not found, the box keeps its item and
        // the choice below is made from that one.
        const int item = MvwxFindProfileItem(box, file.GetFileName());
        if (item >= 0)
            MvwxControlAccessor(box).SetInt(item);
    }
    ApplyProfileChoice();
}

void MvwxColorEditorDlg::SetUpChannels(const MvString& text)
{
    ActiveChannelMask = kAllChannels;
    PresentChannelMask = 0;
    MvArray<MvString> names;
    text.Split(names, '\t');
    const int n = names.GetSize();
    // The loop runs over all channel controls, not just the named ones, so that those left from a
    // larger colour space are hidden. Names beyond kCeChannels are ignored. Four names set the
    // present mask to 1 + 2 + 4 + 8 = 15.
    for (int k = 0; k < kCeChannels; ++k) {
        const int step = kCeChannelStep * k;
        const bool present = k < n;
        const MvString name = present ? names[k] : MvString();
        MvwxControlAccessor label(this, ID_CE_CHANNEL_LABEL + step);
        label.Show(present);
        label.SetText(name);
        if (auto* check = dynamic_cast<wxCheckBox*>(FindWindow(ID_CE_CHANNEL_CHECK + step))) {
            check->Show(present);
            // Each box is ticked to agree with the active mask, which was set to all channels
            // above.
            check->SetValue(true);
        }
        MvwxControlAccessor field(this, ID_CE_CHANNEL_VALUE + step);
        field.Show(present);
        if (present && field.GetWindowPtr()) {
            // ChannelRange reads names[k], so it may be called only for a channel that is present.
            const Range range = ChannelRange(k, names);
            MvwxFloatingPointRangeValidator validator(range.low, range.high, kChannelDecimals);
            validator.SetStyle(
                validator.GetStyle() | MvwxRegExValidator::kCheckChar | MvwxRegExValidator::kCheckRange);
            field.SetValidator(validator);
        }
        if (present)
            PresentChannelMask |= 1u << k;
    }
    // The rows shown change what the window needs; the stored minimum height stays.
    InvalidateBestSize();
    // The minimum can only grow: a best size of 700 by 800 with a minimum of 720 by 750 gives 720
    // by 800. The cached best size has to be dropped first, or the old layout would be measured.
    const wxSize best = GetBestSize();
    const wxSize minimum(std::max(best.GetWidth(), GetMinSize().GetWidth()),
        std::max(best.GetHeight(), GetMinSize().GetHeight()));
    SetMinSize(minimum);
    // Only a window below the new minimum is fitted; one the user made larger keeps its size.
    const wxSize size = GetSize();
    if (size.GetWidth() < minimum.GetWidth() || size.GetHeight() < minimum.GetHeight())
        Fit();
    Layout();
    Refresh();
}

void MvwxColorEditorDlg::ApplyProfileChoice()
{
    // The flag stops a second choice from starting inside this one, be it from an event handled
    // during a yield or from the library's answer to the message sent below.
    if (mChoosingProfile)
        return;
    mChoosingProfile = true;
    if (!wxIsBusy())
        wxBeginBusyCursor();
    EnableChildWindows(this, false);
    MvwxSafeYield();
    MvwxControlAccessor box(this, ID_CE_PROFILE);
    // With fewer than two items there is nothing to choose, and only the controls are switched off
    // and on.
    if (box.GetCount() >= 2) {
        try {
            const int i = std::max(box.GetInt(), 0);
            // The row is noted before the messages go out and selected again afterwards. Without a
            // selection it becomes 0, so the first row ends up selected.
            const int r = std::max(FirstSelectedRow(), 0);
            const MvString text = box.GetValue();
            if (IsRealProfile(text)) {
                {
                    // The helper lives only in this inner block, so it is gone before the first
                    // message is sent.
                    MvArray<int32_t> ids;
                    for (int id : kRepaintedFields)
                        ids.Append(id);
                    MvwxFreezeHelper repaint(this, ids, true);
                }
                // The index of the last accepted profile is kept for the branch below, which puts
                // the box back to it when a heading or the undefined entry is picked.
                ProfileIndex = i;
                // The profile is sent before the channels are asked for, so that the answer can
                // follow the new choice. The fields are filled only after that answer has set them
                // up.
                SendEditorMessage(MvDkProfileListSelect, MvDkColorEditor, ProfileFiles[i].GetPath());
                SendEditorMessage(MvDkColorEditorChannels, 0, MvString(), 1);
                ShowEditFields();
                ShowInfoBox();
                if (List && r < List->GetItemCount())
                    List->Select(r);
                UpdateAllRows();
                Layout();
                Refresh();
            } else if (i != ProfileIndex) {
                box.SetInt(ProfileIndex);
            }
        } catch (const MvError&) {
            // The choice ends; the controls come back below.
        }
    }
    // This is reached after an MvError as well, so a failed choice does not leave the window
    // disabled.
    EnableChildWindows(this, true);
    MvwxSafeYield();
    // Enabling the children switched this button on too, so it has to be disabled again
    // afterwards.
    MvwxControlAccessor(this, ID_CE_CANCEL_REPORT).Enable(false);
    if (wxIsBusy())
        wxEndBusyCursor();
    // The flag falls last, after the second yield, so that an event handled there cannot start
    // another choice.
    mChoosingProfile = false;
}

MvFileSpec MvwxColorEditorDlg::SelectedProfileFile()
{
    MvwxControlAccessor box(this, ID_CE_PROFILE);
    const int i = box.GetInt();
    // A heading or the undefined entry gives an empty specification and leaves ProfileIndex as it
    // was.
    if (!IsRealProfile(box.GetValue()))
        return MvFileSpec();
    // The call also records the choice: ProfileIndex follows the box, with -1 taken as 0, even
    // when no file belongs to that item.
    ProfileIndex = std::max(i, 0);
    if (ProfileIndex >= ProfileFiles.GetSize())
        return MvFileSpec();
    MvFileSpec file;
    file.SetPath(ProfileFiles[ProfileIndex].GetPath());
    return file;
}

void MvwxColorEditorDlg::OnRecentProfileMenu(wxCommandEvent& event)
{
    const int menuId = event.GetId();
    // An id that is not one of the recent files is passed on to other handlers.
    if (!RecentMenu->IsFileId(menuId)) {
        event.Skip();
        return;
    }
    Guarded([&] {
        // The new profile is applied only when the selection reports success; the condition
        // accepts the profile box alone.
        if (MvwxSelectRecentProfile(this, *RecentMenu, menuId, [](int id) { return id == ID_CE_PROFILE; }))
            ApplyProfileChoice();
    });
}

void MvwxColorEditorDlg::OnProfileRightClick(wxMouseEvent& event)
{
    wxWindow* box = dynamic_cast<wxWindow*>(event.GetEventObject());
    // The click may come from a window inside the combo box, so the parents are searched for the
    // box. If none has its id, no list name is handed to the menu.
    while (box && box->GetId() != ID_CE_PROFILE)
        box = box->GetParent();
    MvwxListButtonMenu(this, *RecentMenu, event, ID_CE_PROFILE, box ? kRecentList : nullptr);
}

void MvwxColorEditorDlg::EnableChildWindows(wxWindow* window, bool enable)
{
    if (!window)
        return;
    for (wxWindow* child : window->GetChildren()) {
        // The gauge is left out by both id and type, so it keeps its state while
        // ApplyProfileChoice has the rest disabled.
        if (child->GetId() == ID_CE_GAUGE && dynamic_cast<wxGauge*>(child))
            continue;
        // Former states are not remembered: enabling also switches on a child that was disabled
        // before the matching call.
        child->Enable(enable);
        if (dynamic_cast<wxStaticBox*>(child))
            EnableChildWindows(child, enable);
    }
}
