/*
 * Turns channel names and colour values into what a channel row shows, and passes row clicks up to
 * the row's parent. Names resolve through one shared name-to-colour table, while colour texts are
 * parsed to vectors; both end in a row's SetColorValue, which keeps the vector and paints the
 * button with its RGB form. The channel set reaches its rows by index and treats a missing row as
 * a no-op or a default. A click goes the other way, re-sent to the parent under the row's id.
 */
#include "Projects/MvDorvik/Charts/MvwxCustomChartPanel.h"

#include <cstdint>

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "MvColor/Science/MvColorTrafo.h"
#include "MvColor/Science/MvColorVectorTools.h"
#include "MvColor/Science/MvColors.h"
#include "MvCore/MvError.h"
#include "MvTools/MvDebug.h"
#include "Mvio/MvFileSpec.h"
#include "MvwxClasses/Foundation/MvwxBase.h"
#include "MvwxClasses/Foundation/MvwxControls.h"
#include "MvwxClasses/Layouts/MvwxDorvikTools_wdr.h"
#include "Projects/MvDorvik/Common/MvwxFittedLabel.h"

namespace {

constexpr const char* kPipettePicture = "Pipette.png";
constexpr const char* kPencilPicture = "pencil.png";
// The trailing blank separates each value from the next one and from the type name at the end.
constexpr const char* kColorTextFormat = "%.2f ";
constexpr int kBorder = 5;

struct NamedColour {
    const char* name;
    unsigned char red, green, blue;
};
// The display colours of the channel names: the process inks at full strength, their
// secondaries and light forms; "Gray" is the middle of the 8-bit range.
constexpr NamedColour kNamedColours[] = {
    {"Cyan", 0, 255, 255},
    {"Magenta", 255, 0, 255},
    {"Yellow", 255, 255, 0},
    {"Black", 0, 0, 0},
    {"Red", 255, 0, 0},
    {"Green", 0, 255, 0},
    {"Blue", 0, 0, 255},
    {"Orange", 255, 128, 0},
    {"Magenta Red", 255, 0, 64},
    {"Violet", 128, 0, 255},
    {"Cyan Blue", 0, 128, 255},
    {"Turquoise", 0, 255, 192},
    {"Yellow Green", 192, 255, 0},
    {"Gray", 127, 127, 127},
    {"White", 255, 255, 255},
    {"Light Cyan", 128, 255, 255},
    {"Light Magenta", 255, 127, 255},
    {"Light Yellow", 255, 255, 127},
    {"Light Black", 192, 192, 192},
    {"LightLight Black", 224, 224, 224},
};

// Each entry must be spelled exactly as in kNamedColours, since the colour is looked up by this
// text; a name without a match gets an unset colour.
constexpr const char* kDefaultChannelNames[] = {"Cyan", "Magenta", "Yellow", "Black", "Orange", "Green",
    "Violet", "Red", "Blue", "Magenta Red", "Cyan Blue", "Turquoise", "Yellow Green", "Light Cyan",
    "Light Magenta", "Light Yellow", "Light Black", "LightLight Black"};

// A channel of an RGB vector as the button takes it: truncated, the low 8 bits.
unsigned char ByteOf(double value)
{
    // Going through a 64-bit integer keeps the conversion defined for values outside a byte. 254.9
    // gives 254, but 256 wraps to 0 and -1 to 255, so callers clip first.
    return static_cast<unsigned char>(static_cast<int64_t>(value) & 0xFF);
}

} // namespace

void FillNamedColours(MvwxColourTable& table)
{
    for (const NamedColour& colour : kNamedColours)
        table[colour.name] = wxColour(colour.red, colour.green, colour.blue, wxALPHA_OPAQUE);
}

wxColour LookupNamedColour(MvwxColourTable& table, const MvString& name)
{
    // The subscript inserts missing keys, so a lookup can grow the table, which is why the
    // parameter is not const.
    return table[name];
}

MvwxColourTable& MvwxColorTable()
{
    static MvwxColourTable table = [] {
        MvwxColourTable filled;
        FillNamedColours(filled);
        return filled;
    }();
    return table;
}

