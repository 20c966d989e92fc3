/*
 * Lets the user set tone values from a reference, from a named aim or by hand, previews the
 * curves, and on start stores the choice and sends it as a record. The controls are filled by
 * messages: the constructor and the handlers send requests, and HandleMessage puts the answers
 * into the profile list, the rows and the graph. The profile box may carry one measurement entry
 * in front of the profiles, which mHasMeasEntry records, so box items and list entries are
 * converted into each other. Picking a profile drops the measurement data, and new measurement
 * data drops the profile.
 */
#include "Projects/MvDorvik/Tools/MvwxToneValueDlg.h"

#include <algorithm>

#include <wx/choice.h>
#include <wx/radiobut.h>
#include <wx/wupdlock.h>

#include "MvCore/MvError.h"
#include "MvLanguage/MvLanguage.h"
#include "MvwxClasses/Foundation/MvMessageIds.h"
#include "MvwxClasses/Foundation/MvwxBase.h"
#include "MvwxClasses/Foundation/MvwxControls.h"
#include "MvwxClasses/Layouts/MvwxDorvikTools_wdr.h"
#include "MvwxClasses/Views/MvwxTVIGraphPane.h"
#include "Projects/MvDorvik/Common/MvwxDorvikPopup.h"
#include "Projects/MvDorvik/Common/MvwxProfileList.h"
#include "Projects/MvDorvik/Tools/MvwxCustomToneValueDlg.h"
#include "Projects/MvDorvik/Tools/MvwxICCDlg.h"
#include "Projects/MvDorvik/Tools/MvwxToneValuePanel.h"

namespace {

constexpr int kGraphWidth = 600;
constexpr int kGraphHeight = 300;
constexpr double kMessageAt = 30;
constexpr const char* kRecentList = "OutputProfiles";

// The aims of the choice with their modes, in the choice's order.
struct Aim {
    // The mode is the number kept in the preferences, the caption is a language key, and the
    // record is the text sent under "ToneValueMode".
    int mode;
    const char* caption;
    const char* record;
};
// The constructor selects by position in this table, so mode 5 is position 2. Later code matches
// captions instead, since OnChannels may leave some aims out.
constexpr Aim kAims[] = {
    {1, "ToneValueG7Cap", "G7"},
    {4, "ToneValueISO20654Cap", "ISO20654"},
    {5, "ToneValueG7&ISO20654Cap", "G7&ISO20654"},
    {7, "ToneValueISO20654PxCap", "ISO20654Pxonly"},
};

// The parameters the library gives meaning to.
enum : uint64_t { kSetUp = 1, kLists = 16, kFirstCurves = 17, kRequest = 19, kRowRange = 48 };
constexpr uint64_t kListRequest = uint64_t(-1);

// GetMode compares the selected text with this result, so the choice has to be filled through the
// same function.
wxString Caption(const char* key)
{
    return MvwxToWxString(MvLanguage::Get()->GetString(key, key, true));
}

bool IsOn(wxWindow* dialog, int id)
{
    return MvwxControlAccessor(dialog, id).GetBool();
}

// Setting a wxRadioButton from code raises no event, so OnButton does not run and the caller has
// to enable or disable the dependent controls itself.
void TurnOn(wxWindow* dialog, int id)
{
    if (auto* radio = dynamic_cast<wxRadioButton*>(dialog->FindWindow(id)))
        radio->SetValue(true);
}

} // namespace

// clang-format off
wxBEGIN_EVENT_TABLE(MvwxToneValueDlg, MvwxToolDlg)
    EVT_BUTTON(MvHelpId, MvwxToneValueDlg::OnHelp)
    EVT_BUTTON(wxID_ANY, MvwxToneValueDlg::OnButton)
    EVT_CHECKBOX(wxID_ANY, MvwxToneValueDlg::OnButton)
    EVT_CHOICE(wxID_ANY, MvwxToneValueDlg::OnButton)
    EVT_COMBOBOX(ID_TV_PROFILE, MvwxToneValueDlg::OnButton)
    EVT_RADIOBUTTON(wxID_ANY, MvwxToneValueDlg::OnButton)
    EVT_ACTIVATE(MvwxToneValueDlg::OnActivate)
    EVT_MENU(wxID_ANY, MvwxToneValueDlg::OnRecentFile)
