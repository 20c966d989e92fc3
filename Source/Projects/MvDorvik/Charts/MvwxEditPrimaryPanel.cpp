/*
 * Builds one row of the primaries editor and keeps its pipette in step with the colour text.
 * Colours come in from a record or from code through SetFromRecord and SetColourText, or from
 * typing through OnColourText; each path converts the text to a display colour and ends in
 * ColourPipette. User commands take the other direction: the handlers bound in the constructor
 * pass them to Post, which queues a copy for the parent under the row's own window id. In
 * substrate form the keep box, star and rename button are not created and their pointers stay
 * null, which the methods using them must allow for.
 */
#include "Projects/MvDorvik/Charts/MvwxEditPrimaryPanel.h"

#include <cstdint>

#include <wx/checkbox.h>
#include <wx/filefn.h>
#include <wx/log.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "MvColor/Science/MvColorTrafo.h"
#include "MvColor/Science/MvColors.h"
#include "MvCore/MvError.h"
#include "MvData/MvDataBase.h"
#include "MvLanguage/MvLanguage.h"
#include "MvTools/MvDebug.h"
#include "Mvio/MvFileSpec.h"
#include "MvwxClasses/Foundation/MvwxBase.h"
#include "MvwxClasses/Foundation/MvwxControls.h"
#include "MvwxClasses/Layouts/MvwxDorvikTools_wdr.h"
#include "Projects/MvDorvik/Common/MvwxFittedLabel.h"

namespace {

constexpr const char* kPipettePicture = "Pipette.png";
constexpr const char* kPencilPicture = "pencil.png";

// Cuts the fraction off and keeps the low eight bits: 254.9 gives 254, but 256 would wrap to 0.
// Callers therefore clip the colour first.
unsigned char ByteOf(double value)
{
    return static_cast<unsigned char>(static_cast<int64_t>(value) & 0xFF);
}

// The picture of the program's folder in any type the toolkit reads; empty when missing.
wxBitmap AnyPicture(const char* name)
{
    const wxString path = MvwxToWxString(MvFileSpec(name, MvFolder::Program).GetPath());
    if (!wxFileExists(path))
        return wxBitmap();
    // Silences the toolkit's log messages until the function returns, so a picture that does not
    // load gives an empty bitmap and no message.
    wxLogNull quiet;
    wxImage image;
    return image.LoadFile(path, wxBITMAP_TYPE_ANY) ? wxBitmap(image) : wxBitmap();
}

// The display colour of a colour vector; false when it has no known type or no conversion.
bool DisplayColour(MvVector color, wxColour& out)
{
    // Returns false without touching out, as the other failures do, so callers can keep their
    // earlier colour. The vector is checked before conversion, and an MvError raised by the
    // conversion also ends as false.
    if (color.GetDim() == 0 || !MvColors::IsKnownColorType(color.GetColorType()))
        return false;
    try {
        MvVector rgb = ColorConvert(MvColorType::RGB, color);
        if (rgb.GetDim() < 3)
            return false;
        MvColors::ClipToColorRange(rgb, 0.0);
        out = wxColour(ByteOf(rgb[0]), ByteOf(rgb[1]), ByteOf(rgb[2]), wxALPHA_OPAQUE);
        return true;
    } catch (const MvError&) {
        return false;
    }
}

// The colour of a text read as Lab (a type name in it deciding first); false when it
// does not read.
bool LabTextColour(const MvString& text, wxColour& out)
{
    return DisplayColour(MvColors::ColorFromString(MvColorType::Lab, text, false), out);
}

} // namespace

