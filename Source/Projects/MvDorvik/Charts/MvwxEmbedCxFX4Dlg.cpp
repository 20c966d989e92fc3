/*
 * Lets the user choose a PDF, lists its spot inks and starts a job that embeds CxF data for them.
 * A chosen file is sent out as MvDkEmbedSource; HandleMessage receives the same id with the path
 * or with a report on the file. ShowReport keeps the report in PdfInfo, from which the list, its
 * swatches and the button states are derived. The replace box changes which inks qualify, so
 * toggling it refreshes the embed column and the buttons. Start asks for a target and hands both
 * paths and the replace settings to RunTool.
 */
#include "Projects/MvDorvik/Charts/MvwxEmbedCxFX4Dlg.h"

#include <algorithm>
#include <cstdlib>

#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/imaglist.h>
#include <wx/listctrl.h>

#include "MvLanguage/MvLanguage.h"
#include "MvwxClasses/Foundation/MvMessageIds.h"
#include "MvwxClasses/Foundation/Mvwx.h"
#include "MvwxClasses/Foundation/MvwxBase.h"
#include "MvwxClasses/Layouts/MvwxDorvikTools_wdr.h"
#include "Projects/MvDorvik/Common/MvwxDorvikInfoPanel.h"

namespace {

// In the order of the column numbers in the enum below; the constructor inserts them by index, so
// the two must change together.
constexpr const char* kColumns[]
    = {"EmbedCxF_X-4::Spotcolors", "EmbedCxF_X-4::Embedded", "EmbedCxF_X-4::Embed"};
constexpr const char* kDestinationWildcard = "PDF Files (*.pdf)|*.pdf";
constexpr const char* kDestinationSuffix = "_CxFX4_embedded";
enum : int { kNameColumn, kHasCxFColumn, kEmbedColumn };

MvString Text(const char* key)
{
    return MvLanguage::Get()->GetString(key, key, true);
}

wxString YesNo(bool yes)
{
    return MvwxToWxString(Text(yes ? "yes" : "no"));
}

wxBitmap Swatch(const wxColour& colour, int side)
{
    wxBitmap bitmap(side, side);
    wxMemoryDC dc(bitmap);
    dc.SetBackground(wxBrush(colour));
    dc.Clear();
    // Releases the bitmap from the drawing context before it is handed out, since a bitmap still
    // selected there may not be usable elsewhere.
    dc.SelectObject(wxNullBitmap);
    return bitmap;
}

} // namespace

// clang-format off
wxBEGIN_EVENT_TABLE(MvwxEmbedCxFX4Dlg, MvwxToolDlg)
    EVT_BUTTON(MvHelpId, MvwxEmbedCxFX4Dlg::OnHelp)
    EVT_BUTTON(wxID_ANY, MvwxEmbedCxFX4Dlg::OnCommand)
    EVT_CHECKBOX(wxID_ANY, MvwxEmbedCxFX4Dlg::OnCommand)
wxEND_EVENT_TABLE()
// clang-format on

MvwxEmbedCxFX4Dlg::MvwxEmbedCxFX4Dlg(uint64_t commId, wxWindow* parent, const wxString& title) :
    MvwxToolDlg(commId, parent, title, kResizableStyle)
{
    InfoPanel = new MvwxDorvikInfoPanel(this, ID_EMBED_INFO_PANEL);
    EmbedCxFDlgFunc(this, true, true);
    if (auto* list = dynamic_cast<wxListCtrl*>(FindWindow(ID_EMBED_LIST))) {
        for (int column = 0; column < int(std::size(kColumns)); ++column) {
            list->InsertColumn(column, MvwxToWxString(Text(kColumns[column])), wxLIST_FORMAT_LEFT);
            list->SetColumnWidth(column, kColumnWidth);
        }
        // Created under the same condition as the columns, so Images exists whenever the list
        // does. ShowReport relies on this.
        Images = std::make_unique<wxImageList>(kSwatchSide, kSwatchSide, true, 1);
        list->SetImageList(Images.get(), wxIMAGE_LIST_SMALL);
    }
    for (int id : {ID_EMBED_SOURCE, ID_EMBED_SELECT})
        MvwxSetFileDropTarget(FindWindow(id), MvDkEmbedSource, CommId, 0, 0);
    LocalizeWindow(this);
    // No report has arrived yet, so there are no inks and both the start button and the replace
    // box begin disabled.
    UpdateButtons();
}