wxEND_EVENT_TABLE()
// clang-format on

MvwxToneValueDlg::MvwxToneValueDlg(uint64_t commId, wxWindow* parent, const wxString& title) :
    MvwxToolDlg(commId, parent, title, kResizableStyle), RecentMenu(std::make_unique<MvwxRecentFilesMenu>())
{
    // Entries are appended one message at a time, so the array grows in large steps.
    ProfileList.SetGrowBy(10000);
    // Rows and Graph are used without a null test when answers are handled, so both must exist
    // before the first request below.
    Rows = new MvwxCustomToneValuePanel(this, ID_TV_ROWS);
    Graph = new MvwxTVIGraphPane(this, ID_TV_GRAPH, wxSize(kGraphWidth, kGraphHeight), 0);
    ToneValueDlgFunc(this, true, true);
    LocalizeWindow(this);
    if (wxWindow* box = FindWindow(ID_TV_PROFILE)) {
        box->Bind(wxEVT_RIGHT_DOWN, &MvwxToneValueDlg::OnProfileRightClick, this);
        // Mouse events do not travel up to the parent window, so a right click in the text part of
        // the box needs its own binding.
        if (auto* combo = dynamic_cast<MvwxComboBox*>(box); combo && combo->GetTextCtrl())
            combo->GetTextCtrl()->Bind(wxEVT_RIGHT_DOWN, &MvwxToneValueDlg::OnProfileRightClick, this);
    }

    // Asked before the stored ticks are applied, because the answer enables or disables the two
    // save boxes and the ticks depend on that.
    SendToolMessage(MvSupportsCommand, MvString(), kCanSaveCurves);

    Graph->SetMinSize(wxSize(kGraphWidth, kGraphHeight));
    Graph->SetSize(wxSize(kGraphWidth, kGraphHeight));
    Graph->SetMultiCurveMode(true);
    Gauge = FindGauge(ID_TV_GAUGE);

    int mode = 0;
    int protect = 0;
    bool saveAcv = false, saveXml = false;
    {
        MvwxPrefs prefs;
        mode = prefs.GetInt("PxToneValueMode", 0);
        protect = prefs.GetInt("ProtectLights", 0);
        saveAcv = prefs.GetBool("TVSaveACV", false);
        saveXml = prefs.GetBool("TVSaveXML", false);
        RefProfile.SetPath(prefs.GetString("PxToneValueRefProfile", MvString()));
        RefMeasData.SetPath(prefs.GetString("PxToneValueRefMeasData", MvString()));
    }
    for (auto [id, stored] : {std::pair{ID_TV_SAVE_ACV, saveAcv}, std::pair{ID_TV_SAVE_XML, saveXml}}) {
        MvwxControlAccessor box(this, id);
        // A stored tick is shown only in an enabled box; otherwise the box stays clear even if the
        // preference is true.
        box.SetBool(stored && box.IsEnabled());
    }
    // The stored profile can only be looked up once the list is there, so the request comes before
    // the search.
    if (mode == 0)
        RequestProfiles(kListRequest);
    // Modes 0 and 8 share one radio button; GetMode tells them apart by whether RefMeasData has a
    // path.
    if (mode == 0 || mode == 8)
        TurnOn(this, ID_TV_REFERENCE);
    if (mode == 0 && MvProfileIndex(ProfileList, RefProfile) >= 0)
        MvwxControlAccessor(this, ID_TV_PROFILE).SetInt(ReferenceItem());
    MvwxControlAccessor(this, ID_TV_PROFILE).Enable(mode == 0 || mode == 8);
    for (int k = 0; k < int(std::size(kAims)); ++k)
        if (kAims[k].mode == mode) {
            // Remembered apart from the choice, because OnChannels clears and refills the choice
            // and needs to know which aim to select again.
            mAimMode = mode;
            TurnOn(this, ID_TV_AIM);
            MvwxControlAccessor(this, ID_TV_AIM_CHOICE).SetInt(k);
        }
    if (mode == 2)
        TurnOn(this, ID_TV_MANUAL);
    MvwxControlAccessor(this, ID_TV_PROTECT).SetInt(protect);
    Rows->Enable(mode == 2);

    SendToolMessage(MvDkTvSetUp, MvString(), kSetUp);
    SendToolMessage(MvDkToneValueChannels, MvString(), kRequest);
    SendToolMessage(MvDkToneValueCurves, MvString(), kFirstCurves);
    SendToolMessage(MvDkTvCurveLists, MvString(), kLists);
    SendToolMessage(MvDkYRange, MvString(), kLists);
    // Sends the text of the visible rows, so it follows the request for the lists that fill those
    // rows.
    RequestCurves();
    // Needed in every mode, not just with a reference: an empty list makes OnListEnd disable the
    // reference button.
    RequestProfiles(kListRequest);
    MvwxFitTextHeight(this, ID_TV_INFO, MvwxToWxString(MvwxControlAccessor(this, ID_TV_INFO).GetValue()), 1);
    WrapInfoText(ID_TV_INFO); // the lines the height counts, not one line cut at the edge
    SendToolMessage(MvDkToneValueChannels, MvString(), kRequest);
}

