#pragma once

// The base of the colour comparison window: a reference and a sample data set, picked in
// two choices or dropped as files, each shown as a patch grid, a comparison grid with
// marked differences, a swatch of the hovered patch, a graph and a statistics text. The
// library computes everything; the window sends the user's choices and shows the answers.
#include <cstdint>
#include <vector>

#include "MvwxClasses/Foundation/Mvwx.h"

class wxKeyEvent;
class wxMouseEvent;
class MvwxCmpColorPatchesPane;
class MvwxColorPatchesPane;
class MvwxGraphPane;

class MV_EXPORT MvwxColorCmpWinBase : public MvwxFrame {
public:
    // The extra group mask before the derived window changes it.
    static constexpr uint32_t kAllExtraGroups = 0xFFFF;

    MvwxColorCmpWinBase(wxWindow* parent, uint64_t commId, long style);
    ~MvwxColorCmpWinBase() override;

    virtual void CreateControls(wxWindow* parent, uint64_t commId, long style);
    // The window's and the comparison pane's.
    virtual void SetCommId(uint64_t id);
    // 3013 with Param -1 unless Alt is held.
    virtual void OnLeaveWindow(wxMouseEvent& event);
    // The comparison pane's display mode (0 or 3); "Fit Chart to Width" follows it.
    virtual void SetPaneMode(int mode);

    void HandleMessage(const MvAppMessage& message) override;
    // "ComparePaneMode" sets the pane mode; every name then goes to the window base.
    void SetChildGeometry(const MvString& name, const MvString& value) override;
    // The comparison's own controls; every other id is passed on.
    void OnCommand(wxCommandEvent& event) override;
    // Ctrl with plus or minus zooms the comparison pane whichever bound window has focus.
    void OnPaneKey(wxKeyEvent& event);

    // Threshold slider positions 0 to 46 on a decade scale: 1 to 10 are 0.01 to 0.1,
    // 11 to 19 are 0.2 to 1, ... 38 to 46 are 200 to 1000.
    static int ValueToSliderPos(double value);
    static double SliderPosToValue(int position);
    // The value as the threshold texts show it ("%g", always with a point).
    static MvString FormatThreshold(double value);

    MvwxColorPatchesPane* GetReferencePane() const { return mReferencePane; }
    MvwxColorPatchesPane* GetSamplePane() const { return mSamplePane; }
    MvwxCmpColorPatchesPane* GetComparePane() const { return mComparePane; }
    MvwxGraphPane* GetGraphPane() const { return mGraphPane; }
    uint32_t GetGroupFlags() const { return mGroupFlags; }

protected:
    MvwxColorPatchesPane* mReferencePane = nullptr;
    MvwxColorPatchesPane* mSamplePane = nullptr;
    MvwxCmpColorPatchesPane* mComparePane = nullptr;
    MvwxGraphPane* mGraphPane = nullptr;
    uint32_t mGroupFlags = 0;
    uint32_t mExtraGroupMask = kAllExtraGroups;

private:
    std::vector<wxWindow*> mKeyWindows; // the key handler is bound on these
    void BindPaneKey(wxWindow* window);
    void ThresholdMoved(int sliderId, int textId, int param);
    void ThresholdTyped(const wxString& text, int sliderId, int param);
    void HandleOptions(const MvAppMessage& message);
    void OnCommandEvent(wxCommandEvent& event) { OnCommand(event); }
    void OnLeaveEvent(wxMouseEvent& event) { OnLeaveWindow(event); }

    wxDECLARE_EVENT_TABLE();
};
