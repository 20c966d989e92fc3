#pragma once

// The white and black correction tool: the method, the colour model (LCh or Lab) in which
// both points are shown, and the edited white and black. The library sends the points'
// values (5544), patches (5546 to 5549) and the pipette's colours (5609) while the dialog
// is open; Start sends the method, the model and both edited values with message 5524.
#include "Projects/MvDorvik/Tools/MvwxToolDlg.h"

class MvwxBlackWhitePanel;

class MvwxBlackWhiteDlg : public MvwxToolDlg {
public:
    static constexpr const char* kTitleKey = "WhiteCorrectionDlgTitle";
    static constexpr const char* kHelpTopic = "WhiteHelp";
    // Methods: the black panel shows the ISO info line for one, is locked for the other.
    static constexpr int kIsoMethod = 1;
    static constexpr int kRelativeMethod = 2;

    MvwxBlackWhiteDlg(uint64_t commId, wxWindow* parent, const wxString& title);

    // ---- Virtual operations, in slot order ----
    // A patch text to the white panel's original panel: comparison patches for 5547.
    virtual void ForwardWhitePatches(const MvString& text, int32_t id);
    // The same for the black panel; comparison patches for 5549.
    virtual void ForwardBlackPatches(const MvString& text, int32_t id);
    // Start, Cancel, Reset, the method and the colour model.
    virtual void OnCommand(wxCommandEvent& event);

    void HandleMessage(const MvAppMessage& message) override;
    void ShowHelp(const MvString& topic) override;

    // Both edited values as {"White/Edited", "Black/Edited"} with 5544.
    void SendEditedColors();

    MvwxBlackWhitePanel* GetWhitePanel() const { return mWhite; }
    MvwxBlackWhitePanel* GetBlackPanel() const { return mBlack; }
    int32_t GetColorSpace() const { return mColorSpace; }

private:
    // The colour model's entry into both panels, then its values are asked for again.
    void ChangeColorModel(uint64_t param2);
    // The black panel for the method: locked for the relative method, its info line for ISO.
    void ShowMethod(int method);
    // The black panel's parts at the white panel's proportions.
    void AlignBlackPanel();

    MvwxBlackWhitePanel* mWhite = nullptr;
    MvwxBlackWhitePanel* mBlack = nullptr;
    int32_t mColorSpace = 0;

    wxDECLARE_EVENT_TABLE();
};
