/*
 * Sets up and starts a colour conversion with up to two profiles, optional Lab steps and a
 * rendering intent for each stage. The library decides what is possible: the dialog sends its
 * complete state as a record after a change, and ApplyState sets the controls from the answer. The
 * profile lists arrive entry by entry in HandleList, and the chosen files live in Profile0 and
 * Profile1, from which BuildRecord reads them. The constructor sends the stored settings, and
 * Start stores them again before it runs the tool.
 */
#include "Projects/MvDorvik/Tools/MvwxICCDlg.h"

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/sizer.h>

#include "MvData/MvDataBase.h"
#include "MvLanguage/MvLanguage.h"
#include "MvwxClasses/Foundation/MvMessageIds.h"
#include "MvwxClasses/Foundation/MvwxBase.h"
#include "MvwxClasses/Foundation/MvwxControls.h"
#include "MvwxClasses/Layouts/MvwxDorvikTools_wdr.h"
#include "Projects/MvDorvik/Common/MvwxDorvikInfoPanel.h"
#include "Projects/MvDorvik/Common/MvwxDorvikSplashDlg.h"
#include "Projects/MvDorvik/Common/MvwxDorvikPopup.h"
#include "Projects/MvDorvik/Common/MvwxProfileList.h"

namespace {

// The opening record's keys, each under its setting, in the record's order.
struct StoredKey {
    const char* setting;
    const char* record;
};
// Start writes these same settings back one by one, so a key added here needs a line there too.
constexpr StoredKey kStored[] = {
    {"PxICCConvertFromLab", "ConvertFromLab"},
    {"PxICCConvertFromLabRI", "ConvertFromLabRI"},
    {"PxICCProfile0Name", "Profile0"},
    {"PxICCProfile0Mode", "Active0"},
    {"PxICCProfile0RI", "RI0"},
    {"PxICCProfile1Name", "Profile1"},
    {"PxICCProfile1Mode", "Active1"},
    {"PxICCProfile1RI", "RI1"},
    {"PxICCConvertToLab", "ConvertToLab"},
};

// Position ties each name to its entry in kIntentCodes, so both arrays need the same order and
// length; "Blackpoint Compensation" at index 4 goes with code 10.
constexpr const char* kIntentNames[] = {
    "Perceptual", "Relative Colorimetric", "Saturation", "Absolute Colorimetric", "Blackpoint Compensation"};
constexpr int kIntentCodes[] = {0, 1, 2, 3, 10};

// The opening record's Param2, and those of the two lists and of a choice.
constexpr uint64_t kOpening = uint64_t(-2);
constexpr uint64_t kChoice = uint64_t(-1);

constexpr int kBoxes[] = {ID_ICC_PROFILE0, ID_ICC_PROFILE1};

MvString Localised(const MvString& key)
{
    return MvLanguage::Get()->GetString(key, key, true);
}

MvFileSpec FileOf(const MvString& path)
{
    MvFileSpec file;
    file.SetPath(path);
    return file;
}

// The profile box that window is or lies in (its text field, its list); 0 for none.
int ProfileBoxOf(wxWindow* window)
{
    for (; window; window = window->GetParent())
        for (int id : kBoxes)
            if (window->GetId() == id && dynamic_cast<MvwxComboBox*>(window))
                return id;
    return 0;
}

// True also when both are the same window. A null on either side gives false, so OnCharHook can
// pass an origin or popup window that does not exist.
bool Lies(wxWindow* window, wxWindow* inside)
{
    for (; window && inside; window = window->GetParent())
        if (window == inside)
            return true;
    return false;
}

} // namespace

// The menu entry passes on what it does not own, so F1 (MvHelpId) reaches the base's help.
// clang-format off
wxBEGIN_EVENT_TABLE(MvwxICCDlg, MvwxToolDlg)
    EVT_BUTTON(MvHelpId, MvwxICCDlg::OnHelp)
    EVT_BUTTON(wxID_ANY, MvwxICCDlg::OnButton)
    EVT_CHAR_HOOK(MvwxICCDlg::OnCharHook)
    EVT_CHOICE(wxID_ANY, MvwxICCDlg::OnButton)
    EVT_COMBOBOX(wxID_ANY, MvwxICCDlg::OnButton)
    EVT_CHECKBOX(wxID_ANY, MvwxICCDlg::OnButton)
    EVT_RADIOBUTTON(wxID_ANY, MvwxICCDlg::OnButton)
    EVT_ACTIVATE(MvwxICCDlg::OnActivate)
    EVT_MENU(wxID_ANY, MvwxICCDlg::OnRecentProfile)
