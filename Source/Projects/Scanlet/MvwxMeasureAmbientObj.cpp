/*
 * Lays out the ambient-light page and fills its read-only fields from messages. BuildPanel runs
 * the layout function, copies the two sizers that it leaves in globals, then looks the controls up
 * by id and keeps their pointers. Until that has happened HandleMessage finds null pointers and
 * shows nothing. A press of Measure goes out as a start message, and the values come back one
 * message at a time. The cached pointers stay valid only while the parent's child windows exist.
 */
#include "MvwxMeasureAmbientObj.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "MvCore/MvError.h"
#include "MvScanletMessageIds.h"
#include "MvScanletText.h"
#include "MvwxClasses/Foundation/MvwxBase.h"

// Every layout call overwrites these two, so a caller copies them straight after the call, as
// BuildPanel does; a second page would replace the first one's sizers.
wxSizer* gAmbientPageSizer = nullptr;
wxSizer* gAmbientInfoSizer = nullptr;

namespace {

// Null when the id is absent or belongs to a control of another class, so callers test the result
// before using it.
template <class T>
T* Find(wxWindow* parent, int id)
{
    return dynamic_cast<T*>(parent->FindWindow(id));
}

void SetText(wxTextCtrl* control, const MvString& text)
{
    // ChangeValue, unlike SetValue, raises no text event, so showing a value can't look like user
    // input.
    if (control)
        control->ChangeValue(MvwxToWxString(text));
}

} // namespace

