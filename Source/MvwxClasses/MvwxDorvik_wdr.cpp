/*
 * Builds the control trees for a set of wxWidgets pages and dialogs and supplies small built-in
 * pictures for them. A page function creates controls as children of the window it is given, nests
 * them in sizers and returns the outermost sizer, attached to the window if the caller asks for
 * that. Two of the layouts also place panels they find by ID in the parent, so those panels have
 * to be created before the function is called. Some inner sizers are published through file-level
 * pointers, which a later call of the same function overwrites. The layouts from the data editor's
 * main window onwards, except the diagnostic dialog, add their items through Put, which trims
 * alignment flags to what a box sizer accepts.
 */
#include "MvwxClasses/MvwxDorvik_wdr.h"

#include <wx/bitmap.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/listbox.h>
#include <wx/listctrl.h>
#include <wx/log.h>
#include <wx/notebook.h>
#include <wx/radiobox.h>
#include <wx/sizer.h>
#include <wx/splitter.h>
#include <wx/statbmp.h>
#include <wx/statbox.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/wrapsizer.h>

#include "MvwxClasses/MvwxControls.h"
#include "MvwxClasses/MvwxGraphPane.h"
#include "MvwxClasses/MvwxTVIGraphPane.h"

// Null until TviPageFunc or, for the next pointer, CurvePageFunc has run. Each then refers to a
// group inside the page built last. The page's sizer tree owns that group, so these pointers must
// not be deleted or used once the page is gone.
wxSizer* gTviCmpIccSizer = nullptr;
wxSizer* gCurveOptionsSizer = nullptr;

namespace {
constexpr int kBorder = 5;

// Common ending of the page functions. SetSizer hands the tree to the parent, which then deletes
// it; with setSizer false the caller receives a loose sizer and has to attach or delete it.
// callFit counts only together with setSizer: it fits the window to the content and makes that
// size its minimum.
wxSizer* Finish(wxWindow* parent, wxSizer* top, bool callFit, bool setSizer)
{
    if (setSizer) {
        parent->SetSizer(top);
        if (callFit)
            top->SetSizeHints(parent);
    }
    return top;
}
// Also the distance between the ID ranges of the two groups on the TVI page, so changing it moves
// the IDs of the second group.
constexpr int kChannelsPerGroup = 15;
// Zero-based index at which the second row opens: indexes 0 to 7 fill the first row, 8 to 14 the
// second.
constexpr int kFirstRow = 8;

// Two rows of channel check boxes (8 and 7), captions "1" to "15", all checked.
wxSizer* ChannelGroup(wxWindow* parent, const char* caption, int firstId)
{
    // The box is a sibling of the check boxes, not their parent, and is created ahead of them so
    // that it lies behind them. The static box sizer takes ownership of it.
    auto* box = new wxStaticBox(parent, -1, caption, wxDefaultPosition, wxDefaultSize, 0, "groupBox");
    auto* group = new wxStaticBoxSizer(box, wxVERTICAL);
    wxBoxSizer* row = nullptr;
    for (int i = 0; i < kChannelsPerGroup; ++i) {
        // The test at index 0 also guarantees that row is set before the first check box is added
        // to it.
        if (i == 0 || i == kFirstRow) {
            row = new wxBoxSizer(wxHORIZONTAL);
            group->Add(row, 0, wxALIGN_CENTER | wxALL, kBorder);
        }
        // The ID counts from zero and the caption from one: index 8 gives the caption "9" and the
        // ID firstId + 8. Code that maps an ID back to a channel has to add the one again.
        auto* check = new wxCheckBox(parent, firstId + i, wxString::Format("%d", i + 1), wxDefaultPosition,
                                     wxDefaultSize, 0, wxDefaultValidator, "check");
        check->SetValue(true);
        row->Add(check, 0, wxALIGN_CENTER | wxALL, kBorder);
    }
    return group;
}
}  // namespace

