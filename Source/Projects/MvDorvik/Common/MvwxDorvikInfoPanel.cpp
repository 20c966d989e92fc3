/*
 * Shows an icon beside a text and resizes the panel to fit whenever the text changes. Both setters
 * put the label into the text control, let a foundation helper adapt it to the space, and finish
 * with Refit. A panel made by the default constructor has no controls or sizer, so the methods
 * check for them before use.
 */
#include "Projects/MvDorvik/Common/MvwxDorvikInfoPanel.h"

#include <wx/filefn.h>
#include <wx/log.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

#include "MvCore/MvLog.h"
#include "MvwxClasses/Foundation/MvwxBase.h"

wxIMPLEMENT_DYNAMIC_CLASS(MvwxDorvikInfoPanel, wxPanel);

namespace {
wxBitmap LoadIcon()
{
    wxLogNull quiet;
    const wxString file = "blue_info16x16.gif";
    wxBitmap icon;
    // Without the file the icon control is still created, with an invalid bitmap, so the layout
    // and the show and hide calls work unchanged.
    if (wxFileExists(file))
        icon.LoadFile(file, wxBITMAP_TYPE_GIF);
    return icon;
}
}  // namespace

MvwxDorvikInfoPanel::MvwxDorvikInfoPanel(wxWindow* parent, wxWindowID id)
    : wxPanel(parent, id, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER, "panel")
{
    mText = new wxStaticText(this, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize, 0, "staticText");
    mTextSizer = new wxBoxSizer(wxHORIZONTAL);
    auto* outer = new wxBoxSizer(wxHORIZONTAL);
    mIcon = new wxStaticBitmap(this, wxID_ANY, LoadIcon(), wxDefaultPosition, wxDefaultSize, 0, "staticBitmap");
    outer->Add(mIcon, 0, wxALL, wxSizerFlags::GetDefaultBorder());
    mTextSizer->Add(mText, 1, wxEXPAND | wxALL, wxSizerFlags::GetDefaultBorder());
    outer->Add(mTextSizer, 1, wxEXPAND, 0);
    SetSizer(outer);
    outer->SetSizeHints(this);
    SetName("DorvikInfoPanel");
}

MvwxDorvikInfoPanel::~MvwxDorvikInfoPanel() = default;

void MvwxDorvikInfoPanel::SetInfoText(const MvString& text)
{
    // Set before the refit, because a hidden control takes no room in the sizer's fitting size.
    if (mIcon)
        mIcon->Show(!text.IsEmpty());
    if (!mText)
        return;
    const wxString label = MvwxToWxString(text);
    mText->SetLabel(label);
    // The new label sized the text to its one-line width; wrapping measures the text's
    // width, so give it the width that the text sizer offers first.
    const int available = mTextSizer->GetSize().x - 2 * wxSizerFlags::GetDefaultBorder();
    // With a text sizer 300 wide and a border of 5, the text gets 290. A sizer no wider than its
    // two borders offers nothing, and the text keeps its own width.
    if (available > 0)
        mText->SetSize(available, -1);
    MvwxSetWrappedLabel(this, mText->GetId(), label, mTextSizer, false);
    Refit();
}

void MvwxDorvikInfoPanel::SetLabel(const wxString& label)
{
    if (!mText)
        return;
    mText->SetLabel(label);
    MvwxFitTextHeight(this, mText->GetId(), label, 1);
    Refit();
}

wxString MvwxDorvikInfoPanel::GetLabel() const { return mText ? mText->GetLabel() : wxString(); }

void MvwxDorvikInfoPanel::Refit()
{
    wxSizer* sizer = GetSizer();
    if (!sizer)
        return;
    // The fitting size is a client size; it can be used as the window size because the panel is
    // created without a border.
    const wxSize size = sizer->ComputeFittingClientSize(this);
    LogPrintf(kMvLogGeneral, "panel size: %dx%d\n", size.x, size.y);
    SetSize(size);
    SetMinSize(size);
}
