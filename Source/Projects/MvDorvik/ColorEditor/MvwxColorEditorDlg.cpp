// The colour editor window: construction, showing and closing, and the list's swatches.
#include "Projects/MvDorvik/ColorEditor/MvwxColorEditorDlg.h"

#include <algorithm>

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/gauge.h>
#include <wx/image.h>
#include <wx/imaglist.h>
#include <wx/listctrl.h>
#include <wx/log.h>
#include <wx/srchctrl.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include "MvLanguage/MvLanguage.h"
#include "MvwxClasses/Foundation/MvMessageIds.h"
#include "MvwxClasses/Foundation/Mvwx.h"
#include "MvwxClasses/Foundation/MvwxBase.h"
#include "MvwxClasses/Foundation/MvwxControls.h"
#include "MvwxClasses/Foundation/MvwxValidators.h"
#include "MvwxClasses/Layouts/MvwxDorvikTools_wdr.h"
#include "MvwxClasses/Views/MvwxColorPane.h"

namespace {

// The constructor reads the window size under these keys and the destructor stores it.
constexpr const char* kWidthKey = "ColorPicker/Width";
constexpr const char* kHeightKey = "ColorPicker/Height";
// The list columns: header key (stored width under it) and default width.
struct Column {
    const char* key;
    int width;
};
// The position in this table is the column number. The report's sort code relies on column 0 being
// the colour and column 4 the current dE, so reordering the entries means changing it too.
constexpr Column kListColumns[MvwxColorEditorDlg::kColumns] = {
    {"ColorEditor::Hdr::Color", 250},
    {"ColorEditor::Hdr::Measured", 160},
    {"ColorEditor::Hdr::CurrentDCS", 160},
    {"ColorEditor::Hdr::ProfileDCS", 160},
    {"ColorEditor::Hdr::dECurrent", 90},
};
constexpr int kBoldLabels[] = {ID_CE_HEAD_COLOR, ID_CE_HEAD_LAB, ID_CE_HEAD_DE76, ID_CE_HEAD_DE00,
    ID_CE_REFERENCE, ID_CE_PROFILE_HEAD, ID_CE_CURRENT};
constexpr int kBoldWeight = 700;
// The characters a CIE or DCS text may hold.
constexpr const char* kValueCharacters = "+-0123456789., ";
constexpr int kGaugeRange = 1000;

wxString Localised(const char* key)
{
    return MvwxToWxString(MvLanguage::Get()->GetString(key, key, true));
}

MvwxTextValidator CharacterValidator()
{
    MvwxTextValidator validator(wxFILTER_INCLUDE_CHAR_LIST);
    validator.SetCharIncludes(kValueCharacters);
    return validator;
}

} // namespace

// clang-format off
wxBEGIN_EVENT_TABLE(MvwxColorEditorDlg, MvwxToolDlg)
    EVT_BUTTON(MvHelpId, MvwxColorEditorDlg::OnHelp)
    EVT_BUTTON(wxID_ANY, MvwxColorEditorDlg::OnCommand)
    EVT_CHOICE(wxID_ANY, MvwxColorEditorDlg::OnCommand)
    EVT_COMBOBOX(wxID_ANY, MvwxColorEditorDlg::OnCommand)
    EVT_CHECKBOX(wxID_ANY, MvwxColorEditorDlg::OnCommand)
    EVT_TEXT_ENTER(wxID_ANY, MvwxColorEditorDlg::OnCommand)
    EVT_SEARCH_CANCEL(wxID_ANY, MvwxColorEditorDlg::OnCommand)
    EVT_SEARCH(wxID_ANY, MvwxColorEditorDlg::OnCommand)
    EVT_TEXT(wxID_ANY, MvwxColorEditorDlg::OnCommand)
    EVT_LIST_ITEM_SELECTED(ID_CE_LIST, MvwxColorEditorDlg::OnItemSelected)
    EVT_LIST_ITEM_DESELECTED(ID_CE_LIST, MvwxColorEditorDlg::OnItemDeselected)
    EVT_LIST_BEGIN_LABEL_EDIT(wxID_ANY, MvwxColorEditorDlg::OnBeginLabelEdit)
    EVT_LIST_COL_CLICK(wxID_ANY, MvwxColorEditorDlg::OnColumnClick)
    EVT_MENU(wxID_ANY, MvwxColorEditorDlg::OnRecentProfileMenu)
wxEND_EVENT_TABLE()
// clang-format on