MvwxEditPrimaryPanel::MvwxEditPrimaryPanel(wxWindow* parent, wxWindowID id, int form) :
    wxPanel(parent, id, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxBORDER_NONE, "panel"), mForm(form)
{
    const int border = wxSizerFlags::GetDefaultBorder();
    const int centred = wxALIGN_CENTER_VERTICAL | wxALL;
    mNameLabel = new wxStaticText(this, MvEditPrimaryId::Name, "", wxDefaultPosition, wxSize(kFieldWidth, -1),
        wxST_NO_AUTORESIZE, "staticText");
    mNameLabel->SetMinSize(wxSize(kFieldWidth, -1));
    mColourField = new wxTextCtrl(this, MvEditPrimaryId::Colour, "50 0 0", wxDefaultPosition,
        wxSize(kFieldWidth, -1), wxTE_PROCESS_ENTER, wxDefaultValidator, "text");
    mColourField->SetMinSize(wxSize(kFieldWidth, -1));
    mPipette = new MvwxColorButton(this, MvEditPrimaryId::Pipette, wxSize(kButtonSide, kButtonSide),
        MvwxToWxString(MvFileSpec(kPipettePicture, MvFolder::Program).GetPath()), *wxBLACK);
    ColourPipette(*wxBLACK);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(mPipette, 0, centred, border);
    row->Add(mNameLabel, 0, centred, border);
    row->Add(mColourField, 0, centred, border);
    // The substrate row keeps just the pipette, name and colour field.
    if (!IsSubstrate()) {
        const wxBitmap pencil = MvwxToolPicture(kPencilPicture);
        mKeep = new wxCheckBox(this, MvEditPrimaryId::Keep, "", wxDefaultPosition, wxDefaultSize, 0,
            wxDefaultValidator, "check");
        row->Insert(0, mKeep, 0, centred, border);
        mKeep->SetValue(true);
        wxBitmap hover;
        wxBitmap pressed;
        // Converting an invalid bitmap to an image is not allowed, so the two derived pictures
        // stay empty when the pencil is missing.
        if (pencil.IsOk()) {
            hover = wxBitmap(MvwxDarkenImage(pencil.ConvertToImage()));
            pressed = wxBitmap(MvwxLightenImage(pencil.ConvertToImage()));
        }
        mRename = new MvwxBitmapButton(
            this, MvEditPrimaryId::Rename, wxSize(kButtonSide, kButtonSide), pencil, wxBitmap(), pressed, hover);
        row->Add(mRename, 0, centred, border);
        mStar = new wxStaticBitmap(this, MvEditPrimaryId::Star, AnyPicture(kGrayStarPicture), wxDefaultPosition,
            wxDefaultSize, 0, "staticBitmap");
        mStar->SetToolTip(MvwxToWxString(
            MvLanguage::Get()->GetString("EditPrimaryPanelStarTip", "EditPrimaryPanelStarTip", true)));
        // At this point the row holds keep box, pipette, name, colour field and rename button at 0
        // to 4. Inserting at 4 puts the star between the colour field and the rename button, so a
        // change to the earlier additions must adjust this index.
        row->Insert(4, mStar, 0, centred, border);
    }
    SetSizer(row);
    row->Fit(this);

    // Bound last, so nothing set up above can reach the handlers.
    Bind(wxEVT_BUTTON, &MvwxEditPrimaryPanel::OnCommand, this, MvEditPrimaryId::Rename);
    Bind(wxEVT_BUTTON, &MvwxEditPrimaryPanel::OnCommand, this, MvEditPrimaryId::Pipette);
    Bind(wxEVT_CHECKBOX, &MvwxEditPrimaryPanel::OnCommand, this, MvEditPrimaryId::Keep);
    Bind(wxEVT_TEXT, &MvwxEditPrimaryPanel::OnColourText, this, MvEditPrimaryId::Colour);
    Bind(wxEVT_TEXT_ENTER, &MvwxEditPrimaryPanel::OnColourText, this, MvEditPrimaryId::Colour);
}

void MvwxEditPrimaryPanel::Refit()
{
    if (wxSizer* sizer = GetSizer()) {
        SetMinSize(sizer->GetMinSize());
        // Fits the row to its sizer and makes that size its lower limit; Layout then places the
        // controls within it.
        sizer->SetSizeHints(this);
        Layout();
    }
}

// Hides the toolkit's SetName for window names, so a call on this class with an MvString changes
// the primary's name and not the window's. mName keeps the full text even when the label is cut.
void MvwxEditPrimaryPanel::SetName(const MvString& name)
{
    if (!mName.IsEmpty() && name.IsEmpty())
        return;
    mName = name;
    MvwxSetFittedLabel(mNameLabel, MvwxToWxString(name));
    Refit();
}

