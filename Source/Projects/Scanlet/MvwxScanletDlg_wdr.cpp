/*
 * Builds window contents as sizer trees and draws the small pictures they use from character art.
 * A layout function creates its controls as children of the given parent and hands the finished
 * tree with callFit and setSizer to MvwxInstallLayout; some also store single sizers in the global
 * pointers. wxSCMainDialogFunc looks up two banners by id, so they must exist before it is called,
 * and fills its two books through AddPage, which lays out the device and measuring pages. Pictures
 * go from an index through wxSCBitmapsFunc to an entry of kPictures, whose rows and palette Draw
 * turns into a bitmap.
 */
#include "MvwxScanletDlg_wdr.h"

#include <utility>

#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/filename.h>
#include <wx/hyperlink.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/statbox.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "MvwxClasses/MvwxBase.h"
#include "MvwxClasses/MvwxBook.h"
#include "MvwxClasses/MvwxColorPatchesExPane.h"
#include "MvwxClasses/MvwxControls.h"

// The sizer items keep their flags as designed, alignments that a sizer ignores included;
// the toolkit's consistency checks report those, and the application's assertion
// handling drops the reports.

wxSizer* gMeasureButtonsSizer = nullptr;
// These pointers give access to single sizers from outside the layout functions. They are null
// until the function that builds the sizer runs, are overwritten when it runs again, and do not
// own the sizer: it belongs to its tree and goes with the window.
wxSizer* gDataSetSizer = nullptr;
wxSizer* gDevicePanelSizer = nullptr;
wxSizer* gDeviceSelectionSizer = nullptr;
wxSizer* gConditionSizer = nullptr;
wxSizer* gDeviceInfoSizer = nullptr;
wxSizer* gChartOptionsSizer = nullptr;

namespace {

constexpr int kBorder = 5;

// The help picture of the current folder (the program's after start-up); an empty one
// when the file is missing or does not load.
wxBitmap HelpPicture()
{
    static const char kFile[] = "HelpBtn.png";
    if (!wxFileName::FileExists(kFile))
        return wxBitmap();
    // Keeps a picture that fails to decode from raising a log message; the caller then gets the
    // empty bitmap.
    wxLogNull quiet;
    wxImage image;
    return image.LoadFile(kFile, wxBITMAP_TYPE_PNG) ? wxBitmap(image) : wxBitmap();
}

// A page of a book: a borderless panel laid out by the page's function.
void AddPage(MvwxBook* book, const char* title, wxSizer* (*layout)(wxWindow*, bool, bool))
{
    // The page is a child of the book, and the layout function gets setSizer true because the
    // sizer it returns is not kept here.
    auto* page = new wxPanel(book, -1, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxBORDER_NONE, "panel");
    layout(page, false, true);
    book->AddPage(page, title, false, -1);
}

wxStaticText* Text(wxWindow* parent, int id, const char* label, const wxSize& size = wxDefaultSize, long style = 0)
{
    return new wxStaticText(parent, id, label, wxDefaultPosition, size, style, "staticText");
}

wxChoice* Choice(wxWindow* parent, int id, const wxSize& size = wxDefaultSize)
{
    return new wxChoice(parent, id, wxDefaultPosition, size, 0, nullptr, 0, wxDefaultValidator, "choice");
}

wxStaticLine* ToolLine(wxWindow* parent, int id)
{
    return new wxStaticLine(parent, id, wxDefaultPosition, wxSize(-1, 20), wxLI_VERTICAL, "staticLine");
}

// Here 0 stands for no disabled picture: it gives an empty bitmap and is not looked up.
MvwxBitmapButton* ToolButton(wxWindow* parent, int id, uint64_t normal, uint64_t disabled)
{
    return new MvwxBitmapButton(parent, id, wxDefaultSize, wxSCBitmapsFunc(normal),
        disabled ? wxSCBitmapsFunc(disabled) : wxBitmap(), wxBitmap(), wxBitmap());
}

wxBitmapButton* PlainBitmapButton(wxWindow* parent, int id, uint64_t picture)
{
    return new wxBitmapButton(
        parent, id, wxSCBitmapsFunc(picture), wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator, "button");
}

// The sizer owns the static box. The controls placed in it are created with the page as parent, so
// they are siblings of the box and not its children.
wxStaticBoxSizer* Box(wxWindow* parent, const char* caption)
{
    auto* box = new wxStaticBox(parent, -1, caption, wxDefaultPosition, wxDefaultSize, 0, "groupBox");
    return new wxStaticBoxSizer(box, wxHORIZONTAL);
}

}  // namespace

// Stacks top banner, device book, measuring book, status row and bottom banner. Only the measuring
// book has proportion 1, so it alone takes the extra height when the window grows; the others keep
// their minimum height.
wxSizer* wxSCMainDialogFunc(wxWindow* parent, bool callFit, bool setSizer)
{
    auto* item0 = new wxBoxSizer(wxVERTICAL);

    // The banners are asserted like the generated code does; a missing one is left out.
    wxWindow* item1 = parent->FindWindow(ID_SC_TOP_BANNER);
    wxASSERT(item1);
    if (item1)
        item0->Add(item1, 0, wxEXPAND, 0);

    auto* item2 = new MvwxBook(parent, ID_SC_DEVICE_BOOK, wxSize(700, -1), 0);
    AddPage(item2, "Device", wxSCDevicePanelFunc);
    item0->Add(item2, 0, wxEXPAND | wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT | wxTOP, kBorder);

    auto* item4 = new MvwxBook(parent, ID_SC_MEASURE_BOOK, wxSize(-1, 400), 0);
    AddPage(item4, "Title", wxSCMeasurePanelFunc);
    item0->Add(item4, 1, wxEXPAND | wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT, kBorder);

    auto* item6 = new wxBoxSizer(wxHORIZONTAL);
    auto* item7 = new wxStaticBitmap(parent, ID_SC_STATUS_BITMAP, wxSCBitmapsFunc(MvScBitmap::kBlank),
        wxDefaultPosition, wxDefaultSize, 0, "staticBitmap");
    item6->Add(item7, 0, wxALIGN_CENTER | wxALL, kBorder);
    auto* item8 = new wxBoxSizer(wxHORIZONTAL);
    // Without wxST_NO_AUTORESIZE a new label would resize the control to its text; with it the
    // width given by the sizer stays.
    item8->Add(Text(parent, ID_SC_STATUS_TEXT, "", wxDefaultSize, wxST_NO_AUTORESIZE), 1, wxEXPAND | wxALL, kBorder);
    item6->Add(item8, 1, wxALIGN_CENTER, kBorder);
    auto* item12 = new MvwxBitmapButton(parent, ID_SC_HELP, wxSize(24, 24), HelpPicture(), wxBitmap(), wxBitmap(),
        wxBitmap());
    wxASSERT(item12);
    item6->Add(item12, 0, wxALIGN_CENTER | wxALL, kBorder);
    item0->Add(item6, 0, wxEXPAND | wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT, kBorder);

    wxWindow* item13 = parent->FindWindow(ID_SC_BOTTOM_BANNER);
    wxASSERT(item13);
    if (item13)
        item0->Add(item13, 0, wxEXPAND, kBorder);

    // Both flags are only passed through; the main window gives false for both and installs the
    // returned sizer itself, after its menu bar.
    return MvwxInstallLayout(parent, item0, callFit, setSizer);
}