MvwxToneValueDlg::~MvwxToneValueDlg() = default;

MvString MvwxToneValueDlg::NoCurvesText(uint64_t param2)
{
    // Tested as a bit, so other bits set in the parameter do not change which text is chosen.
    const char* key = (param2 & kRgbAnswer) != 0 ? kNoRgbCurves : kNoCurves;
    return MvLanguage::Get()->GetString(key, key, true);
}

// Gives the text for the record: 8 becomes "MeasData" and 5 becomes "G7&ISO20654", while a number
// outside the known modes, such as 3, gives an empty text.
const char* MvwxToneValueDlg::ModeName(int mode)
{
    switch (mode) {
    case 0:
        return "Profile";
    case 2:
        return "Manual";
    case 8:
        return "MeasData";
    default:
        for (const Aim& aim : kAims)
            if (aim.mode == mode)
                return aim.record;
        return "";
    }
}

// Derives the mode from the radio buttons on every call. The result is -1 if no button is on, or
// if the aim button is on but the choice has no matching selection.
int MvwxToneValueDlg::GetMode() const
{
    auto* self = const_cast<MvwxToneValueDlg*>(this);
    if (IsOn(self, ID_TV_REFERENCE))
        return RefMeasData.GetPath().IsEmpty() ? 0 : 8;
    if (IsOn(self, ID_TV_AIM)) {
        auto* choice = dynamic_cast<wxChoice*>(self->FindWindow(ID_TV_AIM_CHOICE));
        const wxString selected = choice ? choice->GetStringSelection() : wxString();
        // Compares texts, not positions: with three channels the choice holds ISO20654 alone, at
        // position 0, although it is second in kAims.
        for (const Aim& aim : kAims)
            if (!selected.empty() && selected == Caption(aim.caption))
                return aim.mode;
        return -1;
    }
    return IsOn(self, ID_TV_MANUAL) ? 2 : -1;
}

int MvwxToneValueDlg::ReferenceItem() const
{
    if (ProfileList.GetSize() == 0)
        return -1;
    const int index = MvProfileIndex(ProfileList, RefProfile);
    // A reference that is missing or sits at entry 0 falls back to entry 1, or to entry 0 in a
    // one-entry list. The entry is then turned into a box item, which allows for a measurement
    // entry in front.
    return ItemOfEntry(index >= 1 ? index : std::min(1, ProfileList.GetSize() - 1));
}

void MvwxToneValueDlg::RequestProfiles(uint64_t param2)
{
    SendToolMessage(MvDkProfileListEntry, MvString(), MvDkToneValue, param2);
}

void MvwxToneValueDlg::RequestCurves()
{
    // The answer is taken by HandleMessage, which draws it only while no custom dialog is open and
    // Start has not run.
    SendToolMessage(MvDkToneValueCurves, Rows->GetVisibleRowsText(), kRequest, 1);
}

