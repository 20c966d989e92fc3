/*
 * Runs the main window as a shell around mController, which carries the same comm id. The event
 * table sends control, page and menu events to the controller; HandleMessage takes the requests
 * that need a window as parent and leaves the rest. Closing is a round trip: RequestClose and the
 * exit menu item send MvQuit, and MvCloseWindow coming back closes the window and asks the
 * application to exit. Dropped files go from MvwxFileDropTargetToGUI to OnFileDropped, and from
 * there by timer to OnDropTimer, which sends MvOpen.
 */
#include "MvwxScanletDlg.h"

#include <wx/bookctrl.h>
#include <wx/filename.h>
#include <wx/hyperlink.h>
#include <wx/icon.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>
#include <wx/tglbtn.h>
#include <wx/radiobox.h>
#include <wx/radiobut.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/button.h>

#include "MvCore/MvError.h"
#include "MvCore/MvLog.h"
#include "MvSystem/MvSystem.h"
#include "MvScanletMessageIds.h"
#include "MvScanletText.h"
#include "MvwxClasses/Foundation/MvMessageIds.h"
#include "MvwxClasses/Foundation/MvwxBase.h"
#include "MvwxScanletBannerPanes.h"
#include "MvwxScanletDlg_wdr.h"
#include "ScanletUI.h"

namespace {

constexpr const char* kFrameIcon = "FrameIcon.png";

// The program's icon from its folder (the current one after start-up); an empty icon
// when the file is missing.
wxIcon FrameIcon()
{
    wxIcon icon;
    if (!wxFileName::FileExists(kFrameIcon))
        return icon;
    // Silences wxWidgets' log messages until the function returns, so a damaged picture gives an
    // empty icon instead of an error box.
    wxLogNull quiet;
    wxImage image;
    if (image.LoadFile(kFrameIcon, wxBITMAP_TYPE_PNG))
        icon.CopyFromBitmap(wxBitmap(image));
    return icon;
}

} // namespace

// clang-format off
wxBEGIN_EVENT_TABLE(MvwxScanletDlg, MvwxFrame)
    EVT_HYPERLINK(wxID_ANY, MvwxScanletDlg::OnHyperlink)
    EVT_CHOICE(wxID_ANY, MvwxScanletDlg::OnCommandEvent)
    EVT_BUTTON(wxID_ANY, MvwxScanletDlg::OnCommandEvent)
    EVT_TOGGLEBUTTON(wxID_ANY, MvwxScanletDlg::OnCommandEvent)
    EVT_TEXT(wxID_ANY, MvwxScanletDlg::OnCommandEvent)
    EVT_RADIOBUTTON(wxID_ANY, MvwxScanletDlg::OnCommandEvent)
    EVT_RADIOBOX(wxID_ANY, MvwxScanletDlg::OnCommandEvent)
    EVT_CHECKBOX(wxID_ANY, MvwxScanletDlg::OnCommandEvent)
    EVT_NOTEBOOK_PAGE_CHANGED(ID_SC_MEASURE_BOOK, MvwxScanletDlg::OnPageChanged)
    EVT_NOTEBOOK_PAGE_CHANGING(ID_SC_DEVICE_BOOK, MvwxScanletDlg::OnDevicePageChanging)
    EVT_MENU(wxID_ANY, MvwxScanletDlg::OnMenuEvent)
    EVT_TIMER(MvScDropTimer, MvwxScanletDlg::OnDropTimer)
    EVT_SIZE(MvwxScanletDlg::OnSizeEvent)
wxEND_EVENT_TABLE()
// clang-format on

MvwxScanletDlg::MvwxScanletDlg(uint64_t commId) :
    MvwxFrame(commId, nullptr, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize, wxDEFAULT_FRAME_STYLE, "frame")
{
    SetTitle(MvScanletText("AppName", "Scanlet"));
    // The banners first: the layout finds them by id.
    new MvwxBannerTopPane(this);
    new MvwxBannerBottomPane(this);
    wxSizer* sizer = wxSCMainDialogFunc(this, false, false);

    // The layout function has run by now, so the controls exist when the controller attaches; its
    // id and window are set first.
    mController.CommId = CommId;
    mController.SetMainWindow(this);
    mController.AttachToWindow();

    if (wxWindow* pane = FindWindow(ID_SC_PATCHES)) {
        pane->SetDropTarget(nullptr);
        // The pane takes ownership of the target and deletes it.
        pane->SetDropTarget(new MvwxFileDropTargetToGUI(this, ID_SC_PATCHES));
    }
    // The id must match the EVT_TIMER entry, or OnDropTimer is not reached.
    mDropTimer.SetOwner(this, MvScDropTimer);
    SetBackgroundColour(MvwxColourFromStrings("MainBackColor", "242 242 242"));
    if (const wxIcon icon = FrameIcon(); icon.IsOk())
        SetIcon(icon);
    if (!GetMenuBar()) {
        wxMenuBar* bar = mController.CreateMenuBar();
        mController.SyncViewMenu(bar);
        SetMenuBar(bar);
    }
    // Mouse events do not propagate to parent windows, so a right click has to be bound on the
    // button itself.
    if (wxWindow* profile = FindWindow(ID_SC_PROFILE_BUTTON))
        profile->Bind(wxEVT_RIGHT_DOWN, &MvwxScanletObj::ShowProfileFileMenu, &mController);
    if (sizer) {
        SetSizer(sizer);
        sizer->SetSizeHints(this);
    }
    RestoreGeometry();
    SetMinSize(wxSize(1000, 750));
    SetSize(wxSize(1000, 750));
}