// Stacks two channel groups above a box with the options and the graph. Only the graph box has a
// proportion, so the channel groups keep their height when the page grows.
wxSizer* TviPageFunc(wxWindow* parent, bool callFit, bool setSizer)
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(ChannelGroup(parent, "TVIDataTitle", ID_TVI_CHECK_FIRST), 0, wxEXPAND);
    // The second group continues the IDs of the first: its channel 1 is ID_TVI_CHECK_FIRST + 15
    // and its channel 15 is ID_TVI_CHECK_FIRST + 29. The page therefore needs 30 consecutive IDs
    // that no other control uses.
    wxSizer* compare = ChannelGroup(parent, "TVICmpICCTitle", ID_TVI_CHECK_FIRST + kChannelsPerGroup);
    top->Add(compare, 0, wxEXPAND);
    gTviCmpIccSizer = compare;

    auto* box = new wxStaticBox(parent, -1, "", wxDefaultPosition, wxDefaultSize, 0, "groupBox");
    auto* third = new wxStaticBoxSizer(box, wxVERTICAL);
    auto* options = new wxBoxSizer(wxHORIZONTAL);
    auto* keep = new wxCheckBox(parent, ID_TVI_KEEP_SCALING, "Keep scaling of Y-axis", wxDefaultPosition,
                                wxDefaultSize, 0, wxDefaultValidator, "check");
    keep->SetValue(true);
    options->Add(keep, 0, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    // A stretching gap, at least 20 wide, that takes up the spare width and so pushes the radio
    // box to the right edge.
    options->Add(20, 15, 1, wxALIGN_CENTER | wxALL, kBorder);
    const wxString methods[] = {"Murray Davies", "ISO20654 (SCTV)", "G7"};
    // With wxRA_SPECIFY_ROWS the 1 means one row, so the three methods stand side by side. The
    // selection index follows the order of the array, from 0 for "Murray Davies" to 2 for "G7";
    // reordering it changes what a stored or compared index means.
    auto* method = new wxRadioBox(parent, ID_TVI_METHOD, "", wxDefaultPosition, wxDefaultSize, 3, methods, 1,
                                  wxRA_SPECIFY_ROWS, wxDefaultValidator, "radioBox");
    method->SetSelection(0);
    options->Add(method, 0, wxALIGN_CENTER | wxALL, kBorder);
    third->Add(options, 0, wxEXPAND);
    auto* graph = new MvwxTVIGraphPane(parent, ID_TVI_GRAPH, wxSize(300, 300), 0);
    // The proportion of 1 is needed here and again where the box joins the page; without either
    // one the graph would not grow with the window.
    third->Add(graph, 1, wxEXPAND | wxALL, kBorder);
    top->Add(third, 1, wxEXPAND | wxALL, kBorder);
    return Finish(parent, top, callFit, setSizer);
}

