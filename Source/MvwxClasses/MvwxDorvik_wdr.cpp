#include "MvwxClasses/MvwxDorvik_wdr.h"

#include <wx/checkbox.h>
#include <wx/filename.h>
#include <wx/listbox.h>
#include <wx/listctrl.h>
#include <wx/log.h>
#include <wx/radiobox.h>
#include <wx/sizer.h>
#include <wx/splitter.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

#include "MvwxClasses/MvwxControls.h"
#include "MvwxClasses/MvwxTVIGraphPane.h"

wxSizer* gTviCmpIccSizer = nullptr;

namespace {
constexpr int kBorder = 5;
constexpr int kChannelsPerGroup = 15;
constexpr int kFirstRow = 8;

// Two rows of channel check boxes (8 and 7), captions "1" to "15", all checked.
wxSizer* ChannelGroup(wxWindow* parent, const char* caption, int firstId)
{
    auto* box = new wxStaticBox(parent, -1, caption, wxDefaultPosition, wxDefaultSize, 0, "groupBox");
    auto* group = new wxStaticBoxSizer(box, wxVERTICAL);
    wxBoxSizer* row = nullptr;
    for (int i = 0; i < kChannelsPerGroup; ++i) {
        if (i == 0 || i == kFirstRow) {
            row = new wxBoxSizer(wxHORIZONTAL);
            group->Add(row, 0, wxALIGN_CENTER | wxALL, kBorder);
        }
        auto* check = new wxCheckBox(parent, firstId + i, wxString::Format("%d", i + 1), wxDefaultPosition,
                                     wxDefaultSize, 0, wxDefaultValidator, "check");
        check->SetValue(true);
        row->Add(check, 0, wxALIGN_CENTER | wxALL, kBorder);
    }
    return group;
}
}  // namespace

wxSizer* TviPageFunc(wxWindow* parent, bool callFit, bool setSizer)
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(ChannelGroup(parent, "TVIDataTitle", ID_TVI_CHECK_FIRST), 0, wxEXPAND);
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
    options->Add(20, 15, 1, wxALIGN_CENTER | wxALL, kBorder);
    const wxString methods[] = {"Murray Davies", "ISO20654 (SCTV)", "G7"};
    auto* method = new wxRadioBox(parent, ID_TVI_METHOD, "", wxDefaultPosition, wxDefaultSize, 3, methods, 1,
                                  wxRA_SPECIFY_ROWS, wxDefaultValidator, "radioBox");
    method->SetSelection(0);
    options->Add(method, 0, wxALIGN_CENTER | wxALL, kBorder);
    third->Add(options, 0, wxEXPAND);
    auto* graph = new MvwxTVIGraphPane(parent, ID_TVI_GRAPH, wxSize(300, 300), 0);
    third->Add(graph, 1, wxEXPAND | wxALL, kBorder);
    top->Add(third, 1, wxEXPAND | wxALL, kBorder);

    if (setSizer) {
        parent->SetSizer(top);
        if (callFit)
            top->SetSizeHints(parent);
    }
    return top;
}

// ---- Main window of the data editor ------------------------------------------------

wxSizer* gDorvikCompareSizer = nullptr;
wxSizer* gDorvikViewSizer = nullptr;
wxSizer* gDorvikSaveLogSizer = nullptr;