void MvwxEditPrimaryPanel::ColourPipette(const wxColour& colour)
{
    // Stored before the button is touched, so GetPipetteColour answers with the new colour even
    // when SetColour raises an error.
    mPipetteColour = colour;
    if (!mPipette)
        return;
    try {
        mPipette->SetColour(colour);
    } catch (const MvError& error) {
        // Without its picture the pipette stays undrawn; the row keeps its colour.
        DebugPrintf(0, "MvwxEditPrimaryPanel: %s\n", error.GetText().c_str());
    }
}

void MvwxEditPrimaryPanel::SetColourText(const MvString& text)
{
    wxColour colour;
    if (text.Find("RGB") >= 0) {
        // ChangeValue is needed here: SetValue would send a text event, and OnColourText would
        // then recolour the pipette and post a command as if the user had typed.
        mColourField->ChangeValue(wxString());
        if (DisplayColour(MvColors::ColorFromString(MvColorType::RGB, text, false), colour))
            ColourPipette(colour);
        return;
    }
    mColourField->ChangeValue(MvwxToWxString(text));
    // A text that does not read leaves the pipette at its former colour, while OnColourText turns
    // it black.
    if (LabTextColour(text, colour))
        ColourPipette(colour);
}

MvString MvwxEditPrimaryPanel::GetColourText() const
{
    return mColourField ? MvwxToMvString(mColourField->GetValue()) : MvString();
}

void MvwxEditPrimaryPanel::SetFromRecord(const MvDataBase* record)
{
    if (!record)
        return;
    SetName(record->GetString("Name", MvString()));
    const MvString lab = record->GetString("CIEVal", MvString());
    SetColourText(lab);
    const MvString rgbText = record->GetString("RGBVal", MvString());
    wxColour colour;
    // "RGBVal" counts only when "CIEVal" is empty. The field then stays empty and the colour shows
    // on the pipette alone.
    if (lab.IsEmpty() && !rgbText.IsEmpty()
        && DisplayColour(MvColors::ColorFromString(MvColorType::RGB, rgbText, false), colour))
        ColourPipette(colour);
}

void MvwxEditPrimaryPanel::SetStar(int properties)
{
    if (!mStar)
        return;
    // Properties 1, 2, 3 and 5 give the coloured star, 0 and 4 the grey one.
    mStarred = (properties & 3) != 0;
    mStar->SetBitmap(AnyPicture(mStarred ? kStarPicture : kGrayStarPicture));
}

bool MvwxEditPrimaryPanel::IsKept() const
{
    // Without a keep box the row counts as kept, so the substrate cannot be switched off.
    return !mKeep || mKeep->GetValue();
}

void MvwxEditPrimaryPanel::Post(const wxCommandEvent& event, int integer)
{
    wxWindow* parent = GetParent();
    if (!parent)
        return;
    // The event queue takes ownership of the copy and delivers it later, after the current handler
    // has returned. The row's id replaces the control's: the rename button in row 15003 arrives as
    // a button event with id 15003 and integer 10233.
    auto* posted = new wxCommandEvent(event.GetEventType(), GetId());
    posted->SetInt(integer);
    posted->SetEventObject(this);
    wxQueueEvent(parent->GetEventHandler(), posted);
}

void MvwxEditPrimaryPanel::OnCommand(wxCommandEvent& event)
{
    const bool button = event.GetEventType() == wxEVT_BUTTON;
    // A button sends its control id as the integer, so the parent can tell rename from pipette;
    // the check box sends its state, 0 or 1.
    Post(event, button ? event.GetId() : event.GetInt());
}

void MvwxEditPrimaryPanel::OnColourText(wxCommandEvent& event)
{
    wxColour colour;
    ColourPipette(LabTextColour(GetColourText(), colour) ? colour : *wxBLACK);
    // The original event is not skipped, so the parent gets the posted copy and not the field's
    // own event as well.
    Post(event, MvEditPrimaryId::Colour);
}
