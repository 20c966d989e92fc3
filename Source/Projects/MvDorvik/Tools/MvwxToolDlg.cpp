/*
 * Carries the common behaviour of the tool dialogs: translating their controls, locking them,
 * answering the library's messages, opening help and ending the dialog. A click on Start goes
 * through StartOrCancel to RunTool, which sends the record and waits for the send to return;
 * progress and warnings arrive in HandleMessage meanwhile. Every way of closing here passes
 * through Cancel, which reports the closing before the dialog ends. Work run through Guarded turns
 * its errors into a message box.
 */
#include "Projects/MvDorvik/Tools/MvwxToolDlg.h"

#include <algorithm>
#include <exception>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/gauge.h>
#include <wx/notebook.h>
#include <wx/radiobox.h>
#include <wx/radiobut.h>
#include <wx/slider.h>
#include <wx/spinbutt.h>
#include <wx/spinctrl.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "MvCore/MvError.h"
#include "MvLanguage/MvLanguage.h"
#include "MvSystem/MvSystem.h"
#include "MvTools/MvDebug.h"
#include "MvwxClasses/Foundation/MvMessageIds.h"
#include "MvwxClasses/Foundation/MvwxBase.h"
#include "MvwxClasses/Layouts/MvwxDorvikTools_wdr.h"
#include "Projects/MvDorvik/Common/MvDorvikText.h"
#include "Projects/MvDorvik/Common/MvwxDorvikInfoPanel.h"

namespace {

constexpr long kWarningBoxStyle = wxOK | wxICON_EXCLAMATION; // 0x104
constexpr long kErrorBoxStyle = wxOK | wxICON_ERROR; // 0x204

MvString Text(const MvString& key, bool record)
{
    return MvLanguage::Get()->GetString(key, key, record);
}

wxString Localised(const wxString& key, bool record)
{
    return MvwxToWxString(Text(MvwxToMvString(key), record));
}

// Items of a choice or radio box, each looked up by its own text.
template <class Items> void LocalizeItems(Items* items)
{
    // Items are replaced one by one, so their number and order, and with them the indexes, stay
    // the same.
    for (unsigned int i = 0; i < items->GetCount(); ++i)
        items->SetString(i, Localised(items->GetString(i), false));
}

// The casts also accept derived classes, so a bitmap button counts as a button. Static texts,
// gauges, sliders and panels are left out and keep their state.
bool IsInputControl(wxWindow* window)
{
    return dynamic_cast<wxButton*>(window) || dynamic_cast<wxCheckBox*>(window)
        || dynamic_cast<wxRadioButton*>(window) || dynamic_cast<wxTextCtrl*>(window)
        || dynamic_cast<wxSpinCtrl*>(window) || dynamic_cast<wxChoice*>(window)
        || dynamic_cast<wxRadioBox*>(window) || dynamic_cast<wxSpinButton*>(window);
}

} // namespace

// The help entries stand before any entry of a derived table's base chain, so the help
// button never reaches a dialog's button handler through this table either.
// clang-format off
wxBEGIN_EVENT_TABLE(MvwxToolDlg, MvwxModalDialog)
    EVT_MENU(MvHelpId, MvwxToolDlg::OnHelp)
    EVT_BUTTON(MvHelpId, MvwxToolDlg::OnHelp)
wxEND_EVENT_TABLE()
// clang-format on

MvwxToolDlg::MvwxToolDlg(uint64_t commId, wxWindow* parent, const wxString& title, long style) :
    MvwxModalDialog(commId, parent, wxID_ANY, title, wxDefaultPosition, wxDefaultSize, style, "dialog")
{
}

bool MvwxToolDlg::Destroy()
{
    UnregisterCommObject(this);
    return MvwxModalDialog::Destroy();
}

void MvwxToolDlg::OnHelp(wxCommandEvent& /*event*/)
{
    ShowHelp(MvString());
}