void MvwxToneValueDlg::OnButton(wxCommandEvent& event)
{
    Guarded([&] {
        const int id = event.GetId();
        switch (id) {
        case ID_TOOL_START:
            Start();
            return;
        case ID_TOOL_CANCEL:
            CancelTool();
            return;
        case ID_TV_PROFILE:
            OnProfileChoice();
            return;
        case ID_TV_REFERENCE:
            RequestProfiles(kListRequest);
            MvwxControlAccessor(this, ID_TV_PROFILE).Enable(true);
            break;
        case ID_TV_AIM_CHOICE:
            // Kept so that OnChannels can return to this aim when the refilled choice no longer
            // gives a mode.
            mAimMode = GetMode();
            [[fallthrough]];
        case ID_TV_AIM:
        case ID_TV_MANUAL:
            // Empties the box but not ProfileList. Switching back to the reference requests the
            // list again, and its end message refills the box.
            EmptyProfileBox();
            MvwxControlAccessor(this, ID_TV_PROFILE).Enable(false);
            break;
        default:
            // A row event carries the row in its id and the control used in its integer. Drawing
            // is held back because one command can change several rows.
            if (MvToneValueRowIndex(id) >= 0) {
                wxWindowUpdateLocker frozen(this);
                RowCommand(MvToneValueRowIndex(id), event.GetInt());
            }
            return;
        }
        // Reached only by the mode switches, as the other cases return. The id alone decides:
        // choosing manual, for example, enables the rows and disables the aims.
        MvwxControlAccessor(this, ID_TV_AIM_CHOICE).Enable(id == ID_TV_AIM || id == ID_TV_AIM_CHOICE);
        Rows->Enable(id == ID_TV_MANUAL);
    });
}

// Stores the settings and builds the record side by side, then sends it. With mode -1 the light
// protection and the two save options are still stored, but no message is sent; Cancel follows in
// either case.
void MvwxToneValueDlg::Start()
{
    const int mode = GetMode();
    const int item = MvwxControlAccessor(this, ID_TV_PROFILE).GetInt();
    const int protect = MvwxControlAccessor(this, ID_TV_PROTECT).GetInt();
    const bool saveAcv = IsOn(this, ID_TV_SAVE_ACV);
    const bool saveXml = IsOn(this, ID_TV_SAVE_XML);
    MvwxControlAccessor(this, ID_TOOL_START).Enable(false);
    MvDataBase record;
    {
        MvwxPrefs prefs;
        prefs.SetInt("ProtectLights", protect);
        prefs.SetBool("TVSaveACV", saveAcv);
        prefs.SetBool("TVSaveXML", saveXml);
        record.SetInt("ProtectLights", protect);
        record.SetBool("SaveACV", saveAcv);
        record.SetBool("SaveXML", saveXml);
        // From here on HandleMessage ignores curve and range answers, so the graph is no longer
        // redrawn.
        Started = true;
        if (mode >= 0)
            record.SetString("ToneValueMode", ModeName(mode));
        switch (mode) {
        case 0: {
            const int entry = EntryOfItem(item);
            // No selection, or an item beyond the list, gives an empty path, which is then both
            // stored and sent.
            const MvString path = entry >= 0 && entry < ProfileList.GetSize() && item >= 0
                ? ProfileList[entry].GetPath()
                : MvString();
            prefs.SetString("PxToneValueRefProfile", path);
            prefs.SetInt("PxToneValueMode", 0);
            record.SetString("ToneValueProfile", path);
            break;
        }
        case 2:
            prefs.SetInt("PxToneValueMode", 2);
            // The text is empty because row choices have already been sent one at a time with
            // MvDkTvChooseCurve.
            record.SetString("ToneValueParams", MvString());
            break;
        case 8:
            prefs.SetString("PxToneValueRefMeasData", RefMeasData.GetPath());
            prefs.SetInt("PxToneValueMode", 8);
            record.SetString("ToneValueMeasData", RefMeasData.GetPath());
            break;
        case -1:
            break;
        // An aim needs no data beyond its mode: 7 is stored as a number and sent as
        // "ISO20654Pxonly".
        default:
            prefs.SetInt("PxToneValueMode", mode);
        }
    }
    if (mode >= 0)
        SendToolMessage(MvDkToneValue, record.ToString());
    Cancel();
}

