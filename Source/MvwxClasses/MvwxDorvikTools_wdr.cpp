/*
 * Builds the contents of the program's tool dialogs and panels out of wxWidgets controls and
 * sizers. A layout function creates its labels, fields and buttons as children of the given
 * parent, nests them in sizers, and passes the outermost sizer with callFit and setSizer to
 * MvwxInstallLayout, whose result it returns. Some windows are not created here but looked up by
 * id through MvwxPlaceToolChild, so the caller has to create them under the parent before it calls
 * the layout function. No events are bound here: the ids, several of them computed from a base id,
 * are what ties a control to the code that uses it.
 */
#include "MvwxClasses/MvwxDorvikTools_wdr.h"

#include <algorithm>
#include <string>
#include <type_traits>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/filefn.h>
#include <wx/gauge.h>
#include <wx/grid.h>
#include <wx/listctrl.h>
#include <wx/image.h>
#include <wx/listctrl.h>
#include <wx/log.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/radiobox.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/spinctrl.h>
#include <wx/srchctrl.h>
#include <wx/statbox.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/wrapsizer.h>

#include "Mvio/MvFileSpec.h"
#include "MvwxClasses/MvwxBase.h"
#include "MvwxClasses/MvwxColorPane.h"
#include "MvwxClasses/MvwxColorPatchesExPane.h"
#include "MvwxClasses/MvwxControls.h"
#include "MvwxClasses/MvwxTVIGraphPane.h"

namespace {
// Border in pixels around almost all items. Nested sizers add theirs up: a control with this
// border inside a sizer that has it too stands 10 pixels in.
constexpr int kBorder = 5;
constexpr int kGaugeWidth = 100;
constexpr int kSeparatorWidth = 20;

// A picture of the program's folder, whatever the current folder is; empty when it is
// missing or does not load, so the button shows nothing.
wxBitmap ProgramPicture(const char* name)
{
    // The name is resolved against the program folder rather than the working directory, so a
    // picture is found no matter where the program was started from.
    const wxString path = MvwxToWxString(MvFileSpec(name, MvFolder::Program).GetPath());
    // A missing picture is an expected case and ends here, before wxImage tries to open the file.
    if (!wxFileExists(path))
        return wxBitmap();
    // Holds back wxWidgets' log messages until the function returns. Without it a damaged file, or
    // a PNG handler that was not registered, would bring up a message while a dialog is being
    // built.
    wxLogNull quiet;
    wxImage image;
    // The type is fixed to PNG, so a picture in another format fails to load even if wxWidgets
    // could read it. The PNG image handler has to be registered before the first layout is built,
    // otherwise LoadFile returns false and the button stays without a picture.
    if (!image.LoadFile(path, wxBITMAP_TYPE_PNG))
        return wxBitmap();
    return wxBitmap(image);
}

// Creates an unticked box; a caller that wants it ticked calls SetValue itself. An empty key gives
// a bare box, used where a caption stands in a neighbouring cell.
wxCheckBox* CheckBox(wxWindow* parent, int id, const char* key)
{
    return new wxCheckBox(parent, id, key, wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator, "check");
}

// Pass wxRB_GROUP for the first button of a set. Buttons created after it under the same parent
// without that style join its group, until another button with the style opens a new one, so the
// order of creation decides which buttons exclude each other.
wxRadioButton* RadioButton(wxWindow* parent, int id, const char* key, long style = 0)
{
    return new wxRadioButton(
        parent, id, key, wxDefaultPosition, wxDefaultSize, style, wxDefaultValidator, "radioButton");
}

} // namespace

// ---- Shared pieces ------------------------------------------------------------------

wxStaticText* MvwxToolInfoText(wxWindow* parent, int id, const char* key)
{
    // The fixed width with wxST_NO_AUTORESIZE keeps a long text from dictating the dialog's width:
    // a later SetLabel changes the text but not the size of the control.
    return new wxStaticText(
        parent, id, key, wxDefaultPosition, wxSize(kToolInfoWidth, -1), wxST_NO_AUTORESIZE, "staticText");
}

// Adds a horizontal rule to a vertical sizer. The width of 20 is just a minimum, since wxEXPAND
// stretches the line over the sizer's full width. The separators of a dialog share one id, so
// FindWindow with ID_TOOL_SEPARATOR gives the first of them and cannot tell them apart.
void MvwxAddToolSeparator(wxSizer* sizer, wxWindow* parent)
{
    auto* line = new wxStaticLine(parent, ID_TOOL_SEPARATOR, wxDefaultPosition, wxSize(kSeparatorWidth, -1),
        wxLI_HORIZONTAL, "staticLine");
    sizer->Add(line, 0, wxEXPAND | wxALL, kBorder);
}

// Creates the progress bar that is usually handed to MvwxToolButtonRow as its leading window.
// Progress must be scaled to 0 to kToolGaugeRange; the 100 pixels are a minimum that the row can
// stretch.
wxGauge* MvwxToolGauge(wxWindow* parent, int id)
{
    return new wxGauge(parent, id, kToolGaugeRange, wxDefaultPosition, wxSize(kGaugeWidth, -1),
        wxGA_HORIZONTAL | wxGA_SMOOTH, wxDefaultValidator, "gauge");
}

