/*
 * Shows the spectrum of one patch as a curve in a small modeless dialog, drawn over a picture of
 * the wavelength strip. MiniSpectrumDlgFunc builds the controls, and the constructor then finds
 * the graph pane by its id; without a pane every drawing step is skipped. HandleMessage stores the
 * text, id and index of an MvSpectrumData message, and DrawSpectrum rebuilds the whole plot from
 * that stored text. A change of the scale option plots the same text again. Callers of
 * DrawSpectrum follow it with Redraw.
 */
#include "Projects/MvDorvik/MainWindow/MvwxMiniSpectrumDlg.h"

#include <charconv>
#include <cmath>
#include <vector>

#include <wx/checkbox.h>
#include <wx/filefn.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/sizer.h>

#include "MvCore/MvError.h"
#include "MvData/MvDataBase.h"
#include "MvLanguage/MvLanguage.h"
#include "MvSystem/MvSystem.h"
#include "MvwxClasses/Foundation/MvMessageIds.h"
#include "MvwxClasses/Foundation/MvwxBase.h"
#include "MvwxClasses/Foundation/MvwxControls.h"
#include "MvwxClasses/Views/MvwxGraphPane.h"
#include "Projects/MvDorvik/Common/MvDorvikMessageIds.h"
#include "Projects/MvDorvik/Common/MvDorvikText.h"

namespace {

// The caption is also its key in the string database, so the check box and the later lookup share
// this one constant.
constexpr const char* kScaleText = "Scale to maximal relative spectral power";
// The plot area: 55 pixels from the left, 20 from the top, 40 above the bottom of the
// 450 x 165 pane; the wavelength strip covers 400 x 135 pixels from graph (0, 0).
constexpr int kPaneWidth = 450, kPaneHeight = 165;
constexpr int kStripWidth = 400, kStripHeight = 135;
// 36 steps of 10 nm from 380 to 730 nm when the spectrum gives no scale of its own.
constexpr double kDefaultSteps = 35;

MvString Text(const char* key, bool addMissing)
{
    return MvLanguage::Get()->GetString(key, key, addMissing);
}

// "%3.2f" in the C locale, whatever the process locale is.
MvString Fixed2(double value)
{
    // to_chars writes no terminating zero, so the length comes from the returned pointer; 0.5
    // gives the four characters "0.50".
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 2);
    return MvString(buffer, int(result.ptr - buffer));
}

bool IsHelpAddress(const MvString& address)
{
    // Only a scheme at position 0 counts; one further inside the text is refused.
    for (const char* scheme : {"http://", "https://", "file://"})
        if (address.Find(scheme, 0, true) == 0)
            return true;
    return false;
}

}  // namespace

wxSizer* MiniSpectrumDlgFunc(wxWindow* parent, bool callFit, bool setSizer)
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* graphRow = new wxBoxSizer(wxHORIZONTAL);
    auto* graph = new MvwxGraphPane(parent, MvDkSpectrumGraph, wxSize(kPaneWidth, kPaneHeight), 0);
    // wxSHAPED keeps the pane's proportions when the row grows.
    graphRow->Add(graph, 0, wxEXPAND | wxSHAPED | wxALL, 5);
    top->Add(graphRow, 1, wxEXPAND | wxALL, 5);

    auto* optionRow = new wxBoxSizer(wxHORIZONTAL);
    // Equal stretching spacers on both sides centre the check box in the space left of the help
    // button.
    optionRow->Add(20, 20, 1, wxALIGN_CENTRE | wxALL, 5);
    auto* scale = new wxCheckBox(parent, MvDkSpectrumScale, kScaleText);
    scale->SetValue(false);
    optionRow->Add(scale, 0, wxALIGN_CENTRE | wxALL, 5);
    optionRow->Add(20, 20, 1, wxALIGN_CENTRE | wxALL, 5);
    wxBitmap help;
    if (wxFileExists("HelpBtn.png")) {
        // Keeps wxWidgets from reporting a damaged picture to the user; the button then simply has
        // no bitmap.
        wxLogNull quiet;
        help.LoadFile("HelpBtn.png", wxBITMAP_TYPE_PNG);
    }
    auto* helpButton = new MvwxBitmapButton(
        parent, MvHelpId, wxSize(24, 24), help, wxNullBitmap, wxNullBitmap, wxNullBitmap);
    optionRow->Add(helpButton, 0, wxALIGN_CENTRE | wxALL, 5);
    top->Add(optionRow, 0, wxEXPAND, 5);

    // Without setSizer the caller receives an unattached sizer and has to attach it itself, and
    // callFit has no effect.
    if (setSizer) {
        parent->SetSizer(top);
        if (callFit)
            top->SetSizeHints(parent);
    }
    return top;
}

