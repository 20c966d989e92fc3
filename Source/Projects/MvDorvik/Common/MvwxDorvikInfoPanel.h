#pragma once

// The information line of the main window and the tool dialogs: a blue information
// icon beside a wrapped text that refits the panel after each change.
#include <wx/panel.h>

#include "MvCore/MvString.h"

class wxBoxSizer;
class wxStaticBitmap;
class wxStaticText;

class MvwxDorvikInfoPanel : public wxPanel {
public:
    // No window and no children: the run-time class information's default.
    MvwxDorvikInfoPanel() = default;
    MvwxDorvikInfoPanel(wxWindow* parent, wxWindowID id);
    ~MvwxDorvikInfoPanel() override;

    // An empty text hides the icon and empties the text; any other shows the icon and
    // the text wrapped to the width the text sizer offers.
    void SetInfoText(const MvString& text);
    // The text without touching the icon.
    void SetLabel(const wxString& label) override;
    // The text's label as wrapped; empty without a text.
    wxString GetLabel() const override;

    wxStaticText* GetTextControl() const { return mText; }
    wxStaticBitmap* GetIcon() const { return mIcon; }

private:
    // The panel at its sizer's fitting size, which becomes its minimum size.
    void Refit();

    wxStaticText* mText = nullptr;
    wxStaticBitmap* mIcon = nullptr;
    wxBoxSizer* mTextSizer = nullptr;

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(MvwxDorvikInfoPanel);
};