MvwxEmbedCxFX4Dlg::~MvwxEmbedCxFX4Dlg()
{
    // The list goes after this destructor: it must not keep the image list's address.
    if (auto* list = dynamic_cast<wxListCtrl*>(FindWindow(ID_EMBED_LIST)))
        list->SetImageList(nullptr, wxIMAGE_LIST_SMALL);
}

int MvwxEmbedCxFX4Dlg::GetSpotInkCount() const
{
    const MvDataBase* inks = PdfInfo.GetSubDataBase("SpotInk");
    // A report without a "SpotInk" group counts as having no inks.
    return inks ? inks->GetCount() : 0;
}

bool MvwxEmbedCxFX4Dlg::HasCxF(int index) const
{
    return PdfInfo.GetBool(MvString::Format("SpotInk/%d/HasCxF", index), false);
}

bool MvwxEmbedCxFX4Dlg::CanEmbedCxF(int index) const
{
    return PdfInfo.GetBool(MvString::Format("SpotInk/%d/CanEmbedCxF", index), false);
}

// Reads three whole numbers separated by blanks and limits each to 0 to 255: "300 128 -5" gives
// 255, 128, 0. A text with fewer than three, such as "10 20", gives white, as does a missing
// entry.
wxColour MvwxEmbedCxFX4Dlg::GetSpotInkColour(int index) const
{
    const MvString text = PdfInfo.GetString(MvString::Format("SpotInk/%d/RGB", index), "255 255 255");
    int rgb[3] = {255, 255, 255};
    const char* p = text.c_str();
    for (int& component : rgb) {
        char* end = nullptr;
        const long value = std::strtol(p, &end, 10);
        // strtol leaves end at its start when it finds no number.
        if (end == p)
            return *wxWHITE;
        component = int(std::clamp<long>(value, 0, 255));
        p = end;
    }
    return wxColour(rgb[0], rgb[1], rgb[2]);
}

// An ink that can take CxF is embedded at once if it has none, and otherwise just when the replace
// box is ticked. An ink that cannot take it is left out whatever the box says. The cast is there
// because the accessor is given a window that is not const.
bool MvwxEmbedCxFX4Dlg::WillEmbed(int index) const
{
    return CanEmbedCxF(index)
        && (!HasCxF(index)
            || MvwxControlAccessor(const_cast<MvwxEmbedCxFX4Dlg*>(this), ID_EMBED_REPLACE).GetBool());
}

void MvwxEmbedCxFX4Dlg::UpdateButtons()
{
    bool start = false, replace = false;
    if (HasOutputIntent()) {
        for (int i = 0; i < GetSpotInkCount(); ++i) {
            start = start || WillEmbed(i);
            // The replace box is offered as soon as one embeddable ink already has CxF. If that is
            // the sole ink, start stays disabled until the box is ticked.
            replace = replace || (CanEmbedCxF(i) && HasCxF(i));
        }
    }
    MvwxControlAccessor(this, ID_TOOL_START).Enable(start);
    MvwxControlAccessor(this, ID_EMBED_REPLACE).Enable(replace);
}

void MvwxEmbedCxFX4Dlg::HandleMessage(const MvAppMessage& message)
{
    if (message.Id != MvDkEmbedSource) {
        // The library's close requests still end the dialog.
        MvwxToolDlg::HandleMessage(message);
        return;
    }
    // The integer tells the two kinds of message apart: 0 carries the path of the source file, 1
    // the report on it.
    switch (message.GetParamInt()) {
    case 0:
        SourceFile.SetPath(message.Text);
        MvwxControlAccessor(this, ID_EMBED_SOURCE).ChangeValue(message.Text);
        break;
    case 1:
        ShowReport(message.Text);
        break;
    default:
        break;
    }
}