// wxWidgets searches the table from the top, so the help entry must stay before the wxID_ANY
// entry, which would otherwise take its command.
wxBEGIN_EVENT_TABLE(MvwxMiniSpectrumDlg, MvwxModalDialog)
    EVT_MENU(MvOnlineHelpId, MvwxMiniSpectrumDlg::OnHelpCommand)
        EVT_MENU(wxID_ANY, MvwxMiniSpectrumDlg::OnDialogCommand)
            EVT_BUTTON(MvHelpId, MvwxMiniSpectrumDlg::OnHelpCommand)
                EVT_CHECKBOX(MvDkSpectrumScale, MvwxMiniSpectrumDlg::OnScaleOption) wxEND_EVENT_TABLE()

MvwxMiniSpectrumDlg::MvwxMiniSpectrumDlg(wxWindow* parent, uint64_t commId)
    : MvwxModalDialog(commId, parent, wxID_ANY, "Spectrum", wxDefaultPosition, wxDefaultSize,
          wxCAPTION | wxCLOSE_BOX | wxSYSTEM_MENU, "dialog")
{
    // The controls have to exist before the lookups by id that follow.
    MiniSpectrumDlgFunc(this, true, true);
    MvDorvikDisableDeadHelp(this, "SpectrumHelp");
    Show();
    MvwxControlAccessor(this, MvDkSpectrumScale).SetText(Text(kScaleText, true));
    mGraph = dynamic_cast<MvwxGraphPane*>(FindWindow(MvDkSpectrumGraph));
    SetUniqueName("SpectrumDlgMini");
    // Restored before the fitted size is set below, so with a pane the fitted size wins over a
    // stored one.
    RestoreGeometry(MvString());
    if (mGraph) {
        mGraph->Clear();
        // Start values for the nominal pane, with the bottom edge at 165 - 40 = 125; DrawSpectrum
        // sets the domain again from the real size.
        mGraph->SetDomain(55, kPaneHeight - 40, kPaneWidth, 20, 2);
        mGraph->SetInitialSize(wxSize(kPaneWidth, kPaneHeight));
        const wxSize fit = GetSizer()->ComputeFittingWindowSize(this);
        SetSize(fit);
        SetMinSize(fit);
        // A missing strip leaves the plot on white instead of ending the construction.
        if (wxFileExists("Spectrum380-730.png")) {
            try {
                mGraph->SetBackgroundImage("Spectrum380-730.png");
            } catch (const MvError&) {
            }
        }
        mGraph->SetBackgroundImagePosition(0, 0);
        mGraph->SetBackgroundImageSize(kStripWidth, kStripHeight);
        mGraph->SetBackgroundColour(255, 255, 255, 255);
    }
    Layout();
    Update();
}

MvwxMiniSpectrumDlg::~MvwxMiniSpectrumDlg() = default;

void* MvwxMiniSpectrumDlg::Cast(const char* className)
{
    if (ClassNameEquals(className, kClassName))
        return static_cast<void*>(this);
    return MvwxModalDialog::Cast(className);
}

const char* MvwxMiniSpectrumDlg::GetClassName() const { return kClassName; }

