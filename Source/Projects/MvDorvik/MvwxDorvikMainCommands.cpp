// Command dispatch of the main window: menus, tool buttons, help, the tool launcher, the
// data operations and the file dialogs.
#include <wx/menu.h>

#include "MvwxClasses/MvMessageIds.h"
#include "MvwxDorvikCompanions.h"
#include "MvwxDorvikMainDlg.h"

void MvwxDorvikMainDlg::OnMainHelpCommand(wxCommandEvent& /*event*/)
{
}

void MvwxDorvikMainDlg::OnMainMenuCommand(wxCommandEvent& event)
{
    DispatchCommand(event);
}

void MvwxDorvikMainDlg::OnToolPanelLink(wxHyperlinkEvent& /*event*/)
{
}

void MvwxDorvikMainDlg::OnToolButton(wxCommandEvent& /*event*/)
{
}

void MvwxDorvikMainDlg::OnMainActivate(wxActivateEvent& event)
{
    // Skipping lets the default activation handling of wxWidgets run as well.
    event.Skip();
}

void MvwxDorvikMainDlg::DispatchCommand(wxCommandEvent& event)
{
    // Closing is taken out here so that it runs CloseMainWindow; every other id goes to OnCommand.
    if (event.GetId() == MvCloseWindow) {
        CloseMainWindow();
        return;
    }
    OnCommand(event);
}

void MvwxDorvikMainDlg::OpenPreferences()
{
}

void MvwxDorvikMainDlg::LaunchTool(int /*id*/)
{
}

int MvwxDorvikMainDlg::RunPatchesFromImage(const MvString& /*imagePath*/)
{
    return -1;
}

wxDialog* MvwxDorvikMainDlg::CreatePatchesFromImageDlg(uint64_t, wxWindow*, const MvString&)
{
    return nullptr;
}

void MvwxDorvikMainDlg::OpenFiles()
{
}
void MvwxDorvikMainDlg::SaveAs()
{
}
void MvwxDorvikMainDlg::ExportLab()
{
}
void MvwxDorvikMainDlg::ExportXYZ()
{
}
void MvwxDorvikMainDlg::ExportDensity(int /*commandId*/)
{
}
void MvwxDorvikMainDlg::SaveJob()
{
}
void MvwxDorvikMainDlg::DeleteSelectedFiles()
{
}
void MvwxDorvikMainDlg::OpenReport()
{
}

MvString MvwxDorvikMainDlg::ApplyFilterExtension(const MvString& fileName, const MvString&, int)
{
    return fileName;
}

// Stores the layout and the geometry of the companion windows before any message goes out, so the
// state is kept by the time the application reacts.
void MvwxDorvikMainDlg::CloseMainWindow()
{
    SaveLayout();
    // The alive test must come before the cast, since dynamic_cast on a destroyed window is
    // undefined; a window that is not an MvwxDorvikViewLink is passed over.
    if (IsViewWindowAlive())
        if (auto* view = dynamic_cast<MvwxDorvikViewLink*>(mViewWindow))
            view->SaveViewGeometry();
    if (IsCompareWindowAlive())
        if (auto* compare = dynamic_cast<MvwxDorvikCmpLink*>(mCompareWindow))
            compare->SaveCmpGeometry();
    // The close message carries CommId to name this window, while MvQuit follows with 0 in its
    // place.
    SendToApp(MvAppMessage(MvCloseWindow, CommId, 0, MvString(), 0));
    SendToApp(MvAppMessage(MvQuit, 0, 0, MvString(), 0));
}

void MvwxDorvikMainDlg::ExportHistoryLog(
    wxWindow* /*parent*/, const MvString& /*defaultName*/, int /*historyIndex*/)
{
}