void MvwxEmbedCxFX4Dlg::ShowReport(const MvString& text)
{
    MvDataBase report;
    report.Parse(text);
    // Replaced before anything below is asked, as the ink queries read PdfInfo and must not see
    // the former file's inks.
    PdfInfo = report;
    auto* list = dynamic_cast<wxListCtrl*>(FindWindow(ID_EMBED_LIST));
    if (list)
        list->DeleteAllItems();
    MvString info;
    if (HasOutputIntent()) {
        const int count = GetSpotInkCount();
        if (count < 1)
            info = Text("EmbedCxFNoSpotColorsFound");
        for (int i = 0; list && i < count; ++i) {
            const wxBitmap swatch = Swatch(GetSpotInkColour(i), kSwatchSide);
            int image = i;
            // Images from an earlier report are overwritten in place and new ones added at the
            // end. After a report with 5 inks, one with 8 replaces images 0 to 4 and adds 5 to 7;
            // one with 3 replaces 0 to 2 and leaves the other two unused.
            if (i < Images->GetImageCount())
                Images->Replace(i, swatch);
            else
                image = Images->Add(swatch);
            const long row = list->InsertItem(i,
                MvwxToWxString(PdfInfo.GetString(MvString::Format("SpotInk/%d/Name", i), MvString())), image);
            // The ink's index in the report, by which RefreshEmbedColumn finds the ink of a row.
            list->SetItemData(row, i);
            list->SetItem(row, kHasCxFColumn, YesNo(HasCxF(i)));
            list->SetItem(row, kEmbedColumn, YesNo(WillEmbed(i)));
        }
    } else {
        // Without an output intent the list stays empty and UpdateButtons leaves both controls
        // disabled.
        info = Text("EmbedCxFNoOI");
    }
    InfoPanel->SetInfoText(info);
    // The panel shows just when there is something to say. Showing or hiding it changes the space
    // for the other controls, hence the Layout below.
    InfoPanel->Show(!info.IsEmpty());
    UpdateButtons();
    Layout();
}

void MvwxEmbedCxFX4Dlg::RefreshEmbedColumn()
{
    if (auto* list = dynamic_cast<wxListCtrl*>(FindWindow(ID_EMBED_LIST)))
        for (int row = 0; row < list->GetItemCount(); ++row)
            list->SetItem(row, kEmbedColumn, YesNo(WillEmbed(int(list->GetItemData(row)))));
    UpdateButtons();
}

// Takes buttons and check boxes alike. The help button has its own entry ahead of this one in the
// event table, so it goes to OnHelp first; that order must stay.
void MvwxEmbedCxFX4Dlg::OnCommand(wxCommandEvent& event)
{
    Guarded([&] {
        switch (event.GetId()) {
        case ID_TOOL_START:
            Start();
            break;
        case ID_TOOL_CANCEL:
            CancelTool();
            break;
        case ID_EMBED_SELECT:
            SelectSource();
            break;
        case ID_EMBED_REPLACE:
            RefreshEmbedColumn();
            break;
        default:
            break;
        }
    });
}

void MvwxEmbedCxFX4Dlg::SelectSource()
{
    MvString path;
    {
        MvwxFileDialog chooser(this, MvwxToWxString(Text("Embed CxF3/X-4 In PDF")), wxString(), wxString(),
            MvwxToWxString(Text("EmbedCxFX4Wildcard")), wxFD_OPEN, wxDefaultPosition, wxDefaultSize,
            "filedlg");
        if (chooser.ShowModal() != wxID_OK)
            return;
        const MvwxChooserChoice choice = MvwxReadChooser(&chooser);
        if (choice.paths.empty())
            return;
        path = MvwxToMvString(choice.paths[0]);
    }
    // SourceFile is not set here: HandleMessage does that when the path comes in with integer 0.
    SendToolMessage(MvDkEmbedSource, path);
}

void MvwxEmbedCxFX4Dlg::Start()
{
    MvString target;
    {
        MvwxFileDialog chooser(this, MvwxToWxString(Text("Select a file")),
            MvwxToWxString(SourceFile.GetFolder()),
            MvwxToWxString(SourceFile.GetBaseName() + kDestinationSuffix), kDestinationWildcard,
            wxFD_SAVE | wxFD_OVERWRITE_PROMPT, wxDefaultPosition, wxDefaultSize, "filedlg");
        if (chooser.ShowModal() != wxID_OK)
            return; // the dialog stays open
        const MvwxChooserChoice choice = MvwxReadChooser(&chooser);
        if (choice.paths.empty())
            return;
        target = MvwxToMvString(choice.paths[0]);
    }
    MvwxControlAccessor replace(this, ID_EMBED_REPLACE);
    MvDataBase record;
    // The enabled state carries meaning: UpdateButtons enables the box just when an embeddable ink
    // already has CxF. The job thus learns both whether replacing is a question at all and what
    // the user answered.
    record.SetBool("NeedsReplaceExisting", replace.IsEnabled());
    record.SetBool("ReplaceExisting", replace.GetBool());
    record.SetString("SrcFile", SourceFile.GetPath());
    record.SetString("DstFile", target);
    RunTool(MvDkEmbedCxFX4, record.ToString());
}

void MvwxEmbedCxFX4Dlg::ShowHelp(const MvString& /*topic*/)
{
    // Any topic asked for leads to this dialog's own help page.
    MvwxToolDlg::ShowHelp(kHelpTopic);
}