// Two rows of selectors above a notebook that takes the remaining height. The data set and profile
// lists and the notebook are created empty and have to be filled after this call.
wxSizer* DorvikViewFunc(wxWindow* parent, bool callFit, bool setSizer)
{
    auto* top = new wxBoxSizer(wxVERTICAL);

    auto* row1 = new wxBoxSizer(wxHORIZONTAL);
    auto* dataSet = new wxChoice(parent, ID_VIEW_DATASET, wxDefaultPosition, wxSize(100, -1), 0, nullptr, 0,
                                 wxDefaultValidator, "choice");
    row1->Add(dataSet, 1, wxEXPAND | wxALL, kBorder);
    wxBitmap help;
    // The name is relative, so the current folder decides whether the picture is found. Testing
    // first avoids a logged load error for a missing file; the button then gets an invalid bitmap.
    // Loading a PNG also needs the PNG image handler to be registered beforehand.
    if (wxFileExists("HelpBtn.png"))
        help.LoadFile("HelpBtn.png", wxBITMAP_TYPE_PNG);
    auto* helpButton = new MvwxBitmapButton(parent, ID_VIEW_HELP, wxSize(24, 24), help, wxNullBitmap, wxNullBitmap,
                                            wxNullBitmap);
    row1->Add(helpButton, 0, wxALIGN_CENTER | wxALL, kBorder);
    top->Add(row1, 0, wxEXPAND | wxLEFT | wxRIGHT, kBorder);

    auto* row2 = new wxBoxSizer(wxHORIZONTAL);
    auto* profileCheck = new wxCheckBox(parent, ID_VIEW_PROFILE_CHECK, "ProfileCompareLbl", wxDefaultPosition,
                                        wxDefaultSize, 0, wxDefaultValidator, "check");
    row2->Add(profileCheck, 0, wxALIGN_CENTER | wxALL, kBorder);
    auto* profile = new MvwxFilteredComboBox(parent, ID_VIEW_PROFILE, "", wxDefaultPosition, wxSize(100, -1), 0,
                                             nullptr, wxCB_DROPDOWN, wxDefaultValidator, "comboBox");
    row2->Add(profile, 1, wxALIGN_CENTER | wxALL, kBorder);
    // Picture 0 is 16 x 15 pixels, smaller than the 24 x 24 control that holds it.
    auto* alert = new wxStaticBitmap(parent, ID_VIEW_PROFILE_ALERT, DorvikBitmapsFunc(0), wxDefaultPosition,
                                     wxSize(24, 24), 0, "staticBitmap");
    row2->Add(alert, 0, wxALIGN_CENTER | wxALL, kBorder);
    auto* compareCheck = new wxCheckBox(parent, ID_VIEW_COMPARE_CHECK, "MeasDataCompareLbl", wxDefaultPosition,
                                        wxDefaultSize, 0, wxDefaultValidator, "check");
    row2->Add(compareCheck, 0, wxALIGN_CENTER | wxALL, kBorder);
    const wxString compareItems[] = {"ChoiceItem"};
    auto* compare = new wxChoice(parent, ID_VIEW_COMPARE, wxDefaultPosition, wxSize(100, -1), 1, compareItems, 0,
                                 wxDefaultValidator, "choice");
    row2->Add(compare, 1, wxALIGN_CENTER | wxALL, kBorder);
    top->Add(row2, 0, wxEXPAND);

    auto* notebook = new wxNotebook(parent, ID_VIEW_NOTEBOOK, wxDefaultPosition, wxDefaultSize, 0, "notebook");
    top->Add(notebook, 1, wxEXPAND | wxALL, kBorder);
    top->Add(new wxBoxSizer(wxHORIZONTAL), 0, wxEXPAND);
    return Finish(parent, top, callFit, setSizer);
}

wxSizer* CurvePageFunc(wxWindow* parent, bool callFit, bool setSizer)
{
    auto* top = new wxBoxSizer(wxVERTICAL);

    auto* box = new wxStaticBox(parent, -1, "CurveGraphOptionsSizer", wxDefaultPosition, wxDefaultSize, 0,
                                "groupBox");
    auto* group = new wxStaticBoxSizer(box, wxVERTICAL);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    // The ID range, both ends included, decides how many boxes there are. A new ID placed between
    // the two constants adds a box here, so the range must hold nothing but these check boxes.
    for (int id = ID_CURVE_CHECK_FIRST; id <= ID_CURVE_CHECK_LAST; ++id)
        row->Add(new wxCheckBox(parent, id, "Check", wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator, "check"),
                 0, wxALIGN_CENTER | wxALL, kBorder);
    group->Add(row, 0, wxALIGN_CENTER_HORIZONTAL);
    top->Add(group, 0, wxEXPAND);
    gCurveOptionsSizer = group;

    auto* lower = new wxBoxSizer(wxVERTICAL);
    auto* methodRow = new wxBoxSizer(wxHORIZONTAL);
    methodRow->Add(new wxStaticText(parent, ID_CURVE_METHOD_LABEL, "Method", wxDefaultPosition, wxDefaultSize, 0,
                                    "staticText"),
                   0, wxALIGN_CENTER | wxALL, kBorder);
    methodRow->Add(new wxChoice(parent, ID_CURVE_METHOD, wxDefaultPosition, wxSize(200, -1), 0, nullptr, 0,
                                wxDefaultValidator, "choice"),
                   0, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    lower->Add(methodRow, 0, wxALIGN_CENTER_HORIZONTAL);
    // wxSHAPED keeps the proportions of the starting size, so a 300 x 300 graph stays square as it
    // grows, and the alignment centres it in the space left over.
    lower->Add(new MvwxGraphPane(parent, ID_CURVE_GRAPH, wxSize(300, 300), 0), 1, wxSHAPED | wxALIGN_CENTER);
    // The ratio held here is that of the minimum size of the whole block, method row included, so
    // it is not exactly square.
    top->Add(lower, 1, wxSHAPED | wxALIGN_CENTER);
    return Finish(parent, top, callFit, setSizer);
}

// The inner sizer fills the page while the graph in it is shaped, so on a wide page the square
// graph stands centred with empty space at its sides.
wxSizer* SpiderPageFunc(wxWindow* parent, bool callFit, bool setSizer)
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* inner = new wxBoxSizer(wxVERTICAL);
    inner->Add(new MvwxGraphPane(parent, ID_SPIDER_GRAPH, wxSize(300, 300), 0), 1, wxSHAPED | wxALIGN_CENTER);
    top->Add(inner, 1, wxEXPAND | wxALL, kBorder);
    return Finish(parent, top, callFit, setSizer);
}

