#pragma once

// The patches-from-image tool: how many colour patches the library makes from the image
// that the main window handed it, and whether corner points are added. Both are stored
// under "DorvikPatchesFromImage/" and sent as {"PatchCount", "AddCornerPoints"} with
// message 5507.
#include "Projects/MvDorvik/Common/MvDorvikMessageIds.h"
#include "Projects/MvDorvik/Tools/MvwxToolDlg.h"

class MvwxPatchesFromImageDlg : public MvwxToolDlg {
public:
    static constexpr const char* kTitleKey = "PatchesFromImageTitle";
    static constexpr const char* kHelpTopic = "PatchesFromImageHelp";
    static constexpr const char* kCountKey = "DorvikPatchesFromImage/PatchCount";
    static constexpr const char* kCornersKey = "DorvikPatchesFromImage/AddCornerPoints";
    static constexpr int kDefaultCount = 20;

    // Opens with the stored count (20) and corner-point option (off).
    MvwxPatchesFromImageDlg(uint64_t commId, wxWindow* parent, const wxString& title);

    // Start stores and sends the options and closes; Cancel closes; other buttons do
    // nothing.
    void OnButtonClicked(wxCommandEvent& event);
    void ShowHelp(const MvString& topic) override;

private:
    wxDECLARE_EVENT_TABLE();
};
