/*
 * Shows the spot inks of the data set in a scrolled stack of panels and sends their values back as
 * one export record. The dialog's constructor builds the stack with a placeholder panel, creates
 * the other controls, then requests the information, which arrives through HandleMessage and
 * SetExportInfo before the constructor goes on. Start picks the path, builds the record, saves the
 * options and runs the tool. The stack's filled count, not its number of panels, decides which
 * inks the record describes.
 */
#include "Projects/MvDorvik/Charts/MvwxExportCxFX4Dlg.h"

#include <algorithm>

#include <wx/checkbox.h>
#include <wx/sizer.h>
#include <wx/statline.h>

#include "MvData/MvDataBase.h"
#include "MvLanguage/MvLanguage.h"
#include "MvwxClasses/Foundation/MvMessageIds.h"
#include "MvwxClasses/Foundation/Mvwx.h"
#include "MvwxClasses/Foundation/MvwxBase.h"
#include "MvwxClasses/Layouts/MvwxDorvikTools_wdr.h"
#include "Projects/MvDorvik/Charts/MvwxExportChartDlg.h"
#include "Projects/MvDorvik/Charts/MvwxSpotInkPanel.h"

namespace {

constexpr int kGrowBy = 10000;
constexpr int kBorder = 5; // the toolkit's default border above and below a panel
constexpr int kScrollStep = 10; // pixels per scroll unit
constexpr int kScrollExtra = 240; // horizontal units beyond a panel's width

MvString Text(const char* key)
{
    return MvLanguage::Get()->GetString(key, key, true);
}

} // namespace

// ---- The spot-ink stack ----

MvwxExportCxFX4Panel::MvwxExportCxFX4Panel(wxWindow* parent, wxWindowID id, const MvString& text) :
    wxScrolledWindow(parent, id, wxDefaultPosition, wxDefaultSize, wxHSCROLL | wxVSCROLL, "panel")
{
    SpotInks.SetGrowBy(kGrowBy);
    Stack = new wxBoxSizer(wxVERTICAL);
    auto* outer = new wxBoxSizer(wxVERTICAL);
    if (text.IsEmpty()) {
        AddPanel(false);
    } else {
        MvDataBase record;
        record.Parse(text);
        for (int n = 0; n < record.GetCount(); ++n)
            AddPanel(n > 0);
    }
    if (SpotInks.GetSize() > 0) {
        const wxSize size = SpotInks[0]->GetSize();
        // The scroll step set here stays in force; the ranges are provisional, since FitInside in
        // SetSpotInks derives the virtual size from the sizer.
        SetScrollbars(kScrollStep, kScrollStep, size.GetWidth() + kScrollExtra, size.GetHeight(), 0, 0);
        SetSize(size);
        SetMinSize(size);
    }
    outer->Add(Stack, 1, wxEXPAND);
    SetSizer(outer);
    const wxSize need = outer->ComputeFittingClientSize(this);
    SetMinClientSize(need);
    SetClientSize(need);
}

MvwxExportCxFX4Panel::~MvwxExportCxFX4Panel()
{
    // Drops the pointers only; the panels are child windows and are destroyed with this one.
    SpotInks.RemoveAll();
}

void MvwxExportCxFX4Panel::AddPanel(bool withLine)
{
    if (withLine)
        Stack->Add(
            new wxStaticLine(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLI_HORIZONTAL, "staticLine"),
            0, wxEXPAND);
    // The id uses the count before the append, so panel n gets ID_SPOT_INK_FIRST + n and id and
    // array index stay in step.
    auto* panel = new MvwxSpotInkPanel(this, ID_SPOT_INK_FIRST + SpotInks.GetSize());
    SpotInks.Append(panel);
    Stack->Add(panel, 0, wxEXPAND | wxTOP | wxBOTTOM, kBorder);
}

void MvwxExportCxFX4Panel::SetSpotInks(const MvDataBase& inks)
{
    // Existing panels are reused before new ones are made: with the placeholder and three inks,
    // panel 0 is filled and panels 1 and 2 are added. An entry without a sub-record passes an
    // empty record.
    for (int i = 0; i < inks.GetCount(); ++i) {
        if (i >= SpotInks.GetSize())
            AddPanel(true);
        const MvDataBase* ink = inks.GetSubDataBaseAt(i);
        SpotInks[i]->SetValues(ink ? *ink : MvDataBase());
        SpotInks[i]->Enable(true);
    }
    // The count never shrinks, just as the panels stay: three inks followed by an answer with two
    // leave it at 3.
    mFilled = std::max(mFilled, inks.GetCount());
    // The first panel stands only for the layout until a spot ink fills it.
    if (mFilled == 0 && SpotInks.GetSize() > 0)
        SpotInks[0]->Enable(false);
    // New panels enlarge the content, so the virtual size is computed again for the scrollbars to
    // reach them.
    FitInside();
    Layout();
}

// ---- The dialog ----

// clang-format off
wxBEGIN_EVENT_TABLE(MvwxExportCxFX4Dlg, MvwxToolDlg)
    EVT_BUTTON(MvHelpId, MvwxExportCxFX4Dlg::OnHelp)
    EVT_BUTTON(wxID_ANY, MvwxExportCxFX4Dlg::OnCommand)
wxEND_EVENT_TABLE()
// clang-format on