// ---- Built-in pictures --------------------------------------------------------------

namespace {
// Entry 0: the 16 x 15 information mark in two colours.
const char* const kInfoXpm[] = {
    "16 15 2 1",
    ". c #ECECEC",
    "# c #1C5AA6",
    "......####......",
    ".....######.....",
    ".....######.....",
    "......####......",
    "................",
    "....#######.....",
    "....#######.....",
    "......#####.....",
    "......#####.....",
    "......#####.....",
    "......#####.....",
    "......#####.....",
    "......#####.....",
    "....#########...",
    "....#########...",
};

// The other entries: simple marks drawn from a shape, a size and a colour.
struct PictureSpec {
    int width, height;
    // Fill colour of the shape only; DrawPicture paints the surroundings.
    unsigned char r, g, b;
    int shape; // 0 disc, 1 square, 2 diamond, 3 triangle
};
// One entry fewer than the picture count because picture 0 is the XPM above; picture n is entry n
// - 1. Raising the count without adding a row still compiles, but leaves a zero-filled entry with
// width and height 0.
const PictureSpec kPictures[kDorvikBitmapCount - 1] = {
    {16, 16, 0, 128, 0, 0},   {16, 16, 200, 0, 0, 0},   {16, 16, 230, 160, 0, 2}, {16, 16, 0, 80, 200, 1},
    {16, 16, 90, 90, 90, 3},  {32, 32, 0, 128, 0, 0},   {32, 32, 200, 0, 0, 2},   {32, 32, 0, 80, 200, 1},
    {12, 13, 0, 0, 0, 3},     {12, 13, 0, 0, 0, 1},     {20, 20, 0, 150, 150, 0}, {20, 20, 150, 0, 150, 2},
    {24, 24, 30, 30, 160, 1}, {24, 24, 200, 100, 0, 3}, {28, 28, 0, 110, 60, 0},  {28, 28, 120, 0, 0, 2},
    {34, 32, 60, 60, 60, 1},  {34, 32, 0, 90, 180, 3},  {18, 14, 220, 0, 0, 0},   {18, 14, 0, 160, 0, 0},
    {14, 18, 230, 180, 0, 0},
};

// v grows downwards, as image rows do. The triangle has its tip at v = -0.9 and widens to the full
// width at v = 1; halfway, at v = 0.05, it reaches 0.95 / 1.9 = 0.5 to each side. Any shape number
// other than 0, 1 or 2 gives this triangle.
bool Inside(int shape, double u, double v) // u, v in -1 to 1
{
    switch (shape) {
    case 0: return u * u + v * v <= 1.0;
    case 1: return u > -0.8 && u < 0.8 && v > -0.8 && v < 0.8;
    case 2: return (u < 0 ? -u : u) + (v < 0 ? -v : v) <= 1.0;
    default: return v >= -0.9 && (u < 0 ? -u : u) <= (v + 0.9) / 1.9;
    }
}

wxBitmap DrawPicture(const PictureSpec& picture)
{
    wxImage image(picture.width, picture.height);
    // Square 16 and 32 pixel pictures are masked with the panel grey; the others carry alpha.
    const bool masked = picture.width == picture.height && (picture.width == 16 || picture.width == 32);
    // The alpha channel has to exist before SetAlpha is called in the loop.
    if (!masked)
        image.InitAlpha();
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            // Samples the centre of each pixel, which keeps the shapes symmetric. At width 16, x =
            // 0 gives -0.9375 and x = 15 gives 0.9375. A square, limited to 0.8, then covers
            // columns 2 to 13, as x = 1 gives -0.8125 and x = 2 gives -0.6875.
            const double u = (2.0 * x + 1.0) / picture.width - 1.0;
            const double v = (2.0 * y + 1.0) / picture.height - 1.0;
            const bool in = Inside(picture.shape, u, v);
            if (in)
                image.SetRGB(x, y, picture.r, picture.g, picture.b);
            else
                image.SetRGB(x, y, 236, 236, 236);
            if (!masked)
                image.SetAlpha(x, y, in ? 255 : 0);
        }
    }
    // The mask matches by colour, so it must equal the grey painted outside the shape. A masked
    // entry whose own colour was 236, 236, 236 would disappear entirely.
    if (masked)
        image.SetMaskColour(236, 236, 236);
    return wxBitmap(image);
}
}  // namespace