void MvwxMiniSpectrumDlg::HandleMessage(const MvAppMessage& message)
{
    if (message.Id != MvSpectrumData) {
        MvwxModalDialog::HandleMessage(message);
        return;
    }
    MvDataBase record;
    try {
        record.Parse(message.Text);
    } catch (const MvError&) {
        // An unreadable text is an empty spectrum: the dialog hides.
    }
    mPatchIndex = message.GetParamInt();
    mSpectrum = record.GetString("Spectrum", MvString());
    mPatchId = record.GetString("PatchId", MvString());
    // This only hides the dialog. The title and the plot are still updated below, so the previous
    // patch's curve does not stay behind.
    if (mSpectrum.IsEmpty())
        Hide();
    MvString title;
    // A negative index means no particular patch and gives the plain title; otherwise a patch id
    // "A5" gives "Spectrum - Patch A5".
    if (mPatchIndex < 0)
        title = MvLanguage::Get()->GetString("Spectrum", "Spectrum", false);
    else
        title = Text("Spectrum - Patch %PATCHID%", true).Replace("%PATCHID%", mPatchId.c_str());
    SetTitle(MvwxToWxString(title));
    if (mGraph) {
        DrawSpectrum();
        mGraph->Redraw();
    }
}

void MvwxMiniSpectrumDlg::DrawSpectrum()
{
    MvwxGraphPane* g = mGraph;
    if (!g)
        return;
    const wxSize client = g->GetClientSize();
    const wxSize window = g->GetSize();
    const int W = client.x, H = client.y;
    // Plot size in pixels, used below to turn pixel offsets into graph units. A 450 x 165 pane
    // gives 400 and 145, so with X = 35 the offset -4 * X / wd is -0.35 units, four pixels to the
    // left.
    const double wd = window.x - 50.0, ht = window.y - 20.0;

    g->Clear();
    g->SetLineWidth(1);
    g->MoveTo(49, -39);
    g->LineTo(49, H - 1);
    g->LineTo(W - 1, H - 1);
    g->LineTo(W - 1, -39);
    g->LineTo(49, -39);
    // The scales divide by the plot's width and height: a pane too small for a plot
    // keeps its frame only.
    if (wd <= 0 || ht <= 0)
        return;

    std::vector<double> values;
    double Y = 0;
    int pos = 0;
    for (MvString token = mSpectrum.NextToken(pos, false, " "); !token.IsEmpty();
         token = mSpectrum.NextToken(pos, false, " ")) {
        double v = token.ToDouble();
        // Infinity or NaN would spoil the maximum and with it every vertical position.
        if (!std::isfinite(v))
            v = 0;
        values.push_back(v);
        Y = std::max(Y, v);
    }
    const int n = int(values.size());
    // The horizontal unit is the index of a value: 36 values give X = 35, one unit for each 10 nm.
    double X = n - 1;
    // A single value has no width and a maximum of 0 no height to scale by, so the default 35 x 1
    // grid is used.
    if (n < 2 || Y <= 0) {
        X = kDefaultSteps;
        Y = 1;
    }
    // Unticked, the axis ends at 1 and different patches share one scale; ticked, it ends at the
    // largest value.
    if (!MvwxControlAccessor(this, MvDkSpectrumScale).GetBool())
        Y = 1;

    g->SetRange(0, 0, X, Y);
    g->SetDomain(55, H - 40, W, 20, 2);
    g->SetBackgroundImagePosition(0, 0);
    g->SetBackgroundImageSize(W - 50, H);

    g->AddCommand("grid off");
    g->SetColour(191, 191, 191);
    g->SetLineWidth(1);
    // The grid has 35 columns and 10 rows whatever the number of values; the loops stop short of X
    // and Y themselves.
    const double stepX = X / 35, stepY = Y / 10;
    for (double x = 0; x < X; x += stepX) {
        g->MoveTo(x, 0);
        g->LineTo(x, Y + 0.2);
    }
    for (double y = 0; y < Y; y += stepY) {
        g->MoveTo(X / wd, y);
        g->LineTo(X, y);
    }
    g->MoveTo(X / wd, 1.1 * Y);
    g->LineTo(X, 1.1 * Y);

    g->SetColour(0, 0, 0);
    g->SetLineWidth(2);
    g->MoveTo(0, std::trunc(-20 / ht));
    g->LineTo(0, 1.2 * Y);
    g->MoveTo(-15 / wd, 0);
    g->LineTo(X, 0);

    // 3.5 steps of 10 nm apart: long marks on 400 to 700 nm, short ones on 450 to
    // 650 nm and at the end.
    g->SetColour(127, 127, 127);
    // With X = 35 the marks stand at 2, 12, 22 and 32, since X / 3.5 is 10; index 2 is 380 + 2 *
    // 10 = 400 nm. They begin four pixels below the axis.
    const double y0 = -4 * Y / ht;
    for (double x : {2.0, 2 + X / 3.5, 2 + 2 * X / 3.5, 2 + 3 * X / 3.5}) {
        g->MoveTo(x, y0);
        g->LineTo(x, 1.2 * Y);
    }
    g->MoveTo(-4 * X / wd, Y / 2);
    g->LineTo(X, Y / 2);
    g->MoveTo(-4 * X / wd, Y);
    g->LineTo(X, Y);
    // The short marks begin one pixel above the axis: 7, 17 and 27 are 450, 550 and 650 nm, and X
    // is the end of the scale.
    const double y1 = Y / ht;
    for (double x : {7.0, 7 + X / 3.5, 7 + 2 * X / 3.5, X}) {
        g->MoveTo(x, y1);
        g->LineTo(x, 1.2 * Y);
    }

    g->SetLineWidth(1);
    g->DrawText(Text("Wavelength (nm)", true), X / 2 - X / 9, -Y / 3);
    const double labelY = -32 * Y / ht;
    // The positions 2, 12, 22 and 32 match the long marks when X is 35; 11 * X / wd shifts each
    // text 11 pixels left, roughly centring it under its mark.
    g->DrawText("400", 2 - 11 * X / wd, labelY);
    g->DrawText("500", 12 - 11 * X / wd, labelY);
    g->DrawText("600", 22 - 11 * X / wd, labelY);
    g->DrawText("700", 32 - 11 * X / wd, labelY);
    g->SetTextRotation(90);
    g->DrawText(Text("Rel. Spectral Power", true), -40 * X / wd, 5 * Y / ht);
    g->SetTextRotation(0);
    g->DrawText("0.00", -2.6, -12 * Y / ht);
    // Half and full scale: "0.50" and "1.00" on the fixed scale, "0.40" and "0.80" when scaled to
    // a maximum of 0.8.
    g->DrawText(Fixed2(Y / 2), -2.6, 93 * Y / ht);
    g->DrawText(Fixed2(Y), -2.6, 199 * Y / ht);

    if (n > 1) {
        g->SetColour(0, 0, 0);
        g->SetLineWidth(2);
        // The curve comes last so that it lies over grid and marks; value i stands at x = i.
        g->MoveTo(0, values[0]);
        for (int i = 1; i < n; ++i)
            g->LineTo(i, values[size_t(i)]);
        g->Refresh(false);
    }
}