namespace {

// A PNG of the current folder (the program's folder after start-up); an empty picture
// when the file is missing or does not load, so the button shows nothing.
wxBitmap PictureFile(const char* name)
{
    if (!wxFileName::FileExists(name))
        return wxBitmap();
    wxLogNull quiet;
    wxImage image;
    if (!image.LoadFile(name, wxBITMAP_TYPE_PNG))
        return wxBitmap();
    return wxBitmap(image);
}

MvwxBitmapButton* PictureButton(wxWindow* parent, int id, const char* file, int side)
{
    return new MvwxBitmapButton(parent, id, wxSize(side, side), PictureFile(file), wxBitmap(), wxBitmap(), wxBitmap());
}

MvwxBitmapToggleButton* PictureToggle(wxWindow* parent, int id, const char* file, int side)
{
    return new MvwxBitmapToggleButton(
        parent, id, wxSize(side, side), PictureFile(file), wxBitmap(), wxBitmap(), wxBitmap());
}

wxStaticText* KeyText(wxWindow* parent, int id, const char* key)
{
    return new wxStaticText(parent, id, key, wxDefaultPosition, wxDefaultSize, 0, "staticText");
}

// Alignment flags that a box sizer ignores (along its own direction, or across it beside
// wxEXPAND) are dropped: the toolkit would assert on them and lay out the same without.
int EffectiveFlags(const wxBoxSizer* sizer, int flags)
{
    const bool vertical = sizer->GetOrientation() == wxVERTICAL;
    const int along = vertical ? (wxALIGN_BOTTOM | wxALIGN_CENTER_VERTICAL) : (wxALIGN_RIGHT | wxALIGN_CENTER_HORIZONTAL);
    const int across = vertical ? (wxALIGN_RIGHT | wxALIGN_CENTER_HORIZONTAL) : (wxALIGN_BOTTOM | wxALIGN_CENTER_VERTICAL);
    if ((flags & wxALIGN_CENTER) == wxALIGN_CENTER && !(flags & wxEXPAND))
        return flags; // the toolkit takes centre in both directions as it stands
    flags &= ~along;
    if (flags & wxEXPAND)
        flags &= ~across;
    return flags;
}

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
    Put(group, button, 0, wxALIGN_CENTER | wxALL, kBorder);
    Put(group, caption, captionProportion, wxALIGN_CENTER | wxALL, kBorder);
    return group;
}

wxSizer* Finish(wxWindow* parent, wxSizer* root, bool callFit, bool setSizer)
{
    if (setSizer) {
        parent->SetSizer(root);
        if (callFit)
            root->SetSizeHints(parent);
    }
    return root;
}

} // namespace

wxSizer* DorvikSkelFunc3(wxWindow* parent, bool callFit, bool setSizer)
{
    auto* root = new wxBoxSizer(wxVERTICAL);
    Put(root, parent->FindWindow(ID_DORVIK_TOP_BANNER), 0, wxEXPAND | wxALIGN_CENTER_VERTICAL);

    auto* boxA = new wxBoxSizer(wxHORIZONTAL);
    Put(boxA, parent->FindWindow(ID_DORVIK_TOOL_PANEL), 0, wxALIGN_CENTER);
    auto* boxB = new wxBoxSizer(wxHORIZONTAL);
    auto* boxC = new wxBoxSizer(wxVERTICAL);
    auto* splitter = new wxSplitterWindow(parent, ID_DORVIK_SPLITTER, wxDefaultPosition, wxSize(200, 160),
        wxSP_LIVE_UPDATE | wxCLIP_CHILDREN, "splitter");
    splitter->SetMinimumPaneSize(100);
    Put(boxC, splitter, 1, wxEXPAND | wxALIGN_CENTER_VERTICAL);

    auto* boxD = new wxBoxSizer(wxHORIZONTAL);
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

    gDorvikCompareSizer = compare;
    gDorvikViewSizer = view;
    gDorvikSaveLogSizer = saveLog;
    return Finish(parent, root, callFit, setSizer);
}

wxSizer* DorvikLoadFunc3(wxWindow* parent, bool callFit, bool setSizer)
{
    auto* root = new wxBoxSizer(wxVERTICAL);
    auto* box = new wxStaticBox(parent, -1, "Data Sets", wxDefaultPosition, wxDefaultSize, 0, "groupBox");
    auto* group = new wxStaticBoxSizer(box, wxVERTICAL);
    auto* list = new wxListView(parent, ID_DORVIK_DATA_LIST, wxDefaultPosition, wxSize(160, 120),
        wxLC_REPORT | wxSUNKEN_BORDER, wxDefaultValidator, "listCtrl");
    Put(group, list, 1, wxEXPAND | wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    auto* inner = new wxBoxSizer(wxHORIZONTAL);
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
    auto* list = new wxListBox(
        parent, ID_DORVIK_HISTORY_LIST, wxDefaultPosition, wxSize(80, 100), 0, nullptr, wxLB_SINGLE, wxDefaultValidator, "listBox");
    Put(group, list, 1, wxEXPAND | wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    Put(root, group, 1, wxEXPAND | wxALL, kBorder);
    return Finish(parent, root, callFit, setSizer);
}
