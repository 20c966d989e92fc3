/*
 * Shows a picture with a version line in two windows, a single splash window and a modal About
 * window. Both create the same pane first and then let DorvikSplashDialogFunc find it by its id
 * and lay it out. The pane's comm id links a click to the window to be closed: About passes it at
 * construction, while the splash starts with 0 and gets it through SetCommId. The splash lives in
 * a static pointer that is filled on demand and cleared before the window is really deleted.
 */
#include "Projects/MvDorvik/Common/MvwxDorvikSplashDlg.h"

#include <wx/dcclient.h>
#include <wx/image.h>
#include <wx/sizer.h>

#include "MvCore/MvError.h"
#include "MvCore/MvLog.h"
#include "MvLanguage/MvLanguage.h"
#include "MvSystem/MvSystem.h"
#include "Mvio/MvFileSpec.h"
#include "MvwxClasses/Foundation/MvMessageIds.h"
#include "MvwxClasses/Foundation/MvwxBase.h"
#include "Projects/MvDorvik/Common/MvDorvikMessageIds.h"

namespace {

constexpr int kTextLeft = 10;
constexpr int kTextAboveBottom = 22; // the text's top edge, from the pane's bottom
constexpr int kTextScalePercent = 80;
constexpr unsigned char kSplashAlpha = 224;
// Reported as the age when there is no splash, so this value alone does not tell a missing splash
// from one that is ten seconds old.
constexpr uint32_t kNoSplashAge = 10000;

// The key is its own default, so a missing entry shows up as its key in the picture.
MvString Text(const char* key) { return MvLanguage::Get()->GetString(key, key, true); }

} // namespace

wxBEGIN_EVENT_TABLE(MvwxDorvikBitMapPane, wxWindow)
    EVT_PAINT(MvwxDorvikBitMapPane::OnPaint)
    EVT_ERASE_BACKGROUND(MvwxDorvikBitMapPane::OnEraseBackground)
    EVT_LEFT_DOWN(MvwxDorvikBitMapPane::OnLeftDown)
wxEND_EVENT_TABLE()

MvwxDorvikBitMapPane::MvwxDorvikBitMapPane(wxWindow* parent, wxWindowID id, const wxBitmap& bitmap, uint64_t commId) :
    wxWindow(parent, id, wxDefaultPosition, wxDefaultSize, 0, "panel"), mBitmap(bitmap), mCommId(commId)
{
    mText = Text("AppName") + " " + Text("AppVersion") + ", build " + kDorvikBuildNumber + ",  "
        + Text("AppCopyright");
    // The pane takes exactly the picture's size, which the layout then keeps as its minimum.
    // Without a picture it stays at the toolkit's default size.
    if (mBitmap.IsOk()) {
        const wxSize size(mBitmap.GetWidth(), mBitmap.GetHeight());
        SetSize(size);
        SetMinSize(size);
        Layout();
    }
}

void MvwxDorvikBitMapPane::Draw(wxDC& dc, const wxSize& size) const
{
    if (mBitmap.IsOk())
        dc.DrawBitmap(mBitmap, 0, 0, false);
    dc.SetTextForeground(MvwxColourFromStrings("SplashTextColor", "0 0 0"));
    dc.SetFont(MvwxMakeFont(GetFont(), kTextScalePercent, 0, wxFONTFAMILY_DEFAULT, 0, 0, -1, wxString()));
    // Placed from the bottom edge: in a picture 300 high the text's top edge is at 278.
    dc.DrawText(MvwxToWxString(mText), kTextLeft, size.y - kTextAboveBottom);
}

void MvwxDorvikBitMapPane::OnPaint(wxPaintEvent& /*event*/)
{
    wxPaintDC dc(this);
    PrepareDC(dc);
    Draw(dc, GetClientSize());
}

// Handling the event without skipping it suppresses the toolkit's own erase, which would flicker
// under the picture.
void MvwxDorvikBitMapPane::OnEraseBackground(wxEraseEvent& /*event*/) { }

void MvwxDorvikBitMapPane::OnLeftDown(wxMouseEvent& /*event*/)
{
    if (mCommId == 0)
        return;
    // The library answers 1101 to the window, whose own handling closes it.
    MvCommObject sender(0, true);
    sender.SendToApp(MvAppMessage(MvCloseWindow, mCommId, 0, MvString(), 0));
}