// Valid indexes run from 0 to kDorvikBitmapCount - 1; a negative or larger one yields the null
// bitmap. Nothing is cached, so each call builds its picture again.
wxBitmap DorvikBitmapsFunc(int index)
{
    if (index == 0)
        return wxBitmap(kInfoXpm);
    // Index 0 has been dealt with above, so the subtraction below cannot go under the table: index
    // 1 reads entry 0, a green 16 x 16 disc.
    if (index < 1 || index >= kDorvikBitmapCount)
        return wxNullBitmap;
    return DrawPicture(kPictures[index - 1]);
}

// ---- Main window of the data editor ------------------------------------------------

wxSizer* gDorvikCompareSizer = nullptr;
// Like its two neighbours, null until DorvikSkelFunc3 has run.
wxSizer* gDorvikViewSizer = nullptr;
wxSizer* gDorvikSaveLogSizer = nullptr;

namespace {

// A PNG of the current folder (the program's folder after start-up); an empty picture
// when the file is missing or does not load, so the button shows nothing.
wxBitmap PictureFile(const char* name)
{
    if (!wxFileName::FileExists(name))
        return wxBitmap();
    // Suppresses log messages until the function returns, so a damaged file produces an empty
    // picture without a message box.
    wxLogNull quiet;
    wxImage image;
    if (!image.LoadFile(name, wxBITMAP_TYPE_PNG))
        return wxBitmap();
    return wxBitmap(image);
}

// side sets the size of the square control, not of the picture, which is passed on unscaled. The
// three further bitmaps are left empty.
MvwxBitmapButton* PictureButton(wxWindow* parent, int id, const char* file, int side)
{
    return new MvwxBitmapButton(parent, id, wxSize(side, side), PictureFile(file), wxBitmap(), wxBitmap(), wxBitmap());
}

MvwxBitmapToggleButton* PictureToggle(wxWindow* parent, int id, const char* file, int side)
{
    return new MvwxBitmapToggleButton(
        parent, id, wxSize(side, side), PictureFile(file), wxBitmap(), wxBitmap(), wxBitmap());
}

// The key itself becomes the visible label; no text is looked up for it here.
wxStaticText* KeyText(wxWindow* parent, int id, const char* key)
{
    return new wxStaticText(parent, id, key, wxDefaultPosition, wxDefaultSize, 0, "staticText");
}

// Alignment flags that a box sizer ignores (along its own direction, or across it beside
// wxEXPAND) are dropped: the toolkit would assert on them and lay out the same without.
int EffectiveFlags(const wxBoxSizer* sizer, int flags)
{
    const bool vertical = sizer->GetOrientation() == wxVERTICAL;
    // Alignment along the sizer's own direction, where the proportion decides the position. In a
    // vertical sizer wxEXPAND | wxALIGN_CENTER_VERTICAL comes out as plain wxEXPAND. wxALIGN_TOP
    // and wxALIGN_LEFT are zero in wxWidgets and need no handling.
    const int along = vertical ? (wxALIGN_BOTTOM | wxALIGN_CENTER_VERTICAL) : (wxALIGN_RIGHT | wxALIGN_CENTER_HORIZONTAL);
    const int across = vertical ? (wxALIGN_RIGHT | wxALIGN_CENTER_HORIZONTAL) : (wxALIGN_BOTTOM | wxALIGN_CENTER_VERTICAL);
    // Both centring bits have to be set for this exit. Together with wxEXPAND the flags go on
    // instead, and lose one centring bit in each of the two steps below.
    if ((flags & wxALIGN_CENTER) == wxALIGN_CENTER && !(flags & wxEXPAND))
        return flags; // the toolkit takes centre in both directions as it stands
    flags &= ~along;
    // An expanded item already fills the cross direction, so alignment there matters only without
    // wxEXPAND.
    if (flags & wxEXPAND)
        flags &= ~across;
    return flags;
}

// Accepts static box and wrap sizers too, since both derive from wxBoxSizer. The border is passed
// on if at least one side flag is set and is 0 otherwise, so giving a width without a side has no
// effect.
void Put(wxBoxSizer* sizer, wxWindow* window, int proportion, int flags, int border = 0)
{
    sizer->Add(window, proportion, EffectiveFlags(sizer, flags), (flags & wxALL) ? border : 0);
}

void Put(wxBoxSizer* sizer, wxSizer* child, int proportion, int flags, int border = 0)
{
    sizer->Add(child, proportion, EffectiveFlags(sizer, flags), (flags & wxALL) ? border : 0);
}

// A button (or toggle) with its caption beside it, in a horizontal box.
wxBoxSizer* PictureGroup(wxWindow* button, wxStaticText* caption, int captionProportion)
{
    auto* group = new wxBoxSizer(wxHORIZONTAL);
    // Only the caption can be given a proportion, so the button keeps its size when the group gets
    // wider.
    Put(group, button, 0, wxALIGN_CENTER | wxALL, kBorder);
    Put(group, caption, captionProportion, wxALIGN_CENTER | wxALL, kBorder);
    return group;
}

} // namespace

