/*
 * Turns the kDorvikTools table into a wxPanel of picture buttons with captions, in four sections
 * beside a shadow strip and above a footer link. The headers, footer and shadow are created first
 * and found again by window id, so DorvikToolPanelFunc can arrange them under whatever parent
 * holds them. Captions start out with their language key as label; LocalizeCaptions later reads
 * the key back and puts the text in its place. Since that changes the sizes, FitToContent runs
 * last and measures the panel anew.
 */
#include "Projects/MvDorvik/Common/MvwxDorvikToolPanel.h"

#include <string>

#include <wx/filefn.h>
#include <wx/hyperlink.h>
#include <wx/generic/hyperlink.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "MvLanguage/MvLanguage.h"
#include "MvwxClasses/Foundation/MvwxBase.h"
#include "MvwxClasses/Foundation/MvwxControls.h"
#include "Projects/MvDorvik/Common/MvDorvikMessageIds.h"
#include "Projects/MvDorvik/Common/MvwxBannerPanes.h"

namespace {

// Section s uses entry s - 1 of both arrays, so an id and its key must stay at the same position.
constexpr int kHeaderIds[] = {MvDkToolHeader1, MvDkToolHeader2, MvDkToolHeader3, MvDkToolHeader4};
constexpr const char* kHeaderKeys[] = {"Header1Lbl", "Header2Lbl", "Header3Lbl", "Header4Lbl"};
constexpr int kHeaderHeight = 35;
constexpr int kFooterHeight = 20;
constexpr int kShadowWidth = 10;
// The four-column rows sit half a cell in from the five-column rows.
constexpr int kIndentedRowBorder = 40;

wxBitmap ToolPicture(const char* file)
{
    // Silences wxWidgets' log messages while this function runs. A missing or unreadable file
    // gives an empty bitmap, and the button is made all the same.
    wxLogNull quiet;
    wxImage image;
    if (wxFileExists(file))
        image.LoadFile(file, wxBITMAP_TYPE_PNG);
    return image.IsOk() ? wxBitmap(image) : wxBitmap();
}

// A button over its caption.
wxSizer* ToolCell(wxWindow* parent, const DorvikTool& tool)
{
    auto* cell = new wxBoxSizer(wxVERTICAL);
    auto* button = new MvwxBitmapButton(parent, tool.buttonId, wxSize(kToolButtonSide, kToolButtonSide),
        ToolPicture(tool.picture), wxNullBitmap, wxNullBitmap, wxNullBitmap);
    cell->Add(button, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    // The key itself is the first label; LocalizeCaptions depends on finding it there.
    auto* caption = new wxStaticText(
        parent, tool.captionId, tool.captionKey, wxDefaultPosition, wxDefaultSize, wxALIGN_CENTRE, "staticText");
    // In section 2 the caption keeps its own height; elsewhere it takes the spare height of the
    // cell.
    cell->Add(caption, tool.section == 2 ? 0 : 1, wxEXPAND, 0);
    return cell;
}

// The tools of one section from index first on, at most count of them, as a grid row.
size_t AddGridRow(wxWindow* parent, wxSizer* section, size_t first, int section_, int columns, int count,
    int sideBorder)
{
    auto* grid = new wxGridSizer(columns, 0, 0);
    // The row ends after count tools or at the first entry of another section, so the table must
    // stay grouped by section. The returned index is where the next row begins: section 3 starts
    // at 6, its row of four returns 10 and its row of five returns 15, the first tool of section
    // 4.
    size_t k = first;
    for (int added = 0; k < std::size(kDorvikTools) && kDorvikTools[k].section == section_ && added < count;
         ++k, ++added)
        grid->Add(ToolCell(parent, kDorvikTools[k]), 0, wxEXPAND, 0);
    section->Add(grid, 0, wxEXPAND | (sideBorder > 0 ? wxLEFT | wxRIGHT : 0), sideBorder);
    return k;
}

}  // namespace

// The result points into the constant table, so it stays valid and is not to be freed. If two
// tools shared a command, the earlier one would be found.
const DorvikTool* FindDorvikToolByCommand(int command)
{
    for (const DorvikTool& tool : kDorvikTools)
        if (tool.command == command)
            return &tool;
    return nullptr;
}

wxSize DorvikCaptionSize(const MvString& text, const std::function<wxSize(const wxString&)>& measure)
{
    const std::string bytes(text.c_str(), size_t(text.GetLength()));
    const size_t cr = bytes.find('\r');
    const size_t lf = bytes.find('\n');
    if (cr == std::string::npos && lf == std::string::npos)
        return wxSize(-1, -1);
    // The later of the two breaks that occur.
    size_t at = cr == std::string::npos ? lf : lf == std::string::npos ? cr : std::max(cr, lf);
    // With "White", LF, "correction" the break is at 5 and the 10 bytes after it beat the 5
    // before, so "correction" is measured; 60 by 13 then becomes 60 by 26. Equal lengths choose
    // the part after. In a CR LF pair the LF is the break, and the CR stays in the first part and
    // counts as a byte.
    const std::string before = bytes.substr(0, at);
    const std::string after = bytes.substr(at + 1);
    const std::string& chosen = before.size() > after.size() ? before : after;
    const wxSize size = measure(wxString::FromUTF8(chosen.data(), chosen.size()));
    return wxSize(size.x, 2 * size.y);
}

wxSizer* DorvikToolPanelFunc(wxWindow* parent, bool callFit, bool setSizer)
{
    auto* root = new wxBoxSizer(wxHORIZONTAL);
    auto* column = new wxBoxSizer(wxVERTICAL);
    root->Add(column, 1, wxALIGN_CENTER_VERTICAL, 0);
    if (wxWindow* shadow = parent->FindWindow(MvDkToolShadow))
        root->Add(shadow, 0, wxEXPAND, 0);

    auto* sections = new wxFlexGridSizer(1, 0, 0);
    sections->AddGrowableCol(0);
    column->Add(sections, 1, wxEXPAND, 0);
    size_t next = 0;
    // next runs on through the table from section to section. A section with more tools than its
    // rows take would leave next on its own leftover entry, and the grid rows of the later
    // sections would then stay empty.
    for (int s = 1; s <= 4; ++s) {
        auto* section = new wxBoxSizer(wxVERTICAL);
        if (wxWindow* header = parent->FindWindow(kHeaderIds[s - 1]))
            section->Add(header, 0, wxEXPAND | (s > 1 ? wxTOP : 0), s > 1 ? 5 : 0);
        switch (s) {
        case 1:
            section->Add(ToolCell(parent, kDorvikTools[next++]), 0, wxALIGN_CENTER_HORIZONTAL, 0);
            break;
        case 2: next = AddGridRow(parent, section, next, 2, 5, 5, 0); break;
        case 3:
            // The nine tools split into 4 + 5. The side borders line the rows up when a cell is 80
            // wide: 4 * 80 + 2 * 40 = 400 = 5 * 80.
            next = AddGridRow(parent, section, next, 3, 4, 4, kIndentedRowBorder);
            next = AddGridRow(parent, section, next, 3, 5, 5, 0);
            break;
        default: next = AddGridRow(parent, section, next, 4, 4, 4, kIndentedRowBorder); break;
        }
        sections->Add(section, 0, wxEXPAND, 0);
    }

    auto* footerBox = new wxBoxSizer(wxVERTICAL);
    if (wxWindow* footer = parent->FindWindow(MvDkToolFooter))
        footerBox->Add(footer, 0, wxEXPAND | wxTOP, 5);
    column->Add(footerBox, 0, wxEXPAND, 0);

    // SetSizer makes parent the owner of root; without it the caller owns the returned sizer, and
    // callFit has no effect.
    if (setSizer) {
        parent->SetSizer(root);
        if (callFit)
            root->SetSizeHints(parent);
    }
    return root;
}

MvwxDorvikToolPanel::MvwxDorvikToolPanel(wxWindow* parent, wxWindowID id)
    : wxPanel(parent, id, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER, "panel")
{
    MvwxSliderPanelHeader* headers[4];
    for (int i = 0; i < 4; ++i)
        headers[i] = new MvwxSliderPanelHeader(this, kHeaderIds[i], wxSize(-1, kHeaderHeight));
    new MvwxSliderPanelFooter(this, MvDkToolFooter, wxSize(-1, kFooterHeight));
    new MvwxScaledImageWindow(this, MvDkToolShadow, wxSize(kShadowWidth, -1), "shadowRight.png");
    for (int i = 0; i < 4; ++i)
        headers[i]->SetLabel(MvLanguage::Get()->GetString(kHeaderKeys[i], kHeaderKeys[i], true));
    // The order matters: the layout creates the captions that LocalizeCaptions translates, and the
    // last fit needs their final texts.
    BuildFooter();
    DorvikToolPanelFunc(this, true, true);
    LocalizeCaptions();
    FitToContent();
}

// The link is a child of the footer, not of the panel, so LocalizeCaptions does not reach it and
// its text is looked up here. A handler for its event should not skip it, since wxWidgets then
// tries to open the link in the browser.
void MvwxDorvikToolPanel::BuildFooter()
{
    wxWindow* footer = FindWindow(MvDkToolFooter);
    const wxColour linkColour = MvwxColourFromStrings("ToolPanelFooterFGColor", "255 255 255");
    const wxColour linkBack = MvwxColourFromStrings("ToolPanelFooterBGColor", "0 43 71");
    // The toolkit insists on one alignment flag; the link is sized to its label anyway.
    auto* link = new wxGenericHyperlinkCtrl(footer, MvDkToolPanelPreferences,
        MvwxToWxString(MvLanguage::Get()->GetString("Preferences", "Preferences", true)), wxString(),
        wxDefaultPosition, wxDefaultSize, wxHL_CONTEXTMENU | wxBORDER_NONE | wxHL_ALIGN_RIGHT, "hyperlink");
    link->SetNormalColour(linkColour);
    link->SetHoverColour(linkColour);
    link->SetVisitedColour(linkColour);
    link->SetBackgroundColour(linkBack);
    // 110 % of 8 points: 9 points, default family, normal style and weight.
    MvwxSetWindowFont(link, 110, 8, 70, 90, 400, -1, wxString());

    auto* outer = new wxBoxSizer(wxHORIZONTAL);
    auto* inner = new wxBoxSizer(wxHORIZONTAL);
    outer->Add(inner, 1, wxALIGN_CENTER_VERTICAL, 0);
    // Four arguments mean one row with as many columns as items: the spacer and the link each get
    // half the width. The spacer with its borders makes the row at least 20 + 2 * 5 = 30 high.
    auto* grid = new wxGridSizer(1, 0, 0, 0);
    grid->Add(20, 20, 1, wxALIGN_CENTER | wxALL, 5);
    grid->Add(link, 0, wxALIGN_RIGHT | wxALIGN_CENTER_VERTICAL | wxALL, 5);
    inner->Add(grid, 1, wxEXPAND, 0);
    footer->SetSizer(outer);
}

void MvwxDorvikToolPanel::LocalizeCaptions()
{
    for (wxWindow* child : GetChildren()) {
        auto* caption = dynamic_cast<wxStaticText*>(child);
        if (!caption)
            continue;
        // This works once per caption: after SetLabel the key is gone, and a second run would look
        // up the translated text.
        const MvString key = MvwxToMvString(caption->GetLabel());
        const MvString text = MvLanguage::Get()->GetString(key, key, false);
        caption->SetLabel(MvwxToWxString(text));
        // One line of the caption's font: the toolkit would count a CR or LF left in the
        // part as a further line.
        auto measureLine = [caption](const wxString& part) {
            wxString line = part;
            line.Replace("\r", wxString());
            line.Replace("\n", wxString());
            return caption->GetTextExtent(line);
        };
        const wxSize size = DorvikCaptionSize(text, measureLine);
        if (size.x < 0)
            continue;
        // As the minimum size too: the next layout would otherwise size the caption by
        // its label again.
        caption->SetSize(size);
        caption->SetMinSize(size);
        // Best sizes are cached, so the caption and its ancestors must drop those worked out from
        // the key before FitToContent measures.
        for (wxWindow* w = caption; w; w = w->GetParent())
            w->InvalidateBestSize();
    }
}

void MvwxDorvikToolPanel::FitToContent()
{
    wxSizer* sizer = GetSizer();
    wxWindow* footer = FindWindow(MvDkToolFooter);
    if (!sizer)
        return;
    if (footer && footer->GetSizer()) {
        const wxSize footerFit = footer->GetSizer()->ComputeFittingWindowSize(footer);
        // The footer takes its height from its own sizer but its width from the whole panel. Its
        // new minimum size must be set before the second fit below, which counts it in.
        const wxSize panelFit = sizer->ComputeFittingWindowSize(this);
        footer->SetSize(panelFit.x, footerFit.y);
        footer->SetMinSize(footer->GetSize());
        footer->Layout();
    }
    const wxSize fit = sizer->ComputeFittingClientSize(this);
    SetMinSize(fit);
    SetClientSize(fit);
    Layout();
}