const MvArray<MvString>& CreateDefaultChannelNames()
{
    static const MvArray<MvString> names = [] {
        MvArray<MvString> list;
        for (const char* name : kDefaultChannelNames)
            list.Append(name);
        return list;
    }();
    return names;
}

wxColour GetDefaultChannelColour(const MvArray<MvString>& names, int index)
{
    if (index < 0 || index >= names.GetSize())
        return *wxWHITE;
    return LookupNamedColour(MvwxColorTable(), names[index]);
}

MvVector MvwxParseChannelColour(const MvString& text)
{
    const int hint = text.Find("RGB") >= 0 ? int(MvColorType::RGB) : int(MvColorType::Lab);
    return MvColors::ColorFromString(hint, text, true);
}

MvString MvwxFormatChannelColour(const MvVector& color)
{
    return MvColors::FormatValues(color, kColorTextFormat, kMvFormatTypeName);
}

// ---- Row --------------------------------------------------------------------------------

// clang-format off
wxBEGIN_EVENT_TABLE(MvwxCustomChartPanel, wxWindow)
    EVT_BUTTON(wxID_ANY, MvwxCustomChartPanel::OnButton)
wxEND_EVENT_TABLE()
// clang-format on

MvwxCustomChartPanel::MvwxCustomChartPanel(wxWindow* parent, wxWindowID id) :
    wxWindow(parent, id, wxDefaultPosition, wxDefaultSize, 0, "panel")
{
    const wxSize side(kButtonSide, kButtonSide);
    const wxString pipette = MvwxToWxString(MvFileSpec(kPipettePicture, MvFolder::Program).GetPath());
    mColorButton = new MvwxColorButton(this, ID_CC_ROW_COLOR, side, pipette, *wxBLACK);
    mColorButton->SetColour(mButtonColour);
    // Without automatic resizing the label keeps the width the sizer gives it, so setting a
    // shortened text does not change the width it was cut for.
    mNameLabel = new wxStaticText(
        this, ID_CC_ROW_NAME, "", wxDefaultPosition, wxSize(kNameWidth, -1), wxST_NO_AUTORESIZE, "staticText");
    mRenameButton = new MvwxBitmapButton(
        this, ID_CC_ROW_RENAME, side, MvwxToolPicture(kPencilPicture), wxBitmap(), wxBitmap(), wxBitmap());
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(mColorButton, 0, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    row->Add(mNameLabel, 1, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    row->Add(mRenameButton, 0, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    SetSizer(row);
    row->Fit(this);
}

void MvwxCustomChartPanel::SetColorValue(const MvVector& color)
{
    // Stored before any early return, so GetColorValue gives back the caller's vector even when
    // the button cannot show it.
    mColorValue = color;
    if (!mColorButton)
        return;
    if (color.GetDim() == 0)
        return;
    MvVector rgb;
    try {
        rgb = ColorConvert(MvColorType::RGB, color);
        // The components 0 to 2 are read below, so a shorter result leaves the button unchanged.
        if (rgb.GetDim() < 3)
            return;
        // Must come before ByteOf, which wraps out-of-range values instead of limiting them.
        MvColors::ClipToColorRange(rgb, 0.0);
    } catch (const MvError& error) {
        // A colour without a conversion keeps the button as it is.
        DebugPrintf(0, "MvwxCustomChartPanel: %s\n", error.GetText().c_str());
        return;
    }
    mButtonColour = wxColour(ByteOf(rgb[0]), ByteOf(rgb[1]), ByteOf(rgb[2]), wxALPHA_OPAQUE);
    mColorButton->SetColour(mButtonColour);
}

void MvwxCustomChartPanel::SetName(const MvString& name)
{
    mName = name;
    MvwxSetFittedLabel(mNameLabel, MvwxToWxString(name));
}

bool MvwxCustomChartPanel::Enable(bool enable)
{
    // The base class Enable is not called, so the row window keeps its own state.
    bool result = mColorButton ? mColorButton->Enable(enable) : false;
    // Show reports whether visibility changed, so enabling a row whose button is already shown
    // returns false.
    if (mRenameButton)
        result = mRenameButton->Show(enable);
    if (wxSizer* sizer = GetSizer()) {
        // The sizer skips hidden items, so the row gets narrower when the rename button goes. The
        // new minimum is also set on the window for the parent's layout to use, and SetSize then
        // fits the label again.
        const wxSize fitting = sizer->GetMinSize();
        SetMinSize(fitting);
        SetSize(fitting);
    }
    return result;
}

void MvwxCustomChartPanel::DoSetSize(int x, int y, int width, int height, int sizeFlags)
{
    wxWindow::DoSetSize(x, y, width, height, sizeFlags);
    // The layout has to follow the base call and precede the fitting, because the label is cut to
    // the width it receives here. The text is cut from the full name each time, so a widened row
    // regains what was lost.
    Layout();
    if (mNameLabel)
        MvwxSetFittedLabel(mNameLabel, MvwxToWxString(mName));
}

void MvwxCustomChartPanel::OnButton(wxCommandEvent& event)
{
    wxWindow* parent = GetParent();
    if (!parent)
        return;
    // The original click is not skipped, so it stops here and the parent sees just this copy. For
    // the row at index 2 the copy has the id ID_CC_FIRST_CHANNEL + 2.
    auto* forwarded = new wxCommandEvent(event.GetEventType(), GetId());
    forwarded->SetInt(event.GetId());
    forwarded->SetEventObject(this);
    // The queue takes ownership of the event, hence the heap allocation. The parent handles it
    // after this handler has returned.
    wxQueueEvent(parent->GetEventHandler(), forwarded);
}

// ---- Channel set ----------------------------------------------------------------------

CustomChartChannels::CustomChartChannels(wxWindow* parent)
{
    // Rows are created in ascending id order, so a row's index equals its id minus
    // ID_CC_FIRST_CHANNEL. The parent window destroys them, so the set must not.
    for (int i = 0; i < kCcChannelRows; ++i)
        mRows.Append(new MvwxCustomChartPanel(parent, ID_CC_FIRST_CHANNEL + i));
}

bool CustomChartChannels::ContainsId(int id) const
{
    return IndexOfId(id) >= 0;
}

bool CustomChartChannels::EnableChannel(int index, bool enable)
{
    MvwxCustomChartPanel* row = GetRow(index);
    return row ? row->Enable(enable) : true;
}

bool CustomChartChannels::EnableAll(bool enable)
{
    bool result = false;
    for (int i = 0; i < GetCount(); ++i)
        result = EnableChannel(i, enable);
    return result;
}

void CustomChartChannels::ShowChannel(int index, bool show)
{
    if (MvwxCustomChartPanel* row = GetRow(index))
        row->Show(show);
}

MvwxCustomChartPanel* CustomChartChannels::GetRow(int index) const
{
    // The single bounds check behind the methods that take an index; negative values also yield
    // null.
    return index >= 0 && index < GetCount() ? mRows[index] : nullptr;
}

int CustomChartChannels::IndexOfId(int id) const
{
    for (int i = 0; i < GetCount(); ++i)
        if (mRows[i]->GetId() == id)
            return i;
    return -1;
}

MvString CustomChartChannels::GetName(int index) const
{
    const MvwxCustomChartPanel* row = GetRow(index);
    return row ? row->GetChannelName() : MvString();
}

void CustomChartChannels::SetName(int index, const MvString& name)
{
    if (MvwxCustomChartPanel* row = GetRow(index))
        row->SetName(name);
}

void CustomChartChannels::SetColour(int index, const wxColour& colour)
{
    if (MvwxCustomChartPanel* row = GetRow(index))
        row->SetColorValue(MvVector(3, MvColorType::RGB, colour.Red(), colour.Green(), colour.Blue()));
}

void CustomChartChannels::SetColorText(int index, const MvString& text)
{
    MvwxCustomChartPanel* row = GetRow(index);
    if (!row)
        return;
    // The text is parsed before the row is touched, so an error leaves the old colour in place.
    // For a missing row the text is not parsed at all, and a malformed one raises nothing.
    row->SetColorValue(MvwxParseChannelColour(text));
}