// The present text of each control is its lookup key, so this has to run while the controls still
// hold their keys. The order of the type tests matters, as the first match decides. Child panels
// other than notebook pages are not entered.
void MvwxToolDlg::LocalizeWindow(wxWindow* window)
{
    if (!window)
        return;
    const wxWindowList children = window->GetChildren(); // a copy: labels may relayout
    for (wxWindow* child : children) {
        if (auto* text = dynamic_cast<wxTextCtrl*>(child)) {
            const MvString value = MvwxToMvString(text->GetValue());
            // Text controls are looked up by their value, as they have no label.
            MvwxControlAccessor(text).ChangeValue(MvLanguage::Get()->GetString(value, value, false));
        } else if (child->GetId() == ID_TOOL_START) {
            // The id is tested before the general button case, so Start gets its fixed key
            // whatever label the layout gave it.
            child->SetLabel(Localised("Start", true));
        } else if (dynamic_cast<wxStaticText*>(child) || dynamic_cast<wxCheckBox*>(child)
            || dynamic_cast<wxRadioButton*>(child) || dynamic_cast<wxButton*>(child)) {
            child->SetLabel(Localised(child->GetLabel(), false));
        } else if (auto* radioBox = dynamic_cast<wxRadioBox*>(child)) {
            LocalizeItems(radioBox);
        } else if (auto* choice = dynamic_cast<wxChoice*>(child);
                   choice && !dynamic_cast<wxComboBox*>(child)) {
            LocalizeItems(choice); // a combo box's items are data, not captions
        } else if (auto* info = dynamic_cast<MvwxDorvikInfoPanel*>(child)) {
            // A key has no blanks, so the panel's wrapping leaves it whole.
            info->SetInfoText(Text(MvwxToMvString(info->GetLabel()), false));
        } else if (auto* box = dynamic_cast<wxStaticBox*>(child)) {
            box->SetLabel(Localised(box->GetLabel(), true));
        } else if (auto* book = dynamic_cast<wxNotebook*>(child)) {
            for (size_t i = 0; i < book->GetPageCount(); ++i) {
                book->SetPageText(i, Localised(book->GetPageText(i), true));
                // Pages are not direct children of the dialog, so each is walked by a call of its
                // own.
                LocalizeWindow(book->GetPage(i));
            }
        }
    }
    // Only the outermost call for the dialog itself gets here, after all pages are done.
    if (window == this)
        MvDorvikDisableDeadHelp(this);
}

void MvwxToolDlg::EnableControls(bool enable)
{
    const wxWindowList children = GetChildren();
    for (wxWindow* child : children)
        if (IsInputControl(child))
            MvwxControlAccessor(child).Enable(enable);
    // The loop switches a help button like any other button, so the step that closes localisation
    // has to be repeated.
    MvDorvikDisableDeadHelp(this);
}

void MvwxToolDlg::HandleMessage(const MvAppMessage& message)
{
    switch (message.Id) {
    case MvShowInfo:
    case MvShowAlert:
    case MvShowError:
        return; // the main window, on the same comm id, shows them
    case MvDkToolWarning:
        // The box is modal: the library's send does not return until the user has closed it.
        MvwxMessageBox(this, message.Text, Text("Warning!", true), kWarningBoxStyle);
        CloseAfterRun = false;
        return;
    case MvDkToolProgress:
        if (Gauge) {
            // The toolkit asserts on a value outside the range.
            Gauge->SetValue(std::clamp(message.GetParamInt(), 0, Gauge->GetRange()));
            // The tool runs inside the send, so the normal event loop stands still; without this
            // yield the gauge would not repaint until the run is over.
            MvwxSafeYield();
        }
        // Without a gauge the report is dropped here and does not reach the modal dialog.
        return;
    default:
        MvwxModalDialog::HandleMessage(message);
    }
}

void MvwxToolDlg::Cancel()
{
    // The library hears of the closing while the dialog still exists.
    SendToolMessage(MvDkToolClosed);
    // The modal dialog's ending, without its saving of the geometry.
    const bool tracking = mTracking;
    // Tracking is off only for the base class's ending, and the old value is put back afterwards.
    mTracking = false;
    // The class name is needed: a plain CloseNow would call the override below, which calls Cancel
    // again without end.
    MvwxModalDialog::CloseNow(0);
    mTracking = tracking;
}

void MvwxToolDlg::CloseNow(int /*argument*/)
{
    Cancel();
}

