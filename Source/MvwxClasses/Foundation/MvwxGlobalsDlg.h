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

// The device check boxes.
constexpr int ID_GLOBALS_SARTO_DEVICE = 10001;
constexpr int ID_GLOBALS_DDC_DEVICE = 10002;
constexpr int ID_GLOBALS_NEC_DEVICE = 10003;
constexpr int ID_GLOBALS_EIZO_DEVICE = 10004;
constexpr int ID_GLOBALS_QEL_DEVICE = 10005;
constexpr int ID_GLOBALS_APPLE_DEVICE = 10006;

// The flag check boxes.
constexpr int ID_GLOBALS_MONITOR_SIMULATION = 10008;
constexpr int ID_GLOBALS_DISABLE_QEL_CALIBRATION = 10009;
constexpr int ID_GLOBALS_SINGLE_MONITOR_CALIBRATION_WINDOW = 10010;
constexpr int ID_GLOBALS_LOAD_MODULES = 10013;
constexpr int ID_GLOBALS_OPEN_PDF_TOOL = 10014;
constexpr int ID_GLOBALS_DISABLE_DEBUG_REPORT = 10015;
constexpr int ID_GLOBALS_KEEP_TEMP_FILES = 10016;
constexpr int ID_GLOBALS_BACKGROUND_HOT_FOLDER_SCANNING = 10017;
constexpr int ID_GLOBALS_PX_TEST_VERSION = 10023;
constexpr int ID_GLOBALS_FAST_TEST = 10024;
constexpr int ID_GLOBALS_SKIP_REPORT_REGRESSION = 10025;
constexpr int ID_GLOBALS_SKIP_PDF_REGRESSION = 10026;
constexpr int ID_GLOBALS_SPOT_SAVE_INFO = 10036;

// The value fields.
constexpr int ID_GLOBALS_BREAK_CONDITION = 10012;
constexpr int ID_GLOBALS_ZCMD = 10018;
constexpr int ID_GLOBALS_MIX_INK_DEFAULT_REFLECTION = 10019;
constexpr int ID_GLOBALS_INV_COLOR_FLAGS = 10020;
constexpr int ID_GLOBALS_INV_COLOR_DEFAULT_RHO = 10021;
constexpr int ID_GLOBALS_INV_COLOR_DEFAULT_ERR_LIMIT = 10022;
constexpr int ID_GLOBALS_SPOT_COLOR_DIFFERENCE = 10027;
constexpr int ID_GLOBALS_SPOT_COLOR_DIFFERENCE_SINGLE_CHANNEL = 10028;
constexpr int ID_GLOBALS_SPOT_CLIP_LO = 10029;
constexpr int ID_GLOBALS_SPOT_CLIP_HI = 10030;
constexpr int ID_GLOBALS_SPOT_BLACK_CHANNEL_CLIP_LO = 10031;
constexpr int ID_GLOBALS_SPOT_SINGLE_CHANNEL_CLIP_LO = 10032;
constexpr int ID_GLOBALS_SPOT_SINGLE_CHANNEL_CLIP_HI = 10033;
constexpr int ID_GLOBALS_SPOT_DELTA_FACTOR = 10034;
constexpr int ID_GLOBALS_SPOT_DELTA_TOLERANCE = 10035;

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
