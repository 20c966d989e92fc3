#pragma once

// The averaging dialog's choice of method: a group of four radio buttons that keeps the
// chosen method; it localises its own captions.
#include <cstdint>

#include <wx/panel.h>

class MvwxAverageMethodPanel : public wxPanel {
public:
    enum : int32_t { kAutomatic = 0, kArithmetic = 1, kMedian = 2, kWeighted = 3 };

    // Laid out, localised and sized to its group.
    MvwxAverageMethodPanel(wxWindow* parent, wxWindowID id);

    // The method of the selected radio button; radio buttons of other ids change nothing.
    void OnMethodSelected(wxCommandEvent& event);

    int32_t Method = kAutomatic;

private:
    wxDECLARE_EVENT_TABLE();
};