MvwxColorEditorDlg::MvwxColorEditorDlg(uint64_t commId, wxWindow* parent, const wxString& title) :
    MvwxToolDlg(commId, parent, title, kResizableStyle),
    RecentMenu(std::make_unique<MvwxRecentFilesMenu>()), mRed(255, 0, 0), mGreen(0, 198, 0)
{
    {
        wxLogNull quiet; // a missing icon leaves the warning cells blank
        WarningIcon.LoadFile(
            MvwxToWxString(MvFileSpec(kWarningIcon, MvFolder::Program).GetPath()), wxBITMAP_TYPE_PNG);
    }
    // The list control only borrows this image list. It stays owned by the window, which is why
    // the destructor detaches it.
    Images = std::make_unique<wxImageList>(SwatchSize, SwatchSize, true, 1);

    // The layout creates the controls, so all lookups by id below depend on this call coming
    // first.
    ColorEditorDlgFunc_bak(this, true, true);
    if ((Gauge = FindGauge(ID_CE_GAUGE)))
        Gauge->SetRange(kGaugeRange);
    // Captions change length in translation, so the window is fitted only afterwards.
    Localize();
    SetMinSize(wxDefaultSize); // the layout's hints knew the captions before localisation
    Fit();
    if (auto* search = dynamic_cast<wxSearchCtrl*>(FindWindow(ID_CE_SEARCH)))
        search->ShowCancelButton(true);

    MvwxControlAccessor(this, ID_CE_DE_LIMIT).ChangeValue(MvString::Format("%.1f", DeLimit));
    if (auto* option = dynamic_cast<wxChoice*>(FindWindow(ID_CE_OPTION)))
        option->SetSelection(0);
    MvwxControlAccessor(this, ID_CE_CANCEL_REPORT).Enable(false);

    int width = 0, height = 0;
    {
        MvwxPrefs prefs;
        // The size is read here but applied at the very end. A missing value reads as 0, which the
        // final std::max lifts to the minimum.
        height = prefs.GetInt(kHeightKey, 0);
        width = prefs.GetInt(kWidthKey, 0);
    }

    // Binds the handlers a field needs and skips a field the layout does not have. Leaving the
    // field and pasting into it are handled separately from typing, which reaches OnCommand.
    auto bindField = [this](int id, bool focus, bool paste) {
        wxWindow* field = FindWindow(id);
        if (!field)
            return;
        if (focus)
            field->Bind(wxEVT_KILL_FOCUS, &MvwxColorEditorDlg::OnFieldKillFocus, this);
        if (paste)
            field->Bind(wxEVT_TEXT_PASTE, &MvwxColorEditorDlg::OnTextPaste, this);
    };
    bindField(ID_CE_NAME, true, true);
    for (int id : {ID_CE_CIE, ID_CE_DCS}) {
        MvwxControlAccessor(this, id).SetValidator(CharacterValidator());
        bindField(id, true, true);
    }
    MvwxControlAccessor(this, ID_CE_DE_LIMIT).SetValidator(MvwxTextValidator(wxFILTER_NUMERIC));
    // The limit needs no focus handler because OnCommand takes it over on each text event.
    bindField(ID_CE_DE_LIMIT, false, true);
    for (int k = 0; k < kCeChannels; ++k) {
        const int id = ID_CE_CHANNEL_VALUE + kCeChannelStep * k;
        MvwxControlAccessor(this, id).SetValidator(MvwxTextValidator(wxFILTER_NUMERIC));
        bindField(id, true, true);
    }
    if (auto* profile = dynamic_cast<MvwxFilteredComboBox*>(FindWindow(ID_CE_PROFILE))) {
        profile->Bind(wxEVT_CHAR_HOOK, &MvwxColorEditorDlg::OnProfileComboKey, this);
        profile->Bind(wxEVT_RIGHT_DOWN, &MvwxColorEditorDlg::OnProfileRightClick, this);
        // The inner text control receives its own mouse events and does not pass them up, so a
        // right click on the text needs a second binding.
        if (wxWindow* text = profile->GetTextCtrl())
            text->Bind(wxEVT_RIGHT_DOWN, &MvwxColorEditorDlg::OnProfileRightClick, this);
    }

    // All controls of all channels start hidden. The ids of one channel are consecutive from its
    // label: part 1 of channel 2 is ID_CE_CHANNEL_LABEL + 2 * kCeChannelStep + 1.
    for (int k = 0; k < kCeChannels; ++k)
        for (int part = 0; part < kCeChannelStep; ++part)
            MvwxControlAccessor(this, ID_CE_CHANNEL_LABEL + kCeChannelStep * k + part).Show(false);
    if (auto* pane = dynamic_cast<MvwxColorPane*>(FindWindow(ID_CE_PANE)))
        pane->SetStyle(3);

    // When the layout has no such list, List stays null; the methods that work on rows test for
    // that.
    if ((List = dynamic_cast<wxListView*>(FindWindow(ID_CE_LIST)))) {
        int widths[kColumns];
        {
            // A column without a stored width gets the default from the table. SaveColumnWidths
            // writes under the same keys.
            MvwxPrefs prefs;
            for (int c = 0; c < kColumns; ++c)
                widths[c] = prefs.GetInt(kListColumns[c].key, kListColumns[c].width);
        }
        for (int c = 0; c < kColumns; ++c)
            List->InsertColumn(c, Localised(kListColumns[c].key), wxLIST_FORMAT_LEFT);
        for (int c = 0; c < kColumns; ++c)
            List->SetColumnWidth(c, widths[c]);
        // The control caches its best size, so without this call the minimum would still be the
        // one from before the columns existed.
        List->InvalidateBestSize();
        List->SetMinSize(List->GetEffectiveMinSize());
        List->Bind(wxEVT_LEFT_DCLICK, &MvwxColorEditorDlg::OnListDoubleClick, this);
        // The rows' own window takes the clicks, and mouse events do not climb.
        for (wxWindow* part : List->GetChildren())
            part->Bind(wxEVT_LEFT_DCLICK, &MvwxColorEditorDlg::OnListDoubleClick, this);
    }

    for (int id : kBoldLabels) {
        if (wxWindow* label = FindWindow(id)) {
            wxFont font = label->GetFont();
            font.SetNumericWeight(kBoldWeight);
            label->SetFont(font);
        }
    }
    // Nothing has been edited yet. Choosing a profile, adding, deleting or a completed
    // optimisation enables the button.
    MvwxControlAccessor(this, ID_TOOL_START).Enable(false);
    MvwxControlAccessor(this, ID_CE_SPOT_REPORT).Enable(false);
    // Reports the initial state of the check box, since PaperWhite sends this message only when
    // the user clicks it.
    SendEditorMessage(
        MvDkColorEditorPaperWhite, MvwxControlAccessor(this, ID_CE_PAPER_WHITE).GetBool() ? 1 : 0);
    WrapInfoText(ID_CE_INFO);

    InvalidateBestSize();
    // Clearing the explicit minimum makes GetEffectiveMinSize fall back to the best size, now with
    // bold labels and wrapped text. Only its width is kept; the height limit is the fixed
    // kMinHeight.
    SetMinSize(wxDefaultSize);
    SetMinSize(wxSize(GetEffectiveMinSize().GetWidth(), kMinHeight));
    SetSize(std::max(width, kMinWidth), std::max(height, kMinHeight));
}