wxEND_EVENT_TABLE()
// clang-format on

MvwxICCDlg::MvwxICCDlg(uint64_t commId, wxWindow* parent, const wxString& title) :
    MvwxToolDlg(commId, parent, title, kStyle), RecentMenu(std::make_unique<MvwxRecentFilesMenu>())
{
    // Created before the opening message is sent, because a service message that arrives during
    // that send uses InfoPanel unchecked. It stays hidden until there is something to show.
    InfoPanel = new MvwxDorvikInfoPanel(this, ID_ICC_INFO_PANEL);
    InfoPanel->Hide();
    InfoPanel->SetInfoText(MvString());
    ICCDlg3Func(this, true, true);
    for (int code : kIntentCodes)
        IntentCodes.Append(code);
    for (int id : {ID_ICC_FROM_LAB_INTENT, ID_ICC_INTENT0, ID_ICC_INTENT1})
        if (auto* choice = dynamic_cast<wxChoice*>(FindWindow(id)))
            for (unsigned int i = 0; i < std::size(kIntentNames); ++i) {
                // The entries are set by position, whatever the layout brought along, because
                // GetIntent and SelectIntent take the position as an index into IntentCodes.
                const wxString text = MvwxToWxString(Localised(kIntentNames[i]));
                if (i < choice->GetCount())
                    choice->SetString(i, text);
                else
                    choice->Append(text);
            }
    for (int id : kBoxes) {
        SetUpProfileBox(id);
        if (auto* box = dynamic_cast<MvwxComboBox*>(FindWindow(id))) {
            // Mouse events do not travel up to the parent window, so the text field inside the box
            // needs its own binding.
            box->Bind(wxEVT_RIGHT_DOWN, &MvwxICCDlg::OnProfileRightClick, this);
            if (wxWindow* text = box->GetTextCtrl())
                text->Bind(wxEVT_RIGHT_DOWN, &MvwxICCDlg::OnProfileRightClick, this);
        }
    }
    LocalizeWindow(this);
    Layout();
    Gauge = FindGauge(ID_ICC_GAUGE);

    MvDataBase opening;
    {
        MvwxPrefs prefs;
        for (const StoredKey& key : kStored)
            opening.SetString(key.record, prefs.GetString(key.setting, MvString()));
    }
    Profile0 = FileOf(opening.GetString("Profile0", MvString()));
    Profile1 = FileOf(opening.GetString("Profile1", MvString()));
    // Replaces the stored text by the path as MvFileSpec returns it, the same form that
    // BuildRecord sends later.
    opening.SetString("Profile0", Profile0.GetPath());
    opening.SetString("Profile1", Profile1.GetPath());
    SendToolMessage(MvDkProfileListSelect, opening.ToString(), MvDkICCTrans, kOpening);

    WrapInfoText(ID_ICC_INFO);
    Fit();
}

MvwxICCDlg::~MvwxICCDlg() = default;

// Names the recent-file lists behind a profile box. A null result marks an id that is not such a
// box, and OnRecentProfile relies on that to filter ids.
const char* MvwxICCDlg::RecentListName(int id)
{
    switch (id) {
    case ID_ICC_PROFILE0:
        return "Profiles";
    case ID_ICC_PROFILE1:
        return "OutputProfiles DisplayProfiles AbstractProfiles";
    default:
        return nullptr;
    }
}

void MvwxICCDlg::SetUpProfileBox(int id)
{
    if (wxWindow* box = FindWindow(id))
        MvwxSetFileDropTarget(box, MvDkDroppedFile, CommId, 1, 0);
}