wxBitmap MvDorvikLoadSplashPicture()
{
    // Checked first: the image loader would report a missing file through the toolkit's log.
    if (!FileExists(MvFileSpec("Splash.jpg")))
        return wxBitmap();
    wxImage image;
    // Fails for an unreadable file and also when the toolkit's JPEG handler has not been
    // registered yet. Either way the pane accepts the invalid bitmap.
    if (!image.LoadFile("Splash.jpg", wxBITMAP_TYPE_JPEG))
        return wxBitmap();
    return wxBitmap(image);
}

wxSizer* DorvikSplashDialogFunc(wxWindow* parent, bool callFit, bool setSizer)
{
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    // The pane must already be a child of parent; if it is not found, the sizer stays empty.
    if (wxWindow* pane = parent->FindWindow(MvDkSplashPicture))
        sizer->Add(pane, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    // callFit matters only together with setSizer. Without setSizer the sizer belongs to no
    // window, and the caller has to take charge of it.
    if (setSizer) {
        parent->SetSizer(sizer);
        if (callFit)
            sizer->SetSizeHints(parent);
    }
    return sizer;
}

MvwxDorvikSplashDlg* MvwxDorvikSplashDlg::sInstance = nullptr;

MvwxDorvikSplashDlg::MvwxDorvikSplashDlg() :
    MvwxDialog(0, nullptr, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize, wxBORDER_NONE | wxSTAY_ON_TOP,
        "dialog")
{
    // Taken before the picture is loaded, so the loading time counts towards the splash's age.
    mCreated = MvSystem::Clock();
    mPane = new MvwxDorvikBitMapPane(this, MvDkSplashPicture, MvDorvikLoadSplashPicture(), 0);
    DorvikSplashDialogFunc(this, true, true);
    if (CanSetTransparent())
        SetTransparent(kSplashAlpha);
}

MvwxDorvikSplashDlg::~MvwxDorvikSplashDlg()
{
    // The deletion comes some time after DestroyInstance, and GetInstance may have made a new
    // splash by then. The comparison keeps the old window from clearing the pointer to the new
    // one.
    if (sInstance == this)
        sInstance = nullptr;
}

MvwxDorvikSplashDlg* MvwxDorvikSplashDlg::GetInstance()
{
    if (!sInstance) {
        try {
            // The pointer is assigned only once the constructor has finished, so after an error it
            // is still null and the next call tries again.
            sInstance = new MvwxDorvikSplashDlg();
        } catch (const MvError& error) {
            LogPrintf(0, "Splash window: %s\n", error.GetText().c_str());
            return nullptr;
        }
    }
    MvwxCentreOnMonitor(sInstance, 0);
    return sInstance;
}

uint32_t MvwxDorvikSplashDlg::GetAge()
{
    return sInstance ? GetElapsedClock(sInstance->mCreated, MvSystem::Clock()) : kNoSplashAge;
}

void MvwxDorvikSplashDlg::DestroyInstance()
{
    // Forgotten at once: the toolkit deletes the window only at its next idle time.
    MvwxDorvikSplashDlg* splash = sInstance;
    sInstance = nullptr;
    if (splash)
        splash->Destroy();
}

void MvwxDorvikSplashDlg::SetCommId(uint64_t commId)
{
    // The dialog and its pane each hold a copy of the id, and the pane's copy is the one a click
    // sends; setting only one would let them drift apart.
    CommId = commId;
    if (mPane)
        mPane->SetCommId(commId);
}

void MvwxDorvikSplashDlg::RequestClose(wxCloseEvent& event) { event.Skip(); }

MvwxDorvikAboutDlg::MvwxDorvikAboutDlg(wxWindow* parent, uint64_t commId, const wxPoint& position, const wxSize& size) :
    MvwxModalDialog(commId, parent, wxID_ANY, wxString(), position, size, wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX,
        "dialog")
{
    // The parent window owns and deletes the pane, so no pointer is kept.
    new MvwxDorvikBitMapPane(this, MvDkSplashPicture, MvDorvikLoadSplashPicture(), commId);
    DorvikSplashDialogFunc(this, true, true);
    // Fitting to the pane replaces the size passed to the constructor.
    Fit();
}