// Places the banners at top and bottom, with the tool panel to the left of the splitter and its
// button row between them. The two banners and the tool panel must already be children of parent,
// as they are found by ID and not created here.
wxSizer* DorvikSkelFunc3(wxWindow* parent, bool callFit, bool setSizer)
{
    auto* root = new wxBoxSizer(wxVERTICAL);
    Put(root, parent->FindWindow(ID_DORVIK_TOP_BANNER), 0, wxEXPAND | wxALIGN_CENTER_VERTICAL);

    auto* boxA = new wxBoxSizer(wxHORIZONTAL);
    // The tool column keeps to the top however tall the window is.
    Put(boxA, parent->FindWindow(ID_DORVIK_TOOL_PANEL), 0, wxALIGN_TOP);
    auto* boxB = new wxBoxSizer(wxHORIZONTAL);
    auto* boxC = new wxBoxSizer(wxVERTICAL);
    auto* splitter = new wxSplitterWindow(parent, ID_DORVIK_SPLITTER, wxDefaultPosition, wxSize(200, 160),
        wxSP_LIVE_UPDATE | wxCLIP_CHILDREN, "splitter");
    // The splitter starts without panes; they are set after this call. A minimum above zero also
    // stops the user from closing a pane by dragging the sash to the edge.
    splitter->SetMinimumPaneSize(100);
    Put(boxC, splitter, 1, wxEXPAND | wxALIGN_CENTER_VERTICAL);

    // The buttons under the lists wrap to a second row where the window is narrow: in one
    // row beside the tool column they hold the window wider than a screen of 1280 pixels.
    auto* boxD = new wxWrapSizer(wxHORIZONTAL, 0);
    // Holds compare, view and evaluate as a single item of the wrap sizer, so these three stay on
    // one line. A break can come only before or after the group, the gap, the save group or the
    // help button.
    auto* boxE = new wxBoxSizer(wxHORIZONTAL);
    wxBoxSizer* compare = PictureGroup(
        PictureToggle(parent, ID_DORVIK_COMPARE, "compare.png", 32), KeyText(parent, ID_DORVIK_COMPARE_LBL, "CompareLbl"), 1);
    Put(boxE, compare, 1, wxALIGN_CENTER);
    wxBoxSizer* view = PictureGroup(
        PictureToggle(parent, ID_DORVIK_VIEW, "view.png", 32), KeyText(parent, ID_DORVIK_VIEW_LBL, "ViewLbl"), 1);
    Put(boxE, view, 1, wxALIGN_CENTER);
    wxBoxSizer* evaluate = PictureGroup(PictureButton(parent, ID_DORVIK_EVALUATE, "proofevaluation.png", 33),
        KeyText(parent, ID_DORVIK_EVALUATE_LBL, "EvaluateLbl"), 0);
    Put(boxE, evaluate, 1, wxALIGN_CENTER | wxALL, kBorder);
    Put(boxD, boxE, 0, wxALIGN_CENTER);
    // Added directly because Put has no form for spacers.
    boxD->Add(20, 20, 1, wxALIGN_CENTER | wxALL, kBorder);
    wxBoxSizer* saveLog = PictureGroup(PictureButton(parent, ID_DORVIK_SAVE_LOG, "save.png", 32),
        KeyText(parent, ID_DORVIK_SAVE_LOG_LBL, "SaveHistoryLogLbl"), 1);
    Put(boxD, saveLog, 0, wxALIGN_CENTER | wxALL, kBorder);
    Put(boxD, PictureButton(parent, ID_DORVIK_HELP, "HelpBtn.png", 24), 0, wxALIGN_CENTER | wxALL, kBorder);
    Put(boxC, boxD, 0, wxEXPAND | wxALIGN_CENTER_VERTICAL | wxALL, kBorder);

    Put(boxB, boxC, 1, wxEXPAND | wxALIGN_CENTER_HORIZONTAL);
    Put(boxA, boxB, 1, wxEXPAND | wxALIGN_CENTER_HORIZONTAL);
    Put(root, boxA, 1, wxEXPAND | wxALIGN_CENTER_VERTICAL);
    Put(root, parent->FindWindow(ID_DORVIK_BOTTOM_BANNER), 0, wxEXPAND | wxALIGN_CENTER_VERTICAL);

    // Each pointer covers a button together with its caption, so showing or hiding through it
    // affects both. The evaluate group is not published.
    gDorvikCompareSizer = compare;
    gDorvikViewSizer = view;
    gDorvikSaveLogSizer = saveLog;
    return Finish(parent, root, callFit, setSizer);
}