MvwxColorEditorDlg::~MvwxColorEditorDlg()
{
    // An exception leaving a destructor would end the program, so all of them stop here.
    try {
        const wxSize size = GetSize();
        MvwxPrefs prefs;
        prefs.SetInt(kWidthKey, size.GetWidth());
        prefs.SetInt(kHeightKey, size.GetHeight());
    } catch (...) {
        // The size is only a convenience; a failed store loses it.
    }
    if (List)
        List->SetImageList(nullptr, wxIMAGE_LIST_SMALL); // the list outlives the image list
}

// Showing asks for the colours, fills the rows and selects the first one before the window
// appears, all under a busy cursor. Hiding skips the loading and goes straight to the base class.
bool MvwxColorEditorDlg::Show(bool show)
{
    // wxWidgets counts busy cursors, so one that is already showing is not begun again and a
    // single end brings the arrow back.
    if (!wxIsBusy())
        wxBeginBusyCursor();
    if (show && List) {
        try {
            SendEditorMessage(MvDkColorEditorColours);
            // The swatches are drawn from the image list by index, so it is attached before the
            // rows are updated.
            List->SetImageList(Images.get(), wxIMAGE_LIST_SMALL);
            UpdateAllRows();
            if (List->GetItemCount() > 0) {
                List->Select(0);
                RefreshRow(0, false);
            }
        } catch (...) {
            if (wxIsBusy())
                wxEndBusyCursor(); // the launcher shows the error; the cursor comes back
            // The base class is not reached in this case, so a window whose colours failed to load
            // does not appear.
            throw;
        }
    }
    const bool result = MvwxToolDlg::Show(show);
    if (wxIsBusy())
        wxEndBusyCursor();
    return result;
}