bool MvwxToneValueDlg::ShowsName(const MvString& name) const
{
    auto* box = dynamic_cast<MvwxComboBox*>(FindWindow(ID_TV_PROFILE));
    return box && MvwxFindProfileItem(box, name) >= 0;
}

void MvwxToneValueDlg::EmptyProfileBox()
{
    MvwxControlAccessor(this, ID_TV_PROFILE).Clear();
    // The flag must fall together with the items; left true, the next removal of the measurement
    // entry would delete a profile's item.
    mHasMeasEntry = false;
}

void MvwxToneValueDlg::PutMeasEntryInFront(bool select)
{
    MvwxControlAccessor box(this, ID_TV_PROFILE);
    // The old entry is removed first, so there is never a second one. Inserting at the front moves
    // the profiles up, so entry 1 becomes item 2.
    if (mHasMeasEntry)
        box.DeleteItem(0);
    box.InsertItem(0, RefMeasData.GetFileName());
    mHasMeasEntry = true;
    if (select)
        box.SetInt(0);
}

// Brings the front entry in line with RefMeasData: an empty path removes it, and a path whose name
// the box does not show yet adds and selects it.
void MvwxToneValueDlg::UpdateMeasEntry()
{
    MvwxControlAccessor box(this, ID_TV_PROFILE);
    if (RefMeasData.GetPath().IsEmpty()) {
        if (mHasMeasEntry) {
            box.DeleteItem(0);
            mHasMeasEntry = false;
        }
        // Deleting the selected item can leave nothing selected; item 1 is then taken, or item 0
        // if it is the only one.
        if (box.GetInt() < 0 && box.GetCount() > 0)
            box.SetInt(std::min(1, box.GetCount() - 1));
        return;
    }
    if (!ShowsName(RefMeasData.GetFileName()))
        PutMeasEntryInFront(true);
}

void MvwxToneValueDlg::OnProfileChoice()
{
    MvwxControlAccessor box(this, ID_TV_PROFILE);
    const int item = box.GetInt();
    if (item < 0 || (mHasMeasEntry && item == 0))
        return; // the measurement data stays the reference
    int entry = EntryOfItem(item);
    if (entry >= ProfileList.GetSize())
        return;
    // Entry 0 is not accepted as a pick while the list has more entries: the selection moves on to
    // entry 1. In a one-entry list it stays at 0.
    if (entry == 0 && !mHasMeasEntry) {
        entry = std::min(1, ProfileList.GetSize() - 1);
        box.SetInt(ItemOfEntry(entry));
    }
    // A separator is no profile, so the selection returns to the current reference and nothing
    // else changes.
    if (MvIsProfileSeparator(ProfileList[entry], kSeparatorRun)) {
        box.SetInt(ReferenceItem());
        return;
    }
    RefProfile = ProfileList[entry];
    // Cleared before UpdateMeasEntry, which reads this path to decide whether the front entry has
    // to go.
    RefMeasData = MvFileSpec();
    UpdateMeasEntry();
}

void MvwxToneValueDlg::OnActivate(wxActivateEvent& event)
{
    event.Skip();
    if (!event.GetActive() || !IsOn(this, ID_TV_REFERENCE))
        return;
    Guarded([&] {
        RequestProfiles(0);
        // The refreshed list may have emptied the box, so the measurement entry is put back if its
        // name is missing, without being selected by this call.
        if (!RefMeasData.GetPath().IsEmpty() && !ShowsName(RefMeasData.GetFileName()))
            PutMeasEntryInFront(false);
    });
}

