#pragma once

// The option wizard of the Techkon SpectroDens and SpectroJet: one page with patch and gap
// width (SpectroJet only), measurement condition (mode 2 only), polarization filter,
// illuminant and observer. The options live in a record under eight "DA_Update" keys,
// numbered 1 to 8; the condition and the filter go to the library at once, the other
// changes with OK or Apply, each as 4613 with the option number as Param.
#include "MvwxClasses/Wizards/MvwxDeviceSelection.h"

// Option numbers: the bit of the pending-change mask and the Param of 4613 both ways.
enum class MvTechkonOption : int32_t {
    PatchWidth = 1,
    GapWidth = 2,
    ScanLength = 3,
    MeasCondition = 4,
    PolFilter = 5,
    Observer = 6,
    Illuminant = 7,
    RemoveScanBoundaries = 8,
};

class MvwxDeviceOptionsTechkonDlg : public MvwxDeviceOptionsBaseDlg {
public:
    MvwxDeviceOptionsTechkonDlg(wxWindow* parent, uint64_t commId, const MvString& deviceName);

    // Showing sends 4613 {Param 111} first.
    bool Show(bool show = true) override;
    // The base's run, then 4613 {Param 119, Param2 = the result}.
    int ShowModal() override;
    // Replaces the option record and the three lists; sends nothing.
    void OnDeviceAttributes(const MvAppMessage& message) override;
    void OnWizardButton(wxCommandEvent& event) override;
    // 4611 (device name and mode), 4613 {1 to 8, 111}; the rest to the base.
    void HandleMessage(const MvAppMessage& message) override;

    void LocalizeLabels();
    void UpdateDeviceControls();
    void SetControlsFromOptions();
    // For each bit of mask, in the order 1, 2, 3, 8, 4, 5, 7, 6: 4613 {option, value text}.
    void SendOptionChanges(int32_t mask);
    // The text an option goes out with.
    MvString OptionText(MvTechkonOption option) const;

    const MvDataBase& GetOptions() const { return mOptions; }
    int32_t GetPendingMask() const { return mPending; }
    const MvString& GetModeText() const { return mModeText; }

private:
    void SetNames(int choiceId, const MvString& names, bool enableByCount);
    void StoreFromText(MvTechkonOption option, const MvString& text);
    void MarkChanged(MvTechkonOption option);

    MvString mModeText;     // the second field of the last 4611
    MvDataBase mOptions;    // the option record
    int32_t mPending = 0;   // bit n: option n changed on the page, not sent yet

    wxDECLARE_EVENT_TABLE();
};