MvwxScanletDlg::~MvwxScanletDlg()
{
    // Members such as mController are destroyed before the frame's base class deletes the child
    // windows, so the binding from the button to the controller must be gone by the end of this
    // body.
    mDropTimer.Stop();
    // The bar belongs to the frame, which deletes it: the controller forgets it first.
    if (wxWindow* profile = FindWindow(ID_SC_PROFILE_BUTTON))
        profile->Unbind(wxEVT_RIGHT_DOWN, &MvwxScanletObj::ShowProfileFileMenu, &mController);
}

void MvwxScanletDlg::HandleMessage(const MvAppMessage& message)
{
    switch (message.Id) {
    case MvAskYesNo:
    case MvAskOKCancel:
    case MvAskNoYes:
    case MvAskYesNoCancel:
    case MvAskYesNoCancelNo:
    case MvAskYesNoCancelCancel:
    case MvAskOKCancelAlert:
        MvwxFrame::HandleMessage(message);
        Refresh(false);
        return;
    case MvCloseWindow:
        CloseNow();
        if (ScanletUI* app = ScanletUI::GetScanlet())
            app->RequestExit();
        return;
    // Caught here so that the default branch cannot pass them on to the frame as well.
    case MvShowInfo:
    case MvShowAlert:
    case MvShowError:
    case MvShowNotification:
        return; // boxes, status and tips: the controller's
    default:
        // Every other service request addressed to the window (file choosers, text
        // entry, radio boxes) opens on it and is answered to its requester.
        if (MvwxIsServiceRequest(message.Id) && message.Target != 0)
            MvwxFrame::HandleMessage(message);
        return; // the controller, a bus object of the same id, handles the rest
    }
}

void MvwxScanletDlg::OnMenuEvent(wxCommandEvent& event)
{
    if (event.GetId() == MvExitId) {
        SendToApp(MvAppMessage(MvQuit, CommId, 0, MvString(), 0));
        return;
    }
    mController.OnMenuCommand(event);
}

void MvwxScanletDlg::RequestClose(wxCloseEvent& event)
{
    mController.SendToApp(MvAppMessage(MvQuit, mController.CommId, 0, MvString(), 0));
    // An event that cannot be vetoed is left as it is; the quit message has been sent in both
    // cases.
    if (event.CanVeto())
        event.Veto();
}

void MvwxScanletDlg::OnSize(wxSizeEvent& event)
{
    mController.RefreshLabels();
    // Skipping lets the frame's own size handling lay out the sizer.
    event.Skip();
}

void MvwxScanletDlg::OnFileDropped(int tag, int /*x*/, int /*y*/, const MvString& path)
{
    mDropControlId = tag;
    mDroppedFile.SetPath(path);
    // Start on a running timer restarts it, so of two files dropped together the last path is the
    // one still stored when the timer fires.
    mDropTimer.Start(kDropDelayMs, wxTIMER_CONTINUOUS);
}

void MvwxScanletDlg::OnDropTimer(wxTimerEvent& /*event*/)
{
    // The timer is continuous and would fire again every 50 ms.
    mDropTimer.Stop();
    if (FileExists(mDroppedFile) && mDropControlId == ID_SC_PATCHES)
        SendToApp(MvAppMessage(MvOpen, CommId, 0, mDroppedFile.GetPath(), 0));
    mDropControlId = 0;
    mDroppedFile = MvFileSpec();
}

wxDragResult MvwxFileDropTargetToGUI::OnDragOver(wxCoord x, wxCoord y, wxDragResult suggested)
{
    return mWindow ? static_cast<wxDragResult>(mWindow->OnDragOver(x, y, suggested)) : suggested;
}

bool MvwxFileDropTargetToGUI::OnDropFiles(wxCoord x, wxCoord y, const wxArrayString& names)
{
    if (!mWindow)
        return true;
    for (const wxString& name : names) {
        const MvFileSpec file(MvwxToMvString(name));
        mWindow->OnFileDropped(mControlId, x, y, file.GetPath());
    }
    return true;
}