// Builds the bottom row: a leading window or empty room, then Start and Cancel, then help. The
// buttons are children of parent, and the returned sizer belongs to nobody until the caller adds
// it to another one. Callers may still put items in front with Prepend.
wxSizer* MvwxToolButtonRow(wxWindow* parent, wxWindow* leading)
{
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    // Either the leading window or a stretching spacer takes the free width with proportion 1.
    // That is what keeps the buttons at the right edge in both cases; without the spacer a row
    // with no gauge would collapse to the left.
    if (leading)
        row->Add(leading, 1, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    else
        row->AddStretchSpacer(1);
    // wxStdDialogButtonSizer puts its buttons in the order the platform expects, which is why
    // Start and Cancel are not simply added to the row one after the other.
    auto* buttons = new wxStdDialogButtonSizer();
    // No label is passed, so the text comes from wxWidgets if the id is a stock one, or has to be
    // set later. The same holds for Cancel.
    auto* start = new wxButton(parent, ID_TOOL_START);
    auto* cancel = new wxButton(parent, ID_TOOL_CANCEL);
    // Makes Enter press Start. Text fields created with wxTE_PROCESS_ENTER are the exception: they
    // get the key as an event of their own.
    start->SetDefault();
    buttons->AddButton(start);
    buttons->AddButton(cancel);
    // AddButton only notes which button has which role, judged by its id. Realize is the step that
    // really inserts them, so it has to come after the last AddButton; without it the sizer would
    // stay empty.
    buttons->Realize();
    row->Add(buttons, 0, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    // Help is kept out of the standard button sizer and so stays at the far right, whichever order
    // the platform chooses for Start and Cancel. Only the first of the four bitmaps is supplied.
    auto* help = new MvwxBitmapButton(parent, ID_TOOL_HELP, wxSize(kToolHelpSide, kToolHelpSide),
        ProgramPicture(kToolHelpPicture), wxBitmap(), wxBitmap(), wxBitmap());
    row->Add(help, 0, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    return row;
}

// Adds a window that already exists under parent to the sizer, with the usual sizer arguments. The
// function name serves the failure message alone. Returns false and adds nothing if the id is not
// found; the callers here ignore the result, so the rest of the layout is still built.
bool MvwxPlaceToolChild(
    wxSizer* sizer, wxWindow* parent, int id, const char* function, int proportion, int flags, int border)
{
    // The search goes down through nested children as well and stops at the first match, so the id
    // must be unique below parent.
    wxWindow* child = parent->FindWindow(id);
    if (!child) {
        // Reports the programming error in builds with assertions enabled; in others the line does
        // nothing and the window is simply left out of the layout. In a grid sizer the cells that
        // follow then move up by one.
        wxFAIL_MSG(wxString::Format("%s: the layout's window %d is missing", function, id));
        return false;
    }
    sizer->Add(child, proportion, flags, border);
    return true;
}

// ---- Automatic processing -------------------------------------------------------------

wxSizer* AutoDlgFunc(wxWindow* parent, bool callFit, bool setSizer)
{
    // Sizers start without an owner. Once added to another sizer they are deleted with it, so only
    // the outermost one needs to be handed on at the end.
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(MvwxToolInfoText(parent, ID_AUTO_INFO, "AutoInfo"), 0, wxALL, kBorder);
    // Created empty and filled while the tool runs. wxEXPAND below gives it the whole width, and
    // wxST_NO_AUTORESIZE stops each new text from changing its size, so the layout stays still as
    // messages change.
    auto* status = new wxStaticText(
        parent, ID_AUTO_STATUS, "", wxDefaultPosition, wxDefaultSize, wxST_NO_AUTORESIZE, "staticText");
    top->Add(status, 0, wxEXPAND | wxALL, kBorder);
    MvwxAddToolSeparator(top, parent);
    // The gauge is created in the argument list and becomes the row's leading window, filling the
    // space left of the buttons.
    top->Add(MvwxToolButtonRow(parent, MvwxToolGauge(parent, ID_AUTO_GAUGE)), 0, wxEXPAND);
    return MvwxInstallLayout(parent, top, callFit, setSizer);
}

// ---- Averaging ----------------------------------------------------------------------

wxSizer* AverageDlgFunc(wxWindow* parent, bool callFit, bool setSizer)
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(MvwxToolInfoText(parent, ID_AVERAGE_INFO, "AveragingInfo"), 0, wxALL, kBorder);
    MvwxAddToolSeparator(top, parent);
    // The panel with this id must have been created under parent beforehand; this function gives
    // it a place and no content.
    MvwxPlaceToolChild(top, parent, ID_AVERAGE_METHODS, "AverageDlgFunc", 0, wxEXPAND | wxALL, kBorder);
    wxCheckBox* redundancies = CheckBox(parent, ID_AVERAGE_REDUNDANCIES, "AveragingRedundanciesCap");
    // Ticked by default, as this box is the one setting the function itself creates besides the
    // buttons.
    redundancies->SetValue(true);
    top->Add(redundancies, 0, wxALL, kBorder);
    MvwxAddToolSeparator(top, parent);
    // With nullptr the row has no gauge and a spacer pushes the buttons to the right.
    top->Add(MvwxToolButtonRow(parent, nullptr), 0, wxEXPAND);
    return MvwxInstallLayout(parent, top, callFit, setSizer);
}

wxSizer* AverageMethodPanelFunc(wxWindow* parent, bool callFit, bool setSizer)
{
    // Lays out a panel with an untitled group box: an explanation on top and four mutually
    // exclusive choices under it.
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* box = new wxStaticBox(parent, wxID_ANY, "", wxDefaultPosition, wxDefaultSize, 0, "groupBox");
    // The controls of this group are created with parent as their parent, not with the box. They
    // are siblings of the box, and the sizer alone places them inside its frame.
    auto* group = new wxStaticBoxSizer(box, wxVERTICAL);
    group->Add(new wxStaticText(parent, ID_AVERAGE_METHOD_INFO, "AveragingMethodInfo", wxDefaultPosition,
                   wxDefaultSize, 0, "staticText"),
        0, wxALL, kBorder);
    // wxRB_GROUP opens the group that the three following buttons join. Moving another button
    // ahead of this one would leave it outside the group.
    wxRadioButton* automatic = RadioButton(parent, ID_AVERAGE_AUTOMATIC, "AveragingAutoCap", wxRB_GROUP);
    // Selected explicitly, so the starting choice does not depend on how a platform treats a new
    // group.
    automatic->SetValue(true);
    group->Add(automatic, 0, wxALL, kBorder);
    group->Add(RadioButton(parent, ID_AVERAGE_ARITHMETIC, "AveragingArithmeticCap"), 0, wxALL, kBorder);
    group->Add(RadioButton(parent, ID_AVERAGE_MEDIAN, "AveragingMedianCap"), 0, wxALL, kBorder);
    group->Add(RadioButton(parent, ID_AVERAGE_WEIGHTED, "AveragingWeightedCap"), 0, wxALL, kBorder);
    // Added without a border, since the panel itself gets one from the sizer it is placed in.
    // Proportion 1 with wxEXPAND lets the frame fill the panel.
    top->Add(group, 1, wxEXPAND);
    return MvwxInstallLayout(parent, top, callFit, setSizer);
}

// ---- Black correction ---------------------------------------------------------------

wxSizer* MergeDlgFunc(wxWindow* parent, bool callFit, bool setSizer)
{
    // Follows the common pattern: explanation, separator, settings, separator, gauge with buttons.
    // The three boxes are independent of each other here; any rule about which may be combined has
    // to be kept by the code that handles them.
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(MvwxToolInfoText(parent, ID_MERGE_INFO, "BlackCorrectionInfo"), 0, wxALL, kBorder);
    MvwxAddToolSeparator(top, parent);
    // Plain English captions: the localisation takes them as their own keys.
    top->Add(CheckBox(parent, ID_MERGE_GRAY, "Correct Gray (according to 100% black)"), 0, wxALL, kBorder);
    top->Add(CheckBox(parent, ID_MERGE_NEUTRAL, "Neutral Black (Black is colorimetrically neutral)"), 0,
        wxALL, kBorder);
    top->Add(
        CheckBox(parent, ID_MERGE_PERFECT, "Perfect Black (no reflection, 100% opaque)"), 0, wxALL, kBorder);
    MvwxAddToolSeparator(top, parent);
    top->Add(MvwxToolButtonRow(parent, MvwxToolGauge(parent, ID_MERGE_GAUGE)), 0, wxEXPAND);
    return MvwxInstallLayout(parent, top, callFit, setSizer);
}

// ---- White and black correction -------------------------------------------------------

namespace {

// Side of the empty square used as a gap between controls. As a spacer with the common border it
// takes 20 + 2 * 5 = 30 pixels.
constexpr int kChoiceGap = 20;
constexpr int kBwSliderWidth = 320;
constexpr int kBwEditedValueWidth = 60;
constexpr int kBwValueFieldWidth = 80;
constexpr int kBwChannelNameWidth = 10;
// Widths and names are indexed by channel, in step with the id arrays used in the loops below. If
// kBwChannels grew without new entries here, the missing widths would be 0 and the missing names
// null pointers, and the compiler would accept both.
constexpr int kBwOriginalValueWidths[kBwChannels] = {60, 50, 50};
constexpr const char* kBwChannelNames[kBwChannels] = {"L", "C", "h"};

// Width -1 leaves the label at the size of its text. Give a width together with wxST_NO_AUTORESIZE
// in the style if the text changes at run time and the label must not move its neighbours.
wxStaticText* StaticText(wxWindow* parent, int id, const char* text, int width = -1, long style = 0)
{
    return new wxStaticText(parent, id, text, wxDefaultPosition, wxSize(width, -1), style, "staticText");
}

// A value label: right-aligned, never resized by its text.
wxStaticText* ValueLabel(wxWindow* parent, int id, const char* text, int width)
{
    return StaticText(parent, id, text, width, wxALIGN_RIGHT | wxST_NO_AUTORESIZE);
}

// Creates the list without selecting an entry; the code that uses it has to set a selection. The
// entries keep the order given, as no sorting style is passed, so a selection index is also the
// position in items.
wxChoice* Choice(wxWindow* parent, int id, const wxArrayString& items, int width = -1)
{
    return new wxChoice(
        parent, id, wxDefaultPosition, wxSize(width, -1), items, 0, wxDefaultValidator, "choice");
}

// Lets callers write the entries of a choice in braces. Their order matters, because it fixes the
// selection index of each entry.
wxArrayString Items(std::initializer_list<const char*> texts)
{
    wxArrayString items;
    for (const char* text : texts)
        items.Add(text);
    return items;
}

} // namespace

// Lays out a dialog with two choices in a row above two panels, one below the other. The panels
// ID_WHITE_PANEL and ID_BLACK_PANEL have to exist under parent first. The Reset button is put into
// the shared button row afterwards.
wxSizer* BlackWhiteDlgFunc(wxWindow* parent, bool callFit, bool setSizer)
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(MvwxToolInfoText(parent, ID_WHITE_INFO, "WhiteCorrectionInfo"), 0, wxALL, kBorder);
    MvwxAddToolSeparator(top, parent);
    auto* choices = new wxBoxSizer(wxHORIZONTAL);
    choices->Add(
        StaticText(parent, ID_WHITE_METHOD_LABEL, "Method:"), 0, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    choices->Add(
        Choice(parent, ID_WHITE_METHOD, Items({"Default"})), 0, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    // A plain gap between the two label and choice pairs; proportion 0 keeps it from growing.
    choices->Add(kChoiceGap, kChoiceGap, 0, wxALL, kBorder);
    choices->Add(StaticText(parent, ID_WHITE_MODEL_LABEL, "Color Model: "), 0,
        wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    choices->Add(
        Choice(parent, ID_WHITE_MODEL, Items({"LCh", "Lab"})), 0, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    top->Add(choices, 0, wxALL, kBorder);
    MvwxPlaceToolChild(top, parent, ID_WHITE_PANEL, "BlackWhiteDlgFunc", 0, wxEXPAND | wxALL, kBorder);
    MvwxPlaceToolChild(top, parent, ID_BLACK_PANEL, "BlackWhiteDlgFunc", 0, wxEXPAND | wxALL, kBorder);
    MvwxAddToolSeparator(top, parent);
    wxSizer* buttons = MvwxToolButtonRow(parent, nullptr);
    // Prepend works back to front: Reset goes to the start of the finished row, then the gap goes
    // ahead of it. The row reads gap, Reset, free space, Start and Cancel, help.
    buttons->Prepend(
        new wxButton(parent, ID_WHITE_RESET, "Reset"), 0, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    buttons->Prepend(kChoiceGap, kChoiceGap);
    top->Add(buttons, 0, wxEXPAND);
    return MvwxInstallLayout(parent, top, callFit, setSizer);
}

// Arranges a titled group with two existing panels side by side and a vertical line between them.
// The second panel has proportion 1 and takes the spare width, while the first keeps its own.
wxSizer* BlackWhitePanelFunc(wxWindow* parent, bool callFit, bool setSizer)
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    // The box gets wxID_ANY, so it cannot be found by a fixed id when the caption has to change;
    // it is reachable through the sizer or as a child window.
    auto* box = new wxStaticBox(
        parent, wxID_ANY, "CorrectionTitle", wxDefaultPosition, wxDefaultSize, 0, "groupBox");
    auto* group = new wxStaticBoxSizer(box, wxHORIZONTAL);
    MvwxPlaceToolChild(group, parent, ID_BW_ORIGINAL, "BlackWhitePanelFunc", 0, wxALL, kBorder);
    // Here the length of 20 is the minimum height, the counterpart of the horizontal separators:
    // in a horizontal sizer wxEXPAND stretches the line over the height of the group.
    group->Add(new wxStaticLine(parent, ID_BW_DIVIDER, wxDefaultPosition, wxSize(-1, kSeparatorWidth),
                   wxLI_VERTICAL, "staticLine"),
        0, wxEXPAND | wxALL, kBorder);
    MvwxPlaceToolChild(group, parent, ID_BW_EDITED, "BlackWhitePanelFunc", 1, wxALL, kBorder);
    top->Add(group, 0, wxEXPAND);
    return MvwxInstallLayout(parent, top, callFit, setSizer);
}

// Shows one name and value pair per channel in a two-column grid, with the colour patch pane to
// its right. The values start empty and are filled through ID_BW_ORIGINAL_VALUES.
wxSizer* BlackWhiteOriginalPanelFunc(wxWindow* parent, bool callFit, bool setSizer)
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(StaticText(parent, ID_BW_ORIGINAL_TITLE, "Measurements"), 0, wxALL, kBorder);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    // The single number is the column count; rows come from the number of items. Cells fill from
    // left to right, so the loop must add the name and then the value, exactly two items per
    // channel.
    auto* grid = new wxFlexGridSizer(2, 0, 0);
    for (int i = 0; i < kBwChannels; ++i) {
        grid->Add(StaticText(parent, ID_BW_ORIGINAL_NAMES[i], kBwChannelNames[i], kBwChannelNameWidth), 0,
            wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
        // The widths are fixed per channel, 60 pixels for the first and 50 for the others, so the
        // patch beside the grid does not shift when a value gets more digits.
        grid->Add(ValueLabel(parent, ID_BW_ORIGINAL_VALUES[i], "", kBwOriginalValueWidths[i]), 0,
            wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    }
    row->Add(grid, 0, wxALL, kBorder);
    row->Add(new MvwxCmpColorPatchesPane(parent, ID_BW_PATCHES, wxSize(kBwPatchSide, kBwPatchSide), 0), 0,
        wxALL, kBorder);
    top->Add(row, 0, wxALL, kBorder);
    return MvwxInstallLayout(parent, top, callFit, setSizer);
}

// Lays out three columns per channel, name, slider and value, with a row below that holds the
// pipette window and a text field. The pipette window has to exist under parent; the others are
// created here.
wxSizer* BlackWhiteEditedPanelFunc(wxWindow* parent, bool callFit, bool setSizer)
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(StaticText(parent, ID_BW_EDITED_TITLE, "BlackEdit"), 0, wxALL, kBorder);
    auto* grid = new wxFlexGridSizer(3, 0, 0);
    // Column 1 holds the sliders, so they take the spare width and the names and values keep
    // theirs.
    grid->AddGrowableCol(1);
    for (int i = 0; i < kBwChannels; ++i) {
        grid->Add(StaticText(parent, ID_BW_EDITED_NAMES[i], kBwChannelNames[i], kBwChannelNameWidth), 0,
            wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
        // Each slider starts at 50 in a range of 0 to 100, the same for all channels. The
        // channel's own scale is not considered here, so position and channel value have to be
        // converted by the code that reads the slider.
        grid->Add(new wxSlider(parent, ID_BW_SLIDERS[i], 50, 0, 100, wxDefaultPosition,
                      wxSize(kBwSliderWidth, -1), wxSL_HORIZONTAL, wxDefaultValidator, "slider"),
            0, wxEXPAND | wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
        grid->Add(ValueLabel(parent, ID_BW_EDITED_VALUES[i], "", kBwEditedValueWidth), 0,
            wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    }
    top->Add(grid, 0, wxEXPAND | wxALL, kBorder);
    auto* valueRow = new wxBoxSizer(wxHORIZONTAL);
    MvwxPlaceToolChild(valueRow, parent, ID_BW_PIPETTE, "BlackWhiteEditedPanelFunc", 0,
        wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    // With proportion 1 the field fills the row behind the pipette; the 80 pixels are its minimum.
    valueRow->Add(new wxTextCtrl(parent, ID_BW_VALUE, "", wxDefaultPosition, wxSize(kBwValueFieldWidth, -1),
                      0, wxDefaultValidator, "text"),
        1, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    top->Add(valueRow, 0, wxEXPAND | wxALL, kBorder);
    return MvwxInstallLayout(parent, top, callFit, setSizer);
}

// ---- Optical brightener ---------------------------------------------------------------

wxSizer* BrightenerDlgFunc(wxWindow* parent, bool callFit, bool setSizer)
{
    // Local to this function and different from the constant of the same name further down, which
    // is 200 and belongs to the tone value layouts.
    constexpr int kSliderWidth = 256;
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(MvwxToolInfoText(parent, ID_BRIGHTENER_INFO, "BrightenerInfo"), 0, wxALL, kBorder);
    MvwxAddToolSeparator(top, parent);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(StaticText(parent, ID_BRIGHTENER_FACTOR_LABEL, "BrightenerFactorCap"), 0,
        wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    // wxSL_LABELS makes the slider show its limits and current value, so no separate value label
    // is needed as it is for the black and white sliders.
    row->Add(new wxSlider(parent, ID_BRIGHTENER_SLIDER, 50, 0, 100, wxDefaultPosition,
                 wxSize(kSliderWidth, -1), wxSL_HORIZONTAL | wxSL_LABELS, wxDefaultValidator, "slider"),
        0, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    top->Add(row, 0, wxALL, kBorder);
    MvwxAddToolSeparator(top, parent);
    top->Add(MvwxToolButtonRow(parent, MvwxToolGauge(parent, ID_BRIGHTENER_GAUGE)), 0, wxEXPAND);
    return MvwxInstallLayout(parent, top, callFit, setSizer);
}

// ---- CIE conversion -------------------------------------------------------------------

wxSizer* CIEConversionDlgFunc(wxWindow* parent, bool callFit, bool setSizer)
{
    // Two widths for the illumination row: the choice keeps 100 pixels, while the text field
    // starts at 250 and grows with the dialog.
    constexpr int kChoiceWidth = 100;
    constexpr int kValueWidth = 250;
    auto* top = new wxBoxSizer(wxVERTICAL);
    // Uses its own width, kCieInfoWidth, in place of the common tool width, hence StaticText and
    // not MvwxToolInfoText.
    top->Add(StaticText(parent, ID_CIE_INFO, "CIEConversionInfo", kCieInfoWidth, wxST_NO_AUTORESIZE), 0,
        wxALL, kBorder);
    MvwxAddToolSeparator(top, parent);
    auto* grid = new wxFlexGridSizer(2, 0, 0);
    // Captions stay narrow in column 0 and the controls in column 1 get the additional width.
    grid->AddGrowableCol(1);
    grid->Add(StaticText(parent, ID_CIE_ILLUMINATION_LABEL, "Illumination"), 0,
        wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    auto* illuminant = new wxBoxSizer(wxHORIZONTAL);
    // Entries are added in the order of kCieIlluminants and the choice does not sort them, so a
    // selection index can be used as an index into that array. Reordering the array changes what a
    // stored index means.
    wxArrayString entries;
    for (const char* entry : kCieIlluminants)
        entries.Add(entry);
    illuminant->Add(Choice(parent, ID_CIE_ILLUMINANT, entries, kChoiceWidth), 0,
        wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    // wxTE_PROCESS_ENTER sends Enter to the field as an event and so keeps it from pressing Start.
    // wxTE_PROCESS_TAB likewise lets the field receive Tab, which would otherwise move the focus
    // on.
    illuminant->Add(new wxTextCtrl(parent, ID_CIE_VALUE, "", wxDefaultPosition, wxSize(kValueWidth, -1),
                        wxTE_PROCESS_ENTER | wxTE_PROCESS_TAB, wxDefaultValidator, "text"),
        1, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    grid->Add(illuminant, 1, wxEXPAND);
    grid->Add(
        StaticText(parent, ID_CIE_OBSERVER_LABEL, "Observer"), 0, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    auto* observer = new wxBoxSizer(wxHORIZONTAL);
    // Opens a group of two; the second button joins it because it is created next without
    // wxRB_GROUP.
    wxRadioButton* two = RadioButton(parent, ID_CIE_TWO_DEGREES, "2 Degrees", wxRB_GROUP);
    two->SetValue(true);
    observer->Add(two, 0, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    observer->Add(
        RadioButton(parent, ID_CIE_TEN_DEGREES, "10 Degrees"), 0, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    grid->Add(observer, 1, wxEXPAND);
    top->Add(grid, 0, wxEXPAND | wxALL, kBorder);
    MvwxAddToolSeparator(top, parent);
    wxSizer* buttons = MvwxToolButtonRow(parent, nullptr);
    // Puts a 20 by 20 gap at the left end of the button row, which also gives the row a minimum
    // height.
    buttons->Prepend(kChoiceGap, kChoiceGap);
    top->Add(buttons, 0, wxEXPAND);
    return MvwxInstallLayout(parent, top, callFit, setSizer);
}

// ---- ICC transformation -------------------------------------------------------------

namespace {

constexpr int kProfileBoxWidth = 450;

// Offers the four rendering intents in the order in which the ICC standard numbers them from 0 to
// 3. A selection index can therefore serve as the intent number; for example index 1 is relative
// colorimetric. Keep the order, and keep the count of 4 equal to the array's length.
wxChoice* IntentChoice(wxWindow* parent, int id)
{
    const wxString intents[] = {"Perceptual", "Relative Colorimetric", "Saturation", "Absolute Colorimetric"};
    return new wxChoice(parent, id, wxDefaultPosition, wxDefaultSize, 4, intents, 0, wxDefaultValidator, "choice");
}

// A label at its natural size that resizes with its text, unlike the info texts of fixed width.
wxStaticText* Caption(wxWindow* parent, int id, const char* key)
{
    return new wxStaticText(parent, id, key, wxDefaultPosition, wxDefaultSize, 0, "staticText");
}

// A step's left cell: its check box without label beside the step's caption or box.
wxSizer* StepCell(wxWindow* parent, int checkId, wxWindow* content)
{
    // The caller creates content with the same parent before the call. With proportion 1 the
    // content takes the width behind the check box, so profile boxes in different steps line up on
    // both sides.
    auto* cell = new wxBoxSizer(wxHORIZONTAL);
    cell->Add(CheckBox(parent, checkId, ""), 0, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    cell->Add(content, 1, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    return cell;
}

// Returns the base type because StepCell takes any window. Code that needs the combo box itself
// has to look it up by id and cast it.
wxWindow* ProfileBox(wxWindow* parent, int id)
{
    return new MvwxFilteredComboBox(parent, id, wxString(), wxDefaultPosition, wxSize(kProfileBoxWidth, -1));
}

} // namespace

// Lists the steps of a conversion from top to bottom: from Lab, two profiles, to Lab. Each row has
// a check box with a caption or profile box on the left and, except for the last, a rendering
// intent on the right. ID_ICC_INFO_PANEL has to exist under parent beforehand.
wxSizer* ICCDlg3Func(wxWindow* parent, bool callFit, bool setSizer)
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* inner = new wxBoxSizer(wxVERTICAL);
    inner->Add(MvwxToolInfoText(parent, ID_ICC_INFO, "ICCTransformationInfo"), 0, wxEXPAND | wxALL, kBorder);
    MvwxAddToolSeparator(inner, parent);
    auto* steps = new wxFlexGridSizer(2, 0, 0);
    // The left column holds the wide profile boxes and takes spare width; the intents keep their
    // natural size.
    steps->AddGrowableCol(0);
    steps->Add(StepCell(parent, ID_ICC_FROM_LAB, Caption(parent, ID_ICC_FROM_LAB_TEXT, "ICCConvertFromLab")), 0,
        wxEXPAND);
    steps->Add(IntentChoice(parent, ID_ICC_FROM_LAB_INTENT), 0, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    steps->Add(StepCell(parent, ID_ICC_ACTIVE0, ProfileBox(parent, ID_ICC_PROFILE0)), 0, wxEXPAND);
    steps->Add(IntentChoice(parent, ID_ICC_INTENT0), 0, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    steps->Add(StepCell(parent, ID_ICC_ACTIVE1, ProfileBox(parent, ID_ICC_PROFILE1)), 0, wxEXPAND);
    steps->Add(IntentChoice(parent, ID_ICC_INTENT1), 0, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    steps->Add(StepCell(parent, ID_ICC_TO_LAB, Caption(parent, ID_ICC_TO_LAB_TEXT, "ICCConvertToLab")), 0,
        wxEXPAND);
    // Fills the right cell of the last row, as the step to Lab has no intent of its own. A further
    // step added behind it would otherwise slide into that empty cell.
    steps->AddSpacer(0);
    inner->Add(steps, 0, wxEXPAND);
    // Starts without text and expands over the full width, so that a message set later has a place
    // of its own between the steps and the info panel.
    inner->Add(Caption(parent, ID_ICC_SPACE_CHANGE, ""), 0, wxEXPAND | wxALL, kBorder);
    MvwxPlaceToolChild(inner, parent, ID_ICC_INFO_PANEL, "ICCDlg3Func", 0, wxEXPAND | wxALL, kBorder);
    // The settings take the spare height, which keeps the separator and the button row at the
    // bottom when the dialog grows.
    top->Add(inner, 1, wxEXPAND);
    MvwxAddToolSeparator(top, parent);
    top->Add(MvwxToolButtonRow(parent, MvwxToolGauge(parent, ID_ICC_GAUGE)), 0, wxEXPAND);
    return MvwxInstallLayout(parent, top, callFit, setSizer);
}

// ---- Tone value ---------------------------------------------------------------------

namespace {
// Border for controls that belong to the radio button above them. The buttons themselves have 5
// pixels, so these controls appear indented by 12 - 5 = 7 pixels.
constexpr int kIndent = 12;
constexpr int kNarrowWidth = 100;
constexpr int kSliderWidth = 200;
constexpr int kProtectMax = 50;
constexpr int kPencilSide = 22;
} // namespace

// Puts the choice of a target on the left and the graph on the right, with options and buttons
// below. The windows for the manual rows and for the graph are expected under parent. The left
// side keeps its width, and the graph takes what is left over.
wxSizer* ToneValueDlgFunc(wxWindow* parent, bool callFit, bool setSizer)
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(MvwxToolInfoText(parent, ID_TV_INFO, "ToneValueInfo"), 0, wxEXPAND | wxALL, kBorder);
    MvwxAddToolSeparator(top, parent);
    auto* columns = new wxBoxSizer(wxHORIZONTAL);
    auto* left = new wxStaticBoxSizer(
        new wxStaticBox(parent, wxID_ANY, "", wxDefaultPosition, wxDefaultSize, 0, "groupBox"), wxVERTICAL);
    // The three radio buttons of this box form one group, although a profile box and a choice are
    // created between them: a group ends at the next button with wxRB_GROUP, not at other
    // controls. None is selected explicitly here.
    left->Add(RadioButton(parent, ID_TV_REFERENCE, "ToneValueTargetCap", wxRB_GROUP), 0, wxALL, kBorder);
    // The flags leave out wxTOP, so the control sits close to the button it belongs to and keeps
    // its distance from the next one.
    left->Add(new MvwxFilteredComboBox(parent, ID_TV_PROFILE, wxString(), wxDefaultPosition,
                  wxSize(kNarrowWidth, -1)),
        0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, kIndent);
    left->Add(RadioButton(parent, ID_TV_AIM, "ToneValueModeCap"), 0, wxALL, kBorder);
    // The order sets the selection index that stands for each aim, and the count of 4 passed below
    // must match the array.
    const wxString aims[] = {
        "ToneValueG7Cap", "ToneValueISO20654Cap", "ToneValueG7&ISO20654Cap", "ToneValueISO20654PxCap"};
    left->Add(new wxChoice(parent, ID_TV_AIM_CHOICE, wxDefaultPosition, wxSize(kNarrowWidth, -1), 4, aims, 0,
                  wxDefaultValidator, "choice"),
        0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, kIndent);
    left->Add(RadioButton(parent, ID_TV_MANUAL, "ToneValueManualCap"), 0, wxALL, kBorder);
    // Takes the remaining height of the box, so a growing list of rows gets the room below the
    // third button.
    MvwxPlaceToolChild(left, parent, ID_TV_ROWS, "ToneValueDlgFunc", 1, wxEXPAND | wxLEFT | wxRIGHT, kIndent);
    columns->Add(left, 0, wxEXPAND | wxALL, kBorder);
    auto* right = new wxStaticBoxSizer(
        new wxStaticBox(parent, wxID_ANY, "", wxDefaultPosition, wxDefaultSize, 0, "groupBox"), wxVERTICAL);
    MvwxPlaceToolChild(right, parent, ID_TV_GRAPH, "ToneValueDlgFunc", 1, wxEXPAND | wxALL, kBorder);
    columns->Add(right, 1, wxEXPAND | wxALL, kBorder);
    top->Add(columns, 1, wxEXPAND);
    MvwxAddToolSeparator(top, parent);
    auto* options = new wxBoxSizer(wxHORIZONTAL);
    options->Add(Caption(parent, ID_TV_PROTECT_TEXT, "Protect Lights (%):"), 0, wxALIGN_CENTER_VERTICAL | wxALL,
        kBorder);
    // Starts at 0 and goes up to kProtectMax, which is 50 and not 100.
    options->Add(new wxSlider(parent, ID_TV_PROTECT, 0, 0, kProtectMax, wxDefaultPosition,
                     wxSize(kSliderWidth, -1), wxSL_HORIZONTAL | wxSL_LABELS, wxDefaultValidator, "slider"),
        0, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    // Separates the slider at the left edge from the save boxes at the right edge.
    options->AddStretchSpacer(1);
    auto* saves = new wxBoxSizer(wxVERTICAL);
    saves->Add(CheckBox(parent, ID_TV_SAVE_ACV, "ToneValueSaveACVCap"), 0, wxALL, kBorder);
    saves->Add(CheckBox(parent, ID_TV_SAVE_XML, "ToneValueSaveXMLCap"), 0, wxALL, kBorder);
    options->Add(saves, 0, wxALIGN_CENTER_VERTICAL);
    top->Add(options, 0, wxEXPAND);
    MvwxAddToolSeparator(top, parent);
    top->Add(MvwxToolButtonRow(parent, MvwxToolGauge(parent, ID_TV_GAUGE)), 0, wxEXPAND);
    return MvwxInstallLayout(parent, top, callFit, setSizer);
}

wxSizer* ToneValuePanelFunc(wxWindow* parent, bool callFit, bool setSizer)
{
    // Lays out one row: a curve choice, a pencil button and a trash window. The ids are the same
    // for each panel laid out this way, so with several rows a lookup must start at the row's own
    // panel and not at the dialog.
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    const wxString custom[] = {"Custom"};
    // The list starts with the single entry Custom; proportion 1 lets it fill the row while the
    // two buttons stay at their size. The border of 2 in place of the common 5 keeps stacked rows
    // close together.
    row->Add(new wxChoice(parent, ID_TV_ROW_CURVE, wxDefaultPosition, wxDefaultSize, 1, custom, 0,
                 wxDefaultValidator, "choice"),
        1, wxALIGN_CENTER_VERTICAL | wxALL, 2);
    row->Add(new MvwxBitmapButton(parent, ID_TV_ROW_PENCIL, wxSize(kPencilSide, kPencilSide),
                 ProgramPicture("pencil.png"), wxBitmap(), wxBitmap(), wxBitmap()),
        0, wxALIGN_CENTER_VERTICAL | wxALL, 2);
    // Unlike the pencil, this window is not created here and must exist under parent before the
    // call.
    MvwxPlaceToolChild(row, parent, ID_TV_ROW_TRASH, "ToneValuePanelFunc", 0, wxALIGN_CENTER_VERTICAL | wxALL, 2);
    return MvwxInstallLayout(parent, row, callFit, setSizer);
}

// ---- Custom tone value --------------------------------------------------------------

namespace {
constexpr int kCurveSide = 300;
} // namespace

// Sets an editable curve side by side with its table of points, above a row of editing buttons and
// the usual Start, Cancel and help. All windows are created here, so nothing has to be prepared by
// the caller.
wxSizer* CustomToneValueDlgFunc(wxWindow* parent, bool callFit, bool setSizer)
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* panes = new wxBoxSizer(wxHORIZONTAL);
    auto* graph = new MvwxTVIGraphPane(parent, ID_CTV_GRAPH, wxSize(kCurveSide, kCurveSide), 0);
    // Makes the 300 by 300 pixels a lower limit for the sizer as well, so the graph cannot be
    // squeezed below that when the dialog is made smaller.
    graph->SetMinSize(wxSize(kCurveSide, kCurveSide));
    panes->Add(graph, 1, wxEXPAND | wxALL, kBorder);
    auto* grid = new wxGrid(parent, ID_CTV_GRID, wxDefaultPosition, wxSize(200, 160), wxWANTS_CHARS, "grid");
    // Gives the grid its table, with three columns and no rows; wxGrid needs this call once before
    // cells can be used. Rows have to be appended before any value is set. Selection works on
    // single cells and not on whole rows.
    grid->CreateGrid(0, 3, wxGrid::wxGridSelectCells);
    panes->Add(grid, 1, wxEXPAND | wxALL, kBorder);
    top->Add(panes, 1, wxEXPAND);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(parent, ID_CTV_ADD, "Add"), 0, wxALL, kBorder);
    buttons->Add(new wxButton(parent, ID_CTV_DELETE, "Delete"), 0, wxALL, kBorder);
    buttons->Add(new wxButton(parent, ID_CTV_SMOOTH, "Smooth"), 0, wxALL, kBorder);
    // Pushes the save button to the right, away from the buttons that change the points.
    buttons->AddStretchSpacer(1);
    buttons->Add(new wxButton(parent, ID_CTV_SAVE, "Save as..."), 0, wxALL, kBorder);
    top->Add(buttons, 0, wxEXPAND);
    MvwxAddToolSeparator(top, parent);
    top->Add(MvwxToolButtonRow(parent, nullptr), 0, wxEXPAND);
    return MvwxInstallLayout(parent, top, callFit, setSizer);
}

// ---- Export chart ---------------------------------------------------------------------

namespace {

constexpr int kEcAutoPosWidth = 100;

wxStaticText* FieldLabel(wxWindow* parent, int id, const char* key)
{
    return StaticText(parent, id, key, -1, wxALIGN_RIGHT);
}

// Makes a text field for a length in millimetres. The value is plain text and is not checked here.
// wxTE_PROCESS_ENTER turns Enter into an event of the field, so confirming a number does not press
// the default button.
wxTextCtrl* LengthField(wxWindow* parent, int id, const char* value)
{
    return new wxTextCtrl(parent, id, value, wxDefaultPosition, wxSize(kEcFieldWidth, -1), wxTE_PROCESS_ENTER,
        wxDefaultValidator, "text");
}

// Field and unit label side by side.
wxSizer* FieldWithUnit(wxWindow* parent, wxWindow* field, int unitId)
{
    // Both items carry the border themselves. Whoever adds this sizer to another one should
    // therefore not give it a border again, which AddLabelled takes care of.
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(field, 0, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    row->Add(StaticText(parent, unitId, "mm"), 0, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    return row;
}

// A right-aligned label and its control (a window with a border, or a sizer of its own).
template <class Control>
void AddLabelled(wxFlexGridSizer* grid, wxWindow* parent, int labelId, const char* key, Control* control)
{
    // Fills exactly two cells of the grid, so in a grid of four columns two calls make one row.
    grid->Add(FieldLabel(parent, labelId, key), 0, wxALIGN_RIGHT | wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    // Decided at compile time from the pointer's static type: a window gets the common border, a
    // sizer gets none, because its items already have theirs. With a border on both, a field in a
    // sizer would stand 10 pixels in and a plain check box 5.
    const int border = std::is_base_of_v<wxWindow, Control> ? wxALL : 0;
    grid->Add(control, 0, wxALIGN_CENTER_VERTICAL | border, kBorder);
}

// Label, length field and unit label of one size, their ids in a row.
void AddLengthRow(wxFlexGridSizer* grid, wxWindow* parent, int labelId, const char* key, const char* value)
{
    // Needs three consecutive ids: the label, the field at labelId + 1 and the unit at labelId +
    // 2. Inserting another id between them in the header would give two windows the same id or
    // leave a field that cannot be found.
    AddLabelled(grid, parent, labelId, key,
        FieldWithUnit(parent, LengthField(parent, labelId + 1, value), labelId + 2));
}

// Makes a grid whose columns share spare width equally, since they all have the same growth
// proportion. This spreads label and field pairs evenly over the group box.
wxFlexGridSizer* GrowingGrid(int columns)
{
    auto* grid = new wxFlexGridSizer(columns, 0, 0);
    for (int i = 0; i < columns; ++i)
        grid->AddGrowableCol(i);
    return grid;
}

// Creates a group box with the given caption and a vertical sizer for it. Controls put into it
// remain children of parent, as they do in the other groups of the chart dialog.
wxStaticBoxSizer* TitledBox(wxWindow* parent, const char* key)
{
    auto* box = new wxStaticBox(parent, wxID_ANY, key, wxDefaultPosition, wxDefaultSize, 0, "groupBox");
    return new wxStaticBoxSizer(box, wxVERTICAL);
}

// Label, field and unit of one margin, into a row or a three-column grid.
void AddMarginTriple(wxSizer* sizer, wxWindow* parent, int labelId, const char* key)
{
    // Horizontal alignment means something in a grid cell but not in a horizontal box sizer, where
    // wxWidgets rejects such a flag. The cast finds out which kind of sizer was passed.
    const int align = dynamic_cast<wxFlexGridSizer*>(sizer) ? wxALIGN_RIGHT : 0;
    sizer->Add(FieldLabel(parent, labelId, key), 0, align | wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    // Relies on the same run of three ids as AddLengthRow. The field starts empty, in contrast to
    // the paper and patch sizes, which have starting values.
    sizer->Add(LengthField(parent, labelId + 1, ""), 0, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    sizer->Add(StaticText(parent, labelId + 2, "mm"), 0, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
}

// Name reported by MvwxPlaceToolChild when one of the many windows expected by the chart layout is
// missing.
const char* const kEcFunction = "ExportChartDlgFunc";

} // namespace

// Makes the file-local picture loader available to other code, with the same result for a missing
// or unreadable picture: an empty bitmap.
wxBitmap MvwxToolPicture(const char* name)
{
    return ProgramPicture(name);
}

// Lays out the chart export in two columns under a row of presets: the settings in four group
// boxes on the left, the preview with its page buttons on the right. Many windows, among them the
// preset buttons, the info texts, the ink lock and the preview, must already exist under parent.
// The bottom row is built by hand and lies in the right column.
wxSizer* ExportChartDlgFunc(wxWindow* parent, bool callFit, bool setSizer)
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(StaticText(parent, ID_EC_INFO, "ExportChartInfo", -1, wxST_NO_AUTORESIZE), 0, wxEXPAND | wxALL,
        kBorder);
    MvwxAddToolSeparator(top, parent);

    auto* presets = new wxBoxSizer(wxHORIZONTAL);
    presets->Add(
        StaticText(parent, ID_EC_PRESETS_LABEL, "ECPresetsLbl"), 0, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    // Starts without entries; the presets have to be filled in afterwards. Proportion 1 stretches
    // the list up to the three buttons.
    presets->Add(Choice(parent, ID_EC_PRESETS, wxArrayString()), 1, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    for (int id : {ID_EC_SAVE_PRESET, ID_EC_DELETE_PRESET, ID_EC_CLEANUP_PRESETS})
        MvwxPlaceToolChild(presets, parent, id, kEcFunction, 0, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    top->Add(presets, 0, wxEXPAND);

    auto* main = new wxBoxSizer(wxHORIZONTAL);
    auto* column = new wxBoxSizer(wxVERTICAL);

    wxStaticBoxSizer* chart = TitledBox(parent, "ECPresetsChartDimSizer");
    // Four columns hold two label and field pairs, so width and height share one row here and in
    // the patch sizes.
    wxFlexGridSizer* chartGrid = GrowingGrid(4);
    AddLengthRow(chartGrid, parent, ID_EC_CHART_WIDTH_LABEL, "Paper-Width", "210");
    AddLengthRow(chartGrid, parent, ID_EC_CHART_HEIGHT_LABEL, "Paper-Height", "297");
    chart->Add(chartGrid, 0, wxEXPAND);
    MvwxPlaceToolChild(chart, parent, ID_EC_CHART_INFO, kEcFunction, 0, wxEXPAND | wxALL, kBorder);
    column->Add(chart, 0, wxEXPAND | wxALL, kBorder);

    wxStaticBoxSizer* patches = TitledBox(parent, "ECPresetsPatchSizesSizer");
    wxFlexGridSizer* patchGrid = GrowingGrid(4);
    AddLengthRow(patchGrid, parent, ID_EC_PATCH_WIDTH_LABEL, "Patch-Width", "5");
    AddLengthRow(patchGrid, parent, ID_EC_PATCH_HEIGHT_LABEL, "Patch-Height", "5");
    // Written out with AddLabelled because the field is a choice and not a text field; the unit's
    // id is passed by name and not derived from the label's.
    AddLabelled(patchGrid, parent, ID_EC_GAP_LABEL, "Patch-Delimiter",
        FieldWithUnit(parent,
            Choice(parent, ID_EC_GAP, Items({"Auto", "0.5", "1.0", "2.0", "None"}), kEcFieldWidth),
            ID_EC_GAP_UNIT));
    // The box has no text of its own, as the caption stands in the cell to its left like those of
    // the other settings.
    AddLabelled(patchGrid, parent, ID_EC_VGAPS_LABEL, "Export Chart::PreventVGaps",
        CheckBox(parent, ID_EC_VGAPS, ""));
    // The fifth pair of this grid. It starts a third row whose last two cells stay empty.
    AddLabelled(patchGrid, parent, ID_EC_DIST_LABEL, "Patch-Distribution",
        Choice(parent, ID_EC_DIST, Items({"Normal", "Randomize", "Sorted"}), kEcFieldWidth));
    patches->Add(patchGrid, 0, wxEXPAND);
    MvwxPlaceToolChild(patches, parent, ID_EC_PATCH_INFO, kEcFunction, 0, wxEXPAND | wxALL, kBorder);
    column->Add(patches, 0, wxEXPAND | wxALL, kBorder);

    wxStaticBoxSizer* margins = TitledBox(parent, "ECPresetsMarginsSizer");
    auto* marginRow = new wxBoxSizer(wxHORIZONTAL);
    // Places the margins as they lie on a page: left at the left, top above bottom in the middle,
    // right at the right. The outer two put their three items straight into the row, while the
    // middle two use a grid of three columns so that their fields line up.
    AddMarginTriple(marginRow, parent, ID_EC_LEFT_MARGIN_LABEL, "ECLeftMargin");
    auto* middle = new wxFlexGridSizer(3, 0, 0);
    AddMarginTriple(middle, parent, ID_EC_TOP_MARGIN_LABEL, "ECTopMargin");
    AddMarginTriple(middle, parent, ID_EC_BOTTOM_MARGIN_LABEL, "ECBottomMargin");
    marginRow->Add(middle, 0, wxALIGN_CENTER_VERTICAL);
    AddMarginTriple(marginRow, parent, ID_EC_RIGHT_MARGIN_LABEL, "ECRightMargin");
    margins->Add(marginRow, 0, wxEXPAND);
    MvwxPlaceToolChild(margins, parent, ID_EC_MARGIN_INFO, kEcFunction, 0, wxEXPAND | wxALL, kBorder);
    column->Add(margins, 0, wxEXPAND | wxALL, kBorder);

    // The options two to a row: five rows of them make the column taller than a screen
    // of 800 pixels.
    wxStaticBoxSizer* options = TitledBox(parent, "ECPresetsOptionsSizer");
    // Five pairs in four columns give three rows, the last one half filled.
    wxFlexGridSizer* optionGrid = GrowingGrid(4);
    auto* ink = new wxBoxSizer(wxHORIZONTAL);
    // At least the toolkit's own width: a GTK spin button with its two buttons needs more
    // than the 80 pixels of the other fields.
    auto* inkLimit = new wxSpinCtrl(parent, ID_EC_INK_LIMIT, "200", wxDefaultPosition, wxDefaultSize,
        wxSP_ARROW_KEYS, 0, 400, 200, "spinCtrl");
    // SetInitialSize also sets the minimum size, so the sizer cannot shrink the control again.
    // With a best width of 130 the control gets 130 pixels; with one of 60 it gets kEcFieldWidth.
    inkLimit->SetInitialSize(wxSize(std::max(kEcFieldWidth, inkLimit->GetBestSize().x), -1));
    ink->Add(inkLimit,
        0, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    MvwxPlaceToolChild(ink, parent, ID_EC_INK_LOCK, kEcFunction, 0, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    // A stretching gap behind the lock window. It absorbs spare width, so the spin control and
    // lock stay together at the left.
    ink->Add(10, 10, 1);
    // Passing a sizer makes AddLabelled leave out its border, as the items of ink have their own.
    AddLabelled(optionGrid, parent, ID_EC_INK_LABEL, "Ink-Limit", ink);
    AddLabelled(optionGrid, parent, ID_EC_CHART2PAGE_LABEL, "HandleChartWidth",
        CheckBox(parent, ID_EC_CHART2PAGE, ""));
    AddLabelled(optionGrid, parent, ID_EC_LABELS_LABEL, "AddPatchLabels", CheckBox(parent, ID_EC_LABELS, ""));
    AddLabelled(optionGrid, parent, ID_EC_AUTOPOS_LABEL, "AddAutoPosMarkers",
        Choice(parent, ID_EC_AUTOPOS, Items({"AutoPosNone", "AutoPosBarbieri", "AutoPosiSis"}),
            kEcAutoPosWidth));
    AddLabelled(optionGrid, parent, ID_EC_CONTROL_PATCHES_LABEL, "AddControlPatches",
        CheckBox(parent, ID_EC_CONTROL_PATCHES, ""));
    options->Add(optionGrid, 0, wxEXPAND);
    MvwxPlaceToolChild(options, parent, ID_EC_OPTIONS_INFO, kEcFunction, 0, wxEXPAND | wxALL, kBorder);
    column->Add(options, 0, wxEXPAND | wxALL, kBorder);
    main->Add(column, 0, wxEXPAND);

    // The upright counterpart of MvwxAddToolSeparator, with the same shared id; 20 is its minimum
    // height here.
    main->Add(new wxStaticLine(parent, ID_TOOL_SEPARATOR, wxDefaultPosition, wxSize(-1, kSeparatorWidth),
                  wxLI_VERTICAL, "staticLine"),
        0, wxEXPAND | wxALL, kBorder);

    auto* previewBox = new wxStaticBoxSizer(
        new wxStaticBox(parent, wxID_ANY, "", wxDefaultPosition, wxDefaultSize, 0, "groupBox"), wxVERTICAL);
    MvwxPlaceToolChild(previewBox, parent, ID_EC_PREVIEW, kEcFunction, 1, wxEXPAND | wxALL, kBorder);
    auto* pages = new wxFlexGridSizer(3, 0, 0);
    // The page text in the middle takes the spare width, which keeps Previous at the left edge and
    // Next at the right.
    pages->AddGrowableCol(1);
    pages->Add(new wxButton(parent, ID_EC_PREVIOUS, "Previous", wxDefaultPosition, wxDefaultSize, 0,
                   wxDefaultValidator, "button"),
        0, wxALL, kBorder);
    // Expanded over its column and centred within it, so the text stays in the middle when the
    // page number changes its length.
    pages->Add(
        StaticText(parent, ID_EC_PAGE, "", -1, wxALIGN_CENTRE_HORIZONTAL), 0, wxEXPAND | wxALL, kBorder);
    pages->Add(new wxButton(parent, ID_EC_NEXT, "Next", wxDefaultPosition, wxDefaultSize, 0,
                   wxDefaultValidator, "button"),
        0, wxALL, kBorder);
    previewBox->Add(pages, 0, wxEXPAND);
    // The note, Start, Close and help under the preview, beside the settings: below the
    // whole dialog they make it taller than a screen of 800 pixels.
    auto* side = new wxBoxSizer(wxVERTICAL);
    // The preview takes the spare height and the row of buttons below it keeps its own. Together
    // with proportion 1 for the whole side, enlarging the dialog enlarges the preview and not the
    // settings.
    side->Add(previewBox, 1, wxEXPAND | wxALL, kBorder);
    auto* bottom = new wxBoxSizer(wxHORIZONTAL);
    side->Add(bottom, 0, wxEXPAND);
    main->Add(side, 1, wxEXPAND);
    top->Add(main, 1, wxEXPAND);

    // The note fills the row with proportion 1 and so pushes the buttons to the right. If that
    // window were missing, nothing else here would do so.
    MvwxPlaceToolChild(
        bottom, parent, ID_EC_BOTTOM_INFO, kEcFunction, 1, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    // MvwxToolButtonRow is not used because this dialog has a button with the id ID_EC_CLOSE in
    // place of ID_TOOL_CANCEL. SetDefault has to be repeated for that reason.
    auto* start = new wxButton(parent, ID_TOOL_START);
    start->SetDefault();
    bottom->Add(start, 0, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    bottom->Add(new wxButton(parent, ID_EC_CLOSE), 0, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    bottom->Add(new MvwxBitmapButton(parent, ID_TOOL_HELP, wxSize(kToolHelpSide, kToolHelpSide),
                    ProgramPicture(kToolHelpPicture), wxBitmap(), wxBitmap(), wxBitmap()),
        0, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    return MvwxInstallLayout(parent, top, callFit, setSizer);
}

// ---- Proof evaluation -----------------------------------------------------------------

namespace {
constexpr int kProofNotebookWidth = 200;
constexpr int kProofNotebookHeight = 160;
constexpr int kProofProfileWidth = 450;
constexpr int kProofLimitWidth = 40;
constexpr int kProofResultHeaderWidth = 100;
constexpr int kProofRelPanelSide = 10;
constexpr int kProofMethodGap = 10;
constexpr int kProofJobWidth = 400;
constexpr int kProofFieldWidth = 80;
constexpr int kProofNotesSide = 80;
constexpr int kProofButtonGap = 20;
constexpr int kCentred = wxALIGN_CENTER_HORIZONTAL | wxALIGN_CENTER_VERTICAL;
// The result table's cell border: fourteen rows at the common border make the dialog
// taller than a screen of 800 pixels.
constexpr int kProofRowBorder = 2;

// Adds one result row of six cells: name, pane, result text, limit field, delta text and panel.
// Ids are the row's firstId plus a fixed offset, so the id ranges of two rows must not overlap.
// The pane and the panel must exist under parent; if one were missing, its cell would not be
// filled and the cells after it would move one column to the left.
void AddProofRow(wxFlexGridSizer* grid, wxWindow* parent, const MvProofResultRow& row)
{
    const int id = row.firstId;
    grid->Add(StaticText(parent, id + kProofName, row.key), 0, wxALIGN_CENTER_VERTICAL | wxALL, kProofRowBorder);
    MvwxPlaceToolChild(grid, parent, id + kProofPane, "ProofEvalResultsPageFunc", 0, kCentred | wxALL, kProofRowBorder);
    grid->Add(StaticText(parent, id + kProofResult, "-"), 0, kCentred | wxALL, kProofRowBorder);
    grid->Add(new wxTextCtrl(parent, id + kProofLimit, "", wxDefaultPosition, wxSize(kProofLimitWidth, -1), 0,
                  wxDefaultValidator, "text"),
        0, kCentred | wxALL, kProofRowBorder);
    grid->Add(StaticText(parent, id + kProofDelta, row.deltaKey), 0, kCentred | wxALL, kProofRowBorder);
    MvwxPlaceToolChild(grid, parent, id + kProofPanel, "ProofEvalResultsPageFunc", 0, kCentred | wxALL, kProofRowBorder);
}
} // namespace

// Finds the table row that shows a category. Two categories can share a row through
// sharedCategory, so different arguments may give the same row. The first match in table order
// wins. Returns a pointer into the static table, or null for a category without a row.
const MvProofResultRow* ProofResultRow(int category)
{
    for (const MvProofResultRow& row : kProofResultRows)
        if (row.category == category || row.sharedCategory == category)
            return &row;
    return nullptr;
}

// Gives the id of the quality pane for a category, or -1 if it has no row. That is also the value
// of wxID_ANY and names no window, so test for it before a lookup.
int ProofQualityPaneId(int category)
{
    const MvProofResultRow* row = ProofResultRow(category);
    return row ? row->firstId + kProofPane : -1;
}

// Works like ProofQualityPaneId, but for the panel at the end of the row. Categories that share a
// row get the same panel.
int ProofResultPanelId(int category)
{
    const MvProofResultRow* row = ProofResultRow(category);
    return row ? row->firstId + kProofPanel : -1;
}

// Holds an empty notebook and the help button; the pages are not added here. There is no Start or
// Cancel, which is why MvwxToolButtonRow is not used. The notebook's 200 by 160 pixels are a
// starting size that grows with the dialog.
wxSizer* ProofEvalDlgFunc(wxWindow* parent, bool callFit, bool setSizer)
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(new wxNotebook(parent, ID_PROOF_NOTEBOOK, wxDefaultPosition,
                 wxSize(kProofNotebookWidth, kProofNotebookHeight), 0, "notebook"),
        1, wxEXPAND | wxALL, kBorder);
    auto* help = new MvwxBitmapButton(parent, ID_TOOL_HELP, wxSize(kToolHelpSide, kToolHelpSide),
        ProgramPicture(kToolHelpPicture), wxBitmap(), wxBitmap(), wxBitmap());
    top->Add(help, 0, wxALIGN_RIGHT | wxALL, kBorder);
    return MvwxInstallLayout(parent, top, callFit, setSizer);
}

// Lays out three blocks: the choice of a reference and method, the table of results, and a summary
// line. The panes and panels of the table rows and the summary panel have to be created under
// parent before the call.
wxSizer* ProofEvalResultsPageFunc(wxWindow* parent, bool callFit, bool setSizer)
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* inner = new wxBoxSizer(wxVERTICAL);
    // Added while still empty, which is fine because sizes are worked out when the layout is
    // installed. It gives the page a second border around all blocks.
    top->Add(inner, 1, wxEXPAND | wxALL, kBorder);

    auto* reference = new wxFlexGridSizer(2, 0, 0);
    reference->AddGrowableCol(1);
    const int cell = wxEXPAND | wxALL;
    // The two buttons choose between a data set and a profile and form one group; each has its own
    // list in the second column. No button is selected explicitly here.
    reference->Add(RadioButton(parent, ID_PROOF_REF_DATA, "ProofRefData", wxRB_GROUP), 0, cell, kBorder);
    reference->Add(Choice(parent, ID_PROOF_REF_DATA_CHOICE, wxArrayString()), 0, cell, kBorder);
    reference->Add(RadioButton(parent, ID_PROOF_REF_PROFILE, "ProofRefProfile"), 0, cell, kBorder);
    reference->Add(new MvwxFilteredComboBox(parent, ID_PROOF_REF_PROFILE_COMBO, wxString(), wxDefaultPosition,
                       wxSize(kProofProfileWidth, -1), 0, nullptr, wxCB_DROPDOWN),
        0, cell, kBorder);
    // The spacer takes 10 + 2 * 5 = 20 pixels and indents the caption, so that it lines up roughly
    // with the texts of the radio buttons above it.
    auto* methodLabel = new wxBoxSizer(wxHORIZONTAL);
    methodLabel->Add(kProofMethodGap, kProofMethodGap, 0, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    methodLabel->Add(StaticText(parent, ID_PROOF_METHOD_LABEL, "ProofMethod"), 1, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    reference->Add(methodLabel, 0, wxEXPAND);
    auto* method = new wxBoxSizer(wxHORIZONTAL);
    wxArrayString methods;
    // The order of kProofMethods is the order of the entries, so the selection index is an index
    // into that array.
    for (const char* name : kProofMethods)
        methods.Add(name);
    method->Add(Choice(parent, ID_PROOF_METHOD, methods), 1, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    reference->Add(method, 0, wxEXPAND);
    inner->Add(reference, 0, wxEXPAND | wxALL, kBorder);

    auto* table = new wxFlexGridSizer(kProofRowControls, 0, 0);
    // Columns with an index below kProofPanel share the spare width; the column with that index
    // keeps its natural size.
    for (int column = 0; column < kProofPanel; ++column)
        table->AddGrowableCol(column);
    // Six headings, one for each cell of AddProofRow. The column with the kProofResult text stands
    // under ProofDelta, and the one with the panels under ProofResult. The second to fifth
    // headings use the ids that follow ID_PROOF_HEADER_CATEGORY.
    table->Add(StaticText(parent, ID_PROOF_HEADER_CATEGORY, "ProofCategory"), 0,
        wxALIGN_CENTER_VERTICAL | wxALL, kProofRowBorder);
    table->Add(StaticText(parent, ID_PROOF_HEADER_CATEGORY + 1, ""), 0, kCentred | wxALL, kProofRowBorder);
    table->Add(StaticText(parent, ID_PROOF_HEADER_CATEGORY + 2, "ProofDelta"), 0, kCentred | wxALL, kProofRowBorder);
    table->Add(StaticText(parent, ID_PROOF_HEADER_CATEGORY + 3, "ProofLimit"), 0, kCentred | wxALL, kProofRowBorder);
    table->Add(StaticText(parent, ID_PROOF_HEADER_CATEGORY + 4, ""), 0, kCentred | wxALL, kProofRowBorder);
    table->Add(StaticText(parent, ID_PROOF_HEADER_RESULT, "ProofResult", kProofResultHeaderWidth,
                   wxALIGN_CENTER_HORIZONTAL),
        0, kCentred | wxALL, kProofRowBorder);
    // Adds the table rows in the order of kProofResultRows, with one special row inserted after
    // the second.
    for (int i = 0; i < kProofRowCount; ++i) {
        AddProofRow(table, parent, kProofResultRows[i]);
        if (i != 1)
            continue;
        // This additional row has a label and then kProofRelPanels panels. Together they have to
        // fill the kProofRowControls columns exactly; with one panel more or less, all rows after
        // it would be shifted. The panels get consecutive ids from ID_PROOF_REL_FIRST_PANEL on.
        table->Add(StaticText(parent, ID_PROOF_REL_LABEL, "ProofCategoryRel"), 0,
            wxALIGN_CENTER_VERTICAL | wxALL, kProofRowBorder);
        for (int p = 0; p < kProofRelPanels; ++p)
            table->Add(new wxPanel(parent, ID_PROOF_REL_FIRST_PANEL + p, wxDefaultPosition,
                           wxSize(kProofRelPanelSide, kProofRelPanelSide), wxTAB_TRAVERSAL | wxNO_BORDER, "panel"),
                0, kCentred | wxALL, kProofRowBorder);
    }
    inner->Add(table, 1, wxEXPAND | wxALL, kBorder);

    auto* summary = new wxBoxSizer(wxHORIZONTAL);
    MvwxPlaceToolChild(summary, parent, ID_PROOF_SUMMARY_PANEL, "ProofEvalResultsPageFunc", 0,
        wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    // Empty at first. The text resizes with its label, so the line must be laid out again after
    // the text is set if it is to stay centred.
    summary->Add(StaticText(parent, ID_PROOF_SUMMARY_TEXT, ""), 0, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    inner->Add(summary, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, kBorder);
    return MvwxInstallLayout(parent, top, callFit, setSizer);
}

// Lays out one label and text field for each entry of kProofJobFields, followed by two save
// buttons at the right. The position in the table matters: the first entry gets the widest field
// and the last becomes the multi-line notes.
wxSizer* ProofEvalReportPageFunc(wxWindow* parent, bool callFit, bool setSizer)
{
    auto* top = new wxBoxSizer(wxHORIZONTAL);
    auto* column = new wxBoxSizer(wxVERTICAL);
    top->Add(column, 1, wxEXPAND | wxALL, kBorder);
    auto* grid = new wxFlexGridSizer(2, 0, 0);
    grid->AddGrowableCol(1);
    for (const MvProofJobField& field : kProofJobFields) {
        // The last entry of the table is the notes field. It alone gets several lines, a scroll
        // bar and a label aligned to its top. A field appended to the table would take over that
        // role.
        const bool notes = field.fieldId == kProofJobFields[kProofJobFieldCount - 1].fieldId;
        grid->Add(StaticText(parent, field.labelId, field.label), 0,
            wxALIGN_RIGHT | (notes ? wxALIGN_TOP : wxALIGN_CENTER_VERTICAL) | wxALL, kBorder);
        // Compares addresses, which works because the loop variable is a reference into the array;
        // with a copy the test would never be true. The first field asks for 400 pixels and so
        // sets the width of the column, and wxEXPAND stretches the others, which ask for 80, to
        // match.
        const wxSize size = notes ? wxSize(kProofNotesSide, kProofNotesSide)
                                  : wxSize(&field == &kProofJobFields[0] ? kProofJobWidth : kProofFieldWidth, -1);
        grid->Add(new wxTextCtrl(parent, field.fieldId, "", wxDefaultPosition, size,
                      notes ? wxTE_MULTILINE | wxVSCROLL : 0, wxDefaultValidator, "text"),
            0, wxEXPAND | wxALL, kBorder);
    }
    // The weight of 10 gives the fields the spare height, as the button row below has proportion
    // 0.
    column->Add(grid, 10, wxALIGN_CENTER_HORIZONTAL | wxALL, kBorder);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    // A stretching gap that moves both save buttons to the right edge.
    buttons->Add(kProofButtonGap, kProofButtonGap, 1, wxALIGN_CENTER_VERTICAL);
    // Both pairs need the same type for the braces to work in a loop, so a further entry has to be
    // an id and a string literal as well.
    for (const auto& [id, key] : {std::pair{ID_PROOF_SAVE_REPORT, "ProofSaveReport"},
             std::pair{ID_PROOF_SAVE_LABEL, "ProofSaveLabel"}})
        buttons->Add(new wxButton(parent, id, key, wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator, "button"),
            0, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    column->Add(buttons, 0, wxEXPAND);
    return MvwxInstallLayout(parent, top, callFit, setSizer);
}

// ---- Report ---------------------------------------------------------------------------

wxSizer* ReportDlgFunc(wxWindow* parent, bool callFit, bool setSizer)
{
    // Starting width of the list of standards; its column grows with the dialog.
    constexpr int kStandardWidth = 450;
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(StaticText(parent, ID_REPORT_INFO, "ReportInfo"), 0, wxALL, kBorder);
    MvwxAddToolSeparator(top, parent);
    top->Add(CheckBox(parent, ID_REPORT_QUALITY, "ReportCheckQuality"), 0, wxALL, kBorder);
    // Each check box stands beside what it concerns: the list of standards in the first row, the
    // name of the best match in the second.
    auto* grid = new wxFlexGridSizer(2, 0, 0);
    grid->AddGrowableCol(1);
    grid->Add(CheckBox(parent, ID_REPORT_PRINT_STANDARD, "ReportCheckPrintStandard"), 0,
        wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    // The list starts with this single literal entry rather than with any standard.
    const wxString placeholder = "ComboItem";
    grid->Add(new MvwxFilteredComboBox(parent, ID_REPORT_STANDARD_LIST, wxString(), wxDefaultPosition,
                  wxSize(kStandardWidth, -1), 1, &placeholder, wxCB_DROPDOWN),
        1, wxEXPAND | wxALL, kBorder);
    grid->Add(CheckBox(parent, ID_REPORT_FIND_PROFILE, "ReportFindProfile"), 0,
        wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    // Created empty and expanded over the column, so that a name set later has the room next to
    // its check box.
    grid->Add(StaticText(parent, ID_REPORT_BEST_MATCH, ""), 1, wxEXPAND | wxALL, kBorder);
    top->Add(grid, 0, wxEXPAND | wxALL, kBorder);
    // Adds the four boxes for the parts of the report, in display order from top to bottom. None
    // of them is ticked here.
    for (const auto& [id, key] : {std::pair{ID_REPORT_TVI, "ReportIncludeTVI"},
             std::pair{ID_REPORT_LIN, "ReportIncludeLin"}, std::pair{ID_REPORT_G7, "ReportIncludeG7"},
             std::pair{ID_REPORT_MATCH_COLORS, "ReportIncludeMatchProcessColors"}})
        top->Add(CheckBox(parent, id, key), 0, wxALL, kBorder);
    MvwxAddToolSeparator(top, parent);
    top->Add(MvwxToolButtonRow(parent, MvwxToolGauge(parent, ID_REPORT_GAUGE)), 0, wxEXPAND);
    return MvwxInstallLayout(parent, top, callFit, setSizer);
}

// ---- Combine, patch layout, patches from image, redundancies, correction, smoothing,
// ---- rescale --------------------------------------------------------------------------

namespace {

constexpr int kNarrowControlWidth = 100;
constexpr int kSmoothSliderWidth = 256;
// Upper limit of the protect lights sliders in the correction and smoothing dialogs, both of which
// start at 0.
constexpr int kLightsMax = 50;

// 100 pixels wide, or as wide as the toolkit's spin needs for its entry and buttons.
wxSpinCtrl* SpinControl(wxWindow* parent, int id, int min, int max, int value)
{
    auto* spin = new wxSpinCtrl(parent, id, wxString::Format("%d", value), wxDefaultPosition, wxDefaultSize,
        wxSP_ARROW_KEYS, min, max, value, "wxSpinCtrl");
    // The larger of the two widths counts: a best width of 90 gives 100 pixels and one of 130
    // gives 130. SetInitialSize then makes it the minimum too, so entry and buttons are not cut
    // off.
    const int width = std::max(kNarrowControlWidth, spin->GetBestSize().GetWidth());
    spin->SetInitialSize(wxSize(width, -1));
    return spin;
}

// The lower limit is fixed at 0, so a caller gives only the starting value and the maximum; the
// value should lie between them.
wxSlider* LabelledSlider(wxWindow* parent, int id, int value, int max, int width)
{
    return new wxSlider(parent, id, value, 0, max, wxDefaultPosition, wxSize(width, -1),
        wxSL_HORIZONTAL | wxSL_LABELS, wxDefaultValidator, "slider");
}

// A two-column grid of captions left and controls right.
wxFlexGridSizer* CaptionGrid()
{
    auto* grid = new wxFlexGridSizer(2, 0, 0);
    grid->AddGrowableCol(1);
    return grid;
}

// Fills one row of a CaptionGrid. The control keeps its natural width, since wxEXPAND is not set;
// for controls that should fill the column, add the cells directly.
void AddGridRow(wxFlexGridSizer* grid, wxWindow* caption, wxWindow* control)
{
    grid->Add(caption, 0, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    grid->Add(control, 0, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
}

} // namespace

// ---- Colour editor --------------------------------------------------------------------

namespace {

constexpr int kCeListWidth = 160;
constexpr int kCeFieldWidth = 80;
constexpr int kCeSpaceWidth = 75;
constexpr int kCeSpaceHeight = 20;
constexpr int kCeWideWidth = 360;
constexpr int kCeChannelWidth = 45;
constexpr int kCeLabWidth = 150;
constexpr int kCeDeltaWidth = 100;
constexpr int kCePaneSide = 80;
constexpr int kCeGaugeRange = 100;
constexpr int kCeSpacer = 20;
constexpr int kCeLeftChannels = 4; // channels 1 to 4 left, 5 to 9 right

// A group box that holds its controls as children and asks only its label's room: the
// toolkit's best size of a window with children, their bounding box, would keep the
// width of the first layout for good.
class CeGroupBox : public wxStaticBox {
public:
    using wxStaticBox::wxStaticBox;

protected:
    // The result depends on the label alone: the text's extent plus 4 * 5 = 20 pixels in width and
    // 2 * 5 = 10 in height. A label of 100 by 15 pixels gives 120 by 25. The room for the controls
    // inside comes from the sizer, so the box can become smaller again when they do.
    wxSize DoGetBestSize() const override
    {
        int width = 0, height = 0;
        GetTextExtent(GetLabel(), &width, &height);
        return wxSize(width + 4 * kBorder, height + 2 * kBorder);
    }
};

// Creates a group whose controls are to be children of the box itself. Callers get it with
// GetStaticBox and use it as parent, in contrast to TitledBox, where the controls are siblings of
// the box. A lookup by id from the dialog still finds them, as FindWindow searches nested
// children.
wxStaticBoxSizer* CeGroup(wxWindow* parent, const char* key, int orientation = wxVERTICAL)
{
    auto* box = new CeGroupBox(parent, wxID_ANY, key, wxDefaultPosition, wxDefaultSize, 0, "groupBox");
    return new wxStaticBoxSizer(box, orientation);
}

// The style is left to the caller: pass wxTE_PROCESS_ENTER for fields that should react to Enter,
// or 0 where Enter may reach the default button.
wxTextCtrl* CeField(wxWindow* parent, int id, int width, long style)
{
    return new wxTextCtrl(parent, id, wxString(), wxDefaultPosition, wxSize(width, -1), style, wxDefaultValidator,
        "text");
}

wxButton* CeButton(wxWindow* parent, int id, const char* key)
{
    return new wxButton(parent, id, key, wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator, "button");
}

// Label, field and colour-space text of a row of the colour group.
void CeFieldRow(wxFlexGridSizer* grid, wxWindow* box, int labelId, const char* key, int fieldId, long style)
{
    // Adds three cells, one row of the grid. The third, the colour-space text, has no parameter of
    // its own: its id is fieldId + 1, so that id must stay free in the header.
    grid->Add(StaticText(box, labelId, key), 0, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    grid->Add(CeField(box, fieldId, kCeFieldWidth, style), 0, wxEXPAND | wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    grid->Add(new wxStaticText(box, fieldId + 1, wxString(), wxDefaultPosition, wxSize(kCeSpaceWidth, kCeSpaceHeight),
                  0, "staticText"),
        0, wxEXPAND | wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
}

// Adds label, check box and value field for the channel with the zero-based index k. The ids are
// the three base ids plus kCeChannelStep * k, so the step must be large enough to keep channels
// apart. The caption counts from one: k = 0 gives Channel 1.
void CeChannelRow(wxFlexGridSizer* grid, wxWindow* box, int k)
{
    const int step = kCeChannelStep * k;
    const std::string label = "Channel " + std::to_string(k + 1);
    // The pointer from c_str is valid only as long as label lives. That is enough, because the
    // control takes its own copy of the text while it is created.
    grid->Add(StaticText(box, ID_CE_CHANNEL_LABEL + step, label.c_str()), 0,
        wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    grid->Add(CheckBox(box, ID_CE_CHANNEL_CHECK + step, ""), 0, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    grid->Add(CeField(box, ID_CE_CHANNEL_VALUE + step, kCeChannelWidth, wxTE_PROCESS_ENTER), 0,
        wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
}

// One row of the information grid: four texts from firstId on; the head bold by the
// dialog, the values centred at their widths (-1: their own).
void CeInfoRow(wxFlexGridSizer* grid, wxWindow* box, int firstId, std::initializer_list<const char*> texts,
    int labWidth, int deltaWidth, long valueStyle)
{
    // Position in the row: it selects the width and is the offset added to firstId. A row
    // therefore uses consecutive ids from firstId on, and the number of texts has to match the
    // grid's four columns.
    int i = 0;
    for (const char* text : texts) {
        // The first text keeps its natural width, the second gets labWidth, the rest get
        // deltaWidth. With 150 and 100 the row asks for its own width, 150, 100 and 100, so
        // changing numbers do not move the columns.
        const int width = i == 0 ? -1 : i == 1 ? labWidth : deltaWidth;
        grid->Add(StaticText(box, firstId + i, text, width, i == 0 ? 0 : valueStyle), 0,
            wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
        ++i;
    }
}

} // namespace

wxSizer* CombineDlgFunc(wxWindow* parent, bool callFit, bool setSizer)
{
    // The choice of method comes from the existing window ID_COMBINE_METHODS; this function adds
    // the explanation, separators and buttons around it.
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(MvwxToolInfoText(parent, ID_COMBINE_INFO, "LinkInfo"), 0, wxALL, kBorder);
    MvwxAddToolSeparator(top, parent);
    MvwxPlaceToolChild(top, parent, ID_COMBINE_METHODS, "CombineDlgFunc", 0, wxEXPAND | wxALL, kBorder);
    MvwxAddToolSeparator(top, parent);
    top->Add(MvwxToolButtonRow(parent, nullptr), 0, wxEXPAND);
    return MvwxInstallLayout(parent, top, callFit, setSizer);
}

wxSizer* CombineMethodPanelFunc(wxWindow* parent, bool callFit, bool setSizer)
{
    // Lays out three mutually exclusive methods in an untitled box. The first one opens the group
    // and is selected, so there is a valid choice from the start.
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* box = new wxStaticBox(parent, wxID_ANY, "", wxDefaultPosition, wxDefaultSize, 0, "groupBox");
    auto* group = new wxStaticBoxSizer(box, wxVERTICAL);
    wxRadioButton* link = RadioButton(parent, ID_COMBINE_LINK, "Link", wxRB_GROUP);
    link->SetValue(true);
    group->Add(link, 0, wxALL, kBorder);
    group->Add(RadioButton(parent, ID_COMBINE_MERGE_CIE_DCS, "MergeCieDcs"), 0, wxALL, kBorder);
    group->Add(RadioButton(parent, ID_COMBINE_CHANNEL_NAME_MERGE, "ChannelNameMerge"), 0, wxALL, kBorder);
    top->Add(group, 1, wxEXPAND);
    return MvwxInstallLayout(parent, top, callFit, setSizer);
}

wxSizer* LayoutDlgFunc(wxWindow* parent, bool callFit, bool setSizer)
{
    // Sets two spin controls for width and height between two lines. The explanation has its own
    // width, kLayoutInfoWidth.
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(StaticText(parent, ID_LAYOUT_INFO, "LayoutInfo", kLayoutInfoWidth, wxST_NO_AUTORESIZE), 0, wxALL,
        kBorder);
    // Both lines are created directly and not by MvwxAddToolSeparator, because each has an id of
    // its own and can be found separately. Their look and border are the same.
    top->Add(new wxStaticLine(parent, ID_LAYOUT_LINE_TOP, wxDefaultPosition, wxSize(kSeparatorWidth, -1),
                 wxLI_HORIZONTAL, "staticLine"),
        0, wxEXPAND | wxALL, kBorder);
    wxFlexGridSizer* grid = CaptionGrid();
    AddGridRow(grid, StaticText(parent, ID_LAYOUT_WIDTH_LABEL, "Width:"),
        SpinControl(parent, ID_LAYOUT_WIDTH, 1, kLayoutSpinMax, 0));
    AddGridRow(grid, StaticText(parent, ID_LAYOUT_HEIGHT_LABEL, "Height:"),
        SpinControl(parent, ID_LAYOUT_HEIGHT, 1, kLayoutSpinMax, 0));
    top->Add(grid, 0, wxEXPAND | wxALL, kBorder);
    top->Add(new wxStaticLine(parent, ID_LAYOUT_LINE_BOTTOM, wxDefaultPosition, wxSize(kSeparatorWidth, -1),
                 wxLI_HORIZONTAL, "staticLine"),
        0, wxEXPAND | wxALL, kBorder);
    top->Add(MvwxToolButtonRow(parent, nullptr), 0, wxEXPAND);
    return MvwxInstallLayout(parent, top, callFit, setSizer);
}

wxSizer* PatchesFromImageDlgFunc(wxWindow* parent, bool callFit, bool setSizer)
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(StaticText(parent, ID_PI_INFO, "PatchesFromImageInfo"), 0, wxALL, kBorder);
    MvwxAddToolSeparator(top, parent);
    wxFlexGridSizer* grid = CaptionGrid();
    // The count runs from 1 to kPiCountMax and starts at 1, so zero patches cannot be entered.
    AddGridRow(grid, StaticText(parent, ID_PI_COUNT_LABEL, "PIPatchCount"),
        SpinControl(parent, ID_PI_COUNT, 1, kPiCountMax, 1));
    AddGridRow(grid, StaticText(parent, ID_PI_CORNERS_LABEL, "PIAddCornerPoints"),
        CheckBox(parent, ID_PI_CORNERS, ""));
    top->Add(grid, 0, wxEXPAND | wxALL, kBorder);
    MvwxAddToolSeparator(top, parent);
    top->Add(MvwxToolButtonRow(parent, nullptr), 0, wxEXPAND);
    return MvwxInstallLayout(parent, top, callFit, setSizer);
}

// ---- Custom chart ---------------------------------------------------------------------

wxSizer* CustomChartDlgFunc(wxWindow* parent, bool callFit, bool setSizer)
{
    // Passed to MvwxPlaceToolChild so that a failure message names this layout.
    constexpr const char* kFunction = "CustomChartDlgFunc";
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(StaticText(parent, ID_CC_INFO, "CustomChartInfo", -1, wxST_NO_AUTORESIZE), 0, wxEXPAND | wxALL,
        kBorder);
    MvwxAddToolSeparator(top, parent);

    auto* grid = new wxFlexGridSizer(2, 0, 0);
    grid->AddGrowableCol(1);
    // Sizer flags for the cells with captions and for small controls, not a window.
    const int label = wxALIGN_CENTER_VERTICAL | wxALL;
    grid->Add(StaticText(parent, ID_CC_SPACE_LABEL, "CustomChartColorSpace", kCcLabelWidth), 0, label, kBorder);
    // The order fixes the meaning of the selection index: Gray, RGB and CMYK are 0 to 2, and n
    // Color has the index n + 2. For example, 1 Color is 3 and 9 Color is 11. Code that reads the
    // selection depends on this order.
    grid->Add(Choice(parent, ID_CC_SPACE,
                  Items({"Gray", "RGB", "CMYK", "1 Color", "2 Color", "3 Color", "4 Color", "5 Color", "6 Color",
                      "7 Color", "8 Color", "9 Color"})),
        0, wxEXPAND | wxALL, kBorder);
    grid->Add(StaticText(parent, ID_CC_MODE_LABEL, "CustomChartMode", kCcLabelWidth), 0, label, kBorder);
    grid->Add(Choice(parent, ID_CC_MODE,
                  Items({"CustomChartModeProfiling", "CustomChartModeFlexoProfiling",
                      "CustomChartModeProfileUpdate", "CustomChartModeLinearization"}),
                  kCcChoiceWidth),
        0, wxEXPAND | wxALL, kBorder);
    grid->Add(StaticText(parent, ID_CC_PATCHES_LABEL, "CustomChartPatchCount", kCcLabelWidth), 0, label, kBorder);
    auto* patches = new wxBoxSizer(wxHORIZONTAL);
    // The size choice and the exact number stand side by side in one cell. The choice takes the
    // spare width; the spin control accepts 1 to 10000 and starts at 1000. Nothing here keeps the
    // two in step.
    patches->Add(Choice(parent, ID_CC_SIZE,
                     Items({"CustomChartSmall", "CustomChartMedium", "CustomChartLarge", "CustomChartCustom"}),
                     kCcChoiceWidth),
        1, label, kBorder);
    patches->Add(new wxSpinCtrl(parent, ID_CC_PATCHES, "1000", wxDefaultPosition, wxDefaultSize, wxSP_ARROW_KEYS,
                     1, 10000, 1000, "spinCtrl"),
        0, label, kBorder);
    grid->Add(patches, 0, wxEXPAND);
    grid->Add(StaticText(parent, ID_CC_INK_LABEL, "Ink-Limit"), 0, label, kBorder);
    auto* ink = new wxBoxSizer(wxHORIZONTAL);
    // The limit runs from 0 to 100 and starts at 0, unlike the one in the chart export, which runs
    // to 400.
    ink->Add(new wxSpinCtrl(parent, ID_CC_INK_LIMIT, "0", wxDefaultPosition, wxSize(kCcInkWidth, -1),
                 wxSP_ARROW_KEYS, 0, 100, 0, "spinCtrl"),
        0, label, kBorder);
    MvwxPlaceToolChild(ink, parent, ID_CC_INK_LOCK, kFunction, 0, label, kBorder);
    grid->Add(ink, 0, wxEXPAND);
    top->Add(grid, 0, wxEXPAND | wxALL, kBorder);

    auto* rows = new wxStaticBoxSizer(
        new wxStaticBox(parent, wxID_ANY, "", wxDefaultPosition, wxDefaultSize, 0, "groupBox"), wxVERTICAL);
    // The rows are existing windows with consecutive ids from ID_CC_FIRST_CHANNEL on,
    // kCcChannelRows of them. They are all placed here, with no border between them, so rows that
    // are not needed have to be hidden by other code.
    for (int i = 0; i < kCcChannelRows; ++i)
        MvwxPlaceToolChild(rows, parent, ID_CC_FIRST_CHANNEL + i, kFunction, 0, wxEXPAND, 0);
    // The channel rows take the spare height, while the two info windows and the buttons below
    // stay at their size.
    top->Add(rows, 1, wxEXPAND | wxALL, kCcRowsBorder);
    MvwxPlaceToolChild(top, parent, ID_CC_MODE_INFO, kFunction, 0, wxEXPAND | wxALL, kBorder);
    MvwxPlaceToolChild(top, parent, ID_CC_DATA_INFO, kFunction, 0, wxEXPAND | wxALL, kBorder);
    MvwxAddToolSeparator(top, parent);
    top->Add(MvwxToolButtonRow(parent, nullptr), 0, wxEXPAND);
    return MvwxInstallLayout(parent, top, callFit, setSizer);
}

wxSizer* RemoveDlgFunc(wxWindow* parent, bool callFit, bool setSizer)
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(MvwxToolInfoText(parent, ID_REMOVE_INFO, "RedundanciesInfo"), 0, wxALL, kBorder);
    MvwxAddToolSeparator(top, parent);
    // The array has room for kRemoveModeCount entries and has to be filled completely: with a
    // larger count the additional choices would have empty captions. The index of a caption is the
    // selection that the radio box reports.
    const wxString modes[kRemoveModeCount] = {"RedundanciesAutoCap", "RedundanciesArithmeticCap",
        "RedundanciesMedianCap", "RedundanciesWeightedCap"};
    // One column with wxRA_SPECIFY_COLS puts the choices below each other. A radio box brings its
    // own frame and grouping, so neither a static box nor wxRB_GROUP is needed.
    top->Add(new wxRadioBox(parent, ID_REMOVE_MODE, "", wxDefaultPosition, wxDefaultSize, kRemoveModeCount,
                 modes, 1, wxRA_SPECIFY_COLS, wxDefaultValidator, "radioBox"),
        0, wxEXPAND | wxALL, kBorder);
    top->Add(CheckBox(parent, ID_REMOVE_DUPLICATES, "RedundanciesRemoveDuplicatesCap"), 0, wxALL, kBorder);
    MvwxAddToolSeparator(top, parent);
    top->Add(MvwxToolButtonRow(parent, nullptr), 0, wxEXPAND);
    return MvwxInstallLayout(parent, top, callFit, setSizer);
}

wxSizer* CorrectDlgFunc(wxWindow* parent, bool callFit, bool setSizer)
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(MvwxToolInfoText(parent, ID_CORRECT_INFO, "CorrectionInfo"), 0, wxALL, kBorder);
    MvwxAddToolSeparator(top, parent);
    // The inner sizer adds its border to that of the boxes, so they are indented by 10 pixels and
    // stand in from the explanation, which has 5.
    auto* boxes = new wxBoxSizer(wxVERTICAL);
    boxes->Add(CheckBox(parent, ID_CORRECT_ERRORS, "CorrectBadMeasurementsCap"), 0, wxALL, kBorder);
    boxes->Add(CheckBox(parent, ID_CORRECT_OVERPRINTS, "CorrectOptimizeOverprintsCap"), 0, wxALL, kBorder);
    top->Add(boxes, 0, wxALL, kBorder);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(StaticText(parent, ID_CORRECT_LIGHTS_LABEL, "CorrectProtectLightsCap"), 0,
        wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    // Starts at 0 and allows up to 50; the narrow width of 100 is a fixed size here, as the row
    // does not stretch.
    row->Add(LabelledSlider(parent, ID_CORRECT_LIGHTS, 0, kLightsMax, kNarrowControlWidth), 0,
        wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    top->Add(row, 0, wxALL, kBorder);
    MvwxAddToolSeparator(top, parent);
    top->Add(MvwxToolButtonRow(parent, MvwxToolGauge(parent, ID_CORRECT_GAUGE)), 0, wxEXPAND);
    return MvwxInstallLayout(parent, top, callFit, setSizer);
}

wxSizer* SmoothDlgFunc(wxWindow* parent, bool callFit, bool setSizer)
{
    constexpr int kAmountMax = 100;
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(MvwxToolInfoText(parent, ID_SMOOTH_INFO, "SmoothingInfo"), 0, wxALL, kBorder);
    MvwxAddToolSeparator(top, parent);
    wxFlexGridSizer* grid = CaptionGrid();
    // The method list has one entry, so it shows which method is used more than it offers a
    // choice. It is not selected here.
    AddGridRow(grid, StaticText(parent, ID_SMOOTH_METHOD_LABEL, "SmoothingMethodCap"),
        Choice(parent, ID_SMOOTH_METHOD, Items({"Default"}), kNarrowControlWidth));
    // The amount starts at its maximum of 100, while the protection of the lights below starts at
    // 0.
    AddGridRow(grid, StaticText(parent, ID_SMOOTH_AMOUNT_LABEL, "SmoothingFactorCap"),
        LabelledSlider(parent, ID_SMOOTH_AMOUNT, kAmountMax, kAmountMax, kSmoothSliderWidth));
    AddGridRow(grid, StaticText(parent, ID_SMOOTH_LIGHTS_LABEL, "SmoothingProtectLightsCap"),
        LabelledSlider(parent, ID_SMOOTH_LIGHTS, 0, kLightsMax, kSmoothSliderWidth));
    top->Add(grid, 0, wxEXPAND | wxALL, kBorder);
    MvwxAddToolSeparator(top, parent);
    top->Add(MvwxToolButtonRow(parent, MvwxToolGauge(parent, ID_SMOOTH_GAUGE)), 0, wxEXPAND);
    return MvwxInstallLayout(parent, top, callFit, setSizer);
}

wxSizer* RescaleDlgFunc(wxWindow* parent, bool callFit, bool setSizer)
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(MvwxToolInfoText(parent, ID_RESCALE_INFO, "RescaleInfo"), 0, wxALL, kBorder);
    MvwxAddToolSeparator(top, parent);
    top->Add(StaticText(parent, ID_RESCALE_INFO_EX, "RescaleInfoEx"), 0, wxALL, kBorder);
    // Created without entries; the data sets have to be added later. The 100 pixels are a minimum,
    // as wxEXPAND stretches the list over the dialog.
    top->Add(Choice(parent, ID_RESCALE_DATA_SET, wxArrayString(), kNarrowControlWidth), 0, wxEXPAND | wxALL,
        kBorder);
    // The box stands directly above the profile list it refers to. Enabling the list according to
    // the box is not done here.
    top->Add(CheckBox(parent, ID_RESCALE_USE_PROFILE, "RescaleProfileCap"), 0, wxALL, kBorder);
    top->Add(new MvwxFilteredComboBox(parent, ID_RESCALE_PROFILE, wxString(), wxDefaultPosition,
                 wxSize(kNarrowControlWidth, -1), 0, nullptr, wxCB_DROPDOWN),
        0, wxEXPAND | wxALL, kBorder);
    MvwxAddToolSeparator(top, parent);
    top->Add(MvwxToolButtonRow(parent, MvwxToolGauge(parent, ID_RESCALE_GAUGE)), 0, wxEXPAND);
    return MvwxInstallLayout(parent, top, callFit, setSizer);
}

wxSizer* ColorEditorDlgFunc_bak(wxWindow* parent, bool callFit, bool setSizer)
{
    // Three parts from top to bottom: explanation, body and buttons. The body has the list of
    // colours on the left and the groups for the selected colour on the right. All controls are
    // created here, so the caller need not prepare any window.
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* head = new wxBoxSizer(wxVERTICAL);
    head->Add(MvwxToolInfoText(parent, ID_CE_INFO, "ColorEditor::InfoText"), 0, wxEXPAND | wxALL, kBorder);
    // Has an id of its own, so it can be hidden or shown together with the explanation and
    // independently of the separator above the buttons.
    head->Add(new wxStaticLine(parent, ID_CE_INFO_LINE, wxDefaultPosition, wxSize(kSeparatorWidth, -1),
                  wxLI_HORIZONTAL, "staticLine"),
        0, wxEXPAND | wxALL, kBorder);
    top->Add(head, 0, wxEXPAND);

    auto* body = new wxBoxSizer(wxHORIZONTAL);
    auto* left = new wxBoxSizer(wxVERTICAL);
    // A list in report style with grid lines. It shows nothing until columns have been inserted,
    // which is not done here.
    left->Add(new wxListView(parent, ID_CE_LIST, wxDefaultPosition, wxSize(kCeListWidth, -1),
                  wxLC_REPORT | wxLC_HRULES | wxLC_VRULES | wxSUNKEN_BORDER),
        1, wxEXPAND | wxALL, kBorder);
    left->Add(new wxSearchCtrl(parent, ID_CE_SEARCH, wxString(), wxDefaultPosition, wxSize(kCeFieldWidth, -1)), 0,
        wxEXPAND | wxALL, kBorder);
    // The buttons wrap below each other when the list is narrow.
    auto* listButtons = new wxWrapSizer(wxHORIZONTAL);
    listButtons->Add(kCeSpacer, kCeSpacer, 0);
    listButtons->Add(CeButton(parent, ID_CE_ADD, "Add"), 0, wxALL, kBorder);
    listButtons->Add(CeButton(parent, ID_CE_INVERT, "ColorEditor::InvertSelection"), 0, wxALL, kBorder);
    listButtons->Add(CeButton(parent, ID_CE_DELETE, "Delete"), 0, wxALL, kBorder);
    left->Add(listButtons, 0, wxEXPAND);
    // The list side has proportion 1 and the settings side 0, so enlarging the dialog widens the
    // list alone.
    body->Add(left, 1, wxEXPAND);

    auto* right = new wxBoxSizer(wxVERTICAL);
    wxStaticBoxSizer* colour = CeGroup(parent, "ColorEditor::MeasInfo");
    // Parent for the controls of the current group. The variable is reused for each group and must
    // be set before the first control of that group is created; otherwise the control would become
    // a child of the previous group's box and be shown in the wrong frame.
    wxWindow* box = colour->GetStaticBox();
    auto* colourGrid = new wxFlexGridSizer(3, 0, 0);
    colourGrid->AddGrowableCol(1);
    CeFieldRow(colourGrid, box, ID_CE_NAME_LABEL, "ColorEditor::Name", ID_CE_NAME, wxTE_PROCESS_ENTER);
    CeFieldRow(colourGrid, box, ID_CE_CIE_LABEL, "ColorEditor::CIE", ID_CE_CIE, wxTE_PROCESS_ENTER);
    // The one field of this group without wxTE_PROCESS_ENTER: Enter is not turned into an event of
    // the field here.
    CeFieldRow(colourGrid, box, ID_CE_DCS_LABEL, "ColorEditor::DCS", ID_CE_DCS, 0);
    colour->Add(colourGrid, 0, wxEXPAND);
    right->Add(colour, 0, wxEXPAND | wxALL, kBorder);

    wxStaticBoxSizer* settings = CeGroup(parent, "ColorEditor::Settings");
    box = settings->GetStaticBox();
    auto* settingsGrid = new wxFlexGridSizer(2, 0, 0);
    settingsGrid->AddGrowableCol(1);
    settingsGrid->Add(StaticText(box, ID_CE_PROFILE_LABEL, "ColorEditor::Profile"), 0,
        wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    settingsGrid->Add(new MvwxFilteredComboBox(box, ID_CE_PROFILE, wxString(), wxDefaultPosition,
                          wxSize(kCeWideWidth, -1), 0, nullptr, wxCB_DROPDOWN),
        0, wxEXPAND | wxALL, kBorder);
    settingsGrid->Add(
        StaticText(box, ID_CE_MODE_LABEL, "ColorEditor::Mode"), 0, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    // The entries follow kCeOptions, so the selection index is an index into that array.
    wxArrayString options;
    for (const char* option : kCeOptions)
        options.Add(option);
    settingsGrid->Add(Choice(box, ID_CE_OPTION, options, kCeWideWidth), 0, wxEXPAND | wxALL, kBorder);
    settingsGrid->Add(
        StaticText(box, ID_CE_DE_LIMIT_LABEL, "ColorEditor::DELimit"), 0, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    // Without wxEXPAND the field keeps its 80 pixels, while the profile and option lists above
    // fill the column.
    settingsGrid->Add(CeField(box, ID_CE_DE_LIMIT, kCeFieldWidth, 0), 0, wxALL, kBorder);
    settings->Add(settingsGrid, 0, wxEXPAND);
    right->Add(settings, 0, wxEXPAND | wxALL, kBorder);

    wxStaticBoxSizer* optimize = CeGroup(parent, "ColorEditor::OptimizeDstVal");
    box = optimize->GetStaticBox();
    auto* channels = new wxBoxSizer(wxHORIZONTAL);
    auto* leftChannels = new wxFlexGridSizer(3, 0, 0);
    auto* rightChannels = new wxFlexGridSizer(3, 0, 0);
    // Divides the channels between two grids: k from 0 to 3, captioned Channel 1 to Channel 4,
    // goes left and the rest goes right. Both grids align at the top, so an uneven split leaves
    // its gap at the bottom.
    for (int k = 0; k < kCeChannels; ++k)
        CeChannelRow(k < kCeLeftChannels ? leftChannels : rightChannels, box, k);
    channels->Add(leftChannels, 0, wxALIGN_TOP);
    channels->Add(rightChannels, 0, wxALIGN_TOP);
    optimize->Add(channels, 0, wxEXPAND);
    auto* modes = new wxBoxSizer(wxHORIZONTAL);
    modes->Add(CeButton(box, ID_CE_REVERT, "ColorEditor::Revert"), 0, wxALL, kBorder);
    // Keeps Revert at the left edge and moves the three mode buttons to the right.
    modes->AddStretchSpacer(1);
    modes->Add(CeButton(box, ID_CE_AUTOMATIC, "ColorEditor::Mode::Automatic"), 0, wxALL, kBorder);
    modes->Add(CeButton(box, ID_CE_DE76, "ColorEditor::Mode::dE-76"), 0, wxALL, kBorder);
    modes->Add(CeButton(box, ID_CE_DE00, "ColorEditor::Mode::dE-00"), 0, wxALL, kBorder);
    optimize->Add(modes, 0, wxEXPAND);
    right->Add(optimize, 0, wxEXPAND | wxALL, kBorder);

    wxStaticBoxSizer* info = CeGroup(parent, kCeInfoBox, wxHORIZONTAL);
    box = info->GetStaticBox();
    // Four columns, filled by one heading row and three value rows of four texts each. All rows
    // must have four texts or the columns would no longer match the headings.
    auto* infoGrid = new wxFlexGridSizer(4, 0, 0);
    CeInfoRow(infoGrid, box, ID_CE_HEAD_COLOR,
        {"ColorEditor::Color", "ColorEditor::Lab", "ColorEditor::dE-76", "ColorEditor::dE-00"}, -1, -1, 0);
    // The differences of the reference start as a dash and have no fixed width, whereas the two
    // rows below start empty and reserve 100 pixels for theirs.
    CeInfoRow(infoGrid, box, ID_CE_REFERENCE, {"ColorEditor::Reference", "", "-", "-"}, kCeLabWidth, -1,
        wxALIGN_CENTRE_HORIZONTAL);
    CeInfoRow(infoGrid, box, ID_CE_PROFILE_HEAD, {"ColorEditor::Profile", "", "", ""}, kCeLabWidth, kCeDeltaWidth,
        wxALIGN_CENTRE_HORIZONTAL);
    CeInfoRow(infoGrid, box, ID_CE_CURRENT, {"ColorEditor::Current", "", "", ""}, kCeLabWidth, kCeDeltaWidth,
        wxALIGN_CENTRE_HORIZONTAL);
    info->Add(infoGrid, 1, wxEXPAND);
    // A neutral starting colour for both colour arguments of the pane, shown until a real colour
    // is set.
    const wxColour grey(128, 128, 128);
    info->Add(new MvwxColorPane(box, ID_CE_PANE, wxSize(kCePaneSide, kCePaneSide), grey, grey, 1, 0), 0,
        wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    right->Add(info, 0, wxEXPAND | wxALL, kBorder);
    // A child of the dialog and not of a group box, since it stands below the groups. It is ticked
    // from the start.
    wxCheckBox* paperWhite = CheckBox(parent, ID_CE_PAPER_WHITE, "ColorEditor::PaperWhite");
    paperWhite->SetValue(true);
    right->Add(paperWhite, 0, wxALL, kBorder);
    body->Add(right, 0, wxEXPAND);
    top->Add(body, 1, wxEXPAND);

    MvwxAddToolSeparator(top, parent);
    auto* bottom = new wxBoxSizer(wxHORIZONTAL);
    // The two report buttons stand left of the common row, which takes the remaining width. Both
    // are placed side by side; if only one is to be seen at a time, other code has to hide the
    // other.
    bottom->Add(CeButton(parent, ID_CE_SPOT_REPORT, "ColorEditor::SpotReport"), 0, wxALIGN_CENTER_VERTICAL | wxALL,
        kBorder);
    bottom->Add(CeButton(parent, ID_CE_CANCEL_REPORT, "ColorEditor::CancelReport"), 0,
        wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    // Created directly because its range is kCeGaugeRange, that is 100, and not the
    // kToolGaugeRange that MvwxToolGauge sets. Progress for this gauge is a percentage.
    auto* gauge = new wxGauge(parent, ID_CE_GAUGE, kCeGaugeRange, wxDefaultPosition, wxSize(kGaugeWidth, -1),
        wxGA_HORIZONTAL | wxGA_SMOOTH, wxDefaultValidator, "gauge");
    bottom->Add(MvwxToolButtonRow(parent, gauge), 1, wxEXPAND);
    top->Add(bottom, 0, wxEXPAND);
    return MvwxInstallLayout(parent, top, callFit, setSizer);
}

// ---- Primary name ---------------------------------------------------------------------

wxSizer* EditPrimaryNameDlgFunc(wxWindow* parent, bool callFit, bool setSizer)
{
    // A small dialog with a label, a text field that fills the row, and two buttons. It has
    // neither an explanation nor a separator.
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(StaticText(parent, ID_PRIMARY_NAME_LABEL, "PrimaryNameLbl"), 0, wxALIGN_CENTER_VERTICAL | wxALL,
        kBorder);
    row->Add(new wxTextCtrl(parent, ID_PRIMARY_NAME, "", wxDefaultPosition, wxSize(kPrimaryNameWidth, -1), 0,
                 wxDefaultValidator, "text"),
        1, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    top->Add(row, 0, wxEXPAND | wxALL, kBorder);
    // Built here and not with MvwxToolButtonRow because there is no help button. The rules are the
    // same: add both buttons first, then call Realize to place them in the platform's order.
    auto* buttons = new wxStdDialogButtonSizer();
    auto* ok = new wxButton(parent, ID_TOOL_START);
    ok->SetDefault();
    buttons->AddButton(ok);
    buttons->AddButton(new wxButton(parent, ID_TOOL_CANCEL));
    buttons->Realize();
    top->Add(buttons, 0, wxALIGN_RIGHT | wxALL, kBorder);
    return MvwxInstallLayout(parent, top, callFit, setSizer);
}

// ---- CxF/X-4 export and embedding -----------------------------------------------------

namespace {

constexpr int kCxfGap = 20;
constexpr int kEmbedPathWidth = 80;

// The row of a stretching 20 x 20 gap, Start, Cancel and help.
wxSizer* GapButtonRow(wxWindow* parent)
{
    // The row already contains a stretching spacer, as no leading window is given. The gap put in
    // front stretches too and shares the free width with it, so the buttons stay at the right.
    wxSizer* buttons = MvwxToolButtonRow(parent, nullptr);
    buttons->Prepend(kCxfGap, kCxfGap, 1);
    return buttons;
}

// A single-line field without special keys. Width -1 leaves the size to the toolkit, which suits
// fields that a sizer expands.
wxTextCtrl* TextField(wxWindow* parent, int id, int width = -1)
{
    return new wxTextCtrl(
        parent, id, "", wxDefaultPosition, wxSize(width, -1), 0, wxDefaultValidator, "text");
}

// A choice of count items whose texts the panel sets.
wxChoice* ItemsChoice(wxWindow* parent, int id, int count)
{
    wxArrayString items;
    for (int i = 0; i < count; ++i)
        items.Add(wxString::Format("%d", i));
    return Choice(parent, id, items);
}

} // namespace

wxSizer* ExportCxFX4DlgFunc(wxWindow* parent, bool callFit, bool setSizer)
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(MvwxToolInfoText(parent, ID_CXF_INFO, "ExportCxF_X-4Info"), 0, wxALL, kBorder);
    MvwxAddToolSeparator(top, parent);
    auto* box = new wxStaticBox(parent, wxID_ANY, "", wxDefaultPosition, wxDefaultSize, 0, "groupBox");
    auto* group = new wxStaticBoxSizer(box, wxVERTICAL);
    // The window with the inks has to exist under parent. It gets the spare height of the group,
    // and the group that of the dialog.
    MvwxPlaceToolChild(group, parent, ID_CXF_SPOT_INKS, "ExportCxFX4DlgFunc", 1, wxEXPAND | wxALL, kBorder);
    top->Add(group, 1, wxEXPAND | wxALL, kBorder);
    top->Add(CheckBox(parent, ID_CXF_REDUNDANT, "CxFX4RedundantPatches"), 0, wxALL, kBorder);
    top->Add(CheckBox(parent, ID_CXF_K_GRADIENT, "CxFX4IncludeKGradient"), 0, wxALL, kBorder);
    MvwxAddToolSeparator(top, parent);
    top->Add(GapButtonRow(parent), 0, wxEXPAND);
    return MvwxInstallLayout(parent, top, callFit, setSizer);
}

wxSizer* SpotInkPanelFunc(wxWindow* parent, bool callFit, bool setSizer)
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    wxFlexGridSizer* grid = CaptionGrid();
    // Adds one caption and control to the grid. It captures by reference, which is fine because it
    // is used only while this function runs. Unlike AddGridRow it sets wxEXPAND, so the fields
    // fill the second column.
    auto row = [&](int labelId, const char* key, wxWindow* control) {
        grid->Add(
            StaticText(parent, labelId, key), 0, wxALIGN_LEFT | wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
        grid->Add(control, 1, wxEXPAND | wxALL, kBorder);
    };
    row(ID_SPOT_INVENTORY_LABEL, "InventoryID", TextField(parent, ID_SPOT_INVENTORY));
    row(ID_SPOT_NAME_LABEL, "SpotInkName", TextField(parent, ID_SPOT_NAME));
    row(ID_SPOT_SUBSTRATE_LABEL, "SubstrateName", TextField(parent, ID_SPOT_SUBSTRATE));
    // The number of entries is fixed by the count constant; the other two choices below are made
    // the same way with their own counts.
    row(ID_SPOT_SUBSTRATE_TYPE_LABEL, "SubstrateType",
        ItemsChoice(parent, ID_SPOT_SUBSTRATE_TYPE, kSpotSubstrateTypeCount));
    row(ID_SPOT_PROCESS_LABEL, "PrintProcess", ItemsChoice(parent, ID_SPOT_PROCESS, kSpotProcessCount));
    row(ID_SPOT_FINISH_LABEL, "SurfaceFinish", ItemsChoice(parent, ID_SPOT_FINISH, kSpotFinishCount));
    top->Add(grid, 1, wxEXPAND);
    return MvwxInstallLayout(parent, top, callFit, setSizer);
}

wxSizer* EmbedCxFDlgFunc(wxWindow* parent, bool callFit, bool setSizer)
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(StaticText(parent, ID_EMBED_INFO, "EmbedCxFInfo"), 0, wxALL, kBorder);
    MvwxAddToolSeparator(top, parent);
    // Everything from the file field to the list and the replace box belongs to this titled group,
    // which takes the spare height of the dialog.
    auto* box = new wxStaticBox(
        parent, wxID_ANY, "EmbedCxFPDFSelection", wxDefaultPosition, wxDefaultSize, 0, "groupBox");
    auto* group = new wxStaticBoxSizer(box, wxVERTICAL);
    auto* source = new wxBoxSizer(wxHORIZONTAL);
    // The path field may shrink to 80 pixels but takes all the width up to the Select button.
    source->Add(
        TextField(parent, ID_EMBED_SOURCE, kEmbedPathWidth), 1, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    source->Add(new wxButton(parent, ID_EMBED_SELECT, "Select...", wxDefaultPosition, wxDefaultSize, 0,
                    wxDefaultValidator, "button"),
        0, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    group->Add(source, 0, wxEXPAND);
    MvwxPlaceToolChild(group, parent, ID_EMBED_INFO_PANEL, "EmbedCxFDlgFunc", 0, wxEXPAND | wxALL, kBorder);
    // A report list that starts without columns; they have to be inserted before rows can be seen.
    // It has proportion 1, so it grows with the dialog while the field and info panel above it
    // stay at their height.
    group->Add(
        new wxListCtrl(parent, ID_EMBED_LIST, wxDefaultPosition, wxSize(kEmbedListWidth, kEmbedListHeight),
            wxLC_REPORT | wxBORDER_SUNKEN, wxDefaultValidator, "listCtrl"),
        1, wxEXPAND | wxALL, kBorder);
    wxCheckBox* replace = CheckBox(parent, ID_EMBED_REPLACE, "EmbedCxFReplaceData");
    // Ticked at the start, so replacing is the default unless other code changes it.
    replace->SetValue(true);
    group->Add(replace, 0, wxALL, kBorder);
    top->Add(group, 1, wxEXPAND | wxALL, kBorder);
    MvwxAddToolSeparator(top, parent);
    top->Add(GapButtonRow(parent), 0, wxEXPAND);
    return MvwxInstallLayout(parent, top, callFit, setSizer);
}

// ---- Edit primaries -------------------------------------------------------------------

wxSizer* EditPrimariesDlgFunc(wxWindow* parent, bool callFit, bool setSizer, MvEditPrimariesSizers* sizers)
{
    // Lays out the primaries on the left and the substrate and print order on the right, above a
    // row with a restore button, gauge and the common buttons. The windows placed with
    // MvwxPlaceToolChild must exist under parent. In addition to the result, three inner sizers
    // can be handed back to the caller.
    constexpr const char* kFunction = "EditPrimariesDlgFunc";
    // Minimum heights set below for two texts, so that they keep this room whatever their labels
    // ask for.
    constexpr int kOrderInfoHeight = 32;
    constexpr int kRestoreHeight = 20;
    constexpr int kSpacer = 20;
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* info = new wxBoxSizer(wxVERTICAL);
    info->Add(StaticText(parent, ID_EP_INFO, "EditPrimariesInfo", -1, wxST_NO_AUTORESIZE), 0, wxEXPAND | wxALL,
        kBorder);
    top->Add(info, 0, wxEXPAND);
    MvwxAddToolSeparator(top, parent);

    auto* columns = new wxBoxSizer(wxHORIZONTAL);
    auto* primaries = new wxStaticBoxSizer(
        new wxStaticBox(parent, wxID_ANY, "EditPrimaries::PrimaryInfo", wxDefaultPosition, wxDefaultSize, 0,
            "groupBox"),
        wxVERTICAL);
    // The window with the rows takes the spare height of this group; the count line and the boxes
    // below keep theirs.
    MvwxPlaceToolChild(primaries, parent, ID_EP_ROWS, kFunction, 1, wxEXPAND | wxALL, kBorder);
    auto* countRow = new wxBoxSizer(wxHORIZONTAL);
    // Fills the line with proportion 1 and so holds the Add Channel button at the right edge.
    MvwxPlaceToolChild(countRow, parent, ID_EP_COUNT_INFO, kFunction, 1, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    countRow->Add(new wxButton(parent, ID_EP_ADD_CHANNEL, "Add Channel", wxDefaultPosition, wxDefaultSize, 0,
                      wxDefaultValidator, "button"),
        0, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    primaries->Add(countRow, 0, wxEXPAND);
    primaries->Add(CheckBox(parent, ID_EP_SECONDARIES, "Adopt Secondaries"), 0, wxALL, kBorder);
    primaries->Add(CheckBox(parent, ID_EP_ISO20654, "EditPrimaries::ApplyISO20654"), 0, wxALL, kBorder);
    // Keeps its natural width, while the right column gets the rest.
    columns->Add(primaries, 0, wxEXPAND | wxALL, kBorder);

    auto* right = new wxBoxSizer(wxVERTICAL);
    auto* substrate = new wxStaticBoxSizer(
        new wxStaticBox(parent, wxID_ANY, "EditPrimaries::SubstrateInfo", wxDefaultPosition, wxDefaultSize, 0,
            "groupBox"),
        wxVERTICAL);
    MvwxPlaceToolChild(substrate, parent, ID_EP_SUBSTRATE, kFunction, 0, wxALL, kBorder);
    MvwxPlaceToolChild(substrate, parent, ID_EP_SUBSTRATE_INFO, kFunction, 0, wxEXPAND | wxALL, kBorder);
    right->Add(substrate, 0, wxEXPAND | wxALL, kBorder);
    // A stretching gap of at least 20 pixels. It keeps the substrate group at the top and pushes
    // the print order group to the bottom.
    right->Add(kSpacer, kSpacer, 1);
    auto* order = new wxStaticBoxSizer(
        new wxStaticBox(parent, wxID_ANY, "EditPrimaries::PrintOrderInfo", wxDefaultPosition, wxDefaultSize, 0,
            "groupBox"),
        wxVERTICAL);
    auto* orderInfo = new wxBoxSizer(wxHORIZONTAL);
    orderInfo->Add(StaticText(parent, ID_EP_ORDER_INFO, "PrintOrderInfo", -1, wxST_NO_AUTORESIZE), 1,
        wxEXPAND | wxALL, kBorder);
    // StaticText sets just a width, so the label is looked up again by its id to give it a minimum
    // height. The width of -1 leaves that direction unrestricted. The lookup finds the text
    // because it was created as a child of parent in the statement before.
    if (wxWindow* text = parent->FindWindow(ID_EP_ORDER_INFO))
        text->SetMinSize(wxSize(-1, kOrderInfoHeight));
    order->Add(orderInfo, 0, wxEXPAND);
    MvwxPlaceToolChild(order, parent, ID_EP_ORIGINAL_ORDER, kFunction, 0, wxALL, kBorder);
    MvwxPlaceToolChild(order, parent, ID_EP_EDITED_ORDER, kFunction, 0, wxALL, kBorder);
    order->Add(new wxButton(parent, ID_EP_RESET, "Reset", wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator,
                   "button"),
        0, wxALL, kBorder);
    right->Add(order, 0, wxEXPAND | wxALL, kBorder);
    columns->Add(right, 1, wxEXPAND);
    top->Add(columns, 1, wxEXPAND);

    MvwxAddToolSeparator(top, parent);
    auto* bottom = new wxBoxSizer(wxHORIZONTAL);
    bottom->Add(StaticText(parent, ID_EP_RESTORE_LABEL, "EPRestoreLbl"), 0, wxALIGN_CENTER_VERTICAL | wxALL,
        kBorder);
    // Same step as for the print order text, here with 20 pixels, so the label keeps its height in
    // the row.
    if (wxWindow* label = parent->FindWindow(ID_EP_RESTORE_LABEL))
        label->SetMinSize(wxSize(-1, kRestoreHeight));
    bottom->Add(new wxButton(parent, ID_EP_RESTORE, "Restore", wxDefaultPosition, wxDefaultSize, 0,
                    wxDefaultValidator, "button"),
        0, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    // The common row is nested behind the restore button and takes the remaining width, which the
    // gauge then fills.
    bottom->Add(MvwxToolButtonRow(parent, MvwxToolGauge(parent, ID_EP_GAUGE)), 1, wxEXPAND);
    top->Add(bottom, 0, wxEXPAND);
    // Optional output; pass null if the sizers are not needed. The pointers refer to parts of this
    // layout and are deleted with it, so the caller must neither delete them nor keep them longer
    // than the layout. They are set before the layout is installed.
    if (sizers)
        *sizers = {info, primaries, orderInfo};
    return MvwxInstallLayout(parent, top, callFit, setSizer);
}
