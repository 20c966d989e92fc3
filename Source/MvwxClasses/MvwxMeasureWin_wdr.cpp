/*
 * Builds the controls and sizers of the windowed and the full-screen measuring dialog. Small
 * helpers create the controls both share, so ids, sizes and names stay the same in each. The patch
 * pane is not created here: it must already be a child of the parent, and every other control is
 * made on the spot. Both layouts end in MvwxInstallLayout, which receives the caller's two flags.
 */
#include "MvwxClasses/MvwxMeasureWin_wdr.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/gauge.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "MvwxClasses/MvwxBase.h"

namespace {
constexpr int kBorder = 5;
constexpr int kIntervalWidth = 80;
constexpr int kGaugeWidth = 100;

// A missing pane raises a debug assertion naming the layout and returns null; the callers then
// leave that row out and still build the rest.
wxWindow* FindPane(wxWindow* parent, const char* function, int line)
{
    wxWindow* pane = parent->FindWindow(ID_MONI_PANE);
    if (!pane)
        wxFAIL_MSG(wxString::Format("item1 in %s, line %d", function, line));
    return pane;
}

wxStaticText* IntervalLabel(wxWindow* parent)
{
    return new wxStaticText(
        parent, ID_MONI_INTERVAL_LABEL, "Interval (s):", wxDefaultPosition, wxDefaultSize, 0, "staticText");
}

wxTextCtrl* IntervalField(wxWindow* parent)
{
    return new wxTextCtrl(
        parent, ID_MONI_INTERVAL, "", wxDefaultPosition, wxSize(kIntervalWidth, -1), 0, wxDefaultValidator, "text");
}

// The width of 100 is a starting minimum, since both layouts give the gauge proportion 1 and it
// takes the spare width of its row.
wxGauge* Gauge(wxWindow* parent)
{
    return new wxGauge(parent, ID_MONI_GAUGE, kMoniGaugeRange, wxDefaultPosition, wxSize(kGaugeWidth, -1),
        wxGA_HORIZONTAL, wxDefaultValidator, "gauge");
}

wxButton* StartButton(wxWindow* parent)
{
    auto* start = new wxButton(parent, ID_MONI_START, "Start", wxDefaultPosition, wxDefaultSize, 0,
        wxDefaultValidator, "button");
    // Makes Enter press Start.
    start->SetDefault();
    return start;
}
}  // namespace

wxSizer* MoniMeasureDialogFunc(wxWindow* parent, bool callFit, bool setSizer)
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    // wxSHAPED keeps the pane's width-to-height ratio while proportion 1 lets it grow with the
    // dialog.
    if (wxWindow* pane = FindPane(parent, "MoniMeasureDialogFunc", 130))
        top->Add(pane, 1, wxSHAPED | wxALIGN_CENTER | wxALL, kBorder);

    auto* interval = new wxBoxSizer(wxHORIZONTAL);
    interval->Add(IntervalLabel(parent), 0, wxALIGN_CENTER | wxALL, kBorder);
    interval->Add(IntervalField(parent), 0, wxALIGN_CENTER | wxALL, kBorder);
    interval->Add(new wxCheckBox(parent, ID_MONI_REPEAT, "Repeat", wxDefaultPosition, wxDefaultSize, 0,
                      wxDefaultValidator, "check"),
        0, wxALIGN_CENTER | wxALL, kBorder);
    top->Add(interval, 0, wxALIGN_CENTER | wxLEFT | wxRIGHT, kBorder);

    auto* progress = new wxBoxSizer(wxHORIZONTAL);
    progress->Add(Gauge(parent), 1, wxALIGN_CENTER | wxALL, kBorder);
    progress->Add(StartButton(parent), 0, wxALIGN_CENTER | wxALL, kBorder);
    top->Add(progress, 0, wxEXPAND | wxALL, kBorder);
    return MvwxInstallLayout(parent, top, callFit, setSizer);
}

wxSizer* MoniFullMeasureDialogFunc(wxWindow* parent, bool callFit, bool setSizer)
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    // No border and no fixed ratio here, so the pane takes all the space above the control row.
    if (wxWindow* pane = FindPane(parent, "MoniFullMeasureDialogFunc", 203))
        top->Add(pane, 1, wxEXPAND, 0);

    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(IntervalLabel(parent), 0, wxALIGN_CENTER | wxALL, kBorder);
    row->Add(IntervalField(parent), 0, wxALIGN_CENTER | wxALL, kBorder);
    row->Add(Gauge(parent), 1, wxALIGN_CENTER | wxALL, kBorder);
    row->Add(StartButton(parent), 0, wxALIGN_CENTER | wxALL, kBorder);
    top->Add(row, 0, wxEXPAND | wxALL, kBorder);
    return MvwxInstallLayout(parent, top, callFit, setSizer);
}