void MvwxColorEditorDlg::SaveColumnWidths()
{
    if (!List)
        return;
    MvwxPrefs prefs;
    // Bounded by both counts, so a list with fewer columns than the table leaves the other stored
    // widths as they are.
    for (int c = 0; c < kColumns && c < List->GetColumnCount(); ++c)
        prefs.SetInt(kListColumns[c].key, List->GetColumnWidth(c));
}

// The topic passed in is ignored; this window has one fixed help topic.
void MvwxColorEditorDlg::ShowHelp(const MvString& /*topic*/)
{
    MvwxToolDlg::ShowHelp(kHelpTopic);
}

void MvwxColorEditorDlg::LocalizeWindow(wxWindow* window)
{
    MvwxToolDlg::LocalizeWindow(window);
    if (!window)
        return;
    // Controls can be children of a static box instead of the window, so each box is localised as
    // a window of its own. The call goes through this override again, which also reaches a box
    // within a box.
    for (wxWindow* child : window->GetChildren())
        if (dynamic_cast<wxStaticBox*>(child))
            LocalizeWindow(child);
}

void MvwxColorEditorDlg::SendEditorMessage(int32_t id, uint64_t param, const MvString& text, uint64_t param2)
{
    // The parameters change places here: SendToolMessage takes the text before the two numbers.
    SendToolMessage(id, text, param, param2);
}

// ---- Swatches and rows ------------------------------------------------------------------

void MvwxColorEditorDlg::SetRowSwatch(const wxColour& colour, int row)
{
    if (!List || row < 0)
        return;
    // A new wxImage starts out black, so an invalid colour gives a black swatch.
    wxImage image(SwatchSize, SwatchSize);
    if (colour.IsOk())
        image.SetRGB(wxRect(0, 0, SwatchSize, SwatchSize), colour.Red(), colour.Green(), colour.Blue());
    const wxBitmap swatch(image);
    // Image r belongs to row r and the warning icon follows the last swatch. With no images, row 0
    // adds its swatch as 0 and the icon as 1; row 1 then replaces that icon and adds a new one as
    // 2. The swatch lands on its index only if row is at most the image count, so new rows must
    // come in ascending order.
    const int count = Images->GetImageCount();
    if (count < row + 1) {
        Images->Add(swatch);
        Images->Add(WarningIcon.IsOk() ? WarningIcon : wxBitmap(wxImage(SwatchSize, SwatchSize)));
    } else {
        Images->Replace(row, swatch);
        if (row == count - 1)
            Images->Add(WarningIcon.IsOk() ? WarningIcon : wxBitmap(wxImage(SwatchSize, SwatchSize)));
    }
    // The swatch may be prepared before its row exists; then only the image list changes.
    if (row < List->GetItemCount())
        List->SetItemImage(row, row);
}

void MvwxColorEditorDlg::RefreshAllRows()
{
    if (!List)
        return;
    // The list arrives again after deletions while a search text may stand: the rows
    // follow the filter, as every other rebuild of the list does.
    const MvString filter = SearchText();
    // Counts the entries that pass, not all of them. If only entries 1 and 3 of five pass, they go
    // to rows 0 and 1, and the rows from 2 on are removed.
    int row = 0;
    for (int i = 0; i < Entries.GetCount(); ++i)
        if (PassesFilter(Entries[i], filter))
            UpdateRow(i, row++);
    // Later rows move up after each deletion, so the same index is deleted until the surplus is
    // gone.
    while (List->GetItemCount() > row)
        List->DeleteItem(row);
}

// Searches by the id in the item data, because sorting and filtering make row numbers differ from
// ids. An entry hidden by the filter has no row and gives -1.
int MvwxColorEditorDlg::RowOfId(int32_t id) const
{
    if (!List)
        return -1;
    const int rows = List->GetItemCount();
    for (int r = 0; r < rows; ++r)
        if (int32_t(List->GetItemData(r)) == id)
            return r;
    return -1;
}

int MvwxColorEditorDlg::FirstSelectedRow() const
{
    // wxWidgets returns -1 when nothing is selected, the same value as for a missing list, so
    // callers need a single test.
    return List ? int(List->GetFirstSelected()) : -1;
}