void MvwxToneValueDlg::OnRecentFile(wxCommandEvent& event)
{
    const int menuId = event.GetId();
    // The event table catches every menu command, so ids outside the recent list are passed on to
    // other handlers.
    if (!RecentMenu->IsFileId(menuId)) {
        event.Skip();
        return;
    }
    Guarded([&] {
        // A recent profile goes through the same steps as a pick in the box, including the
        // separator test and the dropping of measurement data.
        if (MvwxSelectRecentProfile(this, *RecentMenu, menuId, [](int id) { return id == ID_TV_PROFILE; }))
            OnProfileChoice();
    });
}

void MvwxToneValueDlg::OnProfileRightClick(wxMouseEvent& event)
{
    // The click may come from the box's inner text control, so the search climbs the parents until
    // it meets the box. If it does not, box ends as null and no list name is passed.
    wxWindow* box = dynamic_cast<wxWindow*>(event.GetEventObject());
    while (box && box->GetId() != ID_TV_PROFILE)
        box = box->GetParent();
    MvwxListButtonMenu(this, *RecentMenu, event, ID_TV_PROFILE, box ? kRecentList : nullptr);
}

// Cases that return have dealt with the message; those that break, such as a support answer for
// another command, go on to the base class.
void MvwxToneValueDlg::HandleMessage(const MvAppMessage& message)
{
    const bool mine = !CustomDlg; // an open custom dialog takes the curve replies
    switch (message.Id) {
    case MvSupportsCommand:
        if (message.Param != kCanSaveCurves)
            break;
        for (int id : {ID_TV_SAVE_ACV, ID_TV_SAVE_XML}) {
            MvwxControlAccessor box(this, id);
            const bool allowed = message.Text.ToBool();
            box.Enable(allowed);
            if (!allowed)
                box.SetBool(false);
        }
        return;
    case MvDkProfileListEntry:
        // An empty text starts a new list and clears the old one; each further text appends one
        // path. The box is filled only at the end message.
        if (message.Text.IsEmpty()) {
            ProfileList.RemoveAll();
            EmptyProfileBox();
        } else {
            MvFileSpec file;
            file.SetPath(message.Text);
            ProfileList.Append(file);
        }
        return;
    case MvDkProfileListEnd:
        OnListEnd();
        return;
    case MvDkToneValueChannels:
        if (mine)
            OnChannels(message.Text);
        return;
    case MvDkToneValueCurves:
        if (mine && !Started) {
            Graph->SetData(message.Text);
            // Empty data would leave a blank graph, so a text takes its place.
            if (message.Text.IsEmpty())
                Graph->SetMessage(NoCurvesText(message.Param2), kMessageAt, kMessageAt);
        }
        return;
    case MvDkYRange: {
        const int slash = message.Text.Find('/');
        // The text holds the low and high limits, so "-5/30" gives -5 and 30. A text without a
        // slash, or with nothing before it, is ignored.
        if (mine && !Started && slash > 0)
            Graph->SetYRange(message.Text.Mid(0, slash).ToInt(), message.Text.Mid(slash + 1).ToInt());
        return;
    }
    case MvDkTvSecondCurves:
        if (mine && !Started)
            Graph->SetSecondCurveData(message.Text);
        return;
    case MvDkTvCurveLists:
        OnCurveLists(message.Text);
        return;
    case MvDkTvMeasData:
        RefMeasData.SetPath(message.Text);
        // The old profile is dropped so that ReferenceItem no longer finds it, and the box is then
        // adjusted to the new path.
        RefProfile = MvFileSpec();
        UpdateMeasEntry();
        return;
    default:
        break;
    }
    MvwxToolDlg::HandleMessage(message);
}

void MvwxToneValueDlg::OnListEnd()
{
    auto* box = dynamic_cast<MvwxComboBox*>(FindWindow(ID_TV_PROFILE));
    if (!box)
        return;
    // Without profiles a reference cannot be chosen. If it was on, the first aim offered takes
    // over before the reference button and the box are disabled.
    if (ProfileList.GetSize() == 0) {
        if (IsOn(this, ID_TV_REFERENCE)) {
            TurnOn(this, ID_TV_AIM);
            MvwxControlAccessor aims(this, ID_TV_AIM_CHOICE);
            aims.Enable(true);
            aims.SetInt(0);
        }
        MvwxControlAccessor(this, ID_TV_REFERENCE).Enable(false);
        MvwxControlAccessor(box).Enable(false);
        return;
    }
    if (IsOn(this, ID_TV_REFERENCE)) {
        wxArrayString leading;
        // Refilling replaces the items, so a measurement entry present at this point is handed
        // over as the leading item and mHasMeasEntry stays true.
        if (mHasMeasEntry)
            leading.Add(MvwxToWxString(RefMeasData.GetFileName()));
        MvwxFillProfileBox(box, ProfileList, leading);
    }
    MvwxControlAccessor(box).SetInt(ReferenceItem());
}

