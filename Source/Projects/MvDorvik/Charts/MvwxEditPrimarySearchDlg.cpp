/*
 * Shows the named colours of a data set in a list and narrows it as the user types. Fill copies
 * the data set, makes one swatch per entry and sizes the dialog; FilterList later rebuilds the
 * rows from that copy, reusing the swatches. An entry's number links everything: it is the key in
 * the data set, the index of its swatch and the data of its row, so a row leads back to its entry
 * whatever the filter hides. Activating a row stores that number in mSelection and ends the modal
 * loop.
 */
#include "Projects/MvDorvik/Charts/MvwxEditPrimarySearchDlg.h"

#include <algorithm>
#include <cstdint>

#include <wx/display.h>
#include <wx/imaglist.h>
#include <wx/listctrl.h>
#include <wx/sizer.h>
#include <wx/settings.h>
#include <wx/srchctrl.h>
#include <wx/utils.h>

#include "MvColor/Science/MvColorTrafo.h"
#include "MvColor/Science/MvColors.h"
#include "MvCore/MvError.h"
#include "MvLanguage/MvLanguage.h"
#include "MvwxClasses/Foundation/MvwxBase.h"
#include "MvwxClasses/Foundation/MvwxControls.h"

namespace {

// Drops the fraction and keeps the low eight bits, so 255.7 gives 255 while 256 would wrap to 0.
// DisplayColour clips before it calls this.
unsigned char ByteOf(double value)
{
    return static_cast<unsigned char>(static_cast<int64_t>(value) & 0xFF);
}

// The display colour of a colour text of any CIE type, through the shared default
// conversion (the CIE one has no RGB); black when it does not read.
wxColour DisplayColour(const MvString& text)
{
    try {
        MvVector rgb = ColorConvert(MvColorType::RGB, MvColors::ColorFromString(MvColorType::CIEClass, text, true));
        // The three components are read by index below, so a shorter vector has to leave here.
        if (rgb.GetDim() < 3)
            return *wxBLACK;
        MvColors::ClipToColorRange(rgb, 0.0);
        return wxColour(ByteOf(rgb[0]), ByteOf(rgb[1]), ByteOf(rgb[2]), wxALPHA_OPAQUE);
    } catch (const MvError&) {
        return *wxBLACK;
    }
}

} // namespace

// clang-format off
wxBEGIN_EVENT_TABLE(MvwxEditPrimarySearchDlg, wxDialog)
    EVT_SEARCH_CANCEL(wxID_ANY, MvwxEditPrimarySearchDlg::OnSearch)
    EVT_SEARCH(wxID_ANY, MvwxEditPrimarySearchDlg::OnSearch)
    EVT_TEXT_ENTER(wxID_ANY, MvwxEditPrimarySearchDlg::OnSearch)
    EVT_TEXT(wxID_ANY, MvwxEditPrimarySearchDlg::OnSearch)
    EVT_ACTIVATE(MvwxEditPrimarySearchDlg::OnActivate)
    EVT_CHAR_HOOK(MvwxEditPrimarySearchDlg::OnCharHook)
wxEND_EVENT_TABLE()
// clang-format on

MvwxEditPrimarySearchDlg::MvwxEditPrimarySearchDlg(wxWindow* parent, const wxString& title) :
    wxDialog(parent, wxID_ANY, title, wxDefaultPosition, wxDefaultSize, kStyle, "dialog")
{
    mList = new wxListView(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLC_REPORT, wxDefaultValidator,
        "listCtrl");
    mSearch = new wxSearchCtrl(this, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize, wxTE_PROCESS_ENTER,
        wxDefaultValidator, "searchCtrl");
    mSwatches = std::make_unique<wxImageList>(mSwatchSize, mSwatchSize, true, 1);
    mList->SetImageList(mSwatches.get(), wxIMAGE_LIST_SMALL);
    mList->InsertColumn(0, MvwxToWxString(MvLanguage::Get()->GetString("Name", "Name", true)));
    mList->SetColumnWidth(0, mList->GetClientSize().GetWidth());
    mList->Bind(wxEVT_LIST_ITEM_ACTIVATED, &MvwxEditPrimarySearchDlg::OnItemActivated, this);
    // Ahead of the field's own handling, which takes an Enter in an empty field.
    mSearch->Bind(wxEVT_TEXT_ENTER, &MvwxEditPrimarySearchDlg::OnSearch, this);
    mSearch->ShowCancelButton(true);

    auto* outer = new wxBoxSizer(wxVERTICAL);
    auto* inner = new wxBoxSizer(wxVERTICAL);
    inner->Add(mList, 1, wxEXPAND | wxALL, wxSizerFlags::GetDefaultBorder());
    inner->Add(mSearch, 0, wxEXPAND | wxALL, wxSizerFlags::GetDefaultBorder());
    outer->Add(inner, 1, wxEXPAND | wxALL, wxSizerFlags::GetDefaultBorder());
    SetSizer(outer);
    // Runs with no entries yet, which gives the list the height of one row and its least width;
    // Fill calls it again with the real entries.
    FitToEntries();
    // Keeps the single column as wide as the list when the user resizes the dialog. The event is
    // skipped so that the list still does its own resizing.
    mList->Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
        mList->SetColumnWidth(0, mList->GetClientSize().GetWidth());
        event.Skip();
    });
}