// The event is neither vetoed nor consulted, so the close box cannot be refused.
void MvwxToolDlg::RequestClose(wxCloseEvent& /*event*/)
{
    Cancel();
}

void MvwxToolDlg::ShowHelp(const MvString& topic)
{
    try {
        MvLanguage* strings = MvLanguage::Get();
        MvString address = strings->GetString("HelpPrefix", MvString(), true);
        address += strings->GetString(topic, MvString(), true);
        // A topic text such as "page#part" already names a place in a page and gets no postfix;
        // "page" does.
        if (address.Find("#") < 0)
            address += strings->GetString("HelpPostfix", MvString(), true);
        if (address.IsEmpty())
            return;
        // The address is put together from language texts and goes to the system's shell, so it
        // has to pass this test first; one that fails is only noted in the debug output.
        if (!MvDorvikIsOpenableAddress(address)) {
            DebugWrite(0, "MvwxToolDlg: a help address that is no web or file address is not opened\n");
            return;
        }
        MvSystem::ShellOpen(address);
    } catch (...) {
        // Help never disturbs the dialog.
    }
}

void MvwxToolDlg::SendToolMessage(int32_t id, const MvString& text, uint64_t param, uint64_t param2)
{
    // The message takes the parameter before the text, the reverse of this method's own order.
    SendToApp(MvAppMessage(id, CommId, param, text, param2));
}

void MvwxToolDlg::RunTool(int32_t id, const MvString& text, uint64_t param)
{
    // The library runs the tool inside this send and reports to the open dialog.
    SendToolMessage(id, text, param);
    // Reached only when the send returns normally; an exception from it leaves the dialog open.
    // CloseAfterRun is not consulted, so the dialog also closes after a run with warnings.
    Cancel();
}

void MvwxToolDlg::CancelTool()
{
    SendToolMessage(MvDkToolClosed);
    Cancel();
}

void MvwxToolDlg::StartOrCancel(
    const wxCommandEvent& event, int32_t id, const std::function<MvString()>& makeRecord, uint64_t param)
{
    // Capturing by reference is sound because Guarded calls the work before it returns and does
    // not keep it.
    Guarded([&] {
        if (event.GetId() != ID_TOOL_START) {
            CancelTool();
            return;
        }
        // Start is disabled before the record is built, so a further click during the run finds it
        // dead.
        MvwxControlAccessor(this, ID_TOOL_START).Enable(false);
        RunTool(id, makeRecord(), param);
    });
}

wxGauge* MvwxToolDlg::FindGauge(int id)
{
    return dynamic_cast<wxGauge*>(FindWindow(id));
}

// Call this once the text is final and the control has its width, since the line breaks are put in
// for that width. Wrapping changes the label, so the cached best size is discarded before the new
// height is read and made the minimum.
void MvwxToolDlg::WrapInfoText(int id)
{
    if (auto* text = dynamic_cast<wxStaticText*>(FindWindow(id))) {
        text->Wrap(text->GetSize().GetWidth());
        text->InvalidateBestSize();
        text->SetMinSize(wxSize(text->GetMinWidth(), text->GetBestSize().GetHeight()));
    }
}

wxSlider* MvwxToolDlg::SetDecimalTicks(int id)
{
    auto* slider = dynamic_cast<wxSlider*>(FindWindow(id));
    if (slider) {
        int frequency = 1;
        // Each round divides by ten and drops the remainder: a span of 250 goes to 25 and then 2,
        // which gives a tick every 100. A span of 10 or less keeps a tick at each step.
        for (int span = slider->GetMax() - slider->GetMin(); span > 10; span /= 10)
            frequency *= 10;
        slider->SetTickFreq(frequency);
    }
    return slider;
}

// Handles the program's own errors and the standard exceptions; an exception of another type
// passes through to the caller.
void MvwxToolDlg::Guarded(const std::function<void()>& work)
{
    try {
        work();
    } catch (const MvError& error) {
        ShowError(error.GetText());
    } catch (const std::exception& error) {
        ShowError(error.what());
    }
}

void MvwxToolDlg::ShowError(const MvString& text)
{
    MvwxMessageBox(this, text, Text("Error!", true), kErrorBoxStyle);
}