// Needs the info panel to exist as a child of parent already; the list and the gear button are
// created here.
wxSizer* DorvikLoadFunc3(wxWindow* parent, bool callFit, bool setSizer)
{
    auto* root = new wxBoxSizer(wxVERTICAL);
    auto* box = new wxStaticBox(parent, -1, "Data Sets", wxDefaultPosition, wxDefaultSize, 0, "groupBox");
    auto* group = new wxStaticBoxSizer(box, wxVERTICAL);
    // A report list shows no rows until columns are inserted, and none are added here.
    auto* list = new wxListView(parent, ID_DORVIK_DATA_LIST, wxDefaultPosition, wxSize(160, 120),
        wxLC_REPORT | wxSUNKEN_BORDER, wxDefaultValidator, "listCtrl");
    Put(group, list, 1, wxEXPAND | wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    auto* inner = new wxBoxSizer(wxHORIZONTAL);
    // The info panel takes all the spare width, while the gear button beside it stays at its fixed
    // size.
    Put(inner, parent->FindWindow(ID_DORVIK_INFO_PANEL), 1, wxEXPAND);
    Put(inner, PictureButton(parent, ID_DORVIK_GEAR, "gear.png", 22), 0, wxALIGN_CENTER | wxALL, kBorder);
    Put(row, inner, 1, wxALIGN_CENTER);
    Put(group, row, 0, wxEXPAND | wxALIGN_CENTER_VERTICAL);
    Put(root, group, 1, wxEXPAND | wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    return Finish(parent, root, callFit, setSizer);
}

wxSizer* DorvikHistoryFunc(wxWindow* parent, bool callFit, bool setSizer)
{
    auto* root = new wxBoxSizer(wxVERTICAL);
    auto* box = new wxStaticBox(parent, -1, "History", wxDefaultPosition, wxDefaultSize, 0, "groupBox");
    auto* group = new wxStaticBoxSizer(box, wxVERTICAL);
    // Starts empty and allows one selected entry at a time. The proportion of 1 on both the list
    // and its group lets it fill the window.
    auto* list = new wxListBox(
        parent, ID_DORVIK_HISTORY_LIST, wxDefaultPosition, wxSize(80, 100), 0, nullptr, wxLB_SINGLE, wxDefaultValidator, "listBox");
    Put(group, list, 1, wxEXPAND | wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    Put(root, group, 1, wxEXPAND | wxALL, kBorder);
    return Finish(parent, root, callFit, setSizer);
}

// ---- Diagnostic dialog ----------------------------------------------------------------

wxSizer* DiagnosticDlgFunc(wxWindow* parent, bool callFit, bool setSizer)
{
    auto* top = new wxBoxSizer(wxVERTICAL);

    // Controls are created in the order in which they appear, which also gives the Tab order;
    // moving a creation changes keyboard navigation.
    auto* query = new wxBoxSizer(wxHORIZONTAL);
    const wxString initial[] = {"ComboItem"};
    // The one initial item serves both as the list content and as the text shown at first.
    auto* reports = new MvwxFilteredComboBox(parent, ID_DIAG_REPORTS, initial[0], wxDefaultPosition,
                                             wxSize(100, -1), 1, initial, wxCB_DROPDOWN, wxDefaultValidator,
                                             "comboBox");
    query->Add(reports, 1, wxALIGN_CENTER | wxALL, kBorder);
    auto* parameter = new wxTextCtrl(parent, ID_DIAG_PARAMETER, "", wxDefaultPosition, wxSize(80, -1), 0,
                                     wxDefaultValidator, "text");
    query->Add(parameter, 1, wxALIGN_CENTER | wxALL, kBorder);
    auto* update = new wxButton(parent, ID_DIAG_UPDATE, "Update", wxDefaultPosition, wxDefaultSize, 0,
                                wxDefaultValidator, "button");
    query->Add(update, 0, wxALIGN_CENTER | wxALL, kBorder);
    auto* automatic = new wxCheckBox(parent, ID_DIAG_AUTO, "Auto", wxDefaultPosition, wxDefaultSize, 0,
                                     wxDefaultValidator, "check");
    query->Add(automatic, 0, wxALIGN_CENTER | wxALL, kBorder);
    // The row stretches the line to its full height; 20 is only its minimum, and -1 leaves the
    // width to the platform.
    auto* line = new wxStaticLine(parent, ID_DIAG_LINE, wxDefaultPosition, wxSize(-1, 20), wxLI_VERTICAL,
                                  "staticLine");
    query->Add(line, 0, wxEXPAND | wxALL, kBorder);
    auto* reset = new wxButton(parent, ID_DIAG_RESET, "Reset", wxDefaultPosition, wxDefaultSize, 0,
                               wxDefaultValidator, "button");
    query->Add(reset, 0, wxALIGN_CENTER | wxALL, kBorder);
    top->Add(query, 0, wxEXPAND | wxALL, kBorder);

    auto* filterRow = new wxBoxSizer(wxHORIZONTAL);
    auto* label = new wxStaticText(parent, ID_DIAG_FILTER_LABEL, "Filter:", wxDefaultPosition, wxDefaultSize, 0,
                                   "staticText");
    filterRow->Add(label, 0, wxALIGN_CENTER | wxALL, kBorder);
    auto* filter = new wxTextCtrl(parent, ID_DIAG_FILTER, "", wxDefaultPosition, wxSize(80, -1), 0,
                                  wxDefaultValidator, "text");
    filterRow->Add(filter, 1, wxALIGN_CENTER | wxALL, kBorder);
    // Has no top border because the query row above already leaves 5 pixels below itself; wxALL
    // here would double the gap.
    top->Add(filterRow, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, kBorder);

    auto* output = new wxTextCtrl(parent, ID_DIAG_OUTPUT, "", wxDefaultPosition, wxSize(80, 40), wxTE_MULTILINE,
                                  wxDefaultValidator, "text");
    // The only row with a proportion, so all extra height of the dialog goes to the output text
    // and the 40 pixels are merely its minimum.
    top->Add(output, 1, wxEXPAND | wxALL, kBorder);

    // Same contract as Finish: without setSizer the sizer is returned unattached, and callFit is
    // ignored.
    if (setSizer) {
        parent->SetSizer(top);
        if (callFit)
            top->SetSizeHints(parent);
    }
    return top;
}
