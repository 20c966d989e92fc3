/*
 * Keeps one parentless log frame behind a file-level pointer and fills it on request with an HTML
 * page and the history entry it belongs to. ShowLog makes or reuses the frame, stores the owner
 * and the index, then loads the page; the export button later hands that stored index back to the
 * owner. Closing and destruction both clear the pointer, so the next request builds a new frame.
 * An owner has to pass through ForgetOwner before it goes away, because the frame holds a plain
 * pointer to it.
 */
#include "Projects/MvDorvik/MainWindow/MvwxDorvikLogDlg.h"

#include <wx/button.h>
#include <wx/sizer.h>

#include "MvwxClasses/Foundation/MvMessageIds.h"
#include "MvwxClasses/Foundation/MvwxBase.h"
#include "Projects/MvDorvik/Common/MvDorvikMessageIds.h"
#include "Projects/MvDorvik/Common/MvDorvikText.h"

namespace {
// The single window. Cleared when it closes or is destroyed, so that a window waiting
// for its deferred deletion is never handed out again.
MvwxDorvikLogDlg* gInstance = nullptr;

constexpr int kBorder = 5;
constexpr int kMinWidth = 480;
constexpr int kMinHeight = 320;
// Further closing commands of the shell's windows besides Cancel (wxID_CANCEL).
} // namespace

wxBEGIN_EVENT_TABLE(MvwxDorvikLogDlg, wxFrame)
    EVT_BUTTON(wxID_ANY, MvwxDorvikLogDlg::OnButton)
    EVT_CLOSE(MvwxDorvikLogDlg::OnClose)
wxEND_EVENT_TABLE()

MvwxDorvikLogDlg* MvwxDorvikLogDlg::GetInstance()
{
    if (!gInstance)
        gInstance = new MvwxDorvikLogDlg(nullptr, wxID_ANY);
    return gInstance;
}

MvwxDorvikLogDlg* MvwxDorvikLogDlg::FindInstance() { return gInstance; }

void MvwxDorvikLogDlg::DestroyInstance()
{
    // The pointer is cleared before Destroy, which for a frame defers the deletion; a GetInstance
    // call in between therefore builds a new frame.
    MvwxDorvikLogDlg* window = gInstance;
    gInstance = nullptr;
    if (window)
        window->Destroy();
}

void MvwxDorvikLogDlg::ForgetOwner(MvwxDorvikLogOwner* owner)
{
    // Only a matching owner is dropped: a log that another owner has taken over stays exportable.
    if (gInstance && gInstance->mOwner == owner)
        gInstance->mOwner = nullptr;
}

MvwxDorvikLogDlg* MvwxDorvikLogDlg::ShowLog(MvwxDorvikLogOwner* owner, uint64_t param, const MvString& page)
{
    MvwxDorvikLogDlg* window = GetInstance();
    window->SetOwner(owner);
    // The upper half of param is cut off: 0x100000002 becomes index 2, and a param with all bits
    // set becomes -1.
    window->SetHistoryIndex(static_cast<int32_t>(static_cast<uint32_t>(param)));
    window->GetView()->SetPage(MvwxToWxString(page));
    window->Show();
    window->Raise();
    return window;
}

MvwxDorvikLogDlg::MvwxDorvikLogDlg(wxWindow* parent, wxWindowID id) :
    wxFrame(parent, id, MvDorvikText("LogDlgTitle", "Log"), wxDefaultPosition, wxDefaultSize,
        wxCAPTION | wxCLOSE_BOX | wxSYSTEM_MENU | wxRESIZE_BORDER, "frame")
{
    mView = new MvwxLogView(
        this, MvDkLogView, wxDefaultPosition, wxDefaultSize, wxHW_SCROLLBAR_AUTO, "htmlWindow");
    auto* main = new wxBoxSizer(wxVERTICAL);
    main->Add(mView, 1, wxEXPAND | wxALL, kBorder);
    mView->SetMinSize(wxSize(kMinWidth, kMinHeight));
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    auto* save = new wxButton(this, MvDkLogExport, MvDorvikText("SaveLog"), wxDefaultPosition, wxDefaultSize,
        0, wxDefaultValidator, "button");
    buttons->Add(save, 0, wxALL, wxSizerFlags::GetDefaultBorder());
    main->Add(buttons, 0, wxALIGN_RIGHT | wxALL, kBorder);
    main->SetSizeHints(this);
    SetSizer(main);
}

void MvwxDorvikLogDlg::SetExportAvailable(bool available)
{
    if (wxWindow* save = FindWindow(MvDkLogExport)) {
        save->Enable(available);
        save->SetToolTip(available ? wxString() : MvDorvikHistoryLogUnavailableText());
    }
}

MvwxDorvikLogDlg::~MvwxDorvikLogDlg()
{
    // The comparison matters after a close: by the time the old frame is deleted, the pointer may
    // already name its successor.
    if (gInstance == this)
        gInstance = nullptr;
}

void MvwxDorvikLogDlg::OnButton(wxCommandEvent& event)
{
    switch (event.GetId()) {
    case MvDkLogExport:
        // Without an owner (its main window gone) there is no one to write the log.
        if (mOwner)
            mOwner->ExportHistoryLog(this, MvDorvikString("HistoryLogFilename", "Quillon_History_Log.pdf"),
                mHistoryIndex);
        break;
    case MvCloseId:
    case MvExitId:
    case wxID_CANCEL:
        Close(false);
        break;
    default:
        break;
    }
}

void MvwxDorvikLogDlg::OnClose(wxCloseEvent& event)
{
    if (gInstance == this)
        gInstance = nullptr;
    // Skip passes the event on to the default close handling, which destroys the frame.
    event.Skip();
}
