#pragma once

// The combine dialog's choice of mode: a group of three radio buttons ("Link",
// "MergeCieDcs", "ChannelNameMerge") that keeps the chosen mode's index; it localises
// its own captions.
#include <cstdint>

#include <wx/panel.h>

#include "MvData/MvArray.h"

class wxRadioButton;

class MvwxCombineMethodPanel : public wxPanel {
public:
    // Laid out, localised and sized to its group, "Link" chosen.
    MvwxCombineMethodPanel(wxWindow* parent, wxWindowID id);
    ~MvwxCombineMethodPanel() override;

    // Mode becomes the index of the first radio button with that id; unchanged for none.
    void SelectMode(int id);
    // Enables or disables the mode index and moves the choice to the first enabled mode;
    // an index outside the buttons changes nothing, and with every mode disabled the
    // choice stays.
    void EnableMode(int index, bool enable);

    int32_t Mode = 0;
    // The radio buttons in child order (the panel owns the windows).
    MvArray<wxRadioButton*> RadioButtons;

private:
    void OnRadioButton(wxCommandEvent& event);

    wxDECLARE_EVENT_TABLE();
};