// Takes over the box's current entry as the profile of that stage and reports the new state to the
// library. It serves the box's own event, the Return key and the recent-files menu, so it reads
// the index from the box and not from an event.
void MvwxICCDlg::OnProfileChosen(int id)
{
    auto* box = dynamic_cast<MvwxComboBox*>(FindWindow(id));
    if (!box)
        return;
    MvArray<MvFileSpec>& list = ListOf(id);
    MvFileSpec& profile = ProfileOf(id);
    MvwxControlAccessor access(box);
    const int i = access.GetInt();
    if (i < 0 || i >= list.GetSize())
        return;
    // Separator lines sit in the list but cannot be chosen. The box goes back to the current
    // profile: if that is entry 4, picking a separator at 2 selects 4 again. When the profile is
    // not in the list or is a separator itself, entry 1 is taken, or 0 in a list of one. Nothing
    // is sent.
    if (MvIsProfileSeparator(list[i], kSeparatorRun)) {
        int back = MvProfileIndex(list, profile);
        if (back < 0 || MvIsProfileSeparator(profile, kSeparatorRun))
            back = std::min(1, list.GetSize() - 1);
        access.SetInt(back);
        return;
    }
    // Assigned before the record is built below, since BuildRecord takes the path from the stored
    // profile and not from the box.
    profile = list[i];
    // Undoes what ShowServiceMessage did for the previous choice: the message goes, the dialog
    // shrinks and Start is available again.
    InfoPanel->Hide();
    Refit();
    MvwxControlAccessor(this, ID_TOOL_START).Enable(true);
    SendToolMessage(MvDkProfileListSelect, GetRecordText(), MvDkICCTrans, kChoice);
}

void MvwxICCDlg::OnButton(wxCommandEvent& event)
{
    Guarded([&] {
        switch (event.GetId()) {
        case ID_TOOL_START:
            Start();
            break;
        case ID_TOOL_CANCEL:
            CancelTool();
            break;
        case ID_ICC_FROM_LAB:
        case ID_ICC_ACTIVE0:
        case ID_ICC_ACTIVE1:
        case ID_ICC_TO_LAB:
            // The library answers with MvDkToolState, which ApplyState turns into control states.
            // The intent choices have no case here; GetIntent reads them when the next record is
            // built.
            SendToolMessage(MvDkToolState, GetRecordText(), MvDkICCTrans, kChoice);
            break;
        case ID_ICC_PROFILE0:
        case ID_ICC_PROFILE1:
            // An event without text is no choice, and would otherwise act on whatever entry the
            // box holds.
            if (!event.GetString().empty())
                OnProfileChosen(event.GetId());
            break;
        default:
            break;
        }
    });
}

void MvwxICCDlg::Start()
{
    // Built once, so the stored settings and the record sent agree. For an inactive stage the
    // record has no path and no intent, and the defaults, an empty path and 0, are stored.
    const MvDataBase record = BuildRecord();
    {
        MvwxPrefs prefs;
        prefs.SetBool("PxICCConvertFromLab", record.GetBool("ConvertFromLab", false));
        prefs.SetInt("PxICCConvertFromLabRI", record.GetInt("ConvertFromLabRI", 0));
        prefs.SetString("PxICCProfile0Name", record.GetString("Profile0", MvString()));
        prefs.SetBool("PxICCProfile0Mode", record.GetBool("Active0", false));
        prefs.SetInt("PxICCProfile0RI", record.GetInt("RI0", 0));
        prefs.SetString("PxICCProfile1Name", record.GetString("Profile1", MvString()));
        prefs.SetBool("PxICCProfile1Mode", record.GetBool("Active1", false));
        prefs.SetInt("PxICCProfile1RI", record.GetInt("RI1", 0));
        prefs.SetBool("PxICCConvertToLab", record.GetBool("ConvertToLab", false));
    }
    MvwxControlAccessor(this, ID_TOOL_START).Enable(false);
    SendToolMessage(MvDkICCTrans, record.ToString());
    // The flag is set back to true after each run, so clearing it keeps the dialog open for one
    // run alone.
    if (CloseAfterRun)
        Cancel();
    CloseAfterRun = true;
}