wxSizer* AmbientLightPanelFunc(wxWindow* parent, bool callFit)
{
    auto* top = new wxBoxSizer(wxHORIZONTAL);
    top->Add(10, 10, 1, wxALL, 5);

    auto* column = new wxBoxSizer(wxVERTICAL);
    auto* info = new wxBoxSizer(wxVERTICAL);
    info->Add(new wxStaticText(parent, MvwxMeasureAmbientObj::kInfo, wxString(), wxDefaultPosition, wxDefaultSize,
                  wxALIGN_CENTRE_HORIZONTAL),
        0, wxEXPAND | wxALL, 5);
    column->Add(info, 0, wxEXPAND, 0);
    column->Add(10, 10, 1, wxALL, 5);

    auto* grid = new wxFlexGridSizer(2, 0, 0);
    grid->AddGrowableCol(0);
    grid->AddGrowableCol(1);
    const struct {
        int label;
        const char* text;
        int width;
    } rows[] = {
        {MvwxMeasureAmbientObj::kLuxLabel, "Illuminance (lx):", 160},
        {MvwxMeasureAmbientObj::kLuxQualityLabel, "Illuminance Quality:", 80},
        {MvwxMeasureAmbientObj::kKelvinLabel, "Temperature (Kelvin):", 80},
        {MvwxMeasureAmbientObj::kKelvinQualityLabel, "Temperature Quality:", 80},
        {MvwxMeasureAmbientObj::kSpectralLabel, "Spectral:", 80},
        {MvwxMeasureAmbientObj::kXYZLabel, "XYZ:", 80},
    };
    // Each field takes its label's id plus one: kLuxLabel is 11018, so its field gets 11019, which
    // is kLux. The enum must keep each label directly before its value, or BuildPanel's lookups by
    // id fail.
    for (const auto& row : rows) {
        grid->Add(new wxStaticText(parent, row.label, row.text), 0, wxALIGN_RIGHT | wxALIGN_CENTER_VERTICAL | wxALL, 5);
        grid->Add(new wxTextCtrl(parent, row.label + 1, wxString(), wxDefaultPosition, wxSize(row.width, -1),
                      wxTE_READONLY),
            0, wxEXPAND | wxALL, 5); // fills its cell, centred with it
    }
    column->Add(grid, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 40);
    column->Add(10, 10, 1, wxALL, 5);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(parent, MvwxMeasureAmbientObj::kTransmit, "Transfer"), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    buttons->Add(20, 10, 0, wxALL, 5);
    buttons->Add(new wxButton(parent, MvwxMeasureAmbientObj::kMeasure, "Measure"), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    column->Add(buttons, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);

    // The proportions 1, 5 and 1 keep the column in the middle and give it roughly five sevenths
    // of the width once the minimum sizes are met.
    top->Add(column, 5, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    top->Add(10, 10, 1, wxALL, 5);

    // The second argument deletes the parent's previous sizer, so pointers to that sizer must not
    // be used after this call.
    parent->SetSizer(top, true);
    if (callFit)
        top->SetSizeHints(parent);
    gAmbientPageSizer = column;
    gAmbientInfoSizer = info;
    return top;
}

void MvwxMeasureAmbientObj::BuildPanel(wxWindow* parent)
{
    // Checked before any member changes, so a failed call leaves the pointers of an earlier build
    // as they were.
    if (!parent)
        throw MvError(MvErr::PtrInvalid, "The ambient-light page has no parent", MV_SOURCE_FILE, 47);
    parentWindow = parent;
    AmbientLightPanelFunc(parent, true);
    pageSizer = gAmbientPageSizer;
    infoSizer = gAmbientInfoSizer;

    infoText = Find<wxStaticText>(parent, kInfo);
    luxLabel = Find<wxStaticText>(parent, kLuxLabel);
    luxValue = Find<wxTextCtrl>(parent, kLux);
    luxQualityLabel = Find<wxStaticText>(parent, kLuxQualityLabel);
    luxQualityValue = Find<wxTextCtrl>(parent, kLuxQuality);
    kelvinLabel = Find<wxStaticText>(parent, kKelvinLabel);
    kelvinValue = Find<wxTextCtrl>(parent, kKelvin);
    kelvinQualityLabel = Find<wxStaticText>(parent, kKelvinQualityLabel);
    kelvinQualityValue = Find<wxTextCtrl>(parent, kKelvinQuality);
    spectralLabel = Find<wxStaticText>(parent, kSpectralLabel);
    spectralValue = Find<wxTextCtrl>(parent, kSpectral);
    xyzLabel = Find<wxStaticText>(parent, kXYZLabel);
    xyzValue = Find<wxTextCtrl>(parent, kXYZ);
    measureButton = Find<wxButton>(parent, kMeasure);

    if (infoText) {
        int width = -1;
        if (infoSizer)
            width = infoSizer->GetSize().GetWidth();
        else
            width = parent->GetClientSize().GetWidth();
        // The label comes before Wrap because Wrap puts line breaks into the text that is set at
        // that moment; a later SetLabel would lose them.
        infoText->SetLabel(MvScanletText("eDkAmbientLightInfoStr"));
        infoText->Wrap(width);
    }
    // The quality rows are hidden but not destroyed, so HandleMessage still fills their fields and
    // showing them again is enough to see current values.
    for (wxWindow* hidden : {static_cast<wxWindow*>(luxQualityLabel), static_cast<wxWindow*>(luxQualityValue),
             static_cast<wxWindow*>(kelvinQualityLabel), static_cast<wxWindow*>(kelvinQualityValue)})
        if (hidden)
            hidden->Hide();

    const struct {
        wxWindow* control;
        const char* key;
        const char* text;
    } labels[] = {
        {luxLabel, "ScAmbientLuminanceLabel", "Illuminance (lx):"},
        {luxQualityLabel, "ScAmbientLuminanceQualityLabel", "Illuminance Quality:"},
        {kelvinLabel, "ScAmbientTemperatureLabel", "Temperature (Kelvin):"},
        {kelvinQualityLabel, "ScAmbientTemperatureQualityLabel", "Temperature Quality:"},
        {spectralLabel, "ScAmbientSpectralLabel", "Spectral:"},
        {xyzLabel, "ScAmbientXYZLabel", "XYZ:"},
        {measureButton, "ScAmbientMeasureStartLabel", "Measure"},
    };
    // Runs after the lookups, as it needs the control pointers; a control that was not found keeps
    // no entry to relabel and is passed over.
    for (const auto& label : labels)
        if (label.control)
            label.control->SetLabel(MvScanletText(label.key, label.text));
}

void MvwxMeasureAmbientObj::HandleMessage(const MvAppMessage& message)
{
    const MvString text = message.Text.IsEmpty() ? MvString("-") : message.Text;
    const int32_t p = message.GetParamInt();
    // A Param of 5000 shows "5000" whatever the text holds. Param 0 or below shows the text, so 0
    // with "n/a" gives "n/a" and 0 with an empty text gives "-".
    const MvString number = p > 0 ? MvString::Format("%d", p) : text;
    switch (message.Id) {
    case MvScAmbientKelvinValue:
        SetText(kelvinValue, number);
        break;
    case MvScAmbientLuxValue:
        SetText(luxValue, number);
        break;
    case MvScAmbientLuxQualityValue:
        SetText(luxQualityValue, number);
        break;
    case MvScAmbientKelvinQualityValue:
        SetText(kelvinQualityValue, number);
        break;
    // This case and the next ignore Param, so a positive number there can't replace the text.
    case MvScAmbientXYZValue:
        SetText(xyzValue, text);
        break;
    case MvScAmbientSpectralValue:
        SetText(spectralValue, text);
        break;
    default:
        break;
    }
}

void MvwxMeasureAmbientObj::OnButton(wxCommandEvent& event)
{
    // Param and text stay empty because the message id alone asks for the measurement.
    if (event.GetId() == kMeasure)
        SendToApp(MvAppMessage(MvScAmbientStart, CommId, 0, MvString(), 0));
}
