#pragma once

// The setup wizard of the Barbieri instruments. It leads through a list of steps, one page
// each: options, then for the table instruments of the LFP family three corner steps on
// which the user drives the measuring head to the chart corners, and a measure step with
// Start and Stop. Choices go to the library as messages 4610, 4612, 4613 and 4614; the
// library's answers fill the lists and fields and switch the wizard's states.
#include <vector>

#include "MvwxClasses/Wizards/MvwxDeviceSelection.h"

class MvwxBook;
class wxKeyEvent;

// Selectors of the Barbieri wizard's 4613 messages.
constexpr int32_t kBarbieriCornerText = 0;        // both ways: the four corner lines
constexpr int32_t kBarbieriHeadPosition = 1;      // from the library: "x\ty"
constexpr int32_t kBarbieriAutoPositioning = 2;   // both ways: "1" or "0"
constexpr int32_t kBarbieriObserverList = 3;      // 3 to 8: lists from the library (Param2 the
constexpr int32_t kBarbieriMeasureModeList = 8;   // selection), chosen indexes to it
constexpr int32_t kBarbieriStartAutoPositioning = 9;
constexpr int32_t kBarbieriMarkers = 10;          // from the library: the hidden marker box
constexpr int32_t kBarbieriStop = 11;
constexpr int32_t kBarbieriEnded = 12;            // to the library: "1" for result 1, else "0"
constexpr int32_t kBarbieriFirstPagePrompt = 13;  // 13 to 15: prompt mode, Param2 the page
constexpr int32_t kBarbieriNextPagePrompt = 14;
constexpr int32_t kBarbieriLibraryPrompt = 15;
constexpr int32_t kBarbieriGoToStep = 16;
constexpr int32_t kBarbieriRowsPerPage = 101;
// Message 4610: the measurement, Param 1 start, 0 stop; from the library the measuring state.
constexpr int32_t MvBarbieriMeasure = 4610;
// Corner flags: the corner step entered last.
constexpr uint32_t kBarbieriCorner1Flag = 8;
constexpr uint32_t kBarbieriCorner2Flag = 16;
constexpr uint32_t kBarbieriCorner3Flag = 32;

class MvwxDeviceOptionsBarbieriSpectroDlg : public MvwxDeviceOptionsBaseDlg {
public:
    MvwxDeviceOptionsBarbieriSpectroDlg(wxWindow* parent, uint64_t commId, const MvString& deviceName);

    // Showing sends 4613 {Param 111} and updates the control states first.
    bool Show(bool show = true) override;
    // The base's run, then 4613 {Param 119, Param2 = the result}.
    int ShowModal() override;
    // The settings text "%d %d %d %d %d %d %d %d %s %s".
    void OnDeviceAttributes(const MvAppMessage& message) override;
    void OnWizardButton(wxCommandEvent& event) override;
    // 4613 {Param 12, "1" for result 1, else "0"}, then the base's end.
    void EndWizard(int32_t result) override;
    // The info line 11, unchanged.
    virtual void SetInfoText(const MvString& text);
    void HandleMessage(const MvAppMessage& message) override;

    virtual void OnSpinCtrl(wxSpinEvent& event);
    virtual void OnPositionEnter(wxCommandEvent& event);
    void OnKeyDown(wxKeyEvent& event);

    // Families by exact device name.
    bool IsLFPModel() const { return mLFP; }
    bool UsesQbPictures() const { return mQb; }
    bool IsSpectropad() const { return mSpectropad; }

    // Steps: one page index (0 options, 1 corner, 2 measure) each.
    void RebuildSteps();
    // The first step showing page (0 for -1 or when none does); MvErr::IndexError without steps.
    int IndexOfPage(int page) const;
    // Nothing for a step outside the list.
    void GoToStep(int step);
    void UpdatePage();
    void UpdateControlStates();
    MvString PagePrompt() const;

    // Options page and the settings text.
    void SendSettings();
    void ShowTargetOptionRows();
    void ShowMeasureOptionRows();

    // Head positioning.
    void SendHeadCommand(const MvString& command);
    int GetStepSize() const;
    // Line corner (0 to 2) of the corner text; with store, first sets it to x, y when both
    // are 0 or more. Other corners leave x and y untouched.
    void CornerPosition(int corner, int& x, int& y, bool store);

    int GetCurrentStep() const { return mCurrentStep; }
    const std::vector<int32_t>& GetSteps() const { return mSteps; }
    uint32_t GetCornerFlags() const { return mCornerFlags; }
    const MvString& GetCornerText() const { return mCornerText; }
    const MvString& GetHeadPositionText() const { return mHeadPositionText; }
    bool IsHeadUp() const { return mHeadUp; }
    bool IsMeasuring() const { return mMeasuring; }

private:
    void LocalizeLabels();
    void BindKeyHandler(wxWindow* window);
    int CurrentPage() const;
    bool AutoPositioning() const;
    void Next();
    void AutoPositioningClicked();
    void EnterCornerStep(int step);
    void LeaveCornerStep();
    void MoveRelative(int id, int step);
    void MoveToTypedPosition();
    void FocusPositionField(int id);
    void SetPositionText(const MvString& text);
    void ShowCornerInFields(const MvString& text);
    void SetAutoPositioning(const MvString& text);
    void SetMeasureOptionList(int32_t param, const MvAppMessage& message);
    void SetRowsPerPage(const MvString& text);
    void UpdateConditionWarning();

    bool mLFP = false, mQb = false, mSpectropad = false;
    int32_t mCurrentStep = 0;
    std::vector<int32_t> mSteps;
    uint32_t mCornerFlags = kBarbieriCorner1Flag;
    MvString mCornerText;        // "x\ty" lines: top left, top right, bottom right, "-1\t-1"
    MvString mHeadPositionText;  // "x\ty"
    MvString mPromptText;        // the library's prompt for mode 15
    MvwxBook* mBook = nullptr;   // child ID_MD_BARBIERI_BOOK, not owned
    bool mHeadUp = true;
    bool mMeasuring = false;     // set and cleared by 4610 from the library only
    int32_t mPromptMode = kBarbieriFirstPagePrompt;
    int32_t mPageNumber = 0;

    wxDECLARE_EVENT_TABLE();
};
