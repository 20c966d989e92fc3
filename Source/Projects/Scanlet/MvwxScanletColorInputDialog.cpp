/*
 * Takes a typed colour value for one patch after another and passes it to the application. The
 * dialog doesn't advance by itself: Next sends the entry, and the current patch changes only when
 * a message brings a new one. Other messages fill in the patch name, the reference and the entry
 * field. Quitting, the exit button and the close box merely hide the window, so its contents
 * survive until it is destroyed.
 */
#include "MvwxScanletColorInputDialog.h"

#include <wx/bitmap.h>
#include <wx/button.h>
#include <wx/filename.h>
#include <wx/icon.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

#include "MvColor/Science/MvColors.h"
#include "MvMath/MvVector.h"
#include "MvScanletMessageIds.h"
#include "MvScanletText.h"
#include "MvwxClasses/Foundation/MvMessageIds.h"
#include "MvwxClasses/Foundation/MvwxBase.h"
#include "MvwxScanletDlg_wdr.h"

namespace {

// Patch name, reference type, reference values and entry text of message 3012.
constexpr int kPatchName = 0;
constexpr int kReferenceType = 2;
constexpr int kReferenceValues = 4;
constexpr int kEntryText = 5;
// Param2 of message 3013: the patch pane's current patch, the library's current patch,
// the typed value or the entry text.
constexpr int kShowPatch = 0;
constexpr int kCurrentPatch = 1;
constexpr int kTypedValue = 3;

// Every channel of the reference sample at 100.
constexpr double kSampleValue = 100.0;

// The icon "FrameIcon" from the program's folder, the current one after start-up; none
// when the file is missing or does not load.
wxIcon FrameIcon()
{
    static const char kFile[] = "FrameIcon.png";
    wxIcon icon;
    if (!wxFileName::FileExists(kFile))
        return icon;
    wxLogNull quiet;
    wxImage image;
    if (image.LoadFile(kFile, wxBITMAP_TYPE_PNG))
        icon.CopyFromBitmap(wxBitmap(image));
    return icon;
}

} // namespace

MvwxScanletColorInputDialog::MvwxScanletColorInputDialog(wxWindow* parent, uint64_t commId) :
    MvwxDialog(commId, parent, -1, MvScanletText("ScColorInputDlg::TitleCaption"), wxDefaultPosition,
        wxDefaultSize, wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX, "dialog")
{
    const wxIcon icon = FrameIcon();
    if (icon.IsOk())
        SetIcon(icon);

    // The layout comes first because the captions below are set by control id and need the
    // controls to exist.
    wxSizer* top = wxSCColorInputDialogFunc(this, true, true);
    struct Caption {
        int id;
        const char* key;
        const char* text;
    };
    const Caption captions[] = {
        {ID_SC_INPUT_PATCH_LABEL, "ScColorInputDlg::PatchNameLabel", "Patch:"},
        {ID_SC_INPUT_REFERENCE_LABEL, "ScColorInputDlg::PatchRefLabel", "Reference:"},
        {ID_SC_INPUT_LABEL, "ScColorInputDlg::PatchInputLabel", "Enter Lab:"},
        {ID_SC_INPUT_NEXT, "ScColorInputDlg::NextBtnLabel", "Next"},
    };
    for (const Caption& c : captions)
        MvwxControlAccessor(this, c.id).SetValue(MvScanletString(c.key, c.text));
    Bind(wxEVT_BUTTON, &MvwxScanletColorInputDialog::OnButton, this);
    // Sends a message while the constructor still runs, so it stands after the layout: an answer
    // may already fill the controls.
    UpdateState();
    top->SetSizeHints(this);

    RestoreGeometry();
    // Follows RestoreGeometry so that the size the contents need wins over a restored one.
    Fit();
    SelectInput();
}

MvwxScanletColorInputDialog::~MvwxScanletColorInputDialog()
{
    // Must name the same event and method as the Bind in the constructor, or nothing is removed.
    Unbind(wxEVT_BUTTON, &MvwxScanletColorInputDialog::OnButton, this);
    if (IsTracking())
        SaveGeometry();
}