void MvwxMiniSpectrumDlg::CloseAndDestroy()
{
    // The message carries CommId and so goes out first. Destroy defers the deletion of a top-level
    // window, so the event handler that led here can still return.
    SendToApp(MvAppMessage(MvCloseWindow, CommId, 0, MvString(), 0));
    Destroy();
}

void MvwxMiniSpectrumDlg::RequestClose(wxCloseEvent&) { CloseAndDestroy(); }

void MvwxMiniSpectrumDlg::OnDialogCommand(wxCommandEvent& event)
{
    // Other menu commands end here without effect, because the event is not skipped.
    if (event.GetId() == wxID_CANCEL)
        CloseAndDestroy();
}

void MvwxMiniSpectrumDlg::OnHelpCommand(wxCommandEvent&) { ShowHelp(MvString()); }

void MvwxMiniSpectrumDlg::ShowHelp(const MvString&)
{
    try {
        const MvString address = MvLanguage::Get()->GetString("HelpPrefix", MvString(), true) +
            MvLanguage::Get()->GetString("SpectrumHelp", MvString(), true) +
            MvLanguage::Get()->GetString("HelpPostfix", MvString(), true);
        // Text of the string files: only web and file addresses reach the shell.
        if (!address.IsEmpty() && IsHelpAddress(address))
            MvSystem::ShellOpen(address);
    } catch (const MvError&) {
    }
}

void MvwxMiniSpectrumDlg::OnScaleOption(wxCommandEvent&)
{
    if (mGraph) {
        DrawSpectrum();
        mGraph->Redraw();
    }
}