void MvwxToneValueDlg::OnChannels(const MvString& text)
{
    MvDataBase record;
    record.Parse(text);
    const int n = record.GetCount();
    // Read before the choice is cleared, because GetMode depends on its selected text. If that
    // gives nothing while the aim button is on, the remembered aim is used.
    int mode = GetMode();
    if (mode < 0 && IsOn(this, ID_TV_AIM))
        mode = mAimMode;
    if (auto* choice = dynamic_cast<wxChoice*>(FindWindow(ID_TV_AIM_CHOICE))) {
        choice->Clear();
        for (const Aim& aim : kAims)
            if ((aim.mode == 1 && n > 3) || aim.mode == 4 || (aim.mode >= 5 && n > 4))
                choice->Append(Caption(aim.caption));
        const char* wanted = nullptr;
        for (const Aim& aim : kAims)
            if (aim.mode == mode)
                wanted = aim.caption;
        if (wanted) {
            choice->Enable(true);
            // The wanted aim may not be on offer, as with mode 5 and four channels; then nothing
            // is selected, and mAimMode still holds the aim for a later channel message.
            choice->SetSelection(choice->FindString(Caption(wanted), true));
            TurnOn(this, ID_TV_AIM);
        } else if (IsOn(this, ID_TV_AIM)) {
            choice->Enable(true);
            choice->SetSelection(0);
        } else {
            choice->Enable(false);
        }
    }
    MvwxSetFileDropTarget(FindWindow(ID_TV_PROFILE), MvDkDroppedFile, CommId, 0, 0);
    // An empty record leaves the rows and the graph's colours as they were, though Channels is
    // still replaced below.
    if (n > 0) {
        try {
            Graph->SetChannelColours(record);
        } catch (const MvError&) {
            // An unreadable colour leaves the graph's colours; the rows still follow.
        }
        Rows->SetChannels(record);
    }
    Channels = record;
}

void MvwxToneValueDlg::OnCurveLists(const MvString& text)
{
    MvDataBase record;
    record.Parse(text);
    for (int i = 0; i < record.GetCount() && i < Rows->GetRowCount(); ++i) {
        // Read before FillRow replaces the row's list, so that the same curve number can be
        // selected again afterwards. A negative number means there is nothing to restore.
        const int curve = Rows->GetCurveNumber(i);
        // The lists are keyed by row number, "0", "1" and so on; a missing one empties its row.
        const MvDataBase* list = record.GetSubDataBase(MvString::Format("%d", i));
        Rows->FillRow(i, list ? *list : MvDataBase());
        if (curve >= 0)
            Rows->SelectCurve(i, curve);
        Rows->EnableRow(i, true);
    }
}

void MvwxToneValueDlg::RowCommand(int row, int control)
{
    switch (control) {
    case ID_TV_ROW_CURVE:
        ChooseCurve(row);
        break;
    case ID_TV_ROW_PENCIL:
        EditCurve(row);
        break;
    case ID_TV_ROW_TRASH:
        DeleteCurve(row);
        break;
    default:
        break;
    }
}

// Picking the customise entry of a row not yet customised opens the editor; in other cases the
// choice is sent at once.
void MvwxToneValueDlg::ChooseCurve(int row)
{
    if (Rows->IsCustomizeSelected(row) && !Rows->IsRowCustomised(row))
        EditCurve(row);
    else
        SendToolMessage(MvDkTvChooseCurve, Rows->GetRowCurveText(row), uint64_t(row),
            uint64_t(Rows->GetCurveNumber(row)));
    // Runs after either path, since a new or edited curve can change the channels, the range and
    // the graph.
    SendToolMessage(MvDkToneValueChannels, MvString(), kRequest);
    SendToolMessage(MvDkYRange, MvString(), kRowRange);
    RequestCurves();
}

