#pragma once

// The base of every tool dialog of the data editor: a modal dialog on the bus with the
// comm id of the window that opened it (the main window), so that the library's reports
// to that window reach the open dialog and every message it sends carries that id. Start
// (5100) sends the tool's record with the tool's message and closes; every way out ends
// in Cancel, which tells the library that the dialog has closed (5496).
#include <cstdint>
#include <functional>

#include "MvCore/MvString.h"
#include "MvwxClasses/Foundation/Mvwx.h"
#include "Projects/MvDorvik/Common/MvDorvikMessageIds.h"

class MvError;
class wxGauge;
class wxSlider;

class MvwxToolDlg : public MvwxModalDialog {
public:
    // Caption, system menu and close box; the same resizable; resizable without parent.
    static constexpr long kStyle = wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX;
    static constexpr long kResizableStyle = kStyle | wxRESIZE_BORDER;
    static constexpr long kParentlessStyle = kResizableStyle | wxDIALOG_NO_PARENT;

    // Window id any, default position and size, window name "dialog"; F1 issues MvHelpId.
    MvwxToolDlg(uint64_t commId, wxWindow* parent, const wxString& title, long style = kStyle);

    // Leaves the bus at once: until the next idle time deletes it, a destroyed dialog
    // would still take the library's messages, and a progress report's yield could
    // delete it while the bus hands it that very message.
    bool Destroy() override;

    // ---- Virtual operations, in slot order ----
    // Help button and F1: ShowHelp with an empty topic, which each dialog answers with
    // its own topic key.
    virtual void OnHelp(wxCommandEvent& event);
    // Localises the direct children of window (notebook pages are entered): text values,
    // 5100 as "Start", labels, items, info panels, group titles and tab texts.
    virtual void LocalizeWindow(wxWindow* window);
    virtual void Localize() { LocalizeWindow(this); }
    virtual void DisableControls() { EnableControls(false); }
    // Buttons, check boxes, radio buttons, text and spin controls, choices, radio boxes
    // and spin buttons that are direct children; nothing inside child panels.
    virtual void EnableControls(bool enable);

    // ---- Comm side ----
    // 1000 to 1002 are left to the main window; 5493 shows a warning box and clears
    // CloseAfterRun; 5495 moves the gauge; the rest goes to the modal dialog.
    void HandleMessage(const MvAppMessage& message) override;
    // The close step: 5496 to the library, then the dialog ends with its return code, or
    // MvCloseId when none is stored. The geometry is not saved.
    virtual void Cancel();
    void CloseNow(int argument = 0) override;
    // Closes at once, without asking the library.
    void RequestClose(wxCloseEvent& event) override;
    // "HelpPrefix" + the topic key's text + "HelpPostfix" (unless the address already
    // holds "#"), opened when it is an http, https or file address; failures are dropped.
    virtual void ShowHelp(const MvString& topic);

    // The gauge 5495 moves (a child window), null without one.
    wxGauge* Gauge = nullptr;
    // Cleared by each warning; a dialog that stays open after a warned run tests it.
    bool CloseAfterRun = true;

protected:
    // Sends {id, the dialog's comm id, param, text, param2} to the library.
    void SendToolMessage(int32_t id, const MvString& text = MvString(), uint64_t param = 0, uint64_t param2 = 0);
    // Start: the tool message, then the close step.
    void RunTool(int32_t id, const MvString& text, uint64_t param = 0);
    // Cancel button: 5496, then the close step (which sends it again).
    void CancelTool();
    // The button handler of the simple tools: Start (5100) disables itself, takes the
    // record from makeRecord (which disables what else the run locks) and runs the tool
    // id with it; any other button is CancelTool. Errors are shown as Guarded shows them.
    void StartOrCancel(const wxCommandEvent& event, int32_t id, const std::function<MvString()>& makeRecord,
        uint64_t param = 0);
    // The child window id when it is a gauge, else null.
    wxGauge* FindGauge(int id);
    // Wraps an info text to its width so the dialog's fit takes all its lines.
    void WrapInfoText(int id);
    // The slider's ticks at the largest power of ten that still gives more than one tick
    // over its span (10 for 0 to 100); returns the slider, null for another window.
    wxSlider* SetDecimalTicks(int id);
    // Runs an event handler's work; an error is shown in a box ("Error!", OK, error icon)
    // and goes no further.
    void Guarded(const std::function<void()>& work);
    void ShowError(const MvString& text);

private:
    wxDECLARE_EVENT_TABLE();
};