void MvwxICCDlg::OnCharHook(wxKeyEvent& event)
{
    auto* origin = dynamic_cast<wxWindow*>(event.GetEventObject());
    // The key may come from the text field or the list inside a box, so the search goes up through
    // the parents. Without an origin window the focus decides, and keys outside the profile boxes
    // pass on untouched.
    const int id = ProfileBoxOf(origin ? origin : FindFocus());
    auto* box = id ? dynamic_cast<MvwxComboBox*>(FindWindow(id)) : nullptr;
    if (!box) {
        event.Skip();
        return;
    }
    switch (event.GetKeyCode()) {
    case WXK_RETURN:
    case WXK_NUMPAD_ENTER:
        // The entry is taken over before the popup closes and the filter is reset. The event is
        // not skipped, so Return does not also press the default button.
        Guarded([&] { OnProfileChosen(id); });
        if (box->IsPopupShown())
            box->Dismiss();
        box->ResetFilter();
        Layout();
        return;
    // Escape undoes the innermost thing first: from the popup window it closes the popup, from the
    // popup's control elsewhere it resets the filter. In other cases it goes on to the dialog's
    // own handling.
    case WXK_ESCAPE: {
        wxComboPopup* popup = box->GetPopupControl();
        if (Lies(origin, box->GetPopupWindow())) {
            box->Dismiss();
            return;
        }
        if (popup && Lies(origin, popup->GetControl())) {
            box->ResetFilter();
            return;
        }
        event.Skip();
        return;
    }
    default:
        event.Skip();
    }
}

void MvwxICCDlg::OnActivate(wxActivateEvent& event)
{
    // Skipped first, so that the default activation handling runs whatever follows.
    event.Skip();
    // Closing a message box activates the dialog again; without the flag the lists would be
    // requested in the middle of ShowServiceMessage.
    if (!event.GetActive() || ShowingMessage)
        return;
    Guarded([&] {
        // Asks for both lists afresh each time the dialog becomes active; 1 and 2 are the numbers
        // by which HandleList tells them apart.
        SendToolMessage(MvDkProfileListEntry, MvString(), MvDkICCTrans, 1);
        SendToolMessage(MvDkProfileListEntry, MvString(), MvDkICCTrans, 2);
    });
}

// Returns the code behind the selected position, for example 10 for position 4. It is -1 when the
// control is missing, nothing is selected or the position has no code.
int MvwxICCDlg::GetIntent(int id)
{
    auto* choice = dynamic_cast<wxChoice*>(FindWindow(id));
    if (!choice)
        return -1;
    const int selection = choice->GetSelection();
    return selection >= 0 && selection < IntentCodes.GetSize() ? IntentCodes[selection] : -1;
}

// Selects the entry that belongs to a code: 10 selects position 4. An unknown code keeps the
// present selection, and the first entry is taken when there is none.
void MvwxICCDlg::SelectIntent(int id, int code)
{
    auto* choice = dynamic_cast<wxChoice*>(FindWindow(id));
    if (!choice)
        return;
    for (int i = 0; i < IntentCodes.GetSize() && i < int(choice->GetCount()); ++i)
        if (IntentCodes[i] == code) {
            choice->SetSelection(i);
            break;
        }
    if (choice->GetSelection() < 0 && choice->GetCount() > 0)
        choice->SetSelection(0);
}

// Collects the dialog's state for the library and for the preferences. An inactive stage
// contributes its flag alone, without path or intent, so readers of the record need defaults for
// them.
MvDataBase MvwxICCDlg::BuildRecord()
{
    MvDataBase record;
    record.SetBool("ConvertFromLab", MvwxControlAccessor(this, ID_ICC_FROM_LAB).GetBool());
    record.SetInt("ConvertFromLabRI", GetIntent(ID_ICC_FROM_LAB_INTENT));
    const bool active0 = MvwxControlAccessor(this, ID_ICC_ACTIVE0).GetBool();
    record.SetBool("Active0", active0);
    if (active0) {
        record.SetString("Profile0", Profile0.GetPath());
        record.SetInt("RI0", GetIntent(ID_ICC_INTENT0));
    }
    const bool active1 = MvwxControlAccessor(this, ID_ICC_ACTIVE1).GetBool();
    record.SetBool("Active1", active1);
    if (active1) {
        record.SetString("Profile1", Profile1.GetPath());
        record.SetInt("RI1", GetIntent(ID_ICC_INTENT1));
    }
    record.SetBool("ConvertToLab", MvwxControlAccessor(this, ID_ICC_TO_LAB).GetBool());
    return record;
}