MvwxExportCxFX4Dlg::MvwxExportCxFX4Dlg(uint64_t commId, wxWindow* parent, const wxString& title) :
    MvwxToolDlg(commId, parent, title, kParentlessStyle)
{
    // Panel and controls must exist before the request below, because SetExportInfo runs inside it
    // and uses both.
    Panel = new MvwxExportCxFX4Panel(this, ID_CXF_SPOT_INKS, MvString());
    Panel->SetSpotInks(MvDataBase());
    ExportCxFX4DlgFunc(this, true, true);
    // The library answers inside the send.
    SendToolMessage(MvDkCxFX4ExportInfo);
    LocalizeWindow(this);
    // The size is taken after the answer has filled the stack and set again once the info text is
    // wrapped, so wrapping does not change the dialog's size.
    const wxSize size = GetSize();
    {
        MvwxPrefs prefs;
        MvwxControlAccessor(this, ID_CXF_REDUNDANT).SetBool(prefs.GetBool(kRedundantKey, false));
        wxWindow* gradient = FindWindow(ID_CXF_K_GRADIENT);
        // A disabled option keeps the false that SetExportInfo gave it, even when the saved
        // preference is true.
        if (gradient && gradient->IsEnabled())
            MvwxControlAccessor(gradient).SetBool(prefs.GetBool(kKGradientKey, false));
    }
    WrapInfoText(ID_CXF_INFO);
    SetSize(size);
    SetMinSize(size);
}

MvwxExportCxFX4Dlg::~MvwxExportCxFX4Dlg() = default;

void MvwxExportCxFX4Dlg::HandleMessage(const MvAppMessage& message)
{
    if (message.Id != MvDkCxFX4ExportInfo) {
        MvwxToolDlg::HandleMessage(message);
        return;
    }
    SetExportInfo(message.Text);
}

void MvwxExportCxFX4Dlg::SetExportInfo(const MvString& text)
{
    MvDataBase record;
    record.Parse(text);
    MvwxControlAccessor gradient(this, ID_CXF_K_GRADIENT);
    const bool hasGradient = record.GetBool("HasKGradient", false);
    gradient.Enable(hasGradient);
    // BuildRecord reads this box whether or not it is enabled, so it is cleared to export false.
    if (!hasGradient)
        gradient.SetBool(false);
    // With "HasKGradient" as the first key the ink entry is number 1, otherwise 0. The key of that
    // entry is itself the file name, and its sub-record holds the inks.
    const int entry = record.GetCount() > 0 && record.GetKeyAt(0) == "HasKGradient" ? 1 : 0;
    if (entry >= record.GetCount())
        return;
    FileName = record.GetKeyAt(entry);
    if (const MvDataBase* inks = record.GetSubDataBaseAt(entry))
        Panel->SetSpotInks(*inks);
    Layout();
}

MvDataBase MvwxExportCxFX4Dlg::BuildRecord(const MvString& path)
{
    MvDataBase record;
    record.SetString("Name", path.Quote());
    // With two filled panels this writes SpotInkInfo[0] and SpotInkInfo[1]; with none it writes no
    // ink line, so the disabled placeholder is not exported.
    for (int i = 0; i < Panel->GetFilledCount() && i < Panel->SpotInks.GetSize(); ++i)
        record.SetString(MvString::Format("SpotInkInfo[%d]", i), Panel->SpotInks[i]->GetValues().ToString());
    record.SetBool("RemoveRedundantPatches", MvwxControlAccessor(this, ID_CXF_REDUNDANT).GetBool());
    record.SetBool("IncludeKGradient", MvwxControlAccessor(this, ID_CXF_K_GRADIENT).GetBool());
    return record;
}

// The event table is searched in order, so the help button goes to OnHelp and only the other
// buttons arrive here.
void MvwxExportCxFX4Dlg::OnCommand(wxCommandEvent& event)
{
    Guarded([&] {
        if (event.GetId() == ID_TOOL_START)
            Start();
        else
            CancelTool();
    });
}

void MvwxExportCxFX4Dlg::Start()
{
    const MvString wildcard = Text(kWildcardKey);
    const MvString proposal = PathWithFilterExtension(FileName, wildcard, 0);
    MvString path;
    {
        MvwxFileDialog chooser(this, MvwxToWxString(Text("Select a file")), wxString(),
            MvwxToWxString(proposal), MvwxToWxString(wildcard), wxFD_SAVE | wxFD_OVERWRITE_PROMPT,
            wxDefaultPosition, wxDefaultSize, "filedlg");
        if (chooser.ShowModal() == wxID_OK) {
            const MvwxChooserChoice choice = MvwxReadChooser(&chooser);
            // The extension follows the filter chosen in the file dialog, while the proposal used
            // the first filter.
            if (!choice.paths.empty())
                path = PathWithFilterExtension(MvwxToMvString(choice.paths[0]), wildcard, choice.filterIndex);
        }
    }
    if (path.IsEmpty())
        return; // cancelled: the dialog stays open
    const MvDataBase record = BuildRecord(path);
    {
        MvwxPrefs prefs;
        prefs.SetBool(kRedundantKey, MvwxControlAccessor(this, ID_CXF_REDUNDANT).GetBool());
        MvwxControlAccessor gradient(this, ID_CXF_K_GRADIENT);
        // A disabled box holds a forced false; saving it would overwrite the user's preference for
        // data sets that do have a K gradient.
        if (gradient.IsEnabled())
            prefs.SetBool(kKGradientKey, gradient.GetBool());
    }
    RunTool(MvDkExportCxFX4, record.ToString());
}

void MvwxExportCxFX4Dlg::ShowHelp(const MvString& /*topic*/)
{
    MvwxToolDlg::ShowHelp(kHelpTopic);
}