// Lays out the measuring page: a row with tool buttons on the left and the reference choice on the
// right, below it the data set row, and the patches pane, which gets all remaining height through
// its proportion of 1.
wxSizer* wxSCMeasurePanelFunc(wxWindow* parent, bool callFit, bool setSizer)
{
    auto* item0 = new wxBoxSizer(wxVERTICAL);
    auto* item1 = new wxBoxSizer(wxVERTICAL);

    // Two columns without gaps. A plain grid makes all cells equally large, so the tool buttons
    // and the reference choice each get half the width.
    auto* item2 = new wxGridSizer(2, 0, 0);
    gMeasureButtonsSizer = item2;
    auto* item3 = new wxBoxSizer(wxHORIZONTAL);
    auto* item4 = ToolButton(parent, ID_SC_ADD_DATASET, MvScBitmap::kAdd, MvScBitmap::kAddGrey);
    wxASSERT(item4);
    item3->Add(item4, 0, wxALIGN_CENTER | wxALL, kBorder);
    item3->Add(ToolLine(parent, ID_SC_TOOL_LINE1), 0, wxALIGN_CENTER, kBorder);
    auto* item6 = ToolButton(parent, ID_SC_SHOW_LIST, MvScBitmap::kList, 0);
    wxASSERT(item6);
    item3->Add(item6, 0, wxALIGN_CENTER | wxALL, kBorder);
    item3->Add(ToolLine(parent, ID_SC_TOOL_LINE2), 0, wxALIGN_CENTER, kBorder);
    auto* item8 = ToolButton(parent, ID_SC_TRANSMIT, MvScBitmap::kTransmit, MvScBitmap::kTransmitGrey);
    wxASSERT(item8);
    item3->Add(item8, 0, wxALIGN_CENTER | wxALL, kBorder);
    item3->Add(ToolLine(parent, ID_SC_TOOL_LINE3), 0, wxALIGN_CENTER, kBorder);
    item2->Add(item3, 0, wxEXPAND, kBorder);

    auto* item10 = new wxBoxSizer(wxHORIZONTAL);
    item10->Add(Text(parent, ID_SC_REFERENCE_LABEL, "Reference:"), 0, wxALIGN_CENTER | wxALL, kBorder);
    item10->Add(Choice(parent, ID_SC_REFERENCE), 1, wxALIGN_CENTER | wxALL, kBorder);
    auto* item13 = new wxStaticBitmap(parent, ID_SC_REFERENCE_INFO, wxSCBitmapsFunc(MvScBitmap::kInfo));
    item10->Add(item13, 0, wxALIGN_CENTER | wxALL, kBorder);
    item2->Add(item10, 0, wxEXPAND, kBorder);
    item1->Add(item2, 0, wxEXPAND | wxALIGN_CENTER_VERTICAL, kBorder);

    auto* item14 = new wxBoxSizer(wxHORIZONTAL);
    gDataSetSizer = item14;
    item14->Add(Text(parent, ID_SC_DATASET_LABEL, "Show:"), 0, wxALIGN_CENTER | wxALL, kBorder);
    const wxString dataSets[] = {"M0"};
    auto* item16 = new wxChoice(parent, ID_SC_DATASET, wxDefaultPosition, wxDefaultSize, 1, dataSets);
    item14->Add(item16, 0, wxALIGN_CENTER | wxALL, kBorder);
    item14->Add(ToolLine(parent, ID_SC_TOOL_LINE2), 0, wxALIGN_CENTER, kBorder);
    auto* item18 = ToolButton(parent, ID_SC_DELETE, MvScBitmap::kBinId, MvScBitmap::kBinGrey);
    wxASSERT(item18);
    item14->Add(item18, 0, wxALIGN_CENTER | wxALL, kBorder);
    item14->Add(ToolLine(parent, ID_SC_TOOL_LINE1), 0, wxALIGN_CENTER, kBorder);
    // Proportion 1 stretches the text over the rest of the row, and wxALIGN_RIGHT puts its content
    // at the right edge.
    item14->Add(Text(parent, ID_SC_INFO_TEXT, "", wxDefaultSize, wxALIGN_RIGHT), 1, wxALIGN_CENTER_VERTICAL | wxALL,
        kBorder);
    item1->Add(item14, 0, wxEXPAND | wxALIGN_CENTER_VERTICAL, kBorder);
    item0->Add(item1, 0, wxEXPAND | wxALIGN_CENTER_VERTICAL, kBorder);

    auto* item21 = new MvwxCmpColorPatchesPane(parent, ID_SC_PATCHES, wxSize(400, 200), 0);
    wxASSERT(item21);
    item0->Add(item21, 1, wxEXPAND | wxALIGN_CENTER_VERTICAL | wxBOTTOM, kBorder);

    return MvwxInstallLayout(parent, item0, callFit, setSizer);
}