MvString MvwxICCDlg::GetRecordText()
{
    return BuildRecord().ToString();
}

// Sets the controls from the library's state record. Enabled states and checked states are
// separate keys for the Lab steps, and a missing flag counts as false.
void MvwxICCDlg::ApplyState(const MvString& text)
{
    MvDataBase state;
    state.Parse(text);
    const auto flag = [&](const char* key) { return state.GetBool(key, false); };
    for (const char* key : {"Profile0", "Profile1"}) {
        const MvString path = state.GetString(key, MvString());
        // An empty path keeps the earlier profile, so a stage that was switched off still knows
        // its file when it comes back. The character at index 7 is the digit after "Profile".
        if (!path.IsEmpty())
            (key[7] == '0' ? Profile0 : Profile1) = FileOf(path);
    }
    const bool active0 = flag("Active0");
    // The second stage depends on the first: Active1 without Active0 shows both as off.
    const bool active1 = active0 && flag("Active1");
    // Selects the box's entry named like the profile; nothing when none is.
    const auto showProfile = [&](int id, const MvFileSpec& profile) {
        auto* box = dynamic_cast<MvwxComboBox*>(FindWindow(id));
        if (!box)
            return;
        const int item = MvwxFindProfileItem(box, profile.GetFileName());
        if (item >= 0)
            MvwxControlAccessor(box).SetInt(item);
    };
    MvwxControlAccessor fromLab(this, ID_ICC_FROM_LAB);
    fromLab.Enable(flag("ConvertFromLabEnable"));
    fromLab.SetBool(flag("ConvertFromLab"));
    MvwxControlAccessor(this, ID_ICC_FROM_LAB_INTENT).Enable(flag("ConvertFromLabRIEnable"));
    SelectIntent(ID_ICC_FROM_LAB_INTENT, state.GetInt("ConvertFromLabRI", 0));
    MvwxControlAccessor(this, ID_ICC_ACTIVE0).SetBool(active0);
    MvwxControlAccessor(this, ID_ICC_PROFILE0).Enable(active0);
    showProfile(ID_ICC_PROFILE0, Profile0);
    MvwxControlAccessor(this, ID_ICC_INTENT0).Enable(flag("RI0Enable"));
    SelectIntent(ID_ICC_INTENT0, state.GetInt("RI0", 0));
    MvwxControlAccessor active1Box(this, ID_ICC_ACTIVE1);
    // Enabled by the first stage and not by its own state, otherwise it could not be switched on.
    active1Box.Enable(active0);
    active1Box.SetBool(active1);
    MvwxControlAccessor(this, ID_ICC_PROFILE1).Enable(active1);
    showProfile(ID_ICC_PROFILE1, Profile1);
    MvwxControlAccessor(this, ID_ICC_INTENT1).Enable(flag("RI1Enable"));
    SelectIntent(ID_ICC_INTENT1, state.GetInt("RI1", 0));
    MvwxControlAccessor toLab(this, ID_ICC_TO_LAB);
    toLab.Enable(flag("ConvertToLabEnable"));
    toLab.SetBool(flag("ConvertToLab"));
    MvwxControlAccessor(this, ID_ICC_SPACE_CHANGE)
        .SetValue(Localised("ColorSpaceChange") + " " + state.GetString("ColorSpaceChange", MvString()));
    MvwxControlAccessor(this, ID_TOOL_START).Enable(active0);
}

void MvwxICCDlg::HandleMessage(const MvAppMessage& message)
{
    switch (message.Id) {
    case MvShowInfo:
    case MvShowAlert:
    case MvShowError:
        // These three kinds end here even when they are not shown; the base does not see them.
        if (message.Target != 0 && message.GetParamInt() == MvDkICCTrans)
            ShowServiceMessage(message);
        return;
    case MvDkProfileListEntry:
    case MvDkProfileListSelect:
    case MvDkProfileListEnd:
        HandleList(message);
        return;
    case MvDkToolState:
        ApplyState(message.Text);
        return;
    default:
        MvwxToolDlg::HandleMessage(message);
    }
}

