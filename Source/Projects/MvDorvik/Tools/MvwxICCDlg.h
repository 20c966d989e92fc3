#pragma once

// The ICC transformation tool: convert from Lab with an intent, a first and an optional
// second ICC profile with their intents, convert to Lab. The library decides which steps
// are possible: every check-box click and profile choice sends the complete record, and
// the state it answers (5541) sets the checks, enabled states, intents and profiles. Its
// service messages for this tool show in the dialog's info panel.
#include <memory>

#include "MvData/MvArray.h"
#include "Mvio/MvFileSpec.h"
#include "MvwxClasses/Layouts/MvwxDorvikTools_wdr.h"
#include "Projects/MvDorvik/Common/MvDorvikMessageIds.h"
#include "Projects/MvDorvik/Tools/MvwxToolDlg.h"

class MvDataBase;
class MvwxDorvikInfoPanel;
class MvwxRecentFilesMenu;
class wxActivateEvent;
class wxKeyEvent;
class wxMouseEvent;

class MvwxICCDlg : public MvwxToolDlg {
public:
    static constexpr const char* kTitleKey = "ICCTransDlgTitle";
    static constexpr const char* kHelpTopic = "ICCHelp";
    // A separator entry's folder holds this run.
    static constexpr const char* kSeparatorRun = "----------------";

    MvwxICCDlg(uint64_t commId, wxWindow* parent, const wxString& title);
    ~MvwxICCDlg() override;

    MvArray<MvFileSpec> ProfileList0; // the entries of box 10684 as listed
    MvArray<MvFileSpec> ProfileList1; // the entries of box 10687
    MvFileSpec Profile0;
    MvFileSpec Profile1;
    MvArray<int> IntentCodes; // the code of each entry of the intent choices
    bool ShowingMessage = false; // while a service message is shown
    MvwxDorvikInfoPanel* InfoPanel = nullptr; // child 10305
    // The recent-profiles menu of both boxes; its Tag is the box it was opened for.
    std::unique_ptr<MvwxRecentFilesMenu> RecentMenu;

    // ---- Virtual operations, in slot order ----
    // A drop target (5620 {Param 1}) on the box.
    virtual void SetUpProfileBox(int id);
    // The box's selection becomes its current profile, unless it is a separator, whose
    // choice is put back.
    virtual void OnProfileChosen(int id);
    virtual void OnButton(wxCommandEvent& event);
    // Enter applies a profile box's entry, Escape closes its list or resets its filter.
    virtual void OnCharHook(wxKeyEvent& event);
    // Both lists asked for on each activation, unless a service message is being shown.
    virtual void OnActivate(wxActivateEvent& event);
    // The code of the choice's selection; -1 without selection or choice.
    virtual int GetIntent(int id);
    // The first entry of that code; a code without entry leaves the selection, or
    // selects entry 0 when there was none.
    virtual void SelectIntent(int id, int code);
    virtual MvDataBase BuildRecord();
    virtual MvString GetRecordText();
    virtual void ApplyState(const MvString& text);

    void HandleMessage(const MvAppMessage& message) override;
    void ShowHelp(const MvString& topic) override;
    // Items of the recent-profiles menu; any other menu command goes on (F1 to help).
    void OnRecentProfile(wxCommandEvent& event);
    // A right click on a profile box opens the recent-profiles menu of its list.
    void OnProfileRightClick(wxMouseEvent& event);
    // Whether id names a profile box and, when so, its list name.
    static const char* RecentListName(int id);

private:
    MvArray<MvFileSpec>& ListOf(int id) { return id == ID_ICC_PROFILE0 ? ProfileList0 : ProfileList1; }
    MvFileSpec& ProfileOf(int id) { return id == ID_ICC_PROFILE0 ? Profile0 : Profile1; }
    void ShowServiceMessage(const MvAppMessage& message);
    void HandleList(const MvAppMessage& message);
    void Start();
    void Refit();

    wxDECLARE_EVENT_TABLE();
};