// Lays out three boxes side by side. Selection and Options have proportion 1 and share the spare
// width equally, while Info keeps its minimum width. Global pointers are set for the panel's
// sizer, for each box, and for the condition label and choice, so that these can be reached as a
// unit.
wxSizer* wxSCDevicePanelFunc(wxWindow* parent, bool callFit, bool setSizer)
{
    auto* item0 = new wxBoxSizer(wxVERTICAL);
    gDevicePanelSizer = item0;
    auto* item1 = new wxBoxSizer(wxHORIZONTAL);

    // Box "Selection": instrument and lamp, the options button, the condition and "Connect".
    wxStaticBoxSizer* item2 = Box(parent, "Selection");
    gDeviceSelectionSizer = item2;
    auto* item4 = new wxBoxSizer(wxVERTICAL);
    auto* item5 = new wxBoxSizer(wxHORIZONTAL);
    item5->Add(Choice(parent, ID_SC_DEVICE, wxSize(200, -1)), 1, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    // A toggle, so that the controller's mode switching finds the class it tests for.
    auto* lamp = new MvwxBitmapToggleButton(parent, ID_SC_LAMP, wxDefaultSize, wxSCBitmapsFunc(MvScBitmap::kLampOff),
        wxBitmap(), wxSCBitmapsFunc(MvScBitmap::kLampOn), wxBitmap());
    // No left border here: the choice before it already leaves 5 pixels, so the gap between the
    // two is 5 and not 10.
    item5->Add(lamp, 0, wxALIGN_CENTER | wxRIGHT | wxTOP | wxBOTTOM, kBorder);
    item4->Add(item5, 0, wxEXPAND | wxALIGN_CENTER_VERTICAL, kBorder);

    auto* item8 = new wxBoxSizer(wxHORIZONTAL);
    auto* item9 = new wxBoxSizer(wxHORIZONTAL);
    item9->Add(PlainBitmapButton(parent, ID_SC_DEVICE_OPTIONS, MvScBitmap::kGear), 0, wxALIGN_CENTER | wxALL, kBorder);
    item8->Add(item9, 0, wxALIGN_CENTER, kBorder);
    auto* item11 = new wxBoxSizer(wxHORIZONTAL);
    gConditionSizer = item11;
    item11->Add(Text(parent, ID_SC_CONDITION_LABEL, "Condition"), 0,
        wxALIGN_CENTER_VERTICAL | wxALIGN_RIGHT | wxALL, kBorder);
    wxChoice* condition = Choice(parent, ID_SC_CONDITION);
    condition->SetToolTip("Select measurement condition");
    item11->Add(condition, 1, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    item8->Add(item11, 0, wxALIGN_CENTER_VERTICAL | wxALIGN_RIGHT, kBorder);
    // An empty stretching cell, at least 10 by 10 pixels: it takes the free width and pushes
    // Connect to the right edge.
    item8->Add(10, 10, 1, wxALIGN_CENTER, kBorder);
    auto* item14 = new wxBoxSizer(wxHORIZONTAL);
    auto* connect = new wxButton(parent, ID_SC_CONNECT, "Connect", wxDefaultPosition, wxDefaultSize, 0,
        wxDefaultValidator, "button");
    connect->SetDefault();
    item14->Add(connect, 0, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    item8->Add(item14, 0, wxALIGN_CENTER, kBorder);
    item4->Add(item8, 0, wxEXPAND | wxALIGN_CENTER_VERTICAL, 0);
    item2->Add(item4, 1, wxALIGN_CENTER_HORIZONTAL, kBorder);
    item1->Add(item2, 1, wxEXPAND | wxALL, kBorder);

    // Box "Info": the instrument's state, serial number and filter.
    wxStaticBoxSizer* item16 = Box(parent, "Info");
    gDeviceInfoSizer = item16;
    auto* item18 = new wxBoxSizer(wxVERTICAL);
    auto* item19 = new wxBoxSizer(wxHORIZONTAL);
    item19->Add(Text(parent, ID_SC_DEVICE_STATE, "-", wxSize(200, -1)), 1, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    item18->Add(item19, 0, wxEXPAND | wxALIGN_CENTER_VERTICAL, kBorder);
    // Two columns with gaps of 3 pixels. Column 1, the values, takes the spare width, and rows 0
    // and 1 share the spare height; indexes count from 0.
    auto* item21 = new wxFlexGridSizer(2, 3, 3);
    item21->AddGrowableCol(1, 0);
    item21->AddGrowableRow(0, 0);
    item21->AddGrowableRow(1, 0);
    item21->Add(Text(parent, ID_SC_SERIAL_LABEL, "Serial"), 0,
        wxALIGN_CENTER_VERTICAL | wxALIGN_RIGHT | wxLEFT | wxRIGHT, kBorder);
    item21->Add(Text(parent, ID_SC_SERIAL, "-"), 0, wxEXPAND | wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT, kBorder);
    item21->Add(Text(parent, ID_SC_FILTER_LABEL, "Filter"), 0,
        wxALIGN_CENTER_VERTICAL | wxALIGN_RIGHT | wxLEFT | wxRIGHT, kBorder);
    auto* item25 = new wxBoxSizer(wxHORIZONTAL);
    item25->Add(Text(parent, ID_SC_FILTER, "-"), 1, wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT, kBorder);
    item25->Add(new wxStaticBitmap(parent, ID_SC_FILTER_BITMAP, wxSCBitmapsFunc(MvScBitmap::kBlank)), 0,
        wxALIGN_CENTER, kBorder);
    item21->Add(item25, 0, wxEXPAND, kBorder);
    item18->Add(item21, 1, wxEXPAND | wxALL, kBorder);
    item16->Add(item18, 1, 0, kBorder);
    item1->Add(item16, 0, wxEXPAND | wxALIGN_CENTER_HORIZONTAL | wxALL, kBorder);

    // Box "Options": measuring direction and evaluation profile.
    wxStaticBoxSizer* item28 = Box(parent, "Options");
    gChartOptionsSizer = item28;
    // Two columns, 2 pixels between the rows and none between the columns; the label column keeps
    // its width and column 1 grows.
    auto* item30 = new wxFlexGridSizer(2, 2, 0);
    item30->AddGrowableCol(1, 0);
    item30->Add(Text(parent, ID_SC_DIRECTION_LABEL, "Measure Direction"), 0, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    auto* item32 = new wxBoxSizer(wxHORIZONTAL);
    item32->Add(Choice(parent, ID_SC_DIRECTION, wxSize(160, -1)), 1, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    item30->Add(item32, 1, wxEXPAND, kBorder);
    item30->Add(Text(parent, ID_SC_PROFILE_LABEL, "Evaluation-Profile"), 0,
        wxALIGN_CENTER_VERTICAL | wxALIGN_RIGHT | wxALL, kBorder);
    auto* item35 = new wxBoxSizer(wxHORIZONTAL);
    item35->Add(PlainBitmapButton(parent, ID_SC_PROFILE_BUTTON, MvScBitmap::kGearDark), 0, wxALIGN_CENTER | wxALL,
        kBorder);
    item35->Add(Text(parent, ID_SC_PROFILE_NAME, "", wxSize(220, -1)), 0,
        wxALIGN_CENTER | wxRIGHT | wxTOP | wxBOTTOM, kBorder);
    item30->Add(item35, 1, wxEXPAND, kBorder);
    item28->Add(item30, 1, 0, kBorder);
    item1->Add(item28, 1, wxEXPAND | wxALIGN_CENTER_HORIZONTAL | wxALL, kBorder);

    item0->Add(item1, 0, wxEXPAND, kBorder);
    return MvwxInstallLayout(parent, item0, callFit, setSizer);
}

// ---- Bitmap list ----------------------------------------------------------------------

namespace {

// The blank picture: 16 x 15, its one colour transparent.
const char* const kBlankXpm[] = {
    "16 15 1 1",
    "  c None",
    "                ",
    "                ",
    "                ",
    "                ",
    "                ",
    "                ",
    "                ",
    "                ",
    "                ",
    "                ",
    "                ",
    "                ",
    "                ",
    "                ",
    "                ",
};

// The other pictures are drawn as one character per pixel; a palette turns the characters
// into colours. '.' is the background: transparent in pictures with alpha, the mask colour
// in masked ones, drawn as it is in opaque ones.
constexpr const char* kGearArt[] = {
    ".......##.......",
    ".......oo.......",
    "..##..#oo#..##..",
    "..#oo#oooo#oo#..",
    "...oooooooooo...",
    "...#oo####oo#...",
    "..#oo#....#oo#..",
    "#oooo#....#oooo#",
    "#oooo#....#oooo#",
    "..#oo#....#oo#..",
    "...#oo####oo#...",
    "...oooooooooo...",
    "..#oo#oooo#oo#..",
    "..##..#oo#..##..",
    ".......oo.......",
    ".......##.......",
};

constexpr const char* kGearLargeArt[] = {
    ".........####.........",
    ".........oooo.........",
    "....#.....oo.....#....",
    "...##o.###oo###.o##...",
    "..##oo##oooooo##oo##..",
    "...oooooooooooooooo...",
    "....#oooooooooooo#....",
    "...##oooo####oooo##...",
    "...#oooo#....#oooo#...",
    "#o.#ooo#......#ooo#.o#",
    "#oooooo#......#oooooo#",
    "#oooooo#......#oooooo#",
    "#o.#ooo#......#ooo#.o#",
    "...#oooo#....#oooo#...",
    "...##oooo####oooo##...",
    "....#oooooooooooo#....",
    "...oooooooooooooooo...",
    "..##oo##oooooo##oo##..",
    "...##o.###oo###.o##...",
    "....#.....oo.....#....",
    ".........oooo.........",
    ".........####.........",
};

// Only 14 rows, so the picture is 16 wide and 14 high. It is drawn opaque, so its dots show as
// light grey 240, 240, 240.
constexpr const char* kGearDarkArt[] = {
    ".......##.......",
    ".......oo.......",
    "...#o##oo##o#...",
    "...oooooooooo...",
    "...#oo####oo#...",
    "...#o##..##o#...",
    ".#ooo#....#ooo#.",
    ".#ooo#....#ooo#.",
    "...#o##..##o#...",
    "...#oo####oo#...",
    "...oooooooooo...",
    "...#o##oo##o#...",
    ".......oo.......",
    ".......##.......",
};

// The 'w' characters form the white sign. kErrorArt uses the same letters with a red palette, so
// the two pictures differ in drawing and in colour.
constexpr const char* kInfoArt[] = {
    ".......##.......",
    "....###oo###....",
    "...#oooooooo#...",
    "..#oooowwoooo#..",
    ".#ooooowwooooo#.",
    ".#oooooooooooo#.",
    ".#ooooowwooooo#.",
    "#oooooowwoooooo#",
    "#oooooowwoooooo#",
    ".#ooooowwooooo#.",
    ".#ooooowwooooo#.",
    ".#ooooowwooooo#.",
    "..#oooowwoooo#..",
    "...#oooooooo#...",
    "....###oo###....",
    ".......##.......",
};

constexpr const char* kErrorArt[] = {
    ".......##.......",
    "....###oo###....",
    "...#oooooooo#...",
    "..#oooowwoooo#..",
    ".#ooooowwooooo#.",
    ".#ooooowwooooo#.",
    ".#ooooowwooooo#.",
    "#oooooowwoooooo#",
    "#oooooowwoooooo#",
    ".#ooooowwooooo#.",
    ".#oooooooooooo#.",
    ".#ooooowwooooo#.",
    "..#oooowwoooo#..",
    "...#oooooooo#...",
    "....###oo###....",
    ".......##.......",
};

// The last row holds dots only, which keeps the picture 16 rows high while the triangle takes 15.
constexpr const char* kWarningArt[] = {
    ".......##.......",
    "......#oo#......",
    "......#oo#......",
    ".....#oooo#.....",
    ".....#okko#.....",
    "....#ookkoo#....",
    "....#ookkoo#....",
    "...#oookkooo#...",
    "...#oookkooo#...",
    "..#ooookkoooo#..",
    "..#oooooooooo#..",
    ".#oooookkooooo#.",
    ".#oooookkooooo#.",
    "#oooooooooooooo#",
    "################",
    "................",
};

// One drawing serves both lamp states; kLampOffInks and kLampOnInks must therefore both define
// '#', 'g', 'w', 'm' and 'k'.
constexpr const char* kLampArt[] = {
    "......####......",
    "....##gggg##....",
    "...#gggggggg#...",
    "..#gggggwwggg#..",
    "..#ggggggwwgg#..",
    "..#gggggggwgg#..",
    "..#gggggggggg#..",
    "...#gggggggg#...",
    "....#gggggg#....",
    ".....#gggg#.....",
    ".....#mmmm#.....",
    ".....#kkkk#.....",
    ".....#mmmm#.....",
    ".....#kkkk#.....",
    "......#mm#......",
    ".......##.......",
};

// 13 wide and 16 high, narrower than the other pictures. The coloured and the grey bin both use
// it, each through a mask instead of an alpha channel.
constexpr const char* kBinArt[] = {
    ".....###.....",
    "....#...#....",
    "#############",
    "#ooooooooooo#",
    "#############",
    ".#ooooooooo#.",
    ".#olo#o#olo#.",
    ".#olo#o#olo#.",
    ".#olo#o#olo#.",
    ".#olo#o#olo#.",
    ".#olo#o#olo#.",
    ".#olo#o#olo#.",
    ".#olo#o#olo#.",
    ".#ooooooooo#.",
    "..#########..",
    ".............",
};

// 'f' is a single pixel at the folded corner of the sheet, and 'r' is the arrow, which overlaps
// the sheet's right edge.
constexpr const char* kTransmitArt[] = {
    ".#######........",
    ".#wwwww##.......",
    ".#wwwww#f#......",
    ".#wwwww####.....",
    ".#wwwwwwww#.....",
    ".#wwwwwwww#.....",
    ".#wwwwwwww#r....",
    ".#wwwwwwww#rr...",
    ".#wwwrrrrrrrrr..",
    ".#wwwrrrrrrrrrr.",
    ".#wwwrrrrrrrrr..",
    ".#wwwwwwww#rr...",
    ".#wwwwwwww#r....",
    ".#wwwwwwww#.....",
    ".##########.....",
    "................",
};

constexpr const char* kAddArt[] = {
    "................",
    "................",
    "......####......",
    "......#gg#......",
    "......#gg#......",
    "......#gg#......",
    ".######gg######.",
    ".#gggggggggggg#.",
    ".#gggggggggggg#.",
    ".######gg######.",
    "......#gg#......",
    "......#gg#......",
    "......#gg#......",
    "......####......",
    "................",
    "................",
};

constexpr const char* kBusyArt[] = {
    "..############..",
    "...#ssssssss#...",
    "...#ssssssss#...",
    "....#ssssss#....",
    ".....#ssss#.....",
    "......#ss#......",
    ".......##.......",
    ".......##.......",
    "......#gs#......",
    ".....#ggsg#.....",
    "....#gggsgg#....",
    "...#ggggsggg#...",
    "...#ggssssgg#...",
    "...#ssssssss#...",
    "..############..",
    "................",
};

// 't' and 'b' have the same colour in kListInks, but separate characters let the title bar and the
// row marks be recoloured apart.
constexpr const char* kListArt[] = {
    ".##############.",
    "#tttttttttttttt#",
    "#tttttttttttttt#",
    "################",
    "#wwwwwwwwwwwwww#",
    "#wbwllllllllwww#",
    "#wwwwwwwwwwwwww#",
    "#wbwllllllllllw#",
    "#wwwwwwwwwwwwww#",
    "#wbwlllllllwwww#",
    "#wwwwwwwwwwwwww#",
    "#wbwllllllllllw#",
    "#wwwwwwwwwwwwww#",
    "#wbwlllllwwwwww#",
    "#wwwwwwwwwwwwww#",
    ".##############.",
};

// One colour of a palette: the art character and the red, green and blue it is drawn with, 0 to
// 255 each.
struct Ink {
    char key;
    unsigned char r, g, b;
};

// Every palette ends with the background; a character it lacks draws the background too.
constexpr Ink kBlueGearInks[] = {{'#', 20, 60, 140}, {'o', 60, 130, 220}, {'.', 240, 240, 240}};
constexpr Ink kDarkGearInks[] = {{'#', 40, 40, 40}, {'o', 90, 90, 90}, {'.', 240, 240, 240}};
constexpr Ink kInfoInks[] = {{'#', 20, 70, 160}, {'o', 40, 110, 210}, {'w', 255, 255, 255}, {'.', 240, 240, 240}};
// Goes with a masked picture, so the background must be exactly the 240, 240, 240 that Draw sets
// as mask, and no other ink may have that colour, or its pixels would vanish too.
constexpr Ink kErrorInks[] = {{'#', 150, 0, 0}, {'o', 220, 30, 30}, {'w', 255, 255, 255}, {'.', 240, 240, 240}};
constexpr Ink kWarningInks[] = {{'#', 200, 110, 0}, {'o', 255, 165, 0}, {'k', 0, 0, 0}, {'.', 240, 240, 240}};
constexpr Ink kLampOffInks[] = {{'#', 120, 120, 100}, {'g', 230, 230, 200}, {'w', 255, 255, 255},
    {'m', 150, 150, 150}, {'k', 90, 90, 90}, {'.', 240, 240, 240}};
constexpr Ink kLampOnInks[] = {{'#', 200, 150, 0}, {'g', 255, 230, 60}, {'w', 255, 255, 220}, {'m', 150, 150, 150},
    {'k', 90, 90, 90}, {'.', 240, 240, 240}};
constexpr Ink kBinInks[] = {{'#', 60, 70, 90}, {'o', 120, 140, 170}, {'l', 200, 210, 225}, {'.', 240, 240, 240}};
// The grey palettes have equal red, green and blue in every ink and keep the characters of their
// coloured counterparts, since the drawing is shared.
constexpr Ink kBinGreyInks[] = {{'#', 110, 110, 110}, {'o', 170, 170, 170}, {'l', 215, 215, 215},
    {'.', 240, 240, 240}};
constexpr Ink kTransmitInks[] = {{'#', 90, 90, 90}, {'w', 255, 255, 255}, {'f', 200, 200, 200}, {'r', 210, 30, 30},
    {'.', 240, 240, 240}};
// '#' and 'r' share 150, 150, 150, so the arrow has the colour of the outline and no longer stands
// out.
constexpr Ink kTransmitGreyInks[] = {{'#', 150, 150, 150}, {'w', 235, 235, 235}, {'f', 210, 210, 210},
    {'r', 150, 150, 150}, {'.', 240, 240, 240}};
constexpr Ink kAddInks[] = {{'#', 0, 110, 0}, {'g', 40, 180, 40}, {'.', 240, 240, 240}};
constexpr Ink kAddGreyInks[] = {{'#', 110, 110, 110}, {'g', 170, 170, 170}, {'.', 240, 240, 240}};
constexpr Ink kBusyInks[] = {{'#', 110, 70, 20}, {'g', 220, 235, 250}, {'s', 230, 190, 80}, {'.', 240, 240, 240}};
constexpr Ink kListInks[] = {{'#', 40, 60, 110}, {'t', 70, 110, 190}, {'w', 255, 255, 255}, {'l', 100, 100, 100},
    {'b', 70, 110, 190}, {'.', 240, 240, 240}};

// Decides how '.' pixels become background: by an alpha channel, by a mask colour, or not at all.
// Draw tests this value before, during and after the pixel loop.
enum class Form {
    Alpha,   // '.' transparent, every other pixel opaque
    Masked,  // the background colour 240, 240, 240 is the mask colour
    Opaque,
};

// One entry of the picture table. The pointers refer to the constant arrays of this namespace,
// which live as long as the program, so nothing is freed.
struct Picture {
    uint64_t index;
    uint64_t alias;  // a second index of the same picture; 0 for none
    int width, height;
    const char* const* rows;
    const Ink* inks;
    int inkCount;
    Form form;
};

// Takes the arrays by reference, so the compiler supplies height and ink count from their lengths:
// kGearDarkArt with kDarkGearInks gives N = 14 and M = 3. Only the width is typed by hand, and
// RowsFit checks that.
template <size_t N, size_t M>
constexpr Picture Entry(uint64_t index, uint64_t alias, int width, const char* const (&rows)[N],
    const Ink (&inks)[M], Form form)
{
    return Picture{index, alias, width, int(N), rows, inks, int(M), form};
}

// Pairs of a picture and its grey form draw the same characters, so they share their
// transparent pixels.
constexpr Picture kPictures[] = {
    Entry(MvScBitmap::kGear, 0, 16, kGearArt, kBlueGearInks, Form::Alpha),
    Entry(MvScBitmap::kGearLarge, 0, 22, kGearLargeArt, kBlueGearInks, Form::Alpha),
    Entry(MvScBitmap::kGearDark, 0, 16, kGearDarkArt, kDarkGearInks, Form::Opaque),
    Entry(MvScBitmap::kInfo, MvScBitmap::kInfoId, 16, kInfoArt, kInfoInks, Form::Alpha),
    Entry(MvScBitmap::kBin, MvScBitmap::kBinId, 13, kBinArt, kBinInks, Form::Masked),
    Entry(MvScBitmap::kWarningId, 0, 16, kWarningArt, kWarningInks, Form::Alpha),
    Entry(MvScBitmap::kLampOff, 0, 16, kLampArt, kLampOffInks, Form::Alpha),
    Entry(MvScBitmap::kLampOn, 0, 16, kLampArt, kLampOnInks, Form::Alpha),
    Entry(MvScBitmap::kBinGrey, 0, 13, kBinArt, kBinGreyInks, Form::Masked),
    Entry(MvScBitmap::kTransmit, 0, 16, kTransmitArt, kTransmitInks, Form::Alpha),
    Entry(MvScBitmap::kTransmitGrey, 0, 16, kTransmitArt, kTransmitGreyInks, Form::Alpha),
    Entry(MvScBitmap::kAdd, 0, 16, kAddArt, kAddInks, Form::Alpha),
    Entry(MvScBitmap::kAddGrey, 0, 16, kAddArt, kAddGreyInks, Form::Alpha),
    Entry(MvScBitmap::kBusy, 0, 16, kBusyArt, kBusyInks, Form::Alpha),
    Entry(MvScBitmap::kErrorId, 0, 16, kErrorArt, kErrorInks, Form::Masked),
    Entry(MvScBitmap::kList, 0, 16, kListArt, kListInks, Form::Alpha),
};

// Counts the characters of each row up to the terminating zero and compares them with the width.
// For the bin, 16 rows must each count 13; a row of 12 or 14 gives false.
constexpr bool RowsFit(const Picture& picture)
{
    for (int y = 0; y < picture.height; ++y) {
        int n = 0;
        while (picture.rows[y][n])
            ++n;
        if (n != picture.width)
            return false;
    }
    return true;
}

constexpr bool AllRowsFit()
{
    for (const Picture& picture : kPictures)
        if (!RowsFit(picture))
            return false;
    return true;
}
// Draw reads rows[y][x] for every x below the width without a test, and a short row would be read
// past its end. Checking at compile time turns a mistyped row into a build error.
static_assert(AllRowsFit(), "every row of a picture is as wide as the picture");

// The loop leaves out the last ink, which is returned when nothing matched. With kBlueGearInks,
// '#' and 'o' are tested, and '.' or an unknown character gets entry 2, the 240, 240, 240. A
// palette needs at least one ink.
const Ink& InkOf(const Picture& picture, char key)
{
    for (int i = 0; i < picture.inkCount - 1; ++i)
        if (picture.inks[i].key == key)
            return picture.inks[i];
    return picture.inks[picture.inkCount - 1];
}

// Renders one picture pixel by pixel into an image and converts it. The preparation depends on the
// form: the alpha channel has to exist before the loop, the mask is set after it.
wxBitmap Draw(const Picture& picture)
{
    // The false skips clearing the image, as the loop below writes every pixel.
    wxImage image(picture.width, picture.height, false);
    // SetAlpha works only on an image that has an alpha channel.
    if (picture.form == Form::Alpha)
        image.InitAlpha();
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) {
            const char key = picture.rows[y][x];
            const Ink& ink = InkOf(picture, key);
            image.SetRGB(x, y, ink.r, ink.g, ink.b);
            // Transparency hangs on the character and not on the ink: an unknown character would
            // get the background colour but stay opaque.
            if (picture.form == Form::Alpha)
                image.SetAlpha(x, y, key == '.' ? wxIMAGE_ALPHA_TRANSPARENT : wxIMAGE_ALPHA_OPAQUE);
        }
    // Setting the mask colour also switches the mask on; from then on every pixel of exactly this
    // colour counts as transparent.
    if (picture.form == Form::Masked)
        image.SetMaskColour(240, 240, 240);
    return wxBitmap(image);
}

}  // namespace

// Draws the picture of an index anew on each call. The blank one comes from its XPM text, the
// others from a linear search of kPictures by index or alias; an unknown index yields the null
// bitmap.
wxBitmap wxSCBitmapsFunc(uint64_t index)
{
    if (index == MvScBitmap::kBlank)
        return wxBitmap(kBlankXpm);
    // A zero alias means none and is kept out of the comparison, so that index 0 cannot match the
    // first picture without an alias.
    for (const Picture& picture : kPictures)
        if (picture.index == index || (picture.alias != 0 && picture.alias == index))
            return Draw(picture);
    return wxNullBitmap;
}

// ---- Measurement overview and manual colour entry -------------------------------------

wxSizer* gListOverviewSizer = nullptr;
// Set by wxSCExportDialogFunc, like the sizers before and after it; through it the picture, label
// and path of the row can be handled together.
wxSizer* gListSavePathSizer = nullptr;
wxSizer* gListTransferInfoSizer = nullptr;

namespace {

// A link without an address: it acts as a button.
wxHyperlinkCtrl* Link(wxWindow* parent, int id, const char* label)
{
    // The style is given in full and leaves out the context menu of the default style, which would
    // offer to copy the address.
    return new wxHyperlinkCtrl(parent, id, label, wxString(), wxDefaultPosition, wxDefaultSize,
        wxHL_ALIGN_CENTRE | wxBORDER_NONE, "hyperlink");
}

// Both row pictures get the id ID_SC_LIST_ROW_BITMAP, so a search by id cannot tell them apart;
// the sizer of the row can.
wxStaticBitmap* RowPicture(wxWindow* parent, uint64_t picture)
{
    return new wxStaticBitmap(parent, ID_SC_LIST_ROW_BITMAP, wxSCBitmapsFunc(picture), wxDefaultPosition,
        wxDefaultSize, 0, "staticBitmap");
}

}  // namespace

// Lays out the overview window: the box with the grid and selection links, the save path row, the
// transfer info row, and the button row. The grid has proportion 1 at each level up to the window,
// so it takes the extra height.
wxSizer* wxSCExportDialogFunc(wxWindow* parent, bool callFit, bool setSizer)
{
    auto* item0 = new wxBoxSizer(wxVERTICAL);
    auto* item1 = new wxBoxSizer(wxVERTICAL);

    auto* box = new wxStaticBox(parent, -1, "Overview", wxDefaultPosition, wxDefaultSize, 0, "groupBox");
    auto* item2 = new wxStaticBoxSizer(box, wxVERTICAL);
    gListOverviewSizer = item2;
    // wxWANTS_CHARS makes keys such as Tab and Enter reach the grid; otherwise the dialog uses
    // them for navigation.
    auto* item4 = new MvwxGridCheckboxCtrl(parent, ID_SC_LIST_GRID, wxDefaultPosition, wxSize(200, 120),
        wxWANTS_CHARS, "grid");
    item2->Add(item4, 1, wxEXPAND | wxALIGN_CENTER_HORIZONTAL | wxALL, kBorder);
    auto* item5 = new wxBoxSizer(wxHORIZONTAL);
    item5->Add(Text(parent, ID_SC_LIST_SELECT_LABEL, "Selection: "), 0, wxALIGN_CENTER | wxALL, kBorder);
    for (const auto& [id, label] : {std::pair{ID_SC_LIST_SELECT_ALL, "All"}, std::pair{ID_SC_LIST_SELECT_NONE, "None"},
             std::pair{ID_SC_LIST_SELECT_INVERT, "Invert"}})
        item5->Add(Link(parent, id, label), 0, wxALIGN_CENTER | wxALL, kBorder);
    item2->Add(item5, 0, wxEXPAND | wxALIGN_CENTER_VERTICAL, kBorder);
    item1->Add(item2, 1, wxEXPAND | wxALIGN_CENTER_VERTICAL | wxALL, kBorder);

    auto* item10 = new wxBoxSizer(wxHORIZONTAL);
    gListSavePathSizer = item10;
    item10->Add(RowPicture(parent, MvScBitmap::kGear), 0, wxALIGN_CENTER_HORIZONTAL | wxALL, kBorder);
    item10->Add(Text(parent, ID_SC_LIST_SAVE_PATH_LABEL, "Save path:"), 0, wxALIGN_CENTER_VERTICAL, kBorder);
    // A path can be longer than the row: without wxST_NO_AUTORESIZE setting it would widen the
    // control beyond the width the sizer gave it.
    item10->Add(Text(parent, ID_SC_LIST_SAVE_PATH, "", wxDefaultSize, wxST_NO_AUTORESIZE), 1, wxEXPAND | wxALL,
        kBorder);
    item1->Add(item10, 0, wxEXPAND | wxALIGN_CENTER_VERTICAL, kBorder);

    auto* item14 = new wxBoxSizer(wxHORIZONTAL);
    gListTransferInfoSizer = item14;
    item14->Add(RowPicture(parent, MvScBitmap::kInfo), 0, wxALIGN_CENTER_HORIZONTAL | wxALL, kBorder);
    item14->Add(Text(parent, ID_SC_LIST_INFO, "All measurements will be transfered."), 1, wxALIGN_CENTER_VERTICAL,
        kBorder);
    item1->Add(item14, 0, wxEXPAND | wxALIGN_CENTER_VERTICAL, kBorder);
    item0->Add(item1, 1, wxEXPAND | wxALL, kBorder);

    auto* item17 = new wxBoxSizer(wxHORIZONTAL);
    auto* close = new wxButton(parent, ID_SC_LIST_CLOSE, "Dismiss", wxDefaultPosition, wxDefaultSize, 0,
        wxDefaultValidator, "button");
    item17->Add(close, 0, wxALIGN_CENTER | wxALL, kBorder);
    auto* exportButton = new wxButton(parent, ID_SC_LIST_EXPORT, "Export", wxDefaultPosition, wxDefaultSize, 0,
        wxDefaultValidator, "button");
    exportButton->SetDefault();
    item17->Add(exportButton, 0, wxALIGN_CENTER | wxALL, kBorder);
    auto* average = new wxCheckBox(parent, ID_SC_LIST_AVERAGE, "Average Data", wxDefaultPosition, wxDefaultSize,
        0, wxDefaultValidator, "check");
    item17->Add(average, 0, wxALIGN_CENTER, kBorder);
    // Stretching gap: what comes before stays at the left, while the bin, the action choice and OK
    // move to the right edge.
    item17->Add(10, 10, 1, wxALIGN_CENTER, 0);
    auto* bin = new wxBitmapButton(parent, ID_SC_LIST_DELETE, wxSCBitmapsFunc(MvScBitmap::kBin), wxDefaultPosition,
        wxDefaultSize, 0);
    item17->Add(bin, 0, wxALIGN_CENTER | wxALL, kBorder);
    auto* item23 = new wxBoxSizer(wxHORIZONTAL);
    item23->Add(Choice(parent, ID_SC_LIST_ACTION), 0, wxALIGN_CENTER | wxALL, kBorder);
    auto* ok = new wxButton(parent, ID_SC_LIST_OK, "OK", wxDefaultPosition, wxSize(40, -1), 0,
        wxDefaultValidator, "button");
    item23->Add(ok, 0, wxALIGN_CENTER | wxALL, kBorder);
    item17->Add(item23, 0, wxALIGN_CENTER, kBorder);
    item0->Add(item17, 0, wxEXPAND | wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT | wxBOTTOM, kBorder);

    return MvwxInstallLayout(parent, item0, callFit, setSizer);
}

// Lays out the manual entry window: a grid with patch name and reference, a line, and the row with
// prompt, text field and Next. The values shown are samples that stay until other texts are set.
wxSizer* wxSCColorInputDialogFunc(wxWindow* parent, bool callFit, bool setSizer)
{
    auto* item0 = new wxBoxSizer(wxVERTICAL);
    auto* item1 = new wxBoxSizer(wxVERTICAL);

    // Two columns, no gap between rows and 5 pixels between columns; column 1 holds the values and
    // grows.
    auto* item2 = new wxFlexGridSizer(2, 0, 5);
    item2->AddGrowableCol(1, 0);
    const int cell = wxALIGN_CENTER_VERTICAL | wxALIGN_RIGHT | wxALL;
    item2->Add(Text(parent, ID_SC_INPUT_PATCH_LABEL, "Patch:"), 0, cell, kBorder);
    item2->Add(Text(parent, ID_SC_INPUT_PATCH, "A1/A1"), 1, cell, kBorder);
    item2->Add(Text(parent, ID_SC_INPUT_REFERENCE_LABEL, "Reference:"), 0, cell, kBorder);
    // A long sample with four values gives the label a wide first size, as a static text is
    // measured by its label.
    item2->Add(Text(parent, ID_SC_INPUT_REFERENCE, "100.0 100.0 100.0 100.0 (CMYK)"), 1, cell, kBorder);
    item1->Add(item2, 1, wxEXPAND | wxALIGN_CENTER_VERTICAL | wxALL, kBorder);

    auto* line = new wxStaticLine(parent, ID_SC_INPUT_LINE, wxDefaultPosition, wxDefaultSize, wxLI_HORIZONTAL,
        "staticLine");
    item1->Add(line, 0, wxEXPAND | wxALIGN_CENTER_VERTICAL | wxTOP | wxBOTTOM, kBorder);

    auto* item8 = new wxBoxSizer(wxHORIZONTAL);
    item8->Add(Text(parent, ID_SC_INPUT_LABEL, "Enter Lab:"), 0, wxALIGN_CENTER | wxALL, kBorder);
    // Three numbers as a sample for the Lab prompt; the width is fixed at 150 pixels, independent
    // of the text.
    auto* field = new wxTextCtrl(parent, ID_SC_INPUT_TEXT, "100 0 0", wxDefaultPosition, wxSize(150, -1), 0,
        wxDefaultValidator, "text");
    item8->Add(field, 0, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    auto* next = new wxButton(parent, ID_SC_INPUT_NEXT, "Next", wxDefaultPosition, wxDefaultSize, 0,
        wxDefaultValidator, "button");
    // Enter in the single-line field presses Next, so values can be typed one after the other
    // without the mouse.
    next->SetDefault();
    item8->Add(next, 0, wxALIGN_CENTER | wxALL, kBorder);
    item1->Add(item8, 0, wxALIGN_CENTER_VERTICAL | wxALIGN_RIGHT, kBorder);
    item0->Add(item1, 1, wxEXPAND | wxALIGN_CENTER_VERTICAL | wxALL, kBorder);

    return MvwxInstallLayout(parent, item0, callFit, setSizer);
}