// Builds up a profile list over several messages: an empty entry clears it, further entries append
// one path each, and the end message fills the box. A select message moves the box to an entry
// already in the list.
void MvwxICCDlg::HandleList(const MvAppMessage& message)
{
    // Only 1 and 2 name a list; messages with another number are ignored.
    const int which = message.GetParam2Int();
    if (which != 1 && which != 2)
        return;
    const int id = which == 1 ? ID_ICC_PROFILE0 : ID_ICC_PROFILE1;
    MvArray<MvFileSpec>& list = ListOf(id);
    auto* box = dynamic_cast<MvwxComboBox*>(FindWindow(id));
    switch (message.Id) {
    case MvDkProfileListEntry:
        if (message.Text.IsEmpty()) {
            list.RemoveAll();
            if (box)
                box->Clear();
        } else {
            list.Append(FileOf(message.Text));
        }
        break;
    case MvDkProfileListSelect: {
        // Moves the box alone; the stored profile keeps its value. A path that is not in the list
        // changes nothing.
        const int index = MvProfileIndex(list, FileOf(message.Text));
        if (box && index >= 0)
            MvwxControlAccessor(box).SetInt(index);
        break;
    }
    default: // End
        if (!box)
            return;
        // OnProfileChosen uses the box's index directly on the list, so both must keep the same
        // order. Filling rebuilds the entries, hence the stored profile is looked up and selected
        // again.
        MvwxFillProfileBox(box, list, wxArrayString());
        MvwxControlAccessor(box).SetInt(MvProfileIndex(list, ProfileOf(id)));
        break;
    }
}

// Shows a message from the library in the info panel, and in a message box as well if the panel
// was still hidden. A further message while the panel is open just replaces its text.
void MvwxICCDlg::ShowServiceMessage(const MvAppMessage& message)
{
    // Set before the message box opens and cleared at the end, since OnActivate must not ask for
    // the lists meanwhile.
    ShowingMessage = true;
    const char* caption = message.Id == MvShowError ? "Error!" : message.Id == MvShowInfo ? "Info!" : "Warning!";
    const long style = wxOK
        | (message.Id == MvShowError       ? wxICON_ERROR
                : message.Id == MvShowInfo ? wxICON_INFORMATION
                                           : wxICON_EXCLAMATION);
    if (MvwxDorvikSplashDlg* splash = MvwxDorvikSplashDlg::GetExisting()) {
        MvwxCentreOnMonitor(splash, 0);
        splash->Close();
    }
    if (!InfoPanel->IsShown())
        MvwxMessageBox(this, message.Text, Localised(caption), style);
    InfoPanel->SetInfoText(message.Text);
    InfoPanel->Show();
    Refit();
    // Blocked until another profile is chosen or a new state arrives with the first stage active.
    MvwxControlAccessor(this, ID_TOOL_START).Enable(false);
    ShowingMessage = false;
}

// Fits the window to its contents after the info panel was shown or hidden. Hidden windows take no
// room in a sizer, so the dialog grows and shrinks with the panel.
void MvwxICCDlg::Refit()
{
    Layout();
    if (GetSizer())
        SetSize(GetSizer()->ComputeFittingWindowSize(this));
}

void MvwxICCDlg::OnRecentProfile(wxCommandEvent& event)
{
    const int menuId = event.GetId();
    if (!RecentMenu->IsFileId(menuId)) {
        event.Skip();
        return;
    }
    // The menu's Tag is used as the id of the profile box. When the selection succeeds, the rest
    // runs as if the entry had been picked in that box.
    Guarded([&] {
        if (MvwxSelectRecentProfile(
                this, *RecentMenu, menuId, [](int id) { return RecentListName(id) != nullptr; }))
            OnProfileChosen(RecentMenu->Tag);
    });
}

void MvwxICCDlg::OnProfileRightClick(wxMouseEvent& event)
{
    // The click may come from the text field, so the enclosing box is searched for. Outside a
    // profile box the id is 0 and the list name null.
    const int id = ProfileBoxOf(dynamic_cast<wxWindow*>(event.GetEventObject()));
    MvwxListButtonMenu(this, *RecentMenu, event, id, RecentListName(id));
}

void MvwxICCDlg::ShowHelp(const MvString& /*topic*/)
{
    MvwxToolDlg::ShowHelp(kHelpTopic);
}
