/*
 * Puts a label preview above two buttons and prints or sets up its pages through one printer
 * object. The preview is also the content that printer draws, so what the setters hand to it
 * appears on screen and on paper. The constructor asks the application for the stored printer name
 * first; the answer comes in through HandleMessage, which fills mPrinterName. After a print,
 * OnButton sends the printer's current name back under the same key.
 */
#include "Projects/MvDorvik/Printing/MvwxPrintLabelPanel.h"

#include <wx/button.h>
#include <wx/sizer.h>

#include "MvTools/MvDebug.h"
#include "MvwxClasses/Foundation/MvMessageIds.h"
#include "MvwxClasses/Foundation/MvwxBase.h"
#include "Projects/MvDorvik/Common/MvDorvikMessageIds.h"
#include "Projects/MvDorvik/Printing/MvwxLabelPreviewPanel.h"
#include "Projects/MvDorvik/Printing/MvwxPrinter.h"

namespace {
constexpr const char* kPrinterNameKey = "PrinterName";

bool IsWordBreak(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}
} // namespace

// clang-format off
wxBEGIN_EVENT_TABLE(MvwxPrintLabelPanel, MvwxBasePanel)
    EVT_BUTTON(wxID_ANY, MvwxPrintLabelPanel::OnButton)
wxEND_EVENT_TABLE()
// clang-format on

MvwxPrintLabelPanel::MvwxPrintLabelPanel(wxWindow* parent, uint64_t commId) :
    MvwxBasePanel(parent, commId)
{
    mPreview = new MvwxLabelPreviewPanel(this, MvDkLabelPreview);
    mPreview->SetBackgroundColour(*wxWHITE);

    auto* outer = new wxBoxSizer(wxVERTICAL);
    mInnerSizer = new wxBoxSizer(wxVERTICAL);
    // This spacer and the one below the preview share the spare height equally, so the preview,
    // added with proportion 0, stays centred at its own size.
    mInnerSizer->Add(10, 10, 1, wxALIGN_CENTER_HORIZONTAL);
    mInnerSizer->Add(mPreview, 0, wxALIGN_CENTER_HORIZONTAL | wxALIGN_CENTER_VERTICAL | wxALL, 5);
    mInnerSizer->Add(10, 10, 1, wxALIGN_CENTER_HORIZONTAL);
    outer->Add(mInnerSizer, 1, wxEXPAND | wxALL, 5);
    auto* buttons = new wxGridSizer(2, 0, 0);
    auto* print = new wxButton(this, MvDkLabelPrint, "Print Label...", wxDefaultPosition, wxSize(100, -1), 0,
        wxDefaultValidator, "button");
    auto* setup = new wxButton(this, MvDkLabelPageSetup, "Page Setup...", wxDefaultPosition, wxDefaultSize, 0,
        wxDefaultValidator, "button");
    buttons->Add(print, 0, wxEXPAND | wxALIGN_CENTER_VERTICAL | wxALL, 5);
    buttons->Add(setup, 0, wxEXPAND | wxALIGN_CENTER_VERTICAL | wxALL, 5);
    outer->Add(buttons, 0, wxALIGN_CENTER_HORIZONTAL | wxALIGN_CENTER_VERTICAL);
    SetSizer(outer);
    outer->SetSizeHints(this);

    // The library answers at once, so the printer name is known before the printer is made.
    SendToApp(MvAppMessage(MvGUISettings, 0, 1, kPrinterNameKey, 0));
    SendToApp(MvAppMessage(MvGUISettings, 0, 1, "PaperId", 0));

    mPrinter = new MvwxPrinter(mPreview, "Print label", nullptr);
    // This sets only the printer object's own member. The SelectLabelLayout call after it applies
    // the name to the process-wide settings together with layout 0, so the name has to be set
    // first.
    mPrinter->SetPrinterName(MvwxToWxString(mPrinterName));
    mPrinter->SelectLabelLayout(0);

    // Each label is its own key.
    MvwxControlAccessor(print).SetText("Print Label...", "Print Label...");
    MvwxControlAccessor(setup).SetText("Page Setup...", "Page Setup...");
    mInnerSizer->Layout();
    Layout();
    if (parent)
        CentreOnParent();
}

MvwxPrintLabelPanel::~MvwxPrintLabelPanel()
{
    // A top-level window: destroyed at once, not at idle time, since the preview it prints
    // goes with this panel.
    delete mPrinter;
}

void MvwxPrintLabelPanel::SetResults(const MvString& resultText)
{
    mPreview->SetResults(resultText);
}

void MvwxPrintLabelPanel::SetJobInfo(const MvDataBase& settings)
{
    mPreview->SetJobInfo(settings);
}

void MvwxPrintLabelPanel::SetProofType(int type)
{
    mPreview->SetProofType(type);
}

void MvwxPrintLabelPanel::SetOkImage(const MvString& path)
{
    mPreview->SetOkImage(path);
}

void MvwxPrintLabelPanel::SetNotOkImage(const MvString& path)
{
    mPreview->SetNotOkImage(path);
}

void MvwxPrintLabelPanel::HandleMessage(const MvAppMessage& message)
{
    if (message.Id == MvGUISettings) {
        // "PrinterName", one separator character, the name; any other key is not ours.
        const MvString& text = message.Text;
        const char* data = text.c_str();
        const int length = text.GetLength();
        int start = 0;
        while (start < length && IsWordBreak(data[start]))
            ++start;
        int end = start;
        while (end < length && !IsWordBreak(data[end]))
            ++end;
        // For "PrinterName Office Printer" the key ends at index 11 and the value starts at 12,
        // giving "Office Printer": later spaces belong to the name. A text that stops right after
        // the key gives an empty name.
        if (MvString(data + start, end - start) == kPrinterNameKey)
            mPrinterName = end + 1 <= length ? MvString(data + end + 1, length - end - 1) : MvString();
        return;
    }
    // These answers are just written to the debug output. The text is split at its first tab;
    // without a tab the whole text is the name and the value is empty.
    if (message.Id == 3) {
        const int tab = message.Text.Find('\t');
        const MvString name = tab >= 0 ? message.Text.Mid(0, tab) : message.Text;
        const MvString value = tab >= 0 ? message.Text.Mid(tab + 1) : MvString();
        DebugWriteString(0, "Supporting:\n" + MvString::Format("%s with value %s\n", name.c_str(), value.c_str()));
    }
}

void MvwxPrintLabelPanel::OnButton(wxCommandEvent& event)
{
    switch (event.GetId()) {
    case MvDkLabelPrint:
        mPrinter->Print(true);
        // Print leaves the user's choice in the process-wide data. Reading it back updates the
        // printer object, without which GetPrinterName below would still return the name from
        // before the dialog.
        mPrinter->ReadPrintSettings();
        // Stored after a cancelled or failed print too: the name offered before.
        SendToApp(MvAppMessage(
            MvGUISettings, 0, 0, MvString(kPrinterNameKey) + " = " + MvwxToMvString(mPrinter->GetPrinterName()), 0));
        break;
    case MvDkLabelPageSetup:
        // No read-back is needed here, since PageSetup reads the settings itself once the user
        // confirms.
        mPrinter->PageSetup();
        break;
    default:
        break;
    }
}