// With the whole entry selected, the next key typed replaces it, so values can be entered one
// after another without clearing the field.
void MvwxScanletColorInputDialog::SelectInput()
{
    if (auto* field = dynamic_cast<wxTextCtrl*>(FindWindow(ID_SC_INPUT_TEXT)))
        field->SelectAll();
}

void MvwxScanletColorInputDialog::UpdateState()
{
    // The cast through int64_t extends the sign, so a negative patch number keeps its value when
    // it is read back as a signed integer.
    SendToApp(
        MvAppMessage(MvScPatchCommand, CommId, uint64_t(int64_t(mCurrentPatch)), MvString(), kShowPatch));
    // With a count of 24, Next is enabled up to patch 23 and disabled at 24.
    MvwxControlAccessor(this, ID_SC_INPUT_NEXT).Enable(mCurrentPatch < mPatchCount);
}

void MvwxScanletColorInputDialog::OnButton(wxCommandEvent& event)
{
    switch (event.GetId()) {
    case MvExitId:
        Hide();
        break;
    case ID_SC_INPUT_NEXT: {
        // Read before sending, because handling the message may bring back a new text for the same
        // field.
        const MvString typed = MvwxControlAccessor(this, ID_SC_INPUT_TEXT).GetValue();
        SendToApp(
            MvAppMessage(MvScPatchCommand, CommId, uint64_t(int64_t(mCurrentPatch)), typed, kTypedValue));
        SelectInput();
        // Comes last so that it uses a current patch which the application may have changed while
        // it handled the typed value.
        UpdateState();
        break;
    }
    default:
        event.Skip();
    }
}

// Neither destroys the window nor passes the event on, so the dialog can be shown again with its
// contents.
void MvwxScanletColorInputDialog::RequestClose(wxCloseEvent& /*event*/)
{
    Hide();
}

void MvwxScanletColorInputDialog::HandleMessage(const MvAppMessage& message)
{
    if (MvwxIsServiceRequest(message.Id))
        return; // the measuring controller on the same id shows these
    switch (message.Id) {
    case MvQuit:
        Hide();
        break;
    case MvScPatchInfo:
        switch (message.GetParamInt()) {
        case kPatchName:
            MvwxControlAccessor(this, ID_SC_INPUT_PATCH).SetValue(message.Text);
            break;
        case kReferenceType: {
            const int type = MvColors::ParseColorType(message.Text);
            // The same type again needs no new width, so the reference field and the dialog stay
            // as they are.
            if (type == mReferenceType)
                break;
            mReferenceType = type;
            MvVector sample(MvColors::GetDimension(type), type);
            // The sample reserves space: a type with three channels writes "100.0 " three times,
            // and the dialog is fitted to that width before real values arrive.
            sample.Fill(kSampleValue);
            MvwxControlAccessor reference(this, ID_SC_INPUT_REFERENCE);
            reference.SetValue(sample.ToString("%3.1f "));
            reference.Layout(0);
            Fit();
            break;
        }
        case kReferenceValues: {
            MvwxControlAccessor reference(this, ID_SC_INPUT_REFERENCE);
            reference.SetValue(message.Text);
            // Lays out the field without a Fit, so the window keeps its size from patch to patch.
            reference.Layout(0);
            break;
        }
        case kEntryText:
            MvwxControlAccessor(this, ID_SC_INPUT_TEXT).SetValue(message.Text);
            SelectInput();
            break;
        default:
            break;
        }
        break;
    case MvScPatchCommand:
        // Only these two selectors are handled; a kShowPatch message, which the dialog itself
        // sends, has no effect if it arrives here.
        if (message.GetParam2Int() == kCurrentPatch) {
            // Stored without an answer; the next UpdateState announces it and sets the Next
            // button.
            mCurrentPatch = message.GetParamInt();
        } else if (message.GetParam2Int() == kTypedValue) {
            MvwxControlAccessor(this, ID_SC_INPUT_TEXT).SetValue(message.Text);
            SelectInput();
        }
        break;
    default:
        MvwxDialog::HandleMessage(message);
    }
}
