#pragma once

// The monitor measuring dialogs: the library steps the patch colour, the progress, the
// Start label and the interval with the dialog's own comm id; the dialog sends Start
// (4101) and every change of the interval or the Repeat box (4105).
#include <cstdint>

#include "MvwxClasses/Foundation/Mvwx.h"

class MvwxMeasurePane;
class wxCommandEvent;

class MvwxMoniMeasureBaseDlg : public MvwxDialog {
public:
    MvwxMoniMeasureBaseDlg(uint64_t commId, wxWindow* parent, const wxSize& size, long style);
    ~MvwxMoniMeasureBaseDlg() override = default;

    void HandleMessage(const MvAppMessage& message) override;
    void OnStart(wxCommandEvent& event);
    void OnIntervalChanged(wxCommandEvent& event);

    MvwxMeasurePane* measurePane = nullptr;

    // Set while a message lets the event loop run, shared by every monitor dialog.
    static bool yielding;
    // Decremented by each full-screen construction, incremented by its close.
    static int cursorShowCount;

protected:
    // The cursor visibility that cursorShowCount drives: the pane hides the pointer
    // itself, so this does nothing.
    static void ShowCursor(bool show);

private:
    void YieldOnce();
    wxDECLARE_EVENT_TABLE();
};

// Resizable and on top, the patch a round spot in a square pane with a grey rim.
class MvwxMoniMeasureDlg : public MvwxMoniMeasureBaseDlg {
public:
    MvwxMoniMeasureDlg(wxWindow* parent, uint64_t commId);
};

// Borderless, the patch filling the pane; the controller places it over one monitor.
class MvwxMoniMeasureFullDlg : public MvwxMoniMeasureBaseDlg {
public:
    MvwxMoniMeasureFullDlg(wxWindow* parent, uint64_t commId);
    void CloseNow(int argument = 0) override;
};