void MvwxEditPrimarySearchDlg::FitToEntries()
{
    int width = kMinListWidth;
    const int count = mEntries.GetCount();
    for (int i = 0; i < count; ++i) {
        const wxString name = MvwxToWxString(mEntries.GetString(MvString::Format("%d/Name", i), MvString()));
        width = std::max(width, mList->GetTextExtent(name).GetWidth());
    }
    // The swatch, the gaps around it and the cell's margins beside the name; a scroll bar
    // when the rows do not all show.
    width += 3 * mSwatchSize + std::max(0, wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, mList));
    const int row = std::max(mList->GetCharHeight(), mSwatchSize) + 8;
    // With 24-pixel rows, 40 entries are held to 16 rows and ask for 17 * 24 + 8 = 416 pixels; an
    // empty set still counts as one row.
    const int rows = std::clamp(count, 1, kVisibleRows);
    // The header row and the border above and below the rows.
    const wxSize wanted(width, (rows + 1) * row + 8);
    const wxRect display = wxDisplay(wxDisplay::GetFromWindow(GetParent() ? GetParent() : this)).GetClientArea();
    // Long names or many rows take at most three quarters of the display's usable area: 810 pixels
    // of a height of 1080.
    mList->SetMinSize(wxSize(std::min(wanted.x, display.width * 3 / 4), std::min(wanted.y, display.height * 3 / 4)));
    // The limit from an earlier call is lifted first, as it could keep the dialog from shrinking
    // to a smaller set. The fitted size then becomes the new limit.
    SetMinSize(wxDefaultSize);
    Fit();
    SetMinSize(GetSize());
    Layout();
    mList->SetColumnWidth(0, mList->GetClientSize().GetWidth());
    CentreOnParent(wxBOTH);
}

// The list is a child window and is destroyed by the base class, after mSwatches has already gone,
// so it must let go of the image list here.
MvwxEditPrimarySearchDlg::~MvwxEditPrimarySearchDlg()
{
    if (mList)
        mList->SetImageList(nullptr, wxIMAGE_LIST_SMALL);
}

void MvwxEditPrimarySearchDlg::Fill(const MvDataBase& record)
{
    mEntries = record;
    mList->DeleteAllItems();
    // Emptied together with the rows, so that the swatch added for entry i again gets index i.
    mSwatches->RemoveAll();
    for (int i = 0; i < mEntries.GetCount(); ++i) {
        const MvString text = mEntries.GetString(MvString::Format("%d/CIEVal", i), MvString());
        MvwxRgbaBitmap swatch(wxSize(mSwatchSize, mSwatchSize), DisplayColour(text), *wxBLACK, 0);
        mSwatches->Add(swatch.GetBitmap());
        InsertEntry(i, mEntries.GetString(MvString::Format("%d/Name", i), MvString()));
    }
    FitToEntries();
}

void MvwxEditPrimarySearchDlg::InsertEntry(int index, const MvString& name)
{
    // The row goes to the end, but image and data take the entry's number: entry 7 as the sole
    // match sits in row 0 and still carries 7.
    const long at = mList->InsertItem(mList->GetItemCount(), MvwxToWxString(name), index);
    mList->SetItemData(at, index);
}

void MvwxEditPrimarySearchDlg::FilterList()
{
    wxBusyCursor busy;
    mList->Freeze();
    // Rebuilt from mEntries and not from the rows on show, so deleting a letter brings entries
    // back. Freeze and Thaw must stay paired, or the list would stop repainting.
    mList->DeleteAllItems();
    // ASCII letters only are folded: the names are UTF-8 and other letters match as typed.
    const MvString search = MvwxToMvString(mSearch->GetValue()).ToLower();
    for (int i = 0; i < mEntries.GetCount(); ++i) {
        const MvString name = mEntries.GetString(MvString::Format("%d/Name", i), MvString());
        if (search.IsEmpty() || name.ToLower().Find(search) >= 0)
            InsertEntry(i, name);
    }
    mList->Thaw();
}

void MvwxEditPrimarySearchDlg::OnItemActivated(wxListEvent& event)
{
    // The data is the entry's number, which differs from the row number once a filter hides
    // earlier entries.
    mSelection = static_cast<int>(event.GetData());
    EndModal(wxID_OK);
}

void MvwxEditPrimarySearchDlg::OnSearch(wxCommandEvent& event)
{
    if (event.GetEventObject() == mSearch)
        FilterList();
    // Text changes go on to further handlers; the Enter, search and cancel events end here.
    if (event.GetEventType() == wxEVT_TEXT)
        event.Skip();
}

void MvwxEditPrimarySearchDlg::OnCharHook(wxKeyEvent& event)
{
    // EndModal is valid just for a dialog shown modally. Other keys must be skipped, or they would
    // not reach the list and the search field.
    if (event.GetKeyCode() == WXK_ESCAPE && !event.HasAnyModifiers() && IsModal())
        EndModal(wxID_CANCEL);
    else
        event.Skip();
}

void MvwxEditPrimarySearchDlg::OnActivate(wxActivateEvent& event)
{
    // Lets the user type a search as soon as the dialog becomes active.
    if (event.GetActive() && mSearch)
        mSearch->SetFocus();
    event.Skip();
}
