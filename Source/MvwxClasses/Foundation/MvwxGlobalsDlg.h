#pragma once

// The developer window for the application library's global settings: the globals text
// in an editable field and, on five notebook pages, check boxes and value fields bound to
// single top-level keys of it. Every change in a control rewrites the text; the buttons
// send the text or a bare command back to the library.
#include <cstdint>

#include "MvCore/MvDefs.h"
#include "MvwxClasses/Foundation/Mvwx.h"

class wxBookCtrlEvent;
class wxSizer;
class wxTextCtrl;
class wxWindow;

constexpr int ID_GLOBALS_TEXT = 1;
constexpr int ID_GLOBALS_APPLY = 2;
constexpr int ID_GLOBALS_REFRESH = 3;
constexpr int ID_GLOBALS_RELOAD = 4;
constexpr int ID_GLOBALS_RESET = 5;
constexpr int ID_GLOBALS_SAVE = 6;
constexpr int ID_GLOBALS_LINE = 10007;   // the separator lines
constexpr int ID_GLOBALS_LABEL = 10011;  // labels and hints
constexpr int ID_GLOBALS_NOTEBOOK = 10000;

// A check box that stores the simulator class name under the key when checked, the
// device class name when not.
struct MvwxGlobalsDeviceRow {
    int32_t id;
    const char* caption;
    const char* key;
    const char* simulatorClass;
    const char* deviceClass;
};
// A check box that stores "1" or "0".
struct MvwxGlobalsFlagRow {
    int32_t id;
    const char* page;
    const char* caption;
    const char* key;
};
// A text field that stores its text, or removes the key when the text is blank.
struct MvwxGlobalsValueRow {
    int32_t id;
    const char* page;
    const char* label;
    const char* hint; // empty: none
    const char* key;
};

constexpr int kMvwxGlobalsDeviceRows = 6;
constexpr int kMvwxGlobalsFlagRows = 13;
constexpr int kMvwxGlobalsValueRows = 15;
extern MV_EXPORT const MvwxGlobalsDeviceRow kMvwxGlobalsDevices[kMvwxGlobalsDeviceRows];
extern MV_EXPORT const MvwxGlobalsFlagRow kMvwxGlobalsFlags[kMvwxGlobalsFlagRows];
extern MV_EXPORT const MvwxGlobalsValueRow kMvwxGlobalsValues[kMvwxGlobalsValueRows];

// The layouts: the whole dialog and one function per notebook page; the top sizer.
MV_EXPORT wxSizer* GlobalsDlgFunc(wxWindow* parent, bool callFit = true, bool setSizer = true);
MV_EXPORT wxSizer* GlobalsTextPageFunc(wxWindow* parent, bool callFit = true, bool setSizer = true);
MV_EXPORT wxSizer* GlobalsGeneralPageFunc(wxWindow* parent, bool callFit = true, bool setSizer = true);
MV_EXPORT wxSizer* GlobalsDevicesPageFunc(wxWindow* parent, bool callFit = true, bool setSizer = true);
MV_EXPORT wxSizer* GlobalsMathPageFunc(wxWindow* parent, bool callFit = true, bool setSizer = true);
MV_EXPORT wxSizer* GlobalsTestToolPageFunc(wxWindow* parent, bool callFit = true, bool setSizer = true);
MV_EXPORT wxSizer* GlobalsSpotColorsPageFunc(wxWindow* parent, bool callFit = true, bool setSizer = true);

class MV_EXPORT MvwxGlobalsDlg : public MvwxDialog {
public:
    MvwxGlobalsDlg(wxWindow* parent, uint64_t commId);

    // 4651 puts its text into the globals text field and refreshes the controls.
    void HandleMessage(const MvAppMessage& message) override;
    // Every button, check-box and text event; ignored while a broadcast runs.
    void OnCommand(wxCommandEvent& event) override;
    virtual void OnPageChanged(wxBookCtrlEvent& event);
    // Every table control from the globals text; MvErr::FormatErr when the text does not parse.
    void Refresh();
    // The globals text from one control; MvErr::FormatErr when the text does not parse.
    void OnControlChanged(int id);

    wxTextCtrl* GetGlobalsText() const { return mText; }

private:
    void OnControlEvent(wxCommandEvent& event) { OnCommand(event); }
    void OnPageChangedEvent(wxBookCtrlEvent& event) { OnPageChanged(event); }

    bool mGuard = false; // set while the dialog writes into its own controls
    wxTextCtrl* mText = nullptr;

    wxDECLARE_EVENT_TABLE();
};