void MvwxToneValueDlg::EditCurve(int row)
{
    // Taken before the dialog opens, because it is the curve to return to if the dialog is
    // cancelled.
    const int curve = Rows->GetCurveNumber(row);
    auto* custom = new MvwxCustomToneValueDlg(CommId, this, "Customize");
    // Set before the first message, so that curve answers are left to the custom dialog while it
    // is open.
    CustomDlg = custom;
    int result = 0;
    MvString name;
    try {
        custom->SetUpGrid();
        // A curve number equal to the row is the row's own curve and goes without a text; other
        // curves are sent with theirs.
        if (curve == row)
            SendToolMessage(MvDkTvChooseCurve, MvString(), uint64_t(row), uint64_t(row));
        else
            SendToolMessage(MvDkTvChooseCurve, Rows->GetRowCurveText(row), uint64_t(row), uint64_t(curve));
        custom->SetRowIndex(row);
        custom->CentreOnParent(wxBOTH);
        result = custom->ShowModal();
        // Copied now because the dialog is destroyed before the name is used.
        name = custom->CurveName;
    } catch (...) {
        // Without this reset the curve answers would stay blocked here, with the pointer naming a
        // destroyed dialog. The error then goes on to the caller.
        CustomDlg = nullptr;
        custom->Destroy();
        throw;
    }
    // Cleared before the requests below, so that their answers reach this dialog's graph again.
    CustomDlg = nullptr;
    custom->Destroy();
    if (result == ID_TOOL_START) {
        Rows->SelectCurveByName(row, name);
        Rows->SetRowCustomised(row, true);
        SendToolMessage(MvDkYRange, MvString(), kRowRange);
    } else {
        Rows->RestoreRowSelection(row);
        // Sends the earlier curve number again, undoing what was chosen while the dialog was open.
        SendToolMessage(MvDkTvChooseCurve, MvString(), uint64_t(row), uint64_t(curve));
    }
    RequestCurves();
}

// Puts the row back on its own curve, then corrects the other rows, because the curves behind the
// deleted one move down by one.
void MvwxToneValueDlg::DeleteCurve(int row)
{
    const int deleted = Rows->GetCurveNumber(row);
    SendToolMessage(MvDkTvDeleteCurve, Rows->GetRowCurveText(row), uint64_t(deleted));
    Rows->SelectCurve(row, row);
    for (int j = 0; j < Rows->GetChannelCount(); ++j) {
        if (j == row)
            continue;
        // A row that cannot be edited simply goes back to its own curve, whatever its number was.
        if (!Rows->IsRowEditable(j)) {
            Rows->SelectCurve(j, j);
            continue;
        }
        const int e = Rows->GetCurveNumber(j);
        // With curve 6 deleted, a row on 4 keeps its number and a row on 8 goes to 7.
        if (e < deleted || e < 0)
            continue;
        MvwxToneValuePanel* panel = Rows->GetRow(j);
        const int before = e - 1;
        // A row on the deleted curve itself moves to the one before, which may be the dividing
        // line; then the row takes its own curve instead.
        const bool separator = before >= 0 && panel->Curve
            && panel->Curve->GetString(unsigned(std::min(panel->ItemOfCurve(before), int(panel->Curve->GetCount()) - 1)))
                == "---------------------";
        Rows->SelectCurve(j, before < 0 || separator ? j : before);
    }
    // Requested after the numbers are corrected, because OnCurveLists selects each row's current
    // number again in the new list.
    SendToolMessage(MvDkTvCurveLists, MvString(), kLists);
    ChooseCurve(row);
}

void MvwxToneValueDlg::ShowHelp(const MvString& /*topic*/)
{
    // The topic passed in is ignored, so help opens at this tool's own page.
    MvwxToolDlg::ShowHelp(kHelpTopic);
}
